#pragma once

#include "Gameplay/Collideable.h"
#include "Gameplay/Damage.h"
#include "Gameplay/Targetable.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

#include <string>

class WeaponAnimation;
class WeaponBlueprint;

// Everything that flies between the ships: weapon and drone shots, asteroids,
// planetary-defence fire and, inside a ship, crew laser bolts.  A shot is
// made in its owner's space, flies off its edge, enters the target's space
// on a circle round (200, 200) and flies on to its target point.  The space
// owns it from hand-over until Dead answers true; the kinds replace single
// steps (flight, drawing, collision test, record).
class Projectile : public Collideable, public Targetable {
public:
    // Shot kinds as GetType answers them and the save dispatch writes them.
    static constexpr int KIND_PROJECTILE = 0;
    static constexpr int KIND_LASER = 1;
    static constexpr int KIND_ASTEROID = 2;
    static constexpr int KIND_MISSILE = 3;
    static constexpr int KIND_BOMB = 4;
    static constexpr int KIND_BEAM = 5;
    static constexpr int KIND_PDS = 6;

    // Sides of a space for RandomSidePoint; the compound ones are resolved
    // to a single side by the callers.
    static constexpr int DIR_LEFT = 0;
    static constexpr int DIR_RIGHT = 1;
    static constexpr int DIR_TOP = 2;
    static constexpr int DIR_BOTTOM = 3;
    static constexpr int DIR_HORIZONTAL = 4;
    static constexpr int DIR_VERTICAL = 5;
    static constexpr int DIR_ALL = 6;
    static constexpr int DIR_NUMBER_OF_DIRECTIONS = 7;

    Projectile(Pointf position, int ownerId, int targetId, Pointf target);
    ~Projectile() override = default;

    // Fills the shot from a weapon blueprint; the name form looks it up (an
    // unknown name gives the empty default blueprint).
    void Initialize(const WeaponBlueprint *blueprint);
    void Initialize(const std::string &name);

    // Collideable: the shot as a target of other shots.
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    int GetSpaceId() override { return currentSpace; }
    int GetSelfId() override { return static_cast<int>(selfId); }
    int GetOwnerId() override { return ownerId; }

    virtual void SetWeaponAnimation(WeaponAnimation *anim);
    virtual void OnRenderSpecific(int spaceId);
    // Tests and resolves the shot against one object of its space.
    virtual void CollisionCheck(Collideable *object);
    // One frame of flight.
    virtual void OnUpdate();
    Pointf GetWorldCenterPoint() override { return position; }
    Pointf GetRandomTargettingPoint(bool) override { return position; }
    virtual void ComputeHeading();
    virtual void SetDestinationSpace(int space) { destinationSpace = space; }
    virtual void EnterDestinationSpace();
    // True once killed or once the death animation has played out; it
    // advances that animation, so the space asks once a frame.
    virtual bool Dead();
    bool ValidTarget() override { return !startedDeath; }
    virtual void Kill();
    Pointf GetSpeed() override { return speed; }
    virtual void SetDamage(Damage d) { damage = d; }
    // -1: no forced drawing layer.
    virtual int ForceRenderLayer() { return -1; }
    virtual void SetSpin(float spin);
    virtual void SaveProjectile(int fd);
    virtual void LoadProjectile(int fd);
    // The shot kind (KIND_*); the target kind is Targetable::GetType.
    virtual int GetType() { return KIND_PROJECTILE; }
    virtual void SetMovingTarget(Targetable *target);

    void SetTarget(Pointf point);
    // Answers once: the flag is cleared by the call.
    bool StartedDeath();
    void OnRender(int spaceId);

    // A random point on one side of a space; (-1, -1) and no draw for a
    // compound side.
    static Pointf RandomSidePoint(int side);

    Pointf position;
    Pointf last_position;
    float speed_magnitude = 0.0f;
    Pointf target;
    float heading = 0.0f;
    int ownerId;
    unsigned int selfId;
    Damage damage;
    float lifespan = 2.0f;
    int destinationSpace;
    int currentSpace;
    int targetId;
    bool dead = false;
    Animation death_animation;
    Animation flight_animation;
    Pointf speed{0.0f, 0.0f};
    bool missed = false;
    bool hitTarget = false;
    std::string hitSolidSound;
    std::string hitShieldSound;
    std::string missSound;
    float entryAngle = -1.0f;
    bool startedDeath = false;
    bool passedTarget = false;
    bool bBroadcastTarget = false;
    AnimationTracker flashTracker;
    GL_Color color{255.0f, 50.0f, 50.0f, 1.0f};

protected:
    // This frame's step in pixels.
    float Step() const;
    // The death animation starts from its beginning.
    void StartDeath();
    // An animation drawn white and opaque, its top-left corner half its
    // scaled frame size before `at`.
    static void RenderCentred(Animation &anim, Pointf at);
    static void PlaySound(const std::string &name);
};

// The shot of laser and burst weapons, drones and the super barrage: a
// fixed speed unless its blueprint gives one, an optional spin.
class LaserBlast : public Projectile {
public:
    using Projectile::Projectile;

    // After construction: the maker has set the heading to its firing
    // angle, or to -1 for a random one.
    void OnInit();

    void OnRenderSpecific(int spaceId) override;
    void OnUpdate() override;
    void ComputeHeading() override;
    void SetSpin(float spin) override;
    void SaveProjectile(int fd) override;
    void LoadProjectile(int fd) override;
    int GetType() override { return KIND_LASER; }

    float spinAngle = 0.0f;
    // Degrees per game second; spinning only above 0.
    float spinSpeed = 0.0f;

protected:
    void AdvanceSpin();
};

// Planetary-defence fire: starts in space 0 whichever ship it is fired at,
// grows and speeds up towards its target, acts there once without a path
// test, leaves an explosion behind and flies on.
class PDSFire : public LaserBlast {
public:
    PDSFire(Point pos, int destinationSpace, Pointf destination);

    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    void OnRenderSpecific(int spaceId) override;
    void CollisionCheck(Collideable *object) override;
    void OnUpdate() override;
    // Beneath the ship until it has acted, over it afterwards.
    int ForceRenderLayer() override { return passedTarget ? 1 : 2; }
    void SaveProjectile(int fd) override;
    void LoadProjectile(int fd) override;
    int GetType() override { return KIND_PDS; }

    Pointf startPoint;
    // Its own flags, distinct from the base flags of the same names: acted
    // at the target, and shown with a miss marker.
    bool passedTarget = false;
    float currentScale = 1.0f;
    bool missed = false;
    Animation explosionAnimation;

private:
    PDSFire(Point pos, int destinationSpace, Pointf destination, float firingAngle);
};

// A crew member's hand-laser bolt inside one ship; the crew member's
// animation owns, moves and draws it.
class CrewLaser : public Projectile {
public:
    CrewLaser(Point pos, Pointf destination);

    void OnUpdate() override;
    void OnRender(GL_Color color);
};

// A rock of an asteroid field, made in the space it flies in.
class Asteroid : public Projectile {
public:
    Asteroid(Pointf pos, int destinationSpace);

    void OnRenderSpecific(int spaceId) override;
    void OnUpdate() override;
    int GetType() override { return KIND_ASTEROID; }

    GL_Texture *imageId = nullptr;
    float angle = 0.0f;
};
