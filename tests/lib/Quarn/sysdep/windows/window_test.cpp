// labels: unit wine_display
// The Windows window layer on the tier's display: attributes, opening,
// reusing and replacing the window, the modes wine offers, the window
// procedure's messages, the pointer count, the sizing rules and WGL.

#include <quarn/graphics.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "display_attr.h"
#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/windows/d3d.h"
#include "sysdep/windows/display.h"
#include "sysdep/windows/wgl.h"
#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window.h"

namespace {

// The system's pointer display count, left as it was.
int pointer_count(void)
{
    // ShowCursor answers the count after its change. From 0 the first call makes 1 and the second
    // brings it back to 0, which is the answer returned.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// Each test gets freshly started thread and graphics layers, so attributes and windows from one
// test do not carry over through them. The tests need a working display.
class WindowTest : public ::testing::Test {
protected:
    // Runs once for the suite; the starts and stops around the single tests do not make the lock
    // again.
    static void SetUpTestSuite()
    {
        // The process entry does this before any window exists.
        windows_init_input_message_lock();
    }
    void SetUp() override
    {
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, so the thread layer is still there while
        // graphics closes its window.
        graphics_cleanup();
        thread_cleanup();
    }
};

TEST_F(WindowTest, AttributesAcceptedAndRefused)
{
    // The setters are lambdas without captures, which convert to plain function pointers. That
    // lets each row call attr with its own number and types of values.
    struct Case {
        const char *what;
        int expected;
        int (*set)(void);
    };
    // The rows sit on both sides of the limits. With one device, index 0 is accepted while 1, the
    // number of devices, is refused. NaN has its own row because it compares false with any
    // number, so a plain check for "less than zero" would let it through.
    const Case cases[] = {
        {"multisample 1", 1, [] { return attr("multisample", 1); }},
        {"multisample 2", 0, [] { return attr("multisample", 2); }},
        {"device 0", 1, [] { return attr("device", 0); }},
        {"device num_devices", 0, [] { return attr("device", display_num_devices()); }},
        {"device -1", 0, [] { return attr("device", -1); }},
        {"refresh_rate 0", 1, [] { return attr("refresh_rate", 0.0); }},
        {"refresh_rate -1", 0, [] { return attr("refresh_rate", -1.0); }},
        {"refresh_rate NaN", 0, [] { return attr("refresh_rate", std::nan("")); }},
        {"depth_bits -1", 0, [] { return attr("depth_bits", -1); }},
        {"stencil_bits 8", 1, [] { return attr("stencil_bits", 8); }},
        {"d3d_shader_opt_level 3", 1, [] { return attr("d3d_shader_opt_level", 3); }},
        {"d3d_shader_opt_level 4", 0, [] { return attr("d3d_shader_opt_level", 4); }},
        {"backend_name opengl", 1, [] { return attr("backend_name", "opengl"); }},
        {"backend_name vulkan", 0, [] { return attr("backend_name", "vulkan"); }},
        {"opengl_version 2 1", 1, [] { return attr("opengl_version", 2, 1); }},
        {"names are exact", 0, [] { return attr("VSYNC", 1); }},
        {"unknown name", 0, [] { return attr("no_such_attribute", 1); }},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.set(), c.expected) << c.what;
    }
}

TEST_F(WindowTest, WineShowsOneDeviceWithTheDesktopAppended)
{
    ASSERT_EQ(display_num_devices(), 1);
    // The default mode is an index into the mode list, not a size, so it has to be looked up with
    // display_mode.
    const int desktop = display_device(0)->default_mode;
    ASSERT_GE(desktop, 0);
    EXPECT_EQ(display_mode(desktop)->width, 1280);
    EXPECT_EQ(display_mode(desktop)->height, 720);
    EXPECT_EQ(sys_graphics_device_width(), 1280);
    EXPECT_EQ(sys_graphics_device_height(), 720);
    // Starting at -1 shows that the call writes both values.
    int n = -1, d = -1;
    sys_graphics_get_frame_period(&n, &d);
    const float refresh = display_mode(desktop)->refresh;
    // The frame period is a fraction of a second, n over d. A rate of 59.94 is rounded to 60 and
    // gives 1/60; a rate that is not known gives 0/1, which keeps the divisor from being zero.
    if (refresh > 0) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(d, static_cast<int>(std::lround(refresh)));
    } else {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(d, 1);
    }
}

