// labels: unit
// The developer check of the game data: its ship check over blueprints
// crafted from a package ship (reactor, weapon and drone power, short
// lists), and its event sweep over a few events of the test's own with a
// small number of passes.

#include "Gameplay/World/WorldManager.h"

#include "CompleteShip.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace WorldManagerSweep_test {

namespace {

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

std::vector<std::string> LinesStarting(const std::string &prefix)
{
    std::vector<std::string> lines;
    for (const std::string &line : logged) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

class WorldSweepTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        warden = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        logged.clear();
        SetLogSink(Collect);

        world = std::make_unique<WorldManager>();
        world->commandGui = new CommandGui();
        world->playerShip = new CompleteShip(&world->space, true, 0);
        world->playerShip->OnInit(&warden, 0);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        // A set-up stopped by a failed assertion (no package) made no world.
        if (world) world->OnCleanup();
        world.reset();
        ship_fixtures::FreeAnimationQuads();
        CrewMemberFactory::Factory.Restart();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        real_package::forget_game_tables();
        real_package::close();
    }

    // The warden under another name: its layout and crew, these systems
    // power and loadout.  It needs 9 bars for its systems (pilot, sensors and
    // doors draw none) and has a weapons template of 3.
    ShipBlueprint Craft(const std::string &name, int maxPower)
    {
        ShipBlueprint bp = warden;
        bp.blueprintName = name;
        bp.maxPower = maxPower;
        return bp;
    }

    static void WithDrones(ShipBlueprint &bp, int power, std::vector<std::string> drones, int count)
    {
        ShipBlueprint::SystemTemplate t;
        t.systemId = SYSTEM_DRONES;
        t.powerLevel = power;
        t.location = {7};
        bp.systemInfo[SYSTEM_DRONES] = t;
        bp.systems.push_back(SYSTEM_DRONES);
        bp.drones = std::move(drones);
        bp.droneCount = count;
    }

    static void WithWeapons(ShipBlueprint &bp, int power, std::vector<std::string> weapons, int count)
    {
        bp.systemInfo[SYSTEM_WEAPONS].powerLevel = power;
        bp.weapons = std::move(weapons);
        bp.weaponCount = count;
    }

    ship_fixtures::RecordedGraphics graphics;
    ShipBlueprint warden;
    std::unique_ptr<WorldManager> world;
};

// Every blueprint is built; the reports name those whose reactor, weapon or
// drone power falls short of what they carry, in name order.
TEST_F(WorldSweepTest, ShipCheckReportsBlueprintsShortOfPower)
{
    std::vector<ShipBlueprint> crafted;
    // The reactor: a player ship may start short, any other ship may not.
    crafted.push_back(Craft("PLAYER_SHIP_SHORT", 8));
    crafted.push_back(Craft("A_SHORT", 8));
    crafted.push_back(Craft("A_EXACT", 9));
    {
        // A listed system without a template needs nothing.
        ShipBlueprint bp = Craft("A_UNTEMPLATED", 9);
        bp.systems.push_back(SYSTEM_HACKING);
        crafted.push_back(bp);
    }
    // Weapons: the strongest `weaponCount` of the list against the template.
    {
        ShipBlueprint bp = Craft("B_TWO_TWOS_ON_THREE", 20);
        WithWeapons(bp, 3, {"LASER_BURST_1", "MISSILE_CHARGEGUN"}, 2);
        crafted.push_back(bp);
    }
    {
        ShipBlueprint bp = Craft("B_STRONGEST_LAST", 20);
        WithWeapons(bp, 3, {"ION_1", "MISSILES_1", "LASER_BURST_1", "MISSILE_CHARGEGUN"}, 2);
        crafted.push_back(bp);
    }
    {
        ShipBlueprint bp = Craft("B_FITS", 20);
        WithWeapons(bp, 3, {"ION_1", "LASER_BURST_1", "MISSILES_1"}, 2);
        crafted.push_back(bp);
    }
    {
        ShipBlueprint bp = Craft("B_SHORT_LIST", 20);
        WithWeapons(bp, 8, {"ION_1", "MISSILES_1"}, 3);
        crafted.push_back(bp);
    }
    {
        // Without a weapon system the list is not looked at.
        ShipBlueprint bp = Craft("B_NO_WEAPON_SYSTEM", 20);
        WithWeapons(bp, 1, {"ION_1"}, 3);
        bp.systems.erase(std::find(bp.systems.begin(), bp.systems.end(), SYSTEM_WEAPONS));
        crafted.push_back(bp);
    }
    // Drones, the same way.
    {
        ShipBlueprint bp = Craft("C_DRONES_OVER", 20);
        WithDrones(bp, 3, {"COMBAT_1", "DEFENSE_2"}, 2);
        crafted.push_back(bp);
    }
    {
        ShipBlueprint bp = Craft("C_DRONES_FIT", 20);
        WithDrones(bp, 3, {"ANTI_DRONE", "COMBAT_1", "REPAIR"}, 2);
        crafted.push_back(bp);
    }
    {
        ShipBlueprint bp = Craft("C_DRONES_SHORT_LIST", 20);
        WithDrones(bp, 8, {"COMBAT_1"}, 3);
        crafted.push_back(bp);
    }

    BlueprintManager::Blueprints.shipBlueprints.clear();
    for (const ShipBlueprint &bp : crafted) BlueprintManager::Blueprints.shipBlueprints[bp.blueprintName] = bp;
    const size_t crewBefore = CrewMemberFactory::Factory.crewMembers.size();

    world->TestBlueprints(0);

    EXPECT_EQ(LinesStarting("Blueprint "), (std::vector<std::string>{
                                                "Blueprint A_SHORT doesn't have enough reactor power\n",
                                                "Blueprint B_SHORT_LIST doesn't have enough weapons on its list\n",
                                                "Blueprint B_STRONGEST_LAST doesn't have enough weapon power\n",
                                                "Blueprint B_TWO_TWOS_ON_THREE doesn't have enough weapon power\n",
                                                "Blueprint C_DRONES_OVER doesn't have enough drone power\n",
                                                "Blueprint C_DRONES_SHORT_LIST doesn't have enough drones on its list\n",
                                            }));
    EXPECT_FALSE(world->testingBlueprints);
    // The ships built for the check leave no crew behind.
    EXPECT_EQ(CrewMemberFactory::Factory.crewMembers.size(), crewBefore);
    EXPECT_TRUE(world->ships.empty());
}

