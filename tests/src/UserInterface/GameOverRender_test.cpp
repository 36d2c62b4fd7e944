// labels: render
// The end-of-run screens drawn on Mesa and read back.  Their images are made
// here so that every expected pixel can be worked out: the frame image's
// texels tell their column and row, the nebula's tell their position too.
// Faces 12 to 64 are hand-made: every glyph a solid white box one advance
// wide.

#include "UserInterface/CreditScreen.h"
#include "UserInterface/GameOver.h"
#include "UserInterface/TextButton.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"
#include "toolkit_faces.h"

namespace GameOverRender_test {

namespace {

const int W = 1280, H = 720;
using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};

// The frame image: 481 x 323, as small as the frame allows.
const int FW = 481, FH = 323;
Rgba FrameTexel(int x, int y) { return Rgba{x % 256, y % 256, 40 + 80 * (x / 256) + 120 * (y / 256)}; }

// The nebula: a gradient whose halves the roll shows at half brightness.
Rgba NebulaTexel(int x, int y) { return Rgba{(x * 7) % 256, (y * 5) % 256, 200}; }
Rgba Half(Rgba c) { return Rgba{c.r / 2, c.g / 2, c.b / 2}; }

class EndScreensRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        MakeImage("scoreUI/gameover_main.png", FW, FH, FrameTexel);
        MakeImage("stars/bg_darknebula.png", 1280, 720, NebulaTexel);
    }

    static void TearDownTestSuite()
    {
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override
    {
        render_frame::begin_frame(W, H);
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{12, 4}, {14, 4}, {18, 4}, {20, 4}, {62, 1}, {64, 1}});
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        Globals::Library.dictionary.clear();
        CFPS::FPSControl.SpeedFactor = 1.0f;
        render_frame::end_frame();
    }

    static void MakeImage(const std::string &name, int w, int h, const std::function<Rgba(int, int)> &texel)
    {
        const int id = render_frame::make_texture(w, h, texel, false);
        ASSERT_NE(id, 0);
        made.push_back(std::make_unique<GL_Texture>(id, w, h));
        names.push_back("img/" + name);
        ResourceControl::GlobalResources.images[names.back()] = made.back().get();
    }

    static inline std::vector<std::unique_ptr<GL_Texture>> made;
    static inline std::vector<std::string> names;
};

// Labels of 30 letters make the four lower buttons 36 wide: L = 10 + 4 x 58
// = 242, so the frame is 481 wide at x 400 with 239 spare pixels in gaps of
// 80, 80 and 79.  The panel is the image's top 276 rows as they are; the
// strip below, from y 475, is cut from rows 276 on.
TEST_F(EndScreensRender, A481WideFrameShowsThePanelWholeAndCutsTheStrip)
{
    auto &d = Globals::Library.dictionary;
    for (const char *id : {"gameover_button_restart", "gameover_button_hangar", "gameover_button_mainmenu",
                           "gameover_button_quit"}) {
        d[id] = std::string(30, 'b');
    }
    d["gameover_button_stats"] = "s";
    d["gameover_title_gameover"] = "g";
    GameOver window;
    window.SetVictory(false, "", {});
    window.OpenText("The end.");
    ASSERT_EQ(window.boxWidth, 481);
    ASSERT_EQ(window.position, Point(400, 199));
    ASSERT_EQ(window.buttons[2]->position.x, 400 + 16 + 36 + 22 + 80);
    CSurface::GL_RenderPrimitive(window.box);

    // The strip's pieces from x 400: where each starts, how wide it is, and
    // the image column of its first pixel; a stretch shows one column.
    struct Piece {
        int x, width, column;
        bool stretched;
    };
    const Piece strip[] = {
        {400, 26, 0, false},    {426, 16, 26, true},   {442, 21, 107, false}, {463, 80, 128, true},
        {543, 21, 128, false},  {564, 16, 26, true},   {580, 21, 107, false}, {601, 80, 128, true},
        {681, 21, 128, false},  {702, 16, 26, true},   {718, 21, 107, false}, {739, 79, 128, true},
        {818, 21, 128, false},  {839, 16, 26, true},   {855, 26, 455, false},
    };
    render_frame::expect_frame(W, H, [&](int x, int y) {
        if (x < 400 || x >= 881 || y < 199 || y >= 522) return BLACK;
        if (y < 475) return FrameTexel(x - 400, y - 199);
        const int row = 276 + y - 475;
        for (const Piece &p : strip) {
            if (x >= p.x && x < p.x + p.width) return FrameTexel(p.stretched ? p.column : p.column + x - p.x, row);
        }
        ADD_FAILURE() << "no piece at " << x;
        return BLACK;
    });
}

// The credits' first frame: blending is off for the nebula, drawn at half
// brightness whatever the fade; the texts are drawn at the fade's opacity,
// 0 in a victory's first frame, so nothing but the nebula shows.
TEST_F(EndScreensRender, AVictorysFirstCreditsFrameIsTheNebulaAtHalfBrightness)
{
    auto &d = Globals::Library.dictionary;
    d["thank_ship"] = "aaaaaaaaaa";
    d["thank_crew"] = "aaaaaaaaaa";
    d["credit_victory"] = "aaaaaaaaaa";
    CreditScreen credits;
    credits.Start("Kestrel", {"Ada", "Bo"});
    CFPS::FPSControl.SpeedFactor = 16.0f / 60.0f;
    credits.OnRender();
    render_frame::expect_frame(W, H, [](int x, int y) { return Half(NebulaTexel(x, y)); });
}

// The title screen's roll shows at once: the first heading, 775 - 73 = 702
// down after its first frame, stands in white on the nebula.
TEST_F(EndScreensRender, TheTitleRollShowsItsFirstHeadingAtOnce)
{
    Globals::Library.dictionary["game_from"] = "aaaaaaaaaa";
    CreditScreen credits;
    credits.Start("", {});
    CFPS::FPSControl.SpeedFactor = 1.0f;
    credits.OnRender();
    ASSERT_FLOAT_EQ(credits.scroll, -73.5f);
    int white = 0;
    render_frame::expect_frame(W, H, [&](int x, int y) {
        const Rgba here = render_frame::pixel_at(x, y, H);
        if (y >= 690 && x >= 600 && x < 680 && here.r == 255 && here.g == 255 && here.b == 255) {
            ++white;
            return here;
        }
        return Half(NebulaTexel(x, y));
    });
    // Ten glyphs four wide: 40 columns of white, some rows high.
    EXPECT_GE(white, 40);
}

}  // namespace

}  // namespace GameOverRender_test