TEST_F(WindowTest, OpensReusesAndReplacesTheWindow)
{
    EXPECT_EQ(sys_graphics_display_is_window(), 0);
    ASSERT_EQ(sys_graphics_set_display_mode(320, 240), GRAPHICS_ERROR_SUCCESS);
    // Kept to tell a reused window from a new one in the steps below.
    HWND window = windows_window();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(windows_wgl_context(), nullptr);
    EXPECT_EQ(sys_graphics_display_is_window(), 1);
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    // A window's style keeps only styles: caption, system menu, minimise box.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & 0xCF0000u, 0xCB0000u);

    // Asking for the same size again, or for another size, must keep the handle: the window is
    // resized in place, and the answer stays plain success.
    EXPECT_EQ(sys_graphics_set_display_mode(320, 240), GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(windows_window(), window);
    EXPECT_EQ(sys_graphics_set_display_mode(400, 300), GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(windows_window(), window);
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);

    // Full screen at the desktop size needs no mode switch.
    ASSERT_EQ(attr("window", 0), 1);
    EXPECT_EQ(sys_graphics_set_display_mode(1280, 720), GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(windows_window(), window);
    // The value -1 means that no display mode has been switched to, even though the window now
    // covers the screen.
    EXPECT_EQ(display_current_mode, -1);
    EXPECT_EQ(sys_graphics_display_is_window(), 0);
    // The popup style marks the full-screen window, which has no frame.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_POPUP,
              static_cast<DWORD>(WS_POPUP));
    ASSERT_EQ(attr("window", 1), 1);
    EXPECT_EQ(sys_graphics_set_display_mode(400, 300), GRAPHICS_ERROR_SUCCESS);
    EXPECT_EQ(sys_graphics_display_is_window(), 1);

    // A deeper stencil buffer needs a new pixel format, so a new window.
    ASSERT_EQ(attr("stencil_bits", 8), 1);
    // Windows lets a window's pixel format be set only once, which is why the old window cannot be
    // kept. The answer is not a failure: a window and a context exist afterwards, but what lived
    // in the old context has to be loaded again.
    EXPECT_EQ(sys_graphics_set_display_mode(400, 300), GRAPHICS_ERROR_STATE_LOST);
    EXPECT_NE(windows_window(), nullptr);
    EXPECT_NE(windows_wgl_context(), nullptr);

    // Wine refuses every mode switch.
    windows_close_window();
    EXPECT_EQ(windows_window(), nullptr);
    ASSERT_EQ(attr("window", 0), 1);
    EXPECT_EQ(sys_graphics_set_display_mode(800, 600), GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    EXPECT_EQ(sys_graphics_set_display_mode(1000, 700), GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    // A failed open must leave no half-made window behind.
    EXPECT_EQ(windows_window(), nullptr);
}

TEST_F(WindowTest, BackEndsThatCannotOpen)
{
    // A prepare step answers 1 when the state it sets up is in place; the error is expected only
    // later, when the window is opened.
    struct Case {
        const char *what;
        int (*prepare)(void);
        GraphicsError expected;
    };
    const Case cases[] = {
        {"Direct3D is not available",
         []() -> int {
             // The layer learns at its start whether Direct3D can be loaded.
             graphics_cleanup();
             // The loader stands in only while graphics starts, and answers null as if the library
             // were not there. It is put back right away, so later starts look for the real one.
             d3d_set_library_loader_for_test([](const char *) -> HMODULE { return nullptr; });
             const int started = graphics_init();
             d3d_set_library_loader_for_test(nullptr);
             // Choosing the back end by name still succeeds here; the lack of Direct3D shows only
             // when a display mode is set.
             return started && attr("backend_name", "direct3d");
         },
         GRAPHICS_ERROR_BACKEND_NOT_FOUND},
        {"OpenGL 3 is never made", [] { return attr("opengl_version", 3, 0); },
         GRAPHICS_ERROR_UNKNOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.prepare(), 1);
        EXPECT_EQ(sys_graphics_set_display_mode(320, 240), c.expected);
        EXPECT_EQ(windows_window(), nullptr);
        EXPECT_EQ(opengl_display_has_context(), false);
        // Undoes what the row asked for. Without it the next row would fail for the wrong reason,
        // and the window opened after the loop could not be made.
        ASSERT_EQ(attr("backend_name", "opengl"), 1);
        ASSERT_EQ(attr("opengl_version", 0, 0), 1);
    }
    // Without a window thread the window lives on the caller's.
    ASSERT_EQ(attr("window_thread", 0), 1);
    EXPECT_EQ(sys_graphics_set_display_mode(320, 240), GRAPHICS_ERROR_SUCCESS);
    EXPECT_NE(windows_wgl_context(), nullptr);
    // The system answers the thread that created the window, so equality shows that no other
    // thread was used.
    EXPECT_EQ(GetWindowThreadProcessId(windows_window(), nullptr), GetCurrentThreadId());
}

TEST_F(WindowTest, DrawsThroughWgl)
{
    GraphicsError error;
    // On failure the error code is printed with the message.
    ASSERT_EQ(graphics_set_display_mode(64, 48, &error), 1) << error;
    graphics_start_frame();
    graphics_clear(1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0);
    uint8_t pixel[4] = {};
    // The pixel is read before the frame is finished, because the back buffer's content cannot be
    // relied on once it has been presented. The clear fills the whole 64 by 48 area, so any
    // position inside it would do.
    ASSERT_EQ(graphics_read_pixels(10, 10, 1, 1, pixel), 1);
    // 0.5 of 255 rounds to 128; tolerance 2 for the driver's conversion.
    EXPECT_NEAR(pixel[0], 255, 2);
    EXPECT_NEAR(pixel[1], 128, 2);
    EXPECT_NEAR(pixel[2], 0, 2);
    graphics_finish_frame();
}

// Filled in by the worker thread and read by the test only after thread_wait, so it needs no lock.
struct CompileResult {
    int made;
    HGLRC context;
};

// Runs on an engine thread. The current context belongs to a thread, so it has to be asked for
// here; the test's own thread would answer with the display's context.
int try_compile_context(void *param)
{
    CompileResult *result = static_cast<CompileResult *>(param);
    result->made = create_gl_shader_compilation_context();
    using GetCurrent = HGLRC(WINAPI *)(void);
    // GetModuleHandleA finds only libraries that are already loaded, so this relies on the display
    // having been opened first.
    const auto get_current = reinterpret_cast<GetCurrent>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleA("opengl32.dll"), "wglGetCurrentContext")));
    result->context = get_current();
    return 0;
}

