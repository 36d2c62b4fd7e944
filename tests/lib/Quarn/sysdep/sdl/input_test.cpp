// labels: render
#include <quarn/input.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "sysdep/sdl/window.h"

namespace input_test {

namespace {

// Holds what the latest input_update() reported, in order of arrival. record() appends to it and
// frame() empties it first, so an event delivered between two frames is never seen by a case.
std::vector<InputEvent> events;

// Stores a copy of the event, so the checks don't depend on how long the engine keeps the one it
// points to.
void record(const InputEvent *event)
{
    events.push_back(*event);
}

// Keeps the order of arrival, which lets the cases check results by index after other event types
// are dropped.
std::vector<InputEvent> only(const std::vector<InputEvent> &all, InputEventType type)
{
    std::vector<InputEvent> result;
    for (const InputEvent &event : all) {
        if (event.type == type) {
            result.push_back(event);
        }
    }
    return result;
}

// What the virtual devices were asked to rumble.
std::vector<std::pair<Uint16, Uint16>> rumbles;

// Serves as the Rumble callback of each virtual device. Returning 0 tells SDL that the device
// accepted the request. The first argument, SDL's user data, is ignored, so requests to different
// devices land in one list without their origin.
int record_rumble(void *, Uint16 low, Uint16 high)
{
    rumbles.emplace_back(low, high);
    return 0;
}

// The engine over SDL's offscreen video driver with a 640x480 display.
// The display is opened once for the program (opening one costs most of a
// case); each case starts the input layer afresh, the window focused.
class SdlInputTest : public testing::Test {
protected:
    // Each step runs only if the ones before it succeeded. The outcome is kept in display_open,
    // where SetUp() turns a failure into a failed assertion in each case.
    static void SetUpTestSuite()
    {
        time_init();
        display_open = thread_init() == 1;
        display_open = display_open && graphics_init() == 1;
        display_open = display_open && graphics_set_display_mode(640, 480, nullptr) == 1;
    }
    // Undoes the set-up in reverse order: graphics goes before the thread layer that was started
    // ahead of it.
    static void TearDownTestSuite()
    {
        graphics_cleanup();
        thread_cleanup();
    }
    // Brings each case to the same state: input started, callback installed, window focused and
    // start-up events already consumed. A fatal failure here makes googletest skip the case's
    // body, but TearDown() still runs.
    void SetUp() override
    {
        ASSERT_TRUE(display_open);
        start_input();
        // A case may have taken the focus away.
        push(window_event(SDL_WINDOWEVENT_FOCUS_GAINED));
        // The pushed focus event only sits in SDL's queue until an update reads it, so the focus
        // check has to come after this frame.
        frame();
        ASSERT_EQ(graphics_has_focus(), 1);
    }
    void TearDown() override
    {
        // A case may have detached a device itself; detach() then finds no such instance and does
        // nothing. The list needs no clearing because googletest builds a new fixture object for
        // each case.
        for (SDL_JoystickID instance : virtual_devices_) {
            detach(instance);
        }
        input_grab(0);
        input_cleanup();
        // Removes the switches that the last two cases set, so that the next case's input_init()
        // runs without them.
        unsetenv("QUARN_WINDOWS_USE_XINPUT");
        unsetenv("QUARN_WINDOWS_USE_RAWINPUT");
    }

    // Static because each case has its own fixture object while the display is shared by them all.
    static inline bool display_open = false;

    // The callback is installed before the frame, and that frame uses up whatever start-up
    // reports, so a case sees only events it caused. Cases that change an environment switch call
    // this again after input_cleanup().
    void start_input()
    {
        ASSERT_EQ(input_init(), 1);
        input_set_event_callback(record);
        frame();
    }

    // Runs one update and returns a copy of its events, so a case can still check an earlier
    // result after calling this again. A frame whose result is ignored is there to consume events
    // or to let the engine notice a device.
    static std::vector<InputEvent> frame()
    {
        events.clear();
        input_update();
        return events;
    }

    // SDL copies the event into its queue, so a caller may alter and push the same variable again.
    // SDL_PushEvent() returns 1 only if the event was queued; 0 means a filter dropped it, which
    // fails here as well.
    static void push(SDL_Event event)
    {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // The pressed or released state is derived from the type, so the two can't disagree. Modifiers
    // travel in the event itself; no modifier key has to be pushed first.
    static SDL_Event key_event(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode,
                               Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = sym;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        return event;
    }

    // Carries the id of the engine's own window, so the display must be open before this is
    // called.
    static SDL_Event window_event(Uint8 which)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        event.window.windowID = SDL_GetWindowID(sdl_window());
        return event;
    }

