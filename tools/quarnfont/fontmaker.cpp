/*
 * Turns the bytes of a scalable font into the bytes of a FONT file: a header, a table with one
 * 16-byte row per glyph, and a PNG atlas. make_font checks its arguments, has render_glyphs draw
 * the wanted characters with FreeType, places the bitmaps with pack, paints them into one image
 * and writes the three parts. The limits checked on the way come from the field widths of the file
 * and from the PNG limits. The other public functions build the Ranges it takes, from range text,
 * plain text or marked-up text; ranges may overlap, since a code point is rendered once.
 */
#include "fontmaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <quarn/memory.h>

#include <quarn/strutil.h>

#include "utility/png.h"

namespace quarnfont {

namespace {

// The engine decodes no PNG wider or taller than this, nor of more pixels
// than PNG_MAX_PIXELS.
constexpr int MAX_ATLAS_SIDE = PNG_MAX_SIDE;
// Blank pixels between glyphs, so that filtering never picks up a neighbour.
constexpr int PADDING = 1;

// render_glyphs fills in all but x and y, which pack sets later. prekern + w + postkern adds up to
// the advance: a bitmap 7 pixels wide, placed 1 pixel right of the pen with an advance of 10, has
// prekern 256 and postkern 512.
struct Glyph {
    int32_t ch = 0;
    int w = 0, h = 0;
    // Rows from the baseline up to the top of the bitmap; the file keeps it in one signed byte.
    int ascent = 0;
    int prekern = 0, postkern = 0;  // 8.8 fixed point
    std::vector<uint8_t> coverage;  // w x h
    int x = 0, y = 0;
};

std::string hex(int32_t ch)
{
    char buf[16];
    // Pads to four digits and grows beyond that: 0x41 reads U+0041, 0x1F600 reads U+1F600.
    std::snprintf(buf, sizeof(buf), "U+%04X", unsigned(ch));
    return buf;
}

// %g drops trailing zeros, so in messages a size of 12.0 reads 12 and one of 12.5 reads 12.5.
std::string number(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", value);
    return buf;
}

bool parse_code_point(const std::string &text, int32_t *value_ret)
{
    // strtol would accept a sign, and would turn an empty string into 0 with nothing left over to
    // object to, so both are refused first.
    if (text.empty() || text[0] == '-' || text[0] == '+') {
        return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure here.
    errno = 0;
    char *end;
    // Base 0 lets the prefix decide: "0x41" and "65" both give 65. Text left over after the
    // number, as in "65x", makes *end non-zero and is refused below.
    const long value = std::strtol(text.c_str(), &end, 0);
    if (errno || *end || value < 0 || value > 0x10FFFF) {
        return false;
    }
    *value_ret = int32_t(value);
    return true;
}

// Shelf packing into a given width; answers the height used, or -1 when a
// glyph is wider than the atlas.
int pack(std::vector<Glyph *> &order, int width)
{
    // Glyphs go left to right until the next would cross the right edge; then a shelf starts below
    // the tallest glyph of the last one. Three glyphs of 10x16 in a width of 24 land at (1,1),
    // (12,1) and (1,18), and the height is 18 + 16 + 1 = 35.
    int x = PADDING, y = PADDING, shelf = 0;
    for (Glyph *g : order) {
        // Past this test a glyph is sure to fit at the start of a shelf, so the wrap below cannot
        // leave an empty shelf behind.
        if (g->w + 2 * PADDING > width) {
            return -1;
        }
        if (x + g->w + PADDING > width) {
            x = PADDING;
            y += shelf + PADDING;
            shelf = 0;
        }
        // Each call overwrites the positions, so those of the last width tried are the ones that
        // stand.
        g->x = x;
        g->y = y;
        x += g->w + PADDING;
        shelf = std::max(shelf, g->h);
    }
    return y + shelf + PADDING;
}

// High byte first. Only the low 16 bits are kept, so a negative value comes out in two's
// complement: -256 gives FF 00.
void put16(std::vector<uint8_t> &out, int value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void put32(std::vector<uint8_t> &out, int32_t value)
{
    // Shifting as unsigned keeps the sign bit from being smeared over the upper half.
    put16(out, int(uint32_t(value) >> 16));
    put16(out, value & 0xFFFF);
}

// Renders the glyph of `index` into the face's slot, or (with a stroker)
// into `*owned`, which the caller frees; answers the bitmap and its place.
bool render_one(FT_Face face, FT_UInt index, FT_Stroker stroker, FT_Glyph *owned, const FT_Bitmap **bitmap_ret,
                int *left_ret, int *top_ret)
{
    // Bitmaps embedded in the font are ignored, so that the slot holds an outline, which the
    // stroker needs.
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    if (!stroker) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return false;
        }
        *bitmap_ret = &face->glyph->bitmap;
        *left_ret = face->glyph->bitmap_left;
        *top_ret = face->glyph->bitmap_top;
        return true;
    }
    FT_Glyph glyph;
    // This is a copy independent of the slot: stroking and rendering it leave face->glyph as
    // loaded, and render_glyphs still reads the advance there.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) {
        return false;
    }
    *owned = glyph;
    // An outline without contours (a space) has nothing to stroke.
    if (face->glyph->outline.n_contours > 0 && FT_Glyph_Stroke(owned, stroker, 1) != 0) {
        return false;
    }
    // The last argument frees the outline glyph once the bitmap glyph has replaced it in *owned.
    // On failure *owned keeps the old one, so the caller has one thing to free either way.
    if (FT_Glyph_To_Bitmap(owned, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        return false;
    }
    const FT_BitmapGlyph bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(*owned);
    *bitmap_ret = &bitmap_glyph->bitmap;
    *left_ret = bitmap_glyph->left;
    *top_ret = bitmap_glyph->top;
    return true;
}

// Appends one Glyph for each character the font has, in the order the ranges name them; the file's
// table keeps that order. The first character that cannot be rendered or does not fit the file's
// fields ends the work with *error set.
bool render_glyphs(FT_Face face, double size, const Ranges &ranges, FT_Stroker stroker,
                   std::vector<Glyph> *glyphs, std::string *error)
{
    std::set<int32_t> seen;
    for (const auto &[first, last] : ranges) {
        for (int32_t ch = first; ch <= last; ch++) {
            // Ranges from the command line and from texts may overlap; a second row for the same
            // character would also put its bitmap in the atlas twice.
            if (!seen.insert(ch).second) {
                continue;
            }
            const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
            if (!index) {
                continue;  // the font lacks it
            }
            FT_Glyph owned = nullptr;
            const FT_Bitmap *bitmap = nullptr;
            int left = 0, top = 0;
            const bool rendered = render_one(face, index, stroker, &owned, &bitmap, &left, &top);
            // Failures are noted here instead of returned at once, so that each path passes the
            // FT_Done_Glyph below.
            std::string problem;
            Glyph g;
            if (!rendered) {
                problem = "cannot render " + hex(ch);
            } else {
                g.ch = ch;
                g.w = int(bitmap->width);
                g.h = int(bitmap->rows);
                g.ascent = top;
                // FreeType gives the advance in 1/64 pixel. It is the plain glyph's advance even
                // when a stroker drew the bitmap, so an outlined face keeps the spacing of the
                // filled one.
                const double advance = face->glyph->advance.x / 64.0;
                if (g.w == 0 && advance > 0) {
                    // A blank character (a space) gets an empty box as wide as
                    // its advance: text is measured by the boxes of its glyphs,
                    // and a space without one would measure nothing.
                    g.w = int(std::lround(advance));
                    // No rows means no coverage to copy; the box has a width only. An advance of
                    // 4.25 gives a width of 4 and leaves 64 (a quarter pixel) for postkern.
                    g.h = 0;
                    left = 0;
                }
                g.prekern = left * 256;
                // What remains of the advance after the offset and the box. It turns negative when
                // the ink reaches past the next pen position: left 1, width 11 and advance 10 give
                // -512.
                g.postkern = int(std::lround((advance - left - g.w) * 256));
                if (g.w > 255 || g.h > 255) {
                    problem = hex(ch) + " is " + std::to_string(g.w) + "x" + std::to_string(g.h)
                        + " pixels at size " + number(size) + "; glyphs may be at most 255x255";
                } else if (g.ascent < -128 || g.ascent > 127) {
                    problem = hex(ch) + " has its top " + std::to_string(g.ascent)
                        + " pixels above the baseline at size " + number(size)
                        + "; at most 127 (and at least -128) fit";
                } else if (g.prekern < -32768 || g.prekern > 32767 || g.postkern < -32768
                           || g.postkern > 32767) {
                    problem = hex(ch) + " is placed more than 127 pixels from its pen position at size "
                        + number(size);
                } else if (g.w > 0 && g.h > 0 && bitmap->pixel_mode != FT_PIXEL_MODE_GRAY) {
                    problem = "unexpected bitmap kind for " + hex(ch);
                } else {
                    g.coverage.resize(size_t(g.w) * g.h);
                    for (int r = 0; r < g.h; r++) {
                        // A row may be padded, so rows are copied one by one, pitch bytes apart.
                        // With a negative pitch the bottom row comes first in memory: of 3 rows at
                        // pitch -4, the top one starts at byte 8.
                        const uint8_t *src = bitmap->pitch >= 0
                            ? bitmap->buffer + r * bitmap->pitch
                            : bitmap->buffer + (g.h - 1 - r) * -bitmap->pitch;
                        std::memcpy(&g.coverage[size_t(r) * g.w], src, size_t(g.w));
                    }
                }
            }
            // Only now, since with a stroker `bitmap` points into this glyph.
            if (owned) {
                FT_Done_Glyph(owned);
            }
            if (!problem.empty()) {
                *error = problem;
                return false;
            }
            glyphs->push_back(std::move(g));
        }
    }
    return true;
}

}  // namespace

Ranges default_ranges()
{
    return {{0x20, 0x7E}, {0xA0, 0xFF}};
}

bool parse_ranges(const std::string &text, Ranges *ranges_ret, std::string *error)
{
    // Collected in a local list, so that *ranges_ret is unchanged when a later item turns out bad.
    Ranges ranges;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t dash = item.find('-');
        int32_t first, last;
        // A lone code point becomes a range of one. "0x41-0x5A" gives 65 to 90. A second dash, as
        // in "1-2-3", is left over in the second number and fails there; an empty item, as after a
        // trailing comma, fails as an empty number.
        const bool ok = dash == std::string::npos
            ? parse_code_point(item, &first) && ((last = first), true)
            : parse_code_point(item.substr(0, dash), &first)
                && parse_code_point(item.substr(dash + 1), &last);
        if (!ok || last < first) {
            *error = "bad character range \"" + item + "\" in \"" + text + "\"";
            return false;
        }
        ranges.emplace_back(first, last);
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    *ranges_ret = std::move(ranges);
    return true;
}

void add_text_chars(const std::string &text, Ranges *ranges)
{
    // The set brings each character down to a single one-character range, in ascending order,
    // however often the text repeats it.
    std::set<int32_t> chars;
    const char *p = text.c_str();
    while (*p) {
        const int32_t ch = utf8_read(&p);
        // Leaves out line breaks, tabs and other control characters, as well as any negative
        // result.
        if (ch >= 0x20) {
            chars.insert(ch);
        }
    }
    for (int32_t ch : chars) {
        ranges->emplace_back(ch, ch);
    }
}

void add_language_text_chars(const std::string &document, const std::string &language, Ranges *ranges)
{
    // A plain scan for the tags, without an XML parser. `at` moves forward on each turn, and a tag
    // or element that is never closed ends the scan with the characters found so far kept.
    size_t at = 0;
    while ((at = document.find("<text", at)) != std::string::npos) {
        const size_t tag_end = document.find('>', at);
        if (tag_end == std::string::npos) {
            return;
        }
        // Within bounds: the '>' found above lies at at + 5 or later.
        const char after = document[at + 5];
        if (after != ' ' && after != '\t' && after != '\n' && after != '\r' && after != '>' && after != '/') {
            at += 5;  // another element whose name starts "text"
            continue;
        }
        const std::string tag = document.substr(at, tag_end - at);
        at = tag_end + 1;
        if (tag.back() == '/') {
            continue;  // an empty element
        }
        std::string code;
        bool has_language = false;
        // The attribute may stand in either kind of quotes. The blank required before it keeps a
        // longer name that ends in "language" from matching; tag[k - 1] exists because the tag
        // begins with "<text".
        for (const char quote : {'"', '\''}) {
            const std::string key = std::string("language=") + quote;
            const size_t k = tag.find(key);
            if (k != std::string::npos && (tag[k - 1] == ' ' || tag[k - 1] == '\t' || tag[k - 1] == '\n' || tag[k - 1] == '\r')) {
                const size_t end = tag.find(quote, k + key.size());
                code = tag.substr(k + key.size(), end == std::string::npos ? std::string::npos : end - k - key.size());
                has_language = true;
            }
        }
        const size_t close = document.find("</text>", at);
        if (close == std::string::npos) {
            return;
        }
        // The code must match exactly, letter case included: with language "fr" an element marked
        // "de" is skipped, one without the attribute is taken.
        if (!has_language || code == language) {
            add_text_chars(document.substr(at, close - at), ranges);
        }
        at = close + 7;
    }
}

bool make_font(const std::vector<uint8_t> &font_file, double size, const Ranges &ranges,
               std::vector<uint8_t> *out, std::string *error)
{
    // The default Options set no line height, so here size must be above 0.
    return make_font(font_file, size, ranges, Options(), out, error);
}

bool make_font(const std::vector<uint8_t> &font_file, double size, const Ranges &ranges,
               const Options &options, std::vector<uint8_t> *out, std::string *error)
{
    if (options.height > 255) {
        *error = "a line height of " + std::to_string(options.height) + " pixels; at most 255 fit";
        return false;
    }
    // Written as !(x >= 0) so that NaN is refused too, which x < 0 would let through. The size
    // test below does the same.
    if (!(options.outline >= 0) || !std::isfinite(options.outline)) {
        *error = "the outline must be a width of 0 pixels or more";
        return false;
    }
    // A size of 0 passes only together with a line height, from which the size is then worked out.
    if ((options.height <= 0 || size != 0) && (!(size > 0) || !std::isfinite(size))) {
        *error = "the size must be a positive number of pixels";
        return false;
    }
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0) {
        *error = "cannot start FreeType";
        return false;
    }
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
    std::vector<Glyph> glyphs;
    bool ok = false;
    int height = 0, baseline = 0;
    // Runs once; a break at any failure leads to the one cleanup below, with ok still false.
    do {
        // FreeType reads from font_file without copying it, so the vector has to outlive the face.
        if (FT_New_Memory_Face(library, font_file.data(), FT_Long(font_file.size()), 0, &face)
            != 0) {
            *error = "not a font FreeType can read";
            break;
        }
        // The em is a divisor in the sizes below.
        if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            *error = "the font is not scalable";
            break;
        }
        const double em = face->units_per_EM;
        if (options.height > 0 && !(size > 0)) {
            // The largest em size whose line height is at most the one asked for.
            size = options.height * em / face->height;
            // Rounding in the division can leave the product a hair above the whole number, and
            // ceil would then add a pixel. Stepping to the next smaller double until the height
            // fits removes that excess.
            while (size > 0 && std::ceil(face->height * size / em) > options.height) {
                size = std::nextafter(size, 0.0);
            }
        }
        // Font units scaled to pixels and rounded up: a face height of 1200 with an em of 1000 at
        // size 13 gives 15.6, so 16 lines of pixels.
        height = int(std::ceil(face->height * size / em));
        if (options.height > 0) {
            height = options.height;
        }
        baseline = int(std::ceil(face->ascender * size / em));
        if (options.baseline >= 0) {
            baseline = options.baseline;
        }
        // Both are stored in one byte.
        if (height > 255 || baseline > 255) {
            *error = "at size " + number(size) + " the line height is "
                + std::to_string(height) + " and the ascender " + std::to_string(baseline)
                + " pixels; both may be at most 255";
            break;
        }
        if (height < 1 || baseline < 0) {
            *error = "the size is too small for a line height of a pixel";
            break;
        }
        // The size goes in as 1/64 points; at 72 dots per inch a point is a pixel. 13.33 becomes
        // 853, so glyphs are drawn at the nearest 1/64 pixel.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) {
            *error = "FreeType refuses the size";
            break;
        }
        if (options.outline > 0) {
            if (FT_Stroker_New(library, &stroker) != 0) {
                *error = "cannot start the FreeType stroker";
                break;
            }
            // The radius is in 1/64 pixel as well: an outline of 1.5 is passed as 96.
            FT_Stroker_Set(stroker, FT_Fixed(std::lround(options.outline * 64)), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
        }
        if (!render_glyphs(face, size, ranges, stroker, &glyphs, error)) {
            break;
        }
        if (options.threshold > 0) {
            for (Glyph &g : glyphs) {
                // With a threshold of 128, coverage 127 becomes 0 and 128 becomes 255.
                for (uint8_t &c : g.coverage) c = c >= options.threshold ? 255 : 0;
            }
        }
        if (glyphs.empty()) {
            *error = "the font has none of the characters asked for";
            break;
        }
        // The glyph count has 16 bits in the header.
        if (glyphs.size() > 65535) {
            *error = "more than 65535 characters";
            break;
        }
        ok = true;
    } while (false);
    // The stroker and the face go before the library they were made from. The glyphs hold copies
    // of their pixels and stay valid.
    if (stroker) {
        FT_Stroker_Done(stroker);
    }
    if (face) {
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    if (!ok) {
        return false;
    }

    // Tallest first keeps the shelves full; the narrowest square-ish atlas
    // that holds everything wins.
    std::vector<Glyph *> order;
    // pack writes positions through these pointers, so `glyphs` must not grow or be reordered from
    // here on. Only the pointers are sorted.
    for (Glyph &g : glyphs) {
        order.push_back(&g);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const Glyph *a, const Glyph *b) { return a->h > b->h; });
    int atlas_w = 0, atlas_h = 0;
    // Doubles the width until the height no longer exceeds it. For 95 glyphs of 10x16, width 64
    // needs a height of 324 and 128 needs 154, while 256 needs 86, so the atlas is 256x86. At the
    // greatest width a taller result is let through, for the check below to refuse.
    for (int width = 64; width <= MAX_ATLAS_SIDE; width *= 2) {
        const int h = pack(order, width);
        if (h > 0 && (h <= width || width == MAX_ATLAS_SIDE)) {
            atlas_w = width;
            atlas_h = h;
            break;
        }
    }
    if (!atlas_w || atlas_h > MAX_ATLAS_SIDE) {
        *error = "the glyphs do not fit an atlas of " + std::to_string(MAX_ATLAS_SIDE) + "x"
            + std::to_string(MAX_ATLAS_SIDE) + " pixels";
        return false;
    }
    if (int64_t(atlas_w) * atlas_h > PNG_MAX_PIXELS) {
        *error = "the glyphs need an atlas of " + std::to_string(atlas_w) + "x" + std::to_string(atlas_h)
            + " pixels, more than the " + std::to_string(PNG_MAX_PIXELS) + " the engine decodes";
        return false;
    }

    // White ink whose alpha is the coverage, so that the draw colour tints it.
    std::vector<uint8_t> pixels(size_t(atlas_w) * atlas_h * 4, 0);
    // Empty pixels are white too, with alpha 0, so blending across a glyph's edge changes the
    // alpha and not the colour.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
    }
    for (const Glyph &g : glyphs) {
        for (int r = 0; r < g.h; r++) {
            for (int c = 0; c < g.w; c++) {
                pixels[(size_t(g.y + r) * atlas_w + g.x + c) * 4 + 3] =
                    g.coverage[size_t(r) * g.w + c];
            }
        }
    }
    uint32_t png_size = 0;
    void *png = png_create(pixels.data(), atlas_w, atlas_h, 1, 9, 0, 0, &png_size);
    if (!png) {
        *error = "cannot encode the atlas";
        return false;
    }

    const int count = int(glyphs.size());
    // The header is 24 bytes and a row 16, matching the writes below; a change to either has to be
    // made here as well. The 191 characters of the default ranges put the image at 24 + 3056 =
    // 3080.
    const int table_offset = 24;
    const int texture_offset = table_offset + count * 16;
    // Nothing below can report a failure, so a call that returns false leaves *out as it was.
    out->clear();
    out->insert(out->end(), {'F', 'O', 'N', 'T', 1, uint8_t(height), uint8_t(baseline), 0});
    put32(*out, table_offset);
    put16(*out, count);
    put16(*out, 16);
    put32(*out, texture_offset);
    put32(*out, int32_t(png_size));
    for (const Glyph &g : glyphs) {
        put32(*out, g.ch);
        put16(*out, g.x);
        put16(*out, g.y);
        out->push_back(uint8_t(g.w));
        out->push_back(uint8_t(g.h));
        out->push_back(uint8_t(int8_t(g.ascent)));
        // Fills the row up to 16 bytes.
        out->push_back(0);
        put16(*out, g.prekern & 0xFFFF);
        put16(*out, g.postkern & 0xFFFF);
    }
    const uint8_t *png_bytes = static_cast<const uint8_t *>(png);
    out->insert(out->end(), png_bytes, png_bytes + png_size);
    mem_free(png);
    return true;
}

}  // namespace quarnfont
