#pragma once

// FONT files made by hand for the font tests: a header, a table and a PNG
// atlas whose glyph boxes are solid white ink.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <quarn/memory.h>

#include "utility/png.h"

namespace fonttest {

using Bytes = std::vector<uint8_t>;

struct Glyph {
    int32_t ch;
    int x, y, w, h;
    int ascent;
    int prekern, postkern;  // 1/256 pixel
};

inline void put16(Bytes &out, int value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

inline void put32(Bytes &out, int64_t value)
{
    put16(out, int(uint32_t(value) >> 16));
    put16(out, int(value & 0xFFFF));
}

// A w x h RGBA image, transparent except for each glyph's box.
inline Bytes atlas_png(int w, int h, const std::vector<Glyph> &glyphs)
{
    std::vector<uint8_t> pixels(size_t(w) * h * 4, 0);
    for (const Glyph &g : glyphs) {
        for (int y = std::max(g.y, 0); y < g.y + g.h && y < h; y++) {
            for (int x = std::max(g.x, 0); x < g.x + g.w && x < w; x++) {
                std::memset(&pixels[(size_t(y) * w + x) * 4], 255, 4);
            }
        }
    }
    uint32_t size = 0;
    void *png = png_create(pixels.data(), w, h, 1, 6, 0, 0, &size);
    Bytes out(static_cast<uint8_t *>(png), static_cast<uint8_t *>(png) + size);
    mem_free(png);
    return out;
}

// Header at 0, table at 24, image after the table.
inline Bytes font_file(int height, int baseline, const std::vector<Glyph> &glyphs,
                       const Bytes &image)
{
    Bytes out = {'F', 'O', 'N', 'T', 1, uint8_t(height), uint8_t(baseline), 0};
    const int64_t table = 24, texture = table + 16 * int64_t(glyphs.size());
    put32(out, table);
    put16(out, int(glyphs.size()));
    put16(out, 16);
    put32(out, texture);
    put32(out, int64_t(image.size()));
    for (const Glyph &g : glyphs) {
        put32(out, g.ch);
        put16(out, g.x);
        put16(out, g.y);
        out.push_back(uint8_t(g.w));
        out.push_back(uint8_t(g.h));
        out.push_back(uint8_t(int8_t(g.ascent)));
        out.push_back(0);
        put16(out, g.prekern & 0xFFFF);
        put16(out, g.postkern & 0xFFFF);
    }
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

// A copy in an engine block: aligned as FONT files must be, and fit to be
// handed over with reuse.
inline void *engine_copy(const Bytes &bytes)
{
    void *p = mem_alloc(int64_t(bytes.size()) + 1, 0, 0);
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

}  // namespace fonttest
