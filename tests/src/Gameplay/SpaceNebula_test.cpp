// labels: unit
// Nebula and ion-storm clouds: the layout's draws and take-out order, the
// steady turnover of twelve cloud places, one cloud's step at every speed
// factor (0 included), replacement and removal inside one pass, and the
// lightning's spacing and thunder.

#include "Gameplay/SpaceManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ship_fixtures.h"

namespace SpaceNebula_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message) { logged.push_back(message); }

using Places = std::vector<std::pair<int, int>>;

class Nebula : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(1.0f);
        SoundControl::audioDevice = 0;
        ASSERT_TRUE(SoundControl::Sounds.OnInit());
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        SoundControl::Sounds.OnCleanup();
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
    }

    // The sounds asked for since the last call (none is defined, so each
    // play logs its name).
    static std::vector<std::string> Played()
    {
        const std::string mark = "Sound name not found: ";
        std::vector<std::string> names;
        for (const std::string &line : logged)
            if (line.rfind(mark, 0) == 0) names.push_back(line.substr(mark.size(), line.find('\n') - mark.size()));
        logged.clear();
        return names;
    }

    // A cloud of scale 3, trigger 0.6 and first strike after 100 units.
    static NebulaCloud Cloud(Point pos, bool lightning)
    {
        Globals::RNG.QueueForTest({0, 0, 0});
        return NebulaCloud(pos, lightning);
    }

    // The cloud places in list order, each named once: a replacement sits
    // right before the cloud it replaces.
    static Places PlaceOrder(const std::vector<NebulaCloud> &clouds)
    {
        Places order;
        for (const NebulaCloud &c : clouds) {
            const std::pair<int, int> p{c.pos.x, c.pos.y};
            if (order.empty() || order.back() != p) order.push_back(p);
        }
        return order;
    }

    SpaceManager space;
};

TEST_F(Nebula, ConstructionDrawsScaleTriggerAndFirstStrikeInOrder)
{
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({7, 1000, 401});
    const NebulaCloud cloud(Point(10, 20), true);
    EXPECT_EQ(Globals::RNG.DrawCount(), 3);
    EXPECT_EQ(cloud.currScale, 4.0f);             // 7 mod 2 + 3
    EXPECT_FLOAT_EQ(cloud.newTrigger, 0.697f);    // (1000 mod 301 + 600) / 1000
    EXPECT_EQ(cloud.flashTimer, 300.0f);          // 401 mod 201 + 100
    EXPECT_EQ(cloud.currAlpha, 0.0f);
    EXPECT_EQ(cloud.deltaAlpha, 0.05f);
    EXPECT_EQ(cloud.deltaScale, 0.003f);
    EXPECT_FALSE(cloud.newCloud);
    EXPECT_TRUE(cloud.bLightning);
    EXPECT_FALSE(cloud.lightningFlash.Running());
    EXPECT_EQ(cloud.lightningFlash.time, 0.25f);
    EXPECT_EQ(cloud.lightningRotation, 0.0f);
}

TEST_F(Nebula, LayoutShiftsHorizontallyBeforeVerticallyThenTakesPlacesOutAtRandom)
{
    // Shifts, column by column and row by row: the middle row's sideways
    // shift (mod 131, - 65) comes before the middle columns' vertical one
    // (mod 81, - 40) at the two places that take both.
    Globals::RNG.QueueForTest({
        130,      // column 0, middle row: +65
        80,       // column 1, top: +40
        0, 1,     // column 1, middle: x -65, then y -39
        40,       // column 1, bottom: 0
        0,        // column 2, top: -40
        65, 79,   // column 2, middle: x 0, then y +39
        20,       // column 2, bottom: -20
        1,        // column 3, middle: -64
    });
    // Each take-out draw is followed by the cloud's own three draws.
    for (int take : {4, 10, 0, 1, 0, 6, 4, 0, 0, 1, 0, 0}) Globals::RNG.QueueForTest({take, 0, 0, 0});
    space.SetNebula(true);

    EXPECT_TRUE(space.bNebula);
    // Places in grid order: (100,200) (165,430) (100,660) (450,240)
    // (385,391) (450,660) (800,160) (800,469) (800,640) (1150,200)
    // (1086,430) (1150,660); taken at 4, 10, 0, 1, 0, 6, 4, 0, 0, 1, 0, 0
    // of those remaining.
    const Places expected = {{385, 391}, {1150, 660}, {100, 200}, {100, 660}, {165, 430}, {1086, 430},
                             {800, 640}, {450, 240},  {450, 660}, {800, 469}, {800, 160}, {1150, 200}};
    EXPECT_EQ(PlaceOrder(space.nebulaClouds), expected);
}

