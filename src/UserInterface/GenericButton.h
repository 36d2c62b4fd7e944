#pragma once

#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

// What a touch does to a window or a button.
enum TouchAction {
    TOUCH_DOWN = 1,
    TOUCH_MOVE = 2,
    TOUCH_UP = 3,
    TOUCH_CANCEL = 4,
};

// A clickable area of the interface: position, hit box, state flags and the
// flash timer.  Owners forward every mouse move to MouseMove and, on a click,
// act on the button that answers Hovering.
class GenericButton {
public:
    GenericButton();
    virtual ~GenericButton();

    // Forgets hover, activation, selection and the followed touch.
    virtual void Reset();
    // Moves the button and its hit box by the same offset; the same point
    // changes nothing.
    virtual void SetLocation(Point pos);
    virtual void SetHitBox(const Globals::Rect &rect);
    // Deactivating also clears activation and selection; hover stays.
    virtual void SetActive(bool active);
    // Advances the flash by one frame.
    virtual void OnLoop();
    virtual void OnRender();
    virtual void MouseMove(int mX, int mY, bool silent);
    virtual void OnClick();
    virtual void OnRightClick();
    // Whether the button keeps the touch.
    virtual bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    virtual void ResetPrimitives();

    void SetLocationX(int x);
    void SetLocationY(int y);
    Point GetLocation() const { return position; }
    Globals::Rect GetHitBox() const { return hitbox; }
    bool GetActive() const { return bActive; }
    void SetFlashing(bool flashing);
    void ForceRenderSelected(bool selected);
    void ForceRenderOff(bool off);
    void SetAllowAnyTouch(bool any);
    void SetTouchSelectable(bool selectable);
    // The click test: active and hovered.
    bool Hovering() const { return bActive && bHover; }
    // The strict hit test alone.
    bool ContainsMouse(int x, int y) const;
    bool ContainsMouse() const { return bHover; }
    bool GetActivated() const { return bActivated; }
    bool GetTouchSelected() const { return bSelected; }
    bool GetSelected() const { return bSelected; }
    void SetTouchSelected(bool selected) { bSelected = selected; }

    // Index of the appearance to draw: 0 off, 1 on, 2 selected.
    int StateIndex() const;
    // Opacity of the selected appearance drawn over the state, 0 for none.
    float FlashAlpha() const;

    Point position;
    Globals::Rect hitbox;
    bool allowAnyTouch = true;
    bool touchSelectable = false;
    bool bRenderOff = false;
    bool bRenderSelected = false;
    bool bFlashing = false;
    AnimationTracker flashing;
    bool bActive = true;
    bool bHover = false;
    bool bActivated = false;
    bool bSelected = false;
    int activeTouch = 0;
};
