// labels: unit threads
// ResourceControl over packages written by the test, with a recording
// renderer in place of a display and a stand-in input layer that can ask to
// quit: image lookup per language and its fallback, ".tex" twins, atlases,
// data files, the preload's dispatch and counts, text documents, the font
// table and the ship image sets.

#include "Utilities/ResourceControl.h"

#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"
#include "font_test_util.h"
#include "graphics_recorder.h"
#include "pkgwriter.h"
#include "sysdep/sys-files.h"
#include "sysdep/sys-input.h"
#include "time-internal.h"
#include "utility/png.h"

#include <quarn/font.h>
#include <quarn/input.h>
#include <quarn/memory.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ResourceControl_test {

namespace {

using testpkg::Entry;

// The image is one solid block of 0xff bytes, four per pixel, so two files differ only in their
// size. The tests below use the width as an image's identity: whatever name was asked for, the
// width of the answer tells which package entry was loaded.
std::string png_file(int width, int height)
{
    std::string pixels(size_t(width) * height * 4, '\xff');
    uint32_t size = 0;
    void *png = png_create(pixels.data(), width, height, 1, 6, 0, 0, &size);
    // The length is passed explicitly because a PNG contains zero bytes, at which a plain C string
    // copy would stop. The copy has to be made before mem_free releases the encoder's buffer.
    std::string out(static_cast<const char *>(png), size);
    mem_free(png);
    return out;
}

// A FONT file 10 pixels high with its baseline at 8.
std::string font_file()
{
    const std::vector<fonttest::Glyph> glyphs = {{'a', 0, 0, 4, 6, 5, 0, 256}};
    const fonttest::Bytes bytes = fonttest::font_file(10, 8, glyphs, fonttest::atlas_png(16, 16, glyphs));
    return std::string(bytes.begin(), bytes.end());
}

// The input layer: every update counts, and a quit is asked for from the
// quitAt-th update on (0: never).
struct InputScript {
    int updates = 0;
    int quitAt = 0;
};
// The callbacks below are captureless lambdas turned into plain function pointers, so the script
// they share has to live at namespace scope. SetUp resets it for each test.
InputScript script;

// The initialiser is positional, so the order of the lambdas must follow the fields of
// SysInputLayer. Once the update count reaches quitAt, the quit answer stays 1 until the script is
// reset: with quitAt 3, it is 0 after the first two updates and 1 from the third on.
const SysInputLayer scripted_input = {
    [](InputEventCallback *) { return 1; },
    [] {},
    [] { script.updates++; },
    [](SysInputInfo *info) { *info = SysInputInfo(); },
    [](int) {},
    [] { return script.quitAt > 0 && script.updates >= script.quitAt ? 1 : 0; },
    [] { return 0; },
    [] {},
    [](int) {},
    [](int) -> char * { return nullptr; },
    [](int, int) { return 0; },
    [](int, float, float, float) {},
    [](float, float) {},
    [](int, const char *, const char *) {},
};

// Every test gets the engine parts started afresh around one ResourceControl that is not yet
// initialised. A test chooses its package and swapping mode through open(), and may replace rc
// with a new object in a loop as long as it cleans up an opened one first.
class ResourceControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    // The order matters: the scripted layer has to be in place before input_init, and the graphics
    // recorder before anything makes a texture. The script is reset after input_init, so updates
    // made while starting up are not counted. The library is global, so what an earlier test left
    // in it is dropped here.
    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        graphics_recorder::install();
        input_set_sys_layer_override(&scripted_input);
        ASSERT_EQ(input_init(), 1);
        script = InputScript();
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        rc = std::make_unique<ResourceControl>();
    }

    // The ResourceControl goes first, while the recorder and the resource system it used still
    // stand, and the rest follows roughly in reverse of SetUp. Some tests have already called
    // OnCleanup themselves or never opened a package, so OnCleanup has to bear a second call and a
    // null package.
    void TearDown() override
    {
        rc->OnCleanup();
        rc.reset();
        freetype::clearCache();
        Globals::Library.SetLanguage("");
        input_cleanup();
        input_set_sys_layer_override(nullptr);
        graphics_recorder::uninstall();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // The package is written to disk and then opened through the host: prefix, so the real file
    // path is exercised. Calling this again after OnCleanup overwrites the same file, which is how
    // tests restart one ResourceControl with other contents.
    void open(const std::vector<Entry> &entries, ResourceControl::ImageSwappingMode mode = ResourceControl::SWAP_NONE)
    {
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build(entries)));
        rc->packageName = "host:pkg.dat";
        rc->OnInit(mode);
        ASSERT_NE(rc->package, nullptr);
    }

    // A null texture gives -1, which no real image has as its width, so a missing image shows up
    // as a failed comparison instead of a crash.
    int width_of(GL_Texture *tex) { return tex ? tex->width_ : -1; }

    std::unique_ptr<ResourceControl> rc;
};

/*-------------------------------- Images --------------------------------*/

TEST_F(ResourceControlTest, LookupPrefersTheLanguageFolderThenFallsBack)
{
    // Widths tell the images apart.
    open({testpkg::plain("img/a.png", png_file(2, 1)), testpkg::plain("img/loc-ja/a.png", png_file(3, 1)),
          testpkg::plain("img/b.png", png_file(4, 1)), testpkg::plain("img/nullResource.png", png_file(5, 1)),
          testpkg::plain("img/loc-de/nullResource.png", png_file(6, 1))});
    struct Case {
        const char *language;
        const char *name;
        int width;
    };
    // The cases run in order on one ResourceControl, so later ones also meet images cached under
    // an earlier language. For "de" and "none.png" neither folder has the image, so the fallback
    // is looked up by the same rule and the German one, 6 wide, wins; "ja" has no fallback of its
    // own and gets the common one, 5 wide. The last case repeats the first to show that switching
    // back works.
    const Case cases[] = {
        {"ja", "a.png", 3}, {"", "a.png", 2},         {"de", "a.png", 2},         {"ja", "b.png", 4},
        {"", "none.png", 5}, {"ja", "none.png", 5}, {"de", "none.png", 6}, {"ja", "a.png", 3},
    };
    for (const Case &c : cases) {
        Globals::Library.SetLanguage(c.language);
        EXPECT_EQ(width_of(rc->GetImageId(c.name)), c.width) << c.language << " " << c.name;
    }
    // Both copies of a stay cached under their own names.
    EXPECT_EQ(width_of(rc->images["img/loc-ja/a.png"]), 3);
    EXPECT_EQ(width_of(rc->images["img/a.png"]), 2);
    Globals::Library.SetLanguage("");
    // The answer for a missing image is the fallback's own record, and it is not entered under the
    // missing name. If it were, the count below would be 1 and the name would look like a loaded
    // image.
    EXPECT_EQ(rc->GetImageId("none.png"), rc->GetImageId("nullResource.png"));
    EXPECT_EQ(rc->images.count("img/none.png"), 0u);
}

