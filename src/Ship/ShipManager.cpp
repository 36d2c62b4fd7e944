/*
 * Builds a ship from its blueprint, tears it down or starts it over, and answers questions about
 * its systems, rooms, scrap and oxygen. Set-up runs from the room layout to the systems and then
 * to crew and armoury; rooms come first because counters, emitters and systems are sized or placed
 * by them. vSystemList holds the systems, named pointers such as weaponSystem point at the same
 * objects, and systemKey maps an id to a list index, so a change to one must reach the others.
 * Queries by id go through GetSystem; id 17 means the reactor, kept in the PowerManager.
 */
#include "Ship/ShipManager.h"

#include "Gameplay/Drone.h"
#include "Gameplay/HackingDrone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MedbaySystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Log.h"
#include "Utilities/ParticleEmitter.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <cmath>

/*------------------------------ Construction -----------------------------*/

ShipManager::ShipManager(int shipId)
    : ShipObject(shipId), Targetable(TYPE_SHIP), fireSpreader(shipId), ship(shipId), systemKey(16, -1),
      crewCounts(2)
{
    hostile = true;
    GL_Texture *circle = ResourceControl::GlobalResources.GetImageId("tutorial/player_circle.png");
    highlight = CSurface::GL_CreateImagePrimitive(circle, 0.0f, 0.0f, 40.0f, 40.0f, 0.0f,
                                                 GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    ClearShipInfo();
}

ShipManager::~ShipManager()
{
    // OnCleanup leaves the highlight primitive alone, since the constructor made it and OnInit
    // does not make it again; it is destroyed only here.
    OnCleanup();
    CSurface::GL_DestroyPrimitive(highlight);
}

bool ShipManager::OnInit(const ShipBlueprint *bp, int level)
{
    // The blueprint is copied, so Restart and the later system queries work from the ship's own
    // copy and not from the caller's pointer.
    myBlueprint = *bp;
    shipLevel = level;
    if (iShipId == 0) hostile = true;
    bDestroyed = false;

    PowerManager *reactor = PowerManager::GetPowerManager(iShipId);
    // Each ship level adds three bars to the reactor: a blueprint with maxPower 8 at level 2 gives
    // 3 * 2 + 8 = 14.
    reactor->currentPower.second = 3 * level + myBlueprint.maxPower;
    reactor->Restart();

    // A layout that cannot be read leaves a ship without rooms; the set-up
    // still completes so that the ship is whole, and answers false.
    const bool built = ship.OnInit(&myBlueprint);
    const int rooms = static_cast<int>(ship.vRoomList.size());

    // OnInit can run again on the same ship, so the emitters of an earlier set-up are freed before
    // one is made for each room of the new layout. The index in the list is the room id.
    for (ParticleEmitter *emitter : fireExtinguishers) delete emitter;
    fireExtinguishers.clear();
    for (int room = 0; room < rooms; ++room) {
        auto *cloud = new ParticleEmitter("people/firefight_cloud.png", 24, 24);
        cloud->birthRate = 3.0f;
        cloud->randAngle = true;
        cloud->lifespan = 0.8f;
        cloud->speedMag = 1.3f;
        const Pointf centre = ship.GetRoomCenter(room);
        cloud->position_x = centre.x;
        cloud->position_y = centre.y;
        fireExtinguishers.push_back(cloud);
    }
    // The per-room lists here and below take their size from the layout just read. With a failed
    // layout and no rooms they are simply empty, and the rest of the set-up still runs.
    hitByBeam.assign(rooms, -10000.0f);

    ResetScrapLevel();
    ModifyBP(myBlueprint.bp_count);
    CreateSystems();
    // The registry holds both ships' crew: the player's ship is built first
    // and starts it afresh.
    if (iShipId == 0) CrewMemberFactory::Factory.Restart();
    CreateArmory();
    AddInitialCrew({});
    fireSpreader.OnInit();
    crewCounts.assign(2, std::vector<int>(rooms, 0));
    tempVision.assign(rooms, false);

    if (bDestroyed) {
        ship.OnLoop({});
    } else {
        OnLoop();
    }
    if (iShipId == 0) SaveCrewPositions();
    return built;
}

// Puts the ship back to its starting state from the stored blueprint. The layout is read again
// before systems and crew are made, as both are placed in its rooms, and the old systems go before
// the drone lists are cleared because DeleteSystems still searches those lists.
void ShipManager::Restart()
{
    if (iShipId == 0) hostile = true;
    ClearShipInfo();
    for (DamageMessage *message : damMessages) delete message;
    damMessages.clear();
    ship.OnInit(&myBlueprint);
    fireSpreader.OnInit();
    PowerManager *reactor = PowerManager::GetPowerManager(iShipId);
    reactor->currentPower.second = myBlueprint.maxPower;
    reactor->Restart();
    explosions.clear();
    DeleteSystems();
    // Drones in droneTrash belong to the ship and are deleted here, while spaceDrones and
    // newDroneArrivals below are only emptied: their entries can point into objects owned
    // elsewhere, such as the drone inside the hacking system.
    for (Drone *drone : droneTrash) delete drone;
    droneTrash.clear();
    bDestroyed = false;
    spaceDrones.clear();
    newDroneArrivals.clear();
    for (auto &column : fireSpreader.grid) {
        for (Fire &cell : column) cell.Reset();
    }
    ship.Restart();
    ResetScrapLevel();
    CrewMemberFactory::Factory.Restart();
    // Only the pointers are dropped; the crew registry was restarted just before, so the list must
    // not keep entries from the earlier crew.
    vCrewList.clear();
    CreateSystems();
    AddInitialCrew({});
    CreateArmory();
    jump_timer.first = 0.0f;
    fuel_count = START_FUEL;
    // Taken after the ship has been restarted, so the lowest hull value starts from the fresh hull
    // and not from the one left by the last run.
    minBeaconHealth = ship.hullIntegrity.first;
    SaveCrewPositions();
}

// Deletes every system and clears all the named pointers to them. The hacking drone is a member of
// its system, so it is taken out of both drone lists before the system goes, or they would point
// into freed memory. systemKey is not touched: with vSystemList empty, GetSystem finds each old
// index out of range and answers null.
void ShipManager::DeleteSystems()
{
    if (hackingSystem) {
        // Its drone is the system's own: no list may keep it.
        SpaceDrone *drone = &hackingSystem->drone;
        std::erase(spaceDrones, drone);
        std::erase(newDroneArrivals, drone);
    }
    // The shields are deleted on their own because CreateSystems makes them before AddSystem lists
    // them, so they may or may not be in vSystemList. Skipping them in the loop frees them exactly
    // once in both cases; deleting a null pointer does nothing.
    for (ShipSystem *system : vSystemList) {
        if (system != shieldSystem) delete system;
    }
    delete shieldSystem;
    vSystemList.clear();
    shieldSystem = nullptr;
    oxygenSystem = nullptr;
    teleportSystem = nullptr;
    cloakSystem = nullptr;
    batterySystem = nullptr;
    mindSystem = nullptr;
    cloneSystem = nullptr;
    hackingSystem = nullptr;
    weaponSystem = nullptr;
    droneSystem = nullptr;
    engineSystem = nullptr;
    medbaySystem = nullptr;
    artillerySystems.clear();
}

void ShipManager::OnCleanup()
{
    // Systems go first, while the drone lists still exist for DeleteSystems to search. The second
    // run from the destructor after an explicit clean-up finds null pointers and empty lists here.
    DeleteSystems();
    for (Drone *drone : droneTrash) delete drone;
    droneTrash.clear();
    // Prepared shots not yet handed to the space are still the ship's.
    for (Projectile *shot : superBarrage) delete shot;
    superBarrage.clear();
    superDrones.clear();
    spaceDrones.clear();
    newDroneArrivals.clear();
    vCrewList.clear();
    for (DamageMessage *message : damMessages) delete message;
    damMessages.clear();
    for (ParticleEmitter *emitter : fireExtinguishers) delete emitter;
    fireExtinguishers.clear();
    // An empty systemKey makes GetSystem answer null for any id through its size check, until
    // CreateSystems fills it again.
    systemKey.clear();
    ship.OnCleanup();
}

/*---------------------------------- Systems --------------------------------*/

int ShipManager::CreateSystems()
{
    // A ship set up again drops the systems of its earlier set-up.  No crew
    // member may keep manning or mending one of them: the crew pass only
    // puts right those standing in a room of the ship.
    auto dropped = [this](const Repairable *object) {
        return object && (object == shieldSystem ||
                          std::find(vSystemList.begin(), vSystemList.end(), object) != vSystemList.end());
    };
    // This pass has to come before DeleteSystems: it recognises a system by finding its pointer in
    // the list or in shieldSystem, and both are gone afterwards.
    for (CrewMember *crew : CrewMemberFactory::Factory.crewMembers) {
        if (!crew) continue;
        if (dropped(crew->currentRepair)) crew->StopRepairing();
        if (dropped(crew->currentSystem)) crew->SetCurrentSystem(nullptr);
    }
    DeleteSystems();
    // Shields are made at level 0 whenever the template exists, even if the blueprint's list of
    // starting systems leaves them out. CreateSystem later finds this object and raises it instead
    // of making a second one.
    const auto shields = myBlueprint.systemInfo.find(SYSTEM_SHIELDS);
    if (shields != myBlueprint.systemInfo.end()) {
        const std::vector<int> &rooms = shields->second.location;
        shieldSystem = new Shields(rooms.empty() ? -1 : rooms[0], iShipId, 0, myBlueprint.shieldFile);
        shieldSystem->SetBaseEllipse(ship.GetBaseEllipse());
    }
    // Every id starts as absent (-1); AddSystem then enters each system it adds. The sum counts
    // the levels given beyond what the templates asked for.
    systemKey.assign(16, -1);
    int sum = 0;
    for (int id : myBlueprint.systems) sum += AddSystem(id);
    return sum;
}

namespace {

int BlueprintMaxPower(int systemId)
{
    return BlueprintManager::Blueprints.GetSystemBlueprint(ShipSystem::SystemIdToName(systemId))->maxPower;
}

// Raises a system one level at a time until it reaches `level`.
void UpgradeTo(ShipSystem *system, int level)
{
    while (system->powerState.second < level) {
        const int before = system->powerState.second;
        system->UpgradeSystem(1);
        // Stops when an upgrade is refused and the level stays the same; without this the loop
        // would never end for a system that cannot reach the wanted level.
        if (system->powerState.second == before) break;
    }
}

// The manning station the player's ship uses when the template names none:
// (slot, direction), slot -1 for none.
std::pair<int, int> PlayerStation(int systemId)
{
    // AddSystem asks for this only when the template's slot is -1 and the system can be manned. A
    // system with no entry here gets no primary slot set on the player's ship.
    switch (systemId) {
    case SYSTEM_SHIELDS: return {0, 3};
    case SYSTEM_ENGINES: return {2, 0};
    case SYSTEM_WEAPONS: return {1, 2};
    case SYSTEM_PILOT: return {0, 1};
    case SYSTEM_SENSORS:
    case SYSTEM_DOORS: return {0, 2};
    default: return {-1, -1};
    }
}

}  // namespace

int ShipManager::GetMaxSystemLevel(int systemId)
{
    // A positive maximum in the ship's template wins over the general one of the system blueprint;
    // 0 means this ship has no template for the system.
    const auto found = myBlueprint.systemInfo.find(systemId);
    if (found == myBlueprint.systemInfo.end()) return 0;
    if (found->second.maxPower > 0) return found->second.maxPower;
    return BlueprintMaxPower(systemId);
}

// Creates one system from its template, lists it, and gives it a manning station, cost and maximum
// level. Returns how many levels it got above the template's, or 0 without a template. The system
// must be listed before SwapBays runs, because a swap takes the last entry off the list again.
int ShipManager::AddSystem(int systemId)
{
    const auto found = myBlueprint.systemInfo.find(systemId);
    if (found == myBlueprint.systemInfo.end()) return 0;
    const ShipBlueprint::SystemTemplate &t = found->second;

    AddEquipment(ShipSystem::SystemIdToName(systemId));
    // A template level below 1 counts as 1, the ship level is added, and the blueprint's maximum
    // caps it. Template level 2 on a ship of level 1 with a maximum of 8 gives min(8, 2 + 1) = 3
    // and an answer of 1.
    const int level = std::min(BlueprintMaxPower(systemId), std::max(1, t.powerLevel) + shipLevel);
    const int answer = level - t.powerLevel;
    const int room = t.location.empty() ? -1 : t.location[0];

    ShipSystem *system = CreateSystem(t, level, room);
    if (!system) return answer;
    // Asked of the system and not taken from `room`, since an artillery system picks its own entry
    // from the location list.
    const int systemRoom = system->GetRoomId();
    vSystemList.push_back(system);
    // The key is the index of the entry just appended. If an id is added twice, as with several
    // artillery systems, the key names the latest one and the others are reached through the list.
    if (systemId >= 0 && systemId < 16) systemKey[systemId] = static_cast<int>(vSystemList.size()) - 1;

    SwapBays(system);
    addedSystem = true;
    if (t.systemId == SYSTEM_MEDBAY || t.systemId == SYSTEM_CLONEBAY) BlockBaySlot(t, systemRoom);

    // The station comes from the template if it names a slot, then from PlayerStation for ship 0.
    // Other ships have fixed places for pilot and artillery, and the room chooses for the rest.
    if (system->bBoostable) {
        if (t.slot != -1) {
            ship.SetPrimarySlot(t.slot, systemRoom);
            ship.SetPrimaryDirection(t.direction, systemRoom);
        } else if (iShipId == 0) {
            const std::pair<int, int> station = PlayerStation(t.systemId);
            if (station.first >= 0) {
                ship.SetPrimarySlot(station.first, systemRoom);
                ship.SetPrimaryDirection(station.second, systemRoom);
            }
        } else if (t.systemId == SYSTEM_PILOT) {
            ship.SetPrimarySlot(0, systemRoom);
            ship.SetPrimaryDirection(2, systemRoom);
        } else if (t.systemId == SYSTEM_ARTILLERY) {
            // The new artillery is already in the list here, so a size of 3 means this is the
            // third one; it alone takes slot 1.
            ship.SetPrimarySlot(artillerySystems.size() == 3 ? 1 : 0, systemRoom);
            ship.SetPrimaryDirection(2, systemRoom);
        } else {
            ship.ChoosePrimarySlot(systemRoom);
        }
    }

    system->bpCost = t.bp;
    system->SetFloorImage(t.image);
    system->SetMaxLevel(t.maxPower < 0 ? BlueprintMaxPower(systemId) : t.maxPower);
    if (t.systemId == SYSTEM_SHIELDS) InstantPowerShields();
    return answer;
}

// Makes the object for one template and sets the matching named pointer. The caller has to put the
// result into vSystemList, from which DeleteSystems later frees it; an unknown id gives null and
// nothing is listed.
ShipSystem *ShipManager::CreateSystem(const ShipBlueprint::SystemTemplate &t, int level, int room)
{
    switch (t.systemId) {
    case SYSTEM_SHIELDS:
        // Normally CreateSystems has made the shields already; this covers a call of AddSystem
        // while the ship has none.
        if (!shieldSystem) {
            shieldSystem = new Shields(room, iShipId, 0, myBlueprint.shieldFile);
            shieldSystem->SetBaseEllipse(ship.GetBaseEllipse());
        }
        UpgradeTo(shieldSystem, level);
        shieldSystem->AddDamage(-10);
        shieldSystem->IncreasePower(1, false);
        return shieldSystem;
    case SYSTEM_ENGINES:
        engineSystem = new EngineSystem(room, iShipId, level);
        engineSystem->bBoostZarvel = false;
        return engineSystem;
    case SYSTEM_OXYGEN:
        oxygenSystem = new OxygenSystem(static_cast<int>(ship.vRoomList.size()), room, iShipId, level);
        return oxygenSystem;
    case SYSTEM_WEAPONS:
        weaponSystem = new WeaponSystem(room, iShipId, level, myBlueprint.weaponSlots);
        // Missiles counted before there was a weapon system are handed over once, then the holding
        // count is zeroed so that a later weapon system does not receive them again. The drone
        // system below does the same with its parts.
        weaponSystem->missile_count = tempMissileCount;
        tempMissileCount = 0;
        // Weapons and cloaking can be created in either order: here the pointer may still be null,
        // and the cloaking case sets it again once that system exists.
        weaponSystem->SetCloakingSystem(cloakSystem);
        return weaponSystem;
    case SYSTEM_DRONES:
        droneSystem = new DroneSystem(room, iShipId, level, myBlueprint.droneSlots);
        droneSystem->drone_count = tempDroneCount;
        tempDroneCount = 0;
        return droneSystem;
    case SYSTEM_MEDBAY:
        medbaySystem = new MedbaySystem(room, iShipId, level);
        return medbaySystem;
    case SYSTEM_PILOT:
    case SYSTEM_SENSORS:
    case SYSTEM_DOORS:
        return new ShipSystem(t.systemId, room, iShipId, level);
    case SYSTEM_TELEPORTER:
        teleportSystem = new TeleportSystem(t.systemId, room, iShipId, level);
        return teleportSystem;
    case SYSTEM_CLOAKING:
        cloakSystem = new CloakingSystem(t.systemId, room, iShipId, level);
        if (weaponSystem) weaponSystem->SetCloakingSystem(cloakSystem);
        return cloakSystem;
    case SYSTEM_ARTILLERY: {
        // The number of artillery systems so far picks the entry in the template's two lists: the
        // second one finds size 1 and uses location[1] and weapon[1]. Where a list is too short,
        // the room becomes -1 or the weapon name empty, with a line in the log.
        const size_t k = artillerySystems.size();
        const int artilleryRoom = k < t.location.size() ? t.location[k] : -1;
        const std::string weapon = k < t.weapon.size() ? t.weapon[k] : std::string();
        if (k >= t.location.size() || k >= t.weapon.size()) {
            zarvel_log("artillery %d has no room or weapon in its template\n", static_cast<int>(k));
        }
        auto *artillery = new ArtillerySystem(BlueprintManager::Blueprints.GetWeaponBlueprint(weapon),
                                              artilleryRoom, iShipId, level);
        AddEquipment(weapon);
        artillerySystems.push_back(artillery);
        return artillery;
    }
    case SYSTEM_BATTERY:
        batterySystem = new BatterySystem(t.systemId, room, iShipId, level);
        return batterySystem;
    case SYSTEM_CLONEBAY:
        cloneSystem = new CloneSystem(t.systemId, room, iShipId, level);
        return cloneSystem;
    case SYSTEM_MIND:
        mindSystem = new MindSystem(t.systemId, room, iShipId, level);
        return mindSystem;
    case SYSTEM_HACKING:
        hackingSystem = new HackingSystem(t.systemId, room, iShipId, level);
        // The list gets the address of a member of the system, not a drone of its own, so this
        // entry must be removed before the system is deleted.
        spaceDrones.push_back(&hackingSystem->drone);
        return hackingSystem;
    default:
        return nullptr;
    }
}

// Lets a newly added medbay or clonebay replace the other kind. Relies on `added` being the last
// entry of vSystemList; any other system, or a bay with no counterpart on board, leaves everything
// as it is.
void ShipManager::SwapBays(ShipSystem *added)
{
    ShipSystem *old = nullptr;
    int oldKey = -1;
    int newKey = -1;
    const char *oldName = nullptr;
    if (added == cloneSystem && medbaySystem) {
        old = medbaySystem;
        oldKey = SYSTEM_MEDBAY;
        newKey = SYSTEM_CLONEBAY;
        oldName = "medbay";
    } else if (added == medbaySystem && cloneSystem) {
        old = cloneSystem;
        oldKey = SYSTEM_CLONEBAY;
        newKey = SYSTEM_MEDBAY;
        oldName = "clonebay";
    } else {
        return;
    }
    // The newcomer is raised to the old bay's level, so a swap loses no upgrades; a bay that is
    // already higher keeps its level.
    UpgradeTo(added, old->powerState.second);
    // The old bay is powered down bar by bar before it is deleted, stopping early if it refuses to
    // give up a bar.
    while (old->powerState.first > 0 && old->ForceDecreasePower(1)) {
    }
    // The new bay moves into the old one's place, so no other index shifts and the remaining keys
    // stay valid. With a medbay at index 3 and a clonebay appended at 7, entry 7 is popped, entry
    // 3 becomes the clonebay, and the keys become -1 for the medbay and 3 for the clonebay.
    const int index = systemKey[oldKey];
    vSystemList.pop_back();
    vSystemList[index] = added;
    systemKey[oldKey] = -1;
    systemKey[newKey] = index;
    delete old;
    if (oldKey == SYSTEM_MEDBAY) {
        medbaySystem = nullptr;
    } else {
        cloneSystem = nullptr;
    }
    RemoveEquipment(oldName, false);
}

// Reserves the slot where the bay's bed stands so that no crew member is placed on it. Ships other
// than the player's only pass the slot on to the clone system and block nothing.
void ShipManager::BlockBaySlot(const ShipBlueprint::SystemTemplate &t, int room)
{
    if (iShipId != 0) {
        if (cloneSystem && t.systemId == SYSTEM_CLONEBAY) cloneSystem->slot = t.slot;
        return;
    }
    // All slots of the room are released and its crew taken out of theirs first, so that the bed's
    // slot is free to be blocked whoever stood there.
    ship.EmptySlots(room);
    std::vector<CrewMember *> moved;
    for (CrewMember *crew : vCrewList) {
        if (crew->iRoomId != room) continue;
        crew->EmptySlot();
        moved.push_back(crew);
    }
    // A template slot of -1 means the default, slot 1, while -2 means that no slot is blocked at
    // all.
    int slot = t.slot == -1 ? 1 : t.slot;
    const Room *bay = room >= 0 && room < static_cast<int>(ship.vRoomList.size()) ? ship.vRoomList[room] : nullptr;
    if (slot != -2 && (!bay || slot < 0 || slot >= bay->GetNumSlots())) {
        // A room too small for the bed keeps all its slots.
        zarvel_log("bay room %d has no slot %d to block\n", room, slot);
        slot = -2;
    }
    if (slot != -2) {
        // Filled once for each value of the last flag, so the slot is taken in both sets of the
        // room's slots.
        ship.FillRoomSlot(slot, room, false);
        ship.FillRoomSlot(slot, room, true);
    }
    // Crew get new slots only after the bed is blocked; done earlier, the search could hand out
    // the bed's own slot.
    for (CrewMember *crew : moved) {
        const Slot free = crew->FindSlot(room, -1, true);
        crew->MoveToRoom(room, free.slotId, false);
    }
    if (cloneSystem && t.systemId == SYSTEM_CLONEBAY) cloneSystem->slot = slot;
}

void ShipManager::CheckDlcEnabled()
{
    for (ShipSystem *system : vSystemList) {
        system->CheckDlcEnabled();
        const int id = system->GetId();
        // Only sensors and doors get their station set again from the template, with slot 0
        // standing in where the template has -1.
        if (id != SYSTEM_SENSORS && id != SYSTEM_DOORS) continue;
        const auto found = myBlueprint.systemInfo.find(id);
        if (found == myBlueprint.systemInfo.end()) continue;
        ship.SetPrimarySlot(found->second.slot == -1 ? 0 : found->second.slot, system->GetRoomId());
        ship.SetPrimaryDirection(found->second.direction, system->GetRoomId());
    }
}

// Rebuilds the whole id table from vSystemList, for use after entries have moved or gone. Where
// two systems share an id, the later one wins, as in AddSystem.
void ShipManager::RemapSystemKeys()
{
    systemKey.assign(16, -1);
    for (size_t i = 0; i < vSystemList.size(); ++i) {
        const int id = vSystemList[i]->GetId();
        if (id >= 0 && id < 16) systemKey[id] = static_cast<int>(i);
    }
}

/*------------------------------ Systems by id ----------------------------*/

ShipSystem *ShipManager::GetSystem(int systemId)
{
    // The table is empty after OnCleanup, hence the check against its real size besides the fixed
    // 16. The index check below covers a table that still holds old entries while the system list
    // has been emptied.
    if (systemId < 0 || systemId >= 16 || systemId >= static_cast<int>(systemKey.size())) return nullptr;
    const int index = systemKey[systemId];
    if (index < 0 || index >= static_cast<int>(vSystemList.size())) return nullptr;
    return vSystemList[index];
}

// The reactor, id 17, is part of every ship and has no entry in the system list.
bool ShipManager::HasSystem(int systemId) { return systemId == 17 || GetSystem(systemId) != nullptr; }

int ShipManager::GetSystemRoom(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->GetRoomId() : -1;
}

ShipSystem *ShipManager::GetSystemInRoom(int roomId)
{
    // Gives the first match in list order; a room with several systems, or the value -1 shared by
    // systems without a room, hides the later ones.
    for (ShipSystem *system : vSystemList) {
        if (system->GetRoomId() == roomId) return system;
    }
    return nullptr;
}

bool ShipManager::SystemFunctions(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->Functioning();
}

bool ShipManager::SystemLocked(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->GetLocked();
}

int ShipManager::IsSystemHacked(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    // A hack effect counts only while the system is also marked as under attack; otherwise the
    // answer is 0, the same as for a missing system.
    if (!system || system->iHackEffect <= 0 || !system->bUnderAttack) return 0;
    return system->iHackEffect;
}

bool ShipManager::DoorsFunction()
{
    ShipSystem *doors = GetSystem(SYSTEM_DOORS);
    return doors && doors->Functioning() && !doors->GetLocked();
}

int ShipManager::GetSystemPower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    // A missing system answers -1, which sets it apart from one that is present without power. The
    // level and maximum queries below use 0 instead, so callers cannot treat the two groups alike.
    return system ? system->GetEffectivePower() : -1;
}

