// labels: unit
// The title screen over the game's own package (texts, images, ships) with
// drawing recorded: where the buttons land for each language's images, which
// hosted screen takes each input, what each title button does, the new-game
// confirmation, the opening message box with the screen-mode count-down, the
// welcome and the opening error, the banner's address, and the ships handed
// to the application.  Hover comes from the menu's own frame, as in the game:
// the cursor is placed, one OnLoop runs, then the click.

#include "UserInterface/MainMenu.h"

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <sys/stat.h>
#include <vector>

#include "graphics_recorder.h"
#include "profile_writes.h"
#include "progress_world.h"
#include "scoped_env.h"
#include "ship_fixtures.h"

namespace MainMenu_test {

namespace {

constexpr int ESCAPE = 27;

class MainMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }
    static void TearDownTestSuite()
    {
        // The package's images were made under the recorder: they go under it too.
        graphics_recorder::install();
        progress_world::Close();
        graphics_recorder::uninstall();
    }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        graphics_recorder::install();
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings = SettingValues();
        Settings::settings.languageSet = true;
        profile.Clear();
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.position = Point(2, 2);
        menu = std::make_unique<MainMenu>();
    }

    void TearDown() override
    {
        if (menu) delete menu->shipBuilder.currentShip;
        menu.reset();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::FreeAnimationQuads();
        graphics_recorder::uninstall();
        TutorialManager::Tutorial.bRunning = false;
        Globals::Library.SetLanguage("");
    }

    static void WriteSave()
    {
        std::ofstream(FileHelper::getSaveFile(), std::ios::binary) << "a saved run";
    }
    static bool SaveExists() { return FileHelper::fileExists(FileHelper::getSaveFile()); }

    // One frame with the cursor at the centre of the box, then a click there.
    void Click(const Globals::Rect &box)
    {
        const Point at(box.x + box.w / 2, box.y + box.h / 2);
        MouseControl::Mouse.position = at;
        menu->OnLoop();
        menu->MouseClick(at.x, at.y);
    }
    void Click(GenericButton &button) { Click(button.GetHitBox()); }

    ProfileWrites profile;
    std::unique_ptr<MainMenu> menu;
};

/*-------------------------------- Buttons ---------------------------------*/

