#pragma once

#include <map>
#include <string>

// What the profile stand-in was asked to do: the number of ScoreKeeper::Save
// calls and the flag of the last one.
extern int pendingProfileSaves;
extern bool pendingLastSaveFlag;
// The run flags set through AchievementTracker::SetFlag.
extern std::map<std::string, int> pendingRunFlags;
