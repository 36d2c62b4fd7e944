// labels: unit threads
// Fonts loaded from a package by the resource manager, over a recording
// renderer.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <quarn/font.h>
#include <quarn/resource.h>

#include "../resource/resource_test_util.h"
#include "font_test_util.h"
#include "graphics_recorder.h"

namespace resource_test {

namespace {

using testpkg::deflated;
using testpkg::plain;

// Runs fonts through the resource manager from package to destruction, with a recorder in place of
// the renderer. SetUp builds a small bitmap font, reads a system TrueType file and packs them,
// plain and deflated, beside an entry that is no font. The test queues the loads, waits, and
// judges the fonts by their metrics. TearDown then counts the textures still alive once the
// manager is gone.
std::string as_string(const fonttest::Bytes &b)
{
    return std::string(b.begin(), b.end());
}

class FontResourceTest : public restest::ResourceEnv {
protected:
    void SetUp() override
    {
        restest::ResourceEnv::SetUp();
        graphics_recorder::install();
        // The last value counts 1/256 pixels added to the width: 5 + 256/256 = 6 at the native
        // size of 14, which the test sees doubled at size 28.
        const std::vector<fonttest::Glyph> glyphs = {{'A', 0, 0, 5, 7, 7, 0, 256}};
        const std::string bitmap =
            as_string(fonttest::font_file(14, 11, glyphs, fonttest::atlas_png(8, 8, glyphs)));
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(ttf.empty()) << "fonts-dejavu-core is needed";
        // An odd-sized entry first, so that the font data do not start at an
        // aligned offset in the package.
        ASSERT_NE(add_package("game.dat", {plain("pad", std::string(13, 'p')),
                                           plain("fonts/box.font", bitmap),
                                           deflated("fonts/packed.font", bitmap),
                                           deflated("fonts/sans.ttf", ttf),
                                           plain("fonts/junk.font", "FONT and nothing else")}),
                  nullptr);
        mgr_ = resource_create(0);
        ASSERT_NE(mgr_, nullptr);
    }
    void TearDown() override
    {
        // The test frees only one font itself, so the others must go with the manager before the
        // textures are counted, and the count needs the recorder still installed.
        resource_destroy(mgr_);
        EXPECT_EQ(graphics_recorder::live_textures(), 0) << "every font released its atlas";
        graphics_recorder::uninstall();
        restest::ResourceEnv::TearDown();
    }

    ResourceManager *mgr_ = nullptr;
};

TEST_F(FontResourceTest, BitmapAndFreeTypeFontsLoadFromThePackage)
{
    const int box = resource_load_bitmap_font(mgr_, "fonts/box.font", 0);
    const int packed = resource_load_bitmap_font(mgr_, "fonts/packed.font", 0);
    const int sans = resource_load_freetype_font(mgr_, "fonts/sans.ttf", 0);
    const int junk = resource_load_bitmap_font(mgr_, "fonts/junk.font", 0);
    // Even the junk entry gets an id, since a load only queues work; its failure shows later as
    // font 0.
    for (int id : {box, packed, sans, junk}) {
        ASSERT_NE(id, 0);
    }
    // The mark is taken after the last load, so that the wait covers all four.
    resource_wait(mgr_, resource_mark(mgr_));

    for (int id : {box, packed}) {
        const int font = resource_get_font(mgr_, id);
        ASSERT_NE(font, 0);
        EXPECT_EQ(font_native_size(font), 14);
        EXPECT_FLOAT_EQ(font_char_advance(font, 'A', 28), 12);  // (5 + 1) x 2
    }
    const int sans_font = resource_get_font(mgr_, sans);
    ASSERT_NE(sans_font, 0);
    EXPECT_EQ(font_native_size(sans_font), 12);
    EXPECT_GT(font_char_advance(sans_font, 'W', 16), 10);
    EXPECT_EQ(resource_get_font(mgr_, junk), 0);

    // Freeing the resource destroys the font.
    const int box_font = resource_get_font(mgr_, box);
    resource_free(mgr_, box);
    // The font id was fetched before the free, and a native size of 0 shows that it no longer
    // names a font.
    EXPECT_EQ(font_native_size(box_font), 0);
}

}  // namespace

}  // namespace resource_test
