// The Windows display layer: display attributes, the one window (windowed or
// full screen, on a thread of its own unless told otherwise), its window
// procedure, the frame operations and the window services.

#include "sysdep/windows/window.h"

#include <cstdarg>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-misc.h"
#include "sysdep/windows/d3d-dispatch.h"
#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"
#include "sysdep/windows/display.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/wgl.h"
#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window-state.h"

// Opens, changes and closes the single game window and ties it to Direct3D or OpenGL. Attributes
// are collected in window_attrs; set_display_mode() then alters the open window in place if it
// can, or closes it and has make_window() build another. With a window thread, the window
// procedure runs there and leaves sizes and requests in atomics, which sys_graphics_start_frame()
// picks up on the drawing thread. sys_graphics_init() has to come before the first display, and
// windows_close_window() releases the graphics context before the window goes.
WindowAttributes window_attrs;
std::atomic<HWND> current_window;
HANDLE window_thread;
HANDLE setpixelformat_event;
const char *window_title;
std::atomic<int> window_width, window_height;
char wgl_pixel_format_hack_class[64];
// Read by the renderer dispatch.
bool window_is_d3d;

namespace {

// The window thread's private messages: WM_APP with one of these in wParam.
constexpr WPARAM kMessageClose = 0x434E5251;  // "QRNC": destroy the window and end
// Both messages are posted to the window with WM_APP, so they queue behind whatever was posted
// earlier.
constexpr WPARAM kMessageFlush = 0x464E5251;  // "QRNF": signal the event in lParam

// The first style holds until the window_resizable attribute is set, which then picks one of the
// other two for windowed displays.
constexpr DWORD kStyleWindowed = 0xCB0000;
constexpr DWORD kStyleResizable = 0xCF0000;
constexpr DWORD kStyleFixed = 0xCA0000;
// Everything but WS_POPUP and the caption, system-menu, frame and box bits.
constexpr LONG kRestyleMask = 0x7F30FFFF;

bool initted;
bool d3d_available;
char window_class[64];
// Set by the window thread once current_window holds its result, whether or not the window was
// made.
HANDLE create_window_event;

std::atomic<bool> window_fullscreen, window_minimized, window_focused;
// Written last by the window procedure, after the two sizes below it, so a reader that sees the
// flag also finds a complete size.
std::atomic<bool> window_resize_pending;
std::atomic<int> window_resize_new_width, window_resize_new_height;
// The last client size seen, which the resize limits need to judge a corner drag.
std::atomic<int> window_resize_last_width, window_resize_last_height;
// The windowed fallback of a restore that the window procedure could not
// make itself; the next frame start reopens the display.
std::atomic<bool> windowed_reopen_pending;
// The windowed position relative to its display's origin, kept while the window is full screen: a
// window at (2020, 150) on a display starting at (1920, 0) stores (100, 150).
int window_x, window_y;
// What the open window was made with, as opposed to window_attrs, which may already hold wishes
// for the next one.
int window_depth_bits, window_stencil_bits, window_samples;
int current_device;
// The mode a full-screen window had when it was minimized; -1 while none is stored.
std::atomic<int> saved_mode{-1};
std::atomic<DWORD> windowed_style{kStyleWindowed};
// Positive only while the engine itself resizes the window; WM_GETMINMAXINFO then allows exactly
// this client size.
std::atomic<int> minmax_override_width, minmax_override_height;
// grab_requested is the game's wish and mouse_grabbed the present state; they differ while the
// window is minimized or out of focus.
std::atomic<bool> quit_requested, mouse_grabbed, grab_requested;
std::atomic<bool> show_mouse_pointer{true};
int window_min_width, window_min_height, window_max_width, window_max_height;
int window_min_aspect_x, window_min_aspect_y, window_max_aspect_x, window_max_aspect_y;

// Passed by address to the window thread, so it has to outlive the wait for create_window_event.
struct CreateWindowParams {
    RECT rect;
    uint8_t do_center;
};

LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
GraphicsError set_display_mode(int width, int height);

/*---------------------------- Class names -------------------------------*/

bool register_class(const char *base, WNDPROC procedure, HICON icon, char *name_ret,
                    size_t name_size)
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    uint64_t state = static_cast<uint64_t>(counter.QuadPart);
    // A name already taken makes the registration fail, so another number is tried, up to 20
    // times.
    for (int attempt = 0; attempt < 20; attempt++) {
        snprintf(name_ret, name_size, "%s.%d", base, windows_class_name_number(&state));
        WNDCLASSEXU wc;
        std::memset(&wc, 0, sizeof(wc));
        wc.cbSize = sizeof(WNDCLASSEXW);
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hIcon = icon;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = name_ret;
        if (RegisterClassExU(&wc)) {
            return true;
        }
    }
    // An empty name marks the class as not registered, which unregister_class() relies on.
    name_ret[0] = '\0';
    return false;
}

// Windows of the class must be gone first, or the system refuses. Clearing the name makes a second
// call harmless.
void unregister_class(char *name)
{
    if (name[0]) {
        UnregisterClassA(name, GetModuleHandleA(nullptr));
        name[0] = '\0';
    }
}

// The probe window gets default handling only, so that its messages cannot touch the state of the
// real window.
LRESULT CALLBACK probe_window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcU(hwnd, message, wParam, lParam);
}

/*------------------------------ Geometry --------------------------------*/

void rect_frame(DWORD style, RECT *frame)
{
    *frame = RECT{0, 0, 0, 0};
    // Growing an empty rectangle leaves just the frame: left and top turn negative, right and
    // bottom positive, so right - left is the full width of both borders.
    AdjustWindowRectEx(frame, style, FALSE, 0);
}

