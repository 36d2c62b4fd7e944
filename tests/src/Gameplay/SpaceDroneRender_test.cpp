// labels: render
// Combat drones drawn through the whole stack on Mesa and read back: the
// body picked by power and halt, turned to its aim, the engine flame turned
// to its leg, a stunned drone's sparks, and nothing without a hostile
// target.  The images are flat colours made here, so every pixel follows
// from where the drone should put them.

#include "Gameplay/CombatDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include "render_frame.h"

namespace SpaceDroneRender_test {

namespace {

using render_frame::Rgba;

const int W = 64, H = 48;
// The drone's place; images are centred on it.
const int CX = 32, CY = 24;

const Rgba kBlack{0, 0, 0};
const Rgba kRed{255, 0, 0};
const Rgba kBlue{0, 0, 255};
const Rgba kGreen{0, 255, 0};
const Rgba kWhite{255, 255, 255};
const Rgba kYellow{255, 255, 0};
const Rgba kCyan{0, 255, 255};

class Enemy : public Targetable {
public:
    Enemy() : Targetable(TYPE_SHIP) { hostile = true; }
    int GetOwnerId() override { return 1; }
    int GetSelfId() override { return 1; }
};

class SpaceDroneRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        auto flat = [](int w, int h, Rgba c) {
            return render_frame::make_texture(w, h, [c](int, int) { return c; }, false);
        };
        ids[0] = flat(6, 6, kRed);    // unpowered
        ids[1] = flat(6, 6, kBlue);   // moving
        ids[2] = flat(6, 6, kWhite);  // halted
        ids[3] = flat(2, 6, kYellow); // engine flame
        // Two colours side by side: left half green, right half cyan.
        ids[4] = render_frame::make_texture(
            8, 4, [](int x, int) { return x < 4 ? kGreen : kCyan; }, false);
        // Sparks: a 32 x 32 frame, opaque only in its top-left 4 x 4.
        ids[5] = render_frame::make_texture(
            32, 32, [](int x, int y) { return x < 4 && y < 4 ? kGreen : Rgba{0, 0, 0, 0}; }, false);
        for (int id : ids) ASSERT_NE(id, 0);
        textures[0] = GL_Texture(ids[0], 6, 6);
        textures[1] = GL_Texture(ids[1], 6, 6);
        textures[2] = GL_Texture(ids[2], 6, 6);
        textures[3] = GL_Texture(ids[3], 2, 6);
        textures[4] = GL_Texture(ids[4], 8, 4);
        textures[5] = GL_Texture(ids[5], 32, 32);
    }
    static void TearDownTestSuite()
    {
        texture_apply(0, 0);
        for (int id : ids) texture_destroy(id);
        render_frame::close_display();
    }

    void SetUp() override
    {
        CFPS::FPSControl.SpeedFactor = 1.0f;
        bp.name = "TEST_COMBAT";
        bp.type = DRONE_COMBAT;
        drone = std::make_unique<CombatDrone>(0, 1, &bp);
        drone->drone_image_off = CachedImage(&textures[0], CachedImage::CENTERED);
        drone->drone_image_charging = CachedImage(&textures[1], CachedImage::CENTERED);
        drone->drone_image_on = CachedImage(&textures[2], CachedImage::CENTERED);
        drone->engine_image = CachedImage(&textures[3], CachedImage::CENTERED);
        AnimationDescriptor d{};
        d.numFrames = 1;
        d.frameWidth = d.frameHeight = d.imageWidth = d.imageHeight = 32;
        drone->hackSparks = Animation(&textures[5], 1.0f, d, Pointf(0.0f, 0.0f));
        drone->hackSparks.MaskX(0, 32);
        drone->hackSparks.MaskY(0, 32);
        drone->SetWeaponTarget(&enemy);
        drone->SetDeployed(true);
        drone->currentSpace = 1;
        drone->currentLocation = Pointf(CX, CY);
        // Turned by aim + 90: -90 leaves the images as they are.
        drone->aimingAngle = -90.0f;
        drone->progressToDestination = 1.0f;
        render_frame::begin_frame(W, H);
    }
    void TearDown() override
    {
        render_frame::end_frame();
        drone.reset();
    }

