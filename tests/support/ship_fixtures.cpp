/*
 * Supplies small pieces for ship tests: a hand-built ship, control of speed and randomness, and
 * cleanup of shared tables. A TestShip owns its rooms and doors and numbers them as they are
 * added; Build then lends them to the graph registered under its ship id. The speed factor, random
 * source and tables are process-wide, so what one test sets stays until something resets it.
 */
#include "ship_fixtures.h"

#include "graphics_recorder.h"

#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/CSurface.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

namespace ship_fixtures {

RecordedGraphics::RecordedGraphics()
{
    graphics_recorder::install();
}

RecordedGraphics::~RecordedGraphics()
{
    graphics_recorder::uninstall();
}

Room &TestShip::AddRoom(int x, int y, int w, int h)
{
    // The size before the insertion becomes the id, so the first room is 0. Rooms are held by
    // pointer, which keeps the returned reference valid as the vector grows.
    rooms.push_back(std::make_unique<Room>(shipId, x, y, w, h, static_cast<int>(rooms.size())));
    return *rooms.back();
}

Door &TestShip::AddDoor(int room1, int room2, int gx, int gy, bool vertical)
{
    // Doors are placed in pixels at 35 per grid square, so corner (3, 1) becomes (105, 35). Rooms
    // take grid squares unchanged.
    doors.push_back(std::make_unique<Door>(room1, room2, 35 * gx, 35 * gy, vertical, static_cast<int>(doors.size()),
                                           shipId));
    return *doors.back();
}

ShipGraph &TestShip::Build()
{
    std::vector<const Room *> r;
    for (const auto &room : rooms) r.push_back(room.get());
    std::vector<const Door *> d;
    for (const auto &door : doors) d.push_back(door.get());
    ShipGraph &graph = Graph();
    graph.OnInit(r, d);
    return graph;
}

// Expects an empty ship: the doors name rooms 0, 1 and 2, which are the right ids only if no room
// was added before.
void BuildThreeRooms(TestShip &ship)
{
    ship.AddRoom(1, 1, 2, 2);
    ship.AddRoom(3, 1, 2, 2);
    ship.AddRoom(5, 1, 2, 2);
    ship.AddDoor(0, 1, 3, 1, true);
    ship.AddDoor(1, 2, 5, 2, true);
    ship.Build();
}

void SetSpeedFactor(float speed)
{
    CFPS::FPSControl.SpeedFactor = speed;
}

void RunFrames(int n, float speed, const std::function<void()> &frame)
{
    SetSpeedFactor(speed);
    for (int i = 0; i < n; ++i) frame();
}

void SeedRandom(bool useSysRand, unsigned int seed)
{
    Globals::RNG.ResetForTest();
    Globals::RNG.SetUseSysRand(useSysRand);
    Globals::RNG.SetSeed(seed);
}

void FreeAnimationQuads()
{
    // Each cache entry holds two primitives. The map is cleared after both are destroyed, so later
    // drawing cannot find a freed one.
    for (auto &entry : Animation::primitiveCache) {
        CSurface::GL_DestroyPrimitive(entry.second.normal);
        CSurface::GL_DestroyPrimitive(entry.second.mirrored);
    }
    Animation::primitiveCache.clear();
}

void ResetShipTables()
{
    ShipGraph::ship_graphs.clear();
    // The registry entries are cleared in place and the list keeps its length, unlike the graph
    // table, which is emptied.
    for (ShipInfo &info : ShipObject::shipInfoList) info.Clear();
}

}  // namespace ship_fixtures