    // Positions are SDL's normalized ones, 0 to 1 across the window, not pixels. All fingers share
    // one touch device, so only the finger id tells them apart.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = type;
        event.tfinger.touchId = 77;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }

    // Returns SDL's device index, or a negative value on failure, which callers check. The index
    // holds only until some device goes away, so the instance id is what gets remembered for
    // TearDown(). The engine learns of the device at the next frame().
    int attach(SDL_JoystickType type, Uint16 vendor, Uint16 product, const char *name,
               int naxes, int nbuttons, int nhats)
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = Uint16(type);
        desc.naxes = Uint16(naxes);
        desc.nbuttons = Uint16(nbuttons);
        desc.nhats = Uint16(nhats);
        desc.vendor_id = vendor;
        desc.product_id = product;
        desc.name = name;
        desc.Rumble = record_rumble;
        // The masks tell SDL which controller inputs exist: 0x7FFF has 15 bits set and 0x3F has 6,
        // matching the 15 buttons and 6 axes that the cases ask for. Plain joysticks leave both at
        // zero.
        if (type == SDL_JOYSTICK_TYPE_GAMECONTROLLER) {
            desc.button_mask = 0x7FFF;  // A ... d-pad right
            desc.axis_mask = 0x3F;      // both sticks and both triggers
        }
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            virtual_devices_.push_back(SDL_JoystickGetDeviceInstanceID(index));
        }
        return index;
    }

    // Device indices shift as devices go, so virtual devices are named by
    // their instance.
    static void detach(SDL_JoystickID instance)
    {
        // Stops right after detaching, since the remaining indices are no longer the ones the loop
        // was counting through. An instance that isn't found is ignored.
        for (int i = 0; i < SDL_NumJoysticks(); i++) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance) {
                SDL_JoystickDetachVirtual(i);
                return;
            }
        }
    }

    // The virtual device's SDL_Joystick, to set its inputs.
    static SDL_Joystick *device(int device_index)
    {
        // SDL finds a joystick by instance only while it is open, and it is the engine that opens
        // it. A case therefore runs frame() between attach() and this call; otherwise the result
        // is null.
        return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device_index));
    }

    std::vector<SDL_JoystickID> virtual_devices_;
};

/*--------------------------------- Keyboard ---------------------------------*/

TEST_F(SdlInputTest, KeysMapToKeyCodesAndUnknownKeysToSystemKeys)
{
    // A key of 0 means that no engine key code exists and a system key event is expected. Position
    // decides only for some symbols: 0x0444 on the A key gives KEY_A, but 0xF6 on the semicolon
    // key gives 0, not KEY_SEMICOLON.
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int key;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, KEY_A},
        {SDLK_q, SDL_SCANCODE_A, KEY_Q},  // a layout with Q where A is
        {0x0444, SDL_SCANCODE_A, KEY_A},  // a Cyrillic letter on the A key
        {SDLK_AMPERSAND, SDL_SCANCODE_1, KEY_1},  // the digit row stays digits
        {SDLK_0, SDL_SCANCODE_0, KEY_0},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KEY_SEMICOLON},
        {SDLK_HASH, SDL_SCANCODE_BACKSLASH, KEY_SHARP},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KEY_BACKQUOTE},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KEY_SPACE},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KEY_LEFTSHIFT},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KEY_RIGHTCONTROL},
        {SDLK_RALT, SDL_SCANCODE_RALT, KEY_RIGHTALT},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, KEY_LEFTMETA},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KEY_NUMPAD_ENTER},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KEY_NUMPAD_DECIMAL},
        {SDLK_F20, SDL_SCANCODE_F20, KEY_F20},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KEY_DELETE},
        {0xF6, SDL_SCANCODE_SEMICOLON, 0},  // o-umlaut: no key code
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0},
        {SDLK_F21, SDL_SCANCODE_F21, 0},
    };
    // Each row gets its own frame, so index 0 is the press and index 1 the release.
    for (const auto &c : cases) {
        push(key_event(SDL_KEYDOWN, c.sym, c.scancode));
        push(key_event(SDL_KEYUP, c.sym, c.scancode));
        const auto keys = only(frame(), INPUT_EVENT_KEYBOARD);
        ASSERT_EQ(keys.size(), 2u) << c.sym;
        EXPECT_EQ(keys[0].detail,
                  c.key ? INPUT_KEYBOARD_KEY_DOWN : INPUT_KEYBOARD_SYSTEM_KEY_DOWN) << c.sym;
        EXPECT_EQ(keys[1].detail, c.key ? INPUT_KEYBOARD_KEY_UP : INPUT_KEYBOARD_SYSTEM_KEY_UP);
        EXPECT_EQ(keys[0].keyboard.key, c.key) << std::hex << c.sym;
        // The SDL symbol is passed on even when a key code was found: right Shift reports
        // KEY_LEFTSHIFT as its key, yet SDLK_RSHIFT as its system key.
        EXPECT_EQ(keys[0].keyboard.system_key, c.sym) << c.sym;
    }
}

