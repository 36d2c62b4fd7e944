// labels: unit
// Setting a beacon up from its event and taking it down: the event's damage
// by named, random and room systems with its fire and breach (and the ids
// that hit no room), status effects by target and system, boarders against
// the intruder cap, the quest, unlock and sector-five texts, what loading
// leaves out, the images of a revisited beacon, and on leaving the enemy
// ship's fate: waiting at its beacon as it was left, gone after an outcome,
// kept whole by a fleet-held beacon, and the boss object kept.

#include "beacon_world.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/OuterHull.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/Store.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace WorldManagerLocation_test {

namespace {

using beacon_world::BeaconWorld;

class BeaconSetUp : public BeaconWorld {
protected:
    int SystemDamageTotal()
    {
        int total = 0;
        for (int id = 0; id < 16; ++id) total += std::max(Player().GetSystemDamage(id), 0);
        return total;
    }

    int Breaches(int room)
    {
        int n = 0;
        for (Repairable *wall : Player().ship.GetHullBreaches(true)) n += wall->GetRoomId() == room ? 1 : 0;
        return n;
    }

    int Walls(int room)
    {
        int n = 0;
        for (Repairable *wall : Player().ship.GetHullBreaches(false)) n += wall->GetRoomId() == room ? 1 : 0;
        return n;
    }

    int Fires(int room) { return Player().fireSpreader.CountInRoom(room); }

    // A hostile enemy of a package blueprint for `event`.
    static void HostileShip(LocationEvent &event, const std::string &blueprint = "ZV_PIRATE_CORSAIR")
    {
        event.ship.present = true;
        event.ship.hostile = true;
        event.ship.blueprint = blueprint;
        event.ship.escapeThreshold = RandomAmount(0, 0, -1.0f);
        event.ship.surrenderThreshold = RandomAmount(0, 0, -1.0f);
    }

