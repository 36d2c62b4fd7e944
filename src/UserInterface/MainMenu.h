#pragma once

#include "CEvent.h"

#include <string>

class ShipManager;

// The title screen, with the hangar, options and credits it hosts.
class MainMenu {
public:
    MainMenu();

    void Open();
    void Close();
    // The player's final choice: -1 none, 0 quick play, 1 tutorial, 2 quit,
    // 9 continue the saved run, 100 the ship built in the hangar.
    int Choice();
    ShipManager *GetShip();
    ShipManager *GetTutorialShip();
    void OpenShipBuilder();
    // Shown in a message box when the title screen next opens.
    void SetOpeningError(const std::string &text);

    void OnKeyDown(int key, bool shiftHeld);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // Game pixels.
    void MouseClick(int x, int y);
    void MouseUp(int x, int y);
    void MouseRClick(int x, int y);

    void OnLoop();
    void OnRender();
    void OnLanguageChange();

    bool bOpen = false;
    std::string openingError;
};
