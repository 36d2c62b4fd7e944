// labels: render long
// The menus around a run played through the application's frame with the
// built package, every key and click from the scripted platform layer: the
// pause menu and its options, a confirmation answered no, save and quit
// reaching the application; a lost and a won run ending in the game over
// window, whose buttons are clicked; options changes reaching the sound layer,
// the interface and settings.ini; a hotkey rebound on the controls page
// driving the game and written to settings.ini at the quit.
#include "CApp.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/GameOver.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MenuScreen.h"
#include "UserInterface/OptionsScreen.h"
#include "UserInterface/TextButton.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <quarn/input.h>
#include <quarn/userdata.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scripted_fight.h"

namespace RunMenusFlow_test {

namespace {

constexpr unsigned kSeed = 20261215;
constexpr const char *kShip = "PLAYER_SHIP_HARD";

class RunMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::make_unique<scripted_fight::Game>();
        ASSERT_TRUE(game->Ok()) << game->Error();
        StartRun();
    }

    void StartRun()
    {
        ASSERT_TRUE(game->Start(kSeed, kShip)) << game->Error();
        CommandGui &gui = game->Gui();
        // The run opens on its first beacon's dialog: answered.
        ASSERT_TRUE(game->FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));
        for (int i = 0; i < 20 && gui.choiceBox.bOpen; ++i) {
            game->Press(KEY_1);
            game->Frame();
        }
        ASSERT_FALSE(gui.choiceBox.bOpen);
    }

    // A move, a frame for the hover, the click, a frame for its effect.
    void ClickAt(int x, int y)
    {
        game->Move(x, y);
        game->Frame();
        game->Click(x, y);
        game->Frame();
    }
    void ClickRect(const Globals::Rect &r) { ClickAt(r.x + r.w / 2, r.y + r.h / 2); }

    // The pause menu's button carrying `command`.
    TextButton &MenuButton(int command)
    {
        MenuScreen &menu = game->Gui().menuBox;
        for (size_t i = 0; i < menu.commands.size(); ++i) {
            if (menu.commands[i] == command) return *menu.buttons[i];
        }
        ADD_FAILURE() << "no pause menu button for " << command;
        return *menu.buttons.front();
    }

    // The game over window's button carrying `command`.
    TextButton &GameOverButton(int command)
    {
        GameOver &window = game->Gui().gameOverScreen;
        for (size_t i = 0; i < window.commands.size(); ++i) {
            if (window.commands[i] == command) return *window.buttons[i];
        }
        ADD_FAILURE() << "no game over button for " << command;
        return *window.buttons.front();
    }

    static std::string ReadSettingsFile()
    {
        const char *home = std::getenv("XDG_DATA_HOME");
        if (!home) return "";
        std::ifstream in(std::filesystem::path(home) / "Velorith" / "settings.ini");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<scripted_fight::Game> game;
};

TEST_F(RunMenus, PauseMenuOptionsConfirmationAndSaveAndQuit)
{
    CommandGui &gui = game->Gui();
    game->Press(KEY_ESCAPE);
    game->Frame();
    ASSERT_TRUE(gui.menuBox.bOpen) << "Escape opens the pause menu";

    // Options from the menu, and back with its close button.
    ClickRect(MenuButton(OPTIONS).hitbox);
    ASSERT_TRUE(gui.optionsBox.bOpen);
    EXPECT_FALSE(gui.menuBox.bOpen);
    ClickRect(gui.optionsBox.closeButton.hitbox);
    EXPECT_FALSE(gui.optionsBox.bOpen);

    // Restart asks first; no keeps the run.
    game->Press(KEY_ESCAPE);
    game->Frame();
    ASSERT_TRUE(gui.menuBox.bOpen);
    ClickRect(MenuButton(RESTART_EASY).hitbox);
    ASSERT_TRUE(gui.menuBox.confirmDialog.bOpen) << "restart waits for a yes";
    ClickRect(gui.menuBox.confirmDialog.noButton.hitbox);
    EXPECT_FALSE(gui.menuBox.confirmDialog.bOpen);
    EXPECT_TRUE(game->App().Running);

    // Save and quit: the application saves the run and stops.
    std::filesystem::remove(FileHelper::getSaveFile());
    if (!gui.menuBox.bOpen) {
        game->Press(KEY_ESCAPE);
        game->Frame();
    }
    ASSERT_TRUE(gui.menuBox.bOpen);
    ClickRect(MenuButton(SAVE_QUIT).hitbox);
    EXPECT_FALSE(game->App().Running);
    EXPECT_TRUE(std::filesystem::exists(FileHelper::getSaveFile()));
}

