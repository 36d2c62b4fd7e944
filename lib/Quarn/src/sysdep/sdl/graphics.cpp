// The display layer on SDL: display devices and modes, the display
// attributes, the one window (windowed, full screen at a mode or on the
// desktop), its OpenGL context, the event pump and the window services.
// Everything runs on the thread that opens the display.

#include <quarn/heap.h>
#include <quarn/memory.h>

#include <cstdarg>
#include <cstring>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sdl/display-rules.h"
#include "sysdep/sdl/error-box.h"
#include "sysdep/sdl/sdl-input.h"
#include "sysdep/sdl/window.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-misc.h"

namespace {

/*------------------------------ Devices ---------------------------------*/

struct Device {
    // SDL's display name, cut to 31 bytes and a terminator. The device's mode entries are built
    // from it.
    char name[32];
    // Index into modes. It is -1 only while the device is being listed: a device that is kept has
    // a valid index, which sys_graphics_device_width() and its like use untested.
    int default_mode;
    SDL_Rect bounds;  // desktop position and size
};

// Set last in sys_graphics_init() and cleared last in sys_graphics_cleanup(), so the functions
// that test it first see the device and mode lists complete or not at all.
bool initted;
// This thread made a context of its own (for compiling shaders).
thread_local bool thread_made_context = false;
// True when sys_graphics_init() itself started SDL's video. If video was already up, it is left
// running at cleanup.
bool video_subsystem;
// Whether the OpenGL library loaded. Without it the devices and modes can still be listed, but
// sys_graphics_set_display_mode() refuses to open a window.
bool opengl_available;
SysGraphicsInfo info;
Device *devices;
int num_devices;
// modes and device_modes run in parallel: the same index names one mode, in the engine's form here
// and in SDL's form there, which enter_fullscreen() needs.
GraphicsDisplayModeEntry *modes;
SDL_DisplayMode *device_modes;
int num_modes;
// Index of the full-screen mode in use; -1 with no window, a windowed one, or full screen on the
// desktop.
int current_mode = -1;

/*----------------------------- Attributes -------------------------------*/

uint8_t center_window;
// The depth and stencil bits are minimums for the next sys_graphics_set_display_mode();
// window_depth_bits and window_stencil_bits keep what the open window was created with.
int depth_bits = 16;
int stencil_bits;
int device_to_use;
uint8_t fullscreen;
// -1 until the attribute is set, then 0 or 1. Only at -1 does the environment variable decide.
int8_t minimize_fullscreen = -1;
uint8_t use_opengl_debug;
int desired_opengl_major;
float refresh_rate;
uint8_t vsync = 1;
uint8_t window_resizable;

/*------------------------------ Window ----------------------------------*/

SDL_Window *current_window;
SDL_GLContext gl_context;
uint8_t window_fullscreen, window_minimized, window_focused;
int window_width, window_height;
// Carries a new size from the event pump or reuse_window() to sys_graphics_start_frame(), which
// hands it to the OpenGL back end. Several changes between two frames leave just the last one.
uint8_t window_resize_pending;
int window_resize_new_width, window_resize_new_height;
int window_resize_last_width, window_resize_last_height;
// Windowed position relative to the display's origin, saved when an open window goes full screen
// and used again on the way back.
int window_x, window_y;
int window_depth_bits, window_stencil_bits;
int current_device;
// Stays set once raised; sys_graphics_init() is what clears it.
uint8_t quit_requested;
uint8_t show_mouse_pointer = 1;
char *window_title;
ResizeLimits limits;

// Grows both arrays by one and stores each new pointer at once, as the old block may be gone after
// the call. num_modes goes up only after both succeeded, so a failure leaves the lists consistent
// for free_lists().
bool add_mode(const GraphicsDisplayModeEntry &entry, const SDL_DisplayMode &mode)
{
    GraphicsDisplayModeEntry *new_modes = static_cast<GraphicsDisplayModeEntry *>(
        mem_realloc(modes, int64_t(num_modes + 1) * sizeof(*modes), 0));
    if (!new_modes) {
        return false;
    }
    modes = new_modes;
    SDL_DisplayMode *new_device_modes = static_cast<SDL_DisplayMode *>(
        mem_realloc(device_modes, int64_t(num_modes + 1) * sizeof(*device_modes), 0));
    if (!new_device_modes) {
        return false;
    }
    device_modes = new_device_modes;
    modes[num_modes] = entry;
    device_modes[num_modes] = mode;
    num_modes++;
    return true;
}

void free_lists(void)
{
    mem_free(devices);
    mem_free(modes);
    mem_free(device_modes);
    // Pointers and counts go back to empty so that a later sys_graphics_init() lists the displays
    // from scratch.
    devices = nullptr;
    modes = nullptr;
    device_modes = nullptr;
    num_devices = num_modes = 0;
}

// Lists the displays and their 32-bit modes; a 0x0 mode (the offscreen
// driver's) stands for the desktop mode.
bool enumerate_devices(void)
{
    const int count = SDL_GetNumVideoDisplays();
    if (count <= 0) {
        return false;
    }
    devices = static_cast<Device *>(mem_alloc(int64_t(count) * sizeof(Device), 0, MEM_ALLOC_CLEAR));
    if (!devices) {
        return false;
    }
    for (int d = 0; d < count; d++) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(d, &desktop) != 0) {
            // A zeroed desktop mode fails the size tests below, so it is neither matched nor
            // added.
            std::memset(&desktop, 0, sizeof(desktop));
        }
        // The slot is num_devices, not d: a display dropped below does not raise the count, and
        // the next one takes over its slot. No mode refers to a dropped display, as it had none to
        // add.
        Device &device = devices[num_devices];
        const char *name = SDL_GetDisplayName(d);
        SDL_strlcpy(device.name, name ? name : "", sizeof(device.name));
        device.default_mode = -1;
        if (SDL_GetDisplayBounds(d, &device.bounds) != 0) {
            device.bounds = {0, 0, desktop.w, desktop.h};
        }
        const int index = num_devices;
        int first_mode = -1;
        const int mode_count = SDL_GetNumDisplayModes(d);
        for (int m = 0; m < mode_count; m++) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(d, m, &mode) != 0) {
                continue;
            }
            if (mode.w == 0 && mode.h == 0) {
                mode = desktop;
            }
            if (mode.w <= 0 || mode.h <= 0 || SDL_BYTESPERPIXEL(mode.format) != 4) {
                continue;
            }
            const GraphicsDisplayModeEntry entry = {index, device.name, mode.w, mode.h,
                                                    float(mode.refresh_rate)};
            if (!add_mode(entry, mode)) {
                return false;
            }
            if (first_mode < 0) {
                first_mode = num_modes - 1;
            }
            if (device.default_mode < 0 && mode.w == desktop.w && mode.h == desktop.h
                && mode.refresh_rate == desktop.refresh_rate
                && SDL_BYTESPERPIXEL(mode.format) == SDL_BYTESPERPIXEL(desktop.format)) {
                device.default_mode = num_modes - 1;
            }
        }
        // The desktop mode was not among the listed ones. It is added as an entry of its own if
        // usable; otherwise the first usable mode serves as the default.
        if (device.default_mode < 0) {
            if (desktop.w > 0 && desktop.h > 0 && SDL_BYTESPERPIXEL(desktop.format) == 4) {
                const GraphicsDisplayModeEntry entry = {index, device.name, desktop.w,
                                                        desktop.h, float(desktop.refresh_rate)};
                if (!add_mode(entry, desktop)) {
                    return false;
                }
                device.default_mode = num_modes - 1;
            } else if (first_mode >= 0) {
                device.default_mode = first_mode;
            } else {
                continue;  // no usable mode: the device is dropped
            }
        }
        num_devices++;
    }
    return num_devices > 0;
}

