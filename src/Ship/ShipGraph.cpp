#include "Ship/ShipGraph.h"

#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <queue>

std::vector<ShipGraph> ShipGraph::ship_graphs;

namespace {

constexpr float kUnreached = 1000000.0f;
constexpr float kSealedPenalty = 1000.0f;

Door *mutable_door(const Door *door)
{
    return const_cast<Door *>(door);
}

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
    for (const Room *room : rooms) {
        if (room->ContainsPoint(x, y, includeWalls)) return room->iRoomId;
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

Path ShipGraph::SearchDoors(Point start, Point goal, int shipId, int startRoom, int goalRoom) const
{
    const std::size_t count = doors.size();
    std::vector<float> dist(count, kUnreached);
    std::vector<int> previous(count, -1);
    std::vector<int> entered(count, -1);

    // Each room's doors in list order, as GetDoors gives them, gathered once
    // per search: rooms[r] holds byRoom[first[r]] to byRoom[first[r + 1]].
    const int roomCount = RoomCount();
    std::vector<int> first(static_cast<std::size_t>(roomCount) + 2, 0);
    const auto inList = [roomCount](int r) { return r >= 0 && r < roomCount; };
    for (const Door *door : doors) {
        if (inList(door->iRoom1)) ++first[door->iRoom1 + 2];
        if (inList(door->iRoom2) && door->iRoom2 != door->iRoom1) ++first[door->iRoom2 + 2];
    }
    for (int r = 0; r < roomCount; ++r) first[r + 2] += first[r + 1];
    std::vector<const Door *> byRoom(static_cast<std::size_t>(first[roomCount + 1]));
    for (const Door *door : doors) {
        if (inList(door->iRoom1)) byRoom[first[door->iRoom1 + 1]++] = door;
        if (inList(door->iRoom2) && door->iRoom2 != door->iRoom1) byRoom[first[door->iRoom2 + 1]++] = door;
    }
    // A room id outside the list (damaged door data) is served by a scan.
    std::vector<const Door *> scanned;
    const auto doorsOf = [&](int room) -> std::pair<const Door *const *, const Door *const *> {
        if (inList(room)) return {byRoom.data() + first[room], byRoom.data() + first[room + 1]};
        scanned.clear();
        for (const Door *door : doors) {
            if (door->ConnectsRooms(room, -1)) scanned.push_back(door);
        }
        return {scanned.data(), scanned.data() + scanned.size()};
    };

    // Every change of a distance below kUnreached is queued as (distance,
    // id); the smallest entry still current is the door the unvisited list
    // would give (smallest distance, then lowest id).  Beyond kUnreached
    // the pop falls back to scanning the ids in order.
    using Entry = std::pair<float, int>;
    std::vector<Entry> heapStore;
    heapStore.reserve(count * 2);
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue(std::greater<Entry>(),
                                                                              std::move(heapStore));
    std::vector<char> visited(count, 0);
    const auto pop = [&]() {
        while (!queue.empty()) {
            const Entry top = queue.top();
            if (!visited[top.second] && top.first == dist[top.second]) break;
            queue.pop();
        }
        if (!queue.empty() && queue.top().first < kUnreached) {
            const int u = queue.top().second;
            queue.pop();
            return u;
        }
        int u = -1;
        for (std::size_t i = 0; i < count; ++i) {
            if (!visited[i] && (u == -1 || dist[i] < dist[u])) u = static_cast<int>(i);
        }
        return u;
    };

    for (auto [it, end] = doorsOf(startRoom); it != end; ++it) {
        const Door *door = *it;
        const int id = door->iDoorId;
        if (id < 0 || id >= static_cast<int>(count)) continue;
        dist[id] = static_cast<float>(start.Distance(door->GetCenterPoint()));
        entered[id] = door->ConnectingRoom(startRoom);
        queue.emplace(dist[id], id);
    }

    Path path;
    path.start = start;
    path.finish = goal;
    for (std::size_t left = count; left > 0; --left) {
        const int u = pop();
        visited[u] = 1;
        if (entered[u] == -1) continue;
        if (entered[u] == goalRoom) {
            std::vector<Door *> route;
            for (int d = u; d != -1; d = previous[d]) route.push_back(mutable_door(doors[d]));
            std::reverse(route.begin(), route.end());
            path.doors = std::move(route);
            path.distance = dist[u] + static_cast<float>(doors[u]->GetCenterPoint().Distance(goal));
            return path;
        }
        const Point from = doors[u]->GetCenterPoint();
        for (auto [it, end] = doorsOf(entered[u]); it != end; ++it) {
            const Door *door = *it;
            const int d = door->iDoorId;
            if (d < 0 || d >= static_cast<int>(count)) continue;
            const float penalty = shipId != -1 && door->IsSealed(shipId) ? kSealedPenalty : 0.0f;
            const float candidate = dist[u] + static_cast<float>(from.Distance(door->GetCenterPoint())) + penalty;
            if (dist[d] > candidate) {
                dist[d] = candidate;
                previous[d] = u;
                entered[d] = door->ConnectingRoom(entered[u]);
                queue.emplace(candidate, d);
            }
        }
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
    std::vector<int> candidates{ownRoom};
    for (int id : GetConnectedRooms(ownRoom, false)) candidates.push_back(id);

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
            const float cost = RouteCost(position, GetSlotWorldPosition(s, roomId), shipId);
            if (best > cost) {
                best = cost;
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
