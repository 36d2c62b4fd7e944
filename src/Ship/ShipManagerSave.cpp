// The ship's two blocks of the run save: the ship block, enough to rebuild
// the ship from its blueprint, and the battle state, what only matters in a
// fight.  The readers follow the version of the file being read.
//
// Every count and id read is checked against the ship and against the bytes
// left before it is used: a block that does not fit marks the file damaged,
// logs why and stops the read, so that a damaged file never makes the ship
// allocate wildly, loop without end or write past a list.
#include "Ship/ShipManager.h"

#include "Gameplay/CrewDrone.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/OuterHull.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using FileHelper::readInteger;
using FileHelper::writeInt;

// The smallest records, in bytes, that a count read must leave room for.
constexpr int INT_BYTES = 4;
constexpr int STRING_BYTES = 4;
// Two strings.
constexpr int CUSTOM_CREW_BYTES = 2 * STRING_BYTES;
// Two strings and the ints of the oldest form (is drone, health, x, y, room,
// slot, player-owned, six skills).
constexpr int CREW_RECORD_BYTES = 2 * STRING_BYTES + 13 * INT_BYTES;
constexpr int BREACH_BYTES = 3 * INT_BYTES;
constexpr int WEAPON_BYTES = STRING_BYTES + INT_BYTES;
constexpr int DRONE_BYTES = STRING_BYTES + 7 * INT_BYTES;
constexpr int AUGMENT_LIMIT = 3;
// Reactor sizes and the power limits systems carry never come near this:
// it keeps the sums of bars far from overflowing.  A system's cap "none" is
// this value.
constexpr int LIMIT_BARS = 1000;
// A fire cell's timers: the start timer is drawn from 10 to 49 and counts
// down to 0; the death timer is -1 (not running) or drawn from 5 to 14 and
// counts down to 0.
constexpr int FIRE_START_LIMIT = 49;
constexpr int FIRE_DEATH_LIMIT = 14;
// The largest hull the enemy generator gives a ship, whatever its sector.
constexpr int GENERATED_HULL_LIMIT = 20;

int BytesLeft(int fd) { return std::max(0, FileHelper::fileLength(fd) - FileHelper::getPosition(fd)); }

// Marks the file damaged with a line naming the ship block; answers false so
// that readers can return it.
bool Damaged(const std::string &what)
{
    FileHelper::noteDamage("Damaged ship save: " + what + "\n");
    return false;
}

// A count that must lie in [0, limit] and leave `recordBytes` per record in
// the file; -1 (with the file marked damaged) otherwise.
int ReadCount(int fd, int limit, int recordBytes, const char *what)
{
    const int count = readInteger(fd);
    if (FileHelper::fileDamaged()) return -1;
    if (count < 0 || count > limit) {
        Damaged(std::string(what) + " count " + std::to_string(count) + " out of range (at most " +
                std::to_string(limit) + ")");
        return -1;
    }
    if (recordBytes > 0 && count > BytesLeft(fd) / recordBytes) {
        Damaged(std::string("file cut short: ") + what + " count " + std::to_string(count) + " needs at least " +
                std::to_string(static_cast<long long>(count) * recordBytes) + " bytes, " + std::to_string(BytesLeft(fd)) + " left");
        return -1;
    }
    return count;
}

// The integer part, written with the int primitive; a value no int holds
// becomes the smallest int, as a stored real does.
int Whole(float value)
{
    if (!(value >= -2147483648.0f && value < 2147483648.0f)) return -2147483647 - 1;
    return static_cast<int>(value);
}

// Whether (room, slot) is a slot of the ship, or the "none" pair a crew
// member between rooms or ships holds.
bool ValidSlot(const Ship &ship, int room, int slot)
{
    if (room == -1) return slot >= -1;
    if (room < 0 || room >= static_cast<int>(ship.vRoomList.size())) return false;
    return slot >= -1 && slot < ship.vRoomList[static_cast<size_t>(room)]->GetNumSlots();
}

int TotalSlots(const Ship &ship)
{
    int slots = 0;
    for (const Room *room : ship.vRoomList) slots += room->GetNumSlots();
    return slots;
}

// The most levels the system's blueprint allows (0 without one).
int SystemBlueprintTop(int systemId)
{
    const SystemBlueprint *blueprint =
        BlueprintManager::Blueprints.GetSystemBlueprint(ShipSystem::SystemIdToName(systemId));
    return blueprint ? blueprint->maxPower : 0;
}

// One system record as read, before it is applied.
struct SystemRecord {
    int capacity = 0;
    int power = 0;
    int damage = 0;
    int lockCount = 0;
    int lockTime = 0;
    int repair = 0;
    int damageProgress = 0;
    int battery = 0;
    int hackLevel = 0;
    int hacked = 0;
};

