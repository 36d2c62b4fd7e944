#pragma once

// Window services the rest of the Windows layer uses.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdint>

// Pumps pending messages when the window has no thread of its own.
void windows_update_window(void);
// Returns once every message posted to the window before has been handled.
void windows_flush_message_queue(void);
void windows_close_window(void);
void windows_set_mouse_grab(int grab);
int windows_vsync_interval(void);
HWND windows_window(void);

// Provided by the input layer: nonzero when the message was consumed.
int windows_handle_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The number part of a generated class name: advances `state` by one step
// and answers its high bits.
int windows_class_name_number(uint64_t *state);

// The limits that sys_graphics_set_window_resize_limits() stored, applied to
// a client size dragged by `edge` (WMSZ_*), with the last size seen while
// sizing; for tests of the sizing rules.
void windows_apply_resize_limits_for_test(int last_width, int last_height, int *width,
                                          int *height, int edge);