// The fallback is itself found by a lookup, so its absence has to end in null and not in another
// search for a fallback. ImageExists answers for the name alone.
TEST_F(ResourceControlTest, WithoutTheFallbackImageAMissingImageIsNull)
{
    open({testpkg::plain("img/a.png", png_file(2, 1))});
    EXPECT_EQ(rc->GetImageId("none.png"), nullptr);
    EXPECT_EQ(rc->GetImageId("nullResource.png"), nullptr);
    EXPECT_FALSE(rc->ImageExists("none.png"));
    EXPECT_TRUE(rc->ImageExists("a.png"));
}

// Where both files exist, "img/t.png" takes its contents from "img/t.tex", hence width 4 and not
// 2. The upper-case ending of "img/u.PNG" does not qualify, so that one stays 2 wide although a
// twin exists. The broken file is cut after 40 bytes, past the 33 bytes of PNG signature and
// header, so it starts like a real image but has no pixel data; it answers null just like a
// missing one.
TEST_F(ResourceControlTest, TexTwinsWinOnlyForNamesEndingExactlyInPng)
{
    open({testpkg::plain("img/t.png", png_file(2, 1)), testpkg::plain("img/t.tex", png_file(4, 1)),
          testpkg::plain("img/u.PNG", png_file(2, 1)), testpkg::plain("img/u.tex", png_file(4, 1)),
          testpkg::plain("img/broken.png", png_file(4, 4).substr(0, 40))});
    GL_Texture *t = rc->LoadImage("img/t.png");
    EXPECT_EQ(width_of(t), 4);
    EXPECT_EQ(width_of(rc->LoadImage("img/u.PNG")), 2);
    EXPECT_EQ(rc->LoadImage("img/broken.png"), nullptr);
    EXPECT_EQ(rc->LoadImage("img/missing.png"), nullptr);
    // Loaded, described, but not entered.
    EXPECT_EQ(rc->images.count("img/t.png"), 0u);
    // GetImageData goes by the texture pointer, not by name, so it can describe an image that
    // LoadImage returned without entering it in images. A pointer it has no record of, like
    // stranger below, gives an empty description.
    const ImageDesc desc = rc->GetImageData(t);
    EXPECT_EQ(desc.tex, t);
    EXPECT_NE(desc.resId, 0);
    EXPECT_EQ(desc.w, 4);
    EXPECT_EQ(desc.h, 1);
    GL_Texture stranger(1, 2, 3);
    const ImageDesc none = rc->GetImageData(&stranger);
    EXPECT_EQ(none.tex, nullptr);
    EXPECT_EQ(none.w, 0);
}

// Code elsewhere may still hold a pointer to an unloaded image. Unloading therefore removes the
// name, the description and the texture, but leaves the record readable. Unloading a name that was
// never loaded has to do nothing.
TEST_F(ResourceControlTest, UnloadedRecordsStayValidAndTheirNamesGo)
{
    open({testpkg::plain("img/a.png", png_file(2, 1)), testpkg::plain("img/b.png", png_file(3, 1))});
    GL_Texture *a = rc->GetImageId("a.png");
    ASSERT_NE(a, nullptr);
    rc->UnloadImage("img/a.png");
    EXPECT_EQ(rc->images.count("img/a.png"), 0u);
    EXPECT_EQ(rc->GetImageData(a).tex, nullptr);
    EXPECT_EQ(a->width_, 2);                           // still a valid object
    EXPECT_EQ(graphics_recorder::live_textures(), 0);  // its texture is gone
    rc->UnloadImage("img/never.png");
    // A new lookup loads a new record; the old one is freed at exit only.
    GL_Texture *again = rc->GetImageId("a.png");
    EXPECT_NE(again, nullptr);
    // The comparison is reliable because the old record has not been freed: its address cannot be
    // handed out again for the new one.
    EXPECT_NE(again, a);
    // EnsureImageLoaded enters the image under the full path it was given, whereas
    // LoadImageFromResourceFile takes name and folder apart and joins them, here to "img/b.png".
    rc->EnsureImageLoaded("img/b.png");
    EXPECT_EQ(width_of(rc->images["img/b.png"]), 3);
    EXPECT_EQ(width_of(rc->LoadImageFromResourceFile("b.png", "img/")), 3);
}

// A cleanup frees every texture with the package: the names go too, so that
// after a new start nothing is drawn from a texture of the old one (a freed
// texture's number is soon another's).
TEST_F(ResourceControlTest, ACleanupForgetsTheImagesItFreed)
{
    open({testpkg::plain("img/a.png", png_file(2, 1))});
    GL_Texture *a = rc->GetImageId("a.png");
    ASSERT_NE(a, nullptr);
    rc->OnCleanup();
    EXPECT_EQ(graphics_recorder::live_textures(), 0);
    EXPECT_TRUE(rc->images.empty());
    EXPECT_EQ(rc->GetImageData(a).tex, nullptr);
    EXPECT_EQ(a->width_, 2);  // the record itself lives on until exit

    // The same ResourceControl is started again on a package whose image has the same name but
    // another width. Had the name survived the cleanup, the lookup would answer the old record, 2
    // wide, and not a new one of width 3.
    open({testpkg::plain("img/a.png", png_file(3, 1))});
    GL_Texture *again = rc->GetImageId("a.png");
    EXPECT_NE(again, a);
    EXPECT_EQ(width_of(again), 3);
}

// A name the package lacked is not looked for again, but an image bound to
// it later is found, and a new start with a package that has it finds it.
TEST_F(ResourceControlTest, AMissingImageIsFoundOnceItIsThere)
{
    open({testpkg::plain("img/a.png", png_file(2, 1))});
    EXPECT_EQ(rc->GetImageId("b.png"), nullptr);
    EXPECT_EQ(rc->GetImageId("b.png"), nullptr);
    // This record lives on the test's stack, while rc is cleaned up later. The entry is therefore
    // erased again below, before OnCleanup could come across it. Finding it at all shows that
    // images is consulted before a remembered miss.
    GL_Texture bound(0, 7, 1);
    rc->images["img/b.png"] = &bound;
    EXPECT_EQ(rc->GetImageId("b.png"), &bound);
    rc->images.erase("img/b.png");
    EXPECT_EQ(rc->GetImageId("c.png"), nullptr);
    EXPECT_FALSE(rc->ImageExists("c.png"));

    rc->OnCleanup();
    // Both names were looked up in vain under the old package. They are found now only if the
    // memory of misses was dropped with that package, for GetImageId and ImageExists alike.
    open({testpkg::plain("img/b.png", png_file(4, 1)), testpkg::plain("img/c.png", png_file(5, 1))});
    EXPECT_EQ(width_of(rc->GetImageId("b.png")), 4);
    EXPECT_TRUE(rc->ImageExists("c.png"));
    EXPECT_EQ(width_of(rc->GetImageId("c.png")), 5);
}

/*-------------------------------- Atlases -------------------------------*/

