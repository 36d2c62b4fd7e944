#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

// The clone bay: grows new bodies for dead crew and heals the crew at each
// jump.  Its tables are read by the system texts.
class CloneSystem : public ShipSystem {
public:
    // Seconds a clone takes, by working power 0-3.
    static constexpr float CLONE_TIME[4] = {3.0f, 12.0f, 9.0f, 7.0f};
    // Health the crew regain at each jump, by the power the bay can take.
    static constexpr int CLONE_HEALTH[4] = {0, 8, 16, 25};

    // Entries of a level outside 0-3 answer 0.
    static float GetCloneTime(int level);
    static int GetJumpHealth(int level);
};
