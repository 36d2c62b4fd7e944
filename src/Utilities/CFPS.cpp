/*
 * Turns the time between OnLoop calls into a speed factor, which OnLoopUnpaused adds to the game
 * time, so OnLoop must run first.
 */
#include "Utilities/CFPS.h"

#include <quarn/time.h>

#include <algorithm>

CFPS CFPS::FPSControl;

namespace {

double engine_clock()
{
    return time_now() * 1000.0;
}

CFPS::ClockSource clock_source = engine_clock;

}  // namespace

void CFPS::SetClockSource(ClockSource clock)
{
    clock_source = clock ? clock : engine_clock;
}

double CFPS::GetTime()
{
    return clock_source();
}

void CFPS::OnLoop()
{
    if (GetTime() > OldTime + 1000.0) {
        NumFrames = Frames;
        Frames = 0;
        OldTime = GetTime();
    }
    // Level -2 gives 2 per second, level 0 gives 16 and level 3 gives 37.
    const float multiplier = static_cast<float>(7 * speedLevel + 16);
    SpeedFactor = static_cast<float>(((GetTime() - LastTime) / 1000.0) * multiplier);
    // Caps long frames, at level 0 those above 31.25 ms; the negated test turns NaN into 0.5 too.
    if (!(SpeedFactor < 0.5f)) SpeedFactor = 0.5f;
    if (SpeedFactor < 0.0f) SpeedFactor = 0.0f;
    Frames++;
    LastTime = GetTime();
}

void CFPS::OnLoopUnpaused()
{
    RunningTime += 0.0625f * SpeedFactor;
}

void CFPS::IncreaseSpeedLevel()
{
    speedLevel = std::min(speedLevel + 1, 3);
}

void CFPS::DecreaseSpeedLevel()
{
    speedLevel = std::max(speedLevel - 1, -2);
}