std::pair<int, int> ShipManager::GetSystemPowerLevel(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->powerState : std::pair<int, int>(0, 0);
}

int ShipManager::GetSystemPowerMax(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->powerState.second : 0;
}

int ShipManager::GetSystemAvailablePower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->GetMaxPower() - system->GetEffectivePower() : -1;
}

int ShipManager::GetSystemHealth(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->healthState.first : -1;
}

int ShipManager::GetSystemDamage(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->healthState.second - system->healthState.first : -1;
}

bool ShipManager::IncreaseSystemPower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->IncreasePower(1, false);
}

void ShipManager::ForceIncreaseSystemPower(int systemId)
{
    if (ShipSystem *system = GetSystem(systemId)) system->ForceIncreasePower(1);
}

bool ShipManager::ForceDecreaseSystemPower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->ForceDecreasePower(1);
}

int ShipManager::GetFireCount()
{
    int fires = 0;
    const int rooms = static_cast<int>(ship.vRoomList.size());
    for (int room = 0; room < rooms; ++room) fires += fireSpreader.CountInRoom(room);
    return fires;
}

void ShipManager::ShutdownAllPower()
{
    for (ShipSystem *system : vSystemList) {
        // Takes bars away one at a time until the system refuses; the call itself does the work,
        // so the body is empty.
        while (system->DecreasePower(false)) {
        }
    }
}

