#pragma once

#include "Utilities/Point.h"

// The answer of a collision test along a shot's path.
struct CollisionResponse {
    static constexpr int COLLISION_NONE = 0;
    static constexpr int COLLISION_SOLID = 1;
    static constexpr int COLLISION_SHIELD = 2;
    static constexpr int COLLISION_DODGE = 3;

    // The point of "met nothing" is never a real position.
    CollisionResponse() = default;
    CollisionResponse(int type, Pointf point) : collision_type(type), point(point) {}

    int collision_type = COLLISION_NONE;
    Pointf point{-2147483648.0f, -2147483648.0f};
    // Shield contact: the layers standing against the shot.
    int damage = 0;
    // Shield contact: above 0 while a super shield stands.
    int superDamage = 0;
};
