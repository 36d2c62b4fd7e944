// The Windows input layer: keyboard, mouse, wheel, character and pointer
// messages become InputEvent records; XInput controllers are found by a
// discovery thread and polled once per frame; HID joysticks come through raw
// input (input-hid.cpp).

#include "sysdep/windows/input.h"

#include <cmath>
#include <cstring>

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/time.h>

#include "sysdep/sys-graphics.h"
#include "sysdep/sys-misc.h"
#include "sysdep/windows/input-internal.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window.h"

namespace windows_input {

// Feeds one event callback from window messages, polled XInput controllers and raw-input HID
// devices. sys_input_init chooses the table of system calls, scans for devices, starts the
// discovery thread and opens the message handler last; sys_input_cleanup shuts the handler first
// and then stops the thread. In between, sys_input_update has to run regularly, as it ends expired
// rumble and turns XInput state into events. The message lock keeps window messages apart from
// start-up and shutdown. Handlers take the joystick lock inside it, so the two must never be taken
// the other way round.
const WindowsInputCalls *calls;
bool hid_on, xinput_on;
InputEventCallback *event_callback;
SysMutexID joystick_mutex;
// Runs parallel to joystick_info, with the same index for the same joystick. take_joystick_number
// may move both arrays, so a pointer or reference into them holds only while the joystick lock is
// held.
JoystickInfo *joysticks;
SysInputJoystick *joystick_info;
int num_joysticks;

}  // namespace windows_input

using namespace windows_input;

