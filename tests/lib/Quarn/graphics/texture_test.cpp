// labels: unit
// Texture records and image recognition, seen through a recording renderer:
// the levels each file hands over, locks, read-only textures and buffers
// handed over with reuse.

#include <quarn/framebuffer.h>
#include <quarn/memory.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/graphics-internal.h"
#include "graphics_recorder.h"
#include "utility/png.h"

namespace texture_test {

namespace {

using graphics_recorder::calls_of;

class TextureTest : public ::testing::Test {
protected:
    // The cases read the levels handed over back.
    void SetUp() override
    {
        graphics_recorder::install();
        graphics_recorder::keep_texture_levels(true);
    }
    void TearDown() override
    {
        EXPECT_EQ(graphics_recorder::live_textures(), 0);
        graphics_recorder::uninstall();
    }
};

void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// A TEX file in a mem_alloc() block: header, levels, then the bitmap.
uint8_t *make_tex(int width, int height, TextureFormat format, int mipmaps, int pixels_size,
                  int bitmap_size, int *len_ret, int scale = 0x10000)
{
    const int len = 32 + pixels_size + bitmap_size;
    uint8_t *d = static_cast<uint8_t *>(mem_alloc(len, 0, MEM_ALLOC_CLEAR));
    std::memcpy(d, "TEX\n", 4);
    d[4] = 2;
    d[5] = format;
    d[6] = uint8_t(mipmaps);
    d[7] = bitmap_size ? 1 : 0;
    d[8] = uint8_t(width >> 8), d[9] = uint8_t(width);
    d[10] = uint8_t(height >> 8), d[11] = uint8_t(height);
    put32(d + 12, uint32_t(scale));
    put32(d + 16, 32);
    put32(d + 20, uint32_t(pixels_size));
    put32(d + 24, bitmap_size ? uint32_t(32 + pixels_size) : 0);
    put32(d + 28, uint32_t(bitmap_size));
    for (int i = 0; i < pixels_size; i++) {
        d[32 + i] = uint8_t(i);
    }
    *len_ret = len;
    return d;
}

TEST(TextureLevelTest, LevelSizes)
{
    EXPECT_EQ(texture_level_size(TEX_FORMAT_S3TC_DXT1, 2, 2, 0), 8);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PVRTC2_RGBA, 32, 32, 0), 256);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PVRTC2_RGBA, 32, 32, 1), 64);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PVRTC2_RGBA, 32, 32, 2), 32);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PALETTE8_RGBA8888, 4, 4, 0), 1024 + 16);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PALETTE8_RGBA8888, 4, 4, 1), 4);
    // PSP rows round up to their stride multiple: 3 >> 0 = 3 -> 16 bytes of A8.
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PSP_A8, 3, 2, 0), 32);
    EXPECT_EQ(texture_level_size(TextureFormat(119), 4, 4, 0), 0);
    // Levels whose bytes could pass 2^63 answer the largest size, which no
    // file holds, rather than a wrapped one.
    EXPECT_EQ(texture_level_size(TEX_FORMAT_RGBA8888, 1 << 30, 1 << 29, 0), INT64_MAX);
    EXPECT_EQ(texture_level_size(TEX_FORMAT_PSP_A8, INT32_MAX, INT32_MAX, 0), INT64_MAX);
    // Two levels down it counts: 2^28 x 2^27 pixels of 4 bytes.
    EXPECT_EQ(texture_level_size(TEX_FORMAT_RGBA8888, 1 << 30, 1 << 29, 2), int64_t(1) << 57);
}

