#pragma once

#include "Gameplay/CombatDrone.h"
#include "Utilities/CachedPrimitive.h"

#include <string>
#include <vector>

// A combat drone that orbits its own ship and, in place of each shot,
// repairs one point of hull; it is used up after three to five stops or as
// soon as it loses power.
class ShipRepairDrone : public CombatDrone {
public:
    ShipRepairDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);

    void OnLoop() override;
    // A launch draws a fresh number of repairs.
    void SetDeployed(bool on) override;
    bool HasTarget() override { return weaponTarget != nullptr; }
    // Repairs instead of firing; never makes a shot.
    Projectile *GetNextProjectile() override;
    // Both targets are taken once, from the ship that makes the drone.
    void SetMovementTarget(Targetable *target) override;
    void SetWeaponTarget(Targetable *target) override;
    void RenderDrone() override;
    std::string GetTooltip() override;

    CachedImage repairBeam;
    // Phases, 0 to 1, of the waves being drawn.
    std::vector<float> repairBeams;
};
