#pragma once

// The Windows input layer: window messages, XInput controllers and raw-input
// HID joysticks.  Everything it reaches in a run-time library, and its
// raw-input calls, go through one table, so that tests can stand scripted
// devices in for the system's.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <hidsdi.h>
#include <hidpi.h>
#include <xinput.h>

// Called by the window procedure for every message it does not handle
// itself; nonzero means the message was consumed (answer 0 for it).
int windows_handle_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

struct WindowsInputCalls {
    // hid.dll; every one present, or HID joysticks are off.
    BOOLEAN(WINAPI *HidD_GetProductString)(HANDLE, PVOID, ULONG);
    BOOLEAN(WINAPI *HidD_GetSerialNumberString)(HANDLE, PVOID, ULONG);
    NTSTATUS(WINAPI *HidP_GetCaps)(PHIDP_PREPARSED_DATA, PHIDP_CAPS);
    NTSTATUS(WINAPI *HidP_GetSpecificButtonCaps)(HIDP_REPORT_TYPE, USAGE, USHORT, USAGE,
                                                 PHIDP_BUTTON_CAPS, PUSHORT, PHIDP_PREPARSED_DATA);
    NTSTATUS(WINAPI *HidP_GetSpecificValueCaps)(HIDP_REPORT_TYPE, USAGE, USHORT, USAGE,
                                                PHIDP_VALUE_CAPS, PUSHORT, PHIDP_PREPARSED_DATA);
    NTSTATUS(WINAPI *HidP_GetUsageValue)(HIDP_REPORT_TYPE, USAGE, USHORT, USAGE, PULONG,
                                         PHIDP_PREPARSED_DATA, PCHAR, ULONG);
    NTSTATUS(WINAPI *HidP_GetUsagesEx)(HIDP_REPORT_TYPE, USHORT, PUSAGE_AND_PAGE, ULONG *,
                                       PHIDP_PREPARSED_DATA, PCHAR, ULONG);

    // The XInput library; every one present, or XInput is off.
    DWORD(WINAPI *XInputGetCapabilities)(DWORD, DWORD, XINPUT_CAPABILITIES *);
    DWORD(WINAPI *XInputGetState)(DWORD, XINPUT_STATE *);
    DWORD(WINAPI *XInputSetState)(DWORD, XINPUT_VIBRATION *);

    // Raw input and the device file.
    UINT(WINAPI *GetRawInputDeviceList)(PRAWINPUTDEVICELIST, PUINT, UINT);
    UINT (*GetRawInputDeviceInfoU)(HANDLE, UINT, LPVOID, PUINT);
    UINT(WINAPI *GetRawInputData)(HRAWINPUT, UINT, LPVOID, PUINT, UINT);
    BOOL(WINAPI *RegisterRawInputDevices)(PCRAWINPUTDEVICE, UINT, UINT);
    HANDLE (*CreateFileU)(const char *, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD,
                          HANDLE);
    BOOL(WINAPI *WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI *CloseHandle)(HANDLE);

    // The character a virtual key gives in the current keyboard layout.
    UINT(WINAPI *MapVirtualKeyA)(UINT, UINT);

    // user32's GetPointerType (Windows 8 on); null: pointer messages go to
    // default processing.  The type is a POINTER_INPUT_TYPE.
    BOOL(WINAPI *GetPointerType)(UINT32, DWORD *);

    // The display size the positions are scaled by.
    int (*display_width)(void);
    int (*display_height)(void);
};

// From the next sys_input_init() on, the layer uses `calls` instead of the
// system's libraries (a null entry counts as missing); null goes back to the
// system.  Set it only while the layer is not initialised.
void windows_input_set_calls(const WindowsInputCalls *calls);
