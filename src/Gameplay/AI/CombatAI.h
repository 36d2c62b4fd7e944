#pragma once

#include <vector>

class ProjectileFactory;
class ShipManager;

// The enemy's use of its offensive systems: firing its weapons at rooms of
// its target, cloaking, hacking and mind control, and powering the weapons
// down once the fight is over.  Every ship AI holds one.
class CombatAI {
public:
    // Stands for no system chosen: a random room.
    static constexpr int RANDOM = -1;

    CombatAI();

    void LinkShip(ShipManager *ship);
    void SetTarget(ShipManager *ship);
    void OnLoop();
    void DeactiveWeapons();
    void UpdateMindControl(bool use);

    ShipManager *target = nullptr;
    std::vector<ProjectileFactory *> weapons;
    // Preferred on easy and normal: shields, engines, weapons, oxygen, drones.
    std::vector<int> system_targets{0, 1, 3, 2, 4};
    bool bFiringWhileCloaked = false;
    ShipManager *self = nullptr;
};
