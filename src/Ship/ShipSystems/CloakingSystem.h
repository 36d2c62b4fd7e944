#pragma once

#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/TimerHelper.h"

#include <string>

struct GL_Primitive;

// The cloak: switched on, the ship is cloaked for 5 seconds per bar of
// power while the system holds itself locked; firing shortens it; then it
// cools down under a timed lock.
class CloakingSystem : public ShipSystem {
public:
    static constexpr int TELE_NONE = 0;
    static constexpr int TELE_LEAVE = 1;
    static constexpr int TELE_ARRIVE = 2;

    CloakingSystem(int systemId, int roomId, int shipId, int startingPower);
    ~CloakingSystem() override;

    void SetTurnedOn(bool on);
    bool Ready() { return !GetLocked() && !bTurnedOn; }
    // Ends a timed cool-down at once.
    void ForceReady();
    float GetTimerProgress() const { return timer.Progress(); }
    // A shot from a cloaked ship uses up a fifth of the cloak.
    void FiredWeapon();

    // on, timer running, goal, elapsed.
    void Save(int file);
    void Load(int file);

    // Decloaks; unlike the battery the cool-down carries on.
    void Jump() override;
    void OnRenderFloor() override;
    void OnLoop() override;

    bool bTurnedOn = false;
    TimerHelper timer;
    std::string soundeffect;
    AnimationTracker glowTracker;
    GL_Primitive *glowImage = nullptr;

private:
    void TurnOff();
};