namespace {

// Touches that go down while all slots are taken get no slot, and their messages are consumed
// without an event.
constexpr int MAX_TOUCHES = 32;
constexpr UINT POINTER_TYPE_MOUSE = 4;
constexpr UINT POINTER_TYPE_TOUCHPAD = 5;

// Trigger hysteresis on XInput's 0..255 scale.
constexpr int TRIGGER_RELEASE_BELOW = 120;
// A trigger counts as pressed from 136 and as released again from 119 downwards. Values from 120
// to 135 keep the state it had, so a finger resting near the threshold does not cause a stream of
// events.
constexpr int TRIGGER_PRESS_ABOVE = 135;

// When set, sys_input_init uses this table and loads no libraries. The table is not copied, so it
// has to live as long as the input layer runs.
const WindowsInputCalls *override_calls;
// The table taken from the system's libraries at sys_input_init.
WindowsInputCalls system_calls;
// Null while a library is not loaded. With the system's own table, these handles decide hid_on and
// xinput_on.
HMODULE hid_library, xinput_library;

CRITICAL_SECTION input_message_lock;
INIT_ONCE input_message_lock_once = INIT_ONCE_STATIC_INIT;
// Read and written under input_message_lock. Until it is true, windows_handle_input_message
// answers 0 and touches nothing else.
bool initted;
bool joystick_ignore_focus;
bool text_active;
// The first half of a character outside the 16-bit range, kept until the next character message
// brings the second half; 0 means none is waiting.
uint16_t pending_utf16_surrogate;
bool touch_available, touch_to_mouse;

struct TouchSlot {
    int pointer;
    unsigned int id;  // 0 = free
};
TouchSlot touch_map[MAX_TOUCHES];
// Counts up with each touch, so a pointer number that the system uses again still gets a new id.
// It skips 0, which marks a free slot.
unsigned int next_touch_id = 1;

// From virtual key to KEY_ code, 0 for a key without one. Entries are one byte wide, so any key
// code stored here must be below 256.
uint8_t vk_map[256];

SysThreadID discovery_thread;
SysSemaphoreID discovery_stop;

/*------------------------------ Key tables ------------------------------*/

struct VKRange {
    // The range is inclusive and maps onto consecutive key codes. {0x30, 0x39, KEY_0} turns 0x35
    // into KEY_0 + 5, which relies on the KEY_ constants following the same order as the virtual
    // keys.
    uint8_t first_vk, last_vk;
    int first_key;
};

const VKRange initial_vk_map[] = {
    {0x08, 0x08, KEY_BACKSPACE},
    {0x09, 0x09, KEY_TAB},
    {0x0D, 0x0D, KEY_ENTER},
    {0x10, 0x10, KEY_LEFTSHIFT},
    {0x11, 0x11, KEY_LEFTCONTROL},
    {0x12, 0x12, KEY_LEFTALT},
    {0x13, 0x13, KEY_PAUSE},
    {0x14, 0x14, KEY_CAPSLOCK},
    {0x1B, 0x1B, KEY_ESCAPE},
    {0x20, 0x20, KEY_SPACE},
    {0x21, 0x21, KEY_PAGEUP},
    {0x22, 0x22, KEY_PAGEDOWN},
    {0x23, 0x23, KEY_END},
    {0x24, 0x24, KEY_HOME},
    {0x25, 0x25, KEY_LEFT},
    {0x26, 0x26, KEY_UP},
    {0x27, 0x27, KEY_RIGHT},
    {0x28, 0x28, KEY_DOWN},
    {0x2A, 0x2A, KEY_PRINTSCREEN},
    {0x2D, 0x2D, KEY_INSERT},
    {0x2E, 0x2E, KEY_DELETE},
    {0x30, 0x39, KEY_0},
    {0x41, 0x5A, KEY_A},
    {0x5B, 0x5B, KEY_LEFTMETA},
    {0x5C, 0x5C, KEY_RIGHTMETA},
    {0x60, 0x69, KEY_NUMPAD_0},
    {0x6A, 0x6A, KEY_NUMPAD_MULTIPLY},
    {0x6B, 0x6B, KEY_NUMPAD_ADD},
    {0x6D, 0x6D, KEY_NUMPAD_SUBTRACT},
    {0x6E, 0x6E, KEY_NUMPAD_DECIMAL},
    {0x6F, 0x6F, KEY_NUMPAD_DIVIDE},
    {0x70, 0x83, KEY_F1},
    {0x90, 0x90, KEY_NUMLOCK},
    {0x91, 0x91, KEY_SCROLLLOCK},
    {0xA0, 0xA0, KEY_LEFTSHIFT},
    {0xA1, 0xA1, KEY_RIGHTSHIFT},
    {0xA2, 0xA2, KEY_LEFTCONTROL},
    {0xA3, 0xA3, KEY_RIGHTCONTROL},
    {0xA4, 0xA4, KEY_LEFTALT},
    {0xA5, 0xA5, KEY_RIGHTALT},
};

// The key code of a printable ASCII punctuation character, else 0.
int punctuation_key(unsigned int ch)
{
    // Four blocks of ASCII, with the digits and letters between them left out. Each block relies
    // on its KEY_ constants being in ASCII order: a comma, 0x2C, gives KEY_SPACE + 12, and a
    // closing bracket, 0x5D, gives KEY_LEFTBRACKET + 2.
    if (ch >= 0x20 && ch <= 0x2F) {
        return KEY_SPACE + int(ch - 0x20);
    }
    if (ch >= 0x3A && ch <= 0x40) {
        return KEY_COLON + int(ch - 0x3A);
    }
    if (ch >= 0x5B && ch <= 0x60) {
        return KEY_LEFTBRACKET + int(ch - 0x5B);
    }
    if (ch >= 0x7B && ch <= 0x7E) {
        return KEY_LEFTBRACE + int(ch - 0x7B);
    }
    return 0;
}

// Clears the table first, so virtual keys outside the listed ranges map to 0 and are later sent as
// system keys. It has to run before update_vk_map, whose entries it would otherwise wipe out.
void reset_vk_map(void)
{
    std::memset(vk_map, 0, sizeof(vk_map));
    for (const VKRange &range : initial_vk_map) {
        for (int vk = range.first_vk; vk <= range.last_vk; vk++) {
            vk_map[vk] = uint8_t(range.first_key + (vk - range.first_vk));
        }
    }
}

// Punctuation keys follow the keyboard layout.
void update_vk_map(void)
{
    if (!calls->MapVirtualKeyA) {
        return;
    }
    // The range starts above the last virtual key of the fixed table, 0xA5, so the layout can
    // never replace a letter, digit or control key.
    for (unsigned int vk = 186; vk <= 255; vk++) {
        const UINT ch = calls->MapVirtualKeyA(vk, MAPVK_VK_TO_CHAR);
        if (ch == 0 || (ch & 0x8000)) {
            continue;  // nothing, or a dead key
        }
        // A character that is not punctuation, such as an accented letter, stores 0 here, and the
        // key is then reported by its virtual key number alone.
        vk_map[vk] = uint8_t(punctuation_key(ch));
    }
}

// Ties a bit of wButtons to a generic button name. The order of the table matters:
// scan_xinput_joysticks numbers the buttons a controller has in this order.
struct XInputButton {
    WORD flag;
    int name;
};
const XInputButton xinput_button_map[] = {
    {XINPUT_GAMEPAD_A, INPUT_JOYBUTTON_FACE_DOWN},
    {XINPUT_GAMEPAD_B, INPUT_JOYBUTTON_FACE_RIGHT},
    {XINPUT_GAMEPAD_X, INPUT_JOYBUTTON_FACE_LEFT},
    {XINPUT_GAMEPAD_Y, INPUT_JOYBUTTON_FACE_UP},
    {XINPUT_GAMEPAD_LEFT_SHOULDER, INPUT_JOYBUTTON_L1},
    {XINPUT_GAMEPAD_RIGHT_SHOULDER, INPUT_JOYBUTTON_R1},
    {XINPUT_GAMEPAD_BACK, INPUT_JOYBUTTON_SELECT},
    {XINPUT_GAMEPAD_START, INPUT_JOYBUTTON_START},
    {XINPUT_GAMEPAD_LEFT_THUMB, INPUT_JOYBUTTON_L_STICK},
    {XINPUT_GAMEPAD_RIGHT_THUMB, INPUT_JOYBUTTON_R_STICK},
};
// The directional pad is reported only if the controller claims all four directions.
constexpr WORD XINPUT_DPAD_ALL = XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN
                                 | XINPUT_GAMEPAD_DPAD_LEFT | XINPUT_GAMEPAD_DPAD_RIGHT;

/*------------------------------- Events ---------------------------------*/

void send_event(const InputEvent &event)
{
    if (event_callback) {
        (*event_callback)(&event);
    }
}

void send_keyboard_event(InputEventDetail detail, double timestamp, int key, int system_key,
                         int is_repeat)
{
    InputEvent event{};
    event.type = INPUT_EVENT_KEYBOARD;
    event.detail = detail;
    event.timestamp = timestamp;
    event.keyboard.key = key;
    event.keyboard.system_key = system_key;
    event.keyboard.is_repeat = uint8_t(is_repeat);
    send_event(event);
}

void send_text_event(InputEventDetail detail, double timestamp, int32_t ch)
{
    InputEvent event{};
    event.type = INPUT_EVENT_TEXT;
    event.detail = detail;
    event.timestamp = timestamp;
    event.text.ch = ch;
    send_event(event);
}

// A client coordinate as a fraction of the display size.
float scale_position(int pos, int size)
{
    // Before a display mode is set there is no size to scale by.
    if (size <= 0) {
        return 0.0f;
    }
    // Clamping comes first, so a pointer dragged outside the window still gives a fraction from 0
    // to just below 1. At a width of 800, -5 gives 0 and 900 gives 799/800.
    pos = pos < 0 ? 0 : pos > size - 1 ? size - 1 : pos;
    return float(pos) / float(size);
}

/*------------------------------ Keyboard --------------------------------*/

void handle_key_message(UINT message, WPARAM wParam, LPARAM lParam)
{
    const double now = time_now();
    const unsigned int vk = unsigned(wParam);
    // lParam packs the key state: the low 16 bits hold the repeat count, bit 24 marks an extended
    // key, bit 30 says the key was already down, and bit 31 is set on release.
    const bool extended = (lParam >> 24) & 1;
    const bool was_down = (lParam >> 30) & 1;
    const bool released = (lParam >> 31) & 1;
    const int repeat = int(lParam & 0xFFFF);

    int key = 0;
    if (vk <= 255) {
        key = vk_map[vk];
        // Windows sends the same virtual key for some pairs of keys. The extended bit tells the
        // numpad's Enter and the right Control and Alt keys from their twins.
        if (extended) {
            if (key == KEY_ENTER) {
                key = KEY_NUMPAD_ENTER;
            } else if (vk == VK_SHIFT) {
                key = KEY_RIGHTSHIFT;
            } else if (vk == VK_CONTROL) {
                key = KEY_RIGHTCONTROL;
            } else if (vk == VK_MENU) {
                key = KEY_RIGHTALT;
            }
        }
    }

    InputEventDetail detail;
    // A key without a code is still reported, with key 0 and the virtual key as system_key.
    if (key == 0) {
        detail = released ? INPUT_KEYBOARD_SYSTEM_KEY_UP : INPUT_KEYBOARD_SYSTEM_KEY_DOWN;
    } else {
        detail = released ? INPUT_KEYBOARD_KEY_UP : INPUT_KEYBOARD_KEY_DOWN;
    }
    // A release is never marked as a repeat, although its was-down bit is set. A press is a repeat
    // when the key was already down.
    send_keyboard_event(detail, now, key, int(vk), released ? 0 : was_down);

    if (message != WM_KEYDOWN || !text_active) {
        return;
    }
    InputEventDetail text_detail;
    switch (key) {
    case KEY_BACKSPACE: text_detail = INPUT_TEXT_BACKSPACE; break;
    case KEY_DELETE: text_detail = INPUT_TEXT_DELETE; break;
    case KEY_LEFT: text_detail = INPUT_TEXT_CURSOR_LEFT; break;
    case KEY_RIGHT: text_detail = INPUT_TEXT_CURSOR_RIGHT; break;
    case KEY_HOME: text_detail = INPUT_TEXT_CURSOR_HOME; break;
    case KEY_END: text_detail = INPUT_TEXT_CURSOR_END; break;
    case KEY_ESCAPE: text_detail = INPUT_TEXT_CANCELLED; break;
    case KEY_ENTER:
    case KEY_NUMPAD_ENTER: text_detail = INPUT_TEXT_DONE; break;
    default: return;
    }
    // Holding a key can fold several presses into one message. A repeat count of 3 on backspace
    // must delete three characters, so three events are sent.
    for (int i = 0; i < repeat; i++) {
        send_text_event(text_detail, now, 0);
    }
}

// Turns the UTF-16 units of character messages into whole code points. Control characters up to 31
// are dropped, since keys such as Enter and backspace already send their text events from
// handle_key_message.
void handle_char_message(WPARAM wParam)
{
    const unsigned int unit = unsigned(wParam);
    if (!text_active || unit <= 31) {
        return;
    }
    int32_t ch;
    if (pending_utf16_surrogate) {
        const unsigned int high = pending_utf16_surrogate;
        pending_utf16_surrogate = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            // Each half carries ten bits. 0xD83D followed by 0xDE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600.
            ch = int32_t(0x10000 + ((high & 0x3FF) << 10) + (unit & 0x3FF));
        } else {
            ch = int32_t(unit);
        }
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        // Nothing is sent yet, as a single half is not a character.
        pending_utf16_surrogate = uint16_t(unit);
        return;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A second half without a first one before it cannot be decoded and is dropped.
        return;
    } else {
        ch = int32_t(unit);
    }
    send_text_event(INPUT_TEXT_INPUT, time_now(), ch);
}

