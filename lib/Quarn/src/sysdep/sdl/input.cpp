// The SDL input layer: keyboard, text, mouse, wheel and touch events from the
// window layer's event pump become engine input events, and joysticks are
// found through SDL and polled once a frame.  Everything here runs on the
// game's thread, which also runs the pump.

#include "sysdep/sdl/sdl-input.h"

#include <cmath>
#include <cstring>

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/memory.h>
#include <quarn/strutil.h>
#include <quarn/time.h>

#include "sysdep/misc/joystick-db.h"
#include "sysdep/sdl/window.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/sys-input.h"
#include "sysdep/sys-misc.h"

namespace {

// Turns SDL events and polled device state into InputEvent values and passes them synchronously to
// the one callback set by sys_input_init. In each frame sys_input_update runs the window pump,
// which calls back into sdl_input_handle_event, and then compares the connected joysticks with
// their last reported state and sends the differences. A joystick's number is its index in two
// parallel arrays, one private to this layer and one describing the device to the front end.
// Numbers outlive a disconnection, so a returning device can take its old one. Nothing is sent
// before sys_input_init or after sys_input_cleanup.
constexpr int MAX_BUTTONS = 64;
constexpr int MAX_STICKS = 3;
constexpr int TOUCH_MAP_SIZE = 32;

// Analogue triggers of game controllers press above 135/255 of their travel
// and release below 120/255.
constexpr int TRIGGER_PRESS = 135;
constexpr int TRIGGER_RELEASE = 120;
// Hysteresis of analogue triggers from the joystick table, on the -1..+1 scale.
constexpr float TABLE_TRIGGER_THRESHOLD = 0.0625f;

// The layer's own state of one joystick number. add_joystick builds it in a local variable and
// copies it into the list, so it must stay plain data that memset and assignment can handle.
struct JoystickRecord {
    SDL_JoystickID instance;  // -1 once removed
    bool is_controller;
    SDL_GameController *controller;  // set for game controllers
    SDL_Joystick *joystick;          // set for other joysticks
    uint16_t vendor_id, product_id;
    // Owned copy. It survives a disconnection and is freed when the number is taken again or at
    // cleanup.
    char *name;
    int num_buttons;
    int num_real_buttons;  // buttons read from the device, the rest are triggers
    int num_sticks;
    // Deadline on the time_now() clock at which sys_input_update stops the motors.
    double rumble_timeout;  // 0 = no rumble running
    int8_t button_map[INPUT_JOYBUTTON__NUM];
    // Last reported state of the buttons below num_real_buttons. Triggers keep theirs in l2_held
    // and r2_held: after 64 real buttons they are numbered 64 and 65, past the end of this array.
    uint8_t button_state[MAX_BUTTONS];
    uint8_t l2_held, r2_held;
    // Game controllers: the SDL button behind each button number.
    SDL_GameControllerButton controller_button[MAX_BUTTONS];
    // Other joysticks: SDL axis of each stick coordinate and trigger, -1 = none.
    int stick_axis[MAX_STICKS][2];
    int l2_axis, r2_axis;
    // A d-pad made of buttons. One read from a hat sets dpad_from_hat instead.
    bool has_dpad;
    bool dpad_from_hat;
    int8_t dpad_button[4];  // up, down, left, right; -1 = none
    uint8_t dpad_up, dpad_down, dpad_left, dpad_right;
    // Last reported position. It starts at 0, 0, so a stick that is centred when connected sends
    // nothing.
    float stick_state[MAX_STICKS][2];
};

// Ties a touch device and finger pair to the engine's touch id, from finger down to finger up.
struct TouchSlot {
    SDL_TouchID touch;
    SDL_FingerID finger;
    unsigned int id;  // 0 = free
};

bool initted;
InputEventCallback *event_callback;
bool use_controllers, use_joysticks;
// True while this layer holds a successful start of SDL_INIT_GAMECONTROLLER, which
// sys_input_cleanup must give back.
bool joystick_subsystem;
bool joystick_ignore_focus;
bool text_active;
bool touch_available;
bool touch_to_mouse;
TouchSlot touch_map[TOUCH_MAP_SIZE];
unsigned int next_touch_id;

// Parallel to joystick_info: both have num_joysticks entries in use. Either array may move in
// take_joystick_number, so pointers into them must not be held across the event pump.
JoystickRecord *joysticks;
SysInputJoystick *joystick_info;
int num_joysticks;
// The copy handed to the front end; replaced only by sys_input_info, so that
// devices arriving during a frame never move what the front end reads.
SysInputJoystick *info_copy;
int info_copy_size;

// The buttons of a game controller in numbering order, with their names.
const struct {
    SDL_GameControllerButton button;
    int name;
} controller_buttons[] = {
    {SDL_CONTROLLER_BUTTON_A, INPUT_JOYBUTTON_FACE_DOWN},
    {SDL_CONTROLLER_BUTTON_B, INPUT_JOYBUTTON_FACE_RIGHT},
    {SDL_CONTROLLER_BUTTON_X, INPUT_JOYBUTTON_FACE_LEFT},
    {SDL_CONTROLLER_BUTTON_Y, INPUT_JOYBUTTON_FACE_UP},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, INPUT_JOYBUTTON_L1},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, INPUT_JOYBUTTON_R1},
    {SDL_CONTROLLER_BUTTON_BACK, INPUT_JOYBUTTON_SELECT},
    {SDL_CONTROLLER_BUTTON_START, INPUT_JOYBUTTON_START},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, INPUT_JOYBUTTON_L_STICK},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, INPUT_JOYBUTTON_R_STICK},
};

/*--------------------------------- Sending ----------------------------------*/

InputEvent new_event(InputEventType type, InputEventDetail detail, double timestamp)
{
    InputEvent event;
    // Zeroed first, so that fields the sender does not fill read 0 rather than stack leftovers.
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    event.detail = detail;
    event.timestamp = timestamp;
    return event;
}

// The receiver runs inside this call and gets a pointer to the sender's local variable, so it must
// copy whatever it wants to keep.
void send(const InputEvent &event)
{
    if (event_callback) {
        (*event_callback)(&event);
    }
}

void send_joystick(InputEventDetail detail, double timestamp, int device, int index, float x,
                   float y)
{
    InputEvent event = new_event(INPUT_EVENT_JOYSTICK, detail, timestamp);
    event.joystick.device = device;
    event.joystick.index = index;
    event.joystick.x = x;
    event.joystick.y = y;
    send(event);
}

