// labels: unit
// Bitmap fonts built from FONT files, seen through a recording renderer:
// metrics scaled from the native height, rounding of positions when
// antialiasing is off, and the quads of rendered texts.

#include <quarn/font.h>
#include <quarn/font-ink.h>
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <vector>

#include "font_test_util.h"
#include "graphics_recorder.h"

namespace bitmap_test {

namespace {

using fonttest::Bytes;
using fonttest::Glyph;
using graphics_recorder::calls_of;

// Native height 10, baseline 8, atlas 32 x 16.  Kerns are in 1/256 pixel.
const std::vector<Glyph> glyphs = {
    {'a', 0, 0, 4, 6, 5, 0, 256},      // descent 1, advance 5
    {'b', 8, 0, 7, 8, 8, 128, 64},     // prekern 0.5, postkern 0.25
    {' ', 0, 0, 0, 0, 0, 0, 768},      // no ink, advance 3
    {'g', 16, 0, 5, 9, 5, -256, 0},    // prekern -1, descent 4
    {0x263A, 24, 0, 6, 6, 6, 0, 0},    // on page 0x26
};

Bytes test_file(const std::vector<Glyph> &g = glyphs, int height = 10)
{
    return fonttest::font_file(height, 8, g, fonttest::atlas_png(32, 16, g));
}

class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics_recorder::install();
        font_ = font_parse_bitmap(fonttest::engine_copy(test_file()), int(test_file().size()), 0, 1);
        ASSERT_NE(font_, 0);
        graphics_recorder::clear();
    }
    void TearDown() override
    {
        font_destroy(font_);
        EXPECT_EQ(graphics_recorder::live_textures(), 0);
        graphics_recorder::uninstall();
    }

    // The vertices (x, y, z, u, v) of the last primitive made.
    std::vector<double> last_vertices()
    {
        const auto calls = calls_of("graphics_create_primitive");
        if (calls.empty()) {
            return {};
        }
        // type, size, count, index size, index count, immediate, 2 format words.
        const auto &args = calls.back().args;
        EXPECT_EQ(args[0], GRAPHICS_PRIMITIVE_QUADS);
        EXPECT_EQ(args[1], 20);
        EXPECT_EQ(args[6], 0x00A30000u);
        EXPECT_EQ(args[7], 0x10A2000Cu);
        return std::vector<double>(args.begin() + 8, args.end());
    }

    // The back end's text advance, seen through a right-aligned text: its
    // first glyph (with no prekern) starts that far left of the origin.
    float text_advance_of(const char *str, float size)
    {
        const Vector3f origin = {100, 0, 0};
        const int text = font_create_text(font_, str, size, &origin, FONT_ALIGN_RIGHT, 0);
        EXPECT_NE(text, 0);
        EXPECT_EQ(text_advance(text), 0);
        text_destroy(text);
        const std::vector<double> v = last_vertices();
        return v.empty() ? -1 : float(100 - v[0]);
    }

    int font_ = 0;
};

TEST_F(BitmapFontTest, MetricsScaleFromTheNativeHeight)
{
    EXPECT_EQ(font_native_size(font_), 10);
    // m = 2: ascent and descent are the extremes over all glyphs (8 of 'b',
    // 4 of 'g').
    EXPECT_FLOAT_EQ(font_height(font_, 20), 20);
    EXPECT_FLOAT_EQ(font_baseline(font_, 20), 16);
    EXPECT_FLOAT_EQ(font_ascent(font_, 20), 16);
    EXPECT_FLOAT_EQ(font_descent(font_, 20), 8);
    EXPECT_FLOAT_EQ(font_baseline(font_, 5), 4);
}

// A string's ink reaches only as far as its own glyphs do, where the face's
// ascent and descent are the extremes over every glyph it has.
TEST_F(BitmapFontTest, TextInkReachesAsFarAsItsOwnGlyphs)
{
    struct Case {
        const char *str;
        float above, below;
    };
    // m = 2: 'a' 5 up and 1 down, 'b' 8 up, 'g' 5 up and 4 down, the smile 6 up.
    const Case cases[] = {
        {"a", 10, 2}, {"b", 16, 0}, {"ab", 16, 2}, {"bg", 16, 8},
        {"a a", 10, 2}, {" ", 0, 0}, {"", 0, 0}, {"\xE2\x98\xBA", 12, 0},
    };
    for (const Case &c : cases) {
        float above = -1, below = -1;
        font_text_ink(font_, c.str, 20, &above, &below);
        EXPECT_FLOAT_EQ(above, c.above) << '"' << c.str << '"';
        EXPECT_FLOAT_EQ(below, c.below) << '"' << c.str << '"';
    }
}

struct AdvanceCase {
    int32_t ch;
    float size;
    int antialias;
    float expect;
};