void ShipManager::ClearStatus()
{
    for (ShipSystem *system : vSystemList) system->ClearStatus();
    PowerManager::GetPowerManager(iShipId)->ClearStatus();
}

void ShipManager::ClearStatus(int systemId)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->ClearStatus();
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->ClearStatus();
    }
}

void ShipManager::SetSystemPowerLimit(int systemId, int limit)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetPowerCap(limit);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetPowerCap(limit);
    }
}

void ShipManager::SetSystemPowerLoss(int systemId, int loss)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetPowerLoss(loss);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetPowerLoss(loss);
    }
}

void ShipManager::SetSystemDividePower(int systemId, int divide)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetDividePower(divide);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetDividePower(divide);
    }
}

std::pair<int, int> ShipManager::GetAvailablePower() { return PowerManager::GetPowerManager(iShipId)->GetAvailablePower(); }

int ShipManager::GetOverPowered() { return PowerManager::GetPowerManager(iShipId)->over_powered; }

int ShipManager::GetSystemCount()
{
    // Systems that need reactor power count as main systems; GetSubSystemCount takes all the
    // others as the rest of the list.
    return static_cast<int>(std::count_if(vSystemList.begin(), vSystemList.end(),
                                          [](ShipSystem *s) { return s->GetNeedsPower(); }));
}

