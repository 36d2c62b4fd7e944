// labels: unit
// What an event dialog offers and what a picked choice does, over hand-built
// events, a player ship built from the package (with room for more systems)
// and the package's own substitute events: affordability and repair offers,
// the requirement filter and its groups, choice kinds and warnings, the
// reward summary, the goods, items, upgrades, systems and crew an event hands
// over or takes with their substitutes, and a follow-up event at the beacon.

#include "Gameplay/World/WorldManager.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "profile_writes.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace WorldManagerEvents_test {

namespace {

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

bool Logged(const std::string &part)
{
    return std::any_of(logged.begin(), logged.end(),
                       [&](const std::string &line) { return line.find(part) != std::string::npos; });
}

std::string Text(const char *id) { return Globals::Library.GetText(id); }

class WorldEventsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 11);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        LockAllLayouts();
        ScoreKeeper::Keeper.stats[STAT_SCRAP].current = 0;
        ScoreKeeper::Keeper.stats[STAT_CREW].current = 0;
        logged.clear();
        SetLogSink(Collect);

        // The warden with templates for four more systems, so that the slot
        // warnings can be walked up to a full ship: drones, teleporter and
        // cloaking in free rooms, the clone bay in the medical bay's room.
        ShipBlueprint bp = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        bp.blueprintName = "TEST_WARDEN";
        AddTemplate(bp, SYSTEM_DRONES, 2, 7);
        AddTemplate(bp, SYSTEM_TELEPORTER, 1, 0);
        AddTemplate(bp, SYSTEM_CLOAKING, 1, 10);
        AddTemplate(bp, SYSTEM_CLONEBAY, 1, 8);
        BlueprintManager::Blueprints.shipBlueprints["TEST_WARDEN"] = bp;

        world = std::make_unique<WorldManager>();
        world->commandGui = new CommandGui();
        world->playerShip = new CompleteShip(&world->space, true, 0);
        world->playerShip->OnInit(&BlueprintManager::Blueprints.shipBlueprints["TEST_WARDEN"], 0);
        gui = world->commandGui;
        gui->equipScreen.OnInit(&Player());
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

    static void AddTemplate(ShipBlueprint &bp, int systemId, int power, int room)
    {
        ShipBlueprint::SystemTemplate t;
        t.systemId = systemId;
        t.powerLevel = power;
        t.location = {room};
        bp.systemInfo[systemId] = t;
    }

    ShipManager &Player() { return *world->playerShip->shipManager; }

    // Empties the ship's weapon and drone systems and augments, then the
    // equipment window.
    void EmptyHold()
    {
        ShipManager &ship = Player();
        while (ship.weaponSystem && !ship.weaponSystem->weapons.empty()) ship.weaponSystem->RemoveWeapon(0);
        while (ship.droneSystem && !ship.droneSystem->drones.empty()) ship.droneSystem->RemoveDrone(0);
        ship.ClearShipInfo();
        gui->equipScreen.OnInit(&ship);
    }

    // Gives the ship items of each kind in `kinds` (EQUIP_WEAPON, EQUIP_DRONE,
    // EQUIP_AUGMENT) until the equipment window has no room left for one more.
    void FillUp(const std::set<int> &kinds)
    {
        BlueprintManager &bps = BlueprintManager::Blueprints;
        Equipment &equipment = gui->equipScreen;
        for (int kind : kinds) {
            for (int n = 0; n < 20 && !equipment.IsCompletelyFull(kind); n++) {
                if (kind == EQUIP_WEAPON) equipment.AddWeapon(bps.GetWeaponBlueprint("MISSILES_1"), true, false);
                if (kind == EQUIP_DRONE) equipment.AddDrone(bps.GetDroneBlueprint("DEFENSE_1"), true, false);
                if (kind == EQUIP_AUGMENT) equipment.AddAugment(bps.GetAugmentBlueprint("SHIELD_RECHARGE"), true, false);
            }
            ASSERT_TRUE(equipment.IsCompletelyFull(kind)) << kind;
        }
    }

    // How many items of the name the player holds: on the ship, in cargo or
    // waiting over capacity.
    int Held(const std::string &name)
    {
        ShipManager &ship = Player();
        int count = 0;
        for (ProjectileFactory *weapon : ship.GetWeaponList()) count += weapon->blueprint->name == name;
        for (Drone *drone : ship.GetDroneList()) count += drone->blueprint->name == name;
        for (const std::string &augment : ship.GetAugmentationList()) count += augment == name;
        for (const std::string &cargo : gui->equipScreen.GetCargoHold()) count += cargo == name;
        return count;
    }

    // An event the test owns; the generator never sees it.
    LocationEvent *Event(const std::string &text = "What now?")
    {
        events.emplace_back();
        events.back().text = TextString(text, true);
        return &events.back();
    }

    static void Offer(LocationEvent *from, const std::string &label, LocationEvent *to, ChoiceReq req = {},
                      bool hidden = false)
    {
        from->AddChoice(TextString(label, true), to, req, hidden);
    }

    static ChoiceReq Needs(const std::string &object, int min, int max = 2147483647, int group = -1, bool blue = true)
    {
        ChoiceReq req;
        req.object = object;
        req.min_level = min;
        req.max_level = max;
        req.max_group = group;
        req.blue = blue;
        return req;
    }

    std::vector<std::string> ShownLabels() const
    {
        std::vector<std::string> labels;
        for (const ChoiceText &c : gui->choiceBox.choices) labels.push_back(c.text);
        return labels;
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<WorldManager> world;
    CommandGui *gui = nullptr;
    std::deque<LocationEvent> events;
};

