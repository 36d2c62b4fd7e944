#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Gameplay/ScoreKeeper.h"

// What the profile stand-in was asked to do: the number of ScoreKeeper::Save
// calls and the flag of the last one.
extern int pendingProfileSaves;
extern bool pendingLastSaveFlag;
// The crew records handed to ScoreKeeper::UpdateCrewStat, in order.
extern std::vector<SCrewStats> pendingCrewStats;
// The last sector handed to ScoreKeeper::SetSector (0 before any).
extern int pendingScoreSector;
// ScoreKeeper::SetVictory calls and their last value; CheckCrystalUnlock
// calls.
extern int pendingVictoryCalls;
extern bool pendingVictory;
extern int pendingCrystalChecks;
// The run score's ship name and blueprint, and its counters: crew hired,
// beacons explored, ships beaten, scrap collected, Reset calls.
extern std::string pendingShipName;
extern std::string pendingShipBlueprint;
extern int pendingCrewAdded;
extern int pendingExplored;
extern int pendingDefeated;
extern int pendingScrapCollected;
extern int pendingScoreResets;
// The ship layouts unlocked, as (ship id, layout).
extern std::set<std::pair<int, int>> pendingUnlocks;
// The layout cards AchievementTracker::UnlockShip was asked to show, in
// order, as (ship id, layout).
extern std::vector<std::pair<int, int>> pendingShipCards;
// What TutorialManager::Running and QuitTutorial answer (false unless a test
// sets them).
extern bool pendingTutorialRunning;
extern bool pendingTutorialQuit;
