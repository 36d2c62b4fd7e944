// Enemy ships equipped at random to the sector's strength.  The number and the
// order of the draws below are what makes a seeded encounter repeat exactly:
// change neither without reason.
#include "Gameplay/World/ShipGenerator.h"

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

// The maxima from GenerateSystemMaxes have one entry per id, 0 to 15; a larger id would index past
// their end.
constexpr int SYSTEM_COUNT = 16;

// Weapon blueprint types.
constexpr int WEAPON_LASER = 0;
constexpr int WEAPON_MISSILES = 1;

// Scrap grows with the sector as (sector + 1) to this power; kept single
// precision because that is the value the game's scrap table was tuned with.
constexpr float SCRAP_EXPONENT = 1.8f;
// An eighth per sector, so the way from a starting value to its maximum is complete at sector 8.
constexpr float GROWTH_PER_SECTOR = 0.125f;
// However far the sector, a generated hull stops here.
constexpr int MAX_HULL = 20;

int ShipGeneratorDraw()
{
    return Globals::RNG.Get();
}

// The list must not be empty, or the remainder would divide by zero; the callers test this first.
// A single entry still costs a draw.
template <typename T>
size_t Pick(const std::vector<T> &list)
{
    return static_cast<size_t>(ShipGeneratorDraw()) % list.size();
}

// Makes the reactor big enough for `extra` more bars than the ship has now.
void GrowReactor(ShipManager *ship, int extra)
{
    PowerManager *reactor = PowerManager::GetPowerManager(ship->iShipId);
    reactor->currentPower.second = ship->GetAvailablePower().second + extra;
}

void RaiseOneLevel(ShipManager *ship, ShipSystem *system)
{
    // A powered system brings its own reactor bar, so the new level is not taken from the supply
    // of the others.
    if (system->GetNeedsPower()) GrowReactor(ship, 1);
    system->UpgradeSystem(1);
}

void AddNewSystem(ShipManager *ship, int sysId)
{
    ship->AddSystem(sysId);
    ShipSystem *added = ship->GetSystem(sysId);
    // A new system arrives with its starting bars, and the reactor grows by all of them at once.
    // The null test covers an AddSystem that leaves no system behind.
    if (added && added->GetNeedsPower()) GrowReactor(ship, added->powerState.second);
}

// Raises the system `count` times, as the forced equipment needs.
void RaiseBy(ShipManager *ship, std::vector<int> &maxes, int sysId, int count)
{
    // UpgradeSystem does not compare weapons or drones with their maxima, so forced equipment can
    // lift these systems beyond the level drawn for them.
    for (int i = 0; i < count; ++i) ShipGenerator::UpgradeSystem(ship, maxes, sysId);
}

// Spends `count` upgrades of the type, one random pick each, while any fit.
void SpendUpgrades(ShipManager *ship, std::vector<int> &maxes, int scrap, int type, int &count)
{
    std::vector<int> list = ShipGenerator::GetPossibleSystemUpgrades(ship, maxes, scrap, type);
    while (!list.empty() && count > 0) {
        ShipGenerator::UpgradeSystem(ship, maxes, list[Pick(list)]);
        // Listed anew because the system just raised may have reached its maximum. What cannot be
        // spent stays in `count`, where the caller picks it up; a negative count spends nothing
        // and is left as it is.
        list = ShipGenerator::GetPossibleSystemUpgrades(ship, maxes, scrap, type);
        --count;
    }
}

}  // namespace

