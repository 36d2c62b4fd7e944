#pragma once

#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>
#include <vector>

class Door;
class Room;

// A standing place in a room.
struct Slot {
    int roomId = -1;
    int slotId = -1;
    Point worldLocation = Point(-1, -1);
};

// A walking route; distance -1 means there is none.
struct Path {
    Point start;
    std::vector<Door *> doors;
    Point finish;
    float distance = -1.0f;
};

// The rooms and doors of one ship on the 35-pixel grid, and the questions
// asked of them every frame: containment, connections, routes and free
// slots.  It points at rooms and doors the ship owns.  One graph per ship id.
class ShipGraph {
public:
    static constexpr int GRID_SIZE = 35;
    static constexpr int GRID_WIDTH = 40;
    static constexpr int GRID_HEIGHT = 40;
    static constexpr int NOT_CONNECTED = 0;
    static constexpr int CONNECTED_WALL = 1;
    static constexpr int CONNECTED_CLOSED = 2;
    static constexpr int CONNECTED_OPEN = 3;
    static constexpr int CONNECTED_BLAST = 4;
    static constexpr int CONNECTED_SUPER_BLAST = 5;
    static constexpr int CONNECTED_HACKED = 6;

    static std::vector<ShipGraph> ship_graphs;

    static ShipGraph *GetShipInfo(int shipId);
    static int GetShipId();
    static void Restart();

    void OnInit(std::vector<const Room *> rooms, std::vector<const Door *> doors);
    void ComputeCenter();

    static Point TranslateToGrid(int x, int y) { return Point(x / GRID_SIZE, y / GRID_SIZE); }
    static Point TranslateToGrid(Point p) { return TranslateToGrid(p.x, p.y); }
    static Point TranslateFromGrid(int column, int row) { return Point(GRID_SIZE * column, GRID_SIZE * row); }
    static Point TranslateFromGrid(Point p) { return TranslateFromGrid(p.x, p.y); }
    static bool Valid(int column, int row)
    {
        return column >= 0 && column < GRID_WIDTH && row >= 0 && row < GRID_HEIGHT;
    }
    static bool Valid(Point p) { return Valid(p.x, p.y); }
    static bool Adjacent(int x1, int y1, int x2, int y2);
    static bool Adjacent(Point a, Point b) { return Adjacent(a.x, a.y, b.x, b.y); }
    static std::vector<Point> ValidAdjacentSquares(int column, int row);
    static std::vector<Point> ValidAdjacentSquares(Point p) { return ValidAdjacentSquares(p.x, p.y); }
    std::vector<Point> RoomSquares(int roomId) const;

    int RoomCount() const { return static_cast<int>(rooms.size()); }
    int GetSelectedRoom(int x, int y, bool includeWalls) const;
    Globals::Rect GetRoomShape(int roomId) const;
    Pointf GetRoomCenter(int roomId) const;
    Point GetIntoRoom(int roomId, Point p) const;
    float GetRoomOxygen(int roomId) const;
    bool GetRoomBlackedOut(int roomId) const;
    // The slot operations refuse (and log) a room or slot outside the lists:
    // 0 slots, and (-1, -1) for a position.
    int GetNumSlots(int roomId) const;
    Point GetSlotWorldPosition(int slotId, int roomId) const;
    Point GetSlotRenderPosition(int slotId, int roomId, bool intruder) const;
    bool ContainsPoint(int x, int y) const;

    int DoorCount(int roomId) const;
    std::vector<Door *> GetDoors(int roomId) const;
    bool IsRoomConnected(int roomId, int otherRoomId) const;
    std::vector<int> GetConnectedRooms(int roomId, bool openOnly) const;
    std::vector<int> ConnectivityDFS(int roomId) const;
    std::vector<int> ConnectivityDFSHelper(int roomId, std::vector<int> depth, int d) const;
    Door *ConnectingDoor(int x1, int y1, int x2, int y2) const;
    Door *ConnectingDoor(Point a, Point b) const { return ConnectingDoor(a.x, a.y, b.x, b.y); }
    int ConnectedGridSquares(int x1, int y1, int x2, int y2) const;
    int ConnectedGridSquares(Point a, Point b) const { return ConnectedGridSquares(a.x, a.y, b.x, b.y); }
    std::vector<int> GetRoomNeighbors(int roomId) const;

    Path FindPath(Point start, Point goal, int shipId) const;
    Path Dijkstra(Point start, Point goal, int shipId) const;
    static int PopClosestDoor(std::vector<int> &doorIds, std::vector<float> distances);
    Slot GetClosestSlot(Point position, int shipId, bool intruder) const;

    float ConvertToWorldAngle(float local) const { return local + worldHeading; }
    float ConvertToLocalAngle(float world) const { return world - worldHeading; }
    Pointf ConvertToWorldPosition(Pointf local) const;
    Pointf ConvertToLocalPosition(Pointf world, bool useLast) const;

    std::vector<const Room *> rooms;
    std::vector<const Door *> doors;
    std::vector<int> doorCounts;
    Point center;
    Pointf worldPosition;
    float worldHeading = 0.0f;
    Pointf lastWorldPosition;
    float lastWorldHeading = 0.0f;
    Globals::Rect shipBox;
    std::string shipName;

private:
    const Room *RoomById(int roomId) const;
    // The first room in list order whose interior holds the centre of the square.
    int RoomOfSquare(int column, int row) const;
    bool SlotArgsValid(int slotId, int roomId, const char *operation) const;
    float RouteCost(Point start, Point goal, int shipId) const;
    // Dijkstra with the rooms of start and goal already looked up.
    Path SearchDoors(Point start, Point goal, int shipId, int startRoom, int goalRoom) const;
};
