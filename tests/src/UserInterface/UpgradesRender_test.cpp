// labels: render
// The reactor panel's grid of 25 bars drawn on Mesa and read back: five
// columns of five bars, 32 x 8, 13 px apart upwards from 47 px above the
// panel's bottom, columns 44 apart from x 30.  The bars the reactor has are
// green (white-ish when colour-blind), the pending ones (255, 255, 100), the
// rest that yellow at a quarter over the panel.  A test package gives the
// panel a flat blue look in all three states; no fonts, so no text draws.

#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/Upgrades.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace UpgradesRender_test {

namespace {

const int W = 280, H = 120;

using Rgba = render_frame::Rgba;
const Rgba GREEN{100, 255, 100};
const Rgba CB_WHITE{243, 255, 238};
const Rgba PENDING{255, 255, 100};
const Rgba PANEL{40, 80, 160};
// (255, 255, 100) at alpha 0.25 over the panel: 0.25 * 255 + 0.75 * 40 and
// so on.
const Rgba EMPTY{94, 124, 145};
const Rgba BLACK{0, 0, 0};

class ReactorGridRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        const std::string panel = render_frame::png_file(272, 113, [](int, int) { return PANEL; });
        std::vector<testpkg::Entry> entries;
        for (const char *state : {"_off.png", "_on.png", "_select2.png"}) {
            entries.push_back(testpkg::plain(std::string("img/test/panel") + state, panel));
        }
        ASSERT_TRUE(testpkg::write_file("reactor_grid.dat", testpkg::build(entries)));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:reactor_grid.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
    }
    static void TearDownTestSuite()
    {
        freetype::clearCache();
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
        std::remove("reactor_grid.dat");
    }

    void SetUp() override
    {
        Globals::Library.Clear();
        Settings::settings.colorblind = false;
        PowerManager::powerManagers.clear();
        ship = std::make_unique<ShipManager>(0);
        const Globals::Rect rect(0, 0, 272, 113);
        reactor.OnInit("test/panel", rect, rect, false);
        reactor.ship = ship.get();
    }

    void TearDown() override
    {
        Settings::settings.colorblind = false;
        freetype::clearCache();
        ship.reset();
        PowerManager::powerManagers.clear();
    }

    // Bar j's centre, and a point in the gap right of it.
    static Point Centre(int j) { return Point(30 + 44 * (j / 5) + 16, 113 - 47 - 13 * (j % 5) + 4); }

    void ExpectGrid(int total, int pending, Rgba owned)
    {
        PowerManager::GetPowerManager(0)->currentPower.second = total;
        reactor.tempUpgrade = pending;
        render_frame::begin_frame(W, H);
        reactor.OnRender();
        for (int j = 0; j < 25; ++j) {
            const Rgba want = j < total ? owned : j < total + pending ? PENDING : EMPTY;
            const Point c = Centre(j);
            EXPECT_EQ(render_frame::pixel_mismatch(c.x, c.y, H, want), "") << "bar " << j;
            // Bars are 32 wide, 8 high: just outside each edge is the panel.
            EXPECT_EQ(render_frame::pixel_mismatch(c.x + 16, c.y, H, PANEL), "") << "right of bar " << j;
            EXPECT_EQ(render_frame::pixel_mismatch(c.x - 17, c.y, H, PANEL), "") << "left of bar " << j;
            EXPECT_EQ(render_frame::pixel_mismatch(c.x, c.y + 4, H, PANEL), "") << "below bar " << j;
            EXPECT_EQ(render_frame::pixel_mismatch(c.x, c.y - 5, H, PANEL), "") << "above bar " << j;
            // The corners of the bar itself.
            EXPECT_EQ(render_frame::pixel_mismatch(c.x - 16, c.y - 4, H, want), "") << "top left of bar " << j;
            EXPECT_EQ(render_frame::pixel_mismatch(c.x + 15, c.y + 3, H, want), "") << "bottom right of bar " << j;
        }
        // The panel ends at 272 x 113.
        EXPECT_EQ(render_frame::pixel_mismatch(271, 112, H, PANEL), "");
        EXPECT_EQ(render_frame::pixel_mismatch(272, 113, H, BLACK), "");
        render_frame::end_frame();
    }

    std::unique_ptr<ShipManager> ship;
    ReactorButton reactor;
};

TEST_F(ReactorGridRender, OwnedPendingAndEmptyBars)
{
    const struct {
        int total, pending;
    } cases[] = {{7, 3}, {0, 0}, {4, 1}, {24, 1}, {25, 0}, {0, 25}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " + " << c.pending);
        ExpectGrid(c.total, c.pending, GREEN);
    }
}

TEST_F(ReactorGridRender, ColourBlindOwnedBarsAreWhite)
{
    Settings::settings.colorblind = true;
    ExpectGrid(12, 2, CB_WHITE);
}

}  // namespace

}  // namespace UpgradesRender_test