// Works on client sizes in the order minimum, maximum, aspect. A limit pair counts only if both of
// its numbers are above zero, and a maximum below the minimum wins because it is applied later.
void apply_resize_limits(int last_width, int last_height, int *width, int *height, int edge)
{
    int w = *width, h = *height;
    if (window_min_width > 0 && window_min_height > 0) {
        w = w < window_min_width ? window_min_width : w;
        h = h < window_min_height ? window_min_height : h;
    }
    if (window_max_width > 0 && window_max_height > 0) {
        w = w > window_max_width ? window_max_width : w;
        h = h > window_max_height ? window_max_height : h;
    }
    // Rounded to nearest: half the divisor is added before dividing.
    auto fit = [&](int ax, int ay) {
        const int new_width = (h * ax + ay / 2) / ay;
        const int new_height = (w * ay + ax / 2) / ax;
        // A side drag keeps the dragged axis and fits the other. With 4:3 as the minimum, pulling
        // the right edge to 600 x 480 gives a height of (600 * 3 + 2) / 4 = 450.
        if (edge == WMSZ_TOP || edge == WMSZ_BOTTOM) {
            w = new_width;
        } else if (edge == WMSZ_LEFT || edge == WMSZ_RIGHT) {
            h = new_height;
        } else {
            // A corner drag may fit either axis, so the one whose fitted value lies nearer the
            // last size is replaced. From 640 x 480 to 600 x 480 at 4:3 the candidates are width
            // 640 (off by 0) and height 450 (off by 30), so the width becomes 640.
            const int dw = new_width - last_width, dh = new_height - last_height;
            if ((dw < 0 ? -dw : dw) >= (dh < 0 ? -dh : dh)) {
                h = new_height;
            } else {
                w = new_width;
            }
        }
    };
    // The ratios are compared by cross-multiplying in 64 bits, which needs no division and cannot
    // overflow: 600 * 3 is below 480 * 4, so 600 x 480 is narrower than 4:3.
    if (window_min_aspect_x > 0 && window_min_aspect_y > 0
        && static_cast<int64_t>(w) * window_min_aspect_y
               < static_cast<int64_t>(h) * window_min_aspect_x) {
        fit(window_min_aspect_x, window_min_aspect_y);
    }
    if (window_max_aspect_x > 0 && window_max_aspect_y > 0
        && static_cast<int64_t>(w) * window_max_aspect_y
               > static_cast<int64_t>(h) * window_max_aspect_x) {
        fit(window_max_aspect_x, window_max_aspect_y);
    }
    *width = w;
    *height = h;
}

/*------------------------------- Pointer --------------------------------*/

// The system's display counter driven to exactly 0 (shown) or -1 (hidden).
void set_pointer_visible(bool visible)
{
    // ShowCursor changes a counter by one and answers the new value, so its state is learned only
    // by moving it. From 3 the first loop stops at 4, and the second counts down to 0.
    if (visible) {
        while (ShowCursor(TRUE) < 1) {
        }
        while (ShowCursor(FALSE) > 0) {
        }
    } else {
        // The same from the other side: down to -2, then up to -1.
        while (ShowCursor(FALSE) >= -1) {
        }
        while (ShowCursor(TRUE) < -1) {
        }
    }
}

void release_grab(void)
{
    // The clip region is shared by the whole desktop, so it is lifted only if this window set it.
    if (mouse_grabbed) {
        ClipCursor(nullptr);
        mouse_grabbed = false;
    }
}

// Brings the real grab in line with the wish. It runs whenever one of its conditions may have
// changed: on activation, on restoring and when the game asks.
void update_grab(void)
{
    HWND window = current_window;
    if (window && !window_minimized && window_focused && grab_requested) {
        if (!mouse_grabbed) {
            RECT rect;
            POINT corners[2];
            if (GetClientRect(window, &rect)) {
                corners[0] = POINT{rect.left, rect.top};
                corners[1] = POINT{rect.right, rect.bottom};
                // The client rectangle starts at (0, 0), while ClipCursor wants screen
                // coordinates.
                MapWindowPoints(window, nullptr, corners, 2);
                rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
                // The flag follows success only, so a refused clip is tried again at the next
                // call.
                if (ClipCursor(&rect)) {
                    mouse_grabbed = true;
                }
            }
        }
    } else {
        release_grab();
    }
}

/*---------------------------- Window thread -----------------------------*/

