// labels: unit
// The title screen's choices reaching the application over the game's own
// package with drawing recorded: each choice is clicked through the
// application's input and applied by its next frame.  Quit ends the loop,
// the tutorial and the hangar's ship start runs, continue loads the saved
// run; continue without a usable saved run and a start without a ship keep
// the title open and log why.

#include "CApp.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/WorldManager.h"
#include "CompleteShip.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "profile_writes.h"
#include "real_package.h"
#include "ship_fixtures.h"

namespace MainMenuChoices_test {

namespace {

std::vector<std::string> logged;

class MenuChoices : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        Settings::settings = SettingValues();
        Settings::settings.languageSet = true;
        Settings::settings.frameLimit = false;
        FileHelper::initFileHelper();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        ScoreKeeper::Keeper = ScoreKeeper();
        profileWrites.Clear();
        logged.clear();
        SetLogSink([](const char *m) { logged.push_back(m); });
        MouseControl::Mouse.Reset();

        app = std::make_unique<CApp>();
        world = new WorldManager();
        world->OnInit();
        app->world = world;
        app->gui = world->CreateCommandGui();
        app->menu.Open();
        ASSERT_FALSE(app->menu.changelog.bOpen);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        // A set-up stopped by a failed assertion (no package) made neither.
        if (app) {
            delete app->menu.shipBuilder.currentShip;
            app->menu.shipBuilder.currentShip = nullptr;
            app->menu.Close();
        }
        if (world) world->OnCleanup();
        delete world;
        app.reset();
        TutorialManager::Tutorial.bRunning = false;
        CrewMemberFactory::Factory.Restart();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        ship_fixtures::FreeAnimationQuads();
        real_package::forget_game_tables();
        real_package::close();
    }

    // A frame with the cursor on the button, the press, and the frame that
    // applies the choice.
    void Click(GenericButton &button)
    {
        const Globals::Rect box = button.GetHitBox();
        const Point at(box.x + box.w / 2, box.y + box.h / 2);
        MouseControl::Mouse.position = at;
        app->OnLoop();
        app->OnLButtonDown(at.x, at.y);
        app->OnLoop();
    }

    static bool Logged(const std::string &line)
    {
        for (const std::string &l : logged) {
            if (l == line) return true;
        }
        return false;
    }
    static std::string PlayerBlueprint(WorldManager &w)
    {
        return w.playerShip ? w.playerShip->shipManager->myBlueprint.blueprintName : "";
    }
    static bool SaveExists() { return FileHelper::fileExists(FileHelper::getSaveFile()); }

    // Installed before the package opens and removed after it closes.
    ship_fixtures::RecordedGraphics graphics;
    ProfileWrites profileWrites;
    std::unique_ptr<CApp> app;
    WorldManager *world = nullptr;
};

TEST_F(MenuChoices, QuitSavesTheSettingsAndEndsTheLoop)
{
    Click(app->menu.quitButton);
    EXPECT_FALSE(app->Running);
    EXPECT_FALSE(app->menu.bOpen);
    EXPECT_GE(profileWrites.Count(), 1);
}

TEST_F(MenuChoices, TheTutorialStartsARunOfTheTutorialShip)
{
    Click(app->menu.helpButton);
    EXPECT_FALSE(app->menu.bOpen);
    EXPECT_TRUE(TutorialManager::Tutorial.bRunning);
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_EQ(PlayerBlueprint(*world), "PLAYER_SHIP_TUTORIAL");
}

TEST_F(MenuChoices, TheHangarsFinishedShipStartsARunWithTheTutorialStopped)
{
    TutorialManager::Tutorial.bRunning = true;
    app->menu.OpenShipBuilder();
    app->OnLoop();
    ASSERT_TRUE(app->menu.bOpen);
    ShipManager *chosen = app->menu.shipBuilder.currentShip;
    ASSERT_NE(chosen, nullptr);
    app->menu.shipBuilder.bDone = true;
    app->OnLoop();
    EXPECT_FALSE(app->menu.bOpen);
    EXPECT_FALSE(TutorialManager::Tutorial.bRunning);
    ASSERT_NE(world->playerShip, nullptr);
    EXPECT_EQ(world->playerShip->shipManager, chosen);
    // The run owns it now.
    app->menu.shipBuilder.currentShip = nullptr;
}

