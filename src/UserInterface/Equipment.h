#pragma once

#include "UserInterface/FocusWindow.h"

#include <string>
#include <vector>

class AugmentBlueprint;
class DroneBlueprint;
class ShipManager;
class WeaponBlueprint;

// The equipment window of the ship screens: weapon, drone and augmentation
// slots and the cargo hold; also the sell tab of a store.
class Equipment : public FocusWindow {
public:
    void OnInit(ShipManager *ship);
    void Restart();
    void OnCleanup();
    // A jump ends the boxes held over capacity.
    void Jump();
    // Kinds: 0 weapon, 1 drone, 3 augmentation.  True when no empty slot can
    // take an item of that kind.
    bool IsCompletelyFull(int kind);
    // The cargo hold's blueprint names, in cargo order.
    std::vector<std::string> GetCargoHold();
    // Puts an item, by blueprint name, in the cargo hold.
    void AddToCargo(const std::string &name);
    // free: no scrap is charged; forceCargo: into the hold even when a slot
    // is empty.
    void AddWeapon(const WeaponBlueprint *weapon, bool free, bool forceCargo);
    void AddDrone(const DroneBlueprint *drone, bool free, bool forceCargo);
    void AddAugment(const AugmentBlueprint *augment, bool free, bool forceCargo);

    ShipManager *shipManager = nullptr;
    // Shown as the sell tab of the store window.
    bool bStoreMode = false;
};
