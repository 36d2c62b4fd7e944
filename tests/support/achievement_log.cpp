/*
 * Rebuilds the global achievement tracker with fresh entries and replaces its two store calls with
 * functions that append each identifier to a vector. After a reset, what the code under test
 * awards or clears can be read from those vectors in call order. They and the tracker are global,
 * so their contents last until the next reset.
 */
#include "achievement_log.h"

#include "Gameplay/AchievementTracker.h"

std::vector<std::string> awardedAchievements;
std::vector<std::string> clearedAchievements;

namespace {

const char *const PLAYER_SHIPS[10] = {
    "PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", "PLAYER_SHIP_CIRCLE",  "PLAYER_SHIP_FED",
    "PLAYER_SHIP_JELLY", "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY", "PLAYER_SHIP_CRYSTAL", "PLAYER_SHIP_ANAEROBIC"};

bool RecordSet(const char *id)
{
    awardedAchievements.emplace_back(id);
    return false;
}

bool RecordClear(const char *id)
{
    clearedAchievements.emplace_back(id);
    return false;
}

void AddPlain(const std::string &id)
{
    CAchievement *entry = new CAchievement;
    entry->name_id = id;
    AchievementTracker::Tracker.achievements.push_back(entry);
}

}  // namespace

void ResetAchievementLog()
{
    AchievementTracker &tracker = AchievementTracker::Tracker;
    // The list holds plain pointers made by AddPlain, so they are deleted here before the list is
    // emptied.
    for (CAchievement *entry : tracker.achievements) delete entry;
    tracker.achievements.clear();
    tracker.recentlyUnlocked.clear();
    for (const StoreAchievement_t &record : g_StoreAchievements) AddPlain(record.m_pchAchievementID);
    AddPlain("ACH_LANIUS_SUFFOCATION");
    // Victory entries stay bound to their ship: the tracker awards the one of
    // the ship flown.
    for (const char *ship : PLAYER_SHIPS) {
        AddPlain(std::string(ship) + "_VICTORY");
        // `back()` is the victory entry only until the quest entry is added.
        tracker.achievements.back()->ship = ship;
        AddPlain(std::string(ship) + "_QUEST");
    }
    awardedAchievements.clear();
    clearedAchievements.clear();
    AchievementTracker::storeSetAchievement = RecordSet;
    AchievementTracker::storeClearAchievement = RecordClear;
}
