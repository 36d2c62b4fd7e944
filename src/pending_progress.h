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
// The run flags counted through AchievementTracker::SetFlag.
extern std::map<std::string, int> pendingRunFlags;
// The achievements granted through AchievementTracker::SetAchievement, in order.
extern std::vector<std::string> pendingAchievements;
// The crew records handed to ScoreKeeper::UpdateCrewStat, in order.
extern std::vector<SCrewStats> pendingCrewStats;
// Calls of AchievementTracker::SetSectorEight, and the last sector handed to
// ScoreKeeper::SetSector (0 before any).
extern int pendingSectorEightCalls;
extern int pendingScoreSector;
// ScoreKeeper::SetVictory calls and their last value; CheckCrystalUnlock and
// AchievementTracker::SetVictoryAchievement calls.
extern int pendingVictoryCalls;
extern bool pendingVictory;
extern int pendingCrystalChecks;
extern int pendingVictoryAchievementCalls;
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
// The achievements withdrawn through ClearOnlineAchievement, in order, and
// the ClearOnlineAchievements calls.
extern std::vector<std::string> pendingClearedAchievements;
extern int pendingClearAllAchievements;
// What TutorialManager::Running and QuitTutorial answer (false unless a test
// sets them).
extern bool pendingTutorialRunning;
extern bool pendingTutorialQuit;
