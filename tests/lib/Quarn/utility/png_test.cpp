// labels: unit
// PNG decoding and encoding; the fixtures are written here with libpng.

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include <quarn/memory.h>

#include "utility/png.h"

#if defined(__SANITIZE_ADDRESS__)
#define PNG_TEST_SEES_ALLOCATIONS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PNG_TEST_SEES_ALLOCATIONS 1
#endif
#endif
#ifdef PNG_TEST_SEES_ALLOCATIONS
// The sanitizer's allocator calls these on every block; gcc does not install
// the header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *, size_t),
                                                         void (*free_hook)(const volatile void *));
#endif

namespace png_test {

namespace {

struct Writer {
    std::vector<uint8_t> out;
};

void write_fn(png_structp png, png_bytep data, size_t length)
{
    auto *w = static_cast<Writer *>(png_get_io_ptr(png));
    w->out.insert(w->out.end(), data, data + length);
}

void flush_fn(png_structp) {}

// Encodes rows of already packed samples.
std::vector<uint8_t> make_png(int width, int height, int bit_depth, int color_type,
                              const std::vector<std::vector<uint8_t>> &rows,
                              const std::vector<png_color> &palette = {},
                              const std::vector<uint8_t> &trns = {}, bool interlace = false)
{
    Writer w;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &w, write_fn, flush_fn);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bit_depth, color_type,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty()) {
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
    }
    if (!trns.empty()) {
        png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
    }
    png_write_info(png, info);
    if (interlace) {
        png_set_interlace_handling(png);
        for (int pass = 0; pass < 7; pass++) {
            for (const auto &row : rows) {
                png_write_row(png, row.data());
            }
        }
    } else {
        for (const auto &row : rows) {
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return w.out;
}

std::vector<uint8_t> decode(const std::vector<uint8_t> &file, int *w, int *h)
{
    uint8_t *pixels = png_parse(file.data(), uint32_t(file.size()), 0, w, h);
    if (!pixels) {
        return {};
    }
    std::vector<uint8_t> out(pixels, pixels + size_t(*w) * *h * 4);
    mem_free(pixels);
    return out;
}

TEST(PngTest, OneBitGreyExpandsToOpaqueRgb)
{
    // Pixels 1,0,1 / 0,1,1 in the top bits of each row byte.
    const auto file = make_png(3, 2, 1, PNG_COLOR_TYPE_GRAY, {{0xA0}, {0x60}});
    int w = 0, h = 0;
    const auto px = decode(file, &w, &h);
    ASSERT_EQ(px.size(), 24u);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const int bits[6] = {1, 0, 1, 0, 1, 1};
    for (int i = 0; i < 6; i++) {
        const uint8_t v = bits[i] ? 255 : 0;
        EXPECT_EQ(px[i * 4 + 0], v) << i;
        EXPECT_EQ(px[i * 4 + 1], v) << i;
        EXPECT_EQ(px[i * 4 + 2], v) << i;
        EXPECT_EQ(px[i * 4 + 3], 255) << i;
    }
}

TEST(PngTest, PaletteWithTransparencyKeepsItsAlpha)
{
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    const auto file = make_png(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{1, 0}}, palette, {128});
    int w, h;
    const auto px = decode(file, &w, &h);
    ASSERT_EQ(px.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.end()),
              (std::vector<uint8_t>{40, 50, 60, 255, 10, 20, 30, 128}));
}

TEST(PngTest, SixteenBitSamplesAreScaled)
{
    // 0x12FF scales to 19 (0x12FF * 255 / 65535 = 18.92, rounded), where
    // dropping the low byte would give 18; 0xFFFF to 255.
    const auto file = make_png(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA,
                               {{0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00}});
    int w, h;
    const auto px = decode(file, &w, &h);
    ASSERT_EQ(px.size(), 4u);
    EXPECT_EQ(px[0], 19);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(px[2], 0);
    EXPECT_NEAR(px[3], 128, 1);
}

TEST(PngTest, RefusedImages)
{
    int w, h;
    const auto interlaced = make_png(2, 2, 8, PNG_COLOR_TYPE_GRAY, {{1, 2}, {3, 4}}, {}, {}, true);
    EXPECT_TRUE(decode(interlaced, &w, &h).empty());

    std::vector<uint8_t> row(20000, 7);
    const auto wide = make_png(20000, 1, 8, PNG_COLOR_TYPE_GRAY, {row});
    EXPECT_TRUE(decode(wide, &w, &h).empty());

    const auto good = make_png(4, 4, 8, PNG_COLOR_TYPE_GRAY,
                               {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    for (size_t cut : {good.size() / 2, size_t(8), size_t(40)}) {
        std::vector<uint8_t> truncated(good.begin(), good.begin() + long(cut));
        EXPECT_TRUE(decode(truncated, &w, &h).empty()) << cut;
    }
    EXPECT_EQ(png_parse(good.data(), uint32_t(good.size()), 0, nullptr, &h), nullptr);
}

// A side chunk longer than the decoder keeps is passed over: the image it
// rides along with still decodes.
TEST(PngTest, AnOversizedSideChunkIsPassedOver)
{
    const auto plain = make_png(2, 1, 8, PNG_COLOR_TYPE_GRAY, {{10, 200}});
    // A suggested-palette chunk of 9 MB, after the header chunk (8 + 25 bytes).
    const std::string name = "sPLT";
    std::vector<uint8_t> body(9000000, 0);
    const char label[] = "big";
    std::memcpy(body.data(), label, sizeof label);  // name, NUL
    body[sizeof label] = 8;                           // sample depth
    std::vector<uint8_t> chunk = {uint8_t(body.size() >> 24), uint8_t(body.size() >> 16),
                                  uint8_t(body.size() >> 8), uint8_t(body.size())};
    chunk.insert(chunk.end(), name.begin(), name.end());
    chunk.insert(chunk.end(), body.begin(), body.end());
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(name.data()), 4);
    crc = crc32(crc, body.data(), uInt(body.size()));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(uint8_t(crc >> shift));
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 33);
    file.insert(file.end(), chunk.begin(), chunk.end());
    file.insert(file.end(), plain.begin() + 33, plain.end());

    int w = 0, h = 0;
    const auto pixels = decode(file, &w, &h);
    ASSERT_EQ(pixels.size(), 8u);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(pixels[0], 10);
    EXPECT_EQ(pixels[4], 200);
    EXPECT_EQ(pixels[7], 255);
}

