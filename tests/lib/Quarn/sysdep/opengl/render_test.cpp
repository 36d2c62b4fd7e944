// labels: render
// Drawing through the whole graphics stack on Mesa with SDL's offscreen
// driver, reading the pixels back.  Expected colours are worked out from
// the inputs; tolerance 2 in each channel.

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/shader.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include "draw_quads.h"
#include "gl_test_env.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "sysdep/opengl/opengl.h"
#include "graphics/graphics-internal.h"
#include "utility/png.h"

namespace render_test {

namespace {

// Draws small scenes through the public graphics, texture, frame buffer and shader calls and
// compares single pixels of a 64 x 64 display with colours worked out by hand. Threads, graphics
// and the display are set up once for the suite, and each test runs inside a frame of its own,
// begun with reset_render_state and a black clear. The tests share one context, so they take back
// the textures, shaders and frame buffers they put in force. Pixels are read while the frame is
// still open.
const int W = 64, H = 64;

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed read the
// test goes on with zeros.
RGBA pixel(int x, int y)
{
    uint8_t p[4] = {};
    EXPECT_EQ(graphics_read_pixels(x, y, 1, 1, p), 1);
    return {p[0], p[1], p[2], p[3]};
}

class RenderTest : public ::testing::Test {
protected:
    // Threads come up before graphics, and the display attributes are set before the mode that
    // opens the display. The stencil tests need the 8 stencil bits asked for here.
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("stencil_bits", 8), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(W, H, &error), 1) << error;
    }
    // Takes things down in the reverse order of the setup.
    static void TearDownTestSuite()
    {
        graphics_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        graphics_start_frame();
        reset_render_state(W, H);
        // Black with alpha 1, depth 1 and stencil 0. Tests that need another stencil value clear
        // again.
        graphics_clear(0, 0, 0, 1, 1, 0);
    }
    void TearDown() override { graphics_finish_frame(); }
};

TEST_F(RenderTest, ClearFillsTheTarget)
{
    graphics_clear(0.25f, 0.5f, 1, 1, 1, 0);
    // 0.25 x 255 is 63.75 and 0.5 x 255 is 127.5. Two opposite corners show that the clear covers
    // the whole target.
    EXPECT_TRUE(close_to(pixel(0, 0), {64, 128, 255, 255}));
    EXPECT_TRUE(close_to(pixel(W - 1, H - 1), {64, 128, 255, 255}));
    graphics_clear_color(1, 0, 0, 0.5f);
    // The display has no alpha channel to read: it answers 255.
    EXPECT_TRUE(close_to(pixel(10, 10), {255, 0, 0, 255}));
    EXPECT_NE(std::strstr(graphics_renderer_info(), "OpenGL version"), nullptr);
}

TEST_F(RenderTest, FixedColourTintsAPlainQuad)
{
    set_color(1, 0.5f, 0, 1);
    draw_rect(8, 8, 24, 24);
    EXPECT_TRUE(close_to(pixel(16, 16), {255, 128, 0, 255}));
    EXPECT_TRUE(close_to(pixel(4, 4), {0, 0, 0, 255}));
    // The rectangle's edges: x 8 in, x 24 out.
    EXPECT_TRUE(close_to(pixel(8, 8), {255, 128, 0, 255}));
    // The right edge is exclusive: pixel 23 is the last one covered.
    EXPECT_TRUE(close_to(pixel(24, 16), {0, 0, 0, 255}));
}

TEST_F(RenderTest, VertexColoursAndBlendModes)
{
    // In bytes the background is (51, 102, 153), the numbers used in the sums below.
    graphics_clear_color(0.2f, 0.4f, 0.6f, 1);
    draw_color_rect(0, 0, 32, 32, {255, 0, 0, 128});
    // src alpha 128/255: 255 * a + dest * (1 - a).
    const double a = 128.0 / 255;
    // With a about 0.502, red is 128 + 25.4 = 153, green 51 and blue 76; adding 0.5 rounds before
    // the cast.
    EXPECT_TRUE(close_to(pixel(10, 10), {int(255 * a + 51 * (1 - a) + 0.5),
                                     int(102 * (1 - a) + 0.5), int(153 * (1 - a) + 0.5), 255}));

    // This rectangle and the next two lie clear of the first one, so the background is still the
    // plain clear colour there. 0.1 x 255 is 25.5, hence the 26 added.
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ONE);
    set_color(0.1f, 0.1f, 0.1f, 1);
    draw_rect(40, 40, 60, 60);
    EXPECT_TRUE(close_to(pixel(50, 50), {51 + 26, 102 + 26, 153 + 26, 255}));

    graphics_set_blend(GRAPHICS_BLEND_RSUB, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ONE);
    set_color(0.2f, 0.2f, 0.2f, 1);
    // 0.2 is 51, so red comes out at exactly 0, green at 51 and blue at 102.
    draw_rect(40, 0, 60, 20);
    // dest - src
    EXPECT_TRUE(close_to(pixel(50, 10), {0, 51, 102, 255}));

    graphics_set_no_blend();
    set_color(0.5f, 0.5f, 0.5f, 0.25f);
    draw_rect(0, 40, 20, 60);
    // Alpha 0.25 would pull the colour towards the background if blending were still on; 128 shows
    // the source was written as it is.
    EXPECT_TRUE(close_to(pixel(10, 50), {128, 128, 128, 255}));
}

