// Feeds arbitrary bytes to the tracker as data/achievements.xml, then awards
// every entry it made, flying each layout of the entry's ship, and restores
// them as a profile would.  A document the parser rejects reaches the fatal
// hook, which unwinds back here.
#include "Gameplay/AchievementTracker.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>

#include "document_fuzz.h"

using namespace xmlfuzz;

namespace {

bool Quiet(const char *)
{
    return false;
}

void Start()
{
    StartPackageLayers();
    AchievementTracker::storeSetAchievement = Quiet;
    AchievementTracker::storeClearAchievement = Quiet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    SetXmlFatalHook(reject);
    MountDocument("data/achievements.xml", data, size);

    AchievementTracker &tracker = AchievementTracker::Tracker;
    try {
        tracker.LoadAchievementDescriptions();
    } catch (const RejectedDocument &) {
        return 0;
    }
    for (const auto &cards : tracker.shipUnlocks) require(cards.size() == 0 || cards.size() == 3);
    for (CAchievement *entry : tracker.achievements) require(entry->lockOverlay != nullptr);

    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        Settings::settings.difficulty = difficulty;
        for (size_t i = 0; i < tracker.achievements.size(); ++i) {
            const CAchievement *entry = tracker.achievements[i];
            const std::string id = entry->name_id;
            for (const char *suffix : {"", "_2", "_3"}) {
                tracker.currentShip = entry->ship + suffix;
                tracker.SetAchievement(id, false, true);
            }
            tracker.ForceUnlock(id, difficulty, difficulty);
            tracker.GetShipAchievements(entry->ship + "_3");
        }
        tracker.SetSectorEight();
        tracker.SetVictoryAchievement();
    }
    tracker.CheckCrystalUnlock();
    tracker.OnLanguageChange();
    tracker.ResetFlags();
    tracker.WipeProfile();
    tracker.recentlyUnlocked.clear();
    return 0;
}
