// Bitmap fonts: a texture atlas of pre-drawn glyphs from a FONT file, with
// metrics scaled from the font's native line height to the size asked for.

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/strutil.h>
#include <quarn/texture.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "font/font-file.h"
#include "font/font-internal.h"

namespace {

// Turns a parsed FONT file into a lookup table of glyph boxes and uses it to measure text and
// build textured quads for it. font_bitmap_init fills one BitmapFont, hangs it on the Font and
// installs the callbacks; until it succeeds none of them may run, since they read that table
// unchecked. Strings are walked one UTF-8 character at a time, with a pen position that moves by
// kerning and width. Metrics stay in native pixels and are multiplied by size / height on use.
// Measuring and layout repeat the same pen arithmetic, so a change to one must be made in the
// others too.
constexpr int NUM_PAGES = 0x110000 / 256;

// Sizes and kerning are in pixels at the native line height. descent counts downwards from the
// baseline and is negative for a glyph that ends above it.
struct CharInfo {
    Vector2f uv0, uv1;  // top-left and bottom-right texture coordinates
    int width;
    int ascent, descent;
    float prekern, postkern;
};

// Head of a single allocation that also holds the page table, the index pages and the glyph
// entries, in that order, so one mem_free releases them all.
struct BitmapFont {
    int height, baseline;
    int ascent, descent;  // extremes over all glyphs
    int texture;
    int num_charinfo_pages;
    // Pages of 256 code points, each code point's index in glyphs (0: not in
    // the font, an all-zero entry); null for empty pages.  Indices rather than
    // whole entries: a face for Japanese or Chinese texts spreads a few
    // thousand characters over a hundred pages or more.
    uint32_t **charinfo;
    CharInfo *glyphs;
};

BitmapFont *data_of(Font *font)
{
    return static_cast<BitmapFont *>(font->private_);
}

// Null when the character's page holds nothing: such a character takes up
// no room at all.
const CharInfo *lookup(const BitmapFont *bf, int32_t ch)
{
    // The negative test also catches the -1 that utf8_read answers for a broken sequence, so bad
    // bytes are skipped.
    if (ch < 0 || ch / 256 >= bf->num_charinfo_pages) {
        return nullptr;
    }
    const uint32_t *page = bf->charinfo[ch / 256];
    return page ? &bf->glyphs[page[ch % 256]] : nullptr;
}

// Whole pixels only when the font is not antialiased, so that edges stay
// sharp.
float snap(const Font *font, float value)
{
    return font->antialias ? value : std::round(value);
}

// A font with height 32 drawn at size 16 scales by 0.5. The height cannot be zero because
// font_bitmap_init refuses such files.
float scale_of(Font *font, float size)
{
    return size / data_of(font)->height;
}

int bitmap_native_size(Font *font)
{
    return data_of(font)->height;
}

void bitmap_get_metrics(Font *font, float size, float *height_ret, float *baseline_ret,
                        float *ascent_ret, float *descent_ret)
{
    const BitmapFont *bf = data_of(font);
    const float m = scale_of(font, size);
    *height_ret = size;
    *baseline_ret = bf->baseline * m;
    *ascent_ret = bf->ascent * m;
    *descent_ret = bf->descent * m;
}

float bitmap_char_advance(Font *font, int32_t ch, float size)
{
    const CharInfo *c = lookup(data_of(font), ch);
    if (!c) {
        return 0;
    }
    return snap(font, (c->width + c->prekern + c->postkern) * scale_of(font, size));
}

// Without antialiasing the pen is rounded at the start of each glyph, while bitmap_char_advance
// rounds a whole advance once. With prekern 0.25, width 10 and postkern 0.25 at scale 1, this
// answers 10 and bitmap_char_advance 11, so advances cannot simply be added up.
float bitmap_text_advance(Font *font, const char *str, float size)
{
    const BitmapFont *bf = data_of(font);
    const float m = scale_of(font, size);
    float x = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        const CharInfo *c = lookup(bf, ch);
        if (c) {
            const float start = snap(font, x + c->prekern * m);
            x = start + (c->width + c->postkern) * m;
        }
    }
    return snap(font, x);
}

void bitmap_get_text_bounds(Font *font, const char *str, float size, float *left_ret,
                            float *right_ret)
{
    const BitmapFont *bf = data_of(font);
    const float m = scale_of(font, size);
    // Starting from 0 keeps the origin inside the bounds: left goes below 0 only through negative
    // kerning, and an empty string gives 0 and 0.
    float left = 0, right = 0, x = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        const CharInfo *c = lookup(bf, ch);
        if (!c) {
            continue;
        }
        const float glyph_left = snap(font, x + c->prekern * m);
        const float glyph_right = snap(font, glyph_left + c->width * m);
        left = std::min(left, glyph_left);
        right = std::max(right, glyph_right);
        // The pen moves on from the unrounded width, not from glyph_right, to stay in step with
        // bitmap_layout_quads.
        x = glyph_left + (c->width + c->postkern) * m;
    }
    *left_ret = left;
    *right_ret = right;
}

