#pragma once

#include "Gameplay/CollisionResponse.h"
#include "Gameplay/Damage.h"
#include "Utilities/Point.h"

// Anything a shot can hit: ships, shots and space drones.  The space hands
// every shot each collideable of its space in turn; the shot's own test uses
// these operations to learn what it met and to deliver its damage.  The
// defaults take no damage and never dodge.
class Collideable {
public:
    virtual ~Collideable() = default;

    // A shot moved from start to finish this frame; beams test their whole
    // line with raytrace set.
    virtual CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) = 0;
    // A beam's end moved from last to current across the object.
    virtual bool DamageBeam(Pointf current, Pointf last, Damage damage);
    // True on a hit (damage applied); forceHit forbids dodging.
    virtual bool DamageArea(Pointf location, Damage damage, bool forceHit);
    virtual bool DamageShield(Pointf location, Damage damage, bool forceHit);
    virtual bool GetDodged();
    // A point for a bomb to land on, (-1, -1) without a super shield.
    virtual Pointf GetSuperShield();
    virtual void SetTempVision(Pointf location);
    virtual int GetSpaceId() = 0;
    virtual int GetSelfId() = 0;
    virtual int GetOwnerId() = 0;
    virtual bool ValidTargetLocation(Pointf location);
};
