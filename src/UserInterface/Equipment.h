#pragma once

#include <string>

// The equipment window of the ship screens: weapon, drone and augmentation
// slots and the cargo hold; also the sell tab of a store.
class Equipment {
public:
    // Kinds: 0 weapon, 1 drone, 3 augmentation.  True when no empty slot can
    // take an item of that kind.
    bool IsCompletelyFull(int kind);
    // Puts an item, by blueprint name, in the cargo hold.
    void AddToCargo(const std::string &name);
};
