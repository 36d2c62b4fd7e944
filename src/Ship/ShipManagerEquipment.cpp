/*
 * Passes requests about weapons, drones, stores and augments to the system concerned, and gives a
 * neutral answer when that system isn't installed. Missile and drone part counts then live in
 * temporary fields on the ship. CreateArmory fills the systems from the ship's blueprint, and
 * SaveToBlueprint writes the present state back into that form. Shots and new drones are collected
 * by repeated calls that return null when nothing is left.
 */
#include "Ship/ShipManager.h"

#include "Gameplay/CrewDrone.h"
#include "Gameplay/Drone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/Log.h"

#include <algorithm>

// The ship's weapons, drones, stores and augments: everything outside asks
// the ship, which forwards to the system that holds the thing.

namespace {

// Enemy ships are armed more heavily than the player's.
constexpr int ENEMY_DRONE_LIMIT = 4;
// Checked with >=, so random drones stop exactly at the limit. The weapon limit below is checked
// with >, so weapons can reach one more than it.
constexpr int PLAYER_DRONE_LIMIT = 2;
// Random weapons are added while the ship holds this many or fewer.
constexpr int RANDOM_WEAPON_LIMIT = 3;

// These must match the type numbers in ItemBlueprint, which GetItemCount and AddItem switch on.
constexpr int ITEM_MISSILES = 0;
constexpr int ITEM_FUEL = 1;
constexpr int ITEM_DRONE_PARTS = 2;

}  // namespace

/*--------------------------------- Weapons -------------------------------*/

int ShipManager::AddWeapon(const WeaponBlueprint *bp, int slot)
{
    return weaponSystem ? weaponSystem->AddWeapon(bp, slot) : 0;
}

int ShipManager::RemoveWeapon(int slot)
{
    if (!weaponSystem) return 0;
    // The system keeps the weapons it built until it is freed.
    ProjectileFactory *weapon = weaponSystem->RemoveWeapon(slot);
    // Gives the weapon's blueprint cost, or 0 for a slot that yielded nothing.
    return weapon && weapon->blueprint ? weapon->blueprint->desc.cost : 0;
}

bool ShipManager::PowerWeapon(ProjectileFactory *weapon, bool userDriven, bool force)
{
    if (!weaponSystem) {
        zarvel_log("Shouldn't be powering weapons, no weapon system\n");
        // Reports success although nothing was powered, so true doesn't prove that a weapon is
        // running.
        return true;
    }
    return weaponSystem->PowerWeapon(weapon, userDriven, force);
}

bool ShipManager::DePowerWeapon(ProjectileFactory *weapon, bool userDriven)
{
    if (!weaponSystem) {
        zarvel_log("Shouldn't be powering weapons, no weapon system\n");
        return true;
    }
    return weaponSystem->DePowerWeapon(weapon, userDriven);
}

std::vector<ProjectileFactory *> ShipManager::GetWeaponList()
{
    // Returns a copy of the list. Changing it leaves the weapon system alone, but the pointers
    // still refer to the system's own weapons.
    return weaponSystem ? weaponSystem->weapons : std::vector<ProjectileFactory *>();
}

int ShipManager::GetWeaponValue(int slot) { return weaponSystem ? weaponSystem->GetWeaponValue(slot) : 0; }

int ShipManager::GetWeaponTotal() { return weaponSystem ? static_cast<int>(weaponSystem->weapons.size()) : 0; }

std::vector<ProjectileFactory *> ShipManager::GetArtilleryWeapons()
{
    std::vector<ProjectileFactory *> list;
    for (ArtillerySystem *artillery : artillerySystems) list.push_back(artillery->GetWeapon());
    return list;
}

// Hands over one projectile per call, so the caller repeats until it gets null. The ship's own
// barrage goes first, last added first out, then the weapons, then each artillery system in order.
Projectile *ShipManager::GetNextShot()
{
    if (!superBarrage.empty()) {
        Projectile *shot = superBarrage.back();
        superBarrage.pop_back();
        return shot;
    }
    if (weaponSystem) {
        if (Projectile *shot = weaponSystem->GetPreparedProjectile()) return shot;
    }
    for (ArtillerySystem *artillery : artillerySystems) {
        if (Projectile *shot = artillery->GetPreparedProjectile()) return shot;
    }
    return nullptr;
}

