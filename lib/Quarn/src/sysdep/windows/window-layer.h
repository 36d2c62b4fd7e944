#pragma once

// What the kernel layer asks of the Windows display and input layer.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

// Puts the desktop's display mode back if the engine changed it; safe from a
// crash filter.
void windows_reset_video_mode(void);

// The window's own OpenGL context, null while none exists.
HGLRC windows_wgl_context(void);

// The window title, "" while none was set.
const char *windows_window_title(void);

// 1 shows the pointer, 0 hides it, -1 returns it to what the game set.
void windows_show_mouse_pointer(int on);

// Prepares the lock between the input and window threads, before any window
// exists.
void windows_init_input_message_lock(void);
