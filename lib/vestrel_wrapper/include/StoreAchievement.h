#pragma once

// One achievement as the game and the store wrapper both see it. The game owns
// the table and lends it to the wrapper, which writes the platform's names,
// descriptions and flags into it; both are built from this one declaration.
#include <cstddef>
#include <cstdint>

struct StoreAchievement_t {
    int32_t m_eAchievementID;          // the game's number; the wrapper never reads it
    const char *m_pchAchievementID;    // the identifier on the platform, owned by the game
    char m_rgchName[128];              // display name
    char m_rgchDescription[256];
    bool m_bAchieved;                  // achieved on the platform for the signed-in user
    int32_t m_iIconImage;              // the game's icon; the wrapper never reads it
};

#if defined(__x86_64__)
// The record crosses between two separately built binaries.
static_assert(offsetof(StoreAchievement_t, m_eAchievementID) == 0);
static_assert(offsetof(StoreAchievement_t, m_pchAchievementID) == 8);
static_assert(offsetof(StoreAchievement_t, m_rgchName) == 16);
static_assert(offsetof(StoreAchievement_t, m_rgchDescription) == 144);
static_assert(offsetof(StoreAchievement_t, m_bAchieved) == 400);
static_assert(offsetof(StoreAchievement_t, m_iIconImage) == 404);
static_assert(sizeof(StoreAchievement_t) == 408);
#endif