TEST_F(SdlInputTest, RepeatsAreFlaggedOnKeyDownOnly)
{
    push(key_event(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X));
    push(key_event(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, 1));
    // The release is pushed with the repeat flag set on purpose, to show that the engine drops it
    // there.
    push(key_event(SDL_KEYUP, SDLK_x, SDL_SCANCODE_X, KMOD_NONE, 1));
    const auto keys = only(frame(), INPUT_EVENT_KEYBOARD);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].keyboard.is_repeat, 0);
    EXPECT_EQ(keys[1].keyboard.is_repeat, 1);
    EXPECT_EQ(keys[2].keyboard.is_repeat, 0);
    EXPECT_EQ(input_key_state(KEY_X), 0);
}

TEST_F(SdlInputTest, EditingKeysSendTextEventsDuringTextEntry)
{
    const struct {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        InputEventDetail detail;
    } cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, INPUT_TEXT_BACKSPACE},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, INPUT_TEXT_DELETE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, INPUT_TEXT_CURSOR_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, INPUT_TEXT_CURSOR_RIGHT},
        {SDLK_HOME, SDL_SCANCODE_HOME, INPUT_TEXT_CURSOR_HOME},
        {SDLK_END, SDL_SCANCODE_END, INPUT_TEXT_CURSOR_END},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, INPUT_TEXT_CANCELLED},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, INPUT_TEXT_DONE},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, INPUT_TEXT_DONE},
    };
    // Outside text entry the keys are only keys.
    push(key_event(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE));
    EXPECT_TRUE(only(frame(), INPUT_EVENT_TEXT).empty());

    // Text entry stays on for the rest of the case. The Escape and Return rows are followed by
    // rows that still expect text events, so neither key ends it.
    input_text_enable();
    for (const auto &c : cases) {
        push(key_event(SDL_KEYDOWN, c.sym, c.scancode));
        push(key_event(SDL_KEYUP, c.sym, c.scancode));
        const auto all = frame();
        // Exactly three events in a fixed order: the key press, the text event it causes, then the
        // release, which adds no text event of its own.
        ASSERT_EQ(all.size(), 3u) << c.sym;
        EXPECT_EQ(all[0].type, INPUT_EVENT_KEYBOARD);
        EXPECT_EQ(all[1].type, INPUT_EVENT_TEXT);
        EXPECT_EQ(all[1].detail, c.detail) << c.sym;
        EXPECT_EQ(all[2].detail, INPUT_KEYBOARD_KEY_UP);
    }
    // With Alt held it is a system keystroke; AltGr (Ctrl+Alt) still edits.
    push(key_event(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LALT));
    EXPECT_TRUE(only(frame(), INPUT_EVENT_TEXT).empty());
    // AltGr is recognised by Ctrl and Alt being held together, so both bits must be set; Alt alone
    // suppresses the edit, as the check above shows.
    push(key_event(SDL_KEYDOWN, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_LCTRL | KMOD_RALT));
    EXPECT_EQ(only(frame(), INPUT_EVENT_TEXT).size(), 1u);
}

TEST_F(SdlInputTest, TypedTextArrivesAsCodePointsDuringTextEntry)
{
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    // Holds 'a', the four UTF-8 bytes of U+1F600, a tab, a byte that is never valid in UTF-8, and
    // 'b'. The literal is split because the hex escape would otherwise take the 'b' as another
    // digit.
    std::strcpy(event.text.text, "a\xF0\x9F\x98\x80\t\xFF" "b");
    push(event);
    EXPECT_TRUE(frame().empty());

    input_text_enable();
    push(event);
    const auto typed = frame();
    // The tab and the invalid byte yield no event and don't disturb what follows, so five items
    // become three events.
    ASSERT_EQ(typed.size(), 3u);
    EXPECT_EQ(typed[0].detail, INPUT_TEXT_INPUT);
    EXPECT_EQ(typed[0].text.ch, 'a');
    EXPECT_EQ(typed[1].text.ch, 0x1F600);
    EXPECT_EQ(typed[2].text.ch, 'b');
    // The same characters can also be read one at a time, in typing order. Receiving them through
    // the callback doesn't use them up.
    EXPECT_EQ(input_text_get_char(), 'a');
    EXPECT_EQ(input_text_get_char(), 0x1F600);

    input_text_disable();
    push(event);
    EXPECT_TRUE(frame().empty());
}

