// labels: render
// A ship body built from a test package whose images are flat colours,
// drawn layer by layer on Mesa and read back: hull, floor and cloak images
// through the cloak fade, room floors and the black wall lines with a door's
// gap, breaches and floors of blacked-out rooms, a lockdown shard, and the
// jump glare.  Every expected colour follows from the blend arithmetic.

#include "Gameplay/World/Blueprint.h"
#include "Ship/Door.h"
#include "Ship/OuterHull.h"
#include "Ship/Room.h"
#include "Ship/Ship.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-files.h"
#include "utility/png.h"

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace ShipDrawing_test {

namespace {

const int W = 200, H = 120;

struct Rgb {
    int r, g, b;
};

// Colour a over b at alpha t.
Rgb Mix(Rgb a, Rgb b, float t)
{
    auto one = [t](int x, int y) { return static_cast<int>(std::lround(x * t + y * (1.0f - t))); };
    return {one(a.r, b.r), one(a.g, b.g), one(a.b, b.b)};
}

const Rgb CLEAR{0, 40, 80};
const Rgb HULL{200, 120, 40};
const Rgb FLOOR_IMAGE{150, 60, 200};
const Rgb CLOAK{20, 200, 20};
const Rgb ROOM_FLOOR{230, 226, 219};
const Rgb DOOR{250, 250, 0};
// A door of level 0 is tinted (1, 0.6, 0.6).
const Rgb DOOR_DRAWN{250, 150, 0};
const Rgb BREACH{255, 0, 255};
const Rgb SHARD{0, 255, 255};
const Rgb BLACK{0, 0, 0};
// The glare's quarters: top-left, top-right, bottom-left, bottom-right.
const Rgb GLARE[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

std::string Flat(int w, int h, Rgb c)
{
    return render_frame::png_file(w, h, [c](int, int) { return render_frame::Rgba{c.r, c.g, c.b}; });
}

// Room 0 is 2 x 1 squares at grid (1, 1), pixels (35..105, 35..70); room 1
// is 1 x 1 to its right, (105..140, 35..70); a vertical door joins them at
// x 105, its centre at y 52.  The ship box is (35, 35, 105, 35).
const char *const LAYOUT_TXT =
    "ROOM\r\n0\r\n1\r\n1\r\n2\r\n1\r\n"
    "ROOM\r\n1\r\n3\r\n1\r\n1\r\n1\r\n"
    "DOOR\r\n3\r\n1\r\n0\r\n1\r\n1\r\n";

// The hull, 170 x 70, from (15, 15); the floor image, 20 x 10, at the hull's
// corner; the cloak image, 20 x 10, from (145, 65).
const char *const LAYOUT_XML =
    "<Zarvel><img x=\"-20\" y=\"-20\" w=\"170\" h=\"70\"/>"
    "<offsets><cloak x=\"130\" y=\"50\"/></offsets><explosion/></Zarvel>";

class ShipDrawingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        // Door frames are clear but for the leaf: columns 17 and 18 of
        // every 35-pixel cell.
        const std::string doorSheet = render_frame::png_file(175, 175, [](int x, int) {
            const bool leaf = x % 35 == 17 || x % 35 == 18;
            return render_frame::Rgba{DOOR.r, DOOR.g, DOOR.b, leaf ? 255 : 0};
        });
        const std::string glare = render_frame::png_file(64, 64, [](int x, int y) {
            const Rgb c = GLARE[(y < 32 ? 0 : 2) + (x < 32 ? 0 : 1)];
            return render_frame::Rgba{c.r, c.g, c.b};
        });
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat", testpkg::build({
                           testpkg::plain("data/body.txt", LAYOUT_TXT),
                           testpkg::plain("data/body.xml", LAYOUT_XML),
                           testpkg::plain("img/ship/body_base.png", Flat(170, 70, HULL)),
                           testpkg::plain("img/ship/body_floor.png", Flat(20, 10, FLOOR_IMAGE)),
                           testpkg::plain("img/ship/body_cloak.png", Flat(20, 10, CLOAK)),
                           testpkg::plain("img/effects/door_sheet.png", doorSheet),
                           testpkg::plain("img/effects/glowing_star.png", glare),
                           testpkg::plain("img/effects/test_breach.png", Flat(20, 20, BREACH)),
                           testpkg::plain("img/effects/test_shard.png", Flat(10, 10, SHARD)),
                       })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        auto &animations = AnimationControl::Animations.animations;
        animations["breach"] = Animation("effects/test_breach.png", 1, 1.0f, Pointf(0.0f, 0.0f), 20, 20, 0, -1);
        for (const char *name : {"crystal_1", "crystal_2"})
            animations[name] = Animation("effects/test_shard.png", 1, 1.0f, Pointf(0.0f, 0.0f), 10, 10, 0, -1);
    }

    static void TearDownTestSuite()
    {
        for (const char *name : {"breach", "crystal_1", "crystal_2"})
            AnimationControl::Animations.animations.erase(name);
        // The sheets are the package's images, gone with it.
        Ship::doorSheet = nullptr;
        Ship::doorSheetLarge = nullptr;
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 5);
        render_frame::begin_frame(W, H);
        ShipBlueprint bp;
        bp.layoutFile = "body";
        bp.imgFile = bp.floorFile = bp.cloakFile = "body";
        bp.health = 10;
        ASSERT_TRUE(player.OnInit(&bp));
        ASSERT_TRUE(enemy.OnInit(&bp));
        Clear();
    }

    void TearDown() override
    {
        render_frame::end_frame();
        player.OnCleanup();
        enemy.OnCleanup();
        ship_fixtures::ResetShipTables();
    }

    static void Clear() { graphics_clear(CLEAR.r / 255.0f, CLEAR.g / 255.0f, CLEAR.b / 255.0f, 1, 1, 0); }

    static Rgb At(int x, int y)
    {
        const render_frame::Rgba p = render_frame::pixel_at(x, y, H);
        return {p.r, p.g, p.b};
    }
    static void ExpectAt(int x, int y, Rgb want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, {want.r, want.g, want.b}), "") << what;
    }

    Ship player{0};
    Ship enemy{1};
};