TEST_F(TextureTest, CreateWithDataChecksFormatAndStride)
{
    std::vector<uint8_t> data(20 * 16 * 4);
    EXPECT_EQ(texture_create_with_data(16, 16, data.data(), TEX_FORMAT_PSP_RGBA8888, 18, 0, 0), 0);
    EXPECT_EQ(texture_create_with_data(16, 16, data.data(), TextureFormat(119), 16, 0, 0), 0);
    EXPECT_EQ(texture_create_with_data(16, 16, nullptr, TEX_FORMAT_RGBA8888, 16, 0, 0), 0);
    EXPECT_EQ(texture_create_with_data(0, 16, data.data(), TEX_FORMAT_RGBA8888, 16, 0, 0), 0);
    // Past 2^31 bytes, also where the count in bits passes 2^63.
    EXPECT_EQ(texture_create_with_data(16, 1 << 29, data.data(), TEX_FORMAT_RGBA8888, 1 << 30, 0, 0), 0);
    EXPECT_EQ(texture_create_with_data(16, INT32_MAX, data.data(), TEX_FORMAT_RGBA8888, INT32_MAX, 0, 0), 0);
    const int id = texture_create_with_data(16, 16, data.data(), TEX_FORMAT_PSP_RGBA8888, 20, 0, 0);
    ASSERT_NE(id, 0);
    const RecordedTexture *t = graphics_recorder::last_texture();
    ASSERT_EQ(t->levels.size(), 1u);
    EXPECT_EQ(t->levels[0].size(), 20u * 16 * 4);
    texture_destroy(id);

    // A DXT1 texture of 2 x 2 pixels is one 8-byte block.
    const int dxt = texture_create_with_data(2, 2, data.data(), TEX_FORMAT_S3TC_DXT1, 2, 0, 0);
    ASSERT_NE(dxt, 0);
    EXPECT_EQ(graphics_recorder::last_texture()->levels[0].size(), 8u);
    texture_destroy(dxt);
}

TEST_F(TextureTest, ParseRefusesShortAndUnknownData)
{
    void *three = mem_alloc(3, 0, MEM_ALLOC_CLEAR);
    EXPECT_EQ(texture_parse(three, 3, 0, 0, 1), 0);  // freed: the leak check would tell
    void *junk = mem_alloc(64, 0, MEM_ALLOC_CLEAR);
    EXPECT_EQ(texture_parse(junk, 64, 0, 0, 1), 0);
    uint8_t kept[16] = {};
    EXPECT_EQ(texture_parse(kept, 16, 0, 0, 0), 0);
    EXPECT_EQ(texture_parse(nullptr, 16, 0, 0, 1), 0);
    EXPECT_TRUE(calls_of("texture_create").empty());
}

TEST_F(TextureTest, TexLevelsScaleAndOpacityBitmap)
{
    // 10 x 4 RGBA with one mipmap level (5 x 2): 160 + 40 bytes; bitmap 2 x 4 bytes.
    int len;
    uint8_t *d = make_tex(10, 4, TEX_FORMAT_RGBA8888, 1, 200, 8, &len, 0x18000);
    d[32 + 200] = 0x01;  // pixel (0, 0) opaque
    d[32 + 200 + 3] = 0x02;  // pixel (9, 1) opaque
    const int id = texture_parse(d, len, 0, 1, 1);
    ASSERT_NE(id, 0);
    const RecordedTexture *t = graphics_recorder::last_texture();
    ASSERT_EQ(t->levels.size(), 2u);
    EXPECT_EQ(t->levels[0].size(), 160u);
    EXPECT_EQ(t->levels[1].size(), 40u);
    EXPECT_EQ(t->levels[1][0], 160);  // the second level starts right after the first
    EXPECT_EQ(t->mipmaps, 0);         // the file's levels, none generated
    EXPECT_FLOAT_EQ(texture_scale(id), 1.5f);

    EXPECT_EQ(texture_lock(id), nullptr);  // a bitmap texture cannot be written
    const uint32_t *p = static_cast<const uint32_t *>(texture_lock_readonly(id));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0xFFFFFFFFu);
    EXPECT_EQ(p[1], 0u);
    EXPECT_EQ(p[10 + 9], 0xFFFFFFFFu);
    EXPECT_EQ(p[10 + 8], 0u);
    EXPECT_TRUE(calls_of("texture_lock").empty());
    EXPECT_EQ(texture_lock_readonly(id), nullptr);  // one lock at a time
    texture_unlock(id);
    const uint32_t *part = static_cast<const uint32_t *>(texture_lock_readonly_partial(id, 9, 1, 1, 1));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part[0], 0xFFFFFFFFu);
    texture_unlock(id);
    // A write-only lock drops the bitmap and goes to the renderer.
    EXPECT_NE(texture_lock_writeonly(id), nullptr);
    texture_unlock(id);
    EXPECT_NE(texture_lock(id), nullptr);
    texture_unlock(id);
    texture_destroy(id);
}

