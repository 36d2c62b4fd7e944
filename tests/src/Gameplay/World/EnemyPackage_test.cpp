// labels: unit
// The enemies of the game's own package, generated as the encounters ask for
// them: every ship list an encounter names, and every ship in those lists, at
// each sector a run reaches and on each difficulty.  Every enemy must come out
// armed, with its systems in rooms of its own layout, its crew and scrap in
// bounds, and nothing logged.  Small fixture blueprints cannot show thin or
// broken enemy data; this sweep does.

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/ShipEvent.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace EnemyPackage_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message) { logged.push_back(message); }

constexpr int LAST_SECTOR = 8;
// Enemy crews never pass what a side may hold.
constexpr int ENEMY_CREW_LIMIT = 10;
// Scrap grows from 150 at the first sector to 1,454 at the last: 9^1.8 * 25 + 150.
constexpr int SCRAP_FIRST = 150;
constexpr int SCRAP_LAST = 1454;

class EnemyPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 3);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        ResourceControl::GlobalResources.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_blueprints();
        real_package::load_animations();
        logged.clear();
        SetLogSink(collect);
        EventsParser::Parser.AddAllEvents();
        EXPECT_TRUE(logged.empty()) << logged.front();
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        CrewMemberFactory::Factory.Restart();
        Settings::SetDifficulty(1);
        real_package::forget_game_tables();
        real_package::close();
    }

    ship_fixtures::RecordedGraphics graphics;
};

// The ship blueprints a name stands for, through nested lists.
void Members(const std::string &name, std::set<std::string> &out, int depth = 0)
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    const std::vector<std::string> list = bm.GetBlueprintList(name);
    if (list.empty() || depth > 8) {
        out.insert(name);
        return;
    }
    for (const std::string &member : list) Members(member, out, depth + 1);
}

// What one generated enemy must be, whatever the dice gave it.
void CheckEnemy(ShipManager &ship, const std::string &asked, int sector, int difficulty)
{
    const ShipBlueprint &bp = ship.myBlueprint;
    // The fallback for unknown names is no enemy of any encounter.
    ASSERT_NE(bp.blueprintName, "DEFAULT");
    const ShipBlueprint *original = BlueprintManager::Blueprints.GetShipBlueprint(bp.blueprintName);
    // A list picks a ship made for the sector: the list must have one for each.
    const int chosenFor = std::max(difficulty == 0 ? sector - 1 : sector, 0);
    if (asked != bp.blueprintName) {
        EXPECT_LE(original->minSector, chosenFor) << bp.blueprintName;
        EXPECT_GE(original->maxSector, chosenFor) << bp.blueprintName;
    }

    const int rooms = static_cast<int>(ship.ship.vRoomList.size());
    std::set<int> taken;
    for (ShipSystem *system : ship.vSystemList) {
        const int id = system->GetId();
        EXPECT_TRUE(original->systemInfo.count(id)) << "system " << id << " has no template";
        const int room = system->GetRoomId();
        EXPECT_TRUE(room >= 0 && room < rooms) << "system " << id << " in room " << room << " of " << rooms;
        EXPECT_TRUE(taken.insert(room).second) << "system " << id << " shares room " << room;
        auto found = original->systemInfo.find(id);
        if (found != original->systemInfo.end()) {
            EXPECT_LE(system->powerState.second, found->second.maxPower) << "system " << id;
        }
    }

    ASSERT_TRUE(ship.HasSystem(SYSTEM_WEAPONS)) << "an enemy without weapons cannot fight";
    const std::vector<ProjectileFactory *> weapons = ship.GetWeaponList();
    EXPECT_FALSE(weapons.empty()) << "no weapon fitted the weapon system";
    int weaponPower = 0;
    for (ProjectileFactory *weapon : weapons) weaponPower += weapon->requiredPower;
    EXPECT_LE(weaponPower, ship.GetSystem(SYSTEM_WEAPONS)->powerState.second);

    const std::vector<Drone *> drones = ship.GetDroneList();
    if (ShipSystem *droneSystem = ship.GetSystem(SYSTEM_DRONES)) {
        int dronePower = 0;
        for (Drone *drone : drones) dronePower += drone->GetRequiredPower();
        EXPECT_LE(dronePower, droneSystem->powerState.second);
    }
    EXPECT_GE(ship.GetDroneCount(), 2 * static_cast<int>(drones.size()));
    if (ship.HasSystem(SYSTEM_DRONES) || ship.HasSystem(SYSTEM_HACKING)) {
        EXPECT_GT(ship.GetDroneCount(), 0);
    }

    const int crew = static_cast<int>(ship.vCrewList.size());
    if (original->originalCrewCount == 0) {
        EXPECT_TRUE(ship.bAutomated);
        EXPECT_EQ(crew, 0);
    } else {
        EXPECT_FALSE(ship.bAutomated);
        EXPECT_GE(crew, original->originalCrewCount);
        EXPECT_LE(crew, std::min(original->maxCrew, ENEMY_CREW_LIMIT));
        for (CrewMember *member : ship.vCrewList) EXPECT_EQ(member->species, original->defaultCrew[0]);
    }

    EXPECT_GE(ship.ship.hullIntegrity.second, 1);
    EXPECT_LE(ship.ship.hullIntegrity.second, 20);
    EXPECT_GE(ship.currentScrap, SCRAP_FIRST);
    EXPECT_LE(ship.currentScrap, SCRAP_LAST);
}