void send_text(InputEventDetail detail, double timestamp, int32_t ch)
{
    InputEvent event = new_event(INPUT_EVENT_TEXT, detail, timestamp);
    event.text.ch = ch;
    send(event);
}

// A pixel coordinate as a fraction of the display, clamped into it.
float display_fraction(float pixel, int size)
{
    if (size <= 0) {
        return 0;  // no display: nothing to divide by
    }
    // Whole pixels first, then the clamp, so the result stays below 1. With size 800, pixel 400.7
    // gives 400 / 800 = 0.5, and pixel 850 is pulled back to 799, giving 0.99875.
    float clamped = std::floor(pixel);
    // A negated test, so that NaN, which fails >=, ends up as 0 too.
    if (!(clamped >= 0)) {
        clamped = 0;
    } else if (clamped > float(size - 1)) {
        clamped = float(size - 1);
    }
    return clamped / float(size);
}

/*--------------------------------- Keyboard ---------------------------------*/

int punctuation_key(SDL_Keycode ch)
{
    // ASCII punctuation comes in four runs, split by the digits and letters, and the key codes are
    // taken to run in the same order: ';' is 0x3B, one past ':', so it becomes KEY_COLON + 1.
    if (ch >= 0x20 && ch <= 0x2F) {
        return KEY_SPACE + (ch - 0x20);
    } else if (ch >= 0x3A && ch <= 0x40) {
        return KEY_COLON + (ch - 0x3A);
    } else if (ch >= 0x5B && ch <= 0x60) {
        return KEY_LEFTBRACKET + (ch - 0x5B);
    } else if (ch >= 0x7B && ch <= 0x7E) {
        return KEY_LEFTBRACE + (ch - 0x7B);
    }
    return 0;
}

// Keys recognised by their SDL key code alone. Keypad digits have codes of their own here, so they
// stay distinct from the digit row.
const struct {
    SDL_Keycode sym;
    int key;
} special_keys[] = {
    {SDLK_BACKSPACE, KEY_BACKSPACE},
    {SDLK_TAB, KEY_TAB},
    {SDLK_RETURN, KEY_ENTER},
    // Both shift keys are one key, as on systems that cannot tell them apart.
    {SDLK_LSHIFT, KEY_LEFTSHIFT},
    {SDLK_RSHIFT, KEY_LEFTSHIFT},
    {SDLK_LCTRL, KEY_LEFTCONTROL},
    {SDLK_RCTRL, KEY_RIGHTCONTROL},
    {SDLK_LALT, KEY_LEFTALT},
    {SDLK_RALT, KEY_RIGHTALT},
    {SDLK_PAUSE, KEY_PAUSE},
    {SDLK_CAPSLOCK, KEY_CAPSLOCK},
    {SDLK_ESCAPE, KEY_ESCAPE},
    {SDLK_PAGEUP, KEY_PAGEUP},
    {SDLK_PAGEDOWN, KEY_PAGEDOWN},
    {SDLK_END, KEY_END},
    {SDLK_HOME, KEY_HOME},
    {SDLK_LEFT, KEY_LEFT},
    {SDLK_UP, KEY_UP},
    {SDLK_RIGHT, KEY_RIGHT},
    {SDLK_DOWN, KEY_DOWN},
    {SDLK_PRINTSCREEN, KEY_PRINTSCREEN},
    {SDLK_INSERT, KEY_INSERT},
    {SDLK_DELETE, KEY_DELETE},
    {SDLK_LGUI, KEY_LEFTMETA},
    {SDLK_RGUI, KEY_RIGHTMETA},
    {SDLK_KP_0, KEY_NUMPAD_0},
    {SDLK_KP_1, KEY_NUMPAD_1},
    {SDLK_KP_2, KEY_NUMPAD_2},
    {SDLK_KP_3, KEY_NUMPAD_3},
    {SDLK_KP_4, KEY_NUMPAD_4},
    {SDLK_KP_5, KEY_NUMPAD_5},
    {SDLK_KP_6, KEY_NUMPAD_6},
    {SDLK_KP_7, KEY_NUMPAD_7},
    {SDLK_KP_8, KEY_NUMPAD_8},
    {SDLK_KP_9, KEY_NUMPAD_9},
    {SDLK_KP_MULTIPLY, KEY_NUMPAD_MULTIPLY},
    {SDLK_KP_PLUS, KEY_NUMPAD_ADD},
    {SDLK_KP_MINUS, KEY_NUMPAD_SUBTRACT},
    {SDLK_KP_PERIOD, KEY_NUMPAD_DECIMAL},
    {SDLK_KP_DIVIDE, KEY_NUMPAD_DIVIDE},
    {SDLK_KP_ENTER, KEY_NUMPAD_ENTER},
    {SDLK_F1, KEY_F1},
    {SDLK_F2, KEY_F2},
    {SDLK_F3, KEY_F3},
    {SDLK_F4, KEY_F4},
    {SDLK_F5, KEY_F5},
    {SDLK_F6, KEY_F6},
    {SDLK_F7, KEY_F7},
    {SDLK_F8, KEY_F8},
    {SDLK_F9, KEY_F9},
    {SDLK_F10, KEY_F10},
    {SDLK_F11, KEY_F11},
    {SDLK_F12, KEY_F12},
    {SDLK_F13, KEY_F13},
    {SDLK_F14, KEY_F14},
    {SDLK_F15, KEY_F15},
    {SDLK_F16, KEY_F16},
    {SDLK_F17, KEY_F17},
    {SDLK_F18, KEY_F18},
    {SDLK_F19, KEY_F19},
    {SDLK_F20, KEY_F20},
    {SDLK_NUMLOCKCLEAR, KEY_NUMLOCK},
    {SDLK_SCROLLLOCK, KEY_SCROLLLOCK},
};

