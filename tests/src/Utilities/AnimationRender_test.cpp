// labels: render
// Animations, particles and damage labels drawn through the whole stack on
// Mesa and read back.  The test sheet codes each texel's place in its
// colour (red 8 x column, green 16 x row from the top), so the expected
// colour of every drawn pixel follows from where it should sample.

#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ParticleEmitter.h"

#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "gl_test_env.h"
#include "ship_fixtures.h"

namespace AnimationRender_test {

namespace {

const int W = 64, H = 48;
// The sheet: 4 frames of 8 x 8 in two rows.
const int SHEET_W = 32, SHEET_H = 16, FRAME = 8;

struct Rgb {
    int r, g, b;
};

Rgb Texel(int column, int row)
{
    return {column * 8, row * 16, 255};
}

class AnimationRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(W, H, &error), 1) << error;
        std::vector<unsigned char> pixels(SHEET_W * SHEET_H * 4);
        for (int y = 0; y < SHEET_H; y++) {
            for (int x = 0; x < SHEET_W; x++) {
                const Rgb c = Texel(x, y);
                unsigned char *p = &pixels[(y * SHEET_W + x) * 4];
                p[0] = static_cast<unsigned char>(c.r);
                p[1] = static_cast<unsigned char>(c.g);
                p[2] = static_cast<unsigned char>(c.b);
                p[3] = 255;
            }
        }
        textureId = texture_create_with_data(SHEET_W, SHEET_H, pixels.data(), TEX_FORMAT_RGBA8888, SHEET_W, 0, 0);
        ASSERT_NE(textureId, 0);
        sheet = GL_Texture(textureId, SHEET_W, SHEET_H);
    }
    static void TearDownTestSuite()
    {
        ship_fixtures::FreeAnimationQuads();
        texture_apply(0, 0);
        texture_destroy(textureId);
        graphics_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, W, H);
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
        CSurface::GL_EnableBlend();
        graphics_clear(0, 0, 0, 1, 1, 0);
    }
    void TearDown() override
    {
        CSurface::FinishFrame();
        CFPS::FPSControl = CFPS{};
    }

    // The frame, row 0 at the top as the game draws.
    static std::vector<unsigned char> ReadFrame()
    {
        std::vector<unsigned char> bottomUp(W * H * 4);
        EXPECT_EQ(graphics_read_pixels(0, 0, W, H, bottomUp.data()), 1);
        std::vector<unsigned char> out(W * H * 4);
        for (int y = 0; y < H; y++) {
            std::copy_n(&bottomUp[(H - 1 - y) * W * 4], W * 4, &out[y * W * 4]);
        }
        return out;
    }

    // Inside the rectangle each pixel has the expected colour scaled by
    // `alpha` (over black); outside it is black.
    static void ExpectDrawn(int x0, int y0, int w, int h, const std::function<Rgb(int, int)> &expected,
                            float alpha = 1.0f)
    {
        const std::vector<unsigned char> f = ReadFrame();
        int failures = 0;
        for (int y = 0; y < H && failures < 5; y++) {
            for (int x = 0; x < W && failures < 5; x++) {
                const unsigned char *p = &f[(y * W + x) * 4];
                Rgb want{0, 0, 0};
                if (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) {
                    const Rgb e = expected(x - x0, y - y0);
                    want = {int(e.r * alpha + 0.5f), int(e.g * alpha + 0.5f), int(e.b * alpha + 0.5f)};
                }
                if (std::abs(p[0] - want.r) > 2 || std::abs(p[1] - want.g) > 2 || std::abs(p[2] - want.b) > 2) {
                    ADD_FAILURE() << "at (" << x << ", " << y << ") got " << int(p[0]) << "," << int(p[1]) << ","
                                  << int(p[2]) << " want " << want.r << "," << want.g << "," << want.b;
                    failures++;
                }
            }
        }
    }

    static Animation Strip()
    {
        AnimationDescriptor d{};
        d.numFrames = 4;
        d.imageWidth = SHEET_W;
        d.imageHeight = SHEET_H;
        d.frameWidth = FRAME;
        d.frameHeight = FRAME;
        Animation a(&sheet, 1.0f, d, Pointf(10.0f, 20.0f));
        a.Start(true);
        return a;
    }

    static inline GL_Texture sheet;
    static inline int textureId = 0;
    const GL_Color white{1.0f, 1.0f, 1.0f, 1.0f};
};