void WriteSystemRecord(int fd, ShipSystem *system)
{
    writeInt(fd, system->powerState.second);
    writeInt(fd, system->powerState.first);
    writeInt(fd, system->healthState.second - system->healthState.first);
    writeInt(fd, system->GetLockCount());
    // Rounded: a number read back as a float can land a hair below it, and
    // cut off it would lose one each save.
    writeInt(fd, Whole(std::round(system->lockTimer.CurrentTime() * 5000.0f)));
    writeInt(fd, Whole(system->fRepairOverTime));
    writeInt(fd, Whole(system->fDamageOverTime));
    writeInt(fd, system->iBatteryPower);
    writeInt(fd, system->bUnderAttack ? system->iHackEffect : 0);
    writeInt(fd, system->bUnderAttack && system->iHackEffect >= 1 ? 1 : 0);
    // The hacking system hides the base record with its own: the base one
    // belongs here.
    system->ShipSystem::SaveState(fd);
}

// One system record after its capacity, applied to `system` with the crew
// power per room, its saved power left in `power`; false on a damaged file.
bool LoadSystemRecord(int fd, ShipSystem *system, int capacity, const std::vector<int> &bonusPower, int &power)
{
    const int v = Settings::GetLoadingSaveVersion();
    SystemRecord r;
    r.capacity = capacity;
    r.power = readInteger(fd);
    r.damage = readInteger(fd);
    r.lockCount = readInteger(fd);
    r.lockTime = readInteger(fd);
    r.repair = readInteger(fd);
    r.damageProgress = readInteger(fd);
    if (v > 2) {
        r.battery = readInteger(fd);
        r.hackLevel = readInteger(fd);
        r.hacked = readInteger(fd);
    }
    if (FileHelper::fileDamaged()) return false;
    power = r.power;
    // What the system's own operations could have left in it: damage and
    // battery bars within its capacity, a lock of -1 to 5 periods, a hack
    // level of 0 to 2.
    if (r.damage < 0 || r.damage > r.capacity || r.lockCount < -1 || r.lockCount > 5 || r.battery < 0 ||
        r.battery > r.capacity || r.hackLevel < 0 || r.hackLevel > 2) {
        return Damaged("system " + std::to_string(system->iSystemType) + " record out of range (damage " +
                       std::to_string(r.damage) + ", lock " + std::to_string(r.lockCount) + ", battery " +
                       std::to_string(r.battery) + ", hack " + std::to_string(r.hackLevel) + ")");
    }

    // The climb stops where a system can stand, whatever the file says: its
    // top level, or the level a ship set up above level 0 starts it at, up
    // to what the system's own blueprint allows.
    const int top = std::max(system->GetMaxLevel(), SystemBlueprintTop(system->iSystemType));
    while (system->powerState.second < r.capacity && system->powerState.second < top) {
        system->UpgradeSystem(1);
    }
    // Battery bars never outnumber the bars the system stands at; the
    // frame's battery check goes over them one by one.
    if (r.battery > system->powerState.second) {
        return Damaged("system " + std::to_string(system->iSystemType) + " with " + std::to_string(r.battery) +
                       " battery bars at level " + std::to_string(system->powerState.second));
    }
    const int room = system->GetRoomId();
    const int bonus = room >= 0 && room < static_cast<int>(bonusPower.size()) ? bonusPower[static_cast<size_t>(room)]
                                                                            : 0;
    system->SetBonusPower(bonus, 0);
    // Weapons and drones are powered through the weapons and drones saved as
    // powered.
    if (system->iSystemType != SYSTEM_WEAPONS && system->iSystemType != SYSTEM_DRONES) {
        while (system->powerState.first < r.power && system->IncreasePower(1, true)) {
        }
    }
    system->AddDamage(r.damage);
    system->AddLock(r.lockCount);
    system->SetLockTimer(static_cast<float>(r.lockTime) / 5000.0f);
    system->SetRepairOverTime(static_cast<float>(r.repair));
    system->SetDamageOverTime(static_cast<float>(r.damageProgress));
    if (v > 2) {
        system->ForceBatteryPower(r.battery);
        system->SetHackingLevel(r.hackLevel);
        if (r.hacked != 0) system->bUnderAttack = true;
    }
    if (v > 5) {
        system->ShipSystem::LoadState(fd);
        if (system->iTempPowerCap < 0 || system->iTempPowerCap > LIMIT_BARS || system->iTempPowerLoss < 0 ||
            system->iTempPowerLoss > LIMIT_BARS || system->iTempDividePower < 1 ||
            system->iTempDividePower > LIMIT_BARS) {
            return Damaged("system " + std::to_string(system->iSystemType) + " limits out of range");
        }
    }
    // The helm, sensors, doors and battery draw no reactor bars: the set-up
    // gave them their bars at the blueprint's level, whatever the file holds.
    // They hold the bars saved, within what health and limits allow: locked,
    // they stay short as an ion hit left them until the lock runs out, as in
    // play; unlocked, the ship's next frame gives them their bars.
    if (!system->bNeedsPower) system->powerState.first = std::clamp(r.power, 0, std::max(system->GetMaxPower(), 0));
    // Shields take their bars in pairs, but they can hold an odd one: locked
    // (three bars after an ion hit) or under a limit of one.  With the lock
    // and the limits back, the last bar is given back, or taken alone; the
    // ship's update then keeps or drops it as in play.
    if (system->iSystemType == SYSTEM_SHIELDS) {
        if (system->powerState.first > r.power) {
            system->RawDecreasePower();
        } else if (system->powerState.first < r.power) {
            system->RawIncreasePower(1);
        }
    }
    return !FileHelper::fileDamaged();
}