// The key code of a key: letters and punctuation follow the keyboard layout
// (the character the key types unshifted), the digit row is always digits.
int key_for(SDL_Keycode sym, SDL_Scancode scancode)
{
    for (const auto &entry : special_keys) {
        if (entry.sym == sym) {
            return entry.key;
        }
    }
    // Position has to win over the character here. On a French layout the first key of the digit
    // row types '&' unshifted, which punctuation_key would turn into a punctuation key; the
    // scancode makes it KEY_1.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return KEY_1 + (scancode - SDL_SCANCODE_1);
    } else if (scancode == SDL_SCANCODE_0) {
        // SDL places the scancode of 0 after that of 9, so it cannot share the arithmetic above.
        return KEY_0;
    }
    // Letters follow the layout: the key right of Tab is 'a' on a French keyboard and gives KEY_A.
    // Digits that get this far come from keys outside the digit row.
    if (sym >= 'a' && sym <= 'z') {
        return KEY_A + (sym - 'a');
    } else if (sym >= '0' && sym <= '9') {
        return KEY_0 + (sym - '0');
    }
    const int punctuation = punctuation_key(sym);
    if (punctuation) {
        return punctuation;
    }
    // Layouts without Latin letters still name the letter keys by letter.
    if (sym > 0x7F && !(sym & SDLK_SCANCODE_MASK) && scancode >= SDL_SCANCODE_A
        && scancode <= SDL_SCANCODE_Z) {
        // The character is beyond ASCII and is a real one, not a code SDL built from a scancode.
        // On a Russian layout the key in the A position has code 0x444 and is named KEY_A by its
        // position.
        return KEY_A + (scancode - SDL_SCANCODE_A);
    }
    // Unknown key: handle_key sends it as a system key event.
    return 0;
}

// Sends the key event itself and then, for a press during text entry, an editing event if the key
// edits text. Typed characters come through handle_text instead.
void handle_key(const SDL_KeyboardEvent &key_event)
{
    const double now = time_now();
    const bool down = key_event.type == SDL_KEYDOWN;
    const SDL_Keysym &keysym = key_event.keysym;
    const int key = key_for(keysym.sym, keysym.scancode);

    InputEvent event = new_event(
        INPUT_EVENT_KEYBOARD,
        key ? (down ? INPUT_KEYBOARD_KEY_DOWN : INPUT_KEYBOARD_KEY_UP)
            : (down ? INPUT_KEYBOARD_SYSTEM_KEY_DOWN : INPUT_KEYBOARD_SYSTEM_KEY_UP),
        now);
    event.keyboard.key = key;
    // If SDL has no key code, one is made from the scancode, so that the receiver can still tell
    // such keys apart.
    event.keyboard.system_key =
        keysym.sym ? keysym.sym : SDL_Keycode(SDL_SCANCODE_TO_KEYCODE(keysym.scancode));
    event.keyboard.is_repeat = down && key_event.repeat ? 1 : 0;
    send(event);

    // Alt without Ctrl makes a system keystroke (menu shortcuts), which does
    // no text editing; Ctrl+Alt is AltGr on many layouts.
    const bool system_keystroke = (keysym.mod & KMOD_ALT) && !(keysym.mod & KMOD_CTRL);
    // Key repeats pass this test, so holding Backspace keeps sending INPUT_TEXT_BACKSPACE.
    if (!down || !text_active || system_keystroke) {
        return;
    }
    InputEventDetail detail;
    switch (key) {
    case KEY_BACKSPACE: detail = INPUT_TEXT_BACKSPACE; break;
    case KEY_DELETE: detail = INPUT_TEXT_DELETE; break;
    case KEY_LEFT: detail = INPUT_TEXT_CURSOR_LEFT; break;
    case KEY_RIGHT: detail = INPUT_TEXT_CURSOR_RIGHT; break;
    case KEY_HOME: detail = INPUT_TEXT_CURSOR_HOME; break;
    case KEY_END: detail = INPUT_TEXT_CURSOR_END; break;
    case KEY_ESCAPE: detail = INPUT_TEXT_CANCELLED; break;
    case KEY_ENTER:
    case KEY_NUMPAD_ENTER: detail = INPUT_TEXT_DONE; break;
    default: return;
    }
    send_text(detail, now, 0);
}

void handle_text(const SDL_TextInputEvent &text_event)
{
    // Text still queued when entry is switched off is dropped here.
    if (!text_active) {
        return;
    }
    const double now = time_now();
    const char *s = text_event.text;
    int32_t ch;
    // One SDL event can carry several characters; they go out as separate events sharing a
    // timestamp. A result of 0 marks the end of the string.
    while ((ch = utf8_read(&s)) != 0) {
        if (ch > 31) {  // broken sequences (-1) and control characters type nothing
            send_text(INPUT_TEXT_INPUT, now, ch);
        }
    }
}

/*---------------------------------- Mouse -----------------------------------*/

void send_mouse(InputEventDetail detail, float pixel_x, float pixel_y, float scroll)
{
    // Button and scroll events carry the pointer position too, so the receiver needs no earlier
    // move event to place them.
    InputEvent event = new_event(INPUT_EVENT_MOUSE, detail, time_now());
    event.mouse.x = display_fraction(pixel_x, graphics_display_width());
    event.mouse.y = display_fraction(pixel_y, graphics_display_height());
    event.mouse.scroll = scroll;
    send(event);
}

void handle_mouse_button(const SDL_MouseButtonEvent &button_event)
{
    // Mouse events that SDL derives from touches carry SDL_TOUCH_MOUSEID. Passing them on while
    // touches are reported as well would deliver one finger twice.
    if (button_event.which == SDL_TOUCH_MOUSEID && !touch_to_mouse) {
        return;  // touches arrive as touch events
    }
    const bool down = button_event.type == SDL_MOUSEBUTTONDOWN;
    InputEventDetail detail;
    switch (button_event.button) {
    case SDL_BUTTON_LEFT: detail = down ? INPUT_MOUSE_LMB_DOWN : INPUT_MOUSE_LMB_UP; break;
    case SDL_BUTTON_MIDDLE: detail = down ? INPUT_MOUSE_MMB_DOWN : INPUT_MOUSE_MMB_UP; break;
    case SDL_BUTTON_RIGHT: detail = down ? INPUT_MOUSE_RMB_DOWN : INPUT_MOUSE_RMB_UP; break;
    default: return;
    }
    send_mouse(detail, float(button_event.x), float(button_event.y), 0);
}

void handle_wheel(const SDL_MouseWheelEvent &wheel_event)
{
    if (wheel_event.which == SDL_TOUCH_MOUSEID && !touch_to_mouse) {
        return;
    }
    // SDL counts away from the user as positive; the engine scrolls towards
    // the user positive.  A flipped wheel reports both axes negated.
    const float sign = wheel_event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    // A notch away from the user is preciseY = 1 and gives -1. On a flipped wheel the same turn
    // arrives as -1 with sign -1, and 1 * -1 is again -1.
    const float vertical = -sign * wheel_event.preciseY;
    const float horizontal = sign * wheel_event.preciseX;
    // A diagonal scroll becomes two events, and an axis without movement sends none.
    if (vertical != 0) {
        send_mouse(INPUT_MOUSE_SCROLL_V, float(wheel_event.mouseX), float(wheel_event.mouseY),
                   vertical);
    }
    if (horizontal != 0) {
        send_mouse(INPUT_MOUSE_SCROLL_H, float(wheel_event.mouseX), float(wheel_event.mouseY),
                   horizontal);
    }
}