/*---------------------------------- Mouse -----------------------------------*/

TEST_F(SdlInputTest, MousePositionsAreClampedFractionsOfTheDisplay)
{
    SDL_Event motion;
    SDL_zero(motion);
    motion.type = SDL_MOUSEMOTION;
    // Both coordinates lie outside the display. -5 becomes pixel 0 and 2000 becomes pixel 479, the
    // last row, so the reported fraction is 479/480 and never reaches 1.
    motion.motion.x = -5;
    motion.motion.y = 2000;
    push(motion);
    SDL_Event button;
    SDL_zero(button);
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    // Inside the display the fraction is the pixel over the size: 320/640 is 0.5 and 120/480 is
    // 0.25.
    button.button.x = 320;
    button.button.y = 120;
    push(button);
    button.button.button = SDL_BUTTON_X1;  // no engine button
    push(button);
    button.type = SDL_MOUSEBUTTONUP;
    button.button.button = SDL_BUTTON_MIDDLE;
    push(button);

    const auto mouse = only(frame(), INPUT_EVENT_MOUSE);
    // Four events were pushed, but the X1 press is dropped. The middle button's release is
    // reported although no press came before it.
    ASSERT_EQ(mouse.size(), 3u);
    EXPECT_EQ(mouse[0].detail, INPUT_MOUSE_MOVE);
    EXPECT_EQ(mouse[0].mouse.x, 0.0f);
    EXPECT_EQ(mouse[0].mouse.y, 479.0f / 480.0f);
    EXPECT_EQ(mouse[1].detail, INPUT_MOUSE_RMB_DOWN);
    EXPECT_EQ(mouse[1].mouse.x, 0.5f);
    EXPECT_EQ(mouse[1].mouse.y, 0.25f);
    EXPECT_EQ(mouse[2].detail, INPUT_MOUSE_MMB_UP);
    EXPECT_EQ(input_mouse_right_button_state(), 1);
}

TEST_F(SdlInputTest, WheelScrollsTowardsTheUserPositive)
{
    // Vertical scroll has the opposite sign to SDL's, horizontal keeps it, and the flipped
    // direction negates both. So y = 1 gives -1 normally and 1 when flipped, while x = 2 gives 2
    // and then -2.
    const struct {
        float x, y;
        Uint32 direction;
        float want_h, want_v;
    } cases[] = {
        {0, 1, SDL_MOUSEWHEEL_NORMAL, 0, -1},   // away from the user
        {0, -2.5f, SDL_MOUSEWHEEL_NORMAL, 0, 2.5f},
        {0, 1, SDL_MOUSEWHEEL_FLIPPED, 0, 1},
        {2, 0, SDL_MOUSEWHEEL_NORMAL, 2, 0},
        {2, 0, SDL_MOUSEWHEEL_FLIPPED, -2, 0},
        {0, 0, SDL_MOUSEWHEEL_NORMAL, 0, 0},
    };
    for (const auto &c : cases) {
        SDL_Event wheel;
        SDL_zero(wheel);
        wheel.type = SDL_MOUSEWHEEL;
        wheel.wheel.preciseX = c.x;
        wheel.wheel.preciseY = c.y;
        // The whole-number fields are filled as SDL would have them, with -2.5 cut to -2. The
        // expected 2.5 is reached only if the precise fields are used.
        wheel.wheel.x = int(c.x);
        wheel.wheel.y = int(c.y);
        wheel.wheel.direction = c.direction;
        wheel.wheel.mouseX = 160;
        wheel.wheel.mouseY = 600;
        push(wheel);
        const auto mouse = only(frame(), INPUT_EVENT_MOUSE);
        // One event is expected for each axis that moved, so the row with no movement must produce
        // none.
        ASSERT_EQ(mouse.size(), size_t(c.want_h != 0) + size_t(c.want_v != 0));
        for (const InputEvent &event : mouse) {
            EXPECT_EQ(event.mouse.scroll,
                      event.detail == INPUT_MOUSE_SCROLL_V ? c.want_v : c.want_h);
            // The pointer position comes with the wheel event: 160/640 is 0.25, and 600 is clamped
            // to the last row, 479.
            EXPECT_EQ(event.mouse.x, 0.25f);
            EXPECT_EQ(event.mouse.y, 479.0f / 480.0f);
        }
    }
}

