// Travel, the pursuing fleet and the boss path: neutral until written.
#include "Gameplay/World/StarMap.h"

Location *StarMap::GetNewLocation() { return nullptr; }
void StarMap::TravelToLocation(Location *loc)
{
    currentLoc = loc;
    loc->questLoc = false;
    loc->visited++;
    loc->known = true;
    for (Location *n : loc->connectedLocations) n->known = true;
}
Location *StarMap::GetWaitLocation() { return nullptr; }
bool StarMap::StartBeacon() { return false; }
void StarMap::ForceExitBeacon() {}
int StarMap::GetNextDangerMove() { return 0; }
int StarMap::GetNextDangerMoveUncapped() { return 0; }
void StarMap::UpdateDangerZone() {}
void StarMap::TurnIntoFleetLocation(Location *location)
{
    location->dangerZone = true;
    location->fleetChanging = false;
}
void StarMap::UpdateBoss() {}
void StarMap::ReverseBossPath() {}
void StarMap::ForceBossJump() {}
void StarMap::ClearBoss() {}
bool StarMap::CheckGameOver() { return false; }
void StarMap::OnLoop() {}
void StarMap::SetupNoFuel(int seed, const std::string &forceEscape) {}
