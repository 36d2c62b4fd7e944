#pragma once

// The achievement mirror: asks the store for the signed-in user's achievements,
// copies their flags, names and descriptions into the game's table, and
// unlocks or clears single achievements. Its listeners are registered for
// exactly its lifetime.
#include "StoreAchievement.h"

#include <vestrel/api.h>

#include <cstdint>

class CVestrelAchievements
    : public vestrel::api::SelfRegisteringListener<vestrel::api::IUserStatsAndAchievementsRetrieveListener>,
      public vestrel::api::SelfRegisteringListener<vestrel::api::IStatsAndAchievementsStoreListener>,
      public vestrel::api::SelfRegisteringListener<vestrel::api::IAchievementChangeListener> {
  public:
    CVestrelAchievements(StoreAchievement_t *achievements, int count);
    ~CVestrelAchievements() override;

    bool RequestStats();
    bool SetAchievement(const char *id);
    bool ClearAchievement(const char *id);

    void OnRetrieveSuccess(uint64_t userID) override;
    void OnRetrieveFailure(uint64_t userID, int reason) override;
    void OnStoreSuccess() override;
    void OnStoreFailure(int reason) override;
    void OnAchievementChanged(const char *id) override;

    uint64_t userId;
    StoreAchievement_t *achievements;
    int32_t achievementCount;
    bool statsReceived;
    bool requestPending;

  private:
    // The first entry `id` whose flag equals `achieved`, or null.
    StoreAchievement_t *Find(const char *id, bool achieved);
    // Stores a set or a clear, logging a failure to do so.
    void Store();
};

// Asks for the current mirror's statistics; false when the client has no user
// interface.
bool RequestStatsIfSignedIn();