TEST_F(RenderTest, AlphaTestDiscardsFailingFragments)
{
    graphics_enable_alpha_test(1);
    graphics_set_alpha_test_comparison(GRAPHICS_COMPARISON_GREATER);
    graphics_set_alpha_test_reference(0.5f);
    // Alpha equals the reference, and GREATER is strict, so the fragment is discarded.
    set_color(1, 1, 1, 0.5f);
    draw_rect(0, 0, 32, 32);
    EXPECT_TRUE(close_to(pixel(10, 10), {0, 0, 0, 255}));
    set_color(1, 1, 1, 0.6f);
    draw_rect(0, 0, 32, 32);
    // 0.6 passes, and is still blended over black: 255 x 0.6 = 153.
    EXPECT_TRUE(close_to(pixel(10, 10), {153, 153, 153, 255}));
}

TEST_F(RenderTest, ClipRegionAndViewport)
{
    // Position 10, 20 and size 5 x 6 cover x 10 to 14 and y 20 to 25. The reads below sit on the
    // last pixels inside and the first ones outside.
    graphics_set_clip_region(10, 20, 5, 6);
    set_color(0, 1, 0, 1);
    draw_rect(0, 0, W, H);
    EXPECT_TRUE(close_to(pixel(10, 20), {0, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(14, 25), {0, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(15, 25), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(14, 26), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(9, 20), {0, 0, 0, 255}));
    // A region of size zero switches clipping off, otherwise the next rectangle would not reach
    // (40, 40).
    graphics_set_clip_region(0, 0, 0, 0);

    // The whole projection squeezed into the upper right quarter.
    graphics_set_viewport(32, 32, 32, 32);
    set_color(0, 0, 1, 1);
    draw_rect(0, 0, W, H);
    EXPECT_TRUE(close_to(pixel(40, 40), {0, 0, 255, 255}));
    // Left of the viewport, which starts at x 32, and outside the earlier clip region, so it still
    // has the clear colour.
    EXPECT_TRUE(close_to(pixel(20, 40), {0, 0, 0, 255}));
}

TEST_F(RenderTest, StencilOperationsAndComparison)
{
    // Stencil 1 instead of the 0 from SetUp, so that the untouched right half holds a known value
    // below the reference 2.
    graphics_clear(0, 0, 0, 1, 1, 1);
    graphics_enable_stencil_test(1);
    // Write 3 where the first quad lands, drawing nothing visible.
    graphics_enable_color_write(0, 0, 0, 0);
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_TRUE, 3, 0xFF);
    // The comparison passes everywhere, so REPLACE in the third place, for a passing fragment,
    // writes the reference 3.
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                    GRAPHICS_STENCIL_REPLACE);
    draw_rect(0, 0, 32, 64);
    graphics_enable_color_write(1, 1, 1, 1);
    // LESS passes where the stored value is below the reference 2: the right half (1).
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_LESS, 2, 0xFF);
    // KEEP in all three places leaves the buffer at 3 on the left and 1 on the right for the draws
    // that follow. The stored value is the left side of the comparison, the reverse of
    // glStencilFunc, where GL_LESS means the reference is below it.
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                    GRAPHICS_STENCIL_KEEP);
    set_color(1, 0, 0, 1);
    draw_rect(0, 0, W, H);
    EXPECT_TRUE(close_to(pixel(10, 10), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(50, 10), {255, 0, 0, 255}));
    // GREATER passes where the stored value is above it: the left half (3).
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_GREATER, 2, 0xFF);
    set_color(0, 1, 0, 1);
    draw_rect(0, 0, W, H);
    EXPECT_TRUE(close_to(pixel(10, 10), {0, 255, 0, 255}));
    // The LESS pass painted this red, and it stays so because 1 is not greater than 2.
    EXPECT_TRUE(close_to(pixel(50, 10), {255, 0, 0, 255}));
    // INCR on the left makes it 4; EQUAL 4 then passes only there.
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_TRUE, 0, 0xFF);
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                    GRAPHICS_STENCIL_INCR);
    graphics_enable_color_write(0, 0, 0, 0);
    // Only x 0 to 15 go from 3 to 4. The strip from 16 to 31 stays at 3 and serves as the
    // counter-check.
    draw_rect(0, 0, 16, 64);
    graphics_enable_color_write(1, 1, 1, 1);
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                    GRAPHICS_STENCIL_KEEP);
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_EQUAL, 4, 0xFF);
    set_color(0, 0, 1, 1);
    draw_rect(0, 0, W, H);
    EXPECT_TRUE(close_to(pixel(8, 10), {0, 0, 255, 255}));
    // Stored value 3 fails EQUAL 4, so the green of the GREATER pass is still there.
    EXPECT_TRUE(close_to(pixel(20, 10), {0, 255, 0, 255}));
    graphics_enable_stencil_test(0);
}

TEST_F(RenderTest, ColourMaskKeepsMaskedChannels)
{
    graphics_clear_color(0.5f, 0.5f, 0.5f, 1);
    // Green is masked, so it keeps the 128 of the clear, while red rises to 255 and blue falls to
    // 0.
    graphics_enable_color_write(1, 0, 1, 1);
    set_color(1, 1, 0, 1);
    draw_rect(0, 0, W, H);
    graphics_enable_color_write(1, 1, 1, 1);
    EXPECT_TRUE(close_to(pixel(30, 30), {255, 128, 0, 255}));
}

