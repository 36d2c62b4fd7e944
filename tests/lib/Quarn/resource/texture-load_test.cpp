// labels: unit threads
// Texture loads of the resource manager from a package, down to the
// renderer (a recording one here).

#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <string>

#include "graphics_recorder.h"
#include "resource_test_util.h"
#include "utility/png.h"

namespace texture_load_test {

namespace {

std::string png_file(int width, int height)
{
    std::string pixels(size_t(width) * height * 4, '\0');
    for (size_t i = 0; i < pixels.size(); i++) {
        pixels[i] = char(i * 7);
    }
    uint32_t size = 0;
    void *png = png_create(pixels.data(), width, height, 1, 6, 0, 0, &size);
    std::string out(static_cast<const char *>(png), size);
    mem_free(png);
    return out;
}

class TextureLoadTest : public restest::ResourceEnv {
protected:
    void SetUp() override
    {
        restest::ResourceEnv::SetUp();
        graphics_recorder::install();
        mgr_ = resource_create(0);
        ASSERT_NE(mgr_, nullptr);
    }
    void TearDown() override
    {
        resource_destroy(mgr_);
        EXPECT_EQ(graphics_recorder::live_textures(), 0);
        graphics_recorder::uninstall();
        restest::ResourceEnv::TearDown();
    }
    ResourceManager *mgr_ = nullptr;
};

TEST_F(TextureLoadTest, PackagedImagesBecomeTextures)
{
    ASSERT_NE(add_package("game.dat", {testpkg::plain("plain.png", png_file(3, 2)),
                                       testpkg::deflated("packed.png", png_file(5, 4)),
                                       testpkg::plain("broken.png", png_file(5, 4).substr(0, 60))}),
              nullptr);
    const int plain = resource_load_texture(mgr_, "plain.png", 0, 0);
    const int packed = resource_load_texture(mgr_, "packed.png", 0, 1);
    const int broken = resource_load_texture(mgr_, "broken.png", 0, 0);
    ASSERT_NE(plain, 0);
    ASSERT_NE(packed, 0);
    resource_wait(mgr_, resource_mark(mgr_));
    const int plain_tex = resource_get_texture(mgr_, plain);
    const int packed_tex = resource_get_texture(mgr_, packed);
    EXPECT_EQ(texture_width(plain_tex), 3);
    EXPECT_EQ(texture_height(plain_tex), 2);
    EXPECT_EQ(texture_width(packed_tex), 5);
    EXPECT_EQ(texture_height(packed_tex), 4);
    EXPECT_EQ(graphics_recorder::calls_of("texture_create").size(), 2u);
    EXPECT_EQ(broken ? resource_get_texture(mgr_, broken) : 0, 0);
    EXPECT_EQ(resource_load_texture(mgr_, "missing.png", 0, 0), 0);
    resource_free(mgr_, plain);
    EXPECT_EQ(texture_width(plain_tex), 0);
}

TEST_F(TextureLoadTest, NewTexturesAreEmptyRgba)
{
    const int id = resource_new_texture(mgr_, 8, 4, 0, 0);
    ASSERT_NE(id, 0);
    const int tex = resource_get_texture(mgr_, id);
    EXPECT_EQ(texture_width(tex), 8);
    const auto created = graphics_recorder::calls_of("texture_create");
    ASSERT_EQ(created.size(), 1u);
    // width, height, format, no levels
    EXPECT_EQ(created[0].args[0], 8);
    EXPECT_EQ(created[0].args[1], 4);
    EXPECT_EQ(created[0].args[2], TEX_FORMAT_RGBA8888);
    EXPECT_EQ(created[0].args[3], 0);
    EXPECT_EQ(resource_new_texture(mgr_, 0, 4, 0, 0), 0);
}

}  // namespace

}  // namespace texture_load_test
