// labels: render
// CSurface drawing on Mesa through SDL's offscreen driver, read back pixel
// by pixel.  The game's projection puts y downwards; read-back rows count
// from the bottom.  Every expected colour is worked out from the drawing's
// definition; tolerance 2 in each channel.

#include "Utilities/CSurface.h"
#include "Utilities/CachedPrimitive.h"

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "gl_test_env.h"

namespace CSurfaceRender_test {

namespace {

// Draws with CSurface into a 64 by 64 display and reads single pixels back. The display is opened
// once for the suite; before each test a frame is started, projection and blending are set and the
// picture is cleared. A test makes its images with texture(), draws, and compares pixels taken by
// at() with near(), which allows for rounding. Tests that change the matrix, scissor, stencil,
// tint or render target put it back, since that state is shared.
const int W = 64, H = 64;

struct RGB {
    int r, g, b;
};

// The pixel at (x, y) counted from the top left, as the game draws.
RGB at(int x, int y)
{
    uint8_t p[4] = {};
    // The read counts rows from the bottom, so y = 0 is row 64 - 1 - 0 = 63. If the read fails,
    // the test is marked as failed but goes on.
    EXPECT_EQ(graphics_read_pixels(x, H - 1 - y, 1, 1, p), 1);
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(const RGB &got, const RGB &want)
{
    if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2
        && std::abs(got.b - want.b) <= 2) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b
                                         << "), want (" << want.r << ", " << want.g << ", "
                                         << want.b << ")";
}

const RGB BLACK = {0, 0, 0}, WHITE = {255, 255, 255}, RED = {255, 0, 0}, BLUE = {0, 0, 255};

// An RGBA image from rows of 0xRRGGBBAA pixels.
int make_texture(int w, int h, const std::vector<uint32_t> &pixels)
{
    std::vector<uint8_t> data;
    for (uint32_t p : pixels) {
        // Taken apart by shifts, so red comes first in memory whatever the machine's byte order:
        // 0xFF0000FF gives 255, 0, 0, 255.
        data.insert(data.end(), {uint8_t(p >> 24), uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
    }
    const int id = texture_create_with_data(w, h, data.data(), TEX_FORMAT_RGBA8888, w, 0, 0);
    // Without repeat, filtering at the border does not mix in the opposite edge, which the
    // filtered ramp relies on.
    texture_set_repeat(id, 0, 0);
    return id;
}

class CSurfaceRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        // Asked for before the display mode is set; the stencil test needs a stencil buffer.
        ASSERT_EQ(graphics_set_display_attr("stencil_bits", 8), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(W, H, &error), 1) << error;
    }
    static void TearDownTestSuite()
    {
        graphics_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        CSurface::StartFrame();
        Screen();
        CSurface::GL_EnableBlend();
        CSurface::GL_ClearAll();
    }
    void TearDown() override
    {
        for (int id : textures) {
            texture_destroy(id);
        }
        CSurface::FinishFrame();
    }
    // Also called after drawing into a frame buffer, whose smaller viewport and projection replace
    // these.
    static void Screen()
    {
        CSurface::GL_SetViewPort(0, 0, W, H);
        // Bottom is given as H and top as 0, which makes y grow downwards.
        CSurface::GL_OrthoProjection(0, W, H, 0, -50, 50);
        CSurface::GL_LoadIdentity();
    }
    // Remembers the id so that TearDown destroys it, even when the test stops early at a failed
    // assertion.
    int texture(int w, int h, const std::vector<uint32_t> &pixels)
    {
        textures.push_back(make_texture(w, h, pixels));
        return textures.back();
    }
    std::vector<int> textures;
};

TEST_F(CSurfaceRenderTest, PixelBlitsAreSharpAndOthersFiltered)
{
    GL_Texture tex(texture(2, 1, {0x000000FF, 0xFFFFFFFF}), 2, 1);
    CSurface::GL_BlitPixelImage(&tex, 0, 0, 20, 4, 0, GL_Color(1, 1, 1, 1), false);
    CSurface::GL_BlitImage(&tex, 0, 10, 20, 4, 0, GL_Color(1, 1, 1, 1), false);
    // Unfiltered: a hard edge between pixels 9 and 10.
    EXPECT_TRUE(near(at(9, 1), BLACK));
    EXPECT_TRUE(near(at(10, 1), WHITE));
    // Filtered: the texel coordinate of pixel x is (x + 0.5) / 10 - 0.5,
    // clamped at both ends.
    const int ramp[] = {0, 0, 0, 0, 0, 13, 38, 64, 89, 115, 140, 166, 191, 217, 242, 255};
    for (int x = 0; x < 16; x++) {
        // Pixel 7, for example, lies at 7.5 / 10 - 0.5 = 0.25 of the way from black to white, and
        // 0.25 * 255 is about 64.
        EXPECT_TRUE(near(at(x, 11), {ramp[x], ramp[x], ramp[x]})) << x;
    }
}

TEST_F(CSurfaceRenderTest, PositiveRotationTurnsClockwise)
{
    GL_Texture tex(texture(2, 1, {0xFF0000FF, 0x0000FFFF}), 2, 1);
    // Red left, blue right; turned by 90 about (20, 20) red is on top.
    CSurface::GL_BlitPixelImage(&tex, 10, 10, 20, 20, 90, GL_Color(1, 1, 1, 1), false);
    // A turn the other way would put blue here.
    EXPECT_TRUE(near(at(20, 12), RED));
    EXPECT_TRUE(near(at(20, 27), BLUE));
    EXPECT_TRUE(near(at(12, 15), RED));
    EXPECT_TRUE(near(at(27, 25), BLUE));
}

TEST_F(CSurfaceRenderTest, ColoursOnTheByteScaleBlitAtTheirAlpha)
{
    GL_Texture tex(texture(1, 1, {0xFFFFFFFF}), 1, 1);
    CSurface::GL_BlitImage(&tex, 0, 0, 8, 8, 0, GL_Color(255, 255, 255, 0.5f), false);
    EXPECT_TRUE(near(at(4, 4), {128, 128, 128}));
    // A rectangle takes the colour unscaled: 255 saturates to white.
    CSurface::GL_DrawRect(10, 0, 8, 8, GL_Color(255, 255, 255, 0.5f));
    // Colour channels are limited to 1 before blending, so alpha still halves them; limiting after
    // the product would leave full white.
    EXPECT_TRUE(near(at(14, 4), {128, 128, 128}));
}

TEST_F(CSurfaceRenderTest, OutlineCornersBlendOnce)
{
    // White at 0.5 over black gives 128; a pixel covered by two bands would reach about 191, so an
    // overlap at a corner shows.
    CSurface::GL_DrawRectOutline(10, 10, 20, 20, GL_Color(1, 1, 1, 0.5f), 2);
    const RGB half = {128, 128, 128};
    for (auto [x, y] : {std::pair{10, 10}, {29, 10}, {29, 29}, {10, 29}, {20, 10}, {29, 20}, {20, 29}, {10, 20}, {11, 11}}) {
        EXPECT_TRUE(near(at(x, y), half)) << x << ", " << y;
    }
    EXPECT_TRUE(near(at(12, 12), BLACK));
    EXPECT_TRUE(near(at(9, 9), BLACK));
    EXPECT_TRUE(near(at(30, 30), BLACK));
}

TEST_F(CSurfaceRenderTest, MergedListBlendsEachQuadInItsOwnColourInOrder)
{
    GL_Texture tex(texture(1, 1, {0xFFFFFFFF}), 1, 1);
    GL_Primitive *left = CSurface::GL_CreatePixelImagePrimitive(&tex, 0, 0, 10, 10, 0, GL_Color(1, 1, 1, 1), false);
    GL_Primitive *right = CSurface::GL_CreatePixelImagePrimitive(&tex, 20, 0, 10, 10, 0, GL_Color(1, 1, 1, 1), false);
    // Lies across both earlier images, so its pixels show whether list order survives merging.
    GL_Primitive *over = CSurface::GL_CreatePixelImagePrimitive(&tex, 5, 0, 20, 5, 0, GL_Color(1, 1, 1, 1), false);
    GL_Primitive *rect = CSurface::GL_CreateRectPrimitive(0, 20, 10, 10, GL_Color(1, 1, 1, 1));
    GL_Primitive *outline = CSurface::GL_CreateRectOutlinePrimitive(0, 20, 10, 10, GL_Color(0, 1, 0, 1), 2);
    // The quads are joined at drawing time and must still follow the current matrix.
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(2, 2);
    CSurface::GL_RenderPrimitivesWithColors({{left, GL_Color(1, 0, 0, 1)},
                                             {right, GL_Color(0, 0, 1, 0.5f)},
                                             {over, GL_Color(0, 1, 0, 0.5f)},
                                             {rect, GL_Color(0, 0, 1, 1)},
                                             {outline, GL_Color(1, 1, 1, 0.5f)}});
    CSurface::GL_PopMatrix();
    // Moved by (2, 2); half green over red, over blue at half over black,
    // and alone on black.
    EXPECT_TRUE(near(at(3, 3), RED));
    EXPECT_TRUE(near(at(8, 4), {128, 128, 0}));
    // Blue at half over black is 128; half green over that leaves 64 of the blue and adds 128 of
    // green.
    EXPECT_TRUE(near(at(23, 4), {0, 128, 64}));
    EXPECT_TRUE(near(at(23, 9), {0, 0, 128}));
    EXPECT_TRUE(near(at(16, 4), {0, 128, 0}));
    EXPECT_TRUE(near(at(16, 9), BLACK));
    EXPECT_TRUE(near(at(1, 1), BLACK));
    // The outline's half green over the blue rectangle, its inside blue.
    EXPECT_TRUE(near(at(2, 22), {0, 128, 128}));
    EXPECT_TRUE(near(at(7, 27), BLUE));
    EXPECT_TRUE(near(at(12, 27), BLACK));
    for (GL_Primitive *p : {left, right, over, rect, outline}) {
        CSurface::GL_DestroyPrimitive(p);
    }
}

TEST_F(CSurfaceRenderTest, MirroredAtlasImageKeepsToItsRectangle)
{
    // Page green | red | blue | yellow; the image is red | blue.
    const int page = texture(4, 1, {0x00FF00FF, 0xFF0000FF, 0x0000FFFF, 0xFFFF00FF});
    // The region starts at a quarter of the page and covers half of it, that is texels 1 and 2 of
    // 0 to 3.
    GL_Texture image(page, 2, 1, 0.25f, 0, 0.5f, 1);
    CSurface::GL_BlitPixelImage(&image, 0, 0, 20, 4, 0, GL_Color(1, 1, 1, 1), true);
    EXPECT_TRUE(near(at(0, 1), BLUE));
    EXPECT_TRUE(near(at(9, 1), BLUE));
    EXPECT_TRUE(near(at(10, 1), RED));
    EXPECT_TRUE(near(at(19, 1), RED));
    CSurface::GL_BlitPixelImage(&image, 0, 10, 20, 4, 0, GL_Color(1, 1, 1, 1), false);
    EXPECT_TRUE(near(at(0, 11), RED));
    EXPECT_TRUE(near(at(19, 11), BLUE));
}

TEST_F(CSurfaceRenderTest, PushedScissorClipsToItselfCountedFromTheBottom)
{
    CSurface::GL_SetScissor(10, 10, 20, 20);
    CSurface::GL_PushScissor(40, 0, 10, 5);  // outside the first one
    // The fill covers the whole display, so what stays black was clipped. If the two regions were
    // intersected, nothing at all would be drawn.
    CSurface::GL_DrawRect(0, 0, W, H, GL_Color(1, 1, 1, 1));
    // Clip rows 0..4 from the bottom are screen rows 59..63 from the top.
    EXPECT_TRUE(near(at(45, 61), WHITE));
    EXPECT_TRUE(near(at(45, 58), BLACK));
    EXPECT_TRUE(near(at(20, 40), BLACK));  // inside the outer region only
    CSurface::GL_PopScissor();
    CSurface::GL_DrawRect(0, 0, W, H, GL_Color(1, 0, 0, 1));
    EXPECT_TRUE(near(at(20, 40), RED));  // rows 10..29 from the bottom
    // Row 63 - 20 = 43 from the bottom, above the restored region.
    EXPECT_TRUE(near(at(20, 20), BLACK));
    CSurface::GL_PopScissor();
    CSurface::GL_DrawRect(0, 0, W, H, GL_Color(0, 0, 1, 1));
    EXPECT_TRUE(near(at(1, 1), BLUE));
}

TEST_F(CSurfaceRenderTest, StencilMarksOpaquePixelsThenDrawsOnlyThere)
{
    const uint32_t o = 0xFFFFFFFF, t = 0x00000000;
    // A plus sign of opaque texels; drawn at 30 by 30, each texel covers 10 by 10 pixels.
    GL_Texture mask(texture(3, 3, {t, o, t, o, o, o, t, o, t}), 3, 3);
    CSurface::GL_SetStencilMode(STENCIL_SET, 1, 1);
    CSurface::GL_BlitPixelImage(&mask, 0, 0, 30, 30, 0, GL_Color(1, 1, 1, 1), false);
    EXPECT_TRUE(near(at(15, 15), BLACK));  // no colour written
    CSurface::GL_SetStencilMode(STENCIL_USE, 1, 1);
    CSurface::GL_DrawRect(0, 0, 40, 40, GL_Color(1, 0, 0, 1));
    CSurface::GL_SetStencilMode(STENCIL_IGNORE, 0, 0);
    EXPECT_TRUE(near(at(15, 15), RED));
    EXPECT_TRUE(near(at(15, 2), RED));
    EXPECT_TRUE(near(at(5, 5), BLACK));    // a transparent corner
    EXPECT_TRUE(near(at(25, 25), BLACK));
    EXPECT_TRUE(near(at(35, 15), BLACK));  // outside the image
}

TEST_F(CSurfaceRenderTest, FrameBufferBlitKeepsItsTopLeft)
{
    ASSERT_TRUE(CSurface::IsFrameBufferSupported());
    GL_FrameBuffer *fb = CSurface::GL_CreateFrameBuffer(32, 32);
    ASSERT_NE(fb, nullptr);
    // From here drawing goes to the buffer, which needs a viewport and projection of its own size,
    // 32 by 32, instead of the display's 64 by 64.
    CSurface::GL_BindFrameBuffer(fb);
    CSurface::GL_SetViewPort(0, 0, 32, 32);
    CSurface::GL_OrthoProjection(0, 32, 32, 0, -50, 50);
    CSurface::GL_LoadIdentity();
    CSurface::GL_ClearAll();
    CSurface::GL_DrawRect(0, 0, 8, 8, GL_Color(1, 0, 0, 1));
    CSurface::GL_BindFrameBuffer(nullptr);
    Screen();
    CSurface::GL_SetColorTint(GL_Color(0, 1, 0, 1));  // not applied to the blit
    // Without blending, the buffer's pixels replace the display's.
    CSurface::GL_DisableBlend();
    CSurface::GL_BlitFrameBuffer(fb, 32, 32, false);
    CSurface::GL_EnableBlend();
    CSurface::GL_RemoveColorTint();
    // A tint of pure green would turn this red black.
    EXPECT_TRUE(near(at(2, 2), RED));
    EXPECT_TRUE(near(at(7, 7), RED));
    // Would be red if the buffer were copied upside down.
    EXPECT_TRUE(near(at(2, 28), BLACK));
    EXPECT_TRUE(near(at(28, 2), BLACK));
    // The engine's buffer goes first, since its handle is read from the object deleted next.
    framebuffer_destroy(*fb);
    delete fb;
}

TEST_F(CSurfaceRenderTest, CachedImageFollowsItsPosition)
{
    // One texel declared as 4 by 4, which is the size the image is drawn at.
    GL_Texture tex(texture(1, 1, {0xFFFFFFFF}), 4, 4);
    CachedImage image(&tex, 0, 0);
    image.OnRender(GL_Color(1, 1, 1, 1));
    EXPECT_TRUE(near(at(1, 1), WHITE));
    // Wipes the first drawing, so the pixel at (1, 1) can be lit later only if the image is drawn
    // at its old position again.
    CSurface::GL_ClearAll();
    image.SetPosition(20, 30);
    image.OnRender(GL_Color(0, 0, 1, 1));
    EXPECT_TRUE(near(at(1, 1), BLACK));
    EXPECT_TRUE(near(at(21, 31), BLUE));
    EXPECT_TRUE(near(at(23, 33), BLUE));
    EXPECT_TRUE(near(at(24, 34), BLACK));
}

}  // namespace

}  // namespace CSurfaceRender_test
