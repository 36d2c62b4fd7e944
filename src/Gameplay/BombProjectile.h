#pragma once

#include "Gameplay/Projectile.h"

#include <memory>

class DamageMessage;

// The shot of bomb weapons.  It never flies: at its first test against its
// target ship it appears at its target point, materialises (its flight
// animation played backwards), burns a short fuse and explodes there.  It
// answers owner -1 so the space tests it against every ship and it picks
// its target itself; `ownerId` keeps the real owner.
class BombProjectile : public Projectile {
public:
    BombProjectile(Pointf position, int ownerId, int targetId, Pointf target);
    ~BombProjectile() override;

    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    int GetOwnerId() override { return -1; }
    void OnRenderSpecific(int spaceId) override;
    void CollisionCheck(Collideable *object) override;
    void OnUpdate() override;
    void SaveProjectile(int fd) override;
    void LoadProjectile(int fd) override;
    int GetType() override { return KIND_BOMB; }

    // Pushes in steps of this many pixels out of the rooms when dodged.
    static constexpr int DODGE_PUSH = 117;

    bool bMissed = false;
    std::unique_ptr<DamageMessage> missMessage;
    // Seconds of fuse left once materialised.
    float explosiveDelay = 0.4f;
    bool bSuperShield = false;
    bool superShieldBypass = false;
};
