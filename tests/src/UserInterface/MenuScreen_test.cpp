// labels: unit
// The pause menu without a display: which command each button hands out,
// the yes/no step of restart and hangar, the tutorial's shift and blocked
// save, the overlay's input, the widths of the column and the status boxes,
// and where the ship's achievements go.  Texts are measured in hand-made
// faces whose every glyph advances 10 pixels, so a text of n letters is 10n
// wide; images are fakes of chosen sizes.

#include "UserInterface/MenuScreen.h"

#include "Gameplay/AchievementTracker.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Gameplay/TutorialManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "toolkit_faces.h"

namespace MenuScreen_test {

namespace {

// Button rows in list order and their offsets from the menu's corner.
const int BUTTON_Y[] = {18, 69, 106, 143, 180, 217, 254};
enum { B_CONTINUE, B_MAINMENU, B_HANGAR, B_RESET, B_OPTIONS, B_CONTROLS, B_SAVE };

std::string Letters(int n) { return std::string(n, 'a'); }

class MenuScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tracker's entries belong to whoever listed them: set aside, not dropped.
        earlierAchievements.swap(AchievementTracker::Tracker.achievements);
        graphics_recorder::install();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{10, 10}, {12, 10}, {13, 10}, {52, 10}, {62, 10}, {63, 10}});
        for (int id : {10, 12, 13, 52, 62, 63}) ResourceControl::GlobalResources.fonts[id].lineHeight = 20.0f;
        Settings::settings = SettingValues();
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        TutorialManager::Tutorial.bRunning = false;
        MouseControl::Mouse.tooltip.clear();
        // Labels 10 wide, values 70 wide: every status box comes out at
        // max(70 + 30, 10 + 34, image) = 100 with the 100-wide images.
        auto &dict = Globals::Library.dictionary;
        for (const char *id : {"escape_continue", "escape_mainmenu", "escape_hangar", "escape_reset", "escape_options",
                               "escape_controls", "escape_save", "menu_status_difficulty", "menu_status_ae_content",
                               "menu_status_achievements", "confirm_yes", "confirm_no", "confirm_end_game"}) {
            dict[id] = "a";
        }
        dict["normal_button"] = Letters(7);
        dict["advanced_off_button"] = Letters(7);
        dict["no_save_tutorial"] = "no save here";
        SetImage("optionsUI/escape_main.png", 162, 300);
        SetImage("optionsUI/info_difficulty.png", 100, 66);
        SetImage("optionsUI/info_dlc.png", 100, 66);
        SetImage("optionsUI/info_achievements.png", 200, 124);
        SetImage("confirm_window.png", 140, 90);
    }
    void TearDown() override
    {
        AchievementTracker::Tracker.achievements = std::move(earlierAchievements);
        earlierAchievements.clear();
        AchievementTracker::Tracker.currentShip.clear();
        TutorialManager::Tutorial.bRunning = false;
        toolkit_faces::Clear();
        ResourceControl::GlobalResources.images.clear();
        Globals::Library.dictionary.clear();
        graphics_recorder::uninstall();
    }

    void SetImage(const std::string &name, int w, int h)
    {
        textures.push_back(std::make_unique<GL_Texture>(0, w, h));
        ResourceControl::GlobalResources.images["img/" + name] = textures.back().get();
    }

    // The centre of a button, moved to and clicked, `shift` pixels right.
    static void Click(MenuScreen &menu, int button, int shift = 0)
    {
        const Globals::Rect box = menu.buttons[button]->GetHitBox();
        const int x = box.x + box.w / 2 + shift, y = box.y + box.h / 2;
        menu.MouseMove(x, y);
        menu.MouseClick(x, y);
    }
    static void Answer(MenuScreen &menu, bool yes)
    {
        const Globals::Rect box = (yes ? menu.confirmDialog.yesButton : menu.confirmDialog.noButton).GetHitBox();
        menu.MouseMove(box.x + box.w / 2, box.y + box.h / 2);
        menu.MouseClick(box.x + box.w / 2, box.y + box.h / 2);
    }

    std::vector<std::unique_ptr<GL_Texture>> textures;
    std::vector<CAchievement *> earlierAchievements;
};

/*------------------------------- Commands --------------------------------*/