TEST_F(AnimationRenderTest, FrameAtAProgressFromTheBottomRow)
{
    Animation a = Strip();
    a.SetProgress(0.5f);  // frame 2; desc y 0 is the sheet's bottom row (texel rows 8 to 15)
    a.OnRender(1.0f, white, false);
    ExpectDrawn(10, 20, FRAME, FRAME, [](int x, int y) { return Texel(16 + x, 8 + y); });
}

TEST_F(AnimationRenderTest, MirroredFrame)
{
    Animation a = Strip();
    a.SetProgress(0.25f);
    a.OnRender(1.0f, white, true);
    ExpectDrawn(10, 20, FRAME, FRAME, [](int x, int y) { return Texel(8 + 7 - x, 8 + y); });
}

TEST_F(AnimationRenderTest, UpperRowAndAlwaysMirror)
{
    Animation a = Strip();
    a.SetStartY(FRAME);
    a.SetMirror(true);
    a.OnRender(1.0f, white, false);
    ExpectDrawn(10, 20, FRAME, FRAME, [](int x, int y) { return Texel(7 - x, y); });
}

TEST_F(AnimationRenderTest, MaskDrawsPartOfTheFrame)
{
    Animation a = Strip();
    a.SetProgress(0.75f);  // frame 3
    a.MaskX(2, 4);
    a.MaskY(1, 3);  // rows 1 to 3 up from the frame's bottom: texel rows 14, 13, 12
    a.OnRender(1.0f, white, false);
    ExpectDrawn(10, 20, 4, 3, [](int x, int y) { return Texel(24 + 2 + x, 12 + y); });
}

TEST_F(AnimationRenderTest, StretchGrowsUpward)
{
    Animation a = Strip();
    a.SetProgress(0.5f);  // frame 2: twice as tall, bottom edge kept at y 28
    a.SetYStretch(0.5f);
    a.OnRender(1.0f, white, false);
    ExpectDrawn(10, 12, FRAME, 2 * FRAME, [](int x, int y) { return Texel(16 + x, 8 + y / 2); });
}

TEST_F(AnimationRenderTest, HalfAlphaHalfwayThroughTheFade)
{
    Animation a = Strip();
    a.SetFadeOut(1.0f);
    CFPS::FPSControl.SpeedFactor = 8.0f;  // half a second per update
    a.Update();
    a.Update();
    a.Update();  // passes the end: done, half of the fade left
    ASSERT_TRUE(a.tracker.Done());
    ASSERT_FLOAT_EQ(a.fadeOut, 0.5f);
    a.OnRender(1.0f, white, false);
    ExpectDrawn(10, 20, FRAME, FRAME, [](int x, int y) { return Texel(24 + x, 8 + y); }, 0.5f);
}

TEST_F(AnimationRenderTest, ParticleWithATenthOfASecondAtAlphaPointFour)
{
    ParticleEmitter e("people/firefight_cloud.png", 8, 8);
    CSurface::GL_DestroyPrimitive(e.primitive);
    e.primitive = CSurface::GL_CreatePixelImagePrimitive(&sheet, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f, white, false);
    e.particles[5] = Particle{30.0f, 17.0f, 0, 0, 0, 0, 0.1f, true};
    e.OnRender();
    // Centred on its position: the corner at (26, 13); the whole sheet squeezed
    // to 8 x 8, each pixel sampling the texel under its centre.
    ExpectDrawn(26, 13, 8, 8, [](int x, int y) { return Texel(4 * x + 2, 2 * y + 1); }, 0.4f);
}

}  // namespace

}  // namespace AnimationRender_test