// Each button ends at x 1200 with its language's "_on" image, at 1199 with
// none, keeps its y from the 58-pixel steps from 275, and takes clicks only
// 2 pixels inside its top and bottom edges.
TEST_F(MainMenuTest, ButtonsEndAt1200WithTheLanguagesImagesAndShrunkHitBoxes)
{
    GL_Texture wide(0, 300, 50), narrow(0, 121, 44);
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.images["img/loc-zz/main_menus/start_on.png"] = &wide;
    rc.images["img/loc-zz/main_menus/credits_on.png"] = &narrow;
    // No copy anywhere, not even the stand-in image.
    const std::vector<std::string> nothing = {"img/loc-zz/main_menus/quit_on.png", "img/main_menus/quit_on.png",
                                              "img/loc-zz/nullResource.png", "img/nullResource.png"};
    GL_Texture *const standIn = rc.GetImageId("nullResource.png");
    for (const std::string &name : nothing) rc.images[name] = nullptr;

    menu->Open();
    const struct {
        const char *language;
        Button *button;
        int x, y, w, h;
    } rows[] = {
        {"", &menu->continueButton, 940, 275, 260, 50},
        {"", &menu->startButton, 940, 333, 260, 50},
        {"", &menu->helpButton, 940, 391, 260, 50},
        {"", &menu->statButton, 940, 449, 260, 50},
        {"", &menu->optionsButton, 940, 507, 260, 50},
        {"", &menu->creditsButton, 940, 565, 260, 50},
        {"", &menu->quitButton, 1199, 623, 1, 1},
        {"zz", &menu->startButton, 900, 333, 300, 50},
        {"zz", &menu->creditsButton, 1079, 565, 121, 44},
        {"zz", &menu->helpButton, 940, 391, 260, 50},
        {"zz", &menu->quitButton, 1199, 623, 1, 1},
    };
    for (const auto &row : rows) {
        if (Globals::Library.GetLanguage() != row.language) {
            Globals::Library.SetLanguage(row.language);
            menu->OnLanguageChange();
        }
        SCOPED_TRACE(std::string(row.language) + " button at y " + std::to_string(row.y));
        EXPECT_EQ(row.button->GetLocation(), Point(row.x, row.y));
        const Globals::Rect box = row.button->GetHitBox();
        EXPECT_EQ(box.x, row.x);
        EXPECT_EQ(box.y, row.y + 2);
        EXPECT_EQ(box.w, row.w);
        EXPECT_EQ(box.h, row.h - 4);
        if (row.h > 4) {
            EXPECT_TRUE(row.button->ContainsMouse(row.x + 1, row.y + 3));
            EXPECT_FALSE(row.button->ContainsMouse(row.x + 1, row.y + 1));
            EXPECT_TRUE(row.button->ContainsMouse(row.x + 1, row.y + row.h - 4));
            EXPECT_FALSE(row.button->ContainsMouse(row.x + 1, row.y + row.h - 2));
        }
    }
    // The banner keeps its own place.
    EXPECT_EQ(menu->pelmButton.GetLocation(), Point(0, 595));
    // The confirmation's texts are ids, looked up in the language shown.
    Globals::Library.languageDictionaries["zz"]["confirm_new_game"] = "Sure?";
    EXPECT_EQ(menu->confirmNewGame.text.GetText(), "Sure?");
    EXPECT_EQ(menu->confirmNewGame.yesText.GetText(), Globals::Library.GetText("button_confirm"));
    EXPECT_EQ(menu->confirmNewGame.noText.GetText(), Globals::Library.GetText("button_cancel"));
    EXPECT_EQ(menu->confirmNewGame.minWidth, 380);
    EXPECT_TRUE(menu->confirmNewGame.autoCenter);
    Globals::Library.languageDictionaries.erase("zz");

    for (const std::string &name : nothing) rc.images.erase(name);
    rc.images["img/nullResource.png"] = standIn;
    rc.images.erase("img/loc-zz/main_menus/start_on.png");
    rc.images.erase("img/loc-zz/main_menus/credits_on.png");
}

