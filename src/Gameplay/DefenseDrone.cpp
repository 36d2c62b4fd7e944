/*
 * Flies a drone round its movement target and turns its gun towards the targets it is offered.
 * OnLoop clears the class of the best offer, moves the drone and runs the cooldown down, raising
 * bFire when it is spent. SetWeaponTarget weighs each offer against the last one accepted, and
 * PickTarget leads the aim and drops the target location again unless the gun is already on it. A
 * targetLocation equal to UnsetPoint therefore means that there is nothing to shoot at.
 */
#include "Gameplay/DefenseDrone.h"

#include "Gameplay/World/Blueprint.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"

#include <cmath>

namespace {

constexpr float DEFENSE_DRONE_DEG_PER_RAD = 180.0f / 3.1415927f;

// The square of space a defence shot may be aimed into; strictly inside.
constexpr float AIM_MIN = -150.0f;
constexpr float AIM_MAX = 450.0f;

bool InsideAimSquare(Pointf p)
{
    return p.x > AIM_MIN && p.x < AIM_MAX && p.y > AIM_MIN && p.y < AIM_MAX;
}

}  // namespace

DefenseDrone::DefenseDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : SpaceDrone(iShipId, selfId, blueprint), currentSpeed(blueprint ? static_cast<float>(blueprint->speed) : 0.0f)
{
    const std::string image = blueprint ? blueprint->droneImage : std::string();
    if (image == "drone_shield") {
        drone_image = CachedImage("ship/drones/drone_shield_charged.png", CachedImage::CENTERED);
        // The shield drone has a single picture; its gun images stay empty, and RenderDrone then
        // skips the gun.
        return;
    }
    const std::string base = "ship/drones/" + image;
    drone_image = CachedImage(base + "_base.png", CachedImage::CENTERED);
    engine_image = CachedImage("ship/drones/drone_engine.png", CachedImage::CENTERED);
    gun_image_off = CachedImage(base + "_gun.png", CachedImage::CENTERED);
    gun_image_on = CachedImage(base + "_gun_on.png", CachedImage::CENTERED);
    gun_image_charging = CachedImage(base + "_gun_charged.png", CachedImage::CENTERED);
}

bool DefenseDrone::AcceptsType(int targetType, int objectType)
{
    switch (objectType) {
    case Targetable::TYPE_MISSILE: return targetType == 1 || targetType == 4;
    // Asteroids are for the anti-missile and general kinds only.
    case Targetable::TYPE_ASTEROID: return targetType == 1 || targetType == 4;
    case Targetable::TYPE_MISSILE_DRONE:
        return targetType == objectType || targetType == 1 || targetType == 3 || targetType == 4;
    default: return targetType == objectType;
    }
}

void DefenseDrone::PickDestination()
{
    if (movementTarget == nullptr) return;
    // The angle is advanced after use, so each call sets the point for the present angle and
    // leaves the next one a degree further on. SetDeployed relies on this when it calls twice.
    SetDestination(current_angle, 1.0f);
    current_angle += 1.0f;
}

void DefenseDrone::SetMovementTarget(Targetable *target)
{
    if (target != nullptr && movementTarget == nullptr) SpaceDrone::SetMovementTarget(target);
}

bool DefenseDrone::ValidTargetObject(Targetable *target)
{
    if (target == nullptr || blueprint == nullptr) return false;
    // An unpowered drone accepts nothing, and objects of its own ship or in another space are
    // refused.
    return AcceptsType(blueprint->targetType, target->GetType()) && powered && target->GetOwnerId() != iShipId &&
           target->ValidTarget() && target->GetSpaceId() == currentSpace;
}