TEST(ResourceAtlas, LinesNeedANameAndFourIntegers)
{
    // Parsing only fills atlasData, so this test needs neither a package nor the fixture.
    ResourceControl rc;
    const std::string longName(988, 'x');
    // Two names survive. The line with three numbers and the one with a letter among them are
    // dropped, the blank line is passed over, and tabs and a carriage return count as white space.
    // "img/a.png" comes twice and the later line wins, so x is 11 and not 10. The overlong line
    // has 4 + 988 + 8 = 1000 characters, and since it ends the reading, "img/c.png" after it never
    // arrives.
    const std::string text = "img/a.png 10 20 30 40\r\n"
                             "img/short.png 1 2 3\n"
                             "img/word.png 1 x 3 4\n"
                             "\n"
                             "img/b.png\t1\t2\t3\t4\n"
                             "img/a.png 11 21 31 41\n"
                             "img/" + longName + " 1 2 3 4\n"  // 1000 characters: reading stops
                             "img/c.png 1 2 3 4\n";
    rc.ParseAtlas(text.data(), int(text.size()), "atlas/page");
    ASSERT_EQ(rc.atlasData.size(), 2u);
    const auto &a = rc.atlasData["img/a.png"];
    EXPECT_EQ(a.physName, "atlas/page");
    EXPECT_EQ(a.x, 11);
    EXPECT_EQ(a.h, 41);
    EXPECT_EQ(rc.atlasData["img/b.png"].w, 3);

    // A line of 999 characters is still read.
    ResourceControl rc2;
    // One filler character fewer gives 4 + 987 + 8 = 999, the longest line still read; the
    // position of the newline checks that sum. The last line has no newline at its end and must be
    // taken all the same.
    const std::string fits = "img/" + std::string(987, 'y') + " 1 2 3 4\nimg/c.png 1 2 3 4";
    ASSERT_EQ(fits.find('\n'), 999u);
    rc2.ParseAtlas(fits.data(), int(fits.size()), "atlas/page");
    EXPECT_EQ(rc2.atlasData.size(), 2u);
}

TEST_F(ResourceControlTest, AtlasRectanglesBecomeLogicalImagesOfTheirPage)
{
    // The first atlas has its page image beside it under the same stem. The text of the second
    // names no page that exists, so its rectangle must not become an image.
    open({testpkg::plain("atlas/page.png", png_file(256, 128)),
          testpkg::plain("atlas/page.txt", "img/x.png 10 20 30 40\n"),
          testpkg::plain("atlas/lost.txt", "img/y.png 0 0 8 8\n")});
    ASSERT_TRUE(rc->PreloadResources(false));
    GL_Texture *page = rc->images["atlas/page.png"];
    ASSERT_NE(page, nullptr);
    GL_Texture *x = rc->GetImageId("x.png");
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(x->isLogical_);
    // A logical image owns no texture. It draws from its page's texture, so it carries the same
    // id_ and, as checked below, no resource id of its own.
    EXPECT_EQ(x->id_, page->id_);
    EXPECT_EQ(x->width_, 30);
    EXPECT_EQ(x->height_, 40);
    // Texture coordinates are the rectangle divided by the page's size of 256 by 128: 10 / 256 =
    // 0.0390625, 20 / 128 = 0.15625, 30 / 256 = 0.1171875 and 40 / 128 = 0.3125. These fractions
    // are exact in binary.
    EXPECT_FLOAT_EQ(x->u_base_, 0.0390625f);
    EXPECT_FLOAT_EQ(x->v_base_, 0.15625f);
    EXPECT_FLOAT_EQ(x->u_size_, 0.1171875f);
    EXPECT_FLOAT_EQ(x->v_size_, 0.3125f);
    EXPECT_EQ(rc->GetImageData(x).resId, 0);
    EXPECT_EQ(rc->GetImageData(x).w, 30);
    EXPECT_EQ(rc->images.count("img/y.png"), 0u);
    // The parsed rectangles are needed only until they are bound. The unbound one from the lost
    // page is discarded with the others.
    EXPECT_TRUE(rc->atlasData.empty());
}

/*------------------------------ Data files ------------------------------*/

TEST_F(ResourceControlTest, LoadFileAnswersTheWholeEntryZeroTerminated)
{
    const std::string big(20000, 'z');
    open({testpkg::plain("data/a.xml", "<a/>"), testpkg::deflated("data/big.xml", big),
          testpkg::plain("data/empty.xml", "")});
    struct Case {
        const char *name;
        std::string expected;
    };
    // The three cases cover a stored entry, a deflated one of 20000 bytes and an empty one. The
    // empty entry still gives a buffer, with size 0, so null is left to mean that the file is
    // missing. The size starts at -1 so that an answer which never sets it is noticed.
    for (const Case &c : {Case{"data/a.xml", "<a/>"}, Case{"data/big.xml", big}, Case{"data/empty.xml", ""}}) {
        int size = -1;
        char *data = rc->LoadFromResourceFile(c.name, size, "ignored");
        ASSERT_NE(data, nullptr) << c.name;
        EXPECT_EQ(size, int(c.expected.size()));
        EXPECT_EQ(std::string(data, size), c.expected);
        // The buffer is one byte longer than the reported size, and that byte is zero, so callers
        // can treat the data as a C string. The caller owns it and releases it with delete[].
        EXPECT_EQ(data[size], '\0');
        delete[] data;
    }
    char *text = rc->LoadFile("data/a.xml");
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "<a/>");
    delete[] text;
    EXPECT_EQ(rc->LoadFile("data/missing.xml"), nullptr);
}

TEST_F(ResourceControlTest, WithoutAPackageEverythingIsMissing)
{
    rc->packageName = "host:no-such.dat";
    rc->OnInit(ResourceControl::SWAP_NONE);
    EXPECT_EQ(rc->package, nullptr);
    EXPECT_EQ(rc->LoadFile("data/a.xml"), nullptr);
    EXPECT_EQ(rc->GetImageId("a.png"), nullptr);
    // True here means that nobody asked to quit. With no package there is nothing to count, so the
    // total stays 0 and the game can go on starting.
    EXPECT_TRUE(rc->PreloadResources(true));
    EXPECT_EQ(rc->preLoadProgress.second, 0);
}

/*-------------------------------- Preload -------------------------------*/

