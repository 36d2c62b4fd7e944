#pragma once

#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Point.h"

#include <vector>

class CloakingSystem;
class Projectile;
class ProjectileFactory;
class WeaponBlueprint;

// The weapons system: the ship's mounted weapons in numbered slots, each
// powered whole or not at all from the system's bars, the missile store,
// and every weapon's charging once a frame.  Weapons lose power from the
// last slot backwards.  Weapons built here from a blueprint are deleted with
// the system; a weapon handed in stays its giver's.
class WeaponSystem : public ShipSystem {
public:
    WeaponSystem(int roomId, int shipId, int startingPower, int slotCount);
    ~WeaponSystem() override;

    // Builds the weapon; slot -1 or past the end appends while a slot is
    // free.  Answers the replaced weapon's cost, else 0.
    int AddWeapon(const WeaponBlueprint *bp, int slot);
    // Answers the replaced weapon, the given one when it was refused, else
    // none.
    ProjectileFactory *AddWeapon(ProjectileFactory *weapon, int slot);
    // Unpowered and out of the list, not deleted; none outside the list.
    ProjectileFactory *RemoveWeapon(int slot);
    ProjectileFactory *GetWeapon(int slot);
    int GetWeaponValue(int slot);
    void SwapWeapons(int a, int b);

    bool PowerWeapon(ProjectileFactory *weapon, bool userDriven, bool force);
    bool DePowerWeapon(ProjectileFactory *weapon, bool userDriven);
    void ModifyMissileCount(int change);
    float GetCooldownModifier();
    // The longest cooldown goal held; -100 without weapons.
    float GetMaxCooldown();
    void ChargeAll();
    // The next shot a weapon hands out while the system works, else none;
    // the caller launches it.
    Projectile *GetPreparedProjectile();
    void SetCloakingSystem(CloakingSystem *cloaking) { cloakingSystem = cloaking; }
    // Bonus bars go to the weapons in slot order.
    void UpdateBonusPower();

    void ForceBatteryPower(int power) override;
    void RemoveBatteryPower() override;
    void CheckMaxPower() override;
    void SetBonusPower(int amount, int permanentBonus) override;
    void AddDamage(int amount) override;
    bool ForceDecreasePower(int powerLoss) override;
    bool ForceIncreasePower(int power) override;
    void Jump() override;
    void OnLoop() override;
    void Restart() override;
    void ShipDestroyed() override;

    Pointf target;
    std::vector<ProjectileFactory *> weapons;
    std::vector<ProjectileFactory *> weaponsTrashList;
    float shot_timer = -1.0f;
    int shot_count = 1;
    int missile_count = 0;
    int missile_start = 0;
    CloakingSystem *cloakingSystem = nullptr;
    std::vector<bool> userPowered;
    int slot_count;
    int iStartingBatteryPower = 0;
    // One entry per slot: weapons to power again next frame.
    std::vector<bool> repowerList;

private:
    int SlotOf(const ProjectileFactory *weapon) const;
    // False, leaving it marked powered, when a bar could not be removed.
    bool UnpowerWeapon(ProjectileFactory *weapon);
    // The missile, capacity and battery steps of powering.
    bool TakePowerFor(ProjectileFactory *weapon);
    // From the last slot back, while the bars exceed the usable ones.
    void FitPower(bool countBattery);
    ProjectileFactory *PlaceWeapon(ProjectileFactory *weapon, int slot, bool &refused);
};
