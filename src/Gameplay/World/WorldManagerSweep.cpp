// The developer check of the game data: every ship blueprint built and
// measured against its own power, then every named event set up at every
// world level through the normal beacon set-up, so that faults show up in
// the log or in the set-up itself.  Nothing in the game calls it.
#include "Gameplay/World/WorldManager.h"

#include "CompleteShip.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int WORLD_LEVELS = 10;

int TemplatePower(const ShipBlueprint &bp, int systemId)
{
    const auto found = bp.systemInfo.find(systemId);
    return found == bp.systemInfo.end() ? 0 : found->second.powerLevel;
}

bool Holds(const ShipBlueprint &bp, int systemId)
{
    return std::find(bp.systems.begin(), bp.systems.end(), systemId) != bp.systems.end();
}

// Whether the `count` most demanding entries of the list fit the system's
// template power; a list too short to pick from is reported as such.
void CheckLoadout(const ShipBlueprint &bp, const std::string &name, const std::vector<std::string> &list, int count,
                  int systemId, const char *kind, const std::function<int(const std::string &)> &power)
{
    if (static_cast<int>(list.size()) < count) {
        zarvel_log("Blueprint %s doesn't have enough %ss on its list\n", name.c_str(), kind);
        return;
    }
    std::vector<std::string> left = list;
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        auto strongest = left.begin();
        for (auto it = left.begin(); it != left.end(); ++it) {
            if (power(*it) > power(*strongest)) strongest = it;
        }
        sum += power(*strongest);
        left.erase(strongest);
    }
    if (TemplatePower(bp, systemId) < sum) {
        zarvel_log("Blueprint %s doesn't have enough %s power\n", name.c_str(), kind);
    }
}

}  // namespace

void WorldManager::TestBlueprints(int iterations)
{
    testingBlueprints = true;
    BlueprintManager &blueprints = BlueprintManager::Blueprints;
    EventGenerator &generator = EventGenerator::Generator;
    // Clearing the generator frees the events the beacon points at, and the
    // ships built here take the enemy's ship id: the beacon goes first.
    auto forgetBeacon = [this] {
        ClearLocation();
        baseLocationEvent = nullptr;
        lastLocationEvent = nullptr;
    };
    forgetBeacon();

    for (const auto &[name, unused] : blueprints.GetShipBlueprints()) {
        const ShipBlueprint bp = *blueprints.GetShipBlueprint(name, -1);
        auto ship = std::make_unique<CompleteShip>(&space, false, 1);
        ship->OnInit(&bp, 0);

        int needed = 0;
        for (int systemId : bp.systems) {
            if (systemId == SYSTEM_PILOT || systemId == SYSTEM_SENSORS || systemId == SYSTEM_DOORS) continue;
            needed += TemplatePower(bp, systemId);
        }
        // The player ships start short on purpose: the player buys the rest.
        if (bp.maxPower < needed && name.find("PLAYER_SHIP") == std::string::npos) {
            zarvel_log("Blueprint %s doesn't have enough reactor power\n", name.c_str());
        }
        if (Holds(bp, SYSTEM_WEAPONS)) {
            CheckLoadout(bp, name, bp.weapons, bp.weaponCount, SYSTEM_WEAPONS, "weapon",
                         [&](const std::string &w) { return blueprints.GetWeaponBlueprint(w)->power; });
        }
        if (Holds(bp, SYSTEM_DRONES)) {
            CheckLoadout(bp, name, bp.drones, bp.droneCount, SYSTEM_DRONES, "drone",
                         [&](const std::string &d) { return blueprints.GetDroneBlueprint(d)->power; });
        }
        // Its crew belong to the registry, which drops them with the ship.
        ship->shipManager->KillEveryone(true);
        ship.reset();
        CrewMemberFactory::Factory.RemoveExcessCrew();
    }

    generator.Clear();
    EventsParser::DoubleCheck(generator);
    generator.Clear();

    for (int iteration = 0; iteration < iterations; ++iteration) {
        zarvel_log("Iteration %d\n", iteration);
        for (int level = 0; level < WORLD_LEVELS; ++level) {
            zarvel_log("Testing world level %d\n", level);
            forgetBeacon();
            generator.Clear();
            std::vector<std::string> names;
            for (const auto &entry : generator.events) names.push_back(entry.first);
            // A fixed order, so that a seeded sweep repeats itself.
            std::sort(names.begin(), names.end());
            for (const std::string &name : names) {
                LocationEvent *event = generator.GetBaseEvent(name, level, true, -1);
                if (event == nullptr) continue;
                ClearLocation();
                baseLocationEvent = event;
                Location loc;
                loc.event = event;
                CreateLocation(&loc);
            }
        }
    }
    testingBlueprints = false;
}
