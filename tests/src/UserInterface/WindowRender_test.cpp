// labels: render
// Window frames drawn on Mesa and read back.  The frame's images are made
// here, flat colours in the shapes the slicing must reproduce: a mask with
// cut corners, a pattern whose tile region alone is coloured and an outline
// ring two pixels wide.

#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render_frame.h"
#include "toolkit_faces.h"

namespace WindowRender_test {

namespace {

const int W = 192, H = 128;

using Rgba = render_frame::Rgba;
const Rgba BLACK{0, 0, 0};
const Rgba CLEAR{0, 0, 0, 0};
const Rgba WHITE{255, 255, 255};
const Rgba PATTERN{40, 160, 90};
const Rgba RING{230, 200, 60};
const Rgba MARK{250, 30, 30};
// Anything of the pattern image outside its tile region.
const Rgba STRAY{255, 0, 255};

// The fixture images are 41 x 47: slices of 19 | 2 | 20 columns and
// 22 | 2 | 23 rows.  Corners are cut where the distances to the nearest
// side and to the nearest top or bottom add up to less than 12.
const int MW = 41, MH = 47, CUT = 12;

int EdgeDistance(int v, int size) { return std::min(v, size - 1 - v); }

class WindowRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error, true)) << error;
        MakeImage("window_mask.png", MW, MH, [](int x, int y) {
            return EdgeDistance(x, MW) + EdgeDistance(y, MH) < CUT ? CLEAR : WHITE;
        });
        MakeImage("window_base.png", MW, MH, [](int x, int y) {
            return x >= 27 && x < 37 && y >= 28 && y < 45 ? PATTERN : STRAY;
        });
        MakeImage("window_outline.png", MW, MH, [](int x, int y) {
            return EdgeDistance(x, MW) < 2 || EdgeDistance(y, MH) < 2 ? RING : CLEAR;
        });
        // Every texel of the dialog's image tells where it is: red its
        // column, green its row.
        MakeImage("confirm_window.png", 140, 90, [](int x, int y) { return Rgba{x, y, 128}; });
    }

    static void TearDownTestSuite()
    {
        for (const std::string &name : names) ResourceControl::GlobalResources.images.erase(name);
        texture_apply(0, 0);
        for (const auto &image : made) texture_destroy(image->id_);
        made.clear();
        render_frame::close_display();
    }

    void SetUp() override { render_frame::begin_frame(W, H); }
    void TearDown() override { render_frame::end_frame(); }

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

// A frame for (0, 0, 60, 43) drawn at (30, 30) covers (23, 23) to (97, 80):
// 74 x 57.  Tile rows start 11 below its top, three of them, the last
// reaching 5 rows past the bottom; tile columns 7 to 67 from its left.
TEST_F(WindowRender, TheFrameClipsItsPatternToTheMaskAndLeavesStateAsFound)
{
    const int FX = 23, FY = 23, FW = 74, FH = 57;
    WindowFrame frame(0, 0, 60, 43);
    frame.Draw(30, 30);
    // Drawn after the frame: untranslated and unclipped.
    CSurface::GL_DrawRect(0, 0, 4, 4, GL_Color(MARK.r / 255.0f, MARK.g / 255.0f, MARK.b / 255.0f, 1));

    render_frame::expect_frame(W, H, [&](int x, int y) {
        if (x < 4 && y < 4) return MARK;
        const int fx = x - FX, fy = y - FY;
        if (fx < 0 || fx >= FW || fy < 0 || fy >= FH) return BLACK;
        const int dx = EdgeDistance(fx, FW), dy = EdgeDistance(fy, FH);
        if (dx < 2 || dy < 2) return RING;
        if (dx + dy < CUT) return BLACK;
        if (fx >= 7 && fx < 67 && fy >= 11) return PATTERN;
        return BLACK;
    });
}

