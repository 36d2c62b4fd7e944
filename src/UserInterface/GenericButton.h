#pragma once

#include "Utilities/Globals.h"
#include "Utilities/Point.h"

// What a touch does to a window or a button.
enum TouchAction {
    TOUCH_DOWN = 1,
    TOUCH_MOVE = 2,
    TOUCH_UP = 3,
    TOUCH_CANCEL = 4,
};

// A clickable area of an interface window: active or not, hovered or not,
// activated by a touch released inside it.
class GenericButton {
public:
    GenericButton();
    virtual ~GenericButton();

    virtual void Reset();
    // Moves the button and its hit box.
    virtual void SetLocation(Point pos);
    virtual void SetActive(bool active);
    virtual void OnLoop();
    virtual void OnRender();
    // Strict hit-box test of the pointer.
    virtual void MouseMove(int x, int y, bool silent);
    virtual void OnClick();
    virtual void OnRightClick();
    // Whether the button consumed the touch.
    virtual bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    virtual void ResetPrimitives();

    Point position;
    Globals::Rect hitbox;
    bool allowAnyTouch = false;
    bool touchSelectable = false;
    bool bRenderOff = false;
    bool bRenderSelected = false;
    bool bFlashing = false;
    bool bActive = true;
    bool bHover = false;
    bool bActivated = false;
    bool bSelected = false;
    int activeTouch = -1;
};
