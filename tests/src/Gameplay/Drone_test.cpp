// labels: unit
// The drone base: death and the rebuild timer, the hacking self-destruct
// roll and its timing, the power need under bonus power, the name, and the
// saved record.

#include "Gameplay/Drone.h"

#include "Gameplay/World/Blueprint.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace Drone_test {

namespace {

using ship_fixtures::RunFrames;

class Drones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(1.0f);
        bp.name = "TEST_DRONE";
        bp.type = DRONE_COMBAT;
        bp.power = 2;
    }
    void TearDown() override
    {
        Globals::RNG.ResetForTest();
        ship_fixtures::SetSpeedFactor(1.0f);
    }

    // Deployed and hacked hard enough to be stunned.
    static void Stun(Drone &d)
    {
        d.SetDeployed(true);
        d.SetHacked(2);
    }

    DroneBlueprint bp;
};

TEST_F(Drones, StartsFromItsBlueprint)
{
    Drone d(1, 42, &bp);
    EXPECT_EQ(d.GetShipId(), 1);
    EXPECT_EQ(d.selfId, 42);
    EXPECT_EQ(d.type, DRONE_COMBAT);
    EXPECT_EQ(d.GetRequiredPower(), 2);
    EXPECT_FALSE(d.GetPowered());
    EXPECT_FALSE(d.GetDeployed());
    EXPECT_FALSE(d.Destroyed());
    EXPECT_FALSE(d.Rebuilding());
    // Bonus power can cover the whole need.
    d.iBonusPower = 2;
    EXPECT_EQ(d.GetRequiredPower(), 0);

    bp.desc.shortTitle = TextString("Raider", true);
    EXPECT_EQ(d.GetName(), "Raider");
}

TEST_F(Drones, OnlyALivingDroneDyingWithRebuildStartsTheTimer)
{
    struct Case {
        bool dead;      // before the call
        float timer;    // before the call
        bool argDead;
        bool argRebuild;
        bool deadAfter;
        float timerAfter;
    } cases[] = {
        {false, 0.0f, true, true, true, 10.0f},
        {false, 0.0f, true, false, true, 0.0f},  // used up: no rebuild
        {true, 4.0f, true, true, true, 4.0f},    // a second death keeps the running rebuild
        {true, 0.0f, true, true, true, 0.0f},    // ... and a finished one
        {true, 6.0f, false, true, false, 6.0f},  // coming back only clears the flag
        {false, 0.0f, false, true, false, 0.0f},
    };
    for (const Case &c : cases) {
        Drone d(0, 1, &bp);
        d.bDead = c.dead;
        d.destroyedTimer = c.timer;
        d.SetDestroyed(c.argDead, c.argRebuild);
        EXPECT_EQ(d.Destroyed(), c.deadAfter) << c.dead << c.timer << c.argDead << c.argRebuild;
        EXPECT_FLOAT_EQ(d.destroyedTimer, c.timerAfter) << c.dead << c.timer << c.argDead << c.argRebuild;
    }

    // The base's blow-up is a death with rebuild.
    Drone d(0, 1, &bp);
    d.BlowUp(false);
    EXPECT_TRUE(d.Destroyed());
    EXPECT_TRUE(d.Rebuilding());
}

TEST_F(Drones, RebuildRunsTenSecondsOfGameTime)
{
    Drone d(0, 1, &bp);
    d.SetDestroyed(true, true);
    EXPECT_FLOAT_EQ(d.GetRebuildProgress(), 1.0f);
    RunFrames(80, 1.0f, [&] { d.UpdateRebuilding(); });
    EXPECT_FLOAT_EQ(d.GetRebuildProgress(), 0.5f);
    RunFrames(79, 1.0f, [&] { d.UpdateRebuilding(); });
    EXPECT_TRUE(d.Rebuilding());
    RunFrames(1, 1.0f, [&] { d.UpdateRebuilding(); });
    EXPECT_FALSE(d.Rebuilding());
    EXPECT_FLOAT_EQ(d.GetRebuildProgress(), 0.0f);
    RunFrames(5, 1.0f, [&] { d.UpdateRebuilding(); });
    EXPECT_FLOAT_EQ(d.destroyedTimer, 0.0f);

    // A step that does not divide 10 ends just below 0.
    Drone slow(0, 1, &bp);
    slow.SetDestroyed(true, true);
    int frames = 0;
    while (slow.Rebuilding()) {
        RunFrames(1, 3.0f, [&] { slow.UpdateRebuilding(); });
        ++frames;
    }
    EXPECT_EQ(frames, 54);  // 10 / 0.1875 = 53.3
    EXPECT_LT(slow.destroyedTimer, 0.0f);
    EXPECT_GT(slow.destroyedTimer, -0.1875f);
}

