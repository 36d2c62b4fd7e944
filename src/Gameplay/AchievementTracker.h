#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <StoreAchievement.h>
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

struct GL_Primitive;

// The achievements mirrored on the store platform, numbered as the platform
// knows them.
enum EStoreAchievement {
    ACH_SECTOR_5 = 0,
    ACH_SECTOR_8,
    ACH_WIN_EASY,
    ACH_WIN_NORMAL,
    ACH_UNLOCK_ALL,
    ACH_SCRAP,
    ACH_SHIPS,
    ACH_NO_UPGRADES,
    ACH_PACIFIST,
    ACH_NO_REPAIR,
    ACH_NO_MISSILES,
    ACH_NO_DRONES,
    ACH_NO_BUYING,
    ACH_NO_DEATH,
    ACH_BURNING,
    ACH_BAD_DODGING,
    ACH_ONE_VOLLEY,
    ACH_BOARDING_DRONE,
    ACH_INVADE_SHIP,
    ACH_SLICE_DICE,
    ACH_SUFFOCATE,
    ACH_UNITED_FEDERATION,
    ACH_FULL_ARSENAL,
    ACH_TOUGH_SHIP,
    ACH_ENERGY_SHIELDS,
    ACH_ENERGY_POWER,
    ACH_ENERGY_MANPOWER,
    ACH_STEALTH_DESTROY,
    ACH_STEALTH_AVOID,
    ACH_STEALTH_TACTICAL,
    ACH_ROBOTIC,
    ACH_ONLY_DRONES,
    ACH_IONED,
    ACH_ROCK_FIRE,
    ACH_ROCK_MISSILES,
    ACH_ROCK_CRYSTAL,
    ACH_MANTIS_CREW_DEAD,
    ACH_MANTIS_SLAUGHTER,
    ACH_MANTIS_SURVIVOR,
    ACH_SLUG_VISION,
    ACH_SLUG_NEBULA,
    ACH_SLUG_BIO,
    ACH_FED_PATIENCE,
    ACH_FED_DIPLOMACY,
    ACH_FED_UPGRADE,
    ACH_CRYSTAL_SHARD,
    ACH_CRYSTAL_LOCKDOWN,
    ACH_CRYSTAL_CLASH,
    ACH_LANIUS_ADVANCED,
    ACH_LANIUS_SCRAP,
    ACH_LANIUS_OXYGEN,
    ACHIEVEMENT_COUNT
};

// The table lent to the store wrapper, one record per EStoreAchievement.
extern StoreAchievement_t g_StoreAchievements[ACHIEVEMENT_COUNT];

// One achievement, or the card of a ship layout unlocked.
class CAchievement {
public:
    // Drawing styles: the full icon, or the small one.
    static constexpr int BOX_UNSELECTED = 0;
    static constexpr int BOX_SELECTED = 1;
    static constexpr int MINI_SELECTED = 2;
    static constexpr int MINI_UNSELECTED = 3;

    CAchievement();
    CAchievement(const CAchievement &) = delete;
    CAchievement &operator=(const CAchievement &) = delete;

    // Draws the icon with its top left at `pos`.
    void OnRender(Point pos, int style, bool showNew);

    std::string name_id;
    std::pair<int32_t, int32_t> progress{0, 0};
    bool unlocked = false;
    TextString name;
    TextString description;
    TextString header;
    // Earned during the current run.
    bool newAchievement = false;
    // May be earned again on a higher difficulty.
    bool multiDifficulty = false;
    // Difficulty of the last award: 0 easy, 1 normal, 2 hard.
    int32_t difficulty = 0;
    // Blueprint name of the player ship it belongs to, or empty.
    std::string ship;
    // Victory entries: highest difficulty won with layout A, B, C; -1 none.
    int32_t shipDifficulties[3] = {-1, -1, -1};
    // Icon size in pixels, 64 or 32.
    int32_t dimension = 64;
    CachedImage icon;
    CachedImage miniIcon;
    CachedImage miniIconLocked;
    CachedImage lockImage;
    CachedImage dotOn;
    CachedImage dotOff;
    // Shared with the tracker, which destroys them.
    GL_Primitive *outline = nullptr;
    GL_Primitive *mini_outline = nullptr;
    GL_Primitive *lockOverlay = nullptr;
};