TEST_F(SdlInputTest, SettingThePositionMovesThePointerToTheClampedPixel)
{
    input_mouse_set_position(1.5f, -2.0f);
    const auto mouse = only(frame(), INPUT_EVENT_MOUSE);
    ASSERT_FALSE(mouse.empty());
    // Only the last event is checked, so extra motion before it doesn't matter. 1.5 ends at column
    // 639 and -2 at row 0.
    EXPECT_EQ(mouse.back().detail, INPUT_MOUSE_MOVE);
    EXPECT_EQ(mouse.back().mouse.x, 639.0f / 640.0f);
    EXPECT_EQ(mouse.back().mouse.y, 0.0f);
}

TEST_F(SdlInputTest, GrabConfinesThePointerToTheWindow)
{
    ASSERT_NE(sdl_window(), nullptr);
    // The grab takes effect when the window has focus; the request is kept.
    input_grab(1);
    // The flag can be read without a frame in between, because SetUp() has already given the
    // window focus.
    EXPECT_NE(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_MOUSE_GRABBED, 0u);
    input_grab(0);
    EXPECT_EQ(SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_MOUSE_GRABBED, 0u);
}

/*---------------------------------- Touch -----------------------------------*/

TEST_F(SdlInputTest, FingersBecomeTouchesWithEngineIds)
{
    push(finger(SDL_FINGERDOWN, 500, 0.5f, 0.25f));
    push(finger(SDL_FINGERDOWN, 501, 1.0f, 1.0f));
    push(finger(SDL_FINGERMOTION, 500, 0.75f, 0.5f));
    push(finger(SDL_FINGERUP, 500, 0.75f, 0.5f));
    push(finger(SDL_FINGERMOTION, 500, 0.1f, 0.1f));  // gone: nothing
    const auto touches = only(frame(), INPUT_EVENT_TOUCH);
    // Five events were pushed, but the motion of a lifted finger is dropped.
    ASSERT_EQ(touches.size(), 4u);
    EXPECT_EQ(touches[0].detail, INPUT_TOUCH_DOWN);
    EXPECT_EQ(touches[0].touch.id, 1u);
    EXPECT_EQ(touches[0].touch.x, 0.5f);
    EXPECT_EQ(touches[0].touch.y, 0.25f);
    EXPECT_EQ(touches[1].touch.id, 2u);
    // A position of 1.0 would be pixel 640, one past the edge, so it is clamped to 639.
    EXPECT_EQ(touches[1].touch.x, 639.0f / 640.0f);
    EXPECT_EQ(touches[1].touch.y, 479.0f / 480.0f);
    EXPECT_EQ(touches[2].detail, INPUT_TOUCH_MOVE);
    EXPECT_EQ(touches[2].touch.id, 1u);
    // The starting point stays at 0.5 although the finger has moved to 0.75.
    EXPECT_EQ(touches[2].touch.initial_x, 0.5f);
    EXPECT_EQ(touches[3].detail, INPUT_TOUCH_UP);
    // Queries take the engine's id, not SDL's finger id: 1 is finger 500, now lifted, and 2 is
    // finger 501, still down.
    EXPECT_EQ(input_touch_active(1), 0);
    EXPECT_EQ(input_touch_active(2), 1);

    // A new finger gets a new id even though the first one's slot is free.
    push(finger(SDL_FINGERDOWN, 500, 0.5f, 0.5f));
    const auto again = frame();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].touch.id, 3u);
}

