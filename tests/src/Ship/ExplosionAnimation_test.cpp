// labels: unit
// A ship's death explosion on scripted random draws and a fixed frame
// speed: gib spin and motion from the layout ranges, the explosion's
// lengths, the bursts with their cap, the large explosions and their
// spacing, the drifting gibs and the jump-out.  Sounds are left undefined,
// so each play logs the audio layer's "not found" line with its name.

#include "Ship/ExplosionAnimation.h"
#include "Ship/Ship.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace ExplosionAnimation_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message)
{
    logged.push_back(message);
}

using Gib = ShipLayout::GibEntry;
using Names = std::vector<std::string>;

class Explosion : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 5);
        ship_fixtures::SetSpeedFactor(1.0f);
        SoundControl::audioDevice = 0;
        ASSERT_TRUE(SoundControl::Sounds.OnInit());
        // Told apart by their lengths: small bursts 1 s, large ones 2 to 4 s.
        Animations()["explosion1"] = Sheet(1.0f);
        for (int k = 2; k <= 4; ++k) Animations()["explosion_big" + std::to_string(k)] = Sheet(static_cast<float>(k));
        Box(Globals::Rect(10, 20, 100, 60));
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        for (const char *name : {"explosion1", "explosion_big2", "explosion_big3", "explosion_big4"})
            Animations().erase(name);
        ship_fixtures::FreeAnimationQuads();
        SoundControl::Sounds.OnCleanup();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
    }

    static std::map<std::string, Animation> &Animations() { return AnimationControl::Animations.animations; }

    static Animation Sheet(float length)
    {
        return Animation("effects/boom.png", 2, length, Pointf(0.0f, 0.0f), 40, 20, 0, -1);
    }

    static void Box(const Globals::Rect &box) { ShipGraph::GetShipInfo(1)->shipBox = box; }

    static Names Played()
    {
        const std::string mark = "Sound name not found: ";
        Names names;
        for (const std::string &line : logged)
            if (line.rfind(mark, 0) == 0) names.push_back(line.substr(mark.size(), line.find('\n') - mark.size()));
        logged.clear();
        return names;
    }

    // Draws taken by one update.
    long long Step(ExplosionAnimation &e)
    {
        const long long before = Globals::RNG.DrawCount();
        e.Update();
        return Globals::RNG.DrawCount() - before;
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(Explosion, GibSpinAndMotionFromTheirRanges)
{
    struct Case {
        const char *what;
        Gib gib;
        int r1, r2, r3;
        float spin;
        float dx, dy;
    } cases[] = {
        {"straight up", {-2, 2, 1, 1, 0, 0, 0, 0}, 0, 0, 0, -1.0f, 0.0f, -2.5f},
        {"spin at the top of its range", {-2, 2, 1, 1, 0, 0, 0, 0}, 4000, 7, 9, 1.0f, 0.0f, -2.5f},
        {"spin wraps", {-2, 2, 1, 1, 0, 0, 0, 0}, 4001, 0, 0, -1.0f, 0.0f, -2.5f},
        {"90 is left", {0, 0, 2, 2, 90, 90, 0, 0}, 0, 0, 0, 0.0f, -5.0f, 0.0f},
        {"-90 is right", {0, 0, 1, 1, -90, -90, 0, 0}, 0, 0, 0, 0.0f, 2.5f, 0.0f},
        {"speed drawn in thousandths", {0, 0, 1, 2, 0, 0, 0, 0}, 0, 500, 0, 0.0f, 0.0f, -3.75f},
        // 240 + 30 mod 21 = 249 degrees.
        {"direction range", {0, 0, 1, 1, 10, 30, 0, 0}, 0, 0, 30, 0.0f, -0.8959f, -2.3340f},
        // Reversed ranges draw their start instead of a modulus below 1.
        {"reversed ranges", {2, -2, 2, 1, 30, 10, 0, 0}, 777, 777, 777, 1.0f, -0.8682f, -4.9240f},
    };
    for (const Case &c : cases) {
        ExplosionAnimation e(1);
        Globals::RNG.QueueForTest({c.r1, c.r2, c.r3});
        e.OnInit({c.gib}, "small", Point(0, 0));
        EXPECT_EQ(Globals::RNG.DrawCount(), 3) << c.what;
        Globals::RNG.ResetForTest();
        ASSERT_EQ(e.rotationSpeed.size(), 1u);
        EXPECT_NEAR(e.rotationSpeed[0], c.spin, 1e-4f) << c.what;
        EXPECT_NEAR(e.movementVector[0].x, c.dx, 1e-3f) << c.what;
        EXPECT_NEAR(e.movementVector[0].y, c.dy, 1e-3f) << c.what;
    }
}

TEST_F(Explosion, GibsFromTheLayoutElement)
{
    char text[] =
        "<explosion><glowOffset x=\"3\" y=\"3\"/>"
        "<gib1><velocity min=\"0.5\" max=\"1\"/><direction min=\"-20\" max=\"20\"/>"
        "<angular min=\"-0.4\" max=\"0.4\"/><x>40</x><y>-7</y></gib1>"
        "<gib2><velocity min=\"0\" max=\"0\"/><direction min=\"0\" max=\"0\"/><angular min=\"0\" max=\"0\"/></gib2>"
        "</explosion>";
    rapidxml::xml_document<char> doc;
    doc.parse<0>(text);
    ExplosionAnimation e(1);
    ASSERT_TRUE(e.OnInit(doc.first_node(), "small", Point(5, 10)));
    EXPECT_EQ(e.pieceNames, (Names{"ship/small_gib1.png", "ship/small_gib2.png"}));
    EXPECT_EQ(e.pieces, (std::vector<GL_Texture *>{nullptr, nullptr}));
    ASSERT_EQ(e.startingPosition.size(), 2u);
    EXPECT_EQ(e.startingPosition[0].x, 35.0f);  // 40 - 5
    EXPECT_EQ(e.startingPosition[0].y, -17.0f);
    EXPECT_EQ(e.position[1].x, -5.0f);  // no x: 0
    EXPECT_EQ(e.rotationSpeedMinMax[0], std::make_pair(-0.4f, 0.4f));
    EXPECT_EQ(e.rotation, (std::vector<float>{0.0f, 0.0f}));

    // A piece without a speed range is refused and named.
    char missing[] = "<explosion><gib1><direction min=\"0\" max=\"0\"/><angular min=\"0\" max=\"0\"/></gib1></explosion>";
    rapidxml::xml_document<char> bad;
    bad.parse<0>(missing);
    ExplosionAnimation refused(1);
    EXPECT_FALSE(refused.OnInit(bad.first_node(), "small", Point(0, 0)));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("velocity"), std::string::npos);
}

