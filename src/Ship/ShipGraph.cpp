#include "Ship/ShipGraph.h"

#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <functional>
#include <limits>

std::vector<ShipGraph> ShipGraph::ship_graphs;

namespace {

constexpr float kUnreached = 1000000.0f;
constexpr float kSealedPenalty = 1000.0f;

Door *mutable_door(const Door *door)
{
    return const_cast<Door *>(door);
}

constexpr int kNotReached = -1;
constexpr int kTaken = -2;

// Bumped by every OnInit: door lists built before it are of an old layout.
unsigned layoutGeneration = 0;

// A door as the route search sees it from one room: the door, its id, its
// centre and the room on its other side, all fixed by the layout.
struct RoomDoor {
    const Door *door = nullptr;
    int id = -1;
    Point centre;
    int other = -1;
    // Where Layout::steps holds the walks from this door to each door of the
    // room beyond it, or -1 when that room is not in the list.
    int steps = -1;
};

// One graph's layout as the search reads it, built once per layout: room r's
// doors in list order (as GetDoors gives them) are doors[first[r]] to
// doors[first[r + 1]]; centres follows the graph's door list.
struct Layout {
    std::size_t roomCount = 0;
    std::vector<const Door *> list;  // the graph's door list it was built from
    unsigned generation = 0;
    std::vector<int> first;
    std::vector<RoomDoor> doors;
    std::vector<Point> centres;
    std::vector<float> steps;
};

// A door the search has taken, with what it held when taken.
struct Taken {
    int id = -1;
    int entered = -1;
    float distance = 0.0f;
};

// The working memory of the route search.  Searches run one at a time on the
// game's thread, so one set serves every graph and, once grown to the
// largest ship, a search allocates nothing.  The layouts are kept here
// rather than in the graphs so that a graph stays a plain copyable value;
// they are found by the graph's address and checked against its lists.
struct RouteSearch {
    std::vector<std::pair<const ShipGraph *, Layout>> layouts;
    const Layout *layout = nullptr;
    std::vector<float> dist;
    std::vector<int> previous;
    std::vector<int> entered;
    std::vector<int> steps;  // the entered room's walks from each door (RoomDoor::steps)
    std::vector<int> heap;      // door ids reached and not taken, least (distance, id) first
    std::vector<int> position;  // of each id in heap, or kNotReached or kTaken
    std::vector<Taken> taken;   // in the order taken
    std::vector<RoomDoor> scanned;
    std::vector<int> candidates;
    int pending = -1;  // taken, its doors not yet relaxed
    int shipId = -1;
};

RouteSearch search;

}  // namespace

ShipGraph *ShipGraph::GetShipInfo(int shipId)
{
    if (shipId < 0) {
        zarvel_log("ship graph %d does not exist\n", shipId);
        shipId = 0;
    }
    // Grown until the id exists: an id beyond the next one would otherwise
    // be read past the table.
    while (shipId >= static_cast<int>(ship_graphs.size())) ship_graphs.emplace_back();
    return &ship_graphs[shipId];
}

int ShipGraph::GetShipId()
{
    ship_graphs.emplace_back();
    return static_cast<int>(ship_graphs.size()) - 1;
}

void ShipGraph::Restart()
{
    if (ship_graphs.empty()) return;
    ship_graphs.resize(2);
}

void ShipGraph::OnInit(std::vector<const Room *> newRooms, std::vector<const Door *> newDoors)
{
    rooms = std::move(newRooms);
    doors = std::move(newDoors);
    ++layoutGeneration;
    ComputeCenter();
    doorCounts.assign(rooms.size(), 0);
    for (int r = 0; r < static_cast<int>(rooms.size()); ++r) {
        for (const Door *door : doors) {
            if (door->ConnectsRooms(r, -1)) ++doorCounts[r];
        }
    }
}

