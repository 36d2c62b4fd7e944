#pragma once

#include "UserInterface/FocusWindow.h"

class ShipManager;

// The upgrade tab of the ship window: buying system and reactor levels.
class Upgrades : public FocusWindow {
public:
    void OnInit(ShipManager *ship);
    // Commits the levels bought while the window is open.
    void ConfirmUpgrades();

    ShipManager *shipManager = nullptr;
    // Width of the system detail texts, set by the interface for the language.
    int forceSystemInfoWidth = -1;
};