/*---------------------------------- Drones -------------------------------*/

Drone *ShipManager::CreateDrone(const DroneBlueprint *bp)
{
    if (!bp) return nullptr;
    // Repair and battle drones live among the crew and are built separately. All other kinds go to
    // CreateSpaceDrone, which returns null for those it doesn't make.
    if (bp->type == DRONE_REPAIR || bp->type == DRONE_BATTLE) return CreateCrewDrone(bp);
    return CreateSpaceDrone(bp);
}

Drone *ShipManager::AddDrone(const DroneBlueprint *bp, int slot)
{
    // Checked before the drone is built, because building a space drone already enters it in the
    // ship's lists.
    if (!droneSystem) return nullptr;
    Drone *drone = CreateDrone(bp);
    if (!drone) return nullptr;
    droneSystem->AddDrone(drone, slot);
    return drone;
}

int ShipManager::RemoveDrone(int slot)
{
    if (!droneSystem) return 0;
    // The drone stays in droneTrash until the ship is freed.
    Drone *drone = droneSystem->RemoveDrone(slot);
    return drone && drone->blueprint ? drone->blueprint->desc.cost : 0;
}

bool ShipManager::PowerDrone(Drone *drone, int roomId, bool userDriven, bool force)
{
    if (!droneSystem) {
        zarvel_log("Shouldn't be powering drones, no drone system\n");
        return true;
    }
    const bool powered = droneSystem->PowerDrone(drone, userDriven, force);
    // A crew drone needs its place among the crew at once.
    if (powered && drone && drone->NeedsRoom()) UpdateCrewmembers();
    return powered;
}

bool ShipManager::DePowerDrone(Drone *drone, bool userDriven)
{
    if (!droneSystem) {
        zarvel_log("Shouldn't be powering drones, no drone system\n");
        return true;
    }
    return droneSystem->DePowerDrone(drone, userDriven);
}

std::vector<Drone *> ShipManager::GetDroneList()
{
    return droneSystem ? droneSystem->drones : std::vector<Drone *>();
}

std::vector<SpaceDrone *> ShipManager::GetSpaceDrones()
{
    // The caller receives every space drone here, so the pending arrivals are dropped. Otherwise
    // GetNewDroneArrivals would report the same drones again.
    newDroneArrivals.clear();
    return spaceDrones;
}

// Gives the oldest arrival first and forgets it as an arrival, while the drone stays in
// spaceDrones.
SpaceDrone *ShipManager::GetNewDroneArrivals()
{
    if (newDroneArrivals.empty()) return nullptr;
    SpaceDrone *drone = newDroneArrivals.front();
    newDroneArrivals.erase(newDroneArrivals.begin());
    return drone;
}

int ShipManager::GetDroneValue(int slot) { return droneSystem ? droneSystem->GetDroneValue(slot) : 0; }

int ShipManager::GetDroneTotal() { return droneSystem ? static_cast<int>(droneSystem->drones.size()) : 0; }

/*---------------------------------- Stores -------------------------------*/

int ShipManager::GetMissileCount() { return weaponSystem ? weaponSystem->missile_count : tempMissileCount; }

void ShipManager::ModifyMissileCount(int amount)
{
    if (weaponSystem) {
        weaponSystem->ModifyMissileCount(amount);
    } else {
        // The count can't fall below zero: 2 missiles less 5 leaves 0, not -3.
        tempMissileCount = std::max(0, tempMissileCount + amount);
    }
}

int ShipManager::GetDroneCount() { return droneSystem ? droneSystem->drone_count : tempDroneCount; }

int ShipManager::ModifyDroneCount(int amount)
{
    if (droneSystem) {
        droneSystem->ModifyDroneCount(amount);
    } else {
        tempDroneCount = std::max(0, tempDroneCount + amount);
    }
    // Reads the count back after the change, so the caller sees the stored figure and not a simple
    // sum.
    return GetDroneCount();
}

int ShipManager::GetItemCount(int type)
{
    switch (type) {
    case ITEM_MISSILES: return GetMissileCount();
    case ITEM_FUEL: return fuel_count;
    case ITEM_DRONE_PARTS: return GetDroneCount();
    // An unknown type gives -1, which sets it apart from a store that is merely empty.
    default: return -1;
    }
}

