/*
 * Turns the raw values of a HID game controller into joystick events. hidjoy_create() numbers the
 * buttons, records the axis ranges and guesses the sticks from the device's description, then lets
 * a matching table row override the guess. Once a callback is set, hidjoy_handle_input() takes one
 * value at a time: button and d-pad events go out at once, while stick changes are gathered until
 * hidjoy_flush_events() or a change with another timestamp. All state lives in the handle, which
 * has no lock, so calls on one handle must not overlap.
 */
#include "sysdep/misc/joystick-hid.h"

#include <algorithm>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/misc/joystick-db.h"

namespace {

// Limits the real buttons only. Analogue triggers may add two numbers beyond it, and these need no
// slot in the usage array.
constexpr int MAX_BUTTONS = 64;
constexpr int MAX_STICKS = 3;

constexpr int USAGE_PAGE_GENERIC = 0x01;
constexpr int USAGE_X = 0x30;
constexpr int USAGE_RZ = 0x35;
constexpr int USAGE_HAT = 0x39;
constexpr int USAGE_DPAD_UP = 0x90;
constexpr int USAGE_DPAD_DOWN = 0x91;
// Right comes before left here, unlike the up, down, left, right order used elsewhere.
constexpr int USAGE_DPAD_RIGHT = 0x92;
constexpr int USAGE_DPAD_LEFT = 0x93;

// Hysteresis of analogue triggers on the -1..+1 scale.
constexpr float TRIGGER_THRESHOLD = 0.0625f;

// Indexes into value_info. The order follows the usages 0x30 to 0x35 and also JoystickValueInput
// less 1, and both conversions are done by subtraction: RX is usage 0x33 and table value 4, and
// either gives 3.
enum {
    VALUE_X = 0,
    VALUE_Y = 1,
    VALUE_Z = 2,
    VALUE_RX = 3,
    VALUE_RY = 4,
    VALUE_RZ = 5,
    VALUE_HAT = 6,
    VALUE__NUM = 7,
};

bool is_dpad_usage(int usage_page, int usage)
{
    return usage_page == USAGE_PAGE_GENERIC && usage >= USAGE_DPAD_UP && usage <= USAGE_DPAD_LEFT;
}

}  // namespace

// Allocated as cleared memory and freed without a destructor, so members must be plain data for
// which all zeros is a valid start. Those that need -1 for "none" are set in hidjoy_create().
struct HIDJoystickHandle {
    // A value the device reports (axis or hat) as its descriptor gives it.
    // It lives in the handle, whose name the header gives to every source: a
    // type of this file's unnamed namespace may not be a member of it.
    struct ValueInfo {
        // Set only for a range with logical_min below logical_max, which scale_value() relies on
        // when it divides.
        uint8_t valid;
        uint16_t usage_page, usage;
        int logical_min, logical_max;
    };

    InputEventCallback *event_callback;
    int device_index;
    uint16_t vendor_id, product_id;
    uint32_t dev_version;
    char *name, *serial;
    // Real buttons plus those made up for analogue triggers; num_real_buttons counts only the
    // entries of buttons.
    int num_buttons;
    int num_sticks;
    int num_real_buttons;
    uint8_t l2_value_state, r2_value_state;
    // Shared by all three d-pad sources: native usages, plain buttons and the hat.
    uint8_t dpad_state_up, dpad_state_down, dpad_state_left, dpad_state_right;
    float stick_state[MAX_STICKS][2];
    // Time of a stick change not yet sent. 0 means nothing is pending, so reports need nonzero
    // timestamps.
    double stick_timestamp[MAX_STICKS];
    // Usages with the page in the upper 16 bits, in ascending order; the position is the button
    // number.
    uint32_t buttons[MAX_BUTTONS];
    int8_t button_map[INPUT_JOYBUTTON__NUM];
    ValueInfo value_info[VALUE__NUM];
    uint8_t dpad_native;
    uint8_t dpad_hat;
    int8_t dpad_up, dpad_down, dpad_left, dpad_right;
    // Indexes into value_info for each stick; only the first num_sticks entries count.
    uint8_t stick_x[MAX_STICKS], stick_y[MAX_STICKS];
    int8_t l2_value_index, r2_value_index;
};

