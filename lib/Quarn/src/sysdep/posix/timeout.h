#pragma once

// Clock helpers for the POSIX waits, beside the shared timeout conversion.

#include <cstdint>
#include <ctime>

#include "sysdep/misc/timeout.h"

// Milliseconds on the monotonic clock, for polling loops.
uint64_t timeout_now_ms(void);

// The CLOCK_MONOTONIC time `ms` milliseconds from now.
struct timespec timeout_deadline(uint32_t ms);
