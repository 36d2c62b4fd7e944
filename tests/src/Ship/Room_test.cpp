// labels: unit
// Rooms: slot maps with the console slot, refused indices, points pulled
// into the room, the grid lines, and the spark and touch animations with
// their random draws.

#include "Ship/Room.h"

#include <gtest/gtest.h>

#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "ship_fixtures.h"

namespace Room_test {

namespace {

using ship_fixtures::RunFrames;

class Rooms : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two-frame stun sparks of 1/8 s: one pass ends on the third frame.
        AnimationControl::Animations.ReadAnimations(R"(<Zarvel>
  <animSheet name="sparks" w="140" h="70" fw="70" fh="70">effects/stun_spark_big.png</animSheet>
  <animSheet name="touch" w="140" h="35" fw="70" fh="35">effects/room_touch2x1.png</animSheet>
  <anim name="stun_spark_big"><sheet>sparks</sheet><desc length="2" x="0" y="0"/><time>0.125</time></anim>
  <anim name="hacked_console"><sheet>touch</sheet><desc length="2" x="0" y="0"/><time>0.125</time></anim>
  <anim name="room_touch2x1"><sheet>touch</sheet><desc length="2" x="0" y="0"/><time>0.125</time></anim>
  <anim name="room_touch2x2"><sheet>sparks</sheet><desc length="2" x="0" y="0"/><time>0.125</time></anim>
</Zarvel>)",
                                                    "room_test");
        ship_fixtures::SeedRandom(false, 1);
    }
    void TearDown() override
    {
        AnimationControl::Animations = AnimationControl{};
        Globals::RNG.ResetForTest();
        ship_fixtures::SetSpeedFactor(1.0f);
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(Rooms, CrewTakeTheConsoleSlotFirst)
{
    Room room(0, 1, 1, 2, 2, 0);
    EXPECT_EQ(room.GetNumSlots(), 4);
    EXPECT_TRUE(room.IsPrimarySlotFilled());
    room.SetPrimarySlot(4);
    room.SetPrimarySlot(-1);
    EXPECT_EQ(room.GetPrimarySlot(), -1);
    room.SetPrimarySlot(2);
    EXPECT_EQ(room.GetEmptySlot(false), 2);
    EXPECT_EQ(room.GetEmptySlot(true), 0);
    room.FillSlot(2, false);
    room.FillSlot(2, false);
    EXPECT_TRUE(room.IsPrimarySlotFilled());
    EXPECT_EQ(room.GetEmptySlots(false), 3);
    EXPECT_EQ(room.GetEmptySlot(false), 0);
    room.EmptySlot(1, false);
    EXPECT_EQ(room.GetEmptySlots(false), 3);
    for (int s : {0, 1, 3}) room.FillSlot(s, false);
    EXPECT_TRUE(room.Full(false));
    EXPECT_EQ(room.GetEmptySlot(false), -1);
    EXPECT_TRUE(room.Empty(true));

    // Outside the room: refused, nothing counted.
    room.FillSlot(4, true);
    room.EmptySlot(-1, false);
    EXPECT_TRUE(room.Empty(true));
    EXPECT_EQ(room.GetEmptySlots(false), 0);

    room.Restart();
    EXPECT_TRUE(room.Empty(false));
    EXPECT_EQ(room.GetNumSlots(), 4);
    EXPECT_EQ(room.GetPrimarySlot(), 2);
    room.ClearPrimarySlot();
    EXPECT_EQ(room.GetPrimaryDirection(), 4);
}

TEST_F(Rooms, PointsNearAWallAreMovedIntoTheirSquare)
{
    Room room(0, 1, 1, 3, 3, 0);  // pixels 35 to 140
    struct Case {
        Point in, out;
    } cases[] = {
        {Point(87, 87), Point(-1, -1)},   // the middle
        {Point(45, 87), Point(52, 87)},   // 10 inside the left wall
        {Point(87, 139), Point(87, 122)}, // by the bottom wall
        {Point(140, 60), Point(122, 52)}, // on the right wall
        {Point(20, 60), Point(17, 52)},   // outside counts too
    };
    for (const Case &c : cases) EXPECT_EQ(room.GetIntoRoom(c.in), c.out) << c.in.x << "," << c.in.y;
}

TEST_F(Rooms, ContainmentAndGridLines)
{
    Room room(0, 1, 1, 2, 1, 0);
    EXPECT_TRUE(room.ContainsPoint(35, 70, true));
    EXPECT_FALSE(room.ContainsPoint(35, 50, false));
    EXPECT_TRUE(room.ContainsPoint(36, 69, false));
    const auto lines = room.GetGridLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, Pointf(69.5f, 35.5f));
    EXPECT_EQ(lines[0].second, Pointf(69.5f, 70.5f));
}

}  // namespace

