#pragma once

// The members of the system-box family with something of their own beside
// the power bars: a timed gauge, action buttons, the artillery charge, the
// clone queue, and the hangar's display-only box.  The power-column boxes keep
// the power behaviour of SystemBox: after their own handling, clicks and keys
// fall through to it (the doors' box alone has no power controls).  Button
// coordinates are relative to each box's buttonOffset.

#include "UserInterface/Button.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/TextButton.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <string>
#include <vector>

class ArtillerySystem;
class BatterySystem;
class CloakingSystem;
class CloneSystem;
class DroneControl;
class HackingSystem;
class MindSystem;
class ShipManager;
class ShipSystem;
class TeleportSystem;
class TouchTooltip;
class WeaponControl;
struct GL_Primitive;
struct GL_Texture;

// A system box with a small framed gauge beside the bars: a frame whose
// height follows a level from 1 to 4 and a lit bar in 4-pixel steps.  The
// derived boxes answer the level, the lit share and the tint; a negative
// level shows no gauge, a share of 0 or less the empty frame.
class CooldownSystemBox : public SystemBox {
public:
    static constexpr int COOLDOWN_LEVELS = 4;
    static constexpr int CHUNK_SIZE = 4;
    // The image row at which a full bar's lit part ends, counted from the top.
    static constexpr int BAR_BOTTOM_ROW = 66;

    CooldownSystemBox(Point location, ShipSystem *system, bool roundDown);
    ~CooldownSystemBox() override;

    int GetCooldownBarHeight() override;
    void OnRender(bool ignoreStatus) override;
    virtual int GetCooldownLevel() { return 1; }
    virtual float GetCooldownFraction() { return 0.0f; }
    // Components on the 0-255 scale; only red, green and blue are used.
    virtual GL_Color GetCooldownColor();

    void DrawCooldownBoxStencil(int stencilBit);

    // The frame drawn for a level: 1 for 0, at most 4.
    static int FrameIndex(int level);
    // Lit steps of the bar of frame idx for a share, rounded as the box is.
    static int LitSteps(int idx, float fraction, bool roundDown);
    // The image row where the lit part begins.
    static int LitTop(int steps) { return BAR_BOTTOM_ROW - CHUNK_SIZE * steps; }

    // Frames for levels 1 to 4 (owned); entry 0 stays null.
    GL_Primitive *box[5] = {};
    // Lit-bar images for levels 1 to 4 (the resource cache's); entry 0 null.
    GL_Texture *bar[5] = {};
    Point boxPosition;
    bool roundDown;
    // The lit bar for (lastBarHeight, lastBarTop), owned.
    GL_Primitive *barPrimitive = nullptr;
    int lastBarHeight = -1;
    int lastBarTop = -1;
};

// The teleporter's box: a send and a return button that arm the teleporter
// for the combat view's next room click.
class TeleportBox : public SystemBox {
public:
    TeleportBox(Point location, TeleportSystem *system);

    bool HasButton() override { return true; }
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;

    // Arms mode 1 (send) or 2 (return), or shows why the enemy's super
    // shield forbids it.
    void Arm(int mode);
    bool BlockedByShields();

    GL_Texture *box = nullptr;
    Button teleportLeave;
    Button teleportArrive;
    TeleportSystem *teleSystem;
    Point buttonOffset;
    WarningMessage superShieldWarning;
};

// The cloak's box: one cloak button, in one of four heights by power, and
// the cloak time left in the gauge.
class CloakingBox : public CooldownSystemBox {
public:
    CloakingBox(Point location, CloakingSystem *system);
    ~CloakingBox() override;

    bool HasButton() override { return true; }
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;
    int GetCooldownLevel() override;
    float GetCooldownFraction() override;

    // Owned, one per height.
    std::vector<Button *> buttons;
    Button *currentButton = nullptr;
    CloakingSystem *cloakSystem;
    Point buttonOffset;
};

// The doors' box: buttons that open or close every door of the ship.  It has
// no power click or power keys of its own.
class DoorBox : public SystemBox {
public:
    DoorBox(Point location, ShipSystem *doors, ShipManager *ship);

    bool HasButton() override { return true; }
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;

    GL_Texture *box = nullptr;
    Button openDoors;
    Button closeDoors;
    ShipManager *ship;
    Point buttonOffset;
};

// The artillery's box: no gauge, but the weapon's charge as a vertical bar
// in a frame chosen by power, one pixel per second of charge time.
class ArtilleryBox : public CooldownSystemBox {
public:
    ArtilleryBox(Point location, ArtillerySystem *system);

    void OnRender(bool ignoreStatus) override;
    int GetCooldownLevel() override { return -1; }
    float GetCooldownFraction() override { return -1.0f; }
    GL_Color GetCooldownColor() override;

    // The power whose frame and scale are used: at least 1.
    int DisplayPower();
    // Height in pixels of the charge bar; 0 while no charge is needed.
    int ChargeHeight();

    ArtillerySystem *artSystem;
    Point buttonOffset;
};

// The weapons system's box: draws the weapon bar's touch tooltips with its own.
class WeaponSystemBox : public SystemBox {
public:
    WeaponSystemBox(Point location, ShipSystem *system, WeaponControl *weapons);
    ~WeaponSystemBox() override;

