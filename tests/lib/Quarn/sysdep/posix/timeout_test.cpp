// labels: unit posix
#include "sysdep/posix/timeout.h"

#include <gtest/gtest.h>

namespace timeout_test {

namespace {

// Checks that a 1500 ms timeout becomes a normalised monotonic time at least 1.5 seconds after a
// reading taken beforehand, leaving a slow machine up to 60 seconds.
TEST(TimeoutDeadline, LiesAheadOnTheMonotonicClock)
{
    struct timespec before;
    clock_gettime(CLOCK_MONOTONIC, &before);
    const struct timespec deadline = timeout_deadline(1500);
    EXPECT_GE(deadline.tv_nsec, 0);
    EXPECT_LT(deadline.tv_nsec, 1000000000L);
    const double gap = double(deadline.tv_sec - before.tv_sec)
                     + double(deadline.tv_nsec - before.tv_nsec) / 1e9;
    EXPECT_GE(gap, 1.5);
    EXPECT_LT(gap, 60.0);
}

}  // namespace

}  // namespace timeout_test