/*------------------------------ Mouse, touch -----------------------------*/

void handle_mouse_event(HWND hwnd, InputEventDetail detail, LPARAM lParam, float scroll)
{
    // The casts to int16_t keep the sign. A position left of or above the origin, as with a
    // captured mouse or a second monitor, would otherwise turn into a number near 65535.
    POINT pos = {int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
    // Wheel messages carry screen coordinates, while the button and move messages are already
    // relative to the window.
    if (scroll != 0) {
        ScreenToClient(hwnd, &pos);
    }
    InputEvent event{};
    event.type = INPUT_EVENT_MOUSE;
    event.detail = detail;
    event.timestamp = time_now();
    event.mouse.x = scale_position(pos.x, calls->display_width());
    event.mouse.y = scale_position(pos.y, calls->display_height());
    event.mouse.scroll = scroll;
    send_event(event);
}

void handle_wheel(HWND hwnd, bool vertical, WPARAM wParam, LPARAM lParam)
{
    // The distance is signed and counts 120 for one notch. Touchpads and fine wheels send smaller
    // steps, which become fractions: 60 gives half a notch.
    const int distance = int16_t((wParam >> 16) & 0xFFFF);
    if (distance == 0) {
        return;
    }
    if (vertical) {
        // The sign is turned round for the vertical wheel only: rolling it forward by one notch,
        // +120, gives a scroll of -1, while +120 on the horizontal wheel gives +1.
        handle_mouse_event(hwnd, INPUT_MOUSE_SCROLL_V, lParam, -distance / 120.0f);
    } else {
        handle_mouse_event(hwnd, INPUT_MOUSE_SCROLL_H, lParam, distance / 120.0f);
    }
}

// The slot of a pointer, -1 if it has none.
int lookup_touch(int pointer)
{
    for (int i = 0; i < MAX_TOUCHES; i++) {
        // The id must be tested as well, since a freed slot keeps its old pointer number.
        if (touch_map[i].id != 0 && touch_map[i].pointer == pointer) {
            return i;
        }
    }
    return -1;
}

// Answers 1 when the message belongs to a touch, even if no event came of it, and 0 when the
// pointer is a mouse or touchpad or its type cannot be told. Only a touch-down takes a slot; the
// other messages need one that exists.
int handle_touch_event(HWND hwnd, InputEventDetail detail, WPARAM wParam, LPARAM lParam)
{
    if (!calls->GetPointerType) {
        return 0;
    }
    const int pointer = int(wParam & 0xFFFF);
    DWORD type;
    if (!calls->GetPointerType(UINT32(pointer), &type) || type == POINTER_TYPE_MOUSE
        || type == POINTER_TYPE_TOUCHPAD) {
        return 0;
    }

    int slot = lookup_touch(pointer);
    // The search for a free slot runs only if the pointer has none yet, so a second touch-down for
    // the same pointer keeps its id.
    if (slot < 0 && detail == INPUT_TOUCH_DOWN) {
        for (int i = 0; i < MAX_TOUCHES; i++) {
            if (touch_map[i].id == 0) {
                slot = i;
                touch_map[i].pointer = pointer;
                touch_map[i].id = next_touch_id++;
                // On overflow the counter wraps to 0, which would make the next slot look free.
                if (next_touch_id == 0) {
                    next_touch_id = 1;
                }
                break;
            }
        }
    }
    // Reached by a pointer that found no free slot when it went down, or whose touch-down was
    // never seen.
    if (slot < 0) {
        return 1;
    }

    POINT pos = {int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
    ScreenToClient(hwnd, &pos);
    InputEvent event{};
    event.type = INPUT_EVENT_TOUCH;
    event.detail = detail;
    event.timestamp = time_now();
    event.touch.id = touch_map[slot].id;
    event.touch.x = scale_position(pos.x, calls->display_width());
    event.touch.y = scale_position(pos.y, calls->display_height());
    send_event(event);
    // The slot is freed only after the event has been filled in, because the event takes its id
    // from the slot.
    if (detail == INPUT_TOUCH_UP || detail == INPUT_TOUCH_CANCEL) {
        touch_map[slot].id = 0;
    }
    return 1;
}

/*------------------------------- XInput ---------------------------------*/

void lock_joysticks(void)
{
    sys_mutex_lock(joystick_mutex, -1);
}

void unlock_joysticks(void)
{
    sys_mutex_unlock(joystick_mutex);
}

// Called by sys_input_init and then about once a second by the discovery thread. The system is
// asked without the lock, and the complete record is built in a local variable, so the lock is
// held only to find a number and store the result.
void scan_xinput_joysticks(void)
{
    for (int user = 0; user < XUSER_MAX_COUNT; user++) {
        XINPUT_CAPABILITIES caps;
        std::memset(&caps, 0, sizeof(caps));
        if (calls->XInputGetCapabilities(DWORD(user), XINPUT_FLAG_GAMEPAD, &caps) != ERROR_SUCCESS) {
            continue;
        }
        JoystickInfo record;
        std::memset(&record, 0, sizeof(record));
        record.is_xinput = 1;
        record.xinput_device = user;
        record.xinput_caps = caps;
        // Fills the map with -1, meaning "no such button", for names the controller lacks. Event
        // numbers are then given out without gaps, to the buttons first and to the triggers after
        // them. At most 12 are used, well within button_state.
        std::memset(record.button_map, -1, sizeof(record.button_map));
        const WORD buttons = caps.Gamepad.wButtons;
        record.has_dpad = (buttons & XINPUT_DPAD_ALL) == XINPUT_DPAD_ALL;
        int num_buttons = 0;
        for (const XInputButton &button : xinput_button_map) {
            if (buttons & button.flag) {
                record.button_map[button.name] = int8_t(num_buttons++);
            }
        }
        if (caps.Gamepad.bLeftTrigger) {
            record.button_map[INPUT_JOYBUTTON_L2] = int8_t(num_buttons++);
        }
        if (caps.Gamepad.bRightTrigger) {
            record.button_map[INPUT_JOYBUTTON_R2] = int8_t(num_buttons++);
        }
        record.num_buttons = num_buttons;
        // A stick counts only with both its axes. The right stick alone sets the count to 2, since
        // events name the right stick by index 1.
        if (caps.Gamepad.sThumbLX && caps.Gamepad.sThumbLY) {
            record.num_sticks = 1;
        }
        if (caps.Gamepad.sThumbRX && caps.Gamepad.sThumbRY) {
            record.num_sticks = 2;
        }

        lock_joysticks();
        int number = -1;
        bool known_and_connected = false;
        for (int i = 0; i < num_joysticks; i++) {
            // A controller that returns to the same XInput user slot gets its old joystick number
            // back. One that is still connected is left alone, because a new record would wipe its
            // button and stick state.
            if (joysticks[i].is_xinput && joysticks[i].xinput_device == user) {
                if (joystick_info[i].connected) {
                    known_and_connected = true;
                } else {
                    number = i;
                }
                break;
            }
        }
        if (known_and_connected) {
            unlock_joysticks();
            continue;
        }
        if (number < 0) {
            number = take_joystick_number();
            if (number < 0) {
                unlock_joysticks();
                // With the arrays unable to grow there is no number for the remaining controllers
                // either. The next round of the discovery thread tries again.
                return;
            }
        }
        // Replaces the whole record, so all buttons start as released, sticks as centred and no
        // rumble as running. take_joystick_number has already freed the HID data of an old record.
        joysticks[number] = record;
        joystick_info[number].connected = 1;
        joystick_info[number].can_rumble =
            caps.Vibration.wLeftMotorSpeed != 0 || caps.Vibration.wRightMotorSpeed != 0;
        joystick_info[number].num_buttons = record.num_buttons;
        joystick_info[number].num_sticks = record.num_sticks;
        send_joystick_event(INPUT_JOYSTICK_CONNECTED, time_now(), number, 0, 0, 0);
        unlock_joysticks();
    }
}

float scale_stick(SHORT raw)
{
    // The negative side has one more step than the positive one. Dividing each by its own limit
    // makes -32768 exactly -1 and 32767 exactly 1.
    return raw < 0 ? float(raw) / 32768.0f : float(raw) / 32767.0f;
}

// Compares the controller's present state with the stored one and sends an event for each
// difference. The caller holds the joystick lock and has made sure that the joystick is connected
// and an XInput one.
void poll_xinput_joystick(int number)
{
    JoystickInfo &joystick = joysticks[number];
    const double now = time_now();
    XINPUT_STATE state;
    std::memset(&state, 0, sizeof(state));
    // A failed read is how a pulled controller is noticed. The record stays, so that
    // scan_xinput_joysticks can find its number again.
    if (calls->XInputGetState(DWORD(joystick.xinput_device), &state) != ERROR_SUCCESS) {
        joystick_info[number].connected = 0;
        send_joystick_event(INPUT_JOYSTICK_DISCONNECTED, now, number, 0, 0, 0);
        return;
    }
    const XINPUT_GAMEPAD &pad = state.Gamepad;

    for (const XInputButton &button : xinput_button_map) {
        const int index = joystick.button_map[button.name];
        if (index < 0) {
            continue;
        }
        const uint8_t held = (pad.wButtons & button.flag) != 0;
        if (held != joystick.button_state[index]) {
            joystick.button_state[index] = held;
            send_joystick_event(held ? INPUT_JOYSTICK_BUTTON_DOWN : INPUT_JOYSTICK_BUTTON_UP, now,
                                number, index, 0, 0);
        }
    }

    const struct {
        int name;
        BYTE value;
    } triggers[] = {{INPUT_JOYBUTTON_L2, pad.bLeftTrigger}, {INPUT_JOYBUTTON_R2, pad.bRightTrigger}};
    for (const auto &trigger : triggers) {
        const int index = joystick.button_map[trigger.name];
        if (index < 0) {
            continue;
        }
        uint8_t &held = joystick.button_state[index];
        if (held && trigger.value < TRIGGER_RELEASE_BELOW) {
            held = 0;
            send_joystick_event(INPUT_JOYSTICK_BUTTON_UP, now, number, index, 0, 0);
        } else if (!held && trigger.value > TRIGGER_PRESS_ABOVE) {
            held = 1;
            send_joystick_event(INPUT_JOYSTICK_BUTTON_DOWN, now, number, index, 0, 0);
        }
    }

    const SHORT sticks[2][2] = {{pad.sThumbLX, pad.sThumbLY}, {pad.sThumbRX, pad.sThumbRY}};
    for (int stick = 0; stick < 2 && stick < joystick.num_sticks; stick++) {
        const float x = scale_stick(sticks[stick][0]);
        // XInput counts up as positive. The sign is turned so that down is positive, as in the
        // directional pad events below.
        const float y = -scale_stick(sticks[stick][1]);
        if (x != joystick.stick_state[stick][0] || y != joystick.stick_state[stick][1]) {
            joystick.stick_state[stick][0] = x;
            joystick.stick_state[stick][1] = y;
            send_joystick_event(INPUT_JOYSTICK_STICK_CHANGE, now, number, stick, x, y);
        }
    }

    if (joystick.has_dpad) {
        const uint8_t up = (pad.wButtons & XINPUT_GAMEPAD_DPAD_UP) != 0;
        const uint8_t down = (pad.wButtons & XINPUT_GAMEPAD_DPAD_DOWN) != 0;
        const uint8_t left = (pad.wButtons & XINPUT_GAMEPAD_DPAD_LEFT) != 0;
        const uint8_t right = (pad.wButtons & XINPUT_GAMEPAD_DPAD_RIGHT) != 0;
        // Opposite directions cancel out: left and right together give 0. An event is sent only if
        // the resulting direction changes, yet the four states are stored each time, since the
        // next comparison is made from them.
        const int x = right - left, y = down - up;
        const int old_x = joystick.dpad_state_right - joystick.dpad_state_left;
        const int old_y = joystick.dpad_state_down - joystick.dpad_state_up;
        if (x != old_x || y != old_y) {
            send_joystick_event(INPUT_JOYSTICK_DPAD_CHANGE, now, number, 0, float(x), float(y));
        }
        joystick.dpad_state_up = up;
        joystick.dpad_state_down = down;
        joystick.dpad_state_left = left;
        joystick.dpad_state_right = right;
    }
}

void set_xinput_rumble(const JoystickInfo &joystick, float left, float right)
{
    XINPUT_VIBRATION vibration;
    vibration.wLeftMotorSpeed = WORD(std::lround(left * 65535.0f));
    vibration.wRightMotorSpeed = WORD(std::lround(right * 65535.0f));
    calls->XInputSetState(DWORD(joystick.xinput_device), &vibration);
}

/*------------------------- Discovery and set-up -------------------------*/

int joystick_discovery_thread(void *)
{
    // From Vista on, raw input reports arrivals and removals by message, so the HID scan is needed
    // only on older systems. XInput has no such message and is scanned on each of them.
    const bool vista = windows_version_is_at_least(0x0600);
    for (;;) {
        // The wait serves as timer and as stop signal in one. A timeout starts the next scan after
        // a second, while a signal from sys_input_cleanup ends the thread without waiting for the
        // second to pass.
        if (sys_semaphore_wait(discovery_stop, 1.0f)) {
            return 0;
        }
        if (xinput_on) {
            scan_xinput_joysticks();
        }
        if (!vista && hid_on) {
            scan_rawinput_joysticks();
        }
    }
}

// Whether an environment switch allows a device kind: anything but "0".
bool switch_allows(const char *name)
{
    char *value = windows_getenv(name);
    // An unset variable gives null and counts as allowed.
    const bool allowed = !value || std::strcmp(value, "0") != 0;
    mem_free(value);
    return allowed;
}

// The function address passes through void pointer on its way to the type of the table entry. If
// the name is missing the entry is null, and the false result stops the chain of && in
// load_system_calls.
template <typename T>
bool take_entry(HMODULE library, const char *name, T *entry_ret)
{
    *entry_ret = reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddress(library, name)));
    return *entry_ret != nullptr;
}

