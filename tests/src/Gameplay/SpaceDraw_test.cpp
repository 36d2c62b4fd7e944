// labels: render
// The space's layers drawn on Mesa and read back: the background (blending
// off, tinted), nebula clouds and lightning, the planet, the sun, the
// pulsar's rings, the fleet and the asteroid layers.  The test package holds
// flat-coloured images under the names the space asks for, so that each
// expected pixel follows from the placement rules and the blend arithmetic.

#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pkgwriter.h"
#include "render_frame.h"
#include "ship_fixtures.h"

namespace SpaceDraw_test {

namespace {

const int W = 640, H = 480;

using render_frame::Rgba;

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// Four by four texels: only the top-left one opaque red.  Stretched over an
// asteroid tile it marks the tile's top-left quarter in each direction.
std::string Marker()
{
    return render_frame::png_file(4, 4, [](int x, int y) {
        return x == 0 && y == 0 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 0, 0};
    });
}

class SpaceDraw : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        const Rgba clear{0, 0, 0, 0};
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat",
            testpkg::build({
                testpkg::plain("img/nullResource.png", Flat(1, 1, clear)),
                testpkg::plain("img/stars/back.png", Flat(W, H, {200, 100, 50, 128})),
                testpkg::plain("img/stars/nebula_large_c.png", Flat(199, 155, {0, 0, 255, 255})),
                testpkg::plain("img/stars/nebula_large_b.png", Flat(199, 155, {255, 0, 255, 255})),
                // Lit: green in the top half, clear below.
                testpkg::plain("img/stars/nebula_large_a.png",
                               render_frame::png_file(199, 155,
                                                      [](int, int y) {
                                                          return y < 78 ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 0};
                                                      })),
                testpkg::plain("img/stars/lightning.png", Flat(85, 155, {255, 255, 0, 255})),
                // Left half red, right half blue: a half turn swaps them.
                testpkg::plain("img/planets/halves.png",
                               render_frame::png_file(60, 40,
                                                      [](int x, int) {
                                                          return x < 30 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
                                                      })),
                testpkg::plain("img/planets/other.png", Flat(60, 40, {0, 255, 0, 255})),
                testpkg::plain("img/stars/sun.png", Flat(40, 40, {255, 128, 0, 255})),
                testpkg::plain("img/stars/glow.png", Flat(25, 25, {255, 255, 255, 255})),
                testpkg::plain("img/effects/pulsar_backL.png", Flat(40, 40, {255, 0, 0, 255})),
                testpkg::plain("img/effects/pulsar_frontL.png", Flat(20, 20, {0, 255, 0, 255})),
                testpkg::plain("img/effects/pulsar_black.png", Flat(10, 10, {0, 0, 255, 255})),
                testpkg::plain("img/ship/fleet/fleet_1_med.png", Flat(20, 20, {255, 255, 255, 255})),
                testpkg::plain("img/ship/fleet/fleet_big.png", Flat(40, 20, {255, 255, 255, 255})),
                testpkg::plain("img/asteroids/asteroid_back1.png", Flat(4, 4, {0, 255, 0, 255})),
                testpkg::plain("img/asteroids/asteroid_back2.png", Flat(4, 4, {0, 0, 255, 128})),
                testpkg::plain("img/asteroids/asteroid_back3.png", Marker()),
            })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
    }

    static void TearDownTestSuite()
    {
        EventGenerator::Generator.imageLists.clear();
        ResourceControl::GlobalResources.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        render_frame::close_display();
    }

    void SetUp() override
    {
        ship_fixtures::SeedRandom(false, 9);
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings.lowend = false;
        space = std::make_unique<SpaceManager>();
        space->OnInit();
        render_frame::begin_frame(W, H);
    }

    void TearDown() override
    {
        render_frame::end_frame();
        space.reset();
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
    }

    static void ExpectAt(int x, int y, Rgba want, const std::string &what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at " << x << "," << y;
    }

    static void Clear() { graphics_clear(0, 0, 0, 1, 1, 0); }

    static GL_Texture *Image(const std::string &name) { return ResourceControl::GlobalResources.GetImageId(name); }

    // A cloud at full opacity and the given scale.
    static NebulaCloud Cloud(Point pos, bool storm, float scale)
    {
        Globals::RNG.QueueForTest({0, 0, 0});
        NebulaCloud c(pos, storm);
        c.currAlpha = 1.0f;
        c.currScale = scale;
        return c;
    }

    std::unique_ptr<SpaceManager> space;
};