TEST_F(Explosion, LengthsOfTheShips)
{
    struct Case {
        int shipId;
        const char *image;
        bool jumpOut;
        float length;
    } cases[] = {
        {1, "small", false, 3.0f}, {0, "small", false, 6.0f}, {1, "boss_3", false, 6.0f}, {1, "boss_2", true, 4.0f},
    };
    for (const Case &c : cases) {
        ExplosionAnimation e(c.shipId);
        e.OnInit({}, c.image, Point(0, 0));
        e.SetJumpOut(c.jumpOut);
        EXPECT_EQ(e.time, c.length) << c.image;
    }
    Ship boss(1);
    boss.SetDestroyed(true, true);
    EXPECT_EQ(boss.explosion.time, 4.0f);
    EXPECT_TRUE(boss.explosion.Running());
    boss.OnCleanup();
}

TEST_F(Explosion, BurstsDrawTypePlaceAndTimer)
{
    ExplosionAnimation e(1);
    e.OnInit({}, "small", Point(0, 0));
    e.Start(0.0f);

    // Frame 1: a sound (2 mod 4 + 1) and its timer (0.6 s); the burst timer
    // starts at 0 and only runs down.
    Globals::RNG.QueueForTest({2, 1});
    EXPECT_EQ(Step(e), 2);
    EXPECT_EQ(Played(), Names{"explosion3"});
    EXPECT_FLOAT_EQ(e.soundTimer, 0.6f);
    EXPECT_TRUE(e.explosions.empty());

    // Frame 2: type 0 at y = 70 mod 60 + 20, x = 100 mod 68 + 10; the big
    // one draws its sheet (1: the 3-second one), then the timer 3 x 0.05.
    Globals::RNG.QueueForTest({0, 70, 100, 1, 3});
    EXPECT_EQ(Step(e), 5);
    ASSERT_EQ(e.explosions.size(), 3u);
    const float lengths[] = {3.0f, 1.0f, 1.0f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(e.explosions[k].GetLength(), lengths[k]) << k;
        EXPECT_EQ(e.explosions[k].GetPosition().x, 42.0f) << k;
        EXPECT_EQ(e.explosions[k].GetPosition().y, 30.0f) << k;
        EXPECT_TRUE(e.explosions[k].Running()) << k;
    }
    EXPECT_FLOAT_EQ(e.explosionTimer, 0.15f - 0.0625f);
    EXPECT_FLOAT_EQ(e.soundTimer, 0.6f - 0.0625f);

    // 0.0875 s to go: two quiet frames, a spawn on the third.
    EXPECT_EQ(Step(e), 0);
    EXPECT_EQ(Step(e), 0);
    Globals::RNG.QueueForTest({2, 5, 7, 9});
    EXPECT_EQ(Step(e), 4);
    EXPECT_EQ(e.explosions.size(), 4u);
    EXPECT_EQ(e.explosions[3].GetPosition().x, 17.0f);
    EXPECT_EQ(e.explosions[3].GetPosition().y, 25.0f);
    EXPECT_TRUE(Played().empty());

    // Steps of 0.9 s: a finished burst leaves the list in the frame it
    // ends.  The 1-second bursts stand at 0.25 s (two), 0.0625 s (the last
    // one); the large one at 0.25 s of 3.
    ship_fixtures::SetSpeedFactor(16.0f * 0.9f);
    e.soundTimer = 100.0f;
    e.explosionTimer = 100.0f;
    const size_t left[] = {2, 1};
    for (size_t n : left) {
        e.current_time = 0.0f;
        e.Update();
        EXPECT_EQ(e.explosions.size(), n);
    }
    EXPECT_EQ(e.explosions[0].GetLength(), 3.0f);
}

