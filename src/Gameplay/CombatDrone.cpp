/*
 * Flies the drone in straight legs between points around its movement target and fires when a halt
 * has run out. PickDestination sets up a leg and PickTarget an aim point; OnLoop then moves, waits
 * out additionalPause while a beam sweeps, or counts down pause and raises bFire. The pause value
 * carries this state: above zero is a halt, exactly zero is the moment to fire, and -1 means no
 * halt is pending. Loss of power, stun or destruction cancels both halt and shot.
 */
#include "Gameplay/CombatDrone.h"

#include "Gameplay/World/Blueprint.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <algorithm>
#include <cmath>

namespace {

const GL_Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::string DroneImage(const DroneBlueprint *blueprint, const char *suffix)
{
    return "ship/drones/" + (blueprint ? blueprint->droneImage : std::string()) + suffix;
}

}  // namespace

CombatDrone::CombatDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : SpaceDrone(iShipId, selfId, blueprint),
      drone_image_off(DroneImage(blueprint, "_base.png"), CachedImage::CENTERED),
      drone_image_charging(DroneImage(blueprint, "_on.png"), CachedImage::CENTERED),
      drone_image_on(DroneImage(blueprint, "_charged.png"), CachedImage::CENTERED),
      engine_image("ship/drones/drone_engine.png", CachedImage::CENTERED)
{
}

bool CombatDrone::HasTarget()
{
    return weaponTarget != nullptr && weaponTarget->GetHostile();
}

bool CombatDrone::ValidTargetObject(Targetable *target)
{
    // A held target that is still hostile blocks a new one; once it stops being hostile, another
    // ship may replace it.
    return target != nullptr && !HasTarget() && target->GetType() == Targetable::TYPE_SHIP;
}

void CombatDrone::SetWeaponTarget(Targetable *target)
{
    if (!target) {
        weaponTarget = nullptr;
    } else if (ValidTargetObject(target)) {
        weaponTarget = target;
        // PickTarget does nothing while an aim point is set, so clearing it here lets it choose
        // one on the new ship.
        targetLocation = UnsetPoint();
    }
}

void CombatDrone::PickDestination()
{
    // The difference is deliberately not wrapped: 350 then 10 is a new leg.
    int angle = Globals::RNG.Get() % 360;
    while (std::fabs(static_cast<float>(angle) - current_angle) < 90.0f) angle = Globals::RNG.Get() % 360;
    current_angle = static_cast<float>(angle);
    // The old destination must be saved before SetDestination replaces it, as the leg's start and
    // its heading come from it.
    lastDestination = destinationLocation;
    SetDestination(current_angle, 1.15f);
    oldHeading = heading;
    const Pointf unit = (destinationLocation - lastDestination).Normalize();
    // acos yields 0 to 180 degrees, so the sign has to come from y: a leg along (0, -1) gives 90
    // and becomes -90.
    heading = std::acos(unit.x) * 180.0f / 3.1415927f;
    if (unit.y < 0.0f) heading = -heading;
}

void CombatDrone::PickTarget()
{
    if (!HasTarget() || !IsUnset(targetLocation)) return;
    if (aimingAngle > 180.0f) {
        aimingAngle -= 360.0f;
    } else if (aimingAngle < -180.0f) {
        aimingAngle += 360.0f;
    }
    lastAimingAngle = aimingAngle;
    targetLocation = weaponTarget->GetRandomTargettingPoint(false);
}

