/*
 * Gives windows their default behaviour and the handling of the close area. Mouse closing takes
 * two calls: MouseMove records in bCloseButtonSelected whether the pointer is inside, and
 * MouseClick trusts that flag and ignores its own coordinates. Touch tests its own point each
 * time, so it needs no earlier move.
 */
#include "UserInterface/FocusWindow.h"

#include "UserInterface/MouseControl.h"

namespace {

const int CLOSE_SIZE = 64;

}  // namespace

FocusWindow::FocusWindow() = default;
FocusWindow::~FocusWindow() = default;

void FocusWindow::SetOpen(bool open)
{
    if (open) {
        Open();
    } else {
        Close();
    }
}

void FocusWindow::Open() { bOpen = true; }
void FocusWindow::Close() { bOpen = false; }
void FocusWindow::SetPosition(Point p) { position = p; }
void FocusWindow::OnLoop() {}
bool FocusWindow::LockWindow() { return false; }
void FocusWindow::OnRender() {}

bool FocusWindow::InCloseArea(int x, int y) const
{
    if (close.x == -1 || close.y == -1) return false;
    // With close at (100, 50), x from 101 to 163 and y from 51 to 113 count as inside.
    return x > close.x && x < close.x + CLOSE_SIZE && y > close.y && y < close.y + CLOSE_SIZE;
}

void FocusWindow::MouseMove(int mX, int mY)
{
    bCloseButtonSelected = InCloseArea(mX, mY);
    if (bCloseButtonSelected) MouseControl::Mouse.SetValid(true, false);
}

void FocusWindow::MouseClick(int, int)
{
    if (!bCloseButtonSelected) return;
    // Cleared first, so a reopened window does not close on a click made before the next move.
    bCloseButtonSelected = false;
    Close();
}

void FocusWindow::MouseUp(int, int) {}
void FocusWindow::MouseRightClick(int, int) {}

void FocusWindow::OnTouch(TouchAction action, int, int x, int y, int, int)
{
    if (action == TOUCH_CANCEL || !InCloseArea(x, y)) {
        bCloseButtonSelected = false;
        return;
    }
    if (action == TOUCH_UP) {
        bCloseButtonSelected = false;
        Close();
    } else {
        bCloseButtonSelected = true;
    }
}

bool FocusWindow::KeyDown(SDLKey) { return false; }
bool FocusWindow::KeyUp(SDLKey) { return false; }
bool FocusWindow::PriorityPopup() { return false; }
