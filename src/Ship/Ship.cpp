/*
 * Builds a ship from its layout files and then runs its hull, rooms, doors, breaches, lockdowns
 * and cloak. OnInit clears the old contents, imports rooms and doors, hands them to the side's
 * ShipGraph and only then makes the hull squares, because their room ids are looked up in that
 * graph. A room id is an index into vRoomList, so the per-room calls check it and forward to the
 * Room. Doors lie in two lists: inner doors, whose id equals their index, and airlocks, whose id
 * is -1.
 */
#include "Ship/Ship.h"

#include "Gameplay/World/Blueprint.h"
#include "Ship/Door.h"
#include "Ship/OuterHull.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipLayout.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include "Utilities/XmlDocument.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr int GRID = ShipGraph::GRID_SIZE;
constexpr size_t MIN_MOUNTS = 5;
// A door gap leaves 8 pixels of wall on each side of a square.
constexpr int GAP_START = 8;
constexpr int GAP_END = 27;
// The enemy's shield is drawn this much lower than the player's.
constexpr int ENEMY_ELLIPSE_SHIFT = 110;

}  // namespace

Ship::Ship(int shipId) : ShipObject(shipId), explosion(shipId) {}

Ship::~Ship()
{
    DestroyPrimitives();
}

void Ship::OnCleanup()
{
    // The side's graph must not keep pointing at the rooms and doors freed
    // here; a graph holding another ship's lists is left alone.
    if (iShipId >= 0 && iShipId < static_cast<int>(ShipGraph::ship_graphs.size())) {
        ShipGraph &graph = ShipGraph::ship_graphs[static_cast<size_t>(iShipId)];
        // One shared room or door is enough to call the graph ours. The test compares against
        // vRoomList and vDoorList, so it has to run before they are emptied below.
        const bool ours =
            std::any_of(graph.rooms.begin(), graph.rooms.end(),
                        [this](const Room *room) {
                            return std::find(vRoomList.begin(), vRoomList.end(), room) != vRoomList.end();
                        }) ||
            std::any_of(graph.doors.begin(), graph.doors.end(), [this](const Door *door) {
                return std::find(vDoorList.begin(), vDoorList.end(), door) != vDoorList.end();
            });
        if (ours) graph.OnInit({}, {});
    }
    for (Door *door : vDoorList) delete door;
    for (Door *door : vOuterAirlocks) delete door;
    for (OuterHull *wall : vOuterWalls) delete wall;
    for (Room *room : vRoomList) delete room;
    vDoorList.clear();
    vOuterAirlocks.clear();
    vOuterWalls.clear();
    vRoomList.clear();
    wallLines.clear();
    doorState.clear();
    DestroyPrimitives();
}

// Reads the text layout and appends its rooms and doors to the ship's lists. The layout is checked
// before the first room is made, so a false return leaves the lists as they were. The caller must
// have emptied them, because door ids are taken from the list size.
bool Ship::Import(const std::string &layoutName)
{
    const std::string path = "data/" + layoutName + ".txt";
    std::unique_ptr<char[]> text(ResourceControl::GlobalResources.LoadFile(path));
    if (!text) {
        zarvel_log("No input file: %s \n", path.c_str());
        return false;
    }
    const ShipLayout::TextLayout layout = ShipLayout::ReadLayoutText(text.get(), path);
    if (!ShipLayout::CheckLayout(layout, text.get(), path)) return false;
    for (const ShipLayout::RoomEntry &r : layout.rooms)
        vRoomList.push_back(new Room(iShipId, r.x, r.y, r.w, r.h, r.id));
    for (const ShipLayout::DoorEntry &d : layout.doors) {
        const bool airlock = d.room2 == -1;
        // An inner door's id is the index it is about to get in vDoorList: the first is 0, the
        // next 1. Airlocks use no number, so one between two inner doors leaves no gap.
        const int id = airlock ? -1 : static_cast<int>(vDoorList.size());
        Door *door = new Door(d.room1, d.room2, d.x * GRID, d.y * GRID, d.vertical, id, iShipId);
        (airlock ? vOuterAirlocks : vDoorList).push_back(door);
    }
    vertical_shift = layout.verticalShift;
    horizontal_shift = layout.horizontalShift;
    baseEllipse = layout.ellipse;
    return true;
}