    static bool In(int x, int y, int x0, int y0, int w, int h) { return x >= x0 && x < x0 + w && y >= y0 && y < y0 + h; }

    // The 6 x 6 body centred on the drone.
    static bool OnBody(int x, int y) { return In(x, y, CX - 3, CY - 3, 6, 6); }

    static inline int ids[6] = {};
    static inline GL_Texture textures[6];
    DroneBlueprint bp;
    Enemy enemy;
    std::unique_ptr<CombatDrone> drone;
};

TEST_F(SpaceDroneRender, BodyByPowerAndHaltWithItsFlame)
{
    struct Case {
        const char *what;
        bool powered;
        float pause;
        float progress;
        Rgba body;
        int flame;  // 0 none, 1 upright (old heading 90), 2 lying (heading 0)
    } cases[] = {
        {"unpowered", false, 0.3f, 0.0f, kRed, 0},
        {"flying", true, -1.0f, 0.5f, kBlue, 0},
        {"braking into the halt", true, 0.3f, 1.0f, kWhite, 1},
        {"halted, flame off", true, 0.1f, 1.0f, kWhite, 0},
        {"leaving the waypoint", true, -1.0f, 0.1f, kBlue, 2},
    };
    for (const Case &c : cases) {
        render_frame::begin_frame(W, H);
        drone->SetPowered(c.powered);
        drone->pause = c.pause;
        drone->progressToDestination = c.progress;
        drone->oldHeading = 90.0f;  // turned by 90 - 90 = 0
        drone->heading = 0.0f;      // turned by 0 + 90
        drone->OnRender(1);
        SCOPED_TRACE(c.what);
        render_frame::expect_frame(W, H, [&](int x, int y) {
            // Upright the 2 x 6 flame covers columns 31-32, rows 21-26;
            // turned a quarter it covers columns 29-34, rows 23-24.
            if (c.flame == 1 && In(x, y, CX - 1, CY - 3, 2, 6)) return kYellow;
            if (c.flame == 2 && In(x, y, CX - 3, CY - 1, 6, 2)) return kYellow;
            return OnBody(x, y) ? c.body : kBlack;
        });
    }
}

TEST_F(SpaceDroneRender, BodyTurnsToItsAim)
{
    // Aim 0: turned a quarter clockwise, the 8 x 4 image stands 4 wide and 8
    // high; its left (green) half ends on top.  Image texel (u, v) lands on
    // screen (CX + 2 - v - 1, CY - 4 + u).
    drone->drone_image_charging = CachedImage(&textures[4], CachedImage::CENTERED);
    drone->SetPowered(true);
    drone->aimingAngle = 0.0f;
    drone->OnRender(1);
    render_frame::expect_frame(W, H, [](int x, int y) {
        if (!In(x, y, CX - 2, CY - 4, 4, 8)) return kBlack;
        return y < CY ? kGreen : kCyan;
    });
}

TEST_F(SpaceDroneRender, StunnedDroneSpinsWithSparksAndNoFlame)
{
    // Stunned, the drone is drawn at its spin angle: 270 turns it a full
    // circle.  The sparks sit at (-16, -16) from the centre; their opaque
    // corner covers (16..19, 8..11).
    drone->SetPowered(true);
    drone->ionStun = 3.0f;
    drone->hackAngle = 270.0f;
    drone->pause = 0.3f;
    drone->OnRender(1);
    EXPECT_EQ(drone->aimingAngle, 270.0f);
    render_frame::expect_frame(W, H, [](int x, int y) {
        if (In(x, y, CX - 16, CY - 16, 4, 4)) return kGreen;
        return OnBody(x, y) ? kWhite : kBlack;
    });
}

TEST_F(SpaceDroneRender, NothingWithoutAHostileTargetOrInAnotherSpace)
{
    drone->SetPowered(true);
    drone->OnRender(0);  // the other space
    enemy.hostile = false;
    drone->OnRender(1);
    render_frame::expect_frame(W, H, [](int, int) { return kBlack; });
}

}  // namespace

}  // namespace SpaceDroneRender_test