// Save and quit, or leaving for the title, whose save cannot be written
// keeps the player in the run with the save error in front of them, also
// when an autosave's failure showed it before; nothing is lost.
TEST_F(RunMenus, LeavingWhenTheSaveFailsStaysInTheRun)
{
    CommandGui &gui = game->Gui();
    std::filesystem::remove(FileHelper::getSaveFile());
    FileHelper::CloseRecorder refuse;
    refuse.failWrite = true;
    FileHelper::closeRecorder = &refuse;
    game->World().SaveGame();
    ASSERT_TRUE(gui.writeErrorDialog.bOpen);
    gui.writeErrorDialog.Close();

    for (int command : {SAVE_QUIT, MAIN_MENU}) {
        SCOPED_TRACE(command);
        game->Press(KEY_ESCAPE);
        game->Frame();
        ASSERT_TRUE(gui.menuBox.bOpen);
        ClickRect(MenuButton(command).hitbox);
        EXPECT_TRUE(game->App().Running);
        EXPECT_FALSE(game->App().menu.bOpen) << "still in the run";
        EXPECT_TRUE(game->World().bStartedGame);
        EXPECT_TRUE(gui.writeErrorDialog.bOpen);
        EXPECT_FALSE(std::filesystem::exists(FileHelper::getSaveFile()));
        gui.writeErrorDialog.Close();
    }

    // Once the disk takes it, the same choice saves and quits.
    FileHelper::closeRecorder = nullptr;
    game->Press(KEY_ESCAPE);
    game->Frame();
    ClickRect(MenuButton(SAVE_QUIT).hitbox);
    EXPECT_FALSE(game->App().Running);
    EXPECT_TRUE(std::filesystem::exists(FileHelper::getSaveFile()));
}

TEST_F(RunMenus, LostAndWonRunsEndInTheGameOverWindow)
{
    CommandGui &gui = game->Gui();
    GameOver &window = gui.gameOverScreen;

    // Lost: the fleet reached the base.
    game->World().starMap.bossLoc = -1;
    game->World().starMap.arrivedAtBase = 4;
    ASSERT_TRUE(game->FramesUntil([&] { return window.bOpen; }, 60));
    EXPECT_FALSE(window.bVictory);
    EXPECT_FALSE(window.bShowingCredits);
    // Statistics over the window, closed with Escape; nothing chosen.
    ClickRect(GameOverButton(STATS).hitbox);
    EXPECT_TRUE(window.bShowStats);
    game->Press(KEY_ESCAPE);
    game->Frame();
    EXPECT_FALSE(window.bShowStats);
    EXPECT_TRUE(window.bOpen);
    // Restart: a new run, the window gone.
    ClickRect(GameOverButton(RESTART_EASY).hitbox);
    EXPECT_FALSE(window.bOpen);
    EXPECT_FALSE(gui.IsGameOver());

    // Won: the credits first; a click does not end them, Escape does.
    gui.Victory();
    game->Frame();
    ASSERT_TRUE(window.bOpen);
    EXPECT_TRUE(window.bShowingCredits);
    ClickAt(640, 360);
    EXPECT_TRUE(window.bShowingCredits);
    game->Press(KEY_ESCAPE);
    game->Frame();
    EXPECT_FALSE(window.bShowingCredits);
    // Quit: the application stops.
    ClickRect(GameOverButton(QUIT).hitbox);
    EXPECT_FALSE(game->App().Running);
}