// Costs the ship cannot pay disable a choice unless the event steals; a
// repair station's offer depends on the hull damage against the repair.
TEST_F(WorldEventsTest, RequirementsWeighCostsAndRepairOffers)
{
    ShipManager &ship = Player();
    ship.fuel_count = 3;
    ship.currentScrap = 20;
    const int missiles = ship.GetMissileCount();
    const int drones = ship.GetDroneCount();
    ASSERT_GT(missiles, 0);

    EXPECT_TRUE(world->CheckRequirements(nullptr, false));

    struct Cost {
        const char *what;
        int fuel, missiles, drones, scrap;
        bool steal;
        bool affordable;
    };
    const Cost costs[] = {
        {"all the fuel", -3, 0, 0, 0, false, true},
        {"one fuel too many", -4, 0, 0, 0, false, false},
        {"all the missiles", 0, -missiles, 0, 0, false, true},
        {"one missile too many", 0, -missiles - 1, 0, 0, false, false},
        {"all the drone parts", 0, 0, -drones, 0, false, true},
        {"one drone part too many", 0, 0, -drones - 1, 0, false, false},
        {"all the scrap", 0, 0, 0, -20, false, true},
        {"one scrap too many", 0, 0, 0, -21, false, false},
        {"a theft takes what there is", -4, -missiles - 1, -drones - 1, -21, true, true},
        {"gains", 5, 5, 5, 5, false, true},
    };
    for (const Cost &c : costs) {
        SCOPED_TRACE(c.what);
        LocationEvent *event = Event();
        event->stuff.fuel = c.fuel;
        event->stuff.missiles = c.missiles;
        event->stuff.drones = c.drones;
        event->stuff.scrap = c.scrap;
        event->stuff.steal = c.steal;
        EXPECT_EQ(world->CheckRequirements(event, false), c.affordable);
        EXPECT_EQ(world->CheckRequirements(event, true), c.affordable);
    }

    struct Repair {
        const char *name;
        int missing;
        std::vector<int> amounts;
        bool offered;
    };
    const Repair repairs[] = {
        {"REPAIR_STATION_FULL", 8, {-30}, false},
        {"REPAIR_STATION_FULL", 11, {-30}, true},
        {"REPAIR_STATION_FULL", 0, {-30}, false},
        {"REPAIR_STATION_PATCH", 8, {-5}, true},
        {"REPAIR_STATION_PATCH", 11, {-5}, true},
        {"REPAIR_STATION_PATCH", 0, {-5}, false},
        {"REPAIR_STATION_LEAVE", 0, {}, true},
        {"REPAIR_STATION_LEAVE", 11, {}, true},
        {"REPAIR_STATION_SMALL", 3, {-9}, true},
        {"REPAIR_STATION_SMALL", 3, {-10}, false},
        {"REPAIR_STATION_HALF", 6, {-19}, true},
        {"REPAIR_STATION_HALF", 6, {-20}, false},
        {"REPAIR_STATION_HALF", 10, {-19}, true},
        // Amounts count by size whatever their sign: 25 here.
        {"REPAIR_STATION_MIXED", 8, {-15, 10}, false},
        // Only names that begin with it are repair offers.
        {"OLD_REPAIR_STATION", 0, {-30}, true},
    };
    for (const Repair &r : repairs) {
        SCOPED_TRACE(std::string(r.name) + " missing " + std::to_string(r.missing));
        ship.ship.hullIntegrity = {30 - r.missing, 30};
        LocationEvent *event = Event();
        event->eventName = r.name;
        for (int amount : r.amounts) event->damage.push_back(EventDamage{-1, amount, EventDamage::TYPE_NONE});
        EXPECT_EQ(world->CheckRequirements(event, false), r.offered);
    }
}

