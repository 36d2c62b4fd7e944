#pragma once

#include <string>

// One mounted weapon.
class ProjectileFactory {
public:
    // "LASER" 0, "MISSILES" 1, "BEAM" 2, "BOMB" 3, "BURST" 4; any other word -1.
    static int StringToWeapon(const std::string &type);
};