// What a click on each title button does; continue needs the saved run.
TEST_F(MainMenuTest, EachTitleButtonActsOnAClickAfterAFrameOfHover)
{
    const struct {
        const char *what;
        bool saved;
        std::function<Button &(MainMenu &)> button;
        int choice;
        std::function<bool(MainMenu &)> opened;
    } rows[] = {
        {"tutorial", false, [](MainMenu &m) -> Button & { return m.helpButton; }, 1, nullptr},
        {"quit", false, [](MainMenu &m) -> Button & { return m.quitButton; }, 2, nullptr},
        {"continue with a saved run", true, [](MainMenu &m) -> Button & { return m.continueButton; }, 9, nullptr},
        {"continue without one", false, [](MainMenu &m) -> Button & { return m.continueButton; }, -1, nullptr},
        {"statistics", false, [](MainMenu &m) -> Button & { return m.statButton; }, -1,
         [](MainMenu &m) { return m.bScoreScreen; }},
        {"options", false, [](MainMenu &m) -> Button & { return m.optionsButton; }, -1,
         [](MainMenu &m) { return m.optionScreen.bOpen && m.optionScreen.showWipeButton; }},
        {"credits", false, [](MainMenu &m) -> Button & { return m.creditsButton; }, -1,
         [](MainMenu &m) { return m.bCreditScreen; }},
        {"new game without a saved run", false, [](MainMenu &m) -> Button & { return m.startButton; }, -1,
         [](MainMenu &m) { return m.shipBuilder.bOpen && !m.bSelectSave; }},
        {"new game with a saved run", true, [](MainMenu &m) -> Button & { return m.startButton; }, -1,
         [](MainMenu &m) { return m.bSelectSave && m.confirmNewGame.bOpen && !m.shipBuilder.bOpen; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        menu = std::make_unique<MainMenu>();
        if (row.saved) {
            WriteSave();
        } else {
            std::remove(FileHelper::getSaveFile().c_str());
        }
        TutorialManager::Tutorial.bRunning = true;
        menu->Open();
        ASSERT_FALSE(menu->changelog.bOpen);
        EXPECT_EQ(menu->Choice(), -1);
        Click(row.button(*menu));
        EXPECT_EQ(menu->Choice(), row.choice);
        if (row.opened) {
            EXPECT_TRUE(row.opened(*menu));
        }
        // Only a new game going straight to the hangar stops the tutorial.
        EXPECT_EQ(TutorialManager::Tutorial.bRunning, std::string(row.what) != "new game without a saved run");
        delete menu->shipBuilder.currentShip;
        menu->shipBuilder.currentShip = nullptr;
    }
}

// The hover of a frame sees the button as the previous frame left it.
TEST_F(MainMenuTest, ContinueIsOffWithoutASavedRunAndSaysWhyWhenHovered)
{
    auto frame = [this] {
        MouseControl::Mouse.Reset();
        menu->OnLoop();
    };
    menu->Open();
    const Globals::Rect box = menu->continueButton.GetHitBox();
    MouseControl::Mouse.position = Point(box.x + 5, box.y + 5);
    frame();
    EXPECT_FALSE(menu->continueButton.GetActive());
    frame();
    EXPECT_EQ(MouseControl::Mouse.tooltip, Globals::Library.GetText("no_load"));
    menu->MouseClick(box.x + 5, box.y + 5);
    EXPECT_EQ(menu->Choice(), -1);

    WriteSave();
    frame();
    EXPECT_TRUE(menu->continueButton.GetActive());
    frame();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");

    // Refused by the application: off until the next opening.
    menu->RefuseChoice(true);
    menu->OnLoop();
    EXPECT_FALSE(menu->continueButton.GetActive());
    menu->Close();
    menu->Open();
    menu->OnLoop();
    EXPECT_TRUE(menu->continueButton.GetActive());
}

// The confirmation of a new game over a saved run: yes deletes the run and
// opens the hangar; no and Escape go back to the title with the run kept.
TEST_F(MainMenuTest, NewGameOverASavedRunIsConfirmedFirst)
{
    const struct {
        const char *answer;
        bool hangar;
    } rows[] = {{"yes", true}, {"no", false}, {"escape", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.answer);
        menu = std::make_unique<MainMenu>();
        WriteSave();
        menu->Open();
        Click(menu->startButton);
        ASSERT_TRUE(menu->bSelectSave);
        const std::string answer = row.answer;
        if (answer == "yes") Click(menu->confirmNewGame.yesButton);
        if (answer == "no") Click(menu->confirmNewGame.noButton);
        if (answer == "escape") menu->OnKeyDown(ESCAPE, false);
        EXPECT_FALSE(menu->bSelectSave);
        EXPECT_EQ(menu->shipBuilder.bOpen, row.hangar);
        EXPECT_EQ(SaveExists(), !row.hangar);
        EXPECT_EQ(menu->Choice(), -1);
        delete menu->shipBuilder.currentShip;
        menu->shipBuilder.currentShip = nullptr;
    }
}

/*-------------------------------- Routing ---------------------------------*/

// Whatever covers the title takes the input.  The quit button was hovered
// when the cover came, and hover is not renewed under it: a click that
// reached the title would quit.
TEST_F(MainMenuTest, TheScreenCoveringTheTitleTakesClicksAndKeys)
{
    struct State {
        int choice;
        bool credits, stats, confirm, options, hangar, box;
        bool operator==(const State &o) const
        {
            return choice == o.choice && credits == o.credits && stats == o.stats && confirm == o.confirm &&
                   options == o.options && hangar == o.hangar && box == o.box;
        }
    };
    auto state = [](MainMenu &m) {
        return State{m.Choice(),         m.bCreditScreen,       m.bScoreScreen,
                     m.bSelectSave,      m.optionScreen.bOpen, m.shipBuilder.bOpen,
                     m.changelog.bOpen};
    };
    const std::map<std::string, std::function<void(MainMenu &)>> covers = {
        {"title", [](MainMenu &) {}},
        {"credits",
         [](MainMenu &m) {
             m.credits.Start("", {});
             m.bCreditScreen = true;
         }},
        {"box", [](MainMenu &m) { m.changelog.SetChoices("A note.", {}); }},
        {"options", [](MainMenu &m) { m.optionScreen.Open(true); }},
        {"hangar", [](MainMenu &m) { m.OpenShipBuilder(); }},
        {"stats",
         [](MainMenu &m) {
             m.bScoreScreen = true;
             ScoreKeeper::Keeper.Open(false);
             // The built screen outlives every fresh keeper: a control an
             // earlier case of the run left hovered would take the click.
             ScoreKeeper::Keeper.MouseMove(-1, -1);
         }},
        {"confirm",
         [](MainMenu &m) {
             m.bSelectSave = true;
             m.confirmNewGame.Open();
         }},
    };
    const State title{-1, false, false, false, false, false, false};
    auto with = [&](std::function<void(State &)> change) {
        State s = title;
        change(s);
        return s;
    };
    const State credits = with([](State &s) { s.credits = true; });
    const State box = with([](State &s) { s.box = true; });
    const State options = with([](State &s) { s.options = true; });
    const State hangar = with([](State &s) { s.hangar = true; });
    const State stats = with([](State &s) { s.stats = true; });
    const State confirm = with([](State &s) { s.confirm = true; });
    const State quit = with([](State &s) { s.choice = 2; });

    enum Input { CLICK, ESC, KEY_A, RIGHT_CLICK };
    const struct {
        const char *cover;
        Input input;
        State after;
    } rows[] = {
        {"title", CLICK, quit},      {"title", ESC, title},         {"title", KEY_A, title},
        {"credits", CLICK, credits}, {"credits", ESC, title},       {"credits", KEY_A, title},
        {"box", CLICK, box},         {"box", ESC, box},             {"box", KEY_A, box},
        {"options", CLICK, options}, {"options", ESC, title},       {"options", KEY_A, options},
        {"hangar", CLICK, hangar},   {"hangar", ESC, title},        {"hangar", KEY_A, hangar},
        {"stats", CLICK, stats},     {"stats", ESC, title},         {"stats", KEY_A, stats},
        {"confirm", CLICK, confirm}, {"confirm", ESC, title},       {"confirm", KEY_A, confirm},
        {"title", RIGHT_CLICK, title}, {"options", RIGHT_CLICK, options},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.cover) + " input " + std::to_string(row.input));
        menu = std::make_unique<MainMenu>();
        menu->Open();
        ASSERT_FALSE(menu->changelog.bOpen);
        // Hovered while the title had the mouse.
        const Globals::Rect q = menu->quitButton.GetHitBox();
        MouseControl::Mouse.position = Point(q.x + q.w / 2, q.y + q.h / 2);
        menu->OnLoop();
        ASSERT_TRUE(menu->quitButton.Hovering());
        covers.at(row.cover)(*menu);
        switch (row.input) {
        case CLICK: menu->MouseClick(MouseControl::Mouse.position.x, MouseControl::Mouse.position.y); break;
        case ESC: menu->OnKeyDown(ESCAPE, false); break;
        case KEY_A: menu->OnKeyDown('a', false); break;
        case RIGHT_CLICK: menu->MouseRClick(q.x, q.y); break;
        }
        const State after = state(*menu);
        EXPECT_TRUE(after == row.after) << "choice " << after.choice << " credits " << after.credits << " stats "
                                        << after.stats << " confirm " << after.confirm << " options "
                                        << after.options << " hangar " << after.hangar << " box " << after.box;
        delete menu->shipBuilder.currentShip;
        menu->shipBuilder.currentShip = nullptr;
    }
}