// Fills the table with functions linked directly and with those looked up by name. A library
// counts only if all the functions needed from it are found; otherwise it is released and its
// entries are cleared.
void load_system_calls(void)
{
    WindowsInputCalls &c = system_calls;
    std::memset(&c, 0, sizeof(c));
    c.GetRawInputDeviceList = GetRawInputDeviceList;
    c.GetRawInputDeviceInfoU = GetRawInputDeviceInfoU;
    c.GetRawInputData = GetRawInputData;
    c.RegisterRawInputDevices = RegisterRawInputDevices;
    c.CreateFileU = CreateFileU;
    c.WriteFile = WriteFile;
    c.CloseHandle = CloseHandle;
    c.MapVirtualKeyA = MapVirtualKeyA;
    c.display_width = graphics_display_width;
    c.display_height = graphics_display_height;
    // Windows 8 and later only, so found by name.
    take_entry(GetModuleHandleA("user32.dll"), "GetPointerType", &c.GetPointerType);

    // If the switch forbids raw input the library is not loaded at all, and hid_on becomes false
    // through the null handle.
    if (switch_allows("QUARN_WINDOWS_USE_RAWINPUT")) {
        hid_library = LoadLibraryU("hid.dll");
        if (hid_library) {
            const bool all = take_entry(hid_library, "HidD_GetProductString", &c.HidD_GetProductString)
                && take_entry(hid_library, "HidD_GetSerialNumberString",
                              &c.HidD_GetSerialNumberString)
                && take_entry(hid_library, "HidP_GetCaps", &c.HidP_GetCaps)
                && take_entry(hid_library, "HidP_GetSpecificButtonCaps",
                              &c.HidP_GetSpecificButtonCaps)
                && take_entry(hid_library, "HidP_GetSpecificValueCaps",
                              &c.HidP_GetSpecificValueCaps)
                && take_entry(hid_library, "HidP_GetUsageValue", &c.HidP_GetUsageValue)
                && take_entry(hid_library, "HidP_GetUsagesEx", &c.HidP_GetUsagesEx);
            if (!all) {
                FreeLibrary(hid_library);
                hid_library = nullptr;
            }
        }
    }
    // Also covers a library that lacked some function: the entries found before the gap would
    // otherwise point into a library that has been freed.
    if (!hid_library) {
        c.HidD_GetProductString = nullptr;
        c.HidD_GetSerialNumberString = nullptr;
        c.HidP_GetCaps = nullptr;
        c.HidP_GetSpecificButtonCaps = nullptr;
        c.HidP_GetSpecificValueCaps = nullptr;
        c.HidP_GetUsageValue = nullptr;
        c.HidP_GetUsagesEx = nullptr;
    }

    if (switch_allows("QUARN_WINDOWS_USE_XINPUT")) {
        xinput_library = LoadLibraryU("xinput1_4.dll");
        // The newer XInput library is tried first and the older one serves where it does not
        // exist.
        if (!xinput_library) {
            xinput_library = LoadLibraryU("xinput1_3.dll");
        }
        if (xinput_library) {
            const bool all =
                take_entry(xinput_library, "XInputGetCapabilities", &c.XInputGetCapabilities)
                && take_entry(xinput_library, "XInputGetState", &c.XInputGetState)
                && take_entry(xinput_library, "XInputSetState", &c.XInputSetState);
            if (!all) {
                FreeLibrary(xinput_library);
                xinput_library = nullptr;
            }
        }
    }
    if (!xinput_library) {
        c.XInputGetCapabilities = nullptr;
        c.XInputGetState = nullptr;
        c.XInputSetState = nullptr;
    }
}