namespace {

using ValueInfo = HIDJoystickHandle::ValueInfo;

// The callback must not be null, which the public functions check first. The event lives on the
// stack, so the pointer is good only during the call.
void send_event(const HIDJoystickHandle *handle, InputEventDetail detail, double timestamp,
                int index, float x, float y)
{
    InputEvent event;
    std::memset(&event, 0, sizeof(event));
    event.type = INPUT_EVENT_JOYSTICK;
    event.detail = detail;
    event.timestamp = timestamp;
    event.joystick.device = handle->device_index;
    event.joystick.index = index;
    event.joystick.x = x;
    event.joystick.y = y;
    (*handle->event_callback)(&event);
}

// x is right less left and y is down less up: up and right together give (1, -1), and opposite
// directions cancel to 0.
void send_dpad_event(const HIDJoystickHandle *handle, double timestamp)
{
    send_event(handle, INPUT_JOYSTICK_DPAD_CHANGE, timestamp, 0,
               float(handle->dpad_state_right - handle->dpad_state_left),
               float(handle->dpad_state_down - handle->dpad_state_up));
}

// Carries the time of the stored change, not that of the report that caused the sending.
void send_stick_event(HIDJoystickHandle *handle, int stick)
{
    send_event(handle, INPUT_JOYSTICK_STICK_CHANGE, handle->stick_timestamp[stick], stick,
               handle->stick_state[stick][0], handle->stick_state[stick][1]);
}

// The button number of a usage, -1 if it is no button.
int usage_to_button(const HIDJoystickHandle *handle, int usage_page, int usage)
{
    const uint32_t key = uint32_t(usage_page & 0xFFFF) << 16 | uint32_t(usage & 0xFFFF);
    const uint32_t *end = handle->buttons + handle->num_real_buttons;
    // The binary search depends on the sorting in hidjoy_create(). A usage listed twice answers
    // its first position.
    const uint32_t *found = std::lower_bound(handle->buttons, end, key);
    return found != end && *found == key ? int(found - handle->buttons) : -1;
}

int find_value(const HIDJoystickHandle *handle, int usage_page, int usage)
{
    for (int i = 0; i < VALUE__NUM; i++) {
        const ValueInfo &info = handle->value_info[i];
        if (info.valid && info.usage_page == usage_page && info.usage == usage) {
            return i;
        }
    }
    return -1;
}

// Maps the logical range onto -1..+1: with 0 to 255, 0 gives -1, 255 gives +1 and 128 about 0.004.
// A value outside the range is not clamped. Working in double keeps the differences from
// overflowing int.
float scale_value(const ValueInfo &info, int value)
{
    if (!info.valid) {
        return 0;
    }
    return float(2.0 * (double(value) - info.logical_min)
                     / (double(info.logical_max) - info.logical_min)
                 - 1.0);
}

void update_trigger(HIDJoystickHandle *handle, uint8_t *state, int name, float f,
                    double timestamp)
{
    // The state changes only beyond the far threshold, so jitter around the middle sends nothing.
    // On a 0 to 255 axis a released trigger goes down at 136 and a held one comes up at 119.
    const bool held = *state ? f >= -TRIGGER_THRESHOLD : f >= TRIGGER_THRESHOLD;
    if (held != bool(*state)) {
        *state = held;
        send_event(handle, held ? INPUT_JOYSTICK_BUTTON_DOWN : INPUT_JOYSTICK_BUTTON_UP,
                   timestamp, handle->button_map[name], 0, 0);
    }
}

// Stores one coordinate and marks the stick as pending. X and Y of the same report share a
// timestamp and so leave as one event.
void update_stick(HIDJoystickHandle *handle, int stick, int coordinate, float f,
                  double timestamp)
{
    if (f == handle->stick_state[stick][coordinate]) {
        return;
    }
    // A change from an earlier report goes out before this report's.
    if (handle->stick_timestamp[stick] != 0 && handle->stick_timestamp[stick] != timestamp) {
        send_stick_event(handle, stick);
    }
    handle->stick_state[stick][coordinate] = f;
    handle->stick_timestamp[stick] = timestamp;
}

// Replaces the guesses made from the device's description. It must run after num_buttons is set,
// because trigger buttons are numbered from there.
void apply_table_row(HIDJoystickHandle *handle, const JoystickDesc *desc)
{
    std::memcpy(handle->button_map, desc->button_map, sizeof(handle->button_map));
    handle->dpad_native = desc->dpad_type == JOYSTICK_DPAD_NATIVE;
    handle->dpad_hat = desc->dpad_type == JOYSTICK_DPAD_HAT;
    // For other d-pad types the four numbers stay -1, which no button equals.
    if (desc->dpad_type == JOYSTICK_DPAD_BUTTONS) {
        handle->dpad_up = desc->dpad_up;
        handle->dpad_down = desc->dpad_down;
        handle->dpad_left = desc->dpad_left;
        handle->dpad_right = desc->dpad_right;
    }
    handle->num_sticks = 0;
    if (desc->lstick_x != JOYSTICK_VALUE_NONE && desc->lstick_y != JOYSTICK_VALUE_NONE) {
        handle->num_sticks = 1;
        handle->stick_x[0] = uint8_t(desc->lstick_x - 1);
        handle->stick_y[0] = uint8_t(desc->lstick_y - 1);
    }
    if (desc->rstick_x != JOYSTICK_VALUE_NONE && desc->rstick_y != JOYSTICK_VALUE_NONE) {
        handle->num_sticks = 2;
        handle->stick_x[1] = uint8_t(desc->rstick_x - 1);
        handle->stick_y[1] = uint8_t(desc->rstick_y - 1);
    }
    // An analogue trigger gets the next free button number in place of the map's entry, hence
    // after the copy above. With row 0 and 11 real buttons, L2 becomes 11 and R2 becomes 12.
    if (desc->l2_value != JOYSTICK_VALUE_NONE) {
        handle->l2_value_index = int8_t(desc->l2_value - 1);
        handle->button_map[INPUT_JOYBUTTON_L2] = int8_t(handle->num_buttons++);
    }
    if (desc->r2_value != JOYSTICK_VALUE_NONE) {
        handle->r2_value_index = int8_t(desc->r2_value - 1);
        handle->button_map[INPUT_JOYBUTTON_R2] = int8_t(handle->num_buttons++);
    }
}

}  // namespace

