#pragma once

#include "CompleteShip.h"
#include "Utilities/TimerHelper.h"

#include <vector>

class LocationEvent;
class SpaceManager;

// The flagship at the end of a run, fought in three stages at successive
// beacons.  The one object lives for the whole program; each stage builds a
// new ship from its stage blueprint and carries the surviving crew over room
// by room.  In stages 2 and 3 a timer fires power surges (a drone swarm, then
// barrages and super-shield recharges).  Its ship manager is freed only by
// ClearLocation, never by the destructor.
class BossShip : public CompleteShip {
public:
    // Room ids that hold one crew member at the start of stage 1.
    static constexpr int STAGE_ONE_ROOMS[] = {0, 1, 2, 3, 4, 5, 6, 9, 10, 14, 18};
    // Crew counts the run save keeps at most.
    static constexpr int SAVED_COUNTS = 20;
    // Drone parts the boss always fights with.
    static constexpr int DRONE_PARTS = 10;
    // The interface warns this many seconds before a surge.
    static constexpr float WARNING_TIME = 5.0f;

    explicit BossShip(SpaceManager *space);
    ~BossShip() override;

    void OnLoop() override;
    bool IsBoss() override { return true; }
    void Restart() override;
    bool IncomingFire() override;

    // Builds and attaches the ship of stage `nextStage`.
    void StartStage();
    // The event at the boss's beacon; null when the event cannot be made.
    LocationEvent *GetEvent();
    // The event that ends or changes the current fight, or null.
    LocationEvent *GetSubEvent();
    // The stage-3 ship is destroyed and its break-up has finished.
    bool Defeated();
    // Deletes the current stage's ship, leaving none.
    void ClearLocation();

    void SaveBoss(int fd);
    // False, logged and with the file marked damaged, when the block runs
    // past the file or names a stage no game could have saved; the loader
    // then gives the save up.
    bool LoadBoss(int fd);

    // "BOSS_<stage>" with the difficulty's suffix and "_DLC" with the
    // advanced content.
    static std::string BlueprintName(int stage, int difficulty, bool dlc);

    int currentStage = 1;
    TimerHelper powerTimer{20000, 30000};
    int powerCount = 0;
    std::vector<int> crewCounts;
    bool bDeathBegan = true;
    int nextStage = 1;

private:
    // The sound, score, achievements and profile save of the final defeat.
    void VictorySequence();
};