/*---------------------------------- Touch -----------------------------------*/

TouchSlot *lookup_touch(SDL_TouchID touch, SDL_FingerID finger, bool allocate)
{
    // The whole table is searched for the finger before a free slot is taken. Stopping at the
    // first free slot could give a finger listed further on a second id.
    for (TouchSlot &slot : touch_map) {
        if (slot.id != 0 && slot.touch == touch && slot.finger == finger) {
            return &slot;
        }
    }
    // Moves and releases create no slot, so a finger whose press was not taken stays unreported
    // until it is pressed again.
    if (!allocate) {
        return nullptr;
    }
    for (TouchSlot &slot : touch_map) {
        if (slot.id == 0) {
            slot.touch = touch;
            slot.finger = finger;
            // The id is new for each slot taken, not tied to the slot's place in the table. On
            // wrapping around it steps over 0, which marks a free slot.
            slot.id = next_touch_id++;
            if (next_touch_id == 0) {
                next_touch_id = 1;
            }
            return &slot;
        }
    }
    // With 32 touches held, a further one is ignored from press to release.
    return nullptr;
}

void handle_touch(const SDL_TouchFingerEvent &finger_event)
{
    // Touches become mouse events in SDL itself while touch_to_mouse is set;
    // touch pads and touches made up from the mouse are no touches.
    if (touch_to_mouse || finger_event.touchId == SDL_MOUSE_TOUCHID) {
        return;
    }
    const SDL_TouchDeviceType device_type = SDL_GetTouchDeviceType(finger_event.touchId);
    if (device_type == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE
        || device_type == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE) {
        return;
    }
    InputEventDetail detail;
    switch (finger_event.type) {
    case SDL_FINGERDOWN: detail = INPUT_TOUCH_DOWN; break;
    case SDL_FINGERMOTION: detail = INPUT_TOUCH_MOVE; break;
    default: detail = INPUT_TOUCH_UP; break;
    }
    TouchSlot *slot =
        lookup_touch(finger_event.touchId, finger_event.fingerId, detail == INPUT_TOUCH_DOWN);
    if (!slot) {
        return;
    }
    const int width = graphics_display_width();
    const int height = graphics_display_height();
    InputEvent event = new_event(INPUT_EVENT_TOUCH, detail, time_now());
    event.touch.id = slot->id;
    // SDL gives finger positions as fractions. Going through pixels puts touches on the same grid
    // and range as the mouse: with width 800, 1.0 becomes pixel 800, is clamped to 799 and sent as
    // 0.99875.
    event.touch.x = display_fraction(finger_event.x * float(width), width);
    event.touch.y = display_fraction(finger_event.y * float(height), height);
    send(event);
    // The slot is freed once the event has its id, so that the release names the same touch as the
    // press did.
    if (detail == INPUT_TOUCH_UP) {
        slot->id = 0;
    }
}

/*-------------------------------- Joysticks ---------------------------------*/

float scale_stick(Sint16 value)
{
    // The negative side has one step more, so the sides use different divisors: -32768 gives
    // exactly -1, 32767 exactly 1, and 0 stays 0.
    return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
}

// A joystick axis on the -1..+1 scale of the table's analogue triggers.
float scale_axis(Sint16 value)
{
    // Shifts the raw range onto 0 to 65535 first, so -32768 gives -1 and 32767 gives 1. Raw 0
    // lands a hair above the middle, well inside the trigger hysteresis.
    return 2.0f * (float(value) + 32768.0f) / 65535.0f - 1.0f;
}

void fill_controller(JoystickRecord *record)
{
    SDL_GameController *controller = record->controller;
    int num_buttons = 0;
    // Numbers go without gaps to the buttons the device has. With the full list START is 7; if
    // BACK is missing, START moves down to 6. controller_button leads back from the number to the
    // SDL button when polling.
    for (const auto &entry : controller_buttons) {
        if (SDL_GameControllerHasButton(controller, entry.button)) {
            record->controller_button[num_buttons] = entry.button;
            record->button_map[entry.name] = int8_t(num_buttons++);
        }
    }
    // Triggers are numbered after the real buttons: with ten of those, L2 is 10, R2 is 11 and
    // num_buttons ends at 12.
    record->num_real_buttons = num_buttons;
    if (SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT)) {
        record->button_map[INPUT_JOYBUTTON_L2] = int8_t(num_buttons++);
    }
    if (SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)) {
        record->button_map[INPUT_JOYBUTTON_R2] = int8_t(num_buttons++);
    }
    record->num_buttons = num_buttons;

    if (SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX)
        && SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTY)) {
        record->num_sticks = 1;
    }
    // The right stick has to keep index 1, so it makes the count 2 whether or not the left stick
    // was found.
    if (SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX)
        && SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY)) {
        record->num_sticks = 2;
    }
    // All four directions are required. They are not in controller_buttons, so a controller's
    // d-pad is sent as a position and not as numbered buttons.
    record->has_dpad = SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP)
        && SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN)
        && SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT)
        && SDL_GameControllerHasButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
}

// The SDL axis behind a table axis kind, -1 if the device lacks it.
int table_axis(JoystickValueInput value, int num_axes)
{
    // The enum value less one is the SDL axis index. On a device with two axes, kinds whose index
    // is 2 or more give -1.
    const int axis = int(value) - 1;
    return value >= JOYSTICK_VALUE_X && value <= JOYSTICK_VALUE_RZ && axis < num_axes ? axis : -1;
}

