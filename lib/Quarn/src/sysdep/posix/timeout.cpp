#include "sysdep/posix/timeout.h"

#include <cmath>

uint32_t timeout_to_ms(float timeout)
{
    if (timeout < 0) {
        return TIMEOUT_INFINITE;
    }
    if (std::isnan(timeout)) {
        return 0;
    }
    // In float, as the callers' constants are floats: 0.001f must give 1, not 2.
    const float ms = std::ceil(timeout * 1000.0f);
    if (ms >= static_cast<float>(TIMEOUT_INFINITE - 1)) {
        return TIMEOUT_INFINITE - 1;
    }
    return static_cast<uint32_t>(ms);
}

uint64_t timeout_now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u
         + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

struct timespec timeout_deadline(uint32_t ms)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    ts.tv_sec += ms / 1000;
    ts.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}