    CompleteShip *Enemy() { return world->ships.empty() ? nullptr : world->ships.front(); }
};

// What one event damage does to the player's ship: the hull change applied
// is the answer, then the room it names takes system damage and its effect.
TEST_F(BeaconSetUp, EventDamageHitsTheHullThenTheRoomItNames)
{
    const int oxygenRoom = Player().GetSystemRoom(SYSTEM_OXYGEN);
    ASSERT_GE(oxygenRoom, 0);
    ASSERT_GT(Walls(oxygenRoom), 0) << "the oxygen room needs an outer wall to breach";
    const int systems = static_cast<int>(Player().GetSystemList().size());
    ASSERT_GT(systems, 2);
    const int thirdSystemRoom = Player().GetSystemList()[2]->GetRoomId();
    const int rooms = ShipGraph::GetShipInfo(0)->RoomCount();
    ASSERT_GT(rooms, 3);

    struct Case {
        const char *what;
        int missing;
        EventDamage damage;
        // The first draws, when the case needs them fixed.
        std::vector<int> draws;
        int applied;
        // The room expected to take system damage or the effect; -1 none.
        int room;
        bool systemDamage;
        bool fire;
        bool breach;
    };
    // The system's damage label takes a draw for its offset before the
    // random effect is chosen.
    const int kLabel = 10;
    const Case cases[] = {
        {"repair larger than the damage taken", 1, {-1, -3, EventDamage::TYPE_NONE}, {}, -1, -1, false, false, false},
        {"hull only", 0, {-1, 2, EventDamage::TYPE_NONE}, {}, 2, -1, false, false, false},
        {"more than the hull holds", 0, {-1, 1000, EventDamage::TYPE_NONE}, {}, MaxHull(), -1, false, false, false},
        {"named system", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_NONE}, {}, 1, oxygenRoom, true, false, false},
        {"reactor hits no room", 0, {17, 1, EventDamage::TYPE_FIRE}, {}, 1, -1, false, false, false},
        {"all systems is no room", 0, {16, 1, EventDamage::TYPE_FIRE}, {}, 1, -1, false, false, false},
        {"unknown id", 0, {27, 1, EventDamage::TYPE_BOTH}, {}, 1, -1, false, false, false},
        {"negative id", 0, {-5, 1, EventDamage::TYPE_BOTH}, {}, 1, -1, false, false, false},
        {"fire", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_FIRE}, {}, 1, oxygenRoom, true, true, false},
        {"breach", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_BREACH}, {}, 1, oxygenRoom, true, false, true},
        {"both", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_BOTH}, {}, 1, oxygenRoom, true, true, true},
        {"random, odd draw", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_RANDOM}, {kLabel, 7}, 1, oxygenRoom, true, true, false},
        {"random, even draw", 0, {SYSTEM_OXYGEN, 1, EventDamage::TYPE_RANDOM}, {kLabel, 8}, 1, oxygenRoom, true, false, true},
        {"random system", 0, {18, 1, EventDamage::TYPE_NONE}, {systems * 5 + 2}, 1, thirdSystemRoom, true, false, false},
        {"random room", 0, {19, 0, EventDamage::TYPE_FIRE}, {rooms * 3 + 3}, 0, 3, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SwapPlayerShip(*BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD", -1));
        Player().ship.hullIntegrity.first = MaxHull() - c.missing;
        const int before = Hull();
        Globals::RNG.ResetForTest();
        for (int v : c.draws) Globals::RNG.QueueForTest({v});

        EXPECT_EQ(world->PossibleDamage(c.damage), c.applied);
        EXPECT_EQ(Hull(), before - c.applied);
        const bool damaged = SystemDamageTotal() > 0;
        EXPECT_EQ(damaged, c.systemDamage);
        if (c.room >= 0) {
            ShipSystem *system = Player().GetSystemInRoom(c.room);
            if (c.systemDamage) {
                ASSERT_NE(system, nullptr);
                EXPECT_EQ(Player().GetSystemDamage(system->GetId()), c.damage.amount);
            }
            EXPECT_EQ(Fires(c.room) > 0, c.fire);
            EXPECT_EQ(Breaches(c.room), c.breach ? 1 : 0);
        } else {
            int fires = 0;
            for (int room = 0; room < rooms; ++room) fires += Fires(room);
            EXPECT_EQ(fires, 0);
            EXPECT_TRUE(Player().ship.GetHullBreaches(true).empty());
        }
    }
}

// A random system on a ship without systems and a random room on a ship
// without rooms damage the hull alone.
TEST_F(BeaconSetUp, RandomTargetsOnAnEmptyShipDamageTheHullOnly)
{
    ShipBlueprint bare = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD", -1);
    bare.systems.clear();
    bare.systemInfo.clear();
    bare.weapons.clear();
    bare.drones.clear();
    SwapPlayerShip(bare);
    ASSERT_TRUE(Player().GetSystemList().empty());
    std::vector<const Room *> rooms;
    for (bool roomless : {false, true}) {
        // The graph without its rooms stands for a ship that has none.
        if (roomless) std::swap(rooms, ShipGraph::GetShipInfo(0)->rooms);
        for (int system : {18, 19}) {
            SCOPED_TRACE(std::string(roomless ? "no rooms, " : "no systems, ") + std::to_string(system));
            if (!roomless && system == 19) continue;
            const int before = Hull();
            EXPECT_EQ(world->PossibleDamage({system, 2, EventDamage::TYPE_BOTH}), 2);
            EXPECT_EQ(Hull(), before - 2);
            EXPECT_TRUE(Player().ship.GetHullBreaches(true).empty());
        }
        if (roomless) std::swap(rooms, ShipGraph::GetShipInfo(0)->rooms);
    }
}