TEST_F(RenderTest, MatricesCombineModelViewProjection)
{
    // Model: scale by 2; view: move right by 10 pixels.
    Matrix4f model = mat4_identity, view = mat4_identity;
    // The model matrix acts first: x 8 becomes 16, then 26 with the view. In the other order it
    // would be (8 + 10) x 2 = 36, and the checks at 9 and 26 would fail.
    model._11 = model._22 = 2;
    view._41 = 10;
    graphics_set_model_matrix(&model);
    graphics_set_view_matrix(&view);
    set_color(1, 1, 0, 1);
    draw_rect(0, 0, 8, 8);  // lands on [10, 26) x [0, 16)
    EXPECT_TRUE(close_to(pixel(11, 1), {255, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(25, 15), {255, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(9, 1), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(26, 1), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(11, 16), {0, 0, 0, 255}));
    Matrix4f read;
    // Reading the matrix back must give the one that was set, not the product with the view.
    graphics_get_model_matrix(&read);
    EXPECT_EQ(read._11, 2);
}

// Matrices changed and changed back between draws: each draw lands where
// the matrices in force at its own time put it, whichever of them moved.
TEST_F(RenderTest, EachDrawUsesTheMatricesInForceWhenItIsMade)
{
    Matrix4f right10 = mat4_identity, right20 = mat4_identity;
    right10._41 = 10;
    right20._41 = 20;
    set_color(1, 0, 0, 1);
    graphics_set_view_matrix(&right10);
    draw_rect(0, 0, 4, 4);  // [10, 14) x [0, 4)
    // Away and back before the next draw.
    graphics_set_view_matrix(&mat4_identity);
    // The view is now the one the last draw used, after a detour over the identity. A draw that
    // took up the detour would land at x 0 instead of 10.
    graphics_set_view_matrix(&right10);
    set_color(0, 1, 0, 1);
    draw_rect(0, 8, 4, 12);  // [10, 14) x [8, 12)
    graphics_set_view_matrix(&mat4_identity);
    set_color(0, 0, 1, 1);
    draw_rect(0, 16, 4, 20);  // [0, 4) x [16, 20)
    // The same whole transform made by the model matrix, then by the view.
    graphics_set_model_matrix(&right20);
    set_color(1, 1, 0, 1);
    draw_rect(0, 24, 4, 28);  // [20, 24) x [24, 28)
    graphics_set_model_matrix(&mat4_identity);
    // Model and view have both changed, yet their product equals that of the previous draw; the
    // result must again start at x 20.
    graphics_set_view_matrix(&right20);
    set_color(0, 1, 1, 1);
    draw_rect(0, 32, 4, 36);  // [20, 24) x [32, 36)
    graphics_set_view_matrix(&mat4_identity);

    // The points come in pairs: one where the draw has to land and one where it would have landed
    // under the wrong matrix, which must still be black.
    const struct {
        int x, y;
        RGBA colour;
    } expected[] = {
        {11, 1, {255, 0, 0, 255}},    {1, 1, {0, 0, 0, 255}},    {11, 9, {0, 255, 0, 255}},
        {1, 9, {0, 0, 0, 255}},       {1, 17, {0, 0, 255, 255}}, {11, 17, {0, 0, 0, 255}},
        {21, 25, {255, 255, 0, 255}}, {1, 25, {0, 0, 0, 255}},   {21, 33, {0, 255, 255, 255}},
        {1, 33, {0, 0, 0, 255}},
    };
    // All pixels are read after the last draw, so no read comes between the matrix changes and the
    // draws.
    for (const auto &e : expected) {
        EXPECT_TRUE(close_to(pixel(e.x, e.y), e.colour)) << e.x << ", " << e.y;
    }
}

TEST_F(RenderTest, StripsIndexedAndStoredPrimitives)
{
    // A triangle strip over [0, 16) x [0, 16).
    const V2 strip[4] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    set_color(1, 0, 0, 1);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP, strip, pos2, sizeof(V2), 4);
    // Both pixels have their centres on the edge the two triangles share, x + y = 16 (2.5 + 13.5),
    // so a gap between the triangles would show here.
    EXPECT_TRUE(close_to(pixel(2, 13), {255, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(13, 2), {255, 0, 0, 255}));

    // A quad strip of two quads: [20, 28) and [28, 36) wide, 8 high.
    const V2 quad_strip[6] = {{20, 0}, {20, 8}, {28, 0}, {28, 8}, {36, 0}, {36, 8}};
    set_color(0, 1, 0, 1);
    // The corners come in top and bottom pairs. The first two pairs make a quad and the next pair
    // adds another, so six vertices give two.
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUAD_STRIP, quad_strip, pos2, sizeof(V2), 6);
    EXPECT_TRUE(close_to(pixel(22, 4), {0, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(34, 4), {0, 255, 0, 255}));

    // Indexed quads: two quads sharing four corners of a 3 x 2 grid.
    const V2 grid[6] = {{40, 0}, {48, 0}, {56, 0}, {40, 8}, {48, 8}, {56, 8}};
    // Corners 1 and 4, the middle column, belong to both quads.
    const uint8_t indices[8] = {0, 1, 4, 3, 1, 2, 5, 4};
    const int id = graphics_create_indexed_primitive(GRAPHICS_PRIMITIVE_QUADS, grid, pos2,
                                                     sizeof(V2), 6, indices, 1, 8);
    ASSERT_NE(id, 0);
    set_color(0, 0, 1, 1);
    // Starts at index 4, and the count -1 means up to the end, which leaves 1, 2, 5, 4.
    graphics_draw_primitive_partial(id, 4, -1);  // the second quad only
    EXPECT_TRUE(close_to(pixel(44, 4), {0, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(52, 4), {0, 0, 255, 255}));
    graphics_draw_primitive(id);
    // Drawing the whole primitive now fills the first quad as well, which shows that the partial
    // draw did not alter it.
    EXPECT_TRUE(close_to(pixel(44, 4), {0, 0, 255, 255}));
    graphics_destroy_primitive(id);
}

TEST_F(RenderTest, LargeQuadListUsesThirtyTwoBitIndices)
{
    // 16385 quads: 65540 vertices, beyond 16-bit indices.  The last quad is
    // the only visible one.
    std::vector<V2> v(16385 * 4);
    // Stops one short of the last quad; the others collapse to a point off the screen.
    for (size_t q = 0; q + 1 < 16385; q++) {
        for (int k = 0; k < 4; k++) {
            v[q * 4 + k] = {-10, -10};
        }
    }
    // 16384 x 4 = 65536 is the first vertex number that does not fit in 16 bits. Cut to 16 bits it
    // would become 0, one of the points off the screen, and nothing would be seen.
    const size_t last = 16384 * 4;
    v[last] = {30, 30};
    v[last + 1] = {40, 30};
    v[last + 2] = {40, 40};
    v[last + 3] = {30, 40};
    set_color(1, 0, 1, 1);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v.data(), pos2, sizeof(V2), int(v.size()));
    EXPECT_TRUE(close_to(pixel(35, 35), {255, 0, 255, 255}));
}

TEST_F(RenderTest, TexturedQuadSamplesTheTexture)
{
    // 2 x 2 texture: red, green / blue, white (first row at v = 0).
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const int tex = texture_create_with_data(2, 2, texels, TEX_FORMAT_RGBA8888, 2, 0, 0);
    ASSERT_NE(tex, 0);
    // Without smoothing, every pixel of a 16 x 16 cell shows its texel unmixed, so the expected
    // colours are exact.
    texture_set_antialias(tex, 0);
    texture_apply(0, tex);
    draw_tex_rect(0, 0, 32, 32, 0, 1);
    EXPECT_TRUE(close_to(pixel(8, 8), {255, 0, 0, 255}));
    EXPECT_TRUE(close_to(pixel(24, 8), {0, 255, 0, 255}));
    EXPECT_TRUE(close_to(pixel(8, 24), {0, 0, 255, 255}));
    EXPECT_TRUE(close_to(pixel(24, 24), {255, 255, 255, 255}));

    // The fixed colour multiplies the sample; the offset shifts it.
    set_color(0.5f, 0.5f, 0.5f, 1);
    const Vector2f offset = {0.5f, 0};
    // Half the texture width is one texel, so the cell that showed red now shows green, halved by
    // the fixed colour to 128.
    graphics_set_texture_offset(&offset);
    draw_tex_rect(0, 0, 32, 32, 0, 1);
    EXPECT_TRUE(close_to(pixel(8, 8), {0, 128, 0, 255}));
    // Taken out of use before it is destroyed, so that no later draw refers to it.
    texture_apply(0, 0);
    texture_destroy(tex);
}

TEST_F(RenderTest, TextureFormatsUploadAndReadBack)
{
    // The 16-bit formats are given low byte first: {0xE0, 0x83} is 0x83E0, with bit 15 and bits 5
    // to 9 set, so opaque green. Four-bit channels widen by 17: alpha 8 in 0x800F reads as 136. L8
    // fills the three colours and makes alpha 255; A8 makes the colour white.
    struct Case {
        TextureFormat format;
        std::vector<uint8_t> data;  // one pixel
        RGBA expected;              // as a lock reads it
    } cases[] = {
        {TEX_FORMAT_RGBA8888, {10, 20, 30, 40}, {10, 20, 30, 40}},
        {TEX_FORMAT_BGRA8888, {10, 20, 30, 40}, {30, 20, 10, 40}},
        // RGB565, red in bits 0-4: 0x001F is pure red.
        {TEX_FORMAT_RGB565, {0x1F, 0x00}, {255, 0, 0, 255}},
        {TEX_FORMAT_BGR565, {0x1F, 0x00}, {0, 0, 255, 255}},
        // RGBA5551: alpha in bit 15, green in bits 5-9.
        {TEX_FORMAT_RGBA5551, {0xE0, 0x83}, {0, 255, 0, 255}},
        {TEX_FORMAT_BGRA5551, {0x1F, 0x00}, {0, 0, 255, 0}},
        // RGBA4444: red in bits 0-3 ... alpha in bits 12-15.
        {TEX_FORMAT_RGBA4444, {0x0F, 0x80}, {255, 0, 0, 136}},
        {TEX_FORMAT_BGRA4444, {0x0F, 0xF0}, {0, 0, 255, 255}},
        {TEX_FORMAT_L8, {100}, {100, 100, 100, 255}},
        {TEX_FORMAT_A8, {100}, {255, 255, 255, 100}},
    };
    for (const Case &c : cases) {
        const int tex = texture_create_with_data(1, 1, c.data.data(), c.format, 1, 0, 0);
        ASSERT_NE(tex, 0) << int(c.format);
        // Whatever format was uploaded, the lock answers four bytes in the order red, green, blue,
        // alpha.
        const uint8_t *p = static_cast<const uint8_t *>(texture_lock_readonly(tex));
        ASSERT_NE(p, nullptr) << int(c.format);
        EXPECT_TRUE(close_to({p[0], p[1], p[2], p[3]}, c.expected)) << int(c.format);
        texture_unlock(tex);
        texture_destroy(tex);
    }
    // A palette texture: index 1 of a palette whose entry 1 is (1, 2, 3, 4).
    std::vector<uint8_t> palette(1024 + 1, 0);
    // The palette comes first, 256 entries of 4 bytes, so entry 1 starts at byte 4 and the single
    // pixel index sits at byte 1024.
    palette[4] = 1, palette[5] = 2, palette[6] = 3, palette[7] = 4;
    palette[1024] = 1;
    const int pal = texture_create_with_data(1, 1, palette.data(), TEX_FORMAT_PALETTE8_RGBA8888,
                                             1, 0, 0);
    ASSERT_NE(pal, 0);
    const uint8_t *p = static_cast<const uint8_t *>(texture_lock_readonly(pal));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(close_to({p[0], p[1], p[2], p[3]}, {1, 2, 3, 4}));
    texture_unlock(pal);
    texture_destroy(pal);
}

// The internal format GL keeps level 0 of an engine texture in.
GLenum stored_format(int tex)
{
    const OpenGLSysTexture *t = reinterpret_cast<const OpenGLSysTexture *>(texture_lock_raw(tex));
    EXPECT_NE(t, nullptr);
    texture_unlock(tex);
    if (!t) {
        return 0;
    }
    GLfloat format = 0;
    opengl_bind_texture(GL_TEXTURE_2D, t->id);
    // This query answers in floats. GL's format numbers are small enough for a float to hold
    // exactly, so the cast back loses nothing.
    quarn::glGetTexLevelParameterfv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    opengl_bind_texture(GL_TEXTURE_2D, 0);
    return GLenum(format);
}

TEST_F(RenderTest, WhiteImagesAreStoredAsAlphaAndDrawTheSame)
{
    // 2 x 2 white texels of alpha 255, 128 / 0, 64, given as pixels and as a PNG file
    // (which the texture takes over and is packed in place).
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 128,
                               255, 255, 255, 0,   255, 255, 255, 64};
    uint32_t png_size = 0;
    void *png = png_create(white, 2, 2, 1, 9, 0, 0, &png_size);
    ASSERT_NE(png, nullptr);
    const int given = texture_create_with_data(2, 2, white, TEX_FORMAT_RGBA8888, 2, 0, 0);
    const int parsed = texture_parse(png, int32_t(png_size), 0, 0, 1);
    // Both ways of making the texture have to end in the same storage and the same picture.
    for (const int tex : {given, parsed}) {
        ASSERT_NE(tex, 0);
        // Where all colour channels are 255 just the alpha differs, so one channel is enough to
        // store.
        EXPECT_EQ(stored_format(tex), GLenum(GL_R8));
        // Locks still answer the RGBA pixels given.
        const uint8_t *p = static_cast<const uint8_t *>(texture_lock_readonly(tex));
        ASSERT_NE(p, nullptr);
        // The expansion has to bring back the white even where alpha is 0, not just the visible
        // texels.
        EXPECT_EQ(std::vector<uint8_t>(p, p + 16), std::vector<uint8_t>(white, white + 16));
        texture_unlock(tex);

        // Tinted orange over black, blended by source alpha, 1:1 per 32-pixel cell:
        // colour = tint x alpha / 255.
        graphics_clear(0, 0, 0, 1, 1, 0);
        set_color(1, 0.5f, 0, 1);
        texture_set_antialias(tex, 0);
        texture_apply(0, tex);
        draw_tex_rect(0, 0, 64, 64, 0, 1);
        texture_apply(0, 0);
        // Alpha 255, 128, 0 and 64 in turn. For 128, red is 255 x 128 / 255 = 128 and green half
        // of that; for 64 they are 64 and 32.
        EXPECT_TRUE(close_to(pixel(16, 16), {255, 128, 0, 255}));
        EXPECT_TRUE(close_to(pixel(48, 16), {128, 64, 0, 255}));
        EXPECT_TRUE(close_to(pixel(16, 48), {0, 0, 0, 255}));
        EXPECT_TRUE(close_to(pixel(48, 48), {64, 32, 0, 255}));
        texture_destroy(tex);
    }

    // One texel short of white keeps all four channels.
    uint8_t almost[16];
    std::memcpy(almost, white, sizeof almost);
    // Byte 6 is the blue of the second texel. One value of 254 must already rule out the
    // single-channel storage.
    almost[6] = 254;
    const int coloured = texture_create_with_data(2, 2, almost, TEX_FORMAT_RGBA8888, 2, 0, 0);
    ASSERT_NE(coloured, 0);
    EXPECT_EQ(stored_format(coloured), GLenum(GL_RGBA8));
    texture_destroy(coloured);

    // Mipmaps asked for on a size that has none made in software: alpha alone.
    const std::vector<uint8_t> odd(3 * 2 * 4, 255);
    // 3 x 2 is not a power of two in width, the size for which no software mipmaps are made.
    const int atlas = texture_create_with_data(3, 2, odd.data(), TEX_FORMAT_RGBA8888, 3, 0, 1);
    ASSERT_NE(atlas, 0);
    EXPECT_EQ(stored_format(atlas), GLenum(GL_R8));
    texture_destroy(atlas);

    // Mipmaps made in software stay RGBA; made by GL, alpha alone.  Either way,
    // drawn at half size with smoothing, level 1 gives the mean alpha of each
    // 2 x 2 block, (0 + 255 + 255 + 255) / 4 and (128 + 64 + 128 + 64) / 4.
    std::vector<uint8_t> blocks(4 * 4 * 4, 255);
    // Row by row for the 4 x 4 texels. The upper left block has the alphas 0, 255, 255, 255 and
    // the upper right 128, 64, 128, 64; the lower half is all 0.
    const uint8_t alphas[16] = {0, 255, 128, 64, 255, 255, 128, 64, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; i++) {
        blocks[i * 4 + 3] = alphas[i];
    }
    const int mipmapped = texture_create_with_data(4, 4, blocks.data(), TEX_FORMAT_RGBA8888, 4, 0, 1);
    ASSERT_NE(mipmapped, 0);
    // Which storage is right depends on whether the context can generate mipmaps, so the expected
    // value is chosen at run time.
    EXPECT_EQ(stored_format(mipmapped),
              GLenum(opengl_has_features(OPENGL_FEATURE_GENERATEMIPMAP) ? GL_R8 : GL_RGBA8));
    graphics_clear(0, 0, 0, 1, 1, 0);
    set_color(1, 1, 1, 1);
    texture_set_antialias(mipmapped, 1);
    texture_apply(0, mipmapped);
    // Four texels across two pixels: each pixel takes the place of one 2 x 2 block.
    draw_tex_rect(0, 0, 2, 2, 0, 1);
    texture_apply(0, 0);
    // White over black by alpha gives a grey equal to that alpha: 765 / 4 = 191 and 384 / 4 = 96.
    EXPECT_TRUE(close_to(pixel(0, 0), {191, 191, 191, 255}));
    EXPECT_TRUE(close_to(pixel(1, 0), {96, 96, 96, 255}));
    EXPECT_TRUE(close_to(pixel(0, 1), {0, 0, 0, 255}));
    texture_destroy(mipmapped);
}

TEST_F(RenderTest, FormatsTheContextRefusesAnswerZero)
{
    // More bytes than either image needs (16 x 16 x 4 is 1024), so the refusal comes from the
    // format and not from too little data.
    std::vector<uint8_t> data(4096, 0);
    EXPECT_EQ(texture_create_with_data(32, 32, data.data(), TEX_FORMAT_PVRTC4_RGBA, 32, 0, 0), 0);
    EXPECT_EQ(texture_create_with_data(16, 16, data.data(), TEX_FORMAT_PSP_RGBA8888, 16, 0, 0), 0);
}

TEST_F(RenderTest, LockWriteAndUnlockUpdatesTheTexture)
{
    // MEM_ALLOC_CLEAR is what promises the zeros checked below.
    const int tex = texture_create(4, 2, MEM_ALLOC_CLEAR, 0);
    ASSERT_NE(tex, 0);
    const uint8_t *zeros = static_cast<const uint8_t *>(texture_lock_readonly(tex));
    ASSERT_NE(zeros, nullptr);
    // 4 x 2 pixels of 4 bytes are 32 bytes.
    for (int i = 0; i < 32; i++) {
        ASSERT_EQ(zeros[i], 0) << i;
    }
    EXPECT_EQ(texture_lock(tex), nullptr);  // already locked
    // The refused second lock did not disturb the first, which is released here; only then can the
    // write lock succeed.
    texture_unlock(tex);
    uint8_t *pixels = static_cast<uint8_t *>(texture_lock(tex));
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 8; i++) {
        // A different red in each pixel, so that a partial lock at the wrong place would be
        // noticed.
        pixels[i * 4 + 0] = uint8_t(i * 30);
        pixels[i * 4 + 1] = 7;
        pixels[i * 4 + 2] = 9;
        pixels[i * 4 + 3] = 255;
    }
    texture_unlock(tex);
    // Pixel (3, 1) is the eighth.
    const uint8_t *part = static_cast<const uint8_t *>(texture_lock_readonly_partial(tex, 3, 1, 1, 1));
    ASSERT_NE(part, nullptr);
    // Index 1 x 4 + 3 = 7, and 7 x 30 = 210.
    EXPECT_EQ(part[0], 210);
    EXPECT_EQ(part[1], 7);
    texture_unlock(tex);
    // Five pixels do not fit in a width of 4. The lock answers null and takes no hold, so no
    // unlock follows.
    EXPECT_EQ(texture_lock_readonly_partial(tex, 0, 0, 5, 1), nullptr);
    texture_destroy(tex);
}

