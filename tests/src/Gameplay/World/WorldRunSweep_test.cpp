// labels: unit long
// Whole runs of the world over several seeds, played by the test autopilot
// through the command interface on the easy difficulty: every run ends in
// victory or defeat before the frame cap, none sits at one beacon for good
// (a window left open, a drive that never charges, a wait that never comes),
// and runs get through the sectors to the last one and meet the flagship
// there; the first two seeds are played twice and their whole traces
// compared.  The log gets each sector's economy over the runs (scrap taken
// and spent, fuel and missiles found and bought, the stores' prices, what
// was bought, why runs ended there) and the wins; each run's line names the
// enemy it met most often in the first three sectors.  Too long for the
// sanitized build's every run: the release build of the long tests plays it.
//
// ZARVEL_SWEEP_SEEDS=a-b (or =n) plays other seeds, none of them twice,
// ZARVEL_SWEEP_DIFFICULTY=n another difficulty (1 normal, 2 hard), and
// ZARVEL_SWEEP_TRACE=1 prints each run's whole trace, to look into the runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "autopilot.h"

namespace WorldRunSweep_test {

namespace {

constexpr int MINUTE = 60 * 60;
// Longer than any run has lasted: a run still going at the cap has stalled.
constexpr int CAP = 150 * MINUTE;
// Longer than any beacon needs: the slowest fight ends, the ship is mended
// or the drive charges well within it.
constexpr int STALL_LIMIT = 6 * MINUTE;
constexpr unsigned int SEEDS = 16;
// Of the default seeds, the runs that must meet the flagship in the last
// sector: 13 of 16 do (and 10 of them win, WorldRunVictory), and many runs
// still end on the way, as a new player's do.
constexpr int FLAGSHIP_MET = 5;
// Of the seeds played, the first ones that are played a second time.
constexpr unsigned int REPLAYED = 2;

TEST(WorldRunSweep, SeedsPlayToAnEndAndSomeMeetTheFlagship)
{
    unsigned int first = 1;
    unsigned int last = SEEDS;
    unsigned int replayed = REPLAYED;
    if (const char *range = std::getenv("ZARVEL_SWEEP_SEEDS")) {
        const int read = std::sscanf(range, "%u-%u", &first, &last);
        ASSERT_GE(read, 1) << range;
        if (read == 1) last = first;
        replayed = 0;
    }
    const char *level = std::getenv("ZARVEL_SWEEP_DIFFICULTY");
    const int difficulty = level ? std::atoi(level) : 0;
    const bool traces = std::getenv("ZARVEL_SWEEP_TRACE") != nullptr;
    int flagshipMet = 0;
    std::vector<autopilot::Played> runs;
    for (unsigned int seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const autopilot::Played run = autopilot::PlayRun(seed, CAP, difficulty);
        // No package or no ship: no run was played, nor will the next be.
        ASSERT_GT(run.frames, 0);
        EXPECT_NE(run.ending, autopilot::Ending::Cap) << run.trace;
        EXPECT_LT(run.longestStay, STALL_LIMIT) << run.trace;
        if (run.lastSector && run.metBoss) ++flagshipMet;
        // How far the runs get, for the log.
        std::string scrap;
        for (int taken : run.scrapBySector) scrap += " " + std::to_string(taken);
        // The enemy met most often in the first three sectors (outside
        // hostile space and the fleet): more than twice is a run whose
        // fights all look alike.
        const std::pair<int, std::string> foe = autopilot::MostMetFoe(run);
        std::printf("seed %u: %s (%s) after %d frames in sector %d, last sector %d, flagship %d, scrap by sector%s,"
                    " most met early %d %s\n",
                    seed, autopilot::EndingName(run.ending), run.endReason.c_str(), run.frames, run.sector + 1,
                    run.lastSector, run.metBoss, scrap.c_str(), foe.first,
                    foe.second.empty() ? "-" : foe.second.c_str());
        if (traces) std::printf("%s", run.trace.c_str());
        runs.push_back(run);
        runs.back().trace.clear();
        // The first seeds play again: a whole run repeats frame for frame
        // from its seed, to its very end, not only its first minute.
        if (seed < first + replayed) {
            const autopilot::Played again = autopilot::PlayRun(seed, CAP, difficulty);
            EXPECT_EQ(again.ending, run.ending);
            EXPECT_EQ(again.frames, run.frames);
            if (again.trace != run.trace) {
                const auto parted = std::mismatch(run.trace.begin(), run.trace.end(), again.trace.begin(),
                                                  again.trace.end());
                ADD_FAILURE() << "the replay parts from the run at line "
                              << std::count(run.trace.begin(), parted.first, '\n') + 1;
            }
        }
    }
    // The economy the runs met, sector by sector, and the wins.
    std::printf("%s", autopilot::LedgerTable(runs).c_str());
    const long wins = std::count_if(runs.begin(), runs.end(),
                                    [](const autopilot::Played &run) { return run.ending == autopilot::Ending::Victory; });
    std::printf("%ld of %zu won, %d met the flagship\n", wins, runs.size(), flagshipMet);
    if (first == 1 && last == SEEDS && difficulty == 0) {
        EXPECT_GE(flagshipMet, FLAGSHIP_MET);
    }
}

}  // namespace

}  // namespace WorldRunSweep_test