HWND create_window_now(const CreateWindowParams &params)
{
    // The system gives a window to the thread that creates it, so whichever thread runs this must
    // also handle the window's messages.
    const DWORD style = (window_fullscreen ? WS_POPUP : windowed_style.load()) | WS_VISIBLE;
    // Full-screen and centered windows use the computed corner; otherwise the system picks the
    // place and the rectangle supplies only the size.
    const bool placed = window_fullscreen || params.do_center;
    return CreateWindowU(window_class, window_title ? window_title : "", style,
                         placed ? params.rect.left : CW_USEDEFAULT,
                         placed ? params.rect.top : CW_USEDEFAULT,
                         params.rect.right - params.rect.left,
                         params.rect.bottom - params.rect.top, nullptr, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

bool is_close_message(const MSG &msg)
{
    return msg.message == WM_APP && msg.wParam == kMessageClose;
}

DWORD WINAPI window_thread_main(LPVOID param)
{
    // Copied before the event is set, because the original lies on the stack of make_window(),
    // which goes on as soon as it is signaled.
    const CreateWindowParams params = *static_cast<CreateWindowParams *>(param);
    HWND window = create_window_now(params);
    // Stored before the signal, since the waiting thread reads it to learn whether the window was
    // made.
    current_window = window;
    SetEvent(create_window_event);
    if (!window) {
        return 0;
    }
    if (!window_is_d3d) {
        // The message loop starts only after init_window_wgl() has finished on the other thread,
        // whether it succeeded or not. Direct3D has no such step and would never send the signal.
        WaitForSingleObject(setpixelformat_event, INFINITE);
    }
    MSG msg;
    while (GetMessageU(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == window && is_close_message(msg)) {
            // Leaving the loop lets this thread destroy the window; the system does not allow
            // another thread to do so.
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageU(&msg);
    }
    if (msg.message == WM_QUIT) {
        quit_requested = true;
    }
    DestroyWindow(window);
    current_window = nullptr;
    return 0;
}

/*------------------------------ Restyling -------------------------------*/

bool resize_windowed(HWND window, int width, int height)
{
    int outer_width, outer_height;
    window_outer_size(static_cast<DWORD>(GetWindowLongU(window, GWL_STYLE)), width, height,
                      &outer_width, &outer_height);
    // SetWindowPos makes the system ask for the size limits. Without the override, a window the
    // user cannot resize would answer its old size and be held to it.
    minmax_override_width = width;
    minmax_override_height = height;
    const BOOL ok = SetWindowPos(window, HWND_NOTOPMOST, 0, 0, outer_width, outer_height,
                                 SWP_NOMOVE | SWP_NOACTIVATE);
    // Cleared before the result is looked at, so that a failure does not leave the window pinned
    // to this size.
    minmax_override_width = 0;
    minmax_override_height = 0;
    if (!ok) {
        return false;
    }
    window_width = width;
    window_height = height;
    return true;
}

// Switches the open window between its framed and full-screen forms, or changes the full-screen
// size. The caller switches the display mode first; the stored size and state change only once the
// system has accepted the new position.
bool restyle(HWND window, bool fullscreen, int width, int height, int origin_x, int origin_y)
{
    const LONG old_style = GetWindowLongU(window, GWL_STYLE);
    // Bits outside the frame styles, such as visibility, carry over from the old style.
    const DWORD style = (static_cast<DWORD>(old_style) & static_cast<DWORD>(kRestyleMask))
                        | (fullscreen ? WS_POPUP : windowed_style.load());
    SetWindowLongU(window, GWL_STYLE, static_cast<LONG>(style));
    int x = origin_x, y = origin_y, outer_width = width, outer_height = height;
    // A full-screen window covers the display from its origin; a framed one returns to its stored
    // offset and needs room for its borders.
    if (!fullscreen) {
        x += window_x;
        y += window_y;
        window_outer_size(style, width, height, &outer_width, &outer_height);
    }
    minmax_override_width = width;
    minmax_override_height = height;
    // SWP_FRAMECHANGED makes the new style take effect, as the system otherwise keeps the old
    // frame measurements.
    const BOOL ok = SetWindowPos(window, fullscreen ? HWND_TOPMOST : HWND_NOTOPMOST, x, y,
                                 outer_width, outer_height,
                                 SWP_NOCOPYBITS | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    minmax_override_width = 0;
    minmax_override_height = 0;
    if (!ok) {
        return false;
    }
    window_width = width;
    window_height = height;
    window_fullscreen = fullscreen;
    return true;
}

// Changes an open window in place; false when it cannot be reused (or the
// change failed), so that the caller replaces it.
bool reuse_window(HWND window, int width, int height, int mode, int origin_x, int origin_y)
{
    const bool want_fullscreen = window_attrs.fullscreen;
    if (window_fullscreen == want_fullscreen) {
        if (window_width == width && window_height == height) {
            return true;
        }
        // No display mode is involved between two windowed sizes, so the window just grows or
        // shrinks where it stands.
        if (!want_fullscreen) {
            return resize_windowed(window, width, height);
        }
        display_switch_mode(mode);
        return restyle(window, true, width, height, origin_x, origin_y);
    }
    if (want_fullscreen) {
        RECT rect;
        // Noted before the mode switch and the move, while the window still stands at its windowed
        // place.
        if (GetWindowRect(window, &rect)) {
            window_x = rect.left - origin_x;
            window_y = rect.top - origin_y;
        } else {
            window_x = window_y = 0;
        }
        display_switch_mode(mode);
        return restyle(window, true, width, height, origin_x, origin_y);
    }
    // The desktop mode returns first, so that the framed window is placed on a desktop of the
    // normal size.
    display_switch_mode(-1);
    return restyle(window, false, width, height, origin_x, origin_y);
}

// The pixel format is fixed for the life of a window, so the open one must already offer enough:
// 24 depth bits serve a request for 16, but not the reverse. A change of display device or back
// end also calls for a new window.
bool window_reusable(void)
{
    return current_device == window_attrs.device_to_use
           && window_is_d3d == static_cast<bool>(window_attrs.use_direct3d)
           && window_depth_bits >= window_attrs.depth_bits
           && window_stencil_bits >= window_attrs.stencil_bits
           && (!window_attrs.multisample || window_samples >= window_attrs.multisample_samples);
}

bool minimize_on_focus_loss(void)
{
    // A negative attribute means the game never set it, and the environment decides.
    if (window_attrs.minimize_fullscreen >= 0) {
        return window_attrs.minimize_fullscreen == 1;
    }
    char *value = windows_getenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
    // Only "0" or "false" in any case keeps the window up; an unset, empty or different value lets
    // it minimize.
    const bool keep = value && value[0] && (std::strcmp(value, "0") == 0
                                            || _stricmp(value, "false") == 0);
    mem_free(value);
    return !keep;
}

/*--------------------------- Window procedure ---------------------------*/

void restore_from_minimized(HWND hwnd)
{
    if (!window_fullscreen) {
        return;
    }
    const int mode = saved_mode;
    // Nothing more is needed if no mode was stored or the stored one could be set again.
    if (mode < 0 || display_switch_mode(mode)) {
        return;
    }
    // The desktop mode stays: the window comes back windowed at its size.
    // Replacing the window here would make its own thread wait for itself,
    // so only a change in place runs now; anything more waits for the next
    // frame start on the rendering thread.
    int x, y, w, h;
    display_desktop_rect(current_device, &x, &y, &w, &h);
    display_switch_mode(-1);
    if (!restyle(hwnd, false, window_width, window_height, x, y)) {
        // window_fullscreen is still true after a failed restyle, and sys_graphics_start_frame()
        // checks it before acting on this flag.
        windowed_reopen_pending = true;
    }
}

// Runs on the thread that made the window. Cases that return have settled the message; those that
// break go on to the default handling at the end.
LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ACTIVATE: {
        window_focused = LOWORD(wParam) != WA_INACTIVE;
        update_grab();
        // The grab is already released at this point, so minimizing does not leave the pointer
        // confined.
        if (!window_focused && window_fullscreen && minimize_on_focus_loss()) {
            ShowWindow(hwnd, SW_MINIMIZE);
        }
        break;
    }
    case WM_CLOSE:
        // The default handling would destroy the window at once; the request is recorded instead
        // and the game decides when to end.
        quit_requested = true;
        return 0;
    case WM_ENDSESSION:
        if (!(lParam & ENDSESSION_CRITICAL)) {
            quit_requested = true;
            return 0;
        }
        break;
    case WM_APP:
        if (wParam == kMessageFlush) {
            // Messages posted before this one have been handled by now, which is what
            // windows_flush_message_queue() waits for.
            SetEvent(reinterpret_cast<HANDLE>(lParam));
        }
        return 1;
    // Sets the outer sizes the system will allow. An engine resize permits just its target, a
    // resizable window its limits, and any other window only its present size, which keeps the
    // user from dragging it.
    case WM_GETMINMAXINFO: {
        MINMAXINFO *info = reinterpret_cast<MINMAXINFO *>(lParam);
        DWORD style = static_cast<DWORD>(GetWindowLongU(hwnd, GWL_STYLE));
        // The system sends this message early in window creation, too; a style of zero is replaced
        // by the one the window is meant to have.
        if (!style) {
            style = window_fullscreen ? WS_POPUP : windowed_style.load();
        }
        int w, h;
        if (minmax_override_width > 0 && minmax_override_height > 0) {
            window_outer_size(style, minmax_override_width, minmax_override_height, &w, &h);
            info->ptMinTrackSize = POINT{w, h};
            info->ptMaxTrackSize = POINT{w, h};
        } else if (window_attrs.window_resizable && !window_attrs.fullscreen) {
            if (window_min_width && window_min_height) {
                window_outer_size(style, window_min_width, window_min_height, &w, &h);
                info->ptMinTrackSize = POINT{w, h};
            }
            if (window_max_width && window_max_height) {
                window_outer_size(style, window_max_width, window_max_height, &w, &h);
                info->ptMaxTrackSize = POINT{w, h};
            }
        } else {
            window_outer_size(style, window_width, window_height, &w, &h);
            info->ptMinTrackSize = POINT{w, h};
            info->ptMaxTrackSize = POINT{w, h};
        }
        return 0;
    }
    case WM_SETCURSOR:
        // The pointer always shows over the frame and title bar, since the game's wish to hide it
        // concerns the client area only.
        set_pointer_visible(LOWORD(lParam) != HTCLIENT || show_mouse_pointer);
        break;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            // A repeated message must not store the mode again, as by then the desktop mode is
            // active.
            if (!window_minimized) {
                if (window_fullscreen) {
                    // Stored ahead of the switch, so that restore_from_minimized() can ask for the
                    // same mode again.
                    saved_mode = display_current_mode.load();
                    display_switch_mode(-1);
                }
                window_minimized = true;
                release_grab();
            }
        } else if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            if (window_minimized) {
                restore_from_minimized(hwnd);
                // update_grab() refuses a minimized window, so the flag has to fall first.
                window_minimized = false;
                update_grab();
            }
            const LRESULT result = DefWindowProcU(hwnd, message, wParam, lParam);
            const int w = LOWORD(lParam), h = HIWORD(lParam);
            window_resize_last_width = w;
            window_resize_last_height = h;
            // An empty client area is no size to draw at, so it is remembered as the last size but
            // not handed to the drawing thread.
            if (w && h) {
                window_resize_new_width = w;
                window_resize_new_height = h;
                window_resize_pending = true;
            }
            return result;
        }
        break;
    // The system passes the outer rectangle being dragged. It is reduced to the client size,
    // limited, and written back with the frame added.
    case WM_SIZING: {
        RECT *rect = reinterpret_cast<RECT *>(lParam);
        RECT frame;
        rect_frame(static_cast<DWORD>(GetWindowLongU(hwnd, GWL_STYLE)), &frame);
        const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
        int w = (rect->right - rect->left) - frame_w;
        int h = (rect->bottom - rect->top) - frame_h;
        apply_resize_limits(window_resize_last_width, window_resize_last_height, &w, &h,
                            static_cast<int>(wParam));
        window_resize_last_width = w;
        window_resize_last_height = h;
        // The fit can change the axis that was not dragged, so this chooses which side gives way.
        // With the right side at 1000, a limited width of 500 and a frame of 16, a left drag puts
        // the left side at 484.
        const bool moves_left = wParam == WMSZ_LEFT || wParam == WMSZ_TOP
                                || wParam == WMSZ_TOPLEFT || wParam == WMSZ_BOTTOMLEFT;
        const bool moves_top = wParam == WMSZ_LEFT || wParam == WMSZ_TOP
                               || wParam == WMSZ_TOPLEFT || wParam == WMSZ_TOPRIGHT;
        if (moves_left) {
            rect->left = rect->right - (w + frame_w);
        } else {
            rect->right = rect->left + (w + frame_w);
        }
        if (moves_top) {
            rect->top = rect->bottom - (h + frame_h);
        } else {
            rect->bottom = rect->top + (h + frame_h);
        }
        return 1;
    }
    // Covers size changes that do not come from a drag, for which no WM_SIZING is sent. With
    // SWP_NOSIZE the sizes in the structure mean nothing, and a full-screen window is left alone.
    case WM_WINDOWPOSCHANGING: {
        WINDOWPOS *pos = reinterpret_cast<WINDOWPOS *>(lParam);
        const DWORD style = static_cast<DWORD>(GetWindowLongU(hwnd, GWL_STYLE));
        if (!(pos->flags & SWP_NOSIZE) && window_attrs.window_resizable
            && !(style & WS_POPUP)) {
            RECT frame;
            rect_frame(style, &frame);
            const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
            int w = pos->cx - frame_w, h = pos->cy - frame_h;
            apply_resize_limits(window_resize_last_width, window_resize_last_height, &w, &h,
                                WMSZ_BOTTOMRIGHT);
            pos->cx = w + frame_w;
            pos->cy = h + frame_h;
        }
        break;
    }
    case WM_SYSCOMMAND:
        // The system uses the low four bits of the command for itself, so they are masked off
        // before comparing.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
            if (window_fullscreen || !window_attrs.window_resizable) {
                // Maximizing is refused for these windows, but a minimized one is at least
                // restored, so that the user can get it back.
                if (window_minimized) {
                    return DefWindowProcU(hwnd, message, SC_RESTORE, lParam);
                }
                return 0;
            }
            window_minimized = false;
            break;
        }
        if ((wParam & 0xFFF0) == SC_KEYMENU) {
            // Alt alone never opens the system menu; Alt+Space does, in a window.
            if (window_fullscreen || lParam != ' ') {
                return 0;
            }
            break;
        }
        if (windows_handle_input_message(hwnd, message, wParam, lParam)) {
            return 0;
        }
        break;
    case WM_UNICHAR:
        // This value asks whether the window understands the message at all; 1 says yes.
        if (wParam == UNICODE_NOCHAR) {
            return 1;
        }
        if (windows_handle_input_message(hwnd, message, wParam, lParam)) {
            return 0;
        }
        break;
    default:
        // The input layer sees everything not handled above, and a nonzero answer means it has
        // used the message.
        if (windows_handle_input_message(hwnd, message, wParam, lParam)) {
            return 0;
        }
        break;
    }
    return DefWindowProcU(hwnd, message, wParam, lParam);
}

