// labels: unit threads
// Texture loads of the resource manager from a package, down to the
// renderer (a recording one here).

#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics_recorder.h"
#include "resource_test_util.h"
#include "utility/png.h"

namespace texture_load_test {

namespace {

// Loads images from a package through the resource manager and checks which textures reach a
// recording renderer. Small PNG files with a repeating byte pattern are made in memory, packed
// plain or deflated, and registered through the shared fixture. A test starts loads, takes a mark
// after them, waits or polls until that mark is reached, and only then asks for the textures.
// load_all does this for a whole package, so that runs with and without decoding workers can be
// compared pixel by pixel.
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

// The manager is created after the recorder is installed and destroyed before it is removed, so
// texture releases still reach the recorder. No texture may be left alive once the manager is
// gone.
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
    // 60 bytes cover the PNG signature and the IHDR chunk, 33 bytes together, but cut the image
    // off after them.
    ASSERT_NE(add_package("game.dat", {testpkg::plain("plain.png", png_file(3, 2)),
                                       testpkg::deflated("packed.png", png_file(5, 4)),
                                       testpkg::plain("broken.png", png_file(5, 4).substr(0, 60))}),
              nullptr);
    const int plain = resource_load_texture(mgr_, "plain.png", 0, 0);
    const int packed = resource_load_texture(mgr_, "packed.png", 0, 1);
    const int broken = resource_load_texture(mgr_, "broken.png", 0, 0);
    ASSERT_NE(plain, 0);
    ASSERT_NE(packed, 0);
    // The mark is taken after the three loads, so waiting for it covers them all.
    resource_wait(mgr_, resource_mark(mgr_));
    const int plain_tex = resource_get_texture(mgr_, plain);
    const int packed_tex = resource_get_texture(mgr_, packed);
    EXPECT_EQ(texture_width(plain_tex), 3);
    EXPECT_EQ(texture_height(plain_tex), 2);
    EXPECT_EQ(texture_width(packed_tex), 5);
    EXPECT_EQ(texture_height(packed_tex), 4);
    EXPECT_EQ(graphics_recorder::calls_of("texture_create").size(), 2u);
    // A broken image may be refused at once with id 0 or get an id that never has a texture; both
    // count as right here.
    EXPECT_EQ(broken ? resource_get_texture(mgr_, broken) : 0, 0);
    EXPECT_EQ(resource_load_texture(mgr_, "missing.png", 0, 0), 0);
    resource_free(mgr_, plain);
    // Freeing the resource also destroys its texture, and a dead handle reports width 0.
    EXPECT_EQ(texture_width(plain_tex), 0);
}

// Images of several sizes and contents, plain and deflated, with a broken one
// and one that is not an image among them: more of them than the decoding
// window holds.
std::vector<testpkg::Entry> mixed_images()
{
    std::vector<testpkg::Entry> entries;
    for (int i = 0; i < 24; i++) {
        const std::string name = "img" + std::to_string(i) + ".png";
        // Sizes vary from 1 to 7 wide and 1 to 9 high. Image 1 is 2 by 6, and the tests below
        // check that width.
        const std::string file = png_file(1 + i % 7, 1 + (i * 5) % 9);
        entries.push_back(i % 3 ? testpkg::plain(name, file) : testpkg::deflated(name, file));
    }
    entries.push_back(testpkg::plain("broken.png", png_file(6, 6).substr(0, 70)));
    // This entry inflates without error, so the failure comes from decoding it as an image.
    entries.push_back(testpkg::deflated("notes.png", "not an image at all"));
    return entries;
}

// The defaulted comparison includes the pixels, so two runs are equal only if size and content
// match for each image.
struct LoadedTexture {
    int width, height;
    std::vector<uint8_t> pixels;
    bool operator==(const LoadedTexture &) const = default;
};

// Starts a load of every entry, then waits (or only polls) for all of them and
// answers what the renderer was given for each, in load order.
std::vector<LoadedTexture> load_all(ResourceManager *mgr, const std::vector<testpkg::Entry> &entries,
                                    bool poll)
{
    graphics_recorder::clear();
    std::vector<int> ids;
    for (const testpkg::Entry &e : entries) {
        ids.push_back(resource_load_texture(mgr, e.name.c_str(), 0, 0));
    }
    const int mark = resource_mark(mgr);
    if (poll) {
        // Nothing else is called while polling, so repeated resource_sync calls alone must bring
        // the loads to their end.
        while (!resource_sync(mgr, mark)) {
        }
    } else {
        resource_wait(mgr, mark);
    }
    std::vector<LoadedTexture> out;
    for (int id : ids) {
        const int tex = resource_get_texture(mgr, id);
        LoadedTexture loaded{texture_width(tex), texture_height(tex), {}};
        // A failed load has no pixels to lock and stays an entry with empty pixels, which keeps
        // results in step with the entries. Pixels are copied at 4 bytes each before the unlock.
        if (const auto *pixels = static_cast<const uint8_t *>(texture_lock_readonly(tex))) {
            loaded.pixels.assign(pixels, pixels + size_t(loaded.width) * loaded.height * 4);
            texture_unlock(tex);
        }
        out.push_back(loaded);
        resource_free(mgr, id);
    }
    return out;
}

TEST_F(TextureLoadTest, DecodingWorkersGiveTheSameTextures)
{
    const std::vector<testpkg::Entry> entries = mixed_images();
    ASSERT_NE(add_package("game.dat", entries), nullptr);
    // This run, made before decoding workers are asked for, is the reference for the later ones.
    const std::vector<LoadedTexture> alone = load_all(mgr_, entries, false);
    ASSERT_EQ(alone.size(), entries.size());
    EXPECT_EQ(alone[1].width, 2);
    EXPECT_FALSE(alone[1].pixels.empty());
    EXPECT_EQ(alone[24].width, 0);  // broken
    EXPECT_EQ(alone[25].width, 0);  // not an image

    resource_set_texture_decoding(3);
    EXPECT_EQ(load_all(mgr_, entries, false), alone);
    // Callers that only poll see every load through, past the window.
    EXPECT_EQ(load_all(mgr_, entries, true), alone);
    // The setting takes no manager, so it is put back to 0 for the last run, which must again
    // match the reference.
    resource_set_texture_decoding(0);
    EXPECT_EQ(load_all(mgr_, entries, false), alone);
}

TEST_F(TextureLoadTest, PendingDecodesAreAbandonedWithTheirManager)
{
    const std::vector<testpkg::Entry> entries = mixed_images();
    ASSERT_NE(add_package("game.dat", entries), nullptr);
    resource_set_texture_decoding(2);
    ResourceManager *other = resource_create(0);
    for (const testpkg::Entry &e : entries) {
        // Even the two bad entries get an id, because their content is not judged when the load is
        // started.
        EXPECT_NE(resource_load_texture(other, e.name.c_str(), 0, 0), 0);
    }
    // Queued behind all loads of the other manager, so it completes only if destroying that
    // manager does not block or drop what follows.
    const int kept = resource_load_texture(mgr_, "img1.png", 0, 0);
    // Every load of the other manager, waiting or decoding, goes with it; the
    // one behind them still comes through.
    resource_destroy(other);
    resource_wait(mgr_, resource_mark(mgr_));
    EXPECT_EQ(texture_width(resource_get_texture(mgr_, kept)), 2);
    // Only the kept image may remain; textures the other manager had already made must be gone.
    EXPECT_EQ(graphics_recorder::live_textures(), 1);
}

TEST_F(TextureLoadTest, NewTexturesAreEmptyRgba)
{
    const int id = resource_new_texture(mgr_, 8, 4, 0, 0);
    ASSERT_NE(id, 0);
    const int tex = resource_get_texture(mgr_, id);
    EXPECT_EQ(texture_width(tex), 8);
    // The texture is created within the call itself, so no mark or wait is needed before looking
    // at the recorder.
    const auto created = graphics_recorder::calls_of("texture_create");
    ASSERT_EQ(created.size(), 1u);
    // width, height, format, no levels
    EXPECT_EQ(created[0].args[0], 8);
    EXPECT_EQ(created[0].args[1], 4);
    EXPECT_EQ(created[0].args[2], TEX_FORMAT_RGBA8888);
    EXPECT_EQ(created[0].args[3], 0);
    // A width of zero is refused with id 0.
    EXPECT_EQ(resource_new_texture(mgr_, 0, 4, 0, 0), 0);
}

}  // namespace

}  // namespace texture_load_test
