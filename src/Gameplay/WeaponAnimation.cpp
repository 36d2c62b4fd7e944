/*
 * Plays a weapon's frames: up to iChargedFrame they follow the charge, after it they show the
 * shot. SetChargedLevel picks the frame while idle, StartFire begins a shot, and Update moves it
 * on and raises bFireShot at the fire frame. The owner collects that flag once through FireShot,
 * and StartFire refuses until it has. With iChargeLevels set, the frames after the charged one are
 * split into equal segments. OnRender and RenderChargeBar share one placement for mount, mirror,
 * rotation and slide.
 */
#include "Gameplay/WeaponAnimation.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <cmath>

namespace {

const GL_Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// A float truncated toward zero into an int: NaN is 0 and values past the
// int range stop at its ends, so no frame index comes from undefined
// behaviour.
int Truncate(float v)
{
    if (!(v == v)) return 0;
    // As a float this literal rounds up to 2147483648, so the cast below sees only values that
    // fit.
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(v);
}

}  // namespace

WeaponAnimation::WeaponAnimation() : anim(nullptr, 1.0f, AnimationDescriptor{}, Pointf(0.0f, 0.0f))
{
    Construct();
}

WeaponAnimation::WeaponAnimation(GL_Texture *tex, AnimationDescriptor desc, int chargedFrame, int fireFrame,
                                 Point firePoint, Point mount)
    : anim(tex, 2.0f, desc, Pointf(0.0f, 0.0f)), iChargedFrame(chargedFrame), iFireFrame(fireFrame),
      fireLocation(firePoint), mountPoint(mount)
{
    Construct();
}

void WeaponAnimation::Construct()
{
    explosionAnim = AnimationControl::Animations.GetAnimation("explosion_random");
    // Half a 64-unit square back, so the picture surrounds the origin, which OnRender moves to the
    // weapon's middle.
    explosionAnim.SetPosition(Point(-32, -32));
    chargeBox = CachedImage("combatUI/box_hostiles_weapon_charge.png", 0, 0);
    chargeBar = CachedImage("combatUI/box_hostiles_weapon_chargebar.png", 2, 2);
    ComputeDirection();
    anim.Start(true);
}

// Clips the sparks to the smaller of the two drawn sizes on each axis. A weapon drawn 40 wide with
// sparks 64 wide gives a mask from 0 to 40.
void WeaponAnimation::MaskSparks()
{
    const int sx = std::min(Truncate(static_cast<float>(anim.info.frameWidth) * anim.fScale),
                            Truncate(static_cast<float>(hackSparks.info.frameWidth) * hackSparks.fScale));
    const int sy = std::min(Truncate(static_cast<float>(anim.info.frameHeight) * anim.fScale),
                            Truncate(static_cast<float>(hackSparks.info.frameHeight) * hackSparks.fScale));
    hackSparks.MaskX(0, sx);
    hackSparks.MaskY(0, sy);
}

void WeaponAnimation::OnInit()
{
    hackSparks = AnimationControl::Animations.GetAnimation("stun_spark_big");
    // The assignment above replaced the whole animation, so its mask has to be set again.
    MaskSparks();
}

int WeaponAnimation::SegmentLength() const
{
    const int levels = iChargeLevels > 0 ? iChargeLevels : 1;
    // With 12 frames, charged frame 4 and 2 levels, a segment is 4 frames long. The result is at
    // least 1, because Update divides by it.
    const int s = (anim.info.numFrames - iChargedFrame) / levels;
    return s > 0 ? s : 1;
}

int WeaponAnimation::DrawnWidth() const
{
    return Truncate(static_cast<float>(anim.info.frameWidth) * anim.fScale);
}

int WeaponAnimation::DrawnHeight() const
{
    return Truncate(static_cast<float>(anim.info.frameHeight) * anim.fScale);
}