TEST_F(WindowTest, BackgroundCompileContexts)
{
    ASSERT_EQ(sys_graphics_set_display_mode(64, 48), GRAPHICS_ERROR_SUCCESS);
    CompileResult result = {};
    int id = thread_create(try_compile_context, &result);
    ASSERT_NE(id, 0);
    thread_wait(id);
    EXPECT_EQ(result.made, 1);
    EXPECT_NE(result.context, nullptr);
    // A context can be current on only one thread at a time, so the worker must have one of its
    // own.
    EXPECT_NE(result.context, windows_wgl_context());

    // The display's own thread already has its context.
    EXPECT_EQ(create_gl_shader_compilation_context(), 1);

    // This version cannot be made, as the test of the back ends shows for the display itself. The
    // worker must then report 0 and be left with no current context, while the open window stays.
    ASSERT_EQ(attr("opengl_version", 3, 0), 1);
    result = {};
    id = thread_create(try_compile_context, &result);
    ASSERT_NE(id, 0);
    thread_wait(id);
    EXPECT_EQ(result.made, 0);
    EXPECT_EQ(result.context, nullptr);
}

TEST_F(WindowTest, WindowMessages)
{
    ASSERT_EQ(attr("window_resizable", 1), 1);
    ASSERT_EQ(sys_graphics_set_display_mode(320, 240), GRAPHICS_ERROR_SUCCESS);
    HWND window = windows_window();
    ASSERT_NE(window, nullptr);
    // The mask covers the caption (0xC00000), system menu (0x080000), sizing border (0x040000),
    // minimise box (0x020000) and maximise box (0x010000). A resizable window has them all.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & 0xCF0000u, 0xCF0000u);

    // Fixed size again: the frame loses its sizing border at once.
    ASSERT_EQ(attr("window_resizable", 0), 1);
    // 0xCA0000 is the full set less the sizing border and the maximise box. The change shows
    // without setting the display mode again.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & 0xCF0000u, 0xCA0000u);
    MINMAXINFO info = {};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The tracking limits are outer sizes, so the 320 by 240 client area is grown by the frame
    // first. That moves left and top below zero, hence the differences. For a fixed size the
    // smallest and the largest outer size are the same.
    RECT outer = {0, 0, 320, 240};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE, 0);
    EXPECT_EQ(info.ptMinTrackSize.x, outer.right - outer.left);
    EXPECT_EQ(info.ptMaxTrackSize.y, outer.bottom - outer.top);

    // A size the window reports reaches the next frame start.
    PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    // A posted message waits in the queue; the flush sees to it that it has been handled before
    // the frame start asks for the size.
    windows_flush_message_queue();
    int width = 0, height = 0;
    // The size travels in one value, width in the low word and height in the high word, and comes
    // out here as 300 and 200.
    sys_graphics_start_frame(&width, &height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    sys_graphics_finish_frame();

    EXPECT_EQ(sys_input_is_quit_requested(), 0);
    // A close message only raises the quit request. The window stays until the program itself
    // closes it.
    PostMessageW(window, WM_CLOSE, 0, 0);
    windows_flush_message_queue();
    EXPECT_EQ(sys_input_is_quit_requested(), 1);
    EXPECT_NE(windows_window(), nullptr);
}