// The enemy's battle drone of an older file's crew record, aboard with no
// room; none when it cannot be made.
CrewMember *LoadBattleDroneCrew(ShipManager &ship)
{
    BattleDrone *drone =
        CrewMemberFactory::Factory.CreateBattleDrone(1, BlueprintManager::Blueprints.GetDroneBlueprint("BATTLE"));
    if (!drone) return nullptr;
    drone->SetDeployed(true);
    drone->SetPowered(false);
    ship.AddCrewMember(drone, -1);
    return drone;
}

// A repair or battle drone of a drone record, placed as saved and handed to
// the drone system.
Drone *LoadCrewDrone(ShipManager &ship, const DroneBlueprint *bp, bool deployed, Point location, int room, int slot,
                     int health)
{
    CrewDrone *drone = ship.CreateCrewDrone(bp);
    if (!drone) return nullptr;
    drone->SetDeployed(deployed);
    if (deployed) {
        drone->SetPosition(location);
        drone->MoveToRoom(room, slot, true);
    }
    drone->health.first = static_cast<float>(health);
    if (ship.droneSystem) ship.droneSystem->AddDrone(drone, -1);
    return drone;
}

// A system keeps its repair progress through a frame when it was repaired in
// the frame before or its crew stand in its room. The file cannot say which
// held, so a load keeps the progress it read through the game's next frame,
// as a repair in the frame before the save would; the ship's frames the load
// runs itself would use that mark up, so it is set again after them.
void ArmRepairProgress(const std::vector<ShipSystem *> &systems)
{
    for (ShipSystem *system : systems) {
        if (system->GetRepairOverTime() > 0.0f) system->SetRepairOverTime(system->GetRepairOverTime());
    }
}

}  // namespace

/*-------------------------------- Ship block ------------------------------*/