void WeaponAnimation::Update()
{
    // Kept from before the advance so that crossing the fire frame can be seen. While nothing
    // fires, old equals now and none of the tests below raises a shot.
    const int old = anim.currentFrame;
    if (bFiring) {
        anim.Update();
        if (iChargeLevels == 0) {
            bFiring = !anim.Done();
        } else {
            const int s = SegmentLength();
            const int frame = anim.currentFrame;
            currentOffset = ((frame - iChargedFrame) / s) * iChargeOffset;
            // Firing ends after the segment of the boost level: with charged frame 4, length 4 and
            // level 0, the first frame past 8 stops it and returns the weapon to frame 0.
            if (frame > iChargedFrame + (boostLevel + 1) * s || anim.Done()) {
                anim.SetCurrentFrame(0);
                bFiring = false;
            }
        }
    }

    const int now = anim.currentFrame;
    if (iChargeLevels == 0) {
        // A long frame can step over the fire frame; the shot still leaves
        // once, or the weapon would hold it queued for ever.
        if (old < iFireFrame && now >= iFireFrame) bFireShot = true;
    } else if (now != iChargedFrame) {
        const int s = SegmentLength();
        if (s == 1) {
            // With segments one frame long, each change of frame is a shot.
            if (now != old) bFireShot = true;
        } else {
            // C++ remainders keep the dividend's sign, as the segments expect.
            const int at = iFireFrame - iChargedFrame;
            // Raises one shot as a segment's fire position is reached. With charged frame 4, fire
            // frame 6 and length 4, that is at frames 6, 10 and 14.
            if ((now - iChargedFrame) % s == at && (old - iChargedFrame) % s != at) bFireShot = true;
        }
    }

    explosionAnim.Update();

    // Sparks need both power and a hack level of at least 2.
    if (iHackLevel < 2 || !bPowered) {
        hackSparks.Stop();
    } else if (!hackSparks.Running()) {
        hackSparks.Start(true);
    }
    hackSparks.Update();
    if (hackSparks.Running() && hackSparks.tracker.Done()) {
        MaskSparks();
        const int g = DrawnHeight() - DrawnWidth();
        // The test for g keeps the remainder from dividing by zero when the weapon is no taller
        // than it is wide.
        if (g > 0) hackSparks.SetPosition(Point(0, -(Globals::RNG.Get() % g)));
        hackSparks.SetMirror((Globals::RNG.Get() & 1) != 0);
        hackSparks.Start(true);
    }
}

void WeaponAnimation::SetChargedLevel(float charged)
{
    fActualChargeLevel = charged;
    // Rescales the part after the delay to run from 0 to 1: a delay of 0.2 and a charge of 0.6
    // give 0.5. The delay must stay below 1, or the divisor is zero.
    fChargeLevel = std::max(0.0f, (charged - fDelayChargeTime) / (1.0f - fDelayChargeTime));
    // The levels are stored even during a shot, but the frame then belongs to Update.
    if (bFiring) return;
    if (charged < 1.0f) {
        anim.SetCurrentFrame(Truncate(fChargeLevel * static_cast<float>(iChargedFrame)));
    } else {
        anim.SetCurrentFrame(iChargedFrame);
    }
}

// Acts only on a change, so repeated calls do not restart the slide. Both directions start from
// the tracker's current time, so a switch halfway turns round from there. A shot already flagged
// can still be collected after power goes.
void WeaponAnimation::SetPowered(bool powered)
{
    if (bPowered && !powered) {
        bFiring = false;
        anim.SetCurrentFrame(0);
        slideTracker.StartReverse(slideTracker.current_time);
    } else if (!bPowered && powered) {
        slideTracker.Start(slideTracker.current_time);
    }
    bPowered = powered;
}

bool WeaponAnimation::StartFire()
{
    if (bFiring || bFireShot) return false;
    anim.Start(true);
    // Set after Start, so the shot begins at the charged frame whatever frame Start leaves.
    anim.SetCurrentFrame(iChargedFrame);
    bFiring = true;
    bFireShot = false;
    return true;
}

bool WeaponAnimation::FireShot()
{
    const bool fired = bFireShot;
    bFireShot = false;
    return fired;
}

void WeaponAnimation::SetFireLevel(float completed)
{
    const float span = static_cast<float>(anim.info.numFrames - 1 - iFireFrame);
    // 0 gives the fire frame and 1 the last frame. With 12 frames and fire frame 6, 0.5 gives 8.5,
    // cut to 8.
    anim.SetCurrentFrame(Truncate(span * completed + static_cast<float>(iFireFrame)));
}

