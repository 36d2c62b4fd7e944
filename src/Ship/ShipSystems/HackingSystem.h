#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

// The hacking system: a drone on a system of the other ship and pulses that
// lock it.  Its pulse table is read by the system texts.
class HackingSystem : public ShipSystem {
public:
    // Pulse seconds by effective power 0-3.
    static constexpr float HACKING_EFFECT_TIMER[4] = {10.0f, 4.0f, 7.0f, 10.0f};

    // The entry as a whole number; 0 for a level outside 0-3.
    static int GetPulseTimer(int level);
};
