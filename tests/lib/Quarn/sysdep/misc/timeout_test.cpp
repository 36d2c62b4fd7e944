// labels: unit
#include "sysdep/misc/timeout.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

namespace timeout_test {

namespace {

// Checks the conversion of seconds to whole milliseconds over a table of cases, fractions rounding
// up. Negative input means no limit.
struct TimeoutCase {
    float timeout;
    uint32_t ms;
};

// GoogleTest finds this by argument type and prints the timeout instead of raw bytes.
void PrintTo(const TimeoutCase &c, std::ostream *os)
{
    *os << "timeout " << c.timeout;
}

class TimeoutToMsTest : public testing::TestWithParam<TimeoutCase> {};

TEST_P(TimeoutToMsTest, RoundsUpToWholeMilliseconds)
{
    EXPECT_EQ(timeout_to_ms(GetParam().timeout), GetParam().ms);
}

// 0.0105 s is 10.5 ms and gives 11. 1e7 s would be 1e10 ms, beyond 32 bits, so it stops one below
// TIMEOUT_INFINITE.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeoutToMsTest,
    testing::Values(TimeoutCase{-1.0f, TIMEOUT_INFINITE}, TimeoutCase{-0.0001f, TIMEOUT_INFINITE},
                    TimeoutCase{-std::numeric_limits<float>::infinity(), TIMEOUT_INFINITE},
                    TimeoutCase{0.0f, 0}, TimeoutCase{-0.0f, 0}, TimeoutCase{0.0001f, 1},
                    TimeoutCase{0.001f, 1}, TimeoutCase{0.0105f, 11}, TimeoutCase{0.5f, 500},
                    TimeoutCase{1.0f, 1000}, TimeoutCase{2.0005f, 2001},
                    TimeoutCase{std::numeric_limits<float>::denorm_min(), 1},
                    // Huge limits stay finite instead of wrapping.
                    TimeoutCase{1e7f, TIMEOUT_INFINITE - 1},
                    TimeoutCase{std::numeric_limits<float>::infinity(), TIMEOUT_INFINITE - 1},
                    TimeoutCase{std::nanf(""), 0}));

}  // namespace

}  // namespace timeout_test
