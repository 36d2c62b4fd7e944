#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"

// Base of every window that takes over input while it is open.  Its owner
// routes frames, mouse, touch and keys to whichever window is open without
// knowing its kind, so every operation has a harmless default.  A window may
// have a 64 x 64 close area; it draws its own close button.
class FocusWindow {
public:
    FocusWindow();
    virtual ~FocusWindow();

    // Open or Close, through the virtual calls.
    virtual void SetOpen(bool open);
    virtual void Open();
    virtual void Close();
    virtual void SetPosition(Point p);
    virtual void OnLoop();
    // True while the window must not be left.
    virtual bool LockWindow();
    virtual void OnRender();
    // Selects the close area while the pointer is strictly inside it.
    virtual void MouseMove(int mX, int mY);
    // Closes when the close area is selected.
    virtual void MouseClick(int mX, int mY);
    virtual void MouseUp(int mX, int mY);
    virtual void MouseRightClick(int mX, int mY);
    // Closes on a touch released inside the close area.
    virtual void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // Whether the key was handled.
    virtual bool KeyDown(SDLKey sym);
    virtual bool KeyUp(SDLKey sym);
    // True while the window shows a popup that must stand above its
    // container's controls.
    virtual bool PriorityPopup();

    bool GetOpen() const { return bOpen; }
    void SetCloseButton(Point p) { close = p; }
    Point GetPosition() const { return position; }
    bool GetFullFocus() const { return bFullFocus; }
    void SetFullFocus(bool fullFocus) { bFullFocus = fullFocus; }

    bool bOpen = false;
    // The window manager dims everything behind the window.
    bool bFullFocus = false;
    // Top-left corner of the close area; a coordinate of -1 means none.
    Point close = Point(-1, -1);
    bool bCloseButtonSelected = false;
    Point position;

protected:
    // The point lies strictly inside the close area, which exists.
    bool InCloseArea(int x, int y) const;
};
