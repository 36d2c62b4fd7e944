// labels: render
// The title screen drawn on Mesa with the package's own images and read
// back.  Expected colours come from data/art/title.art: on the background
// the small cruiser's hull #1c2b3c and its deck #2c4058; every title button
// a 260 x 50 image whose 2-pixel frame runs along the image's edges, #3f8cc0
// when idle, #9fe4ff when hovered, #2a3440 when off.  Texts are in hand-made
// faces (every glyph a solid box as wide as its advance, 6 high, 4 below the
// line's top), so a line's ink ends exactly where its measured width says.

#include "UserInterface/MainMenu.h"

#include "UserInterface/MouseControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "real_package.h"
#include "render_frame.h"
#include "toolkit_faces.h"

namespace MainMenuRender_test {

namespace {

constexpr int W = 1280, H = 720;

using render_frame::Rgba;

const Rgba HULL{28, 43, 60};
const Rgba DECK{44, 64, 88};
const Rgba FRAME_ON{63, 140, 192};
const Rgba FRAME_HOVERED{159, 228, 255};
const Rgba FRAME_OFF{42, 52, 64};
const Rgba FLAT{10, 200, 10};
const Rgba WHITE{255, 255, 255};

// Font 10 advances 6 pixels a character.
constexpr int ADVANCE_10 = 6;

class MainMenuRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, H, 0, 0);
        rc.LoadText();
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{10, ADVANCE_10}, {12, 8}, {13, 8}, {62, 8}, {63, 8}, {64, 8}});
        Settings::settings = SettingValues();
        std::remove(FileHelper::getSaveFile().c_str());
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.position = Point(5, 5);
        menu = std::make_unique<MainMenu>();
        menu->Open();
        ASSERT_FALSE(menu->changelog.bOpen);
    }

    void TearDown() override
    {
        menu.reset();
        toolkit_faces::Clear();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }

    // The menu's frame logic and one drawn frame.
    void Frame()
    {
        menu->OnLoop();
        render_frame::begin_frame(W, H);
        menu->OnRender();
    }

    // A flat background in place of the title's own image.
    void FlatBackground(Rgba colour)
    {
        const int id = render_frame::make_texture(W, H, [colour](int, int) { return colour; }, false);
        ASSERT_NE(id, 0);
        flat = std::make_unique<GL_Texture>(id, W, H);
        menu->background = flat.get();
    }

    static void Expect(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<MainMenu> menu;
    std::unique_ptr<GL_Texture> flat;
};

TEST_F(MainMenuRender, TheBackgroundIsTheTitleImageDrawnWithoutBlending)
{
    Frame();
    Expect(740, 330, HULL, "the cruiser's hull");
    Expect(680, 330, DECK, "the cruiser's deck");
    render_frame::end_frame();

    // A fully transparent background still shows its colour: nothing is
    // blended with what was beneath.
    FlatBackground(Rgba{200, 100, 50, 0});
    Frame();
    Expect(400, 100, Rgba{200, 100, 50}, "transparent background");
    Expect(700, 450, Rgba{200, 100, 50}, "transparent background");
    render_frame::end_frame();
}

// Buttons 58 apart from y 275, each image's last column on x 1199; the
// continue button is off without a saved run; the hovered one lights up.
TEST_F(MainMenuRender, EveryButtonsLastOpaqueColumnIsAt1199)
{
    FlatBackground(FLAT);
    const Globals::Rect quit = menu->quitButton.GetHitBox();
    MouseControl::Mouse.position = Point(quit.x + 100, quit.y + 20);
    Frame();
    const struct {
        const char *what;
        Rgba frame;
    } rows[] = {
        {"continue, off", FRAME_OFF}, {"start", FRAME_ON},   {"tutorial", FRAME_ON},        {"statistics", FRAME_ON},
        {"options", FRAME_ON},        {"credits", FRAME_ON}, {"quit, hovered", FRAME_HOVERED},
    };
    int y = 275;
    for (const auto &row : rows) {
        for (int dy : {10, 25, 40}) {
            Expect(1199, y + dy, row.frame, std::string(row.what) + ", right edge");
            Expect(1198, y + dy, row.frame, std::string(row.what) + ", frame's inner column");
            Expect(1200, y + dy, FLAT, std::string(row.what) + ", right of the button");
        }
        Expect(940, y + 25, row.frame, std::string(row.what) + ", left edge");
        Expect(939, y + 25, FLAT, std::string(row.what) + ", left of the button");
        Expect(1100, y, row.frame, std::string(row.what) + ", top edge");
        Expect(1100, y + 49, row.frame, std::string(row.what) + ", bottom edge");
        Expect(1100, y + 50, FLAT, std::string(row.what) + ", below the button");
        y += 58;
    }
    render_frame::end_frame();
}

// "Brannix " and the version text with the number put in, font 10, ending at
// x 1265 whatever the language makes of it.
TEST_F(MainMenuRender, TheVersionLineEndsAt1265)
{
    const struct {
        const char *text;
        int characters;
    } rows[] = {
        {"v\\1", 15},                  // "Brannix v1.6.13"
        {"version \\1 build \\1", 35},  // "Brannix version 1.6.13 build 1.6.13"
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        Globals::Library.dictionary["version"] = row.text;
        FlatBackground(FLAT);
        Frame();
        const int left = 1265 - row.characters * ADVANCE_10;
        // The glyph boxes stand 4 below the line's top at y 700.
        Expect(1264, 706, WHITE, "last column of the last digit");
        Expect(1265, 706, FLAT, "right of the line");
        Expect(1264, 703, FLAT, "above the glyphs");
        Expect(left, 706, WHITE, "first column of the B");
        Expect(left - 1, 706, FLAT, "left of the line");
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace MainMenuRender_test