TEST_F(WindowTest, FullScreenMinimisesOnFocusLossUnlessTheEnvironmentSaysFalse)
{
    struct Case {
        const char *value;  // null: unset
        bool minimised;
    };
    // Only "FALSE" and "0" switch minimising off. Another word, an empty value and an unset
    // variable all leave it on.
    const Case cases[] = {{"FALSE", false}, {"0", false}, {"no", true}, {"", true}, {nullptr, true}};
    ASSERT_EQ(attr("window", 0), 1);
    ASSERT_EQ(sys_graphics_set_display_mode(1280, 720), GRAPHICS_ERROR_SUCCESS);
    HWND window = windows_window();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        // Set while the window is open, so the variable has to be looked at again on each loss of
        // focus. The null row removes it.
        SetEnvironmentVariableA("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", c.value);
        // The row before may have left the window minimised, which would make the next check pass
        // or fail on old state.
        if (IsIconic(window)) {
            ShowWindow(window, SW_RESTORE);
        }
        // Focus is given first, so that the message after it is a real loss of focus.
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
        EXPECT_EQ(sys_graphics_has_focus(), 1);
        SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
        EXPECT_EQ(IsIconic(window) != 0, c.minimised);
        EXPECT_EQ(sys_graphics_has_focus(), 0);
    }
    // The environment belongs to the whole process, so later tests would see a value left here.
    SetEnvironmentVariableA("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS", nullptr);
}

TEST_F(WindowTest, PointerCountIsDrivenToExactValues)
{
    const int start = pointer_count();
    struct Case {
        // A positive number raises the count by that much, a negative one lowers it.
        int extra;  // calls another part of the program made
        int on;
        int expected;
    };
    // Windows shows the pointer while the count is 0 or more, so 0 and -1 are the values nearest
    // the border. The rows follow on from each other: the second starts at 0, falls to -4 and is
    // brought back to 0; the third climbs from 0 to 3 and must end at -1; the last goes from -1 to
    // -5 and back to -1.
    const Case cases[] = {{3, 1, 0}, {-4, 1, 0}, {3, 0, -1}, {-4, 0, -1}};
    for (const Case &c : cases) {
        // One call moves the count by only one step.
        for (int i = 0; i < (c.extra < 0 ? -c.extra : c.extra); i++) {
            ShowCursor(c.extra > 0);
        }
        sys_graphics_show_mouse_pointer(c.on);
        EXPECT_EQ(pointer_count(), c.expected) << c.extra << " " << c.on;
        EXPECT_EQ(sys_graphics_get_mouse_pointer_state(), c.on);
    }
    // Leaves the pointer shown for the tests that follow.
    sys_graphics_show_mouse_pointer(1);
    (void)start;
}

// A display whose switches the test decides, for minimising and restoring a
// full-screen window at a switched mode.
LONG switch_answer = DISP_CHANGE_SUCCESSFUL;

