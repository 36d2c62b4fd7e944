#pragma once

#include "UserInterface/FocusWindow.h"

// The options window, opened from the pause menu, a hotkey or the title
// screen.
class OptionsScreen : public FocusWindow {
public:
    using FocusWindow::Open;
    // mainMenu: opened from the title screen rather than a run.
    void Open(bool mainMenu);
    void OnInit();
    void Close() override;
    void OnLanguageChange();

    bool bMainMenu = false;
};
