#pragma once

#include <string>

// Achievement definitions, their conditions and pop-ups, and their mirror on
// the store platform.
class AchievementTracker {
public:
    static AchievementTracker Tracker;

    void LoadAchievementDescriptions();
    void OnLanguageChange();
    void OnLoop();
    void OnRender();
    // Sets a run flag that achievement conditions read.
    void SetFlag(const std::string &flag);
};
