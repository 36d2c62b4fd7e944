#include "Gameplay/HackingDrone.h"
#include "Gameplay/World/BlueprintManager.h"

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