// An answer to the box ends the click there: the hovered button beneath
// does not act on it.
TEST_F(MainMenuTest, AClickAnsweringTheMessageBoxEndsWithTheBox)
{
    Settings::settings.bShowChangelog = true;
    menu->Open();
    const Globals::Rect q = menu->quitButton.GetHitBox();
    const Point onQuit(q.x + q.w / 2, q.y + q.h / 2);
    // The quit button was hovered before the box came.
    menu->changelog.bOpen = false;
    MouseControl::Mouse.position = onQuit;
    menu->OnLoop();
    ASSERT_TRUE(menu->quitButton.Hovering());
    menu->changelog.bOpen = true;
    // The box's answer lies under the cursor.
    menu->changelog.potentialChoice = 0;
    menu->MouseClick(onQuit.x, onQuit.y);
    EXPECT_EQ(menu->Choice(), -1);
    menu->OnLoop();
    EXPECT_FALSE(menu->changelog.bOpen);
    EXPECT_EQ(menu->Choice(), -1);
    // With the box gone the button acts again.
    menu->MouseClick(onQuit.x, onQuit.y);
    EXPECT_EQ(menu->Choice(), 2);
}

// Escape that the statistics screen used itself (closing its ship list)
// leaves it open; the next one closes it.
TEST_F(MainMenuTest, EscapeUsedByTheStatisticsScreenLeavesItOpen)
{
    menu->Open();
    Click(menu->statButton);
    ASSERT_TRUE(menu->bScoreScreen);
    ScoreKeeper::Keeper.shipSelect.bOpen = true;
    menu->OnKeyDown(ESCAPE, false);
    EXPECT_TRUE(menu->bScoreScreen);
    EXPECT_FALSE(ScoreKeeper::Keeper.shipSelect.bOpen);
    menu->OnKeyDown(ESCAPE, false);
    EXPECT_FALSE(menu->bScoreScreen);
}

