/*
 * Measures seconds since start-up, sleeps, and reads or converts calendar time on top of the
 * system layer. time_init() has to run first, because it fixes the tick rate and starting tick
 * behind the conversions between seconds and ticks. Calendar calls don't use that state: they read
 * UTC fields directly, and time_get_local() shifts them in place with time_utc_to_local().
 */
#include <quarn/time.h>

#include <cmath>

#include "sysdep/sys-time.h"
#include "time-internal.h"

// Written only by time_init, before any other thread reads them.
static uint64_t sys_unit;
static double sys_unit_in_sec;
static uint64_t sys_epoch;

static void (*delay_hook)(int64_t ticks);
static double (*clock_hook)(void);

void time_init(void)
{
    sys_time_init();
    sys_unit = sys_time_unit();
    sys_unit_in_sec = 1.0 / static_cast<double>(sys_unit);
    sys_epoch = sys_time_now();
}

double time_now(void)
{
    if (clock_hook) {
        return clock_hook();
    }
    // Subtracting while still in integer ticks keeps the difference exact; a large tick count
    // turned into a double first could lose its low digits.
    return static_cast<double>(sys_time_now() - sys_epoch) * sys_unit_in_sec;
}

void time_delay(double time)
{
    void (*delay)(int64_t) = delay_hook ? delay_hook : sys_time_delay;

    // Split long sleeps so that each request stays well inside an int of
    // milliseconds.
    while (time >= 60) {
        // A sleep of 150 seconds becomes requests for 60, 60 and 30.
        delay(static_cast<int64_t>(60 * sys_unit));
        time -= 60;
    }
    // !(time > 0) also catches NaN, which must not reach the integer conversion.
    if (!(time > 0)) {
        time = 0;
    }
    // Rounded up so that the request is not shorter than asked: 0.0005 s at 1000 ticks a second
    // gives 1 tick, not 0.
    delay(static_cast<int64_t>(std::ceil(time * static_cast<double>(sys_unit))));
}

void time_delay_until(double target)
{
    // A target already past gives a negative time, which time_delay() turns into a request for 0
    // ticks.
    time_delay(target - time_now());
}

void time_get_utc(DateTime *time_ret)
{
    if (time_ret) {
        sys_time_get_utc(time_ret);
    }
}

static int is_leap_year(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static int days_in_month(int year, int month)
{
    static const int8_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && is_leap_year(year)) {
        return 29;
    }
    return days[month - 1];
}

int time_utc_to_local(DateTime *time, int offset)
{
    // The remainder keeps the sign in C++: -1500 becomes -60.
    offset %= 1440;

    int year = time->year;
    int month = time->month;
    int day = time->day;
    int weekday = time->weekday;
    int hour = time->hour;
    int minute = time->minute + offset;
    // Borrows a whole day so that the division below works on a positive number. 00:30 with offset
    // -60 gives minute -30, then 1410 with hour -24, and so hour -1, minute 30: 23:30 the day
    // before.
    if (minute < 0) {
        minute += 1440;
        hour -= 24;
    }
    hour += minute / 60;
    minute %= 60;

    // The offset is under a day, so at most one day boundary is crossed.
    if (hour < 0) {
        hour += 24;
        // Adding 6 steps back one day modulo 7 without going negative.
        weekday = (weekday + 6) % 7;
        day--;
        if (day < 1) {
            month--;
            if (month < 1) {
                month = 12;
                year--;
                day = 31;
            } else {
                // The month has already been stepped back, so 1 March 2024 becomes 29 February.
                day = days_in_month(year, month);
            }
        }
    } else if (hour > 23) {
        hour -= 24;
        weekday = (weekday + 1) % 7;
        day++;
        if (day > days_in_month(year, month)) {
            day = 1;
            month++;
            if (month > 12) {
                month = 1;
                year++;
            }
        }
    }

    time->year = static_cast<int16_t>(year);
    time->month = static_cast<int8_t>(month);
    time->day = static_cast<int8_t>(day);
    time->weekday = static_cast<int8_t>(weekday);
    time->hour = static_cast<int8_t>(hour);
    time->minute = static_cast<int8_t>(minute);
    return offset;
}

int time_get_local(DateTime *time_ret)
{
    if (!time_ret) {
        // The same answer as for a zero offset.
        return 0;
    }
    const int offset = sys_time_get_utc(time_ret);
    return time_utc_to_local(time_ret, offset);
}

int time_is_utc_before(const DateTime *time)
{
    if (!time) {
        return 0;
    }
    DateTime now;
    sys_time_get_utc(&now);

    // Ordered from the largest unit to the smallest, so the first difference decides; equal times
    // answer 0. The weekday is left out because the date already determines it.
    const int64_t now_fields[] = {now.year, now.month, now.day, now.hour,
                                  now.minute, now.second, now.nsec};
    const int64_t time_fields[] = {time->year, time->month, time->day, time->hour,
                                   time->minute, time->second, time->nsec};
    for (int i = 0; i < 7; i++) {
        if (now_fields[i] != time_fields[i]) {
            return now_fields[i] < time_fields[i];
        }
    }
    return 0;
}

void time_set_clock_hook(double (*hook)(void))
{
    clock_hook = hook;
}

void time_set_delay_hook(void (*hook)(int64_t ticks))
{
    delay_hook = hook;
}
