/*
 * Turns a drone blueprint into a drone that flies outside the ship, and returns null when the
 * blueprint is null or its kind isn't built here. The kind decides the class and which targets are
 * set at once. Every drone built then gets its power need and enters three ship lists, which serve
 * different readers.
 */
#include "Ship/ShipManager.h"

#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/DefenseDrone.h"
#include "Gameplay/ShipRepairDrone.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SuperShieldDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"

// Which space drone each drone kind makes, and how the ship sets it up.

namespace {

// The centre of the drone system's room as the ship's blueprint records it;
// (-1, -1) without one.
Pointf DroneRoomCentre(const ShipBlueprint &bp, int shipId)
{
    // Uses find because the blueprint is const and a missing drone system is an expected case.
    const auto entry = bp.systemInfo.find(SYSTEM_DRONES);
    if (entry == bp.systemInfo.end() || entry->second.location.empty()) return Pointf(-1.0f, -1.0f);
    const ShipGraph *graph = ShipGraph::GetShipInfo(shipId);
    return graph ? graph->GetRoomCenter(entry->second.location.front()) : Pointf(-1.0f, -1.0f);
}

}  // namespace

SpaceDrone *ShipManager::CreateSpaceDrone(const DroneBlueprint *bp)
{
    if (!bp) return nullptr;
    SpaceDrone *drone = nullptr;
    switch (bp->type) {
    case DRONE_DEFENSE:
        drone = new DefenseDrone(iShipId, Globals::GetNextSpaceId(), bp);
        drone->SetMovementTarget(this);
        break;
    case DRONE_COMBAT:
        drone = new CombatDrone(iShipId, Globals::GetNextSpaceId(), bp);
        break;
    case DRONE_BOARDER:
        drone = new BoarderPodDrone(iShipId, Globals::GetNextSpaceId(), bp);
        // The pod starts from the drone room, or from (-1, -1) when the blueprint places no such
        // room.
        drone->SetCurrentLocation(DroneRoomCentre(myBlueprint, iShipId));
        break;
    case DRONE_SHIP_REPAIR:
        drone = new ShipRepairDrone(iShipId, Globals::GetNextSpaceId(), bp);
        drone->SetWeaponTarget(this);
        drone->SetMovementTarget(this);
        break;
    case DRONE_SHIELD: {
        auto *shield = new SuperShieldDrone(iShipId, Globals::GetNextSpaceId(), bp);
        shield->SetWeaponTarget(this);
        shield->SetMovementTarget(this);
        // This kind also needs the ship's shield object, so it is held by its own type until the
        // setup is done.
        shield->SetShieldSystem(shieldSystem);
        drone = shield;
        break;
    }
    default:
        // Crew drones are made aboard; kind 6 and unknown kinds make nothing.
        return nullptr;
    }
    drone->SetPowerRequired(bp->power);
    spaceDrones.push_back(drone);
    // This list keeps the drone after it leaves its slot; newDroneArrivals hands it out once as
    // new.
    droneTrash.push_back(drone);
    newDroneArrivals.push_back(drone);
    return drone;
}
