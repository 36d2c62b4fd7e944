#pragma once

#include "Utilities/Point.h"

#include <vector>

class ProjectileFactory;
class ShipManager;

// The enemy's use of its offensive systems: firing its weapons at rooms of
// its target, cloaking, hacking and mind control, and powering the weapons
// down once the fight is over.  Every ship AI holds one; on the player's
// ship only the mind-control step acts, and only while that system is
// hacked.
class CombatAI {
public:
    // Stands for no system chosen: a random room.
    static constexpr int RANDOM = -1;

    // Draws one random integer (a stance nothing reads): making a ship uses
    // up the random sequence this way.
    CombatAI();

    void LinkShip(ShipManager *ship);
    // Ignored on the player's ship, which never picks its own enemy here.
    void SetTarget(ShipManager *ship);
    // Weapons (unless holding fire under the cloak), cloak, hacking.
    void OnLoop();
    void UpdateWeapons();
    // A system id to aim at, or RANDOM; the weapon type changes nothing.
    int PrioritizeSystem(int weaponType);
    // The centre of the room chosen; (0, 0) without a target.
    Pointf ChooseTarget(int weaponType);
    // 100 pixels from `point` in a drawn direction.
    Pointf ChooseSecondTarget(Pointf point);
    // `use`: whether the ship's AI counts the ship as hostile.
    void UpdateMindControl(bool use);
    // Drones, weapons, then each artillery piece, all the way down.
    void DeactiveWeapons();
    // On hard: the target's systems that matter right now, in id order.
    std::vector<int> HardCandidates();

    ShipManager *target = nullptr;
    // The own ship's weapons, refreshed at every weapons step; not owned.
    std::vector<ProjectileFactory *> weapons;
    // Preferred on easy and normal: shields, engines, weapons, oxygen, drones.
    std::vector<int> system_targets{0, 1, 3, 2, 4};
    // Drawn anew each time the ship cloaks.
    bool bFiringWhileCloaked = false;
    ShipManager *self = nullptr;

private:
    // The weapons step without the cloak check.
    void FireWeapons();
    void Hack();
    int RoomCount() const;
};
