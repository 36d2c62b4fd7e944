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
    // Sets the named run flag to 1.
    void SetFlag(const std::string &flag);
    // Marks the achievement earned for the profile unless it already is.
    void SetAchievement(const std::string &achievement, bool noPopup, bool sendToServer);
};
