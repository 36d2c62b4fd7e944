#pragma once

#include "Gameplay/WeaponMount.h"
#include "Ship/ExplosionAnimation.h"
#include "Ship/LockdownShard.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/ResourceControl.h"

#include <string>
#include <utility>
#include <vector>

class Room;
class Door;
class OuterHull;
class Repairable;
class ShipBlueprint;
struct GL_Primitive;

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

    /*------------------------------ Per frame -----------------------------*/

    // One oxygen level per room, or none (every room then reads 0).
    void OnLoop(const std::vector<float> &oxygenLevels);
    // While the game is paused: doors finish their animations, airlocks run.
    void PauseLoop();

    /*-------------------------------- Hull --------------------------------*/

    // Positive damages, zero or negative heals; answers the signed amount
    // applied.
    int DamageHull(int amount);
    // Not limited until the next OnLoop.
    void ProjectileStrike(int roomId, float damage);

    /*------------------------------ Breaches ------------------------------*/

    void BreachRandomHull(int roomId);
    // False when no hull square lies at that grid square.
    bool BreachSpecificHull(int column, int row);
    Repairable *GetHullBreach(Point location);
    Repairable *GetSpecificHull(int column, int row);
    std::vector<Repairable *> GetHullBreaches(bool onlyDamaged);
    int GetHullDamageCount() const;
    // First: the room's airlocks open or forced open; second: its breaches.
    std::pair<int, int> ContainsHullBreach(int roomId);

    /*-------------------------------- Doors -------------------------------*/

    // The open-all and close-all commands: a first open-all opens the inner
    // doors, a second the airlocks.
    void ManipulateAllDoors(bool open);
    void ManipulateDoors(int roomId, bool open);
    void SetBlastDoors(int level);
    void SetIonedDoors(bool ioned);
    // Room -1 sets every door and no room.
    void SetHackLevel(int roomId, int level);
    void ResetDoorHealth();
    Door *GetSelectedDoor(int x, int y, float doorScale);
    std::vector<Door *> GetRoomAirlocks(int roomId);

    /*-------------------------------- Rooms -------------------------------*/

    // A room with a free slot: the preferred one, one behind its doors, or
    // the nearest.
    int GetAvailableRoom(int preferred, bool intruder) const;
    int GetAvailableRoomSlot(int roomId, bool intruder) const;
    void FillRoomSlot(int slot, int roomId, bool intruder);
    void EmptyRoomSlot(int slot, int roomId, bool intruder);
    void EmptySlots(int roomId);
    bool IsSlotFilled(int slot, int roomId, bool intruder) const;
    bool EmptyRoom(int roomId, bool intruder) const;
    // True for an id outside the ship.
    bool FullRoom(int roomId, bool intruder) const;
    void ClearPrimarySlot(int roomId);
    void SetPrimarySlot(int slot, int roomId);
    void SetPrimaryDirection(int direction, int roomId);
    bool IsPrimarySlotFilled(int roomId) const;
    int GetPrimarySlot(int roomId) const;
    int GetPrimaryDirection(int roomId) const;
    // -1 clears the selection.
    void SetSelectedRoom(int roomId);
    void HighlightRoom(int roomId);
    void TapRoom(int roomId);
    void RoomHacked(int roomId, float hackTime);
    void TriggerSparks(int roomId);
    void SetFireCount(int roomId, int count);
    void SetRoomBlackout(int roomId, bool blackout);
    bool GetRoomBlackout(int roomId) const;
    void SetRoomWarning(int roomId, bool warning);

    /*------------------------------ Life cycle ----------------------------*/

    // A reversal in the middle of a fade continues from where it stands.
    void SetCloaked(bool cloaked);
    // Once per life; a boss animation is the jump-out.
    void SetDestroyed(bool animation, bool bossAnimation);
    bool DestroyedDone() const;
    void Restart();
    // An exhaustive route search through doors toward the room of the
    // path's finish point.
    Path DFS(int startRoom, Path path) const;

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
    ImageDesc shipImage;
    GL_Primitive *shipImagePrimitive = nullptr;
    Point floorOffset{0, 0};
    Point cloakOffset{0, 0};
    Point glowOffset{0, 0};
    int vertical_shift = 0;
    int horizontal_shift = 0;
    std::string shipName;
    ExplosionAnimation explosion;
    bool bDestroyed = false;
    Globals::Ellipse baseEllipse{Point(-1, -1), 0.0f, 0.0f};
    Animation engineAnim[2];
    AnimationTracker cloakingTracker{0.5f, false};
    bool bCloaked = false;
    bool bExperiment = false;
    bool bShowEngines = false;
    std::vector<std::vector<std::pair<Pointf, Pointf>>> wallLines;
    std::vector<LockdownShard> lockdowns;

    /*------------------------------- Drawing ------------------------------*/

    enum DoorStateCode { DOOR_CLOSED = 0, DOOR_OPEN = 1, DOOR_OPEN_FORCED = 2, DOOR_HIT = 3, DOOR_ANIMATING = 4 };
    // What the door batch last drew of one door; inner doors first, then
    // airlocks.
    struct DoorState {
        int state = DOOR_CLOSED;
        bool hacked = false;
        int level = 0;
    };

    // Complete: 1 visible down to 0 cloaked; otherwise 1 down to 0.5, the
    // strength of a cloaked ship's interior.
    float GetCloakAlpha(bool complete) const;
    void OnRenderBase(bool enginesWorking);
    void OnRenderFloor(bool forceView);
    void OnRenderFloorEffects(bool forceView);
    void OnRenderSystem(int roomId, int computerLevel);
    // Breaches in blacked-out rooms stay hidden, with no force view.
    void OnRenderBreaches();
    void OnRenderFire(bool forceView);
    void OnRenderBlackout();
    void OnRenderHighlight();
    void OnRenderWalls(bool forceView, bool doorControlMode);
    void OnRenderSparks();
    // The hull fades while a glare crosses it, left to right on the
    // player's ship and bottom to top on the enemy's; progress 0 to 1.
    void OnRenderJump(float progress);
    void OnRenderExplosion();
    void OnRenderSimple(float alpha);
    void HideInterior();
    bool UpdateDoorState(int index, Door *door);
    // Every door draws itself, so the batch is rebuilt empty; only a mode
    // change or a missing batch rebuilds it.
    void UpdateDoorsPrimitive(bool doorControlMode);
    void AddDoorVertices(const Door *door, std::vector<GL_ColorTexVertex> &vertices) const;
    void SetWeaponAnimations(const std::vector<WeaponAnimation *> &animations);
    void LoadImages();
    void ClearImages();
    void LoadCloakImage();
    // The sheets are loaded by the first build and kept for the program.
    static void LoadDoorSheets();
    // The flames, images, grid and wall drawables and the glare of a ship
    // whose rooms, doors and graph are built.
    void InitDrawing();
    void DestroyPrimitives();

    // Textures; their places are floorOffset and cloakOffset.
    ImageDesc shipFloor;
    ImageDesc shipImageCloak;
    GL_Primitive *floorPrimitive = nullptr;
    GL_Primitive *cloakPrimitive = nullptr;
    GL_Primitive *gridPrimitive = nullptr;
    GL_Primitive *wallsPrimitive = nullptr;
    GL_Primitive *doorsPrimitive = nullptr;
    std::vector<DoorState> doorState;
    bool lastDoorControlMode = false;
    GL_Texture *thrustersImage = nullptr;
    GL_Texture *jumpGlare = nullptr;
    static GL_Texture *doorSheet;
    static GL_Texture *doorSheetLarge;

private:
    // The room of that id, or null with a log line naming the operation.
    Room *RoomAt(int roomId, const char *operation) const;
};
