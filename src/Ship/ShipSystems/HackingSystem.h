#pragma once

#include "Gameplay/HackingDrone.h"
#include "Ship/ShipSystems/ShipSystem.h"

#include <string>
#include <utility>

// The hacking system: it launches its drone at a system of the other ship.
// Once the drone has attached the target counts as hacked; a pulse, while
// it runs, hacks it fully and keeps this system locked, and then this
// system cools down.  Its pulse table is also read by the system texts.
class HackingSystem : public ShipSystem {
public:
    // Pulse seconds by effective power 0-3.
    static constexpr float HACKING_EFFECT_TIMER[4] = {10.0f, 4.0f, 7.0f, 10.0f};
    // Lock periods after a pulse.
    static constexpr int COOL_DOWN_LOCK = 4;

    // The entry as a whole number; 0 for a level outside 0-3.
    static int GetPulseTimer(int level);

    HackingSystem(int systemId, int roomId, int shipId, int startingPower);

    // Arming forgets a queued target.
    void SetArmed(bool armed);
    bool GetArmed() const { return bArmed; }
    // Queues the target for the next frame unless blocked or locked.
    void StartHacking(ShipSystem *system);
    // Takes the target over as it was when the battle was saved.
    void ForceSystem(ShipSystem *system);
    bool CanHack();
    bool GetHacking() const { return bHacking; }
    bool CanPulse();
    void InitiatePulse();
    bool PulseActive() const { return iLockCount == -1; }
    // The hacking sound loop plays while this holds.
    bool SoundLoop();
    bool SystemDestroyed();
    int GetQueuedHackingCommand();
    int GetCurrentSystemId();
    // Answers a launch's drone part once.
    int GetSpendDrone();
    std::string GetPulseTooltip(ShipSystem *system);
    std::string GetPulseTooltip();
    void StopHacking();
    // Destroys a deployed drone; the hack itself goes on.
    void BlowHackingDrone();
    bool NeedsCommand() { return false; }
    void SetBlocked(bool blocked) { bBlocked = blocked; }
    void SetCanHack(bool can) { bCanHack = can; }

    // Drone power and launch, hacking, the pulse timer, a running pulse,
    // then the drone's own record; the target is set again by ForceSystem.
    void SaveState(int file);
    void LoadState(int file);

    void Jump() override;
    void OnLoop() override;
    void Restart() override;
    void ShipDestroyed() override { StopHacking(); }

    bool bHacking = false;
    HackingDrone drone;
    bool bBlocked = false;
    bool bArmed = false;
    ShipSystem *currentSystem = nullptr;
    // (elapsed, duration) of the pulse.
    std::pair<float, float> effectTimer{0.0f, 4.0f};
    bool bCanHack = false;
    ShipSystem *queuedSystem = nullptr;
    int spendDrone = 0;

private:
    // The pulse length of the present power, the level clamped to the table.
    float PulseDuration();
    // Ends a running pulse into the cool-down.
    void EndPulse();
};
