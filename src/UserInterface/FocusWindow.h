#pragma once

#include "UserInterface/GenericButton.h"
#include "Utilities/Point.h"

// Base of the modal windows of the in-game interface.  A full-focus window
// greys the scene behind it.
class FocusWindow {
public:
    FocusWindow();
    virtual ~FocusWindow();

    virtual void SetOpen(bool open);
    virtual void Open();
    virtual void Close();
    virtual void SetPosition(Point pos);
    virtual void OnLoop();
    virtual void OnRender();
    // Selects the close button when the point lies strictly inside its
    // 64 x 64 square.
    virtual void MouseMove(int x, int y);
    virtual void MouseClick(int x, int y);
    virtual void MouseUp(int x, int y);
    virtual void OnRightClick();
    // Closes on a touch released over the close button.
    virtual void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    virtual int KeyDown(int key);
    virtual bool Priority() { return false; }

    bool bOpen = false;
    bool bFullFocus = false;
    // Where the close button is; (-1, -1) for none.
    Point close = Point(-1, -1);
    bool bCloseButtonSelected = false;
    Point position = Point(0, 0);
};