void fill_joystick(JoystickRecord *record)
{
    SDL_Joystick *joystick = record->joystick;
    const int num_axes = SDL_JoystickNumAxes(joystick);
    int num_buttons = SDL_JoystickNumButtons(joystick);
    // Limited to the size of button_state; a negative count, SDL's error result, becomes 0.
    num_buttons = num_buttons < 0 ? 0 : num_buttons > MAX_BUTTONS ? MAX_BUTTONS : num_buttons;
    record->num_real_buttons = num_buttons;

    const JoystickDesc *desc = joydb_lookup(record->vendor_id, record->product_id,
                                            SDL_JoystickGetProductVersion(joystick),
                                            record->name);
    if (desc) {
        // The table's map replaces the -1 entries set by add_joystick. L2 and R2 are overwritten
        // below if the table names an analogue value for them.
        std::memcpy(record->button_map, desc->button_map, sizeof(record->button_map));
        if (desc->lstick_x || desc->lstick_y) {
            record->num_sticks = 1;
            record->stick_axis[0][0] = table_axis(desc->lstick_x, num_axes);
            record->stick_axis[0][1] = table_axis(desc->lstick_y, num_axes);
        }
        if (desc->rstick_x || desc->rstick_y) {
            // The right stick is index 1 even without a left one, whose axes then stay -1 and are
            // polled as 0.
            record->num_sticks = 2;
            record->stick_axis[1][0] = table_axis(desc->rstick_x, num_axes);
            record->stick_axis[1][1] = table_axis(desc->rstick_y, num_axes);
        }
        record->l2_axis = table_axis(desc->l2_value, num_axes);
        if (desc->l2_value != JOYSTICK_VALUE_NONE) {
            // Numbered past the real buttons: with 12 of those, L2 becomes 12 and a following R2
            // 13. The number is taken even if table_axis found no axis, in which case
            // poll_joystick skips the trigger.
            record->button_map[INPUT_JOYBUTTON_L2] = int8_t(num_buttons++);
        }
        record->r2_axis = table_axis(desc->r2_value, num_axes);
        if (desc->r2_value != JOYSTICK_VALUE_NONE) {
            record->button_map[INPUT_JOYBUTTON_R2] = int8_t(num_buttons++);
        }
        if (desc->dpad_type == JOYSTICK_DPAD_BUTTONS) {
            record->has_dpad = true;
            // These are numbers of real buttons, so their changes send button events as well as
            // d-pad events.
            record->dpad_button[0] = desc->dpad_up;
            record->dpad_button[1] = desc->dpad_down;
            record->dpad_button[2] = desc->dpad_left;
            record->dpad_button[3] = desc->dpad_right;
        } else if (desc->dpad_type == JOYSTICK_DPAD_HAT
                   || desc->dpad_type == JOYSTICK_DPAD_NATIVE) {
            // A hat must really be present, because poll_joystick reads hat 0 without asking
            // again.
            record->dpad_from_hat = SDL_JoystickNumHats(joystick) > 0;
        }
    } else {
        // Unknown devices: their axes in pairs as sticks, the first hat as d-pad.
        int num_sticks = num_axes / 2;
        // Whole pairs count: 5 axes give 2 sticks and leave the fifth unread, while 8 axes give 4
        // pairs, cut to 3.
        num_sticks = num_sticks > MAX_STICKS ? MAX_STICKS : num_sticks;
        for (int i = 0; i < num_sticks; i++) {
            record->stick_axis[i][0] = 2 * i;
            record->stick_axis[i][1] = 2 * i + 1;
        }
        // button_map stays at -1 throughout for such a device, so its buttons are reported by
        // number but have no names.
        record->num_sticks = num_sticks;
        record->dpad_from_hat = SDL_JoystickNumHats(joystick) > 0;
    }
    record->num_buttons = num_buttons;
}

// The joystick inside a controller is not stored in the record, as closing the controller releases
// it. Clearing the pointers turns a second call into a no-op, which happens when the entry of a
// removed device reaches free_joysticks.
void close_device(JoystickRecord *record)
{
    if (record->controller) {
        SDL_GameControllerClose(record->controller);
    } else if (record->joystick) {
        SDL_JoystickClose(record->joystick);
    }
    record->controller = nullptr;
    record->joystick = nullptr;
    record->instance = -1;
}

// Turns SDL's instance id, which is new for each connection, into the device number.
int find_joystick(SDL_JoystickID instance)
{
    for (int i = 0; i < num_joysticks; i++) {
        if (joystick_info[i].connected && joysticks[i].instance == instance) {
            return i;
        }
    }
    return -1;
}

// The number for a new device: the old number of the same model if it is
// free, else the first free one, else a new one at the end (-1 if the lists
// cannot grow).
int take_joystick_number(bool is_controller, uint16_t vendor_id, uint16_t product_id)
{
    for (int i = 0; i < num_joysticks; i++) {
        const JoystickRecord &record = joysticks[i];
        if (!joystick_info[i].connected && record.is_controller == is_controller
            && record.vendor_id == vendor_id && record.product_id == product_id) {
            return i;
        }
    }
    for (int i = 0; i < num_joysticks; i++) {
        if (!joystick_info[i].connected) {
            return i;
        }
    }
    auto *new_joysticks = static_cast<JoystickRecord *>(
        mem_realloc(joysticks, sizeof(*joysticks) * (num_joysticks + 1), 0));
    if (!new_joysticks) {
        return -1;
    }
    // Stored at once, because the old block may be gone even if the next allocation fails.
    // num_joysticks is then unchanged, so the extra entry stays out of use.
    joysticks = new_joysticks;
    auto *new_info = static_cast<SysInputJoystick *>(
        mem_realloc(joystick_info, sizeof(*joystick_info) * (num_joysticks + 1), 0));
    if (!new_info) {
        return -1;
    }
    joystick_info = new_info;
    // add_joystick frees the name it finds in the entry it takes, so a new entry must not hold
    // garbage there.
    std::memset(&joysticks[num_joysticks], 0, sizeof(*joysticks));
    std::memset(&joystick_info[num_joysticks], 0, sizeof(*joystick_info));
    return num_joysticks++;
}

