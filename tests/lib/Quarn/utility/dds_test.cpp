// labels: unit
// The DDS header reader: layouts, level sizes and what a file must hold.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <quarn/texture.h>

#include "utility/dds.h"

namespace dds_test {

namespace {

// Builds DDS files in memory and checks what dds_get_info takes from them. The header builder
// fills a 128-byte block through the little-endian word writer, and each test then resizes the
// vector to set how much pixel data follows. The result is 1 or 0, and on success the info
// structure describes the layout and points into the same vector. A resize can move that storage,
// so the reader is called again after each one before its pointers are compared.
void put32(std::vector<uint8_t> &b, size_t offset, uint32_t v)
{
    for (int i = 0; i < 4; i++) {
        b[offset + i] = uint8_t(v >> (8 * i));
    }
}

// Offsets not passed in stay zero, including the pitch at 20, which tests patch afterwards with
// put32. A null fourcc leaves bytes 84 to 87 zero, so the layout then rests on the bit count and
// the four masks.
std::vector<uint8_t> header(int width, int height, uint32_t flags, uint32_t mipmaps,
                            uint32_t pf_flags, const char *fourcc, uint32_t bits,
                            uint32_t r = 0, uint32_t g = 0, uint32_t b = 0, uint32_t a = 0)
{
    std::vector<uint8_t> d(128, 0);
    std::memcpy(d.data(), "DDS ", 4);
    put32(d, 4, 124);
    put32(d, 8, flags);
    put32(d, 12, uint32_t(height));
    put32(d, 16, uint32_t(width));
    put32(d, 28, mipmaps);
    put32(d, 80, pf_flags);
    if (fourcc) {
        std::memcpy(d.data() + 84, fourcc, 4);
    }
    put32(d, 88, bits);
    put32(d, 92, r);
    put32(d, 96, g);
    put32(d, 100, b);
    put32(d, 104, a);
    return d;
}

TEST(DdsTest, Dxt1MipmapChain)
{
    std::vector<uint8_t> d = header(64, 64, 0x20000, 7, 0x4, "DXT1", 4);
    // Each level is a quarter of the one before while it spans whole 4 x 4 blocks: 64 x 64 at 4
    // bits is 2048 bytes, 32 x 32 is 512. From 4 x 4 down a level stays at one 8-byte block, so
    // the sum is 2744.
    const size_t levels[7] = {2048, 512, 128, 32, 8, 8, 8};
    size_t total = 0;
    for (size_t l : levels) {
        total += l;
    }
    // One byte short of the whole chain must fail, although the first six levels would fit.
    d.resize(128 + total - 1);
    DDSInfo info;
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    d.resize(128 + total);
    ASSERT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 1);
    EXPECT_EQ(info.format, TEX_FORMAT_S3TC_DXT1);
    // The header counts the base level, the result does not: 7 in the file becomes 6 extra levels.
    EXPECT_EQ(info.mipmaps, 6);
    size_t offset = 128;
    for (int i = 0; i < 7; i++) {
        // Level pointers refer to the caller's buffer rather than to a copy, so the buffer has to
        // outlive their use.
        EXPECT_EQ(info.data[i], d.data() + offset) << i;
        offset += levels[i];
    }
    // Slots past the last level must be null, so that a caller cannot follow a leftover pointer.
    for (int i = 7; i < 16; i++) {
        EXPECT_EQ(info.data[i], nullptr);
    }
}

TEST(DdsTest, UncompressedLayoutsByMask)
{
    struct Case {
        uint32_t bits, r, g, b, a;
        int format;  // -1: refused
    } cases[] = {
        {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, TEX_FORMAT_RGBA8888},
        {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, TEX_FORMAT_BGRA8888},
        {32, 0xFF0000, 0xFF000000, 0xFF, 0xFF00, -1},
        {16, 0x1F, 0x7E0, 0xF800, 0, TEX_FORMAT_RGB565},
        {16, 0x1F, 0x3E0, 0x7C00, 0x8000, TEX_FORMAT_RGBA5551},
        {16, 0xF, 0xF0, 0xF00, 0xF000, TEX_FORMAT_RGBA4444},
        {16, 0xF800, 0x7E0, 0x1F, 0, TEX_FORMAT_BGR565},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, TEX_FORMAT_BGRA5551},
        {16, 0xF00, 0xF0, 0xF, 0xF000, TEX_FORMAT_BGRA4444},
        {8, 0, 0, 0, 0xFF, TEX_FORMAT_A8},
        {24, 0xFF, 0xFF00, 0xFF0000, 0, -1},
    };
    // A layout is accepted only when bit count and masks agree. The third case has 32 bits but
    // green and alpha in swapped places and is refused; the 24-bit case has the usual colour masks
    // and is refused for its width.
    for (const Case &c : cases) {
        std::vector<uint8_t> d = header(4, 2, 0, 0, 0x41, nullptr, c.bits, c.r, c.g, c.b, c.a);
        // 4 x 2 pixels at 4 bytes is 32 bytes, enough for the widest layout, so no refusal here
        // comes from a short file.
        d.resize(128 + 4 * 2 * 4);
        DDSInfo info;
        const int ok = dds_get_info(d.data(), uint32_t(d.size()), &info);
        EXPECT_EQ(ok, c.format >= 0 ? 1 : 0) << c.bits << " " << c.r;
        if (ok) {
            EXPECT_EQ(info.format, c.format);
            EXPECT_EQ(info.width, 4);
            EXPECT_EQ(info.height, 2);
            // The stride is in pixels, not bytes: it stays 4 whether a pixel takes 1, 2 or 4
            // bytes.
            EXPECT_EQ(info.stride, 4);
            EXPECT_EQ(info.mipmaps, 0);
        }
    }
}

