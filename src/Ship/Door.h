#pragma once

#include "Ship/CrewTarget.h"
#include "Ship/Selectable.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"

// A door between two rooms, or between a room and space (-1).  Its blast
// level follows the doors system's power; it can be locked down, hacked and
// broken open by boarders.
class Door : public CrewTarget, public Selectable {
public:
    static constexpr int DOOR_HEALTH_1[3] = {12, 8, 6};
    static constexpr int DOOR_HEALTH_2[3] = {16, 12, 10};
    static constexpr int DOOR_HEALTH_3[3] = {20, 18, 15};
    static constexpr int PLAIN_HEALTH = 4;
    static constexpr int LOCKDOWN_HEALTH = 50;

    // x, y: the grid corner where the door's wall segment starts.
    Door(int room1, int room2, int x, int y, bool vertical, int doorId, int shipId);
    ~Door() override;
    Door(const Door &) = delete;
    Door &operator=(const Door &) = delete;

    // CrewTarget.
    Point GetPosition() override { return Point(x, y + 8); }
    float PositionShift() override { return 0.0f; }
    bool InsideRoom(int roomId) override { return roomId == iRoom1 || roomId == iRoom2; }
    bool ApplyDamage(float amount) override;
    bool ValidTarget(int shipId) override;
    bool MultiShots() override { return true; }
    bool IsCrew() override { return false; }

    void Open();
    void Close();
    void Manipulate();
    void FakeOpen();
    void FakeClose();
    // Starts both animations toward the state the flags ask for.
    void StartAnimIfNecessary();
    // Puts both animations at the end of the state the flags ask for.
    void AccelerateAnimation();

    bool ConnectsRooms(int a, int b) const;
    int ConnectingRoom(int roomId) const;
    Point GetCenterPoint() const { return Point(x, y); }
    Point GetCornerPoint() const { return bVertical ? Point(x, y - 17) : Point(x - 17, y); }
    Point GetAnimPosition() const { return Point(x - 17, y - 17); }
    Point GetEntryWay(int roomId) const;
    bool InEntryWay(Point p) const;
    bool ContainsPoint(int px, int py, float scale) const;
    bool IsSealed(int shipId) const;
    bool IsAnimating() const;
    static int GetBaseHealth(int levelIndex);
    GL_Color GetColor() const;
    // The sheet cell the small animation shows, top-left origin.
    void GetFrameInfo(Point &origin, Point &size) const;
    bool IsBrokenOpen() const { return forcedOpen.Running(); }
    bool IsLockedDown() const { return lockedDown.Running(); }

    void SetBlastDoor(int level);
    void SetLockdown(bool on);
    void ResetHealth() { health = baseHealth; }
    void TurnIntoAirlock(int roomId);
    void OnLoop();
    void PauseLoop() { UpdateAnimations(); }
    void UpdateAnimations();

    void OnRender(float alpha, bool unused, bool largeSprites);
    void OnRenderHighlight(float red, float green, float blue);

    void SaveState(int file) const;
    void LoadState(int file);

    int iRoom1;
    int iRoom2;
    bool bOpen = false;
    int iBlast = 0;
    bool bFakeOpen = false;
    int width;
    int height;
    GL_Primitive *outlinePrimitive = nullptr;
    GL_Primitive *highlightPrimitive = nullptr;
    Animation doorAnim;
    Animation doorAnimLarge;
    int iDoorId;
    int baseHealth = PLAIN_HEALTH;
    int health = PLAIN_HEALTH;
    AnimationTracker forcedOpen{7.0f, false};
    AnimationTracker gotHit{0.5f, false};
    int doorLevel = 0;
    bool bIoned = false;
    float fakeOpenTimer = 1000.0f;
    AnimationTracker lockedDown{12.0f, false};
    float lastbase = 4.0f;
    int iHacked = 0;
    int x;
    int y;
    bool bVertical;

private:
    // The base health and blast level of a power level; false for a level
    // outside 0-4.
    static bool LevelHealth(int level, int &blast, int &base);
    void Rescale(int oldBase, int newLevel);
    // The sheet row (counted up from the bottom) of the door's state.
    int SheetRow() const;
};
