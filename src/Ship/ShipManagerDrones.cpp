#include "Ship/ShipManager.h"

#include "Gameplay/CombatDrone.h"
#include "Gameplay/ShipRepairDrone.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"

// Which space drone each drone kind makes, and how the ship sets it up.

SpaceDrone *ShipManager::CreateSpaceDrone(const DroneBlueprint *bp)
{
    if (!bp) return nullptr;
    const int id = Globals::GetNextSpaceId();
    SpaceDrone *drone = nullptr;
    switch (bp->type) {
    case DRONE_COMBAT:
        drone = new CombatDrone(iShipId, id, bp);
        break;
    case DRONE_SHIP_REPAIR:
        drone = new ShipRepairDrone(iShipId, id, bp);
        drone->SetWeaponTarget(this);
        drone->SetMovementTarget(this);
        break;
    default:
        return nullptr;
    }
    drone->SetPowerRequired(bp->power);
    spaceDrones.push_back(drone);
    droneTrash.push_back(drone);
    newDroneArrivals.push_back(drone);
    return drone;
}
