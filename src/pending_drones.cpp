// The crew drones belong to the drones' own classes, which are not written
// yet: until then no crew drone is made.
#include "Ship/CrewMemberFactory.h"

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
