#pragma once

// The parsed, read-only form of the event documents.  Names stay names and
// amounts stay ranges: the world resolves and draws them for each run.

#include "Utilities/Random.h"
#include "Utilities/TextLibrary.h"

#include <string>
#include <utility>
#include <vector>

struct ResourcesTemplate {
    RandomAmount fuel;
    RandomAmount drones;
    RandomAmount missiles;
    RandomAmount scrap;
    // The range given on the item-modify element itself.
    RandomAmount items;
    // Crew gained; -1: one lost.
    int crew = 0;
    std::string crewType = "random";
    TextString crewName;
    bool cloneable = false;
    TextString cloneText;
    // (skill index, level) of a gained member.
    std::vector<std::pair<int, int>> crewSkills;
    std::string weapon;
    std::string drone;
    std::string augment;
    std::string system;
    bool steal = false;
    int upgradeAmount = 0;
    int upgradeId = -1;
    std::string removeItem;
};

struct RewardDesc {
    std::string reward = "standard";
    // 0 low, 1 medium, 2 high, 3 random; -1 none.
    int level = -1;
};

// The ship an event brings: a ship template or ship list name.
struct ShipTemplate {
    std::string shipEventName;
    bool hostile = false;
};

// What the player needs for a choice.
struct ChoiceReq {
    std::string object;
    int min_level = 1;
    int max_level = 2147483647;
    int max_group = -1;
    bool blue = true;
};

struct EventDamage {
    static constexpr int TYPE_NONE = 0;
    static constexpr int TYPE_FIRE = 1;
    static constexpr int TYPE_BREACH = 2;
    static constexpr int TYPE_BOTH = 3;
    static constexpr int TYPE_RANDOM = 4;

    int system = -1;
    int amount = 0;
    int effect = TYPE_NONE;
};

struct StatusEffect {
    static constexpr int TYPE_NONE = 0;
    static constexpr int TYPE_LOSS = 1;
    static constexpr int TYPE_LIMIT = 2;
    static constexpr int TYPE_DIVIDE = 3;
    static constexpr int TYPE_CLEAR = 4;
    static constexpr int TARGET_PLAYER = 0;
    static constexpr int TARGET_ENEMY = 1;
    static constexpr int TARGET_ALL = 2;

    int type = 0;
    int system = 0;
    int amount = 0;
    int target = 0;

    // Sensors limited to 0 for both ships.
    static StatusEffect GetNebulaEffect();
    // The reactor divided by 2 for both ships.
    static StatusEffect GetStormEffect();
};

struct BoardingEvent {
    std::string type = "random";
    int min = 0;
    int max = 0;
    // -1: not given.
    int amount = -1;
    bool breach = false;

    // No party: the breach flag stays as it is.
    void Clear();
};

// One text of a text list, with the images that go with it.
struct EventText {
    TextString text;
    std::string planet;
    std::string back;
};

// One crew override entry of a ship template.
struct CrewDesc {
    std::string type = "random";
    float proportion = 0.0f;
    int amount = 0;
};

struct SectorDescription {
    std::vector<std::pair<std::string, RandomAmount>> eventCounts;
    std::vector<std::pair<std::string, int>> rarities;
    bool unique = false;
    std::vector<TextString> names;
    std::vector<TextString> shortNames;
    std::vector<std::string> musicTracks{"civilian"};
    std::string type;
    TextString name;
    TextString shortName;
    int minSector = 0;
    bool used = false;
    std::string firstEvent = "START_BEACON";
};

inline constexpr int ENV_NONE = 0;
inline constexpr int ENV_ASTEROIDS = 1;
inline constexpr int ENV_SUN = 2;
inline constexpr int ENV_NEBULA = 3;
inline constexpr int ENV_STORM = 4;
inline constexpr int ENV_PULSAR = 5;
inline constexpr int ENV_PDS = 6;

struct EventTemplate {
    struct ChoiceTemplate {
        // With loadText, the name of a text list.
        TextString text;
        bool loadText = false;
        std::string eventName;
        bool hiddenReward = false;
        ChoiceReq requirement;
    };

    ResourcesTemplate resources;
    RewardDesc reward;
    // With loadText, the name of a text list.
    TextString text;
    bool loadText = false;
    bool unique = false;
    ShipTemplate shipTemplate;
    std::string eventName;
    std::vector<EventDamage> damage;
    int environmentFlag = ENV_NONE;
    // 0 the player, 1 the enemy, 2 all.
    int environmentTarget = 2;
    bool store = false;
    bool repair = false;
    bool reveal_map = false;
    std::vector<StatusEffect> statusEffects;
    bool distressBeacon = false;
    BoardingEvent boarders;
    int modifyPursuit = 0;
    std::vector<ChoiceTemplate> choices;
    // The event's "loss", "add", "req" and "crew" attributes, in order.
    std::vector<std::pair<std::string, std::string>> nameDefinitions;
    std::string imageBackground = "BACKGROUND";
    std::string imagePlanet = "PLANET";
    std::string quest;
    TextString unlockShipText;
    int unlockShip = -1;
    // 1 rebel, 2 fed, 3 battle; 0 none.
    int fleet = 0;
    bool secretSector = false;
};
