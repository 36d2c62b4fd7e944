#include "Ship/ShipSystems/ShipSystem.h"

namespace {

const char *const system_names[] = {"shields",    "engines",  "oxygen",    "weapons", "drones", "medbay",   "pilot",
                                    "sensors",    "doors",    "teleporter", "cloaking", "artillery", "battery",
                                    "clonebay",   "mind",     "hacking",   "all",     "reactor", "random", "room"};
constexpr int name_count = sizeof(system_names) / sizeof(system_names[0]);

}  // namespace

int ShipSystem::NameToSystemId(const std::string &name)
{
    for (int id = 0; id < name_count; ++id) {
        if (name == system_names[id]) return id;
    }
    return -1;
}

std::string ShipSystem::SystemIdToName(int systemId)
{
    // "all", "random" and "room" are words of the data, not systems.
    if ((systemId >= 0 && systemId <= 15) || systemId == 17) return system_names[systemId];
    return "invalid system id";
}
