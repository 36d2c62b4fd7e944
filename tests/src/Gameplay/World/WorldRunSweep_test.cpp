// labels: unit long
// Whole runs of the world over several seeds, played by the test autopilot
// through the command interface: every run ends in victory or defeat before
// the frame cap, and none sits at one beacon for good (a window left open, a
// drive that never charges, a wait that never comes).  Too long for the
// sanitized build's every run: the release build of the long tests plays it.
//
// ZARVEL_SWEEP_SEEDS=a-b (or =n) plays other seeds, and ZARVEL_SWEEP_TRACE=1
// prints each run's whole trace, to look into the runs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "autopilot.h"

namespace {

constexpr int MINUTE = 60 * 60;
// Longer than any run has lasted: a run still going at the cap has stalled.
constexpr int CAP = 150 * MINUTE;
// Longer than any beacon needs: the slowest fight ends, the ship is mended
// or the drive charges well within it.
constexpr int STALL_LIMIT = 6 * MINUTE;
constexpr unsigned int SEEDS = 8;

TEST(WorldRunSweep, SeedsPlayToAnEndWithoutStalling)
{
    unsigned int first = 1;
    unsigned int last = SEEDS;
    if (const char *range = std::getenv("ZARVEL_SWEEP_SEEDS")) {
        const int read = std::sscanf(range, "%u-%u", &first, &last);
        ASSERT_GE(read, 1) << range;
        if (read == 1) last = first;
    }
    const bool traces = std::getenv("ZARVEL_SWEEP_TRACE") != nullptr;
    for (unsigned int seed = first; seed <= last; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const autopilot::Played run = autopilot::PlayRun(seed, CAP);
        ASSERT_FALSE(testing::Test::HasFailure());
        EXPECT_NE(run.ending, autopilot::Ending::Cap) << run.trace;
        EXPECT_LT(run.longestStay, STALL_LIMIT) << run.trace;
        // How far the runs get, for the log.
        std::string scrap;
        for (int taken : run.scrapBySector) scrap += " " + std::to_string(taken);
        std::printf("seed %u: %s after %d frames in sector %d, last sector %d, flagship %d, scrap by sector%s\n",
                    seed, autopilot::EndingName(run.ending), run.frames, run.sector + 1, run.lastSector, run.metBoss,
                    scrap.c_str());
        if (traces) std::printf("%s", run.trace.c_str());
    }
}

}  // namespace
