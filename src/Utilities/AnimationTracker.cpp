/*
 * Moves a time value between 0 and a length by the frame clock, and reports it as a fraction or a
 * fade level. Start or StartReverse sets it running, and the owner then calls Update once per step
 * and reads the result. Without looping, the end sets done but leaves running on, so Progress
 * keeps giving the end value until Stop.
 */
#include "Utilities/AnimationTracker.h"

#include "Utilities/CFPS.h"

#include <cmath>

void AnimationTracker::Update()
{
    if (!running) return;
    // At normal speed the factor is seconds times 16, so this gives seconds back: 20 ms makes
    // 0.32, then 0.02.
    const float dt = CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
    if (loop) {
        if (currentDelay > 0.0f) {
            currentDelay -= dt;
            return;
        }
        // The wrap happens only on the exact end the previous step clamped to.
        if (reverse && current_time == 0.0f) {
            current_time = time;
            currentDelay = loopDelay;
        } else if (!reverse && current_time == time) {
            current_time = 0.0f;
            currentDelay = loopDelay;
        }
    }
    if (reverse) {
        current_time -= dt;
        if (current_time <= 0.0f) {
            current_time = 0.0f;
            if (loop) {
                currentDelay = loopDelay;
            } else {
                done = true;
            }
        }
    } else {
        current_time += dt;
        // Landing exactly on the length is not yet the end; a further step must pass it. Backward,
        // reaching 0 is enough.
        if (current_time > time) {
            current_time = time;
            if (loop) {
                currentDelay = loopDelay;
            } else {
                done = true;
            }
        }
    }
}

void AnimationTracker::Start(float specific)
{
    done = false;
    running = true;
    current_time = specific;
    reverse = false;
}

void AnimationTracker::StartReverse(float specific)
{
    done = false;
    running = true;
    current_time = specific < 0.0f ? time : specific;
    reverse = true;
}

void AnimationTracker::Stop(bool keepTime)
{
    running = false;
    if (!keepTime) current_time = 0.0f;
}

void AnimationTracker::SetLoop(bool l, float delay)
{
    loop = l;
    loopDelay = delay;
    currentDelay = 0.0f;
}

float AnimationTracker::Progress(float t) const
{
    if (!running) return 0.0f;
    if (t < 0.0f) {
        const float p = current_time / time;
        // A zero length gives NaN for a tracker at 0: that counts as the start.
        return p > 0.0f ? p : 0.0f;
    }
    const float p = current_time / t;
    // The negated test also catches the NaN of 0 / 0. A positive time over 0 is infinite and gives
    // 1.
    if (!(p > 0.0f)) return 0.0f;
    return p < 1.0f ? p : 1.0f;
}

float AnimationTracker::GetAlphaLevel(bool invert) const
{
    // A triangle around the midpoint: with a length of 4, time 1 gives 0.5, time 2 gives 1 and
    // time 4 gives 0.
    const float h = time / 2.0f;
    const float level = (h - std::fabs(current_time - h)) / h;
    return invert ? 1.0f - level : level;
}
