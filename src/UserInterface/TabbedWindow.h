#pragma once

#include "UserInterface/Button.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/TextButton.h"

#include <string>
#include <vector>

// Several modal windows behind a row of tab buttons and one done button; one
// tab's window shows at a time.  It follows its windows: one that opens by
// itself brings the tabbed window up on its tab, and one that reports itself
// locked keeps the user there.
class TabbedWindow : public FocusWindow {
public:
    // Type 0 has an accept-style done button, any other a close-style one.
    TabbedWindow(int buttonType_, Point loc);
    ~TabbedWindow() override;
    TabbedWindow(const TabbedWindow &) = delete;
    TabbedWindow &operator=(const TabbedWindow &) = delete;

    // The button's location is relative to the tabbed window; the tabbed
    // window owns the button, not the window (which may be null).
    void AddWindow(const std::string &name, Button *button, FocusWindow *window);
    // Ignored for a tab that does not exist.
    void SetNewWindow(FocusWindow *window, int tab);
    // Null for a tab that does not exist.
    FocusWindow *GetWindow(int tab);
    // Deletes the tab buttons; the windows are left to their owners.
    void ClearWindows();
    void SetBlockAccept(bool val) { bBlockClose = val; }
    // Closes the current window (the same tab too), opens the new one and
    // shows the other tabs' buttons as seen from it; a tab that does not
    // exist is ignored.
    void SetTab(unsigned int tab);
    void SetTutorial(bool tutorial) { bTutorialMode = tutorial; }
    // Kept for owners that set them; nothing reads what they set.
    void SetPushOver(bool) {}
    void SetBlockedAccept(bool) {}

    void Open() override;
    void Close() override;
    void SetPosition(Point p) override;
    void OnLoop() override;
    void OnRender() override;
    void MouseMove(int mX, int mY) override;
    void MouseClick(int mX, int mY) override;
    void MouseUp(int mX, int mY) override;
    void MouseRightClick(int mX, int mY) override;
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) override;
    // Escape closes unless closing is blocked or the window is locked.
    bool KeyDown(SDLKey sym) override;
    bool KeyUp(SDLKey sym) override;

    // Tab i is buttons[i], windows[i] and names[i].
    std::vector<Button *> buttons;
    std::vector<FocusWindow *> windows;
    std::vector<std::string> names;
    unsigned int currentTab = 0;
    int buttonType;
    TextButton doneButton;
    // Offset of drawing and of pointer moves passed on.
    Point move = Point(0, 0);
    // Closing and switching tabs are blocked.
    bool bBlockClose = false;
    // Switching tabs is blocked: the tutorial drives them.
    bool bTutorialMode = false;
    // The current window reported itself locked this frame.
    bool bWindowLock = false;

private:
    // The shown tab's window; null when there is none.
    FocusWindow *Current() const;
};