// Arrival records the hull change applied in place of each damage amount,
// and counts the beacon as explored unless the fleet holds it.
TEST_F(BeaconSetUp, ArrivalRecordsAppliedDamageAndCountsExploredBeacons)
{
    Player().ship.hullIntegrity.first = MaxHull() - 1;
    LocationEvent event;
    event.damage = {{-1, -3, EventDamage::TYPE_NONE}, {-1, 2, EventDamage::TYPE_NONE}, {17, 1, EventDamage::TYPE_NONE}};
    Location loc;
    Arrive(loc, event);
    ASSERT_EQ(event.damage.size(), 3u);
    EXPECT_EQ(event.damage[0].amount, -1);
    EXPECT_EQ(event.damage[1].amount, 2);
    EXPECT_EQ(event.damage[2].amount, 1);
    EXPECT_EQ(Hull(), MaxHull() - 3);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_EXPLORED].current, 1);
    EXPECT_EQ(world->baseLocationEvent, &event);
    EXPECT_EQ(world->lastLocationEvent, &event);
    EXPECT_EQ(world->playerHull, MaxHull() - 1) << "taken before the damage";

    LocationEvent fleet;
    fleet.fleetPosition = FLEET_REBEL;
    Location fleetLoc;
    Arrive(fleetLoc, fleet);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_EXPLORED].current, 1);
    Leave();
}

// A beacon without an event (the boss's, when its event cannot be made)
// leaves the player's ship alone in empty space.
TEST_F(BeaconSetUp, BeaconWithoutAnEvent)
{
    Location loc;
    world->ClearLocation();
    world->CreateLocation(&loc);
    EXPECT_EQ(world->baseLocationEvent, nullptr);
    EXPECT_TRUE(world->ships.empty());
    EXPECT_EQ(world->playerShip->enemyShip, nullptr);
    EXPECT_EQ(world->space.ships, std::vector<ShipManager *>{&Player()});
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_EXPLORED].current, 0);
}

// While a saved run is rebuilt, only the map reveal is taken from the
// event: no ship, damage, pursuit, boarders, explored count or dialog.
TEST_F(BeaconSetUp, LoadingLeavesOutWhatTheSaveRestores)
{
    LocationEvent event;
    HostileShip(event);
    event.damage = {{-1, 3, EventDamage::TYPE_NONE}};
    event.reveal_map = true;
    event.modifyPursuit = 2;
    event.boarders.amount = 2;
    event.boarders.type = "human";
    world->generatedEvent = "KEPT";
    world->choiceHistory = {1, 2};
    world->bLoadingGame = true;
    Location loc;
    Arrive(loc, event);
    world->bLoadingGame = false;

    EXPECT_TRUE(world->ships.empty());
    EXPECT_EQ(world->playerShip->enemyShip, nullptr);
    EXPECT_EQ(Hull(), MaxHull());
    EXPECT_EQ(event.damage[0].amount, 3);
    EXPECT_TRUE(world->starMap.bMapRevealed);
    EXPECT_EQ(world->starMap.pursuitDelay, 0);
    EXPECT_EQ(Player().iIntruderCount, 0);
    EXPECT_EQ(Player().CountCrew(true), 0);
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_EXPLORED].current, 0);
    EXPECT_EQ(world->generatedEvent, "KEPT");
    EXPECT_EQ(world->choiceHistory, (std::vector<int>{1, 2}));
}

// Boarders are sent up to the intruder cap, and only sent ones bring the
// super-shield text.
TEST_F(BeaconSetUp, BoardersStopAtTheIntruderCap)
{
    struct Case {
        int intruders;
        int amount;
        bool sent;
    };
    const Case cases[] = {{0, 2, true}, {14, 1, true}, {15, 2, false}, {0, 0, false}, {0, -1, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.intruders) + " aboard, " + std::to_string(c.amount) + " sent");
        Player().iIntruderCount = c.intruders;
        BoardingEvent boarders;
        boarders.amount = c.amount;
        boarders.type = "human";
        const int before = Player().CountCrew(true);
        EXPECT_EQ(world->AddBoarders(boarders), c.sent);
        EXPECT_EQ(Player().CountCrew(true) - before, c.sent ? c.amount : 0);
    }
}

