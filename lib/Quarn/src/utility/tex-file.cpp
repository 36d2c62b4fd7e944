// TEX header reading: either version, answered in the version-2 layout.

#include "utility/tex-file.h"

#include <quarn/texture.h>

#include <cstring>

namespace {

int32_t be32(const uint8_t *p)
{
    // Widening before the shift keeps a top byte of 0x80 or more from overflowing a signed int.
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

int16_t be16(const uint8_t *p)
{
    // The 16-bit result is signed: bytes FF FE give -2.
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

uint8_t translate_v1_format(uint8_t code)
{
    switch (code) {
    case 1: return TEX_FORMAT_PALETTE8_RGBA8888;
    case 2: return TEX_FORMAT_A8;
    case 128: return TEX_FORMAT_PVRTC2_RGB;
    case 129: return TEX_FORMAT_PVRTC4_RGB;
    case 130: return TEX_FORMAT_PVRTC2_RGBA;
    case 131: return TEX_FORMAT_PVRTC4_RGBA;
    // Codes without a version-1 meaning pass through unchanged, so an unknown format is not
    // rejected here.
    default: return code;
    }
}

}  // namespace

int tex_parse_header(const void *data, int size, TexFileHeader *header_ret)
{
    // The last field ends at byte 31, so this size check covers every fixed-offset read below.
    if (!data || !header_ret || (reinterpret_cast<uintptr_t>(data) & 3) != 0 || size < 32) {
        return 0;
    }
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (std::memcmp(p, "TEX\n", 4) != 0) {
        return 0;
    }
    TexFileHeader h;
    std::memcpy(h.magic, "TEX\n", 4);
    h.version = 2;
    h.width = be16(p + 8);
    h.height = be16(p + 10);
    // Both versions share the dimensions and everything from byte 16; only bytes 4-7 and 12-15
    // differ.
    if (p[4] == 2) {
        h.format = p[5];
        h.mipmaps = p[6];
        h.opaque_bitmap = p[7];
        // 16.16 fixed point: 0x00018000 becomes 1.5.
        h.scale = float(be32(p + 12)) * (1.0f / 65536.0f);
    } else if (p[4] == 1) {
        // Version 1 counts sixteenths in one byte: 24 becomes 1.5.
        h.scale = float(p[12]) * (1.0f / 16.0f);
        h.format = translate_v1_format(p[13]);
        h.mipmaps = p[14];
        h.opaque_bitmap = p[15];
    } else {
        return 0;
    }
    h.pixels_offset = be32(p + 16);
    h.pixels_size = be32(p + 20);
    h.bitmap_offset = be32(p + 24);
    h.bitmap_size = be32(p + 28);

    // Bitmap rows are padded to whole bytes: 10 by 4 pixels needs 8.
    if (h.opaque_bitmap && int64_t(h.bitmap_size) != int64_t(h.height) * ((h.width + 7) / 8)) {
        return 0;
    }
    // Subtracting a checked offset cannot overflow, whereas offset plus size could.
    if (h.pixels_offset < 0 || h.pixels_offset > size
        || h.pixels_size > size - h.pixels_offset) {
        return 0;
    }
    if (h.bitmap_offset < 0 || h.bitmap_offset > size
        || h.bitmap_size > size - h.bitmap_offset) {
        return 0;
    }
    *header_ret = h;
    return 1;
}