void CombatDrone::OnLoop()
{
    const float s = CFPS::FPSControl.GetSpeedFactor();
    SpaceDrone::OnLoop();

    if (message) {
        message->OnLoop();
        if (!message->tracker.Running()) message.reset();
    }

    if (explosion.Running()) {
        explosion.Update();
        // While the explosion plays, nothing below runs; its end marks the drone destroyed with a
        // rebuild required, unlike a spent lifespan.
        if (!explosion.Done()) return;
        explosion.Stop();
        SetDestroyed(true, true);
    }

    if (lifespan <= 0) SetDestroyed(true, false);
    if (!movementTarget) return;

    if (!GetPowered() || Destroyed() || GetStunned()) {
        UpdatePoweredDown();
        pause = -1.0f;
        bFire = false;
        return;
    }

    const Pointf before = currentLocation;
    UpdateLocation();

    if (pause <= 0.0f && additionalPause <= 0.0f) {
        const Globals::Ellipse shape = movementTarget->GetShieldShape();
        // Speed grows with the target's shield size: a larger axis value of 175 gives half the
        // blueprint speed, 350 the full one.
        const float scale = static_cast<float>(static_cast<int>(std::max(shape.a, shape.b))) / 350.0f;
        const float speed = static_cast<float>(blueprint ? blueprint->speed : 0) * scale;
        currentLocation = Globals::GetNextPoint(currentLocation, speed * s, destinationLocation);
        speedVector = currentLocation - before;
        progressToDestination =
            currentLocation.Distance(lastDestination) / lastDestination.Distance(destinationLocation);
        UpdateAimingAngle(destinationLocation, progressToDestination, -1.0f);
    } else if (additionalPause > 0.0f) {
        additionalPause -= s * 0.0625f;
        if (additionalPause < 0.0f && lifespan != UNLIMITED_LIFESPAN) lifespan -= 1;
        speedVector = Pointf(0.0f, 0.0f);
        if (beamCurrentTarget != beamFinalTarget) {
            beamCurrentTarget = Globals::GetNextPoint(beamCurrentTarget, beamSpeed * s, beamFinalTarget);
            const Pointf aim = targetLocation;
            // targetLocation is lent to the beam's moving end while the angle is computed, then
            // put back so the chosen aim point survives the sweep.
            targetLocation = beamCurrentTarget;
            UpdateAimingAngle(currentLocation, 1.0f, -1.0f);
            targetLocation = aim;
        }
    } else {
        pause -= s * 0.0625f;
        if (pause <= 0.0f) {
            // Clamping to exactly zero is what lets the equality test below succeed.
            pause = 0.0f;
        } else {
            // Coasts on the last flown step, fading with the pause: at 0.75 the drone drifts half
            // that step.
            currentLocation += speedVector * (pause / 1.5f);
        }
    }

    if (pause == 0.0f) {
        bFire = true;
        pause = -1.0f;
        if (lifespan != UNLIMITED_LIFESPAN) lifespan -= 1;
    }
}

void CombatDrone::RenderDrone()
{
    if (!HasTarget()) return;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(currentLocation.x, currentLocation.y);
    CSurface::GL_PushMatrix();
    CSurface::GL_Rotate(aimingAngle + 90.0f);
    if (!GetPowered()) {
        drone_image_off.OnRender(kWhite);
    } else if (pause > 0.0f) {
        drone_image_on.OnRender(kWhite);
    } else {
        drone_image_charging.OnRender(kWhite);
    }
    if (GetStunned()) RenderSparks(Pointf(-16.0f, -16.0f));
    // Drops the aiming rotation but keeps the translation, so the flame can turn with the flight
    // direction instead of the aim.
    CSurface::GL_PopMatrix();

    if (GetPowered() && !GetStunned()) {
        // Braking after a leg, or accelerating into the next one.
        float angle = 0.0f;
        bool flame = true;
        if (pause > 0.2f) {
            // oldHeading holds the leg before the current one. For equal headings this flame
            // points opposite to the accelerating one: at heading 0 it is -90 against 90.
            angle = oldHeading - 90.0f;
        } else if (progressToDestination < 0.2f) {
            angle = heading + 90.0f;
        } else {
            flame = false;
        }
        if (flame) {
            CSurface::GL_Rotate(angle);
            engine_image.OnRender(kWhite);
        }
    }
    CSurface::GL_PopMatrix();
}

std::string CombatDrone::GetTooltip()
{
    return Globals::Library.GetText(iShipId == 0 ? "combat_friendly" : "combat_enemy");
}

void CombatDrone::SaveState(int file)
{
    SpaceDrone::SaveState(file);
    for (float v : {lastDestination.x, lastDestination.y, progressToDestination, heading, oldHeading}) {
        FileHelper::writeFloat(file, v);
    }
}

void CombatDrone::LoadState(int file)
{
    SpaceDrone::LoadState(file);
    for (float *v : {&lastDestination.x, &lastDestination.y, &progressToDestination, &heading, &oldHeading}) {
        *v = FileHelper::readFloat(file);
    }
}
