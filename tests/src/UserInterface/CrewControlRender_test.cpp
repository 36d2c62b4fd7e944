// labels: render
// The crew column's drag rectangle drawn on Mesa and read back: a white
// outline 2 pixels wide from the press point to the cursor, whichever way
// the cursor went, shown only past a squared distance of 49.  The column has
// no crew and no images here, so nothing else lands where the checks look.

#include "UserInterface/CrewControl.h"

#include <gtest/gtest.h>

#include <string>

#include "render_frame.h"
#include "ship_fixtures.h"

namespace CrewControlRender_test {

namespace {

constexpr int W = 200, H = 140;

using render_frame::Rgba;
const Rgba WHITE{255, 255, 255};
const Rgba BLACK{0, 0, 0};

class CrewControlRender : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
    }
    static void TearDownTestSuite() { render_frame::close_display(); }

    static void Expect(int x, int y, Rgba want, const std::string &label)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << label << " at " << x << ", " << y;
    }

    // A press at `from` with the cursor at `to`, then the column drawn on a
    // fresh frame; the frame is left open for the checks.
    void Draw(Point from, Point to, bool held = true)
    {
        crew.mouseDown = held;
        crew.firstMouse = from;
        crew.currentMouse = to;
        render_frame::begin_frame(W, H);
        crew.OnRender();
    }

    CrewControl crew;
};

// The rectangle spans x 60..140, y 40..100 either way it was dragged.
TEST_F(CrewControlRender, TheDragRectangleIsAWhiteOutlineTwoPixelsWide)
{
    const struct {
        const char *what;
        Point from, to;
    } rows[] = {
        {"down and right", Point(60, 40), Point(140, 100)},
        {"up and left", Point(140, 100), Point(60, 40)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Draw(row.from, row.to);
        Expect(100, 40, WHITE, "top edge");
        Expect(100, 41, WHITE, "top edge's second row");
        Expect(100, 42, BLACK, "below the top edge");
        Expect(139, 70, WHITE, "right edge");
        Expect(137, 70, BLACK, "inside the right edge");
        Expect(100, 99, WHITE, "bottom edge");
        Expect(60, 70, WHITE, "left edge");
        Expect(62, 70, BLACK, "inside the left edge");
        Expect(100, 70, BLACK, "the inside");
        Expect(141, 70, BLACK, "right of the rectangle");
        render_frame::end_frame();
    }
}

TEST_F(CrewControlRender, TheRectangleShowsOnlyPastASquaredDistanceOf49WhileHeld)
{
    const struct {
        const char *what;
        Point to;
        bool held;
        bool drawn;
    } rows[] = {
        {"49", Point(107, 60), true, false},
        {"50", Point(107, 61), true, true},
        {"released", Point(150, 120), false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Draw(Point(100, 60), row.to, row.held);
        Expect(101, 60, row.drawn ? WHITE : BLACK, "top edge");
        render_frame::end_frame();
    }
}

}  // namespace

}  // namespace CrewControlRender_test
