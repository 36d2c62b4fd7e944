/*
 * Carries a shot from its owner's space into the target's and settles what it hits there. OnUpdate
 * moves it and keeps the previous position, and CollisionCheck then tests the path between the two
 * against an object, so the move has to come first. A hit starts the death animation, which stops
 * movement and collisions while Dead advances it to its end. A miss only sets a flag, and the shot
 * flies on. Subclasses replace single steps and share the position, heading and flags kept here.
 */
#include "Gameplay/Projectile.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <cmath>

namespace {

constexpr float kDegPerRad = 180.0f / 3.1415927f;
constexpr float kRadPerDeg = 3.1415927f / 180.0f;

void WriteBool(int fd, bool value)
{
    FileHelper::writeInt(fd, value ? 1 : 0);
}

bool ReadBool(int fd)
{
    return FileHelper::readInteger(fd) != 0;
}

}  // namespace

// The shot starts in its owner's space with a fresh id, and the destination space doubles as the
// id of the target.
Projectile::Projectile(Pointf start, int owner, int targetShip, Pointf targetPoint)
    : Targetable(TYPE_OTHER), position(start), last_position(start), target(targetPoint), ownerId(owner),
      selfId(static_cast<unsigned int>(Globals::GetNextSpaceId())), destinationSpace(targetShip),
      currentSpace(owner), targetId(targetShip), death_animation(AnimationControl::Animations.GetAnimation(
                                                        "explosion_missile1")),
      flashTracker(2.0f, true)
{
    SetHostile(true);
    damage.iDamage = 1;
    flashTracker.SetLoop(true, 0.0f);
    flashTracker.Start(0.0f);
}

// Overwrites the defaults set by the constructors, so it has to run after them. The blueprint must
// not be null.
void Projectile::Initialize(const WeaponBlueprint *bp)
{
    hitSolidSound = EffectsBlueprint::RandomSoundChoice(bp->effects.hitShipSounds);
    hitShieldSound = EffectsBlueprint::RandomSoundChoice(bp->effects.hitShieldSounds);
    missSound = EffectsBlueprint::RandomSoundChoice(bp->effects.missSounds);
    damage = bp->damage;
    // Without a positive speed in the blueprint, the one set earlier stays.
    if (bp->speed > 0.0f) speed_magnitude = bp->speed;
    flight_animation = AnimationControl::Animations.GetAnimation(bp->effects.image);
    flight_animation.Start(true);
    flight_animation.SetLoop(true, 0.0f);
    if (!bp->explosion.empty()) death_animation = AnimationControl::Animations.GetAnimation(bp->explosion);
    // Here -1 keeps the type already set, 0 makes the shot a TYPE_LASER and any other value a
    // TYPE_ASTEROID.
    if (bp->drone_targetable != -1) type = bp->drone_targetable != 0 ? TYPE_ASTEROID : TYPE_LASER;
    SetSpin(static_cast<float>(bp->spin));
    color = bp->color;
}

void Projectile::Initialize(const std::string &name)
{
    Initialize(BlueprintManager::Blueprints.GetWeaponBlueprint(name));
}

// Something else is moving into this shot. Only the end of its path counts, and it must lie less
// than 10 pixels away, as the distance is squared: an offset of (6, 7) gives 85 and hits, (8, 7)
// gives 113 and doesn't. A shot already dying can't be hit again.
CollisionResponse Projectile::CollisionMoving(Pointf, Pointf finish, Damage, bool)
{
    if (finish.RelativeDistance(position) < 100.0f && !death_animation.Running()) {
        StartDeath();
        return CollisionResponse(CollisionResponse::COLLISION_SOLID, CollisionResponse().point);
    }
    return CollisionResponse();
}

void Projectile::SetWeaponAnimation(WeaponAnimation *)
{
}

void Projectile::OnRenderSpecific(int)
{
}

// The distance covered in this frame. Movement and the arrival test both use it, so they agree on
// when the target is within reach.
float Projectile::Step() const
{
    return speed_magnitude * CFPS::FPSControl.GetSpeedFactor();
}

