/*
 * Sweeps a beam's end point across the target's space, deals its damage on the way and draws both
 * halves of the beam. OnUpdate waits until CollisionCheck has met the target once; after that
 * OnUpdate moves the end point and CollisionCheck works out from the shield's answer how much gets
 * through. The outcome, kept in piercedShield and lastDamage, decides which lines, sparks and
 * smoke OnRenderSpecific draws. Without movingTarget the beam neither hits nor draws, so a loaded
 * beam needs SetMovingTarget before it can go on.
 */
#include "Gameplay/BeamWeapon.h"

#include "Gameplay/WeaponAnimation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <algorithm>
#include <cmath>

int BeamWeapon::sideCounter = 0;

BeamWeapon::BeamWeapon(Pointf start, int owner, int targetShip, Pointf targetPosition, Pointf targetPosition2,
                       int beamLength, Targetable *moving, float firingHeading)
    : Projectile(start, owner, targetShip, targetPosition), target2(targetPosition2),
      length(static_cast<float>(beamLength)), movingTarget(moving), start_heading(firingHeading),
      oneSpace(destinationSpace == currentSpace), movingTargetId(moving ? moving->GetSelfId() : -1)
{
    damage.iDamage = 3;
    damage.iShieldPiercing = 0;
    damage.fireChance = 8;
    damage.selfId = GetSelfId();
    heading = firingHeading;
    // A heading of exactly 0 sends the outgoing line towards larger x; any other heading sends it
    // towards smaller y.
    sub_end = firingHeading == 0.0f ? Pointf(start.x + 2000.0f, start.y) : Pointf(start.x, start.y - 2000.0f);
    dh = Globals::RNG.Get() % 2 != 0 ? 0.125f : -0.125f;
    if (oneSpace) {
        sub_start = start;
        ComputeHeading();
    } else {
        sub_start = RandomSidePoint(sideCounter);
        sideCounter = (sideCounter + 1) % 4;
    }
    speed_magnitude = 5.0f;
    // Below zero, so the first contact that gets through makes a spark at once.
    animationTimer = -1.0f;
    // target moves during the sweep, while target1 keeps the starting point from which progress is
    // measured.
    final_end = target1 = target;
    timer = 0.0f;
}

CollisionResponse BeamWeapon::CollisionMoving(Pointf, Pointf, Damage, bool)
{
    // The default response reports no collision, so other shots cannot hit a beam.
    return CollisionResponse();
}

void BeamWeapon::SetMovingTarget(Targetable *candidate)
{
    // Matching by id lets a pointer be attached again after loading, when only movingTargetId is
    // known.
    if (candidate && candidate->GetSelfId() == movingTargetId) movingTarget = candidate;
}

namespace {

void AdvanceAll(std::vector<Animation> &anims)
{
    for (Animation &a : anims) a.Update();
    // Finished animations are dropped in the frame they end, which keeps the lists short during a
    // long sweep.
    std::erase_if(anims, [](const Animation &a) { return a.Done(); });
}

}  // namespace

void BeamWeapon::OnUpdate()
{
    if (!checkedCollision) return;
    AdvanceAll(contactAnimations);
    AdvanceAll(smokeAnims);
    const float factor = CFPS::FPSControl.GetSpeedFactor();
    animationTimer -= factor * 0.0625f;
    heading += factor * dh;
    // The sweep covers the shorter of the distance between the two targets and the beam's length:
    // points 100 apart with a length of 40 give 40, and progress is a fraction of that.
    const float realLength = std::min((target2 - target1).Magnitude(), length);
    // A sweep with nothing to cover is over at once: no 0 / 0 reaches the
    // sprite's fire level.
    if (!(realLength > 0.0f)) {
        lifespan = -1.0f;
        return;
    }
    const float oldDone = (final_end - target1).Magnitude() / realLength;
    target = Globals::GetNextPoint(target, speed_magnitude * factor, target2);
    // final_end still held last frame's point when oldDone was taken, so it may only be moved
    // after that.
    final_end = target;
    const float newDone = (final_end - target1).Magnitude() / realLength;
    // The sweep ends on reaching target2 or on going further than length from target1, compared as
    // squares.
    if (final_end == target2 || target1.RelativeDistance(final_end) > length * length) lifespan = -1.0f;
    if (weapAnimation) {
        weapAnimation->SetFireLevel(newDone);
        // A weapon that loses power during the sweep takes its beam with it.
        if (!weapAnimation->bPowered) Kill();
    }
    // Comparing the old and new fractions arms the strike only in the frame that crosses a mark:
    // going from 0.3 to 0.4 passes 0.33. Beams of length 20 or less skip the second mark.
    if ((newDone >= 0.33f && oldDone < 0.33f) || (newDone >= 0.8f && oldDone < 0.8f && length > 20.0f)) {
        bDamageSuperShield = true;
    }
}

