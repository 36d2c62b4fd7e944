#pragma once

// Conversion of the engine's float-second timeouts into the milliseconds the
// system waits take, shared by every platform layer.

#include <cstdint>

// No time limit (the value of the Windows waits' INFINITE).
inline constexpr uint32_t TIMEOUT_INFINITE = 0xFFFFFFFFu;

// Negative -> TIMEOUT_INFINITE; otherwise timeout x 1000 rounded up to whole
// milliseconds (never more than TIMEOUT_INFINITE - 1; NaN counts as 0).
uint32_t timeout_to_ms(float timeout);
