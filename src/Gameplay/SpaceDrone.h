#pragma once

#include "Gameplay/Collideable.h"
#include "Gameplay/Drone.h"
#include "Gameplay/Targetable.h"
#include "Utilities/Point.h"

#include <string>

class CrewMember;

// A drone that flies in space between the ships: something to aim at and
// something shots can hit.  The kinds build on it.  It owns neither of its
// targets nor its blueprint.
class SpaceDrone : public Drone, public Targetable, public Collideable {
public:
    // The largest int: no limit on firings.
    static constexpr int UNLIMITED_LIFESPAN = 2147483647;

    SpaceDrone(int iShipId, int selfId, const DroneBlueprint *blueprint);
    ~SpaceDrone() override;

    // What the drone's weapon aims at; none clears it.
    virtual void SetWeaponTarget(Targetable *target);
    // The ship the drone flies around; none clears it.
    virtual void SetMovementTarget(Targetable *target);
    virtual std::string GetTooltip();
    virtual void SetCurrentLocation(Pointf location);
    // The crew drone a boarding pod carries; none for every other kind.
    virtual CrewMember *GetBoardingDrone();
    // Firings left before the drone destroys itself.
    void SetLifespan(int shots) { lifespan = shots; }

    Pointf GetWorldCenterPoint() override { return currentLocation; }
    int GetSpaceId() override { return currentSpace; }
    int GetOwnerId() override { return iShipId; }
    int GetSelfId() override { return selfId; }
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;

    int currentSpace;
    int destinationSpace = -1;
    Pointf currentLocation;
    Pointf destinationLocation{-1.0f, -1.0f};
    Targetable *weaponTarget = nullptr;
    Targetable *movementTarget = nullptr;
    int lifespan = UNLIMITED_LIFESPAN;
    // The ship this drone fights carries the defence scrambler.
    bool bDisrupted = false;
};
