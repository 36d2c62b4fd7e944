// labels: unit
// The ship graph on small ships built in code: routes and their costs, free
// slots, connections between squares, the box around the rooms, neighbours
// and the open-door depths.

#include "Ship/ShipGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <random>

#include "Ship/Door.h"
#include "Ship/Room.h"
#include "ship_fixtures.h"

namespace ShipGraph_test {

namespace {

using ship_fixtures::TestShip;

// Checks ShipGraph on rooms and doors made in code, with expected costs worked out from positions
// on a 35-pixel grid. A layout is handed to the graph, and routes, slots, connections and depths
// are then read back from it. Distances are cut to whole numbers leg by leg, so sums done by hand
// must be cut the same way. PlainSearch and PlainClosestSlot are a second, simpler implementation
// that the random test holds against the graph's own answers. Graphs are looked up by ship id in a
// shared static table, so the fixture resets the ship tables before and after each test.
class Graph : public ::testing::Test {
protected:
    void SetUp() override { ship_fixtures::ResetShipTables(); }
    void TearDown() override { ship_fixtures::ResetShipTables(); }

    ship_fixtures::RecordedGraphics graphics;
};

// Three 2x2 rooms in a row: room 0 spans pixels 35-105, room 1 105-175,
// room 2 175-245, all from y 35 to 105.  Door 0 centre (105, 52), door 1
// centre (175, 87).
class ThreeRooms : public Graph {
protected:
    void SetUp() override
    {
        Graph::SetUp();
        ship_fixtures::BuildThreeRooms(ship);
    }
    ShipGraph &graph() { return ship.Graph(); }
    TestShip ship{0};
};

TEST_F(ThreeRooms, RouteCostsAndTheSealedDoorPenalty)
{
    // (52,52) -> door 0: 53; door 0 -> door 1: sqrt(70² + 35²) = 78;
    // door 1 -> (192,87): 17.
    const Point start(52, 52), goal(192, 87);
    // A seal costs 1000 on top of the legs: 53 + 78 + 17 + 1000 = 1148. It is charged for a door
    // further along the route but not for one of the start room, and neither the ship's own side
    // (walker 0) nor walker -1 pays it.
    struct Case {
        const char *what;
        int sealedDoor;  // made a closed blast door of ship 0, or -1
        int walker;
        float distance;
    } cases[] = {
        {"plain doors", -1, 1, 148.0f},
        {"later door sealed against the walker", 1, 1, 1148.0f},
        {"sealed door of the start room", 0, 1, 148.0f},
        {"sealed door, but not against its own side", 1, 0, 148.0f},
        {"no side penalised", 1, -1, 148.0f},
    };
    for (const Case &c : cases) {
        for (int d = 0; d < 2; ++d) ship.door(d).iBlast = d == c.sealedDoor ? 1 : 0;
        const Path path = graph().FindPath(start, goal, c.walker);
        EXPECT_EQ(path.distance, c.distance) << c.what;
        ASSERT_EQ(path.doors.size(), 2u) << c.what;
        EXPECT_EQ(path.doors[0], &ship.door(0));
        EXPECT_EQ(path.doors[1], &ship.door(1));
        EXPECT_EQ(path.start, start);
        EXPECT_EQ(path.finish, goal);
    }
}

TEST_F(ThreeRooms, SameRoomIsTheTruncatedStraightLine)
{
    const Path path = graph().FindPath(Point(40, 40), Point(100, 100), 0);
    EXPECT_TRUE(path.doors.empty());
    EXPECT_EQ(path.distance, 84.0f);  // sqrt(7200) = 84.85
}

TEST_F(ThreeRooms, PointsOutsideAndUnreachableGoals)
{
    // A point in no room voids the whole path: both ends become (-1, -1), whichever of the two was
    // outside.
    Path outside = graph().FindPath(Point(0, 0), Point(52, 52), 0);
    EXPECT_EQ(outside.start, Point(-1, -1));
    EXPECT_EQ(outside.finish, Point(-1, -1));
    EXPECT_EQ(outside.distance, -1.0f);
    outside = graph().FindPath(Point(52, 52), Point(400, 52), 0);
    EXPECT_EQ(outside.start, Point(-1, -1));
    EXPECT_EQ(outside.distance, -1.0f);

    // The new room covers square (8, 1), whose centre is at x = 8 * 35 + 17 = 297. Both points now
    // lie in rooms, so the path keeps its ends, and the distance of -1 tells that no route exists.
    ship.AddRoom(8, 1, 1, 1);  // no door
    ship.Build();
    const Path lost = graph().FindPath(Point(52, 52), Point(297, 52), 0);
    EXPECT_EQ(lost.start, Point(52, 52));
    EXPECT_EQ(lost.finish, Point(297, 52));
    EXPECT_TRUE(lost.doors.empty());
    EXPECT_EQ(lost.distance, -1.0f);
}

TEST_F(ThreeRooms, ASharedWallBelongsToTheFirstRoom)
{
    // x = 105 is the right edge of room 0 and the left edge of room 1. With true the edges count
    // and the lower room wins; with false just the inside counts, so the wall is in no room and
    // room 1 begins at 106.
    EXPECT_EQ(graph().GetSelectedRoom(105, 52, true), 0);
    EXPECT_EQ(graph().GetSelectedRoom(105, 52, false), -1);
    EXPECT_EQ(graph().GetSelectedRoom(106, 52, false), 1);
}

TEST_F(Graph, EqualDistancesPopTheEarlierDoor)
{
    TestShip ship;
    ship.AddRoom(1, 1, 2, 1);
    ship.AddRoom(1, 2, 2, 1);
    ship.AddDoor(0, 1, 1, 2, false);  // centre (52, 70)
    ship.AddDoor(0, 1, 2, 2, false);  // centre (87, 70)
    ship.Build();
    // Both doors lie 34 from the start and 24 from the goal.
    const Path path = ship.Graph().FindPath(Point(69, 40), Point(70, 87), 0);
    // The tie exists only after truncation: 34.48 and 34.98 to the doors both become 34, and 24.76
    // and 24.04 on to the goal both become 24. Both totals are 58, and door 0 must win.
    ASSERT_EQ(path.doors.size(), 1u);
    EXPECT_EQ(path.doors[0], &ship.door(0));
    EXPECT_EQ(path.distance, 58.0f);

    std::vector<int> ids{2, 0, 1};
    // Distances are indexed by door id, while ties go to the earlier place in the id list, so 2
    // comes out first. The chosen id is erased from the list, and the next call picks id 1 for its
    // distance of 4.
    EXPECT_EQ(ShipGraph::PopClosestDoor(ids, {5.0f, 5.0f, 5.0f}), 2);
    EXPECT_EQ(ids, (std::vector<int>{0, 1}));
    EXPECT_EQ(ShipGraph::PopClosestDoor(ids, {5.0f, 4.0f, 5.0f}), 1);
}

TEST_F(ThreeRooms, ClosestSlotPrefersTheOwnRoomThenTheCheapestRoute)
{
    const Point here(122, 52);  // slot 0 of room 1
    // Slots 0 to 2 are taken on the crew's map, which leaves slot 3. The result names room and
    // slot only; worldLocation stays at (-1, -1).
    for (int s : {0, 1, 2}) ship.room(1).FillSlot(s, false);
    Slot slot = graph().GetClosestSlot(here, 0, false);
    EXPECT_EQ(slot.roomId, 1);
    EXPECT_EQ(slot.slotId, 3);
    EXPECT_EQ(slot.worldLocation, Point(-1, -1));

    // Full: room 0's slot 1 is 35 away through door 0, room 2's nearest 101.
    ship.room(1).FillSlot(3, false);
    slot = graph().GetClosestSlot(here, 0, false);
    EXPECT_EQ(slot.roomId, 0);
    EXPECT_EQ(slot.slotId, 1);

    // The intruder map is apart: the own square is free.
    slot = graph().GetClosestSlot(here, 0, true);
    EXPECT_EQ(slot.roomId, 1);
    EXPECT_EQ(slot.slotId, 0);

    for (int r : {0, 2}) {
        for (int s = 0; s < 4; ++s) ship.room(r).FillSlot(s, false);
    }
    slot = graph().GetClosestSlot(here, 0, false);
    EXPECT_EQ(slot.roomId, -1);
    EXPECT_EQ(slot.slotId, -1);
}

TEST_F(ThreeRooms, ConnectionKindsBetweenSquares)
{
    // Door 0 stands between squares (2, 1) and (3, 1). The cases rank its states: open or broken
    // open beats the rest, hacked beats blast, and a door with none of these is simply closed.
    Door &door = ship.door(0);
    struct Case {
        const char *what;
        bool open, broken;
        int blast, hacked;
        int expected;
    } cases[] = {
        {"closed", false, false, 0, 0, ShipGraph::CONNECTED_CLOSED},
        {"open", true, false, 0, 0, ShipGraph::CONNECTED_OPEN},
        {"broken open", false, true, 2, 0, ShipGraph::CONNECTED_OPEN},
        {"blast", false, false, 1, 0, ShipGraph::CONNECTED_BLAST},
        {"hacked blast", false, false, 2, 1, ShipGraph::CONNECTED_HACKED},
        {"open hacked", true, false, 2, 1, ShipGraph::CONNECTED_OPEN},
    };
    for (const Case &c : cases) {
        door.bOpen = c.open;
        door.iBlast = c.blast;
        door.iHacked = c.hacked;
        if (c.broken) door.forcedOpen.Start(0.0f); else door.forcedOpen.Stop(false);
        EXPECT_EQ(graph().ConnectedGridSquares(2, 1, 3, 1), c.expected) << c.what;
        EXPECT_EQ(graph().ConnectedGridSquares(3, 1, 2, 1), c.expected) << c.what << " backwards";
    }
    EXPECT_EQ(graph().ConnectedGridSquares(1, 1, 1, 1), ShipGraph::CONNECTED_OPEN);
    EXPECT_EQ(graph().ConnectedGridSquares(1, 1, 2, 1), ShipGraph::CONNECTED_OPEN);
    EXPECT_EQ(graph().ConnectedGridSquares(1, 1, 2, 2), ShipGraph::NOT_CONNECTED);  // diagonal
    EXPECT_EQ(graph().ConnectedGridSquares(2, 2, 3, 2), ShipGraph::NOT_CONNECTED);  // wall, no door
    EXPECT_EQ(graph().ConnectedGridSquares(0, 1, 1, 1), ShipGraph::NOT_CONNECTED);  // outside
    EXPECT_EQ(graph().ConnectingDoor(2, 1, 4, 1), nullptr);
    EXPECT_EQ(graph().ConnectingDoor(-1, 1, 0, 1), nullptr);
}

TEST_F(Graph, CenterAndBox)
{
    ShipGraph &empty = *ShipGraph::GetShipInfo(0);
    // With no rooms the bounds keep their starting values, 1280 and 720 for the least and -1 for
    // the greatest. That gives a width of -1 - 1280 = -1281, a height of -1 - 720 = -721 and a
    // centre x of (1280 - 1) / 2 = 639.
    empty.OnInit({}, {});
    EXPECT_EQ(empty.center, Point(639, 359));
    EXPECT_EQ(empty.shipBox.x, 1280);
    EXPECT_EQ(empty.shipBox.y, 720);
    EXPECT_EQ(empty.shipBox.w, -1281);
    EXPECT_EQ(empty.shipBox.h, -721);

    // Ids 0 and 2 in a list of two: id 1 is missing and adds -1 everywhere.
    Room a(0, 1, 1, 2, 1, 0), b(0, 3, 3, 1, 1, 2);
    ShipGraph &gap = *ShipGraph::GetShipInfo(1);
    // Ids are looked up from 0 to one less than the list's size, so b with id 2 is not reached:
    // the greatest x is a's 105, not b's 140, and the width is 105 + 1 = 106.
    gap.OnInit({&a, &b}, {});
    EXPECT_EQ(gap.center, Point(52, 34));  // (-1 + 105) / 2, (-1 + 70) / 2
    EXPECT_EQ(gap.shipBox.x, -1);
    EXPECT_EQ(gap.shipBox.y, -1);
    EXPECT_EQ(gap.shipBox.w, 106);
    EXPECT_EQ(gap.shipBox.h, 71);
}

TEST_F(ThreeRooms, NeighboursRepeatPerTouchingSquare)
{
    // Room 1 touches each neighbour along two squares but has one door to each, so the entries
    // count squares, not doors.
    EXPECT_EQ(graph().GetRoomNeighbors(1), (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(graph().GetRoomNeighbors(0), (std::vector<int>{1, 1}));
    EXPECT_TRUE(graph().GetRoomNeighbors(9).empty());
    EXPECT_EQ(graph().DoorCount(1), 2);
    EXPECT_EQ(graph().DoorCount(0), 1);
    EXPECT_EQ(graph().DoorCount(7), 0);
}

TEST_F(ThreeRooms, OpenDoorDepths)
{
    ship.door(0).bOpen = true;
    // The result holds each room's depth from the start room, in steps through open doors, and -1
    // for a room not reached. With door 1 still closed, room 2 stays at -1.
    EXPECT_EQ(graph().ConnectivityDFS(0), (std::vector<int>{0, 1, -1}));
    ship.door(1).forcedOpen.Start(0.0f);
    EXPECT_EQ(graph().ConnectivityDFS(0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(graph().ConnectivityDFS(2), (std::vector<int>{2, 1, 0}));
    // With true only open or broken doors connect, while false takes in closed ones as well. Once
    // door 0 shuts, room 0 drops out of the first list but not out of the second.
    EXPECT_EQ(graph().GetConnectedRooms(1, true), (std::vector<int>{0, 2}));
    ship.door(0).bOpen = false;
    EXPECT_EQ(graph().GetConnectedRooms(1, true), (std::vector<int>{2}));
    EXPECT_EQ(graph().GetConnectedRooms(1, false), (std::vector<int>{0, 2}));
    EXPECT_EQ(graph().ConnectivityDFS(5), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(graph().ConnectivityDFS(-1), (std::vector<int>{-1, -1, -1}));
}

TEST_F(ThreeRooms, SlotPositionsAndRefusedIndices)
{
    EXPECT_EQ(graph().GetNumSlots(2), 4);
    // The slot comes before the room in the arguments. Slot 3 of room 2 is its lower right square:
    // 175 + 35 + 17 = 227 and 35 + 35 + 17 = 87.
    EXPECT_EQ(graph().GetSlotWorldPosition(3, 2), Point(227, 87));
    EXPECT_EQ(graph().GetNumSlots(3), 0);
    EXPECT_EQ(graph().GetSlotWorldPosition(4, 2), Point(-1, -1));
    EXPECT_EQ(graph().GetSlotWorldPosition(0, -1), Point(-1, -1));

    ship.room(2).FillSlot(3, true);
    // A single occupant is drawn at the slot's centre. Once both sides hold the slot they move
    // apart by 7 pixels on each axis, the intruder to (220, 80) and the ship's own to (234, 94).
    EXPECT_EQ(graph().GetSlotRenderPosition(3, 2, true), Point(227, 87));
    ship.room(2).FillSlot(3, false);
    EXPECT_EQ(graph().GetSlotRenderPosition(3, 2, true), Point(220, 80));
    EXPECT_EQ(graph().GetSlotRenderPosition(3, 2, false), Point(234, 94));
}

// The route search as first written: every door unvisited, the closest taken
// by a scan over the ids, each room's doors gathered afresh.  The graph's
// own search must answer exactly as this one does.
Path PlainSearch(const ShipGraph &g, Point start, Point goal, int shipId)
{
    const int startRoom = g.GetSelectedRoom(start.x, start.y, true);
    const int goalRoom = g.GetSelectedRoom(goal.x, goal.y, true);
    Path path;
    if (startRoom == -1 || goalRoom == -1) {
        path.start = Point(-1, -1);
        path.finish = Point(-1, -1);
        return path;
    }
    path.start = start;
    path.finish = goal;
    if (startRoom == goalRoom) {
        path.distance = static_cast<float>(start.Distance(goal));
        return path;
    }
    const std::size_t count = g.doors.size();
    std::vector<float> dist(count, 1000000.0f);
    // entered[d] is the room that door d leads into on the best way found so far, -1 while there
    // is none; previous[d] is the door before it, -1 for a door of the start room.
    std::vector<int> previous(count, -1), entered(count, -1);
    for (const Door *door : g.GetDoors(startRoom)) {
        const int id = door->iDoorId;
        if (id < 0 || id >= static_cast<int>(count)) continue;
        dist[id] = static_cast<float>(start.Distance(door->GetCenterPoint()));
        entered[id] = door->ConnectingRoom(startRoom);
    }
    std::vector<int> unvisited(count);
    for (std::size_t i = 0; i < count; ++i) unvisited[i] = static_cast<int>(i);
    while (!unvisited.empty()) {
        const int u = ShipGraph::PopClosestDoor(unvisited, dist);
        // Doors not reached, and doors that lead to nothing, have no room to go on from.
        if (entered[u] == -1) continue;
        // The first door taken that enters the goal room ends the search. The walk from it to the
        // goal is added afterwards and plays no part in the choice.
        if (entered[u] == goalRoom) {
            // Walks back through previous and inserts at the front, so the doors end up in walking
            // order. The cast is needed because the graph holds const doors and the path doesn't.
            for (int d = u; d != -1; d = previous[d]) path.doors.insert(path.doors.begin(), const_cast<Door *>(g.doors[d]));
            path.distance = dist[u] + static_cast<float>(g.doors[u]->GetCenterPoint().Distance(goal));
            return path;
        }
        const Point from = g.doors[u]->GetCenterPoint();
        for (const Door *door : g.GetDoors(entered[u])) {
            const int d = door->iDoorId;
            if (d < 0 || d >= static_cast<int>(count)) continue;
            // The penalty belongs to the door being approached. The start room's doors were given
            // their cost above without it, and walker -1 is exempt.
            const float penalty = shipId != -1 && door->IsSealed(shipId) ? 1000.0f : 0.0f;
            const float candidate = dist[u] + static_cast<float>(from.Distance(door->GetCenterPoint())) + penalty;
            if (dist[d] > candidate) {
                dist[d] = candidate;
                previous[d] = u;
                entered[d] = door->ConnectingRoom(entered[u]);
            }
        }
    }
    return path;
}

Slot PlainClosestSlot(const ShipGraph &g, Point position, int shipId, bool intruder)
{
    const int ownRoom = g.GetSelectedRoom(position.x, position.y, true);
    std::vector<int> candidates{ownRoom};
    for (int id : g.GetConnectedRooms(ownRoom, false)) candidates.push_back(id);
    float best = std::numeric_limits<float>::max();
    Slot slot;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const int roomId = candidates[k];
        // The own room is tried first, and one free slot there ends the search before a neighbour
        // is looked at, however near the neighbour's slot may be.
        if (k > 0 && slot.roomId == ownRoom) break;
        if (roomId < 0 || roomId >= g.RoomCount()) continue;
        const Room *room = g.rooms[roomId];
        for (int s = 0; s < room->GetNumSlots(); ++s) {
            if (room->slots[intruder ? 1 : 0][s]) continue;
            const float cost = PlainSearch(g, position, g.GetSlotWorldPosition(s, roomId), shipId).distance;
            if (best > cost) {
                best = cost;
                slot.roomId = roomId;
                slot.slotId = s;
            }
        }
    }
    return slot;
}

// Random ships: rooms of one to three squares a side scattered over the grid
// (some overlapping, some apart), doors between random rooms at random
// places, some joining a room to itself or to nothing, some ids out of
// order; doors sealed, hacked, broken or locked down at random; slots taken.
// Routes, their costs and doors, and the free slot chosen must all be the
// plain search's, for every walker, also after the layout changes under the
// same graph.
TEST_F(Graph, RoutesAndSlotsAnswerAsThePlainSearchOnRandomShips)
{
    std::mt19937 random(72);
    const auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    int routed = 0;
    for (int layout = 0; layout < 60; ++layout) {
        SCOPED_TRACE(layout);
        std::vector<std::unique_ptr<Room>> rooms;
        std::vector<std::unique_ptr<Door>> doors;
        const int roomCount = pick(2, 24);
        for (int r = 0; r < roomCount; ++r) {
            rooms.push_back(std::make_unique<Room>(0, pick(0, 30), pick(0, 30), pick(1, 3), pick(1, 3), r));
        }
        const int doorCount = pick(0, 45);
        for (int d = 0; d < doorCount; ++d) {
            const int a = pick(-1, roomCount - 1);
            // One door in ten joins its room to itself; when a is -1, that side is joined to
            // nothing.
            const int b = pick(0, 9) == 0 ? a : pick(0, roomCount - 1);
            // Ids follow the list but for a few swapped or out of range.
            int id = d;
            // About one id in twenty is drawn from -2 to doorCount + 2, so it may be out of range
            // or repeat another door's.
            if (pick(0, 19) == 0) id = pick(-2, doorCount + 2);
            doors.push_back(std::make_unique<Door>(a, b, 35 * pick(0, 36), 35 * pick(0, 36), pick(0, 1) == 1, id,
                                                   pick(0, 1)));
            Door &door = *doors.back();
            door.iBlast = pick(0, 2) == 0 ? pick(1, 2) : 0;
            door.bOpen = pick(0, 3) == 0;
            door.iHacked = pick(0, 5) == 0 ? 1 : 0;
            if (pick(0, 9) == 0) door.forcedOpen.Start(0.0f);
            if (pick(0, 9) == 0) door.lockedDown.Start(0.0f);
        }
        for (auto &room : rooms) {
            for (int s = 0; s < room->GetNumSlots(); ++s) {
                if (pick(0, 2) == 0) room->FillSlot(s, pick(0, 1) == 1);
            }
        }
        std::vector<const Room *> roomList;
        for (const auto &room : rooms) roomList.push_back(room.get());
        std::vector<const Door *> doorList;
        for (const auto &door : doors) doorList.push_back(door.get());
        ShipGraph &g = *ShipGraph::GetShipInfo(0);
        // The layouts go into the same graph one after another, so OnInit must drop what the last
        // one left. The graph gets plain pointers, and the rooms and doors owned above must live
        // through the searches of this round.
        g.OnInit(roomList, doorList);

        for (int q = 0; q < 80; ++q) {
            const Point start(pick(0, 1300), pick(0, 1300));
            // Most goals at a slot, so that most routes find their room.
            const int goalRoom = pick(0, roomCount - 1);
            const Point goal = pick(0, 3) == 0 ? Point(pick(0, 1300), pick(0, 1300))
                                               : g.GetSlotWorldPosition(pick(0, rooms[goalRoom]->GetNumSlots() - 1), goalRoom);
            const Point from = pick(0, 3) == 0 ? start : g.GetSlotWorldPosition(0, pick(0, roomCount - 1));
            const int walker = pick(-1, 1);
            const Path expected = PlainSearch(g, from, goal, walker);
            const Path path = g.FindPath(from, goal, walker);
            ASSERT_EQ(path.distance, expected.distance) << q;
            ASSERT_EQ(path.doors, expected.doors) << q;
            ASSERT_EQ(path.start, expected.start) << q;
            ASSERT_EQ(path.finish, expected.finish) << q;
            if (!expected.doors.empty()) ++routed;

            const bool intruder = pick(0, 1) == 1;
            const Slot want = PlainClosestSlot(g, from, walker, intruder);
            const Slot got = g.GetClosestSlot(from, walker, intruder);
            ASSERT_EQ(got.roomId, want.roomId) << q;
            ASSERT_EQ(got.slotId, want.slotId) << q;
        }
        // A door sealed or opened between searches counts at the next one.
        for (auto &door : doors) door->iBlast = door->iBlast ? 0 : 1;
        const Point from = g.GetSlotWorldPosition(0, 0);
        for (int r = 0; r < roomCount; ++r) {
            const Point goal = g.GetSlotWorldPosition(0, r);
            const Path expected = PlainSearch(g, from, goal, 0);
            const Path path = g.FindPath(from, goal, 0);
            ASSERT_EQ(path.distance, expected.distance) << r;
            ASSERT_EQ(path.doors, expected.doors) << r;
        }
    }
    // The layouts are no mere dead ends: many routes pass doors.
    EXPECT_GT(routed, 500);
}

// A room taken away gives the graph a new layout: the routes follow it, the
// door lists of the old one forgotten.
TEST_F(ThreeRooms, RoutesFollowTheLayoutWhenItChanges)
{
    const Point start(52, 52), goal(192, 87);
    // This search has to run before the change: it lets the graph gather door lists for the old
    // layout, which the later search must not use.
    ASSERT_EQ(graph().FindPath(start, goal, 0).doors.size(), 2u);
    // The middle room's doors join rooms 0 and 2 directly now.
    ship.door(0).iRoom2 = 2;
    ship.door(1).iRoom1 = 0;
    std::vector<const Room *> roomList{&ship.room(0), &ship.room(1), &ship.room(2)};
    std::vector<const Door *> doorList{&ship.door(1)};
    ship.door(1).iDoorId = 0;
    graph().OnInit(roomList, doorList);
    const Path path = graph().FindPath(start, goal, 0);
    ASSERT_EQ(path.doors.size(), 1u);
    EXPECT_EQ(path.doors[0], &ship.door(1));
    // (52,52) -> (175,87): sqrt(123² + 35²) = 127.88; then 17 on.
    EXPECT_EQ(path.distance, 144.0f);
    EXPECT_EQ(graph().GetClosestSlot(Point(52, 52), 0, false).roomId, 0);
}

TEST_F(Graph, TableRestartKeepsTwoEntries)
{
    // Ids count up from 0 after this restart. The later restarts bring the table to two entries:
    // the second entry keeps its contents, and a table cut to one is filled up again.
    ShipGraph::Restart();
    EXPECT_TRUE(ShipGraph::ship_graphs.empty());
    EXPECT_EQ(ShipGraph::GetShipId(), 0);
    EXPECT_EQ(ShipGraph::GetShipId(), 1);
    EXPECT_EQ(ShipGraph::GetShipId(), 2);
    ShipGraph::ship_graphs[1].shipName = "kept";
    ShipGraph::Restart();
    EXPECT_EQ(ShipGraph::ship_graphs.size(), 2u);
    EXPECT_EQ(ShipGraph::ship_graphs[1].shipName, "kept");
    ShipGraph::ship_graphs.resize(1);
    ShipGraph::Restart();
    EXPECT_EQ(ShipGraph::ship_graphs.size(), 2u);
}

}  // namespace

}  // namespace ShipGraph_test
