// labels: render
// The statistics screen's tab labels drawn on Mesa and read back.  The
// panels and tabs come from a test package of flat colours and the three
// tab fonts are hand-made faces of solid glyph boxes 8, 6 and 4 pixels wide,
// so the labels' widths are chosen by their lengths and every expected
// pixel follows from where a line of ink lands.
#include "Gameplay/ScoreKeeper.h"

#include "Gameplay/AchievementTracker.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "font_test_util.h"
#include "pkgwriter.h"
#include "real_package.h"
#include "render_frame.h"

namespace ScoreScreenRender_test {

namespace {

const int W = 1280, H = 120;

ScoreKeeper &ScoreScreen() { return ScoreKeeper::Keeper; }

using Rgba = render_frame::Rgba;
const Rgba LEFT_PANEL{200, 220, 240};
const Rgba RIGHT_PANEL{180, 240, 200};
const Rgba TAB{240, 200, 160};
// COLOR_BUTTON_TEXT, the labels' ink.
const Rgba INK{25, 49, 51};

std::string Flat(int w, int h, Rgba c)
{
    return render_frame::png_file(w, h, [c](int, int) { return c; });
}

// A face of 24-pixel lines with baseline 20 whose letters are solid boxes
// `width` wide and 12 high standing on the baseline: a line printed at y
// has ink on rows y + 8 to y + 19, and n letters are n * width wide.
constexpr int kInkTop = 8;
constexpr int kInkHeight = 12;

freetype::font_data Face(int width)
{
    std::vector<fonttest::Glyph> glyphs;
    for (char c = 'a'; c <= 'z'; ++c) glyphs.push_back({c, 0, 0, width, kInkHeight, kInkHeight, 0, 0});
    const fonttest::Bytes file = fonttest::font_file(24, 20, glyphs, fonttest::atlas_png(16, 16, glyphs));
    freetype::font_data font;
    font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 24, 0);
    EXPECT_NE(font.font, 0);
    return font;
}

class ScoreScreenRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        time_init();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(sys_file_init());
        resource_init();
        // The tabs keep the sizes of the game's own tab art.
        ASSERT_TRUE(testpkg::write_file(
            "pkg.dat", testpkg::build({
                           testpkg::plain("img/scoreUI/score_main_left_1.png", Flat(645, 120, LEFT_PANEL)),
                           testpkg::plain("img/scoreUI/score_main_right_1.png", Flat(635, 120, RIGHT_PANEL)),
                           testpkg::plain("img/scoreUI/tab_shipbest_on.png", Flat(280, 46, TAB)),
                           testpkg::plain("img/scoreUI/tab_achieve_on.png", Flat(372, 46, TAB)),
                       })));
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        rc.fonts[64] = Face(8);
        rc.fonts[63] = Face(6);
        rc.fonts[62] = Face(4);
        ScoreKeeper::Keeper.OnInit();
    }

    static void TearDownTestSuite()
    {
        for (auto &[id, font] : ResourceControl::GlobalResources.fonts) font.clean();
        ResourceControl::GlobalResources.fonts.clear();
        freetype::clearCache();
        real_package::close_package();
        render_frame::close_display();
    }

    // The four tab labels as runs of letters of the given lengths.
    static void SetLabels(int topScores, int shipBest, int stats, int achievements)
    {
        auto text = [](const char *id, int length) {
            return "<text name=\"" + std::string(id) + "\">" + std::string(size_t(length), 'a') + "</text>";
        };
        Globals::Library.Clear();
        Globals::Library.LoadText("<Zarvel>" + text("stats_topscores", topScores) + text("stats_shipbest", shipBest) +
                                      text("stats_stats", stats) + text("stats_achievements", achievements) +
                                      "</Zarvel>",
                                  "texts.xml");
    }
};