// Unmet requirements hide choices; of each group the met choice with the
// highest minimum stays, appended after the others in group order.
TEST_F(WorldEventsTest, RequirementFilterKeepsOneWinnerPerGroup)
{
    struct Choice {
        const char *label;
        int min;  // 0: no requirement
        int max;
        int group;
    };
    const int ANY = 2147483647;
    struct Row {
        const char *what;
        int held;
        bool testing;
        std::vector<Choice> choices;
        std::vector<std::string> shown;
    };
    const Row rows[] = {
        {"the higher minimum wins, at the end", 3, false, {{"low", 1, ANY, 2}, {"plain", 0, 0, -1}, {"high", 3, ANY, 2}},
         {"plain", "high"}},
        {"equal minimums keep the first", 2, false, {{"first", 2, ANY, 2}, {"second", 2, ANY, 2}, {"plain", 0, 0, -1}},
         {"plain", "first"}},
        {"groups in ascending order", 1, false, {{"five", 1, ANY, 5}, {"one", 1, ANY, 1}, {"plain", 0, 0, -1}},
         {"plain", "one", "five"}},
        {"an unmet member cannot win", 2, false, {{"met", 1, ANY, 1}, {"unmet", 3, ANY, 1}}, {"met"}},
        {"below the range is hidden", 1, false, {{"two to three", 2, 3, -1}, {"plain", 0, 0, -1}}, {"plain"}},
        {"above the range is hidden", 4, false, {{"two to three", 2, 3, -1}, {"plain", 0, 0, -1}}, {"plain"}},
        {"both bounds count", 3, false, {{"two to three", 2, 3, -1}}, {"two to three"}},
        {"the sweep meets every requirement", 1, true, {{"two to three", 2, 3, -1}, {"plain", 0, 0, -1}},
         {"two to three", "plain"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Player().SetEquipmentLevel("GADGET", row.held);
        world->testingBlueprints = row.testing;
        LocationEvent *event = Event();
        for (const Choice &c : row.choices) {
            Offer(event, c.label, nullptr, c.min == 0 ? ChoiceReq{} : Needs("GADGET", c.min, c.max, c.group));
        }
        world->CreateChoiceBox(event);

        EXPECT_EQ(ShownLabels(), row.shown);
        std::vector<std::string> kept, original;
        for (const auto &c : event->choices) kept.push_back(c.text.GetText());
        for (const auto &c : world->originalChoiceList) original.push_back(c.text.GetText());
        EXPECT_EQ(kept, row.shown);
        ASSERT_EQ(original.size(), row.choices.size());
        for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(original[i], row.choices[i].label);
    }
}

// Blue requirements highlight, unaffordable choices are disabled but never
// all of them, race requirements are remembered by their shown index, and
// a crew gain warns when the ship is full.
TEST_F(WorldEventsTest, ChoiceKindsRewardsAndCrewWarning)
{
    ShipManager &ship = Player();
    ship.currentScrap = 10;
    ship.SetEquipmentLevel("GADGET", 1);
    ship.SetEquipmentLevel("engi", 1);

    LocationEvent *costly = Event();
    costly->stuff.scrap = -50;
    LocationEvent *gift = Event();
    gift->stuff.scrap = 15;
    LocationEvent *recruit = Event();
    recruit->stuff.crew = 1;

    LocationEvent *event = Event();
    Offer(event, "unmet", gift, Needs("GADGET", 5));
    Offer(event, "blue", gift, Needs("GADGET", 1));
    Offer(event, "grey", gift, Needs("GADGET", 1, 2147483647, -1, false));
    Offer(event, "too dear", costly);
    Offer(event, "blue but too dear", costly, Needs("GADGET", 1));
    Offer(event, "engi", recruit, Needs("engi", 1));
    Offer(event, "hidden", gift, {}, true);
    Offer(event, "leave", nullptr);
    world->CreateChoiceBox(event);

    const std::vector<ChoiceText> &shown = gui->choiceBox.choices;
    ASSERT_EQ(shown.size(), 7u);
    const int kinds[] = {ChoiceText::CHOICE_SPECIAL, ChoiceText::CHOICE_NORMAL,  ChoiceText::CHOICE_INVALID,
                         ChoiceText::CHOICE_INVALID, ChoiceText::CHOICE_SPECIAL, ChoiceText::CHOICE_NORMAL,
                         ChoiceText::CHOICE_NORMAL};
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].type, kinds[i]) << shown[i].text;
    EXPECT_EQ(shown[0].rewards.scrap, 15);
    EXPECT_EQ(shown[2].rewards.scrap, -50);
    EXPECT_EQ(shown[4].rewards.crew, 1);
    EXPECT_TRUE(shown[5].rewards.GetEmpty(false)) << "a hidden reward is not summarised";
    EXPECT_TRUE(shown[6].rewards.GetEmpty(false));
    EXPECT_EQ(world->blueRaceChoices, std::vector<int>{4});
    EXPECT_EQ(shown[4].text, "engi") << "room aboard: no warning";

    // A full crew, or the sweep, adds the warning to crew gains it shows.
    struct Row {
        bool full;
        bool testing;
        bool hidden;
        bool warned;
    };
    const Row rows[] = {
        {false, false, false, false}, {true, false, false, true}, {false, true, false, true}, {true, false, true, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "full " << row.full << " testing " << row.testing << " hidden "
                                        << row.hidden);
        ship.bAutomated = row.full;  // an automated ship counts as full
        world->testingBlueprints = row.testing;
        LocationEvent *offer = Event();
        Offer(offer, "join", recruit, {}, row.hidden);
        world->CreateChoiceBox(offer);
        ASSERT_EQ(gui->choiceBox.choices.size(), 1u);
        EXPECT_EQ(gui->choiceBox.choices[0].text, row.warned ? "join" + Text("event_crew_full") : "join");
    }
    ship.bAutomated = false;
    world->testingBlueprints = false;

    // Nothing affordable: the first choice stays open so the dialog can close.
    LocationEvent *stuck = Event();
    Offer(stuck, "pay", costly);
    Offer(stuck, "pay more", costly);
    world->CreateChoiceBox(stuck);
    ASSERT_EQ(gui->choiceBox.choices.size(), 2u);
    EXPECT_EQ(gui->choiceBox.choices[0].type, ChoiceText::CHOICE_NORMAL);
    EXPECT_EQ(gui->choiceBox.choices[1].type, ChoiceText::CHOICE_INVALID);
}

