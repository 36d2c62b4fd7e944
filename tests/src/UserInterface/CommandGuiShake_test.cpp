// labels: unit
// The screen shake over scripted frames of 15.625 ms (speed factor 0.25, so
// the shake timer loses 1/64 s a frame) with the random draws queued or
// seeded: where the offset walks, when it draws, and that it always comes
// to rest exactly at (0, 0).
#include "UserInterface/CommandGui.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace CommandGuiShake_test {

namespace {

class Shake : public ::testing::Test {
protected:
    void SetUp() override
    {
        CFPS::FPSControl.SpeedFactor = 0.25f;
        Globals::RNG.ResetForTest();
        gui = std::make_unique<CommandGui>();
    }
    void TearDown() override
    {
        gui.reset();
        Globals::RNG.ResetForTest();
        CFPS::FPSControl.SpeedFactor = 1.0f;
    }

    // Frames until the timer is out and the offset has been (0, 0) for two
    // frames running; false
    // after `cap` frames.  Every offset must stay within three pixels.
    bool SettlesWithin(int cap, const std::string &what)
    {
        int still = 0;
        for (int i = 0; i < cap; ++i) {
            const Pointf at = gui->UpdateShake();
            EXPECT_LE(std::fabs(at.x), 3.0f) << what << " frame " << i;
            EXPECT_LE(std::fabs(at.y), 3.0f) << what << " frame " << i;
            still = (at.x == 0.0f && at.y == 0.0f) ? still + 1 : 0;
            if (still >= 2 && gui->fShakeTimer <= 0.0f) return true;
        }
        return false;
    }

    std::unique_ptr<CommandGui> gui;
};

// Draws 1 and 4 make the target (1 % 6 - 3, 4 % 6 - 3) = (-2, 1), x drawn
// first, reached a fifth of the way a frame.  The timer (three frames) runs
// out on the way; once the offset rounds to the target it heads home a tenth
// of the way a frame from (-1.6, 0.8).
TEST_F(Shake, WalksToTheDrawnPointThenHomeInTenths)
{
    gui->fShakeTimer = 3.0f / 64.0f;
    Globals::RNG.QueueForTest({1, 4});
    const struct {
        float x, y;
    } steps[] = {
        {-0.4f, 0.2f}, {-0.8f, 0.4f}, {-1.2f, 0.6f}, {-1.6f, 0.8f}, {-1.44f, 0.72f}, {-1.28f, 0.64f},
    };
    int frame = 0;
    for (const auto &s : steps) {
        const Pointf at = gui->UpdateShake();
        EXPECT_NEAR(at.x, s.x, 1e-4) << "frame " << frame;
        EXPECT_NEAR(at.y, s.y, 1e-4) << "frame " << frame;
        frame++;
    }
    EXPECT_EQ(Globals::RNG.DrawCount(), 2) << "one point drawn, x and y";
    ASSERT_TRUE(SettlesWithin(20, "after the walk"));
    EXPECT_EQ(Globals::RNG.DrawCount(), 2) << "no draw once the timer is out";
}

// Whatever the draws, the offset stays within three pixels and ends exactly
// at rest.  A target reached (rounded) while the timer runs draws the next.
TEST_F(Shake, StaysWithinThreePixelsAndEndsAtRest)
{
    const struct {
        float timer;
        unsigned seed;
    } cases[] = {{1.0f, 1}, {1.0f, 77}, {0.05f, 5}, {0.4f, 123456}};
    for (const auto &c : cases) {
        const std::string what = "seed " + std::to_string(c.seed);
        Globals::RNG.SetSeed(c.seed);
        const long long before = Globals::RNG.DrawCount();
        gui->fShakeTimer = c.timer;
        ASSERT_TRUE(SettlesWithin(int(c.timer * 64) + 80, what)) << what;
        EXPECT_GE(Globals::RNG.DrawCount() - before, 2) << what;
        EXPECT_EQ((Globals::RNG.DrawCount() - before) % 2, 0) << what << ": points are drawn whole";
    }
}

// The extremes of the draw: 0 gives -3, 5 gives +2, on either axis.
TEST_F(Shake, DrawsSpanMinusThreeToTwo)
{
    const struct {
        int x, y;
        float wantX, wantY;
    } cases[] = {{0, 5, -3.0f, 2.0f}, {5, 0, 2.0f, -3.0f}};
    for (const auto &c : cases) {
        gui->fShakeTimer = 10.0f / 64.0f;
        Globals::RNG.QueueForTest({c.x, c.y});
        Pointf at;
        for (int i = 0; i < 5; ++i) at = gui->UpdateShake();
        EXPECT_NEAR(at.x, c.wantX, 1e-4) << c.x << ", " << c.y;
        EXPECT_NEAR(at.y, c.wantY, 1e-4) << c.x << ", " << c.y;
        gui->fShakeTimer = 0.0f;
        ASSERT_TRUE(SettlesWithin(30, "return"));
    }
}

}  // namespace

}  // namespace CommandGuiShake_test
