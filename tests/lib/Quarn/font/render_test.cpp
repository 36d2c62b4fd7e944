// labels: render
// Texts drawn through the whole graphics stack on Mesa with SDL's offscreen
// driver, checked by reading the pixels back: ink where the glyphs are,
// none elsewhere.  Positions are worked out from the fonts' metrics.

#include <quarn/font.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include "gl_test_env.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "font_test_util.h"

namespace render_test {

namespace {

using fonttest::Bytes;
using fonttest::Glyph;

const int W = 128, H = 96;

// The frame as red levels, row 0 at the bottom.
struct Frame {
    std::vector<uint8_t> rgba;
    int red(int x, int y) const { return rgba[(size_t(y) * W + x) * 4]; }
    int green(int x, int y) const { return rgba[(size_t(y) * W + x) * 4 + 1]; }
};

Frame read_frame()
{
    Frame f;
    f.rgba.resize(size_t(W) * H * 4);
    EXPECT_EQ(graphics_read_pixels(0, 0, W, H, f.rgba.data()), 1);
    return f;
}

// Every pixel outside [x0, x1) x [y0, y1) is black; answers how many inside
// have red ink of at least `level`.
int ink_only_inside(const Frame &f, int x0, int y0, int x1, int y1, int level = 128)
{
    int inked = 0;
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            if (inside) {
                inked += f.red(x, y) >= level;
            } else if (f.red(x, y) != 0) {
                ADD_FAILURE() << "ink " << f.red(x, y) << " outside the glyphs at (" << x << ", "
                              << y << ")";
                return -1;
            }
        }
    }
    return inked;
}

class FontRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(W, H, &error), 1) << error;
    }
    static void TearDownTestSuite() { graphics_cleanup(); }

    void SetUp() override
    {
        graphics_start_frame();
        graphics_set_viewport(0, 0, W, H);
        graphics_set_parallel_projection(0, W, 0, H, -1, 1);
        graphics_set_view_matrix(&mat4_identity);
        graphics_set_model_matrix(&mat4_identity);
        graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                           GRAPHICS_BLEND_INV_SRC_ALPHA);
        graphics_enable_alpha_test(0);
        graphics_enable_depth_test(0);
        // Red ink, so that the texture's alpha alone decides the coverage.
        const Vector4f red = {1, 0, 0, 1};
        graphics_set_fixed_color(&red);
        graphics_clear(0, 0, 0, 1, 1, 0);
    }
    void TearDown() override
    {
        texture_apply(0, 0);
        graphics_finish_frame();
        quarn_freetype_outline = 0;
    }

    static int dejavu(int mem_flags = 0)
    {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        const Bytes ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(ttf.empty()) << "fonts-dejavu-core is needed";
        return font_parse_freetype(fonttest::engine_copy(ttf), int(ttf.size()), mem_flags, 1);
    }
};

// Native height 10; atlas boxes are solid white.
const std::vector<Glyph> box_glyphs = {
    {'a', 0, 0, 4, 6, 5, 0, 256},    // 4 wide, 5 up, 1 down, advance 5
    {'b', 8, 0, 7, 8, 8, 128, 64},   // starts half a pixel on, 8 up
};

int box_font()
{
    const Bytes file = fonttest::font_file(10, 8, box_glyphs, fonttest::atlas_png(32, 16, box_glyphs));
    return font_parse_bitmap(fonttest::engine_copy(file), int(file.size()), 0, 1);
}

