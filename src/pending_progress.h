#pragma once

#include <utility>
#include <vector>

// The layout cards AchievementTracker::UnlockShip was asked to show, in
// order, as (ship id, layout).
extern std::vector<std::pair<int, int>> pendingShipCards;
// What TutorialManager::Running and QuitTutorial answer (false unless a test
// sets them).
extern bool pendingTutorialRunning;
extern bool pendingTutorialQuit;