TEST_F(RunMenus, AReboundKeyDrivesTheGameAndIsSaved)
{
    CommandGui &gui = game->Gui();
    const int oldKey = Settings::GetHotkey("ship_info");
    ASSERT_EQ(oldKey, 'u');

    // Options, then the controls row.
    game->Press(KEY_ESCAPE);
    game->Frame();
    ClickRect(MenuButton(OPTIONS).hitbox);
    OptionsScreen &options = gui.optionsBox;
    ASSERT_TRUE(options.bOpen);
    ASSERT_GE(options.choiceControls, 0);
    ClickRect(options.choiceBoxes[options.choiceControls]);
    ASSERT_TRUE(options.bCustomizeControls);

    // The ship_info button on whichever page holds it, then K.
    ControlsScreen &controls = options.controls;
    int page = -1;
    const ControlButton *target = nullptr;
    for (int p = 0; p < 4 && !target; ++p) {
        for (const ControlButton &button : controls.buttons[p]) {
            if (button.value == "ship_info") {
                page = p;
                target = &button;
            }
        }
    }
    ASSERT_NE(target, nullptr);
    if (page != controls.currentPage) {
        ClickRect(controls.pageButtons[page].hitbox);
        ASSERT_EQ(controls.currentPage, page);
    }
    const Globals::Rect rect = target->rect;
    ClickRect(rect);
    game->Press(KEY_K);
    game->Frame();
    EXPECT_EQ(Settings::GetHotkey("ship_info"), 'k');

    // One Escape a step: the controls page, then the options; the run stays paused meanwhile.
    game->Press(KEY_ESCAPE);
    game->Frame();
    EXPECT_TRUE(options.bOpen);
    EXPECT_FALSE(options.bCustomizeControls);
    game->Press(KEY_ESCAPE);
    game->Frame();
    EXPECT_FALSE(options.bOpen);
    EXPECT_FALSE(gui.menuBox.bOpen);

    // Out of the options and the menu.
    for (int i = 0; i < 4 && (options.bOpen || gui.menuBox.bOpen); ++i) {
        game->Press(KEY_ESCAPE);
        game->Frame();
    }
    ASSERT_FALSE(options.bOpen);
    ASSERT_FALSE(gui.menuBox.bOpen);

    // The old key does nothing now; the new one opens the ship screen.
    game->Press(KEY_U);
    game->Frame();
    EXPECT_FALSE(gui.upgradeScreen.bOpen);
    game->Press(KEY_K);
    game->Frame();
    EXPECT_TRUE(gui.upgradeScreen.bOpen);
    game->Press(KEY_ESCAPE);
    game->Frame();

    // Quitting writes the binding to the user's settings file, as the
    // program does (its user folder is set up here as the program's start does).
    ASSERT_EQ(userdata_init(), 1);
    userdata_set_program_name("Velorith");
    game->Press(KEY_ESCAPE);
    game->Frame();
    ASSERT_TRUE(gui.menuBox.bOpen);
    ClickRect(MenuButton(SAVE_QUIT).hitbox);
    EXPECT_FALSE(game->App().Running);
    EXPECT_NE(ReadSettingsFile().find("ship_info=" + std::to_string('k')), std::string::npos);
    userdata_cleanup();
}

TEST_F(RunMenus, OptionsChangesReachTheGameAndTheSettingsFile)
{
    CommandGui &gui = game->Gui();
    OptionsScreen &options = gui.optionsBox;
    game->Press(KEY_ESCAPE);
    game->Frame();
    ASSERT_TRUE(gui.menuBox.bOpen);
    ClickRect(MenuButton(OPTIONS).hitbox);
    ASSERT_TRUE(options.bOpen);

    // A click on the sound track 50 px in centres the marker there (43 px
    // in, 38 px past the track's low end): the sound layer plays at 38/175
    // from the next frame.
    SlideBar &sound = options.soundVolume;
    const Point at(sound.box.x + 50, sound.box.y + sound.box.h / 2);
    game->Move(at.x, at.y);
    game->Frame();
    ASSERT_FALSE(sound.hovering) << "the pointer is on the track, not on the marker";
    game->Click(at.x, at.y);
    game->Frame();
    EXPECT_EQ(sound.marker.x, sound.box.x + 43);
    EXPECT_FALSE(sound.holding) << "the release ends the drag";
    const float volume = 38.0f / 175.0f;
    EXPECT_NEAR(SoundControl::Sounds.GetSoundVolume(), volume, 1e-4f);

    // The colour-blind row flips the setting the interface draws by.
    ASSERT_GE(options.choiceColorblind, 0);
    const bool colorblind = Settings::settings.colorblind;
    ClickRect(options.choiceBoxes[options.choiceColorblind]);
    EXPECT_NE(Settings::settings.colorblind, colorblind);

    // The close button keeps both; save and quit writes them.
    ClickRect(options.closeButton.hitbox);
    ASSERT_FALSE(options.bOpen);
    EXPECT_NEAR(SoundControl::Sounds.GetSoundVolume(), volume, 1e-4f);
    EXPECT_NE(Settings::settings.colorblind, colorblind);
    ASSERT_EQ(userdata_init(), 1);
    userdata_set_program_name("Velorith");
    if (!gui.menuBox.bOpen) {
        game->Press(KEY_ESCAPE);
        game->Frame();
    }
    ASSERT_TRUE(gui.menuBox.bOpen);
    ClickRect(MenuButton(SAVE_QUIT).hitbox);
    EXPECT_FALSE(game->App().Running);
    const std::string file = ReadSettingsFile();
    EXPECT_NE(file.find("\nsound=22\r"), std::string::npos) << file;
    EXPECT_NE(file.find(std::string("\ncolorblind=") + (colorblind ? "0" : "1") + "\r"), std::string::npos) << file;
    userdata_cleanup();
}

}  // namespace

}  // namespace RunMenusFlow_test