// Read at the time a box is shown, so the caption follows title changes; before a title is set it
// answers null and the box falls back to its own caption.
const char *title_for_error_box(void)
{
    return window_title;
}

int device_of_window(void)
{
    return current_window ? current_device : device_to_use;
}

void apply_mouse_pointer(void)
{
    SDL_ShowCursor(show_mouse_pointer ? SDL_ENABLE : SDL_DISABLE);
}

void *resolve_gl(const char *name)
{
    return SDL_GL_GetProcAddress(name);
}

// The back end cleans up while its context still exists; only then is the context detached and
// deleted.
void release_opengl(void)
{
    if (gl_context) {
        opengl_cleanup();
        SDL_GL_MakeCurrent(current_window, nullptr);
        SDL_GL_DeleteContext(gl_context);
        gl_context = nullptr;
    }
}

// The context goes before the window it draws to. The system pointer is shown again, but
// show_mouse_pointer keeps the wish and create_window() applies it to the next window.
void close_window(void)
{
    if (!current_window) {
        return;
    }
    release_opengl();
    SDL_DestroyWindow(current_window);
    current_window = nullptr;
    window_focused = 0;
    current_mode = -1;
    SDL_ShowCursor(SDL_ENABLE);
}

// The window's OpenGL context: a compatibility profile with the asked-for
// buffers, checked once the context exists.
GraphicsError init_window_gl(void)
{
    if (desired_opengl_major >= 3) {
        return GRAPHICS_ERROR_UNKNOWN;
    }
    gl_context = SDL_GL_CreateContext(current_window);
    if (!gl_context) {
        return GRAPHICS_ERROR_UNKNOWN;
    }
    if (SDL_GL_MakeCurrent(current_window, gl_context) != 0) {
        SDL_GL_DeleteContext(gl_context);
        gl_context = nullptr;
        return GRAPHICS_ERROR_UNKNOWN;
    }
    // The attributes set before creation are requests, so what the context really got is read
    // back. More bits than asked are fine; a depth of 16 where 24 was asked fails as an
    // unsupported mode.
    int red = 0, green = 0, blue = 0, depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    if (red < 8 || green < 8 || blue < 8 || depth < depth_bits || stencil < stencil_bits) {
        SDL_GL_MakeCurrent(current_window, nullptr);
        SDL_GL_DeleteContext(gl_context);
        gl_context = nullptr;
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    // Runs with the context current, since the addresses SDL returns may depend on it, and before
    // opengl_init() sets up the back end.
    opengl_lookup_functions(resolve_gl);
    opengl_enable_debug(use_opengl_debug);
    if (!opengl_init(window_width, window_height, OPENGL_FEATURE_NO_SEPARATE_SHADERS)) {
        SDL_GL_MakeCurrent(current_window, nullptr);
        SDL_GL_DeleteContext(gl_context);
        gl_context = nullptr;
        return GRAPHICS_ERROR_BACKEND_TOO_OLD;
    }
    opengl_set_compile_context_callback(sdl_create_shader_compilation_context);
    quarn::glDisable(GL_MULTISAMPLE);
    return GRAPHICS_ERROR_SUCCESS;
}

// Switches the open window to full screen at `mode` (-1: on the desktop).
bool enter_fullscreen(int mode)
{
    if (mode >= 0) {
        // The display mode has to be chosen before the switch, because SDL_WINDOW_FULLSCREEN uses
        // the mode stored in the window.
        if (SDL_SetWindowDisplayMode(current_window, &device_modes[mode]) != 0
            || SDL_SetWindowFullscreen(current_window, SDL_WINDOW_FULLSCREEN) != 0) {
            return false;
        }
    } else if (SDL_SetWindowFullscreen(current_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return false;
    }
    // Recorded only after SDL accepted the switch, so a failure leaves the earlier value.
    current_mode = mode;
    return true;
}

// Opens the window on device_to_use, switches it to full screen if asked, then gives it a context.
// On each failure the SDL window is destroyed and current_window is null again, so the caller
// needs no cleanup.
GraphicsError create_window(int width, int height, int mode)
{
    const Device &device = devices[device_to_use];
    int x = SDL_WINDOWPOS_UNDEFINED_DISPLAY(device_to_use);
    int y = SDL_WINDOWPOS_UNDEFINED_DISPLAY(device_to_use);
    // The first display without centring leaves the place to the system. Otherwise the position is
    // worked out from the display's bounds: 800x600 on a 1920x1080 display whose origin is 1920,0
    // lands at 1920 + 560 = 2480 and 240.
    if (fullscreen || center_window || device_to_use != 0) {
        x = device.bounds.x;
        y = device.bounds.y;
        if (!fullscreen) {
            x += (device.bounds.w - width) / 2;
            y += (device.bounds.h - height) / 2;
        }
    }

    window_fullscreen = fullscreen;
    window_focused = 1;
    window_minimized = 0;
    window_resize_pending = 0;
    window_width = window_resize_last_width = width;
    window_height = window_resize_last_height = height;
    window_depth_bits = depth_bits;
    window_stencil_bits = stencil_bits;
    current_device = device_to_use;

    // SDL picks the window's pixel format when it creates the window, so these must be set first.
    // The reset drops values left by earlier users of SDL's attributes.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth_bits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil_bits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL;
    if (window_resizable && !fullscreen) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    current_window = SDL_CreateWindow(window_title ? window_title : "", x, y, width, height,
                                      flags);
    if (!current_window) {
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }
    // The window starts out windowed and is switched afterwards, which lets new and reused windows
    // share enter_fullscreen().
    if (fullscreen && !enter_fullscreen(mode)) {
        SDL_DestroyWindow(current_window);
        current_window = nullptr;
        return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
    }
    const GraphicsError error = init_window_gl();
    if (error != GRAPHICS_ERROR_SUCCESS) {
        SDL_DestroyWindow(current_window);
        current_window = nullptr;
        window_focused = 0;
        return error;
    }
    apply_mouse_pointer();
    return GRAPHICS_ERROR_SUCCESS;
}

// Reconfigures the open window; false when it has to be replaced.
bool reuse_window(int width, int height, int mode)
{
    // The kind of window stays the same, so at most its size or mode changes. With nothing
    // different it returns early and queues no resize.
    if (window_fullscreen == fullscreen) {
        if (width == window_width && height == window_height
            && (!fullscreen || mode == current_mode)) {
            return true;
        }
        if (!fullscreen) {
            SDL_SetWindowSize(current_window, width, height);
        } else {
            enter_fullscreen(mode);
            SDL_SetWindowSize(current_window, width, height);
        }
    } else if (fullscreen) {
        const SDL_Rect &origin = devices[current_device].bounds;
        // Saved before the switch, while the window still has its windowed place. At 2020,100 on a
        // display with origin 1920,0 it stores 100,100, and the way back adds the origin again.
        SDL_GetWindowPosition(current_window, &window_x, &window_y);
        window_x -= origin.x;
        window_y -= origin.y;
        if (!enter_fullscreen(mode)) {
            return false;
        }
    } else {
        if (SDL_SetWindowFullscreen(current_window, 0) != 0) {
            return false;
        }
        current_mode = -1;
        SDL_SetWindowSize(current_window, width, height);
        const SDL_Rect &origin = devices[current_device].bounds;
        SDL_SetWindowPosition(current_window, origin.x + window_x, origin.y + window_y);
    }
    window_fullscreen = fullscreen;
    window_width = window_resize_last_width = width;
    window_height = window_resize_last_height = height;
    // The back end learns the size at the next frame start, as after a
    // resize by the user.
    window_resize_pending = 1;
    window_resize_new_width = width;
    window_resize_new_height = height;
    return true;
}

void handle_window_event(const SDL_WindowEvent &event)
{
    // Events of other windows, which SDL delivers through the same queue, are ignored by their ID,
    // as are late ones after the window has closed.
    if (!current_window || event.windowID != SDL_GetWindowID(current_window)) {
        return;
    }
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: window_focused = 1; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        window_focused = 0;
        // sys_graphics_init() turns SDL's own minimising off, so this is where the rule takes
        // effect. The environment is read anew on each loss of focus.
        if (window_fullscreen) {
            char *env = posix_getenv("SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS");
            const bool minimize = display_should_minimize(minimize_fullscreen, env);
            mem_free(env);
            if (minimize) {
                SDL_MinimizeWindow(current_window);
            }
        }
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED: window_minimized = 1; break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED: window_minimized = 0; break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        int width = event.data1, height = event.data2;
        // SDL reports just the new size, not the edge dragged, so the bottom right corner is
        // assumed and the last size settles the aspect. Full-screen sizes and windows the user
        // cannot resize bypass the limits.
        if (window_resizable && !window_fullscreen) {
            display_apply_resize_limits(&limits, RESIZE_EDGE_BOTTOMRIGHT,
                                        window_resize_last_width, window_resize_last_height,
                                        &width, &height);
            if (width != event.data1 || height != event.data2) {
                SDL_SetWindowSize(current_window, width, height);
            }
        }
        window_resize_last_width = width;
        window_resize_last_height = height;
        // A size with a zero side is remembered as the last one but not passed on, so the back end
        // keeps its previous display size.
        if (width && height) {
            window_resize_new_width = width;
            window_resize_new_height = height;
            window_resize_pending = 1;
        }
        break;
    }
    // Closing only raises the flag; the window stays until the program acts on it.
    case SDL_WINDOWEVENT_CLOSE: quit_requested = 1; break;
    default: break;
    }
}