void ShipManager::ExportShip(int fd)
{
    FileHelper::writeString(fd, myBlueprint.blueprintName);
    FileHelper::writeString(fd, myBlueprint.name.GetText());
    FileHelper::writeString(fd, myBlueprint.imgFile);
    writeInt(fd, static_cast<int>(myBlueprint.customCrew.size()));
    for (CrewBlueprint &crew : myBlueprint.customCrew) {
        FileHelper::writeString(fd, crew.name);
        FileHelper::writeString(fd, crew.crewNameLong.GetText());
    }
    writeInt(fd, hostile ? 1 : 0);
    FileHelper::writeFloat(fd, jump_timer.first);
    writeInt(fd, bJumping ? 1 : 0);
    FileHelper::writeFloat(fd, jumpAnimation.CurrentTime());
    writeInt(fd, ship.hullIntegrity.first);
    writeInt(fd, fuel_count);
    writeInt(fd, GetDroneCount());
    writeInt(fd, GetMissileCount());
    writeInt(fd, currentScrap);

    // This ship's own crew and boarders aboard it, and its own crew between
    // ships; never crew drones, and the dead only when they can be cloned.
    std::vector<CrewMember *> all;
    CrewMemberFactory::Factory.GetCrewList(all, 2, true);
    std::vector<CrewMember *> written;
    for (CrewMember *crew : all) {
        const bool ourSide = (crew->iShipId == 0) == (iShipId == 0);
        const bool placed = crew->currentShipId == iShipId || (ourSide && crew->currentShipId == -1);
        if (placed && !crew->IsDrone() && (!crew->IsDead() || crew->clone_ready)) written.push_back(crew);
    }
    writeInt(fd, static_cast<int>(written.size()));
    for (CrewMember *crew : written) {
        FileHelper::writeString(fd, crew->GetLongName());
        FileHelper::writeString(fd, crew->GetSpecies());
        writeInt(fd, 0);
        writeInt(fd, crew->GetIntegerHealth());
        const Point location = crew->GetLocation();
        writeInt(fd, location.x);
        writeInt(fd, location.y);
        writeInt(fd, crew->currentSlot.roomId);
        writeInt(fd, crew->currentSlot.slotId);
        writeInt(fd, crew->iShipId == 0 ? 1 : 0);
        writeInt(fd, crew->clone_ready ? 1 : 0);
        writeInt(fd, crew->iDeathNumber);
        const std::vector<int> &colours = crew->blueprint.colorChoices;
        writeInt(fd, static_cast<int>(colours.size()));
        for (int colour : colours) writeInt(fd, colour);
        writeInt(fd, crew->bMindControlled ? 1 : 0);
        const Slot saved = crew->GetSavedPosition();
        writeInt(fd, saved.slotId);
        writeInt(fd, saved.roomId);
        for (int skill = 0; skill < 6; ++skill) {
            const auto &levels = crew->blueprint.skillLevel;
            writeInt(fd, skill < static_cast<int>(levels.size()) ? levels[static_cast<size_t>(skill)].first : 0);
        }
        writeInt(fd, crew->blueprint.male ? 1 : 0);
        for (int stat = 0; stat < 5; ++stat) writeInt(fd, crew->GetStat(stat));
        crew->SaveState(fd);
    }

    writeInt(fd, PowerManager::GetPowerManager(iShipId)->currentPower.second);
    for (int id = 0; id < 16; ++id) {
        if (id == SYSTEM_ARTILLERY) {
            if (artillerySystems.empty()) writeInt(fd, 0);
            for (ArtillerySystem *artillery : artillerySystems) WriteSystemRecord(fd, artillery);
            continue;
        }
        ShipSystem *system = GetSystem(id);
        if (!system) {
            writeInt(fd, 0);
            continue;
        }
        WriteSystemRecord(fd, system);
    }

    if (cloneSystem) cloneSystem->Save(fd);
    if (batterySystem) {
        writeInt(fd, batterySystem->bTurnedOn ? 1 : 0);
        writeInt(fd, PowerManager::GetPowerManager(iShipId)->batteryPower.first);
        writeInt(fd, Whole(batterySystem->GetTimerProgress() * 1000.0f));
    }
    if (shieldSystem && HasSystem(SYSTEM_SHIELDS)) shieldSystem->Save(fd);
    if (cloakSystem) cloakSystem->Save(fd);

    for (int room = 0; room < static_cast<int>(ship.vRoomList.size()); ++room) {
        writeInt(fd, oxygenSystem ? Whole(oxygenSystem->GetOxygenLevel(room)) : 0);
        for (Spreadable *cell : fireSpreader.GetSpreadables(room)) {
            const Fire *fire = static_cast<Fire *>(cell);
            writeInt(fd, Whole(cell->GetDamage()));
            writeInt(fd, Whole(fire->fStartTimer));
            writeInt(fd, Whole(fire->fDeathTimer));
        }
        writeInt(fd, ship.GetPrimarySlot(room));
        writeInt(fd, ship.GetPrimaryDirection(room));
    }

    const std::vector<Repairable *> breaches = ship.GetHullBreaches(true);
    writeInt(fd, static_cast<int>(breaches.size()));
    for (Repairable *wall : breaches) {
        const Point square = wall->GetGridLocation();
        writeInt(fd, square.x);
        writeInt(fd, square.y);
        writeInt(fd, Whole(wall->GetDamage()));
    }

    ship.SaveState(fd);

    const std::vector<ProjectileFactory *> weapons = GetWeaponList();
    writeInt(fd, static_cast<int>(weapons.size()));
    for (ProjectileFactory *weapon : weapons) {
        FileHelper::writeString(fd, weapon->blueprint ? weapon->blueprint->name : std::string());
        writeInt(fd, weapon->powered ? 1 : 0);
    }

    const std::vector<Drone *> drones = GetDroneList();
    writeInt(fd, static_cast<int>(drones.size()));
    for (Drone *drone : drones) {
        FileHelper::writeString(fd, drone->blueprint ? drone->blueprint->name : std::string());
        writeInt(fd, drone->GetPowered() ? 1 : 0);
        writeInt(fd, drone->GetDeployed() ? 1 : 0);
        const Point location = drone->GetWorldLocation();
        writeInt(fd, location.x);
        writeInt(fd, location.y);
        const Slot slot = drone->GetDroneSlot();
        writeInt(fd, slot.roomId);
        writeInt(fd, slot.slotId);
        writeInt(fd, drone->GetDroneHealth());
    }

    const std::vector<std::string> augments = GetAugmentationList();
    writeInt(fd, static_cast<int>(augments.size()));
    for (const std::string &augment : augments) FileHelper::writeString(fd, augment);
}

