#pragma once

// A generic HID joystick: decides which of a device's HID inputs are buttons,
// sticks, d-pad and analogue triggers (with the joystick table's help) and
// turns input changes into joystick events.

#include <cstdint>

#include <quarn/input.h>

// Usages carry the usage page in the high 16 bits and the usage in the low 16.
struct HIDJoystickValueInfo {
    uint32_t usage;
    int logical_min, logical_max;
};

// What the platform learnt about a device; the arrays and strings stay the
// caller's.
struct HIDJoystickInfo {
    uint16_t vendor_id, product_id;
    uint32_t dev_version;
    const char *name;    // may be null
    const char *serial;  // may be null
    int num_buttons;
    const uint32_t *buttons;
    int num_values;
    const HIDJoystickValueInfo *values;
};

struct HIDJoystickHandle;

// Null for a null info or when memory runs out.
HIDJoystickHandle *hidjoy_create(const HIDJoystickInfo *info);
void hidjoy_destroy(HIDJoystickHandle *handle);

// Where events go, and the joystick number they carry as `device`.  Until it
// is set, input changes send nothing.
void hidjoy_set_event_callback(HIDJoystickHandle *handle, InputEventCallback *callback,
                               int device_index);

// A null handle answers 0, null or -1.
int hidjoy_vendor_id(const HIDJoystickHandle *handle);
int hidjoy_product_id(const HIDJoystickHandle *handle);
const char *hidjoy_name(const HIDJoystickHandle *handle);
const char *hidjoy_serial(const HIDJoystickHandle *handle);
int hidjoy_num_buttons(const HIDJoystickHandle *handle);
int hidjoy_num_sticks(const HIDJoystickHandle *handle);
// The button number for an INPUT_JOYBUTTON_ name, -1 if none.
int hidjoy_button_mapping(const HIDJoystickHandle *handle, int name);

// Whether the object wants to hear about changes of this input.
int hidjoy_is_input_used(const HIDJoystickHandle *handle, int usage_page, int usage);

// One input changed.  Stick changes wait for hidjoy_flush_events() (or a
// value of a later report), so that each report gives one event per stick.
void hidjoy_handle_input(HIDJoystickHandle *handle, double timestamp, int usage_page, int usage,
                         int value);
// Sends the stick changes still pending; call after every report.
void hidjoy_flush_events(HIDJoystickHandle *handle);
