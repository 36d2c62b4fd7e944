// labels: unit wine_display
#include "sysdep/windows/input.h"

#include <gtest/gtest.h>

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/memory.h>
#include <quarn/thread.h>

#include "input_fakes.h"
#include "sysdep/windows/window.h"
#include "scoped_env.h"

using namespace input_fakes;

namespace {

// These are the key-message lParam flags: bit 24 for the extended key, bit 30 for a key that was
// already down, bit 31 for a release. The low 16 bits hold the repeat count, which is why the
// tables below write flags as 1 | EXTENDED or 1 | WAS_DOWN.
constexpr LPARAM EXTENDED = 1 << 24;
constexpr LPARAM WAS_DOWN = 1 << 30;
// The shift is done on an unsigned 1, because bit 31 is the sign bit of an int.
constexpr LPARAM RELEASED = LPARAM(1u << 31);

// Packs a point as mouse and pointer messages carry it, x in the low word and y in the high word,
// both as signed 16-bit values. position(-5, 2000) gives 0x07D0FFFB. Without the uint16_t step the
// sign bits of -5 would spread over the upper word and wipe out y.
LPARAM position(int x, int y)
{
    return LPARAM(uint32_t(uint16_t(int16_t(x))) | uint32_t(uint16_t(int16_t(y))) << 16);
}

// Returns copies in their original order, so a caller can check one kind of event while others are
// mixed in.
std::vector<InputEvent> of_type(const std::vector<InputEvent> &events, InputEventType type)
{
    std::vector<InputEvent> out;
    for (const InputEvent &event : events) {
        if (event.type == type) {
            out.push_back(event);
        }
    }
    return out;
}

/*------------------------------- Keyboard -------------------------------*/

using WindowsKeyboard = InputLayerTest;

// Each row sends one message and expects exactly one event back. Keys without a KEY_ code still
// produce an event, but as a system key with key 0, so the raw code in system_key is the only way
// to tell them apart.
TEST_F(WindowsKeyboard, TranslatesKeysWithTheExtendedBitAndRepeats)
{
    start();
    const struct {
        const char *what;
        UINT message;
        WPARAM vk;
        LPARAM flags;
        InputEventDetail detail;
        int key;
        int is_repeat;
    } cases[] = {
        {"letter", WM_KEYDOWN, 'Q', 1, INPUT_KEYBOARD_KEY_DOWN, KEY_Q, 0},
        {"held letter", WM_KEYDOWN, 'Q', 1 | WAS_DOWN, INPUT_KEYBOARD_KEY_DOWN, KEY_Q, 1},
        {"release never repeats", WM_KEYUP, 'Q', 1 | WAS_DOWN | RELEASED, INPUT_KEYBOARD_KEY_UP,
         KEY_Q, 0},
        {"right control", WM_KEYDOWN, VK_CONTROL, 1 | EXTENDED, INPUT_KEYBOARD_KEY_DOWN,
         KEY_RIGHTCONTROL, 0},
        {"left control", WM_KEYDOWN, VK_CONTROL, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_LEFTCONTROL, 0},
        // The right shift key comes without the extended bit.
        {"right shift", WM_KEYDOWN, VK_SHIFT, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_LEFTSHIFT, 0},
        {"right alt", WM_SYSKEYDOWN, VK_MENU, 1 | EXTENDED, INPUT_KEYBOARD_KEY_DOWN, KEY_RIGHTALT,
         0},
        {"numeric-pad enter", WM_KEYDOWN, VK_RETURN, 1 | EXTENDED, INPUT_KEYBOARD_KEY_DOWN,
         KEY_NUMPAD_ENTER, 0},
        {"enter", WM_KEYDOWN, VK_RETURN, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_ENTER, 0},
        {"extended letter stays", WM_KEYDOWN, 'Q', 1 | EXTENDED, INPUT_KEYBOARD_KEY_DOWN, KEY_Q, 0},
        {"applications key", WM_KEYDOWN, VK_APPS, 1, INPUT_KEYBOARD_SYSTEM_KEY_DOWN, 0, 0},
        {"applications key up", WM_KEYUP, VK_APPS, 1 | RELEASED, INPUT_KEYBOARD_SYSTEM_KEY_UP, 0,
         0},
        {"beyond the table", WM_KEYDOWN, 300, 1, INPUT_KEYBOARD_SYSTEM_KEY_DOWN, 0, 0},
        {"F20", WM_KEYDOWN, 0x83, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_F20, 0},
        {"pad divide", WM_KEYDOWN, VK_DIVIDE, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_NUMPAD_DIVIDE, 0},
        {"pad 9", WM_KEYDOWN, VK_NUMPAD9, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_NUMPAD_9, 0},
        {"right Windows key", WM_KEYDOWN, VK_RWIN, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_RIGHTMETA, 0},
        {"right shift by its own code", WM_KEYDOWN, VK_RSHIFT, 1, INPUT_KEYBOARD_KEY_DOWN,
         KEY_RIGHTSHIFT, 0},
        {"scroll lock", WM_KEYDOWN, VK_SCROLL, 1, INPUT_KEYBOARD_KEY_DOWN, KEY_SCROLLLOCK, 0},
    };
    for (const auto &c : cases) {
        // Key messages are answered with 0 even though an event was sent, unlike WM_CHAR, which
        // the layer answers with 1.
        EXPECT_EQ(send(c.message, c.vk, c.flags), 0) << c.what;
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].type, INPUT_EVENT_KEYBOARD) << c.what;
        EXPECT_EQ(got[0].detail, c.detail) << c.what;
        EXPECT_EQ(got[0].keyboard.key, c.key) << c.what;
        // The virtual-key code is passed on unchanged for mapped and unmapped keys alike, even for
        // 300, which is larger than a byte.
        EXPECT_EQ(got[0].keyboard.system_key, int(c.vk)) << c.what;
        EXPECT_EQ(got[0].keyboard.is_repeat, c.is_repeat) << c.what;
        // No modifiers are set at this level, not even for the Control, Shift and Alt rows.
        EXPECT_EQ(got[0].keyboard.modifiers, 0u) << c.what;
    }
}

