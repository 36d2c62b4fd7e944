// labels: render
// The jump button drawn on Mesa with SDL's offscreen driver and read back:
// the charge bar cut to whole pixels of its 74, the out-of-fuel button with
// its strike-through, and the engines callout moved aside and clipped in a
// boss fight, against pixels worked out by hand.

#include "UserInterface/ZarvelButton.h"

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "render_frame.h"
#include "toolkit_faces.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace ZarvelButtonRender_test {

namespace {

// The game's screen: the engines callout's boss-fight clip is placed on it.
constexpr int W = 1280, H = 720;

class ZarvelButtonRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        CFPS::FPSControl.SpeedFactor = 0.25f;
        // No package: the button's images are missing and draw nothing, so
        // only the bar and the button box reach the screen.  A bare ship has
        // neither engines nor piloting, so it can never jump.
        button.OnInit(Point(521, 10));
        button.ship = &ship;
    }
    void TearDown() override { CFPS::FPSControl.SpeedFactor = 1.0f; }

    static void ExpectPixel(int x, int y, render_frame::Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at " << x << ", " << y;
    }

    ShipManager ship{0};
    ZarvelButton button;
};

TEST_F(ZarvelButtonRender, ChargeBarIs73PixelsAt99Point9Percent)
{
    // A flat texture for both bars, so every texel of the cut reads the same.
    const render_frame::Rgba bar{200, 120, 40};
    GL_Texture texture(render_frame::make_texture(74, 29, [&](int, int) { return bar; }, false), 74, 29);
    ASSERT_NE(texture.id_, 0);
    button.Zarvel_loadingbars = &texture;
    button.Zarvel_loadingbars_off = &texture;
    ship.jump_timer = {84.915f, 85.0f};  // 99.9 %: 73.93 px

    render_frame::begin_frame(W, H);
    button.OnRender();
    // The button's place is (536, 35), 29 high: columns 536..608 filled.
    ExpectPixel(536, 35, bar, "first column, top");
    ExpectPixel(608, 63, bar, "73rd column, bottom");
    ExpectPixel(572, 50, bar, "middle");
    ExpectPixel(609, 50, {0, 0, 0}, "74th column");
    ExpectPixel(535, 50, {0, 0, 0}, "left of the bar");
    ExpectPixel(572, 64, {0, 0, 0}, "below the bar");
    ExpectPixel(572, 34, {0, 0, 0}, "above the bar");
    render_frame::end_frame();
    button.Zarvel_loadingbars = button.Zarvel_loadingbars_off = nullptr;
}

TEST_F(ZarvelButtonRender, OutOfFuelStrikeThrough)
{
    ship.jump_timer = {85.0f, 85.0f};
    button.bOutOfFuel = true;
    button.SetActive(false);

    render_frame::begin_frame(W, H);
    button.OnRender();
    // The box 74 x 29 at (536, 35) in warning red, corners cut 3 deep; the
    // line 70 x 2 at (538, 48) in the button text colour (25, 49, 51).
    const render_frame::Rgba red{253, 84, 70}, line{25, 49, 51};
    ExpectPixel(538, 48, line, "line start");
    ExpectPixel(607, 49, line, "line end");
    ExpectPixel(572, 48, line, "line middle");
    ExpectPixel(537, 48, red, "left of the line");
    ExpectPixel(608, 49, red, "right of the line");
    ExpectPixel(572, 47, red, "above the line");
    ExpectPixel(572, 50, red, "below the line");
    ExpectPixel(536, 35, {0, 0, 0}, "cut corner");
    ExpectPixel(539, 35, red, "top row after the cut");
    render_frame::end_frame();
}

TEST_F(ZarvelButtonRender, BossFightMovesAndClipsTheEnginesCallout)
{
    // A ship whose only system is a wrecked engine, in a one-room layout.
    ship_fixtures::TestShip layout(5);
    layout.AddRoom(0, 0, 2, 2);
    layout.Build();
    // The warning face: 8-px solid glyph boxes, 8-px lines.  The lower text,
    // 40 letters, is 320 wide, centred under the callout's text origin.
    toolkit_faces::Install({{59, 8}});
    Globals::Library.dictionary["warning_warning"] = "W";
    Globals::Library.dictionary["warning_engine"] = std::string(40, 'E');
    {
        ShipManager wreck(5);
        wreck.systemKey.assign(16, -1);
        wreck.systemKey[SYSTEM_ENGINES] = 0;
        wreck.vSystemList.push_back(new ShipSystem(SYSTEM_ENGINES, 0, 5, 0));
        wreck.vSystemList.back()->healthState = {0, 2};
        button.ship = &wreck;
        wreck.jump_timer = {85.0f, 85.0f};

        // The callout's corner is (599, 96).  Its level line runs from
        // (64, 66) to (155, 66), two rows thick, in warning red at the first
        // flash phase's 0.9: (228, 76, 63) over black.  The lower text is
        // centred at (110, 69): its glow (white at 0.9, (230, 230, 230)) from
        // 1 row above, its glyphs 4 rows below in red at 0.9 over the glow:
        // (251, 99, 86).  A boss fight moves all of it by (-85, -35): the
        // text then spans x 464..783 but the clip from (521, -46), 500 x 500,
        // cuts it at x 521.
        const render_frame::Rgba line{228, 76, 63}, glow{230, 230, 230}, glyph{251, 99, 86}, black{0, 0, 0};
        for (const bool boss : {false, true}) {
            SCOPED_TRACE(boss ? "boss" : "no boss");
            button.bBossFight = boss;
            render_frame::begin_frame(W, H);
            button.OnRender();
            ExpectPixel(700, 161, boss ? black : line, "usual line, upper row");
            ExpectPixel(700, 162, boss ? black : line, "usual line, lower row");
            ExpectPixel(620, 126, boss ? line : black, "moved line, upper row");
            ExpectPixel(620, 127, boss ? line : black, "moved line, lower row");
            ExpectPixel(620, 125, black, "above the moved line");
            ExpectPixel(700, 171, boss ? black : glyph, "usual text");
            ExpectPixel(540, 136, boss ? glyph : black, "moved text inside the clip");
            ExpectPixel(540, 131, boss ? glow : black, "moved glow inside the clip");
            ExpectPixel(519, 136, black, "moved text left of the clip");
            ExpectPixel(519, 131, black, "moved glow left of the clip");
            render_frame::end_frame();
        }
        button.ship = &ship;
    }
    Globals::Library.Clear();
    toolkit_faces::Clear();
    ship_fixtures::ResetShipTables();
}

}  // namespace

}  // namespace ZarvelButtonRender_test
