#pragma once

#include <cstdint>

// The engine clock: seconds since start-up on a monotonic counter, delays, and
// the calendar date and time in UTC and local time.

// A calendar date and time.  nsec holds whole milliseconds × 1 000 000.
struct DateTime {
    int16_t year;     // e.g. 2024
    int8_t month;     // 1-12
    int8_t day;       // 1-31
    int8_t weekday;   // 0 = Sunday ... 6 = Saturday
    int8_t hour;      // 0-23
    int8_t minute;    // 0-59
    int8_t second;    // 0-59
    int32_t nsec;
};

// Starts the clock; call once, before any other time function.
void time_init(void);

// Seconds since time_init.  Never decreases.
double time_now(void);

// Sleeps about `time` seconds; a non-positive (or NaN) time only yields.
void time_delay(double time);

// Sleeps until time_now reaches `target`.
void time_delay_until(double target);

// The current UTC date and time; nothing for a null pointer.
void time_get_utc(DateTime *time_ret);

// The current local date and time.  Answers the offset of local time from UTC
// in minutes (0 for a null pointer).
int time_get_local(DateTime *time_ret);

// 1 when the current UTC time is earlier than *time, else 0 (also for null).
// The weekday is not compared.
int time_is_utc_before(const DateTime *time);