// The repeat count in the low word of lParam decides how many text events follow: backspace with a
// count of 3 gives three, and a count of 0 gives none. The keyboard event is sent once whatever
// the count. Only WM_KEYDOWN produces text events here, not WM_SYSKEYDOWN or WM_KEYUP.
TEST_F(WindowsKeyboard, EditingKeysSendTextEventsPerRepeatDuringTextEntry)
{
    start();
    const struct {
        const char *what;
        bool text_on;
        UINT message;
        WPARAM vk;
        LPARAM flags;
        // Where count is 0 this value is never compared, so those rows may name any detail.
        InputEventDetail text_detail;
        int count;
    } cases[] = {
        {"backspace held for three", true, WM_KEYDOWN, VK_BACK, 3, INPUT_TEXT_BACKSPACE, 3},
        {"repeat count 0", true, WM_KEYDOWN, VK_BACK, 0, INPUT_TEXT_BACKSPACE, 0},
        {"delete", true, WM_KEYDOWN, VK_DELETE, 1 | EXTENDED, INPUT_TEXT_DELETE, 1},
        {"left", true, WM_KEYDOWN, VK_LEFT, 1, INPUT_TEXT_CURSOR_LEFT, 1},
        {"right", true, WM_KEYDOWN, VK_RIGHT, 1, INPUT_TEXT_CURSOR_RIGHT, 1},
        {"home", true, WM_KEYDOWN, VK_HOME, 1, INPUT_TEXT_CURSOR_HOME, 1},
        {"end", true, WM_KEYDOWN, VK_END, 1, INPUT_TEXT_CURSOR_END, 1},
        {"escape", true, WM_KEYDOWN, VK_ESCAPE, 1, INPUT_TEXT_CANCELLED, 1},
        {"enter", true, WM_KEYDOWN, VK_RETURN, 2, INPUT_TEXT_DONE, 2},
        {"numeric-pad enter", true, WM_KEYDOWN, VK_RETURN, 1 | EXTENDED, INPUT_TEXT_DONE, 1},
        {"a letter", true, WM_KEYDOWN, 'A', 1, INPUT_TEXT_DONE, 0},
        {"system key down", true, WM_SYSKEYDOWN, VK_BACK, 1, INPUT_TEXT_BACKSPACE, 0},
        {"key up", true, WM_KEYUP, VK_BACK, 1 | RELEASED, INPUT_TEXT_BACKSPACE, 0},
        {"text entry off", false, WM_KEYDOWN, VK_BACK, 1, INPUT_TEXT_BACKSPACE, 0},
    };
    for (const auto &c : cases) {
        // Set again for each row, so that no row depends on the text state left by the one before.
        sys_input_text_set_state(c.text_on, "", "");
        send(c.message, c.vk, c.flags);
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(of_type(got, INPUT_EVENT_KEYBOARD).size(), 1u) << c.what;
        const std::vector<InputEvent> text = of_type(got, INPUT_EVENT_TEXT);
        ASSERT_EQ(int(text.size()), c.count) << c.what;
        for (const InputEvent &event : text) {
            EXPECT_EQ(event.detail, c.text_detail) << c.what;
            // The events made from one message share one timestamp. The order of the keyboard
            // event and the text events is not checked.
            EXPECT_EQ(event.timestamp, got[0].timestamp) << c.what;
        }
    }
}

// A high surrogate is held until the next unit arrives. 0xD83D then 0xDE00 gives 0x10000 + 0x3D *
// 0x400 + 0x200 = 0x1F600. If a letter follows instead, the held half is dropped and the letter is
// sent; a low half with nothing before it is dropped too.
TEST_F(WindowsKeyboard, CharactersJoinSurrogatePairsAndDropControlCharacters)
{
    start();
    sys_input_text_set_state(1, nullptr, nullptr);
    const struct {
        const char *what;
        std::vector<WPARAM> units;
        std::vector<int32_t> sent;
    } cases[] = {
        {"a letter", {'a'}, {'a'}},
        {"a pair", {0xD83D, 0xDE00}, {0x1F600}},
        {"a high surrogate then a letter", {0xD83D, 'a'}, {'a'}},
        {"a lone low surrogate", {0xDE00}, {}},
        {"tab", {9}, {}},
        {"e acute", {0xE9}, {0xE9}},
        {"two pairs", {0xD83D, 0xDE00, 0xD83C, 0xDF89}, {0x1F600, 0x1F389}},
    };
    // The layer is not restarted between rows, so a held surrogate would carry over. Each row must
    // end with none pending, or the lone low surrogate would find a partner.
    for (const auto &c : cases) {
        for (WPARAM unit : c.units) {
            // The answer is 1 for every unit, including those that lead to no event, such as the
            // tab.
            EXPECT_EQ(send(WM_CHAR, unit, 1), 1) << c.what;
        }
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(got.size(), c.sent.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].detail, INPUT_TEXT_INPUT) << c.what;
            EXPECT_EQ(got[i].text.ch, c.sent[i]) << c.what;
        }
    }

    // Outside text entry characters are still consumed, and a high surrogate
    // left pending meets the next unit.
    send(WM_CHAR, 0xD83D, 1);
    // With text entry off, the 'x' below is swallowed without touching the held 0xD83D, whereas
    // the 'a' in the table, sent with text entry on, discarded it.
    sys_input_text_set_state(0, nullptr, nullptr);
    EXPECT_EQ(send(WM_CHAR, 'x', 1), 1);
    EXPECT_TRUE(take_events().empty());
    sys_input_text_set_state(1, nullptr, nullptr);
    // The second half comes as WM_UNICHAR while the first came as WM_CHAR, so both messages have
    // to share the same pending unit.
    send(WM_UNICHAR, 0xDE00, 1);
    const std::vector<InputEvent> got = take_events();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text.ch, 0x1F600);
}

