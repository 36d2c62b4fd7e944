// The crew drones belong to the drones' own classes, which are not written
// yet: until then no crew drone is made.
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
