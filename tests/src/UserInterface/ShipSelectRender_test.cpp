// labels: render
// The ship list drawn on Mesa with the package's own images and read back,
// ships 0 and 3 unlocked in layout A.  Expected pixels come from the art
// source (data/art/ship_list.art): the page body is flat #0b1724 and starts
// at (112, 110); ship buttons are 196 wide, so a gap of 9 pixels separates
// two buttons of a row, where only the page and the arrows are drawn.  Side
// arrows are filled #7ee0ff (open route) or #3a4653 (locked route) over
// x 16-41, y 8-20 of their 43 x 28 image, which a right arrow mirrors; the
// first route's arrow is filled #ffd65a there.  The padlock's body is filled
// #8aa4bc over x 2-16, y 10-21 of its image, the keyhole aside.  The locked
// ship's miniature is read from the package: every opaque texel of it must
// come out pure black, apart from where the lock and the arrows lie.

#include "UserInterface/ShipSelect.h"

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "package_png.h"
#include "render_frame.h"

namespace ShipSelectRender_test {

namespace {

constexpr int W = 1280, H = 720;

using render_frame::Rgba;

const Rgba PAGE{0x0b, 0x17, 0x24};
const Rgba ARROW_OPEN{0x7e, 0xe0, 0xff};
const Rgba ARROW_LOCKED{0x3a, 0x46, 0x53};
const Rgba ARROW_FIRST{0xff, 0xd6, 0x5a};
const Rgba LOCK_BODY{0x8a, 0xa4, 0xbc};
const Rgba BLACK{0, 0, 0};

bool Inside(const Globals::Rect &r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }

class ShipSelectRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        Settings::settings = SettingValues();
        Settings::settings.openedList = 2;
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, H, 0, 0);
        real_package::load_blueprints();
        rc.LoadText();
        ScoreKeeper::Keeper = ScoreKeeper();
        page = std::make_unique<ShipSelect>();
    }

    void TearDown() override
    {
        page.reset();
        freetype::clearCache();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }

    static void Expect(int x, int y, Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<ShipSelect> page;
};

TEST_F(ShipSelectRender, LockedShipIsABlackSilhouetteUnderItsLockAndUnlockedRoutesHideTheirArrow)
{
    ScoreKeeper::Keeper.unlocked[3][0] = true;
    page->Open(0, 0);

    render_frame::begin_frame(W, H);
    page->OnRender();

    // Ship 4 (third slot) is locked: its button is lowered to (546, 181).
    const Point corner(546, 181);
    const Globals::Rect lock{corner.x + 90, corner.y + 50, 64, 64};
    // The arrows from ship 3 to ship 4 and from ship 4 to ship 7 cross it.
    const Globals::Rect arrows[] = {{532, 227, 43, 28}, {737, 227, 43, 28}};
    Png miniature;
    const std::string image = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_FED", -1)->imgFile;
    ASSERT_TRUE(miniature.Load("img/customizeUI/miniship_" + image + ".png")) << image;
    int checked = 0;
    for (int y = 0; y < miniature.h && !HasFailure(); ++y) {
        for (int x = 0; x < miniature.w; ++x) {
            const int sx = corner.x + x, sy = corner.y + y;
            if (miniature.Alpha(x, y) != 255 || Inside(lock, sx, sy)) continue;
            if (Inside(arrows[0], sx, sy) || Inside(arrows[1], sx, sy)) continue;
            Expect(sx, sy, BLACK, "silhouette");
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
    Expect(lock.x + 4, lock.y + 19, LOCK_BODY, "lock over the silhouette");

    // The gaps between buttons: the first route (ship 0 to 3) is open, so
    // its arrow is hidden and the page shows; the next route leads from an
    // unlocked ship, the one after from a locked one.
    Expect(336, 241, PAGE, "hidden arrow from ship 0");
    Expect(541, 241, ARROW_OPEN, "arrow from ship 3");
    Expect(745, 241, ARROW_LOCKED, "arrow from ship 4");
    render_frame::end_frame();

    // With ship 3 locked again the same gap shows the first route's arrow.
    ScoreKeeper::Keeper.unlocked[3][0] = false;
    page->Open(0, 0);
    render_frame::begin_frame(W, H);
    page->OnRender();
    Expect(336, 241, ARROW_FIRST, "arrow from ship 0");
    render_frame::end_frame();
}

}  // namespace

}  // namespace ShipSelectRender_test