// An offered system warns under the main text by what the ship has and how
// many slots are left; an owned system or a full ship disables the choice.
TEST_F(WorldEventsTest, SystemOffersWarnBySlotsLeft)
{
    const std::string update = Text("new_system_update");
    ASSERT_NE(update.find("\\1"), std::string::npos);
    auto slotsLeft = [&](const char *n) {
        std::string text = update;
        for (size_t at; (at = text.find("\\1")) != std::string::npos;) text.replace(at, 2, n);
        return text;
    };
    struct Row {
        const char *what;
        std::vector<int> installed;
        int offered;
        std::string warning;
        int kind;
    };
    const Row rows[] = {
        {"owned", {}, SYSTEM_SHIELDS, Text("new_system_owned"), ChoiceText::CHOICE_INVALID},
        {"a subsystem", {}, SYSTEM_BATTERY, "", ChoiceText::CHOICE_NORMAL},
        {"five systems", {}, SYSTEM_HACKING, slotsLeft("2"), ChoiceText::CHOICE_NORMAL},
        {"six systems", {SYSTEM_DRONES}, SYSTEM_HACKING, Text("new_system_penultimate"), ChoiceText::CHOICE_NORMAL},
        {"seven systems", {SYSTEM_DRONES, SYSTEM_TELEPORTER}, SYSTEM_HACKING, Text("new_system_last"),
         ChoiceText::CHOICE_NORMAL},
        {"eight systems", {SYSTEM_DRONES, SYSTEM_TELEPORTER, SYSTEM_CLOAKING}, SYSTEM_HACKING,
         Text("new_system_full"), ChoiceText::CHOICE_INVALID},
        {"a clone bay for a medical bay", {}, SYSTEM_CLONEBAY, Text("new_system_clonebay"), ChoiceText::CHOICE_NORMAL},
        {"a medical bay for a clone bay", {SYSTEM_CLONEBAY}, SYSTEM_MEDBAY, Text("new_system_medbay"),
         ChoiceText::CHOICE_NORMAL},
        // Even on a full ship the bays replace each other.
        {"a full ship swaps bays", {SYSTEM_DRONES, SYSTEM_TELEPORTER, SYSTEM_CLOAKING}, SYSTEM_CLONEBAY,
         Text("new_system_clonebay"), ChoiceText::CHOICE_NORMAL},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        for (int id : row.installed) Player().AddSystem(id);
        LocationEvent *install = Event();
        install->stuff.systemId = row.offered;
        LocationEvent *event = Event("A system for sale.");
        Offer(event, "take it", install);
        Offer(event, "leave", nullptr);
        world->CreateChoiceBox(event);
        EXPECT_EQ(gui->choiceBox.mainText, row.warning.empty() ? "A system for sale." : "A system for sale. \n\n" + row.warning);
        ASSERT_EQ(gui->choiceBox.choices.size(), 2u);
        EXPECT_EQ(gui->choiceBox.choices[0].type, row.kind);
        EXPECT_EQ(gui->choiceBox.choices[0].rewards.systemId, row.offered);
    }

    // Warnings of several choices are gathered with a paragraph between.
    TearDown();
    SetUp();
    LocationEvent *owned = Event();
    owned->stuff.systemId = SYSTEM_SHIELDS;
    LocationEvent *hacking = Event();
    hacking->stuff.systemId = SYSTEM_HACKING;
    LocationEvent *event = Event("Two systems.");
    Offer(event, "one", owned);
    Offer(event, "two", hacking);
    world->CreateChoiceBox(event);
    EXPECT_EQ(gui->choiceBox.mainText, "Two systems. \n\n" + Text("new_system_owned") + " \n\n" + slotsLeft("2"));
    EXPECT_EQ(world->lastMainText.GetText(), gui->choiceBox.mainText);
}

