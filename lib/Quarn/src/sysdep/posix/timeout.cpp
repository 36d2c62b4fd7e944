/*
 * Both helpers read CLOCK_MONOTONIC, so setting the wall clock does not disturb a wait.
 */
#include "sysdep/posix/timeout.h"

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
    // One carry is enough, as both parts are below a second: 700 ms + 500 ms leaves 200 ms.
    if (ts.tv_nsec >= 1000000000L) {
        ts.tv_sec += 1;
        ts.tv_nsec -= 1000000000L;
    }
    return ts;
}