void ShipGraph::ComputeCenter()
{
    int left = 1280, top = 720, right = -1, bottom = -1;
    for (int id = 0; id < RoomCount(); ++id) {
        const Room *room = RoomById(id);
        const int x = room ? room->rect.x : -1;
        const int y = room ? room->rect.y : -1;
        const int x2 = room ? room->rect.x + room->rect.w : -1;
        const int y2 = room ? room->rect.y + room->rect.h : -1;
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x2);
        bottom = std::max(bottom, y2);
    }
    center = Point((left + right) / 2, (top + bottom) / 2);
    shipBox = Globals::Rect(left, top, right - left, bottom - top);
}

bool ShipGraph::Adjacent(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 && y1 == y2) return true;
    if (x1 == x2) return y1 - y2 == 1 || y2 - y1 == 1;
    if (y1 == y2) return x1 - x2 == 1 || x2 - x1 == 1;
    return false;
}

std::vector<Point> ShipGraph::ValidAdjacentSquares(int column, int row)
{
    std::vector<Point> out;
    for (Point p : {Point(column + 1, row), Point(column - 1, row), Point(column, row + 1), Point(column, row - 1)}) {
        if (Valid(p)) out.push_back(p);
    }
    return out;
}

const Room *ShipGraph::RoomById(int roomId) const
{
    for (const Room *room : rooms) {
        if (room->iRoomId == roomId) return room;
    }
    return nullptr;
}

std::vector<Point> ShipGraph::RoomSquares(int roomId) const
{
    std::vector<Point> squares;
    const Room *room = RoomById(roomId);
    if (!room) return squares;
    const int gx = room->rect.x / GRID_SIZE;
    const int gy = room->rect.y / GRID_SIZE;
    for (int c = gx; c < gx + room->rect.w / GRID_SIZE; ++c) {
        for (int r = gy; r < gy + room->rect.h / GRID_SIZE; ++r) squares.emplace_back(c, r);
    }
    return squares;
}

int ShipGraph::GetSelectedRoom(int x, int y, bool includeWalls) const
{
    // Room::ContainsPoint's test written out here: each route asks it of every room for both its ends.
    for (const Room *room : rooms) {
        const Globals::Rect &r = room->rect;
        const bool inside = includeWalls ? x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h
                                         : x > r.x && x < r.x + r.w && y > r.y && y < r.y + r.h;
        if (inside) return room->iRoomId;
    }
    return -1;
}

Globals::Rect ShipGraph::GetRoomShape(int roomId) const
{
    const Room *room = RoomById(roomId);
    return room ? room->rect : Globals::Rect(-1, -1, 0, 0);
}

Pointf ShipGraph::GetRoomCenter(int roomId) const
{
    const Room *room = RoomById(roomId);
    if (!room) return Pointf(-1.0f, -1.0f);
    return Pointf(static_cast<float>(room->rect.x + room->rect.w / 2), static_cast<float>(room->rect.y + room->rect.h / 2));
}

Point ShipGraph::GetIntoRoom(int roomId, Point p) const
{
    if (roomId < 0 || roomId >= RoomCount()) return Point(-1, -1);
    return rooms[roomId]->GetIntoRoom(p);
}

float ShipGraph::GetRoomOxygen(int roomId) const
{
    if (roomId < 0 || roomId >= RoomCount()) return 0.0f;
    return rooms[roomId]->lastO2;
}

bool ShipGraph::GetRoomBlackedOut(int roomId) const
{
    if (roomId < 0 || roomId >= RoomCount()) return true;
    return rooms[roomId]->bBlackedOut;
}

bool ShipGraph::SlotArgsValid(int slotId, int roomId, const char *operation) const
{
    if (roomId < 0 || roomId >= RoomCount()) {
        zarvel_log("%s: room %d is not in the ship\n", operation, roomId);
        return false;
    }
    if (slotId < 0 || slotId >= rooms[roomId]->GetNumSlots()) {
        zarvel_log("%s: slot %d is not in room %d\n", operation, slotId, roomId);
        return false;
    }
    return true;
}

int ShipGraph::GetNumSlots(int roomId) const
{
    if (roomId < 0 || roomId >= RoomCount()) {
        zarvel_log("GetNumSlots: room %d is not in the ship\n", roomId);
        return 0;
    }
    return rooms[roomId]->GetNumSlots();
}

