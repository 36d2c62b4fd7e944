#pragma once

#include <string>

// The drone system of a ship.
class DroneSystem {
public:
    // "DEFENSE" 0, "COMBAT" 1, "REPAIR" 2, "BATTLE" 3, "BOARDER" 4,
    // "SHIP_REPAIR" 5, "SHIELD" 7; any other word -1.
    static int StringToDrone(const std::string &type);
};
