#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

// The engines: how fast the jump drive charges and how well the ship dodges.
class EngineSystem : public ShipSystem {
public:
    EngineSystem(int roomId, int shipId, int startingPower);

    // Jump-drive charge to add this frame.
    float GetEngineSpeed();
    // Evasion percent from the engines and the crew manning them.
    int GetDodgeFactor();

    bool bBoostZarvel = false;
};
