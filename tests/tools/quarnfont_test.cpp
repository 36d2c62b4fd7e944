// labels: unit
// quarnfont: character ranges, the FONT files it writes from DejaVu Sans
// (read back through the engine's reader), and the sizes it refuses.

#include "fontmaker.h"

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <quarn/font.h>
#include <quarn/memory.h>

#include "font/font-file.h"
#include "graphics_recorder.h"
#include "utility/png.h"

namespace quarnfont_test {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

const char dejavu_path[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct RangeCase {
    const char *text;
    bool ok;
    quarnfont::Ranges expect;
};

TEST(QuarnfontRanges, ParseCodePointsAndRanges)
{
    const RangeCase cases[] = {
        {"0x20-0x7E,0xA0-0xFF", true, {{0x20, 0x7E}, {0xA0, 0xFF}}},
        {"65", true, {{65, 65}}},
        {"0x41-0x41,97-99", true, {{0x41, 0x41}, {97, 99}}},
        {"0x10FFFF", true, {{0x10FFFF, 0x10FFFF}}},
        {"0x110000", false, {}},
        {"0x42-0x41", false, {}},
        {"", false, {}},
        {"0x20-", false, {}},
        {"-5", false, {}},
        {"1,,2", false, {}},
        {"a-z", false, {}},
        {"12x", false, {}},
    };
    for (const RangeCase &c : cases) {
        quarnfont::Ranges ranges = {{1, 2}};
        std::string error;
        EXPECT_EQ(quarnfont::parse_ranges(c.text, &ranges, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(ranges, c.expect) << c.text;
        } else {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
        }
    }
    EXPECT_EQ(quarnfont::default_ranges(), (quarnfont::Ranges{{0x20, 0x7E}, {0xA0, 0xFF}}));
}

// A face for one language takes the default texts and that language's own,
// wherever the attribute stands and however it is quoted, and nothing else
// of the document.
TEST(QuarnfontRanges, ALanguageTakesItsOwnAndTheDefaultTexts)
{
    const std::string document =
        "<Zarvel>\n<!-- \xE5\x90\x8D -->\n"
        "<text name=\"a\">A</text>\n"
        "<text name=\"a\" language=\"ja\">\xE3\x81\x82</text>\n"
        "<text name=\"a\" language='zh-Hans'>\xE4\xBD\xA0</text>\n"
        "<text name=\"b\" language=\"jax\">X</text>\n"
        "<textList name=\"l\">Y</textList>\n"
        "<text\nname=\"c\"\nlanguage='ja'>B</text>\n"
        "<text name=\"d\"/>\n"
        "<text name=\"e\" xlanguage=\"ja\">C</text>\n"
        "</Zarvel>\n";
    quarnfont::Ranges ranges;
    quarnfont::add_language_text_chars(document, "ja", &ranges);
    EXPECT_EQ(ranges, (quarnfont::Ranges{{'A', 'A'}, {0x3042, 0x3042}, {'B', 'B'}, {'C', 'C'}}));
    ranges.clear();
    quarnfont::add_language_text_chars(document, "zh-Hans", &ranges);
    EXPECT_EQ(ranges, (quarnfont::Ranges{{'A', 'A'}, {0x4F60, 0x4F60}, {'C', 'C'}}));
}

struct Entry {
    int32_t ch;
    int x, y, w, h;
};

// Reads a FONT file through the engine's checks; fails the test when they
// refuse it.
void read_font(const Bytes &file, FontFileHeader *header, std::vector<FontFileCharInfo> *table)
{
    void *buf = mem_alloc(int64_t(file.size()), 0, 0);
    std::memcpy(buf, file.data(), file.size());
    ASSERT_EQ(font_parse_header(buf, int(file.size()), header), 1);
    table->resize(header->charinfo_count);
    ASSERT_EQ(font_parse_charinfo(static_cast<uint8_t *>(buf) + header->charinfo_offset,
                                  header->charinfo_count, 1, table->data()),
              1);
    mem_free(buf);
}

TEST(QuarnfontMaker, WritesAnAtlasWithInkOnlyInsideGlyphBoxes)
{
    const Bytes ttf = read_file(dejavu_path);
    ASSERT_FALSE(ttf.empty()) << "fonts-dejavu-core is needed";
    Bytes file;
    std::string error;
    ASSERT_TRUE(quarnfont::make_font(ttf, 16, quarnfont::default_ranges(), &file, &error))
        << error;

    FontFileHeader header;
    std::vector<FontFileCharInfo> table;
    read_font(file, &header, &table);
    // DejaVu Sans: line 2384 and ascender 1901 units of 2048, at 16 pixels
    // 18.6 and 14.9, rounded up.
    EXPECT_EQ(header.height, 19);
    EXPECT_EQ(header.baseline, 15);
    // Printable Latin-1, all in DejaVu Sans, in code-point order.
    ASSERT_EQ(table.size(), 95u + 96u);
    EXPECT_EQ(table.front().ch, 0x20);
    EXPECT_EQ(table[94].ch, 0x7E);
    EXPECT_EQ(table[95].ch, 0xA0);
    EXPECT_EQ(table.back().ch, 0xFF);
    EXPECT_EQ(header.charinfo_offset, 24);
    EXPECT_EQ(header.texture_offset, 24 + 16 * int(table.size()));
    EXPECT_EQ(header.texture_offset + header.texture_size, int(file.size()));

    int width = 0, height = 0;
    uint8_t *pixels = png_parse(file.data() + header.texture_offset, header.texture_size, 0,
                                &width, &height);
    ASSERT_NE(pixels, nullptr);
    std::vector<bool> inside(size_t(width) * height, false);
    for (const FontFileCharInfo &c : table) {
        ASSERT_LE(c.x + c.w, width);
        ASSERT_LE(c.y + c.h, height);
        bool ink = false;
        for (int y = c.y; y < c.y + c.h; y++) {
            for (int x = c.x; x < c.x + c.w; x++) {
                ASSERT_FALSE(inside[size_t(y) * width + x]) << "glyph boxes overlap";
                inside[size_t(y) * width + x] = true;
                ink |= pixels[(size_t(y) * width + x) * 4 + 3] != 0;
            }
        }
        // The space and the no-break space have empty boxes (no rows); every
        // box with rows has ink.
        EXPECT_EQ(ink, c.w > 0 && c.h > 0) << "U+" << std::hex << c.ch;
        EXPECT_GT(c.w, 0) << "U+" << std::hex << c.ch;
        // The advance the pre- and post-kerns add up to is a whole pixel.
        const int advance256 = c.prekern + c.w * 256 + c.postkern;
        EXPECT_EQ(advance256 % 256, 0) << "U+" << std::hex << c.ch;
    }
    for (size_t i = 0; i < inside.size(); i++) {
        if (!inside[i]) {
            ASSERT_EQ(pixels[i * 4 + 3], 0) << "ink outside every glyph at " << i;
        }
    }
    mem_free(pixels);
}

TEST(QuarnfontMaker, TheEngineLoadsWhatItWrites)
{
    const Bytes ttf = read_file(dejavu_path);
    Bytes file;
    std::string error;
    ASSERT_TRUE(quarnfont::make_font(ttf, 16, {{'A', 'C'}, {0xE000, 0xE000}}, &file, &error))
        << error;
    graphics_recorder::install();
    void *buf = mem_alloc(int64_t(file.size()), 0, 0);
    std::memcpy(buf, file.data(), file.size());
    const int font = font_parse_bitmap(buf, int(file.size()), 0, 1);
    ASSERT_NE(font, 0);
    EXPECT_EQ(font_native_size(font), 19);
    // The character the font lacks was left out.
    EXPECT_EQ(font_char_advance(font, 0xE000, 19), 0);
    // Hinted advances, within a pixel of FreeType's unhinted ones.
    const int scalable = font_parse_freetype(const_cast<uint8_t *>(ttf.data()), int(ttf.size()), 0, 0);
    ASSERT_NE(scalable, 0);
    for (int32_t ch : {'A', 'B', 'C'}) {
        EXPECT_NEAR(font_char_advance(font, ch, 19), font_char_advance(scalable, ch, 16), 1)
            << char(ch);
    }
    font_destroy(scalable);
    font_destroy(font);
    graphics_recorder::uninstall();
}

// The alpha at the middle of a glyph's box, and the box's width.
struct GlyphInk {
    int centre_alpha = -1;
    int width = 0;
};

GlyphInk ink_of(const Bytes &file, int32_t ch)
{
    FontFileHeader header;
    std::vector<FontFileCharInfo> table;
    read_font(file, &header, &table);
    int width = 0, height = 0;
    uint8_t *pixels = png_parse(const_cast<uint8_t *>(file.data()) + header.texture_offset, header.texture_size, 0,
                                &width, &height);
    GlyphInk ink;
    for (const FontFileCharInfo &c : table) {
        if (c.ch != ch) continue;
        ink.width = c.w;
        ink.centre_alpha = pixels[(size_t(c.y + c.h / 2) * width + c.x + c.w / 2) * 4 + 3];
    }
    mem_free(pixels);
    return ink;
}

TEST(QuarnfontMaker, AFixedHeightPicksTheLargestSizeThatFits)
{
    const Bytes ttf = read_file(dejavu_path);
    // DejaVu Sans: line 2384 and ascender 1901 units of 2048.  A line of 19
    // pixels is an em of 19 × 2048 / 2384 = 16.32 pixels, whose ascender is
    // 15.15, rounded up to 16; a line of 12 gives 10.31 and 9.57, so 10.
    struct Case {
        int height, baseline;
    };
    for (const Case c : {Case{19, 16}, Case{12, 10}, Case{43, 35}}) {
        quarnfont::Options options;
        options.height = c.height;
        Bytes file;
        std::string error;
        ASSERT_TRUE(quarnfont::make_font(ttf, 0, {{'A', 'C'}}, options, &file, &error)) << error;
        FontFileHeader header;
        std::vector<FontFileCharInfo> table;
        read_font(file, &header, &table);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.baseline, c.baseline) << c.height;
    }
    quarnfont::Options tall;
    tall.height = 256;
    Bytes file;
    std::string error;
    EXPECT_FALSE(quarnfont::make_font(ttf, 0, {{'A', 'C'}}, tall, &file, &error));
}

// Every alpha of a face's atlas.
std::vector<uint8_t> atlas_alphas(const Bytes &file)
{
    FontFileHeader header;
    std::vector<FontFileCharInfo> table;
    read_font(file, &header, &table);
    int width = 0, height = 0;
    uint8_t *pixels = png_parse(const_cast<uint8_t *>(file.data()) + header.texture_offset, header.texture_size, 0,
                                &width, &height);
    std::vector<uint8_t> alphas;
    for (size_t i = 0; pixels && i < size_t(width) * height; i++) alphas.push_back(pixels[i * 4 + 3]);
    mem_free(pixels);
    return alphas;
}

// A threshold turns the grey edges a face draws into full or empty pixels:
// those covered at least that much become full, and only those.
TEST(QuarnfontMaker, AThresholdLeavesOnlyFullAndEmptyPixels)
{
    const Bytes ttf = read_file(dejavu_path);
    quarnfont::Options plain, sharp;
    sharp.threshold = 100;
    Bytes plainFile, sharpFile;
    std::string error;
    ASSERT_TRUE(quarnfont::make_font(ttf, 12, {{'O', 'O'}, {'a', 'e'}}, plain, &plainFile, &error)) << error;
    ASSERT_TRUE(quarnfont::make_font(ttf, 12, {{'O', 'O'}, {'a', 'e'}}, sharp, &sharpFile, &error)) << error;
    const std::vector<uint8_t> grey = atlas_alphas(plainFile), solid = atlas_alphas(sharpFile);
    ASSERT_EQ(grey.size(), solid.size());
    ASSERT_FALSE(grey.empty());
    int edges = 0;
    for (size_t i = 0; i < grey.size(); i++) {
        edges += grey[i] > 0 && grey[i] < 255;
        EXPECT_EQ(solid[i], grey[i] >= 100 ? 255 : 0) << "pixel " << i << " of coverage " << int(grey[i]);
    }
    EXPECT_GT(edges, 0) << "the plain face has grey edges to turn";
}

TEST(QuarnfontMaker, AnOutlineDrawsARingAroundEachGlyph)
{
    // At 64 pixels the stem of I is about 9 pixels wide: solid in the plain
    // face, hollow in the outlined one, whose box grows by the stroke on
    // either side.
    const Bytes ttf = read_file(dejavu_path);
    Bytes plain, ring;
    std::string error;
    ASSERT_TRUE(quarnfont::make_font(ttf, 64, {{'I', 'I'}}, &plain, &error)) << error;
    quarnfont::Options options;
    options.outline = 1;
    ASSERT_TRUE(quarnfont::make_font(ttf, 64, {{'I', 'I'}, {' ', ' '}}, options, &ring, &error)) << error;
    const GlyphInk solid = ink_of(plain, 'I'), hollow = ink_of(ring, 'I');
    EXPECT_EQ(solid.centre_alpha, 255);
    EXPECT_EQ(hollow.centre_alpha, 0);
    EXPECT_NEAR(hollow.width, solid.width + 2, 1);
}

TEST(QuarnfontMaker, ABlankCharacterMeasuresItsAdvance)
{
    // Text is measured by the boxes of its glyphs (ink bounds), so a space
    // needs a box as wide as its advance, or "HULL AT 75%" measures as
    // "HULLAT75%".  Plain and outlined faces alike, and the no-break space.
    const Bytes ttf = read_file(dejavu_path);
    graphics_recorder::install();
    for (const double outline : {0.0, 1.0}) {
        quarnfont::Options options;
        options.outline = outline;
        Bytes file;
        std::string error;
        ASSERT_TRUE(quarnfont::make_font(ttf, 16, {{' ', 'Z'}, {0xA0, 0xA0}}, options, &file, &error)) << error;
        void *buf = mem_alloc(int64_t(file.size()), 0, 0);
        std::memcpy(buf, file.data(), file.size());
        const int font = font_parse_bitmap(buf, int(file.size()), 0, 1);
        ASSERT_NE(font, 0);
        const float size = float(font_native_size(font));
        // DejaVu's space is 651 of 2048 units: 5.09 pixels at 16, so 5.
        EXPECT_EQ(font_char_advance(font, ' ', size), 5) << outline;
        EXPECT_EQ(font_text_width(font, " ", size), 5) << outline;
        EXPECT_EQ(font_text_width(font, "\xC2\xA0", size), 5) << outline;
        // Two words apart by a space measure the space too.
        EXPECT_EQ(font_text_width(font, "A A", size),
                  font_text_width(font, "A", size) + font_char_advance(font, 'A', size) + 5)
            << outline;
        font_destroy(font);
    }
    graphics_recorder::uninstall();
}

TEST(QuarnfontMaker, RefusesWhatTheFormatCannotHold)
{
    const Bytes ttf = read_file(dejavu_path);
    Bytes file;
    std::string error;
    // Line height 350 pixels.
    EXPECT_FALSE(quarnfont::make_font(ttf, 300, quarnfont::default_ranges(), &file, &error));
    EXPECT_NE(error.find("line height"), std::string::npos) << error;
    // Line height 175 fits, but capitals rise above 127 pixels.
    error.clear();
    EXPECT_FALSE(quarnfont::make_font(ttf, 150, quarnfont::default_ranges(), &file, &error));
    EXPECT_NE(error.find("above the baseline"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(quarnfont::make_font(ttf, 16, {{0xE000, 0xE0FF}}, &file, &error));
    EXPECT_NE(error.find("none of the characters"), std::string::npos) << error;
    error.clear();
    EXPECT_FALSE(quarnfont::make_font(Bytes(100, 7), 16, quarnfont::default_ranges(), &file, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(quarnfont::make_font(ttf, 0, quarnfont::default_ranges(), &file, &error));
}

/*------------------------- The program itself --------------------------*/

fs::path tool_path()
{
#ifdef QUARNFONT_PATH
    return QUARNFONT_PATH;
#else
    return fs::read_symlink("/proc/self/exe").parent_path() / "quarnfont";
#endif
}

struct RunResult {
    int exit_code = -1;
    std::string out, err;
};

RunResult run(const std::string &args)
{
    const std::string command =
        "'" + tool_path().string() + "' " + args + " > run.out 2> run.err";
    const int status = std::system(command.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const Bytes out = read_file("run.out"), err = read_file("run.err");
    r.out.assign(out.begin(), out.end());
    r.err.assign(err.begin(), err.end());
    return r;
}

TEST(QuarnfontProgram, MakesFontsAndRefusesBadRequests)
{
    ASSERT_TRUE(fs::exists(tool_path())) << tool_path();
    const std::string font = std::string("'") + dejavu_path + "' ";

    RunResult r = run("--help");
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.out.find("quarnfont [OPTIONS] FONT.ttf SIZE OUT.font"), std::string::npos) << r.out;

    r = run("--chars 0x30-0x39 " + font + "12 digits.font");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    FontFileHeader header;
    std::vector<FontFileCharInfo> table;
    read_font(read_file("digits.font"), &header, &table);
    EXPECT_EQ(table.size(), 10u);

    // Characters of a text join the ranges; a fixed height takes no size.
    ASSERT_TRUE(std::ofstream("chars.txt") << "\xC3\x80\xD0\x96\n");
    r = run("--chars 0x41 --text chars.txt --height 14 --outline 1 " + font + "text.font");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    read_font(read_file("text.font"), &header, &table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].ch, 0xC0);
    EXPECT_EQ(table[2].ch, 0x416);
    EXPECT_EQ(header.height, 14);
    // With a language, only its texts and the default ones.
    ASSERT_TRUE(std::ofstream("texts.xml") << "<Zarvel><text name=\"a\">\xC3\x80</text>"
                                              "<text name=\"a\" language=\"ja\">\xD0\x96</text>"
                                              "<text name=\"a\" language=\"de\">\xC3\x96</text></Zarvel>");
    r = run("--chars 0x41 --language ja --text texts.xml " + font + "12 ja.font");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    read_font(read_file("ja.font"), &header, &table);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[1].ch, 0xC0);
    EXPECT_EQ(table[2].ch, 0x416);
    EXPECT_NE(run("--text texts.xml " + font + "12 x.font --language").exit_code, 0);
    // With a size too, the glyphs take that size in a line of that height.
    r = run("--chars 0x41 --height 20 " + font + "12 small.font");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    read_font(read_file("small.font"), &header, &table);
    EXPECT_EQ(header.height, 20);
    // DejaVu's ascender, 1901 of 2048 units, at 12 pixels: 11.14, rounded up.
    EXPECT_EQ(header.baseline, 12);
    // A baseline asked for moves the line's ink, not the glyphs' own tops.
    r = run("--chars 0x41 --height 20 --baseline 16 " + font + "12 low.font");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<FontFileCharInfo> lowTable;
    read_font(read_file("low.font"), &header, &lowTable);
    EXPECT_EQ(header.baseline, 16);
    ASSERT_EQ(lowTable.size(), table.size());
    EXPECT_EQ(lowTable[0].ascent, table[0].ascent);
    EXPECT_NE(run("--baseline -1 " + font + "12 x.font").exit_code, 0);
    EXPECT_NE(run("--baseline 2.5 " + font + "12 x.font").exit_code, 0);
    EXPECT_EQ(run("--chars 0x41 --threshold 60 " + font + "12 sharp.font").exit_code, 0);
    EXPECT_NE(run("--threshold 0 " + font + "12 x.font").exit_code, 0);
    EXPECT_NE(run("--threshold 256 " + font + "12 x.font").exit_code, 0);
    EXPECT_NE(run("--height 14 " + font + "0 x.font").exit_code, 0);
    EXPECT_NE(run("--height 0 " + font + "x.font").exit_code, 0);
    EXPECT_NE(run("--height 1.5 " + font + "x.font").exit_code, 0);
    EXPECT_NE(run("--outline -1 " + font + "12 x.font").exit_code, 0);
    EXPECT_NE(run("--text missing.txt " + font + "12 x.font").exit_code, 0);

    r = run(font + "300 big.font");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("line height"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("big.font"));

    EXPECT_NE(run("").exit_code, 0);
    EXPECT_NE(run(font + "12").exit_code, 0);
    EXPECT_NE(run(font + "twelve x.font").exit_code, 0);
    EXPECT_NE(run("missing.ttf 12 x.font").exit_code, 0);
    r = run("--chars 0x50-0x40 " + font + "12 x.font");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("0x50-0x40"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists("x.font"));
}

}  // namespace

}  // namespace quarnfont_test
