#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

#include <utility>
#include <vector>

class CrewMember;

// Mind control: the crew of a picked room are queued, and on the next frame
// one of them is taken over for a time set by the level, stronger and
// tougher while held; a crew member of this ship held by the enemy is freed
// instead.  The system is locked while it holds someone and for a while
// after.  A hacked system picks the other side.
class MindSystem : public ShipSystem {
public:
    static constexpr int MIND_NONE = 0;
    static constexpr int MIND_CONTROL = 1;

    // Tables by the working level 0-3 (see GetMindPowerLevel).
    static constexpr float MIND_CONTROL_TIMER[4] = {14.0f, 14.0f, 20.0f, 28.0f};
    static constexpr int MIND_CONTROL_COUNT[4] = {0, 1, 1, 1};
    static constexpr int MIND_CONTROL_LOCK[4] = {4, 4, 4, 4};
    static constexpr float DAMAGE_BOOST[4] = {1.0f, 1.0f, 1.25f, 2.0f};
    static constexpr float HEALTH_BOOST[4] = {0.0f, 0.0f, 15.0f, 30.0f};

    MindSystem(int systemId, int roomId, int shipId, int startingPower);
    ~MindSystem() override;

    void SetCanUse(bool can) { bCanUse = can; }
    void SetBlocked(bool blocked) { bBlocked = blocked; }
    void SetSuperShields(bool up) { bSuperShields = up; }
    int GetArmed() const { return iArmed; }

    bool CanUse();
    // MIND_CONTROL arms it when it can be used now; anything else disarms.
    void SetArmed(int armed);
    // The crew of the picked room; the control starts on the next frame.
    void QueueMindControl(const std::vector<CrewMember *> &crew, int room, int shipId);
    bool Charged() { return !GetLocked() && Functioning(); }
    bool InUse() const { return controlTimer.first != controlTimer.second; }
    // Part of the control still to run.
    float GetControlProgress() const;
    int GetControlLimit();
    // The working level: healthy bars while hacked, else effective power;
    // clamped to the tables.
    int GetMindPowerLevel();

    // Frees everyone held, then locks for the level's lock.
    void ReleaseCrew();
    void ForceReady() { LockSystem(0); }

    // Elapsed, goal.  Load also finds the crew held again.
    void Save(int file);
    void Load(int file);

    void SetHackingLevel(int level) override;
    void Jump() override;
    void OnLoop() override;
    void ShipDestroyed() override { ReleaseCrew(); }

    // (elapsed, goal); equal when no control runs.
    std::pair<float, float> controlTimer{14.0f, 14.0f};
    bool bCanUse = false;
    int iArmed = MIND_NONE;
    std::vector<CrewMember *> controlledCrew;
    bool bSuperShields = false;
    bool bBlocked = false;
    int iQueuedTarget = -1;
    int iQueuedShip = -1;
    std::vector<CrewMember *> queuedCrew;

private:
    void InitiateMindControl();
    bool Hacked() const { return iHackEffect >= 2 && bUnderAttack; }
    // Whether `crew` belongs to this ship's side.
    bool OurSide(const CrewMember *crew) const;
};
