// labels: unit
#include "sysdep/sys-time.h"

#include <gtest/gtest.h>

#include <quarn/time.h>

#include "sysdep/windows/kernel.h"

namespace {

// Checks the conversion of delays to whole milliseconds, the time zone offset and the UTC date
// fields. The first two run over tables of inputs and exact results, while the last reads the real
// clock and can only test ranges.
TEST(WindowsTime, DelaysRoundUpToWholeMillisecondsButNotPastAnExactOne)
{
    sys_time_init();
    // Ticks per second. The cases are built from it so that they hold at different clock rates: at
    // 10 MHz, 1.5 ms is 15000 ticks and must give 2, while 10000 ticks give exactly 1.
    const int64_t unit = static_cast<int64_t>(sys_time_unit());
    ASSERT_GT(unit, 0);
    const struct {
        int64_t ticks;
        int64_t ms;
    } cases[] = {
        {0, 0},
        {-unit, 0},
        {1, 0},                        // below the 0.001 ms allowance
        {unit / 500000, 1},            // 2 us
        {unit / 1000, 1},              // exactly 1 ms sleeps 1, not 2
        {unit / 1000 * 3 / 2, 2},      // 1.5 ms
        {unit / 100, 10},
        {unit, 1000},
        {unit * 60, 60000},
        {unit * 60 + unit / 1000 * 3 / 2, 60002},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sys_time_delay_ms(c.ticks), c.ms) << c.ticks << " of " << unit;
    }
}

TEST(WindowsTime, TheBiasesOfTheTimeZoneGiveTheOffset)
{
    TIME_ZONE_INFORMATION zone = {};
    // Windows biases are minutes to add to local time to reach UTC, so the offset is the negated
    // sum of the bias and the season's own bias: -(300 + 15) = -315, and -(-60 - 60) = 120.
    const struct {
        DWORD answer;
        LONG bias, standard_bias, daylight_bias;
        int offset;
    } cases[] = {
        {TIME_ZONE_ID_STANDARD, -60, 0, -60, 60},    // Central Europe in winter
        {TIME_ZONE_ID_DAYLIGHT, -60, 0, -60, 120},   // and in summer
        {TIME_ZONE_ID_STANDARD, 300, 15, -60, -315}, // a standard bias of its own
        {TIME_ZONE_ID_DAYLIGHT, 300, 0, -60, -240},
        {TIME_ZONE_ID_UNKNOWN, -330, -30, -60, 330}, // no seasons: the bias alone
        {TIME_ZONE_ID_INVALID, -60, 0, -60, 0},      // a failed query counts as UTC
        {7, -60, 0, -60, 0},
    };
    for (const auto &c : cases) {
        zone.Bias = c.bias;
        zone.StandardBias = c.standard_bias;
        zone.DaylightBias = c.daylight_bias;
        EXPECT_EQ(windows_time_zone_offset(c.answer, &zone), c.offset)
            << "answer " << c.answer << " bias " << c.bias;
    }
}

TEST(WindowsTime, UtcFieldsLieInTheirRanges)
{
    DateTime now = {};
    const int offset = sys_time_get_utc(&now);
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_GE(now.weekday, 0);
    EXPECT_LE(now.weekday, 6);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    // 60 leaves room for a leap second.
    EXPECT_LE(now.second, 60);
    // The clock is read in whole milliseconds.
    EXPECT_EQ(now.nsec % 1000000, 0);
    EXPECT_LT(now.nsec, 1000000000);
    EXPECT_GT(offset, -24 * 60);
    EXPECT_LT(offset, 24 * 60);
}

}  // namespace
