#pragma once

#include "Gameplay/Collideable.h"
#include "Gameplay/Drone.h"
#include "Gameplay/Targetable.h"
#include "Utilities/Animation.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <memory>
#include <string>

class CrewMember;
class Projectile;
class WeaponBlueprint;

// A drone that flies in space between the ships: something to aim at and
// something shots can hit.  It carries what the flying kinds share: its place
// in one of the two spaces, its orbit waypoint, the aiming and firing of its
// weapon, drifting without power, ion stun, hacking sparks, dodging, its
// explosion and its save record.  It owns its animations and damage message;
// it owns neither of its targets nor its blueprints.
class SpaceDrone : public Drone, public Targetable, public Collideable {
public:
    // The largest int: no limit on firings.
    static constexpr int UNLIMITED_LIFESPAN = 2147483647;

    // "No point": both coordinates the lowest finite float.
    static Pointf UnsetPoint();
    static bool IsUnset(Pointf p);

    SpaceDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);
    ~SpaceDrone() override;

    // Operations of the drone base.
    void OnLoop() override;
    void SetDeployed(bool on) override;
    bool RecallOnJump() override { return true; }
    bool CanBeRecovered() override { return true; }
    void SaveState(int file) override;
    void LoadState(int file) override;
    void BlowUp(bool silent) override;
    // Ion stun counts as well as a deep hack.
    bool GetStunned() override;

    // Operations the flying kinds fill in.
    virtual void PickDestination() {}
    virtual void PickTarget() {}
    virtual bool HasTarget() { return false; }
    bool ValidTarget() override;
    virtual float GetWeaponCooldown();
    virtual void RandomizeStartingPosition() {}
    // Drawn beneath its own ship while in its own space.
    virtual bool HideUnderOwner() { return false; }
    // The due shot, or none; the caller owns what it gets.
    virtual Projectile *GetNextProjectile();
    // Places the drone on a first waypoint around the target and heads for
    // the next; none only forgets the target.
    virtual void SetMovementTarget(Targetable *target);
    virtual void SetWeaponTarget(Targetable *target) {}
    virtual bool ValidTargetObject(Targetable *target) { return false; }
    virtual void OnRender(int space);
    virtual void RenderDrone() {}
    virtual std::string GetTooltip() { return std::string(); }
    Pointf GetWorldCenterPoint() override { return currentLocation; }
    virtual void SetCurrentLocation(Pointf location) { currentLocation = location; }
    virtual void MouseMove(int x, int y) {}
    Pointf GetRandomTargettingPoint(bool valuable) override { return currentLocation; }
    Globals::Ellipse GetShieldShape() override;
    int GetSpaceId() override { return currentSpace; }
    Pointf GetSpeed() override;
    int GetOwnerId() override { return iShipId; }
    int GetSelfId() override { return selfId; }
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    bool DamageBeam(Pointf current, Pointf last, Damage damage) override { return false; }
    bool DamageArea(Pointf location, Damage damage, bool forceHit) override { return false; }
    // The crew drone a boarding pod carries; none for every other kind.
    virtual CrewMember *GetBoardingDrone() { return nullptr; }

    // Shared steps of the kinds' updates.
    // The waypoint at `angle` degrees on the movement target's shield
    // ellipse scaled by `distance`.
    void SetDestination(float angle, float distance);
    void UpdateLocation();
    // Percentage 0 or more interpolates from lastAimingAngle; below 0 turns
    // at a fixed rate.  forceDesired above 0 replaces the aim point.
    float UpdateAimingAngle(Pointf location, float percentage, float forceDesired);
    // Spin and sparks while stunned, drift while unpowered.
    void UpdatePoweredDown();
    bool BlowingUp() { return explosion.Running(); }
    // Advances the explosion; true in the frame it finishes.
    bool UpdateExplosion();
    void Ionize(int amount);
    bool ContainsPoint(int x, int y);
    // Firings left before the drone is used up.
    void SetLifespan(int shots) { lifespan = shots; }

    int currentSpace;
    int destinationSpace = -1;
    Pointf currentLocation = UnsetPoint();
    Pointf lastLocation = UnsetPoint();
    Pointf destinationLocation{-1.0f, -1.0f};
    Pointf pointTarget = UnsetPoint();
    Animation explosion;
    Targetable *weaponTarget = nullptr;
    Pointf targetLocation = UnsetPoint();
    Pointf targetSpeed = UnsetPoint();
    Targetable *movementTarget = nullptr;
    Pointf speedVector{0.0f, 0.0f};
    bool poweredLastFrame = false;
    bool deployedLastFrame = false;
    bool bFire = false;
    float pause = -1.0f;
    float additionalPause = 0.0f;
    float weaponCooldown = 0.0f;
    float current_angle = 0.0f;
    float aimingAngle = 0.0f;
    float lastAimingAngle = 0.0f;
    float desiredAimingAngle = -1.0f;
    std::unique_ptr<DamageMessage> message;
    Animation weapon_animation;
    const WeaponBlueprint *weaponBlueprint = nullptr;
    int lifespan = UNLIMITED_LIFESPAN;
    // The ship this drone fights carries the defence scrambler.
    bool bDisrupted = false;
    float hackAngle = 0.0f;
    float ionStun = 0.0f;
    Pointf beamCurrentTarget{0.0f, 0.0f};
    Pointf beamFinalTarget{0.0f, 0.0f};
    float beamSpeed = 0.0f;
    Animation hackSparks;

    // Redraws of a beam sweep's end point before it may equal its start.
    static constexpr int BEAM_END_DRAWS = 32;

protected:
    // The sparks, drawn by the kinds at their own offset.
    void RenderSparks(Pointf position);
};