// Answers null for null info or when memory runs out, with everything freed. The caller releases
// the handle with hidjoy_destroy(). Without a callback it ignores input.
HIDJoystickHandle *hidjoy_create(const HIDJoystickInfo *info)
{
    if (!info) {
        return nullptr;
    }
    auto *handle = static_cast<HIDJoystickHandle *>(
        mem_alloc(sizeof(HIDJoystickHandle), 0, MEM_ALLOC_CLEAR));
    if (!handle) {
        return nullptr;
    }
    handle->vendor_id = info->vendor_id;
    handle->product_id = info->product_id;
    handle->dev_version = info->dev_version;
    handle->name = info->name ? mem_strdup(info->name, 0) : nullptr;
    handle->serial = info->serial ? mem_strdup(info->serial, 0) : nullptr;
    // A null copy is a failure only if there was a string to copy.
    if ((info->name && !handle->name) || (info->serial && !handle->serial)) {
        hidjoy_destroy(handle);
        return nullptr;
    }
    std::memset(handle->button_map, -1, sizeof(handle->button_map));
    handle->l2_value_index = handle->r2_value_index = -1;
    handle->dpad_up = handle->dpad_down = handle->dpad_left = handle->dpad_right = -1;

    const int num_buttons = info->buttons ? std::max(info->num_buttons, 0) : 0;
    uint32_t *sorted = nullptr;
    if (num_buttons > 0) {
        // Room for the full list, because the limit is applied after sorting: the 64 lowest usages
        // are kept, whatever order they came in.
        sorted = static_cast<uint32_t *>(mem_alloc(sizeof(*sorted) * num_buttons, 0,
                                                   MEM_ALLOC_TEMP));
        if (!sorted) {
            hidjoy_destroy(handle);
            return nullptr;
        }
    }
    int num_sorted = 0;
    for (int i = 0; i < num_buttons; i++) {
        const uint32_t usage = info->buttons[i];
        // D-pad usages get no button number, so they do not shift the numbers of the others.
        if (is_dpad_usage(int(usage >> 16), int(usage & 0xFFFF))) {
            handle->dpad_native = 1;
        } else {
            sorted[num_sorted++] = usage;
        }
    }
    std::sort(sorted, sorted + num_sorted);
    handle->num_real_buttons = std::min(num_sorted, MAX_BUTTONS);
    if (handle->num_real_buttons > 0) {
        std::memcpy(handle->buttons, sorted, sizeof(*sorted) * handle->num_real_buttons);
    }
    mem_free(sorted);
    handle->num_buttons = handle->num_real_buttons;

    const int num_values = info->values ? std::max(info->num_values, 0) : 0;
    for (int i = 0; i < num_values; i++) {
        const HIDJoystickValueInfo &value = info->values[i];
        // An empty or reversed range cannot be scaled, and an equal pair would divide by zero.
        if (value.logical_min >= value.logical_max) {
            continue;
        }
        const int usage = int(value.usage & 0xFFFF);
        int kind;
        if (usage >= USAGE_X && usage <= USAGE_RZ) {
            kind = VALUE_X + (usage - USAGE_X);
        } else if (usage == USAGE_HAT
                   && int64_t(value.logical_max) - value.logical_min == 7) {
            // Only eight-position hats count, such as 0 to 7 or 1 to 8; one with 0 to 3 is
            // ignored. The 64-bit difference cannot overflow.
            kind = VALUE_HAT;
            handle->dpad_hat = 1;
        } else {
            continue;
        }
        // If an axis is listed twice, the later entry replaces the earlier.
        handle->value_info[kind] = {1, uint16_t(value.usage >> 16), uint16_t(usage),
                                    value.logical_min, value.logical_max};
    }

    // The right stick is guessed from the axes present: Z with RX, or Z with RZ, if the other two
    // are missing; else RX with RY, leaving Z and RZ as a third stick.
    const ValueInfo *values = handle->value_info;
    handle->stick_x[0] = VALUE_X;
    handle->stick_y[0] = VALUE_Y;
    if (num_values == 0) {
        handle->stick_x[1] = VALUE_RX;
        handle->stick_y[1] = VALUE_RY;
        handle->stick_x[2] = VALUE_Z;
        handle->stick_y[2] = VALUE_RZ;
    } else if (values[VALUE_Z].valid && values[VALUE_RX].valid && !values[VALUE_RY].valid
               && !values[VALUE_RZ].valid) {
        handle->stick_x[1] = VALUE_Z;
        handle->stick_y[1] = VALUE_RX;
        handle->num_sticks = 2;
    } else if (values[VALUE_Z].valid && values[VALUE_RZ].valid && !values[VALUE_RX].valid
               && !values[VALUE_RY].valid) {
        handle->stick_x[1] = VALUE_Z;
        handle->stick_y[1] = VALUE_RZ;
        handle->num_sticks = 2;
    } else {
        handle->stick_x[1] = VALUE_RX;
        handle->stick_y[1] = VALUE_RY;
        handle->stick_x[2] = VALUE_Z;
        handle->stick_y[2] = VALUE_RZ;
        if (values[VALUE_X].valid || values[VALUE_Y].valid) {
            handle->num_sticks = 1;
        }
        if (values[VALUE_RX].valid || values[VALUE_RY].valid) {
            handle->num_sticks = 2;
        }
        // The count reaches to the highest stick in use. X, Y and Z alone give 3, with stick 1
        // resting at 0.
        if (values[VALUE_Z].valid || values[VALUE_RZ].valid) {
            handle->num_sticks = 3;
        }
    }

    // Both kinds write the same direction states, so only one may be active.
    if (handle->dpad_native) {
        handle->dpad_hat = 0;
    }

    // Comes last, so that a known device overrules all guesses above.
    const JoystickDesc *desc =
        joydb_lookup(handle->vendor_id, handle->product_id, handle->dev_version, handle->name);
    if (desc) {
        apply_table_row(handle, desc);
    }
    return handle;
}

