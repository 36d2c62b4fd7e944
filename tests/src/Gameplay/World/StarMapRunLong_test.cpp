// labels: unit long
// Whole runs over the package's sector data and events, many seeds each to
// the boss's base: minutes under the sanitizers, so they play on the
// release build (see star_map_run.h for the run itself).
#include "star_map_run.h"

#include <gtest/gtest.h>

namespace {

using namespace star_map_run;

TEST_F(StarMapRunTest, TwoHundredSeedsRunToTheEnd)
{
    for (unsigned seed = 100; seed < 300; ++seed) {
        Run(seed);
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        ASSERT_EQ(map->arrivedAtBase, 4) << "seed " << seed;
    }
}

}  // namespace