void Projectile::StartDeath()
{
    death_animation.Start(true);
    startedDeath = true;
}

void Projectile::PlaySound(const std::string &name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

// An object is skipped if it is the shot itself, is in another space or has the same owner. A
// dying shot hits nothing more.
void Projectile::CollisionCheck(Collideable *object)
{
    if (object->GetSelfId() == GetSelfId() || object->GetSpaceId() != currentSpace ||
        object->GetOwnerId() == GetOwnerId() || death_animation.Running()) {
        return;
    }
    damage.selfId = GetSelfId();
    const CollisionResponse r = object->CollisionMoving(last_position, position, damage, false);
    switch (r.collision_type) {
    case CollisionResponse::COLLISION_SHIELD:
        hitTarget = true;
        // The shield stops the shot when its answer exceeds the piercing value, or when there is
        // any super damage. With a piercing of 5, an answer of 5 lets the shot through and 6 stops
        // it. A shot that gets through goes on to the arrival test with hitTarget set, which
        // DamageArea receives.
        if (r.damage > damage.iShieldPiercing || r.superDamage > 0) {
            StartDeath();
            PlaySound(hitShieldSound);
            missed = true;
            return;
        }
        break;
    case CollisionResponse::COLLISION_DODGE:
        // A dodged shot isn't destroyed; the flag keeps it from dealing damage below while it
        // flies on.
        missed = true;
        PlaySound(missSound);
        break;
    case CollisionResponse::COLLISION_SOLID:
        StartDeath();
        PlaySound(hitSolidSound);
        missed = true;
        return;
    default:
        break;
    }
    const float step = Step();
    // Both sides are squared: with a step of 35 the shot has arrived once the squared distance is
    // 1225 or less.
    if (position.RelativeDistance(target) > step * step || currentSpace != destinationSpace || missed) return;
    if (object->DamageArea(target, damage, hitTarget)) {
        PlaySound(hitSolidSound);
        // Three outcomes on arrival: damage dealt ends the shot, a valid location that took no
        // damage makes it a miss that flies on, and an invalid location ends the shot as well.
        StartDeath();
    } else if (object->ValidTargetLocation(target)) {
        PlaySound(missSound);
        missed = true;
    } else {
        PlaySound(hitSolidSound);
        StartDeath();
    }
}

void Projectile::OnUpdate()
{
    if (death_animation.Running()) return;
    // Kept before the move, as the start of the path CollisionCheck tests.
    last_position = position;
    const float step = Step();
    // In the target's space the shot steers for the target point until it reaches it. Before and
    // after that it follows its heading, which lets a miss carry on past the point.
    if (currentSpace == destinationSpace && !passedTarget) {
        position = Globals::GetNextPoint(position, step, target);
    } else {
        position = Globals::GetNextPoint(position, step, heading);
    }
    if (position == target) passedTarget = true;
    // The movement of this one frame, not a rate per second.
    speed = position - last_position;
}

// The arc cosine gives only 0 to 180 degrees, so the sign of y picks the half: a target straight
// along negative y gives 90, turned into -90.
void Projectile::ComputeHeading()
{
    const Pointf d = (target - position).Normalize();
    heading = std::acos(d.x) * kDegPerRad;
    if (d.y < 0.0f) heading = -heading;
}

void Projectile::SetTarget(Pointf point)
{
    target = point;
    // Outside the destination space the heading is the way out of the current one, so a new target
    // must not change it.
    if (currentSpace == destinationSpace) ComputeHeading();
}

// Places the shot on a circle of radius 600 around (200, 200): an entry angle of 0 gives (800,
// 200), 90 gives (200, 800). An angle of -1 is not chosen yet and gets a random whole degree.
void Projectile::EnterDestinationSpace()
{
    currentSpace = destinationSpace;
    if (entryAngle == -1.0f) entryAngle = static_cast<float>(Globals::RNG.Get() % 360);
    const float a = entryAngle * kRadPerDeg;
    position = Pointf(200.0f + 600.0f * std::cos(a), 200.0f + 600.0f * std::sin(a));
    ComputeHeading();
    // Keeps the jump between spaces from counting as a flown path in the next collision check.
    last_position = position;
}

// Not a plain query: each call advances a running death animation, so extra calls in a frame
// shorten it.
bool Projectile::Dead()
{
    if (dead) return true;
    if (death_animation.Running()) {
        death_animation.Update();
        return death_animation.Done();
    }
    return false;
}

// Ends the shot without a death animation, since Dead looks at this flag first.
void Projectile::Kill()
{
    dead = true;
    Dead();
}

void Projectile::SetSpin(float)
{
}

void Projectile::SetMovingTarget(Targetable *)
{
}

// Reading clears the flag, so each death is reported to one caller only.
bool Projectile::StartedDeath()
{
    const bool started = startedDeath;
    startedDeath = false;
    return started;
}

void Projectile::RenderCentred(Animation &anim, Pointf at)
{
    // Whole-pixel halves of the scaled frame: 33 wide at scale 1.5 gives 49, then 24.
    const int w = static_cast<int>(static_cast<float>(anim.GetFrameWidth()) * anim.fScale) / 2;
    const int h = static_cast<int>(static_cast<float>(anim.GetFrameHeight()) * anim.fScale) / 2;
    anim.position = Pointf(at.x - static_cast<float>(w), at.y - static_cast<float>(h));
    anim.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

void Projectile::OnRender(int spaceId)
{
    flashTracker.Update();
    OnRenderSpecific(spaceId);
    // The target marker shows in the destination space even while the shot is still elsewhere, and
    // goes away once the shot has missed. It pulses up to half opacity.
    if (bBroadcastTarget && spaceId == destinationSpace && !missed) {
        const float a = flashTracker.GetAlphaLevel(false) * 0.5f;
        CSurface::GL_DrawCircle(static_cast<int>(target.x), static_cast<int>(target.y), 5.0f,
                                GL_Color(1.0f, 0.0f, 0.0f, a));
    }
}

// A random point on or beyond the given side; an unknown side gives (-1, -1).
Pointf Projectile::RandomSidePoint(int side)
{
    switch (side) {
    case DIR_LEFT:
        return Pointf(-400.0f, static_cast<float>(Globals::RNG.Get() % 800));
    case DIR_RIGHT:
        // Only the upper half of the right edge: callers rely on it.
        return Pointf(800.0f, static_cast<float>((Globals::RNG.Get() % 800) / 2));
    case DIR_TOP:
        return Pointf(static_cast<float>(Globals::RNG.Get() % 800), -400.0f);
    case DIR_BOTTOM:
        return Pointf(static_cast<float>(Globals::RNG.Get() % 800), 800.0f);
    default:
        return Pointf(-1.0f, -1.0f);
    }
}

// The order and types here are the file format: LoadProjectile must read the same sequence, and
// subclasses append their own fields after it.
void Projectile::SaveProjectile(int fd)
{
    position.Save(fd);
    last_position.Save(fd);
    FileHelper::writeFloat(fd, speed_magnitude);
    target.Save(fd);
    FileHelper::writeFloat(fd, heading);
    FileHelper::writeInt(fd, ownerId);
    FileHelper::writeInt(fd, static_cast<int>(selfId));
    FileHelper::writeInt(fd, damage.iDamage);
    FileHelper::writeInt(fd, damage.iShieldPiercing);
    FileHelper::writeInt(fd, damage.fireChance);
    FileHelper::writeInt(fd, damage.breachChance);
    FileHelper::writeInt(fd, damage.iIonDamage);
    FileHelper::writeInt(fd, damage.iSystemDamage);
    FileHelper::writeInt(fd, damage.iPersDamage);
    WriteBool(fd, damage.bHullBuster);
    FileHelper::writeInt(fd, damage.ownerId);
    FileHelper::writeInt(fd, damage.selfId);
    WriteBool(fd, damage.bLockdown);
    WriteBool(fd, damage.crystalShard);
    FileHelper::writeInt(fd, damage.stunChance);
    FileHelper::writeInt(fd, damage.iStun);
    FileHelper::writeFloat(fd, lifespan);
    FileHelper::writeInt(fd, destinationSpace);
    FileHelper::writeInt(fd, currentSpace);
    FileHelper::writeInt(fd, targetId);
    WriteBool(fd, dead);
    FileHelper::writeString(fd, death_animation.GetAnimationName());
    FileHelper::writeString(fd, flight_animation.GetAnimationName());
    death_animation.SaveState(fd);
    flight_animation.SaveState(fd);
    speed.Save(fd);
    WriteBool(fd, missed);
    WriteBool(fd, hitTarget);
    FileHelper::writeString(fd, hitSolidSound);
    FileHelper::writeString(fd, hitShieldSound);
    FileHelper::writeString(fd, missSound);
    FileHelper::writeInt(fd, static_cast<int>(entryAngle));
    WriteBool(fd, startedDeath);
    WriteBool(fd, passedTarget);
    FileHelper::writeInt(fd, type);
    WriteBool(fd, bBroadcastTarget);
}

void Projectile::LoadProjectile(int fd)
{
    position.Load(fd);
    last_position.Load(fd);
    speed_magnitude = FileHelper::readFloat(fd);
    target.Load(fd);
    heading = FileHelper::readFloat(fd);
    ownerId = FileHelper::readInteger(fd);
    selfId = static_cast<unsigned int>(FileHelper::readInteger(fd));
    damage.iDamage = FileHelper::readInteger(fd);
    damage.iShieldPiercing = FileHelper::readInteger(fd);
    damage.fireChance = FileHelper::readInteger(fd);
    damage.breachChance = FileHelper::readInteger(fd);
    damage.iIonDamage = FileHelper::readInteger(fd);
    damage.iSystemDamage = FileHelper::readInteger(fd);
    damage.iPersDamage = FileHelper::readInteger(fd);
    damage.bHullBuster = ReadBool(fd);
    damage.ownerId = FileHelper::readInteger(fd);
    damage.selfId = FileHelper::readInteger(fd);
    damage.bLockdown = ReadBool(fd);
    damage.crystalShard = ReadBool(fd);
    damage.stunChance = FileHelper::readInteger(fd);
    damage.iStun = FileHelper::readInteger(fd);
    lifespan = FileHelper::readFloat(fd);
    destinationSpace = FileHelper::readInteger(fd);
    currentSpace = FileHelper::readInteger(fd);
    targetId = FileHelper::readInteger(fd);
    dead = ReadBool(fd);
    // The names come first because each animation has to be fetched before its saved progress can
    // be loaded into it.
    death_animation = AnimationControl::Animations.GetAnimation(FileHelper::readString(fd));
    flight_animation = AnimationControl::Animations.GetAnimation(FileHelper::readString(fd));
    death_animation.LoadState(fd);
    flight_animation.LoadState(fd);
    speed.Load(fd);
    missed = ReadBool(fd);
    hitTarget = ReadBool(fd);
    hitSolidSound = FileHelper::readString(fd);
    hitShieldSound = FileHelper::readString(fd);
    missSound = FileHelper::readString(fd);
    // Whole degrees, and the file holds any int: kept within one turn (the same
    // direction) so it stays exact as a float and saves again; -1 is "not
    // chosen yet", which no other angle may become.
    const int angle = FileHelper::readInteger(fd);
    // The remainder keeps the sign: 725 becomes 5, while -361 becomes -1 and is stored as 359, the
    // same direction.
    const int turned = angle == -1 ? -1 : angle % 360;
    entryAngle = static_cast<float>(angle != -1 && turned == -1 ? 359 : turned);
    startedDeath = ReadBool(fd);
    passedTarget = ReadBool(fd);
    type = FileHelper::readInteger(fd);
    bBroadcastTarget = ReadBool(fd);
}