TEST_F(Explosion, BurstCapStillResetsTheTimer)
{
    struct Case {
        size_t playing;
        size_t after;
        long long draws;
    } cases[] = {{25, 25, 1}, {24, 25, 4}};
    for (const Case &c : cases) {
        ExplosionAnimation e(1);
        e.OnInit({}, "small", Point(0, 0));
        e.Start(0.0f);
        Animation longOne = Sheet(100.0f);
        longOne.Start(true);
        e.explosions.assign(c.playing, longOne);
        e.soundTimer = 10.0f;
        e.explosionTimer = -0.01f;
        Globals::RNG.QueueForTest({2, 0, 0, 4});
        EXPECT_EQ(Step(e), c.draws) << c.playing;
        EXPECT_EQ(e.explosions.size(), c.after) << c.playing;
        Globals::RNG.ResetForTest();
    }
}

TEST_F(Explosion, LargeExplosionsKeepTheirDistance)
{
    Box(Globals::Rect(10, 20, 300, 60));
    ExplosionAnimation e(1);
    e.OnInit({}, "small", Point(0, 0));
    e.Start(1.5f);
    // Two large ones: (10, 20) first; then (60, 20) and (73, 20) lie 50 and
    // 63 away and are drawn again, (74, 20) at 64 is taken.
    Globals::RNG.QueueForTest({0, 0, 0, 0, 0, 50, 0, 63, 0, 64, 2});
    EXPECT_EQ(Step(e), 11);
    EXPECT_TRUE(e.bFinalBoom);
    EXPECT_EQ(Played(), Names{"explosion1"});
    ASSERT_EQ(e.explosions.size(), 2u);
    EXPECT_EQ(e.explosions[0].GetPosition().x, 10.0f);
    EXPECT_EQ(e.explosions[1].GetPosition().x, 74.0f);
    EXPECT_EQ(e.explosions[1].GetPosition().y, 20.0f);
    EXPECT_EQ(e.explosions[0].GetLength(), 2.0f);
    EXPECT_EQ(e.explosions[1].GetLength(), 4.0f);
    for (const Animation &a : e.explosions) EXPECT_EQ(a.fScale, 2.0f);
    // Once only.
    EXPECT_EQ(Step(e), 0);

    // A box too small for the spacing: every point is its corner, and the
    // re-draws stop after a bounded number with that point.
    Box(Globals::Rect(10, 20, 100, 0));
    ExplosionAnimation tiny(1);
    tiny.OnInit({}, "small", Point(0, 0));
    tiny.Start(1.5f);
    Globals::RNG.QueueForTest({0});
    const long long draws = Step(tiny);
    EXPECT_GT(draws, 5);
    EXPECT_LT(draws, 1000);
    ASSERT_EQ(tiny.explosions.size(), 2u);
    EXPECT_EQ(tiny.explosions[1].GetPosition().x, 10.0f);
    EXPECT_EQ(tiny.explosions[1].GetPosition().y, 20.0f);
}

