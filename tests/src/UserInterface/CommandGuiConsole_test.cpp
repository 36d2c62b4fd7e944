// labels: unit
// The developer's console over a run started from the built package: each
// row types one line through RunCommand and checks what it changed.  Counts
// pushed past the range of an int stop at its limits (the sanitizers of the
// debug build watch the arithmetic), matching is case-blind while arguments
// keep their case, and lines that match nothing change nothing.

#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "autopilot.h"

namespace CommandGuiConsole_test {

namespace {

using autopilot::Session;

// Filled by Collect while it is installed as the log sink. It is emptied before each row's lines
// run, so a check can compare the whole list and not just search it.
std::vector<std::string> logged;
// The text is copied into a string, so an entry stays readable whatever becomes of the caller's
// buffer.
void Collect(const char *message) { logged.push_back(message); }

// Holds references into one run's world and owns nothing, so it must not be used once that world
// has been ended. The test builds a new one for every row.
struct Console {
    CommandGui &gui;
    ShipManager &ship;
    WorldManager &world;
};

// One case of the table. The lines are typed in order between the two callbacks, and before runs
// after the common starting values are set, so a row can override them.
struct Row {
    const char *what;
    std::vector<std::string> lines;
    std::function<void(Console &)> before;
    std::function<void(Console &)> check;
};

// Rows without a setup name this function because the test calls before unconditionally, and
// calling an empty std::function throws.
void Nothing(Console &) {}

// How many of the named weapon or drone the player has, on the ship or in
// the equipment window's cargo.
int Held(Console &c, const std::string &name)
{
    // Each comparison adds 0 or 1, so two copies aboard and one in cargo give 3.
    int count = 0;
    for (ProjectileFactory *weapon : c.ship.GetWeaponList()) count += weapon->blueprint->name == name;
    for (Drone *drone : c.ship.GetDroneList()) count += drone->blueprint->name == name;
    for (const std::string &cargo : c.gui.equipScreen.GetCargoHold()) count += cargo == name;
    return count;
}
// These baselines live outside the rows because before and check are separate lambdas that capture
// nothing. They mean something only in a row whose setup calls CountHeld.
int heldLasers = 0;
int heldDrones = 0;
// Records what the ship holds before the lines run, so a check can expect a change relative to it
// and need not know the starting equipment.
void CountHeld(Console &c)
{
    heldLasers = Held(c, "LASER_BURST_1");
    heldDrones = Held(c, "COMBAT_1");
}

// The table is built once, on the first call. The expectations sit inside lambdas, so values such
// as heldLasers are read when a row is checked, not when the table is built.
const std::vector<Row> &Rows()
{
    static const std::vector<Row> rows = {
        {"rich typed in lower case", {"rich"},
         [](Console &c) {
             c.ship.fuel_count = 3;
             c.ship.currentScrap = 10;
         },
         [](Console &c) {
             // The line adds to what is there: 3 fuel becomes 83, a gain of 80, and 10 scrap
             // becomes 2009, a gain of 1999. Missiles and drone parts get only a lower bound
             // because the setup leaves their starting counts alone.
             EXPECT_EQ(c.ship.fuel_count, 83);
             EXPECT_EQ(c.ship.currentScrap, 2009);
             EXPECT_GE(c.ship.GetMissileCount(), 80);
             EXPECT_GE(c.ship.GetDroneCount(), 80);
         }},
        {"fuel far below zero stops at 0", {"FUEL -99999999999999"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.fuel_count, 0); }},
        {"fuel far above stops at the largest int", {"fuel 5", "fuel 99999999999999"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.fuel_count, INT_MAX); }},
        {"fuel reads leading digits only", {"fuel 2x7"}, [](Console &c) { c.ship.fuel_count = 1; },
         [](Console &c) { EXPECT_EQ(c.ship.fuel_count, 3); }},
        {"scrap, missiles and drone parts saturate", {"scrap 2147483647", "missiles 2147483647", "drones 2147483647"},
         [](Console &c) {
             // The counts must start above zero for the limit to be reached: 10 plus 2147483647 is
             // 10 past INT_MAX, while 0 plus 2147483647 would fit exactly.
             c.ship.currentScrap = 10;
             c.ship.ModifyMissileCount(3);
             c.ship.ModifyDroneCount(3);
         },
         [](Console &c) {
             EXPECT_EQ(c.ship.currentScrap, INT_MAX);
             EXPECT_EQ(c.ship.GetMissileCount(), INT_MAX);
             EXPECT_EQ(c.ship.GetDroneCount(), INT_MAX);
         }},
        {"scrap far below zero empties it", {"scrap -2147483648"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.currentScrap, 0); }},
        {"hull: a positive number repairs", {"hull 4"}, [](Console &c) { c.ship.ship.hullIntegrity.first = 10; },
         [](Console &c) { EXPECT_EQ(c.ship.ship.hullIntegrity.first, 14); }},
        {"hull: a negative number damages", {"hull -3"}, [](Console &c) { c.ship.ship.hullIntegrity.first = 10; },
         [](Console &c) { EXPECT_EQ(c.ship.ship.hullIntegrity.first, 7); }},
        {"hull: the most negative int wrecks it", {"HULL -2147483648"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.ship.hullIntegrity.first, 0); }},
        {"hull: beyond the int range repairs fully", {"HULL 99999999999"},
         [](Console &c) { c.ship.ship.hullIntegrity.first = 1; },
         [](Console &c) { EXPECT_EQ(c.ship.ship.hullIntegrity.first, c.ship.ship.hullIntegrity.second); }},
        {"drones is not drone", {"DRONES 2"},
         [](Console &c) {
             // Takes away far more parts than the check allows for, so the count starts at 0 and
             // the exact total of 2 comes from the typed line alone.
             c.ship.ModifyDroneCount(-1000);
             CountHeld(c);
         },
         [](Console &c) {
             EXPECT_EQ(c.ship.GetDroneCount(), 2);
             // The line must add parts without also being taken as a request for a combat drone or
             // any other change to the number held.
             EXPECT_EQ(Held(c, "COMBAT_1"), heldDrones);
         }},
        {"equipment goes to the equipment window", {"weapon LASER_BURST_1", "drone COMBAT_1"}, CountHeld,
         [](Console &c) {
             EXPECT_EQ(Held(c, "LASER_BURST_1"), heldLasers + 1);
             EXPECT_EQ(Held(c, "COMBAT_1"), heldDrones + 1);
         }},
        {"an event by name", {"event Mixed_Case"}, Nothing,
         [](Console &c) {
             // Reading the pending event also consumes it: the first call returns the name with
             // its case kept, the second an empty name. The -1 is what comes back when no sector
             // was given.
             EXPECT_EQ(c.gui.LoadEvent(), std::make_pair(std::string("Mixed_Case"), -1));
             EXPECT_EQ(c.gui.LoadEvent(), std::make_pair(std::string(), -1));
         }},
        {"a ship by name with its sector", {"load Pirate_Fighter 3"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.gui.LoadEvent(), std::make_pair(std::string("Pirate_Fighter"), 3)); }},
        {"load without a sector keeps the last one", {"LOAD NAME"}, [](Console &c) { c.gui.loadSector = 4; },
         [](Console &c) { EXPECT_EQ(c.gui.LoadEvent(), std::make_pair(std::string("NAME"), 4)); }},
        {"a forced event index", {"index 7"}, Nothing,
         [](Console &c) { EXPECT_EQ(EventGenerator::Generator.forceRandomIndex, 7); }},
        {"an achievement, its case kept", {"ach ACH_Some"},
         [](Console &c) {
             AchievementTracker::Tracker.achievements.push_back(new CAchievement);
             AchievementTracker::Tracker.achievements.back()->name_id = "ACH_Some";
         },
         [](Console &c) { EXPECT_EQ(awardedAchievements, std::vector<std::string>{"ACH_Some"}); }},
        // Clearing all withdraws what the store reports achieved.
        {"clear all only as typed", {"clear_online_ach all", "CLEAR_ONLINE_ACH ALL"},
         [](Console &c) { g_StoreAchievements[ACH_SCRAP].m_bAchieved = true; },
         [](Console &c) {
             // The store's table is global and outlives the row's world, so the flag is taken back
             // here.
             g_StoreAchievements[ACH_SCRAP].m_bAchieved = false;
             // The lower-case argument is passed on as if it were an achievement's name, hence the
             // entry "all". Only the upper-case ALL goes through the store's table, where the
             // setup marked ACH_SCRAP, hence the second entry.
             EXPECT_EQ(clearedAchievements, (std::vector<std::string>{"all", "ACH_SCRAP"}));
         }},
        {"every ship unlocked in any case", {"ship aLL"}, Nothing,
         [](Console &c) { EXPECT_TRUE(ScoreKeeper::Keeper.forceUnlockAll); }},
        {"a language code with a region", {"lang ZH-hans"}, Nothing,
         [](Console &c) { EXPECT_EQ(Globals::Library.GetLanguage(), "zh-Hans"); }},
        {"a code ending in a hyphen is kept", {"LANG De-"}, Nothing,
         [](Console &c) { EXPECT_EQ(Globals::Library.GetLanguage(), "de-"); }},
        {"the exit beacon", {"exit"}, [](Console &c) { c.world.starMap.currentLoc->beacon = false; },
         [](Console &c) { EXPECT_TRUE(c.world.starMap.currentLoc->beacon); }},
        {"the reactor and systems to their maximum", {"god"}, Nothing,
         [](Console &c) {
             EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.second, ShipManager::REACTOR_LIMIT);
             for (ShipSystem *system : c.ship.vSystemList) {
                 // The system's id is added to the message, since the loop would otherwise not
                 // tell which system fell short.
                 EXPECT_EQ(system->powerState.second, system->maxLevel) << system->GetId();
             }
         }},
        {"a system by name", {"sys cloaking"},
         [](Console &c) {
             // The layout has a room for it.
             ShipBlueprint::SystemTemplate cloaking;
             cloaking.systemId = SYSTEM_CLOAKING;
             cloaking.powerLevel = 1;
             cloaking.location = {10};
             // The entry goes into this ship's own blueprint before the line is typed, under the
             // same id that the check later looks up.
             c.ship.myBlueprint.systemInfo[SYSTEM_CLOAKING] = cloaking;
         },
         [](Console &c) { EXPECT_NE(c.ship.GetSystem(SYSTEM_CLOAKING), nullptr); }},
        {"an augmentation by name", {"aug SCRAP_COLLECTOR"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.HasAugmentation("SCRAP_COLLECTOR"), 1); }},
        {"a crew member of a species", {"crew human"}, Nothing,
         [](Console &c) { EXPECT_EQ(c.ship.vCrewList.back()->species, "human"); }},
        {"delete without a target", {"delete"}, Nothing,
         [](Console &c) { EXPECT_GT(c.ship.ship.hullIntegrity.first, 0); }},
        {"the texts reloaded", {"loadtext"}, Nothing,
         [](Console &c) {
             // Comparing the whole list also demands that the command logs this message once and
             // nothing else.
             EXPECT_EQ(logged, std::vector<std::string>{"Reloading all text\n"});
             EXPECT_NE(Globals::Library.GetText("continue"), "continue");
         }},
        {"no match: a word needs its blank, a whole word its end", {"fuel", "RICHER", "godmode", "hello world", ""},
         Nothing,
         [](Console &c) {
             // 6 and 10 are the values the test gives every row, so they must change together. Had
             // RICHER been taken as rich, the fuel and scrap would both have risen.
             EXPECT_EQ(c.ship.fuel_count, 6);
             EXPECT_EQ(c.ship.currentScrap, 10);
             EXPECT_EQ(c.gui.LoadEvent(), std::make_pair(std::string(), -1));
         }},
    };
    return rows;
}

