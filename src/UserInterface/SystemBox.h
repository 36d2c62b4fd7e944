#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"
#include "Utilities/WarningMessage.h"

#include <string>
#include <vector>

class ShipSystem;
class TouchTooltip;
struct GL_Primitive;
struct GL_Texture;

// The frame drawn around a system box opened by touch: a bottom, a stretched
// middle with separators between the buttons, and a top, stacked upwards.
class TapBoxFrame {
public:
    TapBoxFrame() = default;
    ~TapBoxFrame();
    TapBoxFrame(const TapBoxFrame &) = delete;
    TapBoxFrame &operator=(const TapBoxFrame &) = delete;

    // Rebuilds only when one of the four differs from the last call.
    void Configure(Point loc, bool wide, int height, const std::vector<int> &heights);
    void OnRender();

    Point location{-2147483647 - 1, -2147483647 - 1};
    bool useWideBox = false;
    int boxHeight = 0;
    std::vector<int> buttonHeights;
    std::vector<GL_Primitive *> primitives;
    Globals::Rect hitBox{-1, -1, 0, 0};

private:
    void ClearPrimitives();
};

// The box of one ship system: its icon with the stack of power bars above.
// On the player's power column it adds and removes power by click and key,
// highlights the system's room while hovered and describes the system in
// the mouse tooltip.  The enemy view builds the same box only to display.
// Coordinates are relative to the owning panel.
class SystemBox {
public:
    static constexpr float DRAG_SCALE = 1.0f;
    static constexpr int ICON_SIZE = 64;
    // The highlight kept after a hotkey, counted down by MouseMove.
    static constexpr float KEY_HIGHLIGHT = 0.15f;

    // Engine seconds for touch drag speeds; time_now unless a test sets it.
    static double (*clock)();

    SystemBox(Point pos, ShipSystem *sys, bool playerUI);

    virtual void RenderTouchTooltips(bool renderTray);
    virtual ~SystemBox();
    virtual bool HasButton() { return false; }
    virtual int GetCooldownBarHeight() { return 0; }
    // Extra height handed to the bar drawing.
    virtual int GetHeightModifier() { return 0; }
    virtual void OnLoop();
    virtual void OnRender(bool ignoreStatus);
    virtual bool GetMouseHover() { return mouseHover; }
    virtual void MouseMove(int x, int y);
    // Adds a bar when hovered or forced; true when a bar was tried.
    virtual bool MouseClick(bool force);
    virtual void MouseRightClick(bool force);
    virtual void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    virtual void CancelTouch();
    virtual void CloseTapBox();
    virtual bool IsTouchTooltipOpen();
    virtual bool IsTouchTooltipActive();
    virtual void CloseTouchTooltip(bool immediate);
    virtual void KeyDown(int key, bool shift);

    SystemBox(const SystemBox &) = delete;
    SystemBox &operator=(const SystemBox &) = delete;

    void ForceMouseClick(bool leftClick);
    // The key bound to the system's name (power) or to "un_" + name; the
    // clone bay shares the medical bay's keys.
    int GetHotkey(bool power);
    std::string GenerateTooltip();
    void ForceTapped(bool lock);
    bool IsPointInTapBox(Point p);
    Globals::Rect GetExtendedHitBox() { return hitBox; }
    int GetPowerLevelAtPoint(Point p);
    void RenderHitBox();
    void RenderHoverTooltip(Point p);
    void StartDraggingPower(int y);
    void RenderTapBox() {}
    int TapBoxSystemHeight(int barHeight, int barGap, bool returnManningOffset);
    // Moves the effective power towards n, sounding the change.
    void AdjustPowerTo(int n);

    const Point location;
    // Entry n is drawn while the lock count is n; entry 0 stays null.
    GL_Primitive *timerCircle[10] = {};
    GL_Primitive *timerLines = nullptr;
    GL_Primitive *timerStencil = nullptr;
    int lastTimerStencilCount = -1;
    GL_Primitive *brokenIcon = nullptr;
    GL_Primitive *lockIcon = nullptr;
    GL_Primitive *hackIcon = nullptr;
    ShipSystem *pSystem;
    bool bShowPower = true;
    float powerAlpha = 1.0f;
    bool mouseHover = false;
    int activeTouch = 0;
    Point touchInitialOffset;
    bool tapped = false;
    bool draggingPower = false;
    int dragInitialPower = 0;
    float lastDragSpeed = 0.0f;
    int lastDragY = 0;
    double lastDragTime = 0.0;
    WarningMessage warning;
    int topPower = 0;
    Globals::Rect hitBox{-1, -1, 0, 0};
    int hitBoxTop = 0;
    bool hitBoxTopWasSet = false;
    GL_Texture *wireImage = nullptr;
    bool bSimplePower = false;
    bool bPlayerUI;
    bool useLargeTapIcon = false;
    Point largeTapIconOffset;
    std::vector<int> tapButtonHeights;
    int tapButtonOffsetY = 0;
    int cooldownOffsetY = 0;
    float keyPressed = 0.0f;
    TouchTooltip *touchTooltip = nullptr;
    TapBoxFrame tapBoxFrame;
    bool lockedOpen = false;

private:
    void RenderLockTimer(bool largeTapIcon);
    void DestroyTimerStencil();
    bool InsideHitBox(int x, int y) const;
};