// Stick changes still pending are dropped, not sent.
void hidjoy_destroy(HIDJoystickHandle *handle)
{
    if (!handle) {
        return;
    }
    mem_free(handle->name);
    mem_free(handle->serial);
    mem_free(handle);
}

void hidjoy_set_event_callback(HIDJoystickHandle *handle, InputEventCallback *callback,
                               int device_index)
{
    if (handle) {
        handle->event_callback = callback;
        handle->device_index = device_index;
    }
}

int hidjoy_vendor_id(const HIDJoystickHandle *handle)
{
    return handle ? handle->vendor_id : 0;
}

int hidjoy_product_id(const HIDJoystickHandle *handle)
{
    return handle ? handle->product_id : 0;
}

// The string belongs to the handle and ends with it.
const char *hidjoy_name(const HIDJoystickHandle *handle)
{
    return handle ? handle->name : nullptr;
}

const char *hidjoy_serial(const HIDJoystickHandle *handle)
{
    return handle ? handle->serial : nullptr;
}

int hidjoy_num_buttons(const HIDJoystickHandle *handle)
{
    return handle ? handle->num_buttons : 0;
}

int hidjoy_num_sticks(const HIDJoystickHandle *handle)
{
    return handle ? handle->num_sticks : 0;
}

int hidjoy_button_mapping(const HIDJoystickHandle *handle, int name)
{
    if (!handle || name < 0 || name >= INPUT_JOYBUTTON__NUM) {
        return -1;
    }
    return handle->button_map[name];
}

