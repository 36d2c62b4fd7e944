// labels: unit
#include <quarn/time.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sysdep/sys-time.h"
#include "time-internal.h"

#include "portable.h"

namespace time_test {

namespace {

// Delay requests in ticks, in the order the hook received them. The vector is shared by the hook
// and all cases, so SetUp empties it before each one.
std::vector<int64_t> recorded_delays;

// Passed to time_set_delay_hook. It has no context argument, so the request has to go into a
// namespace-level vector. It returns at once without sleeping.
void record_delay(int64_t ticks)
{
    recorded_delays.push_back(ticks);
}

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        time_init();
        recorded_delays.clear();
    }
    // The hook outlives a single case, so it is removed here. Left in place, it would still
    // receive the requests of later cases that measure a real delay.
    void TearDown() override { time_set_delay_hook(nullptr); }
};

// The weekday is taken as given and not derived from the date, so callers must pass a matching
// one, with 0 for Sunday. Seconds and nanoseconds get fixed nonzero values, so a conversion that
// disturbs them shows up when the results are compared.
DateTime make_date(int year, int month, int day, int weekday, int hour, int minute)
{
    DateTime t{};
    t.year = static_cast<int16_t>(year);
    t.month = static_cast<int8_t>(month);
    t.day = static_cast<int8_t>(day);
    t.weekday = static_cast<int8_t>(weekday);
    t.hour = static_cast<int8_t>(hour);
    t.minute = static_cast<int8_t>(minute);
    t.second = 42;
    t.nsec = 123000000;
    return t;
}

// Puts every field, weekday included, into one string, so that a single comparison covers the
// whole value and a failure prints both times in readable form.
std::string describe(const DateTime &t)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d wd%d %02d:%02d:%02d.%09d", t.year, t.month, t.day,
                  t.weekday, t.hour, t.minute, t.second, static_cast<int>(t.nsec));
    return buf;
}

// ---- time_now -------------------------------------------------------------

