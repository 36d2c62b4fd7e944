#include "Gameplay/HackingDrone.h"
#include "Gameplay/World/BlueprintManager.h"

// The space drones belong to the drones' own classes too: until they are
// written, a space drone and the hacking drone behave as the plain drone
// base.  The hacking drone never reaches its target by itself.
SpaceDrone::SpaceDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : Drone(iShipId, selfId, blueprint), Targetable(Targetable::TYPE_DRONE), currentSpace(iShipId)
{
    hostile = true;
}

SpaceDrone::~SpaceDrone() = default;

void SpaceDrone::SetWeaponTarget(Targetable *) {}
void SpaceDrone::SetMovementTarget(Targetable *target) { movementTarget = target; }
std::string SpaceDrone::GetTooltip() { return std::string(); }
void SpaceDrone::SetCurrentLocation(Pointf location) { currentLocation = location; }
CrewMember *SpaceDrone::GetBoardingDrone() { return nullptr; }

CollisionResponse SpaceDrone::CollisionMoving(Pointf, Pointf, Damage, bool)
{
    return CollisionResponse();
}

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