bool Ship::OnInit(const ShipBlueprint *blueprint)
{
    LoadDoorSheets();
    // Must run before Import, which only appends: old rooms would otherwise stay in front and
    // shift the index of each new one.
    OnCleanup();
    explosion.Reset();
    // The first value is the current hull and the second the maximum, so a new ship starts whole.
    hullIntegrity = {blueprint->health, blueprint->health};
    shipName = blueprint->layoutFile;
    shipImageName = "ship/" + blueprint->imgFile + "_base.png";
    bExperiment =
        iShipId == 0 && shipImageName != "ship/kestral_base.png" && shipImageName != "ship/kestral_2_base.png";

    // A layout that fails still makes this ship the side's: its graph gets
    // the rooms read so far (none when the text file is missing) instead of
    // an earlier ship's.
    auto fail = [this] {
        ShipGraph::GetShipInfo(iShipId)->OnInit(GetRoomListConst(), GetDoorListConst());
        return false;
    };
    if (!Import(blueprint->layoutFile)) {
        zarvel_log("AH! Ship import failed!\n");
        return fail();
    }

    const std::string xmlPath = "data/" + blueprint->layoutFile + ".xml";
    std::vector<char> text;
    if (!LoadDataDocument(xmlPath, text)) {
        zarvel_log("Error: cannot read %s\n", xmlPath.c_str());
        return fail();
    }
    ShipLayout::XmlLayout xml;
    if (!ShipLayout::ReadLayoutXml(text.data(), xmlPath, xml)) return fail();
    explosion.OnInit(xml.gibs, blueprint->imgFile, glowOffset);

    shipImage = ImageDesc(nullptr, xml.imgW, xml.imgH);
    shipImage.x = xml.imgX;
    shipImage.y = xml.imgY;
    explosion.pos = Point(shipImage.x, shipImage.y);
    floorImageName.clear();
    floorOffset = Point(0, 0);
    // Only ship 0 gets a floor image, and its floor starts at the hull image's corner. For other
    // ships the offset starts at (0, 0); the layout's own offset is added to either further down.
    if (iShipId == 0) {
        floorImageName = "ship/" + blueprint->floorFile + "_floor.png";
        floorOffset = Point(shipImage.x, shipImage.y);
    }
    cloakImageName = "ship/" + blueprint->cloakFile + "_cloak.png";
    cloakOffset = Point(shipImage.x - glowOffset.x, shipImage.y - glowOffset.y);

    // A second build over the same ship overwrites the mounts it had and
    // keeps the rest.
    if (xml.hasMounts) {
        // Mount positions are shifted by glowOffset, as the cloak is. On a ship without mounts,
        // three in the layout fill places 0 to 2, and two default ones then bring the list to
        // MIN_MOUNTS.
        for (size_t k = 0; k < xml.mounts.size(); ++k) {
            WeaponMount mount = xml.mounts[k];
            mount.position = Point(mount.position.x - glowOffset.x, mount.position.y - glowOffset.y);
            if (k < weaponMounts.size())
                weaponMounts[k] = mount;
            else
                weaponMounts.push_back(mount);
        }
        while (weaponMounts.size() < MIN_MOUNTS) weaponMounts.emplace_back();
    }
    floorOffset = Point(floorOffset.x + xml.floorOffset.x, floorOffset.y + xml.floorOffset.y);
    cloakOffset = Point(cloakOffset.x + xml.cloakOffset.x, cloakOffset.y + xml.cloakOffset.y);

    ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    // The graph needs the new rooms before FindOuterWalls, which takes the room shapes from it and
    // looks up each hull square's room there.
    graph->OnInit(GetRoomListConst(), GetDoorListConst());
    graph->shipName = shipName;
    FindOuterWalls();

    static const char *const flameShips[] = {"fed_cruiser", "fed_cruiser_2", "fed_cruiser_3",
                                             "kestral",     "kestral_2",     "kestral_3"};
    bShowEngines =
        std::any_of(std::begin(flameShips), std::end(flameShips), [&](const char *name) { return shipName == name; });

    // Airlocks are added for the wall lines only, so that their gaps are cut as well; the graph
    // above was given the inner doors alone.
    std::vector<const Door *> allDoors = GetDoorListConst();
    allDoors.insert(allDoors.end(), vOuterAirlocks.begin(), vOuterAirlocks.end());
    for (const Room *room : vRoomList) wallLines.push_back(WallLines(room->GetRect(), allDoors));
    InitDrawing();
    return true;
}

// Makes one hull square for every grid square of every room, inner squares included: a 2 by 2 room
// gets four. Earlier squares are deleted first, so pointers handed out by GetSpecificHull or
// GetHullBreaches end here, and the new squares start undamaged.
void Ship::FindOuterWalls()
{
    for (OuterHull *wall : vOuterWalls) delete wall;
    vOuterWalls.clear();
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    for (int r = 0; r < graph->RoomCount(); ++r) {
        const Globals::Rect shape = graph->GetRoomShape(r);
        const Point corner = ShipGraph::TranslateToGrid(shape.x, shape.y);
        for (int gx = corner.x; gx < corner.x + shape.w / GRID; ++gx) {
            for (int gy = corner.y; gy < corner.y + shape.h / GRID; ++gy) {
                auto *wall = new OuterHull(iShipId);
                // Setting the location also looks up the room id, which BreachRandomHull later
                // matches against.
                wall->SetLocation(ShipGraph::TranslateFromGrid(gx, gy));
                wall->SetDamage(0.0f);
                // SetDamage caps at the maximum, which starts at 0, so without this line a breach
                // of 100 would be cut to 0.
                wall->SetMaxDamage(100.0f);
                wall->Repair();
                vOuterWalls.push_back(wall);
            }
        }
    }
}

// Returns the line pieces of a room's four walls, with a gap wherever a door's centre lies exactly
// on a wall. The first pass marks which squares of each wall hold a door; the second walks the
// walls square by square and draws each as one whole piece or two short ones.
std::vector<std::pair<Pointf, Pointf>> Ship::WallLines(const Globals::Rect &room,
                                                       const std::vector<const Door *> &doors)
{
    const int left = room.x;
    const int top = room.y;
    const int right = room.x + room.w;
    const int bottom = room.y + room.h;
    // Rooms are at most two squares a side.
    bool marks[4][2] = {};  // left, right (rows); top, bottom (columns)
    auto mark = [](bool *flags, int start, int p) {
        // Integer division rounds towards zero, so a door at 30 beside a room starting at 35 would
        // give -5 / 35 = 0 and mark the first square. Points before the start are dropped for that
        // reason.
        if (p < start) return;
        const int k = (p - start) / GRID;
        if (k < 2) flags[k] = true;
    };
    for (const Door *door : doors) {
        const Point p = door->GetCenterPoint();
        // A vertical door can only lie on a left or right wall and is placed by its y; any other
        // door lies on a top or bottom wall and is placed by its x.
        if (door->bVertical) {
            if (p.x == left) mark(marks[0], top, p.y);
            if (p.x == right) mark(marks[1], top, p.y);
        } else {
            if (p.y == top) mark(marks[2], left, p.x);
            if (p.y == bottom) mark(marks[3], left, p.x);
        }
    }

    std::vector<std::pair<Pointf, Pointf>> lines;
    auto horizontal = [&](int from, int to, int y) {
        lines.emplace_back(Pointf(static_cast<float>(from), static_cast<float>(y)),
                           Pointf(static_cast<float>(to), static_cast<float>(y)));
    };
    auto vertical = [&](int from, int to, int x) {
        lines.emplace_back(Pointf(static_cast<float>(x), static_cast<float>(from)),
                           Pointf(static_cast<float>(x), static_cast<float>(to)));
    };
    // For a square starting at 70, a door leaves pieces from 70 to 78 and from 97 to 105; without
    // one the piece runs from 70 to 105.
    auto edge = [&](auto add, bool marked, int start, int at) {
        if (marked) {
            add(start, start + GAP_START, at);
            add(start + GAP_END, start + GRID, at);
        } else {
            add(start, start + GRID, at);
        }
    };
    for (int cx = left, k = 0; cx < right; cx += GRID, ++k) {
        // Lines are drawn one pixel inside the room, so two rooms sharing a wall at y 70 draw at
        // 69 and 71 instead of over each other. The k < 2 test comes first because the marks hold
        // two squares a side.
        edge(horizontal, k < 2 && marks[2][k], cx, top + 1);
        edge(horizontal, k < 2 && marks[3][k], cx, bottom - 1);
    }
    for (int ry = top, k = 0; ry < bottom; ry += GRID, ++k) {
        edge(vertical, k < 2 && marks[0][k], ry, left + 1);
        edge(vertical, k < 2 && marks[1][k], ry, right - 1);
    }
    return lines;
}

