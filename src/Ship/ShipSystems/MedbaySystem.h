#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

// The medical bay: how fast crew heal in a room.
class MedbaySystem : public ShipSystem {
public:
    MedbaySystem(int roomId, int shipId, int startingPower);

    // Negative hurts: a hacking pulse turns the bay against its own room.
    float GetHealingSpeed(int room);
};
