/*
 * Receives the engine's input records, converts their contents and passes each on through a
 * virtual method that a subclass such as CApp overrides. Key codes go through a lookup table,
 * while mouse and touch positions are scaled from fractions of the display to pixels, using the
 * size read afresh for each event. The last event time and mouse position are static, so all
 * CEvent objects share them.
 */
#include "CEvent.h"

#include "CApp.h"
#include "Utilities/SDLKey.h"

#include <array>
#include <cmath>

double CEvent::lastEventTime = 0.0;
int CEvent::mouseX = -1;
int CEvent::mouseY = -1;

namespace {

std::array<int, KEY__LAST> build_key_table()
{
    // The braces zero the whole table, so an engine key that gets no entry below translates to 0,
    // which CApp's key handlers ignore.
    std::array<int, KEY__LAST> t{};
    // Letters map by their distance from A, so KEY_C gives SDLK_a + 2. Shift plays no part in the
    // code; handlers learn of it separately.
    for (int k = KEY_A; k <= KEY_Z; k++) t[k] = SDLK_a + (k - KEY_A);
    // The number pad's digits are the top row's, so a binding fires for both.
    for (int k = 0; k <= 9; k++) {
        t[KEY_0 + k] = SDLK_0 + k;
        t[KEY_NUMPAD_0 + k] = SDLK_0 + k;
    }
    t[KEY_TAB] = 9;
    t[KEY_ENTER] = 13;
    t[KEY_SPACE] = 32;
    t[KEY_EXCLAMATION] = 33;
    t[KEY_QUOTE] = 34;
    // The game's numbering gives '#' and '$' one code.
    t[KEY_SHARP] = 36;
    t[KEY_DOLLAR] = 36;
    t[KEY_AMPERSAND] = 38;
    t[KEY_APOSTROPHE] = 39;
    const int punct1[] = {40, 41, 42, 43, 44, 45, 46, 47};
    // This loop and the next two rely on the engine numbering these keys consecutively: KEY_COLON
    // + 6, for example, receives 58 + 6 = 64.
    for (int i = 0; i < 8; i++) t[KEY_LEFTPAREN + i] = punct1[i];
    for (int i = 0; i < 7; i++) t[KEY_COLON + i] = 58 + i;
    for (int i = 0; i < 6; i++) t[KEY_LEFTBRACKET + i] = 91 + i;
    t[KEY_EURO] = 321;
    t[KEY_LEFTSHIFT] = 304;
    t[KEY_RIGHTSHIFT] = 303;
    t[KEY_LEFTCONTROL] = 306;
    t[KEY_RIGHTCONTROL] = 305;
    t[KEY_LEFTALT] = 308;
    t[KEY_RIGHTALT] = 307;
    t[KEY_LEFTMETA] = 310;
    t[KEY_RIGHTMETA] = 309;
    t[KEY_LEFTSUPER] = 311;
    t[KEY_RIGHTSUPER] = 312;
    t[KEY_NUMLOCK] = 300;
    t[KEY_CAPSLOCK] = 301;
    t[KEY_SCROLLLOCK] = 302;
    t[KEY_BACKSPACE] = 8;
    t[KEY_UNDO] = 322;
    t[KEY_INSERT] = 277;
    t[KEY_DELETE] = 127;
    t[KEY_HOME] = 278;
    t[KEY_END] = 279;
    t[KEY_PAGEUP] = 280;
    t[KEY_PAGEDOWN] = 281;
    t[KEY_UP] = 273;
    t[KEY_DOWN] = 274;
    t[KEY_LEFT] = 276;
    t[KEY_RIGHT] = 275;
    t[KEY_ESCAPE] = 27;
    // Fifteen function keys in a row receive 282 to 296.
    for (int i = 0; i < 15; i++) t[KEY_F1 + i] = 282 + i;
    t[KEY_PRINTSCREEN] = 316;
    t[KEY_PAUSE] = 19;
    t[KEY_MENU] = 319;
    t[KEY_NUMPAD_DECIMAL] = 266;
    t[KEY_NUMPAD_DIVIDE] = 267;
    t[KEY_NUMPAD_MULTIPLY] = 268;
    t[KEY_NUMPAD_SUBTRACT] = 269;
    t[KEY_NUMPAD_ADD] = 270;
    t[KEY_NUMPAD_EQUALS] = 272;
    // Enter on the number pad is Enter.
    t[KEY_NUMPAD_ENTER] = 13;
    return t;
}

// Display fraction to pixels, ties to even.
int to_pixels(float fraction, int size)
{
    // The default rounding mode sends exact halves to the even neighbour: 0.5 of 1280 is 640, and
    // 0.5 of 1281 is 640.5, which also gives 640. Widening to double first keeps the product from
    // being rounded to float.
    return static_cast<int>(std::nearbyint(static_cast<double>(fraction) * size));
}

}  // namespace

