#pragma once

// A fixed table of joysticks and game pads whose button layout, stick axes and
// d-pad are known, looked up by product name or vendor and product id.

#include <cstdint>

#include <quarn/input.h>

// An axis of the device, by its kind; the value minus 1 indexes the HID
// joystick object's value table.
enum JoystickValueInput : int8_t {
    JOYSTICK_VALUE_NONE = 0,
    JOYSTICK_VALUE_X = 1,
    JOYSTICK_VALUE_Y = 2,
    JOYSTICK_VALUE_Z = 3,
    JOYSTICK_VALUE_RX = 4,
    JOYSTICK_VALUE_RY = 5,
    JOYSTICK_VALUE_RZ = 6,
    JOYSTICK_VALUE_HAT = 7,
};

enum JoystickDpadType : int8_t {
    JOYSTICK_DPAD_NONE = 0,
    JOYSTICK_DPAD_NATIVE = 1,   // the four d-pad usages
    JOYSTICK_DPAD_XY = 2,
    JOYSTICK_DPAD_HAT = 3,      // an 8-position hat switch
    JOYSTICK_DPAD_BUTTONS = 4,  // four buttons, numbered in dpad_up ... dpad_right
};

enum JoystickLinuxRumbleType : uint8_t {
    JOYSTICK_LINUX_RUMBLE_UNKNOWN = 0,
    JOYSTICK_LINUX_RUMBLE_LEFT_STRONG = 1,
    JOYSTICK_LINUX_RUMBLE_RIGHT_STRONG = 2,
};

struct JoystickDesc {
    const char *names[2];  // either may be null
    uint8_t ignore_name;
    uint16_t vendor_id, product_id;
    uint8_t ignore_vid_pid;
    uint32_t dev_version, version_mask;
    JoystickValueInput lstick_x, lstick_y, rstick_x, rstick_y;
    JoystickDpadType dpad_type;
    int8_t dpad_up, dpad_down, dpad_left, dpad_right;
    int8_t button_map[INPUT_JOYBUTTON__NUM];  // -1 = none
    JoystickValueInput l2_value, r2_value;    // analogue trigger axes
    JoystickLinuxRumbleType linux_rumble;
};

// The first row that matches, or null.  Without a name only rows that ignore
// the name can match.
const JoystickDesc *joydb_lookup(uint16_t vendor_id, uint16_t product_id, uint32_t dev_version,
                                 const char *name);
