// labels: render
// The volume slider and the language list drawn on Mesa with SDL's offscreen
// driver and read back as pixels.  The slider's colours follow from its
// drawing: a black track at half opacity over a known background, a white
// 2-pixel outline inside the track, a white marker (yellow while hovered).
// The language list uses the built package's pieces, whose colours come from
// data/art/options.art: navy #0c1a28 inside, a 2-pixel rim #3f8cc0 down the
// left and right edges and along the bottom of the last piece; the buttons
// are the toolkit's text buttons, (235, 245, 229) and (255, 230, 94) while
// hovered.

#include "UserInterface/OptionsScreen.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sysdep/sys-files.h"
#include "real_package.h"
#include "render_frame.h"

namespace OptionsScreenRender_test {

namespace {

using render_frame::Rgba;

void Expect(int x, int y, int h, Rgba want, const std::string &what)
{
    EXPECT_EQ(render_frame::pixel_mismatch(x, y, h, want), "") << what << " at (" << x << ", " << y << ")";
}

/*-------------------------------- Slide bar --------------------------------*/

constexpr int BAR_W = 320, BAR_H = 120;

class SlideBarRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(BAR_W, BAR_H, &error)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }
};

// The bar at (40, 40): track 40..239 x 40..59, outline the two outer pixel
// rows and columns; the marker at its full value, x 220..234, y 35..64.
TEST_F(SlideBarRender, TrackOutlineAndMarker)
{
    const Rgba background{200, 100, 50}, halfDark{100, 50, 25}, white{255, 255, 255};
    for (bool hovered : {false, true}) {
        const std::string what = hovered ? "hovered" : "idle";
        const Rgba marker = hovered ? Rgba{255, 255, 0} : white;
        SlideBar bar(Point(40, 40));
        if (hovered) bar.MouseMove(227, 50);
        ASSERT_EQ(bar.hovering, hovered);
        render_frame::begin_frame(BAR_W, BAR_H);
        CSurface::GL_DrawRect(0, 0, BAR_W, BAR_H, GL_Color(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1.0f));
        bar.OnRender();
        Expect(39, 50, BAR_H, background, what + ": left of the track");
        Expect(40, 50, BAR_H, white, what + ": outline, left");
        Expect(41, 50, BAR_H, white, what + ": outline, left inner column");
        Expect(42, 50, BAR_H, halfDark, what + ": track inside the outline");
        Expect(100, 40, BAR_H, white, what + ": outline, top");
        Expect(100, 41, BAR_H, white, what + ": outline, top inner row");
        Expect(100, 42, BAR_H, halfDark, what + ": track");
        Expect(100, 57, BAR_H, halfDark, what + ": track above the bottom outline");
        Expect(100, 58, BAR_H, white, what + ": outline, bottom");
        Expect(100, 59, BAR_H, white, what + ": outline, bottom outer row");
        Expect(100, 60, BAR_H, background, what + ": below the track");
        Expect(239, 50, BAR_H, white, what + ": outline, right");
        Expect(240, 50, BAR_H, background, what + ": right of the track");
        Expect(219, 50, BAR_H, halfDark, what + ": left of the marker");
        Expect(220, 50, BAR_H, marker, what + ": marker, left column");
        Expect(227, 35, BAR_H, marker, what + ": marker, top row above the track");
        Expect(234, 64, BAR_H, marker, what + ": marker, bottom right");
        Expect(227, 34, BAR_H, background, what + ": above the marker");
        Expect(227, 65, BAR_H, background, what + ": below the marker");
        Expect(235, 50, BAR_H, halfDark, what + ": right of the marker");
        render_frame::end_frame();
    }
}

/*----------------------------- Language chooser ----------------------------*/

constexpr int LIST_W = 1280, LIST_H = 720;

class LanguageChooserRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        Settings::settings = SettingValues();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(LIST_W, LIST_H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(LIST_W, LIST_H, 0, 0);
        rc.LoadText();
        Globals::Library.SetLanguage("fr");
    }

    void TearDown() override
    {
        Globals::Library.SetLanguage("");
        freetype::clearCache();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }
};

// Rows: the top piece at y 175 (46 high, its frame from its row 10 so that
// the caption above may ink into the rows before, its button at 192), middle pieces
// every 37 from 221 (buttons 8 below), the bottom piece at 517, 51 high, its
// rim on rows 49 and 50 (566, 567).  Pieces from x 496, 290 wide; buttons
// from x 513, 256 x 26, corners cut 4.
TEST_F(LanguageChooserRender, RowsOfPiecesAndButtons)
{
    const Rgba navy{12, 26, 40}, rim{63, 140, 192}, on{235, 245, 229}, hover{255, 230, 94}, black{0, 0, 0};
    LanguageChooser chooser;
    chooser.OnInit();
    chooser.Open();
    chooser.MouseMove(600, 192 + 37 * 2 + 13);
    render_frame::begin_frame(LIST_W, LIST_H);
    chooser.OnRender();
    EXPECT_EQ(Globals::Library.GetLanguage(), "fr");
    for (int i = 0; i < 10; ++i) {
        const std::string what = "row " + std::to_string(i);
        const int piece = i == 0 ? 175 : 221 + 37 * (i - 1);
        const int button = 192 + 37 * i;
        Expect(496, button + 13, LIST_H, rim, what + ": left rim");
        Expect(497, button + 13, LIST_H, rim, what + ": left rim, inner column");
        Expect(500, button + 13, LIST_H, navy, what + ": inside the piece");
        Expect(785, button + 13, LIST_H, rim, what + ": right rim");
        Expect(786, button + 13, LIST_H, black, what + ": right of the list");
        Expect(600, button - 2, LIST_H, navy, what + ": above the button");
        Expect(515, button + 13, LIST_H, i == 2 ? hover : on, what + ": button body");
        Expect(512, button + 13, LIST_H, navy, what + ": left of the button");
        Expect(770, button + 13, LIST_H, navy, what + ": right of the button");
        if (i > 0) Expect(500, piece, LIST_H, navy, what + ": piece's first row");
    }
    Expect(600, 174, LIST_H, black, "above the list");
    Expect(600, 184, LIST_H, black, "the top piece's clear rows");
    Expect(600, 186, LIST_H, rim, "the top piece's rim");
    Expect(600, 562, LIST_H, navy, "bottom piece under the last button");
    Expect(600, 566, LIST_H, rim, "bottom rim");
    Expect(600, 567, LIST_H, rim, "bottom rim, outer row");
    Expect(600, 568, LIST_H, black, "below the list");
    render_frame::end_frame();
}

// With the language list open the options beneath are drawn at a quarter of
// their colour and the list over them at full colour: the close button's
// body, (235, 245, 229), becomes (59, 61, 57).
TEST_F(LanguageChooserRender, OptionsDimBeneathTheList)
{
    Globals::Library.SetLanguage("");
    OptionsScreen screen;
    screen.Open(false);
    screen.OnInit();
    for (bool listOpen : {false, true}) {
        const std::string what = listOpen ? "list open" : "list closed";
        if (listOpen) screen.langChooser.Open();
        render_frame::begin_frame(LIST_W, LIST_H);
        screen.OnRender();
        const Point at = screen.closeButton.GetLocation();
        Expect(at.x + 3, at.y + 16, LIST_H, listOpen ? Rgba{59, 61, 57} : Rgba{235, 245, 229},
               what + ": close button");
        if (listOpen) Expect(496, 205, LIST_H, Rgba{63, 140, 192}, what + ": the list's rim");
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace OptionsScreenRender_test