TEST_F(MainMenuTest, CreditsEndByThemselvesAndTheStatisticsCloseOnTheirCloseEvent)
{
    menu->Open();
    Click(menu->creditsButton);
    ASSERT_TRUE(menu->bCreditScreen);
    menu->credits.scroll = -1.0e6f;
    menu->OnLoop();
    EXPECT_FALSE(menu->bCreditScreen);

    // The statistics screen is built at start-up.
    ScoreKeeper::Keeper.OnInit();
    Click(menu->statButton);
    ASSERT_TRUE(menu->bScoreScreen);
    menu->MouseClick(1, 1);
    EXPECT_TRUE(menu->bScoreScreen);
    Click(ScoreKeeper::Keeper.closeButton);
    EXPECT_FALSE(menu->bScoreScreen);
}

/*------------------------------ Message box -------------------------------*/

// The question about native full screen counts down from 10 in game time;
// once past 10 s the previous mode comes back and the program quits.
TEST_F(MainMenuTest, ScreenModeQuestionCountsDownThenReverts)
{
    const std::string question = Globals::Library.GetText("screen_changed");
    auto asked = [&](const std::string &countdown) {
        std::string text = question;
        const size_t at = text.find("\\1");
        if (at != std::string::npos) text.replace(at, 2, countdown);
        return text;
    };
    const std::string oneSecond = Globals::Library.GetText("screen_changed_1_second");
    auto seconds = [](int n) { return Globals::Library.FormatText("screen_changed_seconds", n); };
    const struct {
        float openTime;
        std::string text;
        bool reverted;
    } rows[] = {
        {0.0f, asked(seconds(10)), false},  {0.5f, asked(seconds(10)), false}, {8.9f, asked(seconds(2)), false},
        {9.2f, asked(oneSecond), false},    {10.0f, asked(oneSecond), false},  {10.01f, "", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.openTime);
        Settings::settings.fullscreen = 3;
        Settings::settings.currentFullscreen = 3;
        Settings::settings.lastFullscreen = 1;
        menu = std::make_unique<MainMenu>();
        menu->Open();
        ASSERT_TRUE(menu->bChangedScreen);
        ASSERT_TRUE(menu->changelog.bOpen);
        ASSERT_EQ(menu->changelog.choices.size(), 2u);
        EXPECT_EQ(menu->changelog.choices[0].text, Globals::Library.GetText("keep_screen"));
        EXPECT_EQ(menu->changelog.choices[1].text, Globals::Library.GetText("revert_screen"));
        menu->changelog.openTime = row.openTime;
        menu->OnLoop();
        if (row.reverted) {
            EXPECT_EQ(Settings::settings.fullscreen, 1);
            EXPECT_EQ(menu->Choice(), 2);
        } else {
            EXPECT_EQ(menu->changelog.mainText, row.text);
            EXPECT_EQ(Settings::settings.fullscreen, 3);
            EXPECT_EQ(menu->Choice(), -1);
        }
    }
}