TEST_F(Nebula, TwelvePlacesTurnOverEachCloudReplacedInPlace)
{
    space.bStorm = true;
    space.SetNebula(true);
    std::vector<float> alphas;
    for (const NebulaCloud &c : space.nebulaClouds) alphas.push_back(c.currAlpha);
    EXPECT_GE(space.nebulaClouds.size(), 12u);
    EXPECT_NE(*std::min_element(alphas.begin(), alphas.end()), *std::max_element(alphas.begin(), alphas.end()))
        << "800 steps leave the clouds at mixed stages";

    size_t most = 0;
    for (int frame = 0; frame < 3000; ++frame) {
        space.OnLoopNebulas();
        std::map<std::pair<int, int>, std::vector<const NebulaCloud *>> byPlace;
        for (const NebulaCloud &c : space.nebulaClouds) {
            ASSERT_TRUE(c.bLightning);
            byPlace[{c.pos.x, c.pos.y}].push_back(&c);
        }
        ASSERT_EQ(byPlace.size(), 12u) << "frame " << frame;
        for (const auto &[place, clouds] : byPlace) {
            // Newest first: each later cloud is fading, its replacement made.
            // A cloud fades out within 90 units and its replacement takes at
            // least 70 to make its own, so three at most.
            ASSERT_LE(clouds.size(), 3u) << "frame " << frame;
            EXPECT_FALSE(clouds[0]->newCloud);
            for (size_t k = 1; k < clouds.size(); ++k) {
                EXPECT_TRUE(clouds[k]->newCloud);
                EXPECT_LT(clouds[k]->deltaAlpha, 0.0f);
            }
        }
        most = std::max(most, space.nebulaClouds.size());
    }
    EXPECT_GT(most, 12u) << "replacements briefly add clouds";
}