TEST_F(TextureTest, TexWhoseLevelsExceedTheirSizeIsRefused)
{
    int len;
    uint8_t *d = make_tex(10, 4, TEX_FORMAT_RGBA8888, 1, 199, 0, &len);
    EXPECT_EQ(texture_parse(d, len, 0, 0, 1), 0);
    // Scale 0 is refused; width 0 too.
    d = make_tex(2, 2, TEX_FORMAT_RGBA8888, 0, 16, 0, &len, 0);
    EXPECT_EQ(texture_parse(d, len, 0, 0, 1), 0);
    d = make_tex(0, 2, TEX_FORMAT_RGBA8888, 0, 16, 0, &len);
    EXPECT_EQ(texture_parse(d, len, 0, 0, 1), 0);
    // A PSP A8 texture of 3 x 2 keeps rows of 16 bytes.
    d = make_tex(3, 2, TEX_FORMAT_PSP_A8, 0, 32, 0, &len);
    const int id = texture_parse(d, len, 0, 0, 1);
    ASSERT_NE(id, 0);
    EXPECT_EQ(calls_of("texture_create").back().args[4], 16);  // stride
    texture_destroy(id);
    EXPECT_EQ(calls_of("texture_create").size(), 1u);
}

TEST_F(TextureTest, DdsLevelsComeFromTheFile)
{
    std::vector<uint8_t> file(128 + 8 + 8, 0);
    std::memcpy(file.data(), "DDS ", 4);
    file[4] = 124;
    file[8] = 0, file[10] = 0x02;  // flag 0x20000: mipmap count
    file[12] = 4, file[16] = 4;    // 4 x 4
    file[28] = 2;
    file[80] = 0x4;
    std::memcpy(file.data() + 84, "DXT1", 4);
    file[88] = 4;
    file[128 + 8] = 0xAB;
    uint8_t *d = static_cast<uint8_t *>(mem_alloc(int64_t(file.size()), 0, 0));
    std::memcpy(d, file.data(), file.size());
    const int id = texture_parse(d, int32_t(file.size()), 0, 1, 1);
    ASSERT_NE(id, 0);
    const RecordedTexture *t = graphics_recorder::last_texture();
    EXPECT_EQ(t->format, TEX_FORMAT_S3TC_DXT1);
    ASSERT_EQ(t->levels.size(), 2u);
    EXPECT_EQ(t->levels[1][0], 0xAB);
    EXPECT_EQ(t->mipmaps, 0);
    texture_destroy(id);
}

TEST_F(TextureTest, DdsPitchBelowTheWidthIsRefused)
{
    // 4 x 2 BGRA with an explicit pitch: rows of 4 pixels cannot lie 3 apart.
    for (const int pitch : {3, 4, 6}) {
        std::vector<uint8_t> file(128 + size_t(pitch) * 2 * 4, 0);
        std::memcpy(file.data(), "DDS ", 4);
        file[4] = 124;
        file[8] = 0x08;  // pitch given
        file[12] = 2, file[16] = 4, file[20] = uint8_t(pitch);
        file[80] = 0x41;
        file[88] = 32;
        file[94] = 0xFF, file[97] = 0xFF, file[100] = 0xFF, file[107] = 0xFF;  // BGRA masks
        uint8_t *d = static_cast<uint8_t *>(mem_alloc(int64_t(file.size()), 0, 0));
        std::memcpy(d, file.data(), file.size());
        const int id = texture_parse(d, int32_t(file.size()), 0, 0, 1);
        if (pitch < 4) {
            EXPECT_EQ(id, 0) << pitch;
            continue;
        }
        ASSERT_NE(id, 0) << pitch;
        EXPECT_EQ(calls_of("texture_create").back().args[4], pitch);  // stride
        texture_destroy(id);
    }
}

TEST_F(TextureTest, PngBecomesRgbaPixels)
{
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t size;
    void *png = png_create(pixels, 2, 1, 1, 6, 0, 0, &size);
    ASSERT_NE(png, nullptr);
    const int id = texture_parse(png, int32_t(size), 0, 1, 1);
    ASSERT_NE(id, 0);
    const RecordedTexture *t = graphics_recorder::last_texture();
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->mipmaps, 1);
    ASSERT_EQ(t->levels.size(), 1u);
    EXPECT_EQ(t->levels[0], std::vector<uint8_t>(pixels, pixels + 8));
    EXPECT_EQ(texture_width(id), 2);
    EXPECT_EQ(texture_height(id), 1);
    texture_destroy(id);
}