// Builds the ship in stages that depend on one another: the blueprint copy is adjusted and handed
// to the ship, systems are added and raised, forced weapons and drones come next, and random ones
// fill the power and slots still free. Crew and drone parts follow. Equipment cannot move ahead of
// the upgrades, because the candidate lists measure the finished systems. The caller receives a
// ship made with new.
ShipManager *ShipGenerator::CreateShip(const std::string &name, int sector, ShipEvent event)
{
    std::vector<CrewDesc> crewOverride = event.crewOverride;
    std::vector<std::string> weaponOverride = event.weaponOverride;
    std::vector<std::string> droneOverride = event.droneOverride;

    // A seed of 0 means none: the shared random source simply runs on.
    if (event.shipSeed != 0) Globals::RNG.SetSeed(static_cast<unsigned int>(event.shipSeed));

    const int difficulty = Settings::GetDifficulty();
    // On easy the ship is built for one sector earlier. In sector 0 this gives -1, which is kept
    // for the system maxima and the defensive upgrades, while `sector` itself is held at 0 for the
    // other formulas.
    const int negSector = difficulty == DIFFICULTY_EASY ? sector - 1 : sector;
    const int givenSector = sector;
    sector = std::max(negSector, 0);

    // A copy, so that the changes to augments, hull and crew below stay with this one ship.
    ShipBlueprint blueprint = *BlueprintManager::Blueprints.GetShipBlueprint(name, sector);
    if (difficulty == DIFFICULTY_EASY && negSector == -1) {
        auto shield = std::find(blueprint.augments.begin(), blueprint.augments.end(), "ENERGY_SHIELD");
        if (shield != blueprint.augments.end()) blueprint.augments.erase(shield);
    }
    // Takes the sector as given, since GeneratedHull makes the easy deduction itself; passing the
    // lowered one would deduct twice.
    blueprint.health = GeneratedHull(blueprint.health, givenSector);

    auto *ship = new ShipManager(1);

    std::string crewType = "human";
    if (blueprint.originalCrewCount != 0 && !blueprint.defaultCrew.empty()) crewType = blueprint.defaultCrew[0];
    // The default crew only lends its first entry as the crew type; the members themselves are
    // chosen near the end, when the crew size and the overrides are known.
    blueprint.defaultCrew.clear();
    int crewCount = blueprint.originalCrewCount;
    if (crewCount > 0) {
        const float factor = static_cast<float>(sector) * GROWTH_PER_SECTOR;
        if (factor < 1.0f) {
            // With 2 crew at the start, 5 at most and sector 3, this is 3 * 0.375 + 2 = 3.125, cut
            // to 3. From sector 8 on the maximum applies.
            crewCount = static_cast<int>(static_cast<float>(blueprint.maxCrew - crewCount) * factor +
                                         static_cast<float>(crewCount));
        } else {
            crewCount = blueprint.maxCrew;
        }
    }

    // The changes to the copy have to be made before this call, and the questions about installed
    // systems below have to come after it.
    ship->OnInit(&blueprint, 0);

    ship->bAutomated = crewCount == 0 && crewOverride.empty();
    // Without an override the whole crew becomes one entry with a share of 1, so that a single
    // loop below serves both cases.
    if (crewCount > 0 && crewOverride.empty()) crewOverride.push_back(CrewDesc{crewType, 1.0f, 0});

    std::vector<int> sysMaxes = GenerateSystemMaxes(blueprint, negSector);

    // Sector 0 gives 25 + 150 = 175, sector 3 about 303 + 150 = 453.
    const int scrap = static_cast<int>(
        std::pow(static_cast<double>(sector + 1), static_cast<double>(SCRAP_EXPONENT)) * 25.0 + 150.0);
    // The call takes a change, not a total, hence the subtraction.
    ship->ModifyScrapCount(scrap - ship->currentScrap, false);

    // Three budgets of upgrade steps. On normal in sector 3 they are 4 offensive, 5 defensive and
    // 2 of either kind.
    int weaponUpgrades = sector + 1;
    int defenseUpgrades = negSector + 2;
    int bonusUpgrades = sector / 3 + 1 + (difficulty == DIFFICULTY_HARD ? 1 : 0);

    // Chances in ten that a missing system is installed: sector 3 on normal gives 5, so draws
    // ending in 0 to 4 succeed. At 10 or more it is certain. Systems already installed or without
    // a maximum are skipped before the draw and cost none.
    const int odds = sector + (difficulty == DIFFICULTY_EASY ? 1 : difficulty == DIFFICULTY_HARD ? 3 : 2);
    for (int sysId = 0; sysId < SYSTEM_COUNT; ++sysId) {
        if (ship->HasSystem(sysId) || sysMaxes[sysId] <= 0) continue;
        if (ShipGeneratorDraw() % 10 >= odds) continue;
        UpgradeSystem(ship, sysMaxes, sysId);
        if (sysId == SYSTEM_WEAPONS || sysId == SYSTEM_DRONES || sysId == SYSTEM_TELEPORTER) {
            // An added system is paid for from the budgets, which may fall below zero here.
            weaponUpgrades -= 1;
        } else {
            bonusUpgrades -= difficulty == DIFFICULTY_HARD ? 1 : 2;
        }
    }

    SpendUpgrades(ship, sysMaxes, scrap, UPGRADE_OFFENSIVE, weaponUpgrades);
    SpendUpgrades(ship, sysMaxes, scrap, UPGRADE_DEFENSIVE, defenseUpgrades);
    // Leftovers and debts are added up: 1 bonus step less 2 for a new system, with 2 defensive
    // steps unspent, leaves 1 step for any installed system.
    int remaining = bonusUpgrades + weaponUpgrades + defenseUpgrades;
    SpendUpgrades(ship, sysMaxes, scrap, UPGRADE_NONE, remaining);

    int forcedPower = 0;
    for (int i = 0; i < event.weaponOverCount && !weaponOverride.empty(); ++i) {
        const size_t at = Pick(weaponOverride);
        const WeaponBlueprint *weapon = BlueprintManager::Blueprints.GetWeaponBlueprint(weaponOverride[at]);
        ship->AddWeapon(weapon, -1);
        // Each entry is used once; a weapon wanted twice has to be listed twice.
        weaponOverride.erase(weaponOverride.begin() + static_cast<std::ptrdiff_t>(at));
        forcedPower += weapon->power;
    }
    // Forced weapons may need more bars than the upgrades gave: a need of 5 against 3 asks for two
    // more raises.
    if (ship->GetSystemPowerMax(SYSTEM_WEAPONS) < forcedPower) {
        RaiseBy(ship, sysMaxes, SYSTEM_WEAPONS, forcedPower - ship->GetSystemPowerMax(SYSTEM_WEAPONS));
    }

    // Starts again from zero, since the drones draw on a system of their own.
    forcedPower = 0;
    for (int i = 0; i < event.droneOverCount && !droneOverride.empty(); ++i) {
        const size_t at = Pick(droneOverride);
        const DroneBlueprint *drone = BlueprintManager::Blueprints.GetDroneBlueprint(droneOverride[at]);
        ship->AddDrone(drone, -1);
        droneOverride.erase(droneOverride.begin() + static_cast<std::ptrdiff_t>(at));
        forcedPower += drone->power;
    }
    if (ship->GetSystemPowerMax(SYSTEM_DRONES) < forcedPower) {
        RaiseBy(ship, sysMaxes, SYSTEM_DRONES, forcedPower - ship->GetSystemPowerMax(SYSTEM_DRONES));
    }

    // The kinds of damage the ship still lacks. While a bit is set, the lists offer only equipment
    // that helps with it; at 0 the filter is off and the remaining room takes whatever fits.
    unsigned int flags = DAMAGE_HULL | DAMAGE_SHIELD;
    std::vector<const WeaponBlueprint *> weapons = GetPossibleWeaponList(ship, blueprint.loadWeapons, scrap, flags);
    while (!weapons.empty()) {
        const WeaponBlueprint *weapon = weapons[Pick(weapons)];
        flags &= ~GetWeaponFlags(weapon);
        ship->AddWeapon(weapon, -1);
        // Each weapon uses up bars and a slot, so the candidates are worked out again. The loop
        // also ends when nothing fitting supplies the missing damage, and the bits left over then
        // steer the choice of drones.
        weapons = GetPossibleWeaponList(ship, blueprint.loadWeapons, scrap, flags);
    }

    std::vector<const DroneBlueprint *> drones = GetPossibleDroneList(ship, blueprint.loadDrones, scrap, flags, false);
    while (!drones.empty()) {
        const DroneBlueprint *drone = drones[Pick(drones)];
        // One combat drone settles whatever damage the weapons left open, which frees the next
        // picks for other drone types.
        if (drone->type == DRONE_COMBAT) flags = 0;
        // A kind the ship cannot build would be picked again for ever.
        if (!ship->AddDrone(drone, -1)) {
            zarvel_log("Drone %s could not be added to %s\n", drone->name.c_str(), blueprint.blueprintName.c_str());
            break;
        }
        drones = GetPossibleDroneList(ship, blueprint.loadDrones, scrap, flags, false);
        // Rather a second copy of a drone already carried than an empty slot.
        if (drones.empty()) drones = GetPossibleDroneList(ship, blueprint.loadDrones, scrap, flags, true);
    }

    // Tops the store up to two parts per drone: three drones mean at least 6, and parts already
    // aboard count.
    const int droneParts = 2 * static_cast<int>(ship->GetDroneList().size());
    while (ship->GetDroneCount() < droneParts) ship->ModifyDroneCount(1);

    for (const CrewDesc &entry : crewOverride) {
        int number = entry.amount;
        // A positive proportion takes precedence over the fixed amount. Half of a crew of 5 is
        // 2.5, cut to 2, while a share of 1 or less still brings one member.
        if (entry.proportion > 0.0f) {
            const float share = entry.proportion * static_cast<float>(crewCount);
            number = share > 1.0f ? static_cast<int>(share) : 1;
        }
        std::vector<CrewBlueprint> joining;
        std::vector<CrewBlueprint> candidates = GetPossibleCrewList(ship, entry.type, scrap);
        while (!candidates.empty() && number > 0) {
            joining.push_back(candidates[Pick(candidates)]);
            --number;
            // Asked again even after the last pick. For "random" that is one more GetRandomCrew
            // call, so leaving it out could shift the draws that follow.
            candidates = GetPossibleCrewList(ship, entry.type, scrap);
        }
        // An empty list would fall back to the blueprint's own crew and mark a
        // crewed ship automated.
        if (!joining.empty()) ship->AddInitialCrew(joining);
    }

    ship->InstantPowerShields();

    // Covers a ship that has one of these systems but ended up without drones, for which the step
    // above added no parts.
    if ((ship->HasSystem(SYSTEM_DRONES) || ship->HasSystem(SYSTEM_HACKING)) && ship->GetDroneCount() == 0) {
        ship->ModifyDroneCount(5);
    }
    return ship;
}