/*---------------------------- Opening a display --------------------------*/

GraphicsError make_window(int width, int height, int mode, int origin_x, int origin_y,
                          int desktop_width, int desktop_height)
{
    // Another device left in a changed mode goes back to its desktop.
    const int switched = display_current_mode;
    if (switched >= 0 && display_mode(switched)->device != window_attrs.device_to_use) {
        display_switch_mode(-1);
    }
    CreateWindowParams params;
    // Outer and client size are the same for a full-screen window; the windowed case below adds
    // the frame.
    params.rect = RECT{origin_x, origin_y, origin_x + width, origin_y + height};
    params.do_center = 0;
    if (!window_attrs.fullscreen) {
        int outer_width, outer_height;
        window_outer_size(windowed_style, width, height, &outer_width, &outer_height);
        RECT frame;
        rect_frame(windowed_style, &frame);
        // Shifted by the negative frame offsets so that the client area, not the border, starts at
        // the origin. With a frame of {-8, -31, 8, 8}, 640 x 480 at (0, 0) becomes {-8, -31, 648,
        // 488}.
        params.rect = RECT{origin_x + frame.left, origin_y + frame.top,
                           origin_x + frame.left + outer_width, origin_y + frame.top + outer_height};
        // Another display than the first also needs an explicit place, as the system's default may
        // lie elsewhere. On a 1920 x 1080 desktop, 640 x 480 moves by (640, 300).
        if (window_attrs.center_window || window_attrs.device_to_use != 0) {
            const int dx = (desktop_width - width) / 2, dy = (desktop_height - height) / 2;
            OffsetRect(&params.rect, dx, dy);
            params.do_center = 1;
        }
    } else if (!display_switch_mode(mode)) {
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }

    // All of this is set before the window exists, because creating it already sends messages
    // whose handling reads the size and the full-screen flag.
    window_fullscreen = window_attrs.fullscreen;
    window_focused = true;
    window_minimized = false;
    window_resize_pending = false;
    window_width = width;
    window_height = height;
    window_depth_bits = window_attrs.depth_bits;
    window_stencil_bits = window_attrs.stencil_bits;
    window_samples = window_attrs.multisample_samples;
    window_is_d3d = window_attrs.use_direct3d;
    current_device = window_attrs.device_to_use;

    if (window_attrs.single_threaded) {
        // A null thread handle is how the other functions know that the caller's own thread has to
        // handle the messages.
        window_thread = nullptr;
        current_window = create_window_now(params);
    } else {
        window_thread = CreateThread(nullptr, 0, window_thread_main, &params, 0, nullptr);
        if (!window_thread) {
            return GRAPHICS_ERROR_UNKNOWN;
        }
        // Besides yielding the result, the wait keeps params alive until the thread has copied it.
        WaitForSingleObject(create_window_event, INFINITE);
    }
    if (!current_window) {
        if (window_thread) {
            // Having failed to make a window, the thread ends by itself, so this wait is short.
            WaitForSingleObject(window_thread, INFINITE);
            CloseHandle(window_thread);
            window_thread = nullptr;
        }
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }

    if (window_is_d3d) {
        if (!d3d_create_context(current_window, width, height, window_depth_bits,
                                window_stencil_bits, window_samples)) {
            windows_close_window();
            return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
        }
        return GRAPHICS_ERROR_SUCCESS;
    }
    const GraphicsError error = init_window_wgl();
    if (error != GRAPHICS_ERROR_SUCCESS) {
        windows_close_window();
        return error;
    }
    return GRAPHICS_ERROR_SUCCESS;
}

