#pragma once

#include "Gameplay/HandAnimation.h"
#include "UserInterface/DroneControl.h"
#include "UserInterface/GenericButton.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <string>
#include <utility>
#include <vector>

class CommandGui;
class CompleteShip;
class CrewMember;
class ShipManager;
class SpaceDrone;
class SpaceManager;
class SystemBox;
class WindowFrame;

// The combat view of the in-game interface: the enemy window on the right of
// the screen with the targeted ship, the weapon and drone bars, and the
// aiming, teleport, mind-control and hacking clicks on either ship.
//
// Aim points are in the coordinates of the ship aimed at: a screen point
// minus `position` minus `targetPosition` for the target, room centres of the
// player's ship for the player's ship.
class CombatControl {
public:
    static constexpr GL_Color COLOR_RED_WARNING{253.0f, 84.0f, 70.0f, 1.0f};
    static constexpr GL_Color COLOR_PURPLE_HACKING{207.0f, 70.0f, 253.0f, 1.0f};
    static constexpr GL_Color COLOR_BLUE_SHIELD{27.0f, 132.0f, 255.0f, 1.0f};
    static constexpr GL_Color COLOR_GREEN{100.0f, 255.0f, 100.0f, 1.0f};
    static constexpr GL_Color COLOR_WHITE{255.0f, 255.0f, 255.0f, 1.0f};

    static const int SHIELD_CIRCLE_SIZE = 17;

    CombatControl();
    ~CombatControl();
    CombatControl(const CombatControl &) = delete;
    CombatControl &operator=(const CombatControl &) = delete;

    // Set-up and teardown.
    void OnInit(Point pos);
    void LinkShip(ShipManager *ship);
    void LinkGui(CommandGui *owner);
    // Makes the ship the target; with a target already set only the boss
    // layout is dropped.
    void AddEnemyShip(CompleteShip *ship);
    void Clear();
    void Restart();
    void ClearSysBoxes();
    void OnLanguageChange();

    // Frame and input, in game-screen pixels.
    void OnLoop();
    // Whether something armed used the move.
    bool MouseMove(int x, int y);
    void MouseClick(int x, int y, bool shift);
    void MouseUp(int x, int y);
    // Whether anything was armed before the click; disarms everything.
    bool MouseRClick(int x, int y);
    void KeyDown(int key);
    // The waiting (room, mode) order, handed out once; (-1, 0) when none is
    // waiting or the target is cloaked.
    std::pair<int, int> GetTeleportationCommand();
    // The autofire block of the run save.
    void SaveState(int fd);
    // False, with the file marked damaged, when the block runs past the file.
    bool LoadState(int fd);

    // Touch input.
    bool OnTouchWeaponBoxes(TouchAction action, int id, int x, int y, int initialX, int initialY);
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);

    // Queries.
    ShipManager *GetCurrentTarget();
    bool CurrentTargetIsBoss();
    bool IsInCombat();
    bool WeaponsArmed();
    int TeleporterArmed();
    int MindControlArmed();
    bool HackingArmed();
    bool ValidAim();
    bool ValidPoint(Pointf p);
    bool CanTargetSelf();
    CrewMember *GetSelectedCrew(int x, int y);
    std::vector<CrewMember *> GetSelectedCrew(int x, int y, int firstX, int firstY);
    std::string GetCrewTooltip(int x, int y);
    void ClearCrewSelection();
    int SelectRoom(int x, int y);
    void ClearSelectedRoom();
    Point GetEnemyPosition();
    Point GetTargetBoxPosition();
    Point GetPositionOffset();
    Point GetTargetOffset();
    bool IsPointInTargetBox(int x, int y);
    // The point at the armed beam's length from start toward (mx, my).
    Pointf CalculateSecondary(Pointf start, float mx, float my);

    // Arming.
    void ArmTeleporter(int mode);
    void DisarmTeleporter();
    void ArmMindControl(int value);
    void DisarmMindControl();
    void DisarmHacking();
    void DisarmWeapons();
    void DisarmAll();

    // Targeting steps.
    bool UpdateTarget();
    void UpdateAiming();
    void SelectTarget();
    void SetMouseCursor();

    // The enemy window.
    void OnRenderCombat();
    void RenderTarget();
    void DrawHostileBox(GL_Color color, int stencilBit);
    void RenderShipStatus(Pointf origin, GL_Color color);
    void OnRenderSelfAiming();
    void OnRenderInterface(bool front);
    void UpdateSysBoxes();
    void UpdateWeaponDronePositions();
    Point GetHostileBoxSize();
    WindowFrame *UpdateHostileBoxFrame(WindowFrame *&frame, Point location, Point size);
    void DrawHostileBoxFrame();

    CommandGui *gui = nullptr;
    ShipManager *shipManager = nullptr;
    Point playerShipPosition{0, 0};
    SpaceManager *space = nullptr;
    WeaponControl weapControl;
    DroneControl droneControl;
    std::vector<SystemBox *> sysBoxes;
    std::vector<CompleteShip *> enemyShips;
    CompleteShip *currentTarget = nullptr;
    SpaceDrone *currentDrone = nullptr;
    Point position{0, 0};
    int selectedRoom = -1;
    int selectedSelfRoom = -1;
    Point targetPosition{0, 0};
    Point boxPosition{0, 0};
    WindowFrame *hostileBoxFrame = nullptr;
    CachedImage healthMask;
    CachedImage shieldCircleCharged[5];
    CachedImage shieldCircleUncharged[5];
    CachedImage shieldCircleHacked[5];
    CachedImage shieldCircleHackedCharged[5];
    CachedImage shieldChargeBox;
    CachedImage superShieldBox5;
    CachedImage superShieldBox12;
    bool open = true;
    float shipIconSize = 0.0f;
    Pointf potentialAiming{-1.0f, -1.0f};
    std::vector<Pointf> aimingPoints;
    Pointf lastMouse{-1.0f, -1.0f};
    bool mouseDown = false;
    bool isAimingTouch = false;
    bool movingBeam = false;
    Point beamMoveLast{0, 0};
    bool invalidBeamTouch = false;
    Point screenReposition{0, 0};
    std::pair<int, int> teleportCommand{-1, -1};
    int iTeleportArmed = 0;
    CachedImage teleportTarget_send;
    CachedImage teleportTarget_return;
    CachedImage hackTarget;
    CachedImage mindTarget;
    AnimationTracker zarvel_timer;
    WarningMessage zarvelWarning;
    AnimationTracker hacking_timer;
    std::vector<std::string> hackingMessages;
    bool boss_visual = false;
    bool bTeachingBeam = false;
    WindowFrame *tipBox = nullptr;
    HandAnimation hand;

private:
    // The target's room highlight (-1 clears it); nothing without a target.
    void HighlightTargetRoom(int room);
    // The target's ShipManager, null without a target.
    ShipManager *Target() const;
    // A screen point in the target's coordinates.
    Point ToTarget(int x, int y) const;
    // The last mouse point in the target's coordinates, truncated.
    Point MouseInTarget() const;
    // Cloaked with no crew of the player's aboard to see through it.
    bool HiddenFromPlayer(ShipManager *target) const;
    // The player's ship sees crew in blacked-out rooms.
    bool SeesThroughBlackout() const;
    // The armed weapon's blueprint type, -1 with none armed.
    int ArmedKind() const;
    // The text as the mouse tooltip, shown at once.
    void ShowInstantTooltip(const std::string &textId);
};