// Every row gets a freshly started run, so what one does to its ship cannot reach the next. State
// held in globals does outlive a run and is reset by hand around each row.
TEST(CommandGuiConsole, EachLineChangesWhatItNames)
{
    Session session;
    ASSERT_TRUE(session.Ok()) << session.Error();
    for (const Row &row : Rows()) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<WorldManager> world = session.StartRun(9);
        ASSERT_NE(world, nullptr);
        Console c{*world->commandGui, *world->playerShip->shipManager, *world};
        // Set before the row's own setup, which may replace them; the other order would undo that
        // setup.
        c.ship.fuel_count = 6;
        c.ship.currentScrap = 10;
        // The achievement checks compare complete lists, so entries left by an earlier row would
        // make them fail.
        ResetAchievementLog();
        ScoreKeeper::Keeper.forceUnlockAll = false;
        EventGenerator::Generator.forceRandomIndex = 0;
        row.before(c);
        // Emptied after the setup and just before the sink goes in, so only messages from the
        // typed lines are collected.
        logged.clear();
        SetLogSink(Collect);
        for (const std::string &line : row.lines) c.gui.RunCommand(line);
        // Removed before the check, so messages logged by the check or by ending the world are not
        // collected.
        SetLogSink(nullptr);
        row.check(c);
        // Reset here as well as before each row, so that the last row does not leave everything
        // unlocked for later tests in the same process.
        ScoreKeeper::Keeper.forceUnlockAll = false;
        // The text library is global too, so a code set by a language row must not carry over into
        // the next row.
        Globals::Library.SetLanguage("");
        // The references in c are dead from here on, which is why the check has to come first.
        Session::EndWorld(world);
    }
}

