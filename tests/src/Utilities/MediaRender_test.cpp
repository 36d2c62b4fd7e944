// labels: render
// Texts and the loading bar drawn through the whole stack on Mesa with SDL's
// offscreen driver, read back as pixels.  Text uses a hand-made font whose
// glyphs are solid boxes, so every ink box is worked out from its metrics;
// the loading frame is compared with the package's own art at the places
// the layout maps it to.

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "font_test_util.h"
#include "gl_test_env.h"
#include "sysdep/sys-files.h"
#include "utility/png.h"

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/texture.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace MediaRender_test {

namespace {

struct RGB {
    int r, g, b;
};

// The whole display, top row first.
struct Frame {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;

    static Frame read(int w, int h)
    {
        Frame f;
        f.w = w;
        f.h = h;
        f.rgba.resize(size_t(w) * h * 4);
        EXPECT_EQ(graphics_read_pixels(0, 0, w, h, f.rgba.data()), 1);
        return f;
    }
    RGB at(int x, int y) const
    {
        const uint8_t *p = &rgba[(size_t(h - 1 - y) * w + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

bool near(RGB a, RGB b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

/*-------------------------------- Text ----------------------------------*/

const int TW = 128, TH = 96;

// One glyph: a 4 x 6 box standing on the baseline, advance 5; the space
// advances 3.  Native height 10, baseline 8; drawn at size 20 every length
// doubles: boxes 8 x 12 from 16 - 12 = 4 below the line's top, advance 10,
// space 6, line height 20 - 4 = 16.
freetype::font_data boxFont()
{
    const std::vector<fonttest::Glyph> glyphs = {{'a', 0, 0, 4, 6, 6, 0, 256}, {' ', 0, 0, 0, 0, 0, 0, 768}};
    const fonttest::Bytes file = fonttest::font_file(10, 8, glyphs, fonttest::atlas_png(16, 16, glyphs));
    freetype::font_data font;
    font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 20, 0);
    return font;
}

struct Box {
    int x0, y0, x1, y1;  // [x0, x1) x [y0, y1), y downwards
};

// Every pixel inside one of the boxes has red `level`, every other one none.
void expectInk(const Frame &f, const std::vector<Box> &boxes, int level)
{
    int wrong = 0;
    for (int y = 0; y < f.h; y++) {
        for (int x = 0; x < f.w; x++) {
            bool inside = false;
            for (const Box &b : boxes) inside |= x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1;
            const int red = f.at(x, y).r;
            if (std::abs(red - (inside ? level : 0)) > 2 && wrong++ < 5) {
                ADD_FAILURE() << "red " << red << " at (" << x << ", " << y << "), want " << (inside ? level : 0);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

class TextRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(TW, TH, &error), 1) << error;
    }
    static void TearDownTestSuite()
    {
        graphics_cleanup();
        thread_cleanup();
    }

    void SetUp() override
    {
        font = boxFont();
        ASSERT_NE(font.font, 0);
        startFrame();
    }
    void TearDown() override
    {
        CSurface::FinishFrame();
        freetype::clearCache();
        font.clean();
    }

    void startFrame()
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, TW, TH);
        CSurface::GL_OrthoProjection(0, float(TW), float(TH), 0, -1, 1);
        CSurface::GL_ClearAll();
        CSurface::GL_LoadIdentity();
        CSurface::GL_SetColor(GL_Color(1, 0, 0, 1));
    }

    freetype::font_data font;
};

TEST_F(TextRenderTest, AlignmentsPlaceEachLineAndAnswerWhereTheTextEnds)
{
    // Left: boxes from x; answers the advance and the y below the line.
    Pointf end = freetype::print(font, 10, 4, 0, FONT_ALIGN_LEFT, "aa");
    EXPECT_EQ(end.x, 20.0f);
    EXPECT_EQ(end.y, 20.0f);
    // Centred on 64: the ink (8 + 2 + 8 = 18 wide) starts 9 to the left; the
    // answer is x plus the centred advance (20 - 9) less the width.
    end = freetype::print(font, 64, 24, 0, FONT_ALIGN_CENTER, "aa");
    EXPECT_EQ(end.x, 64.0f + 11 - 18);
    EXPECT_EQ(end.y, 24.0f);
    // Right: the pen ends at x.
    end = freetype::print(font, 120, 44, 0, FONT_ALIGN_RIGHT, "aa");
    EXPECT_EQ(end.x, 0.0f);
    EXPECT_EQ(end.y, 60.0f);
    // Wrapped at 25: "aa" (20) plus the space (6) overflows, so two lines.
    end = freetype::print(font, 10, 44, 25, FONT_ALIGN_LEFT, "aa aa");
    EXPECT_EQ(end.x, 20.0f);
    EXPECT_EQ(end.y, 44.0f + 32);

    expectInk(Frame::read(TW, TH),
              {{10, 8, 18, 20}, {20, 8, 28, 20},      // left
               {55, 28, 63, 40}, {65, 28, 73, 40},    // centred
               {100, 48, 108, 60}, {110, 48, 118, 60},  // right
               {10, 48, 18, 60}, {20, 48, 28, 60},    // wrapped, first line
               {10, 64, 18, 76}, {20, 64, 28, 76}},   // wrapped, second line
              255);
}

TEST_F(TextRenderTest, ATintScalesTheColourAndIsUndoneAfterwards)
{
    CSurface::GL_SetColorTint(GL_Color(0.5f, 1, 1, 1));
    freetype::print(font, 10, 4, 0, FONT_ALIGN_LEFT, "a");
    CSurface::GL_RemoveColorTint();
    freetype::print(font, 40, 4, 0, FONT_ALIGN_LEFT, "a");
    const Frame f = Frame::read(TW, TH);
    EXPECT_TRUE(near(f.at(14, 14), {128, 0, 0}));
    EXPECT_TRUE(near(f.at(44, 14), {255, 0, 0}));
}

TEST_F(TextRenderTest, ACachedTextIsReusedAtAnotherPositionAndAgedOut)
{
    freetype::print(font, 10, 4, 0, FONT_ALIGN_LEFT, "aa");
    ASSERT_EQ(freetype::textCache.size(), 1u);
    const std::vector<int> ids = freetype::textCache.begin()->second.textPrimitives;
    const Pointf end = freetype::print(font, 30, 44, 0, FONT_ALIGN_LEFT, "aa");
    EXPECT_EQ(end.x, 20.0f);
    EXPECT_EQ(end.y, 60.0f);
    EXPECT_EQ(freetype::textCache.size(), 1u);
    EXPECT_EQ(freetype::textCache.begin()->second.textPrimitives, ids);
    expectInk(Frame::read(TW, TH), {{10, 8, 18, 20}, {20, 8, 28, 20}, {30, 48, 38, 60}, {40, 48, 48, 60}}, 255);

    // Undrawn, it survives two frame starts and goes at the third.
    for (int frame = 1; frame <= 3; frame++) {
        CSurface::FinishFrame();
        startFrame();
        EXPECT_EQ(freetype::textCache.size(), frame < 3 ? 1u : 0u) << frame;
    }
    EXPECT_EQ(text_advance(ids[0]), 0.0f);
}

TEST_F(TextRenderTest, AutoShrinkStepsDownItsFamilyUntilTheTextFits)
{
    // FONT_HL1_3X at size 30 draws "aaa" 3 × 15 - 3 = 42 wide, over 40: it
    // moves down by half the base face's line height (size 10: 6 / 2 = 3)
    // and draws at FONT_HL1_2X, size 20, the family's floor.
    std::vector<freetype::font_data> made;
    for (const auto &[id, size] : {std::pair{FONT_HL1, 10}, std::pair{FONT_HL1_2X, 20}, std::pair{FONT_HL1_3X, 30}}) {
        made.push_back(boxFont());
        made.back().fontsize = float(size);
        made.back().baseline = 0.8f * size;
        made.back().lineHeight = size - 4.0f;
        ResourceControl::GlobalResources.fonts[id] = made.back();
    }
    freetype::easy_printAutoShrink(FONT_HL1_3X, 10, 4, 40, false, "aaa");
    // Size 20 at y 7: boxes 8 x 12 from 7 + 16 - 12 = 11.
    expectInk(Frame::read(TW, TH), {{10, 11, 18, 23}, {20, 11, 28, 23}, {30, 11, 38, 23}}, 255);
    // A measured width is that of the widest line.
    EXPECT_EQ(freetype::easy_measureWidth(FONT_HL1_3X, "aaa\na"), 42);
    for (freetype::font_data &font : made) font.clean();
    ResourceControl::GlobalResources.fonts.clear();
}

TEST_F(TextRenderTest, AnImageTakesTheAlphaArgumentInPlaceOfItsColoursOwn)
{
    const std::vector<uint8_t> white(4 * 4 * 4, 255);
    const int texture = texture_create_with_data(4, 4, white.data(), TEX_FORMAT_RGBA8888, 4, 0, 0);
    ASSERT_NE(texture, 0);
    GL_Texture image(texture, 4, 4);
    ResourceControl::GlobalResources.RenderImage(&image, 20, 30, 0, GL_Color(1, 0, 0, 0.2f), 1.0f, false);
    ResourceControl::GlobalResources.RenderImage(nullptr, 40, 30, 0, GL_Color(1, 0, 0, 1), 1.0f, false);
    expectInk(Frame::read(TW, TH), {{20, 30, 24, 34}}, 255);
    texture_destroy(texture);
}

/*----------------------------- The package ------------------------------*/

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    bool load(ResourceControl &rc, const std::string &name)
    {
        int size = 0;
        char *data = rc.LoadFromResourceFile(name, size, "");
        if (!data) return false;
        uint8_t *pixels = png_parse(data, uint32_t(size), 0, &w, &h);
        delete[] data;
        if (!pixels) return false;
        rgba.assign(pixels, pixels + size_t(w) * h * 4);
        mem_free(pixels);
        return true;
    }
    // Colour and alpha (0 to 1) at (x, y); transparent outside.
    void at(int x, int y, float rgb[3], float *alpha) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            rgb[0] = rgb[1] = rgb[2] = 0;
            *alpha = 0;
            return;
        }
        const uint8_t *p = &rgba[(size_t(y) * w + x) * 4];
        for (int i = 0; i < 3; i++) rgb[i] = p[i];
        *alpha = p[3] / 255.0f;
    }
};

class PackageRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gl_test_prepare();
        time_init();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_TRUE(sys_file_init());
        resource_init();
    }
    static void TearDownTestSuite()
    {
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // Each case opens its own window at its own size: the offscreen driver
    // keeps a window's first size for its drawing surface.
    void SetUp() override
    {
        ASSERT_EQ(graphics_init(), 1);
        graphicsStarted = true;
        ASSERT_EQ(graphics_set_display_attr("vsync", 0), 1);
        const char *package = std::getenv("ZARVEL_DAT");
        ASSERT_NE(package, nullptr);
        Globals::Library.SetLanguage("");
        rc = std::make_unique<ResourceControl>();
        rc->packageName = std::string("host:") + package;
    }
    void TearDown() override
    {
        // A set-up stopped by a failed assertion (no package) made none.
        if (rc) rc->OnCleanup();
        rc.reset();
        if (graphicsStarted) graphics_cleanup();
    }

    void setMode(int w, int h)
    {
        GraphicsError error;
        ASSERT_EQ(graphics_set_display_mode(w, h, &error), 1) << error;
    }

    std::unique_ptr<ResourceControl> rc;
    bool graphicsStarted = false;
};

TEST_F(PackageRenderTest, ThePreloadEntersEveryImageAtItsOwnSize)
{
    setMode(320, 180);
    rc->OnInit(ResourceControl::SWAP_NONE);
    ASSERT_NE(rc->package, nullptr);
    rc->SetRenderParams(320, 180, 0, 0);
    ASSERT_TRUE(rc->PreloadResources(true));

    int checked = 0;
    rc->package->list_files_start(rc->package);
    std::vector<std::string> names;
    while (const char *name = rc->package->list_files_next(rc->package)) names.emplace_back(name);
    for (const std::string &name : names) {
        if (name.rfind("img/", 0) != 0 || name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) continue;
        Image png;
        ASSERT_TRUE(png.load(*rc, name)) << name;
        ASSERT_EQ(rc->images.count(name), 1u) << name;
        EXPECT_EQ(rc->images[name]->width_, png.w) << name;
        EXPECT_EQ(rc->images[name]->height_, png.h) << name;
        checked++;
    }
    EXPECT_GT(checked, 10);
    // Every font file of the tables was read.
    for (int id : {0, 5, 9, 10, 11, 12, 13, 14, 16, 18, 20, 24, 51, 52, 53, 59, 61, 62, 63, 64, 100, 101, 102, 103,
                   104, 105, 106, 107, 108, 109}) {
        ASSERT_EQ(rc->fonts.count(id), 1u) << id;
        EXPECT_NE(rc->fonts[id].font, 0) << id;
    }
}

// The 1280 x 720 game screen the loading bar should show at `progress` steps
// of 35: the box's pixels blended over black, the bar's over the box.
std::vector<RGB> expectedScreen(const Image &box, const Image &bar, int steps)
{
    std::vector<RGB> screen(size_t(1280) * 720, RGB{0, 0, 0});
    const int boxX = 640 - box.w / 2, boxY = 337 - box.h / 2;
    const int barX = 537, barY = boxY - 3;
    const int barW = 16 + 175 * steps / 35;
    for (int y = 0; y < 720; y++) {
        for (int x = 0; x < 1280; x++) {
            float c[3], a, bc[3], ba;
            box.at(x - boxX, y - boxY, c, &a);
            bar.at(x - barX, y - barY, bc, &ba);
            if (x - barX >= barW || y - barY >= 128) ba = 0;
            float out[3];
            for (int i = 0; i < 3; i++) out[i] = bc[i] * ba + c[i] * a * (1 - ba);
            screen[size_t(y) * 1280 + x] = {int(out[0] + 0.5f), int(out[1] + 0.5f), int(out[2] + 0.5f)};
        }
    }
    return screen;
}

class LoadingFrameTest : public PackageRenderTest {
protected:
    void SetUp() override
    {
        PackageRenderTest::SetUp();
        if (HasFatalFailure()) return;
        rc->OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc->package, nullptr);
        ASSERT_TRUE(box.load(*rc, "img/main_menus/Loading_main.png"));
        ASSERT_TRUE(bar.load(*rc, "img/main_menus/Loading_bar.png"));
        ASSERT_EQ(bar.w, 256);
        // Half way from 0 to 1: 35 × 0.5 = 17.5 rounds away from zero to 18 steps.
        rc->preLoadProgress = {1, 2};
        expected = expectedScreen(box, bar, 18);
    }

    Image box, bar;
    std::vector<RGB> expected;
};