bool ShipManager::ImportShip(int fd)
{
    const int v = Settings::GetLoadingSaveVersion();

    // 1. The blueprint, as the save names and customised it.
    const std::string blueprintName = FileHelper::readString(fd);
    const std::string shipName = FileHelper::readString(fd);
    const std::string hullImage = FileHelper::readString(fd);
    myBlueprint = *BlueprintManager::Blueprints.GetShipBlueprint(blueprintName, -1);
    myBlueprint.name = TextString(shipName, true);
    myBlueprint.imgFile = hullImage;
    const int customCount = ReadCount(fd, PLAYER_CREW_LIMIT + ENEMY_CREW_LIMIT, CUSTOM_CREW_BYTES, "custom crew");
    if (customCount < 0) return false;
    for (int i = 0; i < customCount; ++i) {
        const std::string species = FileHelper::readString(fd);
        const std::string longName = FileHelper::readString(fd);
        if (FileHelper::fileDamaged()) return false;
        CrewBlueprint crew = BlueprintManager::Blueprints.GetCrewBlueprint(species);
        crew.crewNameLong = TextString(longName, true);
        myBlueprint.customCrew.push_back(crew);
    }

    // 2. Built at level 0 with no weapon, drone or augment of the blueprint's:
    // those come back from the save in their saved order.
    const ShipBlueprint whole = myBlueprint;
    ShipBlueprint bare = myBlueprint;
    bare.weaponCount = 0;
    bare.droneCount = 0;
    bare.augments.clear();
    OnInit(&bare, 0);
    myBlueprint = whole;

    // 3. Hostility, jump charge and a jump under way.
    if (v > 2) {
        hostile = readInteger(fd) != 0;
        jump_timer.first = FileHelper::readFloat(fd);
    }
    if (v > 4) {
        const bool jumping = readInteger(fd) != 0;
        const float animationTime = FileHelper::readFloat(fd);
        if (jumping && iShipId != 0) JumpLeave();
        jumpAnimation.SetCurrentTime(std::clamp(animationTime, 0.0f, jumpAnimation.time));
    }

    // 4. Hull and stores.
    // The saved hull is the ship's own: the blueprint's maximum does not cut
    // it.  A generated enemy's hull was raised for its sector, so the
    // maximum rises to the hull (within what a generated hull can reach);
    // the run's loader then gives such an enemy its whole maximum back.
    const int hull = readInteger(fd);
    const int hullLimit = std::max(ship.hullIntegrity.second, GENERATED_HULL_LIMIT);
    ship.hullIntegrity.second = std::max(ship.hullIntegrity.second, std::min(hull, hullLimit));
    ship.SetHullIntegrity(hull);
    fuel_count = readInteger(fd);
    const int droneParts = readInteger(fd);
    const int missiles = readInteger(fd);
    if (droneSystem) {
        droneSystem->drone_count = droneParts;
    } else {
        tempDroneCount = droneParts;
    }
    if (weaponSystem) {
        weaponSystem->missile_count = missiles;
    } else {
        tempMissileCount = missiles;
    }
    currentScrap = readInteger(fd);
    if (FileHelper::fileDamaged()) return false;
    if (fuel_count < 0 || droneParts < 0 || missiles < 0 || currentScrap < 0) {
        return Damaged("negative stores (fuel " + std::to_string(fuel_count) + ", drone parts " +
                       std::to_string(droneParts) + ", missiles " + std::to_string(missiles) + ", scrap " +
                       std::to_string(currentScrap) + ")");
    }

    // 5-6. The crew: those the set-up placed die first.
    KillEveryone(true);
    const int rooms = static_cast<int>(ship.vRoomList.size());
    std::vector<int> bonusPower(static_cast<size_t>(rooms), 0);
    const int crewLimit = 2 * TotalSlots(ship) + PLAYER_CREW_LIMIT + ENEMY_CREW_LIMIT;
    const int crewCount = ReadCount(fd, crewLimit, CREW_RECORD_BYTES, "crew");
    if (crewCount < 0) return false;
    const int ourSide = iShipId == 0 ? 0 : 1;
    for (int i = 0; i < crewCount; ++i) {
        const std::string longName = FileHelper::readString(fd);
        const std::string species = FileHelper::readString(fd);
        const bool isDrone = readInteger(fd) == 1;
        const int health = readInteger(fd);
        const int x = readInteger(fd);
        const int y = readInteger(fd);
        const int room = readInteger(fd);
        const int slot = readInteger(fd);
        const bool playerOwned = readInteger(fd) != 0;
        bool cloneReady = false;
        int deathNumber = 0;
        bool mindControlled = false;
        int savedSlot = -1;
        int savedRoom = -1;
        std::vector<int> colours;
        if (v > 2) {
            cloneReady = readInteger(fd) != 0;
            deathNumber = readInteger(fd);
            const int colourCount = ReadCount(fd, BytesLeft(fd) / INT_BYTES, INT_BYTES, "colour");
            if (colourCount < 0) return false;
            for (int c = 0; c < colourCount; ++c) colours.push_back(readInteger(fd));
            mindControlled = readInteger(fd) != 0;
            savedSlot = readInteger(fd);
            savedRoom = readInteger(fd);
        }
        int skills[6];
        for (int &skill : skills) skill = readInteger(fd);
        bool male = true;
        int stats[5] = {};
        const bool hasSex = v != 0;
        if (hasSex) {
            male = readInteger(fd) != 0;
            for (int &stat : stats) stat = readInteger(fd);
        }
        if (FileHelper::fileDamaged()) return false;
        if (deathNumber < -1 || deathNumber == INT_MAX) {
            return Damaged("crew " + std::to_string(i) + " of death number " + std::to_string(deathNumber));
        }
        if (!ValidSlot(ship, room, slot) || !ValidSlot(ship, savedRoom, savedSlot)) {
            return Damaged("crew " + std::to_string(i) + " in room " + std::to_string(room) + " slot " +
                           std::to_string(slot) + ", saved room " + std::to_string(savedRoom) + " slot " +
                           std::to_string(savedSlot));
        }

        CrewMember *crew = nullptr;
        if (isDrone) {
            // The enemy's battle drone of older files, aboard with no room.
            crew = LoadBattleDroneCrew(*this);
            // Its own block could not be read past without it.
            if (!crew) return Damaged("crew drone " + std::to_string(i) + " that cannot be rebuilt");
        } else {
            CrewBlueprint blueprint = BlueprintManager::Blueprints.GetCrewBlueprint(species);
            blueprint.crewNameLong = TextString(longName, true);
            for (size_t c = 0; c < colours.size() && c < blueprint.colorChoices.size(); ++c) {
                blueprint.colorChoices[c] = colours[c];
            }
            const int side = playerOwned ? 0 : 1;
            crew = CrewMemberFactory::Factory.CreateCrewmember(&blueprint, side, side != ourSide);
            crew->SetCloneReady(cloneReady);
            crew->ForceMindControl(mindControlled);
            if (health < 1) {
                crew->Kill(false);
                crew->SetOutOfGame();
                crew->SetDeathNumber(deathNumber);
                // The place it died at, as written.
                crew->SetPosition(Point(x, y));
            } else {
                AddCrewMember(crew, room);
            }
        }
        Slot saved;
        saved.roomId = savedRoom;
        saved.slotId = savedSlot;
        crew->SetSavePosition(saved);
        if (!crew->IsDead()) {
            crew->SetPosition(Point(x, y));
            crew->MoveToRoom(room, slot, true);
            crew->health.first = static_cast<float>(health);
        }
        for (int skill = 0; skill < 6; ++skill) {
            // Progress never passes the skill's maximum.
            const auto &levels = crew->blueprint.skillLevel;
            const int most = skill < static_cast<int>(levels.size()) ? levels[static_cast<size_t>(skill)].second : 0;
            if (skills[skill] < 0 || skills[skill] > std::max(most, 0)) {
                return Damaged("crew " + std::to_string(i) + " skill " + std::to_string(skill) + " at " +
                               std::to_string(skills[skill]));
            }
            crew->SetSkillProgress(skill, skills[skill]);
        }
        if (hasSex) {
            crew->SetSex(male);
            for (int stat = 0; stat < 5; ++stat) crew->SetStat(stat, stats[stat]);
        }
        const int here = crew->GetCurrentRoomId();
        if (crew->ProvidesPower() && (crew->iShipId == 0) == (iShipId == 0) && here >= 0 && here < rooms) {
            ++bonusPower[static_cast<size_t>(here)];
        }
        if (v > 2) crew->LoadState(fd);
        if (FileHelper::fileDamaged()) return false;
    }

    // 7. The reactor, with every system unpowered.
    const int reactor = readInteger(fd);
    if (FileHelper::fileDamaged()) return false;
    if (reactor < 0 || reactor > LIMIT_BARS) return Damaged("reactor of " + std::to_string(reactor) + " bars");
    PowerManager::GetPowerManager(iShipId)->SetAvailablePower(reactor);
    ShutdownAllPower();

    // 8. The systems.
    int weaponBars = 0;
    int droneBars = 0;
    const int lastId = v < 3 ? SYSTEM_ARTILLERY : SYSTEM_HACKING;
    for (int id = 0; id <= lastId; ++id) {
        int capacity = readInteger(fd);
        if (FileHelper::fileDamaged()) return false;
        if (capacity == 0) continue;
        if (capacity < 0) return Damaged("system " + std::to_string(id) + " of capacity " + std::to_string(capacity));
        if (!GetSystem(id)) {
            AddSystem(id);
            RemapSystemKeys();
            if (ShipSystem *added = GetSystem(id)) {
                while (added->DecreasePower(false)) {
                }
            }
        }
        std::vector<ShipSystem *> targets;
        if (id == SYSTEM_ARTILLERY) {
            targets.assign(artillerySystems.begin(), artillerySystems.end());
        } else if (ShipSystem *system = GetSystem(id)) {
            targets.push_back(system);
        }
        if (targets.empty()) return Damaged("system " + std::to_string(id) + " that the ship cannot hold");
        for (size_t k = 0; k < targets.size(); ++k) {
            if (k > 0) {
                capacity = readInteger(fd);
                if (capacity <= 0) return Damaged("artillery of capacity " + std::to_string(capacity));
            }
            int power = 0;
            if (!LoadSystemRecord(fd, targets[k], capacity, bonusPower, power)) return false;
            if (id == SYSTEM_WEAPONS) weaponBars = power;
            if (id == SYSTEM_DRONES) droneBars = power;
        }
    }

    // 9. The blocks of particular systems.
    if (v > 2) {
        if (cloneSystem) cloneSystem->Load(fd);
        if (batterySystem) {
            const bool on = readInteger(fd) != 0;
            const int used = readInteger(fd);
            const int progress = readInteger(fd);
            if (used < 0 || used > LIMIT_BARS) return Damaged("battery bars in use " + std::to_string(used));
            batterySystem->SetTurnedOn(on, true);
            PowerManager::GetPowerManager(iShipId)->ForceBatteryPower(used);
            batterySystem->SetTimerProgress(static_cast<float>(progress) / 1000.0f);
        }
        if (shieldSystem && HasSystem(SYSTEM_SHIELDS)) shieldSystem->Load(fd);
        if (cloakSystem) cloakSystem->Load(fd);
    }
    if (FileHelper::fileDamaged()) return false;

    // 10. Rooms: oxygen, fires, manning stations.  Oxygen and a fire's
    // damage may stand a little outside 0-100 between two frames (a leak or
    // a repair past the end, put right by the next frame): they are held to
    // it.  A fire's timers and the station hold only what play gives them.
    for (int room = 0; room < rooms; ++room) {
        const int oxygen = readInteger(fd);
        if (oxygenSystem) oxygenSystem->SetRoomOxygen(room, static_cast<float>(std::clamp(oxygen, 0, 100)));
        for (Spreadable *cell : fireSpreader.GetSpreadables(room)) {
            Fire *fire = static_cast<Fire *>(cell);
            const int damage = readInteger(fd);
            const int start = readInteger(fd);
            const int death = readInteger(fd);
            if (FileHelper::fileDamaged()) return false;
            if (start < 0 || start > FIRE_START_LIMIT || death < -1 || death > FIRE_DEATH_LIMIT) {
                return Damaged("fire in room " + std::to_string(room) + " with timers " + std::to_string(start) +
                               ", " + std::to_string(death));
            }
            fire->SetDamage(static_cast<float>(std::clamp(damage, 0, 100)));
            fire->fStartTimer = static_cast<float>(start);
            fire->fDeathTimer = static_cast<float>(death);
        }
        if (v > 2) {
            const int slot = readInteger(fd);
            const int direction = readInteger(fd);
            if (FileHelper::fileDamaged()) return false;
            const int slots = ship.vRoomList[static_cast<size_t>(room)]->GetNumSlots();
            if (slot < -1 || slot >= slots || direction < -1 || direction > 4) {
                return Damaged("station of room " + std::to_string(room) + " at slot " + std::to_string(slot) +
                               ", direction " + std::to_string(direction));
            }
            ship.SetPrimarySlot(slot, room);
            ship.SetPrimaryDirection(direction, room);
        }
        if (FileHelper::fileDamaged()) return false;
    }

    // 11. Breached walls, found by their grid square.
    const int walls = static_cast<int>(ship.GetHullBreaches(false).size());
    const int breachCount = ReadCount(fd, walls, BREACH_BYTES, "breach");
    if (breachCount < 0) return false;
    for (int i = 0; i < breachCount; ++i) {
        const int column = readInteger(fd);
        const int row = readInteger(fd);
        const int damage = readInteger(fd);
        if (Repairable *wall = ship.GetSpecificHull(column, row)) wall->SetDamage(static_cast<float>(damage));
    }

    // 12. Doors, airlocks, cloak image and lockdowns.
    ship.LoadState(fd);
    if (FileHelper::fileDamaged()) return false;

    // 13. Weapons, in their saved order.
    const int weaponLimit = weaponSystem ? weaponSystem->slot_count : myBlueprint.weaponSlots;
    const int weaponCount = ReadCount(fd, std::max(0, weaponLimit), WEAPON_BYTES, "weapon");
    if (weaponCount < 0) return false;
    for (int i = 0; i < weaponCount; ++i) {
        const std::string name = FileHelper::readString(fd);
        const int powered = readInteger(fd);
        const int charge = v <= 2 ? readInteger(fd) : 0;
        if (FileHelper::fileDamaged()) return false;
        const int before = GetWeaponTotal();
        AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint(name), -1);
        ProjectileFactory *weapon = GetWeaponTotal() > before ? GetWeaponList().back() : nullptr;
        if (weaponSystem) weaponSystem->UpdateBonusPower();
        if (powered == 1) {
            if (weaponSystem) {
                if (weapon) weaponSystem->PowerWeapon(weapon, false, true);
            } else {
                zarvel_log("Shouldn't be powering weapons, no weapon system\n");
            }
        }
        if (v <= 2 && weapon) weapon->cooldown.first = static_cast<float>(charge);
    }

    // 14. Drones, in their saved order.
    const int droneLimit = droneSystem ? droneSystem->slot_count : myBlueprint.droneSlots;
    const int droneCount = ReadCount(fd, std::max(0, droneLimit), DRONE_BYTES, "drone");
    if (droneCount < 0) return false;
    for (int i = 0; i < droneCount; ++i) {
        const std::string name = FileHelper::readString(fd);
        int values[7];
        for (int &value : values) value = readInteger(fd);
        if (FileHelper::fileDamaged()) return false;
        const int powered = values[0];
        const bool deployed = values[1] != 0;
        if (!ValidSlot(ship, values[4], values[5])) {
            return Damaged("drone " + std::to_string(i) + " in room " + std::to_string(values[4]) + " slot " +
                           std::to_string(values[5]));
        }
        const DroneBlueprint *blueprint = BlueprintManager::Blueprints.GetDroneBlueprint(name);
        Drone *drone = nullptr;
        if (blueprint->type == DRONE_REPAIR || blueprint->type == DRONE_BATTLE) {
            drone = LoadCrewDrone(*this, blueprint, deployed, Point(values[2], values[3]), values[4], values[5],
                                  values[6]);
        } else {
            drone = AddDrone(blueprint, -1);
            if (drone) drone->SetDeployed(deployed);
        }
        if (droneSystem) droneSystem->UpdateBonusPower();
        if (!drone) continue;
        if (powered != 1) {
            drone->SetPowered(false);
        } else if (PowerDrone(drone, -1, false, false)) {
            drone->SetInstantPowered();
        }
    }

    // A destroyed ship switched its weapons and drones off without taking
    // back their bars: its systems hold them still, as the file says.
    if (ship.hullIntegrity.first < 1) {
        for (const auto &[system, bars] : {std::pair<ShipSystem *, int>(weaponSystem, weaponBars),
                                           std::pair<ShipSystem *, int>(droneSystem, droneBars)}) {
            if (!system) continue;
            const int most = std::min(bars, system->GetMaxPower());
            while (system->powerState.first < most && system->RawIncreasePower(1)) {
            }
        }
    }

    // 15. Augments, at most the three a ship can carry.
    const int augmentCount = ReadCount(fd, AUGMENT_LIMIT, STRING_BYTES, "augment");
    if (augmentCount < 0) return false;
    for (int i = 0; i < augmentCount; ++i) {
        const std::string augment = FileHelper::readString(fd);
        if (FileHelper::fileDamaged()) return false;
        AddAugmentation(augment);
    }

    // 16-17. A cloak held until release runs down as a timed lock; one frame
    // settles what follows from all of it.
    if (cloakSystem && cloakSystem->GetLockCount() == -1) cloakSystem->AddLock(4);
    OnLoop();
    // The frames a load runs to settle the ship are not the game's next
    // frame, which the file's repair progress is kept for.
    ArmRepairProgress(vSystemList);
    return !FileHelper::fileDamaged();
}

