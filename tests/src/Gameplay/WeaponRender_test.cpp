// labels: render
// The weapon sprite drawn through the whole stack on Mesa and read back: a
// sprite half slid out of a mirrored, turned mount, and an enemy weapon's
// charge bar.  Sheet texels code their place in their colour (red 32 x
// column, green 64 x row from the top), so every expected pixel follows from
// where it should sample.

#include "Gameplay/WeaponAnimation.h"
#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "render_frame.h"

namespace WeaponRender_test {

namespace {

const int W = 64, H = 48;

struct Rgb {
    int r, g, b;
};

Rgb Texel(int column, int row)
{
    return {column * 32, row * 64, 255};
}


class WeaponRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        // One frame of 8 x 4.
        stripId = render_frame::make_texture(8, 4, [](int x, int y) {
            const Rgb c = Texel(x, y);
            return render_frame::Rgba{c.r, c.g, c.b};
        });
        // The bar's frame: a white outline of 10 x 35; its fill: white 6 x 31.
        boxId = render_frame::make_texture(10, 35, [](int x, int y) {
            const bool edge = x == 0 || x == 9 || y == 0 || y == 34;
            return render_frame::Rgba{255, 255, 255, edge ? 255 : 0};
        });
        barId = render_frame::make_texture(6, 31, [](int, int) { return render_frame::Rgba{255, 255, 255}; });
        ASSERT_NE(stripId, 0);
        strip = GL_Texture(stripId, 8, 4);
        box = GL_Texture(boxId, 10, 35);
        bar = GL_Texture(barId, 6, 31);
    }
    static void TearDownTestSuite()
    {
        texture_apply(0, 0);
        for (int id : {stripId, boxId, barId}) texture_destroy(id);
        render_frame::close_display();
    }

    void SetUp() override { render_frame::begin_frame(W, H); }
    void TearDown() override { render_frame::end_frame(); }

    // Each pixel compared with the expected colour, black where none is.
    static void ExpectFrame(const std::function<bool(int, int, Rgb *)> &expected)
    {
        std::vector<unsigned char> bottomUp(W * H * 4);
        ASSERT_EQ(graphics_read_pixels(0, 0, W, H, bottomUp.data()), 1);
        int failures = 0;
        for (int y = 0; y < H && failures < 5; y++) {
            for (int x = 0; x < W && failures < 5; x++) {
                const unsigned char *p = &bottomUp[static_cast<size_t>(((H - 1 - y) * W + x) * 4)];
                Rgb want{0, 0, 0};
                expected(x, y, &want);
                if (std::abs(p[0] - want.r) > 2 || std::abs(p[1] - want.g) > 2 || std::abs(p[2] - want.b) > 2) {
                    ADD_FAILURE() << "at (" << x << ", " << y << ") got " << int(p[0]) << "," << int(p[1]) << ","
                                  << int(p[2]) << " want " << want.r << "," << want.g << "," << want.b;
                    failures++;
                }
            }
        }
    }

    static AnimationDescriptor OneFrame()
    {
        AnimationDescriptor d{};
        d.numFrames = 1;
        d.frameWidth = 8;
        d.frameHeight = 4;
        d.imageWidth = 8;
        d.imageHeight = 4;
        return d;
    }

    static inline int stripId = 0, boxId = 0, barId = 0;
    static inline GL_Texture strip, box, bar;
};

TEST_F(WeaponRenderTest, MirroredTurnedSpriteHalfwayOutOfItsMount)
{
    // Mount point (2, 3) and fire point (6, 0) of an 8 x 4 frame; mirrored
    // they become (6, 3) and (2, 0).  A mirrored, turned mount slides up.
    WeaponAnimation w(&strip, OneFrame(), 0, 0, Point(6, 0), Point(2, 3));
    w.SetMount(WeaponMount{Point(30, 20), true, true, 4, -1});
    w.ComputeDirection();
    ASSERT_EQ(w.slideDirection, 2);
    w.slideTracker.Start(0.25f);  // half out: turned, the frame is 8 high, so 4 x 0.5 below
    w.OnRender(1.0f);
    // The fire point, turned about the mount: (-(-3), -4) from it.
    EXPECT_EQ(w.fireMountVector, Point(3, -4));
    EXPECT_EQ(w.GetFireLocation(), Point(33, 16));
    // The mount point lands on (30, 22); frame pixel (x, y) turns to
    // (32 - y, 16 + x) and shows texel (7 - x, y).
    ExpectFrame([](int X, int Y, Rgb *want) {
        if (X < 29 || X > 32 || Y < 16 || Y > 23) return false;
        *want = Texel(7 - (Y - 16), 32 - X);
        return true;
    });
}

TEST_F(WeaponRenderTest, EnemyChargeBarHalfFull)
{
    WeaponAnimation w(&strip, OneFrame(), 0, 0, Point(0, 0), Point(0, 0));
    w.chargeBox = CachedImage(&box, 0, 0);
    w.chargeBar = CachedImage(&bar, 2, 2);
    w.SetMount(WeaponMount{Point(10, 5), false, false, 4, -1});
    w.bPowered = true;
    w.bShowCharge = true;
    w.SetChargedLevel(0.5f);
    w.RenderChargeBar(1.0f);
    // The bar stands 10 pixels right of the 8-wide frame: its corner at
    // (28, 5).  Half charged fills ceil(15.5) = 16 of 31 rows, from (2, 17).
    ExpectFrame([](int X, int Y, Rgb *want) {
        const int x = X - 28, y = Y - 5;
        const bool edge = x >= 0 && x < 10 && y >= 0 && y < 35 && (x == 0 || x == 9 || y == 0 || y == 34);
        const bool fill = x >= 2 && x < 8 && y >= 17 && y < 33;
        if (!edge && !fill) return false;
        *want = {255, 255, 50};
        return true;
    });

    // The player's own weapons draw no bar.
    graphics_clear(0, 0, 0, 1, 1, 0);
    w.playerShip = true;
    w.RenderChargeBar(1.0f);
    ExpectFrame([](int, int, Rgb *) { return false; });
}

}  // namespace

}  // namespace WeaponRender_test