TEST_F(EnemyPackage, EveryEncounterListGivesSoundEnemiesInEverySectorAndDifficulty)
{
    // What the encounters generate from; an empty name stands for the rebels.
    std::set<std::string> asked{"SHIPS_REBEL"};
    for (const auto &[name, event] : EventGenerator::Generator.shipTemplates) {
        if (!event.auto_blueprint.empty()) asked.insert(event.auto_blueprint);
    }
    struct Target {
        std::string name;
        int first, last;
    };
    std::vector<Target> targets;
    std::set<std::string> ships;
    for (const std::string &name : asked) {
        std::set<std::string> members;
        Members(name, members);
        if (members.size() > 1 || *members.begin() != name) targets.push_back({name, 0, LAST_SECTOR});
        ships.insert(members.begin(), members.end());
    }
    // Each ship of the lists on its own, over the sectors it is made for.
    for (const std::string &name : ships) {
        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(name);
        EXPECT_EQ(bp->blueprintName, name) << "an encounter asks for a ship that does not exist";
        targets.push_back({name, std::max(bp->minSector, 0), std::min(bp->maxSector, LAST_SECTOR)});
    }
    EXPECT_GE(asked.size(), 3u) << "the encounters should generate from at least three lists";

    bool automated = false;
    int seed = 1;
    for (const Target &target : targets) {
        for (int sector = target.first; sector <= target.last; ++sector) {
            for (int difficulty = 0; difficulty <= 2; ++difficulty) {
                SCOPED_TRACE(target.name + " sector " + std::to_string(sector) + " difficulty " +
                             std::to_string(difficulty));
                Settings::SetDifficulty(difficulty);
                ShipEvent event;
                event.shipSeed = seed++;
                logged.clear();
                {
                    std::unique_ptr<ShipManager> ship(ShipGenerator::CreateShip(target.name, sector, event));
                    ASSERT_NE(ship, nullptr);
                    CheckEnemy(*ship, target.name, sector, difficulty);
                    automated = automated || ship->bAutomated;
                }
                for (const std::string &line : logged) ADD_FAILURE() << "logged: " << line;
                CrewMemberFactory::Factory.Restart();
                PowerManager::powerManagers.clear();
                ship_fixtures::ResetShipTables();
            }
        }
    }
    EXPECT_TRUE(automated) << "no encounter generates a crewless ship";
}

}  // namespace

}  // namespace EnemyPackage_test