void DefenseDrone::SetWeaponTarget(Targetable *target)
{
    if (!ValidTargetObject(target)) return;
    // Anti-drone drones keep firing at the same drone; the others move on.
    if (target->GetSelfId() == shotAtTargetId && blueprint->targetType != Targetable::TYPE_DRONE) return;
    const int offered = target->GetType();
    if (currentTargetType == Targetable::TYPE_MISSILE && offered != Targetable::TYPE_MISSILE) return;
    if (currentTargetType == Targetable::TYPE_ASTEROID && offered != Targetable::TYPE_MISSILE &&
        offered != Targetable::TYPE_ASTEROID) {
        return;
    }
    if (target->GetSelfId() != currentTargetId) {
        // On a change of target the angle is brought back by one turn, so that it does not wind
        // up: 270 becomes -90 and -200 becomes 160.
        if (aimingAngle > 180.0f) {
            aimingAngle -= 360.0f;
        } else if (aimingAngle < -180.0f) {
            aimingAngle += 360.0f;
        }
    }
    // Only position, speed, id and class are copied. No pointer to the target is kept, so it may
    // vanish before the shot without leaving a dangling one here.
    weaponTarget = nullptr;
    targetLocation = target->GetWorldCenterPoint();
    targetSpeed = target->GetSpeed();
    currentTargetId = target->GetSelfId();
    currentTargetType = offered;
}

bool DefenseDrone::HasTarget()
{
    // A match in either coordinate alone already counts as unset.
    return !bDisrupted && targetLocation.x != SpaceDrone::UnsetPoint().x &&
           targetLocation.y != SpaceDrone::UnsetPoint().y;
}

void DefenseDrone::PickTarget()
{
    if (bDisrupted && powered) {
        // Scrambled: the gun wanders and never settles on anything.
        if (desiredAimingAngle == aimingAngle || desiredAimingAngle < 0.0f) {
            desiredAimingAngle = static_cast<float>(Globals::RNG.Get() % 360);
        }
        UpdateAimingAngle(currentLocation, -1.0f, desiredAimingAngle);
        return;
    }
    if (!HasTarget()) return;
    float shotSpeed = weaponBlueprint ? static_cast<float>(weaponBlueprint->speed) : 0.0f;
    // Without a weapon blueprint, or with a speed of zero, the lead is worked out for a speed of
    // 60.
    if (shotSpeed <= 0.0f) shotSpeed = 60.0f;
    const float s = CFPS::FPSControl.GetSpeedFactor();
    // Scaling the shot speed by the frame factor makes t a number of frames. With a target speed
    // of (2, 0) and t = 10 the aim moves 20 to the right; a t of zero or less leaves it on the
    // target.
    const float t = Globals::AimAhead(targetLocation - currentLocation, targetSpeed, shotSpeed * s);
    if (t > 0.0f) targetLocation = targetLocation + targetSpeed * t;
    desiredAimingAngle = UpdateAimingAngle(currentLocation, -1.0f, -1.0f);
    // The angles are compared exactly, so a gun still turning does not count as aimed. Recording
    // the id here is what makes SetWeaponTarget pass over this target next time, unless the drone
    // hunts drones.
    if (InsideAimSquare(targetLocation) && aimingAngle == desiredAimingAngle) {
        shotAtTargetId = currentTargetId;
    } else {
        // No shot leaves before the gun is on a reachable point.
        targetLocation = UnsetPoint();
    }
}

void DefenseDrone::OnLoop()
{
    const float step = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    Drone::OnLoop();
    if (ionStun > 0.0f) ionStun -= step;
    currentTargetType = Targetable::TYPE_OTHER;
    pause = 0.0f;
    if (message) {
        message->OnLoop();
        if (!message->tracker.Running()) message.reset();
    }
    if (BlowingUp()) {
        UpdateExplosion();
        return;
    }
    // poweredLastFrame and deployedLastFrame hold the previous frame's state, so that a return of
    // power can be told from steady running. They are brought up to date before the early returns.
    if (poweredLastFrame) {
        poweredLastFrame = powered;
        deployedLastFrame = deployed;
        if (!powered) {
            UpdatePoweredDown();
            return;
        }
    } else {
        if (!powered) {
            deployedLastFrame = deployed;
            UpdatePoweredDown();
            return;
        }
        // A drone that was already out when power returned must charge in full. One launched since
        // the last frame keeps the cooldown that SetDeployed gave it.
        if (deployedLastFrame) weaponCooldown = GetWeaponCooldown();
        poweredLastFrame = true;
        deployedLastFrame = deployed;
    }
    // Neither the position nor the cooldown advances below while the drone is stunned.
    if (GetStunned()) {
        UpdatePoweredDown();
        return;
    }
    UpdateLocation();
    weaponCooldown -= step;
    const Pointf before = currentLocation;
    currentLocation = Globals::GetNextPoint(currentLocation, currentSpeed * CFPS::FPSControl.GetSpeedFactor(),
                                            destinationLocation);
    speedVector = currentLocation - before;
    if (weaponCooldown < 0.0f) {
        // Held until the gun is on a target; making the shot resets it.
        bFire = true;
        weaponCooldown = -1.0f;
    }
}

