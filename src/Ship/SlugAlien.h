#pragma once

#include "Ship/CrewMember.h"

// Telepathic: senses crew in rooms out of sight.
class SlugAlien : public CrewMember {
public:
    SlugAlien(const CrewBlueprint &blueprint, int shipId, bool intruder);

    bool IsTelepathic() override { return true; }
};