void BeamWeapon::AddSmoke()
{
    Animation puff;
    if (lastDamage > 2) {
        puff = AnimationControl::Animations.GetAnimation("explosion1");
        puff.SetCurrentFrame(4);
        puff.SetScale(0.75f);
    } else {
        puff = Animation("effects/fire_smoke.png", 7, 0.5f, Pointf(0.0f, 0.0f), 238, 34, 0, 7);
        puff.SetScale(lastDamage == 2 ? 0.5f : 0.4f);
    }
    const float c = 17.0f * puff.fScale;
    // Drawn into variables first, because C++ does not fix the order in which constructor
    // arguments are evaluated and the two numbers could change places.
    const int r1 = Globals::RNG.Get();
    const int r2 = Globals::RNG.Get();
    // Whole pixels, cut in floating point: before the first contact the
    // anchor is a far place past the largest int.
    puff.position = Pointf(std::trunc(lastSmokeAnim.x - c + static_cast<float>(r1 % 7) - 3.0f),
                           std::trunc(lastSmokeAnim.y - c + static_cast<float>(r2 % 7) - 3.0f));
    puff.Start(false);
    smokeAnims.push_back(puff);
    // The puff was placed at the old anchor, so the smoke trails one contact behind the beam's
    // end.
    lastSmokeAnim = last_collision.point;
}

void BeamWeapon::CollisionCheck(Collideable *object)
{
    // Only the ship the beam was fired at is tested, and only in the destination space. The other
    // objects leave checkedCollision untouched.
    if (!movingTarget || object->GetSpaceId() != destinationSpace || object->GetOwnerId() == GetOwnerId() ||
        object->GetSelfId() != movingTarget->GetSelfId()) {
        return;
    }
    checkedCollision = true;
    damage.selfId = GetSelfId();
    const CollisionResponse r = object->CollisionMoving(sub_start, target, damage, true);
    piercedShield = true;
    const int d = damage.iDamage;
    const int p = damage.iShieldPiercing;
    int delivered = d;
    bool through = true;
    if (r.collision_type == CollisionResponse::COLLISION_SHIELD && (r.damage > 0 || r.superDamage > 0)) {
        // With 3 damage and 1 piercing, a shield answer of 4 leaves 3 and stops the beam. An
        // answer of 2 leaves 1, so 2 damage goes on to the rooms.
        if (r.damage - p >= d) {
            piercedShield = false;
            through = false;
        }
        if (r.superDamage > 0) {
            // A super shield lets nothing through; it is struck twice a sweep.
            piercedShield = false;
            shield_end = r.point;
            lastDamage = 0;
            if (bDamageSuperShield) {
                Damage strike = damage;
                // The strike gets an id of its own, whereas the ordinary hits carry the beam's id.
                strike.selfId = Globals::GetNextSpaceId();
                // A beam with no damage still takes at least 1 from a super shield.
                strike.iDamage = std::max(d, 1);
                object->DamageShield(r.point, strike, false);
                bDamageSuperShield = false;
            }
            through = false;
        } else {
            // Without the floor at 0, piercing greater than the shield's answer would add damage:
            // 1 - 2 would turn 3 into 4.
            const int absorbed = std::max(r.damage - p, 0);
            delivered = d - absorbed;
            shield_end = r.point;
            // An armed strike that meets no super shield in this frame is discarded, not saved for
            // later.
            bDamageSuperShield = false;
            lastDamage = std::max(delivered, 0);
        }
    } else {
        shield_end = final_end;
        bDamageSuperShield = false;
        lastDamage = std::max(d, 0);
    }
    if (through) {
        if (animationTimer < 0.0f) {
            contactAnimations.push_back(flight_animation);
            // Gives 0.25 to 0.34 seconds between sparks.
            animationTimer = static_cast<float>(25 + Globals::RNG.Get() % 10) / 100.0f;
        }
        // Leaves more than 5 pixels between the anchors, so a slow sweep does not pile up smoke in
        // one place.
        if (lastSmokeAnim.Distance(last_collision.point) > 5.0f) AddSmoke();
        Damage hit = damage;
        hit.iDamage = delivered;
        hit.selfId = GetSelfId();
        object->DamageBeam(target, last_collision.point, hit);
    }
    // Must come after DamageBeam, which needs last frame's end as well as this one's to cover the
    // stretch between them. It is updated behind a holding shield too, so a later breakthrough
    // does not damage the whole path swept so far.
    last_collision.point = target;
}

bool BeamWeapon::Dead()
{
    if (lifespan < 0.0f || dead) {
        // Asking whether the beam is dead also stops the weapon's firing animation.
        if (weapAnimation) weapAnimation->StopFiring();
        return true;
    }
    return false;
}

