/*
 * Counts game time up towards a goal in seconds: Start sets the goal, Update adds to the time
 * while the timer runs, and Done reports the goal passed and, when looping, draws the next one.
 */
#include "Utilities/TimerHelper.h"

#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

#include <cstdint>

TimerHelper::TimerHelper(int min, int max)
    : maxTime(max), minTime(min), currTime(0.0f), currGoal(static_cast<float>(max) / 1000.0f),
      loop(true), running(false)
{
}

float TimerHelper::NewGoal() const
{
    if (maxTime == minTime) return static_cast<float>(maxTime) / 1000.0f;
    const int64_t r = Globals::RNG.Get();
    // For a non-negative r the maximum itself is not reached: with a range of 1000 to 3000 and r =
    // 4500 the goal is 1000 + 500 = 1500 ms, returned as 1.5 s.
    const int64_t goal = minTime + r % (static_cast<int64_t>(maxTime) - minTime);
    return static_cast<float>(goal) / 1000.0f;
}

void TimerHelper::Start(int time)
{
    running = true;
    currTime = 0.0f;
    currGoal = time != -1 ? static_cast<float>(time) : NewGoal();
}

void TimerHelper::Update()
{
    if (running) currTime += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

bool TimerHelper::Done()
{
    if (!running) return false;
    if (!(currTime > currGoal)) return false;
    if (!loop) {
        running = false;
        return true;
    }
    currTime = 0.0f;
    currGoal = NewGoal();
    return true;
}

void TimerHelper::SetMaxTime(float max)
{
    // From a goal of 0 nothing of the run is kept, rather than NaN.
    const float p = currGoal == 0.0f ? 0.0f : currTime / currGoal;
    currGoal = max;
    currTime = max * p;
}

void TimerHelper::ResetMinMax(int min, int max)
{
    minTime = min;
    maxTime = max;
}