// Opens and describes the device in a local record. The lists change only after that has worked,
// so a failure leaves no half-filled number behind.
void add_joystick(int device_index)
{
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(device_index);
    // SDL can announce a device that is open already, and opening it again would give it two
    // numbers. A negative id means the index names no device.
    if (instance < 0 || find_joystick(instance) >= 0) {
        return;
    }
    // With controllers switched off, a game controller takes the plain joystick path, if that is
    // on.
    const bool is_controller = SDL_IsGameController(device_index) && use_controllers;
    if (!is_controller && !use_joysticks) {
        return;
    }

    JoystickRecord record;
    std::memset(&record, 0, sizeof(record));
    record.instance = instance;
    record.is_controller = is_controller;
    for (auto &button : record.controller_button) {
        button = SDL_CONTROLLER_BUTTON_INVALID;
    }
    // Filled bytewise: 0xFF in an int8_t is -1. Zero would not do as a mark for a missing button,
    // since 0 is a valid button number.
    std::memset(record.button_map, -1, sizeof(record.button_map));
    std::memset(record.dpad_button, -1, sizeof(record.dpad_button));
    for (auto &axes : record.stick_axis) {
        axes[0] = axes[1] = -1;
    }
    record.l2_axis = record.r2_axis = -1;

    SDL_Joystick *joystick;
    if (is_controller) {
        record.controller = SDL_GameControllerOpen(device_index);
        joystick = record.controller ? SDL_GameControllerGetJoystick(record.controller) : nullptr;
    } else {
        joystick = record.joystick = SDL_JoystickOpen(device_index);
    }
    if (!joystick) {
        close_device(&record);
        return;
    }
    record.vendor_id = SDL_JoystickGetVendor(joystick);
    record.product_id = SDL_JoystickGetProduct(joystick);
    const char *name = is_controller ? SDL_GameControllerName(record.controller)
                                     : SDL_JoystickName(joystick);
    // Copied because the record keeps the name after the device is closed. A missing name becomes
    // an empty string, which leaves null to mean that the copy failed.
    record.name = mem_strdup(name ? name : "", 0);
    if (!record.name) {
        close_device(&record);
        return;
    }
    if (is_controller) {
        fill_controller(&record);
    } else {
        fill_joystick(&record);
    }

    const int number = take_joystick_number(is_controller, record.vendor_id, record.product_id);
    if (number < 0) {
        mem_free(record.name);
        close_device(&record);
        return;
    }
    // The entry may still own the name of the device that had this number before. The assignment
    // below then hands the new name and the open device over to the list.
    mem_free(joysticks[number].name);
    joysticks[number] = record;
    joystick_info[number].connected = 1;
    joystick_info[number].can_rumble = SDL_JoystickHasRumble(joystick) ? 1 : 0;
    joystick_info[number].num_buttons = record.num_buttons;
    joystick_info[number].num_sticks = record.num_sticks;
    // Sent last, so that a receiver asking for the name or button mapping of this number gets the
    // new device.
    send_joystick(INPUT_JOYSTICK_CONNECTED, time_now(), number, 0, 0, 0);
}

void remove_joystick(SDL_JoystickID instance)
{
    const int number = find_joystick(instance);
    if (number < 0) {
        return;
    }
    // Closed but not erased: the ids stay in the entry, so that take_joystick_number can give the
    // same model its old number.
    close_device(&joysticks[number]);
    joystick_info[number].connected = 0;
    send_joystick(INPUT_JOYSTICK_DISCONNECTED, time_now(), number, 0, 0, 0);
}

// The two flags come from separate thresholds and are both false in the gap between them. The
// trigger then keeps its state, so a value trembling around one threshold does not send a stream
// of events.
void update_trigger(int number, uint8_t *held, bool pressed_now, bool released_now,
                    int button, double now)
{
    if (button < 0) {
        return;
    }
    if (*held && released_now) {
        *held = 0;
        send_joystick(INPUT_JOYSTICK_BUTTON_UP, now, number, button, 0, 0);
    } else if (!*held && pressed_now) {
        *held = 1;
        send_joystick(INPUT_JOYSTICK_BUTTON_DOWN, now, number, button, 0, 0);
    }
}

void update_button(int number, JoystickRecord *record, int button, bool pressed, double now)
{
    // The stored state turns polling into events: a button held for many frames sends one down
    // event.
    if (pressed == bool(record->button_state[button])) {
        return;
    }
    record->button_state[button] = pressed;
    send_joystick(pressed ? INPUT_JOYSTICK_BUTTON_DOWN : INPUT_JOYSTICK_BUTTON_UP, now, number,
                  button, 0, 0);
}

void update_stick(int number, JoystickRecord *record, int stick, float x, float y, double now)
{
    // Exact comparison works on these floats, because equal raw axis values scale to the same
    // result.
    if (x != record->stick_state[stick][0] || y != record->stick_state[stick][1]) {
        record->stick_state[stick][0] = x;
        record->stick_state[stick][1] = y;
        send_joystick(INPUT_JOYSTICK_STICK_CHANGE, now, number, stick, x, y);
    }
}

void update_dpad(int number, JoystickRecord *record, bool up, bool down, bool left, bool right,
                 double now)
{
    // Right and down count as positive, and opposite directions cancel. With left held x is -1;
    // pressing right as well gives 1 - 1 = 0, which is sent. Letting go of both within one poll
    // keeps 0 and sends nothing.
    const int old_x = record->dpad_right - record->dpad_left;
    const int old_y = record->dpad_down - record->dpad_up;
    record->dpad_up = up;
    record->dpad_down = down;
    record->dpad_left = left;
    record->dpad_right = right;
    const int x = int(right) - int(left);
    const int y = int(down) - int(up);
    if (x != old_x || y != old_y) {
        send_joystick(INPUT_JOYSTICK_DPAD_CHANGE, now, number, 0, float(x), float(y));
    }
}

void poll_controller(int number, JoystickRecord *record, double now)
{
    SDL_GameController *controller = record->controller;
    for (int i = 0; i < record->num_real_buttons; i++) {
        update_button(number, record, i,
                      SDL_GameControllerGetButton(controller, record->controller_button[i]),
                      now);
    }
    const struct {
        SDL_GameControllerAxis axis;
        uint8_t *held;
        int name;
    } triggers[] = {
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, &record->l2_held, INPUT_JOYBUTTON_L2},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, &record->r2_held, INPUT_JOYBUTTON_R2},
    };
    for (const auto &trigger : triggers) {
        // Compared on the 0..255 scale of the thresholds without rounding.
        const int64_t value = int64_t(SDL_GameControllerGetAxis(controller, trigger.axis)) * 255;
        // An SDL trigger runs from 0 to 32767, so the press test holds from raw 17348 up and the
        // release test from 15419 down.
        update_trigger(number, trigger.held, value > int64_t(TRIGGER_PRESS) * 32767,
                       value < int64_t(TRIGGER_RELEASE) * 32767, record->button_map[trigger.name],
                       now);
    }
    if (record->num_sticks >= 1) {
        update_stick(number, record, 0,
                     scale_stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX)),
                     scale_stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY)),
                     now);
    }
    if (record->num_sticks >= 2) {
        update_stick(number, record, 1,
                     scale_stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX)),
                     scale_stick(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY)),
                     now);
    }
    if (record->has_dpad) {
        update_dpad(number, record,
                    SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_UP),
                    SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN),
                    SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                    SDL_GameControllerGetButton(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
                    now);
    }
}