Point ShipGraph::GetSlotWorldPosition(int slotId, int roomId) const
{
    if (!SlotArgsValid(slotId, roomId, "GetSlotWorldPosition")) return Point(-1, -1);
    const Globals::Rect r = rooms[roomId]->rect;
    const int columns = r.w / GRID_SIZE;
    return Point(r.x + GRID_SIZE * (slotId % columns) + 17, r.y + GRID_SIZE * (slotId / columns) + 17);
}

Point ShipGraph::GetSlotRenderPosition(int slotId, int roomId, bool intruder) const
{
    if (!SlotArgsValid(slotId, roomId, "GetSlotRenderPosition")) return Point(-1, -1);
    Point p = GetSlotWorldPosition(slotId, roomId);
    const Room *room = rooms[roomId];
    if (room->slots[0][slotId] && room->slots[1][slotId]) p += intruder ? -7 : 7;
    return p;
}

bool ShipGraph::ContainsPoint(int x, int y) const
{
    return x >= shipBox.x && x <= shipBox.x + shipBox.w && y >= shipBox.y && y <= shipBox.y + shipBox.h;
}

int ShipGraph::DoorCount(int roomId) const
{
    if (roomId < 0 || roomId >= static_cast<int>(doorCounts.size())) return 0;
    return doorCounts[roomId];
}

std::vector<Door *> ShipGraph::GetDoors(int roomId) const
{
    std::vector<Door *> out;
    for (const Door *door : doors) {
        if (door->ConnectsRooms(roomId, -1)) out.push_back(mutable_door(door));
    }
    return out;
}

bool ShipGraph::IsRoomConnected(int roomId, int otherRoomId) const
{
    if (roomId == otherRoomId) return true;
    for (const Door *door : GetDoors(roomId)) {
        if (door->ConnectingRoom(roomId) == otherRoomId) return true;
    }
    return false;
}

std::vector<int> ShipGraph::GetConnectedRooms(int roomId, bool openOnly) const
{
    std::vector<int> out;
    for (const Door *door : GetDoors(roomId)) {
        if (openOnly && !door->bOpen && !door->IsBrokenOpen()) continue;
        out.push_back(door->ConnectingRoom(roomId));
    }
    return out;
}

std::vector<int> ShipGraph::ConnectivityDFS(int roomId) const
{
    std::vector<int> depth(rooms.size(), -1);
    if (roomId < 0 || roomId >= RoomCount()) {
        zarvel_log("checking roomId %d \n", roomId);
        return depth;
    }
    depth[roomId] = 0;
    for (int n : GetConnectedRooms(roomId, true)) {
        if (n < 0 || n >= RoomCount()) continue;
        if (depth[n] == -1 || depth[n] > 1) {
            depth[n] = 1;
            depth = ConnectivityDFSHelper(n, depth, 2);
        }
    }
    return depth;
}

std::vector<int> ShipGraph::ConnectivityDFSHelper(int roomId, std::vector<int> depth, int d) const
{
    for (int m : GetConnectedRooms(roomId, true)) {
        if (m < 0 || m >= static_cast<int>(depth.size())) continue;
        if (d < depth[m] || depth[m] == -1) {
            depth[m] = d;
            depth = ConnectivityDFSHelper(m, depth, d + 1);
        }
    }
    return depth;
}

int ShipGraph::RoomOfSquare(int column, int row) const
{
    return GetSelectedRoom(GRID_SIZE * column + 17, GRID_SIZE * row + 17, false);
}

Door *ShipGraph::ConnectingDoor(int x1, int y1, int x2, int y2) const
{
    if (!Valid(x1, y1) || !Valid(x2, y2)) {
        zarvel_log("invalid squares, moving on\n");
        return nullptr;
    }
    if (!Adjacent(x1, y1, x2, y2)) return nullptr;
    const int roomA = RoomOfSquare(x1, y1);
    const int roomB = RoomOfSquare(x2, y2);
    if (roomA == -1 || roomB == -1) {
        zarvel_log("one of these rooms is outside the ship!\n");
        return nullptr;
    }
    if (roomA == roomB) return nullptr;
    const Point a = TranslateFromGrid(x1, y1);
    const Point b = TranslateFromGrid(x2, y2);
    for (const Door *door : doors) {
        if (!door->ConnectsRooms(roomA, roomB)) continue;
        const Point corner = door->GetCornerPoint();
        if (corner == a) {
            if ((door->bVertical && b.x < a.x) || (!door->bVertical && b.y < a.y)) return mutable_door(door);
        } else if (corner == b) {
            if ((door->bVertical && a.x < b.x) || (!door->bVertical && a.y < b.y)) return mutable_door(door);
        }
    }
    return nullptr;
}