// The labels are printed in the largest of fonts 64, 63 and 62 in which
// each fits its tab (254, 218, 134 and 324 pixels), on a line at y 46, 50 or
// 54 by font, 3 lower when the statistics label is still too wide.  Each is
// centred on its tab: x 188 and 753 on the panels, 477 and 1023 on the tab
// buttons of the pages not shown.
TEST_F(ScoreScreenRender, TabLabelLineMovesWithTheFont)
{
    struct Case {
        const char *what;
        int lengths[4];
        int lineY;
    };
    const Case cases[] = {
        // 8-pixel letters: 240, 216, 128 and 320 wide, all fit.
        {"all fit in font 64", {30, 27, 16, 40}, 46},
        // Statistics 136 wide in font 64; 102 in font 63.
        {"statistics too wide for font 64", {10, 10, 17, 10}, 50},
        // Ship best 264 in font 63 (above 218); 176 in font 62.
        {"ship best fits font 62 only", {10, 44, 10, 10}, 54},
        // Statistics 136 wide even in font 62.
        {"statistics too wide for every font", {10, 10, 34, 10}, 57},
    };
    const int centres[4] = {188, 477, 753, 1023};
    const Rgba grounds[4] = {LEFT_PANEL, TAB, RIGHT_PANEL, TAB};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetLabels(c.lengths[0], c.lengths[1], c.lengths[2], c.lengths[3]);
        ScoreScreen().newestHighScore = -1;
        ScoreScreen().newestShipBest = -1;
        ScoreScreen().Open(false);
        render_frame::begin_frame(W, H);
        ScoreScreen().OnRender(false);
        render_frame::end_frame();

        const int top = c.lineY + kInkTop, bottom = c.lineY + kInkTop + kInkHeight - 1;
        for (int i = 0; i < 4; i++) {
            const int x = centres[i];
            EXPECT_EQ(render_frame::pixel_mismatch(x, top - 1, H, grounds[i]), "") << "above label " << i;
            EXPECT_EQ(render_frame::pixel_mismatch(x, top, H, INK), "") << "top row of label " << i;
            EXPECT_EQ(render_frame::pixel_mismatch(x, bottom, H, INK), "") << "bottom row of label " << i;
            EXPECT_EQ(render_frame::pixel_mismatch(x, bottom + 1, H, grounds[i]), "") << "below label " << i;
        }
        // The statistics label's ends: 2 in from each, and 2 beyond.
        const int half = c.lengths[2] * (c.lineY == 46 ? 8 : c.lineY == 50 ? 6 : 4) / 2;
        const int mid = (top + bottom) / 2;
        EXPECT_EQ(render_frame::pixel_mismatch(753 - half + 2, mid, H, INK), "") << "statistics label's left end";
        EXPECT_EQ(render_frame::pixel_mismatch(753 + half - 3, mid, H, INK), "") << "statistics label's right end";
        EXPECT_EQ(render_frame::pixel_mismatch(753 - half - 3, mid, H, RIGHT_PANEL), "") << "left of the label";
        EXPECT_EQ(render_frame::pixel_mismatch(753 + half + 2, mid, H, RIGHT_PANEL), "") << "right of the label";
    }
}

// The screen over the package's own art (data/art/score_screen.art).  A
// panel's own page title sits on a header tab filled #d8f0ff, drawn into the
// panel: x 43-333 on the top scores page, x 651-837 on the statistics page,
// from y 38.  The tab buttons of the other pages are filled #8fb8d4 inside a
// 2-pixel rim, with an accent bar at x 8-13 of their image.  Row y 43 is
// above every label.  While the ship list is open the screen is drawn at a
// quarter of its brightness.
class ScoreScreenArt : public ::testing::Test {
protected:
    static constexpr int FULL_H = 720;

    void SetUp() override
    {
        time_init();
        Settings::settings = SettingValues();
        Settings::settings.openedList = 2;
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, FULL_H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, FULL_H, 0, 0);
        real_package::load_blueprints();
        rc.LoadText();
        ScoreScreen() = ScoreKeeper();
        ScoreScreen().OnInit();
    }

    void TearDown() override
    {
        ScoreScreen().shipSelect.Close();
        freetype::clearCache();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }

    static void Frame()
    {
        render_frame::begin_frame(W, FULL_H);
        ScoreScreen().OnRender(false);
        render_frame::end_frame();
    }

    static void Click(const GenericButton &button)
    {
        const Globals::Rect box = button.GetHitBox();
        ScoreScreen().MouseMove(box.x + box.w / 2, box.y + box.h / 2);
        ScoreScreen().MouseClick(box.x + box.w / 2, box.y + box.h / 2);
    }

    static void Expect(int x, int y, Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, FULL_H, want), "") << what << " at (" << x << ", " << y << ")";
    }
};

TEST_F(ScoreScreenArt, TabsAndTheDimmingBehindTheShipList)
{
    const Rgba HEADER{0xd8, 0xf0, 0xff};
    const Rgba TAB_IDLE{0x8f, 0xb8, 0xd4};
    // A quarter of the idle tab's channels.
    const Rgba TAB_DIM{36, 46, 53};

    ScoreScreen().newestHighScore = -1;
    ScoreScreen().newestShipBest = -1;
    ScoreScreen().Open(false);
    Frame();
    Expect(60, 43, HEADER, "top scores header");
    Expect(320, 43, HEADER, "top scores header's right end");
    Expect(360, 43, TAB_IDLE, "ship best tab");
    Expect(660, 43, HEADER, "statistics header");
    Expect(825, 43, HEADER, "statistics header's right end");
    Expect(848, 43, TAB_IDLE, "achievements tab's left end");
    Expect(860, 43, TAB_IDLE, "achievements tab");

    // Ship best page: its tab back to the top scores at (43, 38); then the
    // ship list opened over the dimmed screen.
    Click(ScoreScreen().leftButtons[0]);
    ASSERT_TRUE(ScoreScreen().activatedLeft);
    Frame();
    Expect(65, 43, TAB_IDLE, "top scores tab");
    Click(ScoreScreen().listButton);
    ASSERT_TRUE(ScoreScreen().shipSelect.bOpen);
    Frame();
    Expect(65, 43, TAB_DIM, "top scores tab behind the list");
    Expect(860, 43, TAB_DIM, "achievements tab behind the list");

    EXPECT_TRUE(ScoreScreen().KeyDown(27));
    Frame();
    Expect(65, 43, TAB_IDLE, "top scores tab with the list closed");
}

}  // namespace

}  // namespace ScoreScreenRender_test
