// labels: render
// A defence drone drawn through the whole stack on Mesa and read back, from
// flat test images: its body, its gun turned to the aiming angle (the top of
// the gun image points along it), the charge overlay at the share of the
// cooldown run, and the engine flame turned to its heading.

#include "Gameplay/DefenseDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/CachedPrimitive.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "render_frame.h"

namespace DefenseDroneRender_test {

namespace {

using render_frame::Rgba;

const int W = 64, H = 48;
const Rgba BLACK{0, 0, 0};
const Rgba RED{255, 0, 0};
const Rgba GREEN{0, 255, 0};
const Rgba BLUE{0, 0, 255};
const Rgba CYAN{0, 255, 255};
const Rgba MAGENTA{255, 0, 255};
const Rgba YELLOW{255, 255, 0};

bool In(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

class DefenceDroneRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        auto flat = [](Rgba c) { return [c](int, int) { return c; }; };
        // Guns 2 x 12: the top half one colour, the bottom half another.
        auto halves = [](Rgba top, Rgba bottom) { return [=](int, int y) { return y < 6 ? top : bottom; }; };
        ids[0] = render_frame::make_texture(6, 6, flat(RED), false);
        ids[1] = render_frame::make_texture(2, 12, halves(GREEN, BLUE), false);
        ids[2] = render_frame::make_texture(2, 12, halves(CYAN, MAGENTA), false);
        ids[3] = render_frame::make_texture(2, 12, flat(Rgba{255, 255, 255}), false);
        // Engine 4 x 16: only its bottom four rows show, the flame behind.
        ids[4] = render_frame::make_texture(
            4, 16, [](int, int y) { return y >= 12 ? YELLOW : Rgba{0, 0, 0, 0}; }, false);
        body = GL_Texture(ids[0], 6, 6);
        gunOff = GL_Texture(ids[1], 2, 12);
        gunOn = GL_Texture(ids[2], 2, 12);
        charging = GL_Texture(ids[3], 2, 12);
        engine = GL_Texture(ids[4], 4, 16);
    }
    static void TearDownTestSuite()
    {
        texture_apply(0, 0);
        for (int id : ids) texture_destroy(id);
        render_frame::close_display();
    }

    void SetUp() override
    {
        render_frame::begin_frame(W, H);
        bp.name = "TEST_DEFENCE";
        bp.type = DRONE_DEFENSE;
        bp.cooldown = 2.0f;
        bp.droneImage = "test_defence";
        drone = std::make_unique<DefenseDrone>(0, 1, &bp);
        drone->drone_image = CachedImage(&body, CachedImage::CENTERED);
        drone->gun_image_off = CachedImage(&gunOff, CachedImage::CENTERED);
        drone->gun_image_on = CachedImage(&gunOn, CachedImage::CENTERED);
        drone->gun_image_charging = CachedImage(&charging, CachedImage::CENTERED);
        drone->engine_image = CachedImage(&engine, CachedImage::CENTERED);
        drone->currentLocation = Pointf(32.0f, 24.0f);
    }
    void TearDown() override
    {
        drone.reset();
        render_frame::end_frame();
    }

    static inline int ids[5] = {};
    static inline GL_Texture body, gunOff, gunOn, charging, engine;
    DroneBlueprint bp;
    std::unique_ptr<DefenseDrone> drone;
};

// The body covers (29..34, 21..26), centred on (32, 24).
Rgba Body(int x, int y)
{
    return In(x, 29, 34) && In(y, 21, 26) ? RED : BLACK;
}

TEST_F(DefenceDroneRender, UnpoweredGunPointsAlongTheAimWithoutEngineOrCharge)
{
    drone->aimingAngle = 0.0f;
    drone->weaponCooldown = 1.0f;
    drone->RenderDrone();
    // Turned by 0 + 90 degrees the 2 x 12 gun lies across (26..37, 23..24),
    // its top half to the right, towards angle 0.
    render_frame::expect_frame(W, H, [](int x, int y) {
        if (In(y, 23, 24) && In(x, 26, 37)) return x >= 32 ? GREEN : BLUE;
        return Body(x, y);
    });
}

TEST_F(DefenceDroneRender, PoweredGunWithAQuarterChargeAndFlameBehind)
{
    drone->powered = true;
    drone->aimingAngle = 90.0f;
    // A quarter of the 2-second cooldown has run: the white overlay at 0.25.
    drone->weaponCooldown = 1.5f;
    // Flying right: heading 0, the flame turned by 90 trails to the left.
    drone->speedVector = Pointf(3.0f, 0.0f);
    drone->RenderDrone();
    const Rgba cyanCharged{64, 255, 255};
    const Rgba magentaCharged{255, 64, 255};
    render_frame::expect_frame(W, H, [&](int x, int y) {
        // Turned by 180 the gun stands on (31..32, 18..29), its top half
        // below, towards angle 90.
        if (In(x, 31, 32) && In(y, 18, 29)) return y >= 24 ? cyanCharged : magentaCharged;
        // The flame rows 12..15 of the engine turn to columns 24..27.
        if (In(x, 24, 27) && In(y, 22, 25)) return YELLOW;
        return Body(x, y);
    });
}

TEST_F(DefenceDroneRender, StunnedDroneShowsNoFlame)
{
    drone->powered = true;
    drone->ionStun = 2.0f;
    drone->aimingAngle = 0.0f;
    drone->weaponCooldown = 2.0f;
    drone->speedVector = Pointf(3.0f, 0.0f);
    drone->RenderDrone();
    // Nothing of the charge has run: the overlay is invisible.  The sparks
    // have no image here.
    render_frame::expect_frame(W, H, [](int x, int y) {
        if (In(y, 23, 24) && In(x, 26, 37)) return x >= 32 ? CYAN : MAGENTA;
        return Body(x, y);
    });
}

}  // namespace

}  // namespace DefenseDroneRender_test
