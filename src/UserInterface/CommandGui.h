#pragma once

#include "CEvent.h"

// The in-game interface: the player's controls and the in-game windows, and
// the commands they hand back to the application.
class CommandGui {
public:
    // Application commands answered by GetCommand; -1 is none.
    enum {
        RESTART_EASY = 0,
        RESTART_TUTORIAL = 1,
        QUIT = 2,
        MAIN_MENU = 5,
        HANGAR = 6,
        SAVE_QUIT = 8,
    };

    int GetCommand();
    bool IsGameOver();
    bool IsPaused();
    void SetPaused(bool paused, bool autoPause);
    // Toggles the player's pause.
    void SpaceBar();

    void KeyDown(int key, bool shiftHeld);
    void KeyUp(int key);
    void LButtonDown(int x, int y, bool shiftHeld);
    void LButtonUp(int x, int y, bool shiftHeld);
    void RButtonDown(int x, int y, bool shiftHeld);
    void RButtonUp(int x, int y, bool shiftHeld);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);

    void OnLoop();
    void RenderStatic();
    void Restart();
    void OnCleanup();
    void OnLanguageChange();

    // The player's pause flag.
    bool bPaused = false;
};