TEST_F(Explosion, GibsDriftAfterTheBoomAndRestart)
{
    ExplosionAnimation e(1);
    Globals::RNG.QueueForTest({0, 0, 0});
    e.OnInit({{2, 2, 1, 1, 0, 0, 5, 7}}, "small", Point(0, 0));
    e.Start(2.0f);
    e.bFinalBoom = true;
    struct Frame {
        float speed;
        float y;
        float rotation;
    } frames[] = {{2.0f, 2.0f, 2.0f}, {0.5f, 0.75f, 2.5f}};
    for (const Frame &f : frames) {
        ship_fixtures::SetSpeedFactor(f.speed);
        e.Update();
        EXPECT_FLOAT_EQ(e.position[0].x, 5.0f);
        EXPECT_FLOAT_EQ(e.position[0].y, f.y) << f.speed;
        EXPECT_FLOAT_EQ(e.rotation[0], f.rotation) << f.speed;
    }
    e.Restart();
    EXPECT_EQ(e.position[0].y, 7.0f);
    EXPECT_EQ(e.rotation[0], 0.0f);
    EXPECT_FALSE(e.Running());
    EXPECT_FALSE(e.Done());
    EXPECT_EQ(e.CurrentTime(), 0.0f);
    EXPECT_FALSE(e.bFinalBoom);
}

TEST_F(Explosion, JumpOutLeavesAsTheLastGib)
{
    Ship boss(1);
    boss.shipImage.x = -20;
    boss.shipImage.y = -30;
    Globals::RNG.QueueForTest({0, 0, 0, 0, 0, 0});
    boss.explosion.OnInit({{0, 0, 1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 90, 90, 12, 4}}, "boss_2", Point(0, 0));
    boss.SetDestroyed(true, true);
    boss.explosion.bFinalBoom = true;  // the gibs are flying
    boss.explosion.SetCurrentTime(2.9f);
    // 2.9 + 0.0625 stays below 3 s (0.75 of 4).
    boss.OnLoop({});
    EXPECT_EQ(boss.shipImage.x, -20);
    EXPECT_TRUE(Played().empty());
    boss.OnLoop({});  // crosses 0.75
    EXPECT_EQ(Played(), Names{"jumpLeave"});
    // The last gib moved left 2.5 px per frame for two frames from (12, 4).
    EXPECT_EQ(boss.shipImage.x, 7 - 20);
    EXPECT_EQ(boss.shipImage.y, 4 - 30);
    EXPECT_NE(boss.shipImagePrimitive, nullptr);
    boss.OnLoop({});
    EXPECT_EQ(boss.shipImage.x, 7 - 20);  // taken once
    EXPECT_TRUE(Played().empty());

    // A jump-out without pieces keeps its hull image.
    Ship whole(1);
    whole.shipImage.x = -20;
    whole.SetDestroyed(true, true);
    whole.explosion.bFinalBoom = true;
    whole.explosion.SetCurrentTime(2.98f);
    whole.OnLoop({});
    EXPECT_EQ(Played(), Names{"jumpLeave"});
    EXPECT_EQ(whole.shipImage.x, -20);
    EXPECT_EQ(whole.shipImagePrimitive, nullptr);

    // Without the jump nothing is played at 0.75.
    Ship enemy(1);
    enemy.SetDestroyed(true, false);
    enemy.explosion.bFinalBoom = true;
    enemy.explosion.SetCurrentTime(2.2f);
    enemy.OnLoop({});
    EXPECT_TRUE(Played().empty());
    boss.OnCleanup();
    whole.OnCleanup();
    enemy.OnCleanup();
}

}  // namespace

}  // namespace ExplosionAnimation_test
