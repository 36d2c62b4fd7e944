#pragma once

// Display devices and their video modes on Windows: the lists made when the
// display layer starts, the choice of a full-screen mode and the switching
// of a device's mode and back.  The three display-settings calls go through
// a table that tests fill with scripted devices.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>

#include "sysdep/sys-graphics.h"

struct WindowsDisplayCalls {
    BOOL(WINAPI *EnumDisplayDevicesA)(LPCSTR device, DWORD index, PDISPLAY_DEVICEA info,
                                      DWORD flags);
    BOOL(WINAPI *EnumDisplaySettingsA)(LPCSTR device, DWORD mode, DEVMODEA *info);
    LONG(WINAPI *ChangeDisplaySettingsExA)(LPCSTR device, DEVMODEA *mode, HWND window,
                                           DWORD flags, LPVOID param);
};

// From the next call on, the display code uses `calls` instead of the
// system's (null goes back to the system).  Set it while the display layer
// is not initialised.
void windows_display_set_calls(const WindowsDisplayCalls *calls);

struct WindowsDisplayDevice {
    char name[32];
    int default_mode;  // index into the mode list, -1 while unknown
};

// Lists the devices and modes; false (with nothing left behind) when no
// device is usable or a list cannot grow.
bool display_enumerate(void);
// Frees both lists.
void display_free_lists(void);

const SysGraphicsInfo *display_info(void);
int display_num_devices(void);
const WindowsDisplayDevice *display_device(int index);
const GraphicsDisplayModeEntry *display_mode(int index);

// The desktop mode's position and size of `device` (all 0 when unknown).
void display_desktop_rect(int device, int *x_ret, int *y_ret, int *width_ret, int *height_ret);

// The mode to show for a full-screen display of width x height on `device`:
// true with a mode index, or -1 to keep the desktop mode; false when no mode
// of that size exists.
bool display_choose_mode(int device, int width, int height, float refresh_rate, int *mode_ret);

// Shows mode `mode` (-1: the desktop mode of the switched device); false
// when the system refuses or the index is out of range.
bool display_switch_mode(int mode);

// The mode this layer switched a device to; -1 when every device shows its
// desktop mode.  The window procedure writes it from the window thread.
extern std::atomic<int> display_current_mode;

// Seconds per frame of the mode in use on `device` as a fraction: 1/f, or
// 0/1 when the frequency is unknown.
void display_frame_period(int device, int *numerator_ret, int *denominator_ret);
