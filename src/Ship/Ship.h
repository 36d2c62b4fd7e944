#pragma once

#include "Gameplay/WeaponMount.h"
#include "Ship/LockdownShard.h"
#include "Ship/ShipObject.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <string>
#include <utility>
#include <vector>

class Room;
class Door;
class OuterHull;
class ShipBlueprint;

// The body of one ship as its layout files describe it: rooms, inner doors,
// airlocks, one breachable hull square per room square, hull points, weapon
// mounts and the crystal lockdown shards.
class Ship : public ShipObject {
public:
    explicit Ship(int shipId);
    ~Ship() override;
    Ship(const Ship &) = delete;
    Ship &operator=(const Ship &) = delete;

    // Builds the ship from the blueprint's layout files; false when the text
    // file is missing or the XML file is wrong.
    bool OnInit(const ShipBlueprint *blueprint);
    // Reads "data/<name>.txt"; false only when it cannot be read.
    bool Import(const std::string &layoutName);
    void OnCleanup();
    void FindOuterWalls();

    Globals::Ellipse GetBaseEllipse() const;
    WeaponMount GetWeaponMount(int index) const;
    std::vector<const Room *> GetRoomListConst() const;
    // Room forwarders answer neutral values, with a log line, for an id
    // outside the room list.
    Pointf GetRoomCenter(int roomId) const;
    Globals::Rect GetRoomRect(int roomId) const;
    int GetSelectedRoomId(int x, int y, bool includeWalls) const;
    int GetSelectedRoomId(Point p, bool includeWalls) const { return GetSelectedRoomId(p.x, p.y, includeWalls); }
    // The hull image's top-left corner in ship pixels.
    Point GetShipCorner() const;
    // -1 for a square outside every room or enclosed by rooms, else the first
    // open side: right 0, left 1, below 2, above 3.
    int IsOuterWall(int column, int row) const;
    // Puts the room's console on a random square side that is not joined to
    // another square.
    void ChoosePrimarySlot(int roomId);
    // Later rooms keep their ids; doors into the removed room become airlocks.
    void RemoveRoom(int roomId);
    std::vector<const Door *> GetDoorListConst() const;
    // The hull points are kept within 0 and the maximum.
    void SetHullIntegrity(int hull);

    void LockdownRoom(int roomId, Pointf position);
    bool RoomLocked(int roomId) const;
    // Advances the shards and drops the melted ones.
    void UpdateLockdowns();

    void SaveState(int file) const;
    void LoadState(int file);

    // The wall lines of one room with 19-pixel gaps where doors sit, top and
    // bottom per column, then left and right per row.
    static std::vector<std::pair<Pointf, Pointf>> WallLines(const Globals::Rect &room,
                                                            const std::vector<const Door *> &doors);

    std::vector<Room *> vRoomList;
    std::vector<Door *> vDoorList;
    std::vector<OuterHull *> vOuterWalls;
    std::vector<Door *> vOuterAirlocks;
    std::pair<int, int> hullIntegrity{1, 1};
    std::vector<WeaponMount> weaponMounts;
    std::string floorImageName;
    std::string shipImageName;
    std::string cloakImageName;
    Globals::Rect shipImage{0, 0, 0, 0};
    Point floorOffset{0, 0};
    Point cloakOffset{0, 0};
    Point glowOffset{0, 0};
    int vertical_shift = 0;
    int horizontal_shift = 0;
    std::string shipName;
    bool bDestroyed = false;
    Globals::Ellipse baseEllipse{Point(-1, -1), 0.0f, 0.0f};
    AnimationTracker cloakingTracker{0.5f, false};
    bool bCloaked = false;
    bool bExperiment = false;
    bool bShowEngines = false;
    std::vector<std::vector<std::pair<Pointf, Pointf>>> wallLines;
    std::vector<LockdownShard> lockdowns;
};