TEST_F(MenuChoices, ContinueLoadsTheSavedRun)
{
    auto *ship = new ShipManager(0);
    ASSERT_TRUE(ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0));
    world->StartGame(ship);
    world->SaveGame();
    ASSERT_TRUE(SaveExists());
    world->bStartedGame = false;
    app->menu.Open();
    TutorialManager::Tutorial.bRunning = true;
    Click(app->menu.continueButton);
    EXPECT_FALSE(app->menu.bOpen);
    EXPECT_FALSE(TutorialManager::Tutorial.bRunning);
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_EQ(PlayerBlueprint(*world), "PLAYER_SHIP_HARD");
    // A good load uses the file up.
    EXPECT_FALSE(SaveExists());
}

// Continue that cannot run (no file any more, or a file the world refuses)
// and a start without a ship leave the title open with nothing chosen, the
// continue button off, and a line in the log.
TEST_F(MenuChoices, ChoicesThatCannotRunKeepTheTitleOpenAndSayWhy)
{
    const struct {
        const char *what;
        std::function<void(CApp &)> choose;
        const char *line;
        bool continueOff;
    } rows[] = {
        {"continue, the saved run deleted after the button lit",
         [](CApp &a) {
             std::ofstream(FileHelper::getSaveFile(), std::ios::binary) << "x";
             const Globals::Rect box = a.menu.continueButton.GetHitBox();
             MouseControl::Mouse.position = Point(box.x + box.w / 2, box.y + box.h / 2);
             a.OnLoop();
             a.OnLoop();
             ASSERT_TRUE(a.menu.continueButton.GetActive());
             a.OnLButtonDown(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y);
             std::remove(FileHelper::getSaveFile().c_str());
             a.OnLoop();
         },
         "Continue refused: the saved game is gone.\n", true},
        {"continue, a damaged saved run",
         [](CApp &a) {
             std::ofstream(FileHelper::getSaveFile(), std::ios::binary) << "not a saved run";
             const Globals::Rect box = a.menu.continueButton.GetHitBox();
             MouseControl::Mouse.position = Point(box.x + box.w / 2, box.y + box.h / 2);
             a.OnLoop();
             a.OnLoop();
             a.OnLButtonDown(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y);
             a.OnLoop();
         },
         "Continue refused: the saved game could not be loaded.\n", true},
        {"the hangar's choice with no ship",
         [](CApp &a) {
             a.menu.finalChoice = MainMenu::CHOICE_HANGAR_SHIP;
             a.OnLoop();
         },
         "Start refused: no ship to start with (choice 100).\n", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        logged.clear();
        app->menu.Open();
        row.choose(*app);
        EXPECT_TRUE(app->menu.bOpen);
        EXPECT_EQ(app->menu.Choice(), MainMenu::CHOICE_NONE);
        EXPECT_TRUE(app->Running);
        EXPECT_FALSE(world->bStartedGame);
        EXPECT_TRUE(Logged(row.line));
        // The next frame keeps the title as it is, the button off.
        app->OnLoop();
        EXPECT_TRUE(app->menu.bOpen);
        EXPECT_EQ(app->menu.continueButton.GetActive(), !row.continueOff && SaveExists());
        if (row.continueOff) {
            EXPECT_EQ(MouseControl::Mouse.tooltip, Globals::Library.GetText("no_load"));
        }
        std::remove(FileHelper::getSaveFile().c_str());
    }
}

}  // namespace

}  // namespace MainMenuChoices_test
