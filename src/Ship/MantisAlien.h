#pragma once

#include "Ship/CrewMember.h"

// Fast and strong in a fight, slow at repairs.
class MantisAlien : public CrewMember {
public:
    MantisAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    float GetMoveSpeedMultipler() override { return 1.2f; }
    float GetRepairSpeed() override { return 0.5f; }
    float GetDamageMultiplier() override { return 1.5f; }
};
