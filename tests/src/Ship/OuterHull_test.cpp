// labels: unit
// A hull breach: the frame its damage shows, and the slug gel that seals it.

#include "Ship/OuterHull.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

namespace OuterHull_test {

namespace {

using ship_fixtures::RunFrames;

class Breaches : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        // A ten-frame breach sheet of 24-pixel frames.
        AnimationControl::Animations.animations["breach"] =
            Animation("effects/breach.png", 10, 1.0f, Pointf(0.0f, 0.0f), 240, 24, 0, -1);
    }
    void TearDown() override
    {
        // The frame primitives outlive every animation.
        ship_fixtures::FreeAnimationQuads();
        AnimationControl::Animations.animations.erase("breach");
        ship_fixtures::ResetShipTables();
    }
    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(Breaches, FrameFollowsDamageTruncated)
{
    struct Case {
        float damage;
        int frame;
    } cases[] = {{50.0f, 5}, {9.9f, 0}, {19.9f, 1}, {99.0f, 9}, {100.0f, 9}};
    for (const Case &c : cases) {
        OuterHull hull(0);
        hull.SetMaxDamage(100.0f);
        hull.SetLocation(Point(70, 35));
        hull.SetDamage(c.damage);
        hull.OnRender();
        EXPECT_EQ(hull.breach.GetCurrentFrame(), c.frame) << c.damage;
        EXPECT_EQ(hull.breach.GetPosition().x, 77.0f);
        EXPECT_EQ(hull.breach.GetPosition().y, 42.0f);
    }
    // An intact square draws nothing, so its breach never moves there.
    OuterHull intact(0);
    intact.SetLocation(Point(70, 35));
    intact.OnRender();
    EXPECT_EQ(intact.breach.GetPosition().x, 0.0f);
}

TEST_F(Breaches, SlugGelSealsAtSixPerSecondOnlyOnItsSide)
{
    ShipObject(1).AddAugmentation("SLUG_GEL");
    OuterHull gel(1);
    OuterHull plain(0);
    for (OuterHull *h : {&gel, &plain}) {
        h->SetMaxDamage(100.0f);
        h->SetDamage(6.0f);
    }
    RunFrames(8, 1.0f, [&] {
        gel.OnLoop();
        plain.OnLoop();
    });
    EXPECT_FLOAT_EQ(gel.GetDamage(), 3.0f);  // 0.375 per unit of speed
    EXPECT_EQ(plain.GetDamage(), 6.0f);
    RunFrames(4, 2.0f, [&] { gel.OnLoop(); });
    EXPECT_FLOAT_EQ(gel.GetDamage(), 0.0f);
    EXPECT_FALSE(gel.NeedsRepairing());
    RunFrames(3, 1.0f, [&] { gel.OnLoop(); });
    EXPECT_FLOAT_EQ(gel.GetDamage(), 0.0f);

    // The heal glow runs whether or not there is anything to heal.
    EXPECT_TRUE(plain.heal.Running());
    EXPECT_GT(plain.heal.tracker.CurrentTime(), 0.0f);
}

}  // namespace

}  // namespace OuterHull_test
