// labels: unit posix
// The display layer's pure rules: full-screen mode choice over mode lists
// of the test's own, resize limits and the minimise-on-focus-loss rule.

#include <gtest/gtest.h>

#include "sysdep/sdl/display-rules.h"

namespace display_rules_test {

namespace {

// Checks the display decisions that need no window or SDL call. The mode choice answers an index
// into the list it is given, or a special value for keeping the desktop mode or finding nothing.
// The resize limits rewrite a proposed width and height in place, and the minimise rule weighs an
// attribute against an environment string. This helper builds list entries that differ just in
// device, size and refresh rate.
GraphicsDisplayModeEntry mode(int device, int w, int h, float refresh)
{
    return {device, "dev", w, h, refresh};
}

TEST(ModeChoiceTest, DesktopSizeNeedsNoSwitch)
{
    const GraphicsDisplayModeEntry modes[] = {mode(0, 1920, 1080, 60), mode(0, 1280, 720, 60)};
    EXPECT_EQ(display_choose_fullscreen_mode(modes, 2, 0, 0, 1920, 1080, 0),
              DISPLAY_MODE_KEEP_DESKTOP);
    // One line off the listed 1920 x 1080 still counts as the desktop size, although no entry has
    // 1081 lines.
    EXPECT_EQ(display_choose_fullscreen_mode(modes, 2, 0, 0, 1920, 1081, 0),
              DISPLAY_MODE_KEEP_DESKTOP);
    // With a refresh preference the desktop shortcut does not apply.
    EXPECT_EQ(display_choose_fullscreen_mode(modes, 2, 0, 0, 1920, 1080, 60), 0);
    EXPECT_EQ(display_choose_fullscreen_mode(modes, 2, 0, 0, 1280, 720, 0), 1);
    EXPECT_EQ(display_choose_fullscreen_mode(modes, 2, 0, 0, 800, 600, 0), DISPLAY_MODE_NONE);
}

TEST(ModeChoiceTest, RefreshNearestOrHighest)
{
    const GraphicsDisplayModeEntry modes[] = {
        mode(0, 1920, 1080, 60), mode(0, 1024, 768, 60), mode(0, 1024, 768, 72),
        mode(0, 1024, 768, 85),  mode(1, 1024, 768, 100), mode(0, 800, 600, 70),
        mode(0, 800, 600, 80)};
    const int n = 7;
    // For a wish of 75 the device's rates 60, 72 and 85 are 15, 3 and 10 away, so 72 at index 2
    // wins.
    EXPECT_EQ(display_choose_fullscreen_mode(modes, n, 0, 0, 1024, 768, 75), 2);
    // A refresh of 0 states no preference and takes the highest rate on device 0, 85. The 100 at
    // index 4 belongs to device 1 and is passed over.
    EXPECT_EQ(display_choose_fullscreen_mode(modes, n, 0, 0, 1024, 768, 0), 3);
    EXPECT_EQ(display_choose_fullscreen_mode(modes, n, 1, 0, 1024, 768, 0), 4);
    // 70 and 80 are equally near 75: the earlier wins.
    EXPECT_EQ(display_choose_fullscreen_mode(modes, n, 0, 0, 800, 600, 75), 5);
}

TEST(ResizeLimitsTest, AspectFollowsTheDraggedEdge)
{
    // Only the 4:3 pair is set; the zeros leave the size limits and the maximum aspect off.
    const ResizeLimits four_three = {0, 0, 0, 0, 4, 3, 0, 0};
    // Dragging the right edge keeps the width: 700 * 3 / 4 = 525. Dragging the bottom keeps the
    // height: 600 * 4 / 3 = 800. For the corner at 700 x 600 after 700 x 500, correcting the width
    // would move it 100 and correcting the height moves it 25, so the height becomes 525.
    struct Case {
        ResizeEdge edge;
        int width, height, last_width, last_height;
        int expected_width, expected_height;
    } cases[] = {
        {RESIZE_EDGE_RIGHT, 700, 600, 800, 600, 700, 525},
        {RESIZE_EDGE_BOTTOM, 700, 600, 700, 525, 800, 600},
        // A corner: the height is corrected when the width correction would
        // move at least as far from the last size, else the width.
        {RESIZE_EDGE_BOTTOMRIGHT, 700, 600, 800, 600, 800, 600},
        {RESIZE_EDGE_BOTTOMRIGHT, 700, 600, 700, 500, 700, 525},
        {RESIZE_EDGE_RIGHT, 800, 600, 800, 600, 800, 600},
        // Rounding: 3 * 4 / 3 = 4; 5 * 3 / 4 = 3.75 -> 4.
        {RESIZE_EDGE_RIGHT, 5, 7, 5, 7, 5, 4},
    };
    for (const Case &c : cases) {
        int w = c.width, h = c.height;
        display_apply_resize_limits(&four_three, c.edge, c.last_width, c.last_height, &w, &h);
        EXPECT_EQ(w, c.expected_width) << c.edge << " " << c.width << "x" << c.height;
        EXPECT_EQ(h, c.expected_height) << c.edge << " " << c.width << "x" << c.height;
    }
}

TEST(ResizeLimitsTest, SizeLimitsAndMaximumAspect)
{
    const ResizeLimits limits = {320, 240, 1920, 1080, 0, 0, 16, 9};
    int w = 100, h = 100;
    // Both sides rise to their minimum; 320 x 240 is narrower than 16:9, so the maximum aspect
    // changes nothing.
    display_apply_resize_limits(&limits, RESIZE_EDGE_RIGHT, 100, 100, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    w = 3000, h = 1000;
    // Clamped to 1920 x 1000, then too wide for 16:9: height' = 1920 * 9 / 16 = 1080.
    display_apply_resize_limits(&limits, RESIZE_EDGE_RIGHT, 1900, 1000, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
    // A minimum width without a minimum height, or a maximum height without a maximum width, has
    // no effect: a limit counts only as a complete pair.
    const ResizeLimits half_pairs = {640, 0, 0, 1080, 0, 0, 0, 0};
    w = 10, h = 5000;
    display_apply_resize_limits(&half_pairs, RESIZE_EDGE_RIGHT, 10, 10, &w, &h);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 5000);
}

TEST(MinimizeRuleTest, AttributeThenEnvironment)
{
    // An attribute of 1 or 0 decides alone: 1 beats an environment of "0", and 0 beats an unset
    // variable, which would otherwise mean yes.
    EXPECT_TRUE(display_should_minimize(1, "0"));
    EXPECT_FALSE(display_should_minimize(0, nullptr));
    // With the attribute at -1 the environment decides. Just "0" and "false" in any letter case
    // turn minimising off; "no", "00" and the empty string leave it on.
    struct Case {
        const char *env;
        bool minimize;
    } cases[] = {{nullptr, true}, {"", true},     {"0", false}, {"false", false},
                 {"FALSE", false}, {"fAlSe", false}, {"no", true}, {"1", true},
                 {"00", true}};
    for (const Case &c : cases) {
        EXPECT_EQ(display_should_minimize(-1, c.env), c.minimize) << (c.env ? c.env : "(unset)");
    }
}

}  // namespace

}  // namespace display_rules_test
