// Reading and checking FONT file headers and character tables.

#include "font/font-file.h"

#include <cstring>

namespace {

// Decodes a FONT header and its character table from memory, assembling each number byte by byte
// so that the host's byte order doesn't matter. The header comes first: its offset and count tell
// a caller where the table lies and how many entries to convert. Both parsers write to the
// caller's output only once their checks have passed.
uint16_t be16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t be32(const uint8_t *p)
{
    // Widening before the shift keeps a top byte of 0x80 or more from overflowing a signed int.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool aligned4(const void *p)
{
    return reinterpret_cast<uintptr_t>(p) % 4 == 0;
}

}  // namespace

int font_parse_header(const void *data, int size, FontFileHeader *header_ret)
{
    if (!data || !header_ret || !aligned4(data) || size < FONT_FILE_HEADER_SIZE) {
        return 0;
    }
    const uint8_t *p = static_cast<const uint8_t *>(data);
    FontFileHeader h;
    std::memcpy(h.magic, p, 4);
    h.version = p[4];
    h.height = p[5];
    h.baseline = p[6];
    h.pad = p[7];
    h.charinfo_offset = static_cast<int32_t>(be32(p + 8));
    h.charinfo_count = be16(p + 12);
    h.charinfo_size = static_cast<int16_t>(be16(p + 14));
    h.texture_offset = static_cast<int32_t>(be32(p + 16));
    h.texture_size = static_cast<int32_t>(be32(p + 20));

    if (std::memcmp(h.magic, "FONT", 4) != 0 || h.version != 1) {
        return 0;
    }
    if (h.charinfo_offset < 0 || h.charinfo_offset > size
        || h.charinfo_size != FONT_FILE_CHARINFO_SIZE) {
        return 0;
    }
    if (h.texture_offset < 0 || h.texture_offset > size) {
        return 0;
    }
    // The offset was checked against size above, so the subtraction can't go negative. With size
    // 1000 and offset 24, 976 bytes remain: 61 entries fit exactly, 62 are refused.
    if (int64_t(h.charinfo_count) * FONT_FILE_CHARINFO_SIZE > size - h.charinfo_offset) {
        return 0;
    }
    if (h.texture_size > size - h.texture_offset) {
        return 0;
    }
    *header_ret = h;
    return 1;
}

int font_parse_charinfo(const void *data, int count, int version,
                        FontFileCharInfo *charinfo_ret)
{
    if (!charinfo_ret || !data || !aligned4(data) || version != 1) {
        return 0;
    }
    const uint8_t *base = static_cast<const uint8_t *>(data);
    // This pass only reads, so a bad entry late in the table can't leave the output half
    // converted.
    for (int i = 0; i < count; i++) {
        const uint8_t *p = base + i * FONT_FILE_CHARINFO_SIZE;
        if (static_cast<int32_t>(be32(p)) < 0 || static_cast<int16_t>(be16(p + 4)) < 0
            || static_cast<int16_t>(be16(p + 6)) < 0) {
            return 0;
        }
    }
    for (int i = 0; i < count; i++) {
        const uint8_t *p = base + i * FONT_FILE_CHARINFO_SIZE;
        FontFileCharInfo &c = charinfo_ret[i];
        c.ch = static_cast<int32_t>(be32(p));
        c.x = static_cast<int16_t>(be16(p + 4));
        c.y = static_cast<int16_t>(be16(p + 6));
        c.w = p[8];
        c.h = p[9];
        c.ascent = static_cast<int8_t>(p[10]);
        c.pad = p[11];
        // Kerning stays in its raw fixed-point form: a stored 384 means 1.5 pixels, and dividing
        // by 256 is left to the user of the table.
        c.prekern = static_cast<int16_t>(be16(p + 12));
        c.postkern = static_cast<int16_t>(be16(p + 14));
    }
    return 1;
}
