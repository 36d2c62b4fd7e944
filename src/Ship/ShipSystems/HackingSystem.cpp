/*
 * Runs a hack from launch through pulse to cool-down. A target given to StartHacking waits in
 * queuedSystem until OnLoop launches the drone and moves it to currentSystem; while there is power
 * and the drone has arrived, OnLoop then rewrites the target's hacking level, 1 normally and 2 in
 * a pulse. A pulse has no flag of its own: it runs exactly while the lock count is -1, so
 * LockSystem both starts and ends it.
 */
#include "Ship/ShipSystems/HackingSystem.h"

#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"
#include "Utilities/TextLibrary.h"

#include <algorithm>

HackingSystem::HackingSystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower), drone(shipId, Globals::GetNextSpaceId())
{
    if (const ShipGraph *graph = ShipGraph::GetShipInfo(shipId)) drone.SetCurrentLocation(graph->GetRoomCenter(roomId));
}

float HackingSystem::PulseDuration()
{
    return HACKING_EFFECT_TIMER[std::clamp(GetEffectivePower(), 0, 3)];
}

// OnLoop calls this on every frame without a working hack, so the test keeps an idle system from
// being locked again and again.
void HackingSystem::EndPulse()
{
    if (PulseActive()) LockSystem(COOL_DOWN_LOCK);
}

void HackingSystem::SetArmed(bool armed)
{
    if (armed) queuedSystem = nullptr;
    bArmed = armed;
}

void HackingSystem::StartHacking(ShipSystem *system)
{
    if (bBlocked || GetLocked()) return;
    bArmed = false;
    queuedSystem = system;
}

// Skips the launch steps of OnLoop: no sound is played and no drone part is charged.
void HackingSystem::ForceSystem(ShipSystem *system)
{
    bHacking = true;
    currentSystem = system;
}

bool HackingSystem::CanHack()
{
    return !bHacking && Functioning() && bCanHack;
}

// The lock test refuses a second pulse both while one runs and during the cool-down.
bool HackingSystem::CanPulse()
{
    return bHacking && GetEffectivePower() > 0 && currentSystem && !currentSystem->CompletelyDestroyed() &&
           drone.arrived && !GetLocked();
}

void HackingSystem::InitiatePulse()
{
    if (!CanPulse()) return;
    currentSystem->TriggerIonPulse();
    LockSystem(-1);
    effectTimer.first = 0.0f;
    SoundControl::Sounds.PlaySoundMix("hackStart", -1.0f, false);
}

bool HackingSystem::SoundLoop()
{
    return bHacking && PulseActive() && drone.arrived;
}

bool HackingSystem::SystemDestroyed()
{
    return currentSystem && currentSystem->CompletelyDestroyed();
}

int HackingSystem::GetQueuedHackingCommand()
{
    return queuedSystem ? queuedSystem->GetRoomId() : -1;
}

int HackingSystem::GetCurrentSystemId()
{
    return currentSystem ? currentSystem->GetId() : -1;
}

// Reading clears the charge, so a second call after the same launch answers 0.
int HackingSystem::GetSpendDrone()
{
    const int spend = spendDrone;
    spendDrone = 0;
    return spend;
}

std::string HackingSystem::GetPulseTooltip(ShipSystem *system)
{
    if (!system) return Globals::Library.GetText("hack_no_system");
    return Globals::Library.GetText("hack_" + system->GetName());
}

std::string HackingSystem::GetPulseTooltip()
{
    return GetPulseTooltip(currentSystem);
}

void HackingSystem::StopHacking()
{
    if (currentSystem) {
        currentSystem->StopHacking();
        currentSystem = nullptr;
        queuedSystem = nullptr;
    }
    bHacking = false;
    drone.BlowUp(true);
}

void HackingSystem::BlowHackingDrone()
{
    if (drone.GetDeployed()) drone.BlowUp(false);
}

