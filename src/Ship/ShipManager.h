#pragma once

#include "Ship/ShipObject.h"

// One side's ship with its systems, crew and stores.  So far only what the
// star map reads of the player's ship.
class ShipManager : public ShipObject {
public:
    explicit ShipManager(int shipId) : ShipObject(shipId) {}

    int fuel_count = 0;
};