TEST_F(Nebula, OneStepOfACloud)
{
    struct Case {
        const char *what;
        float speed;
        float alpha, deltaAlpha, trigger;
        bool lightning;
        float wantAlpha, wantDelta, wantScale, wantTimer;
    } cases[] = {
        {"fading in", 1.0f, 0.5f, 0.05f, 0.6f, false, 0.55f, 0.05f, 3.003f, 99.0f},
        {"fading in at double speed", 2.0f, 0.5f, 0.05f, 0.6f, false, 0.6f, 0.05f, 3.006f, 98.0f},
        {"a standing clock moves at the 0.05 rate, the timer not at all", 0.0f, 0.5f, 0.05f, 0.6f, true, 0.5025f,
         0.05f, 3.00015f, 100.0f},
        {"past full opacity: held at 1, slow fade", 2.0f, 0.95f, 0.05f, 0.6f, false, 1.0f, -0.002f, 3.006f, 98.0f},
        {"past full opacity with a trigger above 1: fast fade", 1.0f, 0.99f, 0.05f, 1.2f, false, 1.0f, -0.01f,
         3.003f, 99.0f},
        {"slow fade crossing the trigger turns fast", 1.0f, 0.601f, -0.002f, 0.6f, false, 0.599f, -0.01f, 3.003f,
         99.0f},
        {"rising below the trigger stays rising", 1.0f, 0.2f, 0.05f, 0.6f, false, 0.25f, 0.05f, 3.003f, 99.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        NebulaCloud cloud = Cloud(Point(0, 0), c.lightning);
        cloud.currAlpha = c.alpha;
        cloud.deltaAlpha = c.deltaAlpha;
        cloud.newTrigger = c.trigger;
        ship_fixtures::SetSpeedFactor(c.speed);
        const long long before = Globals::RNG.DrawCount();
        cloud.OnLoop();
        EXPECT_NEAR(cloud.currAlpha, c.wantAlpha, 1e-5);
        EXPECT_EQ(cloud.deltaAlpha, c.wantDelta);
        EXPECT_NEAR(cloud.currScale, c.wantScale, 1e-5);
        EXPECT_EQ(cloud.flashTimer, c.wantTimer);
        EXPECT_EQ(Globals::RNG.DrawCount(), before);
        // Only a cloud that has begun to fade is ever replaced.
        EXPECT_EQ(cloud.CreateNewCloud(), c.wantDelta < 0.0f && c.trigger > cloud.currAlpha);
        EXPECT_FALSE(cloud.CreateNewCloud()) << "at most once";
    }
}

TEST_F(Nebula, PassReplacesBeneathStepsTheFadingCloudTwiceAndClosesGaps)
{
    NebulaCloud rising = Cloud(Point(1, 1), false);
    rising.currAlpha = 0.5f;
    NebulaCloud fading = Cloud(Point(2, 2), false);
    fading.currAlpha = 0.605f;
    fading.deltaAlpha = -0.01f;
    NebulaCloud dying = Cloud(Point(3, 3), false);
    dying.currAlpha = 0.005f;
    dying.deltaAlpha = -0.01f;
    dying.newCloud = true;
    NebulaCloud after = Cloud(Point(4, 4), false);
    after.currAlpha = 0.5f;
    space.bStorm = true;
    space.nebulaClouds = {rising, fading, dying, after};

    // The replacement's draws: scale 4, trigger 0.9, first strike at 100.
    Globals::RNG.QueueForTest({1, 300, 0});
    space.OnLoopNebulas();

    const std::vector<NebulaCloud> &c = space.nebulaClouds;
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(PlaceOrder(c), (Places{{1, 1}, {2, 2}, {4, 4}}));
    EXPECT_NEAR(c[0].currAlpha, 0.55f, 1e-5);
    // The replacement has not stepped yet.
    EXPECT_EQ(c[1].currAlpha, 0.0f);
    EXPECT_EQ(c[1].currScale, 4.0f);
    EXPECT_FLOAT_EQ(c[1].newTrigger, 0.9f);
    EXPECT_TRUE(c[1].bLightning);
    EXPECT_FALSE(c[1].newCloud);
    // Stepped twice: 0.605 - 0.01 - 0.01.
    EXPECT_NEAR(c[2].currAlpha, 0.585f, 1e-5);
    EXPECT_TRUE(c[2].newCloud);
    // The dead cloud is gone and the one after it stepped once.
    EXPECT_NEAR(c[3].currAlpha, 0.55f, 1e-5);
}

TEST_F(Nebula, LightningStrikesOncePerFlashThenWaitsItsDrawnTime)
{
    NebulaCloud cloud = Cloud(Point(0, 0), true);
    // Rotation 3 x 90, volume (57 mod 101 + 900) / 1000 before the thunder's
    // number 2 + 1 (57 would give 2); after the flash, 50 + 100 units.
    Globals::RNG.QueueForTest({3, 57, 2, 50});
    std::vector<int> strikes;
    for (int frame = 1; frame <= 260; ++frame) {
        const bool before = cloud.lightningFlash.Running();
        cloud.OnLoop();
        if (!before && cloud.lightningFlash.Running()) strikes.push_back(frame);
        if (frame == 101) {
            EXPECT_EQ(cloud.lightningRotation, 270.0f);
            EXPECT_EQ(Played(), std::vector<std::string>{"lightning3"});
        }
    }
    // The timer of 100 drops below 0 in frame 101; the 0.25 s flash ends in
    // its fifth frame after (106), and 150 units later the timer is below 0
    // again in frame 257.
    EXPECT_EQ(strikes, (std::vector<int>{101, 257}));
    EXPECT_EQ(Globals::RNG.DrawCount(), 3 + 4 + 3) << "construction, first strike and wait, second strike";

    // A plain cloud never strikes, however long its timer has run out.
    NebulaCloud plain = Cloud(Point(0, 0), false);
    const long long before = Globals::RNG.DrawCount();
    for (int frame = 0; frame < 500; ++frame) plain.OnLoop();
    EXPECT_FALSE(plain.lightningFlash.Running());
    EXPECT_EQ(Globals::RNG.DrawCount(), before);
    Played();
}

TEST_F(Nebula, SeededStormSpacesItsStrikesByTheFlashAndOneToThreeHundredUnits)
{
    NebulaCloud cloud(Point(0, 0), true);
    std::vector<int> strikes;
    for (int frame = 1; frame <= 20000; ++frame) {
        const bool before = cloud.lightningFlash.Running();
        cloud.OnLoop();
        if (!before && cloud.lightningFlash.Running()) strikes.push_back(frame);
    }
    ASSERT_GT(strikes.size(), 60u);
    int shortest = 1 << 30, longest = 0;
    for (size_t i = 1; i < strikes.size(); ++i) {
        // Five frames of flash, then a wait of 100 to 300 units ending in
        // the frame the timer drops below 0.
        const int gap = strikes[i] - strikes[i - 1];
        EXPECT_GE(gap, 5 + 101);
        EXPECT_LE(gap, 5 + 301);
        shortest = std::min(shortest, gap);
        longest = std::max(longest, gap);
    }
    EXPECT_LT(shortest, 130);
    EXPECT_GT(longest, 280);
    Played();
}

}  // namespace

}  // namespace SpaceNebula_test
