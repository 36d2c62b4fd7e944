#pragma once

// The OpenGL half of the Windows display: opengl32.dll loaded at run time,
// the pixel format and context of the window, and contexts for background
// shader compilation.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <quarn/graphics.h>

// Loads opengl32.dll and its WGL entry points; false (nothing kept) when the
// library or any entry point is missing.
bool wgl_load(void);
void wgl_unload(void);
bool wgl_loaded(void);

// Sets up OpenGL on the freshly made `current_window`; signals
// setpixelformat_event when a window thread waits, on success and failure.
GraphicsError init_window_wgl(void);
// Releases the window's context and device context.
void wgl_release(void);

// The device context the window's context was made current with.
HDC wgl_window_dc(void);

// Calls the swap-interval function when the window's driver offers one.
void wgl_set_swap_interval(int interval);

// The GL loader's resolver: wglGetProcAddress, then opengl32.dll's exports.
void *wglGetProcAddress_wrapper(const char *name);

// Whether `name` is a whole word of the WGL or GL extension lists.
int wgl_has_extension(HDC dc, const char *name);

// Makes a context current on the calling thread for shader compilation.
int create_gl_shader_compilation_context(void);

// The pixel-format descriptor and the wglChoosePixelFormatARB attribute list
// asked for (the list ends with 0; `full_acceleration` picks the try).
void wgl_pixel_format_request(int depth_bits, int stencil_bits, PIXELFORMATDESCRIPTOR *pfd_ret);
int wgl_choose_attributes(int depth_bits, int stencil_bits, int samples, bool full_acceleration,
                          int *list_ret, int capacity);