// Checks all it can, back end and mode alike, before touching the open window, so these refusals
// leave the display as it was.
GraphicsError set_display_mode(int width, int height)
{
    if (window_attrs.use_direct3d ? !d3d_available : !wgl_loaded()) {
        return GRAPHICS_ERROR_BACKEND_NOT_FOUND;
    }
    int origin_x, origin_y, desktop_width, desktop_height;
    display_desktop_rect(window_attrs.device_to_use, &origin_x, &origin_y, &desktop_width,
                         &desktop_height);
    // Stays -1 for a window, which uses the desktop's mode.
    int mode = -1;
    if (window_attrs.fullscreen
        && !display_choose_mode(window_attrs.device_to_use, width, height,
                                window_attrs.refresh_rate, &mode)) {
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }

    bool replaced = false;
    HWND window = current_window;
    if (window) {
        if (window_reusable() && reuse_window(window, width, height, mode, origin_x, origin_y)) {
            return GRAPHICS_ERROR_SUCCESS;
        }
        // From here on the old window and its graphics context are gone, even if making the new
        // one fails.
        windows_close_window();
        replaced = true;
    }
    const GraphicsError error =
        make_window(width, height, mode, origin_x, origin_y, desktop_width, desktop_height);
    if (error != GRAPHICS_ERROR_SUCCESS) {
        return error;
    }
    // Closing a window shows the pointer again, so the game's setting is applied anew.
    set_pointer_visible(show_mouse_pointer);
    // STATE_LOST is a success that tells the caller its graphics objects went with the old
    // context.
    return replaced ? GRAPHICS_ERROR_STATE_LOST : GRAPHICS_ERROR_SUCCESS;
}

