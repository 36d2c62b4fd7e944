// labels: render
// The enemy window drawn on Mesa and read back, from a test package whose
// images are flat colours: the window image under the stance tint, the ship
// kept inside the window's stencil mask, the hull bar's share of its image
// and the colour of the stance line.  Every expected colour follows from the blend arithmetic.

#include "UserInterface/CombatControl.h"

#include "CompleteShip.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pkgwriter.h"
#include "render_frame.h"
#include "toolkit_faces.h"
#include "ship_fixtures.h"

namespace EnemyWindowRender_test {

namespace {

const int W = 520, H = 260;

using Rgba = render_frame::Rgba;
const Rgba WINDOW{255, 255, 255};
const Rgba HOSTILE_WINDOW{255, 179, 179};
const Rgba HULL{40, 90, 200};
const Rgba HULL_BAR{120, 255, 120};

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// Rooms of 2 x 1 and 1 x 1 squares from grid (1, 1): the ship box is (35, 35, 105,
// 35), 105 wide, so the ship's origin lies at (328 - 52, 130) with the
// combat area at the screen's origin.  Its 170 x 70 hull image starts 20
// pixels up and left of the box: screen (291..461, 145..215).
const char *const LAYOUT_TXT =
    "ROOM\r\n0\r\n1\r\n1\r\n2\r\n1\r\n"
    "ROOM\r\n1\r\n3\r\n1\r\n1\r\n1\r\n";
const char *const LAYOUT_XML =
    "<Zarvel><img x=\"-20\" y=\"-20\" w=\"170\" h=\"70\"/><offsets/><explosion/></Zarvel>";

// The window, 370 x 200 at (125, 45); its mask lets the ship through left of
// x 200 of the image (screen x 325) only.  The hull bar image stands for 22
// hull points in 88 pixels.
class EnemyWindowRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        const std::string mask = render_frame::png_file(370, 200, [](int x, int) {
            return x < 200 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 0};
        });
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat", testpkg::build({
                           testpkg::plain("data/body.txt", LAYOUT_TXT),
                           testpkg::plain("data/body.xml", LAYOUT_XML),
                           testpkg::plain("img/ship/body_base.png", Flat(170, 70, HULL)),
                           testpkg::plain("img/combatUI/box_hostiles2.png", Flat(370, 200, WINDOW)),
                           testpkg::plain("img/combatUI/box_hostiles_mask.png", mask),
                           testpkg::plain("img/combatUI/box_hostiles_hull2.png", Flat(88, 10, WINDOW)),
                       })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
    }

    static void TearDownTestSuite()
    {
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        ShipBlueprint bp;
        bp.layoutFile = "body";
        bp.imgFile = "body";
        bp.health = 22;
        bp.shipClass = TextString("Cruiser", true);
        auto *own = new ShipManager(0);
        ASSERT_TRUE(own->OnInit(&bp, 0));
        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        player->SetShip(own);
        auto *theirs = new ShipManager(1);
        ASSERT_TRUE(theirs->OnInit(&bp, 0));
        enemy = std::make_unique<CompleteShip>(nullptr, false, 1);
        enemy->SetShip(theirs);

        combat = std::make_unique<CombatControl>();
        combat->LinkShip(own);
        combat->OnInit(Point(0, 0));
        combat->AddEnemyShip(enemy.get());
    }

    void TearDown() override
    {
        combat.reset();
        enemy.reset();
        player.reset();
        toolkit_faces::Clear();
        Globals::Library.Clear();
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    static void ExpectAt(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
    std::unique_ptr<CombatControl> combat;
};

// A hostile target reddens the white window: (255, 0.7 × 255, 0.7 × 255);
// while its hacking network shows, the window is at half brightness and the
// ship, which dims itself by half for the network, at a quarter.
// The hull shows where the mask is opaque and the window stays where it is
// clear; past the window's right edge nothing was drawn.
TEST_F(EnemyWindowRender, WindowTintAndTheShipInsideItsMask)
{
    const struct {
        const char *what;
        bool hostile, network;
        Rgba window, hull;
    } cases[] = {
        {"hostile", true, false, HOSTILE_WINDOW, HULL},
        {"neutral", false, false, WINDOW, HULL},
        {"hostile, network shown", true, true, Rgba{128, 89, 89}, Rgba{10, 22, 50}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        render_frame::begin_frame(W, H);
        enemy->shipManager->SetHostile(c.hostile);
        enemy->shipManager->SetShowHacking(c.network);
        combat->OnRenderCombat();

        ExpectAt(130, 50, c.window, "window corner");
        // The ship box is 105 wide: half of it truncates to 52, so the
        // hull's first column is 291, not 290, and its first row 145.
        ExpectAt(290, 150, c.window, "left of the hull");
        ExpectAt(291, 150, c.hull, "the hull's first column");
        ExpectAt(300, 144, c.window, "above the hull");
        ExpectAt(300, 145, c.hull, "the hull's first row");
        ExpectAt(318, 150, c.hull, "hull where the mask is opaque");
        ExpectAt(324, 210, c.hull, "hull at the mask's last opaque column");
        ExpectAt(326, 150, c.window, "hull hidden where the mask is clear");
        ExpectAt(450, 200, c.window, "hull hidden further right");
        ExpectAt(500, 150, Rgba{0, 0, 0}, "right of the window");
        render_frame::end_frame();
    }
}

// The status block of a neutral target stands at (125 + 17, 45 + 45); the
// bar fills hull ÷ 22 of its 88 pixels in (120, 255, 120) over the white
// window, and a hull above 22 fills it, never more.
TEST_F(EnemyWindowRender, HullBarFillsItsShareOfTheImage)
{
    const struct {
        int hull;
        int filled;
    } cases[] = {{11, 44}, {22, 88}, {24, 88}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "hull " << c.hull);
        render_frame::begin_frame(W, H);
        enemy->shipManager->SetHostile(false);
        enemy->shipManager->ship.hullIntegrity.first = c.hull;
        combat->OnRenderCombat();
        const int left = 142, y = 95;
        if (c.filled > 0) {
            ExpectAt(left, y, HULL_BAR, "first column");
            ExpectAt(left + c.filled - 1, y, HULL_BAR, "last filled column");
        }
        ExpectAt(left + c.filled, y, WINDOW, "first empty column");
        ExpectAt(left + 20, y + 10, WINDOW, "below the bar");
        render_frame::end_frame();
    }
}

// The name and stance lines end at (125 + 380, 45 + 35), right of the
// window, in a face whose glyphs are solid boxes 6 wide: the last glyph of
// the first line covers x 499-504, rows 84-89, that of the second line rows
// 92-97.  The stance is red for a hostile target only.
TEST_F(EnemyWindowRender, StanceLineRedForAHostileTarget)
{
    // Font 7 is drawn with the face of size 9.
    toolkit_faces::Install({{9, 6}});
    Globals::Library.LoadText("<Zarvel><text name=\"combat_class\">\\1</text>"
                              "<text name=\"combat_relationship\">\\1</text>"
                              "<text name=\"hostile\">HOSTILE</text><text name=\"neutral\">NEUTRAL</text></Zarvel>",
                              "test");
    const Rgba LIGHT{243, 255, 230};
    const Rgba RED{255, 51, 51};
    const struct {
        bool hostile;
        Rgba stance;
    } cases[] = {{false, LIGHT}, {true, RED}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hostile ? "hostile" : "neutral");
        render_frame::begin_frame(W, H);
        enemy->shipManager->SetHostile(c.hostile);
        combat->OnRenderCombat();
        ExpectAt(502, 86, LIGHT, "the class line");
        ExpectAt(502, 94, c.stance, "the stance line");
        ExpectAt(502, 100, Rgba{0, 0, 0}, "below the lines");
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace EnemyWindowRender_test