// Asks in the same order as hidjoy_handle_input(), so both agree on what a usage is.
int hidjoy_is_input_used(const HIDJoystickHandle *handle, int usage_page, int usage)
{
    if (!handle) {
        return 0;
    }
    if (is_dpad_usage(usage_page, usage)) {
        return handle->dpad_native;
    }
    if (usage_to_button(handle, usage_page, usage) >= 0) {
        return 1;
    }
    // Must precede find_value(), which would still find a hat that has been switched off.
    if (usage_page == USAGE_PAGE_GENERIC && usage == USAGE_HAT) {
        return handle->dpad_hat;
    }
    return find_value(handle, usage_page, usage) >= 0;
}

void hidjoy_handle_input(HIDJoystickHandle *handle, double timestamp, int usage_page, int usage,
                         int value)
{
    if (!handle || !handle->event_callback) {
        return;
    }
    const bool pressed = value != 0;

    if (is_dpad_usage(usage_page, usage)) {
        if (handle->dpad_native) {
            switch (usage) {
            case USAGE_DPAD_UP: handle->dpad_state_up = pressed; break;
            case USAGE_DPAD_DOWN: handle->dpad_state_down = pressed; break;
            case USAGE_DPAD_RIGHT: handle->dpad_state_right = pressed; break;
            default: handle->dpad_state_left = pressed; break;
            }
            // Sent for each report, even if the direction did not change.
            send_dpad_event(handle, timestamp);
        }
        return;
    }

    const int button = usage_to_button(handle, usage_page, usage);
    if (button >= 0) {
        // Carries the device's own button number; hidjoy_button_mapping() relates names to it.
        send_event(handle, pressed ? INPUT_JOYSTICK_BUTTON_DOWN : INPUT_JOYSTICK_BUTTON_UP,
                   timestamp, button, 0, 0);
        // A button that is also a d-pad direction sends both events.
        uint8_t *direction = nullptr;
        if (button == handle->dpad_up) {
            direction = &handle->dpad_state_up;
        } else if (button == handle->dpad_down) {
            direction = &handle->dpad_state_down;
        } else if (button == handle->dpad_left) {
            direction = &handle->dpad_state_left;
        } else if (button == handle->dpad_right) {
            direction = &handle->dpad_state_right;
        }
        if (direction) {
            *direction = pressed;
            send_dpad_event(handle, timestamp);
        }
        return;
    }

    if (usage_page == USAGE_PAGE_GENERIC && usage == USAGE_HAT) {
        if (!handle->dpad_hat) {
            return;
        }
        const int old_x = handle->dpad_state_right - handle->dpad_state_left;
        const int old_y = handle->dpad_state_down - handle->dpad_state_up;
        // Counts from the first position: on a hat of 1 to 8, value 1 gives 0, which is up.
        // Positions go clockwise, so 1 is up and right.
        const int64_t h = int64_t(value) - handle->value_info[VALUE_HAT].logical_min;
        // A value outside the eight positions means the hat is centred.
        if (h < 0 || h > 7) {
            handle->dpad_state_up = handle->dpad_state_down = 0;
            handle->dpad_state_left = handle->dpad_state_right = 0;
        } else {
            handle->dpad_state_up = h == 0 || h == 1 || h == 7;
            handle->dpad_state_right = h == 1 || h == 2 || h == 3;
            handle->dpad_state_down = h == 3 || h == 4 || h == 5;
            handle->dpad_state_left = h == 5 || h == 6 || h == 7;
        }
        if (handle->dpad_state_right - handle->dpad_state_left != old_x
            || handle->dpad_state_down - handle->dpad_state_up != old_y) {
            send_dpad_event(handle, timestamp);
        }
        return;
    }

    const int index = find_value(handle, usage_page, usage);
    if (index < 0) {
        return;
    }
    const float f = scale_value(handle->value_info[index], value);

    // A trigger axis stops here, so it cannot move a stick as well.
    if (index == handle->l2_value_index || index == handle->r2_value_index) {
        if (index == handle->l2_value_index) {
            update_trigger(handle, &handle->l2_value_state, INPUT_JOYBUTTON_L2, f, timestamp);
        }
        if (index == handle->r2_value_index) {
            update_trigger(handle, &handle->r2_value_state, INPUT_JOYBUTTON_R2, f, timestamp);
        }
        return;
    }

    for (int stick = 0; stick < handle->num_sticks && stick < MAX_STICKS; stick++) {
        if (index == handle->stick_x[stick]) {
            update_stick(handle, stick, 0, f, timestamp);
        }
        if (index == handle->stick_y[stick]) {
            update_stick(handle, stick, 1, f, timestamp);
        }
    }
}

// To be called after the values of a report, or its last stick change waits for a later one.
void hidjoy_flush_events(HIDJoystickHandle *handle)
{
    if (!handle || !handle->event_callback) {
        return;
    }
    for (int stick = 0; stick < MAX_STICKS; stick++) {
        if (handle->stick_timestamp[stick] != 0) {
            send_stick_event(handle, stick);
            // Marks the stick as sent, so another flush without a change stays silent.
            handle->stick_timestamp[stick] = 0;
        }
    }
}
