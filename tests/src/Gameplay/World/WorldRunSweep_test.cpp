// labels: unit long
// Whole runs of the world over several seeds, played by the test autopilot
// through the command interface: every run ends in victory or defeat before
// the frame cap, and none sits at one beacon for good (a window left open, a
// drive that never charges, a wait that never comes).  Too long for the
// sanitized build's every run: the release build of the long tests plays it.

#include <gtest/gtest.h>

#include <cstdio>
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
    for (unsigned int seed = 1; seed <= SEEDS; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const autopilot::Played run = autopilot::PlayRun(seed, CAP);
        ASSERT_FALSE(testing::Test::HasFailure());
        EXPECT_NE(run.ending, autopilot::Ending::Cap) << run.trace;
        EXPECT_LT(run.longestStay, STALL_LIMIT) << run.trace;
        // How far the runs get, for the log.
        std::printf("seed %u: %s after %d frames in sector %d\n", seed, autopilot::EndingName(run.ending), run.frames,
                    run.sector + 1);
    }
}

}  // namespace