TEST_F(LoadingFrameTest, OnTheScreenItShowsTheArtWhereTheLayoutPutsIt)
{
    setMode(1280, 720);
    rc->SetRenderParams(1280, 720, 0, 0);
    rc->RenderLoadingBarFrame(0.0f, 1.0f);
    const Frame f = Frame::read(1280, 720);
    int wrong = 0;
    for (int y = 0; y < 720; y++) {
        for (int x = 0; x < 1280; x++) {
            const RGB want = expected[size_t(y) * 1280 + x];
            if (!near(f.at(x, y), want) && wrong++ < 5) {
                const RGB got = f.at(x, y);
                ADD_FAILURE() << "at (" << x << ", " << y << ") got " << got.r << "," << got.g << "," << got.b
                              << " want " << want.r << "," << want.g << "," << want.b;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// 2560 x 1080 through the frame buffer: pillarboxed to 1920 wide from x 320,
// scaled by 1.5 with smoothing; compared where the art is even around a
// pixel, so the filtering cannot change it.
TEST_F(LoadingFrameTest, ThroughAFrameBufferItIsPillarboxedAndScaled)
{
    setMode(2560, 1080);
    GL_FrameBuffer *fb = CSurface::GL_CreateFrameBuffer(1280, 720);
    ASSERT_NE(fb, nullptr);
    rc->SetRenderParams(2560, 1080, 0, 0, fb, 0, 0, 2560, 1080);
    rc->RenderLoadingBarFrame(0.0f, 1.0f);
    EXPECT_EQ(rc->fbViewportX, 320);
    EXPECT_EQ(rc->fbViewportW, 1920);
    EXPECT_EQ(rc->fbViewportY, 0);
    EXPECT_EQ(rc->fbViewportH, 1080);
    const Frame f = Frame::read(2560, 1080);
    int compared = 0, wrong = 0;
    for (int gy = 1; gy < 719; gy += 3) {
        for (int gx = 1; gx < 1279; gx += 3) {
            const RGB want = expected[size_t(gy) * 1280 + gx];
            bool even = true;
            for (int dy = -1; dy <= 1; dy++) {
                for (int dx = -1; dx <= 1; dx++) even &= near(expected[size_t(gy + dy) * 1280 + gx + dx], want);
            }
            if (!even) continue;
            compared++;
            const int sx = 320 + int(gx * 1.5f + 0.75f), sy = int(gy * 1.5f + 0.75f);
            if (!near(f.at(sx, sy), want) && wrong++ < 5) {
                const RGB got = f.at(sx, sy);
                ADD_FAILURE() << "game (" << gx << ", " << gy << ") at (" << sx << ", " << sy << ") got " << got.r
                              << "," << got.g << "," << got.b << " want " << want.r << "," << want.g << "," << want.b;
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(wrong, 0);
    for (int y : {0, 540, 1079}) {
        EXPECT_TRUE(near(f.at(100, y), {0, 0, 0}));
        EXPECT_TRUE(near(f.at(2400, y), {0, 0, 0}));
    }
    framebuffer_destroy(*fb);
    delete fb;
}

}  // namespace

}  // namespace MediaRender_test
