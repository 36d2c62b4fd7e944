// labels: unit
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/TimerHelper.h"

#include <gtest/gtest.h>

namespace TimerHelper_test {

namespace {

// Time in milliseconds as the frame clock sees it; it moves only when a test changes it.
double now_ms = 0.0;
double test_clock() { return now_ms; }

// Drives the shared frame clock with frames of a fixed length.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock source is set before the first OnLoop, which takes 10000 ms as the starting
        // point, so later frames measure only their own step. Seeding with 1 makes the draws 41,
        // 18467 and 6334, on which the expected goals depend.
        CFPS::SetClockSource(test_clock);
        CFPS::FPSControl = CFPS{};
        now_ms = 10000.0;
        CFPS::FPSControl.OnLoop();
        Globals::RNG.SetUseSysRand(true);
        crt::srand(1);
    }
    void TearDown() override
    {
        CFPS::SetClockSource(nullptr);
        Globals::RNG.SetUseSysRand(false);
    }

    // 31.25 ms gives the speed factor 0.5: exactly 1/32 s of game time.
    void Frame(double ms = 31.25)
    {
        now_ms += ms;
        CFPS::FPSControl.OnLoop();
    }
};

TEST_F(TimerTest, BuiltStopped)
{
    TimerHelper t(2000, 5000);
    EXPECT_FALSE(t.Running());
    // Before any start the goal is the upper bound, 5000 ms, held in seconds.
    EXPECT_FLOAT_EQ(t.CurrentGoal(), 5.0f);
    EXPECT_TRUE(t.loop);
    Frame();
    t.Update();
    EXPECT_EQ(t.CurrentTime(), 0.0f);
    EXPECT_FALSE(t.Done());
}

TEST_F(TimerTest, ReachingTheGoalExactlyIsNotDone)
{
    TimerHelper t(1000, 1000);
    t.SetLoop(false);
    t.Start(-1);
    EXPECT_EQ(t.CurrentGoal(), 1.0f);
    EXPECT_EQ(crt::rand(), 41);  // equal bounds draw nothing
    // 32 frames of 0.03125 s add up to exactly 1.0 without rounding, so this tests equality with
    // the goal. Done needs the time to be past it.
    for (int i = 0; i < 32; i++) {
        Frame();
        t.Update();
        ASSERT_FALSE(t.Done()) << i;
    }
    EXPECT_EQ(t.CurrentTime(), 1.0f);
    Frame();
    t.Update();
    // Done changes the timer: without looping, the call that reports the end also stops it, so the
    // next call returns false.
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.Running());
    EXPECT_FALSE(t.Done());
}

TEST_F(TimerTest, SixtyFramesPerSecond)
{
    TimerHelper t(1000, 1000);
    t.Start(-1);
    int frames = 0;
    while (!t.Done() && frames < 100) {
        Frame(1000.0 / 60.0);
        t.Update();
        frames++;
    }
    // A sixtieth of a second has no exact binary form, so the sum after 60 frames may fall just
    // short of or on the goal and need one more.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
}

TEST_F(TimerTest, LoopingRestartsFromZeroWithARangeGoal)
{
    TimerHelper t(2000, 5000);
    t.Start(30);  // an explicit goal ignores the range
    EXPECT_EQ(t.CurrentGoal(), 30.0f);
    t.SetCurrentTime(30.5f);
    EXPECT_TRUE(t.Done());
    EXPECT_TRUE(t.Running());
    EXPECT_EQ(t.CurrentTime(), 0.0f);  // the overshoot is dropped
    // The next goal is drawn: (2000 + 41 % 3000) ms.
    EXPECT_FLOAT_EQ(t.CurrentGoal(), 2.041f);
}

TEST_F(TimerTest, RandomGoalFromRange)
{
    TimerHelper t(2000, 5000);
    t.Start(-1);
    EXPECT_FLOAT_EQ(t.CurrentGoal(), 2.041f);
    t.Start(-1);
    EXPECT_FLOAT_EQ(t.CurrentGoal(), (2000 + 18467 % 3000) / 1000.0f);
    // New bounds leave the running goal alone until the next start. That start draws 6334 % 100 =
    // 34, giving 0.134 s.
    t.ResetMinMax(100, 200);
    EXPECT_FLOAT_EQ(t.CurrentGoal(), (2000 + 18467 % 3000) / 1000.0f);
    t.Start(-1);
    EXPECT_FLOAT_EQ(t.CurrentGoal(), (100 + 6334 % 100) / 1000.0f);
}

TEST_F(TimerTest, SetMaxTimeKeepsTheFractionDone)
{
    TimerHelper t(0, 0);
    t.Start(4);
    t.SetCurrentTime(2.0f);
    // Two of four seconds is half, so the time becomes 5 of the new 10.
    t.SetMaxTime(10.0f);
    EXPECT_FLOAT_EQ(t.CurrentGoal(), 10.0f);
    EXPECT_FLOAT_EQ(t.CurrentTime(), 5.0f);
    EXPECT_FLOAT_EQ(t.Progress(), 0.5f);
    EXPECT_FLOAT_EQ(t.TimeLeft(), 5.0f);

    // A goal of 0 keeps nothing of the run: the next goal starts from 0,
    // whatever time had gathered.
    for (float time : {0.0f, 3.0f}) {
        // With a goal of 0 the fraction done would be 0/0 or 3/0, neither a usable number; the two
        // times cover both cases.
        t.SetMaxTime(0.0f);
        t.SetCurrentTime(time);
        t.SetMaxTime(10.0f);
        EXPECT_EQ(t.CurrentTime(), 0.0f) << time;
        EXPECT_FLOAT_EQ(t.CurrentGoal(), 10.0f);
    }
}

TEST_F(TimerTest, StopHaltsCounting)
{
    TimerHelper t(1000, 1000);
    t.Start(-1);
    Frame();
    t.Update();
    t.Stop();
    Frame();
    t.Update();
    EXPECT_EQ(t.CurrentTime(), 0.03125f);
    // The time is well past the 1 s goal, but a stopped timer is never reported as done.
    t.SetCurrentTime(5.0f);
    EXPECT_FALSE(t.Done());
}

}  // namespace

}  // namespace TimerHelper_test
