#pragma once

#include <string>

inline constexpr int SYSTEM_SHIELDS = 0;
inline constexpr int SYSTEM_ENGINES = 1;
inline constexpr int SYSTEM_OXYGEN = 2;
inline constexpr int SYSTEM_WEAPONS = 3;
inline constexpr int SYSTEM_DRONES = 4;
inline constexpr int SYSTEM_MEDBAY = 5;
inline constexpr int SYSTEM_PILOT = 6;
inline constexpr int SYSTEM_SENSORS = 7;
inline constexpr int SYSTEM_DOORS = 8;
inline constexpr int SYSTEM_TELEPORTER = 9;
inline constexpr int SYSTEM_CLOAKING = 10;
inline constexpr int SYSTEM_ARTILLERY = 11;
inline constexpr int SYSTEM_BATTERY = 12;
inline constexpr int SYSTEM_CLONEBAY = 13;
inline constexpr int SYSTEM_MIND = 14;
inline constexpr int SYSTEM_HACKING = 15;

// One system of a ship.
class ShipSystem {
public:
    // The system id of a system name ("shields" 0 ... "hacking" 15, "all" 16,
    // "reactor" 17, "random" 18, "room" 19); -1 for any other name.
    static int NameToSystemId(const std::string &name);
    // The name of ids 0 to 15 and 17; "invalid system id" for any other.
    static std::string SystemIdToName(int systemId);
};