TEST_F(RenderTest, SoftwareMipmapsAverageTheLevels)
{
    // 2 x 2 of 0, 100, 200, 255 red: level 1 is (0 + 100 + 200 + 255 + 2) / 4 = 139.
    const uint8_t texels[16] = {0, 0, 0, 255, 100, 0, 0, 255, 200, 0, 0, 255, 255, 0, 0, 255};
    const int tex = texture_create_with_data(2, 2, texels, TEX_FORMAT_RGBA8888, 2, 0, 1);
    ASSERT_NE(tex, 0);
    // 2 x 2 is a power of two both ways, so level 1 exists with or without GL's help.
    EXPECT_EQ(texture_has_mipmaps(tex), 1);
    texture_apply(0, tex);
    // A 1 x 1 quad samples the smallest level.
    draw_tex_rect(0, 0, 1, 1, 0, 1);
    // 557 / 4 is 139.25, cut to 139. None of the four texels has this value, so it must come from
    // the smaller level.
    EXPECT_TRUE(close_to(pixel(0, 0), {139, 0, 0, 255}));
    texture_apply(0, 0);
    texture_destroy(tex);

    // Not a power of two: no mipmaps without GL generation.
    std::vector<uint8_t> odd(3 * 3 * 4, 255);
    const int odd_tex = texture_create_with_data(3, 3, odd.data(), TEX_FORMAT_RGBA8888, 3, 0, 1);
    ASSERT_NE(odd_tex, 0);
    EXPECT_EQ(texture_has_mipmaps(odd_tex), 0);
    texture_destroy(odd_tex);
}

