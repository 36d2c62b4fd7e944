// labels: unit
#include "Utilities/AnimationTracker.h"
#include "Utilities/CFPS.h"

#include <gtest/gtest.h>

#include <vector>

namespace AnimationTracker_test {

namespace {

// Every update advances by `step` game seconds.
void SetStep(float step)
{
    // Replacing the whole object first clears whatever an earlier test left in this global. A
    // SpeedFactor of 1 stands for 0.0625 s, so a step of 0.5 gives a factor of 8.
    CFPS::FPSControl = CFPS{};
    CFPS::FPSControl.SpeedFactor = step / 0.0625f;
}

struct Sequence {
    const char *what;
    float length;
    bool loop;
    float delay;
    bool reverse;
    float step;
    std::vector<float> times;  // current_time after each update
    int doneAt;                // first update after which done is set, 0 for never
};

TEST(AnimationTrackerTest, SequencesOfUpdates)
{
    // In the delayed loop, update 4 clamps 0.9 + 0.3 to 1.0 and updates 5 and 6 hold there,
    // because one step of 0.3 does not cover the delay of 0.5. The first time after the wrap, 0.3,
    // is then held for two more updates as well.
    const Sequence cases[] = {
        {"once forward: done only when passing the end", 2.0f, false, 0.0f, false, 0.5f,
         {0.5f, 1.0f, 1.5f, 2.0f, 2.0f, 2.0f}, 5},
        {"once backward", 1.0f, false, 0.0f, true, 0.4f, {0.6f, 0.2f, 0.0f, 0.0f}, 3},
        {"loop with delay waits twice per wrap", 1.0f, true, 0.5f, false, 0.3f,
         {0.3f, 0.6f, 0.9f, 1.0f, 1.0f, 1.0f, 0.3f, 0.3f, 0.3f, 0.6f}, 0},
        {"loop landing exactly on the end wraps at once", 1.0f, true, 0.5f, false, 0.5f,
         {0.5f, 1.0f, 0.5f, 0.5f, 1.0f}, 0},
        {"loop without delay holds the end one update", 1.0f, true, 0.0f, false, 0.3f,
         {0.3f, 0.6f, 0.9f, 1.0f, 0.3f, 0.6f}, 0},
        {"reverse loop wraps from 0 to the end", 1.0f, true, 0.0f, true, 0.4f,
         {0.6f, 0.2f, 0.0f, 0.6f, 0.2f}, 0},
    };
    for (const Sequence &c : cases) {
        SCOPED_TRACE(c.what);
        SetStep(c.step);
        AnimationTracker t(c.length, false);
        if (c.loop) t.SetLoop(true, c.delay);
        if (c.reverse) {
            // A negative start time means the full length: with length 1.0 and step 0.4 the first
            // update gives 0.6.
            t.StartReverse(-1.0f);
        } else {
            t.Start(0.0f);
        }
        for (size_t i = 0; i < c.times.size(); i++) {
            t.Update();
            EXPECT_NEAR(t.CurrentTime(), c.times[i], 1e-5) << "update " << i + 1;
            EXPECT_EQ(t.Done(), c.doneAt != 0 && static_cast<int>(i) + 1 >= c.doneAt) << "update " << i + 1;
            // Reaching the end sets done but leaves the tracker running; it takes a Stop to change
            // that.
            EXPECT_TRUE(t.Running());
        }
    }
}

TEST(AnimationTrackerTest, ProgressClampsOnlyForAGivenTime)
{
    AnimationTracker t(2.0f, false);
    EXPECT_EQ(t.Progress(-1.0f), 0.0f);  // not running
    t.Start(3.0f);
    // A negative argument divides by the tracker's own length without a cap, 3 / 2 = 1.5. A given
    // length is used instead and the result is capped: 3 / 2 becomes 1, 3 / 4 stays 0.75.
    EXPECT_FLOAT_EQ(t.Progress(-1.0f), 1.5f);
    EXPECT_EQ(t.Progress(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(t.Progress(4.0f), 0.75f);
    t.SetCurrentTime(-1.0f);
    EXPECT_EQ(t.Progress(-1.0f), 0.0f);
    EXPECT_EQ(t.Progress(2.0f), 0.0f);
    t.SetProgress(0.25f);
    EXPECT_FLOAT_EQ(t.CurrentTime(), 0.5f);

    // A zero length must give progress 0 instead of dividing by zero.
    AnimationTracker empty(0.0f, false);
    empty.Start(0.0f);
    EXPECT_EQ(empty.Progress(-1.0f), 0.0f);
}

TEST(AnimationTrackerTest, StopAndStartStates)
{
    SetStep(0.5f);
    AnimationTracker t(1.0f, false);
    EXPECT_TRUE(t.Done());
    EXPECT_FALSE(t.Running());
    t.Start(0.0f);
    // Three updates are needed: the second lands exactly on 1.0, which is not yet done, and the
    // third passes it.
    for (int i = 0; i < 3; i++) t.Update();
    ASSERT_TRUE(t.Done());
    // Stop(true) keeps the time where it is, while Stop(false) rewinds it to 0.
    t.Stop(true);
    EXPECT_FALSE(t.Running());
    EXPECT_TRUE(t.Done());
    EXPECT_EQ(t.CurrentTime(), 1.0f);
    t.Update();  // a stopped tracker does not move
    EXPECT_EQ(t.CurrentTime(), 1.0f);
    t.Stop(false);
    EXPECT_EQ(t.CurrentTime(), 0.0f);
    EXPECT_TRUE(t.Done());

    t.StartReverse(0.25f);
    EXPECT_TRUE(t.GetReverse());
    EXPECT_FALSE(t.Done());
    EXPECT_EQ(t.CurrentTime(), 0.25f);
    t.Start(0.5f);
    EXPECT_FALSE(t.GetReverse());
}

TEST(AnimationTrackerTest, AlphaRampsUpAndDown)
{
    AnimationTracker t(2.0f, false);
    const struct {
        float time, level;
    } cases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 0.5f}, {2.0f, 0.0f}};
    // The level follows the current time alone, without a start: it rises to 1 at half the length
    // and falls again, so 1.5 of 2.0 gives 0.5.
    for (const auto &c : cases) {
        t.SetCurrentTime(c.time);
        EXPECT_FLOAT_EQ(t.GetAlphaLevel(false), c.level) << c.time;
        EXPECT_FLOAT_EQ(t.GetAlphaLevel(true), 1.0f - c.level) << c.time;
    }
}

}  // namespace

}  // namespace AnimationTracker_test
