#pragma once

// Ships built in code for the ship model's tests: rooms and doors handed to
// the ship graph, frames stepped at a fixed speed factor, the shared random
// source seeded, and drawing recorded instead of rendered so that the
// constructors that make primitives run headless.

#include <functional>
#include <memory>
#include <vector>

#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"

namespace ship_fixtures {

// Installs the recording renderer for the scope of the object.
class RecordedGraphics {
public:
    RecordedGraphics();
    ~RecordedGraphics();
    RecordedGraphics(const RecordedGraphics &) = delete;
    RecordedGraphics &operator=(const RecordedGraphics &) = delete;
};

// A ship of rooms and inner doors in grid squares.  Room ids are their order
// of addition, door ids too.  Build() hands them to the graph of the ship id.
class TestShip {
public:
    explicit TestShip(int shipId = 0) : shipId(shipId) {}

    // x, y, w, h in grid squares.
    Room &AddRoom(int x, int y, int w, int h);
    // The door on the wall segment starting at grid corner (gx, gy): a
    // vertical door joins the square left of gx to the one right of it.
    Door &AddDoor(int room1, int room2, int gx, int gy, bool vertical);
    ShipGraph &Build();
    ShipGraph &Graph() const { return *ShipGraph::GetShipInfo(shipId); }

    Room &room(int id) { return *rooms[id]; }
    Door &door(int id) { return *doors[id]; }

    int shipId;
    std::vector<std::unique_ptr<Room>> rooms;
    std::vector<std::unique_ptr<Door>> doors;
};

// Three rooms in a row, each 2 by 2 squares, joined by a vertical door
// between rooms 0 and 1 (door 0) and between rooms 1 and 2 (door 1):
//   room 0 squares (1..2, 1..2), room 1 (3..4, 1..2), room 2 (5..6, 1..2),
//   door 0 at grid corner (3, 1), door 1 at (5, 2).
void BuildThreeRooms(TestShip &ship);

// The frame clock's speed factor for what follows.
void SetSpeedFactor(float speed);
// Runs `frame` n times at the given speed factor.
void RunFrames(int n, float speed, const std::function<void()> &frame);

// Selects the generator and seeds it; queued test values are dropped.
void SeedRandom(bool useSysRand, unsigned int seed);

// Empties the ship graph table and both registry entries.
void ResetShipTables();

// Frees the animation quads that drawing cached for the program's life, so
// a test that drew (an event dialog measured for its height) ends clean.
void FreeAnimationQuads();

}  // namespace ship_fixtures
