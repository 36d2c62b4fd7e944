#pragma once

// The engine's FONT file: a header, a table placing each character in an
// embedded atlas image, and the image (PNG, DDS or TEX).  Multi-byte fields
// are big-endian on disk.

#include <cstdint>

inline constexpr int FONT_FILE_HEADER_SIZE = 24;
inline constexpr int FONT_FILE_CHARINFO_SIZE = 16;

// In host byte order.
struct FontFileHeader {
    char magic[4];  // "FONT"
    uint8_t version;  // 1
    uint8_t height;   // native line height, pixels
    uint8_t baseline;  // top of the line to the baseline, pixels
    uint8_t pad;
    int32_t charinfo_offset;
    uint16_t charinfo_count;
    int16_t charinfo_size;  // 16
    int32_t texture_offset;
    int32_t texture_size;
};

struct FontFileCharInfo {
    int32_t ch;  // Unicode code point
    int16_t x, y;  // top-left corner of the glyph in the atlas
    uint8_t w, h;
    int8_t ascent;  // pixels above the baseline
    uint8_t pad;
    int16_t prekern, postkern;  // 8.8 fixed point pixels
};

// 1 with the header in host order when data (aligned to 4) holds a valid
// header whose table and image lie within `size` bytes; else 0.
int font_parse_header(const void *data, int size, FontFileHeader *header_ret);

// Converts `count` table entries at data (aligned to 4) into host order.
// One entry with a negative code point or atlas position refuses the whole
// table and nothing is written.  A count of 0 or less converts nothing.
int font_parse_charinfo(const void *data, int count, int version,
                        FontFileCharInfo *charinfo_ret);