// Answering FALSE from index 1 on ends the listing, so the layer sees exactly one device, attached
// and primary.
BOOL WINAPI one_device(LPCSTR, DWORD index, PDISPLAY_DEVICEA info, DWORD)
{
    if (index > 0) return FALSE;
    lstrcpyA(info->DeviceName, "F");
    info->StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE;
    return TRUE;
}

// Mode 0 is 1280 by 720 and is also the current one; mode 1 is 800 by 600; an index above that
// ends the list.
BOOL WINAPI two_modes(LPCSTR, DWORD mode, DEVMODEA *info)
{
    const int index = mode == ENUM_CURRENT_SETTINGS ? 0 : static_cast<int>(mode);
    // The registry request is a value that turns negative as an int, so the check for an index
    // above 1 would not catch it. It needs its own test.
    if (mode == ENUM_REGISTRY_SETTINGS || index > 1) return FALSE;
    info->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    info->dmBitsPerPel = 32;
    info->dmPelsWidth = index == 0 ? 1280 : 800;
    info->dmPelsHeight = index == 0 ? 720 : 600;
    info->dmDisplayFrequency = 60;
    return TRUE;
}

// Changes nothing and reads the answer at each call, so a test can let one switch succeed and
// refuse the next.
LONG WINAPI decided_switch(LPCSTR, DEVMODEA *, HWND, DWORD, LPVOID)
{
    return switch_answer;
}

const WindowsDisplayCalls kDecidedDisplay = {one_device, two_modes, decided_switch};

TEST(WindowRestore, FullScreenModeComesBackOrTheWindowDoes)
{
    windows_display_set_calls(&kDecidedDisplay);
    switch_answer = DISP_CHANGE_SUCCESSFUL;
    windows_init_input_message_lock();
    ASSERT_EQ(thread_init(), 1);
    ASSERT_EQ(graphics_init(), 1);
    ASSERT_EQ(attr("window", 0), 1);
    ASSERT_EQ(sys_graphics_set_display_mode(800, 600), GRAPHICS_ERROR_SUCCESS);
    HWND window = windows_window();
    ASSERT_NE(window, nullptr);
    // Index 1 is the 800 by 600 entry of two_modes, so a switch did take place.
    EXPECT_EQ(display_current_mode, 1);

    // Minimised, the desktop gets its mode back; restored, the game's returns.
    SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
    // SendMessageW returns only after the window has handled the message, so the result can be
    // checked at once.
    EXPECT_EQ(display_current_mode, -1);
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(display_current_mode, 1);
    EXPECT_EQ(sys_graphics_display_is_window(), 0);

    // A refused switch on restore leaves the same window, windowed.
    SendMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_EQ(display_current_mode, -1);
    // Refused only from here on: the switch to open the window and the first restore have already
    // succeeded.
    switch_answer = DISP_CHANGE_BADMODE;
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    // The fallback keeps the handle, drops the popup style and stays on the desktop's mode, with a
    // drawing size of 800 by 600.
    EXPECT_EQ(display_current_mode, -1);
    EXPECT_EQ(windows_window(), window);
    EXPECT_EQ(sys_graphics_display_is_window(), 1);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_POPUP, 0u);
    int width = 0, height = 0;
    sys_graphics_start_frame(&width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);

    graphics_cleanup();
    thread_cleanup();
    windows_display_set_calls(nullptr);
}