TEST_F(RenderTest, GrabFillsOutsideTheScreenWithZeros)
{
    graphics_clear_color(0, 1, 0, 1);
    // Starts two pixels left of the screen: columns -2 and -1 are filled in, and the third pixel
    // is screen column 0.
    const int tex = texture_create_from_display(-2, 0, 4, 1, 1, 0, 0);
    ASSERT_NE(tex, 0);
    EXPECT_EQ(texture_width(tex), 4);
    const uint8_t *p = static_cast<const uint8_t *>(texture_lock_readonly(tex));
    ASSERT_NE(p, nullptr);
    // Alpha is 0 as well, unlike the 255 read from the display.
    EXPECT_TRUE(close_to({p[0], p[1], p[2], p[3]}, {0, 0, 0, 0}));
    EXPECT_TRUE(close_to({p[4], p[5], p[6], p[7]}, {0, 0, 0, 0}));
    EXPECT_TRUE(close_to({p[8], p[9], p[10], p[11]}, {0, 255, 0, 255}));
    texture_unlock(tex);
    texture_destroy(tex);

    // Entirely on the screen, so no pixel needs filling in.
    const int inside = texture_create_from_display(1, 1, 2, 2, 1, 0, 0);
    ASSERT_NE(inside, 0);
    p = static_cast<const uint8_t *>(texture_lock_readonly(inside));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(close_to({p[0], p[1], p[2], p[3]}, {0, 255, 0, 255}));
    texture_unlock(inside);
    texture_destroy(inside);
}

