/*
 * Times the attacks of two crew drone sprites and draws the ion one's effects. Door damage is put
 * in fDamageDone while the attack strip is on frame 0, and a flag cleared on later frames keeps it
 * to one amount per cycle. For the ion blast, UpdateShooting moves through the wait, the charge
 * strip and the glow, and FireShot reports the blast once ionEffect is high enough. The explosion
 * has its own update and drawing, so it plays on after the charge has been stopped.
 */
#include "Gameplay/CrewDroneAnimations.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <algorithm>

namespace {

// The facings in the order their strips are brought in step.
constexpr int kStepOrder[4] = {DIR_DOWN, DIR_LEFT, DIR_RIGHT, DIR_UP};

// One hit of a spark or a door attack: 3.000 to 7.000.
float DoorHit()
{
    return static_cast<float>(Globals::RNG.Get() % 4001 + 3000) / 1000.0f;
}

void Play(const std::string &sound)
{
    SoundControl::Sounds.PlaySoundMix(sound, -1.0f, false);
}

}  // namespace

/*---------------------------- RepairAnimation ----------------------------*/

RepairAnimation::RepairAnimation(int iShipId, Pointf position, bool enemy)
    : CrewAnimation(iShipId, "repair", position, enemy)
{
}

bool RepairAnimation::FireShot()
{
    Animation &current = Current();
    const float progress = current.GetProgress();
    // The four facings share one progress, so a drone that turns in mid-attack goes on at the same
    // point of the strip.
    for (int dir : kStepOrder) anims[dir][ANIM_SHOOTING].SetProgress(progress);
    const int frame = current.GetCurrentFrame();
    // Frame 0 can last for several updates. On frames 0, 0, 1, 2, 0, 0 the flag starts set, is
    // cleared at 1, and one amount is recorded at the first 0 after 2.
    if (frame > 0) {
        sparked = false;
    } else if (frame == 0 && !sparked) {
        sparked = true;
        fDamageDone = DoorHit();
    }
    return false;
}

/*--------------------------- IonDroneAnimation ---------------------------*/

IonDroneAnimation::IonDroneAnimation(int iShipId, Pointf position, bool enemy)
    : CrewAnimation(iShipId, "boarder_ion", position, enemy)
{
    shootTimer.ResetMinMax(6000, 6000);
    shootTimer.SetLoop(true);
    shootTimer.Start(-1);

    AnimationControl &control = AnimationControl::Animations;
    ionExplosion = control.GetAnimation("explosion_big1_ion");
    ionAnimation = control.GetAnimation("boarder_ion_ion");
    static const char *const kDoorNames[4] = {"boarder_ion_shoot_down", "boarder_ion_shoot_right",
                                              "boarder_ion_shoot_up", "boarder_ion_shoot_left"};
    for (int dir = 0; dir < 4; ++dir) {
        doorAnimations[dir] = control.GetAnimation(kDoorNames[dir]);
        doorAnimations[dir].Start(true);
        doorAnimations[dir].SetLoop(true, 0.0f);
    }
    ionGlow = control.GetAnimation("boarder_ion_glow");
    ionGlow.Start(true);
}

void IonDroneAnimation::OnRender(float scale, int selectedState, bool outlineOnly)
{
    CrewAnimation::OnRender(scale, selectedState, outlineOnly);
    if (outlineOnly || !ionAnimation.Running()) return;
    ionGlow.position = Pointf(lastPosition.x - 17.0f, lastPosition.y - 17.0f);
    // ionEffect climbs to 1.25 before the blast, so the opacity is capped at 1.
    ionGlow.OnRender(std::min(ionEffect, 1.0f), GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
}

void IonDroneAnimation::OnRenderProps()
{
    if (!ionExplosion.Running()) return;
    const GL_Color c = COLOR_BLUE_ION;
    ionExplosion.OnRender(1.0f, GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f), false);
}

void IonDroneAnimation::OnUpdateEffects()
{
    if (!ionExplosion.Running()) return;
    ionExplosion.Update();
    if (ionExplosion.Done()) ionExplosion.tracker.Stop(false);
}

void IonDroneAnimation::UpdateShooting()
{
    if (shootTimer.Done()) {
        ionAnimation.Start(true);
        ionEffect = 0.0f;
        Play("ionBoarderCharge");
    }
    Animation &current = Current();
    if (bDoorTarget) {
        const float progress = current.GetProgress();
        for (int dir : kStepOrder) doorAnimations[dir].SetProgress(progress);
        current = doorAnimations[SafeDir(direction)];
        current.Update();
        const int frame = current.GetCurrentFrame();
        if (frame > 0) {
            // damagedDoor starts clear, so unlike the repair strip the first frame 0 already
            // records a hit.
            damagedDoor = false;
        } else if (frame == 0 && !damagedDoor) {
            damagedDoor = true;
            fDamageDone = DoorHit();
        }
        // The charge is held at its start for as long as the door holds.
        ionEffect = 0.0f;
        ionAnimation.Start(true);
    } else if (ionAnimation.Running()) {
        ionAnimation.Update();
        // A finished strip still counts as running until its tracker is stopped, so this line
        // keeps adding. At a speed factor of 1 it adds 0.0625 per update, and 1.25 is reached
        // after 20 of them.
        if (ionAnimation.Done()) ionEffect += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
        current = ionAnimation;
    } else {
        current = anims[DIR_DOWN][ANIM_WALKING];
        // The wait advances only in this branch, so time spent on a door or on a charge does not
        // count towards the next blast.
        shootTimer.Update();
    }
}

bool IonDroneAnimation::FireShot()
{
    if (!ionAnimation.Running() || ionEffect < 1.25f) return false;
    Play("ionHit1");
    shootTimer.Start(-1);
    ionExplosion.Start(true);
    const int halfWidth = static_cast<int>(static_cast<float>(ionExplosion.GetFrameWidth()) * ionExplosion.fScale) / 2;
    const int halfHeight =
        static_cast<int>(static_cast<float>(ionExplosion.GetFrameHeight()) * ionExplosion.fScale) / 2;
    ionExplosion.position = Pointf(lastPosition.x - static_cast<float>(halfWidth),
                                   lastPosition.y - static_cast<float>(halfHeight));
    // Stopping the strip is what keeps the next call from firing again, since ionEffect stays at
    // 1.25 or more until a new charge, a door attack or Restart clears it.
    ionAnimation.tracker.Stop(false);
    return true;
}

void IonDroneAnimation::Restart()
{
    CrewAnimation::Restart();
    shootTimer.Start(-1);
    ionAnimation.tracker.Stop(false);
    ionEffect = 0.0f;
}
