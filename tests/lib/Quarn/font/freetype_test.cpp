// labels: unit
// FreeType fonts on DejaVu Sans, seen through a recording renderer that
// keeps each text's alpha image.  Metrics are checked against the font's
// own tables, read here independently.

#include <quarn/font.h>
#include <quarn/font-ink.h>
#include <quarn/memory.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "font_test_util.h"
#include "graphics_recorder.h"

namespace freetype_test {

namespace {

using fonttest::Bytes;
using graphics_recorder::calls_of;

const char dejavu_path[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes read_file(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int be16(const Bytes &b, size_t at)
{
    return int16_t(b[at] << 8 | b[at + 1]);
}

uint32_t be32(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8
        | b[at + 3];
}

// The design metrics of a TrueType file, from its 'head' and 'hhea' tables.
struct DesignMetrics {
    int units_per_em = 0;
    int y_min = 0, y_max = 0;
    int ascender = 0, descender = 0, line_gap = 0;
};

DesignMetrics read_design_metrics(const Bytes &ttf)
{
    DesignMetrics m;
    const int num_tables = be16(ttf, 4);
    for (int i = 0; i < num_tables; i++) {
        const size_t rec = 12 + 16 * size_t(i);
        const std::string tag(ttf.begin() + long(rec), ttf.begin() + long(rec) + 4);
        const size_t offset = be32(ttf, rec + 8);
        if (tag == "head") {
            m.units_per_em = uint16_t(be16(ttf, offset + 18));
            m.y_min = be16(ttf, offset + 38);
            m.y_max = be16(ttf, offset + 42);
        } else if (tag == "hhea") {
            m.ascender = be16(ttf, offset + 4);
            m.descender = be16(ttf, offset + 6);
            m.line_gap = be16(ttf, offset + 8);
        }
    }
    return m;
}

// A text's alpha image.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    int at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool row_has_ink(int y) const
    {
        for (int x = 0; x < width; x++) {
            if (at(x, y)) return true;
        }
        return false;
    }
};

class FreeTypeFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ttf_ = read_file(dejavu_path);
        ASSERT_GT(ttf_.size(), 1000u) << "fonts-dejavu-core is needed";
        metrics_ = read_design_metrics(ttf_);
        ASSERT_EQ(metrics_.units_per_em, 2048);
        graphics_recorder::install();
        // The cases read the text images' pixels back.
        graphics_recorder::keep_texture_levels(true);
        font_ = make_font();
        ASSERT_NE(font_, 0);
    }
    void TearDown() override
    {
        font_destroy(font_);
        quarn_freetype_outline = 0;
        quarn_freetype_antialias = 1;
        EXPECT_EQ(graphics_recorder::live_textures(), 0);
        graphics_recorder::uninstall();
    }

    int make_font() { return font_parse_freetype(fonttest::engine_copy(ttf_), int(ttf_.size()), 0, 1); }

    // Renders str left-aligned at `origin` and answers its image; the text
    // is kept in text_ for the caller to inspect and destroy.
    Image render(int font, const char *str, float size, Vector3f origin = {0, 0, 0},
                 int v_flip = 0)
    {
        graphics_recorder::clear();
        text_ = font_create_text(font, str, size, &origin, FONT_ALIGN_LEFT, v_flip);
        EXPECT_NE(text_, 0);
        Image image;
        const RecordedTexture *t = graphics_recorder::last_texture();
        if (!t) {
            ADD_FAILURE() << "no texture";
            return image;
        }
        EXPECT_EQ(t->format, TEX_FORMAT_A8);
        image.width = t->width;
        image.height = t->height;
        image.pixels = t->levels.at(0);
        EXPECT_EQ(image.pixels.size(), size_t(image.width) * image.height);
        return image;
    }

    // The quad's vertices (x, y, z, u, v) of the last primitive made.
    std::vector<double> quad()
    {
        const auto calls = calls_of("graphics_create_primitive");
        if (calls.empty()) {
            return {};
        }
        const auto &args = calls.back().args;
        return std::vector<double>(args.begin() + 8, args.end());
    }