void WeaponAnimation::SetFireTime(float time)
{
    const int frames = anim.info.numFrames;
    // Without frames after the charged one there is nothing to stretch.
    if (frames <= 0 || frames - iChargedFrame <= 0) return;
    // The length covers the whole strip, so it is stretched until the part after the charged frame
    // lasts the given time: 12 frames, charged frame 4 and time 2 give a length of 3.
    anim.SetLength(time / (static_cast<float>(frames - iChargedFrame) / static_cast<float>(frames)));
}

void WeaponAnimation::SetBoostLevel(int value)
{
    // Update uses the level to decide where a shot ends, so it must not change during one.
    if (bFiring) return;
    boostLevel = value;
    boostAnim.SetCurrentFrame(value);
}

void WeaponAnimation::SetHacked(int val)
{
    iHackLevel = val;
    if (val <= 0) hackSparks.Stop();
}

void WeaponAnimation::Explode()
{
    if (!explosionAnim.Running()) explosionAnim.Start(true);
}

void WeaponAnimation::SetChargeImage(GL_Texture *tex)
{
    iChargeImage = CachedImage(tex, 0, 0);
}

void WeaponAnimation::SetBoostAnimation(Animation boost)
{
    boostAnim = boost;
}

void WeaponAnimation::SetMount(WeaponMount wMount)
{
    mount = wMount;
    bMirrored = wMount.mirror;
    bRotation = wMount.rotate;
    renderPoint = wMount.position;
    slideDirection = wMount.slide;
}

void WeaponAnimation::ComputeDirection()
{
    // 4 means no direction chosen yet; any other value is kept. The result is 1 for a plain
    // weapon, 0 for a rotated one, and 2 more when mirrored.
    if (slideDirection != 4) return;
    slideDirection = (bRotation ? 0 : 1) + (bMirrored ? 2 : 0);
}

Pointf WeaponAnimation::GetSlide() const
{
    // At progress 0 the weapon sits half its drawn size from its place, and at 1 it has arrived.
    // Direction 1 with a half width of 16 and progress 0.25 gives x = -12.
    const float d = 1.0f - slideTracker.Progress(-1.0f);
    int w = DrawnWidth();
    int h = DrawnHeight();
    if (bRotation) std::swap(w, h);
    const float hw = static_cast<float>(w / 2);
    const float hh = static_cast<float>(h / 2);
    switch (slideDirection) {
    case 0:
        return Pointf(0.0f, -hh * d);
    case 1:
        return Pointf(-hw * d, 0.0f);
    case 2:
        return Pointf(0.0f, hh * d);
    case 3:
        return Pointf(hw * d, 0.0f);
    default:
        return Pointf(0.0f, 0.0f);
    }
}

// Leaves one matrix pushed, which the caller must pop on each way out. It also refreshes
// fireMountVector, so that vector reflects the mount as of the last draw.
void WeaponAnimation::PushPlacement()
{
    const int W = DrawnWidth();
    Point f = fireLocation;
    Point m = mountPoint;
    if (bMirrored) {
        f.x = W - f.x;
        m.x = W - m.x;
    }
    const Point v = f - m;
    // Turns the vector a quarter, matching the rotation below: (10, 3) becomes (-3, 10).
    fireMountVector = bRotation ? Point(-v.y, v.x) : v;

    const Pointf slide = GetSlide();
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(static_cast<float>(renderPoint.x - m.x) + std::round(slide.x),
                           static_cast<float>(renderPoint.y - m.y) + std::round(slide.y));
    if (bRotation) {
        // Moves to the mount point, turns and moves back, so the mount point stays fixed while the
        // weapon turns around it.
        CSurface::GL_Translate(static_cast<float>(m.x), static_cast<float>(m.y));
        CSurface::GL_Rotate(90.0f);
        CSurface::GL_Translate(static_cast<float>(-m.x), static_cast<float>(-m.y));
    }
}