TEST_F(ResourceControlTest, PreloadHandsEachEntryToItsConsumer)
{
    // The entries cover one of each route: an image whose folder and ending are in upper case, a
    // skipped noglow image, a sound, music stored and deflated, a font with known ids and one
    // without, a text document and a file nobody takes.
    const std::vector<Entry> entries = {
        testpkg::plain("IMG/SHOUT.TEX", png_file(3, 1)),
        testpkg::plain("img/ships_noglow/n.png", png_file(2, 1)),
        testpkg::plain("audio/waves/hit.wav", "RIFF1234"),
        testpkg::plain("audio/music/plain.ogg", std::string(100, 'o')),
        testpkg::deflated("audio/music/packed.ogg", std::string(100, 'o')),
        testpkg::plain("fonts/c&c.font", font_file()),
        testpkg::plain("fonts/unknown.font", font_file()),
        testpkg::plain("data/text_main.xml", "<Zarvel/>"),
        testpkg::plain("other/thing.bin", "x"),
    };
    // The audio library without an output device takes the sounds.
    SoundControl::audioDevice = 0;
    // The sound system has to be running before the preload hands it anything. It is shut down
    // again afterwards, and the music list is read after that, so these checks rely on the list
    // outlasting OnCleanup.
    ASSERT_TRUE(SoundControl::Sounds.OnInit());
    open(entries);
    ASSERT_TRUE(rc->PreloadResources(true));
    SoundControl::Sounds.OnCleanup();

    // A .tex file is entered under the .png name that callers ask for. Only the ending is
    // replaced: the upper-case folder and stem keep their spelling, so the key is "IMG/SHOUT.png".
    EXPECT_EQ(width_of(rc->images["IMG/SHOUT.png"]), 3);
    EXPECT_EQ(rc->images.count("img/ships_noglow/n.png"), 0u);
    // Only music stored as it is can be streamed from the package file.
    EXPECT_EQ(SoundControl::Sounds.musicSampleList.count("audio/music/plain.ogg"), 1u);
    EXPECT_EQ(SoundControl::Sounds.musicSampleList.count("audio/music/packed.ogg"), 0u);
    // The effect reached the audio library, which refused its eight bytes.
    std::ifstream logFile("Zarvel.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("couldn't load sound name = audio/waves/hit.wav"), std::string::npos);
    // The bitmap font c&c gives id 5 at size 15 over its 10-pixel height.
    ASSERT_EQ(rc->fonts.count(5), 1u);
    EXPECT_NE(rc->fonts[5].font, 0);
    EXPECT_EQ(rc->fonts[5].fontsize, 15.0f);
    EXPECT_EQ(rc->fonts[5].h, 10.0f);
    EXPECT_EQ(rc->fonts.size(), 1u);
    // Every entry but the noglow one polled input once in the first pass;
    // every started load once more in the second.
    EXPECT_EQ(rc->preLoadProgress.first, rc->preLoadProgress.second);
    // Nine entries less the noglow one give the 8 polls of the first pass. The second pass adds
    // one for each load it waits for, and their number is what preLoadProgress.second holds at the
    // end.
    EXPECT_EQ(script.updates, 8 + rc->preLoadProgress.second);
}

// The package with the entries named in sharers moved onto the stored bytes of
// the entry each is paired with, as the packer stores identical files once.
std::string packageSharing(const std::vector<Entry> &entries,
                           const std::vector<std::pair<std::string, std::string>> &sharers)
{
    // The package is built normally and then patched in place. Only the offset in a sharer's
    // record changes, not its sizes, so sharer and original must have been stored with identical
    // bytes. The sharer's own copy stays in the file with no record pointing to it.
    std::string bytes = testpkg::build(entries);
    // Each byte goes through uint8_t first: where char is signed, a byte such as 0xff would
    // otherwise widen to a negative number and set all the higher bits of the result.
    auto be32 = [&bytes](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    const uint32_t count = be32(8);
    for (const auto &[sharer, original] : sharers) {
        const uint32_t from = testpkg::data_offset(entries, sharer), to = testpkg::data_offset(entries, original);
        for (uint32_t i = 0; i < count; i++) {
            // The records start after a 16-byte header and are 20 bytes long, with the data offset
            // 8 bytes in. The offset of record 2, for example, lies at 16 + 40 + 8 = 64.
            const size_t at = 16 + 20 * size_t(i) + 8;
            // A record is recognised by the offset it holds, so its place in the table need not
            // match its place in entries. The loop does not stop at the first hit, so the sharer's
            // offset must belong to that entry alone.
            if (be32(at) != from) continue;
            // The offset goes back high byte first, as be32 reads it: 0x00012345 is written as 00,
            // 01, 23, 45.
            for (int b = 0; b < 4; b++) bytes[at + size_t(b)] = char(to >> (24 - 8 * b));
        }
    }
    return bytes;
}

// Names on the same stored bytes share one texture, each resolving to that
// picture; unloading one name leaves the others drawing, the last one frees it.  Where a swapping
// mode unloads ship images, those keep textures of their own.
TEST_F(ResourceControlTest, NamesOnTheSameBytesShareOneTexture)
{
    const std::string picture = png_file(3, 2);
    const std::vector<Entry> entries = {
        testpkg::plain("img/a.png", picture),
        testpkg::plain("img/loc-ja/a.png", picture),
        testpkg::plain("img/ship/x_cloak.png", picture),
        testpkg::plain("img/apart.png", picture),  // equal bytes stored twice: not known to be the same
        testpkg::plain("img/c.png", png_file(5, 1)),
    };
    const std::string package =
        packageSharing(entries, {{"img/loc-ja/a.png", "img/a.png"}, {"img/ship/x_cloak.png", "img/a.png"}});
    // Without swapping, the three names on shared bytes take one texture, and "apart" and "c" take
    // one each: 3. With ship sets the cloak image has to be unloadable by itself, so it gets its
    // own: 4.
    const struct {
        ResourceControl::ImageSwappingMode mode;
        int textures;
        bool shipShares;
    } cases[] = {{ResourceControl::SWAP_NONE, 3, true}, {ResourceControl::SWAP_SHIP_SETS, 4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        rc = std::make_unique<ResourceControl>();
        ASSERT_TRUE(testpkg::write_file("pkg.dat", package));
        rc->packageName = "host:pkg.dat";
        rc->OnInit(c.mode);
        // Passing false matters for the second mode: x is no player ship, so its cloak image
        // belongs to the enemy set, which is the set loaded in that case.
        ASSERT_TRUE(rc->PreloadResources(false));
        EXPECT_EQ(rc->preLoadProgress.first, rc->preLoadProgress.second);
        EXPECT_EQ(graphics_recorder::live_textures(), c.textures);

        GL_Texture *a = rc->images["img/a.png"];
        ASSERT_NE(a, nullptr);
        for (const char *name : {"img/a.png", "img/loc-ja/a.png", "img/ship/x_cloak.png", "img/apart.png"}) {
            SCOPED_TRACE(name);
            GL_Texture *tex = rc->images[name];
            ASSERT_NE(tex, nullptr);
            EXPECT_EQ(tex->width_, 3);
            EXPECT_EQ(tex->height_, 2);
            // Sharing is at the level of the texture only. Each name has a full record of its own,
            // not a logical image of another, so its description can be looked up and it can be
            // unloaded independently.
            EXPECT_FALSE(tex->isLogical_);
            EXPECT_EQ(rc->GetImageData(tex).tex, tex);
        }
        EXPECT_EQ(rc->images["img/loc-ja/a.png"]->id_, a->id_);
        EXPECT_EQ(rc->images["img/ship/x_cloak.png"]->id_ == a->id_, c.shipShares);
        EXPECT_NE(rc->images["img/apart.png"]->id_, a->id_);
        EXPECT_EQ(width_of(rc->images["img/c.png"]), 5);
        EXPECT_NE(rc->images["img/c.png"]->id_, a->id_);
        Globals::Library.SetLanguage("ja");
        EXPECT_EQ(rc->GetImageId("a.png"), rc->images["img/loc-ja/a.png"]);
        Globals::Library.SetLanguage("");
        EXPECT_EQ(rc->GetImageId("a.png"), a);

        // The picture stays while any name on it does, whichever was loaded.
        rc->UnloadImage("img/a.png");
        EXPECT_EQ(graphics_recorder::live_textures(), c.textures);
        EXPECT_EQ(rc->GetImageData(rc->images["img/loc-ja/a.png"]).w, 3);
        rc->UnloadImage("img/loc-ja/a.png");
        // Without swapping, the cloak image still holds the shared texture, so the count stays at
        // 3. With ship sets the Japanese name was the last one on it, so the count drops from 4 to
        // 3.
        EXPECT_EQ(graphics_recorder::live_textures(), c.textures - (c.shipShares ? 0 : 1));
        rc->UnloadImage("img/ship/x_cloak.png");
        // Both modes end at the same place: 3 - 1 and 4 - 2 leave the two textures of "apart" and
        // "c".
        EXPECT_EQ(graphics_recorder::live_textures(), c.textures - (c.shipShares ? 1 : 2));
        rc->OnCleanup();
        EXPECT_EQ(graphics_recorder::live_textures(), 0);
    }
}

TEST_F(ResourceControlTest, NoglowEntriesAreNeitherStartedNorCounted)
{
    std::vector<Entry> entries;
    for (int i = 0; i < 1000; i++) {
        const std::string n = std::to_string(i);
        // The first 300 names fall in the noglow folder and the other 700 do not, so a pass that
        // skips the former polls input exactly 700 times.
        entries.push_back(testpkg::plain(i < 300 ? "img/ships_noglow/s" + n + ".png" : "other/" + n, ""));
    }
    open(entries);
    script.quitAt = 700;  // the first pass's last poll
    EXPECT_FALSE(rc->PreloadResources(true));
    // Had the noglow entries been polled too, the quit at 700 would have come before the end of
    // the pass. The progress total is still the whole package, 1000, because the quit came before
    // the second pass set its own.
    EXPECT_EQ(rc->preLoadProgress.first, 700);
    EXPECT_EQ(rc->preLoadProgress.second, 1000);
}

// A clock that moves a whole second at each reading: by time alone, every
// entry would be due a bar frame.
double secondPerReading()
{
    // The count is never reset, so time also moves forward between the two measurements that use
    // this hook.
    static double now = 0.0;
    return now += 1.0;
}

TEST_F(ResourceControlTest, TheLoadingBarIsDrawnOnlyWhenItMoves)
{
    // 70 entries started of which 40 load: the first pass's 110 entries cover
    // bar positions 0 to 5 (0.15 of 35 steps), the second pass's 40 loads
    // positions 6 to 35, each load moving the bar less than one step.  So
    // every position is drawn exactly once: 36 frames in place of 150.  Without
    // a frame buffer each frame clears the screen once.
    std::vector<Entry> entries;
    for (int i = 0; i < 70; i++) entries.push_back(testpkg::plain("other/" + std::to_string(i), "x"));
    for (int i = 0; i < 40; i++) {
        entries.push_back(testpkg::plain("atlas/p" + std::to_string(i) + ".txt", "img/x.png 0 0 1 1\n"));
    }
    open(entries);
    graphics_recorder::clear();
    time_set_clock_hook(secondPerReading);
    // The result is kept and checked only after the hook is removed. An ASSERT around the call
    // itself could leave the test with the fake clock still installed for the tests that follow.
    const bool done = rc->PreloadResources(false);
    time_set_clock_hook(nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(graphics_recorder::calls_of("graphics_clear").size(), 36u);

    // A ship list of 100 loads (none in the package) over 0 to 0.05, then
    // 0.05 to 1: positions 0 to 2, then 2 to 35, the shared 2 drawn once.
    std::vector<std::string> ships;
    // The position is rounded to the nearest step: 0.05 of 35 is 1.75, which is position 2, while
    // the 0.15 above gives 5.25 and position 5. The remaining 100 loads move the bar by about a
    // third of a step each, so none skips a position.
    for (int i = 0; i < 100; i++) ships.push_back("img/ship/none" + std::to_string(i) + ".png");
    graphics_recorder::clear();
    time_set_clock_hook(secondPerReading);
    rc->LoadShipList(ships, true);
    time_set_clock_hook(nullptr);
    EXPECT_EQ(graphics_recorder::calls_of("graphics_clear").size(), 36u);
}

TEST_F(ResourceControlTest, AQuitStopsThePreloadBeforeAtlasesAreBound)
{
    const std::vector<Entry> entries = {testpkg::plain("atlas/page.png", png_file(16, 16)),
                                        testpkg::plain("atlas/page.txt", "img/x.png 0 0 4 4\n"),
                                        testpkg::plain("img/a.png", png_file(2, 1))};
    // Three entries make three polls in the first pass, and their three loads make three more in
    // the second. So 1 and 3 quit in the first pass, 4 at the first load and 6 at the very last
    // one. Even then, with everything loaded, the answer is false and no atlas rectangle is bound.
    for (int quitAt : {1, 3, 4, 6}) {
        SCOPED_TRACE(quitAt);
        rc = std::make_unique<ResourceControl>();
        open(entries);
        script = InputScript();
        script.quitAt = quitAt;
        EXPECT_FALSE(rc->PreloadResources(false));
        EXPECT_EQ(script.updates, quitAt);
        EXPECT_EQ(rc->images.count("img/x.png"), 0u);
        // Progress restarts with the second pass: a quit at poll 4 leaves it at 1, and one at poll
        // 6 at 3.
        EXPECT_EQ(rc->preLoadProgress.first, quitAt <= 3 ? quitAt : quitAt - 3);
        rc->OnCleanup();
    }
}

TEST_F(ResourceControlTest, LoadTextReadsOnlyTextDocumentsEndingInLowerCaseXml)
{
    auto doc = [](const char *id) { return std::string("<Zarvel><text name=\"") + id + "\">x</text></Zarvel>"; };
    open({testpkg::plain("data/text_main.xml", doc("main")), testpkg::plain("DATA/TEXT_caps.xml", doc("caps")),
          testpkg::plain("data/textual.xml", doc("textual")), testpkg::plain("data/text_upper.XML", doc("upper")),
          testpkg::plain("data/other.xml", doc("other"))});
    // An entry put in beforehand must be gone afterwards, since LoadText replaces the dictionary
    // and does not add to it.
    Globals::Library.dictionary["stale"] = "gone";
    rc->LoadText();
    std::vector<std::string> ids;
    for (const auto &entry : Globals::Library.dictionary) ids.push_back(entry.first);
    // The folder and the start of the name are matched in any case, and "text" is enough without
    // an underscore, so "textual.xml" counts. Only the ending has to be lower case, which leaves
    // out "text_upper.XML".
    EXPECT_EQ(ids, (std::vector<std::string>{"caps", "main", "textual"}));
}

/*--------------------------------- Fonts --------------------------------*/

TEST_F(ResourceControlTest, FontFilesFillTheirRowsWithAccumulatingChanges)
{
    // The same bytes are loaded under every name, so differences between the rows come from the
    // file name and id alone, not from the font.
    const std::string bitmap = font_file();
    struct Row {
        const char *file;
        int id;
        float fontsize, h, baseline, lineHeight;
    };
    // Bitmap metrics at size s over a 10-high font with baseline 8: line
    // height s (less 4 as loaded), baseline 0.8 s.
    const Row rows[] = {
        {"fonts/num_font.font", FONT_NUM, 24, 12, 12, 15},
        {"fonts/HL1.font", FONT_HL1, 11, 11, 8.8f, 10},
        {"fonts/HL1.font", FONT_HL1_2X, 22, 22, 17.6f, 24},
        {"fonts/HL1.font", FONT_HL1_2X_SHORT, 22, 22, 17.6f, 18},
        {"fonts/HL1.font", FONT_HL1_3X, 33, 33, 26.4f, 38},
        {"fonts/HL2.font", FONT_HL2, 12, 12, 8, 10},
        {"fonts/HL2.font", FONT_HL2_4X, 48, 48, 32, 52},
        {"fonts/TamselFont11Bold.font", 12, 19, 12, 15.2f, 19 - 4 + 5},
        {"fonts/TamselFont11Bold.font", 18, 38, 24, 30.4f, 38 - 4},
        {"fonts/TamselFont12Bold.font", 13, 19, 12, 15.2f, 19 - 4 + 7},
        {"fonts/TamselFont10.font", 10, 19, 12, 15.2f, 19 - 4 + 2},
        {"fonts/TamselFont8.font", 9, 19, 12, 15.2f, 19 - 4},
        {"fonts/c&cnew.font", 14, 38, 24, 30.4f, 38 - 4},
        {"fonts/c&cnew.font", 16, 38, 24, 30.4f, 38 - 4 - 14},
        {"fonts/c&cnew.font", 24, 57, 36, 45.6f, 57 - 4},
        {"fonts/ja/DotGothic-32-O.font", FONT_JA_DOTGOTHIC_32_OUTLINE, 43, 32, 34.4f, 43 - 4},
        {"fonts/ja/misaki_gothic.font", FONT_JA_MISAKI, 8, 8, 6.4f, 4},
    };
    // Each file once, as the preload hands it over: a file's one load fills
    // every row of its ids.
    std::set<std::string> preloaded;
    for (const Row &row : rows) {
        // insert reports true only for a name not seen before. "fonts/HL1.font" has four rows but
        // is loaded once, and that one load must fill all four. Checking starts only after the
        // last load, so a later file that disturbed an earlier row would be noticed.
        if (preloaded.insert(row.file).second) rc->PreloadFont(bitmap.data(), int(bitmap.size()), row.file);
    }
    for (const Row &row : rows) {
        ASSERT_EQ(rc->fonts.count(row.id), 1u) << row.file << " " << row.id;
        const freetype::font_data &f = rc->fonts[row.id];
        EXPECT_NE(f.font, 0);
        EXPECT_FLOAT_EQ(f.fontsize, row.fontsize) << row.file << " " << row.id;
        EXPECT_FLOAT_EQ(f.h, row.h) << row.file << " " << row.id;
        EXPECT_FLOAT_EQ(f.baseline, row.baseline) << row.file << " " << row.id;
        EXPECT_FLOAT_EQ(f.lineHeight, row.lineHeight) << row.file << " " << row.id;
    }
    const size_t before = rc->fonts.size();
    // Neither an upper-case ending nor an unknown name may add a row, so the table keeps its size.
    rc->PreloadFont(bitmap.data(), int(bitmap.size()), "fonts/HL1.FONT");
    rc->PreloadFont(bitmap.data(), int(bitmap.size()), "fonts/nothing.ttf");
    EXPECT_EQ(rc->fonts.size(), before);
}

TEST_F(ResourceControlTest, VectorFontsLoadAtFourThirdsOfTheirPointSize)
{
    std::string dejavu;
    {
        FILE *f = std::fopen("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "rb");
        ASSERT_NE(f, nullptr);
        char buf[65536];
        for (size_t n; (n = std::fread(buf, 1, sizeof(buf), f)) > 0;) dejavu.append(buf, n);
        std::fclose(f);
    }
    rc->PreloadFont(dejavu.data(), int(dejavu.size()), "fonts/c&cnew.ttf");
    const freetype::font_data &f14 = rc->fonts[14];
    // A vector font's size is converted from points by 4/3: 24 becomes 32, and 35 becomes about
    // 46.67 for id 24. The fixed changes to baseline and line height come on top of the metrics
    // the engine reports, which is why those are asked for here and not written out.
    EXPECT_FLOAT_EQ(f14.h, 32.0f);
    EXPECT_FLOAT_EQ(f14.fontsize, 32.0f);
    EXPECT_FLOAT_EQ(f14.baseline, font_baseline(f14.font, 32.0f) + 3);
    EXPECT_FLOAT_EQ(rc->fonts[16].baseline, f14.baseline);
    EXPECT_FLOAT_EQ(rc->fonts[16].lineHeight, f14.lineHeight - 14);
    EXPECT_FLOAT_EQ(rc->fonts[24].h, 35.0f * 4 / 3);

    rc->PreloadFont(dejavu.data(), int(dejavu.size()), "fonts/zh-Hans/black.ttf");
    EXPECT_NE(rc->fonts[FONT_ZH_HANS].font, 0);
    EXPECT_NE(rc->fonts[FONT_ZH_HANS_OUTLINE].font, 0);
    EXPECT_EQ(quarn_freetype_outline, 0.0f);
    // The plain and outlined faces (one copy of the file between them, none
    // of it the caller's) draw as faces over copies of their own would.
    const std::string file = dejavu;
    // The caller's buffer is wiped after loading. A face that still pointed into it would find
    // zeros when it reads its glyphs, so the comparisons below would fail. The copy taken before
    // serves the reference faces.
    std::fill(dejavu.begin(), dejavu.end(), '\0');
    // The picture's size is taken from the texture recorded last, so nothing else may be drawn
    // between creating the text and reading it. The size is copied out before text_destroy, and -1
    // by -1 stands for no texture at all.
    auto textImage = [](int font) {
        const Vector3f origin = {0, 0, 0};
        const int text = font_create_text(font, "Wave", 16, &origin, FONT_ALIGN_LEFT, 0);
        const RecordedTexture *t = graphics_recorder::last_texture();
        const std::pair<int, int> size = t ? std::make_pair(t->width, t->height) : std::make_pair(-1, -1);
        text_destroy(text);
        return size;
    };
    for (const float outline : {0.0f, 2.0f}) {
        // The outline is a global setting that is in force while a font is parsed, so it is set
        // just around the call and put back to 0 at once. The preload has to do the same, as the
        // check for 0 above demands.
        quarn_freetype_outline = outline;
        const int own = font_parse_freetype(const_cast<char *>(file.data()), int(file.size()), 0, 0);
        quarn_freetype_outline = 0.0f;
        const freetype::font_data &table = rc->fonts[outline > 0 ? FONT_ZH_HANS_OUTLINE : FONT_ZH_HANS];
        EXPECT_EQ(textImage(table.font), textImage(own)) << outline;
        EXPECT_EQ(table.baseline, font_baseline(own, table.fontsize)) << outline;
        EXPECT_EQ(table.lineHeight, font_height(own, table.fontsize)) << outline;
        font_destroy(own);
    }
    // The outline rings each glyph: two pixels more above and below.
    EXPECT_EQ(textImage(rc->fonts[FONT_ZH_HANS_OUTLINE].font).second,
              textImage(rc->fonts[FONT_ZH_HANS].font).second + 4);

    // An unreadable file leaves its ids without an engine font.
    rc->PreloadFont("junk", 4, "fonts/c&c.ttf");
    // The row for id 5 is still made but holds font 0, so a lookup finds an entry without a usable
    // engine font.
    EXPECT_EQ(rc->fonts[5].font, 0);
}

TEST_F(ResourceControlTest, FontDataFollowsTheLanguageExactly)
{
    const std::string bitmap = font_file();
    for (const char *file : {"fonts/TamselFont8.font", "fonts/TamselFont11Bold.font", "fonts/num_font.font",
                             "fonts/c&cnew.font", "fonts/ja/mplus10.font", "fonts/ja/DotGothic-32.font"}) {
        rc->PreloadFont(bitmap.data(), int(bitmap.size()), file);
    }
    const int stored9 = rc->fonts[9].font, stored12 = rc->fonts[12].font;
    EXPECT_EQ(rc->GetFontData(7).font, stored9);
    EXPECT_EQ(rc->GetFontData(11).font, stored12);
    EXPECT_EQ(rc->GetFontData(77).font, stored12);  // missing ids fall back to 12

    Globals::Library.SetLanguage("ja");
    // The number font keeps its own size under Japanese, and passing true makes id 14 ignore the
    // language and answer 38 as before.
    EXPECT_EQ(rc->GetFontData(FONT_NUM).fontsize, 24.0f);
    EXPECT_EQ(rc->GetFontData(14, true).fontsize, 38.0f);
    // Id 14 is mplus10 at 24: baseline 0.8 × 24 = 19.2 rounds to 19, plus 6;
    // line height 24 plus 10.
    const freetype::font_data ja14 = rc->GetFontData(14);
    EXPECT_EQ(ja14.font, rc->fonts[FONT_JA_MPLUS_10].font);
    EXPECT_EQ(ja14.fontsize, 24.0f);
    EXPECT_EQ(ja14.h, 24.0f);
    EXPECT_EQ(ja14.baseline, 25.0f);
    EXPECT_EQ(ja14.lineHeight, 34.0f);
    // Answers are copies: holding two keeps both.
    const freetype::font_data ja30 = rc->GetJapaneseFont(30);
    EXPECT_EQ(ja14.fontsize, 24.0f);
    EXPECT_EQ(ja30.fontsize, 30.0f);
    EXPECT_EQ(ja30.font, rc->fonts[FONT_JA_DOTGOTHIC_32].font);

    Globals::Library.SetLanguage("zh-Hans");
    const freetype::font_data zh30 = rc->GetFontData(30);
    // The size is the requested id, and the height is that size times 4/3: 30 gives 40. Id 63 is
    // an exception mapped to size 24, hence 32. No Chinese font was loaded in this test, so only
    // the sizes are compared.
    EXPECT_EQ(zh30.fontsize, 30.0f);
    EXPECT_EQ(zh30.h, 40.0f);
    const freetype::font_data zh63 = rc->GetFontData(63);
    EXPECT_EQ(zh63.fontsize, 24.0f);
    EXPECT_EQ(zh63.h, 32.0f);

    // A regional or shortened code is not treated as the language it resembles. These three get
    // the ordinary table, where id 14 has size 38.
    for (const char *language : {"ja-JP", "zh-Hans-CN", "zh"}) {
        Globals::Library.SetLanguage(language);
        EXPECT_EQ(rc->GetFontData(14).fontsize, 38.0f) << language;
    }
}

/*------------------------------- Ship sets ------------------------------*/

TEST(ShipNames, PlayerShipImagesMatchTheirShipAndSharedLayoutImages)
{
    struct Case {
        const char *image;
        const char *ship;
        bool matches;
    };
    // A number after the ship's name marks another layout, so "kestral_2_base" is not an image of
    // "kestral". The cloak, floor and shields images exist once and serve layouts 2 and 3 too, but
    // a gib image does not. The underscore after the name is required, and a path shorter than the
    // folder prefix must simply not match.
    const Case cases[] = {
        {"img/ship/kestral_2_base.png", "kestral", false},
        {"img/ship/kestral_2_base.png", "kestral_2", true},
        {"img/ship/kestral_base.png", "kestral", true},
        {"img/ship/kestral_cloak.png", "kestral", true},
        {"img/ship/kestral_cloak.png", "kestral_2", true},
        {"img/ship/kestral_cloak.png", "kestral_3", true},
        {"img/ship/kestral_floor.png", "kestral_3", true},
        {"img/ship/kestral_shields1.png", "kestral_2", true},
        {"img/ship/kestral_gib1.png", "kestral_2", false},
        {"img/ship/kestral_", "kestral", true},
        {"img/ship/kestral", "kestral", false},
        {"img/ship/kestral_3_gib1.png", "kestral", false},
        {"IMG/SHIP/kestral_base.png", "kestral", true},  // the folder is not compared
        {"img/ship", "kestral", false},
        {"img/ship/stealth_base.png", "kestral", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MatchPlayerShipName(c.image, c.ship), c.matches) << c.image << " / " << c.ship;
    }
}

class ShipSetTest : public ResourceControlTest {
protected:
    // The package has images of each kind: base images of two player ships for the hangar, a
    // further player image, enemy images in both ship folders, and images that belong to no set
    // because they lie in a subfolder or outside the ship folders.
    void openShips(ResourceControl::ImageSwappingMode mode)
    {
        open({testpkg::plain("img/ship/kestral_base.png", png_file(2, 1)),
              testpkg::plain("img/ship/kestral_cloak.png", png_file(2, 1)),
              testpkg::plain("img/ship/stealth_base.png", png_file(2, 1)),
              testpkg::plain("img/ship/rebel_base.png", png_file(2, 1)),
              testpkg::plain("img/ships_glow/pirate_base.png", png_file(2, 1)),
              testpkg::plain("img/ship/enemy_shields.png", png_file(2, 1)),
              testpkg::plain("img/ship/sub/deep.png", png_file(2, 1)),
              testpkg::plain("img/nullResource.png", png_file(9, 1)),
              testpkg::plain("img/ui.png", png_file(2, 1))},
             mode);
    }

    // The names are sorted so that the result does not depend on the map's iteration order.
    // Reading rc->images[name] for an absent name would enter it, so presence is tested with
    // count() in the tests below.
    std::vector<std::string> loaded()
    {
        std::vector<std::string> names;
        for (const auto &entry : rc->images) names.push_back(entry.first);
        std::sort(names.begin(), names.end());
        return names;
    }

    using Names = std::vector<std::string>;
};

TEST_F(ShipSetTest, ThePreloadSortsShipImagesAndLoadsPerMode)
{
    const Names everything = {"img/nullResource.png",          "img/ship/enemy_shields.png",  "img/ship/kestral_base.png",
                              "img/ship/kestral_cloak.png",    "img/ship/rebel_base.png",     "img/ship/stealth_base.png",
                              "img/ship/sub/deep.png",         "img/ships_glow/pirate_base.png", "img/ui.png"};
    const Names always = {"img/nullResource.png", "img/ship/sub/deep.png", "img/ui.png"};
    struct Case {
        ResourceControl::ImageSwappingMode mode;
        bool preloadPlayerShips;
        Names loaded;
    };
    // With ship sets the flag picks one side: true loads the hangar images, false the enemy ones.
    // The cloak image is in neither list, because it is needed only once a ship has been chosen.
    // In the dynamic mode no sorted ship image is loaded at all, whatever the flag.
    const Case cases[] = {
        {ResourceControl::SWAP_NONE, true, everything},
        {ResourceControl::SWAP_SHIP_SETS, true,
         {"img/nullResource.png", "img/ship/kestral_base.png", "img/ship/stealth_base.png", "img/ship/sub/deep.png",
          "img/ui.png"}},
        {ResourceControl::SWAP_SHIP_SETS, false,
         {"img/nullResource.png", "img/ship/enemy_shields.png", "img/ship/rebel_base.png", "img/ship/sub/deep.png",
          "img/ships_glow/pirate_base.png", "img/ui.png"}},
        {ResourceControl::SWAP_DYNAMIC_SHIPS, true, always},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode) * 10 + c.preloadPlayerShips);
        rc = std::make_unique<ResourceControl>();
        openShips(c.mode);
        ASSERT_TRUE(rc->PreloadResources(c.preloadPlayerShips));
        EXPECT_EQ(loaded(), c.loaded);
        // The sorting into lists is the same in every mode; only what gets loaded differs. The
        // lists are copied before sorting, so the ResourceControl's own order is left alone.
        Names hangar = rc->hangarShipImages;
        std::sort(hangar.begin(), hangar.end());
        EXPECT_EQ(hangar, (Names{"img/ship/kestral_base.png", "img/ship/stealth_base.png"}));
        EXPECT_EQ(rc->playerShipImages, (Names{"img/ship/kestral_cloak.png"}));
        Names enemies = rc->enemyShipImages;
        std::sort(enemies.begin(), enemies.end());
        EXPECT_EQ(enemies, (Names{"img/ship/enemy_shields.png", "img/ship/rebel_base.png",
                                  "img/ships_glow/pirate_base.png"}));
        rc->OnCleanup();
    }
}

TEST_F(ShipSetTest, SwapsMoveBetweenTheHangarAndTheRunSets)
{
    openShips(ResourceControl::SWAP_SHIP_SETS);
    ASSERT_TRUE(rc->PreloadResources(false));
    // The preload started with the enemy set, so this swap has to drop those images as well as
    // load the hangar's. Images outside the ship sets stay throughout.
    rc->LoadPlayerShips();
    EXPECT_EQ(loaded(), (Names{"img/nullResource.png", "img/ship/kestral_base.png", "img/ship/stealth_base.png",
                               "img/ship/sub/deep.png", "img/ui.png"}));
    // Going back, the other ship's base image is dropped, the chosen ship's is kept, and its cloak
    // image joins the enemy set.
    rc->LoadEnemyShips("kestral");
    EXPECT_EQ(loaded(), (Names{"img/nullResource.png", "img/ship/enemy_shields.png", "img/ship/kestral_base.png",
                               "img/ship/kestral_cloak.png", "img/ship/rebel_base.png", "img/ship/sub/deep.png",
                               "img/ships_glow/pirate_base.png", "img/ui.png"}));
}

TEST_F(ShipSetTest, WithoutSwappingTheSetsNeverChange)
{
    openShips(ResourceControl::SWAP_NONE);
    ASSERT_TRUE(rc->PreloadResources(true));
    const Names before = loaded();
    rc->LoadPlayerShips();
    rc->LoadEnemyShips("stealth");
    EXPECT_EQ(loaded(), before);
    // With no swapping everything is already loaded, so a dynamic request must leave no list and
    // no open mark behind that a later finish would wait for.
    rc->LoadShipsStart({"ship/rebel_base.png"}, true);
    EXPECT_TRUE(rc->dynamicImages.empty());
    EXPECT_EQ(rc->dynamicLoadMark, 0);
}

TEST_F(ShipSetTest, DynamicLoadsAreBoundAndDroppedAgain)
{
    openShips(ResourceControl::SWAP_DYNAMIC_SHIPS);
    ASSERT_TRUE(rc->PreloadResources(true));
    // Textures beyond the cached images (the loading bar's drawing keeps one).
    const int others = graphics_recorder::live_textures() - int(rc->images.size());
    rc->LoadEnemyShips("kestral");
    EXPECT_EQ(rc->images.count("img/ship/enemy_shields.png"), 1u);
    EXPECT_EQ(rc->images.count("img/ship/kestral_cloak.png"), 1u);
    EXPECT_EQ(rc->images.count("img/ship/stealth_base.png"), 0u);

    // One image in neither ship folder, one only under ships_glow.
    rc->LoadShipsStart({"ship/ghost.png", "ship/pirate_base.png"}, true);
    // The image found in neither folder is left out of the list. The other one exists only under
    // ships_glow, yet it is entered under the "img/ship/" name that was asked for.
    ASSERT_EQ(rc->dynamicImages.size(), 1u);
    EXPECT_EQ(rc->dynamicImages[0].name, "img/ship/pirate_base.png");
    EXPECT_NE(rc->dynamicLoadMark, 0);
    rc->LoadShipsFinish();
    EXPECT_EQ(rc->dynamicLoadMark, 0);
    EXPECT_EQ(rc->images.count("img/ship/pirate_base.png"), 1u);
    rc->ClearDynamicImages();
    EXPECT_EQ(rc->images.count("img/ship/pirate_base.png"), 0u);
    EXPECT_TRUE(rc->dynamicImages.empty());

    // Loads still in flight are bound, then dropped, by a clear.
    rc->LoadShipsStart({"ship/rebel_base.png"}, false);
    ASSERT_EQ(rc->dynamicImages.size(), 1u);
    // No LoadShipsFinish was called for this load. The clear has to complete it first, since
    // dropping only the list would leave the mark set and a texture that no name leads to.
    rc->ClearDynamicImages();
    EXPECT_EQ(rc->dynamicLoadMark, 0);
    EXPECT_EQ(rc->images.count("img/ship/rebel_base.png"), 0u);
    EXPECT_EQ(graphics_recorder::live_textures() - int(rc->images.size()), others);
}

TEST_F(ShipSetTest, ShipImagesAreFoundInEitherShipFolder)
{
    openShips(ResourceControl::SWAP_DYNAMIC_SHIPS);
    // There has been no preload, so the lookup loads on demand. It tries img/ship first and then
    // img/ships_glow, and enters the image under the folder where it was found, unlike the dynamic
    // loads above.
    GL_Texture *rebel = rc->GetShipImageId("ship/rebel_base.png");
    EXPECT_EQ(rebel, rc->images["img/ship/rebel_base.png"]);
    GL_Texture *pirate = rc->GetShipImageId("ship/pirate_base.png");
    EXPECT_EQ(pirate, rc->images["img/ships_glow/pirate_base.png"]);
    EXPECT_NE(pirate, nullptr);
    EXPECT_EQ(width_of(rc->GetShipImageId("ship/ghost.png")), 9);
    // A name shorter than the "ship/" prefix has to be handled without cutting past its end, and
    // it ends at the fallback image, 9 wide, like the unknown one.
    EXPECT_EQ(width_of(rc->GetShipImageId("sh")), 9);
}

}  // namespace

}  // namespace ResourceControl_test
