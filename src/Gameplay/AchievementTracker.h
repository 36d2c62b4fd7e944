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
    // Counts the named run flag up by one; an absent flag becomes 1.
    void SetFlag(const std::string &flag);
    // Marks the achievement earned for the profile unless it already is.
    void SetAchievement(const std::string &achievement, bool noPopup, bool sendToServer);
    // Records that the run reached the last sector.
    void SetSectorEight();
    // Grants the victory achievements of the ship the run was won with.
    void SetVictoryAchievement();
    // Whether the named run flag is set, and its count (0 when unset);
    // neither adds an absent flag.
    bool GetFlag(const std::string &flag);
    int GetFlagValue(const std::string &flag);
    // Clears every run flag for a new run.
    void ResetFlags();
    // Withdraw an achievement, or all of them, on the store platform.
    void ClearOnlineAchievement(const std::string &achievement);
    void ClearOnlineAchievements();

    // The blueprint name of the ship being played.
    std::string currentShip;
};