    void RenderTouchTooltips(bool renderTray) override;
    bool HasButton() override { return false; }
    void OnLoop() override;
    void OnRender(bool ignoreStatus) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void CloseTapBox() override;
    bool IsTouchTooltipOpen() override;
    bool IsTouchTooltipActive() override;
    void CloseTouchTooltip(bool immediate) override;

    WeaponControl *weapControl;
    // Reserved for an autofire button on the box; never shown.
    TextButton autofireButton;
    Point buttonOffset{0, 0};
    // Owned; null unless an autofire button is set up.
    TouchTooltip *autofireTouchTooltip = nullptr;
    bool touchTipWasOpen = false;
    bool autofireTipWasOpen = false;
};

// The drone system's box: draws the drone bar's touch tooltips with its own.
class DroneSystemBox : public SystemBox {
public:
    DroneSystemBox(Point location, ShipSystem *system, DroneControl *drones);

    void RenderTouchTooltips(bool renderTray) override;

    DroneControl *droneControl;
};

// The clone bay's box: the queue of dead crew waiting to be cloned above the
// bars, the clone growing in the lowest slot and the death timer in the
// highest, and a warning while the bay is off.
class CloneBox : public CooldownSystemBox {
public:
    // Height of one queue slot.
    static constexpr int SLOT_HEIGHT = 23;

    CloneBox(Point location, CloneSystem *system);
    ~CloneBox() override;

    int GetHeightModifier() override;
    void OnRender(bool ignoreStatus) override;
    int GetCooldownLevel() override { return -1; }
    float GetCooldownFraction() override { return -1.0f; }

    // The room the bars leave for n waiting crew: 0, 29, 52 or 75.
    static int QueueHeight(int waiting);
    // The text of the third slot when more than three wait: "+" and the
    // number not shown.
    static std::string OverflowText(int waiting);

    CloneSystem *cloneSys;
    // Loaded but not drawn.
    GL_Texture *pipe[3] = {};
    GL_Texture *boxBottom = nullptr;
    GL_Texture *boxMiddle = nullptr;
    GL_Texture *boxTop = nullptr;
    GL_Texture *boxSolo = nullptr;
    GL_Texture *boxFill = nullptr;
    // Owned.
    WarningWithLines *dyingCrewWarning = nullptr;

private:
    int WaitingCount();
};

// The backup battery's box: a button that switches the battery on; the gauge
// shows the run time left and an empty frame during the cool-down.
class BatteryBox : public CooldownSystemBox {
public:
    BatteryBox(Point location, BatterySystem *system);

    bool HasButton() override { return true; }
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;
    int GetCooldownLevel() override { return 3; }
    float GetCooldownFraction() override;

    BatterySystem *batterySystem;
    Button batteryButton;
    Point buttonOffset;

private:
    void TurnOn();
};

// Mind control's box: a button that arms mind control for the combat view's
// next room click; the gauge shows the control time left.
class MindBox : public CooldownSystemBox {
public:
    MindBox(Point location, MindSystem *system);

    bool HasButton() override { return true; }
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;
    int GetCooldownLevel() override { return 2; }
    float GetCooldownFraction() override;

    // Arms mind control, or shows why the enemy's super shield forbids it.
    void Arm();
    bool BlockedByShields();

    MindSystem *mindSystem;
    Button mindControl;
    Point buttonOffset;
    // Owned.
    WarningMessage superShieldWarning;
};

// The hacking system's box: before the drone is out a launch button that
// arms it; once attached, a pulse button in one of four heights by power and
// the pulse time left in the gauge.
class HackBox : public CooldownSystemBox {
public:
    HackBox(Point location, HackingSystem *system, ShipManager *ship);
    ~HackBox() override;

    bool HasButton() override { return true; }
    void OnLoop() override;
    void OnRender(bool ignoreStatus) override;
    void MouseMove(int x, int y) override;
    bool MouseClick(bool force) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    void KeyDown(int key, bool shift) override;
    int GetCooldownLevel() override;
    float GetCooldownFraction() override;

    // The pulse button's tooltip: the hacked system and the key.
    std::string PulseTooltip();

    HackingSystem *hackSys;
    // Owned, one per height.
    std::vector<Button *> buttons;
    Button *currentButton = nullptr;
    Point buttonOffset;
    GL_Texture *box = nullptr;
    // Reserved; neither set nor drawn.
    GL_Texture *box2 = nullptr;
    Button hackButton;
    // Not set up and not drawn.
    Button overlayButton;
    ShipManager *shipManager;
    AnimationTracker flashTracker;
    // Owned.
    WarningMessage superShieldWarning;

private:
    bool CanLaunch();
};

// The hangar's box of one system on offer: a framed button with the icon and
// the level as plain bars.  It takes no clicks or keys and only reports
// hovering; the button's coordinates are the screen's.
class SystemCustomBox : public SystemBox {
public:
    SystemCustomBox(Point location, ShipSystem *system, ShipManager *ship);

    void OnRender(bool ignoreStatus) override;
    bool GetMouseHover() override;
    void MouseMove(int x, int y) override;
    // The button takes the touch and shows selected while a touch activated
    // it; GetMouseHover answers that activation.
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;

    ShipManager *shipManager;
    Button button;
};
