/*
 * Joins a ship's manager with the AI that steers it, and carries crew between this ship and its
 * enemy by teleporter. OnLoop asks the AI for a teleport command, InitiateTeleport collects the
 * crew into the leaving or the arriving party, and later passes of OnLoop land each member once
 * its animation is over. The target room is shared by these steps and stays fixed while a party is
 * under way. Most other methods forward to the manager and do nothing, or return an empty result,
 * when there is none.
 */
#include "CompleteShip.h"

#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <utility>

namespace {

// The rooms of a ship's layout; 0 when the ship has none registered.
int RoomCountOf(int shipId)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(shipId);
    return graph == nullptr ? 0 : graph->RoomCount();
}

}  // namespace

// Making the AI draws its combat stance and its two thresholds, so each new
// ship moves the random sequence on by three.
CompleteShip::CompleteShip(SpaceManager *space, bool playerShip, int shipId)
    : iShipId(shipId), spaceManager(space), bPlayerShip(playerShip), shipAI(playerShip)
{
}

// The manager is owned here, including one handed over through SetShip, so a caller must not
// delete it as well.
CompleteShip::~CompleteShip() { delete shipManager; }

void CompleteShip::SetShip(ShipManager *ship)
{
    // A null ship is allowed: the AI is then set up without a manager and with boarding value 0.
    shipManager = ship;
    shipAI.OnInit(ship, ship == nullptr ? 0 : ship->myBlueprint.boardingAI);
}

void CompleteShip::OnInit(const ShipBlueprint *blueprint, int level)
{
    shipManager = new ShipManager(iShipId);
    shipManager->OnInit(blueprint, level);
    shipAI.OnInit(shipManager, blueprint == nullptr ? 0 : blueprint->boardingAI);
}

void CompleteShip::Restart()
{
    if (shipManager != nullptr) shipManager->Restart();
    shipAI.OnInit(shipManager, 0);
}

void CompleteShip::SetEnemyShip(CompleteShip *ship)
{
    enemyShip = ship;
    // The AI receives the manager the other ship has at this moment. If that ship gets its manager
    // later, this must be called again for the AI to learn of it.
    shipAI.SetEnemyShip(ship == nullptr ? nullptr : ship->shipManager);
}

void CompleteShip::Jump()
{
    // The lists hold plain pointers, so clearing them deletes no crew. With both empty,
    // InitiateTeleport accepts commands again.
    arrivingParty.clear();
    leavingParty.clear();
}

void CompleteShip::PauseLoop()
{
    if (shipManager != nullptr) shipManager->PauseLoop();
}

void CompleteShip::OnLoop()
{
    if (shipManager == nullptr) return;
    shipManager->OnLoop();

    // The pair holds the command first and the room second, the reverse of the parameter order.
    // The call is made on every pass; InitiateTeleport itself turns away an empty command or one
    // given during a teleport.
    const std::pair<int, int> command = shipAI.GetTeleportCommand();
    InitiateTeleport(command.second, command.first);

    const int teleRoom = shipManager->GetSystemRoom(SYSTEM_TELEPORTER);

    // A member reads -1 once its leaving animation has ended: it is between
    // the ships and lands now.  The dead are left behind.
    for (auto it = arrivingParty.begin(); it != arrivingParty.end();) {
        CrewMember *crew = *it;
        if (crew->GetCurrentShip() != -1) {
            ++it;
            continue;
        }
        // erase returns the next element, so the iterator stays valid and is not advanced again.
        // Members land one by one as their animations end, not as a group.
        it = arrivingParty.erase(it);
        if (crew->IsDead()) continue;
        crew->SetCurrentShip(iShipId);
        shipManager->AddCrewMember(crew, teleRoom);
    }

    for (auto it = leavingParty.begin(); it != leavingParty.end();) {
        CrewMember *crew = *it;
        if (crew->GetCurrentShip() != -1) {
            ++it;
            continue;
        }
        it = leavingParty.erase(it);
        if (enemyShip == nullptr || enemyShip->shipManager == nullptr) continue;
        // The ship id is changed from -1 before the member is added. The room is still the one
        // chosen at the start, since no new teleport can begin until this list is empty.
        crew->SetCurrentShip(enemyShip->iShipId);
        enemyShip->shipManager->AddCrewMember(crew, teleTargetRoom);
    }

    shipAI.OnLoop(shipManager->hostile);
}