// A sector by name begins a jump into it at once; typed again while the
// ship jumps, it leaves again and spends fuel again.
TEST(CommandGuiConsole, SectorJumpsAtOnceEvenWhileJumping)
{
    Session session;
    ASSERT_TRUE(session.Ok()) << session.Error();
    std::unique_ptr<WorldManager> world = session.StartRun(9);
    ASSERT_NE(world, nullptr);
    CommandGui &gui = *world->commandGui;
    ShipManager &ship = *world->playerShip->shipManager;
    // A known start makes each jump's cost visible: 5 falls to 4 after the first line and to 3
    // after the second.
    ship.fuel_count = 5;
    gui.RunCommand("sector Civilian_Sector");
    EXPECT_EQ(world->starMap.forceSectorChoice, "Civilian_Sector");
    // Compares addresses: the destination has to be the star map's own placeholder beacon, not
    // merely one like it.
    EXPECT_EQ(gui.newLocation, &world->starMap.dummyNewSector);
    EXPECT_TRUE(ship.GetIsJumping());
    // Confirms the first jump is still under way. Nothing advances the world between the two
    // lines, so the second is typed in the middle of that jump.
    EXPECT_FALSE(gui.jumpComplete);
    EXPECT_EQ(ship.fuel_count, 4);
    gui.RunCommand("SECTOR again");
    EXPECT_EQ(ship.fuel_count, 3);
    Session::EndWorld(world);
}

}  // namespace

}  // namespace CommandGuiConsole_test