// Adds a single unit and returns the new total for that type. A null item or an unknown type
// changes nothing and returns 0.
int ShipManager::AddItem(const ItemBlueprint *item)
{
    if (!item) return 0;
    switch (item->type) {
    case ITEM_FUEL: fuel_count = std::max(0, fuel_count + 1); break;
    case ITEM_DRONE_PARTS: ModifyDroneCount(1); break;
    case ITEM_MISSILES: ModifyMissileCount(1); break;
    default: return 0;
    }
    return GetItemCount(item->type);
}

void ShipManager::RemoveItem(std::string name)
{
    // Removes at most one item, looking among augments, then weapons, then drones. A name found in
    // none of them is ignored.
    if (HasAugmentation(name) > 0) {
        RemoveAugmentation(name);
        return;
    }
    if (weaponSystem) {
        for (size_t slot = 0; slot < weaponSystem->weapons.size(); ++slot) {
            const ProjectileFactory *weapon = weaponSystem->weapons[slot];
            if (weapon->blueprint && weapon->blueprint->name == name) {
                RemoveWeapon(static_cast<int>(slot));
                // Leaving at once matters, because the removal may have changed the list this loop
                // is walking.
                return;
            }
        }
    }
    if (droneSystem) {
        for (size_t slot = 0; slot < droneSystem->drones.size(); ++slot) {
            const Drone *drone = droneSystem->drones[slot];
            if (drone->blueprint && drone->blueprint->name == name) {
                RemoveDrone(static_cast<int>(slot));
                return;
            }
        }
    }
}

/*-------------------------------- Whole ship -----------------------------*/

void ShipManager::CreateArmory()
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    if (!weaponSystem) {
        tempMissileCount = myBlueprint.missiles;
    } else {
        // The listed count is held between 0 and the number of names present. A weaponCount of 3
        // with two names loads two, and a negative count loads none.
        const size_t listed = std::min<size_t>(std::max(myBlueprint.weaponCount, 0), myBlueprint.weapons.size());
        for (size_t i = 0; i < listed; ++i) {
            weaponSystem->AddWeapon(blueprints.GetWeaponBlueprint(myBlueprint.weapons[i]), -1);
        }
        for (int i = 0; i < shipLevel; ++i) {
            // Each ship level gives one try. A ship with 2 listed weapons at level 5 gains two,
            // reaching 4, and the other three tries are skipped without asking for a random
            // weapon.
            if (static_cast<int>(weaponSystem->weapons.size()) > RANDOM_WEAPON_LIMIT) continue;
            const std::vector<const WeaponBlueprint *> pick = blueprints.GetRandomWeapon(1, false);
            if (!pick.empty()) weaponSystem->AddWeapon(pick[0], -1);
        }
        // Set after the weapons are added, so the blueprint's figure is the one that stands.
        weaponSystem->missile_count = myBlueprint.missiles;
    }

    if (!droneSystem) {
        tempDroneCount = myBlueprint.drone_count;
    } else {
        const size_t listed = std::min<size_t>(std::max(myBlueprint.droneCount, 0), myBlueprint.drones.size());
        for (size_t i = 0; i < listed; ++i) AddDrone(blueprints.GetDroneBlueprint(myBlueprint.drones[i]), -1);
        const int limit = iShipId == 0 ? PLAYER_DRONE_LIMIT : ENEMY_DRONE_LIMIT;
        // Listed drones are not held to the limit; it only stops random ones. At level 3 with one
        // drone listed, ship 0 can gain one more and other ships up to three.
        for (int i = 0; i < shipLevel; ++i) {
            if (static_cast<int>(droneSystem->drones.size()) >= limit) continue;
            const std::vector<const DroneBlueprint *> pick = blueprints.GetRandomDrone(1, false);
            if (!pick.empty()) AddDrone(pick[0], -1);
        }
        droneSystem->drone_count = myBlueprint.drone_count;
    }

    for (const std::string &augment : myBlueprint.augments) AddAugmentation(augment);
}

