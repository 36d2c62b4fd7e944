/*
 * Measures time in ticks of the performance counter and reads the wall clock. sys_time_init stores
 * the counter's rate, which sys_time_unit reports and the delay functions divide by, so it has to
 * run before them. sys_time_get_utc does not depend on it.
 */
#include "sysdep/sys-time.h"

#include <cmath>

#include <quarn/time.h>

#include "sysdep/windows/kernel.h"

namespace {

// Starts at 1 so that a division before sys_time_init is not by zero.
uint64_t counter_frequency = 1;

}  // namespace

void sys_time_init(void)
{
    LARGE_INTEGER frequency;
    if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
        counter_frequency = static_cast<uint64_t>(frequency.QuadPart);
    }
}

uint64_t sys_time_unit(void)
{
    return counter_frequency;
}

uint64_t sys_time_now(void)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart);
}

// Rounds up to whole milliseconds. At 10,000,000 ticks per second, 15,000 ticks are 1.5 ms and
// answer 2, while 10,000 ticks give ceil(0.999) = 1. Negative requests answer 0.
int64_t sys_time_delay_ms(int64_t ticks)
{
    // The 0.001 keeps a request of exactly n milliseconds from rounding up to n + 1.
    const double ms = std::ceil(static_cast<double>(ticks) / static_cast<double>(counter_frequency)
                                    * 1000
                                - 0.001);
    return ms > 0 ? static_cast<int64_t>(ms) : 0;
}

void sys_time_delay(int64_t ticks)
{
    Sleep(static_cast<DWORD>(sys_time_delay_ms(ticks)));
}

// Minutes to add to UTC for local time. Windows defines a bias the other way round, hence the
// minus: Bias -60 with DaylightBias -60 answers 120. For a failed query info is not read.
int windows_time_zone_offset(DWORD zone_id, const TIME_ZONE_INFORMATION *info)
{
    switch (zone_id) {
    case TIME_ZONE_ID_STANDARD:
        return -static_cast<int>(info->Bias + info->StandardBias);
    case TIME_ZONE_ID_UNKNOWN:
        return -static_cast<int>(info->Bias);
    case TIME_ZONE_ID_DAYLIGHT:
        return -static_cast<int>(info->Bias + info->DaylightBias);
    default:
        return 0;
    }
}

int sys_time_get_utc(DateTime *time_ret)
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    time_ret->year = static_cast<int16_t>(now.wYear);
    time_ret->month = static_cast<int8_t>(now.wMonth);
    time_ret->day = static_cast<int8_t>(now.wDay);
    time_ret->weekday = static_cast<int8_t>(now.wDayOfWeek);
    time_ret->hour = static_cast<int8_t>(now.wHour);
    time_ret->minute = static_cast<int8_t>(now.wMinute);
    time_ret->second = static_cast<int8_t>(now.wSecond);
    time_ret->nsec = static_cast<int32_t>(now.wMilliseconds) * 1000000;

    TIME_ZONE_INFORMATION zone;
    const DWORD zone_id = GetTimeZoneInformation(&zone);
    return windows_time_zone_offset(zone_id, &zone);
}