TEST(WindowSizing, ResizeLimitsAndAspectRounding)
{
    struct Case {
        const char *what;
        // Limits come in pairs, and a pair of zeros means no limit. An aspect pair is width to
        // height, so 4, 3 as the minimum forbids anything narrower than 4:3.
        int limits[8];  // min w, h, max w, h, min aspect x, y, max aspect x, y
        // The size before the drag; the corner rows measure against it which side to change.
        int last_width, last_height;
        int width, height, edge;
        int expected_width, expected_height;
    };
    // Dragging a side edge keeps the width: 700 * 3 / 4 = 525, and 701 gives 525.75, so 526.
    // Dragging the bottom keeps the height: 700 * 4 / 3 = 933. At a corner the smaller move from
    // the last size wins. From 800 by 700, width 933 moves 133 and height 525 moves 175, so the
    // width changes. The maximum works the other way: 800 by 360 is wider than 16:9, so the height
    // grows to 800 * 9 / 16 = 450.
    const Case cases[] = {
        {"4:3 minimum, right edge dragged to 700", {0, 0, 0, 0, 4, 3, 0, 0}, 800, 600, 700, 600,
         WMSZ_RIGHT, 700, 525},
        {"4:3 minimum, bottom edge", {0, 0, 0, 0, 4, 3, 0, 0}, 800, 600, 800, 700, WMSZ_BOTTOM,
         933, 700},
        {"half the divisor rounds up", {0, 0, 0, 0, 4, 3, 0, 0}, 800, 600, 701, 600, WMSZ_RIGHT,
         701, 526},
        {"corner: the width back where it was is the nearer change", {0, 0, 0, 0, 4, 3, 0, 0},
         800, 600, 700, 600, WMSZ_BOTTOMRIGHT, 800, 600},
        {"corner: the new width moves less than the new height would", {0, 0, 0, 0, 4, 3, 0, 0}, 800, 700,
         700, 700, WMSZ_BOTTOMRIGHT, 933, 700},
        {"16:9 maximum, left edge", {0, 0, 0, 0, 0, 0, 16, 9}, 640, 360, 800, 360, WMSZ_LEFT, 800,
         450},
        {"size limits clamp each side", {200, 100, 400, 300, 0, 0, 0, 0}, 300, 200, 100, 500,
         WMSZ_BOTTOMRIGHT, 200, 300},
        {"one limit of a pair set counts as none", {200, 0, 400, 0, 0, 0, 0, 0}, 300, 200, 100,
         500, WMSZ_BOTTOMRIGHT, 100, 500},
        {"no limits", {0, 0, 0, 0, 0, 0, 0, 0}, 300, 200, 123, 45, WMSZ_TOP, 123, 45},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        sys_graphics_set_window_resize_limits(c.limits[0], c.limits[1], c.limits[2], c.limits[3],
                                              c.limits[4], c.limits[5], c.limits[6],
                                              c.limits[7]);
        // Copies, because the call changes width and height in place.
        int width = c.width, height = c.height;
        windows_apply_resize_limits_for_test(c.last_width, c.last_height, &width, &height,
                                             c.edge);
        EXPECT_EQ(width, c.expected_width);
        EXPECT_EQ(height, c.expected_height);
    }
    // The limits outlast the test, so they are taken off for whatever runs next.
    sys_graphics_set_window_resize_limits(0, 0, 0, 0, 0, 0, 0, 0);
}

TEST(WglRequest, PixelFormatAndAttributeList)
{
    PIXELFORMATDESCRIPTOR pfd;
    // The arguments are depth bits, then stencil bits. With no depth asked for, the flag
    // 0x20000000 says that any depth will do; the request for 16 bits below goes without it.
    wgl_pixel_format_request(0, 8, &pfd);
    EXPECT_EQ(pfd.nSize, 40);
    // 0x25 is drawing to a window (4), OpenGL support (0x20) and double buffering (1).
    EXPECT_EQ(pfd.dwFlags, 0x25u | 0x20000000u);
    EXPECT_EQ(pfd.cColorBits, 24);
    EXPECT_EQ(pfd.cAlphaBits, 0);
    EXPECT_EQ(pfd.cStencilBits, 8);
    wgl_pixel_format_request(16, 0, &pfd);
    EXPECT_EQ(pfd.dwFlags, 0x25u);
    EXPECT_EQ(pfd.cDepthBits, 16);

    int list[32];
    int n = wgl_choose_attributes(16, 8, 1, true, list, 32);
    // The answer counts the entries before the closing zero: 11 pairs of name and value make 22,
    // and the zero sits at index 22. Names are at even places, each value right after its name.
    ASSERT_EQ(n, 22);
    EXPECT_EQ(list[16], 0x2022);  // depth bits
    EXPECT_EQ(list[17], 16);
    EXPECT_EQ(list[20], 0x2003);  // acceleration: full
    EXPECT_EQ(list[21], 0x2027);
    EXPECT_EQ(list[22], 0);
    n = wgl_choose_attributes(0, 0, 4, false, list, 32);
    // More than one sample adds two pairs, so 22 becomes 26. They go in at index 20, which moves
    // the acceleration value from 21 to 25.
    ASSERT_EQ(n, 26);
    EXPECT_EQ(list[20], 0x2041);  // sample buffers, samples
    EXPECT_EQ(list[23], 4);
    EXPECT_EQ(list[25], 0x2026);  // acceleration: generic
}

}  // namespace
