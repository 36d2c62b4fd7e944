#pragma once

#include "Gameplay/World/LocationEvent.h"

#include <string>

// One choice of a dialog: its kind, its text in the current language, and
// what picking it gives or costs.
struct ChoiceText {
    enum {
        CHOICE_NORMAL = 0,
        CHOICE_INVALID = 1,  // shown but cannot be picked
        CHOICE_SPECIAL = 2,  // shown in blue
    };

    int type = CHOICE_NORMAL;
    std::string text;
    ResourceEvent rewards;
};
