// The crew drones belong to the drones' own classes, which are not written
// yet: until then no crew drone is made.
#include "Gameplay/HackingDrone.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"

BoarderDrone *CrewMemberFactory::CreateBoarderDrone(int, const DroneBlueprint *)
{
    return nullptr;
}

BattleDrone *CrewMemberFactory::CreateBattleDrone(int, const DroneBlueprint *)
{
    return nullptr;
}

RepairDrone *CrewMemberFactory::CreateRepairDrone(int, const DroneBlueprint *)
{
    return nullptr;
}

// Without the crew drone classes a ship has no crew drone to take aboard.
CrewDrone *ShipManager::CreateCrewDrone(const DroneBlueprint *)
{
    return nullptr;
}

// The hacking drone belongs to the drones' own classes too: until it is
// written it behaves as the plain space drone and never reaches its target
// by itself.
HackingDrone::HackingDrone(int iShipId, int selfId)
    : SpaceDrone(iShipId, selfId, BlueprintManager::Blueprints.GetDroneBlueprint("DRONE_HACKING"))
{
    Targetable::type = Targetable::TYPE_MISSILE_DRONE;
}

void HackingDrone::SetCurrentLocation(Pointf location)
{
    currentLocation = location;
    startingPosition = location;
}

void HackingDrone::SetDeployed(bool on) { Drone::SetDeployed(on); }
void HackingDrone::SaveState(int file) { Drone::SaveState(file); }
void HackingDrone::LoadState(int file) { Drone::LoadState(file); }

// Which space drone each drone kind makes is the drones' own table: until it
// is written a ship makes none.
#include "Ship/ShipManager.h"

SpaceDrone *ShipManager::CreateSpaceDrone(const DroneBlueprint *)
{
    return nullptr;
}