// Gives SDL the size limits so that they hold during a drag. The aspect limits are not passed
// here; they are enforced on the size-changed event.
void apply_size_limits_to_window(void)
{
    if (!current_window || window_fullscreen) {
        return;
    }
    if (window_resizable) {
        // SDL accepts only positive minimums, so 1 stands for no limit.
        SDL_SetWindowMinimumSize(current_window, limits.min_width > 0 ? limits.min_width : 1,
                                 limits.min_height > 0 ? limits.min_height : 1);
        SDL_SetWindowMaximumSize(current_window, limits.max_width > 0 ? limits.max_width : 0,
                                 limits.max_height > 0 ? limits.max_height : 0);
    }
}

}  // namespace

const SysGraphicsInfo *sys_graphics_init(void)
{
    // A second call without a cleanup between answers null, just as a failure does, and leaves the
    // running state alone.
    if (initted) {
        return nullptr;
    }
    heap_hold_frame_blocks();
    // The engine applies its own minimise rule; SDL's default must never act.
    SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0", SDL_HINT_OVERRIDE);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            return nullptr;
        }
        video_subsystem = true;
    }
    // A failure here does not stop the start; it is kept for sys_graphics_set_display_mode() to
    // report.
    opengl_available = SDL_GL_LoadLibrary(nullptr) == 0;
    if (!enumerate_devices()) {
        // Undoes the steps so far, since sys_graphics_cleanup() does nothing while initted is
        // false. free_lists() also handles lists that are half built.
        free_lists();
        if (opengl_available) {
            SDL_GL_UnloadLibrary();
        }
        if (video_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            video_subsystem = false;
        }
        return nullptr;
    }
    // The attributes return to their defaults, so a start after a cleanup does not inherit
    // settings from the run before.
    center_window = 0;
    depth_bits = 16;
    stencil_bits = 0;
    device_to_use = 0;
    fullscreen = 0;
    minimize_fullscreen = -1;
    use_opengl_debug = 0;
    desired_opengl_major = 0;
    refresh_rate = 0;
    vsync = 1;
    window_resizable = 0;
    current_window = nullptr;
    current_device = 0;
    current_mode = -1;
    window_title = nullptr;
    limits = ResizeLimits{};
    quit_requested = 0;
    show_mouse_pointer = 1;
    sdl_set_error_box_title_source(title_for_error_box);

    info.has_windowed_mode = 1;
    info.num_devices = num_devices;
    info.num_modes = num_modes;
    // Points at the list kept here, which sys_graphics_cleanup() frees; the caller must not use it
    // after that.
    info.modes = modes;
    initted = true;
    return &info;
}

