// labels: render
// The pause menu drawn on Mesa with the package's own images and read back.
// Texts are in hand-made faces (every glyph a solid box 10 wide, 6 high, 4
// below the line's top), so a glyph's inside is exactly the colour it was
// printed in.  Expected pixels come from the art source
// (data/art/pause_menu.art): bodies #1c2b36, the button well and the icon
// well #142029, outline and studs #a9c6d4, value plates #ebf5e5, the box
// dividers #5f7f8f and #4f9be0.

#include "UserInterface/MenuScreen.h"

#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/TutorialManager.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "real_package.h"
#include "render_frame.h"
#include "toolkit_faces.h"

namespace MenuScreenRender_test {

namespace {

constexpr int W = 1280, H = 720;

using render_frame::Rgba;

const Rgba BODY{28, 43, 54};
const Rgba WELL{20, 32, 41};
const Rgba PALE{169, 198, 212};
const Rgba PLATE{235, 245, 229};
const Rgba DIVIDER{95, 127, 143};
const Rgba DLC_DIVIDER{79, 155, 224};
const Rgba BLACK{0, 0, 0};
const Rgba BUTTON_TEXT{25, 49, 51};
const Rgba BUTTON_ON{235, 245, 229};

class MenuScreenRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, H, 0, 0);
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{10, 10}, {12, 10}, {13, 10}, {52, 10}, {62, 10}, {63, 10}});
        Settings::settings = SettingValues();
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        TutorialManager::Tutorial.bRunning = false;
        // A ship none of the achievements belongs to: the achievement box
        // stays empty whatever ship an earlier case left in the tracker.
        AchievementTracker::Tracker.currentShip = "NO_SUCH_SHIP";
    }

    void TearDown() override
    {
        Globals::Library.dictionary.clear();
        toolkit_faces::Clear();
        real_package::close_package();
        render_frame::close_display();
    }

    static void Expect(int x, int y, Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }
};

// A 20-letter label makes the column 240 wide (columns 81 to 160 of the
// screen's frame repeat image column 81); a 20-letter difficulty makes its
// box 230 wide.  Then X = 230 + 145 + 3 - 293 = 85, padded by 5 to 90: the
// difficulty box 232, the advanced box 148, the achievement box 383.  The
// menu stands at x 660 - (383 + 240 + 38) / 2 = 330, y 360 - 150 = 210; the
// panel at (608, 240).  Probed rows avoid the buttons (y 303-316 is a gap)
// and the printed texts.
TEST_F(MenuScreenRender, FramePiecesStretchAtTheirColumns)
{
    auto &dict = Globals::Library.dictionary;
    for (const char *id : {"escape_continue", "escape_mainmenu", "escape_hangar", "escape_reset", "escape_controls",
                           "escape_save", "menu_status_difficulty", "menu_status_ae_content",
                           "menu_status_achievements", "advanced_off_button"}) {
        dict[id] = "a";
    }
    dict["escape_options"] = std::string(20, 'a');
    dict["normal_button"] = std::string(20, 'a');
    MenuScreen menu;
    menu.Open();
    ASSERT_EQ(menu.menuWidth, 240);
    ASSERT_EQ(menu.position, Point(330, 210));
    ASSERT_EQ(menu.statusPosition, Point(608, 240));
    ASSERT_EQ(menu.difficultyWidth, 232);
    ASSERT_EQ(menu.dlcWidth, 148);
    ASSERT_EQ(menu.achWidth, 383);

    render_frame::begin_frame(W, H);
    menu.OnRender();

    // The column: left piece, the stretched column, the right piece moved
    // to x 330 + 160.
    Expect(335, 310, BODY, "left piece, body");
    Expect(338, 218, PALE, "left stud");
    Expect(450, 215, BODY, "stretched body");
    Expect(450, 310, WELL, "stretched well");
    Expect(562, 218, PALE, "right stud, image column 154");
    Expect(548, 310, WELL, "right piece well, image column 140");
    Expect(564, 310, BODY, "right piece body, image column 156");
    Expect(572, 310, BLACK, "past the column");

    // The difficulty box: column 72 repeated 88 times from x 680, the rest
    // from 768.
    Expect(720, 276, PLATE, "difficulty plate, stretched");
    Expect(700, 273, DIVIDER, "difficulty divider, stretched");
    Expect(836, 260, BODY, "difficulty body, image column 141");
    // The advanced box from 608 + 232 + 3: screen column 100 is image 97.
    Expect(943, 273, DLC_DIVIDER, "advanced divider");
    Expect(942, 276, PLATE, "advanced plate");
    // The achievement box at y 314: the left 132, ten tiles to 872, then
    // image columns 142 on.
    Expect(668, 374, WELL, "achievement well, left piece");
    Expect(790, 374, WELL, "achievement well, tiles");
    Expect(978, 374, WELL, "achievement well, image column 280");
    Expect(987, 374, BODY, "achievement body, image column 289");
    Expect(700, 347, DIVIDER, "achievement divider");
    Expect(993, 374, BLACK, "past the achievement box");
    render_frame::end_frame();
}

// Headings print in the button-text colour on their pale strips, the other
// rows in the light colour on the dark panels; glyph rows run 4 to 9 below
// a line's top, and a text of one 8-high line centred on y starts at y - 4.
TEST_F(MenuScreenRender, ControlsOverlayTextColours)
{
    auto &dict = Globals::Library.dictionary;
    for (const MenuScreen::HelpRow &row : MenuScreen::textList) {
        dict[row.text] = "";
        if (row.secondText) dict[row.secondText] = "";
    }
    dict["help_crew_title"] = "aaaa";
    dict["help_crew_text_top"] = "aaaa";
    dict["help_pause_text_pc_1"] = "aa";
    dict["help_pause_text_pc_2"] = "aa";
    dict["help_customize"] = "aaaa";
    MenuScreen menu;
    menu.Open();
    menu.bShowControls = true;

    render_frame::begin_frame(W, H);
    menu.OnRender();
    Expect(227, 141, BUTTON_TEXT, "crew heading, centred on 227 from y 135");
    Expect(100, 141, PLATE, "crew heading strip");
    Expect(227, 191, BUTTON_ON, "crew text from y 189 - 4");
    Expect(100, 191, BODY, "crew panel");
    // Two texts 8 apart around y 306: tops 306 - 12 = 294 and 294 + 16.
    Expect(646, 300, BUTTON_ON, "pause text, first");
    Expect(646, 308, BODY, "pause gap");
    Expect(646, 316, BUTTON_ON, "pause text, second");
    Expect(640, 686, BUTTON_ON, "the customising note");
    render_frame::end_frame();
}

}  // namespace

}  // namespace MenuScreenRender_test