int ShipManager::GetSubSystemCount() { return static_cast<int>(vSystemList.size()) - GetSystemCount(); }

bool ShipManager::CanFitSystem(int systemId)
{
    // A medical bay and a clone bay take each other's place.
    if (systemId == SYSTEM_MEDBAY && HasSystem(SYSTEM_CLONEBAY)) return true;
    if (systemId == SYSTEM_CLONEBAY && HasSystem(SYSTEM_MEDBAY)) return true;
    return GetSystemCount() < MAX_POWERED_SYSTEMS;
}

bool ShipManager::CanFitSubsystem() { return GetSubSystemCount() < MAX_SUBSYSTEMS; }

// Cuts the wanted amount to the room left: asking for 3 levels at level 6 of 8 gives 2. At the
// limit the answer is 0, and above it negative, which UpgradeSystem treats as nothing to do.
int ShipManager::CanUpgrade(int systemId, int amount)
{
    if (systemId == 17) {
        return std::min(amount, REACTOR_LIMIT - PowerManager::GetPowerManager(iShipId)->currentPower.second);
    }
    ShipSystem *system = GetSystem(systemId);
    if (!system) return 0;
    return std::min(amount, system->maxLevel - system->powerState.second);
}

void ShipManager::UpgradeSystem(int systemId, int amount)
{
    const int k = CanUpgrade(systemId, amount);
    if (k <= 0) return;
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->currentPower.second += k;
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->UpgradeSystem(k);
    }
}

