// labels: render
// The SDL display layer on the offscreen driver: attributes, the mode list,
// opening, resizing and replacing the display.

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/misc.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include "gl_test_env.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sdl/window.h"

namespace graphics_test {

namespace {

// Runs the display layer through real SDL windows and OpenGL contexts. Each test starts with the
// graphics system initialised and no display open, and the fixture cleans up afterwards.
// Attributes are set first and take effect when graphics_set_display_mode opens or replaces the
// display; a changed window size reaches the reported size and the back end at
// graphics_start_frame. The generation counter tells whether the context survived a change.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl_test_prepare();
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
        ASSERT_EQ(graphics_init(), 1);
    }
    void TearDown() override { graphics_cleanup(); }
};

TEST_F(DisplayTest, AttributesAndTheirAcceptanceRules)
{
    struct Case {
        const char *name;
        int value;
        int accepted;
    } int_cases[] = {
        {"multisample", 1, 1},        {"multisample", 2, 0},      {"depth_bits", -1, 0},
        {"depth_bits", 0, 1},         {"stencil_bits", -1, 0},    {"stencil_bits", 8, 1},
        {"device", -1, 0},            {"device", 0, 1},           {"d3d_shader_opt_level", 4, 0},
        {"d3d_shader_opt_level", 3, 1}, {"center_window", 5, 1},  {"window", 1, 1},
        {"window_resizable", 1, 1},   {"vsync", 0, 1},            {"window_thread", 0, 1},
        {"fullscreen_minimize_on_focus_loss", 0, 1},               {"opengl_debug", 1, 1},
        {"d3d_shader_debug_info", 1, 1}, {"no_such_attribute", 1, 0},
    };
    // The return value alone tells whether a value was accepted. The table covers both sides of
    // limits, such as shader level 3 against 4, and an unknown name must be refused rather than
    // ignored.
    for (const Case &c : int_cases) {
        EXPECT_EQ(graphics_set_display_attr(c.name, c.value), c.accepted)
            << c.name << " " << c.value;
    }
    // Devices count from 0, so the number of devices is the first index out of range.
    EXPECT_EQ(graphics_set_display_attr("device", graphics_num_devices()), 0);
    EXPECT_EQ(graphics_set_display_attr("refresh_rate", -1.0), 0);
    // NaN compares false with everything, so a check for negative values alone would let it
    // through.
    EXPECT_EQ(graphics_set_display_attr("refresh_rate", double(NAN)), 0);
    EXPECT_EQ(graphics_set_display_attr("refresh_rate", 60.0), 1);
    EXPECT_EQ(graphics_set_display_attr("opengl_version", 2, 1), 1);
    EXPECT_EQ(graphics_set_display_attr("backend_name", "opengl"), 1);
    // Only OpenGL exists here.
    EXPECT_EQ(graphics_set_display_attr("backend_name", "direct3d"), 0);
    EXPECT_EQ(graphics_set_display_attr("backend_name", "vulkan"), 0);
}

