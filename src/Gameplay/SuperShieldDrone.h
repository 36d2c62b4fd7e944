#pragma once

#include "Gameplay/DefenseDrone.h"
#include "Utilities/CachedPrimitive.h"

#include <string>

class Projectile;
class Shields;

// Charge times in seconds by the super-shield bars the ship already has: 0
// to 3 bars, then 4 or more.
inline constexpr float SUPER_SHIELD_TIME[5] = {8.0f, 10.0f, 13.0f, 16.0f, 20.0f};
// Seconds of glow around each activation.
inline constexpr float SHIELD_ANIM_LENGTH = 3.0f;

// A defence drone that shoots nothing: it circles its ship and, each time
// its charge completes, adds one bar of super shield.  The more bars the
// ship already has, the longer the next charge; losing power or being
// recalled starts the charge over.
class SuperShieldDrone : public DefenseDrone {
public:
    SuperShieldDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);

    void OnLoop() override;
    // The space drone record, then the glow's time left.
    void SaveState(int file) override;
    void LoadState(int file) override;
    bool HasTarget() override { return false; }
    float GetWeaponCooldown() override;
    Projectile *GetNextProjectile() override { return nullptr; }
    // Whenever a target is given the charge starts over.
    void SetMovementTarget(Targetable *target) override;
    void SetWeaponTarget(Targetable *) override {}
    void RenderDrone() override;
    std::string GetTooltip() override;

    // The own ship's shields, which receive the bars; not owned.
    void SetShieldSystem(Shields *shields) { shieldSystem = shields; }

    Shields *shieldSystem = nullptr;
    CachedImage drone_image_on;
    CachedImage drone_image_off;
    CachedImage drone_image_glow;
    // Seconds of glow left; -1 when none.
    float glowAnimation = 0.0f;
};