void ShipManager::UpgradeAll()
{
    // Only the player's reactor is raised to its limit; systems are raised on any ship, and the
    // check inside the loop ends it if an upgrade has no effect.
    if (iShipId == 0) PowerManager::GetPowerManager(iShipId)->currentPower.second = REACTOR_LIMIT;
    for (ShipSystem *system : vSystemList) {
        while (system->powerState.second < system->maxLevel) {
            const int before = system->powerState.second;
            system->UpgradeSystem(1);
            if (system->powerState.second == before) break;
        }
    }
}

bool ShipManager::DoSensorsProvide(int capability)
{
    // A hack effect of 2 or more blinds the sensors whatever their power.
    if (IsSystemHacked(SYSTEM_SENSORS) >= 2) return false;
    ShipSystem *sensors = GetSystem(SYSTEM_SENSORS);
    if (!sensors) return false;
    // Crew positions, the other interior, then the other ship's weapon
    // charge at 4 bars and its crew health at 3.
    static constexpr int NEEDED[5] = {0, 1, 2, 4, 3};
    if (capability < 1 || capability > 4) return false;
    return sensors->GetEffectivePower() >= NEEDED[capability];
}

/*----------------------------- Doors and rooms ---------------------------*/

void ShipManager::ManipulateAllDoors(bool open)
{
    if (DoorsFunction()) ship.ManipulateAllDoors(open);
}