TEST_F(RenderTest, FramebufferWithStencil)
{
    ASSERT_NE(framebuffer_supported(), 0);
    // Colour type 0 is refused with 0 instead of falling back to a default.
    EXPECT_EQ(framebuffer_create(1280, 720, FramebufferColorType(0), 0, 8), 0);
    const int fb = framebuffer_create(1280, 720, FBCOLOR_RGB8, 0, 8);
    ASSERT_NE(fb, 0);
    const int tex = framebuffer_get_texture(fb);
    EXPECT_EQ(texture_width(tex), 1280);
    EXPECT_EQ(texture_height(tex), 720);
    texture_destroy(tex);  // read-only: stays
    EXPECT_EQ(texture_width(tex), 1280);

    framebuffer_bind(fb);
    // The viewport and projection still fit the 64 x 64 display, so both have to follow the larger
    // target before drawing.
    graphics_set_viewport(0, 0, 1280, 720);
    graphics_set_parallel_projection(0, 1280, 0, 720, -1, 1);
    // Cleared with alpha 0 on purpose: the 255 read back below then comes from the missing alpha
    // channel, not from the clear.
    graphics_clear(0, 0, 0, 0, 1, 0);
    graphics_enable_stencil_test(1);
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_TRUE, 1, 0xFF);
    graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                    GRAPHICS_STENCIL_REPLACE);
    set_color(1, 0, 0, 1);
    // Marks the left half with stencil 1; the red itself is painted over next.
    draw_rect(0, 0, 640, 720);
    graphics_set_stencil_comparison(GRAPHICS_COMPARISON_EQUAL, 1, 0xFF);
    set_color(0, 0, 1, 1);
    // Covers the whole target, but the stencil lets it through only where 1 was written, that is
    // for x below 640.
    draw_rect(0, 0, 1280, 720);
    graphics_enable_stencil_test(0);
    // An RGB colour buffer reads back with alpha 255.
    EXPECT_TRUE(close_to(pixel(100, 100), {0, 0, 255, 255}));
    // The right half has stencil 0 and keeps the black of the clear.
    EXPECT_TRUE(close_to(pixel(1000, 700), {0, 0, 0, 255}));

    // 0 means the display again, and its viewport and projection have to be put back along with
    // it.
    framebuffer_bind(0);
    graphics_set_viewport(0, 0, W, H);
    graphics_set_parallel_projection(0, W, 0, H, -1, 1);
    graphics_clear_color(0, 0, 0, 1);
    // The frame buffer's texture drawn to the display: left half blue.
    texture_apply(0, tex);
    set_color(1, 1, 1, 1);
    draw_tex_rect(0, 0, W, H, 0, 1);
    texture_apply(0, 0);
    // The 1280 pixels shrink to 64, so the border at 640 falls on x 32: 10 is blue and 50 is
    // black.
    EXPECT_TRUE(close_to(pixel(10, 10), {0, 0, 255, 255}));
    EXPECT_TRUE(close_to(pixel(50, 10), {0, 0, 0, 255}));

    framebuffer_destroy(fb);
    // The texture belongs to the frame buffer. It outlived texture_destroy above but goes with its
    // owner, after which its width reads as 0.
    EXPECT_EQ(texture_width(tex), 0);
}