Globals::Ellipse Ship::GetBaseEllipse() const
{
    // Works on a copy, since the stored ellipse is relative to the graph's centre and would drift
    // if the centre were added to it on each call.
    Globals::Ellipse e = baseEllipse;
    const Point center = ShipGraph::GetShipInfo(iShipId)->center;
    e.center = Point(e.center.x + center.x, e.center.y + center.y);
    if (iShipId != 0) e.center.y += ENEMY_ELLIPSE_SHIFT;
    return e;
}

WeaponMount Ship::GetWeaponMount(int index) const
{
    // An index without a mount gives a default one, so the caller always gets a mount it can read.
    if (index < 0 || index >= static_cast<int>(weaponMounts.size())) return WeaponMount();
    return weaponMounts[static_cast<size_t>(index)];
}

std::vector<const Room *> Ship::GetRoomListConst() const
{
    return {vRoomList.begin(), vRoomList.end()};
}

// Holds the inner doors only. Code that needs the airlocks as well has to add vOuterAirlocks
// itself, as OnInit does for the wall lines.
std::vector<const Door *> Ship::GetDoorListConst() const
{
    return {vDoorList.begin(), vDoorList.end()};
}

namespace {

// Checks an id against the room list and logs the name of the calling operation when it does not
// fit, so a wrong id can be traced to its method.
bool RoomIdValid(int roomId, size_t count, const char *operation)
{
    if (roomId >= 0 && static_cast<size_t>(roomId) < count) return true;
    zarvel_log("Ship::%s: no room %d\n", operation, roomId);
    return false;
}

}  // namespace

Pointf Ship::GetRoomCenter(int roomId) const
{
    // The id is checked against the ship's own list although the centre comes from the graph,
    // which is filled from that list in the same order.
    if (!RoomIdValid(roomId, vRoomList.size(), "GetRoomCenter")) return Pointf(-1.0f, -1.0f);
    return ShipGraph::GetShipInfo(iShipId)->GetRoomCenter(roomId);
}

Globals::Rect Ship::GetRoomRect(int roomId) const
{
    if (!RoomIdValid(roomId, vRoomList.size(), "GetRoomRect")) return Globals::Rect(-1, -1, 0, 0);
    return vRoomList[static_cast<size_t>(roomId)]->GetRect();
}

int Ship::GetSelectedRoomId(int x, int y, bool includeWalls) const
{
    return ShipGraph::GetShipInfo(iShipId)->GetSelectedRoom(x, y, includeWalls);
}

Point Ship::GetShipCorner() const
{
    const Globals::Rect box = ShipGraph::GetShipInfo(iShipId)->shipBox;
    return Point(box.x + shipImage.x, box.y + shipImage.y);
}

// Gives the first side of a square that has no room beside it: 0 right, 1 left, 2 below, 3 above.
// A square open to the right and above gives 0. -1 means that the square lies in no room or has
// rooms on all four sides, so the result must be compared with -1 and not used as a truth value.
int Ship::IsOuterWall(int column, int row) const
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    auto inRoom = [&](int c, int r) { return graph->GetSelectedRoom(GRID * c + 17, GRID * r + 17, false) != -1; };
    if (!inRoom(column, row)) return -1;
    const Point sides[4] = {{column + 1, row}, {column - 1, row}, {column, row + 1}, {column, row - 1}};
    for (int side = 0; side < 4; ++side)
        if (!inRoom(sides[side].x, sides[side].y)) return side;
    return -1;
}

// Picks a random wall of the room for its console and stores both the slot beside it and the
// direction it lies in. Sides that the graph reports as not connected count as walls.
void Ship::ChoosePrimarySlot(int roomId)
{
    if (!RoomIdValid(roomId, vRoomList.size(), "ChoosePrimarySlot")) return;
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const Globals::Rect shape = graph->GetRoomShape(roomId);
    const Point corner = ShipGraph::TranslateToGrid(shape.x, shape.y);
    const int cols = shape.w / GRID;
    const int rows = shape.h / GRID;
    // One entry per wall, not per slot: a corner square with two walls is listed twice and is
    // twice as likely to be picked as a square with one.
    std::vector<std::pair<int, int>> candidates;
    for (int x = corner.x; x < corner.x + cols; ++x) {
        for (int y = corner.y; y < corner.y + rows; ++y) {
            // Row-by-row numbering, as in Room: in a room 2 columns wide, the square one right and
            // one down from the corner is 1 + 1 * 2 = 3.
            const int slot = (x - corner.x) + (y - corner.y) * cols;
            const Point neighbours[4] = {{x, y + 1}, {x, y - 1}, {x + 1, y}, {x - 1, y}};
            // Matches the neighbours above entry by entry: 0 below, 2 above, 1 right, 3 left.
            // OnRenderSystem turns the console image by the same codes, so the two must change
            // together.
            const int directions[4] = {0, 2, 1, 3};
            for (int k = 0; k < 4; ++k)
                if (graph->ConnectedGridSquares(Point(x, y), neighbours[k]) == 0)
                    candidates.emplace_back(slot, directions[k]);
        }
    }
    if (candidates.empty()) {
        zarvel_log("Somehow a room has ZERO walls. We really shouldn't allow that.\n");
        return;
    }
    const auto &pick = candidates[static_cast<size_t>(Globals::RNG.Get()) % candidates.size()];
    Room *room = vRoomList[static_cast<size_t>(roomId)];
    room->SetPrimarySlot(pick.first);
    room->SetPrimaryDirection(pick.second);
}

