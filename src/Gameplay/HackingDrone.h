#pragma once

#include "Gameplay/SpaceDrone.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Point.h"

#include <string>

struct GL_Texture;

// The drone a hacking system launches at the other ship: it leaves its own
// space, enters the target's on a line whose first room is the room of the
// system to hack, and attaches to the hull where it first touches a room.
// The hacking system holds it by value and drives its power, launch and
// target room; the ship lists it among its space drones.
class HackingDrone : public SpaceDrone {
public:
    HackingDrone(int iShipId, int selfId);
    ~HackingDrone() override;

    void OnLoop() override;
    // A launch restarts the flight from the launch point with a fresh id.
    void SetDeployed(bool deploy) override;
    // A hacking drone never starts the rebuild timer.
    void SetDestroyed(bool dead, bool rebuild) override;
    void SetMovementTarget(Targetable *target) override;
    // Picks the approach line in the target's space.
    void PickDestination() override;
    // The first of 50 samples from `from` towards `to` (the end excluded)
    // inside a room of the target ship; (2147483648, 2147483648) when none.
    Pointf CheckAxis(Pointf from, Pointf to);
    bool CanBeDeployed() override;
    bool RecallOnJump() override { return true; }
    bool CanBeRecovered() override { return false; }
    bool HideUnderOwner() override { return true; }
    void RandomizeStartingPosition() override {}
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    void RenderDrone() override;
    std::string GetTooltip() override;
    // The launch point, the centre of the hacking system's room.
    void SetCurrentLocation(Pointf location) override;
    void SaveState(int file) override;
    void LoadState(int file) override;

    Pointf startingPosition{-1.0f, -1.0f};
    GL_Texture *droneImage_on = nullptr;
    GL_Texture *droneImage_off = nullptr;
    GL_Texture *lightImage = nullptr;
    // The point on the target ship, 20 pixels ahead, where it attached.
    Pointf finalDestination{0.0f, 0.0f};
    // It has touched a room of the target ship.
    bool arrived = false;
    // The extend animation after landing has finished.
    bool finishedSetup = false;
    // Blinks the light once set up.
    AnimationTracker flashTracker;
    // Frame 0 is the drone in flight; played once on landing.
    Animation flying;
    Animation extending;
    // The room of the system to hack.
    int prefRoom = -1;

private:
    // The exit point of the owner's space: right for the player, up for the
    // enemy.
    void AimAtExit();
};