// The event's own summary: boarders, pursuit and arrival damage shown, and
// an upgrade cut to what the system can take or marked as impossible.
TEST_F(WorldEventsTest, SummaryShowsArrivalEffectsAndUpgradeOutcome)
{
    ShipManager &ship = Player();
    ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    ASSERT_NE(shields, nullptr);
    const int shieldRoom = shields->maxLevel - shields->powerState.second;
    ASSERT_GT(shieldRoom, 0);
    const int reactorRoom = ShipManager::REACTOR_LIMIT - PowerManager::GetPowerManager(0)->currentPower.second;
    ASSERT_GT(reactorRoom, 2);

    struct Row {
        const char *what;
        int id;
        int amount;
        int flag;
        int shownAmount;
    };
    const Row rows[] = {
        {"a system with room", SYSTEM_SHIELDS, 1, UPGRADE_SUCCESS, 1},
        {"cut to the room left", SYSTEM_SHIELDS, shieldRoom + 3, UPGRADE_SUCCESS, shieldRoom},
        {"the reactor", 17, 2, UPGRADE_SUCCESS, 2},
        {"a system the ship lacks", SYSTEM_DRONES, 1, UPGRADE_MISSING, 1},
        {"no system at all: random", 18, 1, UPGRADE_MISSING, 1},
        {"no system at all: room", 19, 1, UPGRADE_MISSING, 1},
        {"no system at all: every system", 16, 1, UPGRADE_MISSING, 1},
        {"no system at all: negative", -1, 1, UPGRADE_MISSING, 1},
        {"no upgrade", SYSTEM_SHIELDS, 0, UPGRADE_NONE, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        LocationEvent *event = Event();
        event->stuff.upgradeId = row.id;
        event->stuff.upgradeAmount = row.amount;
        world->CreateChoiceBox(event);
        EXPECT_EQ(gui->choiceBox.rewards.upgradeSuccessFlag, row.flag);
        EXPECT_EQ(gui->choiceBox.rewards.upgradeAmount, row.shownAmount);
        EXPECT_EQ(event->stuff.upgradeSuccessFlag, row.flag);
    }

    // At its maximum a system shows that nothing more fits.
    ship.UpgradeSystem(SYSTEM_SHIELDS, shieldRoom);
    LocationEvent *full = Event();
    full->stuff.upgradeId = SYSTEM_SHIELDS;
    full->stuff.upgradeAmount = 1;
    world->CreateChoiceBox(full);
    EXPECT_EQ(gui->choiceBox.rewards.upgradeSuccessFlag, UPGRADE_MAX);

    LocationEvent *arrival = Event();
    arrival->boarders.amount = 2;
    arrival->modifyPursuit = 1;
    arrival->damage = {{-1, 3, EventDamage::TYPE_NONE}, {SYSTEM_SHIELDS, -1, EventDamage::TYPE_FIRE}};
    arrival->stuff.hullDamage = 4;
    world->CreateChoiceBox(arrival);
    EXPECT_TRUE(gui->choiceBox.rewards.intruders);
    EXPECT_EQ(gui->choiceBox.rewards.fleetDelay, 1);
    EXPECT_EQ(gui->choiceBox.rewards.hullDamage, 6);
    EXPECT_FALSE(gui->choiceBox.rewards.GetEmpty(false));
}

// Goods change at once; fuel never goes below nothing and only scrap
// gained counts for the score.
TEST_F(WorldEventsTest, GoodsApplyAtOnce)
{
    ShipManager &ship = Player();
    ship.fuel_count = 3;
    ship.currentScrap = 10;
    const int missiles = ship.GetMissileCount();

    LocationEvent *event = Event();
    event->stuff.fuel = -7;
    event->stuff.missiles = 2;
    event->stuff.scrap = 12;
    EXPECT_EQ(world->ModifyResources(event), nullptr);
    EXPECT_EQ(ship.fuel_count, 0);
    EXPECT_EQ(ship.GetMissileCount(), missiles + 2);
    EXPECT_EQ(ship.currentScrap, 22);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_SCRAP].current, 12);

    event->stuff = ResourceEvent();
    event->stuff.fuel = 4;
    event->stuff.scrap = -5;
    world->ModifyResources(event);
    EXPECT_EQ(ship.fuel_count, 4);
    EXPECT_EQ(ship.currentScrap, 17);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_SCRAP].current, 12);
    EXPECT_TRUE(world->choiceHistory.empty());
}

