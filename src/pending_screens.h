#pragma once

#include <set>
#include <string>
#include <vector>

class Equipment;

// The equipment kinds (0 weapon, 1 drone, 3 augmentation) the equipment
// window's stand-in reports as full; empty, so always room, unless a test
// fills it.
extern std::set<int> pendingFullEquipment;

// What an equipment window's stand-in was given, by blueprint name: the
// cargo hold in order and the rewards handed to it.
struct PendingEquipment {
    std::vector<std::string> cargo;
    std::vector<std::string> weapons;
    std::vector<std::string> drones;
    std::vector<std::string> augments;
};
PendingEquipment &PendingEquipmentOf(const Equipment *window);