void WeaponAnimation::OnRender(float alpha)
{
    PushPlacement();
    // The weapon vanishes for the last fifth of its explosion, while the blast still covers the
    // place.
    if (!(explosionAnim.Running() && explosionAnim.GetProgress() >= 0.8f)) {
        anim.OnRender(alpha, kWhite, bMirrored);
    }
    if (!iChargeImage.IsEmpty() && !bFiring && anim.currentFrame != iChargedFrame) {
        iChargeImage.SetMirrored(bMirrored);
        iChargeImage.OnRender(GL_Color(1.0f, 1.0f, 1.0f, fChargeLevel));
    }
    if (boostAnim.GetAnimationId() && boostLevel >= 0) boostAnim.OnRender(alpha, kWhite, bMirrored);
    if (hackSparks.Running()) hackSparks.OnRender(1.0f, kWhite, false);
    if (explosionAnim.Running() && !explosionAnim.Done()) {
        int w = DrawnWidth();
        int h = DrawnHeight();
        if (bRotation) std::swap(w, h);
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(w / 2), static_cast<float>(h / 2));
        explosionAnim.OnRender(1.0f, kWhite, false);
        CSurface::GL_PopMatrix();
    }
    CSurface::GL_PopMatrix();
    // Advanced here alone, so drawing the charge bar in the same frame does not speed up the
    // slide.
    slideTracker.Update();
}

void WeaponAnimation::RenderChargeBar(float alpha)
{
    (void)alpha;
    // Pushed before the test, so the early return has to pop as well.
    PushPlacement();
    if (playerShip || !bPowered || !(bShowCharge || iHackLevel > 0)) {
        CSurface::GL_PopMatrix();
        return;
    }
    CSurface::GL_Translate(bMirrored ? -18.0f : static_cast<float>(DrawnWidth() + 10), 0.0f);
    const GL_Color base = iHackLevel > 1 ? COLOR_PURPLE_HACKING : COLOR_YELLOW;
    const GL_Color color(base.r / 255.0f, base.g / 255.0f, base.b / 255.0f, 1.0f);
    chargeBox.OnRender(color);
    if (fActualChargeLevel > 0.0f) {
        // The bar is 31 units high and rounds up, so the smallest charge shows one. A charge of
        // 0.5 gives 16 and a top at 17; the bottom stays at 33.
        const int n = std::min(31, Truncate(std::ceil(31.0f * fActualChargeLevel)));
        const float part = static_cast<float>(n) / 31.0f;
        chargeBar.SetPosition(2, 33 - n);
        chargeBar.SetPartial(0.0f, 1.0f - part, 1.0f, part);
        chargeBar.OnRender(color);
    }
    CSurface::GL_PopMatrix();
}

void WeaponAnimation::RenderIcon()
{
    // Works on a copy, so showing the charged frame does not disturb the weapon's own animation.
    Animation icon = anim;
    icon.SetCurrentFrame(iChargedFrame);
    const float w = static_cast<float>(icon.info.frameWidth) * icon.fScale;
    const float h = static_cast<float>(icon.info.frameHeight) * icon.fScale;
    icon.position = Pointf(-w / 2.0f, -h / 2.0f);
    CSurface::GL_PushMatrix();
    CSurface::GL_Rotate(90.0f);
    icon.OnRender(1.0f, kWhite, true);
    CSurface::GL_PopMatrix();
}

// LoadState reads these fields back in the same order, so a change here needs the same change
// there.
void WeaponAnimation::SaveState(int fd) const
{
    anim.SaveState(fd);
    FileHelper::writeFloat(fd, slideTracker.Progress(-1.0f));
    FileHelper::writeInt(fd, bFiring ? 1 : 0);
    FileHelper::writeInt(fd, bFireShot ? 1 : 0);
    FileHelper::writeInt(fd, boostLevel);
    boostAnim.SaveState(fd);
}

void WeaponAnimation::LoadState(int fd)
{
    anim.LoadState(fd);
    slideTracker.SetProgress(FileHelper::readFloat(fd));
    bFiring = FileHelper::readInteger(fd) != 0;
    bFireShot = FileHelper::readInteger(fd) != 0;
    // The boost state joined the record with version 9.
    if (Settings::GetLoadingSaveVersion() >= 9) {
        // An older record lacks these fields; reading them anyway would consume the data that
        // follows.
        boostLevel = FileHelper::readInteger(fd);
        boostAnim.LoadState(fd);
    }
}