// The layer turns layout characters into key codes at start and again on WM_INPUTLANGCHANGE.
// Characters that give no punctuation key, here an accented letter, a digit and a dead key, leave
// the key with code 0.
TEST_F(WindowsKeyboard, PunctuationKeysFollowTheKeyboardLayout)
{
    world_.layout = {{0xBA, 0xE9}, {0xBF, '/'}, {0xDE, 0x8000 | '^'}, {0xDC, '1'}, {0xC0, '`'}};
    start();
    // The layout is swapped after start() but before any key is sent. The first rows therefore
    // also show that the table is not read per key press: 0xBF still gives KEY_SLASH although the
    // layout now answers 0xE9.
    world_.layout = {{0xBA, ';'}, {0xBF, 0xE9}, {0xDE, 0x8000 | '^'}, {0xDB, '['}};
    const struct {
        const char *what;
        bool language_changed;
        WPARAM vk;
        int key;
    } cases[] = {
        {"above 0x7E", false, 0xBA, 0},
        {"slash", false, 0xBF, KEY_SLASH},
        {"dead key left alone", false, 0xDE, 0},
        {"a digit", false, 0xDC, 0},
        {"backquote", false, 0xC0, KEY_BACKQUOTE},
        {"semicolon after the change", true, 0xBA, KEY_SEMICOLON},
        {"slash became a letter", true, 0xBF, 0},
        {"bracket", true, 0xDB, KEY_LEFTBRACKET},
        // Not answered any more: the entry is kept.
        {"no answer keeps the entry", true, 0xC0, KEY_BACKQUOTE},
    };
    bool changed = false;
    for (const auto &c : cases) {
        // The message is sent once, before the first row that needs it. Rows with language_changed
        // set must stay at the end of the table, since the old layout cannot come back.
        if (c.language_changed && !changed) {
            send(WM_INPUTLANGCHANGE, 0, 0);
            changed = true;
        }
        send(WM_KEYDOWN, c.vk, 1);
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].keyboard.key, c.key) << c.what;
        // A key of 0 and the system-key detail go together, so the expected detail follows from
        // the expected key.
        EXPECT_EQ(got[0].detail,
                  c.key ? INPUT_KEYBOARD_KEY_DOWN : INPUT_KEYBOARD_SYSTEM_KEY_DOWN)
            << c.what;
    }
}

// The window outlives the layer on both sides: it gets messages before start() and after cleanup.
// An answer of 0 to WM_CHAR shows that the layer did not take it, since a running layer answers 1
// whether or not text entry is on.
TEST_F(WindowsKeyboard, MessagesPassOverBeforeStartAndAfterCleanup)
{
    HWND window = make_window();
    ASSERT_NE(window, nullptr);
    SendMessageW(window, WM_CHAR, 'a', 1);
    EXPECT_EQ(last_answer, 0);
    start();
    sys_input_text_set_state(1, nullptr, nullptr);
    sys_input_cleanup();
    // The layer was stopped directly and not through the fixture, so the fixture's flag has to be
    // brought in line by hand.
    started_ = false;
    SendMessageW(window, WM_CHAR, 'a', 1);
    EXPECT_EQ(last_answer, 0);
    // The answer says nothing here, because a running layer also answers key messages with 0. Only
    // the absence of an event shows that the message was passed over.
    SendMessageW(window, WM_KEYDOWN, 'A', 1);
    EXPECT_TRUE(take_events().empty());
    DestroyWindow(window);
}

/*---------------------------- Mouse and touch ---------------------------*/

using WindowsMouse = InputLayerTest;

