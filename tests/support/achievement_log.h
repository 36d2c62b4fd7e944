#pragma once

// The achievement tracker as game-logic tests see it: every identifier the
// game awards defined plainly (bound to no ship, earned once), and every call
// the tracker makes to the store wrapper recorded in order.  Awarding an
// achievement that counts sends it to the store, so `awardedAchievements`
// lists what the code under test earned.
#include <string>
#include <vector>

extern std::vector<std::string> awardedAchievements;
extern std::vector<std::string> clearedAchievements;

// Fresh plain entries (the store table's identifiers, the suffocation one,
// and each player ship's victory and quest), records emptied,
// the store calls routed to the records.
void ResetAchievementLog();