int TranslateQuarnKey(int key)
{
    // Built once, on the first call. The range check below must come before the lookup, because
    // the array is indexed without checking.
    static const std::array<int, KEY__LAST> table = build_key_table();
    if (key < 0 || key >= KEY__LAST) return 0;
    return table[key];
}

void CEvent::OnEvent(const InputEvent *event)
{
    lastEventTime = event->timestamp;
    const int w = CApp::Display().display_width();
    const int h = CApp::Display().display_height();
    switch (event->detail) {
    case INPUT_KEYBOARD_KEY_DOWN:
    case INPUT_KEYBOARD_SYSTEM_KEY_DOWN:
        // Repeats from a held key are dropped, so a handler sees one press until the key is
        // released.
        if (!event->keyboard.is_repeat) OnKeyDown(TranslateQuarnKey(event->keyboard.key));
        break;
    case INPUT_KEYBOARD_KEY_UP:
    case INPUT_KEYBOARD_SYSTEM_KEY_UP:
        OnKeyUp(TranslateQuarnKey(event->keyboard.key));
        break;
    case INPUT_MOUSE_MOVE: {
        const int x = to_pixels(event->mouse.x, w);
        const int y = to_pixels(event->mouse.y, h);
        // A negative stored position means no movement has been seen yet, so the first one reports
        // no distance. After that, going from 600 to 640 gives dx = 40.
        const int dx = mouseX < 0 ? 0 : x - mouseX;
        const int dy = mouseY < 0 ? 0 : y - mouseY;
        // The button states are asked of the engine at dispatch; they are not read from the event
        // record.
        OnMouseMove(x, y, dx, dy, input_mouse_left_button_state() != 0,
                    input_mouse_right_button_state() != 0, input_mouse_middle_button_state() != 0);
        // Stored after the call, so during OnMouseMove the static position is still the previous
        // one.
        mouseX = x;
        mouseY = y;
        break;
    }
    case INPUT_MOUSE_LMB_DOWN:
        OnLButtonDown(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_MOUSE_LMB_UP:
        OnLButtonUp(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_MOUSE_MMB_DOWN:
        OnMButtonDown(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_MOUSE_MMB_UP:
        OnMButtonUp(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_MOUSE_RMB_DOWN:
        OnRButtonDown(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_MOUSE_RMB_UP:
        OnRButtonUp(to_pixels(event->mouse.x, w), to_pixels(event->mouse.y, h));
        break;
    case INPUT_TEXT_INPUT:
        OnTextInput(event->text.ch);
        break;
    case INPUT_TEXT_DONE:
    case INPUT_TEXT_CANCELLED:
    case INPUT_TEXT_CLEAR:
    case INPUT_TEXT_BACKSPACE:
    case INPUT_TEXT_DELETE:
    case INPUT_TEXT_CURSOR_LEFT:
    case INPUT_TEXT_CURSOR_RIGHT:
    case INPUT_TEXT_CURSOR_HOME:
    case INPUT_TEXT_CURSOR_END:
        // The subtraction works only while the engine's text events are consecutive and in the
        // order of TextEvent: INPUT_TEXT_DONE becomes 0, TEXT_CONFIRM, and the event two after it
        // becomes 2, TEXT_CLEAR.
        OnTextEvent(static_cast<TextEvent>(event->detail - INPUT_TEXT_DONE));
        break;
    case INPUT_TOUCH_DOWN:
        OnTouchDown(static_cast<int>(event->touch.id), to_pixels(event->touch.x, w),
                    to_pixels(event->touch.y, h));
        break;
    case INPUT_TOUCH_MOVE:
    case INPUT_TOUCH_UP:
    case INPUT_TOUCH_CANCEL: {
        const int id = static_cast<int>(event->touch.id);
        const int x = to_pixels(event->touch.x, w);
        const int y = to_pixels(event->touch.y, h);
        const int ix = to_pixels(event->touch.initial_x, w);
        const int iy = to_pixels(event->touch.initial_y, h);
        if (event->detail == INPUT_TOUCH_MOVE) {
            OnTouchMove(id, x, y, ix, iy);
        } else if (event->detail == INPUT_TOUCH_UP) {
            OnTouchUp(id, x, y, ix, iy);
        } else {
            OnTouchCancel(id, x, y, ix, iy);
        }
        break;
    }
    default:
        break;
    }
}

bool CEvent::IsKeyboardPresent()
{
    // A keyboard does not count while the engine uses its own text entry interface.
    return input_keyboard_present() && !input_text_uses_custom_interface();
}

bool CEvent::GetShiftState()
{
    return input_key_state(KEY_LEFTSHIFT) || input_key_state(KEY_RIGHTSHIFT);
}

bool CEvent::GetCtrlState()
{
    return input_key_state(KEY_LEFTCONTROL) || input_key_state(KEY_RIGHTCONTROL);
}

bool CEvent::IsTouchActive(int id)
{
    return input_touch_active(static_cast<unsigned int>(id)) != 0;
}