void CompleteShip::InitiateTeleport(int targetRoom, int command)
{
    // One teleport at a time: a second would overwrite teleTargetRoom and the party still in
    // transit.
    if (!leavingParty.empty() || !arrivingParty.empty()) return;
    if (command == ShipAI::TELE_NONE || enemyShip == nullptr) return;
    ShipManager *enemy = enemyShip->shipManager;
    if (enemy == nullptr || enemy->GetIsJumping()) return;
    if (shipManager != nullptr && shipManager->GetIsJumping()) return;

    if (targetRoom == -1) {
        // A layout without rooms has nowhere to land.
        const int rooms = RoomCountOf(enemyShip->iShipId);
        if (rooms <= 0) return;
        // A target of -1 means a random room: with 17 rooms, a draw of 40 gives 40 % 17 = 6. The
        // random sequence moves on only in this case, after the checks above have passed.
        targetRoom = Globals::RNG.Get() % rooms;
    }
    teleTargetRoom = targetRoom;

    // Leaving takes this ship's own crew from its teleporter room. Arriving fetches from the
    // target room on the enemy ship, where this ship's crew count as intruders, hence the true.
    if (command == ShipAI::TELE_LEAVE) {
        if (shipManager != nullptr) {
            leavingParty = shipManager->TeleportCrew(shipManager->GetSystemRoom(SYSTEM_TELEPORTER), false);
        }
    } else if (command == ShipAI::TELE_ARRIVE) {
        arrivingParty = enemy->TeleportCrew(teleTargetRoom, true);
    }
    // When nobody stood in the room, the teleporter is not triggered and no sound is played.
    if (leavingParty.empty() && arrivingParty.empty()) return;

    if (shipManager != nullptr && shipManager->teleportSystem != nullptr) {
        shipManager->teleportSystem->InitiateTeleport();
    }
    SoundControl::Sounds.PlaySoundMix("teleport", -1.0f, false);

    if (shipManager != nullptr && shipManager->HasEquipment("TELEPORT_HEAL") != 0) {
        const float value = shipManager->GetAugmentationValue("TELEPORT_HEAL");
        zarvel_log("Teleport heal starting, value = %1.2f\n", value);
        // The augment's value is a share of full health: 0.25 with a maximum of 100 adds 25. It is
        // applied as the trip starts, and in either direction, since one of the two lists is
        // empty.
        for (CrewMember *crew : leavingParty) crew->DirectModifyHealth(value * crew->GetMaxHealth());
        for (CrewMember *crew : arrivingParty) crew->DirectModifyHealth(value * crew->GetMaxHealth());
    }
}

CrewMember *CompleteShip::AddCrewMember(CrewBlueprint blueprint, bool intruder)
{
    if (shipManager == nullptr) return nullptr;
    // Only a nameless blueprint draws a name, and the sex is read back with it so that the two
    // agree. The blueprint is a copy, so the caller's stays as it was.
    if (blueprint.crewNameLong.GetText().empty()) {
        bool male = blueprint.male;
        const std::string name = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
        blueprint.male = male;
        blueprint.crewNameLong = TextString(name, true);
    }
    return shipManager->AddCrewMember(blueprint, -1, false, -1, intruder);
}

CrewMember *CompleteShip::AddCrewMember(std::string type, std::string name, bool intruder)
{
    if (shipManager == nullptr) return nullptr;
    bool male = true;
    const bool drawn = name.empty();
    if (drawn) name = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
    CrewMember *crew = shipManager->AddCrewMember(name, type, intruder, -1, false, true);
    if (crew == nullptr) return nullptr;
    // A name given by the caller leaves the sex as the manager set it; only a drawn name brings
    // its own.
    if (drawn) crew->SetSex(male);
    crew->StartTeleportArrive();
    if (intruder) crew->SetBoardingGoal(BoardingGoal(2));
    return crew;
}

void CompleteShip::AddCrewMember(CrewMember *crew, int roomId)
{
    if (crew == nullptr || shipManager == nullptr) return;
    crew->SetCurrentShip(iShipId);
    shipManager->AddCrewMember(crew, roomId);
}

