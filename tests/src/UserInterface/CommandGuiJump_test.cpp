// labels: unit
// The interface's side of a run's progress, over a run started from the
// built package: the jump cycle (a beacon chosen on the map, the ship
// leaving, the arrival reported once, a beacon chosen meanwhile kept), the
// wait and the store it must not open, where the ship sits against each kind
// of enemy, the order of the reasons for a lost run and what a loss and a win
// record, the menu's commands, and the save-error dialog shown once; the
// tutorial's say over the loss text, the commands and saving.

#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/Store.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Gameplay/TutorialManager.h"
#include "profile_writes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"

namespace CommandGuiJump_test {

namespace {

using autopilot::Session;

// An enemy that reports itself as the flagship.
class Flagship : public CompleteShip {
public:
    using CompleteShip::CompleteShip;
    bool IsBoss() override { return true; }
};

class CommandGuiJumpTest : public ::testing::Test {
public:
    ProfileWrites profileWrites;
    void SetUp() override
    {
        ASSERT_TRUE(session.Ok()) << session.Error();
        world = session.StartRun(5);
        ASSERT_NE(world, nullptr);
        gui = world->commandGui;
        ship = world->playerShip->shipManager;
        map = &world->starMap;
        // The start event's dialog is answered and gone.
        gui->choiceBox.Close();
    }

    void TearDown() override
    {
        TutorialManager::Tutorial.bRunning = false;
        TutorialManager::Tutorial.bQuitTutorial = false;
        Session::EndWorld(world);
    }

    // A beacon one jump away.
    Location *Neighbour()
    {
        for (Location *loc : map->locations) {
            if (loc != map->currentLoc && map->LocationsConnected(map->currentLoc, loc)) return loc;
        }
        return nullptr;
    }

    // What the map does when the player clicks a beacon it offers.
    void Choose(Location *loc)
    {
        map->potentialLoc = loc;
        map->readyToTravel = true;
    }

    // The flagship at its base with the player elsewhere, or not there yet.
    void ReachBase(bool reached)
    {
        map->arrivedAtBase = reached ? 4 : 0;
        map->bossLoc = -1;
    }

    // Frames of the jump animation, as drawing runs them; the arrivals the
    // interface reported meanwhile.
    int PlayJump(int frames)
    {
        int arrivals = 0;
        for (int i = 0; i < frames; ++i) {
            Session::Tick();
            ship->UpdateJumpAnimation();
            if (gui->IsJumpComplete()) ++arrivals;
        }
        return arrivals;
    }

