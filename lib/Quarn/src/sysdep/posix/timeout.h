#pragma once

// Conversion of the engine's float-second timeouts for the POSIX waits.

#include <cstdint>
#include <ctime>

// No time limit.
inline constexpr uint32_t TIMEOUT_INFINITE = 0xFFFFFFFFu;

// Negative -> TIMEOUT_INFINITE; otherwise timeout x 1000 rounded up to whole
// milliseconds (never more than TIMEOUT_INFINITE - 1; NaN counts as 0).
uint32_t timeout_to_ms(float timeout);

// Milliseconds on the monotonic clock, for polling loops.
uint64_t timeout_now_ms(void);

// The CLOCK_MONOTONIC time `ms` milliseconds from now.
struct timespec timeout_deadline(uint32_t ms);