void poll_joystick(int number, JoystickRecord *record, double now)
{
    SDL_Joystick *joystick = record->joystick;
    bool dpad_changed = false;
    for (int i = 0; i < record->num_real_buttons; i++) {
        const bool pressed = SDL_JoystickGetButton(joystick, i);
        // Tested here as well as in update_button, because only a changed button may set
        // dpad_changed.
        if (pressed == bool(record->button_state[i])) {
            continue;
        }
        update_button(number, record, i, pressed, now);
        for (int direction = 0; direction < 4; direction++) {
            dpad_changed |= record->has_dpad && record->dpad_button[direction] == i;
        }
    }
    // Done after the whole loop, so that rolling from up to right within one poll makes one event
    // with the final position.
    if (dpad_changed) {
        auto held = [&](int direction) {
            const int button = record->dpad_button[direction];
            // The table may give -1 or a number past the state array; both count as not held.
            return button >= 0 && button < MAX_BUTTONS && record->button_state[button];
        };
        // Every change of a d-pad button is reported, even if the sum stays.
        record->dpad_up = held(0);
        record->dpad_down = held(1);
        record->dpad_left = held(2);
        record->dpad_right = held(3);
        send_joystick(INPUT_JOYSTICK_DPAD_CHANGE, now, number, 0,
                      float(record->dpad_right - record->dpad_left),
                      float(record->dpad_down - record->dpad_up));
    }

    const struct {
        int axis;
        uint8_t *held;
        int name;
    } triggers[] = {
        {record->l2_axis, &record->l2_held, INPUT_JOYBUTTON_L2},
        {record->r2_axis, &record->r2_held, INPUT_JOYBUTTON_R2},
    };
    for (const auto &trigger : triggers) {
        if (trigger.axis < 0) {
            continue;
        }
        const float f = scale_axis(SDL_JoystickGetAxis(joystick, trigger.axis));
        // On the raw scale this presses from 2048 up and releases from -2049 down.
        update_trigger(number, trigger.held, f >= TABLE_TRIGGER_THRESHOLD,
                       f < -TABLE_TRIGGER_THRESHOLD, record->button_map[trigger.name], now);
    }

    for (int stick = 0; stick < record->num_sticks; stick++) {
        // A coordinate without an axis stays 0.
        float xy[2] = {0, 0};
        for (int i = 0; i < 2; i++) {
            const int axis = record->stick_axis[stick][i];
            if (axis >= 0) {
                xy[i] = scale_stick(SDL_JoystickGetAxis(joystick, axis));
            }
        }
        update_stick(number, record, stick, xy[0], xy[1], now);
    }

    // fill_joystick sets either this flag or has_dpad, not both, so the two ways of reading a
    // d-pad do not overwrite each other's directions.
    if (record->dpad_from_hat) {
        const Uint8 hat = SDL_JoystickGetHat(joystick, 0);
        update_dpad(number, record, hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT,
                    hat & SDL_HAT_RIGHT, now);
    }
}

void set_rumble(JoystickRecord *record, float left, float right, float time)
{
    // The left strength drives SDL's low-frequency motor, the right one the high-frequency motor.
    // The scale takes 1 to 65535; 0.5 gives 32767.5, rounded to 32768.
    const Uint16 low = Uint16(std::lround(left * 65535.0f));
    const Uint16 high = Uint16(std::lround(right * 65535.0f));
    // Rounded up, so that a very short rumble does not become 0 ms: 0.0004 s gives 1 ms.
    const double ms = std::ceil(double(time) * 1000.0);
    // Converting a double that does not fit is undefined, so long times are cut to the largest
    // 32-bit value, about 49.7 days.
    const Uint32 duration = ms >= 4294967295.0 ? 0xFFFFFFFFu : Uint32(ms);
    if (record->controller) {
        SDL_GameControllerRumble(record->controller, low, high, duration);
    } else if (record->joystick) {
        SDL_JoystickRumble(record->joystick, low, high, duration);
    }
}

void free_joysticks(void)
{
    for (int i = 0; i < num_joysticks; i++) {
        close_device(&joysticks[i]);
        mem_free(joysticks[i].name);
    }
    mem_free(joysticks);
    joysticks = nullptr;
    mem_free(joystick_info);
    joystick_info = nullptr;
    num_joysticks = 0;
    // This is the list sys_input_info handed out, so the front end must not read it after cleanup.
    mem_free(info_copy);
    info_copy = nullptr;
    info_copy_size = 0;
}

// Only the exact value "0" switches off; an unset variable or other text leaves the feature on.
// The string from posix_getenv is freed here.
bool env_switched_off(const char *name)
{
    char *value = posix_getenv(name);
    const bool off = value && std::strcmp(value, "0") == 0;
    mem_free(value);
    return off;
}

bool has_direct_touch_device(void)
{
    const int count = SDL_GetNumTouchDevices();
    for (int i = 0; i < count; i++) {
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) {
            return true;
        }
    }
    return false;
}

}  // namespace

/*---------------------------- Event hand-over -----------------------------*/

void sdl_input_handle_event(const SDL_Event *event)
{
    if (!initted || !event) {
        return;
    }
    switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        handle_key(event->key);
        break;
    case SDL_TEXTINPUT:
        handle_text(event->text);
        break;
    case SDL_MOUSEMOTION:
        if (event->motion.which != SDL_TOUCH_MOUSEID || touch_to_mouse) {
            send_mouse(INPUT_MOUSE_MOVE, float(event->motion.x), float(event->motion.y), 0);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        handle_mouse_button(event->button);
        break;
    case SDL_MOUSEWHEEL:
        handle_wheel(event->wheel);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        handle_touch(event->tfinger);
        break;
    case SDL_JOYDEVICEADDED:
        if (joystick_subsystem) {
            // Here the event carries a device index, which holds only for the moment;
            // SDL_JOYDEVICEREMOVED carries the instance id instead. The two must not be mixed up.
            add_joystick(event->jdevice.which);
        }
        break;
    case SDL_JOYDEVICEREMOVED:
        if (joystick_subsystem) {
            remove_joystick(event->jdevice.which);
        }
        break;
    default:
        break;
    }
}

/*--------------------------- Platform operations ----------------------------*/