void BeamWeapon::DrawLine(Pointf start, Pointf end, int width, GL_Color lineColor)
{
    const Pointf d = end - start;
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(start.x, start.y);
    CSurface::GL_Rotate(Globals::GetVectorAngle(d.x, d.y));
    // Moving to start, turning and moving back makes the rotation pivot on start, so a laser drawn
    // level from there ends at end.
    CSurface::GL_Translate(-start.x, -start.y);
    CSurface::GL_DrawLaser(static_cast<int>(start.x), static_cast<int>(start.y), static_cast<int>(d.Magnitude()),
                           width, lineColor);
    CSurface::GL_PopMatrix();
}

void BeamWeapon::OnRenderSpecific(int spaceId)
{
    if (!checkedCollision || !movingTarget || lifespan < 0.0f) return;
    const GL_Color lineColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f);
    const int d = damage.iDamage;
    // Six pixels per point of damage: 3 damage draws 18 wide. The floor of 1 keeps a beam without
    // damage visible.
    const int fullWidth = 6 * std::max(d, 1);
    CSurface::GL_PushMatrix();
    if (!oneSpace && spaceId == currentSpace) {
        DrawLine(position, sub_end, fullWidth, lineColor);
    } else if (spaceId == destinationSpace) {
        if (piercedShield) {
            for (Animation &puff : smokeAnims) puff.OnRender(1.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
        }
        // A beam without damage that gets through would otherwise have a width of 0.
        const int w = piercedShield && d == 0 ? 1 : lastDamage;
        DrawLine(sub_start, final_end, 6 * w, lineColor);
        if (piercedShield) {
            CSurface::GL_PushMatrix();
            CSurface::GL_Translate(final_end.x - 24.0f, final_end.y - 33.0f);
            for (Animation &spark : contactAnimations) spark.OnRender(1.0f, lineColor, false);
            CSurface::GL_PopMatrix();
        }
        if (lastDamage < d || (!piercedShield && d == 0)) {
            // The full line reaches the shield; inside it only what got through.
            const bool playerSpace = destinationSpace == 0;
            const Globals::Ellipse shield = movingTarget->GetShieldShape();
            CSurface::GL_PushStencilMode();
            CSurface::GL_SetStencilMode(STENCIL_SET, playerSpace ? 16 : 48, playerSpace ? 16 : 48);
            CSurface::GL_DrawEllipse(shield.center.x, shield.center.y, static_cast<int>(shield.a),
                                     static_cast<int>(shield.b), GL_Color(1.0f, 0.0f, 0.0f, 1.0f));
            CSurface::GL_SetStencilMode(STENCIL_USE, playerSpace ? 0 : 32, playerSpace ? 16 : 48);
            DrawLine(sub_start, final_end, fullWidth, lineColor);
            CSurface::GL_PopStencilMode();
        }
    }
    CSurface::GL_PopMatrix();
}

void BeamWeapon::SaveProjectile(int fd)
{
    // The order and types must match LoadProjectile. The target is saved as an id, since its
    // pointer means nothing in a later run.
    Projectile::SaveProjectile(fd);
    sub_end.Save(fd);
    sub_start.Save(fd);
    shield_end.Save(fd);
    final_end.Save(fd);
    target2.Save(fd);
    target1.Save(fd);
    FileHelper::writeFloat(fd, lifespan);
    FileHelper::writeFloat(fd, length);
    FileHelper::writeFloat(fd, dh);
    last_collision.point.Save(fd);
    FileHelper::writeFloat(fd, animationTimer);
    FileHelper::writeInt(fd, lastDamage);
    FileHelper::writeFloat(fd, start_heading);
    FileHelper::writeFloat(fd, timer);
    FileHelper::writeInt(fd, piercedShield ? 1 : 0);
    FileHelper::writeInt(fd, oneSpace ? 1 : 0);
    FileHelper::writeInt(fd, bDamageSuperShield ? 1 : 0);
    FileHelper::writeInt(fd, movingTargetId);
}

void BeamWeapon::LoadProjectile(int fd)
{
    Projectile::LoadProjectile(fd);
    sub_end.Load(fd);
    sub_start.Load(fd);
    shield_end.Load(fd);
    final_end.Load(fd);
    target2.Load(fd);
    target1.Load(fd);
    lifespan = FileHelper::readFloat(fd);
    length = FileHelper::readFloat(fd);
    dh = FileHelper::readFloat(fd);
    last_collision.point.Load(fd);
    animationTimer = FileHelper::readFloat(fd);
    lastDamage = FileHelper::readInteger(fd);
    start_heading = FileHelper::readFloat(fd);
    timer = FileHelper::readFloat(fd);
    piercedShield = FileHelper::readInteger(fd) != 0;
    oneSpace = FileHelper::readInteger(fd) != 0;
    bDamageSuperShield = FileHelper::readInteger(fd) != 0;
    movingTargetId = FileHelper::readInteger(fd);
    // Not stored in the file. Setting it lets a loaded beam carry on its sweep without waiting for
    // a new first contact.
    checkedCollision = true;
}
