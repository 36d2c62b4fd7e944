// Loads arbitrary bytes as the profile vx_prof.sav, as start-up does: the
// lists keep their sizes, the counters stay ones a game could count, a file
// that is not read whole is kept aside, and the profile written back reads
// back to the same bytes.
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/AchievementTracker.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_outcome.h"
#include "graphics_recorder.h"
#include "progress_world.h"
#include "ship_fixtures.h"

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// The input's outcome for the seed replay (fuzz_outcome.h).
std::string outcome;

// The achievements' difficulties as start-up leaves them.
std::vector<int> startDifficulties;

void Open()
{
    static bool open = false;
    if (open) return;
#ifdef ZARVEL_DAT_PATH
    setenv("ZARVEL_DAT", ZARVEL_DAT_PATH, 0);
#endif
    std::string error;
    require(progress_world::Reset(&error));
    for (const CAchievement *entry : AchievementTracker::Tracker.achievements)
        startDifficulties.push_back(entry->difficulty);
    open = true;
}

// An empty profile folder and a fresh score keeper and tracker.  The
// tracker's wipe relocks every achievement but keeps the difficulty each was
// last earned at, and reading a profile only raises it: the game reads one
// profile a process, so each input starts from the difficulties of start-up.
void Clean()
{
    progress_world::Clean();
    auto &entries = AchievementTracker::Tracker.achievements;
    require(entries.size() == startDifficulties.size());
    for (size_t i = 0; i < entries.size(); i++) entries[i]->difficulty = startDifficulties[i];
}

}  // namespace

extern "C" const char *ZarvelFuzzOutcome(void) { return outcome.c_str(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // With a renderer the score screen's images are made once and kept; with
    // none, every start-up decoded them all again.  It stays installed to the
    // end of the process, when the achievement tracker frees the shapes it
    // made.
    static const ship_fixtures::RecordedGraphics *const graphics = new ship_fixtures::RecordedGraphics;
    (void)graphics;
    Open();
    // Reading a profile changes settings (its path display, the changelog);
    // each input starts from the same ones.
    static const SettingValues settings = Settings::settings;
    Settings::settings = settings;
    Clean();
    SetLogSink([](const char *) {});
    const std::vector<uint8_t> input(data, data + size);
    progress_world::WriteFile(progress_world::UserFile("vx_prof.sav"), input);

    ScoreKeeper &keeper = ScoreKeeper::Keeper;
    keeper.OnInit();
    require(!keeper.firstRun);
    require(keeper.topScores.size() <= 5);
    for (const auto &ship : keeper.shipScores)
        for (const auto &list : ship) require(list.size() <= 4);
    require(keeper.unlocked.size() == 12);
    // Counters hold only what a game could have counted.
    require(keeper.victories >= 0 && keeper.gamesPlayed >= keeper.victories);
    for (const StatTracker &stat : keeper.stats) require(stat.max >= 0 && stat.total >= stat.max);
    for (const CrewStatTracker &record : keeper.crewStats) require(record.max >= 0);

    const std::vector<uint8_t> written = progress_world::ReadFile(progress_world::UserFile("vx_prof.sav"));
    require(!written.empty());
    outcome = fuzz_outcome::OfFile(progress_world::UserFile("vx_prof.sav"));
    if (std::filesystem::exists(progress_world::UserFile("vx_prof.bad.sav")))
        require(progress_world::ReadFile(progress_world::UserFile("vx_prof.bad.sav")) == input);

    // What was written is a whole current profile: it reads without damage,
    // and once rewritten (ship 0's first layout always unlocked) it reads
    // back to the same bytes.
    std::vector<uint8_t> previous = written;
    for (int pass = 0; pass < 2; pass++) {
        Clean();
        progress_world::WriteFile(progress_world::UserFile("vx_prof.sav"), previous);
        keeper.OnInit();
        require(!std::filesystem::exists(progress_world::UserFile("vx_prof.bad.sav")));
        const std::vector<uint8_t> again = progress_world::ReadFile(progress_world::UserFile("vx_prof.sav"));
        if (pass == 1) require(again == previous);
        previous = again;
    }
    graphics_recorder::clear();
    return 0;
}
