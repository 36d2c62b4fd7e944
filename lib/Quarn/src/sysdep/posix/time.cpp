/*
 * Supplies monotonic ticks, sleeps for a number of ticks, and splits the real-time clock into UTC
 * date fields. One tick is one nanosecond, but sleeps go through sys_time_delay_ms() and so last
 * whole milliseconds.
 */
#include "sysdep/sys-time.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <sched.h>

#include <quarn/time.h>

// The counter is CLOCK_MONOTONIC in nanoseconds.
static constexpr uint64_t NSEC_PER_SEC = 1000000000;

void sys_time_init(void)
{
}

uint64_t sys_time_unit(void)
{
    return NSEC_PER_SEC;
}

uint64_t sys_time_now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * NSEC_PER_SEC + static_cast<uint64_t>(ts.tv_nsec);
}

// Rounds up, so 1500000 ticks give ceil(1.499) = 2. Zero, negative and tiny requests such as 500
// ticks give 0, which sys_time_delay() turns into a yield.
int64_t sys_time_delay_ms(int64_t ticks)
{
    // The 0.001 keeps a request of exactly n milliseconds from rounding up to n + 1.
    const double ms = std::ceil(static_cast<double>(ticks) / static_cast<double>(NSEC_PER_SEC) * 1000 - 0.001);
    return ms > 0 ? static_cast<int64_t>(ms) : 0;
}

void sys_time_delay(int64_t ticks)
{
    const int64_t ms = sys_time_delay_ms(ticks);
    if (ms == 0) {
        sched_yield();
        return;
    }
    struct timespec request;
    request.tv_sec = static_cast<time_t>(ms / 1000);
    request.tv_nsec = static_cast<long>(ms % 1000) * 1000000;
    struct timespec remaining;
    // A signal handler cuts the sleep short; carry on with the time left, not the full request.
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
        request = remaining;
    }
}

int sys_time_get_utc(DateTime *time_ret)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);

    struct tm utc;
    if (!gmtime_r(&ts.tv_sec, &utc)) {
        *time_ret = DateTime{};
        return 0;
    }
    time_ret->year = static_cast<int16_t>(utc.tm_year + 1900);
    time_ret->month = static_cast<int8_t>(utc.tm_mon + 1);
    time_ret->day = static_cast<int8_t>(utc.tm_mday);
    time_ret->weekday = static_cast<int8_t>(utc.tm_wday);
    time_ret->hour = static_cast<int8_t>(utc.tm_hour);
    time_ret->minute = static_cast<int8_t>(utc.tm_min);
    time_ret->second = static_cast<int8_t>(utc.tm_sec);
    // Cut to whole milliseconds: 123456789 becomes 123000000.
    time_ret->nsec = static_cast<int32_t>(ts.tv_nsec / 1000000 * 1000000);

    struct tm local;
    if (!localtime_r(&ts.tv_sec, &local)) {
        return 0;
    }
    // Seconds east of UTC become minutes: 19800 gives 330. Zero is also the answer on failure.
    return static_cast<int>(local.tm_gmtoff / 60);
}