// Hands the answer back through the pointer, so the caller must not read it before the thread has
// ended.
int ensure_context_thread(void *result)
{
    *static_cast<int *>(result) = opengl_ensure_compile_context();
    return 0;
}

TEST_F(RenderTest, CompileContextIsRefusedOffscreen)
{
    EXPECT_EQ(opengl_can_ensure_compile_context(), 1);
    EXPECT_EQ(opengl_ensure_compile_context(), 1);  // the rendering thread
    // The offscreen driver's EGL will not make the window's surface current
    // on a second thread.
    int result = -1;
    // The result starts at -1, which neither branch below expects, so a thread that did not run
    // would be noticed.
    const int thread = thread_create(ensure_context_thread, &result);
    ASSERT_NE(thread, 0);
    // Needed before result is read, and before it goes out of scope while the thread could still
    // write to it.
    thread_wait(thread);
#ifdef _WIN32
    // WGL gives a second thread a context of its own on the window.
    EXPECT_EQ(result, 1);
#else
    EXPECT_EQ(result, 0);
#endif
    // The attempt on the other thread must not have cost the rendering thread its own context.
    EXPECT_NE(quarn::glGetString(GL_VERSION), nullptr);
}

TEST_F(RenderTest, ShaderObjectsCompileLinkAndDraw)
{
    // With scale = 2 / 64, a position in pixels from 0 to 64 becomes clip coordinates from -1 to
    // 1.
    const char *vertex =
        "in highp vec2 pos;\n"
        "in lowp vec4 tint;\n"
        "out lowp vec4 tint_varying;\n"
        "uniform highp vec2 scale;\n"
        "void main() {\n"
        "    tint_varying = tint;\n"
        "    gl_Position = vec4(pos * scale - 1.0, 0.0, 1.0);\n"
        "}\n";
    // color_out is used without a declaration, so the library has to supply one before compiling.
    const char *fragment =
        "in lowp vec4 tint_varying;\n"
        "uniform lowp float gain;\n"
        "void main() {\n"
        "    color_out = vec4(tint_varying.rgb * gain, 1.0);\n"
        "}";
    // Names are tied to slots before the shaders are made. The vertex format below refers to these
    // same slots: 3 for tint, and 0 for the position through the standard binding.
    shader_clear_attributes();
    ASSERT_EQ(shader_set_attribute(0, "pos"), 1);
    ASSERT_EQ(shader_set_attribute(3, "tint"), 1);
    EXPECT_EQ(shader_set_attribute(1, "pos"), 0);  // bound at 0 already
    shader_bind_standard_attribute(SHADER_ATTRIBUTE_POSITION, 0);
    const int vs = shader_create_from_source(SHADER_TYPE_VERTEX, vertex, -1);
    const int fs = shader_create_from_source(SHADER_TYPE_FRAGMENT, fragment, -1);
    ASSERT_NE(vs, 0);
    ASSERT_NE(fs, 0);
    // A source that does not compile answers 0 and leaves the other shaders usable.
    EXPECT_EQ(shader_create_from_source(SHADER_TYPE_VERTEX, "not glsl", -1), 0);
    const int pipeline = shader_pipeline_create(vs, fs);
    ASSERT_NE(pipeline, 0);
    // The order of the arguments matters: with the two types swapped no pipeline is made.
    EXPECT_EQ(shader_pipeline_create(fs, vs), 0);

    const int scale = shader_get_uniform_id(vs, "scale");
    const int gain = shader_get_uniform_id(fs, "gain");
    ASSERT_NE(scale, 0);
    ASSERT_NE(gain, 0);
    const Vector2f scale_value = {2.0f / W, 2.0f / H};
    // The values are set before the pipeline is applied and have to be in force at the first draw.
    shader_set_uniform_vec2(vs, scale, &scale_value);
    shader_set_uniform_float(fs, gain, 0.5f);
    shader_set_uniform_int(fs, gain, 7);  // a different type: ignored

    // Custom shaders take effect only after this switch, so the pipeline is applied after it.
    ASSERT_EQ(graphics_use_shader_objects(1), 1);
    shader_pipeline_apply(pipeline);
    // Two floats take 8 bytes, so the colour starts at offset 8, the number given in the vertex
    // format below.
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
    };
    const Vertex v[4] = {{0, 0, 255, 0, 255, 255}, {32, 0, 255, 0, 255, 255},
                         {32, 32, 255, 0, 255, 255}, {0, 32, 255, 0, 255, 255}};
    const uint32_t format[] = {
        graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
        graphics_vertex_format_generic(3, 4, GRAPHICS_VERTEXDATA_NUB, 8), 0};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, format, sizeof(Vertex), 4);
    // Tint (255, 0, 255) times gain 0.5 is 128. Had the integer 7 been accepted, the colour would
    // have saturated.
    EXPECT_TRUE(close_to(pixel(16, 16), {128, 0, 128, 255}));
    EXPECT_TRUE(close_to(pixel(48, 48), {0, 0, 0, 255}));

    // A changed value reaches the program in use at once.
    shader_set_uniform_float(fs, gain, 1.0f);
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, format, sizeof(Vertex), 4);
    EXPECT_TRUE(close_to(pixel(16, 16), {255, 0, 255, 255}));

    // The pipeline is taken out of use and the generated shaders switched back on before anything
    // is destroyed.
    shader_pipeline_apply(0);
    ASSERT_EQ(graphics_use_shader_objects(0), 1);
    shader_pipeline_destroy(pipeline);
    shader_destroy(vs);
    shader_destroy(fs);

    // The generated shaders draw again.
    set_color(0, 1, 0, 1);
    draw_rect(0, 0, 8, 8);
    EXPECT_TRUE(close_to(pixel(4, 4), {0, 255, 0, 255}));
}

