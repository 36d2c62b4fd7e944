#pragma once

#include "Gameplay/Projectile.h"

#include <vector>

// The shot of beam weapons: a line from the muzzle off the owner's space,
// and in the target's space a line from an entry point on the edge to an
// end point that sweeps from `target1` towards `target2`.  Each frame the
// line meets the target's shields; what gets through damages the rooms the
// end point crossed.  The beam never changes space and never moves.
class BeamWeapon : public Projectile {
public:
    BeamWeapon(Pointf position, int ownerId, int targetId, Pointf targetPosition, Pointf targetPosition2,
               int length, Targetable *movingTarget, float heading);

    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    void SetWeaponAnimation(WeaponAnimation *anim) override { weapAnimation = anim; }
    void OnRenderSpecific(int spaceId) override;
    void CollisionCheck(Collideable *object) override;
    void OnUpdate() override;
    void EnterDestinationSpace() override {}
    bool Dead() override;
    void SaveProjectile(int fd) override;
    void LoadProjectile(int fd) override;
    int GetType() override { return KIND_BEAM; }
    // Takes the target only when it is the one the beam was fired at.
    void SetMovingTarget(Targetable *target) override;

    // Two-space beams enter from the left, right, top and bottom edges in
    // turn, counted over every beam since the program started.
    static int sideCounter;

    Pointf sub_end;
    Pointf sub_start;
    Pointf shield_end;
    Pointf final_end;
    Pointf target2;
    Pointf target1;
    // The beam's own life flag: 1, and -1 once the sweep is over.
    float lifespan = 1.0f;
    float length;
    float dh = 0.0f;
    CollisionResponse last_collision;
    std::vector<Animation> contactAnimations;
    float animationTimer = -1.0f;
    int lastDamage = 0;
    Targetable *movingTarget;
    float start_heading;
    float timer = 0.0f;
    WeaponAnimation *weapAnimation = nullptr;
    bool piercedShield = true;
    bool oneSpace;
    bool bDamageSuperShield = false;
    int movingTargetId;
    bool checkedCollision = false;
    std::vector<Animation> smokeAnims;
    Pointf lastSmokeAnim{2147483648.0f, 2147483648.0f};

private:
    void AddSmoke();
    void DrawLine(Pointf start, Pointf end, int width, GL_Color color);
};