// Positions are clamped to the 1280 by 720 display and then divided by its size, so they stay
// below 1. For (-5, 2000) x becomes 0 and y becomes 719, giving 719/720; x = 1280 becomes
// 1279/1280.
TEST_F(WindowsMouse, PositionsAreClampedAndScaledByTheDisplay)
{
    start();
    // Holds the client area's corner in screen coordinates. The wheel rows add it to the client
    // point they mean, and the layer has to subtract it again.
    POINT origin = {0, 0};
    ClientToScreen(window_, &origin);
    const struct {
        const char *what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        InputEventDetail detail;
        // Vertical scroll is minus the distance over 120, so 120 gives -1, -240 gives 2 and 60
        // gives -0.5. Horizontal scroll keeps its sign: a tilt of 120 gives 1. The distance is a
        // signed 16-bit value in the high word of wParam, hence the uint16_t around -240.
        float x, y, scroll;
    } cases[] = {
        {"move off the display", WM_MOUSEMOVE, 0, position(-5, 2000), INPUT_MOUSE_MOVE, 0.0f,
         719.0f / 720, 0},
        {"move inside", WM_MOUSEMOVE, 0, position(640, 360), INPUT_MOUSE_MOVE, 0.5f, 0.5f, 0},
        {"move right edge", WM_MOUSEMOVE, 0, position(1280, 0), INPUT_MOUSE_MOVE, 1279.0f / 1280,
         0, 0},
        {"left down", WM_LBUTTONDOWN, MK_LBUTTON, position(320, 180), INPUT_MOUSE_LMB_DOWN, 0.25f,
         0.25f, 0},
        {"left up", WM_LBUTTONUP, 0, position(320, 180), INPUT_MOUSE_LMB_UP, 0.25f, 0.25f, 0},
        {"right down", WM_RBUTTONDOWN, 0, position(0, 0), INPUT_MOUSE_RMB_DOWN, 0, 0, 0},
        {"right up", WM_RBUTTONUP, 0, position(0, 0), INPUT_MOUSE_RMB_UP, 0, 0, 0},
        {"middle down", WM_MBUTTONDOWN, 0, position(0, 0), INPUT_MOUSE_MMB_DOWN, 0, 0, 0},
        {"middle up", WM_MBUTTONUP, 0, position(0, 0), INPUT_MOUSE_MMB_UP, 0, 0, 0},
        // Wheel positions are on the screen.
        {"a notch away", WM_MOUSEWHEEL, WPARAM(120) << 16,
         position(origin.x + 640, origin.y + 180), INPUT_MOUSE_SCROLL_V, 0.5f, 0.25f, -1},
        {"two notches towards", WM_MOUSEWHEEL, WPARAM(uint16_t(-240)) << 16,
         position(origin.x, origin.y), INPUT_MOUSE_SCROLL_V, 0, 0, 2},
        {"half a notch", WM_MOUSEWHEEL, WPARAM(60) << 16, position(origin.x, origin.y),
         INPUT_MOUSE_SCROLL_V, 0, 0, -0.5f},
        {"tilt right", WM_MOUSEHWHEEL, WPARAM(120) << 16, position(origin.x, origin.y),
         INPUT_MOUSE_SCROLL_H, 0, 0, 1},
        {"above the window", WM_MOUSEWHEEL, WPARAM(120) << 16, position(origin.x, origin.y - 10),
         INPUT_MOUSE_SCROLL_V, 0, 0, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(c.message, c.wParam, c.lParam), 0) << c.what;
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(got.size(), 1u) << c.what;
        EXPECT_EQ(got[0].type, INPUT_EVENT_MOUSE) << c.what;
        EXPECT_EQ(got[0].detail, c.detail) << c.what;
        EXPECT_FLOAT_EQ(got[0].mouse.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(got[0].mouse.y, c.y) << c.what;
        EXPECT_FLOAT_EQ(got[0].mouse.scroll, c.scroll) << c.what;
    }

    // A wheel that did not turn sends nothing.
    send(WM_MOUSEWHEEL, 0, position(origin.x, origin.y));
    send(WM_MOUSEHWHEEL, 0, position(origin.x, origin.y));
    EXPECT_TRUE(take_events().empty());
}

// Touch ids are the layer's own: they count up from 1 in order of contact and are not reused,
// while the 32 tracking slots are. The pointer number in the message only serves to find the slot.
TEST_F(WindowsMouse, ThirtyTwoTouchesAreTrackedAndTheRestIgnored)
{
    // Pointers 1 to 40 are registered as touch, more than can be tracked. Pointer 99, used further
    // down, is left out on purpose to stand for an unknown one.
    for (UINT32 pointer = 1; pointer <= 40; pointer++) {
        world_.pointer_types[pointer] = 2;  // touch
    }
    world_.pointer_types[50] = 4;  // the mouse
    world_.pointer_types[51] = 5;  // a touch pad
    start();
    POINT origin = {0, 0};
    ClientToScreen(window_, &origin);
    // y = 1000 lies below the 720-line display, so touches are expected at 719/720, clamped like
    // the mouse.
    const LPARAM at = position(origin.x + 640, origin.y + 1000);

    for (WPARAM pointer = 1; pointer <= 32; pointer++) {
        ASSERT_EQ(send(WM_POINTERDOWN, pointer, at), 1);
    }
    std::vector<InputEvent> got = take_events();
    ASSERT_EQ(got.size(), 32u);
    for (unsigned int i = 0; i < 32; i++) {
        EXPECT_EQ(got[i].type, INPUT_EVENT_TOUCH);
        EXPECT_EQ(got[i].detail, INPUT_TOUCH_DOWN);
        EXPECT_EQ(got[i].touch.id, i + 1);
        EXPECT_FLOAT_EQ(got[i].touch.x, 0.5f);
        EXPECT_FLOAT_EQ(got[i].touch.y, 719.0f / 720);
    }

    // The 33rd finger is consumed but never reported, nor are its move and up.
    EXPECT_EQ(send(WM_POINTERDOWN, 33, at), 1);
    EXPECT_EQ(send(WM_POINTERUPDATE, 33, at), 1);
    EXPECT_EQ(send(WM_POINTERUP, 33, at), 1);
    EXPECT_TRUE(take_events().empty());

    // A lifted finger frees its slot for the next, which takes a new id.
    send(WM_POINTERUPDATE, 5, position(origin.x, origin.y));
    send(WM_POINTERUP, 5, at);
    send(WM_POINTERDOWN, 34, at);
    send(WM_POINTERCAPTURECHANGED, 6, at);
    send(WM_POINTERUPDATE, 6, at);
    got = take_events();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].detail, INPUT_TOUCH_MOVE);
    EXPECT_EQ(got[0].touch.id, 5u);
    EXPECT_FLOAT_EQ(got[0].touch.x, 0.0f);
    EXPECT_EQ(got[1].detail, INPUT_TOUCH_UP);
    EXPECT_EQ(got[2].detail, INPUT_TOUCH_DOWN);
    // Ids 1 to 32 went to the first fingers and the ignored 33rd finger used none up, so pointer
    // 34 gets 33.
    EXPECT_EQ(got[2].touch.id, 33u);
    EXPECT_EQ(got[3].detail, INPUT_TOUCH_CANCEL);
    EXPECT_EQ(got[3].touch.id, 6u);

    // Mouse and touch-pad pointers, and unknown ones, go to default processing;
    // so does everything while touches reach the game as mouse messages.
    for (WPARAM pointer : {50, 51, 99}) {
        EXPECT_EQ(send(WM_POINTERDOWN, pointer, at), 0) << pointer;
    }
    // Pointer 7 is still down and tracked from the first loop. Its messages are passed over all
    // the same, so the switch takes effect even for touches that began before it was set.
    windows_set_touch_to_mouse(1);
    EXPECT_EQ(send(WM_POINTERDOWN, 7, at), 0);
    EXPECT_EQ(send(WM_POINTERUP, 7, at), 0);
    windows_set_touch_to_mouse(0);
    EXPECT_TRUE(take_events().empty());
}