// One hull point per sector, less one on easy: 8 points in sector 3 become 11, or 10 on easy. The
// cap also lowers a blueprint that starts above it.
int ShipGenerator::GeneratedHull(int health, int sector)
{
    const int negSector = Settings::GetDifficulty() == DIFFICULTY_EASY ? sector - 1 : sector;
    return std::min(health + negSector, MAX_HULL);
}

// Returns the highest level each system may be raised to, with 0 for systems the blueprint does
// not list. `sector` must already carry the easy deduction and may be -1.
std::vector<int> ShipGenerator::GenerateSystemMaxes(const ShipBlueprint &blueprint, int sector)
{
    const int difficulty = Settings::GetDifficulty();
    std::vector<int> maxes(SYSTEM_COUNT, 0);
    for (int i = 0; i < SYSTEM_COUNT; ++i) {
        const auto found = blueprint.systemInfo.find(i);
        if (found == blueprint.systemInfo.end()) continue;
        const int start = found->second.powerLevel;
        const int maxPower = found->second.maxPower;
        // Start 2, maximum 8 and sector 4 give 4 * 0.125 * 6 + 2 = 5; on normal the bonus of 0 to
        // 2 makes it 5 to 7.
        const int linearExpectedMax = static_cast<int>(static_cast<float>(sector) * GROWTH_PER_SECTOR *
                                                           static_cast<float>(maxPower - start) +
                                                       static_cast<float>(start));
        int possibleBonus = 3;
        if (sector < 0) {
            possibleBonus = 1;
        } else if (difficulty == DIFFICULTY_EASY || sector <= 1) {
            possibleBonus = 2;
        }
        // Draws even when the bonus can only be 0, so the number of draws depends on the blueprint
        // alone.
        const int value = linearExpectedMax + ShipGeneratorDraw() % possibleBonus;
        // Sector -1 can fall below the start, as 1.25 cut to 1 for a start of 2; the lower bound
        // restores it.
        maxes[i] = std::min(std::max(value, start), maxPower);
    }
    return maxes;
}