// With an override table both handles are null, and only the two flags are reset. It must not run
// while the discovery thread is alive, since the thread calls into these libraries.
void unload_libraries(void)
{
    if (hid_library) {
        FreeLibrary(hid_library);
        hid_library = nullptr;
    }
    if (xinput_library) {
        FreeLibrary(xinput_library);
        xinput_library = nullptr;
    }
    hid_on = xinput_on = false;
}

// Closes every device file and frees every record and both arrays.
void free_joysticks(void)
{
    // Only HID records own anything beyond the array itself. This must come before
    // unload_libraries and while calls is still set, as closing a device file goes through the
    // table.
    for (int i = 0; i < num_joysticks; i++) {
        if (!joysticks[i].is_xinput) {
            free_hid_leftovers(&joysticks[i]);
        }
    }
    mem_free(joysticks);
    mem_free(joystick_info);
    joysticks = nullptr;
    joystick_info = nullptr;
    num_joysticks = 0;
}

// Adds the registration when a window is created and takes it away when it is destroyed. Removal
// needs a null target window, which the table already holds.
void register_joystick_devices(HWND hwnd, bool add)
{
    RAWINPUTDEVICE joystick_descs[2] = {
        {1, 4, 0, nullptr},  // joysticks
        {1, 5, 0, nullptr},  // game pads
    };
    for (RAWINPUTDEVICE &desc : joystick_descs) {
        if (add) {
            // RIDEV_INPUTSINK delivers reports even when the window is in the background, so the
            // choice to ignore them is made in windows_handle_input_message. RIDEV_DEVNOTIFY asks
            // for the arrival and removal messages and is known only from Vista on.
            desc.dwFlags = windows_version_is_at_least(0x0600) ? RIDEV_INPUTSINK | RIDEV_DEVNOTIFY
                                                                : RIDEV_INPUTSINK;
            desc.hwndTarget = hwnd;
        } else {
            desc.dwFlags = RIDEV_REMOVE;
        }
    }
    if (calls->RegisterRawInputDevices) {
        calls->RegisterRawInputDevices(joystick_descs, 2, sizeof(RAWINPUTDEVICE));
    }
}

}  // namespace