TEST_F(BitmapFontTest, CharAdvanceRoundsOnlyWithoutAntialiasing)
{
    const AdvanceCase cases[] = {
        {'b', 20, 0, 16},     // (7 + 0.5 + 0.25) x 2 = 15.5, rounded up
        {'b', 20, 1, 15.5f},
        {'a', 20, 0, 10},
        {'a', 15, 1, 7.5f},
        {'a', 15, 0, 8},
        {'c', 20, 0, 0},      // page 0 exists, 'c' is not in it
        {0x263B, 20, 1, 0},
        {0x4E00, 20, 1, 0},   // no page at all
        {0x10FFFF, 20, 1, 0},
        {-5, 20, 1, 0},
    };
    for (const AdvanceCase &c : cases) {
        font_set_antialias(font_, c.antialias);
        EXPECT_FLOAT_EQ(font_char_advance(font_, c.ch, c.size), c.expect)
            << "ch " << c.ch << " size " << c.size << " antialias " << c.antialias;
    }
}

TEST_F(BitmapFontTest, TextAdvanceRoundsEachGlyphStart)
{
    // m = 1.5: 'a' ends at 7.5; 'b' starts at 7.5 + 0.75 = 8.25 (8 when
    // rounded) and ends 7.25 x 1.5 = 10.875 later.
    font_set_antialias(font_, 1);
    EXPECT_FLOAT_EQ(text_advance_of("ab", 15), 19.125f);
    font_set_antialias(font_, 0);
    EXPECT_FLOAT_EQ(text_advance_of("ab", 15), 19);
}

TEST_F(BitmapFontTest, TextWidthSpansTheGlyphBoxes)
{
    // m = 1: 'g' covers -1..4 and the pen moves to 4; 'b' covers 4.5..11.5.
    font_set_antialias(font_, 1);
    EXPECT_FLOAT_EQ(font_text_width(font_, "gb", 10), 12.5f);
    // Rounded: 'b' starts at 5 (halves away from zero) and ends at 12.
    font_set_antialias(font_, 0);
    EXPECT_FLOAT_EQ(font_text_width(font_, "gb", 10), 13);
    // Bytes that are not UTF-8 and characters without a page are skipped.
    EXPECT_FLOAT_EQ(font_text_width(font_, "g\xff\xe4\xb8\x80" "b", 10), 13);
    EXPECT_FLOAT_EQ(font_text_width(font_, "", 10), 0);
    EXPECT_FLOAT_EQ(font_text_width(font_, nullptr, 10), 0);
}

TEST_F(BitmapFontTest, RenderMakesOneQuadPerInkedGlyph)
{
    const Vector3f origin = {100, 50, 0.5f};
    const int text = font_create_text(font_, "a b", 20, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    // 'a' at 100..108, from 50 + 5 x 2 down to 50 - 1 x 2; the space moves
    // the pen by 3 x 2 to 116; 'b' starts 0.5 x 2 later.
    const std::vector<double> expect = {
        100, 60, 0.5, 0, 0,          108, 60, 0.5, 0.125, 0,
        108, 48, 0.5, 0.125, 0.375,  100, 48, 0.5, 0, 0.375,
        117, 66, 0.5, 0.25, 0,       131, 66, 0.5, 0.46875, 0,
        131, 50, 0.5, 0.46875, 0.5,  117, 50, 0.5, 0.25, 0.5,
    };
    const std::vector<double> got = last_vertices();
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < expect.size(); i++) {
        EXPECT_NEAR(got[i], expect[i], 1e-5) << "value " << i;
    }
    // 117 + 7.25 x 2 = 131.5.
    EXPECT_FLOAT_EQ(text_advance(text), 31.5f);
    // The text shares the atlas: destroying it leaves the texture alone.
    text_destroy(text);
    EXPECT_TRUE(calls_of("texture_destroy").empty());
}

TEST_F(BitmapFontTest, FlippedRenderPlacesGlyphTopsAboveTheBaselineDownwards)
{
    const Vector3f origin = {0, 50, 0};
    const int text = font_create_text(font_, "b", 20, &origin, FONT_ALIGN_LEFT, 1);
    ASSERT_NE(text, 0);
    const std::vector<double> v = last_vertices();
    ASSERT_EQ(v.size(), 20u);
    EXPECT_FLOAT_EQ(v[1], 50 - 8 * 2);  // top
    EXPECT_FLOAT_EQ(v[11], 50);         // bottom: 'b' has no descent
    text_destroy(text);
}