// Items go to the equipment window when there is room; otherwise, or for an
// augmentation that cannot stack, a substitute giving 25 scrap comes back
// and its code joins the history.  Of two, the last is shown.
TEST_F(WorldEventsTest, ItemsThatCannotBeKeptBecomeSubstitutes)
{
    BlueprintManager &bps = BlueprintManager::Blueprints;
    const WeaponBlueprint *laser = bps.GetWeaponBlueprint("LASER_BURST_1");
    const DroneBlueprint *drone = bps.GetDroneBlueprint("COMBAT_1");
    const AugmentBlueprint *single = bps.GetAugmentBlueprint("REPAIR_ARM");
    const AugmentBlueprint *stacking = bps.GetAugmentBlueprint("AUTO_COOLDOWN");
    ASSERT_NE(laser->type, -1);
    ASSERT_NE(drone->type, -1);
    ASSERT_FALSE(single->stacking);
    ASSERT_TRUE(stacking->stacking);

    struct Row {
        const char *what;
        const WeaponBlueprint *weapon;
        const AugmentBlueprint *augment;
        const DroneBlueprint *drone;
        std::set<int> full;
        bool owned;  // the ship carries the augmentation already
        const char *substitute;
        std::vector<int> history;
        int weapons, augments, drones;
    };
    const Row rows[] = {
        {"a weapon with room", laser, nullptr, nullptr, {}, false, nullptr, {}, 1, 0, 0},
        {"a weapon, slots full", laser, nullptr, nullptr, {0}, false, "EQUIP_FULL", {103}, 0, 0, 0},
        {"a drone with room", nullptr, nullptr, drone, {3}, false, nullptr, {}, 0, 0, 1},
        {"a drone, slots full", nullptr, nullptr, drone, {1}, false, "EQUIP_FULL", {103}, 0, 0, 0},
        {"a new augmentation", nullptr, single, nullptr, {}, false, nullptr, {}, 0, 1, 0},
        {"an augmentation, slots full", nullptr, single, nullptr, {3}, false, "EQUIP_FULL", {103}, 0, 0, 0},
        {"a carried single augmentation", nullptr, single, nullptr, {}, true, "AUGMENT_FULL", {101}, 0, 0, 0},
        {"a carried stacking augmentation", nullptr, stacking, nullptr, {}, true, nullptr, {}, 0, 1, 0},
        {"two that cannot be kept", laser, single, nullptr, {0}, true, "AUGMENT_FULL", {103, 101}, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        world->choiceHistory.clear();
        EmptyHold();
        FillUp(row.full);
        if (row.owned) Player().AddAugmentation(row.augment->name);
        const int lasers = Held(laser->name);
        const int drones = Held(drone->name);
        const int augments = row.augment ? Held(row.augment->name) : 0;

        LocationEvent *event = Event();
        event->stuff.weapon = row.weapon;
        event->stuff.augment = row.augment;
        event->stuff.drone = row.drone;
        LocationEvent *substitute = world->ModifyResources(event);
        if (row.substitute == nullptr) {
            EXPECT_EQ(substitute, nullptr);
        } else {
            ASSERT_NE(substitute, nullptr);
            EXPECT_EQ(substitute->eventName, row.substitute);
            EXPECT_EQ(substitute->stuff.scrap, 25);
            EXPECT_FALSE(substitute->choices.empty());
        }
        EXPECT_EQ(world->choiceHistory, row.history);
        EXPECT_EQ(Held(laser->name) - lasers, row.weapons);
        EXPECT_EQ((row.augment ? Held(row.augment->name) : 0) - augments, row.augments);
        EXPECT_EQ(Held(drone->name) - drones, row.drones);
    }
}

// An event without text applies at once and opens no dialog, unless an item
// cannot be kept: then the substitute's dialog opens, and its 25 scrap come
// when it closes.
TEST_F(WorldEventsTest, EventWithoutTextAppliesAtOnce)
{
    ShipManager &ship = Player();
    ship.currentScrap = 0;
    LocationEvent *silent = Event("");
    silent->stuff.scrap = 10;
    world->CreateChoiceBox(silent);
    EXPECT_EQ(ship.currentScrap, 10);
    EXPECT_EQ(gui->choiceBox.mainText, "");
    EXPECT_EQ(world->lastLocationEvent, nullptr);

    // While a run loads, the saved state already holds what it gave.
    world->bLoadingGame = true;
    world->CreateChoiceBox(silent);
    EXPECT_EQ(ship.currentScrap, 10);
    world->bLoadingGame = false;

    FillUp({EQUIP_WEAPON});
    LocationEvent *armed = Event("");
    armed->stuff.weapon = BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1");
    world->lastLocationEvent = armed;
    world->CreateChoiceBox(armed);
    ASSERT_NE(world->lastLocationEvent, armed);
    LocationEvent *substitute = world->lastLocationEvent;
    EXPECT_EQ(substitute->eventName, "EQUIP_FULL");
    EXPECT_EQ(gui->choiceBox.mainText, substitute->text.GetText());
    EXPECT_FALSE(gui->choiceBox.mainText.empty());
    EXPECT_EQ(world->choiceHistory, std::vector<int>{WorldManager::EVENT_EQUIP_FULL});
    EXPECT_EQ(ship.currentScrap, 10);
    EXPECT_EQ(world->ModifyResources(substitute), nullptr);
    EXPECT_EQ(ship.currentScrap, 35);
}

// A substitute event that the data lacks is logged and left out: no dialog
// and no code in the history.
TEST_F(WorldEventsTest, MissingSubstituteIsLoggedAndLeftOut)
{
    EventGenerator &generator = EventGenerator::Generator;
    ASSERT_TRUE(generator.events.count("EQUIP_FULL"));
    EventTemplate *kept = generator.events["EQUIP_FULL"];
    generator.events.erase("EQUIP_FULL");
    FillUp({EQUIP_WEAPON});
    const int lasers = Held("LASER_BURST_1");

    LocationEvent *event = Event();
    event->stuff.weapon = BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1");
    EXPECT_EQ(world->ModifyResources(event), nullptr);
    EXPECT_TRUE(world->choiceHistory.empty());
    EXPECT_TRUE(Logged("substitute event EQUIP_FULL"));
    EXPECT_EQ(Held("LASER_BURST_1"), lasers);
    generator.events["EQUIP_FULL"] = kept;
}

// Upgrades go only to the reactor and the systems 0-15, systems are
// installed, items removed.
TEST_F(WorldEventsTest, UpgradesSystemsAndRemovals)
{
    ShipManager &ship = Player();
    PowerManager *reactor = PowerManager::GetPowerManager(0);
    const int bars = reactor->currentPower.second;
    const int shields = ship.GetSystem(SYSTEM_SHIELDS)->powerState.second;
    ship.AddAugmentation("REPAIR_ARM");

    LocationEvent *event = Event();
    event->stuff.upgradeId = 17;
    event->stuff.upgradeAmount = 2;
    event->stuff.systemId = SYSTEM_DRONES;
    event->stuff.removeItem = "REPAIR_ARM";
    world->ModifyResources(event);
    EXPECT_EQ(reactor->currentPower.second, bars + 2);
    EXPECT_TRUE(ship.HasSystem(SYSTEM_DRONES));
    EXPECT_EQ(ship.HasAugmentation("REPAIR_ARM"), 0);

    for (int id : {16, 18, 19, -1}) {
        SCOPED_TRACE(id);
        LocationEvent *odd = Event();
        odd->stuff.upgradeId = id;
        odd->stuff.upgradeAmount = 1;
        world->ModifyResources(odd);
        EXPECT_EQ(reactor->currentPower.second, bars + 2);
        EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, shields);
    }
    LocationEvent *shieldUp = Event();
    shieldUp->stuff.upgradeId = SYSTEM_SHIELDS;
    shieldUp->stuff.upgradeAmount = 1;
    world->ModifyResources(shieldUp);
    EXPECT_EQ(ship.GetSystem(SYSTEM_SHIELDS)->powerState.second, shields + 1);
}