void ShipManager::ManipulateDoors(int roomId, bool open)
{
    if (DoorsFunction()) ship.ManipulateDoors(roomId, open);
}

Pointf ShipManager::GetRoomCenter(int roomId) { return ship.GetRoomCenter(roomId); }

Pointf ShipManager::GetRandomRoomCenter()
{
    const int rooms = static_cast<int>(ship.vRoomList.size());
    // A ship without rooms has no centre to pick.
    if (rooms == 0) return Pointf(-1.0f, -1.0f);
    return ship.GetRoomCenter(Globals::RNG.Get() % rooms);
}

bool ShipManager::ContainsPoint(int x, int y)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    if (!graph) return false;
    // The point is moved into the ship's own coordinates first, as the graph tests against its
    // rooms there, and the fraction is cut off before the test.
    const Pointf local = graph->ConvertToLocalPosition(Pointf(static_cast<float>(x), static_cast<float>(y)), false);
    return graph->ContainsPoint(static_cast<int>(local.x), static_cast<int>(local.y));
}

void ShipManager::ModelViewUpdate(Pointf position, float heading)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    if (!graph) return;
    const float cx = static_cast<float>(graph->center.x);
    const float cy = static_cast<float>(graph->center.y);
    // Read from the last call to the first, as OpenGL matrices apply: the ship turns about its
    // centre, shrinks to a fifth, and is moved so that the centre lands on `position`. With cx =
    // 300 scaling gives 60, and the shift 240 - 300 + position.x brings that to position.x.
    CSurface::GL_Translate(0.8f * cx - cx + position.x, 0.8f * cy - cy + position.y);
    CSurface::GL_Scale(0.2f, 0.2f, 1.0f);
    CSurface::GL_Translate(cx, cy);
    CSurface::GL_Rotate(heading, 0.0f, 0.0f, 1.0f);
    CSurface::GL_Translate(-cx, -cy);
}

