#pragma once

// State the Windows input layer shares between its message and XInput part
// (input.cpp) and its raw-input HID part (input-hid.cpp).

#include <cstdint>

#include <quarn/input.h>

#include "sysdep/misc/joystick-hid.h"
#include "sysdep/sys-input.h"
#include "sysdep/sys-thread.h"
#include "sysdep/windows/input.h"

namespace windows_input {

// One HID input that reports are read for.
struct JoystickInputState {
    uint8_t is_button;
    uint8_t bit_width;  // value inputs
    uint8_t is_signed;  // value inputs: the logical minimum is negative
    uint16_t usage_page, usage;
    int value;
};

// This layer's record of a joystick number (the front end keeps its own).
struct JoystickInfo {
    int num_buttons;
    int num_sticks;
    double rumble_timeout;  // 0 = no rumble running
    uint8_t is_xinput;
    int xinput_device;
    XINPUT_CAPABILITIES xinput_caps;
    uint8_t has_dpad;
    int8_t button_map[INPUT_JOYBUTTON__NUM];
    uint8_t button_state[64];
    uint8_t dpad_state_up, dpad_state_down, dpad_state_left, dpad_state_right;
    float stick_state[3][2];
    HANDLE device;      // null once removed
    HANDLE raw_device;  // the device file, for output reports; null if none
    PHIDP_PREPARSED_DATA preparsed_data;
    JoystickInputState *input_state;
    int num_input_state;
    HIDJoystickHandle *hid_handle;
};

extern const WindowsInputCalls *calls;
extern bool hid_on, xinput_on;
extern InputEventCallback *event_callback;
extern SysMutexID joystick_mutex;
extern JoystickInfo *joysticks;
extern SysInputJoystick *joystick_info;
extern int num_joysticks;

void send_joystick_event(InputEventDetail detail, double timestamp, int device, int index,
                         float x, float y);

// Under the joystick lock: the number a new device takes (the first
// disconnected one, its HID leftovers freed, or a new one at the end), -1 if
// the arrays cannot grow.
int take_joystick_number(void);
// Frees a HID record's preparsed data, input states and HID object.
void free_hid_leftovers(JoystickInfo *joystick);
// Closes and clears a record's device file.
void close_raw_device(JoystickInfo *joystick);

// The HID side: arrival, removal, the scan and reports.  The last two take
// the joystick lock themselves.
void add_rawinput_joystick(HANDLE device);
void remove_rawinput_joystick(HANDLE device);
void scan_rawinput_joysticks(void);
void handle_rawinput_joystick(HRAWINPUT input);
// The rumble report of the pads that take one; nothing for other devices.
void write_hid_rumble(JoystickInfo *joystick, float left, float right);
// Whether this HID device takes the rumble report.
bool hid_can_rumble(const JoystickInfo *joystick);

}  // namespace windows_input