int ShipGraph::ConnectedGridSquares(int x1, int y1, int x2, int y2) const
{
    const int roomA = RoomOfSquare(x1, y1);
    const int roomB = RoomOfSquare(x2, y2);
    if (roomA == -1 || roomB == -1) return NOT_CONNECTED;
    if (roomA == roomB) return Adjacent(x1, y1, x2, y2) ? CONNECTED_OPEN : NOT_CONNECTED;
    const Door *door = ConnectingDoor(x1, y1, x2, y2);
    if (!door) return NOT_CONNECTED;
    if (door->bOpen || door->IsBrokenOpen()) return CONNECTED_OPEN;
    if (door->iHacked != 0) return CONNECTED_HACKED;
    if (door->iBlast != 0) return CONNECTED_BLAST;
    return CONNECTED_CLOSED;
}

std::vector<int> ShipGraph::GetRoomNeighbors(int roomId) const
{
    const Room *room = RoomById(roomId);
    const Globals::Rect r = room ? room->rect : Globals::Rect(-1, -1, 0, 0);
    std::vector<int> out;
    for (int px = r.x - 17; px <= r.x + r.w + 22; px += GRID_SIZE) {
        for (int py = r.y - 17; py <= r.y + r.h + 22; py += GRID_SIZE) {
            const bool edgeX = px == r.x - 17 || px == r.x + r.w + 18;
            const bool edgeY = py == r.y - 17 || py == r.y + r.h + 18;
            if (edgeX && edgeY) continue;
            const int id = GetSelectedRoom(px, py, false);
            if (id != -1 && id != roomId) out.push_back(id);
        }
    }
    return out;
}

Path ShipGraph::FindPath(Point start, Point goal, int shipId) const
{
    const int startRoom = GetSelectedRoom(start.x, start.y, true);
    const int goalRoom = GetSelectedRoom(goal.x, goal.y, true);
    Path path;
    if (startRoom == -1 || goalRoom == -1) {
        path.start = Point(-1, -1);
        path.finish = Point(-1, -1);
        return path;
    }
    if (startRoom == goalRoom) {
        path.start = start;
        path.finish = goal;
        path.distance = static_cast<float>(start.Distance(goal));
        return path;
    }
    return SearchDoors(start, goal, shipId, startRoom, goalRoom);
}

int ShipGraph::PopClosestDoor(std::vector<int> &doorIds, std::vector<float> distances)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < doorIds.size(); ++i) {
        if (distances[doorIds[i]] < distances[doorIds[best]]) best = i;
    }
    const int id = doorIds[best];
    doorIds.erase(doorIds.begin() + static_cast<std::ptrdiff_t>(best));
    return id;
}

Path ShipGraph::Dijkstra(Point start, Point goal, int shipId) const
{
    return SearchDoors(start, goal, shipId, GetSelectedRoom(start.x, start.y, true),
                       GetSelectedRoom(goal.x, goal.y, true));
}