TEST_F(MenuScreenTest, EachButtonHandsOutItsCommandOrAsksFirst)
{
    const struct {
        int button;
        int command;  // at once; -1 when it waits
        int waiting;  // what waits for the dialog
        bool overlay;
    } rows[] = {
        {B_CONTINUE, CONTINUE, -1, false}, {B_MAINMENU, MAIN_MENU, -1, false}, {B_HANGAR, -1, HANGAR, false},
        {B_RESET, -1, RESTART_EASY, false}, {B_OPTIONS, OPTIONS, -1, false}, {B_CONTROLS, -1, -1, true},
        {B_SAVE, SAVE_QUIT, -1, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        MenuScreen menu;
        menu.Open();
        Click(menu, row.button);
        EXPECT_EQ(menu.command, row.command);
        EXPECT_EQ(menu.tempCommand, row.waiting);
        EXPECT_EQ(menu.confirmDialog.GetOpen(), row.waiting != -1);
        EXPECT_EQ(menu.bShowControls, row.overlay);
        EXPECT_TRUE(menu.GetOpen()) << "the command waits to be collected";
    }
}

TEST_F(MenuScreenTest, RestartAndHangarActOnlyOnYes)
{
    const struct {
        int button;
        bool yes;
        int command;
    } rows[] = {
        {B_RESET, true, RESTART_EASY}, {B_RESET, false, -1}, {B_HANGAR, true, HANGAR}, {B_HANGAR, false, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << "button " << row.button << (row.yes ? " yes" : " no"));
        MenuScreen menu;
        menu.Open();
        Click(menu, row.button);
        // A click beside the dialog's buttons answers nothing.
        menu.MouseMove(1, 1);
        menu.MouseClick(1, 1);
        ASSERT_TRUE(menu.confirmDialog.GetOpen());
        EXPECT_EQ(menu.command, -1);
        Answer(menu, row.yes);
        EXPECT_FALSE(menu.confirmDialog.GetOpen());
        EXPECT_EQ(menu.command, row.command);
        EXPECT_EQ(menu.tempCommand, -1);
        EXPECT_EQ(menu.GetCommand(), row.command);
        EXPECT_EQ(menu.GetOpen(), row.command == -1) << "only a command closes the menu";
    }
}

TEST_F(MenuScreenTest, ACommandIsCollectedOnceAndClosesTheMenu)
{
    const struct {
        bool tutorial;
        int chosen, reported;
    } rows[] = {
        {false, -1, -1}, {false, MAIN_MENU, MAIN_MENU}, {false, RESTART_EASY, RESTART_EASY},
        {true, RESTART_EASY, RESTART_TUTORIAL}, {true, HANGAR, HANGAR}, {true, -1, -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.chosen << (row.tutorial ? " in the tutorial" : ""));
        TutorialManager::Tutorial.bRunning = row.tutorial;
        MenuScreen menu;
        menu.Open();
        menu.command = row.chosen;
        EXPECT_EQ(menu.GetCommand(), row.reported);
        EXPECT_EQ(menu.GetOpen(), row.reported == -1);
        EXPECT_EQ(menu.GetCommand(), -1) << "handed out once";
    }
}

TEST_F(MenuScreenTest, OpeningAgainForgetsAnUnansweredQuestion)
{
    MenuScreen menu;
    menu.Open();
    Click(menu, B_HANGAR);
    ASSERT_TRUE(menu.confirmDialog.GetOpen());
    menu.Close();
    menu.Open();
    EXPECT_FALSE(menu.confirmDialog.GetOpen());
    EXPECT_EQ(menu.tempCommand, -1);
    Click(menu, B_CONTINUE);
    EXPECT_EQ(menu.GetCommand(), CONTINUE);
}

/*------------------------------- Tutorial --------------------------------*/

TEST_F(MenuScreenTest, InTheTutorialTheMenuIsHitShiftedAndSaveIsRefusedWithATip)
{
    TutorialManager::Tutorial.bRunning = true;
    MenuScreen menu;
    menu.Open();
    menu.SetSaveEnabled(false);

    // At the unshifted place nothing is hovered.
    const Globals::Rect save = menu.buttons[B_SAVE]->GetHitBox();
    menu.MouseMove(save.x + 5, save.y + 5);
    EXPECT_FALSE(menu.buttons[B_SAVE]->ContainsMouse());
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");

    Click(menu, B_SAVE, 150);
    EXPECT_TRUE(menu.buttons[B_SAVE]->ContainsMouse());
    EXPECT_EQ(MouseControl::Mouse.tooltip, "no save here");
    EXPECT_EQ(menu.command, -1) << "the inactive button does not act";

    Click(menu, B_CONTINUE, 150);
    EXPECT_EQ(menu.GetCommand(), CONTINUE);

    // Out of the tutorial the same button works and shows no tip.
    TutorialManager::Tutorial.bRunning = false;
    MouseControl::Mouse.tooltip.clear();
    menu.Open();
    menu.SetSaveEnabled(true);
    Click(menu, B_SAVE);
    EXPECT_EQ(MouseControl::Mouse.tooltip, "");
    EXPECT_EQ(menu.GetCommand(), SAVE_QUIT);
}

/*------------------------------- Overlay ---------------------------------*/

TEST_F(MenuScreenTest, TheOverlayTakesOneKeyAndIgnoresTheMouse)
{
    MenuScreen menu;
    menu.Open();
    EXPECT_FALSE(menu.KeyDown(SDLK_ESCAPE)) << "the menu itself takes no keys";
    Click(menu, B_CONTROLS);
    ASSERT_TRUE(menu.bShowControls);

    // A move over another button changes no hover; a click repeats the
    // controls action.
    const Globals::Rect cont = menu.buttons[B_CONTINUE]->GetHitBox();
    menu.MouseMove(cont.x + 5, cont.y + 5);
    EXPECT_FALSE(menu.buttons[B_CONTINUE]->ContainsMouse());
    EXPECT_TRUE(menu.buttons[B_CONTROLS]->ContainsMouse());
    menu.MouseClick(cont.x + 5, cont.y + 5);
    EXPECT_EQ(menu.command, -1);
    EXPECT_TRUE(menu.bShowControls);

    EXPECT_TRUE(menu.KeyDown(SDLKey('a')));
    EXPECT_FALSE(menu.bShowControls);
    EXPECT_FALSE(menu.KeyDown(SDLKey('a')));
    EXPECT_TRUE(menu.GetOpen());
}

/*-------------------------------- Layout ---------------------------------*/

TEST_F(MenuScreenTest, StatusBoxesShareTheTileRoundingOfTheAchievementBox)
{
    const struct {
        int difficultyImage, dlcImage, achImage;
        int valueLetters;  // difficulty text
        int labelLetters;  // difficulty label
        int difficultyWidth, dlcWidth, achWidth;
    } rows[] = {
        {100, 100, 200, 7, 1, 103, 104, 210},  // X 3: pad 7 as 3 + 4
        {100, 100, 203, 7, 1, 100, 100, 203},  // X 0: no pad
        {100, 100, 194, 7, 1, 100, 101, 204},  // X 9: pad 1, all to the second box
        {100, 100, 186, 7, 1, 101, 102, 206},  // X 17: pad 3 as 1 + 2
        {100, 100, 200, 12, 1, 153, 104, 260},  // the value widens the first box: 150
        {100, 100, 200, 7, 9, 125, 102, 230},   // so does the label: 90 + 34 = 124
        {120, 100, 200, 1, 1, 123, 104, 230},   // the image's own width: 120
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(::testing::Message() << row.difficultyImage << " / " << row.dlcImage << " / " << row.achImage
                                          << ", value " << row.valueLetters << ", label " << row.labelLetters);
        ResourceControl::GlobalResources.images.clear();
        SetImage("optionsUI/escape_main.png", 162, 300);
        SetImage("optionsUI/info_difficulty.png", row.difficultyImage, 66);
        SetImage("optionsUI/info_dlc.png", row.dlcImage, 66);
        SetImage("optionsUI/info_achievements.png", row.achImage, 124);
        Globals::Library.dictionary["normal_button"] = Letters(row.valueLetters);
        Globals::Library.dictionary["menu_status_difficulty"] = Letters(row.labelLetters);
        MenuScreen menu;
        EXPECT_EQ(menu.difficultyWidth, row.difficultyWidth);
        EXPECT_EQ(menu.dlcWidth, row.dlcWidth);
        EXPECT_EQ(menu.achWidth, row.achWidth);
        EXPECT_EQ((menu.achWidth - row.achImage) % 10, 0);
    }
}

TEST_F(MenuScreenTest, LongLabelsWidenTheColumnAndKeepMenuAndPanelCentred)
{
    const struct {
        int letters;  // the longest label
        int menuWidth;
    } rows[] = {{1, 162}, {12, 162}, {13, 170}, {20, 240}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.letters);
        Globals::Library.dictionary["escape_options"] = Letters(row.letters);
        MenuScreen menu;
        menu.Open();
        EXPECT_EQ(menu.menuWidth, row.menuWidth);
        // 210 is the achievement box with the default boxes.
        const int x = 660 - (210 + row.menuWidth + 38) / 2;
        EXPECT_EQ(menu.position, Point(x, 210));
        EXPECT_EQ(menu.statusPosition, Point(x + row.menuWidth + 38, 240));
        for (size_t i = 0; i < menu.buttons.size(); ++i) {
            EXPECT_EQ(menu.buttons[i]->GetLocation(), Point(x + 17, 210 + BUTTON_Y[i])) << i;
            EXPECT_EQ(menu.buttons[i]->GetSize(), Point(row.menuWidth - 34, 24)) << i;
        }
        EXPECT_EQ(menu.info.location, Point(x + 200, 210 + 165));
    }
}