TEST_F(SpaceDraw, BackgroundIsCopiedWithoutBlendingUnderTheTint)
{
    space->currentBack = Image("stars/back.png");
    space->shipHealth = 0.5f;  // tint (1, 0.875, 0.875)
    space->OnRenderBackground();
    // Half-transparent texels land as they are: not mixed with the black.
    ExpectAt(10, 10, {200, 88, 44}, "background");
    ExpectAt(W - 10, H - 10, {200, 88, 44}, "background");
}

TEST_F(SpaceDraw, NebulaCloudsSitHighOnTheirPlaceAndScaleFromTheCorner)
{
    space->currentBack = Image("stars/back.png");
    space->bNebula = true;
    // Scale 1 at (300, 200): 199 x 155 from (200.5, 100.5).  Scale 2 at
    // (470, 380): 398 x 310 from (271, 181), drawn over the first.
    space->nebulaClouds = {Cloud(Point(300, 200), false, 1.0f), Cloud(Point(470, 380), true, 2.0f)};
    space->nebulaClouds[0].currAlpha = 0.5f;
    space->gamePaused = true;  // tint (0.4, 0.4, 0.4) at full hull
    space->OnRenderBackground();

    const Rgba blueHalf{0, 0, 51};  // 255 x 0.4 x 0.5
    const Rgba magenta{102, 0, 102};
    ExpectAt(210, 110, blueHalf, "plain cloud, top left");
    ExpectAt(260, 250, blueHalf, "plain cloud, bottom");
    ExpectAt(210, 96, {0, 0, 0}, "above the plain cloud");
    ExpectAt(260, 260, {0, 0, 0}, "below the plain cloud (155 high from 99.5 up)");
    ExpectAt(275, 185, magenta, "storm cloud, top left corner");
    ExpectAt(265, 185, blueHalf, "left of the storm cloud, on the plain one");
    ExpectAt(265, 300, {0, 0, 0}, "left of the storm cloud, below the plain one");
    ExpectAt(420, 175, {0, 0, 0}, "above the storm cloud, right of the plain one");
    ExpectAt(600, 470, magenta, "storm cloud, inside its scaled extent");
    ExpectAt(100, 300, {0, 0, 0}, "no background under a nebula");
}

TEST_F(SpaceDraw, LightningIsTurnedAboutItsCentreUnderTheLitCloud)
{
    space->bNebula = true;
    space->nebulaClouds = {Cloud(Point(320, 240), true, 1.0f)};
    NebulaCloud &cloud = space->nebulaClouds[0];
    cloud.lightningFlash.Start(0.0f);
    cloud.lightningRotation = 90.0f;
    space->OnRenderBackground();
    // The bolt, a quarter turn about its centre (320, 240): 155 wide and 85
    // high.  The lit cloud's clear lower half (from y 218.5) shows it.
    ExpectAt(390, 260, {255, 255, 0}, "bolt, turned");
    ExpectAt(320, 280, {255, 255, 0}, "bolt");
    ExpectAt(320, 290, {0, 0, 0}, "below the turned bolt");
    // The lit cloud's green half: from y 140.5 to 218.5.
    ExpectAt(320, 180, {0, 255, 0}, "lit cloud");
}

TEST_F(SpaceDraw, PlanetPlacedByItsDrawsAndTurned)
{
    EventGenerator::Generator.imageLists["TEST_PLANETS"] = {"planets/other.png", "planets/halves.png"};
    // halves, then x 1320 mod 1220 = 100, y 730 mod 680 = 50, half turn.
    Globals::RNG.QueueForTest({1, 1320, 730, 1});
    std::string list = "TEST_PLANETS";
    space->SwitchPlanet(list);
    space->OnRenderForeground();
    ExpectAt(110, 70, {0, 0, 255}, "turned: blue on the left");
    ExpectAt(150, 70, {255, 0, 0}, "turned: red on the right");
    ExpectAt(95, 70, {0, 0, 0}, "left of the planet");
    ExpectAt(150, 95, {0, 0, 0}, "below the planet");
}