TEST_F(SdlInputTest, ThirtyThirdFingerIsNotReportedAtAll)
{
    // Fingers 1000 to 1031 take the 32 available places, so finger 1032 is the one left out. Its
    // later motion and release must stay silent too, or a caller would see a touch that never
    // began.
    for (int i = 0; i < 33; i++) {
        push(finger(SDL_FINGERDOWN, 1000 + i, 0.5f, 0.5f));
    }
    EXPECT_EQ(frame().size(), 32u);
    push(finger(SDL_FINGERMOTION, 1032, 0.1f, 0.1f));
    push(finger(SDL_FINGERUP, 1032, 0.1f, 0.1f));
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlInputTest, TouchToMouseLeavesFingersToTheMouse)
{
    SDL_Event touch_mouse;
    SDL_zero(touch_mouse);
    touch_mouse.type = SDL_MOUSEBUTTONDOWN;
    // SDL marks mouse events it makes from touches with this id. By default the engine drops them,
    // since the finger events already report the same contact.
    touch_mouse.button.which = SDL_TOUCH_MOUSEID;
    touch_mouse.button.button = SDL_BUTTON_LEFT;
    push(touch_mouse);
    EXPECT_TRUE(frame().empty());  // touches arrive as touches

    windows_set_touch_to_mouse(1);
    push(finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
    push(touch_mouse);
    const auto all = frame();
    // With the setting on the roles swap: the finger event is dropped and the mouse event made
    // from it goes through, so one contact is still reported once.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].detail, INPUT_MOUSE_LMB_DOWN);
    // Put back so that later cases find touches reported as touches, whatever input_cleanup()
    // resets.
    windows_set_touch_to_mouse(0);
}

/*-------------------------------- Joysticks ---------------------------------*/

TEST_F(SdlInputTest, GameControllersAreNumberedLikeXInputPads)
{
    const int index = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    auto connected = only(frame(), INPUT_EVENT_JOYSTICK);
    ASSERT_EQ(connected.size(), 1u);
    EXPECT_EQ(connected[0].detail, INPUT_JOYSTICK_CONNECTED);
    EXPECT_EQ(connected[0].joystick.device, 0);

    EXPECT_EQ(input_joystick_count(), 1);
    EXPECT_EQ(input_joystick_connected(0), 1);
    // Twelve, not SDL's 15: the four d-pad buttons become a direction, one more is not counted,
    // and the two triggers are added as buttons 10 and 11.
    EXPECT_EQ(input_joystick_num_buttons(0), 12);
    EXPECT_EQ(input_joystick_num_sticks(0), 2);
    EXPECT_EQ(input_joystick_can_rumble(0), 1);
    char *name = input_joystick_copy_name(0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "virtual pad");
    // The name is a copy that belongs to the caller, who frees it with mem_free().
    mem_free(name);
    // Indexed by the button name's value, giving the engine's button number. Entry 0 has no
    // button, hence -1; the others cover 0 to 11 once each.
    const int expected[INPUT_JOYBUTTON__NUM] = {-1, 7, 6, 3, 2, 1, 0, 4, 5, 10, 11, 8, 9};
    for (int i = 0; i < INPUT_JOYBUTTON__NUM; i++) {
        EXPECT_EQ(input_joystick_button_mapping(0, i), expected[i]) << i;
    }

    // Virtual buttons: 0 A, 9 left shoulder; axes 0..3 sticks.
    SDL_Joystick *pad = device(index);
    ASSERT_NE(pad, nullptr);
    SDL_JoystickSetVirtualButton(pad, 0, 1);
    SDL_JoystickSetVirtualButton(pad, 9, 1);
    SDL_JoystickSetVirtualAxis(pad, 0, -32768);
    SDL_JoystickSetVirtualAxis(pad, 1, 32767);
    SDL_JoystickSetVirtualAxis(pad, 2, 16384);
    auto changes = frame();
    // Five inputs make four events, because both axes of the left stick are joined in one. Buttons
    // are reported before sticks, whatever order the inputs were set in.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(changes[0].joystick.index, 0);
    EXPECT_EQ(changes[1].joystick.index, 4);
    EXPECT_EQ(changes[2].detail, INPUT_JOYSTICK_STICK_CHANGE);
    EXPECT_EQ(changes[2].joystick.index, 0);
    EXPECT_EQ(changes[2].joystick.x, -1.0f);
    EXPECT_EQ(changes[2].joystick.y, 1.0f);  // down stays positive
    EXPECT_EQ(changes[3].joystick.index, 1);
    EXPECT_EQ(changes[3].joystick.x, 16384.0f / 32767.0f);
    EXPECT_EQ(input_joystick_button_state(0, 0), 1);

    // D-pad: buttons 11 up, 14 right.
    SDL_JoystickSetVirtualButton(pad, 0, 0);
    SDL_JoystickSetVirtualButton(pad, 11, 1);
    SDL_JoystickSetVirtualButton(pad, 14, 1);
    changes = frame();
    // The two d-pad buttons give one direction event rather than button events; up is negative y
    // and right is positive x.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_BUTTON_UP);
    EXPECT_EQ(changes[1].detail, INPUT_JOYSTICK_DPAD_CHANGE);
    EXPECT_EQ(changes[1].joystick.x, 1.0f);
    EXPECT_EQ(changes[1].joystick.y, -1.0f);
    // The d-pad is still held, but only changes are reported.
    EXPECT_TRUE(frame().empty());
}

TEST_F(SdlInputTest, ControllerTriggersPressAbove135AndReleaseBelow120)
{
    const int index = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    SDL_Joystick *pad = device(index);
    // SDL maps the raw axis -32768..32767 onto the trigger's 0..32767.
    const struct {
        int raw;  // trigger about (raw + 32768) / 2
        InputEventDetail detail;
    } steps[] = {
        {640, InputEventDetail(0)},          // 130/255: still released
        {2184, INPUT_JOYSTICK_BUTTON_DOWN},  // 136/255
        {-644, InputEventDetail(0)},         // 125/255: still held
        {-2186, INPUT_JOYSTICK_BUTTON_UP},   // 119/255
    };
    for (const auto &step : steps) {
        SDL_JoystickSetVirtualAxis(pad, 4, Sint16(step.raw));
        const auto changes = frame();
        if (step.detail == 0) {
            EXPECT_TRUE(changes.empty()) << step.raw;
        } else {
            ASSERT_EQ(changes.size(), 1u) << step.raw;
            EXPECT_EQ(changes[0].detail, step.detail);
            EXPECT_EQ(changes[0].joystick.index, 10);  // L2
        }
    }
}

TEST_F(SdlInputTest, RumbleRunsForItsTimeAndThenStops)
{
    const int index = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    // Drops anything the device was sent while connecting, so that the next entry must come from
    // the request below.
    rumbles.clear();
    input_joystick_rumble(0, 1.0f, 0.5f, 100.0f);
    ASSERT_FALSE(rumbles.empty());
    // Strengths from 0 to 1 are scaled to 65535 and rounded: 0.5 gives 32767.5, hence 32768. The
    // device is asked at once, without waiting for a frame.
    EXPECT_EQ(rumbles.back(), std::make_pair(Uint16(65535), Uint16(32768)));
    rumbles.clear();
    frame();
    EXPECT_TRUE(rumbles.empty());  // still running

    input_joystick_rumble(0, 0.25f, 0.0f, 0.0f);  // runs out at once
    EXPECT_EQ(rumbles.back(), std::make_pair(Uint16(16384), Uint16(0)));
    // A rumble is ended by the update that finds its time used up, which sends zero to both
    // motors. With a time of 0, that is the very next frame.
    frame();
    EXPECT_EQ(rumbles.back(), std::make_pair(Uint16(0), Uint16(0)));
}

TEST_F(SdlInputTest, UnfocusedWindowReadsJoysticksOnlyWhenAllowed)
{
    push(window_event(SDL_WINDOWEVENT_FOCUS_LOST));
    frame();
    ASSERT_EQ(graphics_has_focus(), 0);

    const int index = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The pad is taken up even without focus. This frame consumes its connection event and opens
    // it, which device() below relies on.
    frame();
    input_enable_unfocused_joystick(0);
    SDL_JoystickSetVirtualButton(device(index), 0, 1);
    EXPECT_TRUE(frame().empty());
    input_enable_unfocused_joystick(1);
    // The button went down while reading was off and is still held, so the press shows up as a
    // change in the first frame that may read it.
    const auto changes = frame();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_BUTTON_DOWN);
}

