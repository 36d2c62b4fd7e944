/*
 * Changes a crew member's speed, air and repair answers: the speed factor is 1.0 while
 * bSuffocating is set and 0.85 otherwise.
 */
#pragma once

#include "Ship/CrewMember.h"

// Needs no air and walks faster without it.
class AnaerobicAlien : public CrewMember {
public:
    AnaerobicAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    float GetMoveSpeedMultipler() override { return bSuffocating ? 1.0f : 0.85f; }
    bool CanSuffocate() override { return false; }
    bool IsAnaerobic() override { return true; }
    std::string GetUniqueRepairing() override { return "shrikeRepair"; }
};