// An achievement placed on a screen, its icon's top-left at `position`.
struct ShipAchievementInfo {
    CAchievement *achievement = nullptr;  // the tracker's
    Point position;
    int dimension = 64;  // 64 or 32
};

// Every achievement of the game, the run's flags and the pop-up queue.
class AchievementTracker {
public:
    static AchievementTracker Tracker;

    // The store calls the tracker makes; tests replace them to watch the
    // order, the game never does.
    using StoreCall = bool (*)(const char *id);
    static StoreCall storeSetAchievement;
    static StoreCall storeClearAchievement;

    AchievementTracker();
    ~AchievementTracker();
    AchievementTracker(const AchievementTracker &) = delete;
    AchievementTracker &operator=(const AchievementTracker &) = delete;

    // Reads data/achievements.xml, adds the generated victory, quest and
    // layout entries and lends the store table to the wrapper.
    void LoadAchievementDescriptions();
    // Rebuilds the texts of the generated entries in the new language.
    void OnLanguageChange();

    // Awards an achievement if it counts for the ship flown and was not
    // earned yet (or only on a lower difficulty).
    void SetAchievement(const std::string &achievement, bool noPopup, bool sendToServer);
    // Awards the victory entry of the ship the run is flown with.
    void SetVictoryAchievement();
    // Restores an achievement silently: no pop-up, no new mark.
    void ForceUnlock(const std::string &achievement, int difficulty, int shipMarker);

    CAchievement *GetAchievement(const std::string &achievement);
    // The ship's achievements (any layout suffix ignored) and its quest entry.
    std::vector<CAchievement *> GetShipAchievements(const std::string &ship);
    // 0, 1 or 2 when `thisName` is layout A, B or C of `baseName`, else -1.
    static int GetShipMarker(const std::string &baseName, const std::string &thisName);
    // Layout B and the next ship of the chain follow from the ship's awards.
    void CheckShipAchievements(int shipId, bool hidePopups);
    // Every ship but the crystal and anaerobic ones won with layouts A and B.
    bool CheckCrystalUnlock();

    // The achievements block of the profile.
    void SaveProfile(int fd);
    void LoadProfile(int fd, int version);
    // Relocks every achievement; layout cards keep their state.
    void WipeProfile();

    bool IsReadyToSync();
    void ClearOnlineAchievement(const std::string &achievement);
    void ClearOnlineAchievements();

    // Queues the card of a ship layout unlocked.
    void UnlockShip(int shipId, int layout);
    // Runs and draws the pop-up queue; the tooltip of an icon under the mouse.
    void OnLoop();
    void OnRender();
    void SetTooltip(CAchievement *ach);

    // Run flags: counted up by name, absent meaning 0; readers never insert.
    void SetFlag(const std::string &flag);
    bool GetFlag(const std::string &flag);
    int GetFlagValue(const std::string &flag);
    // A new run: no flags, no new-achievement marks.
    void ResetFlags();
    // The flag block of the run save.
    void SaveGame(int fd);
    void LoadGame(int fd);
    // The awards of reaching the eighth sector or a later one.
    void SetSectorEight();

    // Pop-up queue, oldest first.
    std::vector<CAchievement *> recentlyUnlocked;
    // Per player ship, the cards of layouts A, B and C.
    std::array<std::vector<CAchievement *>, 10> shipUnlocks;
    // The document's achievements, then the victory and quest entries.
    std::vector<CAchievement *> achievements;
    std::map<std::string, int32_t> gameFlags;
    AnimationTracker achievementPopup{3.0f, false};
    GL_Primitive *popupBox = nullptr;
    // Large (64 px) and small (32 px) outline and lock overlay.
    GL_Primitive *achievementBox[2] = {nullptr, nullptr};
    GL_Primitive *achievementOverlay[2] = {nullptr, nullptr};
    // Blueprint name of the run's ship, with its "_2"/"_3" layout suffix.
    std::string currentShip;

private:
    void Clear();
    void SetGeneratedTexts(CAchievement *entry, const std::string &ship, const char *titleId, const char *descId);
    void SetLayoutTexts(int shipId);
};