void pump_messages(void)
{
    MSG msg;
    // Used without a window thread. It never blocks: it handles what is waiting and returns.
    while (PeekMessageU(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit_requested = true;
            continue;
        }
        // The private close message belongs to the window thread's loop; here
        // windows_close_window() destroys the window directly.
        if (is_close_message(msg)) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageU(&msg);
    }
}

}  // namespace

/*------------------------ Shared with the layer ------------------------*/

void window_outer_size(DWORD style, int width, int height, int *outer_width_ret,
                       int *outer_height_ret)
{
    // The client area is laid at (0, 0) and grown by the frame, so the differences are the outer
    // size.
    RECT rect{0, 0, width, height};
    AdjustWindowRectEx(&rect, style, FALSE, 0);
    *outer_width_ret = rect.right - rect.left;
    *outer_height_ret = rect.bottom - rect.top;
}

int windows_class_name_number(uint64_t *state)
{
    *state = *state * 0x5851F42D4C957F2DULL + 1;
    // The upper bits of the product are the better mixed ones, and a shift by 33 leaves 31 bits,
    // so the number is never negative. A state of 0 becomes 1 and answers 0; the next answer is
    // 0x2C28FA16.
    return static_cast<int>(*state >> 33);
}

void windows_apply_resize_limits_for_test(int last_width, int last_height, int *width,
                                          int *height, int edge)
{
    apply_resize_limits(last_width, last_height, width, height, edge);
}

/*------------------------------ Interface -------------------------------*/

const SysGraphicsInfo *sys_graphics_init(void)
{
    if (initted) {
        return nullptr;
    }
    d3d_available = d3d_open_library() != 0;
    wgl_load();
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), "DefaultIcon");
    // The chain stops at the first failure, so the branch below has to cope with any number of
    // steps done: unregister_class() skips empty names, and the event is tested. Both events reset
    // themselves after releasing one wait, which readies them for the next window.
    if (!display_enumerate()
        || !register_class("QuarnWindowClass", window_proc, icon, window_class,
                           sizeof(window_class))
        || !register_class("QuarnCPFWindowClass", probe_window_proc, nullptr,
                           wgl_pixel_format_hack_class, sizeof(wgl_pixel_format_hack_class))
        || !(create_window_event = CreateEventA(nullptr, FALSE, FALSE, nullptr))
        || !(setpixelformat_event = CreateEventA(nullptr, FALSE, FALSE, nullptr))) {
        if (create_window_event) {
            CloseHandle(create_window_event);
            create_window_event = nullptr;
        }
        unregister_class(window_class);
        unregister_class(wgl_pixel_format_hack_class);
        display_free_lists();
        wgl_unload();
        d3d_close_library();
        return nullptr;
    }

    // Everything is reset because the module may be initialized again after a cleanup, and old
    // settings must not carry over.
    window_attrs = WindowAttributes{};
    current_window = nullptr;
    window_thread = nullptr;
    window_is_d3d = false;
    window_fullscreen = window_minimized = window_focused = false;
    window_resize_pending = false;
    windowed_reopen_pending = false;
    window_width = window_height = 0;
    window_x = window_y = 0;
    current_device = 0;
    saved_mode = -1;
    windowed_style = kStyleWindowed;
    minmax_override_width = minmax_override_height = 0;
    quit_requested = mouse_grabbed = grab_requested = false;
    show_mouse_pointer = true;
    window_title = nullptr;
    window_min_width = window_min_height = window_max_width = window_max_height = 0;
    window_min_aspect_x = window_min_aspect_y = window_max_aspect_x = window_max_aspect_y = 0;
    initted = true;
    return display_info();
}

void sys_graphics_cleanup(void)
{
    if (!initted) {
        return;
    }
    // The window closes before its class is unregistered, and both before the libraries are
    // unloaded, since releasing the context still calls into them.
    display_switch_mode(-1);
    windows_close_window();
    mem_free(const_cast<char *>(window_title));
    window_title = nullptr;
    CloseHandle(create_window_event);
    CloseHandle(setpixelformat_event);
    create_window_event = setpixelformat_event = nullptr;
    unregister_class(window_class);
    unregister_class(wgl_pixel_format_hack_class);
    display_free_lists();
    wgl_unload();
    d3d_close_library();
    initted = false;
}

int sys_graphics_device_width(void)
{
    int x, y, w, h;
    // An open window counts by the display it is on; before that, the display chosen for the next
    // one does.
    display_desktop_rect(current_window ? current_device : window_attrs.device_to_use, &x, &y,
                         &w, &h);
    return w;
}

int sys_graphics_device_height(void)
{
    int x, y, w, h;
    display_desktop_rect(current_window ? current_device : window_attrs.device_to_use, &x, &y,
                         &w, &h);
    return h;
}

void sys_graphics_get_frame_period(int *numerator_ret, int *denominator_ret)
{
    display_frame_period(current_device, numerator_ret, denominator_ret);
}

void windows_reset_video_mode(void)
{
    display_switch_mode(-1);
}