/*------------------------------- Battle state -----------------------------*/

void ShipManager::ExportBattleState(int fd)
{
    if (droneSystem) {
        for (Drone *drone : droneSystem->drones) {
            writeInt(fd, drone->GetDeployed() ? 1 : 0);
            writeInt(fd, drone->GetPowered() ? 1 : 0);
            drone->SaveState(fd);
        }
    }
    if (hackingSystem) {
        writeInt(fd, hackingSystem->GetCurrentSystemId());
        hackingSystem->SaveState(fd);
    }
    if (mindSystem) mindSystem->Save(fd);
    if (weaponSystem) {
        writeInt(fd, static_cast<int>(weaponSystem->weapons.size()));
        for (ProjectileFactory *weapon : weaponSystem->weapons) weapon->SaveState(fd);
    }
    for (ArtillerySystem *artillery : artillerySystems) artillery->GetWeapon()->SaveState(fd);
    SaveSuperDrones(fd);
}

bool ShipManager::ImportBattleState(int fd)
{
    if (droneSystem) {
        for (Drone *drone : droneSystem->drones) {
            const bool deployed = readInteger(fd) != 0;
            const int powered = readInteger(fd);
            if (FileHelper::fileDamaged()) return false;
            drone->SetDeployed(deployed);
            if (powered == 1 && !drone->GetPowered() && PowerDrone(drone, -1, false, true)) {
                drone->SetInstantPowered();
            }
            drone->LoadState(fd);
            if (FileHelper::fileDamaged()) return false;
        }
    }
    if (hackingSystem) {
        const int id = readInteger(fd);
        if (FileHelper::fileDamaged()) return false;
        if (id < -1 || id > SYSTEM_HACKING) return Damaged("hacking target " + std::to_string(id));
        if (id != -1 && current_target) hackingSystem->ForceSystem(current_target->GetSystem(id));
        hackingSystem->LoadState(fd);
        if (FileHelper::fileDamaged()) return false;
        hackingSystem->OnLoop();
    }
    if (mindSystem) {
        mindSystem->Load(fd);
        if (FileHelper::fileDamaged()) return false;
    }
    if (weaponSystem) {
        const int count = ReadCount(fd, static_cast<int>(weaponSystem->weapons.size()), 0, "weapon state");
        if (count < 0) return false;
        for (int i = 0; i < count; ++i) {
            if (!weaponSystem->weapons[static_cast<size_t>(i)]->LoadState(fd) || FileHelper::fileDamaged()) {
                return false;
            }
        }
    }
    for (ArtillerySystem *artillery : artillerySystems) {
        if (!artillery->GetWeapon()->LoadState(fd) || FileHelper::fileDamaged()) return false;
    }
    if (!LoadSuperDrones(fd)) return false;
    CheckVision();
    // The world runs a frame of each ship after the battle state; the load's
    // frames before it (the beacon's status effects run one) are not it.
    ArmRepairProgress(vSystemList);
    return true;
}