int sys_input_init(InputEventCallback *receiver)
{
    if (!receiver) {
        return 0;
    }
    event_callback = receiver;
    // With joysticks off, devices that are no game controllers are left out; with controllers off,
    // game controllers are opened as joysticks. With both off the joystick subsystem is not
    // started.
    use_joysticks = !env_switched_off("QUARN_WINDOWS_USE_RAWINPUT");
    use_controllers = !env_switched_off("QUARN_WINDOWS_USE_XINPUT");
    joystick_ignore_focus = true;
    // SDL would drop joystick input while the window lacks focus; whether
    // joysticks are read then is decided here, by joystick_ignore_focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // Without the joystick subsystem the layer runs without joysticks.
    joystick_subsystem = (use_joysticks || use_controllers)
        && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    touch_available = has_direct_touch_device();
    touch_to_mouse = false;
    // Matches touch_to_mouse being false: SDL makes no mouse events from touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    text_active = false;
    std::memset(touch_map, 0, sizeof(touch_map));
    next_touch_id = 1;
    // Devices already plugged in are not searched for here, because SDL announces them with
    // SDL_JOYDEVICEADDED as well.
    initted = true;
    return 1;
}

void sys_input_cleanup(void)
{
    if (!initted) {
        return;
    }
    initted = false;
    // Devices have to be closed while the SDL subsystem is still running.
    free_joysticks();
    if (joystick_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        joystick_subsystem = false;
    }
    event_callback = nullptr;
}

void sys_input_update(void)
{
    if (!initted) {
        return;
    }
    sdl_update_window();  // hands the input events to sdl_input_handle_event()

    const double now = time_now();
    for (int i = 0; i < num_joysticks; i++) {
        JoystickRecord &record = joysticks[i];
        // Checked before the focus test below, so a rumble ends on time even while joysticks are
        // not being read.
        if (joystick_info[i].connected && record.rumble_timeout != 0
            && now >= record.rumble_timeout) {
            set_rumble(&record, 0, 0, 0);
            record.rumble_timeout = 0;
        }
    }

    // Skipping the poll leaves the stored states alone, so a button let go meanwhile is reported
    // as up by the next poll that runs.
    if (!sys_graphics_has_focus() && !joystick_ignore_focus) {
        return;
    }
    // Shared by the polls below, so that changes found in one frame carry the same timestamp.
    const double poll_time = time_now();
    for (int i = 0; i < num_joysticks; i++) {
        if (!joystick_info[i].connected) {
            continue;
        }
        if (joysticks[i].controller) {
            poll_controller(i, &joysticks[i], poll_time);
        } else {
            poll_joystick(i, &joysticks[i], poll_time);
        }
    }
}

// The returned list belongs to this layer and is valid until the next call, which may move it, or
// until cleanup. Numbers whose device is gone are still counted, with connected at 0.
void sys_input_info(SysInputInfo *info_ret)
{
    std::memset(info_ret, 0, sizeof(*info_ret));
    if (num_joysticks > info_copy_size) {
        auto *new_copy = static_cast<SysInputJoystick *>(
            mem_realloc(info_copy, sizeof(*info_copy) * num_joysticks, 0));
        if (new_copy) {
            info_copy = new_copy;
            info_copy_size = num_joysticks;
        }
    }
    // If the copy could not grow, devices beyond its old size are left out rather than written
    // past its end.
    const int count = num_joysticks < info_copy_size ? num_joysticks : info_copy_size;
    if (count > 0) {
        std::memcpy(info_copy, joystick_info, sizeof(*info_copy) * count);
    }
    info_ret->has_joystick = count > 0;
    info_ret->num_joysticks = count;
    info_ret->joysticks = info_copy;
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
    SDL_Window *window = sdl_window();
    // Without a window the request is dropped, not kept for later.
    if (window) {
        SDL_SetWindowGrab(window, grab ? SDL_TRUE : SDL_FALSE);
    }
}

// This layer has no source of suspend requests, so the answer is constant and acknowledging one
// has nothing to do.
int sys_input_is_suspend_requested(void)
{
    return 0;
}

void sys_input_acknowledge_suspend_request(void)
{
}

void sys_input_enable_unfocused_joystick(int enable)
{
    joystick_ignore_focus = enable != 0;
}

// The caller owns the returned copy. Null stands for a number without a connected device and for a
// failed copy alike.
char *sys_input_joystick_copy_name(int index)
{
    if (index < 0 || index >= num_joysticks || !joystick_info[index].connected) {
        return nullptr;
    }
    return mem_strdup(joysticks[index].name, 0);
}

int sys_input_joystick_button_mapping(int index, int name)
{
    // -1 is also what the map holds for a missing button, so callers cannot tell that from a bad
    // index or a disconnected device.
    if (index < 0 || index >= num_joysticks || !joystick_info[index].connected || name < 0
        || name >= INPUT_JOYBUTTON__NUM) {
        return -1;
    }
    return joysticks[index].button_map[name];
}

void sys_input_joystick_rumble(int index, float left, float right, float time)
{
    if (index < 0 || index >= num_joysticks || !joystick_info[index].connected) {
        return;
    }
    JoystickRecord &record = joysticks[index];
    set_rumble(&record, left, right, time);
    // With both strengths at 0 the deadline is cleared. Otherwise it replaces that of an earlier
    // rumble, and sys_input_update stops the motors in addition to the duration given to SDL.
    record.rumble_timeout = left > 0 || right > 0 ? time_now() + time : 0;
}

void sys_input_mouse_set_position(float x, float y)
{
    SDL_Window *window = sdl_window();
    if (!window) {
        return;
    }
    const int width = graphics_display_width();
    const int height = graphics_display_height();
    auto to_pixel = [](float fraction, int size) {
        // Rounding undoes display_fraction: pixel 333 of 800 comes back as 333 even if the float
        // is a little low. A fraction of 1 gives 800 and is clamped to 799, and a size of 0 gives
        // 0.
        const long pixel = std::lround(double(fraction) * size);
        return int(pixel < 0 ? 0 : pixel > size - 1 ? (size > 0 ? size - 1 : 0) : pixel);
    };
    SDL_WarpMouseInWindow(window, to_pixel(x, width), to_pixel(y, height));
}

// There is no custom text-entry interface, so the default text and the
// prompt go unused.
void sys_input_text_set_state(int on, const char *, const char *)
{
    // handle_key and handle_text test this flag, so it decides whether editing keys and typed
    // characters become text events.
    text_active = on != 0;
    if (text_active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

// The flag and the SDL hint must change together. With the hint alone, mouse events made from
// touches would be dropped for their SDL_TOUCH_MOUSEID; with the flag alone, handle_touch would
// drop touches and no mouse events would replace them. sys_input_init switches both off, so this
// has to be called after it.
void windows_set_touch_to_mouse(int enable)
{
    touch_to_mouse = enable != 0;
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, touch_to_mouse ? "1" : "0");
}
