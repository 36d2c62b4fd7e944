/*
 * Turns a combat drone's shots into a limited number of hull repairs. A launch draws the lifespan,
 * OnLoop destroys the drone once that is spent or the power is gone, and GetNextProjectile spends
 * a ready shot on movementTarget. While the drone pauses, RenderDrone draws growing waves beneath
 * the base class's picture.
 */
#include "Gameplay/ShipRepairDrone.h"

#include "Gameplay/Damage.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"

namespace {

int DrawRepairs()
{
    // The remainder is 0 to 2, so the result is 3 to 5.
    return Globals::RNG.Get() % 3 + 3;
}

}  // namespace

ShipRepairDrone::ShipRepairDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : CombatDrone(iShipId, selfId, blueprint), repairBeam("effects/drone_ship_repair_wave.png", 0, 0)
{
    lifespan = DrawRepairs();
}

void ShipRepairDrone::SetDeployed(bool on)
{
    // Must come before the base call, which changes the deployed flag; deploying a drone already
    // out keeps its count.
    if (!GetDeployed() && on) lifespan = DrawRepairs();
    SpaceDrone::SetDeployed(on);
}

void ShipRepairDrone::OnLoop()
{
    CombatDrone::OnLoop();
    // Spent or cut off from power: used up, never rebuilt.
    if (lifespan <= 0) SetDestroyed(true, false);
    if (!GetPowered()) SetDestroyed(true, false);
}

Projectile *ShipRepairDrone::GetNextProjectile()
{
    PickTarget();
    if (bFire && movementTarget) {
        // A friendly hit of -1 hull that cannot be evaded: one point repaired.
        Damage repair;
        repair.iDamage = -1;
        repair.ownerId = -1;
        repair.selfId = -1;
        repair.bFriendlyFire = true;
        movementTarget->DamageTarget(movementTarget->GetRandomTargettingPoint(false), repair);
        bFire = false;
        targetLocation = UnsetPoint();
    }
    return nullptr;
}

void ShipRepairDrone::SetMovementTarget(Targetable *target)
{
    // Later targets are ignored, since the base call would also move the drone.
    if (!movementTarget) SpaceDrone::SetMovementTarget(target);
}

void ShipRepairDrone::SetWeaponTarget(Targetable *target)
{
    if (weaponTarget || !target || target->GetType() != Targetable::TYPE_SHIP) return;
    weaponTarget = target;
    targetLocation = UnsetPoint();
}

void ShipRepairDrone::RenderDrone()
{
    if (pause > 0.0f) {
        if (repairBeams.empty()) repairBeams = {0.75f, 0.25f, 0.0f};
        const float step = CFPS::FPSControl.GetSpeedFactor() * 0.0625f * 0.6f;
        for (size_t i = 0; i < repairBeams.size();) {
            float &v = repairBeams[i];
            v += step;
            if (v > 1.0f) {
                repairBeams.erase(repairBeams.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Copied because push_back below may move the vector's storage and leave v dangling. A
            // new wave starts once the last one passes 0.25.
            const float phase = v;
            if (phase > 0.25f && i + 1 == repairBeams.size()) repairBeams.push_back(0.0f);
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(currentLocation.x, currentLocation.y);
            CSurface::GL_Rotate(aimingAngle + 180.0f);
            CSurface::GL_Translate(-143.0f * phase, -65.0f * phase);
            CSurface::GL_Scale(phase, phase);
            // Fades as it grows: at phase 0.5 the alpha is 0.75.
            repairBeam.OnRender(GL_Color(1.0f, 1.0f, 1.0f, 1.0f - phase * phase));
            CSurface::GL_PopMatrix();
            ++i;
        }
    }
    CombatDrone::RenderDrone();
}

std::string ShipRepairDrone::GetTooltip()
{
    return Globals::Library.GetText("repair_tooltip");
}