void DefenseDrone::SetDeployed(bool on)
{
    if (!on) {
        weaponCooldown = GetWeaponCooldown();
    } else if (!GetDeployed()) {
        PickDestination();
        // The first call gives the starting point on the orbit and the second the point to fly to.
        // With one call the drone would start at its destination.
        currentLocation = destinationLocation;
        PickDestination();
        // Drone::type is the drone's kind; the qualifier keeps it apart from Targetable's own
        // type.
        weaponCooldown = Drone::type == DRONE_SHIELD ? GetWeaponCooldown() : 1.0f;
    }
    // The base is called last because the test above needs the old deployed state.
    SpaceDrone::SetDeployed(on);
}

void DefenseDrone::SetPowered(bool on)
{
    // OnLoop has not yet updated poweredLastFrame when power comes back, so a false value here
    // marks the moment of return.
    if (!poweredLastFrame && on && GetDeployed() && movementTarget != nullptr) {
        // Back on the orbit at the ellipse angle of the drone's direction
        // from the centre.
        const Globals::Ellipse shape = movementTarget->GetShieldShape();
        const Pointf v = (currentLocation - Pointf(shape.center)).Normalize();
        float theta = std::acos(v.x) * DEFENSE_DRONE_DEG_PER_RAD;
        if (v.y < 0.0f) theta = -theta;
        // An angle seen from the centre is not the ellipse's own parameter unless a equals b. With
        // a = 200, b = 100 and theta = 45, tan gives 1, the ratio makes it 2, and the result is
        // about 63.4. atan covers only the right half, so the left half adds 180 below.
        float angle = std::atan(std::tan(theta / DEFENSE_DRONE_DEG_PER_RAD) * shape.a / shape.b) * DEFENSE_DRONE_DEG_PER_RAD;
        if (v.x < 0.0f) angle += 180.0f;
        current_angle = angle;
        SetDestination(current_angle, 1.0f);
    }
    powered = on;
}

void DefenseDrone::RenderDrone()
{
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(currentLocation.x, currentLocation.y);
    drone_image.OnRender(white);
    if (powered && !GetStunned()) {
        const Pointf dir = speedVector.Normalize();
        int heading = static_cast<int>(std::acos(dir.x) * DEFENSE_DRONE_DEG_PER_RAD);
        if (dir.y < 0.0f) heading = -heading;
        CSurface::GL_PushMatrix();
        CSurface::GL_Rotate(static_cast<float>(heading) + 90.0f);
        engine_image.OnRender(white);
        CSurface::GL_PopMatrix();
    }
    CachedImage &gun = powered ? gun_image_on : gun_image_off;
    if (!gun.IsEmpty()) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Rotate(aimingAngle + 90.0f);
        gun.OnRender(white);
        if (powered) {
            const float full = GetWeaponCooldown();
            // The charge picture fades in as the cooldown falls: with a full time of 10 and 4 left
            // its opacity is 0.6.
            gun_image_charging.OnRender(GL_Color(1.0f, 1.0f, 1.0f, (full - weaponCooldown) / full));
        }
        CSurface::GL_PopMatrix();
    }
    if (GetStunned()) {
        RenderSparks(Pointf(-16.0f, -16.0f));
    }
    CSurface::GL_PopMatrix();
}

std::string DefenseDrone::GetTooltip()
{
    const int target = blueprint ? blueprint->targetType : 1;
    // Target type 4 on ship 0 gives "defense_2_friendly"; a missing blueprint counts as type 1.
    std::string id = target == 3 ? "anti_combat_" : target == 4 ? "defense_2_" : "defense_";
    id += iShipId == 0 ? "friendly" : "enemy";
    return Globals::Library.GetText(id);
}