TEST(DdsTest, RefusedCompressedHeaders)
{
    DDSInfo info;
    // The bit count must suit the fourcc: zero is refused here, while DXT1 with 4 is accepted in
    // other tests. The 128 bytes after the header are ample for 4 x 4 pixels, so size is not the
    // cause.
    std::vector<uint8_t> d = header(4, 4, 0, 0, 0x4, "DXT5", 0);
    d.resize(256);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    // Flag 0x8 together with a pitch at offset 20 is refused for compressed data, though the
    // uncompressed A8 header below may carry both.
    d = header(4, 4, 0x8, 0, 0x4, "DXT1", 4);
    put32(d, 20, 4);
    d.resize(256);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    d = header(4, 4, 0, 0, 0x4, "DXT2", 8);
    d.resize(256);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    d = header(4, 4, 0, 0, 0x4, "DXT3", 8);
    d.resize(256);
    put32(d, 4, 123);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    d = header(0, 4, 0, 0, 0x4, "DXT3", 8);
    d.resize(256);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
    EXPECT_EQ(dds_get_info(d.data(), 127, &info), 0);
}

TEST(DdsTest, MipmapCountIsCappedAndPitchIsTheStride)
{
    // 1 x 1 A8, 40 levels claimed: 15 extra levels of one byte each.
    std::vector<uint8_t> d = header(1, 1, 0x20000, 40, 0x2, nullptr, 8, 0, 0, 0, 0xFF);
    d.resize(128 + 16);
    DDSInfo info;
    ASSERT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 1);
    // 15 extra levels and the base make 16, the number of pointer slots checked in the chain test.
    EXPECT_EQ(info.mipmaps, 15);

    // The rows are 3 pixels wide but 8 bytes apart, so two rows need 16 bytes. The last row counts
    // at full pitch as well, which is why 15 bytes are refused.
    d = header(3, 2, 0x8, 0, 0x2, nullptr, 8, 0, 0, 0, 0xFF);
    put32(d, 20, 8);
    d.resize(128 + 16);
    ASSERT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 1);
    EXPECT_EQ(info.stride, 8);
    d.resize(128 + 15);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
}

// Sizes whose level bytes pass 2^64 must not wrap into something small that
// the file seems to hold: a 128-byte header claiming 2^30 x 2^29 pixels of 32
// bits wrapped to 0 bytes and was taken.
TEST(DdsTest, SizesTooLargeForTheFileAreRefusedWithoutWrapping)
{
    // The first case is 2^59 pixels of 2^5 bits, exactly 2^64 bits, which a 64-bit product turns
    // into 0. All the cases claim far more than the 4096 bytes supplied.
    struct Case {
        const char *what;
        int width, height;
        uint32_t flags, pitch, bits;
        const char *fourcc;  // null: BGRA8888 (32 bits) or A8 (8 bits)
    } cases[] = {
        {"BGRA 2^30 x 2^29", 1 << 30, 1 << 29, 0, 0, 32, nullptr},
        {"BGRA 2^31-1 square", 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 32, nullptr},
        {"A8 pitch 2^31-1", 1, 1 << 30, 0x8, 0x7FFFFFFF, 8, nullptr},
        {"DXT5 2^31-1 square", 0x7FFFFFFF, 0x7FFFFFFF, 0, 0, 8, "DXT5"},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> d =
            c.fourcc ? header(c.width, c.height, c.flags, 0, 0x4, c.fourcc, c.bits)
            : c.bits == 32
                ? header(c.width, c.height, c.flags, 0, 0x41, nullptr, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
                : header(c.width, c.height, c.flags, 0, 0x2, nullptr, 8, 0, 0, 0, 0xFF);
        put32(d, 20, c.pitch);
        d.resize(128 + 4096);
        DDSInfo info;
        EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0) << c.what;
    }

    // A DXT1 level of 5 x 5 counts 12 bytes (25 pixels of 4 bits, rounded
    // down): held by 12, not by 11.
    std::vector<uint8_t> d = header(5, 5, 0, 0, 0x4, "DXT1", 4);
    d.resize(128 + 12);
    DDSInfo info;
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 1);
    d.resize(128 + 11);
    EXPECT_EQ(dds_get_info(d.data(), uint32_t(d.size()), &info), 0);
}

}  // namespace

}  // namespace dds_test
