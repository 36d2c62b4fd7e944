#pragma once

#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/TimerHelper.h"

#include <string>

// The backup battery: switched on, it opens a pool of extra reactor bars for
// 30 seconds, holding itself locked; then it cools down under a timed lock.
class BatterySystem : public ShipSystem {
public:
    BatterySystem(int systemId, int roomId, int shipId, int startingPower);

    // `force` turns it on even while locked (a loaded save, the enemy AI).
    void SetTurnedOn(bool on, bool force);
    bool Ready() { return !GetLocked() && !bTurnedOn; }
    // Ends a timed cool-down at once.
    void ForceReady();
    float GetTimerProgress() const { return timer.Progress(); }
    // Only while running: puts the elapsed time at p of the run.
    void SetTimerProgress(float p);
    // Ends the run and leaves the battery ready for the next beacon.
    void Jump() override;
    void OnLoop() override;

    bool bTurnedOn = false;
    TimerHelper timer;
    std::string soundeffect;

private:
    void TurnOff();
};