    Session session;
    std::unique_ptr<WorldManager> world;
    CommandGui *gui = nullptr;
    ShipManager *ship = nullptr;
    StarMap *map = nullptr;
};

TEST_F(CommandGuiJumpTest, AJumpArrivesOnceAndABeaconChosenMeanwhileWaits)
{
    Location *first = Neighbour();
    ASSERT_NE(first, nullptr);
    const int fuel = ship->fuel_count;
    Choose(first);
    gui->CheckNewLocation();
    EXPECT_TRUE(ship->GetIsJumping());
    EXPECT_FALSE(gui->jumpComplete);
    EXPECT_EQ(ship->fuel_count, fuel - 1);
    EXPECT_EQ(gui->GetNewLocation(), first);
    EXPECT_EQ(gui->GetNewLocation(), nullptr);

    // Another beacon chosen before the ship is out: no second departure.
    Location *second = map->currentLoc;
    Choose(second);
    gui->CheckNewLocation();
    EXPECT_EQ(ship->fuel_count, fuel - 1);
    EXPECT_FALSE(gui->IsJumpComplete());

    // The leaving half, then the arriving half: one arrival in all.
    EXPECT_EQ(PlayJump(600), 1);
    EXPECT_TRUE(gui->jumpComplete);
    EXPECT_FALSE(gui->lastLocationWait);
    EXPECT_FALSE(ship->GetIsJumping());

    // The kept beacon now leaves.
    gui->CheckNewLocation();
    EXPECT_TRUE(ship->GetIsJumping());
    EXPECT_EQ(ship->fuel_count, fuel - 2);
    EXPECT_EQ(gui->GetNewLocation(), second);
}

TEST_F(CommandGuiJumpTest, ForcedArrivalFinishesAJumpOrAWait)
{
    Choose(Neighbour());
    gui->CheckNewLocation();
    gui->ForceJumpComplete();
    EXPECT_TRUE(gui->jumpComplete);
    EXPECT_FALSE(gui->IsJumpComplete());

    gui->waitLocation = true;
    gui->ForceJumpComplete();
    EXPECT_FALSE(gui->waitLocation);
    EXPECT_TRUE(gui->lastLocationWait);
}

// A wait is reported at the next poll and spends no fuel; a store made or
// shown during it stays closed, while one after a jump opens.
TEST_F(CommandGuiJumpTest, AStoreMadeInAWaitStaysClosed)
{
    ship->fuel_count = 0;
    map->outOfFuel = true;
    map->readyToTravel = true;
    gui->CheckNewLocation();
    EXPECT_TRUE(gui->waitLocation);
    EXPECT_FALSE(ship->GetIsJumping());
    EXPECT_EQ(gui->GetNewLocation(), map->currentLoc);
    EXPECT_TRUE(gui->IsJumpComplete());
    EXPECT_FALSE(gui->IsJumpComplete());
    EXPECT_TRUE(gui->lastLocationWait);

    Store *store = gui->CreateNewStore(0);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(gui->storeScreens.bOpen);
    EXPECT_EQ(gui->storeScreens.GetWindow(0), store);
    gui->SetStore(store, true);
    EXPECT_FALSE(gui->storeScreens.bOpen);

    // After a real arrival the same calls open the window.
    gui->ForceJumpComplete();
    gui->SetStore(store, true);
    EXPECT_TRUE(gui->storeScreens.bOpen);
    gui->storeScreens.Close();
    gui->SetStore(store, false);
    EXPECT_FALSE(gui->storeScreens.bOpen);
    EXPECT_NE(gui->CreateNewStore(1), nullptr);
    EXPECT_TRUE(gui->storeScreens.bOpen);
}

// Where the player's ship sits against each kind of enemy and alone again;
// the jump button keeps its boss flag when the enemy leaves.
TEST_F(CommandGuiJumpTest, TheShipMovesAsideForAnEnemy)
{
    struct Row {
        const char *what;
        bool flagship;
        const char *name;
        int x;
        bool bossView;
    };
    const Row rows[] = {
        {"an ordinary enemy", false, nullptr, 200, false},
        {"the flagship", true, nullptr, 150, true},
        {"a special boss", false, "BOSS_SPECIAL", 150, true},
        {"the demo boss", false, "BOSS_DEMO", 150, true},
    };
    const Ship &layout = ship->ship;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<CompleteShip> enemy(row.flagship ? new Flagship(&world->space, false, 1)
                                                         : new CompleteShip(&world->space, false, 1));
        enemy->SetShip(ShipGenerator::CreateShip("SHIPS_REBEL", 1, ShipEvent()));
        ASSERT_NE(enemy->shipManager, nullptr);
        if (row.name) enemy->shipManager->myBlueprint.blueprintName = row.name;

        gui->AddEnemyShip(enemy.get());
        const Point at(row.x + layout.horizontal_shift, 170 + layout.vertical_shift);
        EXPECT_EQ(gui->shipPosition, at);
        EXPECT_EQ(gui->combatControl.playerShipPosition, at);
        EXPECT_EQ(world->space.shipPosition, at);
        EXPECT_EQ(gui->enemyShip, enemy.get());
        EXPECT_TRUE(gui->shipStatus.bEnemyShip);
        EXPECT_EQ(gui->shipStatus.bBossFight, row.bossView);
        EXPECT_EQ(gui->zarvelButton.bBossFight, row.flagship);
        EXPECT_FALSE(gui->choiceBox.centered);

        gui->ClearLocation();
        const Point alone(350 + layout.horizontal_shift, 170 + layout.vertical_shift);
        EXPECT_EQ(gui->shipPosition, alone);
        EXPECT_EQ(world->space.shipPosition, alone);
        EXPECT_EQ(gui->enemyShip, nullptr);
        EXPECT_FALSE(gui->shipStatus.bEnemyShip);
        EXPECT_FALSE(gui->shipStatus.bBossFight);
        EXPECT_TRUE(gui->choiceBox.centered);
        EXPECT_EQ(gui->zarvelButton.bBossFight, row.flagship);
    }
}

// The first reason that holds names the text, and in the tutorial every
// reason shows the tutorial's own; a loss deletes the run save and saves the
// profile at once.
TEST_F(CommandGuiJumpTest, ALossNamesItsFirstReasonAndSavesTheProfile)
{
    struct Row {
        const char *what;
        bool tutorial;
        bool noCrew;
        bool blownUp;
        bool atBase;
        const char *text;
    };
    const Row rows[] = {
        {"crew before the rest", false, true, true, true, "gameover_crew"},
        {"the blow-up before the base", false, false, true, true, "gameover_blowup"},
        {"the base reached", false, false, false, true, "gameover_fedbase"},
        {"nothing lost", false, false, false, false, nullptr},
        {"crew lost in the tutorial", true, true, false, false, "gameover_tutorial"},
        {"blown up in the tutorial", true, false, true, false, "gameover_tutorial"},
        {"the base reached in the tutorial", true, false, false, true, "gameover_tutorial"},
        {"nothing lost in the tutorial", true, false, false, false, nullptr},
    };
    const std::pair<int, int> hull = ship->ship.hullIntegrity;
    const int crew = CrewMemberFactory::Factory.GetCrewCount(false);
    ASSERT_GT(crew, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        gui->gameover = false;
        gui->menu_pause = false;
        gui->gameOverScreen.Close();
        gui->gameOverScreen.gameoverText.clear();
        profileWrites.Clear();
        ScoreKeeper::Keeper.bSavedScore = false;
        std::ofstream(FileHelper::getSaveFile()) << "run";
        TutorialManager::Tutorial.bRunning = row.tutorial;

        // The factory's count of the living crew.
        CrewMemberFactory::Factory.playerCrew = row.noCrew ? 0 : crew;
        ship->bDestroyed = row.blownUp;
        ship->ship.bDestroyed = row.blownUp;
        if (row.blownUp) ship->ship.explosion.Stop(true);
        ReachBase(row.atBase);

        gui->CheckGameover();
        if (!row.text) {
            EXPECT_FALSE(gui->gameover);
            EXPECT_FALSE(gui->gameOverScreen.bOpen);
            EXPECT_EQ(profileWrites.Count(), 0);
            EXPECT_TRUE(std::filesystem::exists(FileHelper::getSaveFile()));
            continue;
        }
        EXPECT_TRUE(gui->gameover);
        EXPECT_TRUE(gui->IsGameOver());
        EXPECT_TRUE(gui->gameOverScreen.bOpen);
        EXPECT_FALSE(gui->gameOverScreen.bVictory);
        EXPECT_EQ(gui->gameOverScreen.gameoverText, Globals::Library.GetText(row.text));
        // The tutorial never touches the profile.
        EXPECT_EQ(profileWrites.Count(), row.tutorial ? 0 : 1);
        EXPECT_EQ(ScoreKeeper::Keeper.bSavedScore, !row.tutorial);
        EXPECT_FALSE(std::filesystem::exists(FileHelper::getSaveFile()));
        // Revive for the next row.
        ship->bDestroyed = false;
        ship->ship.bDestroyed = false;
        ship->ship.hullIntegrity = hull;
    }
}

// The check waits while a window holds the game or once the flagship died.
TEST_F(CommandGuiJumpTest, TheCheckWaitsForHeldGamesAndWonRuns)
{
    ReachBase(true);
    gui->menu_pause = true;
    gui->CheckGameover();
    EXPECT_FALSE(gui->gameover);
    gui->menu_pause = false;
    gui->alreadyWon = true;
    gui->CheckGameover();
    EXPECT_FALSE(gui->gameover);
    gui->alreadyWon = false;
    gui->CheckGameover();
    EXPECT_TRUE(gui->gameover);
}

// A win names the ship and its crew and does not save the profile.
TEST_F(CommandGuiJumpTest, AVictoryNamesTheShipAndKeepsTheProfile)
{
    profileWrites.Clear();
    gui->Victory();
    EXPECT_TRUE(gui->gameOverScreen.bOpen);
    EXPECT_TRUE(gui->gameOverScreen.bVictory);
    EXPECT_EQ(gui->gameOverScreen.credits.shipName, ship->myBlueprint.name.GetText());
    ASSERT_FALSE(ship->vCrewList.empty());
    for (CrewMember *member : ship->vCrewList) {
        EXPECT_NE(gui->gameOverScreen.credits.crewString.find(member->GetName()), std::string::npos)
            << member->GetName() << " is thanked";
    }
    EXPECT_EQ(gui->gameOverScreen.gameoverText, Globals::Library.GetText("gameover_win"));
    EXPECT_EQ(profileWrites.Count(), 0);
}

// What the application is handed: the game-over screen's command over the
// menu's, and the menu's options never; a tutorial that asks to quit sends
// the player to the main menu before either is taken.
TEST_F(CommandGuiJumpTest, CommandsReachTheApplication)
{
    struct Row {
        const char *what;
        bool quitTutorial;
        int menu;
        bool gameOverOpen;
        int gameOver;
        int expected;
        bool optionsOpen;
    };
    const Row rows[] = {
        {"none", false, -1, false, -1, -1, false},
        {"the menu's", false, SAVE_QUIT, false, -1, SAVE_QUIT, false},
        {"options stay here", false, OPTIONS, false, -1, -1, true},
        {"the game-over screen's wins", false, QUIT, true, RESTART_EASY,
         RESTART_EASY, false},
        {"the tutorial's quit alone", true, -1, false, -1, MAIN_MENU, false},
        {"the tutorial's quit over the menu's options", true, OPTIONS, false, -1, MAIN_MENU,
         false},
        {"the tutorial's quit over the game-over screen", true, QUIT, true, RESTART_EASY,
         MAIN_MENU, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        gui->optionsBox.Close();
        TutorialManager::Tutorial.bRunning = row.quitTutorial;
        TutorialManager::Tutorial.bQuitTutorial = row.quitTutorial;
        gui->menuBox.command = row.menu;
        gui->gameOverScreen.bOpen = row.gameOverOpen;
        gui->gameOverScreen.command = row.gameOver;
        EXPECT_EQ(gui->GetCommand(), row.expected);
        EXPECT_EQ(gui->optionsBox.bOpen, row.optionsOpen);
        // The quit leaves both windows' answers untaken.
        if (row.quitTutorial) {
            EXPECT_EQ(gui->menuBox.command, row.menu);
            EXPECT_EQ(gui->gameOverScreen.command, row.gameOver);
        }
    }
}

// One dialog per run of failures: a success re-arms it.
TEST_F(CommandGuiJumpTest, TheSaveErrorShowsOnceUntilASaveWorks)
{
    gui->ShowWriteError();
    EXPECT_TRUE(gui->writeErrorDialog.bOpen);
    EXPECT_EQ(gui->writeErrorDialog.mainText, Globals::Library.GetText("save_error"));
    EXPECT_EQ(gui->writeErrorDialog.choices.size(), 1u);
    gui->writeErrorDialog.Close();
    gui->ShowWriteError();
    EXPECT_FALSE(gui->writeErrorDialog.bOpen);
    gui->ClearWriteError();
    gui->ShowWriteError();
    EXPECT_TRUE(gui->writeErrorDialog.bOpen);
}

}  // namespace

namespace {

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

// An event holds the game at once; a dialog measured while testing events
// logs its text when it is the tallest yet, the text never read as a format;
// a pick waits while the ship still jumps.
TEST_F(CommandGuiJumpTest, AnEventHoldsTheGameAndItsPickWaitsForTheArrival)
{
    ChoiceText choice;
    choice.text = "go";
    logged.clear();
    SetLogSink(Collect);
    gui->NewLocation("Odd 100%s %n text", {choice}, ResourceEvent(), true);
    gui->NewLocation("Odd 100%s %n text", {choice}, ResourceEvent(), true);
    SetLogSink(nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{"\n\nNew Longest Choice:\nOdd 100%s %n text\n"});
    EXPECT_TRUE(gui->choiceBox.bOpen);
    EXPECT_TRUE(gui->IsPaused());
    EXPECT_TRUE(gui->event_pause);

    gui->StartJump();
    gui->choiceBox.selectedChoice = 0;
    EXPECT_EQ(gui->GetChoice(), -1);
    EXPECT_TRUE(gui->choiceBox.bOpen);
    PlayJump(600);
    EXPECT_EQ(gui->GetChoice(), 0);
    EXPECT_FALSE(gui->choiceBox.bOpen);
}

}  // namespace

namespace {

// Every state that must not be written to a save blocks the autosave test;
// the plain save only minds the tutorial.
TEST_F(CommandGuiJumpTest, AutosaveWaitsForAQuietMoment)
{
    struct Row {
        const char *what;
        std::function<void(CommandGuiJumpTest &)> set;
        std::function<void(CommandGuiJumpTest &)> undo;
        bool saveable = true;
    };
    const Row rows[] = {
        {"the tutorial running", [](CommandGuiJumpTest &) { TutorialManager::Tutorial.bRunning = true; },
         [](CommandGuiJumpTest &) { TutorialManager::Tutorial.bRunning = false; }, false},
        {"jumping", [](CommandGuiJumpTest &t) { t.gui->StartJump(); },
         [](CommandGuiJumpTest &t) { t.PlayJump(600); }},
        {"a dialog open", [](CommandGuiJumpTest &t) { t.gui->choiceBox.SetChoices("Hello", {}); },
         [](CommandGuiJumpTest &t) { t.gui->choiceBox.Close(); }},
        {"the run lost", [](CommandGuiJumpTest &t) { t.gui->gameover = true; },
         [](CommandGuiJumpTest &t) { t.gui->gameover = false; }},
        {"the run won", [](CommandGuiJumpTest &) { ScoreKeeper::Keeper.currentScore.victory = true; },
         [](CommandGuiJumpTest &) { ScoreKeeper::Keeper.currentScore.victory = false; }},
        {"the upgrades open", [](CommandGuiJumpTest &t) { t.gui->upgradeScreen.Open(); },
         [](CommandGuiJumpTest &t) { t.gui->upgradeScreen.Close(); }},
        {"the base reached", [](CommandGuiJumpTest &t) { t.ReachBase(true); },
         [](CommandGuiJumpTest &t) { t.ReachBase(false); }},
    };
    ASSERT_TRUE(gui->CanAutoSave());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.set(*this);
        EXPECT_FALSE(gui->CanAutoSave());
        EXPECT_EQ(gui->CanSave(), row.saveable);
        row.undo(*this);
        EXPECT_TRUE(gui->CanAutoSave());
    }
}

}  // namespace

}  // namespace CommandGuiJump_test
