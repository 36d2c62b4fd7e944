#pragma once

// State of the Windows window layer that its display-mode, WGL and window
// procedure parts share.  Everything the window procedure writes from the
// window thread is atomic; the caller's thread reads it once per frame.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <cstdint>

// Display attributes, read when a display opens.
struct WindowAttributes {
    uint8_t use_direct3d = 0;
    uint8_t center_window = 0;
    int depth_bits = 16;
    int stencil_bits = 0;
    int device_to_use = 0;
    uint8_t fullscreen = 0;
    int8_t minimize_fullscreen = -1;
    uint8_t multisample = 0;
    int multisample_samples = 1;
    uint8_t use_opengl_debug = 0;
    int desired_opengl_major = 0;
    float refresh_rate = 0.0f;
    uint8_t vsync = 1;
    uint8_t window_resizable = 0;
    uint8_t single_threaded = 0;
};
extern WindowAttributes window_attrs;

extern std::atomic<HWND> current_window;
extern HANDLE window_thread;
extern HANDLE setpixelformat_event;
extern const char *window_title;
extern std::atomic<int> window_width, window_height;
// The probe window's class for the pixel-format choice.
extern char wgl_pixel_format_hack_class[64];

// Client rectangle sizes under `style` (no menu, no extended style).
void window_outer_size(DWORD style, int width, int height, int *outer_width_ret,
                       int *outer_height_ret);

// The resize limits applied to a client size dragged by `edge` (a WMSZ_
// code); reads the limits and the last size seen while sizing.
void window_apply_resize_limits(int *width, int *height, int edge);
