// labels: render
// The jump button drawn on Mesa with SDL's offscreen driver and read back:
// the charge bar cut to whole pixels of its 74, and the out-of-fuel button
// with its strike-through, against pixels worked out by hand.

#include "UserInterface/ZarvelButton.h"

#include "Ship/ShipManager.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "render_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int W = 640, H = 120;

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

}  // namespace