TEST_F(SpaceDraw, SunUnderAndOverItsGlows)
{
    space->sunLevel = true;
    space->sunImage = Image("stars/sun.png");
    space->sunGlow = Image("stars/glow.png");
    // All glow pulses at their start: opacities 0.1, 0.7 and 0.05.  The glow
    // covers the screen (250 x 4).
    space->OnRenderForeground();
    // White at 0.1 (25.5), then white at 0.05: 25.5 x 0.95 + 12.75.
    ExpectAt(400, 400, {37, 37, 37}, "glows");
    // The body (turned about its centre, which stays at (120, 129)) at 0.7
    // over the first glow, then the second glow.
    ExpectAt(120, 129, {190, 105, 20}, "sun");
}

TEST_F(SpaceDraw, PulsarRingsSwellWithTheFlash)
{
    space->pulsarLevel = true;
    space->sunImage = Image("effects/pulsar_black.png");
    space->sunGlow = Image("stars/glow.png");
    space->flashTracker.Start(0.5f);
    space->OnRenderForeground();
    // Halfway: rings at 1.5 times their size and half opacity, centred on
    // (463, 203): back 60 wide (433..493), front 30 (448..478); the body 10
    // wide; the glow at the first pulse's level, 0.
    ExpectAt(440, 203, {128, 0, 0}, "back ring");
    ExpectAt(452, 203, {64, 128, 0}, "front ring over the back ring");
    ExpectAt(463, 203, {0, 128, 128}, "front ring over the body");
    ExpectAt(500, 203, {0, 0, 0}, "outside the rings");

    // Without a flash the rings have no size at all.
    Clear();
    space->flashTracker.Stop(false);
    space->OnRenderForeground();
    ExpectAt(440, 203, {0, 0, 0}, "no back ring");
    ExpectAt(463, 203, {0, 0, 255}, "body");
}

TEST_F(SpaceDraw, FleetTintedAndItsFlagshipWhite)
{
    space->dangerZone = true;
    space->bPDS = true;
    space->gamePaused = true;
    space->shipHealth = 0.0f;  // tint (0.8, 0.4, 0.4)
    for (SpaceManager::FleetShip &f : space->fleetShips) {
        f.image = Image("ship/fleet/fleet_1_med.png");
        f.location = Point(200, 300);
    }
    space->fleetShips[8].location = Point(400, 250);
    space->OnRenderFleet();
    ExpectAt(55, 155, {204, 102, 102}, "fleet ship at its place less 150");
    ExpectAt(265, 115, {204, 102, 102}, "the last slot");
    ExpectAt(45, 155, {0, 0, 0}, "left of it");
    ExpectAt(560, 455, {255, 255, 255}, "flagship");
    ExpectAt(595, 455, {0, 0, 0}, "right of the flagship");
}

TEST_F(SpaceDraw, AsteroidLayersTileFromOffScreen)
{
    space->asteroidGenerator.bRunning = true;
    // The nearest layer only.  Tiles of 476 x 439 start at x 476 i - 1756
    // and y 439 j - 720: the one on screen at (148, 158) is marked red over
    // its top-left quarter (119 x 109.75).
    space->OnRenderAsteroids(1, 1.0f);
    ExpectAt(200, 200, {255, 0, 0}, "marked quarter");
    ExpectAt(630, 170, {255, 0, 0}, "the next tile to the right");
    ExpectAt(300, 200, {0, 0, 0}, "unmarked");
    ExpectAt(200, 150, {0, 0, 0}, "above the tile");

    // All three, far to near, the nearest scrolled 100 pixels right.
    Clear();
    space->asteroidScroller[2].SetCurrentX(100.0f);
    space->OnRenderAsteroids(3, 1.0f);
    ExpectAt(300, 200, {255, 0, 0}, "marked quarter, scrolled");
    ExpectAt(200, 200, {0, 128, 128}, "half-clear blue over green");
}

}  // namespace

}  // namespace SpaceDraw_test
