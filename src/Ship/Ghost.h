#pragma once

#include "Ship/CrewMember.h"

// Half the health, needs no air.
class Ghost : public CrewMember {
public:
    Ghost(const CrewBlueprint &blueprint, int shipId, bool intruder);

    int GetMaxHealth() override { return 50; }
    bool CanSuffocate() override { return false; }
};
