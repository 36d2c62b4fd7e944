#pragma once

#include <set>

// The equipment kinds (0 weapon, 1 drone, 3 augmentation) the equipment
// window's stand-in reports as full; empty, so always room, unless a test
// fills it.
extern std::set<int> pendingFullEquipment;
