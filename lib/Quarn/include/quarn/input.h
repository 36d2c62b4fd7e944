#pragma once

// Input events and the input front end: keyboard, mouse, joystick, touch and
// text input, queued by the platform layer and delivered once a frame by
// input_update() to the game's callback, plus polling of the input state.

#include <cstdint>

enum InputEventType : uint32_t {
    INPUT_EVENT_JOYSTICK = 1,
    INPUT_EVENT_KEYBOARD = 2,
    INPUT_EVENT_MEMORY = 3,
    INPUT_EVENT_MOUSE = 4,
    INPUT_EVENT_TEXT = 5,
    INPUT_EVENT_TOUCH = 6,
};

// Each detail belongs to exactly one event type.
enum InputEventDetail : uint32_t {
    INPUT_JOYSTICK_CONNECTED = 1,
    INPUT_JOYSTICK_DISCONNECTED = 2,
    INPUT_JOYSTICK_BUTTON_DOWN = 3,
    INPUT_JOYSTICK_BUTTON_UP = 4,
    INPUT_JOYSTICK_DPAD_CHANGE = 5,   // x, y each -1, 0 or +1; y +1 is down
    INPUT_JOYSTICK_STICK_CHANGE = 6,  // x, y in -1..+1; y positive downwards

    INPUT_KEYBOARD_KEY_DOWN = 7,
    INPUT_KEYBOARD_KEY_UP = 8,
    INPUT_KEYBOARD_SYSTEM_KEY_DOWN = 9,  // a key with no KEY_ code: key is 0
    INPUT_KEYBOARD_SYSTEM_KEY_UP = 10,

    INPUT_MEMORY_LOW = 11,

    INPUT_MOUSE_MOVE = 12,
    INPUT_MOUSE_LMB_DOWN = 13,
    INPUT_MOUSE_LMB_UP = 14,
    INPUT_MOUSE_MMB_DOWN = 15,
    INPUT_MOUSE_MMB_UP = 16,
    INPUT_MOUSE_RMB_DOWN = 17,
    INPUT_MOUSE_RMB_UP = 18,
    INPUT_MOUSE_SCROLL_H = 19,  // notches, positive to the right
    INPUT_MOUSE_SCROLL_V = 20,  // notches, positive towards the user (down)

    INPUT_TEXT_INPUT = 21,
    INPUT_TEXT_DONE = 22,
    INPUT_TEXT_CANCELLED = 23,
    INPUT_TEXT_CLEAR = 24,
    INPUT_TEXT_BACKSPACE = 25,
    INPUT_TEXT_DELETE = 26,
    INPUT_TEXT_CURSOR_LEFT = 27,
    INPUT_TEXT_CURSOR_RIGHT = 28,
    INPUT_TEXT_CURSOR_HOME = 29,
    INPUT_TEXT_CURSOR_END = 30,

    INPUT_TOUCH_DOWN = 31,
    INPUT_TOUCH_MOVE = 32,
    INPUT_TOUCH_UP = 33,
    INPUT_TOUCH_CANCEL = 34,
};

struct JoystickInputEvent {
    int device;  // joystick number
    int index;   // button or stick number
    float x, y;
};

struct KeyboardInputEvent {
    int key;         // KEY_ code, 0 for a system key
    int system_key;  // the platform's own key code
    unsigned int modifiers;  // KEYMOD_ bits, filled in by the front end
    uint8_t is_repeat;
};

struct MemoryInputEvent {
    int64_t used_bytes;
    int64_t free_bytes;
};

// Positions are fractions of the display, 0 at the left and top edges.
struct MouseInputEvent {
    float x, y;
    float scroll;
};

struct TextInputEvent {
    int32_t ch;  // Unicode code point
};

struct TouchInputEvent {
    unsigned int id;
    float x, y;
    float initial_x, initial_y;  // filled in by the front end
};

struct InputEvent {
    InputEventType type;
    InputEventDetail detail;
    double timestamp;  // time_now() when the platform built the event
    union {
        JoystickInputEvent joystick;
        KeyboardInputEvent keyboard;
        MemoryInputEvent memory;
        MouseInputEvent mouse;
        TextInputEvent text;
        TouchInputEvent touch;
    };
};