void sys_graphics_cleanup(void)
{
    if (!initted) {
        return;
    }
    // The window and its context go while the OpenGL library and SDL's video are still up. The
    // title source is removed before the title it answers is freed.
    close_window();
    sdl_set_error_box_title_source(nullptr);
    mem_free(window_title);
    window_title = nullptr;
    free_lists();
    if (opengl_available) {
        SDL_GL_UnloadLibrary();
        opengl_available = false;
    }
    if (video_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_subsystem = false;
    }
    initted = false;
}

int sys_graphics_device_width(void)
{
    if (!initted) {
        return 0;
    }
    // The width of the device's default mode, whatever mode or window size is in use. With a
    // window open the device is the window's, even if the device attribute has changed since.
    return modes[devices[device_of_window()].default_mode].width;
}

int sys_graphics_device_height(void)
{
    if (!initted) {
        return 0;
    }
    return modes[devices[device_of_window()].default_mode].height;
}

void sys_graphics_get_frame_period(int *numerator_ret, int *denominator_ret)
{
    *numerator_ret = 0;
    *denominator_ret = 1;
    if (!initted) {
        return;
    }
    // A windowed or desktop full-screen display runs at the device's default mode. A refresh of 60
    // answers 1/60; an unknown one of 0 leaves 0/1.
    const int mode = current_mode >= 0 ? current_mode : devices[current_device].default_mode;
    const int refresh = int(modes[mode].refresh);
    if (refresh > 0) {
        *numerator_ret = 1;
        *denominator_ret = refresh;
    }
}