// The background repeats its tile cell for cell: with every texel of the
// pattern image telling its place (red 5 x its column, green 5 x its row),
// frame pixel (fx, fy) inside the background shows tile texel (27 + (fx - 7)
// mod 10, 28 + (fy - 11) mod 17), and no texel from outside the tile.  Also
// for a frame whose tile rows and columns end mid-tile (74 x 57 and 91 x 75).
TEST_F(WindowRender, TheBackgroundShowsEachTileTexelOnceAPixel)
{
    const std::string name = "img/window_base.png";
    GL_Texture *flat = ResourceControl::GlobalResources.images[name];
    const int coded = render_frame::make_texture(MW, MH, [](int x, int y) { return Rgba{5 * x, 5 * y, 77}; }, false);
    ASSERT_NE(coded, 0);
    GL_Texture codedImage(coded, MW, MH);
    ResourceControl::GlobalResources.images[name] = &codedImage;

    const struct {
        int w, h;
    } sizes[] = {{60, 43}, {77, 61}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
        if (&size != &sizes[0]) {
            render_frame::end_frame();
            render_frame::begin_frame(W, H);
        }
        const int FX = 23, FY = 23, FW = size.w + 14, FH = size.h + 14;
        // Tile columns from 7 while below FW - 11, rows from 11 while below FH - 11.
        const int columnsEnd = 7 + (FW - 11 - 7 + 9) / 10 * 10;
        {
            WindowFrame frame(0, 0, size.w, size.h);
            frame.Draw(30, 30);
        }
        render_frame::expect_frame(W, H, [&](int x, int y) {
            const int fx = x - FX, fy = y - FY;
            if (fx < 0 || fx >= FW || fy < 0 || fy >= FH) return BLACK;
            const int dx = EdgeDistance(fx, FW), dy = EdgeDistance(fy, FH);
            if (dx < 2 || dy < 2) return RING;
            if (dx + dy < CUT) return BLACK;
            if (fx >= 7 && fx < columnsEnd && fy >= 11) return Rgba{5 * (27 + (fx - 7) % 10), 5 * (28 + (fy - 11) % 17), 77};
            return BLACK;
        });
    }
    ResourceControl::GlobalResources.images[name] = flat;
    texture_destroy(coded);
}

// Faces 52 and 62: glyphs 10 pixels wide, lines made 20 high.  Labels "aaa" and "aa"
// make buttons 36 and 26 wide, the window 36 + 26 + 100 = 162, and the
// two-line question 40 high.  At (10, 10): bands from y 10 (top), 36 (the
// question's stretched row), 55 (below it) and 72 (buttons, 46 high); yes at
// x 10 + 81 - 76 / 2 = 53, no at 53 + 36 + 14 = 103, both at y 78.
TEST_F(WindowRender, TheDialogStretchesItsOnePixelColumnsAndRows)
{
    toolkit_faces::Install({{52, 10}, {62, 10}});
    for (int id : {52, 62}) ResourceControl::GlobalResources.fonts[id].lineHeight = 20.0f;
    ConfirmWindow dialog;
    dialog.SetText(TextString("a\na", true), 0, false, TextString("aaa", true), TextString("aa", true));
    dialog.SetPosition(Point(10, 10));
    dialog.Open();
    ASSERT_EQ(dialog.windowWidth, 162);
    ASSERT_EQ(dialog.textHeight, 40);
    ASSERT_EQ(dialog.yesButton.position, Point(53, 78));
    ASSERT_EQ(dialog.noButton.position, Point(103, 78));
    dialog.OnRender();

    // Screen point and the texel (column, row) it must show.  Row 110 lies
    // below the buttons, 38 rows into the button band: texel row 82.  The
    // question is printed around x 91, clear of column 82.
    const struct {
        const char *where;
        int x, y, u, v;
    } cases[] = {
        {"top band, left part", 15, 13, 5, 3},
        {"top band, stretched column", 82, 20, 70, 10},
        {"top band, right part", 110, 13, 78, 3},
        {"question band, stretched", 82, 45, 70, 26},
        {"question band, right part", 120, 45, 88, 26},
        {"below the question", 82, 60, 70, 32},
        {"button band, left of yes (stretched)", 31, 110, 20, 82},
        {"button band, yes's left frame", 45, 110, 34, 82},
        {"button band, under yes (stretched)", 70, 110, 52, 82},
        {"button band, between the buttons", 100, 110, 74, 82},
        {"button band, under no (stretched)", 116, 110, 87, 82},
        {"button band, right of no (stretched)", 151, 110, 119, 82},
        {"button band, right end", 160, 110, 128, 82},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(render_frame::pixel_mismatch(c.x, c.y, H, Rgba{c.u, c.v, 128}), "") << c.where;
    }
    toolkit_faces::Clear();
}

}  // namespace

}  // namespace WindowRender_test
