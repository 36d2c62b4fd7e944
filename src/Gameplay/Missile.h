#pragma once

#include "Gameplay/Projectile.h"

// The shot of missile weapons: slower than a laser, flies like the base
// shot, pierces shields well and can be shot down.
class Missile : public Projectile {
public:
    Missile(Pointf position, int ownerId, int destinationSpace, Pointf destination, float heading);

    void OnRenderSpecific(int spaceId) override;
    int GetType() override { return KIND_MISSILE; }
};
