// labels: unit
#include "Utilities/CFPS.h"
#include "Utilities/EventSystem.h"

#include <gtest/gtest.h>

namespace FrameClock_test {

namespace {

// Tests the frame timing of CFPS and the per-frame counts of EventSystem without waiting in real
// time. The fixture makes CFPS read now_ms through test_clock, and Frame moves that value on
// before calling OnLoop, so the expected steps and frame counts follow from exact durations. The
// event cases need no clock: they add events, end the frame with OnLoop and poll.
double now_ms = 0.0;
double test_clock() { return now_ms; }

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source belongs to the class, not to this object, so it stays in force until TearDown
        // passes null.
        CFPS::SetClockSource(test_clock);
        clock = CFPS{};
        now_ms = 10000.0;
    }
    void TearDown() override { CFPS::SetClockSource(nullptr); }

    // One frame that lasted `ms` milliseconds.
    void Frame(double ms)
    {
        now_ms += ms;
        clock.OnLoop();
    }

    CFPS clock{};
};

TEST_F(FrameClockTest, FirstFrameIsCappedAndClosesAnEmptyWindow)
{
    clock.OnLoop();
    EXPECT_EQ(clock.GetSpeedFactor(), 0.5f);
    EXPECT_EQ(clock.GetFPS(), 0);
    EXPECT_EQ(clock.OldTime, 10000.0);
    EXPECT_EQ(clock.Frames, 1);
}

TEST_F(FrameClockTest, SpeedFactorFromFrameDuration)
{
    // At speed level 0 the factor is 0.016 per millisecond: 20 ms gives 0.32, and 31.25 ms gives
    // exactly 0.5.
    const struct {
        double ms;
        float factor;
    } cases[] = {
        {1000.0 / 60.0, 0.26666667f},
        {20.0, 0.32f},
        {31.0, 0.496f},
        {31.25, 0.5f},   // the cap is reached here
        {100.0, 0.5f},   // not 1.6
        {0.0, 0.0f},
        {-5.0, 0.0f},    // a clock that went back gives no step
    };
    clock.OnLoop();
    for (const auto &c : cases) {
        Frame(c.ms);
        EXPECT_NEAR(clock.GetSpeedFactor(), c.factor, 1e-6) << c.ms << " ms";
    }
}

TEST_F(FrameClockTest, SpeedLevelsScaleTheStep)
{
    clock.OnLoop();
    // Indexed by level + 2. A 10 ms frame is 0.01 s, so level 3 gives 0.37, still below the 0.5
    // cap that would hide the scaling.
    const float multipliers[] = {2, 9, 16, 23, 30, 37};
    for (int level = -2; level <= 3; level++) {
        clock.speedLevel = level;
        Frame(10.0);
        EXPECT_NEAR(clock.GetSpeedFactor(), 0.01f * multipliers[level + 2], 1e-6) << level;
    }
}

TEST_F(FrameClockTest, SpeedLevelStaysInRange)
{
    for (int i = 0; i < 5; i++) clock.IncreaseSpeedLevel();
    EXPECT_EQ(clock.speedLevel, 3);
    clock.NormalSpeedLevel();
    EXPECT_EQ(clock.speedLevel, 0);
    for (int i = 0; i < 5; i++) clock.DecreaseSpeedLevel();
    EXPECT_EQ(clock.speedLevel, -2);
}

TEST_F(FrameClockTest, CountsFramesPerSecondWindow)
{
    clock.OnLoop();  // opens the window at 10000 ms and counts itself
    for (int i = 0; i < 60; i++) Frame(10.0);
    EXPECT_EQ(clock.GetFPS(), 0);
    now_ms = 11000.0;  // not yet past the window
    clock.OnLoop();
    EXPECT_EQ(clock.GetFPS(), 0);
    // The 62 are the opening frame, the 60 short ones and the one at 11000; the frame that closes
    // the window counts as the first of the next.
    now_ms = 11000.5;
    clock.OnLoop();
    EXPECT_EQ(clock.GetFPS(), 62);
    EXPECT_EQ(clock.Frames, 1);
}

TEST_F(FrameClockTest, UnpausedTimeAdvancesOnlyWhenAsked)
{
    clock.OnLoop();
    Frame(31.25);
    clock.OnLoopUnpaused();
    Frame(31.25);  // a paused frame
    Frame(31.25);
    clock.OnLoopUnpaused();
    // Two of the three frames count, each adding 0.5 * 0.0625 = 0.03125 s.
    EXPECT_FLOAT_EQ(clock.GetUnpausedTime(), 2 * 0.5f * 0.0625f);
}

TEST(EventCounters, CountsAreReadInTheNextFrame)
{
    EventSystem events;
    events.AddEvent(6);
    events.AddEvent(6);
    events.AddEvent(6);
    events.AddEvent(13);
    EXPECT_EQ(events.PollEvent(6), 0);  // not before the frame ends
    events.OnLoop();
    EXPECT_EQ(events.PollEvent(6), 3);
    EXPECT_EQ(events.PollEvent(13), 1);
    EXPECT_EQ(events.PollEvent(7), 0);
    events.AddEvent(6);
    EXPECT_EQ(events.PollEvent(6), 3);  // this frame's count stays unseen
    events.OnLoop();
    // 1 rather than 4: OnLoop replaces the earlier counts, it does not add to them.
    EXPECT_EQ(events.PollEvent(6), 1);
    events.OnLoop();
    EXPECT_EQ(events.PollEvent(6), 0);
}

TEST(EventCounters, IdsOutsideTheRangeAreIgnored)
{
    EventSystem events;
    events.AddEvent(14);
    events.AddEvent(-1);
    events.AddEvent(0);
    events.OnLoop();
    EXPECT_EQ(events.PollEvent(14), 0);
    EXPECT_EQ(events.PollEvent(-1), 0);
    EXPECT_EQ(events.PollEvent(0), 1);
    for (int id = 1; id < EventSystem::NUM_EVENTS; id++) EXPECT_EQ(events.PollEvent(id), 0) << id;
    // Valid ids are 0 to 13; adding id 14 must not have grown either buffer.
    EXPECT_EQ(events.lastEvents.size(), 14u);
    EXPECT_EQ(events.newEvents.size(), 14u);
}

}  // namespace

}  // namespace FrameClock_test
