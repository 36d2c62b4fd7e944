/*
 * Carries the common behaviour of drones in space: placing, aiming, firing, taking hits, drawing
 * and saving. SetMovementTarget puts the drone at a first destination, and UpdateLocation picks
 * another on arrival. GetNextProjectile turns a raised bFire and the aim in targetLocation into a
 * shot, then clears both and restarts the cooldown. The unset point in targetLocation means that
 * there is no aim. A hit either sets the ionStun timer or starts the explosion, and the drone
 * counts as destroyed only when UpdateExplosion sees that animation end.
 */
#include "Gameplay/SpaceDrone.h"

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/BombProjectile.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/SoundControl.h"

#include <cmath>
#include <limits>

namespace {

float SpeedFactor()
{
    return CFPS::FPSControl.GetSpeedFactor();
}

// The saved form of a coordinate of the unset point overflows and reads back
// as about -2147483.6; anything that low is no real position.
constexpr float kUnsetReadBack = -2147483.0f;

// Puts back the exact value that IsUnset compares with. A stored -2147483.6 becomes the lowest
// float again, while an ordinary -50 passes through.
float RestoreCoordinate(float v)
{
    return v <= kUnsetReadBack ? std::numeric_limits<float>::lowest() : v;
}

Pointf LoadPoint(int file)
{
    const float x = FileHelper::readFloat(file);
    const float y = FileHelper::readFloat(file);
    return Pointf(RestoreCoordinate(x), RestoreCoordinate(y));
}

void SavePoint(int file, Pointf p)
{
    FileHelper::writeFloat(file, p.x);
    FileHelper::writeFloat(file, p.y);
}

// Degrees of the direction of a normalised vector, negative below the axis.
float DirectionDegrees(Pointf unit)
{
    // acos alone yields 0 to 180, so the sign of y has to pick the half: (0, -1) gives 90 and then
    // -90. The vector must have length 1 for the result to be its direction.
    float angle = std::acos(unit.x) * 180.0f / 3.1415927f;
    if (unit.y < 0.0f) angle = -angle;
    return angle;
}

void MaskSparks(Animation &sparks)
{
    sparks.MaskX(0, 32);
    sparks.MaskY(0, 32);
}

}  // namespace