namespace {

// The layout of the graph's lists, built when first searched since they changed.
const Layout &LayoutOf(const ShipGraph &g)
{
    for (auto &[owner, layout] : search.layouts) {
        if (owner != &g) continue;
        if (layout.generation == layoutGeneration && layout.roomCount == g.rooms.size() && layout.list == g.doors) {
            return layout;
        }
        break;
    }
    // Graphs moved or gone leave layouts no search will match: drop them all
    // now and then rather than track each graph's life.
    if (search.layouts.size() >= 8) search.layouts.clear();
    auto found = std::find_if(search.layouts.begin(), search.layouts.end(),
                              [&g](const auto &entry) { return entry.first == &g; });
    if (found == search.layouts.end()) {
        search.layouts.emplace_back(&g, Layout());
        found = search.layouts.end() - 1;
    }
    Layout &layout = found->second;

    // A door joining a room to itself is listed once.
    const int roomCount = g.RoomCount();
    const auto inList = [roomCount](int r) { return r >= 0 && r < roomCount; };
    layout.first.assign(static_cast<std::size_t>(roomCount) + 2, 0);
    for (const Door *door : g.doors) {
        if (inList(door->iRoom1)) ++layout.first[door->iRoom1 + 2];
        if (inList(door->iRoom2) && door->iRoom2 != door->iRoom1) ++layout.first[door->iRoom2 + 2];
    }
    for (int r = 0; r < roomCount; ++r) layout.first[r + 2] += layout.first[r + 1];
    layout.doors.assign(static_cast<std::size_t>(layout.first[roomCount + 1]), RoomDoor());
    const auto place = [&layout](int room, const Door *door) {
        RoomDoor &entry = layout.doors[layout.first[room + 1]++];
        entry.door = door;
        entry.id = door->iDoorId;
        entry.centre = door->GetCenterPoint();
        entry.other = door->ConnectingRoom(room);
    };
    for (const Door *door : g.doors) {
        if (inList(door->iRoom1)) place(door->iRoom1, door);
        if (inList(door->iRoom2) && door->iRoom2 != door->iRoom1) place(door->iRoom2, door);
    }
    layout.first.pop_back();
    layout.centres.clear();
    for (const Door *door : g.doors) layout.centres.push_back(door->GetCenterPoint());
    // The walk across a room from the door entering it to each of its doors.
    layout.steps.clear();
    const int count = static_cast<int>(g.doors.size());
    for (RoomDoor &entry : layout.doors) {
        entry.steps = -1;
        if (entry.id < 0 || entry.id >= count || !inList(entry.other)) continue;
        entry.steps = static_cast<int>(layout.steps.size());
        const Point from = layout.centres[entry.id];
        for (int k = layout.first[entry.other]; k < layout.first[entry.other + 1]; ++k) {
            layout.steps.push_back(static_cast<float>(from.Distance(layout.doors[k].centre)));
        }
    }

    layout.roomCount = g.rooms.size();
    layout.list = g.doors;
    layout.generation = layoutGeneration;
    return layout;
}

// The doors of a room in list order, as GetDoors gives them.
std::pair<const RoomDoor *, const RoomDoor *> DoorsOf(const ShipGraph &g, const Layout &layout, int roomId)
{
    if (roomId >= 0 && roomId < g.RoomCount()) {
        return {layout.doors.data() + layout.first[roomId], layout.doors.data() + layout.first[roomId + 1]};
    }
    // A room id outside the list (damaged door data) is served by a scan.
    search.scanned.clear();
    for (const Door *door : g.doors) {
        if (!door->ConnectsRooms(roomId, -1)) continue;
        RoomDoor entry;
        entry.door = door;
        entry.id = door->iDoorId;
        entry.centre = door->GetCenterPoint();
        entry.other = door->ConnectingRoom(roomId);
        search.scanned.push_back(entry);
    }
    return {search.scanned.data(), search.scanned.data() + search.scanned.size()};
}

// The door taken next is the unvisited one of least distance, the lower id
// first among equals: the order of a scan over the ids.
bool HeapLess(int a, int b)
{
    const float da = search.dist[a], db = search.dist[b];
    return da < db || (!(db < da) && a < b);
}

void SiftUp(std::size_t at)
{
    std::vector<int> &heap = search.heap;
    const int id = heap[at];
    while (at > 0) {
        const std::size_t parent = (at - 1) / 2;
        if (!HeapLess(id, heap[parent])) break;
        heap[at] = heap[parent];
        search.position[heap[at]] = static_cast<int>(at);
        at = parent;
    }
    heap[at] = id;
    search.position[id] = static_cast<int>(at);
}

void SiftDown(std::size_t at)
{
    std::vector<int> &heap = search.heap;
    const std::size_t size = heap.size();
    const int id = heap[at];
    for (;;) {
        std::size_t child = 2 * at + 1;
        if (child >= size) break;
        if (child + 1 < size && HeapLess(heap[child + 1], heap[child])) ++child;
        if (!HeapLess(heap[child], id)) break;
        heap[at] = heap[child];
        search.position[heap[at]] = static_cast<int>(at);
        at = child;
    }
    heap[at] = id;
    search.position[id] = static_cast<int>(at);
}

// Starts a search from `start` in startRoom: its doors reached in a straight line.
void BeginSearch(const ShipGraph &g, Point start, int startRoom, int shipId)
{
    RouteSearch &s = search;
    s.layout = &LayoutOf(g);
    const std::size_t count = g.doors.size();
    s.dist.assign(count, kUnreached);
    s.previous.assign(count, -1);
    s.entered.assign(count, -1);
    s.steps.assign(count, -1);
    s.position.assign(count, kNotReached);
    s.heap.clear();
    s.taken.clear();
    s.pending = -1;
    s.shipId = shipId;

    for (auto [it, end] = DoorsOf(g, *s.layout, startRoom); it != end; ++it) {
        const int id = it->id;
        if (id < 0 || id >= static_cast<int>(count)) continue;
        s.dist[id] = static_cast<float>(start.Distance(it->centre));
        s.entered[id] = it->other;
        s.steps[id] = it->steps;
        if (s.position[id] == kNotReached) {
            s.position[id] = static_cast<int>(s.heap.size());
            s.heap.push_back(id);
        }
    }
    for (std::size_t i = s.heap.size() / 2; i-- > 0;) SiftDown(i);
}

// Takes the next door that enters a room, or answers false when none is left.
// The doors of the one taken before lead on first, so a caller that stops at
// a door has left it as the search took it.
//
// Distances are whole numbers from 0 to 46341 (Point::Distance), so every
// step costs nothing or more: a door taken keeps its distance, and the doors
// never reached (kUnreached) would come last and lead nowhere.  The queue
// holds the doors reached so far and the search ends when it is empty.
bool NextTaken(const ShipGraph &g, Taken &out)
{
    RouteSearch &s = search;
    const int count = static_cast<int>(g.doors.size());
    if (s.pending != -1) {
        const int u = s.pending;
        s.pending = -1;
        const Point from = s.layout->centres[u];
        const float base = s.dist[u];
        const float *step = s.steps[u] >= 0 ? s.layout->steps.data() + s.steps[u] : nullptr;
        for (auto [it, end] = DoorsOf(g, *s.layout, s.entered[u]); it != end; ++it) {
            const float walk = step ? *step++ : static_cast<float>(from.Distance(it->centre));
            const int d = it->id;
            if (d < 0 || d >= count || s.position[d] == kTaken) continue;
            const float penalty = s.shipId != -1 && it->door->IsSealed(s.shipId) ? kSealedPenalty : 0.0f;
            const float candidate = base + walk + penalty;
            if (s.dist[d] > candidate) {
                s.dist[d] = candidate;
                s.previous[d] = u;
                s.entered[d] = it->other;
                s.steps[d] = it->steps;
                if (s.position[d] == kNotReached) {
                    s.position[d] = static_cast<int>(s.heap.size());
                    s.heap.push_back(d);
                }
                SiftUp(static_cast<std::size_t>(s.position[d]));
            }
        }
    }
    while (!s.heap.empty()) {
        const int u = s.heap.front();
        const int last = s.heap.back();
        s.heap.pop_back();
        s.position[u] = kTaken;
        if (!s.heap.empty()) {
            s.heap.front() = last;
            SiftDown(0);
        }
        // A door that leads out of the ship enters no room.
        if (s.entered[u] == -1) continue;
        s.pending = u;
        out.id = u;
        out.entered = s.entered[u];
        out.distance = s.dist[u];
        s.taken.push_back(out);
        return true;
    }
    return false;
}

}  // namespace

