// labels: render
// The system box drawn on Mesa with SDL's offscreen driver and read back as
// pixels: the lock timer half run (the ring of the lock count, the timer's
// lines through a pie from -85 degrees clockwise), a box's power bars, and
// the enemy box's colour-blind status icons.  Every image is a flat colour made here, so
// each expected pixel follows from where the rules put the image.

#include "UserInterface/SystemBox.h"

#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "render_frame.h"
#include "ship_fixtures.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace SystemBoxRender_test {

namespace {

using render_frame::Rgba;

constexpr int W = 160, H = 200;
const Point BOX_AT(40, 100);
const Rgba BLACK{0, 0, 0};

// Ring n in its own colour; the timer's lines cyan.
Rgba RingColour(int n) { return Rgba{20 * n + 40, 60, 255 - 20 * n}; }
const Rgba LINES{0, 200, 200};

class SystemBoxRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        PowerManager::GetPowerManager(1)->currentPower.second = 8;
        ship_fixtures::BuildThreeRooms(player);
        ship_fixtures::BuildThreeRooms(enemy);
        Settings::settings.colorblind = false;
    }
    void TearDown() override
    {
        // The systems' shared primitives were made from the images freed here.
        ShipSystem::ForgetSharedPrimitives();
        ResourceControl &rc = ResourceControl::GlobalResources;
        for (auto &[name, record] : added) {
            rc.images.erase(name);
            texture_destroy(record->id_);
            delete record;
        }
        Settings::settings.colorblind = false;
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    void AddImage(const std::string &name, int w, int h, Rgba colour)
    {
        const int id = render_frame::make_texture(w, h, [=](int, int) { return colour; });
        ASSERT_NE(id, 0);
        GL_Texture *record = new GL_Texture(id, w, h);
        ResourceControl::GlobalResources.images["img/" + name] = record;
        added.emplace_back("img/" + name, record);
    }

    // Box-relative pixel against a colour.
    static void Expect(int dx, int dy, Rgba want, const std::string &label)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(BOX_AT.x + dx, BOX_AT.y + dy, H, want), "")
            << label << " at box + (" << dx << ", " << dy << ")";
    }

    std::vector<std::pair<std::string, GL_Texture *>> added;
    ship_fixtures::TestShip player{0};
    ship_fixtures::TestShip enemy{1};
};

// Half the lock gone: step trunc(12 - 6 + 1) = 7, a pie of radius 17 about
// the icon centre (32, 32) from -85 to 125 degrees, clockwise on screen
// (built in 10-degree steps, so its last edge is at 115).  The lines show
// inside it, the ring outside it; a count above 9 shows ring 9.
TEST_F(SystemBoxRender, LockTimerHalfRun)
{
    for (int n = 1; n <= 9; ++n) AddImage("icons/locking/s_ring_" + std::to_string(n) + "_base.png", 64, 64, RingColour(n));
    AddImage("icons/locking/s_ring_timer.png", 64, 64, LINES);

    const struct {
        int count;
        int ring;
    } cases[] = {{1, 1}, {3, 3}, {9, 9}, {12, 9}};
    for (const auto &c : cases) {
        const std::string label = "lock count " + std::to_string(c.count);
        ShipSystem engines(SYSTEM_ENGINES, 1, 0, 2);
        SystemBox box(BOX_AT, &engines, true);
        engines.LockSystem(c.count);
        engines.SetLockTimer(engines.GetLockTimer().CurrentGoal() / 2.0f);

        render_frame::begin_frame(W, H);
        box.OnRender(false);
        ASSERT_EQ(box.lastTimerStencilCount, 7);
        // Inside the pie: 3 degrees (right of the centre) and 99 (below it).
        Expect(42, 32, LINES, label);
        Expect(30, 41, LINES, label);
        // Outside it: 177 degrees, -118 degrees, and 23 pixels out at 0.
        Expect(22, 32, RingColour(c.ring), label);
        Expect(27, 23, RingColour(c.ring), label);
        Expect(55, 32, RingColour(c.ring), label);
        // Nothing of the box right of the icon.
        Expect(70, 32, BLACK, label);
        render_frame::end_frame();
    }
}

// Engines at level 3 with 2 bars: the 16 x 6 bars stand 8 apart above the
// box's corner + (24, 8), the two powered ones filled green (100, 255, 100),
// the third a white outline; at power alpha 0.5 the green is half over the
// black; hidden bars draw nothing.
TEST_F(SystemBoxRender, BoxBars)
{
    const Rgba green{100, 255, 100}, halfGreen{50, 128, 50}, white{255, 255, 255};
    const struct {
        const char *what;
        bool show;
        float alpha;
        Rgba lit;
        Rgba outline;
    } cases[] = {
        {"shown", true, 1.0f, green, white},
        {"half alpha", true, 0.5f, halfGreen, Rgba{128, 128, 128}},
        {"hidden", false, 1.0f, BLACK, BLACK},
    };
    for (const auto &c : cases) {
        ShipSystem engines(SYSTEM_ENGINES, 1, 0, 3);
        engines.IncreasePower(1, true);
        ASSERT_EQ(engines.GetPowerLevel(), 2);
        SystemBox box(BOX_AT, &engines, true);
        box.bShowPower = c.show;
        box.powerAlpha = c.alpha;

        render_frame::begin_frame(W, H);
        box.OnRender(false);
        // Box-relative: bar 0 rows 8..13, bar 1 0..5, bar 2 -8..-3; columns
        // 24..39.
        Expect(32, 10, c.lit, c.what);
        Expect(32, 2, c.lit, c.what);
        Expect(24, -5, c.outline, c.what);
        Expect(32, -8, c.outline, c.what);
        Expect(32, -5, BLACK, c.what);
        // The gap between bars 0 and 1.
        Expect(32, 7, BLACK, c.what);
        render_frame::end_frame();
    }
}

// The enemy box without its bars: in colour-blind mode the broken icon at
// (27, 7) for a system at health 0, else the lock icon at (20, -5) while
// locked; neither without colour-blind mode.
TEST_F(SystemBoxRender, EnemyColourBlindIcons)
{
    const Rgba red{230, 40, 40}, yellow{240, 220, 30};
    AddImage("colorblind/icons/icon_broken_x_large.png", 10, 10, red);
    AddImage("icons/locking/s_lock.png", 10, 10, yellow);

    const struct {
        const char *what;
        bool colourBlind;
        bool destroyed;
        bool locked;
        Rgba broken;  // (32, 12)
        Rgba lock;    // (25, 0)
    } cases[] = {
        {"destroyed", true, true, false, red, BLACK},
        {"destroyed and locked", true, true, true, red, BLACK},
        {"locked", true, false, true, BLACK, yellow},
        {"neither", true, false, false, BLACK, BLACK},
        {"not colour-blind", false, true, true, BLACK, BLACK},
    };
    for (const auto &c : cases) {
        Settings::settings.colorblind = c.colourBlind;
        ShipSystem engines(SYSTEM_ENGINES, 1, 1, 2);
        SystemBox box(BOX_AT, &engines, false);
        box.bShowPower = false;
        if (c.destroyed) engines.AddDamage(2);
        // A hack lock: shown by the icon, not by the timer the box cannot see.
        if (c.locked) engines.iHackEffect = 2;

        render_frame::begin_frame(W, H);
        box.OnRender(true);
        Expect(32, 12, c.broken, c.what);
        Expect(25, 0, c.lock, c.what);
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace SystemBoxRender_test