// Adds the system when it is missing, otherwise raises it by one level. Only artillery is checked
// against its maximum here, so callers have to pick the other ids from GetPossibleSystemUpgrades
// if the limit matters.
bool ShipGenerator::UpgradeSystem(ShipManager *ship, std::vector<int> &maxes, int sysId)
{
    if (sysId == SYSTEM_ARTILLERY) {
        // A ship can have several artillery systems. A first one added here may also be raised by
        // the random pick below, within the same call.
        if (ship->artillerySystems.empty()) AddNewSystem(ship, sysId);
        std::vector<ArtillerySystem *> below;
        for (ArtillerySystem *artillery : ship->artillerySystems) {
            if (artillery->powerState.second < maxes[SYSTEM_ARTILLERY]) below.push_back(artillery);
        }
        if (!below.empty()) RaiseOneLevel(ship, below[Pick(below)]);
        return true;
    }
    if (ShipSystem *system = ship->GetSystem(sysId)) {
        RaiseOneLevel(ship, system);
    } else {
        AddNewSystem(ship, sysId);
    }
    return true;
}

// Offers installed systems below their maximum and leaves out missing ones; those are added by the
// chance loop in CreateShip. The order of the ids decides which one a given draw selects, so it is
// part of a seeded result.
std::vector<int> ShipGenerator::GetPossibleSystemUpgrades(ShipManager *ship, const std::vector<int> &maxes, int,
                                                          int type)
{
    std::vector<int> ids;
    if (type == UPGRADE_OFFENSIVE) {
        ids = {SYSTEM_WEAPONS, SYSTEM_DRONES, SYSTEM_TELEPORTER, SYSTEM_ARTILLERY};
    } else if (type == UPGRADE_DEFENSIVE) {
        ids = {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_CLOAKING};
    } else {
        for (int id = 0; id < SYSTEM_COUNT; ++id) ids.push_back(id);
    }
    std::vector<int> possible;
    for (int id : ids) {
        if (id == SYSTEM_ARTILLERY) {
            for (ArtillerySystem *artillery : ship->artillerySystems) {
                // Entered once per artillery below the maximum, so two of them double the chance
                // of this id.
                if (artillery->powerState.second < maxes[id]) possible.push_back(id);
            }
        } else if (ShipSystem *system = ship->GetSystem(id)) {
            if (system->powerState.second < maxes[id]) possible.push_back(id);
        }
    }
    return possible;
}