// Answers 1 when the attribute is accepted and 0 when the name is unknown or the value refused.
// The caller must pass the type each branch takes from args. Most values are just stored for the
// next sys_graphics_set_display_mode(); vsync, opengl_debug and window_resizable also act on an
// open display.
int sys_graphics_set_display_attr(const char *name, va_list args)
{
    if (!name) {
        return 0;
    }
    if (std::strcmp(name, "backend_name") == 0) {
        // Only OpenGL exists here, so a request for Direct3D is refused and
        // the display opens with OpenGL.
        const char *value = va_arg(args, const char *);
        return value && std::strcmp(value, "opengl") == 0;
    }
    if (std::strcmp(name, "center_window") == 0) {
        center_window = va_arg(args, int) != 0;
        return 1;
    }
    if (std::strcmp(name, "d3d_shader_debug_info") == 0) {
        va_arg(args, int);
        return 1;
    }
    if (std::strcmp(name, "d3d_shader_opt_level") == 0) {
        // Checked against 0 to 3 and then dropped, as there is no Direct3D here to use it.
        const int value = va_arg(args, int);
        return value >= 0 && value <= 3;
    }
    if (std::strcmp(name, "depth_bits") == 0) {
        const int value = va_arg(args, int);
        if (value < 0) {
            return 0;
        }
        depth_bits = value;
        return 1;
    }
    if (std::strcmp(name, "device") == 0) {
        const int value = va_arg(args, int);
        if (value < 0 || value >= num_devices) {
            return 0;
        }
        device_to_use = value;
        return 1;
    }
    if (std::strcmp(name, "fullscreen_minimize_on_focus_loss") == 0) {
        minimize_fullscreen = va_arg(args, int) != 0;
        return 1;
    }
    if (std::strcmp(name, "multisample") == 0) {
        // Takes no setting: only a value of 1 is accepted.
        return va_arg(args, int) == 1;
    }
    if (std::strcmp(name, "opengl_debug") == 0) {
        use_opengl_debug = va_arg(args, int) != 0;
        if (gl_context) {
            opengl_enable_debug(use_opengl_debug);
        }
        return 1;
    }
    if (std::strcmp(name, "opengl_version") == 0) {
        // The major version is stored unchecked; 3 or more makes init_window_gl() fail later. The
        // minor version is read and dropped.
        desired_opengl_major = va_arg(args, int);
        va_arg(args, int);
        return 1;
    }
    if (std::strcmp(name, "refresh_rate") == 0) {
        // A float passed through variable arguments arrives as a double. The negated test also
        // refuses NaN, which value < 0 would let through.
        const float value = float(va_arg(args, double));
        if (!(value >= 0)) {
            return 0;
        }
        refresh_rate = value;
        return 1;
    }
    if (std::strcmp(name, "stencil_bits") == 0) {
        const int value = va_arg(args, int);
        if (value < 0) {
            return 0;
        }
        stencil_bits = value;
        return 1;
    }
    if (std::strcmp(name, "vsync") == 0) {
        vsync = va_arg(args, int) != 0;
        if (gl_context) {
            SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        }
        return 1;
    }
    if (std::strcmp(name, "window") == 0) {
        fullscreen = va_arg(args, int) == 0;
        return 1;
    }
    if (std::strcmp(name, "window_resizable") == 0) {
        window_resizable = va_arg(args, int) != 0;
        if (current_window && !window_fullscreen) {
            SDL_SetWindowResizable(current_window, window_resizable ? SDL_TRUE : SDL_FALSE);
            apply_size_limits_to_window();
        }
        return 1;
    }
    if (std::strcmp(name, "window_thread") == 0) {
        va_arg(args, int);  // the window always lives on the opening thread here
        return 1;
    }
    return 0;
}

