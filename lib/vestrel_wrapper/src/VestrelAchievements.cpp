/*
 * Keeps the game's achievement table in step with the client's data. RequestStatsIfSignedIn
 * records the user and starts a request, whose answer arrives later in OnRetrieveSuccess or
 * OnRetrieveFailure. A success for that user sets statsReceived, without which SetAchievement and
 * ClearAchievement do nothing. Those two change the client's data and ask it to store, and
 * OnStoreSuccess then reads the flags back into the table.
 */
#include "VestrelAchievements.h"

#include "WrapperState.h"

#include <cstring>

namespace api = vestrel::api;

// Keeps the pointer without copying, so the table must outlive the mirror. Each identifier in it
// must be non-null, since Find passes it to strcmp.
CVestrelAchievements::CVestrelAchievements(StoreAchievement_t *achievements, int count)
    : userId(0), achievements(achievements), achievementCount(count), statsReceived(false), requestPending(false)
{
}

CVestrelAchievements::~CVestrelAchievements()
{
    // The listener bases unregister after this, in reverse order: 14, 13, 12.
    LogMessage("Finalizing Vestrel achievements\n");
}

bool RequestStatsIfSignedIn()
{
    api::IUser *user = api::User();
    if (!user) return false;
    // Recorded before the request because OnRetrieveSuccess compares the answer's user with it.
    // The caller must have made sure that g_mirror is not null.
    g_mirror->userId = user->GetUserID();
    LogMessage("Initializing Vestrel achievements...\n");
    g_mirror->RequestStats();
    return true;
}

// Every path returns false, even once a request is out; requestPending tells whether one is under
// way.
bool CVestrelAchievements::RequestStats()
{
    if (requestPending) return false;
    api::IStats *stats = api::Stats();
    if (!stats) return false;
    api::IUser *user = api::User();
    if (!user) return false;
    if (!user->SignedIn()) {
        LogMessage("User not signed to Vestrel\n");
        return false;
    }
    LogMessage("Requesting Vestrel stats...\n");
    // While this is set, StoreWrapper_Run makes no new request. Each way a request can end must
    // clear it, including the immediate failure below, or no retry would follow.
    requestPending = true;
    stats->RequestUserStatsAndAchievements(0, nullptr);
    if (const api::IError *error = api::GetError()) {
        LogMessage("RequestUserStatsAndAchievements failed. Reason: %s\n", error->GetMsg());
        requestPending = false;
    }
    return false;
}

void CVestrelAchievements::OnRetrieveSuccess(uint64_t userID)
{
    // An answer for another user leaves the table alone but still clears requestPending, so a
    // later frame can ask again.
    if (userID == userId) {
        LogMessage("Pellix stats received\n");
        statsReceived = true;
        // A client that lost its statistics after answering: the entries keep what they hold.
        api::IStats *stats = api::Stats();
        for (int i = 0; stats && i < achievementCount; i++) {
            StoreAchievement_t &entry = achievements[i];
            uint32_t unlockTime = 0;
            stats->GetAchievement(entry.m_pchAchievementID, entry.m_bAchieved, unlockTime, 0);
            if (const api::IError *error = api::GetError()) {
                LogMessage("Error getting achievement (%i) (%s). Reason: %s\n", i, entry.m_pchAchievementID,
                           error->GetMsg());
                // Skips only this entry's name and description; the remaining entries are still
                // read.
                continue;
            }
            // 128 and 256 are the array sizes in StoreAchievement_t and must change together with
            // them.
            stats->GetAchievementDisplayName(entry.m_pchAchievementID, entry.m_rgchName, 128);
            stats->GetAchievementDescription(entry.m_pchAchievementID, entry.m_rgchDescription, 256);
            LogDebugMessage("Achievement (%i) (%s) [%s]\n", i, entry.m_rgchName,
                            entry.m_bAchieved ? "Completed" : "Not completed");
        }
    }
    requestPending = false;
}

void CVestrelAchievements::OnRetrieveFailure(uint64_t userID, int reason)
{
    LogMessage("Vestrel stats request failed for user %lld with code %d\n", static_cast<long long>(userID), reason);
    requestPending = false;
}

// Null means either an unknown identifier or an entry already in the other state. With "A" open,
// Find("A", false) returns it and Find("A", true) returns null.
StoreAchievement_t *CVestrelAchievements::Find(const char *id, bool achieved)
{
    for (int i = 0; i < achievementCount; i++) {
        StoreAchievement_t &entry = achievements[i];
        if (std::strcmp(entry.m_pchAchievementID, id) == 0 && entry.m_bAchieved == achieved) return &entry;
    }
    return nullptr;
}

void CVestrelAchievements::Store()
{
    api::IStats *stats = api::Stats();
    if (!stats) return;
    stats->StoreStatsAndAchievements(nullptr);
    // Catches only a request that fails at once; a later failure comes through OnStoreFailure.
    if (const api::IError *error = api::GetError()) {
        LogMessage("StoreStatsAndAchievements failed. Reason: %s\n", error->GetMsg());
    }
}

bool CVestrelAchievements::SetAchievement(const char *id)
{
    if (!statsReceived) return false;
    // The table's flag decides, and it is not changed here. Until OnStoreSuccess refreshes it, a
    // second call for the same open achievement is sent again.
    if (!Find(id, false)) {
        LogDebugMessage("Vestrel achievement %s was already unlocked\n", id);
        return false;
    }
    LogMessage("Setting Vestrel achievement %s\n", id);
    if (api::IStats *stats = api::Stats()) stats->SetAchievement(id);
    Store();
    return false;
}

bool CVestrelAchievements::ClearAchievement(const char *id)
{
    if (!statsReceived) return false;
    if (!Find(id, true)) {
        LogDebugMessage("Vestrel achievement %s was already cleared\n", id);
        return false;
    }
    LogMessage("Clearing Vestrel achievement %s\n", id);
    if (api::IStats *stats = api::Stats()) stats->ClearAchievement(id);
    Store();
    return false;
}

void CVestrelAchievements::OnStoreSuccess()
{
    LogDebugMessage("Vestrle stats stored\n");
    api::IStats *stats = api::Stats();
    // The callback names no achievement, so all flags are read again. Names and descriptions stay
    // as retrieved.
    for (int i = 0; stats && i < achievementCount; i++) {
        uint32_t unlockTime = 0;
        stats->GetAchievement(achievements[i].m_pchAchievementID, achievements[i].m_bAchieved, unlockTime, 0);
    }
}

// Leaves the table's flags as they were, so the game can repeat the same set or clear and it will
// be sent again.
void CVestrelAchievements::OnStoreFailure(int reason)
{
    LogMessage("Vestrle stats store failed with code %d\n", reason);
}

void CVestrelAchievements::OnAchievementChanged(const char *id)
{
    LogMessage("Stored Achievement <%s> for Vestrel\n", id);
}