// Lists the blueprints that fit the free bars and slots and, with a nonzero filter, share a damage
// bit with it. An empty result ends the caller's loop.
std::vector<const WeaponBlueprint *> ShipGenerator::GetPossibleWeaponList(ShipManager *ship, const std::string &name,
                                                                          int, unsigned int filter)
{
    std::vector<const WeaponBlueprint *> list;
    WeaponSystem *system = ship->weaponSystem;
    if (!system) return list;
    const int maxPower = system->powerState.second;
    int usedPower = 0;
    for (ProjectileFactory *weapon : system->weapons) usedPower += weapon->requiredPower;
    const int newPowerMax = maxPower - usedPower;
    if (newPowerMax <= 0 || static_cast<int>(system->weapons.size()) >= system->slot_count) return list;

    for (const std::string &member : BlueprintManager::Blueprints.GetBlueprintList(name)) {
        const WeaponBlueprint *weapon = BlueprintManager::Blueprints.GetWeaponBlueprint(member);
        const int power = weapon->power;
        // A big weapon system would waste its first slot on a small gun.
        if (system->weapons.empty() && maxPower >= 3 && power == 1) continue;
        if (filter != 0 && (filter & GetWeaponFlags(weapon)) == 0) continue;
        // With 8 bars free the power must be 3 to 8; with 3 free the quarter rounds down to 0 and
        // 1 to 3 pass. A weapon of power 0 fails in both cases.
        if (power <= newPowerMax / 4 || power > newPowerMax) continue;
        // One weapon may not claim the whole system, so 4 bars refuse a weapon of 4. A system of
        // one bar is exempt, as it could hold nothing otherwise.
        if (maxPower != 1 && power == maxPower) continue;
        list.push_back(weapon);
    }
    return list;
}