// Hull, floor image, room floors, wall lines and doors through the cloak
// fade.  The interior goes with the half cloak alpha, the hull with that
// times 0.75 while cloaked, the cloak image with the fade's progress; the
// wall lines stay black.
TEST_F(ShipDrawingTest, LayersThroughTheCloakFade)
{
    struct Case {
        const char *what;
        bool cloaked;
        bool fading, reverse;  // the fade at 0.25 of its 0.5 seconds
        float hull, cloak, interior;
    } cases[] = {
        {"visible", false, false, false, 1.0f, 0.0f, 1.0f},
        {"half-way into the cloak", true, true, false, 0.5625f, 0.5f, 0.75f},
        {"cloaked", true, false, false, 0.375f, 1.0f, 0.5f},
        // The hull is at full strength as soon as the cloak is dropped.
        {"half-way out of the cloak", false, true, true, 1.0f, 0.5f, 0.75f},
    };
    for (const Case &c : cases) {
        Clear();
        player.bCloaked = c.cloaked;
        player.cloakingTracker.Stop(false);
        if (c.fading) {
            if (c.reverse)
                player.cloakingTracker.StartReverse(0.25f);
            else
                player.cloakingTracker.Start(0.25f);
        }
        EXPECT_FLOAT_EQ(player.GetCloakAlpha(false), c.interior) << c.what;
        player.OnRenderBase(false);
        player.OnRenderFloor(false);
        player.OnRenderWalls(false, false);

        const Rgb hull = Mix(HULL, CLEAR, c.hull);
        const Rgb room = Mix(ROOM_FLOOR, hull, c.interior);
        const std::string what = c.what;
        ExpectAt(5, 5, CLEAR, what + ": outside the hull");
        ExpectAt(20, 60, hull, what + ": hull outside the rooms");
        ExpectAt(20, 20, Mix(FLOOR_IMAGE, hull, c.interior), what + ": floor image");
        ExpectAt(150, 72, c.cloak > 0.0f ? Mix(CLOAK, hull, c.cloak) : hull, what + ": cloak image");
        ExpectAt(70, 52, room, what + ": floor of room 0");
        ExpectAt(120, 52, room, what + ": floor of room 1");
        // The shared wall at x 105: room 0's line on columns 103-104, open
        // from y 43 to 62 around the door, whose leaf covers 105-106.
        ExpectAt(70, 36, BLACK, what + ": top wall");
        ExpectAt(103, 40, BLACK, what + ": wall above the door");
        ExpectAt(104, 66, BLACK, what + ": wall below the door");
        ExpectAt(103, 52, room, what + ": door gap");
        ExpectAt(105, 52, Mix(DOOR_DRAWN, room, c.interior), what + ": door leaf");
    }
}

