/*
 * Times a cloak whose length follows the system's power. SetTurnedOn takes the lock and starts the
 * timer, OnLoop advances it and FiredWeapon pushes it forward; running out, a hack pulse or loss
 * of function all end in TurnOff, which starts the cool-down. Sounds wait in soundeffect until the
 * next OnLoop plays them.
 */
#include "Ship/ShipSystems/CloakingSystem.h"

#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

namespace {

constexpr int SECONDS_PER_BAR = 5;

}  // namespace

CloakingSystem::CloakingSystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower), timer(500, 500), glowTracker(2.0f, true)
{
    timer.SetLoop(false);
    glowTracker.Start(0.0f);
}

CloakingSystem::~CloakingSystem()
{
    CSurface::GL_DestroyPrimitive(glowImage);
}

void CloakingSystem::TurnOff()
{
    if (bTurnedOn) {
        soundeffect = "decloak";
        AddLock(4);
    }
    bTurnedOn = false;
}

void CloakingSystem::SetTurnedOn(bool on)
{
    if (on && GetLocked()) return;
    if (!on || !Functioning()) {
        TurnOff();
        return;
    }
    if (!bTurnedOn) soundeffect = "cloak";
    bTurnedOn = true;
    LockSystem(-1);
    // Two bars give a 10-second cloak.
    timer.Start(SECONDS_PER_BAR * GetEffectivePower());
}

void CloakingSystem::ForceReady()
{
    if (iLockCount > 0) LockSystem(0);
}

void CloakingSystem::FiredWeapon()
{
    // With a goal of 10 seconds each shot adds 2 to the elapsed time, so five shots use up a full
    // cloak. The decloaking itself is left to the next OnLoop.
    if (!HasAugmentation("CLOAK_FIRE")) timer.SetCurrentTime(timer.CurrentTime() + timer.CurrentGoal() / 5.0f);
}

void CloakingSystem::OnLoop()
{
    ShipSystem::OnLoop();
    glowTracker.Update();
    if ((iHackEffect > 1 && bUnderAttack) || !Functioning()) TurnOff();
    // Losing a bar shortens what is left of the cloak in proportion.
    timer.SetMaxTime(static_cast<float>(SECONDS_PER_BAR * GetEffectivePower()));
    if (bTurnedOn) {
        timer.Update();
        if (timer.Done()) TurnOff();
    }
    if (!soundeffect.empty()) {
        SoundControl::Sounds.PlaySoundMix(soundeffect, -1.0f, false);
        soundeffect.clear();
    }
}

void CloakingSystem::Jump()
{
    TurnOff();
}

void CloakingSystem::OnRenderFloor()
{
    if (iShipId != 0) return;
    ShipSystem::OnRenderFloor();
    if (!bTurnedOn) return;
    // Made on the first cloaked frame and kept for later ones; the destructor releases it.
    if (!glowImage) {
        glowImage = ResourceControl::GlobalResources.CreateImagePrimitive(
            "ship/interior/" + interiorImageName + "_glow.png", roomShape.x, roomShape.y, 0,
            GL_Color(1.0f, 1.0f, 1.0f, 1.0f), 1.0f, false);
    }
    CSurface::GL_RenderPrimitiveWithAlpha(glowImage, glowTracker.GetAlphaLevel(false));
}

void CloakingSystem::Save(int file)
{
    FileHelper::writeInt(file, bTurnedOn ? 1 : 0);
    FileHelper::writeInt(file, timer.Running() ? 1 : 0);
    FileHelper::writeFloat(file, timer.CurrentGoal());
    FileHelper::writeFloat(file, timer.CurrentTime());
}

void CloakingSystem::Load(int file)
{
    // Set directly instead of through SetTurnedOn, so loading plays no sound and takes no lock.
    // The reads must keep the order of the writes in Save.
    bTurnedOn = FileHelper::readInteger(file) != 0;
    // Started before the goal and elapsed time are restored, so that the saved values have the
    // last word.
    if (FileHelper::readInteger(file) != 0) timer.Start(-1);
    timer.SetMaxTime(FileHelper::readFloat(file));
    timer.SetCurrentTime(FileHelper::readFloat(file));
}
