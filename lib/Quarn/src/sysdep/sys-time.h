#pragma once

#include <cstdint>

struct DateTime;

// The platform clock beneath the engine's time functions.

// Prepares the counter; called once by time_init.
void sys_time_init(void);

// Counter ticks per second.
uint64_t sys_time_unit(void);

// The current counter value (monotonic).
uint64_t sys_time_now(void);

// Sleeps for `ticks` counter ticks, in whole milliseconds rounded up; a request
// of exactly n milliseconds sleeps n, and 0 gives a zero sleep.
void sys_time_delay(int64_t ticks);

// The milliseconds sys_time_delay sleeps for a request of `ticks`.
int64_t sys_time_delay_ms(int64_t ticks);

// Fills *time_ret with the current UTC date and time and answers the offset of
// local time from UTC in minutes (0 when the time zone cannot be read).
int sys_time_get_utc(DateTime *time_ret);
