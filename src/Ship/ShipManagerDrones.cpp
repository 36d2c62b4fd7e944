#include "Ship/ShipManager.h"

#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/DefenseDrone.h"
#include "Gameplay/SuperShieldDrone.h"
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
    case DRONE_DEFENSE:
        drone = new DefenseDrone(iShipId, id, bp);
        drone->SetMovementTarget(this);
        break;
    case DRONE_SHIELD: {
        auto *shield = new SuperShieldDrone(iShipId, id, bp);
        shield->SetWeaponTarget(this);
        shield->SetMovementTarget(this);
        shield->SetShieldSystem(shieldSystem);
        drone = shield;
        break;
    }
    case DRONE_BOARDER: {
        drone = new BoarderPodDrone(iShipId, id, bp);
        // Launched from the drone system's room as the blueprint places it.
        auto info = myBlueprint.systemInfo.find(4);
        const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
        if (info != myBlueprint.systemInfo.end() && !info->second.location.empty() && graph) {
            drone->SetCurrentLocation(graph->GetRoomCenter(info->second.location[0]));
        }
        break;
    }
    default:
        return nullptr;
    }
    drone->SetPowerRequired(bp->power);
    spaceDrones.push_back(drone);
    droneTrash.push_back(drone);
    newDroneArrivals.push_back(drone);
    return drone;
}
