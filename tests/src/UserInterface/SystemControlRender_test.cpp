// labels: render
// The reactor bar of the power column drawn on Mesa and read back: each
// bar's top-left pixel shows its look (filled green, white outline, orange
// battery outline, light-blue crossed bar) and a refused power-up turns the
// available bars white.  No package: the wiring images are absent, so only
// the bars draw in the reactor's column.

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/WarningMessage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"
#include "ship_fixtures.h"

namespace SystemControlRender_test {

namespace {

// The reactor's column, x 0 to 47, over the whole height of the screen.
const int W = 48, H = 720;

using Rgba = render_frame::Rgba;
const Rgba GREEN{100, 255, 100};
const Rgba WHITE{255, 255, 255};
const Rgba ORANGE{230, 110, 30};
const Rgba LIGHT_BLUE{40, 210, 230};
const Rgba BLACK{0, 0, 0};

class ReactorBarRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        Globals::Library.Clear();
        Settings::settings.colorblind = false;
        PowerManager::powerManagers.clear();
        ship_fixtures::SetSpeedFactor(1.0f);
        ship = std::make_unique<ShipManager>(0);
        panel.OnInit(Point(0, 382));
        panel.LinkShip(ship.get());
        reactor = PowerManager::GetPowerManager(0);
    }

    void TearDown() override
    {
        panel.OnCleanup();
        ship.reset();
        PowerManager::powerManagers.clear();
    }

    // Draws the panel's back pass and checks bar i's top-left pixel at
    // (12, 686 - 9i) for each look, and that nothing lies above the stack.
    void ExpectBars(const std::vector<Rgba> &looks)
    {
        render_frame::begin_frame(W, H);
        panel.OnRender(false);
        for (size_t i = 0; i < looks.size(); i++) {
            EXPECT_EQ(render_frame::pixel_mismatch(12, 686 - 9 * int(i), H, looks[i]), "") << "bar " << i;
        }
        EXPECT_EQ(render_frame::pixel_mismatch(12, 686 - 9 * int(looks.size()), H, BLACK), "") << "above the stack";
        render_frame::end_frame();
    }

    SystemControl panel;
    std::unique_ptr<ShipManager> ship;
    PowerManager *reactor = nullptr;
};

TEST_F(ReactorBarRender, BarsInUseLostAndFree)
{
    // Eight bars, three in use by systems, one lost.
    reactor->currentPower = {3, 8};
    reactor->iTempPowerLoss = 1;
    ExpectBars({GREEN, GREEN, GREEN, GREEN, WHITE, WHITE, WHITE, LIGHT_BLUE});
    // The hover area follows the stack: 8 bars of 9 px above row 314.
    EXPECT_EQ(panel.SystemPower.y, 304 - 72 + 10);
    EXPECT_EQ(panel.SystemPower.h, 72);
}

TEST_F(ReactorBarRender, FreeBatteryBarsSitAtTheBottom)
{
    reactor->currentPower = {3, 8};
    reactor->iTempPowerLoss = 1;
    reactor->batteryPower = {0, 2};
    ExpectBars({ORANGE, ORANGE, GREEN, GREEN, GREEN, GREEN, WHITE, WHITE, WHITE, LIGHT_BLUE});
}

TEST_F(ReactorBarRender, ARefusedPowerUpTurnsTheAvailableBarsWhite)
{
    reactor->currentPower = {6, 8};
    panel.notEnoughPower->Start();
    ExpectBars({WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE});
    // Bars in use are outlines, so the filled ones are the two free bars:
    // the inside of bar 0 is lit, that of bar 2 is not.
    render_frame::begin_frame(W, H);
    panel.OnRender(false);
    EXPECT_EQ(render_frame::pixel_mismatch(20, 689, H, WHITE), "");
    EXPECT_EQ(render_frame::pixel_mismatch(20, 689 - 18, H, BLACK), "");
    render_frame::end_frame();
}

}  // namespace

}  // namespace SystemControlRender_test