TEST_F(TimeTest, NowStartsNearZeroAndNeverDecreases)
{
    // SetUp has just called time_init, so a reading of one second or more would mean the count
    // does not start near zero.
    const double first = time_now();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);

    double previous = first;
    for (int i = 0; i < 100000; i++) {
        const double now = time_now();
        // Equal readings are allowed, because the clock may not tick between two calls. ASSERT
        // stops at the first step backwards instead of reporting up to 100000 failures.
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST_F(TimeTest, NowAdvancesAcrossARealDelay)
{
    const double start = time_now();
    time_delay(0.02);
    const double elapsed = time_now() - start;
    // The microsecond of slack absorbs rounding in the tick conversion and the subtraction. The
    // upper bound is loose so that a busy machine does not fail the case.
    EXPECT_GE(elapsed, 0.02 - 1e-6);
    EXPECT_LT(elapsed, 5.0);
}

TEST_F(TimeTest, ZeroAndNegativeDelaysReturnPromptly)
{
    const double start = time_now();
    time_delay(0);
    time_delay(-5);
    sys_time_delay(0);
    EXPECT_LT(time_now() - start, 1.0);
}

// ---- delay splitting and rounding -------------------------------------------

TEST_F(TimeTest, DelayIsSplitIntoMinuteRequests)
{
    // sys_time_unit gives the ticks in one second, so 60 * unit is a one-minute request whatever
    // the platform's tick rate.
    const int64_t unit = static_cast<int64_t>(sys_time_unit());
    struct Case {
        double seconds;
        std::vector<int64_t> ticks;
    };
    // A full minute is requested while at least 60 seconds remain, and the remainder always
    // follows, even when it is zero: 150 gives 60, 60 and 30, while 60 gives 60 and 0. Zero,
    // negative and NaN input each give exactly one request of 0 ticks.
    const Case cases[] = {
        {150, {60 * unit, 60 * unit, 30 * unit}},
        {60, {60 * unit, 0}},
        {0.001, {unit / 1000}},
        {2.5, {unit * 5 / 2}},
        {0, {0}},
        {-5, {0}},
        {std::numeric_limits<double>::quiet_NaN(), {0}},
    };
    time_set_delay_hook(record_delay);
    for (const Case &c : cases) {
        recorded_delays.clear();
        time_delay(c.seconds);
        EXPECT_EQ(recorded_delays, c.ticks) << "time_delay(" << c.seconds << ")";
    }
}

TEST_F(TimeTest, DelayUntilSleepsTheRemainingTime)
{
    const int64_t unit = static_cast<int64_t>(sys_time_unit());
    time_set_delay_hook(record_delay);

    // The clock moves on between this time_now and the reading inside time_delay_until, so the
    // remainder comes out slightly under 30 seconds. The two full minutes are exact, but the last
    // request can only be checked against a range.
    time_delay_until(time_now() + 150);
    ASSERT_EQ(recorded_delays.size(), 3u);
    EXPECT_EQ(recorded_delays[0], 60 * unit);
    EXPECT_EQ(recorded_delays[1], 60 * unit);
    EXPECT_LE(recorded_delays[2], 30 * unit);
    EXPECT_GT(recorded_delays[2], 29 * unit);

    recorded_delays.clear();
    // A deadline that has passed still makes one request of 0 ticks, not none and not a negative
    // one.
    time_delay_until(time_now() - 10);
    EXPECT_EQ(recorded_delays, std::vector<int64_t>{0});
}

TEST(SysTimeDelay, RoundsUpToWholeMillisecondsWithoutOvershootingExactOnes)
{
    const int64_t unit = static_cast<int64_t>(sys_time_unit());
    // The cases need at least 500000 ticks per second, or ms / 500 would be zero. That value
    // stands for two microseconds, just past the one-microsecond tolerance, so it rounds up to 1
    // ms while a single tick rounds down to 0.
    const int64_t ms = unit / 1000;
    struct Case {
        int64_t ticks;
        int64_t expected_ms;
    };
    const Case cases[] = {
        {0, 0},
        {-unit, 0},
        // Anything within a microsecond above a whole millisecond rounds down.
        {1, 0},
        {ms / 500, 1},
        {ms - 1, 1},
        {ms, 1},
        {ms + 1, 1},
        {ms + ms / 500, 2},
        {ms * 3 / 2, 2},
        {17 * ms, 17},
        {30 * unit, 30000},
        {60 * unit, 60000},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(sys_time_delay_ms(c.ticks), c.expected_ms) << "ticks " << c.ticks;
    }
}

// Joins the two conversions tested separately above. 0.001 has no exact binary form, so the tick
// count could land a hair off a whole millisecond, and the rounding must still give 1, not 0 or 2.
TEST_F(TimeTest, OneMillisecondDelayAsksForOneMillisecond)
{
    time_set_delay_hook(record_delay);
    time_delay(0.001);
    ASSERT_EQ(recorded_delays.size(), 1u);
    EXPECT_EQ(sys_time_delay_ms(recorded_delays[0]), 1);
}

// ---- local time conversion --------------------------------------------------

TEST(TimeUtcToLocal, CrossesDayMonthYearAndFebruaryEdges)
{
    // The answer is the offset actually applied, which time_utc_to_local returns. It differs from
    // the offset passed in when that is a day or more.
    struct Case {
        const char *what;
        DateTime utc;
        int offset;
        DateTime local;
        int answer;
    };
    // Offsets are minutes east of UTC. For example, 20:45 plus 330 minutes is 26:15, so the date
    // moves on a day, the time becomes 02:15 and weekday 6 wraps to 0. Offsets are reduced by
    // whole days with the sign kept: 1500 becomes 60, -1500 becomes -60 and 1440 becomes 0.
    const Case cases[] = {
        {"into the new year", make_date(2023, 12, 31, 0, 23, 30), 60, make_date(2024, 1, 1, 1, 0, 30), 60},
        {"back into the old year", make_date(2024, 1, 1, 1, 0, 30), -60, make_date(2023, 12, 31, 0, 23, 30), -60},
        {"back to a leap day", make_date(2024, 3, 1, 5, 2, 0), -300, make_date(2024, 2, 29, 4, 21, 0), -300},
        {"back to 28 Feb", make_date(2023, 3, 1, 3, 2, 0), -300, make_date(2023, 2, 28, 2, 21, 0), -300},
        {"forward onto a leap day", make_date(2024, 2, 28, 3, 23, 0), 120, make_date(2024, 2, 29, 4, 1, 0), 120},
        {"forward past 28 Feb", make_date(2023, 2, 28, 2, 23, 0), 120, make_date(2023, 3, 1, 3, 1, 0), 120},
        {"1900 is no leap year", make_date(1900, 2, 28, 3, 23, 30), 60, make_date(1900, 3, 1, 4, 0, 30), 60},
        {"2000 is a leap year", make_date(2000, 3, 1, 3, 0, 15), -60, make_date(2000, 2, 29, 2, 23, 15), -60},
        {"end of a 30-day month", make_date(2024, 4, 30, 2, 23, 30), 60, make_date(2024, 5, 1, 3, 0, 30), 60},
        {"half-hour zone forward", make_date(2024, 6, 15, 6, 20, 45), 330, make_date(2024, 6, 16, 0, 2, 15), 330},
        {"half-hour zone back", make_date(2024, 6, 15, 6, 5, 10), -570, make_date(2024, 6, 14, 5, 19, 40), -570},
        {"same day", make_date(2024, 6, 15, 6, 12, 0), 60, make_date(2024, 6, 15, 6, 13, 0), 60},
        {"largest offset", make_date(2024, 6, 15, 6, 0, 0), 1439, make_date(2024, 6, 15, 6, 23, 59), 1439},
        {"smallest offset", make_date(2024, 6, 15, 6, 23, 59), -1439, make_date(2024, 6, 15, 6, 0, 0), -1439},
        {"offset over a day is reduced", make_date(2023, 12, 31, 0, 23, 30), 1500, make_date(2024, 1, 1, 1, 0, 30), 60},
        {"negative over a day is reduced", make_date(2024, 1, 1, 1, 0, 30), -1500, make_date(2023, 12, 31, 0, 23, 30), -60},
        {"a whole day is no offset", make_date(2024, 6, 15, 6, 12, 0), 1440, make_date(2024, 6, 15, 6, 12, 0), 0},
    };
    for (const Case &c : cases) {
        // The conversion rewrites its argument in place, so it works on a copy of the table entry.
        DateTime t = c.utc;
        EXPECT_EQ(time_utc_to_local(&t, c.offset), c.answer) << c.what;
        EXPECT_EQ(describe(t), describe(c.local)) << c.what;
    }
}

// ---- the system clock --------------------------------------------------------

class TimeZoneTest : public TimeTest {
protected:
    // The value of TZ is copied into a string, because the pointer from getenv may no longer be
    // valid once the variable is changed.
    void SetUp() override
    {
        TimeTest::SetUp();
        const char *tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        if (tz) {
            saved_tz_ = tz;
        }
    }
    // Restores the zone for the tests that run later in the same process. tzset is needed after
    // the change so that the C library rereads TZ.
    void TearDown() override
    {
        portable::set_env("TZ", had_tz_ ? saved_tz_.c_str() : nullptr);
        tzset();
        TimeTest::TearDown();
    }
    // The order matters: tzset reads TZ, so the variable must be set first.
    static void use_zone(const char *tz)
    {
        portable::set_env("TZ", tz);
        tzset();
    }

private:
    // Tells an unset TZ from one set to an empty string, which saved_tz_ alone could not.
    bool had_tz_ = false;
    std::string saved_tz_;
};

TEST_F(TimeZoneTest, UtcFieldsMatchTheSystemClock)
{
    DateTime t;
    // Whole-second readings on both sides bracket the call, so the result must lie between them
    // however long the call takes.
    const std::time_t before = std::time(nullptr);
    time_get_utc(&t);
    const std::time_t after = std::time(nullptr);

    struct tm tm_before;
    struct tm tm_after;
    portable::utc_fields(before, &tm_before);
    portable::utc_fields(after, &tm_after);
    // struct tm counts years from 1900 and months from 0. tm_wday is left at zero here, and the
    // weekday check below relies on utc_seconds filling it in from the date.
    struct tm fields{};
    fields.tm_year = t.year - 1900;
    fields.tm_mon = t.month - 1;
    fields.tm_mday = t.day;
    fields.tm_hour = t.hour;
    fields.tm_min = t.minute;
    fields.tm_sec = t.second;
    const std::time_t seconds = portable::utc_seconds(&fields);
    EXPECT_GE(seconds, before);
    EXPECT_LE(seconds, after);
    EXPECT_EQ(t.weekday, fields.tm_wday);
    // The time is kept to whole milliseconds, so the nanoseconds must be a multiple of 1000000.
    EXPECT_EQ(t.nsec % 1000000, 0);
    EXPECT_GE(t.nsec, 0);
    EXPECT_LT(t.nsec, 1000000000);

    // A null pointer must be accepted; the call only has to return.
    time_get_utc(nullptr);
}

#ifndef _WIN32
// TZ sets the zone on Linux; Windows takes its zone from the system (the Windows
// layer's tests check its bias rules through a seam).
TEST_F(TimeZoneTest, LocalTimeUsesTheZoneOffset)
{
    // The offset is in minutes east of Greenwich, so its sign is opposite to that in the string:
    // XST-05:30 is 330 and YST+08 is -480.
    struct Zone {
        const char *tz;
        int offset;
    };
    // POSIX zone strings count west of Greenwich as positive.
    const Zone zones[] = {{"UTC0", 0}, {"XST-05:30", 330}, {"YST+08", -480}, {"ZST-14", 840}};
    for (const Zone &z : zones) {
        use_zone(z.tz);
        // The local reading sits between two UTC readings so that a minute change can be noticed.
        // After five retries the sixth attempt is compared regardless, so the loop always ends.
        for (int attempt = 0;; attempt++) {
            DateTime utc_before;
            DateTime local;
            DateTime utc_after;
            time_get_utc(&utc_before);
            const int offset = time_get_local(&local);
            time_get_utc(&utc_after);
            // Retry when the clock crossed a minute in between.
            if (utc_before.minute != utc_after.minute && attempt < 5) {
                continue;
            }
            EXPECT_EQ(offset, z.offset) << z.tz;
            // The expected local time is derived from the UTC reading. Seconds and nanoseconds are
            // not compared, because they move on between the two calls.
            DateTime expected = utc_before;
            time_utc_to_local(&expected, z.offset);
            EXPECT_EQ(local.year, expected.year) << z.tz;
            EXPECT_EQ(local.month, expected.month) << z.tz;
            EXPECT_EQ(local.day, expected.day) << z.tz;
            EXPECT_EQ(local.weekday, expected.weekday) << z.tz;
            EXPECT_EQ(local.hour, expected.hour) << z.tz;
            EXPECT_EQ(local.minute, expected.minute) << z.tz;
            break;
        }
    }
    // The last zone, at 840 minutes, is still in force, so 0 is the answer for a null pointer and
    // not the zone's offset.
    EXPECT_EQ(time_get_local(nullptr), 0);
}
#endif

// Shifts through a seconds count so that carries work out across minutes, days and years: 23:59:59
// plus 2 becomes 00:00:01 on the next day.
DateTime utc_seconds_from_now(int seconds)
{
    DateTime now;
    time_get_utc(&now);
    struct tm fields{};
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    const std::time_t shifted = portable::utc_seconds(&fields) + seconds;
    portable::utc_fields(shifted, &fields);
    DateTime t = make_date(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_wday,
                           fields.tm_hour, fields.tm_min);
    // Replaces the fixed second and nanoseconds from make_date, leaving the result exactly the
    // requested number of seconds from the reading.
    t.second = static_cast<int8_t>(fields.tm_sec);
    t.nsec = now.nsec;
    return t;
}

TEST_F(TimeTest, IsUtcBeforeComparesFromTheYearDown)
{
    // Two seconds ahead so that the clock cannot catch up between the calls.
    DateTime soon = utc_seconds_from_now(2);
    EXPECT_EQ(time_is_utc_before(&soon), 1);

    DateTime past = utc_seconds_from_now(-2);
    EXPECT_EQ(time_is_utc_before(&past), 0);

    DateTime now;
    // This reading is taken before the call, so by the time it is compared the clock is at the
    // same instant or later.
    time_get_utc(&now);
    EXPECT_EQ(time_is_utc_before(&now), 0) << "an equal or passed time is not ahead";

    // The first differing field decides, whatever the later ones say.
    DateTime next_year = make_date(now.year + 1, 1, 1, 0, 0, 0);
    next_year.second = 0;
    next_year.nsec = 0;
    EXPECT_EQ(time_is_utc_before(&next_year), 1);

    // The mirror of the case above: every later field is at or near its largest value, yet the
    // smaller year alone makes the answer 0.
    DateTime last_year = make_date(now.year - 1, 12, 31, 6, 23, 59);
    last_year.second = 59;
    last_year.nsec = 999000000;
    EXPECT_EQ(time_is_utc_before(&last_year), 0);

    // The weekday takes no part.
    DateTime other_weekday = soon;
    // Adding 3 modulo 7 always gives a different weekday that is still within 0 to 6.
    other_weekday.weekday = static_cast<int8_t>((soon.weekday + 3) % 7);
    EXPECT_EQ(time_is_utc_before(&other_weekday), 1);

    EXPECT_EQ(time_is_utc_before(nullptr), 0);
}

}  // namespace

}  // namespace time_test