Pointf SpaceDrone::UnsetPoint()
{
    return Pointf(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
}

bool SpaceDrone::IsUnset(Pointf p)
{
    // Exact comparison works here because the value is assigned, not computed, and loading
    // restores it exactly.
    return p.x == std::numeric_limits<float>::lowest() && p.y == std::numeric_limits<float>::lowest();
}

SpaceDrone::SpaceDrone(int iShipId, int selfId, const DroneBlueprint *blueprint)
    : Drone(iShipId, selfId, blueprint), Targetable(Targetable::TYPE_DRONE), currentSpace(iShipId),
      // Member order matters for the random source: the explosion's draw
      // comes before the orbit angle's.
      explosion(AnimationControl::Animations.GetAnimation("explosion_random")),
      weaponCooldown(blueprint ? blueprint->cooldown : 0.0f),
      current_angle(static_cast<float>(Globals::RNG.Get() % 360)),
      weaponBlueprint(BlueprintManager::Blueprints.GetWeaponBlueprint(blueprint ? blueprint->weaponBlueprint
                                                                                 : std::string())),
      hackSparks(AnimationControl::Animations.GetAnimation("stun_spark_big"))
{
    hostile = true;
    targeted = false;
    // Prepared once and already looping; GetNextProjectile hands it to each shot as its flight
    // animation.
    weapon_animation = AnimationControl::Animations.GetAnimation(weaponBlueprint->effects.image);
    weapon_animation.SetLoop(true, 0.0f);
    weapon_animation.Start(true);
    MaskSparks(hackSparks);
}

SpaceDrone::~SpaceDrone() = default;

bool SpaceDrone::GetStunned()
{
    return ionStun > 0.0f || iHackLevel > 1;
}

void SpaceDrone::OnLoop()
{
    Drone::OnLoop();
    // The timer loses a sixteenth of the speed factor per call, so a stun of 5 lasts until the
    // factors add up to 80. It may end slightly below zero, which GetStunned treats as over.
    if (ionStun > 0.0f) ionStun -= SpeedFactor() * 0.0625f;
}

// Ion stun is cleared by a launch and by a recall, but kept when a drone already out is deployed
// again. The old state is read first, since only a real launch may pick a new starting position.
void SpaceDrone::SetDeployed(bool on)
{
    const bool wasDeployed = GetDeployed();
    if (!wasDeployed || !on) ionStun = 0.0f;
    if (!wasDeployed && on) RandomizeStartingPosition();
    deployed = on;
}

bool SpaceDrone::ValidTarget()
{
    return GetPowered() && GetDeployed() && !Destroyed() && !GetStunned();
}

float SpaceDrone::GetWeaponCooldown()
{
    return blueprint ? blueprint->cooldown : 0.0f;
}

Globals::Ellipse SpaceDrone::GetShieldShape()
{
    Globals::Ellipse shape;
    shape.center = Point(-1, -1);
    shape.a = 0.0f;
    shape.b = 0.0f;
    return shape;
}

// This is the movement since UpdateLocation last stored lastLocation, not a rate per second.
Pointf SpaceDrone::GetSpeed()
{
    if (GetPowered() && GetDeployed()) return currentLocation - lastLocation;
    return Pointf(0.0f, 0.0f);
}

// Places the destination on the target's shield ellipse, scaled by distance; movementTarget must
// be set. With radii 100 and 50, an angle of 90 and a distance of 1.5, it lies 75 from the centre
// along y.
void SpaceDrone::SetDestination(float angle, float distance)
{
    const Globals::Ellipse shape = movementTarget->GetShieldShape();
    const float rad = angle * 3.1415927f / 180.0f;
    destinationLocation = Pointf(static_cast<float>(shape.center.x) + std::cos(rad) * shape.a * distance,
                                 static_cast<float>(shape.center.y) + std::sin(rad) * shape.b * distance);
}

void SpaceDrone::SetMovementTarget(Targetable *target)
{
    if (!target) {
        movementTarget = nullptr;
        return;
    }
    destinationSpace = currentSpace = target->GetSpaceId();
    movementTarget = target;
    // Called twice on purpose: the first destination becomes the drone's position, the second is
    // where it flies next. Without the second, UpdateLocation would find the drone already arrived
    // and pause it.
    PickDestination();
    currentLocation = destinationLocation;
    PickDestination();
}

// Stores the old position before anything else, as GetSpeed measures from it. Arrival is an exact
// match, so the code that moves the drone has to set it onto the destination itself. hackAngle
// follows the aim here, so a stunned drone starts its spin from where it was pointing.
void SpaceDrone::UpdateLocation()
{
    lastLocation = currentLocation;
    if (currentLocation == destinationLocation && movementTarget) {
        PickDestination();
        pause = 0.5f;
    }
    hackAngle = aimingAngle;
}

// Turns the drone towards targetLocation, or to forceDesired if that is positive, and returns the
// wanted angle. A percentage of zero or more blends from lastAimingAngle; a negative one turns at
// a fixed speed instead. With no aim and a negative forceDesired the angle stays as it is.
float SpaceDrone::UpdateAimingAngle(Pointf location, float percentage, float forceDesired)
{
    if (IsUnset(targetLocation) && forceDesired < 0.0f) return aimingAngle;

    float desired = forceDesired;
    if (forceDesired <= 0.0f) desired = DirectionDegrees((targetLocation - location).Normalize());
    desiredAimingAngle = desired;

    if (percentage >= 0.0f) {
        // Shifts the wanted angle by a full turn so that the blend does not go the long way round.
        // From 170 to -170 the gap is 340, so the goal becomes 190 and the drone turns 20 degrees.
        if (std::fabs(aimingAngle - desired) > 180.0f) {
            desired += desired < 0.0f ? 360.0f : -360.0f;
            desiredAimingAngle = desired;
        }
        aimingAngle = lastAimingAngle + (desired - lastAimingAngle) * percentage;
        return desired;
    }

    // This branch keeps angles between 0 and 360, so -90 becomes 270 before the comparison.
    if (desired < 0.0f) {
        desired += 360.0f;
        desiredAimingAngle = desired;
    }
    const float above = aimingAngle - desired;
    // Picks the shorter way round. At 10 with 350 wanted, the difference is -340, so the drone
    // turns down through 0 instead of up through 340 degrees.
    const float direction = ((above > 0.0f && above < 180.0f) || (above < 0.0f && -above > 180.0f)) ? -1.0f : 1.0f;
    aimingAngle += 30.0f * SpeedFactor() * direction;
    if (aimingAngle > 360.0f) {
        aimingAngle -= 360.0f;
    } else if (aimingAngle < 0.0f) {
        aimingAngle += 360.0f;
    }
    const float past = aimingAngle - desired;
    // Stops at the wanted angle if the step went past it: from 95 towards 100, a step of 30
    // reaches 125 and is set back to 100. The limit of 180 tells a real overshoot from a gap that
    // only looks reversed because of the wrap at 360.
    if ((direction > 0.0f && past > 0.0f && past < 180.0f) || (direction < 0.0f && past < 0.0f && -past < 180.0f)) {
        aimingAngle = desired;
    }
    return desired;
}

// Animates a drone that is not flying under its own control. When stunned it spins hackAngle,
// which OnRender copies into the aim, and shows sparks while it has power. A deployed drone also
// drifts on with speedVector until that dies away.
void SpaceDrone::UpdatePoweredDown()
{
    const float s = SpeedFactor();
    if (GetStunned()) {
        hackAngle += 30.0f * s;
        if (hackAngle > 360.0f) hackAngle = 0.0f;
        if (GetPowered()) {
            if (!hackSparks.Running()) hackSparks.Start(true);
            hackSparks.Update();
        } else {
            hackSparks.Stop();
            hackSparks.Update();
        }
        // Each finished run of sparks starts again with the mask reapplied and a random mirroring,
        // so repeats do not all look the same.
        if (hackSparks.Running() && hackSparks.Done()) {
            MaskSparks(hackSparks);
            hackSparks.SetMirror((Globals::RNG.Get() & 1) != 0);
            hackSparks.Start(true);
        }
    } else {
        hackSparks.Stop();
    }

    if (GetDeployed()) {
        if (pause > 0.0f) {
            speedVector = Pointf(0.0f, 0.0f);
            return;
        }
        currentLocation += speedVector;
        // The drift loses a tenth of its speed per unit of speed factor, and the next line ends
        // it, as shrinking alone would never reach zero.
        speedVector -= speedVector * 0.1f * s;
        if (speedVector.Magnitude() < s) speedVector = Pointf(0.0f, 0.0f);
        if (movementTarget) {
            const Globals::Ellipse shape = movementTarget->GetShieldShape();
            // Ends the drift once the drone is more than 400 from the centre of its target's
            // shield, so it cannot float away without limit.
            if (currentLocation.Distance(Pointf(shape.center)) > 400.0f) speedVector = Pointf(0.0f, 0.0f);
        }
    } else if (pause > 0.0f) {
        speedVector = Pointf(0.0f, 0.0f);
    }
}

// Tests a shot's end point against the drone and applies the hit. A default response means that
// the shot goes on, whether it missed or was dodged.
CollisionResponse SpaceDrone::CollisionMoving(Pointf, Pointf finish, Damage damage, bool)
{
    CollisionResponse response;
    if (Destroyed() || !GetDeployed() || BlowingUp()) return response;
    if (finish.RelativeDistance(currentLocation) >= 100.0f) return response;

    const int dodge = blueprint ? blueprint->dodge : 0;
    // dodge counts in tenths: with 3, the draws 0, 1 and 2 evade. The draw stands before the power
    // check, so it takes a random number even for an unpowered drone, which then cannot dodge.
    if (Globals::RNG.Get() % 10 < dodge && GetPowered()) {
        message = std::make_unique<DamageMessage>(1.0f, 0, currentLocation, false);
        return response;
    }
    response.collision_type = CollisionResponse::COLLISION_SOLID;
    // Ion damage comes first: a hit with both kinds only stuns, and 2 points set the timer to 10.
    // An unpowered drone stops the ion shot without being stunned.
    if (damage.iIonDamage > 0) {
        if (GetPowered()) ionStun = 5.0f * static_cast<float>(damage.iIonDamage);
    } else if (damage.iDamage > 0) {
        BlowUp(false);
    }
    return response;
}

// Only starts the animation; the drone is not yet destroyed. The guard keeps a second hit from
// restarting an explosion under way.
void SpaceDrone::BlowUp(bool silent)
{
    if (explosion.Running() || !GetDeployed()) return;
    explosion.Start(true);
    if (!silent) SoundControl::Sounds.PlaySoundMix("smallExplosion", -1.0f, false);
}

// Returns true just once, on the call that finds the animation finished. Stopping it makes later
// calls leave at the first test.
bool SpaceDrone::UpdateExplosion()
{
    if (!explosion.Running()) return false;
    explosion.Update();
    if (!explosion.Done()) return false;
    explosion.Stop();
    SetDestroyed(true, true);
    return true;
}

void SpaceDrone::Ionize(int amount)
{
    if (GetPowered()) ionStun = static_cast<float>(amount);
}

bool SpaceDrone::ContainsPoint(int x, int y)
{
    if (!GetDeployed() || Destroyed()) return false;
    return Pointf(static_cast<float>(x), static_cast<float>(y)).RelativeDistance(currentLocation) < 225.0f;
}

// Returns a newly allocated shot for the caller to take over, or null when there is nothing to
// fire. PickTarget runs first, so the tests below see this call's target.
Projectile *SpaceDrone::GetNextProjectile()
{
    PickTarget();
    if (!HasTarget() || !GetPowered() || iHackLevel > 1 || !bFire) return nullptr;

    if (weaponTarget && (weaponTarget->IsCloaked() || weaponTarget->GetIsDying() || weaponTarget->GetIsJumping())) {
        // A target that is out of reach costs the drone its readied shot: the cooldown starts over
        // and a new aim is needed.
        weaponCooldown = GetWeaponCooldown();
        bFire = false;
        targetLocation = UnsetPoint();
        return nullptr;
    }

    const Pointf start(std::trunc(currentLocation.x), std::trunc(currentLocation.y));
    Projectile *shot = nullptr;
    switch (weaponBlueprint->type) {
    case 0:
    case 4: {
        LaserBlast *laser = new LaserBlast(start, currentSpace, currentSpace, targetLocation);
        laser->OnInit();
        shot = laser;
        break;
    }
    case 1:
        shot = new Missile(start, currentSpace, currentSpace, targetLocation, aimingAngle);
        break;
    case 3:
        shot = new BombProjectile(start, currentSpace, currentSpace, targetLocation);
        break;
    case 2: {
        // The beam draws its end point from the target, so it cannot do without one. bFire stays
        // set, and the shot is tried again on a later call.
        if (!weaponTarget) return nullptr;
        additionalPause = 0.5f;
        if (lifespan != UNLIMITED_LIFESPAN) lifespan += 1;
        beamCurrentTarget = beamFinalTarget = targetLocation;
        // A target with a single point would never give a second one.
        for (int draw = 0; draw < BEAM_END_DRAWS && beamFinalTarget == beamCurrentTarget; ++draw) {
            beamFinalTarget = weaponTarget->GetRandomTargettingPoint(false);
        }
        shot = new BeamWeapon(start, currentSpace, currentSpace, beamCurrentTarget, beamFinalTarget,
                              weaponBlueprint->length, weaponTarget, aimingAngle);
        break;
    }
    default:
        return nullptr;
    }

    shot->Initialize(weaponBlueprint);
    shot->ownerId = iShipId;
    shot->flight_animation = weapon_animation;
    SoundControl::Sounds.PlaySoundMix(EffectsBlueprint::RandomSoundChoice(weaponBlueprint->effects.launchSounds),
                                      -1.0f, false);

    weaponCooldown = GetWeaponCooldown();
    bFire = false;
    targetLocation = UnsetPoint();
    // Read after Initialize has set up the shot from the weapon blueprint.
    beamSpeed = shot->speed_magnitude;
    return shot;
}

void SpaceDrone::OnRender(int space)
{
    if (space != currentSpace || !GetDeployed() || Destroyed()) return;
    // Writes the spin into the real aim, so after the stun the drone turns back from the angle it
    // was last drawn at.
    if (GetStunned()) aimingAngle = hackAngle;
    if (explosion.Running()) {
        // Half the scaled frame, cut to whole pixels, to centre the explosion on the drone: a
        // frame 64 wide at scale 1 starts 32 to the left.
        const int w = static_cast<int>(static_cast<float>(explosion.GetFrameWidth()) * explosion.fScale) / 2;
        const int h = static_cast<int>(static_cast<float>(explosion.GetFrameHeight()) * explosion.fScale) / 2;
        explosion.position = Pointf(currentLocation.x - static_cast<float>(w), currentLocation.y - static_cast<float>(h));
        explosion.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    } else {
        RenderDrone();
    }
    if (message) message->OnRender();
}

void SpaceDrone::RenderSparks(Pointf position)
{
    hackSparks.position = position;
    hackSparks.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

// Writes bare values without names or tags, so the order is the format. Any change here needs the
// same change in LoadState, with the base class first and the explosion last.
void SpaceDrone::SaveState(int file)
{
    Drone::SaveState(file);
    FileHelper::writeInt(file, currentSpace);
    FileHelper::writeInt(file, destinationSpace);
    SavePoint(file, currentLocation);
    SavePoint(file, lastLocation);
    SavePoint(file, destinationLocation);
    SavePoint(file, pointTarget);
    SavePoint(file, targetLocation);
    SavePoint(file, targetSpeed);
    for (float v : {pause, additionalPause, weaponCooldown, current_angle, aimingAngle, lastAimingAngle}) {
        FileHelper::writeFloat(file, v);
    }
    FileHelper::writeInt(file, lifespan);
    FileHelper::writeInt(file, bDisrupted ? 1 : 0);
    FileHelper::writeInt(file, poweredLastFrame ? 1 : 0);
    FileHelper::writeFloat(file, ionStun);
    FileHelper::writeFloat(file, desiredAimingAngle);
    FileHelper::writeInt(file, deployedLastFrame ? 1 : 0);
    FileHelper::writeFloat(file, speedVector.x);
    FileHelper::writeFloat(file, speedVector.y);
    explosion.SaveState(file);
}

// Reads in exactly the order of SaveState. SetMovementTarget with a target also moves the drone,
// so calling it after this replaces the positions loaded here.
void SpaceDrone::LoadState(int file)
{
    Drone::LoadState(file);
    currentSpace = FileHelper::readInteger(file);
    destinationSpace = FileHelper::readInteger(file);
    currentLocation = LoadPoint(file);
    lastLocation = LoadPoint(file);
    destinationLocation = LoadPoint(file);
    pointTarget = LoadPoint(file);
    targetLocation = LoadPoint(file);
    targetSpeed = LoadPoint(file);
    for (float *v : {&pause, &additionalPause, &weaponCooldown, &current_angle, &aimingAngle, &lastAimingAngle}) {
        *v = FileHelper::readFloat(file);
    }
    lifespan = FileHelper::readInteger(file);
    bDisrupted = FileHelper::readInteger(file) != 0;
    poweredLastFrame = FileHelper::readInteger(file) != 0;
    ionStun = FileHelper::readFloat(file);
    desiredAimingAngle = FileHelper::readFloat(file);
    deployedLastFrame = FileHelper::readInteger(file) != 0;
    speedVector.x = FileHelper::readFloat(file);
    speedVector.y = FileHelper::readFloat(file);
    explosion.LoadState(file);
}
