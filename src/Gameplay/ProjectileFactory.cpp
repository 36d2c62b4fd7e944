#include "Gameplay/ProjectileFactory.h"

int ProjectileFactory::StringToWeapon(const std::string &type)
{
    static const char *const names[] = {"LASER", "MISSILES", "BEAM", "BOMB", "BURST"};
    for (int i = 0; i < 5; ++i) {
        if (type == names[i]) return i;
    }
    return -1;
}
