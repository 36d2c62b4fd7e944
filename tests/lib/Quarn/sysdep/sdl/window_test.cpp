// labels: ui
// A real window on a private X server: focus, quit requests, desktop full
// screen and a second thread's compile context.

#include <quarn/graphics.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include "gl_test_env.h"

#include <SDL.h>

#include <cstdlib>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sdl/window.h"
#include "sysdep/sys-graphics.h"

namespace window_test {

namespace {

// Runs the SDL window layer against an X11 display, with a fresh 320 x 240 window for each test.
// Focus and quit are tested by putting SDL events into the queue and letting sdl_update_window
// turn them into the state that graphics_has_focus and sys_input_is_quit_requested report. The
// full-screen test goes through the public display attributes and mode calls instead, and the last
// test runs OpenGL calls on a second thread. Nothing changes in the reported state until
// sdl_update_window has run.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gl_test_prepare();
        ASSERT_NE(std::getenv("DISPLAY"), nullptr);
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
        ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    }
    void TearDown() override
    {
        graphics_cleanup();
        thread_cleanup();
    }

    void push_window_event(Uint8 which)
    {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(sdl_window());
        event.window.event = which;
        // SDL copies the event into its queue, so a local variable is enough.
        SDL_PushEvent(&event);
    }
};

TEST_F(WindowTest, FocusFollowsTheWindowEvents)
{
    EXPECT_EQ(graphics_has_focus(), 1);
    // Let the server's own events for the new window arrive first.
    SDL_RaiseWindow(sdl_window());
    SDL_GL_SwapWindow(sdl_window());
    quarn::glFinish();
    // Drains the queue, so that a real focus event from the server cannot follow the pushed one
    // and overwrite its effect.
    sdl_update_window();
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    sdl_update_window();
    EXPECT_EQ(graphics_has_focus(), 0);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    sdl_update_window();
    EXPECT_EQ(graphics_has_focus(), 1);
}

TEST_F(WindowTest, QuitRequests)
{
    sdl_update_window();
    EXPECT_EQ(sys_input_is_quit_requested(), 0);
    SDL_Event event = {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
    sdl_update_window();
    EXPECT_EQ(sys_input_is_quit_requested(), 1);
}

TEST_F(WindowTest, ClosingTheWindowRequestsQuit)
{
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    sdl_update_window();
    EXPECT_EQ(sys_input_is_quit_requested(), 1);
}

TEST_F(WindowTest, DesktopFullScreenAndBack)
{
    // The device size is used as the full-screen size because the desktop mode is known to have
    // it.
    const int w = graphics_device_width(), h = graphics_device_height();
    ASSERT_EQ(graphics_set_display_attr("window", 0), 1);
    GraphicsError error;
    ASSERT_EQ(graphics_set_display_mode(w, h, &error), 1) << error;
    EXPECT_EQ(error, GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(graphics_display_is_window(), 0);
    EXPECT_NE(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    graphics_start_frame();
    EXPECT_EQ(graphics_display_width(), w);
    graphics_finish_frame();

    ASSERT_EQ(graphics_set_display_attr("window", 1), 1);
    ASSERT_EQ(graphics_set_display_mode(320, 240, &error), 1);
    EXPECT_EQ(error, GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(graphics_display_is_window(), 1);
    graphics_start_frame();
    EXPECT_EQ(graphics_display_width(), 320);
    graphics_finish_frame();

    // A full-screen size that no mode has is refused and leaves the window.
    ASSERT_EQ(graphics_set_display_attr("window", 0), 1);
    // On a 1920 x 1080 desktop this asks for 1913 x 1077.
    EXPECT_EQ(graphics_set_display_mode(w - 7, h - 3, &error), 0);
    EXPECT_EQ(error, GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    EXPECT_NE(sdl_window(), nullptr);
}

int compile_context_thread(void *param)
{
    int *result = static_cast<int *>(param);
    result[0] = opengl_ensure_compile_context();
    result[1] = quarn::glGetString(GL_VERSION) != nullptr;
    // Without a current context glGetString returns null, which is how the next line sees that the
    // release worked.
    sys_graphics_release_thread_context();
    result[2] = quarn::glGetString(GL_VERSION) == nullptr;
    return 0;
}

TEST_F(WindowTest, SecondThreadGetsACompileContext)
{
    // The -1 tells a step that never ran from one that ran and answered 0.
    int result[3] = {-1, -1, -1};
    const int thread = thread_create(compile_context_thread, result);
    ASSERT_NE(thread, 0);
    thread_wait(thread);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 1);
    EXPECT_EQ(result[2], 1);
    // The release on the other thread must leave this thread's own context current.
    EXPECT_NE(quarn::glGetString(GL_VERSION), nullptr);
}

}  // namespace

}  // namespace window_test