// Answers 1 if the name is known and the value acceptable, else 0. Most values only wait in
// window_attrs for the next set_display_mode(); the debug, vsync and resizable settings also reach
// an open window at once.
int sys_graphics_set_display_attr(const char *name, va_list args)
{
    WindowAttributes &a = window_attrs;
    if (std::strcmp(name, "backend_name") == 0) {
        const char *value = va_arg(args, const char *);
        if (value && std::strcmp(value, "direct3d") == 0) {
            a.use_direct3d = 1;
        } else if (value && std::strcmp(value, "opengl") == 0) {
            a.use_direct3d = 0;
        } else {
            return 0;
        }
        return 1;
    }
    if (std::strcmp(name, "refresh_rate") == 0) {
        // A float passed through "..." arrives as a double and must be read as one. The negated
        // test also refuses a NaN.
        const float value = static_cast<float>(va_arg(args, double));
        if (!(value >= 0)) {
            return 0;
        }
        a.refresh_rate = value;
        return 1;
    }
    if (std::strcmp(name, "opengl_version") == 0) {
        // The caller passes two numbers, major and minor; both are read and just the major one is
        // kept.
        a.desired_opengl_major = va_arg(args, int);
        (void)va_arg(args, int);
        return 1;
    }
    // An argument may be read only if its type is known, so the name is matched before va_arg.
    // INT32_MIN stands for an unknown name and is therefore refused as a value, too.
    const int value = [&]() {
        for (const char *known :
             {"center_window", "d3d_shader_debug_info", "d3d_shader_opt_level", "depth_bits",
              "device", "fullscreen_minimize_on_focus_loss", "multisample", "opengl_debug",
              "stencil_bits", "vsync", "window", "window_resizable", "window_thread"}) {
            if (std::strcmp(name, known) == 0) {
                return va_arg(args, int);
            }
        }
        return INT32_MIN;
    }();
    if (value == INT32_MIN) {
        return 0;
    }
    if (std::strcmp(name, "center_window") == 0) {
        a.center_window = value != 0;
    } else if (std::strcmp(name, "d3d_shader_debug_info") == 0) {
        d3d_shader_set_debug_info(value != 0);
    } else if (std::strcmp(name, "d3d_shader_opt_level") == 0) {
        if (value < 0 || value > 3) {
            return 0;
        }
        d3d_shader_set_opt_level(value);
    } else if (std::strcmp(name, "depth_bits") == 0) {
        if (value < 0) {
            return 0;
        }
        a.depth_bits = value;
    } else if (std::strcmp(name, "device") == 0) {
        // The upper bound is exclusive: with two displays, 0 and 1 are accepted.
        if (value < 0 || value >= display_num_devices()) {
            return 0;
        }
        a.device_to_use = value;
    } else if (std::strcmp(name, "fullscreen_minimize_on_focus_loss") == 0) {
        a.minimize_fullscreen = value != 0;
    } else if (std::strcmp(name, "multisample") == 0) {
        return value == 1 ? 1 : 0;
    } else if (std::strcmp(name, "opengl_debug") == 0) {
        a.use_opengl_debug = value != 0;
        if (current_window && !window_is_d3d && opengl_display_has_context()) {
            opengl_enable_debug(a.use_opengl_debug);
        }
    } else if (std::strcmp(name, "stencil_bits") == 0) {
        if (value < 0) {
            return 0;
        }
        a.stencil_bits = value;
    } else if (std::strcmp(name, "vsync") == 0) {
        a.vsync = value != 0;
        if (current_window && !window_is_d3d) {
            wgl_set_swap_interval(a.vsync);
        }
    } else if (std::strcmp(name, "window") == 0) {
        a.fullscreen = value == 0;
    } else if (std::strcmp(name, "window_resizable") == 0) {
        a.window_resizable = value != 0;
        const DWORD style = a.window_resizable ? kStyleResizable : kStyleFixed;
        HWND window = current_window;
        // A full-screen window keeps its style; it takes up windowed_style when restyle() next
        // gives it a frame.
        if (window && !window_fullscreen && style != windowed_style) {
            const DWORD old = static_cast<DWORD>(GetWindowLongU(window, GWL_STYLE));
            SetWindowLongU(window, GWL_STYLE,
                           static_cast<LONG>((old & static_cast<DWORD>(kRestyleMask)) | style));
            // Nothing moves here; the call just makes the system recompute the frame for the new
            // style.
            SetWindowPos(window, nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER
                             | SWP_NOACTIVATE);
        }
        windowed_style = style;
    } else if (std::strcmp(name, "window_thread") == 0) {
        a.single_threaded = value == 0;
    }
    return 1;
}

GraphicsError sys_graphics_set_display_mode(int width, int height)
{
    return set_display_mode(width, height);
}

int sys_graphics_display_is_window(void)
{
    return current_window && !window_fullscreen ? 1 : 0;
}

void sys_graphics_set_window_title(const char *title)
{
    mem_free(const_cast<char *>(window_title));
    // The text is copied, so the caller may free its own. A null title drops the stored one, and
    // the open window keeps the text it shows.
    window_title = title ? mem_strdup(title, 0) : nullptr;
    HWND window = current_window;
    if (window && window_title) {
        SetWindowTextU(window, window_title);
    }
}

