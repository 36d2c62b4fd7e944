#pragma once

#include "Utilities/Point.h"

class CommandGui;
class ShipManager;

// What the weapon and drone bars share: their owner, the ship they control,
// their place on the screen and the tutorial flash of one box.
class ArmamentControl {
public:
    ArmamentControl() = default;
    virtual ~ArmamentControl() = default;

    virtual void LinkShip(ShipManager *ship) { shipManager = ship; }
    virtual void SetPosition(Point p) { position = p; }
    // Whether the click was used; a box under the mouse only arms on release.
    virtual bool LButton(int x, int y, bool holdingShift) { return false; }
    virtual void LButtonUp(int x, int y, bool holdingShift) {}
    virtual void RButton(int x, int y, bool holdingShift) {}
    virtual void MouseMove(int x, int y) {}
    // Whether a hotkey of the bar acted.
    virtual bool KeyDown(int key) { return false; }
    virtual void OnLanguageChange() {}
    virtual void Restart() {}
    virtual void RenderLabels() {}
    virtual void RenderDragging() {}

    CommandGui *gui = nullptr;
    ShipManager *shipManager = nullptr;
    Point position{0, 0};
    bool bTutorialFlash = false;
    int iFlashSlot = -1;
};