TEST_F(FontRenderTest, BitmapGlyphBoxesLandOnTheirPixels)
{
    const int font = box_font();
    ASSERT_NE(font, 0);
    font_set_antialias(font, 0);  // whole pixels and nearest sampling
    const Vector3f origin = {10, 20, 0};
    const int text = font_create_text(font, "ab", 20, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    text_render(text);
    const Frame f = read_frame();
    // m = 2.  'a': x 10..18, y 18..30.  The pen moves to 20; 'b' starts at
    // round(20 + 1) = 21 and spans 14 pixels, y 20..36.
    EXPECT_EQ(f.red(10, 18), 255);
    EXPECT_EQ(f.red(17, 29), 255);
    EXPECT_EQ(f.red(18, 25), 0);
    EXPECT_EQ(f.red(20, 25), 0);
    EXPECT_EQ(f.red(21, 20), 255);
    EXPECT_EQ(f.red(34, 35), 255);
    EXPECT_EQ(f.red(12, 30), 0);
    EXPECT_EQ(f.red(25, 19), 0);
    EXPECT_EQ(f.green(21, 20), 0);
    // Nothing else anywhere: the two boxes hold 8 x 12 + 14 x 16 pixels.
    EXPECT_EQ(ink_only_inside(f, 10, 18, 35, 36), 8 * 12 + 14 * 16);
    text_destroy(text);
    font_destroy(font);
}

TEST_F(FontRenderTest, FlippedBitmapTextGrowsDownwards)
{
    const int font = box_font();
    ASSERT_NE(font, 0);
    font_set_antialias(font, 0);
    // y grows downwards: row 0 of the projection is the top of the frame.
    graphics_set_parallel_projection(0, W, H, 0, -1, 1);
    const Vector3f origin = {10, 40, 0};
    const int text = font_create_text(font, "a", 20, &origin, FONT_ALIGN_LEFT, 1);
    ASSERT_NE(text, 0);
    text_render(text);
    const Frame f = read_frame();
    // 'a' spans y 30..42 downwards, frame rows (from the bottom) 54..66.
    EXPECT_EQ(ink_only_inside(f, 10, H - 42, 18, H - 30), 8 * 12);
    text_destroy(text);
    font_destroy(font);
}

TEST_F(FontRenderTest, FreeTypeTextInksTheGlyphOnly)
{
    const int font = dejavu();
    ASSERT_NE(font, 0);
    const Vector3f origin = {20, 30, 0};
    const float end = font_render_text(font, "I", 32, &origin, FONT_ALIGN_LEFT, 0);
    EXPECT_FLOAT_EQ(end, 20 + font_char_advance(font, 'I', 32));
    const Frame f = read_frame();
    // DejaVu Sans 'I' at 32 pixels: the stem runs from 201 to 402 units of
    // 2048 (3.1 to 6.3 pixels) and up to the cap height, 1493 units
    // (23.3 pixels).
    EXPECT_EQ(f.red(20 + 4, 30 + 12), 255);
    EXPECT_EQ(f.red(20 + 5, 30 + 1), 255);
    EXPECT_EQ(f.red(20 + 4, 30 + 22), 255);
    EXPECT_GT(ink_only_inside(f, 20 + 3, 30, 20 + 7, 30 + 24, 255), 2 * 22);
    font_destroy(font);
}

TEST_F(FontRenderTest, OutlinedTextIsHollow)
{
    quarn_freetype_outline = 2;
    const int font = dejavu();
    quarn_freetype_outline = 0;
    ASSERT_NE(font, 0);
    const Vector3f origin = {20, 10, 0};
    const int text = font_create_text(font, "I", 64, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    text_render(text);
    const Frame f = read_frame();
    // The stem covers 6.3 to 12.6 pixels at 64; the ring lies two pixels
    // around it.
    const int y = 10 + 20;
    EXPECT_EQ(f.red(20 + 9, y), 0) << "inside the stem";
    EXPECT_GT(f.red(20 + 5, y), 128) << "left ring";
    EXPECT_GT(f.red(20 + 13, y), 128) << "right ring";
    EXPECT_EQ(f.red(20 + 2, y), 0) << "outside the ring";
    EXPECT_EQ(f.red(20 + 17, y), 0) << "outside the ring";
    text_destroy(text);
    font_destroy(font);
}

TEST_F(FontRenderTest, CentredAndRightAlignedTextsSitAroundTheOrigin)
{
    const int font = box_font();
    ASSERT_NE(font, 0);
    font_set_antialias(font, 0);
    // 'a' is 8 pixels of ink at m = 2, starting at the pen: centred on 64 it
    // covers 60..68; right-aligned at 64 it ends its advance (10) there.
    const Vector3f centre = {64, 50, 0};
    font_render_text(font, "a", 20, &centre, FONT_ALIGN_CENTER, 0);
    const Vector3f right = {64, 10, 0};
    EXPECT_FLOAT_EQ(font_render_text(font, "a", 20, &right, FONT_ALIGN_RIGHT, 0), 64);
    const Frame f = read_frame();
    EXPECT_EQ(f.red(60, 50), 255);
    EXPECT_EQ(f.red(67, 50), 255);
    EXPECT_EQ(f.red(59, 50), 0);
    EXPECT_EQ(f.red(68, 50), 0);
    EXPECT_EQ(f.red(54, 10), 255);
    EXPECT_EQ(f.red(61, 10), 255);
    EXPECT_EQ(f.red(53, 10), 0);
    EXPECT_EQ(f.red(62, 10), 0);
    font_destroy(font);
}

// Lines joined into one text land where each would alone, every alignment
// taken line by line; the advance is the last line's.  At m = 2 'a' inks 8
// x 12 from 2 below its baseline, 'b' 14 x 16 from its baseline; "ab" puts
// 'b' at pen + 11 and advances 26 (bounds 0..25), "a" advances 10.
TEST_F(FontRenderTest, JoinedLinesLandWhereEachLineWouldAlone)
{
    const int font = box_font();
    ASSERT_NE(font, 0);
    font_set_antialias(font, 0);
    struct Box {
        int x0, y0, x1, y1;
    };
    const struct {
        const char *name;
        FontAlignment align;
        std::vector<const char *> lines;
        float x, step, advance;
        std::vector<Box> boxes;
    } cases[] = {
        // Baselines 70, 45 (an empty line) and 20.
        {"left", FONT_ALIGN_LEFT, {"ab", "", "a"}, 10, -25, 10,
         {{10, 68, 18, 80}, {21, 70, 35, 86}, {10, 18, 18, 30}}},
        // Centred on 64: "a" from 60; "ab" from 64 - 12.5 = 51.5, 'a' at
        // round(51.5) = 52, 'b' at 63; the advance 26 - 12.5.
        {"centre", FONT_ALIGN_CENTER, {"a", "ab"}, 64, -30, 13.5f,
         {{60, 68, 68, 80}, {52, 38, 60, 50}, {63, 40, 77, 56}}},
        // Ending at 100: "ab" from 74 ('b' at 85), "a" from 90.
        {"right", FONT_ALIGN_RIGHT, {"ab", "a"}, 100, -30, 0,
         {{74, 68, 82, 80}, {85, 70, 99, 86}, {90, 38, 98, 50}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        graphics_clear(0, 0, 0, 1, 1, 0);
        const Vector3f origin = {c.x, 70, 0};
        const int text = font_create_text_lines(font, c.lines.data(), int(c.lines.size()), 20, &origin,
                                                c.step, c.align, 0);
        ASSERT_NE(text, 0);
        EXPECT_FLOAT_EQ(text_advance(text), c.advance);
        text_render(text);
        const Frame f = read_frame();
        int x0 = W, y0 = H, x1 = 0, y1 = 0, area = 0;
        for (const Box &b : c.boxes) {
            x0 = std::min(x0, b.x0), y0 = std::min(y0, b.y0);
            x1 = std::max(x1, b.x1), y1 = std::max(y1, b.y1);
            area += (b.x1 - b.x0) * (b.y1 - b.y0);
            EXPECT_EQ(f.red(b.x0, b.y0), 255) << "box at " << b.x0 << ", " << b.y0;
            EXPECT_EQ(f.red(b.x1 - 1, b.y1 - 1), 255) << "box at " << b.x0 << ", " << b.y0;
        }
        EXPECT_EQ(ink_only_inside(f, x0, y0, x1, y1), area);
        text_destroy(text);
    }
    font_destroy(font);
}

// A face drawing each text into a texture of its own cannot join lines:
// 0, and the caller makes a text a line.  So do bad arguments.
TEST_F(FontRenderTest, LinesAreNotJoinedWithoutASharedTexture)
{
    const int face = dejavu();
    const int boxes = box_font();
    ASSERT_NE(face, 0);
    ASSERT_NE(boxes, 0);
    const char *lines[] = {"a", "b"};
    const char *holed[] = {"a", nullptr};
    const Vector3f origin = {10, 10, 0};
    EXPECT_EQ(font_create_text_lines(face, lines, 2, 20, &origin, 20, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text_lines(boxes, lines, 0, 20, &origin, 20, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text_lines(boxes, holed, 2, 20, &origin, 20, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text_lines(boxes, lines, 2, 20, nullptr, 20, FONT_ALIGN_LEFT, 0), 0);
    EXPECT_EQ(font_create_text_lines(boxes, lines, 2, 20, &origin, 20, FontAlignment(7), 0), 0);
    font_destroy(face);
    font_destroy(boxes);
}

}  // namespace

}  // namespace render_test
