#pragma once

#include "UserInterface/ArmamentControl.h"
#include "UserInterface/GenericButton.h"

// The player's drone bar.  Nothing of it acts or draws yet.
class DroneControl : public ArmamentControl {
public:
    void OnLoop() {}
    void OnRender(bool front) {}
    void RenderWarnings() {}
    bool OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) { return false; }
};
