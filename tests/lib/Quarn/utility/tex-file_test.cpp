// labels: unit
// The TEX header reader: both versions, the size checks and alignment.

#include <gtest/gtest.h>

#include <cstring>

#include <quarn/texture.h>

#include "utility/tex-file.h"

namespace tex_file_test {

namespace {

// Builds small big-endian TEX headers by hand and checks what tex_parse_header() accepts, fills in
// and refuses. The tests start from v2_header() and overwrite single fields, so a row differs from
// a good header only where it means to. The alignment of 4 is needed because the parser refuses a
// misaligned address; a plain byte array would not guarantee it.
struct alignas(4) Buffer {
    uint8_t bytes[64];
};

void put32(uint8_t *p, uint32_t v)
{
    // Highest byte first: 0x00018000 is stored as 00 01 80 00.
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

void put16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8), p[1] = uint8_t(v);
}

// A version-2 header of a 10 x 4 RGBA texture, its pixels from byte 32.
Buffer v2_header(int size)
{
    // Zeroed, so the mipmap count and the opacity fields at 7, 24 and 28 stay 0 until a test sets
    // them.
    Buffer b = {};
    std::memcpy(b.bytes, "TEX\n", 4);
    b.bytes[4] = 2;
    b.bytes[5] = TEX_FORMAT_RGBA8888;
    put16(b.bytes + 8, 10);
    put16(b.bytes + 10, 4);
    // The scale is 16.16 fixed point: 0x00010000 is 1.0.
    put32(b.bytes + 12, 0x00010000);
    put32(b.bytes + 16, 32);
    // The pixels fill the rest of the file. For size 64 that is 32 bytes, fewer than the 160 that
    // 10 x 4 RGBA pixels take, yet the header is accepted: the size is held against the file, not
    // the dimensions.
    put32(b.bytes + 20, uint32_t(size - 32));
    return b;
}

TEST(TexFileTest, ReadsVersionTwo)
{
    Buffer b = v2_header(64);
    b.bytes[6] = 3;
    put32(b.bytes + 12, 0x00018000);
    TexFileHeader h;
    ASSERT_EQ(tex_parse_header(b.bytes, 64, &h), 1);
    EXPECT_EQ(h.version, 2);
    EXPECT_EQ(h.format, TEX_FORMAT_RGBA8888);
    EXPECT_EQ(h.mipmaps, 3);
    EXPECT_EQ(h.width, 10);
    EXPECT_EQ(h.height, 4);
    EXPECT_FLOAT_EQ(h.scale, 1.5f);
    EXPECT_EQ(h.pixels_offset, 32);
    EXPECT_EQ(h.pixels_size, 32);
}

TEST(TexFileTest, ReadsVersionOneAndTranslatesItsFormats)
{
    // Version 1 keeps the size and pixel fields where version 2 has them, but packs scale, format
    // code and mipmap count into bytes 12 to 14.
    struct Case {
        uint8_t code;
        uint8_t format;
    } cases[] = {{1, TEX_FORMAT_PALETTE8_RGBA8888}, {2, TEX_FORMAT_A8},
                 {128, TEX_FORMAT_PVRTC2_RGB},      {129, TEX_FORMAT_PVRTC4_RGB},
                 {130, TEX_FORMAT_PVRTC2_RGBA},     {131, TEX_FORMAT_PVRTC4_RGBA},
                 {65, TEX_FORMAT_L8}};
    for (const Case &c : cases) {
        Buffer b = v2_header(64);
        b.bytes[4] = 1;
        b.bytes[12] = 8;  // scale 8 / 16
        b.bytes[13] = c.code;
        b.bytes[14] = 2;
        b.bytes[15] = 0;
        std::memset(b.bytes + 5, 0xEE, 3);  // padding, ignored
        TexFileHeader h;
        ASSERT_EQ(tex_parse_header(b.bytes, 64, &h), 1) << int(c.code);
        // The parser reports version 2 for both layouts, so its callers see one form.
        EXPECT_EQ(h.version, 2);
        EXPECT_EQ(h.format, c.format) << int(c.code);
        EXPECT_FLOAT_EQ(h.scale, 0.5f);
        EXPECT_EQ(h.mipmaps, 2);
    }
}

TEST(TexFileTest, RefusesBadHeaders)
{
    TexFileHeader h;
    // A known pattern, compared again at the end: a refused header must leave the output as it
    // was.
    std::memset(&h, 0x77, sizeof(h));
    const TexFileHeader untouched = h;
    Buffer b = v2_header(64);
    EXPECT_EQ(tex_parse_header(b.bytes, 31, &h), 0);
    EXPECT_EQ(tex_parse_header(b.bytes + 1, 60, &h), 0);  // not aligned
    EXPECT_EQ(tex_parse_header(nullptr, 64, &h), 0);
    EXPECT_EQ(tex_parse_header(b.bytes, 64, nullptr), 0);
    b.bytes[4] = 3;
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 0);
    b = v2_header(64);
    b.bytes[3] = 0;
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 0);
    b = v2_header(64);
    put32(b.bytes + 20, 33);  // more pixels than the file holds
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 0);
    b = v2_header(64);
    // Even with no pixel bytes, an offset of 65 in a 64-byte file is refused.
    put32(b.bytes + 16, 65);
    put32(b.bytes + 20, 0);
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 0);
    b = v2_header(64);
    // Stored as 0xFFFFFFFC. Byte 7 is 0 here, so this offset is checked even when no bitmap is
    // announced.
    put32(b.bytes + 24, uint32_t(-4));
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 0);
    EXPECT_EQ(std::memcmp(&h, &untouched, sizeof(h)), 0);
}

TEST(TexFileTest, OpacityBitmapSizeMustMatch)
{
    // 10 x 4 pixels: 2 bytes a row, 8 bytes.
    for (uint32_t size : {7u, 8u, 9u}) {
        Buffer b = v2_header(64);
        b.bytes[7] = 1;
        // The pixels now end at 48, where the bitmap starts. Even 9 bytes end at 57, inside the
        // file, so 7 and 9 fail for the mismatch alone.
        put32(b.bytes + 20, 16);
        put32(b.bytes + 24, 48);
        put32(b.bytes + 28, size);
        TexFileHeader h;
        EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), size == 8 ? 1 : 0) << size;
    }
}

TEST(TexFileTest, PixelsAtTheEndWithNoSizePass)
{
    Buffer b = v2_header(64);
    // The limit itself is allowed: 64 + 0 does not pass 64.
    put32(b.bytes + 16, 64);
    put32(b.bytes + 20, 0);
    TexFileHeader h;
    EXPECT_EQ(tex_parse_header(b.bytes, 64, &h), 1);
}

}  // namespace

}  // namespace tex_file_test