// Images are capped by pixels as well as by side: 16384 x 16384 decodes to
// 1 GiB from a 32 KB file of one-bit palette indices.
TEST(PngTest, ImagesOverThePixelCapAreRefused)
{
    static_assert(PNG_MAX_PIXELS == 16384 * 1024);
    struct Case {
        int width, height;
        bool decodes;
    } cases[] = {
        {16384, 1024, true},  // the cap, with a side at its own limit
        {16384, 1025, false},
        {4097, 4096, false},
    };
    const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}};
    for (const Case &c : cases) {
        const std::vector<std::vector<uint8_t>> rows(size_t(c.height),
                                                     std::vector<uint8_t>(size_t(c.width + 7) / 8, 0x40));
        const auto file = make_png(c.width, c.height, 1, PNG_COLOR_TYPE_PALETTE, rows, palette);
        int w = 0, h = 0;
        uint8_t *pixels = png_parse(file.data(), uint32_t(file.size()), 0, &w, &h);
        EXPECT_EQ(pixels != nullptr, c.decodes) << c.width << " x " << c.height;
        if (pixels) {
            EXPECT_EQ(w, c.width);
            EXPECT_EQ(h, c.height);
            // Pixel 1 of each row is index 1.
            const size_t last_row = size_t(c.height - 1) * size_t(c.width) * 4;
            EXPECT_EQ(std::vector<uint8_t>(pixels + last_row, pixels + last_row + 8),
                      (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
        }
        mem_free(pixels);
    }
}

#ifdef PNG_TEST_SEES_ALLOCATIONS
// The largest block asked for while watching is on (main thread only here).
std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void note_block(const volatile void *, size_t size)
{
    if (watching && size > largest) {
        largest = size;
    }
}

void note_free(const volatile void *) {}
#endif

// The pixels are allocated once the header is read, before any row: a file
// whose rest cannot inflate to the rows its header promises (1032 bytes a
// byte at most) is refused first. The most compressible image still decodes.
TEST(PngTest, AFileTooShortForItsRowsIsRefusedBeforeItsPixels)
{
    // All-zero rows are the best case of deflate: 1024 x 1024 grey is 1 MB of
    // rows in about 1 KB.
    const std::vector<std::vector<uint8_t>> zero_rows(1024, std::vector<uint8_t>(1024, 0));
    const auto dense = make_png(1024, 1024, 8, PNG_COLOR_TYPE_GRAY, zero_rows);
    int w = 0, h = 0;
    EXPECT_EQ(decode(dense, &w, &h).size(), size_t(1024) * 1024 * 4);

    // 142 bytes whose header claims 4096 x 4096 RGBA: 64 MiB of pixels for
    // rows that no 100 bytes can hold.
    auto hostile = make_png(1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {{1, 2, 3, 4}});
    const uint8_t side[4] = {0, 0, 0x10, 0};
    std::memcpy(&hostile[16], side, 4);
    std::memcpy(&hostile[20], side, 4);
    const uLong crc = crc32(0, &hostile[12], 17);
    for (int i = 0; i < 4; i++) {
        hostile[29 + i] = uint8_t(crc >> (24 - 8 * i));
    }
    hostile.resize(142, 0);
#ifdef PNG_TEST_SEES_ALLOCATIONS
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(note_block, note_free) != 0;
    ASSERT_TRUE(hooked);
    largest = 0;
    watching = true;
#endif
    EXPECT_TRUE(decode(hostile, &w, &h).empty());
#ifdef PNG_TEST_SEES_ALLOCATIONS
    watching = false;
    EXPECT_LT(largest, size_t(1) << 20);
#endif
}

TEST(PngTest, CreateRoundTrips)
{
    const uint8_t pixels[2 * 2 * 4] = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 1, 2, 3, 40};
    uint32_t size = 0;
    EXPECT_EQ(png_create(pixels, 2, 2, 1, 10, 0, 0, &size), nullptr);
    EXPECT_EQ(png_create(pixels, 0, 2, 1, 6, 0, 0, &size), nullptr);
    for (int keep_alpha : {1, 0}) {
        void *data = png_create(pixels, 2, 2, keep_alpha, 6, 1, 0, &size);
        ASSERT_NE(data, nullptr);
        std::vector<uint8_t> file(static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
        mem_free(data);
        int w, h;
        const auto px = decode(file, &w, &h);
        ASSERT_EQ(px.size(), 16u);
        for (int i = 0; i < 16; i++) {
            const uint8_t expected = (i % 4 == 3 && !keep_alpha) ? 255 : pixels[i];
            EXPECT_EQ(px[i], expected) << keep_alpha << " " << i;
        }
    }
}

}  // namespace

}  // namespace png_test