typedef void InputEventCallback(const InputEvent *event);

// Key codes.  The values are stored in settings files as hotkeys: never
// renumber them.
enum {
    KEY__NONE = 0,
    KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L,
    KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X,
    KEY_Y, KEY_Z,
    KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
    KEY_TAB,
    KEY_ENTER,
    // From here to KEY_TILDE: printable ASCII punctuation from 0x20 in code
    // order, letters and digits skipped.
    KEY_SPACE,
    KEY_EXCLAMATION, KEY_QUOTE, KEY_SHARP, KEY_DOLLAR, KEY_PERCENT, KEY_AMPERSAND,
    KEY_APOSTROPHE, KEY_LEFTPAREN, KEY_RIGHTPAREN, KEY_ASTERISK, KEY_PLUS, KEY_COMMA,
    KEY_HYPHEN, KEY_PERIOD, KEY_SLASH,
    KEY_COLON, KEY_SEMICOLON, KEY_LESS, KEY_EQUALS, KEY_GREATER, KEY_QUESTION, KEY_ATSIGN,
    KEY_LEFTBRACKET, KEY_BACKSLASH, KEY_RIGHTBRACKET, KEY_CIRCUMFLEX, KEY_UNDERSCORE,
    KEY_BACKQUOTE,
    KEY_LEFTBRACE, KEY_PIPE, KEY_RIGHTBRACE, KEY_TILDE,
    KEY_POUND, KEY_YEN, KEY_EURO,
    KEY_LEFTSHIFT, KEY_RIGHTSHIFT, KEY_LEFTCONTROL, KEY_RIGHTCONTROL, KEY_LEFTALT,
    KEY_RIGHTALT, KEY_LEFTMETA, KEY_RIGHTMETA, KEY_LEFTSUPER, KEY_RIGHTSUPER,
    KEY_NUMLOCK, KEY_CAPSLOCK, KEY_SCROLLLOCK,
    KEY_KANJI, KEY_KANA, KEY_HENKAN, KEY_MUHENKAN,
    KEY_BACKSPACE, KEY_UNDO, KEY_INSERT, KEY_DELETE, KEY_HOME, KEY_END, KEY_PAGEUP,
    KEY_PAGEDOWN, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ESCAPE,
    KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10,
    KEY_F11, KEY_F12, KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18, KEY_F19,
    KEY_F20,
    KEY_PRINTSCREEN, KEY_PAUSE, KEY_MENU,
    KEY_NUMPAD_0, KEY_NUMPAD_1, KEY_NUMPAD_2, KEY_NUMPAD_3, KEY_NUMPAD_4, KEY_NUMPAD_5,
    KEY_NUMPAD_6, KEY_NUMPAD_7, KEY_NUMPAD_8, KEY_NUMPAD_9,
    KEY_NUMPAD_DECIMAL, KEY_NUMPAD_DIVIDE, KEY_NUMPAD_MULTIPLY, KEY_NUMPAD_SUBTRACT,
    KEY_NUMPAD_ADD, KEY_NUMPAD_EQUALS, KEY_NUMPAD_ENTER,
    KEY_ANDROID_BACK,
    KEY__LAST,
};

// Modifier bits; a bit is set while one of its keys is held (the lock bits
// follow the lock key itself, not the lock's toggle state).
enum {
    KEYMOD_SHIFT = 0x01,
    KEYMOD_CTRL = 0x02,
    KEYMOD_ALT = 0x04,
    KEYMOD_META = 0x08,
    KEYMOD_SUPER = 0x10,
    KEYMOD_CAPSLOCK = 0x20,
    KEYMOD_NUMLOCK = 0x40,
    KEYMOD_SCROLLLOCK = 0x80,
};

