#pragma once

#include "Gameplay/Damage.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <utility>
#include <vector>

// A ship's shield strength as aimers see it; its meaning belongs to the
// ship's shields.
struct ShieldPower {
    int first = 0;
    int second = 0;
    std::pair<int, int> super{0, 0};
};

// Anything that can be aimed at: ships, shots in flight and space drones.
// Every operation but the identifiers has a neutral default, so an
// implementer overrides only what it supports.
class Targetable {
public:
    static constexpr int TYPE_SHIP = 0;
    static constexpr int TYPE_MISSILE = 1;
    static constexpr int TYPE_ASTEROID = 2;
    static constexpr int TYPE_DRONE = 3;
    static constexpr int TYPE_LASER = 4;
    static constexpr int TYPE_OTHER = 5;
    static constexpr int TYPE_MISSILE_DRONE = 6;

    explicit Targetable(int type) : type(type) {}
    virtual ~Targetable() = default;

    virtual Pointf GetWorldCenterPoint();
    virtual Pointf GetRandomTargettingPoint(bool valuable);
    // One point by default: a non-valuable random one.
    virtual std::vector<Pointf> GetAllTargettingPoints();
    virtual Globals::Ellipse GetShieldShape();
    virtual ShieldPower GetShieldPower();
    virtual int GetSpaceId();
    virtual Pointf GetSpeed();
    virtual int GetOwnerId() = 0;
    virtual int GetSelfId() = 0;
    virtual bool IsCloaked();
    // Damage that arrives without a shot (drones acting on their target).
    virtual void DamageTarget(Pointf location, Damage damage);
    virtual bool GetIsDying();
    virtual bool GetIsJumping();
    virtual bool ValidTarget();
    virtual Globals::Rect GetShape();

    // The target kind; a shot's own virtual GetType answers its shot kind
    // instead, so aimers read this one through the Targetable part.
    int GetType() const { return type; }
    void SetHostile(bool value) { hostile = value; }
    bool GetHostile() const { return hostile; }
    void SetTargeted(bool value) { targeted = value; }

    int type;
    bool hostile = false;
    bool targeted = false;
};
