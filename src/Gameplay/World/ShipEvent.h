#pragma once

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/EventTemplate.h"
#include "Utilities/Random.h"

#include <string>
#include <vector>

// The ship of an encounter; the event documents' ship templates are such records.
class ShipEvent {
public:
    // The encounter's block of the run save: whether there is a ship, its
    // seed and the names of its five outcome events; nothing else.
    void Save(int file) const;
    void Load(int file);

    bool present = false;
    std::string name;
    std::string blueprint;
    std::string auto_blueprint;
    std::vector<std::string> blueprintList;
    ShipBlueprint actualBlueprint;
    bool hostile = false;
    std::string surrender;
    std::string escape;
    std::string destroyed;
    std::string deadCrew;
    std::string gotaway;
    int escapeTimer = 0;
    RandomAmount surrenderThreshold;
    RandomAmount escapeThreshold;
    std::vector<CrewDesc> crewOverride;
    std::vector<std::string> weaponOverride;
    int weaponOverCount = 0;
    std::vector<std::string> droneOverride;
    int droneOverCount = 0;
    int shipSeed = 0;
};