TEST_F(WindowsMouse, PointerMessagesWithoutGetPointerTypeGoToDefaultProcessing)
{
    // The entry is removed before start(). Pointer 1 is still registered as touch, so only the
    // missing function can explain the answer of 0.
    calls_.GetPointerType = nullptr;
    world_.pointer_types[1] = 2;
    start();
    EXPECT_EQ(send(WM_POINTERDOWN, 1, 0), 0);
    EXPECT_TRUE(take_events().empty());
}

/*-------------------------------- XInput --------------------------------*/

using WindowsXInput = InputLayerTest;

// Describes a pad that has everything. The mask covers ten buttons and the four d-pad directions;
// with the two triggers that makes the 12 buttons expected below, as the d-pad is not counted
// among them. For the triggers, thumb axes and motors a value other than 0 means that the part
// exists.
XINPUT_CAPABILITIES full_pad()
{
    XINPUT_CAPABILITIES caps{};
    caps.Type = XINPUT_DEVTYPE_GAMEPAD;
    caps.SubType = XINPUT_DEVSUBTYPE_GAMEPAD;
    caps.Gamepad.wButtons = 0xF3FF;
    caps.Gamepad.bLeftTrigger = 0xFF;
    caps.Gamepad.bRightTrigger = 0xFF;
    caps.Gamepad.sThumbLX = caps.Gamepad.sThumbLY = -64;
    caps.Gamepad.sThumbRX = caps.Gamepad.sThumbRY = -64;
    caps.Vibration.wLeftMotorSpeed = caps.Vibration.wRightMotorSpeed = 0xFF;
    return caps;
}

// Takes the lock because the discovery thread may be reading the pads. The packet number rises
// even if the state is the same, so a row that expects no events shows that the states themselves
// are compared.
void set_pad(XPad &pad, const XINPUT_GAMEPAD &state)
{
    std::lock_guard<std::mutex> guard(world->lock);
    pad.state.dwPacketNumber++;
    pad.state.Gamepad = state;
}

// Joystick numbers are given out without gaps: users 0 and 2 become devices 0 and 1. Buttons are
// numbered the same way, skipping those a pad lacks. The second pad has only B, Start and the
// right trigger, so they get 0, 1 and 2 where the full pad has 1, 7 and 11.
TEST_F(WindowsXInput, ButtonsAreNumberedInTableOrderWithTriggersLast)
{
    // The pads are filled in before start(), without the lock that later changes need.
    world_.pads[0].present = true;
    world_.pads[0].caps = full_pad();
    world_.pads[2].present = true;
    world_.pads[2].caps.Gamepad.wButtons = XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_START
                                           | XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_DOWN;
    world_.pads[2].caps.Gamepad.bRightTrigger = 0xFF;
    world_.pads[2].caps.Gamepad.sThumbLX = 1;  // one axis only: no stick
    start();

    std::vector<InputEvent> got = take_events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].detail, INPUT_JOYSTICK_CONNECTED);
    EXPECT_EQ(got[0].joystick.device, 0);
    EXPECT_EQ(got[1].joystick.device, 1);

    SysInputInfo info;
    sys_input_info(&info);
    EXPECT_EQ(info.has_joystick, 1);
    ASSERT_EQ(info.num_joysticks, 2);
    EXPECT_EQ(info.joysticks[0].connected, 1);
    EXPECT_EQ(info.joysticks[0].can_rumble, 1);
    EXPECT_EQ(info.joysticks[0].num_buttons, 12);
    EXPECT_EQ(info.joysticks[0].num_sticks, 2);
    EXPECT_EQ(info.joysticks[1].can_rumble, 0);
    EXPECT_EQ(info.joysticks[1].num_buttons, 3);
    EXPECT_EQ(info.joysticks[1].num_sticks, 0);

    // Indexed by button name, with -1 where the pad has no such button; entry 0 is -1 for both
    // pads.
    const int full[INPUT_JOYBUTTON__NUM] = {-1, 7, 6, 3, 2, 1, 0, 4, 5, 10, 11, 8, 9};
    const int small[INPUT_JOYBUTTON__NUM] = {-1, 1, -1, -1, -1, 0, -1, -1, -1, -1, 2, -1, -1};
    for (int name = 0; name < INPUT_JOYBUTTON__NUM; name++) {
        EXPECT_EQ(sys_input_joystick_button_mapping(0, name), full[name]) << name;
        EXPECT_EQ(sys_input_joystick_button_mapping(1, name), small[name]) << name;
    }
    EXPECT_EQ(sys_input_joystick_button_mapping(2, INPUT_JOYBUTTON_START), -1);
    char *name = sys_input_joystick_copy_name(1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "XInput");
    // The name is a copy that belongs to the caller and is released with mem_free.
    mem_free(name);
    EXPECT_EQ(sys_input_joystick_copy_name(2), nullptr);
}