/*---------------------- Shared with the HID side ------------------------*/

namespace windows_input {

void send_joystick_event(InputEventDetail detail, double timestamp, int device, int index,
                         float x, float y)
{
    InputEvent event{};
    event.type = INPUT_EVENT_JOYSTICK;
    event.detail = detail;
    event.timestamp = timestamp;
    event.joystick.device = device;
    event.joystick.index = index;
    event.joystick.x = x;
    event.joystick.y = y;
    send_event(event);
}

// May be called again on a closed record, as the handle is null after the first call.
void close_raw_device(JoystickInfo *joystick)
{
    if (joystick->raw_device) {
        calls->CloseHandle(joystick->raw_device);
        joystick->raw_device = nullptr;
    }
}

void free_hid_leftovers(JoystickInfo *joystick)
{
    // A device dropped by the scan rather than a removal message still has
    // its file open.
    close_raw_device(joystick);
    // Each pointer is cleared after it is freed, so a second call on the same record finds nothing
    // left to free.
    mem_free(joystick->preparsed_data);
    joystick->preparsed_data = nullptr;
    mem_free(joystick->input_state);
    joystick->input_state = nullptr;
    joystick->num_input_state = 0;
    hidjoy_destroy(joystick->hid_handle);
    joystick->hid_handle = nullptr;
}

int take_joystick_number(void)
{
    for (int i = 0; i < num_joysticks; i++) {
        // Disconnected numbers are used again before the arrays grow, which keeps joystick numbers
        // low. The returned record may still hold old fields, so the caller must overwrite it
        // completely.
        if (!joystick_info[i].connected) {
            if (!joysticks[i].is_xinput) {
                free_hid_leftovers(&joysticks[i]);
            }
            return i;
        }
    }
    // Both arrays grow by one. num_joysticks changes only after both have succeeded. If the second
    // one fails, the first is merely longer than needed and its new address is already stored, so
    // the next attempt starts from a consistent state.
    const int count = num_joysticks + 1;
    JoystickInfo *new_joysticks = static_cast<JoystickInfo *>(
        mem_realloc(joysticks, int64_t(sizeof(JoystickInfo)) * count, 0));
    if (!new_joysticks) {
        return -1;
    }
    joysticks = new_joysticks;
    SysInputJoystick *new_info = static_cast<SysInputJoystick *>(
        mem_realloc(joystick_info, int64_t(sizeof(SysInputJoystick)) * count, 0));
    if (!new_info) {
        return -1;
    }
    joystick_info = new_info;
    // The grown part of the arrays holds arbitrary bytes, and a zeroed entry counts as
    // disconnected and without HID data.
    std::memset(&joysticks[num_joysticks], 0, sizeof(JoystickInfo));
    std::memset(&joystick_info[num_joysticks], 0, sizeof(SysInputJoystick));
    num_joysticks = count;
    return count - 1;
}

}  // namespace windows_input

/*---------------------------- The interface -----------------------------*/

namespace {

BOOL CALLBACK init_message_lock(PINIT_ONCE, PVOID, PVOID *)
{
    InitializeCriticalSection(&input_message_lock);
    return TRUE;
}

// The program entry prepares the lock before any window exists; programs
// that start elsewhere (tests, tools) get it on first use, since a window
// procedure may call in before the input layer ever starts.
void lock_messages(void)
{
    // Lets exactly one thread create the critical section and makes any others wait for it, so it
    // does not matter whether the program entry or a window message gets here first.
    InitOnceExecuteOnce(&input_message_lock_once, init_message_lock, nullptr, nullptr);
    EnterCriticalSection(&input_message_lock);
}

void unlock_messages(void)
{
    LeaveCriticalSection(&input_message_lock);
}

}  // namespace