// Deletes a room and the airlocks that led out of it, turns its inner doors into airlocks of the
// rooms behind them, and then rebuilds the graph and the hull squares from what is left. An
// unknown id does nothing.
void Ship::RemoveRoom(int roomId)
{
    if (roomId < 0 || roomId >= static_cast<int>(vRoomList.size())) return;
    delete vRoomList[static_cast<size_t>(roomId)];
    vRoomList.erase(vRoomList.begin() + roomId);

    // The room's own airlocks go first, while the list holds no converted doors; the next loop
    // appends those to this same list.
    for (auto it = vOuterAirlocks.begin(); it != vOuterAirlocks.end();) {
        if ((*it)->iRoom1 == roomId) {
            delete *it;
            it = vOuterAirlocks.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = vDoorList.begin(); it != vDoorList.end();) {
        Door *door = *it;
        if (door->ConnectsRooms(roomId, -1)) {
            // The door object itself is kept and only changes lists, so pointers to it stay valid.
            door->TurnIntoAirlock(roomId);
            door->FakeClose();
            vOuterAirlocks.push_back(door);
            it = vDoorList.erase(it);
        } else {
            ++it;
        }
    }
    // Erasing left holes in the numbering, and the converted doors still carry an inner id. DFS
    // tells doors apart by id, so the ids must be unique again before the graph is used.
    for (size_t i = 0; i < vDoorList.size(); ++i) vDoorList[i]->iDoorId = static_cast<int>(i);
    for (Door *door : vOuterAirlocks) door->iDoorId = -1;

    ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    // The ship's box is kept across the rebuild, so whatever is placed by it, such as
    // GetShipCorner, does not move when a room goes.
    const Globals::Rect box = graph->shipBox;
    graph->OnInit(GetRoomListConst(), GetDoorListConst());
    graph->shipBox = box;
    FindOuterWalls();
}

void Ship::SetHullIntegrity(int hull)
{
    // The inner max keeps the upper bound at 0 or more, because std::clamp requires that the lower
    // bound does not exceed the upper one.
    hullIntegrity.first = std::clamp(hull, 0, std::max(0, hullIntegrity.second));
}

// Surrounds a room with shards that start at the given position, two on opposite walls per step
// and three steps per square, plus one for each inner door, which is also locked. A 2 by 2 room
// gets 12 for top and bottom and 12 for the sides, and then the door shards.
void Ship::LockdownRoom(int roomId, Pointf position)
{
    const Globals::Rect r = ShipGraph::GetShipInfo(iShipId)->GetRoomShape(roomId);
    auto wallPair = [&](Point first, Point second) {
        lockdowns.emplace_back(roomId, position, first, false);
        lockdowns.emplace_back(roomId, position, second, false);
    };
    for (int i = 0; i < 3 * (r.w / GRID); ++i) {
        // The two draws are separate statements because C++ does not fix the order in which
        // function arguments are evaluated; drawn inside the call, the sides could swap values
        // between builds.
        const int r1 = Globals::RNG.Get();
        const int r2 = Globals::RNG.Get();
        // Each step owns a strip of 12 pixels and the draw places the shard within it: step 2 with
        // a draw of 17 lands at 24 + 5 = 29 from the corner.
        wallPair(Point(r.x + 12 * i + r1 % 12, r.y), Point(r.x + 12 * i + r2 % 12, r.y + r.h));
    }
    for (int i = 0; i < 3 * (r.h / GRID); ++i) {
        const int r1 = Globals::RNG.Get();
        const int r2 = Globals::RNG.Get();
        wallPair(Point(r.x, r.y + 12 * i + r1 % 12), Point(r.x + r.w, r.y + 12 * i + r2 % 12));
    }
    for (Door *door : vDoorList) {
        if (!door->ConnectsRooms(roomId, -1)) continue;
        door->SetLockdown(true);
        lockdowns.emplace_back(roomId, position, door->GetCenterPoint(), true);
    }
}

bool Ship::RoomLocked(int roomId) const
{
    // There is no separate lock flag: a room counts as locked as long as at least one of its
    // shards is left in the list.
    return std::any_of(lockdowns.begin(), lockdowns.end(),
                       [roomId](const LockdownShard &s) { return s.lockingRoom == roomId; });
}

void Ship::UpdateLockdowns()
{
    // A removed shard's successor waits for the next frame.
    for (size_t i = 0; i < lockdowns.size(); ++i) {
        lockdowns[i].Update();
        if (lockdowns[i].Done()) lockdowns.erase(lockdowns.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Writes no door count, only the doors in list order, so loading needs a ship already built with
// the same doors. LoadState reads the fields in this same order, and a change here needs one
// there.
void Ship::SaveState(int file) const
{
    for (const Door *door : vDoorList) door->SaveState(file);
    for (const Door *door : vOuterAirlocks) door->SaveState(file);
    FileHelper::writeFloat(file, cloakingTracker.current_time);
    FileHelper::writeInt(file, static_cast<int>(lockdowns.size()));
    for (const LockdownShard &s : lockdowns) s.SaveState(file);
}

void Ship::LoadState(int file)
{
    // Older saves hold less: below 3 a door is just two integers, below 5 the data ends after the
    // doors, and below 8 it ends after the cloak time. Reading on past those points would take
    // bytes that belong to whatever follows.
    const int version = Settings::GetLoadingSaveVersion();
    auto loadDoor = [&](Door *door) {
        if (version >= 3) {
            door->LoadState(file);
            return;
        }
        const int open = FileHelper::readInteger(file);
        const int fakeOpen = FileHelper::readInteger(file);
        if (open == 1) door->Open();
        if (fakeOpen == 1) door->FakeOpen();
        door->AccelerateAnimation();
    };
    for (Door *door : vDoorList) loadDoor(door);
    for (Door *door : vOuterAirlocks) loadDoor(door);
    if (version < 5) return;

    // The time read is held within the tracker's own length, so a value from the file cannot place
    // the fade before its start or beyond its end.
    cloakingTracker.current_time = std::clamp(FileHelper::readFloat(file), 0.0f, cloakingTracker.time);
    if (version < 8) return;

    const int count = FileHelper::readInteger(file);
    // One shard record is 12 fields of 4 bytes: a count the file cannot
    // hold is cut to what it can.
    constexpr int SHARD_BYTES = 48;
    const int room = std::max(0, FileHelper::fileLength(file) - FileHelper::getPosition(file));
    // With 100 bytes left and a count of 5, 100 / 48 leaves 2 shards. A negative count stays
    // negative and the loop below does not run.
    const int n = std::min(count, room / SHARD_BYTES);
    for (int i = 0; i < n && !FileHelper::fileDamaged(); ++i) lockdowns.emplace_back(file);
}

/*------------------------------- Per frame -------------------------------*/

void Ship::OnLoop(const std::vector<float> &oxygenLevels)
{
    cloakingTracker.Update();
    if (cloakingTracker.Done()) cloakingTracker.Stop(true);

    // Taken before the update, so the test after it is true only on the frame that crosses
    // JUMP_PROGRESS. The hull image is therefore swapped once and not on every later frame.
    const bool jumpedBefore = explosion.bJumpOut && explosion.Progress(-1.0f) > ExplosionAnimation::JUMP_PROGRESS;
    explosion.Update();
    // The ship leaves as its last piece; a hull without pieces leaves whole.
    if (!jumpedBefore && explosion.bJumpOut && explosion.Progress(-1.0f) > ExplosionAnimation::JUMP_PROGRESS &&
        !explosion.pieces.empty()) {
        const ImageDesc gib = explosion.GetFinalGib();
        // The piece's position is relative to the hull image, so the sum is taken before shipImage
        // is overwritten with the piece.
        const int x = gib.x + shipImage.x;
        const int y = gib.y + shipImage.y;
        shipImage = gib;
        shipImage.x = x;
        shipImage.y = y;
        // The old primitive still shows the whole hull and is freed before its pointer is
        // replaced, which would otherwise leak it.
        CSurface::GL_DestroyPrimitive(shipImagePrimitive);
        shipImagePrimitive = CSurface::GL_CreatePixelImagePrimitive(
            shipImage.tex, static_cast<float>(x), static_cast<float>(y), static_cast<float>(shipImage.w),
            static_cast<float>(shipImage.h), 0.0f, GL_Color(1.0f, 1.0f, 1.0f, 1.0f), false);
    }

    // ProjectileStrike subtracts without a bound, so the hull can lie below 0 until this line
    // brings it back into range.
    hullIntegrity.first = std::max(0, std::min(hullIntegrity.first, hullIntegrity.second));
    for (Animation &engine : engineAnim) engine.Update();
    for (Door *door : vDoorList) door->OnLoop();
    for (Door *door : vOuterAirlocks) door->OnLoop();
    for (size_t k = 0; k < vRoomList.size(); ++k) {
        vRoomList[k]->OnLoop();
        // Set after the room's own loop and used by the floor, low-oxygen and breach code. A room
        // without an entry in the list counts as having no air.
        vRoomList[k]->lastO2 = k < oxygenLevels.size() ? oxygenLevels[k] : 0.0f;
    }
    UpdateLockdowns();
    for (OuterHull *wall : vOuterWalls) wall->OnLoop();
}

void Ship::PauseLoop()
{
    for (Door *door : vDoorList) door->PauseLoop();
    // Airlocks keep running so a breach to space does not pause with the game.
    for (Door *door : vOuterAirlocks) door->OnLoop();
}

/*---------------------------------- Hull ---------------------------------*/

int Ship::DamageHull(int amount)
{
    // A positive amount damages and a negative one repairs, and the result is what really changed,
    // with the same sign. Damage 5 on a hull of 3 returns 3; -5 on 28 of 30 returns -2 and leaves
    // 30.
    int &current = hullIntegrity.first;
    const int maximum = hullIntegrity.second;
    const int applied = amount > 0 ? std::min(amount, current) : -std::min(-amount, maximum - current);
    current = std::max(0, std::min(current - applied, maximum));
    return applied;
}

namespace {

void PlayHullSound(const char *name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

}  // namespace

void Ship::ProjectileStrike(int roomId, float damage)
{
    // -1 means that the shot hit no room, so the hull is left alone.
    if (roomId == -1) return;
    hullIntegrity.first = ShipLayout::TruncateToInt(static_cast<float>(hullIntegrity.first) - damage);
}

/*-------------------------------- Breaches -------------------------------*/

void Ship::BreachRandomHull(int roomId)
{
    std::vector<OuterHull *> walls;
    for (OuterHull *wall : vOuterWalls)
        if (wall->GetRoomId() == roomId) walls.push_back(wall);
    if (walls.empty()) return;
    // The draw covers all squares of the room, breached ones too. With one of four already
    // breached, one call in four changes nothing, so the caller cannot count on a new breach.
    OuterHull *wall = walls[static_cast<size_t>(Globals::RNG.Get()) % walls.size()];
    if (wall->NeedsRepairing()) return;
    const bool inShip = roomId >= 0 && static_cast<size_t>(roomId) < vRoomList.size();
    if (inShip && wall->GetDamage() == 0.0f && vRoomList[static_cast<size_t>(roomId)]->lastO2 > 0.0f)
        PlayHullSound("airLoss");
    PlayHullSound("hullBreach");
    wall->SetDamage(100.0f);
}

// Breaches the square at a grid position. Unlike BreachRandomHull it does not stop at a damaged
// square but sets it back to 100, and it returns false only when no hull square lies there.
bool Ship::BreachSpecificHull(int column, int row)
{
    Repairable *wall = GetSpecificHull(column, row);
    if (!wall) return false;
    const Point corner = wall->GetLocation();
    const int roomId = GetSelectedRoomId(corner.x + 5, corner.y + 5, true);
    if (roomId >= 0 && static_cast<size_t>(roomId) < vRoomList.size() && wall->GetDamage() == 0.0f &&
        vRoomList[static_cast<size_t>(roomId)]->lastO2 > 0.0f)
        PlayHullSound("airLoss");
    PlayHullSound("hullBreach");
    wall->SetDamage(100.0f);
    return true;
}

// Matches the pixel corner exactly and finds damaged squares only. The ship keeps ownership of the
// result, which lasts until the squares are next rebuilt.
Repairable *Ship::GetHullBreach(Point location)
{
    for (OuterHull *wall : vOuterWalls)
        if (wall->NeedsRepairing() && wall->GetLocation() == location) return wall;
    return nullptr;
}

Repairable *Ship::GetSpecificHull(int column, int row)
{
    for (OuterHull *wall : vOuterWalls)
        if (ShipGraph::TranslateToGrid(wall->GetLocation()) == Point(column, row)) return wall;
    return nullptr;
}

std::vector<Repairable *> Ship::GetHullBreaches(bool onlyDamaged)
{
    // With onlyDamaged false, every hull square comes back, whole ones included.
    std::vector<Repairable *> out;
    for (OuterHull *wall : vOuterWalls)
        if (!onlyDamaged || wall->NeedsRepairing()) out.push_back(wall);
    return out;
}

int Ship::GetHullDamageCount() const
{
    return static_cast<int>(
        std::count_if(vOuterWalls.begin(), vOuterWalls.end(), [](OuterHull *w) { return w->NeedsRepairing(); }));
}

// Counts a room's two kinds of openings to space: first the airlocks that are open or being forced
// open, second the breached squares.
std::pair<int, int> Ship::ContainsHullBreach(int roomId)
{
    std::pair<int, int> found{0, 0};
    for (const Door *airlock : vOuterAirlocks)
        if (airlock->iRoom1 == roomId && (airlock->bOpen || airlock->forcedOpen.Running())) ++found.first;
    for (OuterHull *wall : vOuterWalls) {
        const Point p = wall->GetLocation();
        if (wall->NeedsRepairing() && GetSelectedRoomId(p.x + 17, p.y + 17, false) == roomId) ++found.second;
    }
    return found;
}

/*---------------------------------- Doors --------------------------------*/

void Ship::ManipulateAllDoors(bool open)
{
    constexpr int MAX_DOOR_SOUNDS = 8;
    // The doors' own sounds would play once per door: one batch stands in.
    SoundControl::Sounds.ignoreSounds = true;
    // Counts the doors whose state differs from the one asked for. It serves twice, to decide
    // about the airlocks and to set how many sounds are played.
    int changed = 0;
    auto apply = [&](Door *door) {
        // Compared before Open or Close is called, as the door's state can change there.
        if (door->bOpen != open) ++changed;
        if (open)
            door->Open();
        else
            door->Close();
    };
    for (Door *door : vDoorList)
        if (door->iHacked <= 0) apply(door);
    // A first open-all keeps the airlocks shut; they open only when no inner
    // door changed.  Airlocks ignore hacking.
    if (!open || changed == 0)
        for (Door *door : vOuterAirlocks) apply(door);
    // Sounds come back on before the batch below. Ten changed doors give 8 sounds, and none
    // changed gives silence.
    SoundControl::Sounds.ignoreSounds = false;
    for (int i = 0; i < std::min(changed, MAX_DOOR_SOUNDS); ++i) PlayHullSound("doorOpen");
}

// Opens or closes every door touching one room, airlocks included. Unlike ManipulateAllDoors it
// does not skip hacked doors and leaves the doors' own sounds on.
void Ship::ManipulateDoors(int roomId, bool open)
{
    for (std::vector<Door *> *list : {&vDoorList, &vOuterAirlocks}) {
        for (Door *door : *list) {
            if (!door->ConnectsRooms(roomId, -1)) continue;
            if (open)
                door->Open();
            else
                door->Close();
        }
    }
}

void Ship::SetBlastDoors(int level)
{
    for (Door *door : vDoorList) door->SetBlastDoor(level);
    for (Door *door : vOuterAirlocks) door->SetBlastDoor(level);
}

void Ship::SetIonedDoors(bool ioned)
{
    for (Door *door : vDoorList) door->bIoned = ioned;
    for (Door *door : vOuterAirlocks) door->bIoned = ioned;
}

void Ship::SetHackLevel(int roomId, int level)
{
    for (std::vector<Door *> *list : {&vDoorList, &vOuterAirlocks})
        for (Door *door : *list)
            if (roomId == -1 || door->ConnectsRooms(roomId, -1)) door->iHacked = level;
    // -1 stands for all doors of the ship and for no single room, so no room's hack level is
    // touched.
    if (roomId == -1) return;
    if (RoomIdValid(roomId, vRoomList.size(), "SetHackLevel")) vRoomList[static_cast<size_t>(roomId)]->iHackLevel = level;
}

void Ship::ResetDoorHealth()
{
    for (Door *door : vDoorList) door->ResetHealth();
}

// Doors can overlap once doorScale widens them, so the one whose centre is nearest to the point
// wins. On a tie the first one found stays, which puts inner doors before airlocks.
Door *Ship::GetSelectedDoor(int x, int y, float doorScale)
{
    Door *best = nullptr;
    int bestDistance = 0;
    const Point p(x, y);
    for (std::vector<Door *> *list : {&vDoorList, &vOuterAirlocks}) {
        for (Door *door : *list) {
            if (!door->ContainsPoint(x, y, doorScale)) continue;
            const int d = door->GetCenterPoint().Distance(p);
            if (!best || d < bestDistance) {
                best = door;
                bestDistance = d;
            }
        }
    }
    return best;
}

std::vector<Door *> Ship::GetRoomAirlocks(int roomId)
{
    std::vector<Door *> out;
    for (Door *door : vOuterAirlocks)
        if (door->iRoom1 == roomId) out.push_back(door);
    return out;
}

/*---------------------------------- Rooms --------------------------------*/

int Ship::GetAvailableRoom(int preferred, bool intruder) const
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const int count = static_cast<int>(vRoomList.size());
    // The range test comes first, so -1 and other unknown ids simply count as not free.
    auto free = [&](int id) { return id >= 0 && id < count && !vRoomList[static_cast<size_t>(id)]->Full(intruder); };
    // The search widens in steps: the preferred room, then the rooms connected to it, then the
    // nearest free room by centre distance.
    if (free(preferred)) return preferred;

    const std::vector<int> behind = graph->GetConnectedRooms(preferred, false);
    for (int id : behind)
        if (free(id)) return id;

    if (preferred == -1) {
        for (int id = 0; id < graph->RoomCount(); ++id)
            if (free(id)) return id;
        // One past the last id, so a caller must treat it as no room found; the per-room calls
        // refuse such an id.
        return graph->RoomCount();
    }

    const Pointf from = graph->GetRoomCenter(preferred);
    int best = -1;
    int bestDistance = 0;  // kept whole: a later room must beat the cut value
    for (int id = 0; id < graph->RoomCount(); ++id) {
        if (!free(id)) continue;
        const float d = from.Distance(graph->GetRoomCenter(id));
        // A first room at distance 70.7 is remembered as 70, so a later one at 70.5 does not
        // replace it but one at 69.9 does.
        if (best == -1 || d < static_cast<float>(bestDistance)) {
            best = id;
            bestDistance = ShipLayout::TruncateToInt(d);
        }
    }
    if (best != -1) return best;
    // With every room full the result is a full room, the last connected one or else the preferred
    // one, so the caller still has to look for a free slot.
    return behind.empty() ? preferred : behind.back();
}

Room *Ship::RoomAt(int roomId, const char *operation) const
{
    // Common entry for the room calls below: an unknown id is logged under the caller's name and
    // gives null, after which setters do nothing and getters return their default.
    if (!RoomIdValid(roomId, vRoomList.size(), operation)) return nullptr;
    return vRoomList[static_cast<size_t>(roomId)];
}

int Ship::GetAvailableRoomSlot(int roomId, bool intruder) const
{
    const Room *room = RoomAt(roomId, "GetAvailableRoomSlot");
    return room ? room->GetEmptySlot(intruder) : -1;
}

void Ship::FillRoomSlot(int slot, int roomId, bool intruder)
{
    if (Room *room = RoomAt(roomId, "FillRoomSlot")) room->FillSlot(slot, intruder);
}

void Ship::EmptyRoomSlot(int slot, int roomId, bool intruder)
{
    if (Room *room = RoomAt(roomId, "EmptyRoomSlot")) room->EmptySlot(slot, intruder);
}

void Ship::EmptySlots(int roomId)
{
    Room *room = RoomAt(roomId, "EmptySlots");
    if (!room) return;
    for (int slot = 0; slot < room->GetNumSlots(); ++slot) {
        // EmptySlot ignores slots that are already free, so both sides can be cleared without
        // looking first.
        room->EmptySlot(slot, true);
        room->EmptySlot(slot, false);
    }
}

bool Ship::IsSlotFilled(int slot, int roomId, bool intruder) const
{
    const Room *room = RoomAt(roomId, "IsSlotFilled");
    return room && room->SlotFilled(slot, intruder);
}

bool Ship::EmptyRoom(int roomId, bool intruder) const
{
    const Room *room = RoomAt(roomId, "EmptyRoom");
    return room && room->Empty(intruder);
}

bool Ship::FullRoom(int roomId, bool intruder) const
{
    // An unknown room counts as full and is not logged, so nobody is sent there; EmptyRoom answers
    // false for the same id, so the two are not opposites.
    if (roomId < 0 || roomId >= static_cast<int>(vRoomList.size())) return true;
    return vRoomList[static_cast<size_t>(roomId)]->Full(intruder);
}

void Ship::ClearPrimarySlot(int roomId)
{
    if (Room *room = RoomAt(roomId, "ClearPrimarySlot")) room->ClearPrimarySlot();
}

void Ship::SetPrimarySlot(int slot, int roomId)
{
    if (Room *room = RoomAt(roomId, "SetPrimarySlot")) room->SetPrimarySlot(slot);
}

void Ship::SetPrimaryDirection(int direction, int roomId)
{
    if (Room *room = RoomAt(roomId, "SetPrimaryDirection")) room->SetPrimaryDirection(direction);
}

bool Ship::IsPrimarySlotFilled(int roomId) const
{
    const Room *room = RoomAt(roomId, "IsPrimarySlotFilled");
    // An unknown room gives false, while a known room without a console slot gives true, as Room
    // decides that case itself.
    return room && room->IsPrimarySlotFilled();
}

int Ship::GetPrimarySlot(int roomId) const
{
    const Room *room = RoomAt(roomId, "GetPrimarySlot");
    return room ? room->GetPrimarySlot() : -1;
}

int Ship::GetPrimaryDirection(int roomId) const
{
    const Room *room = RoomAt(roomId, "GetPrimaryDirection");
    return room ? room->GetPrimaryDirection() : 4;
}

void Ship::SetSelectedRoom(int roomId)
{
    // Visits every room, so selecting one deselects the rest, and an id such as -1 clears them
    // all. HighlightRoom adds a room and leaves the others as they are.
    for (size_t k = 0; k < vRoomList.size(); ++k)
        vRoomList[k]->SetSelected(static_cast<int>(k) == roomId ? Selectable::STATE_SELECTED
                                                                 : Selectable::STATE_NOT_SELECTED);
}

void Ship::HighlightRoom(int roomId)
{
    if (roomId < 0 || roomId >= static_cast<int>(vRoomList.size())) return;
    vRoomList[static_cast<size_t>(roomId)]->SetSelected(Selectable::STATE_SELECTED);
}

void Ship::TapRoom(int roomId)
{
    if (roomId < 0 || roomId >= static_cast<int>(vRoomList.size())) return;
    vRoomList[static_cast<size_t>(roomId)]->TapRoom();
}

void Ship::RoomHacked(int roomId, float hackTime)
{
    if (Room *room = RoomAt(roomId, "RoomHacked")) room->SetHacked(hackTime);
}

void Ship::TriggerSparks(int roomId)
{
    if (Room *room = RoomAt(roomId, "TriggerSparks")) room->TriggerSparks(true);
}

void Ship::SetFireCount(int roomId, int count)
{
    if (Room *room = RoomAt(roomId, "SetFireCount")) room->SetFireCount(count);
}

void Ship::SetRoomBlackout(int roomId, bool blackout)
{
    if (Room *room = RoomAt(roomId, "SetRoomBlackout")) room->SetBlackout(blackout);
}

bool Ship::GetRoomBlackout(int roomId) const
{
    // An id past the end is answered without a log line; a negative one goes on to RoomAt and is
    // logged there.
    if (roomId >= static_cast<int>(vRoomList.size())) return false;
    const Room *room = RoomAt(roomId, "GetRoomBlackout");
    return room && room->bBlackedOut;
}

void Ship::SetRoomWarning(int roomId, bool warning)
{
    if (Room *room = RoomAt(roomId, "SetRoomWarning")) room->bWarningLight = warning;
}

/*------------------------------- Life cycle ------------------------------*/

void Ship::SetCloaked(bool cloaked)
{
    bCloaked = cloaked;
    // From the current time either way, so a reversal mid-fade continues.
    if (cloaked)
        cloakingTracker.Start(cloakingTracker.current_time);
    else
        cloakingTracker.StartReverse(cloakingTracker.current_time);
}

void Ship::SetDestroyed(bool animation, bool bossAnimation)
{
    // Only the first call counts: a later one would start the explosion over and could change its
    // kind halfway through.
    if (bDestroyed) return;
    bDestroyed = true;
    // The kind of explosion is set before it starts.
    explosion.SetJumpOut(bossAnimation);
    if (animation) explosion.Start(0.0f);
}

bool Ship::DestroyedDone() const
{
    return bDestroyed && explosion.Done();
}

// Puts the ship back into its starting state without rebuilding it: rooms, doors and hull squares
// stay the same objects, so pointers to them remain valid.
void Ship::Restart()
{
    for (OuterHull *wall : vOuterWalls) wall->Repair();
    for (Door *door : vOuterAirlocks) door->Close();
    for (Door *door : vDoorList) {
        door->Close();
        door->FakeClose();
    }
    for (Room *room : vRoomList) room->Restart();
    hullIntegrity.first = hullIntegrity.second;
    explosion.Restart();
    lockdowns.clear();
    bDestroyed = false;
    cloakingTracker.Stop(false);
}

namespace {

Point LastPoint(const Path &path)
{
    // The point reached so far: the centre of the last door passed, or the start if no door has
    // been passed yet.
    return path.doors.empty() ? path.start : path.doors.back()->GetCenterPoint();
}

}  // namespace

// Finds the shortest way from a room to path.finish by trying every door of the room and recursing
// behind it. The path so far is passed by value, so each branch extends its own copy. Distance -1
// and no doors mean that no way was found. Each branch is followed to its end, so the work grows
// quickly with the number of doors.
Path Ship::DFS(int startRoom, Path path) const
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const int goal = graph->GetSelectedRoom(path.finish.x, path.finish.y, false);
    Path result;
    result.start = Point(-1, -1);
    result.finish = Point(-1, -1);
    result.distance = -1.0f;
    for (Door *door : graph->GetDoors(startRoom)) {
        Path copy = path;
        // A door is used once per path, which ends the recursion even where rooms form a ring.
        if (std::any_of(copy.doors.begin(), copy.doors.end(),
                        [door](const Door *d) { return d->iDoorId == door->iDoorId; }))
            continue;
        // The leg is measured before the door is added; afterwards LastPoint would be this door
        // itself and the leg would be 0.
        copy.distance += static_cast<float>(door->GetCenterPoint().Distance(LastPoint(copy)));
        copy.doors.push_back(door);
        const int next = door->ConnectingRoom(startRoom);
        // Only the last room adds the leg to the finish. With 20 to the first door, 35 to the
        // second and 10 to the finish, the path measures 65.
        if (next == goal)
            copy.distance += static_cast<float>(LastPoint(copy).Distance(copy.finish));
        else
            copy = DFS(next, copy);
        // A dead end comes back without doors and is passed over. The first way found replaces the
        // -1, and after that only a shorter one does, so equal ways keep the earlier door.
        if (!copy.doors.empty() && (result.distance == -1.0f || result.distance > copy.distance)) result = copy;
    }
    return result;
}