TEST_F(WindowsXInput, PollingReportsButtonsTriggersSticksAndDpad)
{
    world_.pads[1].present = true;
    world_.pads[1].caps = full_pad();
    start();
    // Discards the event for the pad's connection, so that the first row starts from an empty
    // list.
    take_events();

    // The state builds up from row to row: each change edits what the earlier ones left, so rows
    // cannot be reordered or removed on their own. The triggers rely on this: 136 presses, 120
    // keeps the button down and 119 releases it, while 130 on the way up was not yet enough.
    XINPUT_GAMEPAD pad{};
    const struct {
        const char *what;
        void (*change)(XINPUT_GAMEPAD &);
        std::vector<InputEventDetail> details;
        int index;
        float x, y;
    } cases[] = {
        {"nothing changed", [](XINPUT_GAMEPAD &) {}, {}, 0, 0, 0},
        {"A down", [](XINPUT_GAMEPAD &p) { p.wButtons |= XINPUT_GAMEPAD_A; },
         {INPUT_JOYSTICK_BUTTON_DOWN}, 0, 0, 0},
        {"A held", [](XINPUT_GAMEPAD &) {}, {}, 0, 0, 0},
        {"right thumb down", [](XINPUT_GAMEPAD &p) { p.wButtons |= XINPUT_GAMEPAD_RIGHT_THUMB; },
         {INPUT_JOYSTICK_BUTTON_DOWN}, 9, 0, 0},
        {"A up", [](XINPUT_GAMEPAD &p) { p.wButtons &= ~XINPUT_GAMEPAD_A; },
         {INPUT_JOYSTICK_BUTTON_UP}, 0, 0, 0},
        {"left trigger 130", [](XINPUT_GAMEPAD &p) { p.bLeftTrigger = 130; }, {}, 0, 0, 0},
        {"left trigger 136", [](XINPUT_GAMEPAD &p) { p.bLeftTrigger = 136; },
         {INPUT_JOYSTICK_BUTTON_DOWN}, 10, 0, 0},
        {"left trigger 120", [](XINPUT_GAMEPAD &p) { p.bLeftTrigger = 120; }, {}, 0, 0, 0},
        {"left trigger 119", [](XINPUT_GAMEPAD &p) { p.bLeftTrigger = 119; },
         {INPUT_JOYSTICK_BUTTON_UP}, 10, 0, 0},
        {"right trigger 255", [](XINPUT_GAMEPAD &p) { p.bRightTrigger = 255; },
         {INPUT_JOYSTICK_BUTTON_DOWN}, 11, 0, 0},
        {"left stick full left and up", [](XINPUT_GAMEPAD &p) {
             // The y axis is turned over, so that up is negative as on the display. The raw range
             // is uneven: -32768 / 32767 is slightly beyond -1, and the exact -1 and 1 expected
             // here require the result to be limited.
             p.sThumbLX = -32768;
             p.sThumbLY = 32767;
         },
         {INPUT_JOYSTICK_STICK_CHANGE}, 0, -1, -1},
        {"left stick full right and down", [](XINPUT_GAMEPAD &p) {
             p.sThumbLX = 32767;
             p.sThumbLY = -32768;
         },
         {INPUT_JOYSTICK_STICK_CHANGE}, 0, 1, 1},
        {"right stick half right", [](XINPUT_GAMEPAD &p) { p.sThumbRX = 16384; },
         {INPUT_JOYSTICK_STICK_CHANGE}, 1, 16384.0f / 32767, 0},
        {"d-pad up and right", [](XINPUT_GAMEPAD &p) {
             p.wButtons |= XINPUT_GAMEPAD_DPAD_UP | XINPUT_GAMEPAD_DPAD_RIGHT;
         },
         {INPUT_JOYSTICK_DPAD_CHANGE}, 0, 1, -1},
        {"d-pad up and down as well", [](XINPUT_GAMEPAD &p) {
             p.wButtons |= XINPUT_GAMEPAD_DPAD_DOWN;
         },
         {INPUT_JOYSTICK_DPAD_CHANGE}, 0, 1, 0},
        {"d-pad left and right", [](XINPUT_GAMEPAD &p) {
             // Clears the four d-pad bits, and with them up, down and right from the rows before,
             // but keeps the right thumb button down. Opposite directions cancel, so the d-pad
             // goes from (1, 0) to (0, 0), which still counts as one change.
             p.wButtons = (p.wButtons & 0xFFF0) | XINPUT_GAMEPAD_DPAD_LEFT
                          | XINPUT_GAMEPAD_DPAD_RIGHT;
         },
         {INPUT_JOYSTICK_DPAD_CHANGE}, 0, 0, 0},
        {"d-pad unchanged", [](XINPUT_GAMEPAD &) {}, {}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        c.change(pad);
        set_pad(world_.pads[1], pad);
        sys_input_update();
        const std::vector<InputEvent> got = take_events();
        ASSERT_EQ(got.size(), c.details.size()) << c.what;
        if (got.empty()) {
            continue;
        }
        EXPECT_EQ(got[0].detail, c.details[0]) << c.what;
        EXPECT_EQ(got[0].joystick.device, 0) << c.what;
        // The index is compared for buttons and sticks only; a d-pad event is judged by its x and
        // y.
        if (c.details[0] != INPUT_JOYSTICK_DPAD_CHANGE) {
            EXPECT_EQ(got[0].joystick.index, c.index) << c.what;
        }
        if (c.details[0] == INPUT_JOYSTICK_STICK_CHANGE
            || c.details[0] == INPUT_JOYSTICK_DPAD_CHANGE) {
            EXPECT_FLOAT_EQ(got[0].joystick.x, c.x) << c.what;
            EXPECT_FLOAT_EQ(got[0].joystick.y, c.y) << c.what;
        }
    }
}

TEST_F(WindowsXInput, AFailedReadDisconnectsAndANewPadTakesTheFreeNumber)
{
    world_.pads[0].present = true;
    world_.pads[0].caps = full_pad();
    start();
    take_events();

    {
        // Both pads change under one lock, so the discovery thread cannot see the old pad gone
        // without the new one present.
        std::lock_guard<std::mutex> guard(world_.lock);
        world_.pads[0].present = false;
        world_.pads[1].present = true;
        world_.pads[1].caps = full_pad();
    }
    // The update's failed read of user 0 is what reports the disconnection.
    sys_input_update();
    std::vector<InputEvent> got = take_events();
    // The discovery thread may have found the new pad already.
    ASSERT_FALSE(got.empty());
    bool disconnected = false;
    for (const InputEvent &event : got) {
        if (event.detail == INPUT_JOYSTICK_DISCONNECTED) {
            EXPECT_EQ(event.joystick.device, 0);
            disconnected = true;
        }
    }
    EXPECT_TRUE(disconnected);

    // The discovery thread looks once a second.
    bool connected = false;
    for (const InputEvent &event : got) {
        connected |= event.detail == INPUT_JOYSTICK_CONNECTED;
    }
    // Waits at most 100 * 50 ms = 5 s, several times the discovery interval. The loop does not
    // call sys_input_update(), so the connection has to be reported without a frame's update.
    for (int wait = 0; wait < 100 && !connected; wait++) {
        Sleep(50);
        for (const InputEvent &event : take_events()) {
            if (event.detail == INPUT_JOYSTICK_CONNECTED) {
                EXPECT_EQ(event.joystick.device, 0);
                connected = true;
            }
        }
    }
    EXPECT_TRUE(connected);
    SysInputInfo info;
    sys_input_info(&info);
    // A count of 1 shows that the new pad took over number 0 and was not added after it.
    EXPECT_EQ(info.num_joysticks, 1);
    EXPECT_EQ(info.joysticks[0].connected, 1);
}

// Strengths are scaled to 65535 and rounded: 0.5 gives 32768 and 0.25 gives 16384. A rumble
// started at 10.0 for 2 seconds still runs at 11.9 and is stopped by the first update at or after
// 12.0. One with no strength needs no stop, so nothing is sent at 40.0 although its 5 seconds have
// passed.
TEST_F(WindowsXInput, RumbleRunsUntilItsTimeIsUp)
{
    world_.pads[3].present = true;
    world_.pads[3].caps = full_pad();
    // The clock is scripted, so run times are exact and the test does not wait.
    scripted_now = 10.0;
    start();

    const struct {
        const char *what;
        double now;
        int joystick;  // rumbled, or -1 for a frame's update
        float left, right, time;
        // What reaches XInputSetState, if anything.
        bool set;
        WORD left_speed, right_speed;
    } steps[] = {
        {"start", 10.0, 0, 0.5f, 1.0f, 2.0f, true, 32768, 65535},
        {"running", 11.9, -1, 0, 0, 0, false, 0, 0},
        {"time up", 12.0, -1, 0, 0, 0, true, 0, 0},
        {"stopped once only", 13.0, -1, 0, 0, 0, false, 0, 0},
        {"no time", 20.0, 0, 0.25f, 0.0f, 0.0f, true, 16384, 0},
        {"stopped at once", 20.0, -1, 0, 0, 0, true, 0, 0},
        {"no strength", 30.0, 0, 0.0f, 0.0f, 5.0f, true, 0, 0},
        {"nothing runs", 40.0, -1, 0, 0, 0, false, 0, 0},
        {"no such joystick", 40.0, 5, 1.0f, 1.0f, 1.0f, false, 0, 0},
    };
    for (const auto &step : steps) {
        scripted_now = step.now;
        {
            // The inner block gives the lock up before the layer is called. std::mutex is not
            // recursive, so a fake that takes it on this thread could not proceed while it was
            // held here.
            std::lock_guard<std::mutex> guard(world_.lock);
            world_.vibrations.clear();
            world_.vibration_users.clear();
        }
        if (step.joystick >= 0) {
            sys_input_joystick_rumble(step.joystick, step.left, step.right, step.time);
        } else {
            sys_input_update();
        }
        std::lock_guard<std::mutex> guard(world_.lock);
        ASSERT_EQ(world_.vibrations.size(), step.set ? 1u : 0u) << step.what;
        if (step.set) {
            // The call must name XInput user 3, where the pad sits, and not joystick number 0.
            EXPECT_EQ(world_.vibration_users[0], 3) << step.what;
            EXPECT_EQ(world_.vibrations[0].wLeftMotorSpeed, step.left_speed) << step.what;
            EXPECT_EQ(world_.vibrations[0].wRightMotorSpeed, step.right_speed) << step.what;
        }
    }
}

// XInput is used only with its full set of functions, and one missing entry is enough to leave it
// out. Of the switch's values only "0" turns it off. Keyboard, mouse and text stay available in
// each case.
TEST_F(WindowsXInput, SwitchesAndMissingEntriesLeaveNoJoysticks)
{
    world_.pads[0].present = true;
    world_.pads[0].caps = full_pad();
    const struct {
        const char *what;
        const char *xinput_switch;
        bool drop_entry;
        int joysticks;
    } cases[] = {
        {"on", nullptr, false, 1},
        {"switched off", "0", false, 0},
        {"any other value", "00", false, 1},
        {"empty counts as unset", "", false, 1},
        {"an entry missing", nullptr, true, 0},
    };
    for (const auto &c : cases) {
        // Set before sys_input_init() and in force for this round only, since the object ends with
        // the loop body.
        ScopedEnv env("QUARN_WINDOWS_USE_XINPUT", c.xinput_switch);
        // Starts from a full table each round, so that an entry dropped for one row does not stay
        // missing for the next.
        calls_ = all_calls();
        if (c.drop_entry) {
            calls_.XInputSetState = nullptr;
        }
        windows_input_set_calls(&calls_);
        // Starts the layer directly because it has to be started anew for each row; the cleanup at
        // the end of the round pairs with it.
        ASSERT_EQ(sys_input_init(record), 1) << c.what;
        SysInputInfo info;
        sys_input_info(&info);
        EXPECT_EQ(info.num_joysticks, c.joysticks) << c.what;
        EXPECT_EQ(info.has_joystick, c.joysticks > 0) << c.what;
        EXPECT_EQ(info.has_keyboard, 1);
        EXPECT_EQ(info.keyboard_is_full, 1);
        EXPECT_EQ(info.has_mouse, 1);
        EXPECT_EQ(info.has_text, 1);
        EXPECT_EQ(info.text_uses_custom_interface, 0);
        sys_input_cleanup();
    }
    // Without a callback the start is refused, so no cleanup follows.
    EXPECT_EQ(sys_input_init(nullptr), 0);
}

TEST(WindowsInputSystem, StartsOverTheSystemLibrariesWithoutDevices)
{
    // Under wine XInput answers every user with an error and no HID device
    // exists; on a real machine the layer must at least start and stop.
    init_message_lock_once();
    ASSERT_EQ(sys_input_init(record), 1);
    sys_input_update();
    SysInputInfo info;
    sys_input_info(&info);
    // The count has no upper check, since a real machine may have pads attached.
    EXPECT_GE(info.num_joysticks, 0);
    sys_input_cleanup();
}

}  // namespace

