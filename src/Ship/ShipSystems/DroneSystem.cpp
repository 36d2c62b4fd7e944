#include "Ship/ShipSystems/DroneSystem.h"

int DroneSystem::StringToDrone(const std::string &type)
{
    static const struct {
        const char *word;
        int type;
    } types[] = {{"DEFENSE", 0}, {"COMBAT", 1}, {"REPAIR", 2},      {"BATTLE", 3},
                 {"BOARDER", 4}, {"SHIP_REPAIR", 5}, {"SHIELD", 7}};
    for (const auto &t : types) {
        if (type == t.word) return t.type;
    }
    return -1;
}