    // The back end's own text advance: a right-aligned text starts that much
    // further left than a left-aligned one.
    float measured_text_advance(const char *str, float size)
    {
        const Vector3f origin = {200, 0, 0};
        const int left = font_create_text(font_, str, size, &origin, FONT_ALIGN_LEFT, 0);
        const double left_x = quad().at(0);
        const int right = font_create_text(font_, str, size, &origin, FONT_ALIGN_RIGHT, 0);
        const double right_x = quad().at(0);
        EXPECT_EQ(text_advance(right), 0);
        text_destroy(left);
        text_destroy(right);
        return float(left_x - right_x);
    }

    // Image rows: ascent a above the baseline and descent d (negative) below.
    int ascent_px(float size) const { return int(std::ceil(metrics_.ascender * size / 2048)); }
    int descent_px(float size) const { return int(std::ceil(metrics_.descender * size / 2048)); }

    Bytes ttf_;
    DesignMetrics metrics_;
    int font_ = 0;
    int text_ = 0;
};

TEST_F(FreeTypeFontTest, MetricsComeFromTheDesignUnits)
{
    EXPECT_EQ(font_native_size(font_), 12);
    const float em = 32.0f / 2048;
    const float line = float(metrics_.ascender - metrics_.descender + metrics_.line_gap);
    EXPECT_FLOAT_EQ(font_height(font_, 32), line * em);
    EXPECT_FLOAT_EQ(font_baseline(font_, 32), metrics_.ascender * em);
    EXPECT_FLOAT_EQ(font_ascent(font_, 32), metrics_.y_max * em);
    EXPECT_FLOAT_EQ(font_descent(font_, 32), -metrics_.y_min * em);
}

// A string's ink reaches as far as its own glyphs do: an x sits on the
// baseline and is shorter than a b, a g hangs below; none passes the face's
// extremes.
TEST_F(FreeTypeFontTest, TextInkReachesAsFarAsItsOwnGlyphs)
{
    float xAbove = 0, xBelow = -1, bAbove = 0, bBelow = -1, gAbove = 0, gBelow = 0;
    font_text_ink(font_, "x", 32, &xAbove, &xBelow);
    font_text_ink(font_, "b", 32, &bAbove, &bBelow);
    font_text_ink(font_, "g", 32, &gAbove, &gBelow);
    EXPECT_GT(xAbove, 32 * 0.3f);
    EXPECT_EQ(xBelow, 0);
    EXPECT_GT(bAbove, xAbove + 32 * 0.15f);
    EXPECT_EQ(bBelow, 0);
    EXPECT_GT(gBelow, 32 * 0.1f);
    for (float reach : {xAbove, bAbove, gAbove}) EXPECT_LE(reach, std::ceil(font_ascent(font_, 32)));
    EXPECT_LE(gBelow, std::ceil(font_descent(font_, 32)));
    float above = -1, below = -1;
    font_text_ink(font_, "  ", 32, &above, &below);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(FreeTypeFontTest, AdvancesAreWholePixels)
{
    for (float size : {11.0f, 16.5f, 48.0f}) {
        const float a = font_char_advance(font_, 'A', size);
        EXPECT_GT(a, size * 0.5f);
        EXPECT_LT(a, size);
        EXPECT_FLOAT_EQ(a, std::round(a));
    }
    EXPECT_EQ(font_char_advance(font_, 0xE000, 16), 0) << "the font has no glyph";
    EXPECT_FLOAT_EQ(measured_text_advance("AAA", 16), 3 * font_char_advance(font_, 'A', 16));
}

TEST_F(FreeTypeFontTest, KerningJoinsOnlyNeighbouringGlyphsWhenMeasuring)
{
    const float a = font_char_advance(font_, 'A', 48), v = font_char_advance(font_, 'V', 48);
    // DejaVu Sans kerns A-V by -197/64 pixels at 48 pixels to the em.
    EXPECT_FLOAT_EQ(measured_text_advance("AV", 48), a + v - 3);
    // A character the font lacks breaks the pair when measuring...
    EXPECT_FLOAT_EQ(measured_text_advance("A\xee\x80\x80V", 48), a + v);
    // ...but not when rendering.
    render(font_, "A\xee\x80\x80V", 48);
    EXPECT_FLOAT_EQ(text_advance(text_), a + v - 3);
    text_destroy(text_);
}

TEST_F(FreeTypeFontTest, MissingCharactersMakeAnEmptyImage)
{
    const Image image = render(font_, "\xee\x80\x80\xee\x80\x81", 16);
    // Bounds 0..0 plus a pixel each side; ascent 15, descent -3, plus two.
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, ascent_px(16) + 2 - descent_px(16));
    EXPECT_EQ(image.height, 20);
    for (uint8_t p : image.pixels) {
        ASSERT_EQ(p, 0);
    }
    EXPECT_EQ(text_advance(text_), 0);
    text_destroy(text_);
}

TEST_F(FreeTypeFontTest, QuadPlacesTheBaselineAtTheOrigin)
{
    const Image image = render(font_, "I", 32, {100.25f, 50, 0.5f});
    const int a = ascent_px(32);  // 30
    const int y0 = a + 1;         // baseline row of the image
    EXPECT_EQ(image.height, a + 2 - descent_px(32));
    // 'I' sits on the baseline: ink just above it, none below it nor in the
    // margin rows.
    EXPECT_TRUE(image.row_has_ink(y0 - 1));
    EXPECT_FALSE(image.row_has_ink(y0));
    EXPECT_FALSE(image.row_has_ink(0));
    EXPECT_FALSE(image.row_has_ink(image.height - 1));
    // The glyph has a positive left bearing, so the left bound is 0 and the
    // pen starts at image column 1.
    const std::vector<double> v = quad();
    ASSERT_EQ(v.size(), 20u);
    const double left = std::round(100.25 - 1), top = 50 + y0;
    const double expect[20] = {left, top, 0.5, 0, 0,
                               left + image.width, top, 0.5, 1, 0,
                               left + image.width, top - image.height, 0.5, 1, 1,
                               left, top - image.height, 0.5, 0, 1};
    for (int i = 0; i < 20; i++) {
        EXPECT_FLOAT_EQ(float(v[i]), float(expect[i])) << "value " << i;
    }
    EXPECT_FLOAT_EQ(text_advance(text_), font_char_advance(font_, 'I', 32));
    text_destroy(text_);

    render(font_, "I", 32, {100, 50, 0}, 1);
    const std::vector<double> f = quad();
    EXPECT_FLOAT_EQ(float(f[1]), 50 - y0);
    EXPECT_FLOAT_EQ(float(f[11]), 50 - y0 + image.height);
    text_destroy(text_);
    // The texture is the text's own.
    EXPECT_FALSE(calls_of("texture_destroy").empty());
}

TEST_F(FreeTypeFontTest, OutlinedFontsDrawARingAroundEachGlyph)
{
    const Image plain = render(font_, "I", 64);
    text_destroy(text_);
    quarn_freetype_outline = 2;
    const int outlined = make_font();
    quarn_freetype_outline = 0;
    ASSERT_NE(outlined, 0);
    const Image ring = render(outlined, "I", 64);
    text_destroy(text_);
    font_destroy(outlined);

    EXPECT_EQ(ring.height, plain.height + 4);
    // Across the middle of the stem: empty, ring, hollow inside, ring, empty.
    const int y = ascent_px(64) + 1 + 2 - 20;
    std::vector<int> runs;  // lengths of alternating empty / inked runs
    bool inked = false;
    int length = 0;
    for (int x = 0; x < ring.width; x++) {
        if ((ring.at(x, y) > 0) != inked) {
            runs.push_back(length);
            inked = !inked;
            length = 0;
        }
        length++;
    }
    runs.push_back(length);
    ASSERT_EQ(runs.size(), 5u) << "expected two rings with a hollow between";
    // Each ring is about two pixels wide (antialiased edges add one each side).
    EXPECT_GE(runs[1], 2);
    EXPECT_LE(runs[1], 4);
    EXPECT_GE(runs[3], 2);
    EXPECT_LE(runs[3], 4);
    // The hollow is the stem less its antialiased edges.
    int stem = 0;
    const int plain_y = ascent_px(64) + 1 - 20;
    for (int x = 0; x < plain.width; x++) {
        stem += plain.at(x, plain_y) == 255;
    }
    EXPECT_GE(runs[2], stem - 1);
    EXPECT_GE(stem, 4);
}

TEST_F(FreeTypeFontTest, AntialiasOffLeavesTwoLevels)
{
    quarn_freetype_antialias = 0;
    const Image image = render(font_, "Ag", 24);
    int on = 0;
    for (uint8_t p : image.pixels) {
        ASSERT_TRUE(p == 0 || p == 255) << int(p);
        on += p == 255;
    }
    EXPECT_GT(on, 20);
    text_destroy(text_);
}

TEST_F(FreeTypeFontTest, GlyphsTallerThanTheLineAreClippedToTheImage)
{
    // U+0489 (a combining sign drawn around its base) is 22 rows at 16
    // pixels and 22 wide, the image 20 rows.
    for (float outline : {0.0f, 2.0f}) {
        quarn_freetype_outline = outline;
        const int font = make_font();
        quarn_freetype_outline = 0;
        const Image image = render(font, "\xd2\x89", 16);
        EXPECT_EQ(image.height, 20 + 2 * int(outline));
        if (outline == 0) {
            EXPECT_TRUE(image.row_has_ink(0));
            EXPECT_TRUE(image.row_has_ink(image.height - 1));
        }
        text_destroy(text_);
        font_destroy(font);
    }
}

TEST_F(FreeTypeFontTest, BoundsCoverTheInk)
{
    const float width = font_text_width(font_, "Hello", 20);
    const Image image = render(font_, "Hello", 20);
    EXPECT_EQ(image.width, int(std::ceil(width)) + 2);
    // The one-pixel margins left and right stay empty.
    for (int y = 0; y < image.height; y++) {
        EXPECT_EQ(image.at(0, y), 0);
        EXPECT_EQ(image.at(image.width - 1, y), 0);
    }
    text_destroy(text_);
}

// A face keeps what it measured of each glyph at each size.  Whether a font
// measures for the first time or again, at sizes taken in turn, drawn with a
// ring or not, and when a font of another face takes the place of one
// destroyed, every width, advance and image is the one a font measuring for
// the first time gives.
TEST_F(FreeTypeFontTest, KeptMeasuresAreFirstMeasures)
{
    const char *texts[] = {"Brannix version 1.6.13", "AV Wa.", "Hello, world", "\xd2\x89x", "iii"};
    const float sizes[] = {10.0f, 13.333333f, 16.0f, 48.0f};
    struct Figures {
        float width = 0, advance = 0, w_advance = 0;
        Image image;
    };
    const auto measure = [this](int font, const char *text, float size) {
        Figures f;
        f.width = font_text_width(font, text, size);
        f.w_advance = font_char_advance(font, 'W', size);
        f.image = render(font, text, size);
        f.advance = text_advance(text_);
        text_destroy(text_);
        return f;
    };
    const auto expect_same = [](const Figures &got, const Figures &want) {
        EXPECT_EQ(got.width, want.width);
        EXPECT_EQ(got.advance, want.advance);
        EXPECT_EQ(got.w_advance, want.w_advance);
        EXPECT_EQ(got.image.width, want.image.width);
        EXPECT_EQ(got.image.height, want.image.height);
        EXPECT_TRUE(got.image.pixels == want.image.pixels);
    };
    const Bytes mono = read_file("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_GT(mono.size(), 1000u);
    const auto parse = [](const Bytes &file) {
        return font_parse_freetype(fonttest::engine_copy(file), int(file.size()), 0, 1);
    };

    for (float outline : {0.0f, 2.0f}) {
        SCOPED_TRACE(outline);
        for (const Bytes *face : {static_cast<const Bytes *>(&ttf_), &mono}) {
            // First measures: a new font for each.
            std::vector<Figures> first;
            for (float size : sizes) {
                for (const char *text : texts) {
                    quarn_freetype_outline = outline;
                    const int font = parse(*face);
                    quarn_freetype_outline = 0;
                    ASSERT_NE(font, 0);
                    first.push_back(measure(font, text, size));
                    font_destroy(font);
                }
            }
            // One font measuring everything twice over, the sizes in turn.
            quarn_freetype_outline = outline;
            const int font = parse(*face);
            quarn_freetype_outline = 0;
            for (int pass = 0; pass < 2; pass++) {
                size_t i = 0;
                for (float size : sizes) {
                    for (const char *text : texts) {
                        SCOPED_TRACE(text);
                        expect_same(measure(font, text, size), first[i++]);
                    }
                }
            }
            font_destroy(font);
        }
    }

    // The sans face measured, then destroyed: the mono face parsed next
    // measures as itself.
    const Figures sans = measure(font_, "Wide iii", 16);
    font_destroy(font_);
    font_ = parse(mono);
    const int fresh = parse(mono);
    const Figures kept = measure(font_, "Wide iii", 16);
    expect_same(kept, measure(fresh, "Wide iii", 16));
    EXPECT_NE(kept.width, sans.width);
    font_destroy(fresh);
}

TEST_F(FreeTypeFontTest, CopiesTheCallersBufferWithoutReuse)
{
    void *copy = fonttest::engine_copy(ttf_);
    const int font = font_parse_freetype(copy, int(ttf_.size()), 0, 0);
    std::memset(copy, 0, ttf_.size());
    mem_free(copy);
    ASSERT_NE(font, 0);
    EXPECT_GT(font_char_advance(font, 'W', 16), 0);
    font_destroy(font);
}

// A face opened over another font's file draws and measures as a face with
// its own copy would, with and without an outline, and keeps the bytes
// alive after the font it came from is gone.
TEST_F(FreeTypeFontTest, SharedFacesDrawAsTheirOwnCopiesWould)
{
    for (float outline : {0.0f, 2.0f}) {
        SCOPED_TRACE(outline);
        quarn_freetype_outline = outline;
        const int own = make_font();
        const int source = make_font();
        const int shared = font_parse_freetype_shared(source, 0);
        // A second face over the same file, made after the source is gone.
        const int again = font_parse_freetype_shared(shared, 0);
        quarn_freetype_outline = 0;
        ASSERT_NE(own, 0);
        ASSERT_NE(shared, 0);
        ASSERT_NE(again, 0);
        font_destroy(source);
        for (int face : {shared, again}) {
            EXPECT_EQ(font_height(face, 17), font_height(own, 17));
            EXPECT_EQ(font_baseline(face, 17), font_baseline(own, 17));
            EXPECT_EQ(font_text_width(face, "Wave AV", 17), font_text_width(own, "Wave AV", 17));
        }
        const Image expected = render(own, "Qg&", 30);
        text_destroy(text_);
        // The source's bytes wiped in the engine's pool would show here (and
        // under the address sanitizer as a read after free).
        font_destroy(shared);
        const Image seen = render(again, "Qg&", 30);
        text_destroy(text_);
        EXPECT_EQ(seen.width, expected.width);
        EXPECT_EQ(seen.height, expected.height);
        EXPECT_EQ(seen.pixels, expected.pixels);
        EXPECT_GT(std::count_if(seen.pixels.begin(), seen.pixels.end(), [](uint8_t v) { return v == 255; }), 20);
        font_destroy(again);
        font_destroy(own);
    }
}

TEST_F(FreeTypeFontTest, SharingNeedsALiveFreeTypeFont)
{
    EXPECT_EQ(font_parse_freetype_shared(0, 0), 0);
    const int gone = make_font();
    font_destroy(gone);
    EXPECT_EQ(font_parse_freetype_shared(gone, 0), 0);
    // A FONT file's bitmap face has no file FreeType could open.
    const std::vector<fonttest::Glyph> glyphs = {{'A', 0, 0, 4, 6, 6, 0, 0}};
    const Bytes file = fonttest::font_file(8, 6, glyphs, fonttest::atlas_png(8, 8, glyphs));
    const int bitmap = font_parse_bitmap(fonttest::engine_copy(file), int(file.size()), 0, 1);
    ASSERT_NE(bitmap, 0);
    EXPECT_EQ(font_parse_freetype_shared(bitmap, 0), 0);
    font_destroy(bitmap);
}

TEST_F(FreeTypeFontTest, RefusesDataThatIsNoScalableFont)
{
    // A face of bitmaps alone has no units per em to scale by.
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-fixed-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
        "SIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\n"
        "FONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\n"
        "DWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";
    EXPECT_EQ(font_parse_freetype(fonttest::engine_copy(Bytes(bdf.begin(), bdf.end())),
                                  int(bdf.size()), 0, 1),
              0);
    const Bytes junk(500, 0x42);
    EXPECT_EQ(font_parse_freetype(fonttest::engine_copy(junk), 500, 0, 1), 0);
    EXPECT_EQ(font_parse_freetype(fonttest::engine_copy(ttf_), 0, 0, 1), 0);
}

}  // namespace

}  // namespace freetype_test