/*---------------------------- The game's window --------------------------*/

// Messages posted to the window layer's own window pass through its window
// procedure into this layer and on to the front end.
TEST(WindowsInputWindow, MessagesToTheGameWindowReachTheFrontEnd)
{
    // The order matters: the message lock comes before any window exists, and windows_window() has
    // a window to return only once the display mode is set. The cleanup at the end runs in
    // reverse.
    init_message_lock_once();
    ASSERT_EQ(thread_init(), 1);
    ASSERT_EQ(graphics_init(), 1);
    ASSERT_EQ(input_init(), 1);
    ASSERT_EQ(graphics_set_display_mode(640, 480, nullptr), 1);
    HWND window = windows_window();
    ASSERT_NE(window, nullptr);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);

    // Text entry has to be on before the WM_CHAR below is handled, or the character would be
    // consumed without reaching the text queue.
    input_text_enable();
    PostMessageW(window, WM_KEYDOWN, 'A', 1);
    PostMessageW(window, WM_CHAR, 0xE9, 1);
    PostMessageW(window, WM_MOUSEWHEEL, WPARAM(uint16_t(-240)) << 16,
                 position(origin.x + 64, origin.y + 48));
    PostMessageW(window, WM_MOUSEMOVE, 0, position(320, 120));
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, position(320, 120));
    // Posted messages only wait in the queue. The flush hands them to the window procedure, and
    // input_update() then brings the state read below up to date.
    windows_flush_message_queue();
    input_update();

    EXPECT_EQ(input_key_state(KEY_A), 1);
    EXPECT_EQ(input_text_get_char(), 0xE9);
    // A distance of -240 is two notches towards the user, reported as 2.
    EXPECT_EQ(input_mouse_vert_scroll(), 2);
    EXPECT_EQ(input_mouse_right_button_state(), 1);
    // The position is left unchecked here: the tier's other programs may move
    // the real pointer across this window meanwhile.

    PostMessageW(window, WM_KEYUP, 'A', 1 | WAS_DOWN | RELEASED);
    PostMessageW(window, WM_RBUTTONUP, 0, position(320, 120));
    windows_flush_message_queue();
    input_update();
    EXPECT_EQ(input_key_state(KEY_A), 0);
    EXPECT_EQ(input_mouse_right_button_state(), 0);

    input_text_disable();
    input_cleanup();
    graphics_cleanup();
    thread_cleanup();
}