TEST_F(DisplayTest, ModesAndDeviceSize)
{
    EXPECT_GE(graphics_num_devices(), 1);
    EXPECT_EQ(graphics_has_windowed_mode(), 1);
    const GraphicsDisplayModeList *modes = graphics_list_display_modes(1);
    const GraphicsDisplayModeList *no_refresh = graphics_list_display_modes(0);
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(modes->num_modes, 1);
    // Leaving refresh rates out can merge entries of equal size but cannot add any.
    EXPECT_LE(no_refresh->num_modes, modes->num_modes);
    // The offscreen driver's desktop mode, never 0 x 0.
    EXPECT_GT(graphics_device_width(), 0);
    EXPECT_GT(graphics_device_height(), 0);
    bool found = false;
    for (int i = 0; i < modes->num_modes; i++) {
        // One match is enough: the desktop size has to appear somewhere in the list.
        found |= modes->modes[i].width == graphics_device_width()
            && modes->modes[i].height == graphics_device_height();
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(graphics_init(), 0);  // already initialised
}

TEST_F(DisplayTest, OpenResizeAndReplace)
{
    // Starts with a value that the next call must replace, so an error left unwritten would be
    // noticed.
    GraphicsError error = GRAPHICS_ERROR_UNKNOWN;
    EXPECT_EQ(graphics_set_display_mode(0, 480, &error), 0);
    EXPECT_EQ(error, GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    EXPECT_EQ(graphics_display_width(), 0);

    ASSERT_EQ(graphics_set_display_mode(320, 240, &error), 1);
    EXPECT_EQ(error, GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(graphics_display_is_window(), 1);
    EXPECT_EQ(graphics_viewport_width(), 320);
    EXPECT_EQ(graphics_has_focus(), 1);
    // Kept for comparison: an unchanged number later means the context, and the textures in it,
    // survived.
    const unsigned generation = opengl_device_generation;
    const int texture = texture_create(4, 4, 0, 0);
    ASSERT_NE(texture, 0);

    // The same size again changes nothing.
    ASSERT_EQ(graphics_set_display_mode(320, 240, &error), 1);
    EXPECT_EQ(error, GRAPHICS_ERROR_SUCCESS);

    // A new size reuses the window; the back end learns it at the next frame.
    graphics_set_viewport(0, 0, 100, 100);
    ASSERT_EQ(graphics_set_display_mode(400, 300, &error), 1);
    EXPECT_EQ(error, GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(opengl_device_generation, generation);
    EXPECT_EQ(graphics_viewport_width(), 100);  // the caller's viewport stays
    graphics_start_frame();
    EXPECT_EQ(graphics_display_width(), 400);
    // The back end keeps its own copy of the window size, which has to follow the public one.
    EXPECT_EQ(opengl_window_width, 400);
    graphics_finish_frame();

    // More stencil bits than the window has: a new window and context.
    ASSERT_EQ(graphics_set_display_attr("stencil_bits", 8), 1);
    ASSERT_EQ(graphics_set_display_mode(400, 300, &error), 1);
    // The call succeeds and still reports an error value: the display is open, but textures made
    // before are gone. A caller has to look at both results.
    EXPECT_EQ(error, GRAPHICS_ERROR_STATE_LOST);
    EXPECT_EQ(opengl_device_generation, generation + 1);
    // The old texture is stale but can still be destroyed.
    texture_destroy(texture);
    EXPECT_EQ(texture_width(texture), 0);
}

TEST_F(DisplayTest, ResizeReportedByTheWindowIsPickedUpAtTheFrameStart)
{
    ASSERT_EQ(graphics_set_display_attr("window_resizable", 1), 1);
    ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
    // Stands in for a user dragging the window. The event must carry this window's ID, and data1
    // and data2 hold the new width and height.
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl_window());
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = 500;
    event.window.data2 = 200;
    SDL_PushEvent(&event);
    sdl_update_window();
    // Handling the event does not change the reported size yet; the new size waits for the next
    // frame start.
    EXPECT_EQ(graphics_display_width(), 320);
    graphics_start_frame();
    EXPECT_EQ(graphics_display_width(), 500);
    EXPECT_EQ(graphics_display_height(), 200);
    EXPECT_EQ(opengl_window_height, 200);
    graphics_finish_frame();
}

TEST_F(DisplayTest, RequestingOpenGlThreeFailsTheDisplay)
{
    // The attribute itself is accepted; the refusal comes when the display is opened.
    ASSERT_EQ(graphics_set_display_attr("opengl_version", 3, 0), 1);
    GraphicsError error = GRAPHICS_ERROR_SUCCESS;
    EXPECT_EQ(graphics_set_display_mode(320, 240, &error), 0);
    EXPECT_EQ(error, GRAPHICS_ERROR_UNKNOWN);
    // A failed open leaves no half-made display behind: the width is 0 and no window is reported.
    EXPECT_EQ(graphics_display_width(), 0);
    EXPECT_EQ(graphics_display_is_window(), 0);
}

TEST_F(DisplayTest, TitleIconAndPointer)
{
    // Set before any window exists, so the title has to be remembered and applied when the window
    // is created.
    graphics_set_window_title("First");
    ASSERT_EQ(graphics_set_display_mode(64, 64, nullptr), 1);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window()), "First");
    // A null title is accepted and does not stop a later title from being set.
    graphics_set_window_title(nullptr);
    graphics_set_window_title("Second");
    EXPECT_STREQ(SDL_GetWindowTitle(sdl_window()), "Second");
    graphics_show_mouse_pointer(0);
    EXPECT_EQ(graphics_get_mouse_pointer_state(), 0);
    graphics_show_mouse_pointer(1);
    EXPECT_EQ(graphics_get_mouse_pointer_state(), 1);
    // Cleared memory gives the icon defined pixels, all zero.
    const int icon = texture_create(16, 16, MEM_ALLOC_CLEAR, 0);
    ASSERT_NE(icon, 0);
    graphics_set_window_icon(icon);
    EXPECT_NE(texture_lock(icon), nullptr);  // the icon left the texture unlocked
    texture_unlock(icon);
    texture_destroy(icon);
}

}  // namespace

namespace {

TEST_F(DisplayTest, ResetIdleTimerInhibitsTheScreenSaver)
{
    ASSERT_EQ(graphics_set_display_mode(64, 64, nullptr), 1);
    // SDL may already hold the screen saver off, and the last check would then pass without
    // reset_idle_timer doing anything. Enabling it first makes the change visible.
    SDL_EnableScreenSaver();
    ASSERT_TRUE(SDL_IsScreenSaverEnabled());
    reset_idle_timer();
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
}

TEST_F(DisplayTest, ADisplayOpenedAfterACleanupStartsWithItsWholeViewport)
{
    ASSERT_EQ(graphics_set_display_mode(64, 64, nullptr), 1);
    // A viewport smaller than the window, so one carried over the cleanup would show as 10 instead
    // of 320.
    graphics_set_viewport(0, 0, 10, 10);
    EXPECT_EQ(graphics_viewport_width(), 10);
    graphics_cleanup();
    // Initialising again also gives TearDown a live system to clean up.
    ASSERT_EQ(graphics_init(), 1);
    ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
    EXPECT_EQ(graphics_viewport_width(), 320);
    EXPECT_EQ(graphics_viewport_height(), 240);
}

TEST_F(DisplayTest, RendererCallsBeforeAnyDisplayFailQuietly)
{
    // No context exists yet: nothing may reach GL.
    graphics_set_viewport(0, 0, 10, 10);
    // The calls without a result just have to return; those below must answer 0.
    graphics_clear(1, 1, 1, 1, 1, 0);
    EXPECT_EQ(texture_create(4, 4, 0, 0), 0);
    uint8_t pixel[4];
    EXPECT_EQ(graphics_read_pixels(0, 0, 1, 1, pixel), 0);
    EXPECT_EQ(graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO), 0);
    // Once a display is open the same texture_create call works, so the early failures left no
    // lasting state.
    ASSERT_EQ(graphics_set_display_mode(64, 64, nullptr), 1);
    const int texture = texture_create(4, 4, 0, 0);
    EXPECT_NE(texture, 0);
    texture_destroy(texture);
}

}  // namespace

}  // namespace graphics_test