// Takes effect at the next sys_input_init; a layer that is already running keeps the table it
// started with.
void windows_input_set_calls(const WindowsInputCalls *new_calls)
{
    override_calls = new_calls;
}

void windows_init_input_message_lock(void)
{
    InitOnceExecuteOnce(&input_message_lock_once, init_message_lock, nullptr, nullptr);
}

// While the flag is on, pointer messages are left unhandled. sys_input_init turns it off, so it
// has to be set after each start.
void windows_set_touch_to_mouse(int enable)
{
    touch_to_mouse = enable != 0;
}

// Answers 1 on success and 0 on failure, and a failure undoes what was set up before it. The
// receiver may already be called before this function returns, because the first scans send an
// event for each joystick found.
int sys_input_init(InputEventCallback *receiver)
{
    if (!receiver) {
        return 0;
    }
    // Must be stored before the scans, which send their connection events through it.
    event_callback = receiver;

    if (override_calls) {
        calls = override_calls;
        // An override table may leave out functions. A device kind is switched on only if every
        // library function it needs is there, so the rest of the code can call them without
        // testing for null.
        hid_on = switch_allows("QUARN_WINDOWS_USE_RAWINPUT") && calls->HidP_GetUsagesEx
                 && calls->HidD_GetProductString && calls->HidD_GetSerialNumberString
                 && calls->HidP_GetCaps && calls->HidP_GetSpecificButtonCaps
                 && calls->HidP_GetSpecificValueCaps && calls->HidP_GetUsageValue;
        xinput_on = switch_allows("QUARN_WINDOWS_USE_XINPUT") && calls->XInputGetCapabilities
                    && calls->XInputGetState && calls->XInputSetState;
    } else {
        load_system_calls();
        calls = &system_calls;
        hid_on = hid_library != nullptr;
        xinput_on = xinput_library != nullptr;
    }

    joystick_ignore_focus = true;

    joystick_mutex = sys_mutex_create(0, 0);
    if (!joystick_mutex) {
        unload_libraries();
        event_callback = nullptr;
        return 0;
    }
    // The first scans run here rather than on the thread, so joysticks that are already plugged in
    // are known when the function returns.
    if (xinput_on) {
        scan_xinput_joysticks();
    }
    if (hid_on) {
        scan_rawinput_joysticks();
    }

    discovery_stop = sys_semaphore_create(0, 1);
    const ThreadAttributes attributes{};
    if (discovery_stop) {
        discovery_thread = sys_thread_create(&attributes, joystick_discovery_thread, nullptr);
    }
    if (!discovery_stop || !discovery_thread) {
        if (discovery_stop) {
            sys_semaphore_destroy(discovery_stop);
            discovery_stop = nullptr;
        }
        // The joysticks found by the first scans are freed here too. The order matters: records go
        // first, while calls and the libraries are still usable.
        free_joysticks();
        sys_mutex_destroy(joystick_mutex);
        joystick_mutex = nullptr;
        unload_libraries();
        event_callback = nullptr;
        return 0;
    }

    // Touch needs Windows 8, version 6.2, and a digitizer that is built in. The flag only informs
    // sys_input_info and does not keep touch messages from being handled.
    touch_available = windows_version_is_at_least(0x0602)
                      && (GetSystemMetrics(SM_DIGITIZER) & NID_INTEGRATED_TOUCH);
    touch_to_mouse = false;
    std::memset(touch_map, 0, sizeof(touch_map));

    reset_vk_map();
    update_vk_map();
    text_active = false;
    next_touch_id = 1;

    // Comes last, so a window message on another thread sees either a closed handler or a layer
    // that is completely set up.
    lock_messages();
    initted = true;
    unlock_messages();
    return 1;
}

// Also works after a failed or missing start, as each step tests its handle or finds empty arrays.
void sys_input_cleanup(void)
{
    // Taking the lock waits for a message that is being handled on another thread. After this
    // block no handler can touch the state that is freed below.
    lock_messages();
    initted = false;
    unlock_messages();

    if (discovery_thread) {
        // The thread must be gone before the mutex, the records and the libraries go away, as it
        // uses all three.
        sys_semaphore_signal(discovery_stop);
        sys_thread_wait(discovery_thread, nullptr);
        discovery_thread = nullptr;
    }
    if (discovery_stop) {
        sys_semaphore_destroy(discovery_stop);
        discovery_stop = nullptr;
    }
    if (joystick_mutex) {
        sys_mutex_destroy(joystick_mutex);
        joystick_mutex = nullptr;
    }
    free_joysticks();
    unload_libraries();
    event_callback = nullptr;
}

void sys_input_update(void)
{
    windows_update_window();

    lock_joysticks();
    const double now = time_now();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickInfo &joystick = joysticks[i];
        // A rumble_timeout of 0 means that no rumble has to be ended. It is set back to 0 after
        // the stop, so the motors are switched off once and not again in each frame.
        if (!joystick_info[i].connected || joystick.rumble_timeout == 0
            || now < joystick.rumble_timeout) {
            continue;
        }
        if (joystick.is_xinput) {
            set_xinput_rumble(joystick, 0, 0);
        } else {
            write_hid_rumble(&joystick, 0, 0);
        }
        joystick.rumble_timeout = 0;
    }

    // Without focus the controllers are not polled if unfocused input is off. The stored state
    // then stays as it was, and changes made meanwhile are sent as events at the first poll
    // afterwards.
    if (xinput_on && (joystick_ignore_focus || sys_graphics_has_focus())) {
        for (int i = 0; i < num_joysticks; i++) {
            if (joystick_info[i].connected && joysticks[i].is_xinput) {
                poll_xinput_joystick(i);
            }
        }
    }
    unlock_joysticks();
}

void sys_input_info(SysInputInfo *info_ret)
{
    info_ret->has_joystick = num_joysticks > 0;
    info_ret->num_joysticks = num_joysticks;
    // Points at the live array, which can move when a joystick is added, so it should be asked for
    // anew instead of being kept.
    info_ret->joysticks = joystick_info;
    info_ret->has_keyboard = 1;
    info_ret->keyboard_is_full = 1;
    info_ret->has_mouse = 1;
    info_ret->has_text = 1;
    info_ret->text_uses_custom_interface = 0;
    info_ret->text_has_prompt = 0;
    info_ret->has_touch = touch_available;
}

void sys_input_grab(int grab)
{
    windows_set_mouse_grab(grab);
}

int sys_input_is_suspend_requested(void)
{
    return 0;
}

void sys_input_acknowledge_suspend_request(void)
{
}