GraphicsError sys_graphics_set_display_mode(int width, int height)
{
    if (!initted || !opengl_available) {
        return GRAPHICS_ERROR_BACKEND_NOT_FOUND;
    }
    const Device &device = devices[device_to_use];
    // Equals the -1 that enter_fullscreen() takes for the desktop, so the chosen answer can be
    // passed on as it is. For a windowed display the value is not used.
    int mode = DISPLAY_MODE_KEEP_DESKTOP;
    if (fullscreen) {
        mode = display_choose_fullscreen_mode(modes, num_modes, device_to_use,
                                              device.default_mode, width, height, refresh_rate);
        if (mode == DISPLAY_MODE_NONE) {
            return GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
        }
    }
    bool replaced = false;
    if (current_window) {
        // An existing window keeps its device and buffers, so these are compared first: one made
        // with 16 depth bits cannot serve a wish for 24. reuse_window() comes last because it
        // already changes the window.
        if (current_device == device_to_use && window_depth_bits >= depth_bits
            && window_stencil_bits >= stencil_bits && reuse_window(width, height, mode)) {
            return GRAPHICS_ERROR_SUCCESS;
        }
        close_window();
        replaced = true;
    }
    const GraphicsError error = create_window(width, height, mode);
    if (error != GRAPHICS_ERROR_SUCCESS) {
        return error;
    }
    apply_size_limits_to_window();
    // Replacing the window deleted the old context, and what lived in it is gone, so the caller is
    // told even though the new display works.
    return replaced ? GRAPHICS_ERROR_STATE_LOST : GRAPHICS_ERROR_SUCCESS;
}

