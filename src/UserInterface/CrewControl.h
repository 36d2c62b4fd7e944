#pragma once

#include "Utilities/SDLKey.h"

#include <string>

class CombatControl;
class ShipManager;

// The crew column of the control panels: the crew boxes and the selection
// of crew on the ship.
class CrewControl {
public:
    void OnInit();
    void LinkShip(ShipManager *ship);
    void OnLoop();
    void OnRender();
    // Screen point and the same point relative to the player's ship.
    void LButton(int x, int y, int worldX, int worldY, bool shiftHeld);
    // Ends a drag-selection.
    void LButtonUp(int x, int y, bool shiftHeld);
    void RButton(int x, int y, bool shiftHeld);
    void MouseMove(int x, int y, int worldX, int worldY);
    // Whether a crew hotkey acted.
    bool KeyDown(SDLKey key);
    // A short message under the crew boxes.
    void StartCrewMessage(const std::string &textId);
    void Restart();
    int CountSelectedCrew();

    ShipManager *shipManager = nullptr;
    CombatControl *combatControl = nullptr;
};