Path ShipGraph::SearchDoors(Point start, Point goal, int shipId, int startRoom, int goalRoom) const
{
    BeginSearch(*this, start, startRoom, shipId);
    Path path;
    path.start = start;
    path.finish = goal;
    for (Taken t; NextTaken(*this, t);) {
        if (t.entered != goalRoom) continue;
        std::size_t length = 0;
        for (int d = t.id; d != -1; d = search.previous[d]) ++length;
        path.doors.resize(length);
        for (int d = t.id; d != -1; d = search.previous[d]) path.doors[--length] = mutable_door(doors[d]);
        path.distance = t.distance + static_cast<float>(search.layout->centres[t.id].Distance(goal));
        return path;
    }
    return path;
}

float ShipGraph::RouteCost(Point start, Point goal, int shipId) const
{
    const int startRoom = GetSelectedRoom(start.x, start.y, true);
    const int goalRoom = GetSelectedRoom(goal.x, goal.y, true);
    if (startRoom == -1 || goalRoom == -1) return -1.0f;
    if (startRoom == goalRoom) return static_cast<float>(start.Distance(goal));
    return SearchDoors(start, goal, shipId, startRoom, goalRoom).distance;
}

Slot ShipGraph::GetClosestSlot(Point position, int shipId, bool intruder) const
{
    const int ownRoom = GetSelectedRoom(position.x, position.y, true);
    std::vector<int> &candidates = search.candidates;
    candidates.clear();
    candidates.push_back(ownRoom);
    for (auto [it, end] = DoorsOf(*this, LayoutOf(*this), ownRoom); it != end; ++it) candidates.push_back(it->other);

    // Every slot's route starts at the same place over the same doors, so one
    // search serves them all: the doors are taken in the same order whatever
    // the goal, and a goal's route ends at the first door taken into its room.
    bool searched = false;
    const auto cost = [&](Point goal) {
        const int goalRoom = GetSelectedRoom(goal.x, goal.y, true);
        if (ownRoom == -1 || goalRoom == -1) return -1.0f;
        if (ownRoom == goalRoom) return static_cast<float>(position.Distance(goal));
        if (!searched) {
            BeginSearch(*this, position, ownRoom, shipId);
            searched = true;
        }
        const auto arrive = [&](const Taken &t) {
            return t.distance + static_cast<float>(search.layout->centres[t.id].Distance(goal));
        };
        for (const Taken &t : search.taken) {
            if (t.entered == goalRoom) return arrive(t);
        }
        for (Taken t; NextTaken(*this, t);) {
            if (t.entered == goalRoom) return arrive(t);
        }
        return -1.0f;
    };

    float best = std::numeric_limits<float>::max();
    int bestRoom = -1;
    int bestSlot = -1;
    const int map = intruder ? 1 : 0;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const int roomId = candidates[k];
        // A free slot of the own room always wins over the rooms behind doors.
        if (k > 0 && bestRoom == ownRoom) break;
        if (roomId < 0 || roomId >= RoomCount()) continue;
        const Room *room = rooms[roomId];
        for (int s = 0; s < room->GetNumSlots(); ++s) {
            if (room->slots[map][s]) continue;
            const float c = cost(GetSlotWorldPosition(s, roomId));
            if (best > c) {
                best = c;
                bestRoom = roomId;
                bestSlot = s;
            }
        }
    }
    Slot slot;
    slot.roomId = bestRoom;
    slot.slotId = bestSlot;
    return slot;
}

Pointf ShipGraph::ConvertToWorldPosition(Pointf local) const
{
    const Pointf c(center);
    const Pointf r = local.RotatePoint(worldHeading, c);
    return Pointf((0.8f * c.x - c.x + worldPosition.x) + 0.2f * r.x, (0.8f * c.y - c.y + worldPosition.y) + 0.2f * r.y);
}

Pointf ShipGraph::ConvertToLocalPosition(Pointf world, bool useLast) const
{
    const Pointf pos = useLast ? lastWorldPosition : worldPosition;
    const float heading = useLast ? lastWorldHeading : worldHeading;
    const Pointf c(center);
    const Pointf p((world.x - (0.8f * c.x - c.x + pos.x)) * 5.0f, (world.y - (0.8f * c.y - c.y + pos.y)) * 5.0f);
    return p.RotatePoint(360.0f - heading, c);
}