void bitmap_get_text_ink(Font *font, const char *str, float size, float *above_ret,
                         float *below_ret)
{
    const BitmapFont *bf = data_of(font);
    const float m = scale_of(font, size);
    int above = 0, below = 0;
    // The first inked glyph sets both extremes outright, so they can be negative. A lone glyph 4
    // high with ascent 9 has descent -5, and its ink ends 5 native pixels above the baseline.
    // Without ink both answers are 0.
    bool inked = false;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        const CharInfo *c = lookup(bf, ch);
        // A blank glyph's box holds no ink.
        if (!c || ch == ' ' || ch == 0xA0 || ch == 0x3000 || c->ascent + c->descent <= 0) {
            continue;
        }
        above = inked ? std::max(above, c->ascent) : c->ascent;
        below = inked ? std::max(below, c->descent) : c->descent;
        inked = true;
    }
    *above_ret = above * m;
    *below_ret = below * m;
}

// vertices needs room for four entries per character of str; nothing here checks its size. Answers
// the number of quads written, which may be less than the number of characters.
int bitmap_layout_quads(Font *font, const char *str, float size, const Vector3f *origin,
                        int v_flip, FontTextVertex *vertices, float *advance_ret, int *texture_ret)
{
    const BitmapFont *bf = data_of(font);
    const float m = scale_of(font, size);
    // The sign decides which way is up. With y 100, ascent 10, descent 2 and scale 1, top and
    // bottom are 110 and 98, or 90 and 102 when flipped.
    const float a = v_flip ? -m : m;

    const float y = origin->y, z = origin->z;
    float x = origin->x;
    int num_quads = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        const CharInfo *c = lookup(bf, ch);
        if (!c) {
            continue;
        }
        const float char_x = snap(font, x + c->prekern * m);
        // A glyph without width gets no quad but still moves the pen by its kerning.
        if (c->width > 0) {
            const float right = char_x + c->width * m;
            const float top = y + c->ascent * a;
            const float bottom = y - c->descent * a;
            FontTextVertex *v = &vertices[num_quads * 4];
            v[0] = {char_x, top, z, c->uv0.x, c->uv0.y};
            v[1] = {right, top, z, c->uv1.x, c->uv0.y};
            v[2] = {right, bottom, z, c->uv1.x, c->uv1.y};
            v[3] = {char_x, bottom, z, c->uv0.x, c->uv1.y};
            num_quads++;
        }
        x = char_x + (c->width + c->postkern) * m;
    }
    *advance_ret = snap(font, x - origin->x);
    *texture_ret = bf->texture;
    return num_quads;
}

Text *bitmap_render(Font *font, const char *str, float size, const Vector3f *origin, int v_flip)
{
    // A character is at least one byte, so there are never more quads than
    // bytes.
    const size_t max_quads = std::max<size_t>(std::strlen(str), 1);
    FontTextVertex *vertices = static_cast<FontTextVertex *>(
        mem_alloc(int64_t(max_quads) * 4 * sizeof(FontTextVertex), 0, MEM_ALLOC_TEMP));
    if (!vertices) {
        return nullptr;
    }
    float advance = 0;
    int texture = 0;
    const int num_quads =
        bitmap_layout_quads(font, str, size, origin, v_flip, vertices, &advance, &texture);
    Text *text = font_new_quads_text(vertices, num_quads, texture, advance);
    mem_free(vertices);
    return text;
}

// Clearing private_ makes a second call do nothing.
void bitmap_destroy(Font *font)
{
    BitmapFont *bf = data_of(font);
    if (bf) {
        texture_destroy(bf->texture);
        mem_free(bf);
        font->private_ = nullptr;
    }
}

}  // namespace