TEST_F(MainMenuTest, KeepingTheModeConfirmsItRevertingRestoresTheOldOneAndQuits)
{
    const struct {
        int key;
        int fullscreen, lastFullscreen, choice;
    } rows[] = {{'1', 3, 3, -1}, {'2', 1, 1, 2}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.key);
        Settings::settings.fullscreen = 3;
        Settings::settings.currentFullscreen = 3;
        Settings::settings.lastFullscreen = 1;
        menu = std::make_unique<MainMenu>();
        menu->SetOpeningError("No stretching.");
        menu->Open();
        menu->changelog.openTime = 3.5f;
        menu->OnLoop();
        EXPECT_EQ(menu->changelog.mainText.substr(menu->changelog.mainText.size() - 16), "\n\nNo stretching.");
        menu->OnKeyDown(row.key, false);
        menu->OnLoop();
        EXPECT_FALSE(menu->changelog.bOpen);
        EXPECT_FALSE(menu->bChangedScreen);
        EXPECT_EQ(Settings::settings.fullscreen, row.fullscreen);
        EXPECT_EQ(Settings::settings.lastFullscreen, row.lastFullscreen);
        EXPECT_EQ(menu->Choice(), row.choice);
    }
}

// The welcome shows at the first opening only, then the profile is saved;
// a due screen-mode question takes its place for the whole start.  The
// opening error shows at every opening, after a blank line when another
// message leads.
TEST_F(MainMenuTest, OpeningMessagesWelcomeOnceErrorEveryTime)
{
    const std::string welcome = Globals::Library.GetText("welcome");
    const struct {
        const char *what;
        bool nativeChanged;
        std::string error;
        std::vector<std::string> texts;  // the box's text at each of three openings, "" for none
        int profileSaves;
    } rows[] = {
        {"welcome", false, "", {welcome, "", ""}, 1},
        {"welcome and error", false, "Bad window.", {welcome + "\n\nBad window.", "Bad window.", "Bad window."}, 1},
        {"error alone", false, "Bad window.", {"Bad window.", "Bad window.", "Bad window."}, 0},
        {"question first", true, "", {"question", "question", "question"}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Settings::settings = SettingValues();
        Settings::settings.bShowChangelog = std::string(row.what).rfind("welcome", 0) == 0 || row.nativeChanged;
        if (row.nativeChanged) Settings::settings.fullscreen = 3;
        profile.Clear();
        menu = std::make_unique<MainMenu>();
        menu->SetOpeningError(row.error);
        for (const std::string &text : row.texts) {
            menu->Open();
            EXPECT_FALSE(Settings::settings.bShowChangelog);
            if (text.empty()) {
                EXPECT_FALSE(menu->changelog.bOpen);
            } else if (text == "question") {
                EXPECT_TRUE(menu->bChangedScreen);
                EXPECT_EQ(menu->changelog.choices.size(), 2u);
            } else {
                EXPECT_TRUE(menu->changelog.bOpen);
                EXPECT_EQ(menu->changelog.mainText, text);
                ASSERT_EQ(menu->changelog.choices.size(), 1u);
                EXPECT_EQ(menu->changelog.choices[0].text, Globals::Library.GetText("continue"));
            }
            menu->Close();
        }
        EXPECT_EQ(profile.Count(), row.profileSaves);
    }
}

/*------------------------------ Open and close ----------------------------*/

TEST_F(MainMenuTest, OpenResetsTheChoiceAndCloseShutsEverythingButKeepsIt)
{
    EXPECT_EQ(menu->Choice(), 0);
    EXPECT_EQ(menu->pelmAnim, nullptr);
    menu->Open();
    EXPECT_TRUE(menu->bOpen);
    EXPECT_EQ(menu->Choice(), -1);
    ASSERT_NE(menu->pelmAnim, nullptr);
    EXPECT_EQ(menu->pelmAnim->GetPosition().x, 25.0f);
    EXPECT_EQ(menu->pelmAnim->GetPosition().y, 610.0f);
    EXPECT_EQ(menu->pelmAnim->GetFrameWidth(), 80);
    EXPECT_EQ(menu->pelmAnim->GetFrameHeight(), 68);
    EXPECT_TRUE(menu->pelmAnim->Running());

    Click(menu->quitButton);
    menu->OpenShipBuilder();
    menu->optionScreen.Open(true);
    menu->bScoreScreen = true;
    menu->bCreditScreen = true;
    menu->Close();
    EXPECT_FALSE(menu->bOpen);
    EXPECT_FALSE(menu->shipBuilder.bOpen);
    EXPECT_FALSE(menu->optionScreen.bOpen);
    EXPECT_FALSE(menu->bScoreScreen);
    EXPECT_FALSE(menu->bCreditScreen);
    EXPECT_EQ(menu->pelmAnim, nullptr);
    EXPECT_EQ(menu->Choice(), 2);
}

// A glow cycle lasts 3 s of game time and loops without a pause.
TEST_F(MainMenuTest, GlowTimerLoopsEveryThreeSeconds)
{
    EXPECT_TRUE(menu->glowTracker.Running());
    EXPECT_EQ(menu->glowTracker.time, 3.0f);
    EXPECT_TRUE(menu->glowTracker.loop);
    EXPECT_EQ(menu->glowTracker.loopDelay, 0.0f);
}

/*--------------------------------- Ships ----------------------------------*/

TEST_F(MainMenuTest, TheTutorialChoiceGetsANewTutorialShipOtherwiseTheHangarsFinishedOne)
{
    menu->Open();
    ShipManager *tutorial = menu->GetTutorialShip();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->myBlueprint.blueprintName, "PLAYER_SHIP_TUTORIAL");
    delete tutorial;

    EXPECT_EQ(menu->GetShip(), nullptr);
    Click(menu->helpButton);
    ASSERT_EQ(menu->Choice(), 1);
    ShipManager *first = menu->GetShip();
    ShipManager *second = menu->GetShip();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->myBlueprint.blueprintName, "PLAYER_SHIP_TUTORIAL");
    delete first;
    delete second;

    menu->Open();
    menu->OpenShipBuilder();
    menu->OnLoop();
    EXPECT_EQ(menu->Choice(), -1);
    menu->shipBuilder.bDone = true;
    menu->OnLoop();
    EXPECT_EQ(menu->Choice(), 100);
    EXPECT_EQ(menu->GetShip(), menu->shipBuilder.currentShip);
}