TEST_F(Drones, HackRollComesOncePerWholeSecondPastTwo)
{
    struct Case {
        float speed;
        std::vector<int> rollFrames;  // 1-based frames that draw
    } cases[] = {
        // Steps of 1/16 s land on 2.0 exactly: the first roll waits for 3.0.
        {1.0f, {48, 64, 80}},
        {2.0f, {24, 32, 40}},
        // Steps of 3/32 s: 2.0625 at frame 22, then 3.0 and 4.03.
        {1.5f, {22, 32, 43}},
    };
    for (const Case &c : cases) {
        Drone d(0, 1, &bp);
        Stun(d);
        Globals::RNG.ResetForTest();
        std::vector<int> rolls;
        const int last = c.rollFrames.back();
        for (int f = 1; f <= last; ++f) {
            Globals::RNG.QueueForTest({3});  // 3 mod 20: no blow-up
            const long long before = Globals::RNG.DrawCount();
            RunFrames(1, c.speed, [&] { d.OnLoop(); });
            if (Globals::RNG.DrawCount() != before) rolls.push_back(f);
        }
        Globals::RNG.ResetForTest();
        EXPECT_EQ(rolls, c.rollFrames) << c.speed;
        EXPECT_FALSE(d.Destroyed());
    }
}

TEST_F(Drones, ThreeInTwentyBlowTheDroneUp)
{
    struct Case {
        int draw;
        bool blows;
    } cases[] = {{0, true}, {2, true}, {3, false}, {19, false}, {22, true}, {40, true}, {41, true}, {43, false}};
    for (const Case &c : cases) {
        Drone d(0, 1, &bp);
        Stun(d);
        d.hackTime = 2.95f;
        Globals::RNG.QueueForTest({c.draw});
        d.OnLoop();
        Globals::RNG.ResetForTest();
        EXPECT_EQ(d.Destroyed(), c.blows) << c.draw;
        EXPECT_EQ(d.Rebuilding(), c.blows) << c.draw;
    }
}

TEST_F(Drones, HackTimeRestartsWhenTheStunEnds)
{
    enum Change { UNSTUN, RECALL, DIE };
    for (Change change : {UNSTUN, RECALL, DIE}) {
        Drone d(0, 1, &bp);
        Stun(d);
        RunFrames(40, 1.0f, [&] { d.OnLoop(); });
        EXPECT_FLOAT_EQ(d.hackTime, 2.5f);
        if (change == UNSTUN) d.SetHacked(1);  // a hack level of 1 does not stun
        if (change == RECALL) d.SetDeployed(false);
        if (change == DIE) d.SetDestroyed(true, false);
        const long long before = Globals::RNG.DrawCount();
        RunFrames(1, 1.0f, [&] { d.OnLoop(); });
        EXPECT_FLOAT_EQ(d.hackTime, 0.0f) << change;
        EXPECT_EQ(Globals::RNG.DrawCount(), before) << change;
    }
}

TEST_F(Drones, RecordHoldsTheRebuildTimer)
{
    Drone d(0, 1, &bp);
    d.destroyedTimer = 7.3456f;
    int file = FileHelper::createBinaryFile("drone.sav");
    ASSERT_GE(file, 0);
    d.SaveState(file);
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));

    // One int: a thousand times the seconds, truncated (7345).
    std::ifstream in("drone.sav", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0xB1, 0x1C, 0, 0}));

    Drone other(0, 1, &bp);
    file = FileHelper::readBinaryFile("drone.sav");
    ASSERT_GE(file, 0);
    other.LoadState(file);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(file);
    EXPECT_FLOAT_EQ(other.destroyedTimer, 7.345f);
    EXPECT_TRUE(other.Rebuilding());
}

}  // namespace

}  // namespace Drone_test