// Button names for input_joystick_button_mapping().
enum {
    INPUT_JOYBUTTON_HOME = 0,
    INPUT_JOYBUTTON_START = 1,
    INPUT_JOYBUTTON_SELECT = 2,
    INPUT_JOYBUTTON_FACE_UP = 3,
    INPUT_JOYBUTTON_FACE_LEFT = 4,
    INPUT_JOYBUTTON_FACE_RIGHT = 5,
    INPUT_JOYBUTTON_FACE_DOWN = 6,
    INPUT_JOYBUTTON_L1 = 7,
    INPUT_JOYBUTTON_R1 = 8,
    INPUT_JOYBUTTON_L2 = 9,
    INPUT_JOYBUTTON_R2 = 10,
    INPUT_JOYBUTTON_L_STICK = 11,
    INPUT_JOYBUTTON_R_STICK = 12,
    INPUT_JOYBUTTON__NUM = 13,
};

/*------------------------- Life cycle and delivery -------------------------*/

// Called by the engine's start-up and shut-down.  input_init answers 0 when
// already initialised or when the platform layer fails to start.
int input_init(void);
void input_cleanup(void);

// Drains the queued events, updating the input state and passing each event
// to the callback.  Call once a frame on the game's thread.
void input_update(void);

// Null: events still update the state but are delivered to nobody.
void input_set_event_callback(InputEventCallback *callback);

// Collapses bursts of mouse, stick and touch moves between two frames into
// the last move of each pointer, stick or touch.
void input_enable_coalescing(int enable);

// Confines the mouse to the window.
void input_grab(int grab);

int input_is_quit_requested(void);
int input_is_suspend_requested(void);
void input_acknowledge_suspend_request(void);

// Whether joysticks are read while the window has no focus.
void input_enable_unfocused_joystick(int enable);

/*--------------------------------- Queries ---------------------------------*/

int input_joystick_present(void);
int input_joystick_count(void);
int input_joystick_connected(int index);
// A new copy, freed with mem_free; null for an invalid or disconnected joystick.
char *input_joystick_copy_name(int index);
int input_joystick_num_buttons(int index);
// The button number for an INPUT_JOYBUTTON_ name, -1 if none.
int input_joystick_button_mapping(int index, int name);
int input_joystick_num_sticks(int index);
int input_joystick_can_rumble(int index);
int input_joystick_button_state(int index, int button);
void input_joystick_read_stick(int index, int stick, float *x_ret, float *y_ret);
void input_joystick_read_dpad(int index, int *x_ret, int *y_ret);
// Strengths 0..1 for the left and right motors, for `time` seconds.
void input_joystick_rumble(int index, float left, float right, float time);

int input_keyboard_present(void);
int input_keyboard_is_full(void);
int input_key_modifier_state(void);
int input_key_state(int key);
// The last key that went down during the current input_update(), 0 if none.
int input_key_last_pressed(void);

int input_mouse_present(void);
void input_mouse_get_position(float *x_ret, float *y_ret);
int input_mouse_left_button_state(void);
int input_mouse_middle_button_state(void);
int input_mouse_right_button_state(void);
// Whole notches scrolled during the current input_update().
int input_mouse_horiz_scroll(void);
int input_mouse_vert_scroll(void);
// Positions are fractions of the display, clamped to 0..1.
void input_mouse_set_position(float x, float y);

int input_text_present(void);
int input_text_uses_custom_interface(void);
int input_text_can_display_prompt(void);
void input_text_enable(void);
void input_text_enable_with_default_text(const char *text);
void input_text_enable_with_prompt(const char *text, const char *prompt);
void input_text_disable(void);
// The next typed character, or a negated INPUT_TEXT_ detail for the editing
// events (-22 done, then -23 on every later call); 0 when nothing is left;
// -23 while text entry is off.
int input_text_get_char(void);

int input_touch_present(void);
int input_touch_num_touches(void);
unsigned int input_touch_id_for_index(int index);
int input_touch_active(unsigned int id);
void input_touch_get_position(unsigned int id, float *x_ret, float *y_ret);
void input_touch_get_initial_position(unsigned int id, float *x_ret, float *y_ret);

// Nonzero: touches reach the game as mouse events rather than touch events.
void windows_set_touch_to_mouse(int enable);