// Works like the weapon list, but a nonzero filter admits combat drones only. `desperate` lifts
// that filter and the ban on duplicates, while the power and slot limits still hold.
std::vector<const DroneBlueprint *> ShipGenerator::GetPossibleDroneList(ShipManager *ship, const std::string &name,
                                                                        int, unsigned int filter, bool desperate)
{
    std::vector<const DroneBlueprint *> list;
    DroneSystem *system = ship->droneSystem;
    if (!system) return list;
    const int maxPower = system->powerState.second;
    int usedPower = 0;
    for (Drone *drone : system->drones) usedPower += drone->powerRequired;
    const int newPowerMax = maxPower - usedPower;
    if (newPowerMax <= 0 || static_cast<int>(system->drones.size()) >= system->slot_count) return list;

    for (const std::string &member : BlueprintManager::Blueprints.GetBlueprintList(name)) {
        const DroneBlueprint *drone = BlueprintManager::Blueprints.GetDroneBlueprint(member);
        if (drone->power == 0) {
            zarvel_log("Bad Drone Blueprint in List: %s\n", member.c_str());
            continue;
        }
        if (filter != 0 && !desperate && drone->type != DRONE_COMBAT) continue;
        if (!desperate && ship->HasEquipment(drone->GetEquipmentName()) != 0) continue;
        if (drone->power > newPowerMax) continue;
        // Small systems may give all their bars to one drone: 3 of 3 passes, 4 of 4 does not.
        if (drone->power == maxPower && maxPower > 3) continue;
        list.push_back(drone);
    }
    return list;
}

// Returns nothing once the crew is full, which ends the caller's loop before its number is
// reached.
std::vector<CrewBlueprint> ShipGenerator::GetPossibleCrewList(ShipManager *ship, const std::string &type, int)
{
    std::vector<CrewBlueprint> list;
    if (ship->IsCrewFull()) return list;
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    if (type == "random") {
        for (const CrewBlueprint *crew : blueprints.GetRandomCrew(1, false)) list.push_back(*crew);
        return list;
    }
    std::vector<std::string> members = blueprints.GetBlueprintList(type);
    // A type that names no list is taken as the name of a single crew blueprint.
    if (members.empty()) members.push_back(type);
    for (const std::string &member : members) list.push_back(blueprints.GetCrewBlueprint(member));
    return list;
}

// Tells which missing damage kinds a weapon would settle. A missile with hull damage and a
// piercing of 5 yields the hull bit alone, so CreateShip goes on looking for the shield bit. Types
// other than laser and missile can yield only the hull bit; a result of 0 keeps a weapon out while
// the filter is on.
unsigned int ShipGenerator::GetWeaponFlags(const WeaponBlueprint *blueprint)
{
    const bool hurtsHull = blueprint->damage.iDamage != 0;
    unsigned int flags = 0;
    if (blueprint->type == WEAPON_LASER) {
        flags = DAMAGE_SHIELD;
    } else if (blueprint->type == WEAPON_MISSILES) {
        if (blueprint->damage.iShieldPiercing < 4) flags = DAMAGE_SHIELD;
    }
    if (hurtsHull) flags |= DAMAGE_HULL;
    return flags;
}

// Uses the same test by which CreateShip drops its damage filter: combat drones count, other types
// do not.
unsigned int ShipGenerator::GetDroneFlags(const DroneBlueprint *blueprint)
{
    return blueprint->type == DRONE_COMBAT ? 3 : 0;
}

void ShipGenerator::AddDrone(ShipManager *ship, const DroneBlueprint *drone, int)
{
    ship->AddDrone(drone, -1);
}