TEST_F(MenuScreenTest, LanguageChangeWhileClosedShowsAtTheNextOpening)
{
    MenuScreen menu;
    const int before = menu.difficultyWidth;
    Settings::settings.difficulty = 2;
    Globals::Library.dictionary["hard_button"] = Letters(15);
    menu.Open();
    EXPECT_EQ(menu.difficultyText, Letters(15));
    EXPECT_GT(menu.difficultyWidth, before);
    // An unknown difficulty keeps the text it had.
    Settings::settings.difficulty = 7;
    menu.OnLanguageChange();
    EXPECT_EQ(menu.difficultyText, Letters(15));
    Settings::SetDlcEnabled(true);
    Globals::Library.dictionary["advanced_on_button"] = "on";
    menu.OnLanguageChange();
    EXPECT_EQ(menu.dlcText, "on");
}

// Five achievements of the ship flown: three large ones in a row, two small
// ones stacked on the right, the fourth below the fifth.  With the default
// boxes X is 10: the row starts (10 + 3) / 6 + 22 = 24 in and steps
// (10 + 1) / 3 + 71 = 74; the small ones stand 245 + 10 in.
TEST_F(MenuScreenTest, FiveAchievementsMakeARowAndAStack)
{
    std::vector<std::unique_ptr<CAchievement>> owned;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(std::make_unique<CAchievement>());
        owned.back()->name_id = "ACH_" + std::to_string(i);
        owned.back()->ship = i == 2 ? "OTHER_SHIP" : "MY_SHIP";
        AchievementTracker::Tracker.achievements.push_back(owned.back().get());
    }
    AchievementTracker::Tracker.currentShip = "MY_SHIP_2";
    MenuScreen menu;
    menu.Open();
    ASSERT_EQ(menu.shipAchievements.size(), 5u);
    const Point s = menu.statusPosition;
    const int y0 = s.y + 119;
    const struct {
        CAchievement *ach;
        Point position;
        int dimension;
    } want[] = {
        {owned[0].get(), Point(s.x + 24, y0), 64},       {owned[1].get(), Point(s.x + 98, y0), 64},
        {owned[3].get(), Point(s.x + 172, y0), 64},      {owned[4].get(), Point(s.x + 255, y0 + 34), 32},
        {owned[5].get(), Point(s.x + 255, y0), 32},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(menu.shipAchievements[i].achievement, want[i].ach);
        EXPECT_EQ(menu.shipAchievements[i].position, want[i].position);
        EXPECT_EQ(menu.shipAchievements[i].dimension, want[i].dimension);
    }

    // Hovering selects strictly inside an icon; each frame starts unselected.
    const struct {
        Point at;
        int selected;
    } hovers[] = {
        {Point(s.x + 25, y0 + 1), 0},  {Point(s.x + 24, y0 + 1), -1}, {Point(s.x + 87, y0 + 63), 0},
        {Point(s.x + 88, y0 + 10), -1}, {Point(s.x + 256, y0 + 40), 3}, {Point(s.x + 256, y0 + 34), -1},
        {Point(s.x + 286, y0 + 31), 4},
    };
    for (const auto &h : hovers) {
        SCOPED_TRACE(::testing::Message() << h.at.x - s.x << ", " << h.at.y - y0);
        menu.OnLoop();
        EXPECT_EQ(menu.selectedAch, -1);
        menu.MouseMove(h.at.x, h.at.y);
        EXPECT_EQ(menu.selectedAch, h.selected);
    }
    // In the tutorial the panel is hidden and nothing is selected.
    TutorialManager::Tutorial.bRunning = true;
    menu.OnLoop();
    menu.MouseMove(s.x + 25 + 150, y0 + 1);
    EXPECT_EQ(menu.selectedAch, -1);
}

}  // namespace

}  // namespace MenuScreen_test
