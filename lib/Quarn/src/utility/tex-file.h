#pragma once

// The header of the engine's TEX texture file (big-endian on disk).

#include <cstdint>

// Version-2 layout, in host byte order.
struct TexFileHeader {
    char magic[4];  // "TEX" and byte 10
    uint8_t version;
    uint8_t format;  // a TextureFormat
    uint8_t mipmaps;  // levels after the full-size one
    uint8_t opaque_bitmap;
    int16_t width, height;
    float scale;
    int32_t pixels_offset, pixels_size;
    int32_t bitmap_offset, bitmap_size;
};

// Reads and checks a version 1 or 2 header; 1 with header_ret filled, else
// 0 with header_ret untouched.  data must be 4-byte aligned.
int tex_parse_header(const void *data, int size, TexFileHeader *header_ret);
