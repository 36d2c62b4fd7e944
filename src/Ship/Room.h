#pragma once

#include "Ship/Selectable.h"
#include "Ship/ShipObject.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <utility>
#include <vector>

struct GL_Primitive;

// One rectangular room on the 35-pixel grid: its crew and intruder slot maps,
// its console slot and the visible state the ship sets on it each frame.
// Slots are numbered row by row from the top-left square.
class Room : public Selectable, public ShipObject {
public:
    static constexpr float lightTime = 1.0f;

    // x, y, w, h in grid squares.
    Room(int shipId, int x, int y, int w, int h, int roomId);
    ~Room() override;
    Room(const Room &) = delete;
    Room &operator=(const Room &) = delete;

    void OnCleanup() {}
    void Restart();

    int GetEmptySlots(bool intruder) const;
    bool Full(bool intruder) const;
    bool Empty(bool intruder) const;
    int GetEmptySlot(bool intruder) const;
    // Slot operations refuse (and log) an index outside the room.
    void FillSlot(int slot, bool intruder);
    void EmptySlot(int slot, bool intruder);
    bool SlotFilled(int slot, bool intruder) const;
    int GetNumSlots() const { return static_cast<int>(slots[0].size()); }
    int GetPrimarySlot() const { return primarySlot; }
    void SetPrimarySlot(int slot);
    void ClearPrimarySlot();
    bool IsPrimarySlotFilled() const;
    int GetPrimaryDirection() const { return primaryDirection; }
    void SetPrimaryDirection(int direction) { primaryDirection = direction; }

    Globals::Rect GetRect() const { return rect; }
    bool ContainsPoint(int x, int y, bool includeWalls) const;
    Point GetIntoRoom(Point p) const;
    std::vector<std::pair<Pointf, Pointf>> GetGridLines() const;

    void SetBlackout(bool on) { bBlackedOut = on; }
    void SetStunning(bool on) { bStunning = on; }
    void SetHacked(float seconds) { fHacked = seconds; }
    void SetFireCount(int count) { iFireCount = count; }
    void TapRoom() { roomTapped.Start(true); }
    // Three spark bursts; a first call arms three more rounds 0.2 s apart.
    void TriggerSparks(bool first);

    void OnLoop();
    void OnRenderFloor(float alpha, bool unused);
    void OnRenderO2Low(float alpha);
    void OnRenderBlackout(float alpha);
    void OnRenderWalls(float alpha);
    void OnRenderHighlight();
    void OnRenderSystem(int glowLevel);
    void OnRenderSparks();
    void OnRenderFire();

    Globals::Rect rect;
    int iRoomId;
    bool bBlackedOut = false;
    std::vector<int> filledSlots{0, 0};
    std::vector<std::vector<bool>> slots;
    bool bWarningLight = false;
    AnimationTracker lightTracker;
    int iFireCount = 0;
    std::vector<Animation> fires;
    int primarySlot = -1;
    int primaryDirection = 4;
    float lastO2 = 100.0f;
    GL_Primitive *floorPrimitive = nullptr;
    GL_Primitive *blackoutPrimitive = nullptr;
    GL_Primitive *highlightPrimitive = nullptr;
    GL_Primitive *highlightPrimitive2 = nullptr;
    GL_Primitive *o2LowPrimitive = nullptr;
    GL_Primitive *computerPrimitive = nullptr;
    GL_Primitive *computerGlowPrimitive = nullptr;
    GL_Primitive *computerGlowYellowPrimitive = nullptr;
    GL_Primitive *lightPrimitive = nullptr;
    GL_Primitive *lightGlowPrimitive = nullptr;
    Animation stunSparks;
    Animation consoleSparks;
    bool bStunning = false;
    float fHacked = 0.0f;
    int currentSparkRotation = 0;
    std::vector<Animation> sparks;
    float sparkTimer = 0.0f;
    int sparkCount = 0;
    int iHackLevel = 0;
    Animation roomTapped;

private:
    bool SlotInRange(int slot, const char *operation) const;
};
