#pragma once

#include "Gameplay/SpaceDrone.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/Point.h"

#include <string>

// A drone that orbits the enemy ship in the enemy's space, halting at each
// waypoint to fire one shot at a random room.
class CombatDrone : public SpaceDrone {
public:
    CombatDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);

    void OnLoop() override;
    // Only against a hostile enemy.
    bool CanBeDeployed() override { return HasTarget(); }
    // The space drone record, then the current leg.
    void SaveState(int file) override;
    void LoadState(int file) override;
    void PickDestination() override;
    void PickTarget() override;
    bool HasTarget() override;
    void SetWeaponTarget(Targetable *target) override;
    bool ValidTargetObject(Targetable *target) override;
    void RenderDrone() override;
    std::string GetTooltip() override;

    Pointf lastDestination{0.0f, 0.0f};
    float progressToDestination = 1.0f;
    float heading = 0.0f;
    float oldHeading = 0.0f;
    CachedImage drone_image_off;
    CachedImage drone_image_charging;
    CachedImage drone_image_on;
    CachedImage engine_image;
};
