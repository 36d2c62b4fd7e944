#pragma once

#include "Ship/CrewMember.h"

// Tough and slow; fire cannot hurt it and it fights fires twice as fast.
class RockAlien : public CrewMember {
public:
    RockAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    int GetMaxHealth() override { return 150; }
    float GetMoveSpeedMultipler() override { return 0.5f; }
    float GetFireRepairMultiplier() override { return 2.0f; }
    bool CanBurn() override { return false; }
    bool FireFightingSoundEffect() override { return false; }
    std::string GetUniqueRepairing() override { return std::string(); }
};
