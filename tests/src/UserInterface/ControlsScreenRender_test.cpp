// labels: render
// A hotkey button of the controls page drawn on Mesa over black and read
// back: a half-opaque fill of grey 50 (grey 125 while it waits for a key)
// inside a 2-pixel outline, white when idle, yellow (255, 255, 50) when
// hovered or waiting.  Half of 50 is 25, half of 125 is 62.5.

#include "UserInterface/OptionsScreen.h"

#include "Utilities/Globals.h"
#include "render_frame.h"
#include "toolkit_faces.h"

#include <gtest/gtest.h>

#include <string>

namespace ControlsScreenRender_test {

namespace {

constexpr int W = 200, H = 100;

using render_frame::Rgba;

class ControlsScreenRender : public ::testing::Test {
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
        toolkit_faces::Install({{12, 10}, {13, 10}});
        // No caption or description: only the box is drawn.
        Globals::Library.dictionary["press_key"] = "";
    }
    void TearDown() override
    {
        Globals::Library.dictionary.clear();
        toolkit_faces::Clear();
    }
};

TEST_F(ControlsScreenRender, FillAndOutlineFollowTheState)
{
    const struct {
        const char *what;
        int state;
        Rgba fill, outline;
    } rows[] = {
        {"idle", 0, {25, 25, 25}, {255, 255, 255}},
        {"hovered", 1, {25, 25, 25}, {255, 255, 50}},
        {"waiting", 2, {62, 62, 62}, {255, 255, 50}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // x 60..164, y 20..44; the outline covers two pixels inside each edge.
        ControlButton button(Point(60, 20), "jump");
        button.state = row.state;
        render_frame::begin_frame(W, H);
        button.OnRender();
        for (const Point p : {Point(60, 30), Point(61, 30), Point(164, 30), Point(100, 20), Point(100, 44)}) {
            EXPECT_EQ(render_frame::pixel_mismatch(p.x, p.y, H, row.outline), "") << p.x << ", " << p.y;
        }
        for (const Point p : {Point(62, 30), Point(100, 22), Point(162, 42)}) {
            EXPECT_EQ(render_frame::pixel_mismatch(p.x, p.y, H, row.fill), "") << p.x << ", " << p.y;
        }
        EXPECT_EQ(render_frame::pixel_mismatch(59, 30, H, {0, 0, 0}), "");
        EXPECT_EQ(render_frame::pixel_mismatch(165, 30, H, {0, 0, 0}), "");
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace ControlsScreenRender_test
