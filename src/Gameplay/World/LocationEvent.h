#pragma once

// The run-time events of the world: what a beacon holds, offers, gives and
// takes.  The event generator makes and owns every LocationEvent; beacons, the
// world and the event dialog only point at them.

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/ShipEvent.h"
#include "Utilities/TextLibrary.h"

#include <string>
#include <utility>
#include <vector>

class Store;

inline constexpr int ENV_AVOIDED = 8;
inline constexpr int ENV_PDS_FRIENDLY = 9;
inline constexpr int ENV_TOTAL = 10;

inline constexpr int FLEET_NONE = 0;
// The pursuing fleet holds the beacon.
inline constexpr int FLEET_REBEL = 1;
inline constexpr int FLEET_FED = 2;
inline constexpr int FLEET_BATTLE = 3;

inline constexpr int UPGRADE_NONE = 0;
inline constexpr int UPGRADE_SUCCESS = 1;
inline constexpr int UPGRADE_MAX = 2;
inline constexpr int UPGRADE_MISSING = 3;

// What an event gives or takes; negative amounts are costs.  Also the reward
// summary of an event and of each of its choices.
class ResourceEvent {
public:
    // True when nothing here is worth a reward summary.  With
    // `ignoreNegativeCrew`, only the goods and whether crew is gained count.
    bool GetEmpty(bool ignoreNegativeCrew) const;

    int missiles = 0;
    int fuel = 0;
    int drones = 0;
    int scrap = 0;
    int crew = 0;
    bool traitor = false;
    bool cloneable = false;
    TextString cloneText;
    std::string crewType;
    const WeaponBlueprint *weapon = nullptr;
    const DroneBlueprint *drone = nullptr;
    const AugmentBlueprint *augment = nullptr;
    CrewBlueprint crewBlue;
    int systemId = -1;
    int weaponCount = 0;
    int droneCount = 0;
    bool steal = false;
    bool intruders = false;
    int fleetDelay = 0;
    int hullDamage = 0;
    int upgradeAmount = 0;
    // 0 to 15 a system, 17 the reactor.
    int upgradeId = 0;
    int upgradeSuccessFlag = UPGRADE_NONE;
    std::string removeItem;
};

class LocationEvent {
public:
    struct Choice {
        // Null for a choice that only closes the dialog.
        LocationEvent *event = nullptr;
        TextString text;
        ChoiceReq requirement;
        bool hiddenReward = false;
    };

    // Empties a visited beacon's event; an event held by the pursuing fleet
    // is left alone unless `force` is set.
    void ClearEvent(bool force);
    void AddChoice(const TextString &text, LocationEvent *event, const ChoiceReq &requirement, bool hiddenReward);

    TextString text;
    ShipEvent ship;
    ResourceEvent stuff;
    int environment = ENV_NONE;
    // 0 the player, 1 the enemy, 2 both.
    int environmentTarget = 2;
    bool store = false;
    int fleetPosition = FLEET_NONE;
    // The choices survive clearing.
    bool beacon = false;
    bool reveal_map = false;
    bool distressBeacon = false;
    bool repair = false;
    int modifyPursuit = 0;
    // Belongs to the command interface.
    Store *pStore = nullptr;
    std::vector<EventDamage> damage;
    std::string quest;
    std::vector<StatusEffect> statusEffects;
    std::vector<std::pair<std::string, std::string>> nameDefinitions;
    std::string spaceImage;
    std::string planetImage;
    std::string eventName;
    ResourceEvent reward;
    BoardingEvent boarders;
    std::vector<Choice> choices;
    // A player ship id, -1 none.
    int unlockShip = -1;
    TextString unlockShipText;
    bool secretSector = false;
};