TEST_F(SdlInputTest, UnpluggedPadKeepsItsNumberForTheNextPad)
{
    const int first = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    const int second = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0);
    ASSERT_GE(second, 0) << SDL_GetError();
    EXPECT_EQ(only(frame(), INPUT_EVENT_JOYSTICK).size(), 2u);
    EXPECT_EQ(input_joystick_count(), 2);

    ASSERT_GE(first, 0);
    // The first entry is the pad attached first, which has engine number 0. The other pad stays
    // connected as number 1.
    detach(virtual_devices_[0]);
    auto changes = frame();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_DISCONNECTED);
    EXPECT_EQ(changes[0].joystick.device, 0);
    // The number of an unplugged pad can still be queried: it gives not connected, a null name and
    // no button mapping.
    EXPECT_EQ(input_joystick_connected(0), 0);
    EXPECT_EQ(input_joystick_copy_name(0), nullptr);
    EXPECT_EQ(input_joystick_button_mapping(0, INPUT_JOYBUTTON_START), -1);

    ASSERT_GE(attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0), 0);
    changes = frame();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_CONNECTED);
    // The new pad fills the free number 0 instead of becoming 2, so the count stays at 2.
    EXPECT_EQ(changes[0].joystick.device, 0);
    EXPECT_EQ(input_joystick_count(), 2);
}