// Blacked-out rooms hide their floors unless the view is forced; their
// breaches stay hidden either way.
TEST_F(ShipDrawingTest, BlackoutHidesFloorsAndBreaches)
{
    struct Case {
        bool blackout, forceView;
        Rgb floor, breach;
    } cases[] = {
        {false, false, ROOM_FLOOR, BREACH},
        {true, false, CLEAR, CLEAR},
        {true, true, ROOM_FLOOR, ROOM_FLOOR},
    };
    // The hull square at grid (1, 1) draws its breach from (42, 42).
    ASSERT_FALSE(player.vOuterWalls.empty());
    OuterHull *square = player.vOuterWalls[0];
    ASSERT_EQ(square->GetLocation().x, 35);
    ASSERT_EQ(square->GetLocation().y, 35);
    square->SetDamage(50.0f);
    for (const Case &c : cases) {
        Clear();
        player.vRoomList[0]->SetBlackout(c.blackout);
        player.OnRenderFloor(c.forceView);
        player.OnRenderBreaches();
        const std::string what = std::string(c.blackout ? "blacked out" : "lit") + (c.forceView ? ", forced" : "");
        ExpectAt(90, 60, c.floor, what + ": floor");
        ExpectAt(50, 50, c.breach, what + ": breach");
        ExpectAt(120, 52, ROOM_FLOOR, what + ": the other room");
    }
}

// A shard that has reached its wall is drawn 9 left of and 14 above it.
TEST_F(ShipDrawingTest, LockdownShardsAreDrawnWithTheWalls)
{
    player.lockdowns.emplace_back(0, Pointf(60.0f, 60.0f), Point(60, 60), false);
    player.UpdateLockdowns();
    ASSERT_TRUE(player.lockdowns[0].bArrived);
    player.OnRenderFloor(false);
    player.OnRenderWalls(false, false);
    ExpectAt(52, 47, SHARD, "shard top-left");
    ExpectAt(60, 55, SHARD, "shard bottom-right");
    ExpectAt(62, 57, ROOM_FLOOR, "past the shard");
}

// At progress 0.375 the glare is 600 pixels wide, centred at (W q, H / 2)
// of the player's box and (W / 2, H - H q) of the enemy's, with q = 0.5.
// At 0.8 it is gone and the hull is at 0.2.  A jump-out explosion at 0.9
// shows the jump at (0.9 - 0.75) x 4 = 0.6: q = 0.8, a glare 240 wide.
TEST_F(ShipDrawingTest, JumpGlareCrossesTheShip)
{
    struct Case {
        const char *what;
        int ship;
        float progress;
        bool explosion;          // progress is the jump-out explosion's
        float centreX, centreY;  // screen pixels; 0 for no glare
        float hull;
    } cases[] = {
        {"player", 0, 0.375f, false, 35 + 105 * 0.5f, 35 + 17, 0.625f},
        {"enemy", 1, 0.375f, false, 35 + 52, 35 + 35 - 35 * 0.5f, 0.625f},
        {"player past the crossing", 0, 0.8f, false, 0, 0, 0.2f},
        {"jump-out explosion", 0, 0.9f, true, 35 + 105 * 0.8f, 35 + 17, 0.4f},
    };
    for (const Case &c : cases) {
        Clear();
        Ship &ship = c.ship == 0 ? player : enemy;
        if (c.explosion) {
            ship.explosion.SetJumpOut(true);
            ship.explosion.Start(ship.explosion.time * c.progress);
            ship.OnRenderExplosion();
        } else {
            ship.OnRenderJump(c.progress);
        }
        if (c.centreX == 0) {
            ExpectAt(20, 60, Mix(HULL, CLEAR, c.hull), std::string(c.what) + ": hull");
            ExpectAt(5, 5, CLEAR, std::string(c.what) + ": no glare");
            continue;
        }
        // One texel of the glare spans 600 / 64 = 9.4 pixels (3.75 at 240)
        // and its quarters blend over half of one on each side of the
        // centre: probe 6.5 away.
        for (int quarter = 0; quarter < 4; ++quarter) {
            const float x = c.centreX + (quarter % 2 == 0 ? -6.5f : 6.5f);
            const float y = c.centreY + (quarter < 2 ? -6.5f : 6.5f);
            ExpectAt(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), GLARE[quarter],
                     std::string(c.what) + " quarter " + std::to_string(quarter));
        }
    }
}

}  // namespace

}  // namespace ShipDrawing_test
