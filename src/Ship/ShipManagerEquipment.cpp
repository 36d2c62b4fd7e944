#include "Ship/ShipManager.h"

#include <algorithm>

int ShipManager::AddWeapon(const WeaponBlueprint *, int) { return 0; }
int ShipManager::RemoveWeapon(int) { return 0; }
bool ShipManager::PowerWeapon(ProjectileFactory *, bool, bool) { return true; }
bool ShipManager::DePowerWeapon(ProjectileFactory *, bool) { return true; }
std::vector<ProjectileFactory *> ShipManager::GetWeaponList() { return {}; }
int ShipManager::GetWeaponValue(int) { return 0; }
int ShipManager::GetWeaponTotal() { return 0; }
std::vector<ProjectileFactory *> ShipManager::GetArtilleryWeapons() { return {}; }
Projectile *ShipManager::GetNextShot() { return nullptr; }
SpaceDrone *ShipManager::CreateSpaceDrone(const DroneBlueprint *) { return nullptr; }
Drone *ShipManager::CreateDrone(const DroneBlueprint *) { return nullptr; }
Drone *ShipManager::AddDrone(const DroneBlueprint *, int) { return nullptr; }
int ShipManager::RemoveDrone(int) { return 0; }
bool ShipManager::PowerDrone(Drone *, int, bool, bool) { return true; }
bool ShipManager::DePowerDrone(Drone *, bool) { return true; }
std::vector<Drone *> ShipManager::GetDroneList() { return {}; }
std::vector<SpaceDrone *> ShipManager::GetSpaceDrones() { return {}; }
SpaceDrone *ShipManager::GetNewDroneArrivals() { return nullptr; }
int ShipManager::GetDroneValue(int) { return 0; }
int ShipManager::GetDroneTotal() { return 0; }
int ShipManager::GetMissileCount() { return tempMissileCount; }
void ShipManager::ModifyMissileCount(int amount) { tempMissileCount = std::max(0, tempMissileCount + amount); }
int ShipManager::GetDroneCount() { return tempDroneCount; }
int ShipManager::ModifyDroneCount(int amount) { return tempDroneCount = std::max(0, tempDroneCount + amount); }
int ShipManager::GetItemCount(int) { return -1; }
int ShipManager::AddItem(const ItemBlueprint *) { return 0; }
void ShipManager::RemoveItem(std::string) {}
void ShipManager::CreateArmory() {}
void ShipManager::AddEquipmentFromList(std::vector<std::string>) {}
std::vector<std::string> ShipManager::GetEquipmentList() { return {}; }
ShipBlueprint ShipManager::SaveToBlueprint(bool) { return myBlueprint; }