/*--------------------------------- Banner ---------------------------------*/

// The banner opens its address through the system's opener; with no
// address nothing is opened.
TEST_F(MainMenuTest, TheBannerOpensItsAddressAndNothingWithoutOne)
{
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string bin = std::string(cwd) + "/fakebin", record = std::string(cwd) + "/opened";
    mkdir(bin.c_str(), 0755);
    {
        std::ofstream script(bin + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << record << "\"\n";
    }
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0755), 0);
    const char *path = std::getenv("PATH");
    ScopedEnv newPath("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str());

    menu->Open();
    ASSERT_TRUE(Settings::settings.bannerAddress.empty());
    Click(menu->pelmButton);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "Note: This will open a link in your browser");
    Settings::settings.bannerAddress = "https://zarvel.example/";
    Click(menu->pelmButton);
    EXPECT_EQ(menu->Choice(), -1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string opened;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        opened = text.str();
        if (!opened.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(opened, "https://zarvel.example/\n");
}

// The banner's address never reaches settings.ini.
TEST_F(MainMenuTest, TheBannerAddressIsNotASavedSetting)
{
    Settings::settings.bannerAddress = "https://zarvel.example/";
    const std::string text = Settings::SettingsText();
    EXPECT_EQ(text.find("zarvel.example"), std::string::npos);
    Settings::ApplySettingsText("bannerAddress=https://elsewhere.example/\n");
    EXPECT_EQ(Settings::settings.bannerAddress, "https://zarvel.example/");
}

}  // namespace

}  // namespace MainMenu_test
