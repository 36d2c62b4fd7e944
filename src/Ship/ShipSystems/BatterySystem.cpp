/*
 * Lends the ship's PowerManager two bars per bar of system power while a 30-second timer runs.
 * SetTurnedOn starts the run; OnLoop reports the bars again each tick and ends the run through
 * TurnOff when time is up, a hack pulse hits or the system stops functioning.
 */
#include "Ship/ShipSystems/BatterySystem.h"

#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/EventSystem.h"
#include "Utilities/SoundControl.h"

namespace {

constexpr int EVENT_STARTED_BATTERY = 11;
constexpr int RUN_SECONDS = 30;

}  // namespace

BatterySystem::BatterySystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower), timer(30, 30)
{
    timer.SetLoop(false);
}

void BatterySystem::TurnOff()
{
    // OnLoop calls this on every tick while the system is down; without the test each call would
    // add to the lock and queue the sound again.
    if (bTurnedOn) {
        soundeffect = "batteryStop";
        // A booster shortens the cool-down by its value.
        const float v = HasEquipment("BATTERY_BOOSTER") ? GetAugmentationValue("BATTERY_BOOSTER") : 1.0f;
        // The cast drops fractions: a booster value of 0.5 gives 2, and 0.4 gives 1.6, so 1.
        AddLock(static_cast<int>(4.0f * v));
    }
    bTurnedOn = false;
}

void BatterySystem::SetTurnedOn(bool on, bool force)
{
    if (on && GetLocked() && !force) return;
    if (!on || !Functioning()) {
        TurnOff();
        return;
    }
    if (!bTurnedOn) {
        EventSystem::EventManager.AddEvent(EVENT_STARTED_BATTERY);
        SoundControl::Sounds.PlaySoundMix("batteryStart", -1.0f, false);
    }
    bTurnedOn = true;
    LockSystem(-1);
    timer.Start(RUN_SECONDS);
    PowerManager::GetPowerManager(iShipId)->SetBatteryPower(2 * GetEffectivePower());
}

void BatterySystem::ForceReady()
{
    if (iLockCount > 0) LockSystem(0);
}

void BatterySystem::SetTimerProgress(float p)
{
    if (bTurnedOn) timer.SetCurrentTime(p * timer.CurrentGoal());
}

void BatterySystem::OnLoop()
{
    ShipSystem::OnLoop();
    if (!Functioning()) TurnOff();
    PowerManager *reactor = PowerManager::GetPowerManager(iShipId);
    const bool pulse = iHackEffect > 1 && bUnderAttack;
    reactor->SetHacked(pulse);
    if (pulse) TurnOff();
    timer.SetMaxTime(static_cast<float>(RUN_SECONDS));
    if (bTurnedOn) {
        timer.Update();
        if (timer.Done()) TurnOff();
        reactor->SetBatteryPower(2 * GetEffectivePower());
    } else {
        reactor->SetBatteryPower(0);
    }
    if (!soundeffect.empty()) {
        SoundControl::Sounds.PlaySoundMix(soundeffect, -1.0f, false);
        soundeffect.clear();
    }
}

void BatterySystem::Jump()
{
    // The order matters: OnLoop takes the extra bars back at once, and the lock is cleared last
    // because TurnOff may just have added a cool-down.
    TurnOff();
    OnLoop();
    LockSystem(0);
}