// Boarders sent aboard a ship behind a super shield bring its text; boarders
// held back by the cap bring none.
TEST_F(BeaconSetUp, SuperShieldTextOnlyWithBoardersSent)
{
    Globals::Library.dictionary["intruder_energy"] = "Shield notice";
    Player().shieldSystem->shields.power.super = {5, 5};
    for (int intruders : {0, 15}) {
        SCOPED_TRACE(intruders);
        LocationEvent event;
        event.text = TextString("Boarded.", true);
        event.boarders.amount = 1;
        event.boarders.type = "human";
        // Intruders are recounted on arrival: they must really be aboard.
        if (intruders > 0) world->playerShip->AddBoarders(intruders, "human", false);
        Location loc;
        Arrive(loc, event);
        EXPECT_EQ(event.text.GetText(), intruders == 0 ? "Boarded. \n\nShield notice" : "Boarded.");
        Leave();
    }
}

// The texts arrival appends: the quest's placement, a ship unlocked, and
// the sector-five unlock of the third ship for the first ship's pilots.
TEST_F(BeaconSetUp, ArrivalAppendsQuestAndUnlockTexts)
{
    Globals::Library.dictionary["no_time"] = "No time.";
    Globals::Library.dictionary["added_quest_sector"] = "Next sector.";
    Globals::Library.dictionary["circle_ship"] = "Circle.";

    struct Case {
        const char *what;
        int worldLevel;
        std::string quest;
        int unlockShip;
        bool alreadyUnlocked;
        std::string currentShip;
        std::string text;
        std::vector<std::string> achievements;
        std::set<std::pair<int, int>> unlocks;
    };
    const std::vector<Case> cases = {
        {"quest without a map, early", 5, "SOME_QUEST", -1, false, "PLAYER_SHIP_STEALTH", "Base. \n\nNext sector.", {}, {}},
        {"quest without a map, late", 6, "SOME_QUEST", -1, false, "PLAYER_SHIP_STEALTH", "Base. \n\nNo time.", {}, {}},
        {"new ship", 0, "", 2, false, "PLAYER_SHIP_STEALTH", "Base. \n\nUnlocked!", {"PLAYER_SHIP_MANTIS_QUEST"}, {{2, 0}}},
        {"known ship", 0, "", 2, true, "PLAYER_SHIP_STEALTH", "Base.", {"PLAYER_SHIP_MANTIS_QUEST"}, {{2, 0}}},
        {"ship id out of range", 0, "", 10, false, "PLAYER_SHIP_STEALTH", "Base.", {}, {}},
        {"sector five, first ship", 4, "", -1, false, "PLAYER_SHIP_HARD_2", "Base. \n\nCircle.", {}, {{3, 0}}},
        {"sector five, other ship", 4, "", -1, false, "PLAYER_SHIP_STEALTH", "Base.", {}, {}},
        {"sector four, first ship", 3, "", -1, false, "PLAYER_SHIP_HARD", "Base.", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetAchievementLog();
        LockAllLayouts();
        if (c.alreadyUnlocked) ScoreKeeper::Keeper.unlocked[c.unlockShip][0] = true;
        AchievementTracker::Tracker.currentShip = c.currentShip;
        world->starMap.worldLevel = c.worldLevel;
        LocationEvent event;
        event.text = TextString("Base.", true);
        event.quest = c.quest;
        event.unlockShip = c.unlockShip;
        event.unlockShipText = TextString("Unlocked!", true);
        Location loc;
        Arrive(loc, event);
        EXPECT_EQ(event.text.GetText(), c.text);
        EXPECT_EQ(awardedAchievements, c.achievements);
        EXPECT_EQ(UnlockedLayouts(), c.unlocks);
        Leave();
    }
}

// An event's status effects reach the ships their target names: all
// systems means 0 to 15 and leaves the reactor alone.
TEST_F(BeaconSetUp, StatusEffectsReachTheShipsTheyTarget)
{
    struct Case {
        const char *what;
        StatusEffect effect;
        bool player;
        bool enemy;
    };
    const Case cases[] = {
        {"storm on all", StatusEffect::GetStormEffect(), true, true},
        {"enemy only", {StatusEffect::TYPE_DIVIDE, 17, 2, StatusEffect::TARGET_ENEMY}, false, true},
        {"player only", {StatusEffect::TYPE_DIVIDE, 17, 2, StatusEffect::TARGET_PLAYER}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LocationEvent event;
        HostileShip(event);
        event.statusEffects = {c.effect};
        Location loc;
        Arrive(loc, event);
        ASSERT_NE(Enemy(), nullptr);
        PowerManager *player = PowerManager::GetPowerManager(0);
        PowerManager *enemy = PowerManager::GetPowerManager(1);
        EXPECT_EQ(player->iTempDividePower, c.player ? 2 : 1);
        EXPECT_EQ(enemy->iTempDividePower, c.enemy ? 2 : 1);
        EXPECT_EQ(world->currentEffects.size(), 1u);
        Leave();
    }

    // Every system of the player's ship limited, the reactor not.
    const int uncapped = PowerManager::GetPowerManager(0)->iTempPowerCap;
    LocationEvent event;
    event.statusEffects = {{StatusEffect::TYPE_LIMIT, 16, 1, StatusEffect::TARGET_ALL}};
    Location loc;
    Arrive(loc, event);
    for (ShipSystem *system : Player().GetSystemList()) {
        SCOPED_TRACE(system->GetId());
        EXPECT_LE(system->GetPowerCap(), 1);
    }
    EXPECT_EQ(PowerManager::GetPowerManager(0)->iTempPowerCap, uncapped);
    Leave();
}

// A beacon seen before keeps its background and planet.
TEST_F(BeaconSetUp, RevisitShowsTheSameImages)
{
    LocationEvent first;
    first.spaceImage = "BACKGROUND";
    first.planetImage = "PLANET";
    Location loc;
    Arrive(loc, first);
    const ImageDesc back = loc.space;
    const ImageDesc planet = loc.planet;
    ASSERT_NE(back.tex, nullptr);
    const std::string planetList = loc.planetImage;

    // Other beacons until the background has changed.
    LocationEvent elsewhere[8];
    Location other[8];
    for (int i = 0; i < 8 && world->space.currentBack == back.tex; ++i) {
        elsewhere[i].spaceImage = "BACKGROUND";
        elsewhere[i].planetImage = "PLANET";
        Arrive(other[i], elsewhere[i]);
    }
    ASSERT_NE(world->space.currentBack, back.tex);

    Arrive(loc, first);
    EXPECT_EQ(world->space.currentBack, back.tex);
    EXPECT_EQ(world->space.currentPlanet.tex, planet.tex);
    EXPECT_EQ(world->space.currentPlanet.x, planet.x);
    EXPECT_EQ(world->space.currentPlanet.y, planet.y);
    EXPECT_EQ(loc.planetImage, planetList);
}

// Leaving a beacon decides its encounter: a hostile ship waits there as it
// was left, a finished one is gone, and a fleet-held beacon keeps its ship.
TEST_F(BeaconSetUp, LeavingDecidesWhetherTheShipWaits)
{
    enum Fate { HOSTILE, SURRENDERED, ESCAPING, DESTROYED, PEACEFUL };
    struct Case {
        const char *what;
        Fate fate;
        int fleet;
        bool waits;
    };
    const Case cases[] = {
        {"hostile", HOSTILE, FLEET_NONE, true},
        {"surrendered", SURRENDERED, FLEET_NONE, false},
        {"escaping", ESCAPING, FLEET_NONE, false},
        {"destroyed", DESTROYED, FLEET_NONE, false},
        {"not hostile", PEACEFUL, FLEET_NONE, false},
        {"surrendered at a fleet beacon", SURRENDERED, FLEET_REBEL, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LocationEvent event;
        HostileShip(event);
        event.fleetPosition = c.fleet;
        event.ship.surrender = "SOME_SURRENDER";
        Location loc;
        Arrive(loc, event);
        CompleteShip *enemy = Enemy();
        ASSERT_NE(enemy, nullptr);
        const int hull = enemy->shipManager->ship.hullIntegrity.second - 4;
        enemy->shipManager->ship.hullIntegrity.first = hull;
        switch (c.fate) {
        case HOSTILE: break;
        case SURRENDERED: enemy->shipAI.surrendered = true; break;
        case ESCAPING: enemy->shipAI.escaping = true; break;
        case DESTROYED: enemy->shipAI.destroyed = true; break;
        case PEACEFUL: enemy->shipManager->hostile = false; break;
        }

        Leave();
        EXPECT_TRUE(world->ships.empty());
        EXPECT_EQ(event.ship.present, c.waits);
        if (!c.waits) continue;
        EXPECT_TRUE(event.ship.hostile);
        EXPECT_EQ(event.ship.surrender, "SOME_SURRENDER");

        // Back again: the same ship as it was left.
        Arrive(loc, event);
        ASSERT_NE(Enemy(), nullptr);
        // The fleet's ship was never saved: it comes back new.
        const int full = Enemy()->shipManager->ship.hullIntegrity.second;
        EXPECT_EQ(Enemy()->shipManager->ship.hullIntegrity.first, c.fleet == FLEET_REBEL ? full : hull);
        EXPECT_TRUE(Enemy()->shipManager->hostile);
        Leave();
    }
}

// Player crew still aboard the enemy when the beacon is left die for good.
TEST_F(BeaconSetUp, CrewLeftAboardAreLost)
{
    LocationEvent event;
    HostileShip(event);
    Location loc;
    Arrive(loc, event);
    CompleteShip *enemy = Enemy();
    ASSERT_NE(enemy, nullptr);
    CrewMember *boarder = enemy->shipManager->AddCrewMember(CrewBlueprint(), 0, false, 0, true);
    ASSERT_NE(boarder, nullptr);
    boarder->iShipId = 0;
    ASSERT_EQ(enemy->shipManager->CountCrew(true), 1);

    LocationEvent next;
    Location away;
    Arrive(away, next);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["lost_crew"], 1);
    EXPECT_TRUE(world->ships.empty());
    EXPECT_EQ(world->playerShip->enemyShip, nullptr);
    EXPECT_FALSE(world->currentShipEvent.present);
}

// The boss's beacon: leaving it frees the stage's ship and keeps the boss.
TEST_F(BeaconSetUp, LeavingTheBossKeepsTheBossShip)
{
    Location loc;
    loc.boss = true;
    world->ClearLocation();
    world->CreateLocation(&loc);
    ASSERT_EQ(Enemy(), world->bossShip);
    ASSERT_NE(world->bossShip->shipManager, nullptr);
    BossShip *boss = world->bossShip;

    LocationEvent next;
    Location away;
    Arrive(away, next);
    EXPECT_EQ(world->bossShip, boss);
    EXPECT_EQ(boss->shipManager, nullptr);
    EXPECT_TRUE(world->ships.empty());
}

// A beacon's store outlives the visits: shown again on return (closed while
// a run is loading), and the event's own flag asks for none anew.
TEST_F(BeaconSetUp, StoreSurvivesTheVisit)
{
    // As a started run does: the store window gets its tabs around the ship.
    world->commandGui->LinkShip(world->playerShip);
    Store store;
    LocationEvent event;
    event.store = true;
    event.pStore = &store;
    Location loc;
    for (bool loading : {false, true}) {
        SCOPED_TRACE(loading ? "loading" : "arriving");
        world->commandGui->storeScreens.SetNewWindow(nullptr, 0);
        world->commandGui->storeScreens.Close();
        world->bLoadingGame = loading;
        Arrive(loc, event);
        world->bLoadingGame = false;
        EXPECT_EQ(world->commandGui->storeScreens.GetWindow(0), &store);
        EXPECT_EQ(world->commandGui->storeScreens.bOpen, !loading);
        Leave();
        EXPECT_EQ(event.pStore, &store);
    }
}

// The ship names an event tree can bring: the boss's next stage, a saved
// ship's blueprint, a generated ship's image, then the choices' in order.
TEST_F(BeaconSetUp, ShipListOfAnEventTree)
{
    world->bossShip->nextStage = 2;
    EXPECT_EQ(world->RetrieveShipList(nullptr, true), std::vector<std::string>{"boss2"});
    EXPECT_TRUE(world->RetrieveShipList(nullptr, false).empty());

    const ShipBlueprint *saved = BlueprintManager::Blueprints.GetShipBlueprint("ZV_PIRATE_CORSAIR", -1);
    const ShipBlueprint *generated = BlueprintManager::Blueprints.GetShipBlueprint("ZV_AUTO_SCOUT", -1);
    ASSERT_NE(saved, nullptr);
    ASSERT_NE(generated, nullptr);
    LocationEvent savedShip;
    savedShip.ship.present = true;
    savedShip.ship.actualBlueprint = *saved;
    LocationEvent generatedShip;
    generatedShip.ship.present = true;
    generatedShip.ship.auto_blueprint = "ZV_AUTO_SCOUT";
    generatedShip.ship.shipSeed = 5;
    LocationEvent absent;
    absent.ship.actualBlueprint = *saved;
    LocationEvent root;
    root.choices.resize(3);
    root.choices[0].event = &generatedShip;
    root.choices[1].event = &absent;
    root.choices[2].event = &savedShip;
    EXPECT_EQ(world->RetrieveShipList(&root, false),
              (std::vector<std::string>{generated->imgFile, saved->blueprintName}));
}

// The event's hazard switched on in the space, with its target for the
// planetary defence; an unknown flag switches nothing.
TEST_F(BeaconSetUp, HazardOfTheEvent)
{
    struct Case {
        int environment;
        int target;
        bool asteroids, sun, nebula, storm, pulsar, pds;
    };
    const Case cases[] = {
        {ENV_NONE, 2, false, false, false, false, false, false},
        {ENV_ASTEROIDS, 2, true, false, false, false, false, false},
        {ENV_SUN, 2, false, true, false, false, false, false},
        {ENV_NEBULA, 2, false, false, true, false, false, false},
        // A storm is a nebula with lightning.
        {ENV_STORM, 2, false, false, true, true, false, false},
        {ENV_PULSAR, 2, false, false, false, false, true, false},
        {ENV_PDS, 0, false, false, false, false, false, true},
        {ENV_AVOIDED, 2, false, false, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.environment);
        LocationEvent event;
        event.environment = c.environment;
        event.environmentTarget = c.target;
        Location loc;
        Arrive(loc, event);
        const SpaceManager &space = world->space;
        EXPECT_EQ(space.asteroidGenerator.bRunning, c.asteroids);
        EXPECT_EQ(space.sunLevel, c.sun);
        EXPECT_EQ(space.bNebula, c.nebula);
        EXPECT_EQ(space.bStorm, c.storm);
        EXPECT_EQ(space.pulsarLevel, c.pulsar);
        EXPECT_EQ(space.bPDS, c.pds);
        EXPECT_EQ(space.envTarget, c.target);
        Leave();
    }
}

}  // namespace

}  // namespace WorldManagerLocation_test