void CompleteShip::AddBoarders(int amount, std::string type, bool breach)
{
    if (shipManager == nullptr) return;
    // A layout without rooms has nowhere to put them.
    const int rooms = RoomCountOf(iShipId);
    if (rooms <= 0) return;
    const BoardingGoal goal(2);
    // The room is drawn once for the whole group, before the loop, so the draw happens even when
    // amount is 0.
    int room = Globals::RNG.Get() % rooms;
    for (int i = 0; i < amount; ++i) {
        bool male = true;
        const std::string name = BlueprintManager::Blueprints.GetUnusedCrewName(&male);
        CrewMember *crew = shipManager->AddCrewMember(name, type, true, room, false, true);
        if (crew == nullptr) continue;
        crew->SetSex(male);
        // The rest follow wherever the first one was actually put.
        room = crew->iRoomId;
        if (!breach) crew->StartTeleportArrive();
        crew->SetBoardingGoal(goal);
    }
    if (breach) {
        // By now room is where the last boarder placed ended up, or the drawn room if none was
        // placed. The breach and the one point of hull damage come once per call, not per boarder.
        shipManager->ship.BreachRandomHull(room);
        shipManager->DamageHull(1, false);
    }
}

bool CompleteShip::DeadCrew()
{
    if (shipManager == nullptr) return false;
    int count = CrewMemberFactory::Factory.GetCrewCount(!bPlayerShip);
    // Crew waiting for a wrecked clone bay will never come back.
    if (!bPlayerShip && shipManager->GetSystemHealth(SYSTEM_CLONEBAY) == 0) {
        // With two enemies counted, both waiting to be cloned, and the bay at health 0, the count
        // is 2 - 2 = 0 and the crew is dead. An automated ship never reports dead crew, as it can
        // run with none.
        count -= CrewMemberFactory::Factory.GetEnemyCloneCount();
    }
    return count == 0 && !shipManager->bAutomated;
}

std::vector<CrewMember *> CompleteShip::GetTeleportingParty()
{
    // Returns a copy of the list, though its pointers lead to the real crew.
    return leavingParty.empty() ? arrivingParty : leavingParty;
}

int CompleteShip::CountCrew(bool intruder) { return shipManager == nullptr ? 0 : shipManager->CountCrew(intruder); }

void CompleteShip::KillRandomCrew()
{
    if (shipManager != nullptr) shipManager->KillRandomCrew();
}

std::vector<CrewMember *> CompleteShip::TeleportCrew(int roomId, bool intruders)
{
    if (shipManager == nullptr) return {};
    return shipManager->TeleportCrew(roomId, intruders);
}

Drone *CompleteShip::AddDrone(const DroneBlueprint *drone, int slot)
{
    return shipManager == nullptr ? nullptr : shipManager->AddDrone(drone, slot);
}

void CompleteShip::OnRenderShip(bool showInterior, bool doorControlMode)
{
    // Layer 2 passes beneath the hull, layer 1 over it.
    if (spaceManager != nullptr) spaceManager->OnRenderProjectiles(iShipId, 2);
    if (shipManager != nullptr) shipManager->OnRender(showInterior, doorControlMode);
    if (spaceManager != nullptr) spaceManager->OnRenderProjectiles(iShipId, 1);
}

void CompleteShip::OnRender() { OnRenderShip(true, false); }

void CompleteShip::OnRenderSpace()
{
    if (spaceManager != nullptr) spaceManager->OnRenderAsteroids(3, 1.0f);
}

// Only the room is written. LoadState rebuilds the two parties from the managers' crew.
void CompleteShip::SaveState(int fd) { FileHelper::writeInt(fd, teleTargetRoom); }

bool CompleteShip::LoadState(int fd)
{
    const int room = FileHelper::readInteger(fd);
    // Checked before the value is used, so a failed read leaves the target room and both parties
    // unchanged.
    if (FileHelper::fileDamaged()) {
        FileHelper::noteDamage("Damaged file: the ship's teleport block ends early\n");
        return false;
    }
    teleTargetRoom = room;
    // On an enemy with 12 rooms, 0 to 11 are kept and 12 becomes 0. Without an enemy ship the
    // number cannot be checked and is kept as read.
    if (enemyShip != nullptr && (room < 0 || room >= RoomCountOf(enemyShip->iShipId))) {
        zarvel_log("Teleport target room %d is not on the enemy ship; using room 0\n", room);
        teleTargetRoom = 0;
    }
    // Both managers must already hold their loaded crew, and the enemy must be linked, or the
    // parties come out empty. Arrivals are the intruders now leaving the enemy ship.
    leavingParty = shipManager == nullptr ? std::vector<CrewMember *>() : shipManager->GetLeavingCrew(false);
    arrivingParty.clear();
    if (enemyShip != nullptr && enemyShip->shipManager != nullptr) {
        arrivingParty = enemyShip->shipManager->GetLeavingCrew(true);
    }
    return true;
}
