// Feeds arbitrary bytes to the tracker as data/achievements.xml, then awards
// every entry it made, flying each layout of the entry's ship, and restores
// them as a profile would.  A document the parser rejects reaches the fatal
// hook, which unwinds back here.
#include "Gameplay/AchievementTracker.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "pkgwriter.h"
#include "sysdep/sys-files.h"
#include "xml_fuzz.h"

using namespace xmlfuzz;

namespace {

bool Quiet(const char *)
{
    return false;
}

void Start()
{
    time_init();
    require(thread_init() && sys_file_init());
    resource_init();
    AchievementTracker::storeSetAchievement = Quiet;
    AchievementTracker::storeClearAchievement = Quiet;
    std::atexit([] {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = (Start(), true);
    (void)started;
    SetXmlFatalHook(reject);
    ResourceControl &rc = ResourceControl::GlobalResources;
    if (rc.package) rc.OnCleanup();
    const std::string document(reinterpret_cast<const char *>(data), size);
    require(testpkg::write_file("fuzz_pkg.dat", testpkg::build({testpkg::plain("data/achievements.xml", document)})));
    rc.packageName = "host:fuzz_pkg.dat";
    rc.OnInit(ResourceControl::SWAP_NONE);
    require(rc.package != nullptr);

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
