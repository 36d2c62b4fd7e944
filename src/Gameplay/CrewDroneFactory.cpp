// The makers of crew drones: the crew registry's and a ship's.
#include "Gameplay/CrewDrone.h"
#include "Gameplay/CrewDroneAnimations.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"

namespace {

void SetFullHealth(CrewMember *member, float amount)
{
    member->health = {amount, amount};
}

}  // namespace

BoarderDrone *CrewMemberFactory::CreateBoarderDrone(int iShipId, const DroneBlueprint *blueprint)
{
    BoarderDrone *drone;
    // A null blueprint gives the plain boarder. Unlike the other two makers, this one sets no
    // current ship.
    if (blueprint && blueprint->name == "BOARDER_ION") {
        drone = new IonDrone(iShipId, blueprint);
    } else {
        drone = new BoarderDrone(iShipId, blueprint);
    }
    SetFullHealth(drone, 150.0f);
    Add(drone);
    return drone;
}

BattleDrone *CrewMemberFactory::CreateBattleDrone(int iShipId, const DroneBlueprint *blueprint)
{
    auto *drone = new BattleDrone(iShipId, blueprint);
    SetFullHealth(drone, 150.0f);
    // The qualified name calls CrewMember's own version and skips any override in the drone
    // classes.
    drone->CrewMember::SetCurrentShip(iShipId);
    Add(drone);
    return drone;
}

RepairDrone *CrewMemberFactory::CreateRepairDrone(int iShipId, const DroneBlueprint *blueprint)
{
    // Ship 0 is the player's, so a drone of any other ship gets the enemy sprite.
    auto *anim = new RepairAnimation(iShipId, Pointf(0.0f, 0.0f), iShipId != 0);
    auto *drone = new RepairDrone(iShipId, blueprint, anim);
    SetFullHealth(drone, 25.0f);
    drone->CrewMember::SetCurrentShip(iShipId);
    Add(drone);
    return drone;
}

// Makes only the repair and battle kinds; a null blueprint or another kind gives nullptr, which
// the caller must expect. The pointer handed to the factory's Add is also kept in vCrewList, so
// the ship does not hold the sole reference.
CrewDrone *ShipManager::CreateCrewDrone(const DroneBlueprint *drone)
{
    if (!drone) return nullptr;
    CrewDrone *made;
    if (drone->type == DRONE_REPAIR) {
        made = CrewMemberFactory::Factory.CreateRepairDrone(iShipId, drone);
    } else if (drone->type == DRONE_BATTLE) {
        made = CrewMemberFactory::Factory.CreateBattleDrone(iShipId, drone);
    } else {
        return nullptr;
    }
    made->SetShip(&ship);
    // -1 stands for no drone room on a ship without a drone system.
    made->droneRoom = droneSystem ? droneSystem->GetRoomId() : -1;
    vCrewList.push_back(made);
    return made;
}
