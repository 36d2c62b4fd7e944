#pragma once

#include "UserInterface/FocusWindow.h"

// The pause menu of a run.
class MenuScreen : public FocusWindow {
public:
    void Open() override;
    // Whether the menu used the key.
    bool KeyDown(SDLKey key) override;
    // The command the player chose, handed over once; having one closes the
    // menu.  -1 for none.
    int GetCommand();
    void SetSaveEnabled(bool enabled);
    void OnLanguageChange();

    bool bSaveEnabled = true;
    int command = -1;
};
