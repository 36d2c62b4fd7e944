#pragma once

#include <cstdint>

struct DateTime;

// Internal pieces of the clock, open to the engine's tests.

// Turns UTC fields into local fields for an offset in minutes (reduced modulo
// 1440 first, keeping its sign) and answers the reduced offset.
int time_utc_to_local(DateTime *time, int offset);

// Routes time_delay's sleeps to `hook` instead of sys_time_delay; null restores
// the real sleep.  Not thread-safe: for tests only.
void time_set_delay_hook(void (*hook)(int64_t ticks));

// Makes time_now answer `hook` instead of the system clock; null restores the
// real clock.  Not thread-safe: for tests only.
void time_set_clock_hook(double (*hook)(void));