int sys_graphics_display_is_window(void)
{
    return current_window && !window_fullscreen;
}

void sys_graphics_set_window_title(const char *title)
{
    // Copied before the old title is freed, so a caller may pass the string that
    // sdl_window_title() answered.
    char *copy = mem_strdup(title, 0);
    mem_free(window_title);
    window_title = copy;
    if (current_window && window_title) {
        SDL_SetWindowTitle(current_window, window_title);
    }
}

void sys_graphics_set_window_icon(SysTexture *texture)
{
    if (!current_window || !texture) {
        return;
    }
    const int width = sys_texture_width(texture);
    const int height = sys_texture_height(texture);
    void *pixels = sys_texture_lock(texture, SYS_TEXTURE_LOCK_NORMAL, 0, 0, width, height);
    if (!pixels) {
        return;
    }
    // The surface borrows the locked pixels instead of copying them. SDL_SetWindowIcon() makes its
    // own copy, so the surface can be freed and the texture unlocked right after, in that order.
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface) {
        SDL_SetWindowIcon(current_window, surface);
        SDL_FreeSurface(surface);
    }
    sys_texture_unlock(texture, 0);
}

void sys_graphics_set_window_resize_limits(int min_width, int min_height, int max_width,
                                           int max_height, int min_aspect_x, int min_aspect_y,
                                           int max_aspect_x, int max_aspect_y)
{
    // Stored even without a window; sys_graphics_set_display_mode() applies them once it has
    // created one.
    limits = {min_width,    min_height,   max_width,    max_height,
              min_aspect_x, min_aspect_y, max_aspect_x, max_aspect_y};
    apply_size_limits_to_window();
}