// On is the setting after sys_input_init. It governs both the polling of XInput controllers and
// the handling of raw input that arrives in the background.
void sys_input_enable_unfocused_joystick(int enable)
{
    joystick_ignore_focus = enable != 0;
}

// Gives a copy the caller has to free, or null for a number that is out of range or disconnected.
// The copy is made under the lock, because the HID object that holds the name can be freed when
// its number is given to another device.
char *sys_input_joystick_copy_name(int index)
{
    char *name = nullptr;
    lock_joysticks();
    if (index >= 0 && index < num_joysticks && joystick_info[index].connected) {
        name = mem_strdup(joysticks[index].is_xinput ? "XInput"
                                                     : hidjoy_name(joysticks[index].hid_handle),
                          0);
    }
    unlock_joysticks();
    return name;
}

// Answers -1 for a button the joystick lacks and for a joystick that is not connected.
int sys_input_joystick_button_mapping(int index, int name)
{
    int button = -1;
    lock_joysticks();
    if (index >= 0 && index < num_joysticks && joystick_info[index].connected) {
        if (joysticks[index].is_xinput) {
            if (name >= 0 && name < INPUT_JOYBUTTON__NUM) {
                button = joysticks[index].button_map[name];
            }
        } else {
            button = hidjoy_button_mapping(joysticks[index].hid_handle, name);
        }
    }
    unlock_joysticks();
    return button;
}

void sys_input_joystick_rumble(int index, float left, float right, float time)
{
    lock_joysticks();
    if (index >= 0 && index < num_joysticks && joystick_info[index].connected) {
        JoystickInfo &joystick = joysticks[index];
        if (joystick.is_xinput) {
            set_xinput_rumble(joystick, left, right);
        } else {
            write_hid_rumble(&joystick, left, right);
        }
        // The end is stored as a point in time that sys_input_update compares with the clock, so a
        // rumble stops only as long as updates keep coming. A new call replaces the earlier end,
        // and a call with both strengths 0 clears it.
        joystick.rumble_timeout = (left > 0 || right > 0) ? time_now() + time : 0;
    }
    unlock_joysticks();
}

void sys_input_mouse_set_position(float x, float y)
{
    HWND window = windows_window();
    if (!window) {
        return;
    }
    const int width = graphics_display_width(), height = graphics_display_height();
    // The reverse of scale_position, limited to the last pixel: at a width of 800, 0.5 gives 400,
    // and 1.0 gives 800, which is cut to 799.
    auto to_pixel = [](float f, int size) {
        long pixel = std::lround(f * float(size));
        return int(pixel < 0 ? 0 : pixel > size - 1 ? size - 1 : pixel);
    };
    POINT pos = {to_pixel(x, width), to_pixel(y, height)};
    ClientToScreen(window, &pos);
    SetCursorPos(pos.x, pos.y);
}

void sys_input_text_set_state(int on, const char *, const char *)
{
    text_active = on != 0;
}

// The entry point for the window procedure. The result is 1 for character messages and for pointer
// messages that belong to a touch, and 0 for everything else, even if an event was sent. The lock
// is held for the whole call; a critical section lets the same thread enter again, so a message
// that arrives in the middle of another one does not block.
int windows_handle_input_message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    lock_messages();
    int result = 0;
    if (!initted) {
        unlock_messages();
        return 0;
    }
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
        if (hid_on) {
            register_joystick_devices(hwnd, message == WM_CREATE);
        }
        break;
    case WM_INPUTLANGCHANGE:
        update_vk_map();
        break;
    case WM_INPUT_DEVICE_CHANGE:
        if (hid_on) {
            // For these messages wParam tells arrival from removal and lParam is the raw input
            // device handle.
            if (wParam == GIDC_ARRIVAL) {
                add_rawinput_joystick(reinterpret_cast<HANDLE>(lParam));
            } else if (wParam == GIDC_REMOVAL) {
                remove_rawinput_joystick(reinterpret_cast<HANDLE>(lParam));
            }
        }
        break;
    case WM_INPUT:
        // RIM_INPUT marks a report that came while the program was in the foreground. Others are
        // handled only if unfocused joystick input is on.
        if (hid_on && (GET_RAWINPUT_CODE_WPARAM(wParam) == RIM_INPUT || joystick_ignore_focus)) {
            handle_rawinput_joystick(reinterpret_cast<HRAWINPUT>(lParam));
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        handle_key_message(message, wParam, lParam);
        break;
    case WM_CHAR:
    case WM_UNICHAR:
        handle_char_message(wParam);
        // Set even when text entry is off or the character was dropped.
        result = 1;
        break;
    case WM_MOUSEMOVE: handle_mouse_event(hwnd, INPUT_MOUSE_MOVE, lParam, 0); break;
    case WM_LBUTTONDOWN: handle_mouse_event(hwnd, INPUT_MOUSE_LMB_DOWN, lParam, 0); break;
    case WM_LBUTTONUP: handle_mouse_event(hwnd, INPUT_MOUSE_LMB_UP, lParam, 0); break;
    case WM_RBUTTONDOWN: handle_mouse_event(hwnd, INPUT_MOUSE_RMB_DOWN, lParam, 0); break;
    case WM_RBUTTONUP: handle_mouse_event(hwnd, INPUT_MOUSE_RMB_UP, lParam, 0); break;
    case WM_MBUTTONDOWN: handle_mouse_event(hwnd, INPUT_MOUSE_MMB_DOWN, lParam, 0); break;
    case WM_MBUTTONUP: handle_mouse_event(hwnd, INPUT_MOUSE_MMB_UP, lParam, 0); break;
    case WM_MOUSEWHEEL: handle_wheel(hwnd, true, wParam, lParam); break;
    case WM_MOUSEHWHEEL: handle_wheel(hwnd, false, wParam, lParam); break;
    case WM_POINTERUPDATE:
    case WM_POINTERDOWN:
    case WM_POINTERUP:
    case WM_POINTERCAPTURECHANGED:
        // With touch_to_mouse on, the result stays 0 and no touch event is sent.
        if (!touch_to_mouse) {
            const InputEventDetail detail = message == WM_POINTERUPDATE ? INPUT_TOUCH_MOVE
                                            : message == WM_POINTERDOWN ? INPUT_TOUCH_DOWN
                                            : message == WM_POINTERUP   ? INPUT_TOUCH_UP
                                                                        : INPUT_TOUCH_CANCEL;
            result = handle_touch_event(hwnd, detail, wParam, lParam);
        }
        break;
    default:
        break;
    }
    unlock_messages();
    return result;
}