// A sector names the hands its events offer without looking aboard (loading
// draws the sector again with the crew as saved): a name someone aboard
// holds by the time the hand is shown or joins gives way to one nobody holds,
// and the hand joins under the name its summary showed.
TEST_F(WorldEventsTest, HandsJoinUnderNamesNobodyAboardHolds)
{
    ShipManager &ship = Player();
    const auto aboard = [&] {
        std::vector<std::string> names;
        for (CrewMember *crew : ship.vCrewList) {
            if (crew && !crew->IsDead()) names.push_back(crew->GetLongName());
        }
        return names;
    };
    ASSERT_FALSE(aboard().empty());
    const std::string held = aboard().front();
    const auto named = [](LocationEvent *event, const std::string &name, int count) {
        event->stuff.crew = count;
        event->stuff.crewBlue = BlueprintManager::Blueprints.GetCrewBlueprint("engi");
        event->stuff.crewBlue.crewNameLong = TextString(name, true);
        event->stuff.crewBlue.crewName = TextString(CrewBlueprint::ShortenName(name), true);
    };

    // Offered by a choice: the summary shows the new name, and it joins so.
    LocationEvent *recruit = Event();
    named(recruit, held, 1);
    LocationEvent *event = Event();
    Offer(event, "join", recruit);
    world->CreateChoiceBox(event);
    ASSERT_EQ(gui->choiceBox.choices.size(), 1u);
    const CrewBlueprint &shown = gui->choiceBox.choices[0].rewards.crewBlue;
    const std::string fresh = shown.crewNameLong.GetText();
    EXPECT_FALSE(fresh.empty());
    EXPECT_NE(fresh, held);
    EXPECT_EQ(shown.crewName.GetText(), CrewBlueprint::ShortenName(fresh));
    world->ModifyResources(recruit);
    EXPECT_EQ(aboard().back(), fresh);

    // Two hands of one name held aboard, and a name nobody holds: every
    // name aboard is its own, the free one kept as drawn.
    struct Row {
        const char *name;
        int count;
    };
    const Row rows[] = {{held.c_str(), 2}, {"Quillon Vey", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LocationEvent *hire = Event();
        named(hire, row.name, row.count);
        const size_t before = aboard().size();
        world->ModifyResources(hire);
        std::vector<std::string> names = aboard();
        ASSERT_EQ(names.size(), before + size_t(row.count));
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
        if (row.name != held) EXPECT_EQ(aboard().back(), row.name);
    }
}

// Crew gained join with their skills; crew lost die, or with a clone bay
// and a cloneable loss come back in the bay, once, with the clone text.
TEST_F(WorldEventsTest, CrewGainedAndLost)
{
    ShipManager &ship = Player();
    const int crew = ship.CountCrew(false);
    ASSERT_GT(crew, 1);

    LocationEvent *hire = Event();
    hire->stuff.crew = 2;
    hire->stuff.crewBlue = BlueprintManager::Blueprints.GetCrewBlueprint("engi");
    world->ModifyResources(hire);
    EXPECT_EQ(ship.CountCrew(false), crew + 2);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_CREW].current, 2);

    // The member a loss takes is chosen when its dialog opens, by a seed
    // the run save keeps: the same seed chooses the same member.
    LocationEvent *loss = Event("Someone must go.");
    loss->stuff.crew = -1;
    world->CreateChoiceBox(loss);
    ASSERT_NE(world->lastSelectedCrewSeed, -1);
    const std::string chosen = loss->stuff.crewBlue.crewNameLong.GetText();
    ASSERT_FALSE(chosen.empty());
    loss->stuff.crewBlue = CrewBlueprint();
    world->CreateChoiceBox(loss);
    EXPECT_EQ(loss->stuff.crewBlue.crewNameLong.GetText(), chosen);

    struct Row {
        const char *what;
        bool cloneBay;
        bool cloneable;
        const char *cloneText;
        bool traitor;
        int lost;
        bool dummy;
        int intruders;
    };
    const Row rows[] = {
        {"no clone bay", false, true, "Cloned.", false, 1, false, 0},
        {"a traitor", false, false, "", true, 1, false, 1},
        {"cloned with a text", true, true, "Back from the bay.", false, 0, true, 0},
        {"cloned without a text", true, true, "", false, 0, false, 0},
        {"a bay but not cloneable", true, false, "", false, 1, false, 0},
        {"two lost, the bay stops at the first", true, true, "", false, 0, false, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        ShipManager &fresh = Player();
        if (row.cloneBay) fresh.AddSystem(SYSTEM_CLONEBAY);
        ASSERT_EQ(fresh.HasEquipment("clonebay") > 0, row.cloneBay);
        const int before = fresh.CountCrew(false);

        LocationEvent *event = Event("Someone must go.");
        event->stuff.crew = std::string(row.what).rfind("two", 0) == 0 ? -2 : -1;
        event->stuff.cloneable = row.cloneable;
        event->stuff.cloneText = TextString(row.cloneText, true);
        event->stuff.traitor = row.traitor;
        world->CreateChoiceBox(event);
        const CrewBlueprint member = event->stuff.crewBlue;
        CrewMember *found = fresh.FindCrew(member);
        ASSERT_NE(found, nullptr);

        LocationEvent *substitute = world->ModifyResources(event);
        EXPECT_EQ(fresh.CountCrew(false), before - row.lost);
        EXPECT_EQ(fresh.CountCrew(true), row.intruders);
        EXPECT_EQ(AchievementTracker::Tracker.gameFlags["lost_crew"], row.lost);
        if (row.lost == 0) {
            EXPECT_FALSE(found->IsDead());
            EXPECT_EQ(found->iRoomId, fresh.GetSystemRoom(SYSTEM_CLONEBAY));
        }
        if (row.dummy) {
            ASSERT_NE(substitute, nullptr);
            EXPECT_EQ(substitute->eventName, "DUMMY");
            EXPECT_EQ(substitute->text.GetText(), row.cloneText);
            EXPECT_EQ(substitute->stuff.scrap, 0);
            EXPECT_EQ(world->choiceHistory, std::vector<int>{WorldManager::EVENT_CLONED});
        } else {
            EXPECT_EQ(substitute, nullptr);
            EXPECT_TRUE(world->choiceHistory.empty());
        }
    }
}