void sys_graphics_show_mouse_pointer(int on)
{
    // The wish outlives the window, but sys_graphics_init() resets it to shown.
    show_mouse_pointer = on != 0;
    if (initted) {
        apply_mouse_pointer();
    }
}

int sys_graphics_get_mouse_pointer_state(void)
{
    return show_mouse_pointer;
}

int sys_graphics_has_focus(void)
{
    return window_focused;
}

int sys_input_is_quit_requested(void)
{
    return quit_requested;
}

void sys_graphics_start_frame(int *width_ret, int *height_ret)
{
    // The size changes here, before opengl_start_frame(), so that resize events handled during a
    // frame do not alter the size being drawn.
    if (window_resize_pending && current_window) {
        window_width = window_resize_new_width;
        window_height = window_resize_new_height;
        opengl_set_display_size(window_width, window_height);
    }
    window_resize_pending = 0;
    *width_ret = window_width;
    *height_ret = window_height;
    if (gl_context) {
        opengl_start_frame();
    }
}

void sys_graphics_finish_frame(void)
{
    if (current_window && gl_context) {
        SDL_GL_SwapWindow(current_window);
    }
}

void sys_graphics_sync(int flush)
{
    if (!gl_context) {
        return;
    }
    opengl_sync();
    if (flush) {
        opengl_free_dead_resources(1);
    }
}

void sys_graphics_release_thread_context(void)
{
    // Only a thread that made a context asks SDL: without video SDL notes the
    // error in a buffer of the thread's own, which a thread SDL did not start
    // never frees.
    if (!thread_made_context) {
        return;
    }
    thread_made_context = false;
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    // The window's own context belongs to release_opengl() and must not be deleted here. Any other
    // one is detached from the thread first, then deleted.
    if (context && context != gl_context) {
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
}

void sys_reset_idle_timer(void)
{
    // Inhibiting the screen saver also resets the X server's idle timer, so
    // screen saver and display sleep count from now.  Without video it does
    // nothing.
    SDL_DisableScreenSaver();
}

void sdl_update_window(void)
{
    if (!initted) {
        return;
    }
    SDL_Event event;
    // Empties the queue on each call. What is not a quit or a window event goes to the input
    // layer.
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: quit_requested = 1; break;
        case SDL_WINDOWEVENT: handle_window_event(event.window); break;
        default: sdl_input_handle_event(&event); break;
        }
    }
}

SDL_Window *sdl_window(void)
{
    return current_window;
}

bool opengl_display_has_context(void)
{
    return gl_context != nullptr;
}

const char *sdl_window_title(void)
{
    return window_title;
}

int sdl_create_shader_compilation_context(void)
{
    // The thread already has a current context, so no second one is made.
    if (gl_context && SDL_GL_GetCurrentContext()) {
        return 1;
    }
    if (!current_window || desired_opengl_major >= 3) {
        return 0;
    }
    // SDL makes the new context current on this thread, or fails.
    SDL_GLContext context = SDL_GL_CreateContext(current_window);
    // Remembered per thread, so that sys_graphics_release_thread_context() on the same thread
    // knows it has a context to delete.
    thread_made_context = context != nullptr;
    return context ? 1 : 0;
}
