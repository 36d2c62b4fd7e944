#pragma once

#include "Ship/CrewMember.h"

// Repairs twice as fast, fights at half strength.
class EngiAlien : public CrewMember {
public:
    EngiAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    float GetRepairSpeed() override { return 2.0f; }
    float GetDamageMultiplier() override { return 0.5f; }
};