// Answers 1 on success and 0 on failure. With reuse set, data is freed either way; font is
// modified only on success.
int font_bitmap_init(Font *font, void *data, int len, int mem_flags, int reuse)
{
    const int flags = mem_flags & ~MEM_ALLOC_CLEAR;
    // Everything the fail label releases starts out null or 0, and these variables are declared up
    // here because C++ forbids a goto past an initialisation.
    FontFileCharInfo *entries = nullptr;
    int texture = 0;
    BitmapFont *bf = nullptr;
    // One bit per page of 256 code points: U+3042 is on page 48, which is bit 16 of word 1.
    uint32_t used[NUM_PAGES / 32] = {};
    int highest_page = -1, num_used_pages = 0;
    int64_t alloc_size = 0;
    int width, height;

    FontFileHeader header;
    // A zero line height would make every scale factor infinite.
    if (!font_parse_header(data, len, &header) || header.height == 0
        || header.charinfo_count == 0) {
        goto fail;
    }
    entries = static_cast<FontFileCharInfo *>(
        mem_alloc(int64_t(header.charinfo_count) * sizeof(*entries), 0, flags | MEM_ALLOC_TEMP));
    if (!entries
        || !font_parse_charinfo(static_cast<uint8_t *>(data) + header.charinfo_offset,
                                header.charinfo_count, header.version, entries)) {
        goto fail;
    }

    // reuse is 0 because the image lies inside data and is not a block of its own to free.
    texture = texture_parse(static_cast<uint8_t *>(data) + header.texture_offset,
                            header.texture_size, flags, 1, 0);
    if (!texture) {
        goto fail;
    }

    for (int i = 0; i < header.charinfo_count; i++) {
        const int32_t ch = entries[i].ch;
        // The filling loop below must skip exactly the same entries, or it would write through a
        // null page pointer.
        if (ch >= 0 && ch < 0x110000) {
            const int page = ch / 256;
            if (!(used[page / 32] & (1u << (page % 32)))) {
                used[page / 32] |= 1u << (page % 32);
                num_used_pages++;
            }
            highest_page = std::max(highest_page, page);
        }
    }
    if (highest_page < 0) {
        goto fail;
    }

    // The parts of the block are laid end to end without padding, which works only while these
    // alignments hold.
    static_assert(alignof(CharInfo) <= alignof(uint32_t) && alignof(uint32_t *) % alignof(uint32_t) == 0);
    // Characters on pages 0 and 48 alone need 49 page pointers but only two index pages. The extra
    // glyph entry is the all-zero one at index 0.
    alloc_size = int64_t(sizeof(BitmapFont)) + int64_t(highest_page + 1) * sizeof(uint32_t *)
        + int64_t(num_used_pages) * 256 * sizeof(uint32_t)
        + (int64_t(header.charinfo_count) + 1) * sizeof(CharInfo);
    // Clearing is essential: null page pointers, index 0 for absent characters, the blank entry 0
    // and the starting extremes all rely on it.
    bf = static_cast<BitmapFont *>(mem_alloc(alloc_size, 0, flags | MEM_ALLOC_CLEAR));
    if (!bf) {
        goto fail;
    }
    bf->num_charinfo_pages = highest_page + 1;
    bf->charinfo = reinterpret_cast<uint32_t **>(bf + 1);
    {
        uint32_t *block = reinterpret_cast<uint32_t *>(bf->charinfo + bf->num_charinfo_pages);
        for (int page = 0; page <= highest_page; page++) {
            if (used[page / 32] & (1u << (page % 32))) {
                bf->charinfo[page] = block;
                block += 256;
            }
        }
        bf->glyphs = reinterpret_cast<CharInfo *>(block);
    }

    width = texture_width(texture);
    height = texture_height(texture);
    // Numbering starts at 1 to leave entry 0 blank.
    for (int i = 0, next = 1; i < header.charinfo_count; i++) {
        const FontFileCharInfo &e = entries[i];
        if (e.ch < 0 || e.ch >= 0x110000) {
            continue;
        }
        // A character listed again takes its first place over.
        uint32_t &index = bf->charinfo[e.ch / 256][e.ch % 256];
        if (!index) {
            index = uint32_t(next++);
        }
        CharInfo &c = bf->glyphs[index];
        // Atlas pixels become fractions of the texture: x 64 in a texture 256 wide gives 0.25.
        c.uv0 = {float(e.x) / width, float(e.y) / height};
        c.uv1 = {float(e.x + e.w) / width, float(e.y + e.h) / height};
        c.width = e.w;
        c.ascent = e.ascent;
        c.descent = e.h - e.ascent;
        // Kerning is stored in 1/256 pixel, so 128 means half a pixel.
        c.prekern = e.prekern / 256.0f;
        c.postkern = e.postkern / 256.0f;
        bf->ascent = std::max(bf->ascent, c.ascent);
        bf->descent = std::max(bf->descent, c.descent);
    }

    bf->height = header.height;
    bf->baseline = header.baseline;
    bf->texture = texture;
    mem_free(entries);
    if (reuse) {
        mem_free(data);
    }
    font->private_ = bf;
    font->native_size = bitmap_native_size;
    font->get_metrics = bitmap_get_metrics;
    font->char_advance = bitmap_char_advance;
    font->text_advance = bitmap_text_advance;
    font->get_text_bounds = bitmap_get_text_bounds;
    font->get_text_ink = bitmap_get_text_ink;
    font->render = bitmap_render;
    font->layout_quads = bitmap_layout_quads;
    font->destroy = bitmap_destroy;
    return 1;

// bf needs no release here, as its allocation is the last step that can fail.
fail:
    texture_destroy(texture);
    mem_free(entries);
    if (reuse) {
        mem_free(data);
    }
    return 0;
}