TEST_F(BitmapFontTest, RoundedRenderKeepsGlyphsOnWholePixels)
{
    font_set_antialias(font_, 0);
    const Vector3f origin = {0.25f, 0, 0};
    const int text = font_create_text(font_, "ab", 15, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    const std::vector<double> v = last_vertices();
    ASSERT_EQ(v.size(), 40u);
    // 'a' at round(0.25) = 0; 'b' at round(0 + 7.5 + 0.75) = 8.
    EXPECT_FLOAT_EQ(v[0], 0);
    EXPECT_FLOAT_EQ(v[20], 8);
    // Pen ends at 8 + 10.875 = 18.875; advance round(18.625) = 19.
    EXPECT_FLOAT_EQ(text_advance(text), 19);
    // The filtering follows the font's setting.
    const auto aa = calls_of("texture_set_antialias");
    ASSERT_FALSE(aa.empty());
    EXPECT_EQ(aa.back().args.back(), 0);
    text_destroy(text);
}

TEST_F(BitmapFontTest, TextWithoutInkHasNoPrimitive)
{
    const Vector3f origin = {10, 0, 0};
    const int text = font_create_text(font_, "  ", 10, &origin, FONT_ALIGN_LEFT, 0);
    ASSERT_NE(text, 0);
    EXPECT_TRUE(calls_of("graphics_create_primitive").empty());
    EXPECT_FLOAT_EQ(text_advance(text), 6);
    text_render(text);
    EXPECT_TRUE(calls_of("graphics_draw_primitive").empty());
    text_destroy(text);
}

// The font is made from a modified file; answers the identifier or 0.
int parse_variant(const std::vector<Glyph> &g, int height = 10)
{
    const Bytes file = test_file(g, height);
    return font_parse_bitmap(fonttest::engine_copy(file), int(file.size()), 0, 1);
}

TEST_F(BitmapFontTest, LaterEntriesForACharacterWin)
{
    const int font = parse_variant({{'A', 0, 0, 3, 3, 3, 0, 0}, {'A', 0, 0, 9, 3, 3, 0, 0}});
    ASSERT_NE(font, 0);
    EXPECT_FLOAT_EQ(font_char_advance(font, 'A', 10), 9);
    font_destroy(font);
}

// A face for Japanese or Chinese text: a few hundred characters strewn over
// many pages, each with metrics of its own, a character listed twice taking
// its later metrics, and the code points between them taking no room.
TEST_F(BitmapFontTest, CharactersOverManyPagesKeepTheirOwnMetrics)
{
    std::vector<Glyph> many;
    for (int i = 0; i < 300; i++) {
        // advance = width + prekern + postkern = (1 + i % 13) + (i % 3) + (i % 2)
        many.push_back({0x3000 + i * 331, 0, 0, 1 + i % 13, 3, 3, (i % 3) * 256, (i % 2) * 256});
    }
    many.push_back({0x3000 + 7 * 331, 0, 0, 20, 3, 3, 0, 0});
    const int font = parse_variant(many);
    ASSERT_NE(font, 0);
    for (int i = 0; i < 300; i++) {
        const int32_t ch = 0x3000 + i * 331;
        const float advance = i == 7 ? 20 : float(1 + i % 13 + i % 3 + i % 2);
        EXPECT_FLOAT_EQ(font_char_advance(font, ch, 20), 2 * advance) << std::hex << ch;
        EXPECT_FLOAT_EQ(font_char_advance(font, ch + 1, 20), 0) << std::hex << ch + 1;
    }
    EXPECT_FLOAT_EQ(font_char_advance(font, 'a', 20), 0);
    EXPECT_FLOAT_EQ(font_char_advance(font, 0x10FFFF, 20), 0);
    font_destroy(font);
}

TEST_F(BitmapFontTest, RefusesFontsWithoutUsablePages)
{
    const int textures = graphics_recorder::live_textures();
    // Above U+10FFFF no page can hold the character.
    EXPECT_EQ(parse_variant({{0x110000, 0, 0, 3, 3, 3, 0, 0}}), 0);
    EXPECT_EQ(parse_variant({}), 0);
    // A negative atlas position refuses the whole table and the font.
    EXPECT_EQ(parse_variant({{'A', 0, 0, 3, 3, 3, 0, 0}, {'B', -1, 0, 3, 3, 3, 0, 0}}), 0);
    // A native height of 0 would scale every metric by infinity.
    EXPECT_EQ(parse_variant(glyphs, 0), 0);
    EXPECT_EQ(graphics_recorder::live_textures(), textures);
}

TEST_F(BitmapFontTest, RefusesAnUnreadableImage)
{
    Bytes file = fonttest::font_file(10, 8, glyphs, Bytes(64, 0));
    EXPECT_EQ(font_parse_bitmap(fonttest::engine_copy(file), int(file.size()), 0, 1), 0);
    // Without reuse the caller keeps its buffer.
    void *copy = fonttest::engine_copy(file);
    EXPECT_EQ(font_parse_bitmap(copy, int(file.size()), 0, 0), 0);
    EXPECT_EQ(static_cast<uint8_t *>(copy)[0], 'F');
    mem_free(copy);
}

TEST_F(BitmapFontTest, KeepsTheCallersBufferWithoutReuse)
{
    const Bytes file = test_file();
    void *copy = fonttest::engine_copy(file);
    const int font = font_parse_bitmap(copy, int(file.size()), 0, 0);
    EXPECT_NE(font, 0);
    EXPECT_EQ(std::memcmp(copy, file.data(), file.size()), 0);
    mem_free(copy);
    font_destroy(font);
}

}  // namespace

}  // namespace bitmap_test
