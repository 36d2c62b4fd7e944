#include "Ship/ShipSystems/WeaponSystem.h"

#include "Gameplay/ProjectileFactory.h"

#include <algorithm>

WeaponSystem::WeaponSystem(int roomId, int shipId, int startingPower, int slotCount)
    : ShipSystem(SYSTEM_WEAPONS, roomId, shipId, startingPower), userPowered(std::max(slotCount, 0), false),
      slot_count(slotCount), repowerList(std::max(slotCount, 0), false)
{
}

WeaponSystem::~WeaponSystem()
{
    for (ProjectileFactory *weapon : weaponsTrashList) delete weapon;
}

int WeaponSystem::AddWeapon(const WeaponBlueprint *, int) { return 0; }
ProjectileFactory *WeaponSystem::AddWeapon(ProjectileFactory *weapon, int) { return weapon; }
ProjectileFactory *WeaponSystem::RemoveWeapon(int) { return nullptr; }
ProjectileFactory *WeaponSystem::GetWeapon(int) { return nullptr; }
int WeaponSystem::GetWeaponValue(int) { return 0; }
void WeaponSystem::SwapWeapons(int, int) {}
bool WeaponSystem::PowerWeapon(ProjectileFactory *, bool, bool) { return false; }
bool WeaponSystem::DePowerWeapon(ProjectileFactory *, bool) { return false; }
void WeaponSystem::ModifyMissileCount(int) {}
float WeaponSystem::GetCooldownModifier() { return 1.0f; }
float WeaponSystem::GetMaxCooldown() { return -100.0f; }
void WeaponSystem::ChargeAll() {}
Projectile *WeaponSystem::GetPreparedProjectile() { return nullptr; }
void WeaponSystem::UpdateBonusPower() {}
void WeaponSystem::ForceBatteryPower(int) {}
void WeaponSystem::RemoveBatteryPower() {}
void WeaponSystem::CheckMaxPower() { ShipSystem::CheckMaxPower(); }
void WeaponSystem::SetBonusPower(int, int) {}
void WeaponSystem::AddDamage(int amount) { ShipSystem::AddDamage(amount); }
bool WeaponSystem::ForceDecreasePower(int) { return false; }
bool WeaponSystem::ForceIncreasePower(int) { return false; }
void WeaponSystem::Jump() {}
void WeaponSystem::OnLoop() { ShipSystem::OnLoop(); }
void WeaponSystem::Restart() { ShipSystem::Restart(); }
void WeaponSystem::ShipDestroyed() {}
int WeaponSystem::SlotOf(const ProjectileFactory *) const { return -1; }
bool WeaponSystem::UnpowerWeapon(ProjectileFactory *) { return false; }
bool WeaponSystem::TakePowerFor(ProjectileFactory *) { return false; }
void WeaponSystem::FitPower(bool) {}
ProjectileFactory *WeaponSystem::PlaceWeapon(ProjectileFactory *weapon, int, bool &refused)
{
    refused = true;
    return weapon;
}