// Builds an in-memory icon resource from the texture: a bitmap header followed by the pixels. A
// missing window, texture, lock or buffer ends the call quietly and leaves the present icon.
void sys_graphics_set_window_icon(SysTexture *texture)
{
    HWND window = current_window;
    if (!window || !texture) {
        return;
    }
    const int width = sys_texture_width(texture);
    const int height = sys_texture_height(texture);
    if (width <= 0 || height <= 0) {
        return;
    }
    const uint8_t *pixels = static_cast<const uint8_t *>(
        sys_texture_lock(texture, SYS_TEXTURE_LOCK_NORMAL, 0, 0, width, height));
    if (!pixels) {
        return;
    }
    // Widened before multiplying so that large textures do not overflow an int. A 32 x 32 icon
    // needs 4096 bytes plus the 40 of the header.
    const int64_t image_size = static_cast<int64_t>(width) * height * 4;
    uint8_t *resource = static_cast<uint8_t *>(mem_alloc(40 + image_size, 0, MEM_ALLOC_CLEAR));
    if (!resource) {
        sys_texture_unlock(texture, 0);
        return;
    }
    BITMAPINFOHEADER header;
    std::memset(&header, 0, sizeof(header));
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height * 2;  // an icon counts its (absent) mask too
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(image_size);
    std::memcpy(resource, &header, 40);
    uint8_t *out = resource + 40;
    // Bitmap rows run from bottom to top, so the last texture row is written first.
    for (int y = height - 1; y >= 0; y--) {
        const uint8_t *row = pixels + static_cast<int64_t>(y) * width * 4;
        for (int x = 0; x < width; x++, out += 4) {
            // The bitmap wants blue first, so bytes 0 and 2 trade places; green and alpha stay.
            out[0] = row[x * 4 + 2];
            out[1] = row[x * 4 + 1];
            out[2] = row[x * 4 + 0];
            out[3] = row[x * 4 + 3];
        }
    }
    sys_texture_unlock(texture, 0);
    HICON icon = CreateIconFromResourceEx(resource, static_cast<DWORD>(40 + image_size), TRUE,
                                          0x30000, 0, 0, LR_SHARED);
    mem_free(resource);
    if (!icon) {
        return;
    }
    SendMessageU(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // An image of at most 16 x 16 serves as the small icon only, as enlarging it would look
    // coarse.
    if (width > 16 || height > 16) {
        SendMessageU(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    }
}

// Only stores the numbers. They take effect when the window procedure next handles a size change;
// the open window is not resized here.
void sys_graphics_set_window_resize_limits(int min_width, int min_height, int max_width,
                                           int max_height, int min_aspect_x, int min_aspect_y,
                                           int max_aspect_x, int max_aspect_y)
{
    window_min_width = min_width;
    window_min_height = min_height;
    window_max_width = max_width;
    window_max_height = max_height;
    window_min_aspect_x = min_aspect_x;
    window_min_aspect_y = min_aspect_y;
    window_max_aspect_x = max_aspect_x;
    window_max_aspect_y = max_aspect_y;
}

void sys_graphics_show_mouse_pointer(int on)
{
    // Remembered as the game's own setting, which windows_show_mouse_pointer() returns to after an
    // override.
    show_mouse_pointer = on != 0;
    set_pointer_visible(on != 0);
}

int sys_graphics_get_mouse_pointer_state(void)
{
    return show_mouse_pointer ? 1 : 0;
}

int sys_graphics_has_focus(void)
{
    return window_focused ? 1 : 0;
}

int sys_input_is_quit_requested(void)
{
    return quit_requested ? 1 : 0;
}

// Changes reported by the window thread are applied here, between frames, so that the size stays
// the same while one is drawn.
void sys_graphics_start_frame(int *width_ret, int *height_ret)
{
    // The exchange reads and clears in one step, so a request arriving just afterwards is kept for
    // the next frame.
    if (windowed_reopen_pending.exchange(false) && current_window && window_fullscreen) {
        const uint8_t fullscreen = window_attrs.fullscreen;
        // The attribute is changed for this one call, so that the game's wish for full screen
        // still holds at its next mode change.
        window_attrs.fullscreen = 0;
        set_display_mode(window_width, window_height);
        window_attrs.fullscreen = fullscreen;
    }
    if (window_resize_pending.exchange(false) && current_window) {
        window_width = window_resize_new_width.load();
        window_height = window_resize_new_height.load();
        if (window_is_d3d) {
            d3d_resize_window();
        } else {
            opengl_set_display_size(window_width, window_height);
        }
    }
    *width_ret = window_width;
    *height_ret = window_height;
    if (window_is_d3d) {
        d3d_start_frame();
    } else if (opengl_display_has_context()) {
        opengl_start_frame();
    }
}

void sys_graphics_finish_frame(void)
{
    if (window_is_d3d) {
        d3d_finish_frame();
        return;
    }
    HDC dc = wgl_window_dc();
    if (current_window && dc) {
        SwapBuffers(dc);
    }
}

// flush matters for OpenGL alone, where it also frees resources waiting for deletion. That needs a
// context, hence the earlier return.
void sys_graphics_sync(int flush)
{
    if (window_is_d3d) {
        d3d_sync();
        return;
    }
    if (!opengl_display_has_context()) {
        return;
    }
    opengl_sync();
    if (flush) {
        opengl_free_dead_resources(1);
    }
}

/*---------------------------- Window services ---------------------------*/

void windows_update_window(void)
{
    // Messages go to the thread that made the window, so with a window thread there is nothing to
    // fetch here.
    if (current_window && !window_thread) {
        pump_messages();
    }
}

// Must not run on the window thread, which would then wait for a message that only it can handle.
void windows_flush_message_queue(void)
{
    HWND window = current_window;
    if (!window_thread) {
        if (window) {
            pump_messages();
        }
        return;
    }
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        return;
    }
    // The wait depends on the post having worked; otherwise nobody would ever set the event.
    if (PostMessageU(window, WM_APP, kMessageFlush, reinterpret_cast<LPARAM>(event))) {
        WaitForSingleObject(event, INFINITE);
    }
    CloseHandle(event);
}

// Does nothing without a window. It has to run on the drawing thread, where the context is
// current, and never on the window thread, whose end it waits for.
void windows_close_window(void)
{
    HWND window = current_window;
    if (!window) {
        return;
    }
    // The context goes first, while the window and its device context still exist.
    if (window_is_d3d) {
        d3d_destroy_context();
    } else {
        wgl_release();
    }
    if (window_thread) {
        // The window thread must destroy its own window, so it is asked to by message, and the
        // wait makes sure that the window is gone on return.
        PostMessageU(window, WM_APP, kMessageClose, 0);
        WaitForSingleObject(window_thread, INFINITE);
        CloseHandle(window_thread);
        window_thread = nullptr;
    } else {
        DestroyWindow(window);
    }
    current_window = nullptr;
    window_focused = false;
    // The desktop gets back a free and visible pointer, whatever the game had set.
    release_grab();
    set_pointer_visible(true);
}

void windows_set_mouse_grab(int grab)
{
    // The wish is kept even if it cannot be met now; gaining focus or restoring the window applies
    // it later.
    grab_requested = grab != 0;
    update_grab();
}

// Changes what is seen but not what is remembered, so a later call with a negative value restores
// the game's choice.
void windows_show_mouse_pointer(int override)
{
    set_pointer_visible(override < 0 ? show_mouse_pointer.load() : override != 0);
}

int windows_vsync_interval(void)
{
    return window_attrs.vsync;
}

HWND windows_window(void)
{
    return current_window;
}

const char *windows_window_title(void)
{
    return window_title ? window_title : "";
}