void ShipManager::AddEquipmentFromList(std::vector<std::string> names)
{
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    for (const std::string &name : names) {
        const WeaponBlueprint *weapon = blueprints.GetWeaponBlueprint(name);
        // Names are tried as weapon, then drone, then augment. A blueprint with zero power doesn't
        // count as a match, so the search goes on to the next kind.
        if (weapon && weapon->power != 0) {
            if (weaponSystem) weaponSystem->AddWeapon(weapon, -1);
            // The name is used up even if there is no weapon system to hold it, and it isn't tried
            // as anything else.
            continue;
        }
        const DroneBlueprint *drone = blueprints.GetDroneBlueprint(name);
        if (drone && drone->power != 0) {
            AddDrone(drone, -1);
            continue;
        }
        const AugmentBlueprint *augment = blueprints.GetAugmentBlueprint(name);
        if (augment && !augment->name.empty()) AddAugmentation(augment->name);
    }
}

// Lists names as weapons, drones, then augments, in a form AddEquipmentFromList can read.
// Equipment without a blueprint has no name to give and is left out.
std::vector<std::string> ShipManager::GetEquipmentList()
{
    std::vector<std::string> names;
    for (ProjectileFactory *weapon : GetWeaponList()) {
        if (weapon->blueprint) names.push_back(weapon->blueprint->name);
    }
    for (Drone *drone : GetDroneList()) {
        if (drone->blueprint) names.push_back(drone->blueprint->name);
    }
    for (const std::string &augment : GetAugmentationList()) names.push_back(augment);
    return names;
}

// Builds a fresh blueprint in three parts: fixed design data copied from the present one, stores
// and hull as they stand now, then the systems, equipment and crew aboard.
ShipBlueprint ShipManager::SaveToBlueprint(bool overwrite)
{
    ShipBlueprint bp;
    bp.shipClass = myBlueprint.shipClass;
    bp.layoutFile = myBlueprint.layoutFile;
    bp.imgFile = myBlueprint.imgFile;
    bp.cloakFile = myBlueprint.cloakFile;
    bp.shieldFile = myBlueprint.shieldFile;
    bp.floorFile = myBlueprint.floorFile;
    bp.boardingAI = myBlueprint.boardingAI;
    bp.name = myBlueprint.name;
    bp.originalDroneCount = myBlueprint.originalDroneCount;
    bp.originalWeaponCount = myBlueprint.originalWeaponCount;
    bp.originalCrewCount = myBlueprint.originalCrewCount;
    bp.weaponSlots = myBlueprint.weaponSlots;
    bp.droneSlots = myBlueprint.droneSlots;
    bp.blueprintName = myBlueprint.blueprintName;
    // The whole map is copied first, so room placement survives. The loop below replaces only the
    // power level, and only for installed systems.
    bp.systemInfo = myBlueprint.systemInfo;

    bp.drone_count = GetDroneCount();
    bp.missiles = GetMissileCount();
    // This is the current hull, so damage already taken is saved with the ship.
    bp.health = ship.hullIntegrity.first;
    bp.bp_count = bpCount;
    bp.augments = GetAugmentationList();
    bp.maxPower = PowerManager::GetPowerManager(iShipId)->currentPower.second;

    for (int id = 0; id < 16; ++id) {
        ShipSystem *system = GetSystem(id);
        if (!system) continue;
        // Walking the ids upward lists the installed systems in id order, whatever order the ship
        // holds them in.
        bp.systems.push_back(id);
        ShipBlueprint::SystemTemplate &entry = bp.systemInfo[id];
        entry.powerLevel = system->powerState.second;
    }

    if (weaponSystem) {
        bp.weaponCount = static_cast<int>(weaponSystem->weapons.size());
        for (ProjectileFactory *weapon : weaponSystem->weapons) {
            // A weapon without a blueprint is saved as an empty name, so the names stay in step
            // with weaponCount and keep their positions. Drones below are treated the same way.
            bp.weapons.push_back(weapon->blueprint ? weapon->blueprint->name : std::string());
        }
    }
    if (droneSystem) {
        bp.droneCount = static_cast<int>(droneSystem->drones.size());
        for (Drone *drone : droneSystem->drones) {
            bp.drones.push_back(drone->blueprint ? drone->blueprint->name : std::string());
        }
    }

    for (CrewMember *crew : vCrewList) {
        // Intruders belong to another ship and drones are saved as equipment, so neither is stored
        // as crew.
        if (!crew->GetIntruder() && !crew->IsDrone()) bp.customCrew.push_back(crew->blueprint);
    }

    // Overwriting makes the saved state the ship's own blueprint, which later calls such as
    // CreateArmory read. The returned copy is the same either way.
    if (overwrite) myBlueprint = bp;
    return bp;
}