const char *const SWEEP_EVENTS = R"(<Zarvel>
  <event name="SWEEP_ALPHA">
    <text>Alpha.</text>
    <choice req="GADGET" lvl="3"><text>Use the gadget.</text><event><text>Used.</text></event></choice>
    <choice><text>Recruit.</text><event><text>Joined.</text><crewMember amount="1" class="human"/></event></choice>
  </event>
  <event name="SWEEP_BROKEN">
    <text>Broken.</text>
    <choice><text>Nowhere.</text><event load="SWEEP_NO_SUCH_EVENT"/></choice>
  </event>
  <event name="SWEEP_CHARLIE"><text>Charlie.</text><item_modify><item type="scrap" min="5" max="5"/></item_modify></event>
</Zarvel>)";

// Each pass sets up every event at every world level through the beacon
// set-up with every requirement met; an event that cannot be made is
// skipped; the last one stays set up.
TEST_F(WorldSweepTest, EventSweepSetsUpEveryEventAtEveryLevel)
{
    BlueprintManager::Blueprints.shipBlueprints.clear();
    std::vector<char> document(SWEEP_EVENTS, SWEEP_EVENTS + std::char_traits<char>::length(SWEEP_EVENTS) + 1);
    EventsParser::Parser.AddEvents(EventGenerator::Generator, document.data(), "data/sweep.xml");
    logged.clear();

    world->TestBlueprints(2);

    std::vector<std::string> expected;
    for (int iteration = 0; iteration < 2; ++iteration) {
        expected.push_back("Iteration " + std::to_string(iteration) + "\n");
        for (int level = 0; level < 10; ++level) expected.push_back("Testing world level " + std::to_string(level) + "\n");
    }
    std::vector<std::string> progress;
    for (const std::string &line : logged) {
        if (line.rfind("Iteration ", 0) == 0 || line.rfind("Testing world level ", 0) == 0) progress.push_back(line);
    }
    EXPECT_EQ(progress, expected);
    // The broken event was tried at every level of every pass.
    EXPECT_EQ(LinesStarting("ERROR: No event could be made of SWEEP_BROKEN").size(), 20u);

    EXPECT_FALSE(world->testingBlueprints);
    ASSERT_NE(world->baseLocationEvent, nullptr);
    EXPECT_EQ(world->baseLocationEvent->eventName, "SWEEP_CHARLIE");
    EXPECT_EQ(world->lastLocationEvent, world->baseLocationEvent);
}

}  // namespace

}  // namespace WorldManagerSweep_test