TEST_F(SdlInputTest, OtherJoysticksTakeTheirLayoutFromTheTable)
{
    // 0925:03E8: sticks (X, Y) and (Z, RX), hat, analogue triggers on RZ and RY.
    const int index = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x0925, 0x03E8, "odd pad", 6, 12, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    ASSERT_EQ(only(frame(), INPUT_EVENT_JOYSTICK).size(), 1u);
    // The 12 real buttons keep numbers 0 to 11, and the two analogue triggers are added after them
    // as 12 and 13.
    EXPECT_EQ(input_joystick_num_buttons(0), 14);
    EXPECT_EQ(input_joystick_num_sticks(0), 2);
    const int expected[INPUT_JOYBUTTON__NUM] = {10, 9, 8, 3, 2, 1, 0, 6, 7, 12, 13, -1, -1};
    for (int i = 0; i < INPUT_JOYBUTTON__NUM; i++) {
        EXPECT_EQ(input_joystick_button_mapping(0, i), expected[i]) << i;
    }

    SDL_Joystick *pad = device(index);
    // These axes rest at their minimum, so 0 would read as half pressed. Both are released first,
    // and the frame that follows consumes any events this causes before the counted ones.
    SDL_JoystickSetVirtualAxis(pad, 4, -32768);  // RY released
    SDL_JoystickSetVirtualAxis(pad, 5, -32768);  // RZ released
    frame();
    SDL_JoystickSetVirtualButton(pad, 9, 1);
    SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualAxis(pad, 5, 32767);
    SDL_JoystickSetVirtualAxis(pad, 3, 32767);
    const auto changes = frame();
    // Reported as buttons first, with the trigger among them, then sticks, then the hat as a
    // d-pad, although the hat was set before the axes.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[0].detail, INPUT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(changes[0].joystick.index, 9);
    EXPECT_EQ(changes[1].detail, INPUT_JOYSTICK_BUTTON_DOWN);
    EXPECT_EQ(changes[1].joystick.index, 12);  // L2 from RZ
    EXPECT_EQ(changes[2].detail, INPUT_JOYSTICK_STICK_CHANGE);
    EXPECT_EQ(changes[2].joystick.index, 1);
    EXPECT_EQ(changes[2].joystick.y, 1.0f);  // RX is the right stick's y
    EXPECT_EQ(changes[3].detail, INPUT_JOYSTICK_DPAD_CHANGE);
    EXPECT_EQ(changes[3].joystick.x, 1.0f);
    EXPECT_EQ(changes[3].joystick.y, -1.0f);
}

TEST_F(SdlInputTest, UnknownJoysticksHaveNoButtonNames)
{
    const int index = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x7777, 0x0001, "mystery", 4, 3, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    frame();
    EXPECT_EQ(input_joystick_num_buttons(0), 3);
    // Without a known layout the axes are paired in order: 0 with 1 and 2 with 3. Axis 3 is
    // therefore the y of stick 1, as checked below.
    EXPECT_EQ(input_joystick_num_sticks(0), 2);
    for (int i = 0; i < INPUT_JOYBUTTON__NUM; i++) {
        EXPECT_EQ(input_joystick_button_mapping(0, i), -1) << i;
    }
    SDL_JoystickSetVirtualAxis(device(index), 3, -16384);
    const auto changes = frame();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].joystick.index, 1);
    // Negative values are divided by 32768, so -16384 is exactly -0.5, whereas the controller case
    // divides a positive 16384 by 32767.
    EXPECT_EQ(changes[0].joystick.y, -0.5f);
}

TEST_F(SdlInputTest, RawInputSwitchTurnsPlainJoysticksOff)
{
    // The input layer is stopped and started again around the change, so that input_init() runs
    // with the switch set.
    input_cleanup();
    setenv("QUARN_WINDOWS_USE_RAWINPUT", "0", 1);
    start_input();
    ASSERT_GE(attach(SDL_JOYSTICK_TYPE_UNKNOWN, 0x7777, 0x0001, "mystery", 4, 3, 0), 0);
    EXPECT_TRUE(frame().empty());
    ASSERT_GE(attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0), 0);
    frame();
    // The plain joystick is still attached but takes no number, so the controller is the only
    // device counted, and it keeps its 12-button layout.
    EXPECT_EQ(input_joystick_count(), 1);
    EXPECT_EQ(input_joystick_num_buttons(0), 12);
}

TEST_F(SdlInputTest, XInputSwitchReadsPadsAsPlainJoysticks)
{
    input_cleanup();
    setenv("QUARN_WINDOWS_USE_XINPUT", "0", 1);
    start_input();
    ASSERT_GE(attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, "virtual pad", 6, 15, 0), 0);
    frame();
    EXPECT_EQ(input_joystick_count(), 1);
    // Read as a plain joystick, the pad shows its raw inputs: all 15 buttons, d-pad included, and
    // 6 axes paired into 3 sticks, with the triggers as the third. No button name is mapped for
    // it, as the face button shows.
    EXPECT_EQ(input_joystick_num_buttons(0), 15);
    EXPECT_EQ(input_joystick_num_sticks(0), 3);
    EXPECT_EQ(input_joystick_button_mapping(0, INPUT_JOYBUTTON_FACE_DOWN), -1);
}

}  // namespace

}  // namespace input_test