// The recorder keeps no copies of the levels unless asked, yet a level shorter
// than the size it is handed over with must still show under the sanitizers,
// beyond the rows the renderer reads.
TEST(TextureRecorderDeathTest, ALevelShorterThanItsSizeIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            graphics_recorder::install();
            // 4 x 4 pixels of 4 bytes: the rows end at byte 64, the size says 80.
            std::vector<uint8_t> level(64, 7);
            const int32_t offsets[1] = {0};
            const int32_t sizes[1] = {80};
            sys_texture_create(4, 4, TEX_FORMAT_RGBA8888, 1, level.data(), 4, offsets, sizes, 0, 0, 0);
        },
        "container-overflow|heap-buffer-overflow");
#else
    GTEST_SKIP() << "only the address sanitizer sees the bytes past the level";
#endif
}

TEST(TextureNoDisplayTest, RefusedImageFreesTheBufferHandedOver)
{
    // No display is open and no renderer is installed: the image is refused,
    // and the PNG buffer handed over must not leak (LeakSanitizer checks).
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t size;
    void *png = png_create(pixels, 2, 1, 1, 6, 0, 0, &size);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(texture_parse(png, int32_t(size), 0, 0, 1), 0);
}

TEST_F(TextureTest, FailedCreationLeavesNothing)
{
    int len;
    uint8_t *d = make_tex(2, 2, TEX_FORMAT_RGBA8888, 0, 16, 1, &len);
    graphics_recorder::fail_next_create();
    EXPECT_EQ(texture_parse(d, len, 0, 0, 1), 0);  // the renderer freed the buffer
    graphics_recorder::fail_next_create();
    EXPECT_EQ(texture_create(4, 4, 0, 0), 0);
}

TEST_F(TextureTest, LocksOneAtATime)
{
    const int id = texture_create(4, 4, 0, 0);
    ASSERT_NE(id, 0);
    EXPECT_NE(texture_lock(id), nullptr);
    EXPECT_EQ(texture_lock(id), nullptr);
    texture_unlock(id);
    EXPECT_NE(texture_lock(id), nullptr);
    texture_unlock(id);
    EXPECT_EQ(calls_of("texture_unlock")[0].args, (std::vector<double>{1}));  // dirty
    EXPECT_NE(texture_lock_readonly(id), nullptr);
    texture_unlock(id);
    EXPECT_EQ(calls_of("texture_unlock")[2].args, (std::vector<double>{0}));
    EXPECT_EQ(texture_lock_readonly_partial(id, 0, 0, 5, 1), nullptr);
    EXPECT_EQ(texture_lock_readonly_partial(id, -1, 0, 1, 1), nullptr);
    texture_apply(0, 0);
    texture_apply(-1, id);
    texture_apply(2, id);
    const auto applies = calls_of("texture_apply");
    ASSERT_EQ(applies.size(), 2u);
    EXPECT_EQ(applies[0].args, (std::vector<double>{0, 0}));  // unit 0, no texture
    EXPECT_EQ(applies[1].args, (std::vector<double>{2, 1}));
    texture_destroy(id);
    EXPECT_EQ(texture_width(id), 0);
}

TEST_F(TextureTest, FramebufferTextureIsReadOnly)
{
    EXPECT_EQ(framebuffer_create(1280, 720, FramebufferColorType(0), 0, 8), 0);
    EXPECT_EQ(framebuffer_create(1280, 720, FBCOLOR_RGB8, -1, 8), 0);
    const int fb = framebuffer_create(1280, 720, FBCOLOR_RGBA8, 0, 8);
    ASSERT_NE(fb, 0);
    const int tex = framebuffer_get_texture(fb);
    EXPECT_EQ(texture_width(tex), 1280);
    EXPECT_EQ(texture_height(tex), 720);
    texture_destroy(tex);
    texture_set_antialias(tex, 0);
    EXPECT_EQ(texture_lock(tex), nullptr);
    EXPECT_EQ(texture_lock_writeonly(tex), nullptr);
    EXPECT_EQ(texture_width(tex), 1280);
    EXPECT_TRUE(calls_of("texture_set_antialias").empty());
    framebuffer_bind(fb);
    framebuffer_bind(0);
    framebuffer_bind(fb + 1);
    const auto binds = calls_of("framebuffer_bind");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].args, (std::vector<double>{1}));
    EXPECT_EQ(binds[1].args, (std::vector<double>{0}));
    framebuffer_destroy(fb);
    EXPECT_EQ(texture_width(tex), 0);
    EXPECT_EQ(framebuffer_width(fb), 0);
}

}  // namespace

}  // namespace texture_test