void HackingSystem::Jump()
{
    // The base call is the one a hacker makes on its target, so it deals with a hack on this
    // system; the next call gives up the target this system holds.
    ShipSystem::StopHacking();
    StopHacking();
    // A jump ends a pulse and its cool-down at once.
    LockSystem(0);
}

void HackingSystem::Restart()
{
    ShipSystem::Restart();
    bHacking = false;
}

void HackingSystem::OnLoop()
{
    ShipSystem::OnLoop();
    if (bHacking && drone.Destroyed()) StopHacking();

    // A queued target stays queued until the system functions, and the drone leaves on that frame.
    if (queuedSystem && Functioning()) {
        // The old target is let go before the pointer is overwritten, or it would keep its hacking
        // level.
        if (currentSystem) currentSystem->StopHacking();
        drone.SetPowered(true);
        drone.SetDeployed(true);
        spendDrone = 1;
        bHacking = true;
        currentSystem = queuedSystem;
        drone.prefRoom = currentSystem->GetRoomId();
        SoundControl::Sounds.PlaySoundMix("droneLaunch", -1.0f, false);
        queuedSystem = nullptr;
    }

    drone.SetHacked(bUnderAttack ? iHackEffect : 0);
    if (drone.GetDeployed()) drone.SetPowered(GetEffectivePower() > 0);

    const bool selfPulsed = iHackEffect > 1 && bUnderAttack;
    // Without power, or while this system is itself pulsed, the target is released but
    // currentSystem and bHacking stay, so the hack resumes when the cause has passed.
    if (!bHacking || GetEffectivePower() <= 0 || selfPulsed) {
        EndPulse();
        if (currentSystem) currentSystem->StopHacking();
        effectTimer.first = 0.0f;
    } else if (drone.arrived && currentSystem) {
        currentSystem->bUnderAttack = true;
        if (PulseActive()) {
            currentSystem->SetHackingLevel(2);
            // At speed factor 1 a frame adds 0.0625, so a pulse of 4 reaches exactly 4 after 64
            // frames and, the test being strict, ends on the 65th.
            effectTimer.first += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
            if (effectTimer.first > effectTimer.second) EndPulse();
        } else {
            currentSystem->SetHackingLevel(1);
        }
    }

    // With 2 of 4 seconds run, going from power 1 to 2 gives 2 / 4 * 7 = 3.5 of 7. The old length
    // is needed for this, so it is replaced last.
    const float duration = PulseDuration();
    if (effectTimer.second != duration) {
        // A change of power keeps the part of the pulse already run; a length
        // of 0 (only a damaged record holds one) restarts it.
        effectTimer.first = effectTimer.second > 0.0f ? effectTimer.first / effectTimer.second * duration : 0.0f;
        effectTimer.second = duration;
    }
}

void HackingSystem::SaveState(int file)
{
    FileHelper::writeInt(file, drone.GetPowered() ? 1 : 0);
    FileHelper::writeInt(file, drone.GetDeployed() ? 1 : 0);
    FileHelper::writeInt(file, bHacking ? 1 : 0);
    FileHelper::writeFloat(file, effectTimer.first);
    FileHelper::writeFloat(file, effectTimer.second);
    FileHelper::writeInt(file, PulseActive() ? 1 : 0);
    drone.SaveState(file);
}

// Reads in the exact order SaveState writes. A saved pulse comes back by taking the -1 lock again;
// until ForceSystem supplies the target, OnLoop has nothing to hack.
void HackingSystem::LoadState(int file)
{
    drone.SetPowered(FileHelper::readInteger(file) != 0);
    if (FileHelper::readInteger(file) != 0) drone.SetDeployed(true);
    bHacking = FileHelper::readInteger(file) != 0;
    effectTimer.first = FileHelper::readFloat(file);
    effectTimer.second = FileHelper::readFloat(file);
    if (FileHelper::readInteger(file) != 0) LockSystem(-1);
    drone.LoadState(file);
}
