/*
 * Turns the defence drone's cooldown and firing into a charge that ends in a bar of super shield.
 * Each frame the base loop runs first; OnLoop then sets speed and glow from weaponCooldown and
 * answers bFire by calling the shield system and starting a new charge. The charge time comes from
 * the bars of movementTarget, while the bar goes to shieldSystem, which is set separately and may
 * be null. RenderDrone takes the glow's strength from glowAnimation alone.
 */
#include "Gameplay/SuperShieldDrone.h"

#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipSystems/Shields.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <cmath>

SuperShieldDrone::SuperShieldDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : DefenseDrone(iShipId, selfId, blueprint),
      drone_image_on("ship/drones/drone_shield_charged.png", CachedImage::CENTERED),
      drone_image_off("ship/drones/drone_shield_off.png", CachedImage::CENTERED),
      drone_image_glow("ship/drones/drone_shield_glow.png", CachedImage::CENTERED)
{
}

float SuperShieldDrone::GetWeaponCooldown()
{
    if (movementTarget == nullptr) return SUPER_SHIELD_TIME[0];
    const int bars = movementTarget->GetShieldPower().super.first;
    // The clamp keeps the index inside the table: six bars use entry 4, 20 seconds.
    return SUPER_SHIELD_TIME[std::clamp(bars, 0, 4)];
}

void SuperShieldDrone::SetMovementTarget(Targetable *target)
{
    // Comes first because GetWeaponCooldown reads movementTarget. A null target leaves the charge
    // as it stands.
    DefenseDrone::SetMovementTarget(target);
    if (target != nullptr) weaponCooldown = GetWeaponCooldown();
}

void SuperShieldDrone::OnLoop()
{
    DefenseDrone::OnLoop();
    if (!powered || !deployed) {
        weaponCooldown = GetWeaponCooldown();
        glowAnimation = -1.0f;
        return;
    }
    // Taken afresh from the blueprint each frame, since the braking below scales it down.
    currentSpeed = blueprint ? static_cast<float>(blueprint->speed) : 0.0f;
    // Starting a 3-second glow with 1.5 seconds of charge left puts its middle at the activation.
    // The second test keeps a running glow from restarting.
    if (weaponCooldown < 1.5f && glowAnimation <= 0.0f) {
        glowAnimation = SHIELD_ANIM_LENGTH;
        SoundControl::Sounds.PlaySoundMix("shieldDroneCharge", -1.0f, false);
    }
    // Slows to a halt over the second before the glow, and holds still
    // while it glows; the speed is used by the next frame's move.
    if (weaponCooldown < 2.5f) currentSpeed *= std::max(weaponCooldown - 1.5f, 0.0f);
    if (glowAnimation > 0.0f) currentSpeed = 0.0f;
    // 0.0625 is 1/16, so 16 units of speed factor use up one second of glow.
    glowAnimation -= CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (glowAnimation < 0.0f) glowAnimation = -1.0f;
    if (bFire) {
        bFire = false;
        if (shieldSystem != nullptr) {
            shieldSystem->AddSuperShield(
                Point(static_cast<int>(currentLocation.x), static_cast<int>(currentLocation.y)));
        }
        SoundControl::Sounds.PlaySoundMix("shieldDroneActivate", -1.0f, false);
        // Read after AddSuperShield, so that a bar it has already added counts: two bars give 13
        // seconds, one only 10.
        weaponCooldown = GetWeaponCooldown();
    }
}

void SuperShieldDrone::SaveState(int file)
{
    // Names SpaceDrone's version directly, bypassing DefenseDrone. LoadState must read in this
    // same order.
    SpaceDrone::SaveState(file);
    FileHelper::writeFloat(file, glowAnimation);
}

void SuperShieldDrone::LoadState(int file)
{
    SpaceDrone::LoadState(file);
    glowAnimation = FileHelper::readFloat(file);
}

void SuperShieldDrone::RenderDrone()
{
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(currentLocation.x, currentLocation.y);
    if (powered || drone_image_off.IsEmpty()) {
        drone_image_on.OnRender(white);
    } else {
        drone_image_off.OnRender(white);
    }
    // Brightest at the activation, half-way through the glow.
    const float g = glowAnimation;
    float alpha = 0.0f;
    if (g > 1.5f) {
        alpha = 1.0f - (g - 1.5f) / 1.5f;
        // Squaring softens both ends: 2.25 and 0.75 seconds left each give 0.5 * 0.5 = 0.25, and
        // 1.5 gives 1.
        alpha *= alpha;
    } else if (g > 0.0f) {
        alpha = g / 1.5f;
        alpha *= alpha;
    }
    drone_image_glow.OnRender(GL_Color(1.0f, 1.0f, 1.0f, alpha));
    if (g > 1.15f && g < 1.55f) drone_image_glow.OnRender(GL_Color(1.0f, 1.0f, 1.0f, std::fabs(g - 1.5f) / 0.35f));
    if (GetStunned()) {
        // Still inside the pushed matrix, so the offset is relative to the drone.
        RenderSparks(Pointf(-16.0f, -16.0f));
    }
    CSurface::GL_PopMatrix();
}

std::string SuperShieldDrone::GetTooltip()
{
    return Globals::Library.GetText("shield_tooltip");
}
