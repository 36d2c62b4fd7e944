#include "sysdep/misc/timeout.h"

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
