// The state, hit test and touch handling every button shares.
#include "UserInterface/GenericButton.h"

#include "CEvent.h"
#include "UserInterface/MouseControl.h"

GenericButton::GenericButton() : flashing(1.0f, true)
{
    // The flash timer loops from construction on, even with bFlashing off; FlashAlpha decides
    // whether it shows.
    flashing.SetLoop(true, 0.0f);
    flashing.Start(0.0f);
}

GenericButton::~GenericButton() = default;

void GenericButton::Reset()
{
    bHover = false;
    bActivated = false;
    bSelected = false;
    activeTouch = 0;
}

void GenericButton::SetLocation(Point pos)
{
    // Also spares derived buttons a needless ResetPrimitives.
    if (pos == position) return;
    // Wrapping arithmetic: a button first placed from the unset point moves
    // its hit box by an offset beyond the int range.
    hitbox.x = int(unsigned(hitbox.x) + unsigned(pos.x) - unsigned(position.x));
    hitbox.y = int(unsigned(hitbox.y) + unsigned(pos.y) - unsigned(position.y));
    // Set after the hit box, whose shift needs the old position: moving from 10 to 50 takes a hit
    // box at 12 to 52.
    position = pos;
    ResetPrimitives();
}

void GenericButton::SetLocationX(int x) { SetLocation(Point(x, position.y)); }
void GenericButton::SetLocationY(int y) { SetLocation(Point(position.x, y)); }
void GenericButton::SetHitBox(const Globals::Rect &rect) { hitbox = rect; }

void GenericButton::SetActive(bool active)
{
    bActive = active;
    if (!active) {
        bActivated = false;
        bSelected = false;
    }
}

void GenericButton::SetFlashing(bool on) { bFlashing = on; }

void GenericButton::ForceRenderSelected(bool selected)
{
    bRenderSelected = selected;
    // StateIndex tests bRenderOff first, so a forced off state must be lifted for this to show.
    // Passing false lifts it too.
    bRenderOff = false;
}

void GenericButton::ForceRenderOff(bool off) { bRenderOff = off; }
void GenericButton::SetAllowAnyTouch(bool any) { allowAnyTouch = any; }
void GenericButton::SetTouchSelectable(bool selectable) { touchSelectable = selectable; }
void GenericButton::OnLoop() { flashing.Update(); }
void GenericButton::OnRender() {}
void GenericButton::OnClick() {}
void GenericButton::OnRightClick() {}
void GenericButton::ResetPrimitives() {}

bool GenericButton::ContainsMouse(int x, int y) const
{
    // The edges do not count: at x = 10 and w = 20, the columns 11 to 29 hit.
    return hitbox.x < x && x < hitbox.x + hitbox.w && hitbox.y < y && y < hitbox.y + hitbox.h;
}

void GenericButton::MouseMove(int mX, int mY, bool silent)
{
    if (!ContainsMouse(mX, mY)) {
        bHover = false;
        return;
    }
    const bool wasHovering = bHover;
    bHover = true;
    // An inactive button records the hover but does not light the cursor.
    if (!bActive) return;
    if (silent) {
        MouseControl::Mouse.SetSilentValid();
    } else {
        // The second argument is true only on the move that enters the button, not while the
        // pointer rests on it.
        MouseControl::Mouse.SetValid(true, !wasHovering);
    }
}

int GenericButton::StateIndex() const
{
    // Forced appearances come before the real state, so even an inactive button can be drawn
    // selected.
    if (bRenderOff) return 0;
    if (bRenderSelected) return 2;
    if (!bActive) return 0;
    if (bSelected || bHover) return 2;
    return 1;
}

float GenericButton::FlashAlpha() const
{
    // A hovered button already has the selected appearance, so no flash goes over it.
    if (!bFlashing || !bActive || bHover) return 0.0f;
    return 0.75f * flashing.GetAlphaLevel(false);
}

bool GenericButton::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // Activation lasts for one event: owners must read GetActivated before the next touch arrives.
    bActivated = false;
    if (!allowAnyTouch) {
        if (action == TOUCH_DOWN) {
            // A second finger is refused while the followed one is still down; a followed touch
            // that is no longer active gives up its place.
            if (activeTouch != 0 && CEvent::IsTouchActive(activeTouch)) return false;
        } else if (id != activeTouch) {
            return false;
        }
    }
    const bool inside = ContainsMouse(x, y);
    switch (action) {
    case TOUCH_DOWN:
        if (inside) {
            bHover = true;
            activeTouch = id;
        }
        break;
    case TOUCH_MOVE:
        // Sliding off removes the hover but keeps activeTouch, so the finger can slide back and
        // still activate.
        bHover = inside;
        break;
    case TOUCH_UP:
        bActivated = bActive && inside;
        bHover = false;
        activeTouch = 0;
        if (!touchSelectable) return bActivated;
        break;
    case TOUCH_CANCEL:
        bHover = false;
        activeTouch = 0;
        if (!touchSelectable) return bActivated;
        break;
    }
    if (touchSelectable) {
        if (action == TOUCH_UP && bActivated) {
            // The first tap selects, the second activates.
            if (!bSelected) {
                bActivated = false;
                bSelected = true;
            }
        } else if (!bActive || !bHover) {
            bSelected = false;
        }
    }
    // A followed finger keeps the touch even while it is outside the hit box.
    return activeTouch != 0 || bHover || bActivated;
}
