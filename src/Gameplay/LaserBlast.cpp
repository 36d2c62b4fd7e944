// Lasers and planetary-defence fire.
#include "Gameplay/Projectile.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

// A shot already in its destination space aims at its target. Otherwise a heading of -1 counts as
// not chosen and a whole degree from 0 to 359 is drawn, so a caller with its own angle must set it
// before this runs.
void LaserBlast::OnInit()
{
    damage.iDamage = 1;
    damage.fireChance = 1;
    damage.breachChance = 0;
    type = TYPE_LASER;
    if (currentSpace == destinationSpace) {
        ComputeHeading();
    } else if (heading == -1.0f) {
        heading = static_cast<float>(Globals::RNG.Get() % 360);
    }
    speed_magnitude = Globals::LaserBlast_Speed;
}

void LaserBlast::ComputeHeading()
{
    Projectile::ComputeHeading();
}

// Zero or less leaves the shot without a new spin. A spinning shot starts at a random angle, so
// shots fired together don't turn in step.
void LaserBlast::SetSpin(float spin)
{
    if (spin <= 0.0f) return;
    spinSpeed = spin;
    spinAngle = static_cast<float>(Globals::RNG.Get() % 360);
}

void LaserBlast::AdvanceSpin()
{
    // At a speed factor of 1 a spin of 160 adds 160 * 0.0625 = 10 degrees per update.
    if (spinSpeed > 0.0f) spinAngle += CFPS::FPSControl.GetSpeedFactor() * spinSpeed * 0.0625f;
}

void LaserBlast::OnUpdate()
{
    Projectile::OnUpdate();
    flight_animation.Update();
    AdvanceSpin();
}

void LaserBlast::OnRenderSpecific(int spaceId)
{
    if (spaceId != currentSpace) return;
    CSurface::GL_PushMatrix();
    if (death_animation.Running()) {
        RenderCentred(death_animation, position);
    } else {
        // The origin moves to the shot before the rotation, so the frame turns about its own
        // centre. A spinning shot shows its spin angle instead of its flight direction.
        CSurface::GL_Translate(position.x, position.y);
        CSurface::GL_Rotate(spinSpeed > 0.0f ? spinAngle : heading);
        RenderCentred(flight_animation, Pointf(0.0f, 0.0f));
    }
    CSurface::GL_PopMatrix();
}

void LaserBlast::SaveProjectile(int fd)
{
    Projectile::SaveProjectile(fd);
    FileHelper::writeFloat(fd, spinAngle);
    FileHelper::writeFloat(fd, spinSpeed);
}

void LaserBlast::LoadProjectile(int fd)
{
    Projectile::LoadProjectile(fd);
    spinAngle = FileHelper::readFloat(fd);
    spinSpeed = FileHelper::readFloat(fd);
}

namespace {

// The firing angle is drawn before the shot exists.
float DrawPdsHeading()
{
    // Whole degrees from 135 to 224, a quarter turn around 180.
    return 135.0f + static_cast<float>(Globals::RNG.Get() % 90);
}

}  // namespace

PDSFire::PDSFire(Point pos, int destSpace, Pointf destination) : PDSFire(pos, destSpace, destination, DrawPdsHeading())
{
}

PDSFire::PDSFire(Point pos, int destSpace, Pointf destination, float firingAngle)
    : LaserBlast(Pointf(pos), 0, destSpace, destination), startPoint(Pointf(pos))
{
    // The heading is set before OnInit so that no random one replaces it, though OnInit still aims
    // at the target when destSpace is 0, the space the shot starts in. Owner and type come after,
    // because the base constructor and OnInit set their own.
    heading = firingAngle;
    OnInit();
    ownerId = -1;
    explosionAnimation = AnimationControl::Animations.GetAnimation("explosion_random");
    type = TYPE_OTHER;
}

// Answers with an empty response whatever crosses its path, so unlike the base shot it isn't shot
// down here.
CollisionResponse PDSFire::CollisionMoving(Pointf, Pointf, Damage, bool)
{
    return CollisionResponse();
}

void PDSFire::CollisionCheck(Collideable *object)
{
    // Only the target ship counts, and its CollisionMoving is not asked, so the shield and dodge
    // answers handled by the base shot play no part. The hit is decided once the shot is within
    // one step of the target point.
    if (object->GetSelfId() != targetId) return;
    const float step = Step();
    if (position.RelativeDistance(target) > step * step || currentSpace != destinationSpace ||
        Projectile::missed || passedTarget) {
        return;
    }
    // Set before the damage is dealt, so the shot gets a single attempt even when DamageArea
    // refuses it.
    passedTarget = true;
    if (object->DamageArea(target, damage, true)) {
        const int w = static_cast<int>(static_cast<float>(explosionAnimation.GetFrameWidth()) *
                                       explosionAnimation.fScale) / 2;
        const int h = static_cast<int>(static_cast<float>(explosionAnimation.GetFrameHeight()) *
                                       explosionAnimation.fScale) / 2;
        explosionAnimation.position = Pointf(static_cast<float>(static_cast<int>(target.x - static_cast<float>(w))),
                                             static_cast<float>(static_cast<int>(target.y - static_cast<float>(h))));
        explosionAnimation.Start(true);
        PlaySound(hitSolidSound);
    }
}

void PDSFire::OnUpdate()
{
    Projectile::OnUpdate();
    flight_animation.Update();
    AdvanceSpin();
    // The scale grows with the distance covered, from 1 at the start to 8 at the target, and the
    // speed from 23 to 44. Halfway they are 4.5 and 33.5.
    currentScale = 1.0f + 7.0f * startPoint.Distance(position) / startPoint.Distance(target);
    speed_magnitude = 20.0f + 3.0f * currentScale;
    explosionAnimation.Update();
    if (explosionAnimation.Done()) explosionAnimation.tracker.Stop(false);
}

void PDSFire::OnRenderSpecific(int spaceId)
{
    if (spaceId != currentSpace) return;
    // Drawn outside the pushed matrix because its position is already in the coordinates of the
    // space.
    if (explosionAnimation.Running()) {
        explosionAnimation.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }
    CSurface::GL_PushMatrix();
    // Must precede RenderCentred, which uses the scale to find the centre.
    flight_animation.SetScale(currentScale);
    CSurface::GL_Translate(position.x, position.y);
    CSurface::GL_Rotate(heading);
    RenderCentred(flight_animation, Pointf(0.0f, 0.0f));
    CSurface::GL_PopMatrix();
    if (missed) {
        ResourceControl::GlobalResources.RenderImage("numbers/text_miss.png", static_cast<int>(position.x),
                                                     static_cast<int>(position.y), 0,
                                                     GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
    }
}

void PDSFire::SaveProjectile(int fd)
{
    Projectile::SaveProjectile(fd);
    startPoint.Save(fd);
    FileHelper::writeInt(fd, passedTarget ? 1 : 0);
    FileHelper::writeFloat(fd, currentScale);
    FileHelper::writeInt(fd, missed ? 1 : 0);
    explosionAnimation.SaveState(fd);
}

void PDSFire::LoadProjectile(int fd)
{
    // Reads in the order SaveProjectile writes: the base fields first, then its own.
    Projectile::LoadProjectile(fd);
    startPoint.Load(fd);
    passedTarget = FileHelper::readInteger(fd) != 0;
    currentScale = FileHelper::readFloat(fd);
    missed = FileHelper::readInteger(fd) != 0;
    explosionAnimation.LoadState(fd);
}