// A follow-up event at the beacon becomes the event shown; a ship unlock
// adds its text when it is new and always sets the ship's quest
// achievement; ids outside the player ships are logged and ignored.
TEST_F(WorldEventsTest, FollowUpUnlocksShipsAndShowsItself)
{
    struct Row {
        int ship;
        bool known;  // unlocked before
        bool textAdded;
        const char *achievement;
    };
    const Row rows[] = {
        {3, false, true, "PLAYER_SHIP_CIRCLE_QUEST"},
        {3, true, false, "PLAYER_SHIP_CIRCLE_QUEST"},
        {0, false, true, "PLAYER_SHIP_HARD_QUEST"},
        {9, false, true, "PLAYER_SHIP_ANAEROBIC_QUEST"},
        {10, false, false, nullptr},
        {-2, false, false, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.ship);
        LockAllLayouts();
        ResetAchievementLog();
        logged.clear();
        if (row.known) ScoreKeeper::Keeper.unlocked[row.ship][0] = true;
        LocationEvent *event = Event("A ship in the dock.");
        event->unlockShip = row.ship;
        event->unlockShipText = TextString("It is yours now.", true);
        Offer(event, "leave", nullptr);
        world->UpdateLocation(event);

        EXPECT_EQ(world->lastLocationEvent, event);
        EXPECT_EQ(gui->choiceBox.mainText, row.textAdded ? "A ship in the dock. \n\nIt is yours now." : "A ship in the dock.");
        ASSERT_EQ(gui->choiceBox.choices.size(), 1u);
        if (row.achievement != nullptr) {
            EXPECT_EQ(UnlockedLayouts(), (std::set<std::pair<int, int>>{{row.ship, 0}}));
            EXPECT_EQ(awardedAchievements, std::vector<std::string>{row.achievement});
            EXPECT_FALSE(Logged("unknown ship"));
        } else {
            EXPECT_TRUE(UnlockedLayouts().empty());
            EXPECT_TRUE(awardedAchievements.empty());
            EXPECT_TRUE(Logged("unknown ship"));
        }
    }

    LocationEvent *chart = Event("A chart of the sector.");
    chart->reveal_map = true;
    chart->modifyPursuit = 2;
    const int pursuit = world->starMap.pursuitDelay;
    EXPECT_FALSE(world->starMap.bMapRevealed);
    world->UpdateLocation(chart);
    EXPECT_TRUE(world->starMap.bMapRevealed);
    EXPECT_EQ(world->starMap.pursuitDelay, pursuit + 2);

    // Nothing is shown while the player's ship is going down.
    LocationEvent *late = Event("Too late.");
    Player().bDestroyed = true;
    world->UpdateLocation(late);
    EXPECT_NE(world->lastLocationEvent, late);
    world->CreateChoiceBox(late);
    EXPECT_NE(gui->choiceBox.mainText, "Too late.");
    Player().bDestroyed = false;

    logged.clear();
    world->CreateChoiceBox(nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{"event was NULL\n"});
}

}  // namespace

}  // namespace WorldManagerEvents_test