namespace {

TEST_F(Rooms, SparkBurstsComeInFourRoundsOfThree)
{
    Room room(1, 0, 0, 2, 3, 0);  // 70 x 105 pixels
    // Each spark draws y first (mod 81), then x (mod 46), then its mirror bit.
    Globals::RNG.QueueForTest({100, 50, 3, 80, 45, 2});
    room.TriggerSparks(true);
    ASSERT_EQ(room.sparks.size(), 3u);
    EXPECT_EQ(room.sparks[0].GetPosition(), Pointf(4.0f, 19.0f));
    EXPECT_TRUE(room.sparks[0].bAlwaysMirror);
    EXPECT_EQ(room.sparks[1].GetPosition(), Pointf(45.0f, 80.0f));
    EXPECT_FALSE(room.sparks[1].bAlwaysMirror);
    EXPECT_EQ(room.sparkCount, 3);

    // Three more every 0.2 s (four frames at speed 1), three times; each
    // burst lasts a second (gone on its 17th update).
    struct Step {
        int frames;
        size_t sparks;
    } steps[] = {{3, 3}, {1, 6}, {4, 9}, {4, 12}, {4, 12}, {1, 9}, {2, 9}, {1, 6}, {8, 0}};
    for (const Step &step : steps) {
        RunFrames(step.frames, 1.0f, [&] { room.OnLoop(); });
        EXPECT_EQ(room.sparks.size(), step.sparks);
    }
    EXPECT_EQ(room.sparkCount, 0);
    for (const Animation &spark : room.sparks) EXPECT_TRUE(spark.Running());
}

TEST_F(Rooms, StunSparksTurnOrSlideEachPassWhileHacked)
{
    struct Case {
        int w, h;
        int draws[2];
        int rotation, maskX;
        bool mirror;
        const char *touch;
    } cases[] = {
        {2, 2, {6, 5}, 180, 0, true, "room_touch2x2"},
        {3, 2, {3, 4}, 270, 0, false, "room_touch2x2"},
        {1, 2, {40, 2}, 0, 5, false, "room_touch2x1"},
        {2, 1, {34, 1}, 0, 34, true, "room_touch2x1"},
    };
    for (const Case &c : cases) {
        Room room(1, 1, 1, c.w, c.h, 0);
        EXPECT_EQ(room.roomTapped.GetAnimationName(), c.touch);
        EXPECT_EQ(room.stunSparks.mask_x_size, c.w == 1 || c.h == 1 ? 35 : 70);
        EXPECT_TRUE(room.consoleSparks.Running());
        room.SetHacked(0.5f);
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({c.draws[0], c.draws[1]});
        RunFrames(2, 1.0f, [&] { room.OnLoop(); });
        EXPECT_TRUE(room.stunSparks.Running());
        EXPECT_EQ(Globals::RNG.DrawCount(), 0);
        room.OnLoop();  // the pass ends: two draws, then it starts over
        EXPECT_EQ(Globals::RNG.DrawCount(), 2);
        EXPECT_EQ(room.currentSparkRotation, c.rotation) << c.w << "x" << c.h;
        EXPECT_EQ(room.stunSparks.mask_x_pos, c.maskX) << c.w << "x" << c.h;
        EXPECT_EQ(room.stunSparks.bAlwaysMirror, c.mirror) << c.w << "x" << c.h;
        EXPECT_FALSE(room.stunSparks.Done());

        // Half a second of hacking runs out after eight frames.
        RunFrames(4, 1.0f, [&] { room.OnLoop(); });
        EXPECT_TRUE(room.stunSparks.Running());
        room.OnLoop();
        EXPECT_FALSE(room.stunSparks.Running());
    }
}

TEST_F(Rooms, TouchFeedbackPlaysOnceThenStops)
{
    Room room(0, 1, 1, 2, 2, 0);
    room.TapRoom();
    EXPECT_TRUE(room.roomTapped.Running());
    RunFrames(2, 1.0f, [&] { room.OnLoop(); });
    EXPECT_TRUE(room.roomTapped.Running());
    room.OnLoop();
    EXPECT_FALSE(room.roomTapped.Running());
}

}  // namespace

}  // namespace Room_test