TEST_F(RenderTest, ShaderGeneratorUniformsAndAttributes)
{
    // Refused, while the same word with a capital letter is accepted two lines down.
    EXPECT_EQ(graphics_add_shader_uniform("color"), 0);
    // An attribute has at most four components, as a GLSL vector does; with 1 the same name is
    // accepted below.
    EXPECT_EQ(graphics_add_shader_attribute("weight", 5), 0);
    const int uniform = graphics_add_shader_uniform("Color");
    EXPECT_NE(uniform, 0);
    // A name can be added just once, and the attribute below may not reuse it either, since both
    // kinds share one set of names.
    EXPECT_EQ(graphics_add_shader_uniform("Color"), 0);
    // GLSL reserves names that begin with gl_.
    EXPECT_EQ(graphics_add_shader_uniform("gl_Thing"), 0);
    EXPECT_EQ(graphics_add_shader_attribute("Color", 2), 0);
    EXPECT_NE(graphics_add_shader_attribute("weight", 1), 0);
    // Back to the built-in generator, which forgets them.
    EXPECT_EQ(graphics_set_shader_generator(nullptr, nullptr, nullptr, 0, 0), 1);
    // The name is free again and the numbering restarts at 1, which shows that the list was
    // emptied.
    EXPECT_EQ(graphics_add_shader_uniform("Color"), 1);
    // Clears the uniform just added, so that later tests start with an empty list.
    EXPECT_EQ(graphics_set_shader_generator(nullptr, nullptr, nullptr, 0, 0), 1);
}

}  // namespace

}  // namespace render_test