bool ShipManager::CanReceiveTeleport()
{
    if (hostile) return true;
    return iShipId == 0 || bContainsPlayerCrew;
}

/*-------------------------------- Resources ------------------------------*/

void ShipManager::ModifyScrapCount(int amount, bool income)
{
    // Augmentations act on income only, not on spending or other gains. The repair arm's cut
    // applies only while the hull is damaged. With a collector value of 0.1 and no cut, 55 scrap
    // becomes 5.5 + 55 = 60.5, stored as 60.
    if (amount > 0 && income) {
        float f = GetAugmentationValue("SCRAP_COLLECTOR");
        if (ship.hullIntegrity.first < ship.hullIntegrity.second) f -= GetAugmentationValue("REPAIR_ARM");
        amount = static_cast<int>(f * static_cast<float>(amount) + static_cast<float>(amount));
        if (HasAugmentation("REPAIR_ARM") > 0) DamageHull(-2, false);
    }
    // Scrap stops at 0, so a cost above the balance is not refused here; a caller must check the
    // balance beforehand.
    currentScrap = std::max(0, currentScrap + amount);
}

void ShipManager::ResetScrapLevel()
{
    const int difficulty = Settings::settings.difficulty;
    // A difficulty outside 0 to 2 falls back to the middle entry instead of reading past the
    // table.
    currentScrap = (difficulty >= 0 && difficulty <= 2) ? START_SCRAP[difficulty] : START_SCRAP[1];
}

int ShipManager::ModifyBP(int amount) { return bpCount = std::max(0, bpCount + amount); }

std::pair<float, int> ShipManager::GetAvailableFuel()
{
    return {PowerManager::GetPowerManager(iShipId)->fFuel, 100};
}

int ShipManager::GetLastDamage()
{
    // Reading the value also clears it, so each hit is reported to one caller only; a second call
    // gets 0 until new damage is recorded.
    const int damage = iLastDamage;
    iLastDamage = 0;
    return damage;
}

int ShipManager::GetOxygenPercentage()
{
    if (!oxygenSystem) return 0;
    // Rounds to the nearest whole percent: a total of 0.456 gives 46. A ship without an oxygen
    // system reports 0.
    return static_cast<int>(std::lround(100.0f * oxygenSystem->fTotalOxygen));
}

float ShipManager::GetOxygenLevel(int roomId) { return oxygenSystem ? oxygenSystem->GetOxygenLevel(roomId) : 0.0f; }

std::vector<float> ShipManager::GetOxygenLevels()
{
    // Without an oxygen system the list is empty and not filled with zeros, so check its size
    // before indexing it by room.
    return oxygenSystem ? oxygenSystem->oxygenLevels : std::vector<float>();
}
