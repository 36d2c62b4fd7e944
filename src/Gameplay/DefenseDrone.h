#pragma once

#include "Gameplay/SpaceDrone.h"
#include "Utilities/CachedPrimitive.h"

#include <string>

// A drone that circles its own ship on the shield ellipse and shoots down
// what the other side sends: missiles, asteroids, lasers or drones, as its
// blueprint's target type allows.  Within one frame it prefers missiles to
// asteroids and asteroids to the rest, and fires only once its gun points
// exactly at where the target will be.
class DefenseDrone : public SpaceDrone {
public:
    DefenseDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);

    void OnLoop() override;
    // Power regained in flight resumes the orbit from where the drone drifted.
    void SetPowered(bool on) override;
    // A launch puts the drone straight on its orbit with its first shot due
    // one second later.
    void SetDeployed(bool on) override;
    void PickDestination() override;
    void PickTarget() override;
    bool HasTarget() override;
    // Only the first target given is kept: the drone stays with its own ship.
    void SetMovementTarget(Targetable *target) override;
    void SetWeaponTarget(Targetable *target) override;
    bool ValidTargetObject(Targetable *target) override;
    void RenderDrone() override;
    std::string GetTooltip() override;

    // Whether a blueprint target type takes an object of that targetable type.
    static bool AcceptsType(int targetType, int objectType);

    int currentTargetId = -1;
    int shotAtTargetId = -2;
    float currentSpeed;
    CachedImage drone_image;
    CachedImage gun_image_off;
    CachedImage gun_image_charging;
    CachedImage gun_image_on;
    CachedImage engine_image;
    // The class of this frame's best offer; reset each frame.
    int currentTargetType = Targetable::TYPE_OTHER;
};
