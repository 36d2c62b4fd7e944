// labels: render
// The text button and the cursor's tooltip drawn on Mesa with SDL's
// offscreen driver and read back as pixels, against colours worked out by
// hand: the button's cut corner and state colours, its flash halfway up, and
// the tooltip's translucent black box with its white outline over white.

#include "UserInterface/MouseControl.h"
#include "UserInterface/TextButton.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "render_frame.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <string>

namespace ToolkitRender_test {

namespace {

constexpr int W = 200, H = 100;

class ToolkitRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    void SetUp() override
    {
        Globals::Library.SetLanguage("");
        toolkit_faces::Install({{12, 8}, {13, 8}});
        CFPS::FPSControl.SpeedFactor = 0.25f;
    }
    void TearDown() override
    {
        toolkit_faces::Clear();
        CFPS::FPSControl.SpeedFactor = 1.0f;
    }

    static void ExpectPixel(int x, int y, render_frame::Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what;
    }
};

TEST_F(ToolkitRender, TextButtonCornerStatesAndFlash)
{
    // 40 x 24 at (20, 10), corners cut 4 deep: the top row starts at x 24.
    struct Case {
        const char *name;
        bool hover, flashing;
        render_frame::Rgba body;
    };
    const Case cases[] = {
        {"on", false, false, {235, 245, 229}},
        {"hovered: selected", true, false, {255, 230, 94}},
        // Level 0.5: the selected colour at 0.375 over the on colour:
        // 235 + 0.375 x 20, 245 - 0.375 x 15, 229 - 0.375 x 135.
        {"flash at half", false, true, {242, 239, 178}},
        {"no flash while hovered", true, true, {255, 230, 94}},
    };
    for (const Case &c : cases) {
        // Each frame's end resets the frame clock.
        CFPS::FPSControl.SpeedFactor = 0.25f;
        TextButton b;
        b.OnInit(Point(20, 10), Point(40, 24), 4, TextString("", true), 12);
        b.SetFlashing(c.flashing);
        b.bHover = c.hover;
        for (int i = 0; i < 16; ++i) b.OnLoop();  // a quarter of the 1-s period
        render_frame::begin_frame(W, H);
        b.OnRender();
        // Rows of the cut: y 10 spans x 24..55, y 13 21..58, the body
        // y 14..29 the full 20..59, y 33 24..55 again.
        ExpectPixel(23, 10, {0, 0, 0}, c.name);
        ExpectPixel(24, 10, c.body, c.name);
        ExpectPixel(20, 13, {0, 0, 0}, c.name);
        ExpectPixel(21, 13, c.body, c.name);
        ExpectPixel(20, 14, c.body, c.name);
        ExpectPixel(40, 22, c.body, c.name);
        ExpectPixel(59, 29, c.body, c.name);
        ExpectPixel(55, 33, c.body, c.name);
        ExpectPixel(56, 33, {0, 0, 0}, c.name);
        ExpectPixel(60, 22, {0, 0, 0}, c.name);
        ExpectPixel(40, 34, {0, 0, 0}, c.name);
        render_frame::end_frame();
    }
}

TEST_F(ToolkitRender, TooltipOverWhite)
{
    // "ab" is 16 by 8: a box 43 x 26 at 22 below the cursor at (20, 20):
    // x 20..62, y 42..67, outlined 2 wide.  Black at 0.95 over white leaves
    // 255 x 0.05 = 13.
    MouseControl mouse;
    mouse.SetPosition(20, 20);
    mouse.Reset();
    mouse.OnLoop();
    mouse.SetTooltip("ab");
    mouse.InstantTooltip();
    render_frame::begin_frame(W, H);
    CSurface::GL_DrawRect(0, 0, W, H, GL_Color(1, 1, 1, 1));
    mouse.OnRender();
    const render_frame::Rgba inside{13, 13, 13}, white{255, 255, 255};
    ExpectPixel(22, 44, inside, "inside, by the outline");
    ExpectPixel(58, 63, inside, "inside, past the text");
    for (const auto &[x, y] : {std::pair(20, 50), std::pair(21, 50), std::pair(61, 50), std::pair(62, 50),
                              std::pair(40, 42), std::pair(40, 43), std::pair(40, 66), std::pair(40, 67)}) {
        ExpectPixel(x, y, white, "outline");
    }
    ExpectPixel(19, 50, white, "left of the box");
    ExpectPixel(40, 68, white, "below the box");
    // The text from (35, 53): two white 8 x 6 glyph boxes from (35, 57).
    ExpectPixel(35, 57, white, "first glyph");
    ExpectPixel(50, 62, white, "second glyph");
    ExpectPixel(51, 60, inside, "after the text");
    ExpectPixel(40, 56, inside, "above the glyphs");
    render_frame::end_frame();
}

}  // namespace

}  // namespace ToolkitRender_test
