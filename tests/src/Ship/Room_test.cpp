// labels: unit
// Rooms: slot maps with the console slot, refused indices, points pulled
// into the room and the grid lines.

#include "Ship/Room.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

namespace {

class Rooms : public ::testing::Test {
protected:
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
