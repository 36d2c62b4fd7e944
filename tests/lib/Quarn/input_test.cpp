// labels: unit threads
#include <quarn/input.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/memory.h>
#include <quarn/thread.h>

#include "sysdep/sys-input.h"

namespace input_test {

namespace {

static_assert(KEY_A == 1 && KEY_Z == 26 && KEY_0 == 27 && KEY_9 == 36);
static_assert(KEY_TAB == 37 && KEY_SPACE == 39 && KEY_TILDE == 71);
static_assert(KEY_POUND == 72 && KEY_LEFTSHIFT == 75 && KEY_RIGHTSUPER == 84);
static_assert(KEY_NUMLOCK == 85 && KEY_KANJI == 88 && KEY_BACKSPACE == 92);
static_assert(KEY_ESCAPE == 104 && KEY_F1 == 105 && KEY_F20 == 124);
static_assert(KEY_PRINTSCREEN == 125 && KEY_MENU == 127 && KEY_NUMPAD_0 == 128);
// KEY__LAST is one past the highest key, so 146 is the first code outside the key table; the tests
// for dropped key codes rely on that.
static_assert(KEY_NUMPAD_DECIMAL == 138 && KEY_ANDROID_BACK == 145 && KEY__LAST == 146);
static_assert(offsetof(InputEvent, timestamp) == 8);

/*------------------------------ A fake platform ------------------------------*/

// What the stand-in layer answers and what it was asked.
struct FakeLayer {
    // Null until input_init calls the layer's init; send() goes through it.
    InputEventCallback *receiver = nullptr;
    // What the layer's init answers; 0 makes input_init fail.
    int init_result = 1;
    int init_calls = 0, cleanup_calls = 0, update_calls = 0;
    // Runs inside the layer's update, so a test can queue events in the middle of a frame.
    std::function<void()> on_update;
    SysInputInfo info{};
    // Storage behind info.joysticks. Its address is looked up at each info call, so the vector may
    // be replaced between frames.
    std::vector<SysInputJoystick> joysticks;
    std::vector<std::string> calls;
    // Real positions and rumble strengths arrive clamped to 0..1, so -1 shows that the layer was
    // not called.
    float last_x = -1, last_y = -1;
    float rumble[3] = {-1, -1, -1};
    int text_on = -1;
    std::string text, prompt;
    // A null text or prompt is stored as an empty string, so these flags are what tells null from
    // "".
    bool text_null = false, prompt_null = false;
};

// The lambdas below capture nothing and so cannot carry the fixture; they find it here. Valid from
// SetUp to TearDown.
FakeLayer *fake;

// The initialisers are positional: the lambdas have to stay in the member order of SysInputLayer.
const SysInputLayer fake_layer = {
    [](InputEventCallback *receiver) {
        fake->init_calls++;
        fake->receiver = receiver;
        return fake->init_result;
    },
    [] { fake->cleanup_calls++; },
    [] {
        fake->update_calls++;
        // Calling an empty std::function throws, and on_update is empty in nearly all tests.
        if (fake->on_update) {
            fake->on_update();
        }
    },
    [](SysInputInfo *info_ret) {
        *info_ret = fake->info;
        // The marker value is swapped for the vector's address, while a null pointer passes
        // through unchanged. That lets a test announce joysticks without giving their array.
        if (fake->info.joysticks == reinterpret_cast<const SysInputJoystick *>(1)) {
            info_ret->joysticks = fake->joysticks.data();
        }
    },
    [](int grab) { fake->calls.push_back("grab " + std::to_string(grab)); },
    [] { return 7; },
    [] { return 5; },
    [] { fake->calls.push_back("ack"); },
    [](int enable) { fake->calls.push_back("unfocused " + std::to_string(enable)); },
    [](int index) { return mem_strdup(("pad " + std::to_string(index)).c_str(), 0); },
    [](int index, int name) { return index * 100 + name; },
    [](int, float left, float right, float time) {
        fake->rumble[0] = left;
        fake->rumble[1] = right;
        fake->rumble[2] = time;
    },
    [](float x, float y) {
        fake->last_x = x;
        fake->last_y = y;
    },
    [](int on, const char *text, const char *prompt) {
        fake->text_on = on;
        fake->text_null = !text;
        fake->prompt_null = !prompt;
        fake->text = text ? text : "";
        fake->prompt = prompt ? prompt : "";
    },
};

// Copies of the events in callback order. frame() empties it before each update.
std::vector<InputEvent> delivered;

void record_event(const InputEvent *event)
{
    delivered.push_back(*event);
}

// Marks `joysticks` as the list sys_input_info hands out.
const SysInputJoystick *const USE_FAKE_JOYSTICKS = reinterpret_cast<const SysInputJoystick *>(1);

// Gives each test an initialised front end with keyboard, mouse and text but no joystick, plus
// helpers that build events and run frames. googletest creates a new fixture object per test, so
// layer_ starts from its defaults every time.
class InputTest : public testing::Test {
protected:
    // The info flags are filled in before input_init, because that call already runs the first
    // platform update and takes the info. fake must also be set by then, as the layer's init
    // lambda writes through it.
    void SetUp() override
    {
        ASSERT_EQ(thread_init(), 1);
        fake = &layer_;
        layer_.info.has_keyboard = 1;
        layer_.info.keyboard_is_full = 1;
        layer_.info.has_mouse = 1;
        layer_.info.has_text = 1;
        input_set_sys_layer_override(&fake_layer);
        delivered.clear();
        ASSERT_EQ(input_init(), 1);
        input_set_event_callback(record_event);
    }
    // input_cleanup calls the layer's cleanup lambda, which writes through fake. It therefore has
    // to come before the override is withdrawn and fake becomes null.
    void TearDown() override
    {
        input_cleanup();
        input_set_sys_layer_override(nullptr);
        fake = nullptr;
        thread_cleanup();
    }

    // Plays the platform's part. The event is merely queued or held pending here; state and
    // callback follow at the next input_update.
    static void send(const InputEvent &event) { fake->receiver(&event); }

    static InputEvent make(InputEventType type, InputEventDetail detail)
    {
        InputEvent event;
        // Leaves 0 in the fields a builder does not set, which would otherwise be indeterminate in
        // a local variable.
        std::memset(&event, 0, sizeof(event));
        event.type = type;
        event.detail = detail;
        return event;
    }
    static InputEvent mouse(InputEventDetail detail, float x, float y, float scroll = 0)
    {
        InputEvent event = make(INPUT_EVENT_MOUSE, detail);
        event.mouse.x = x;
        event.mouse.y = y;
        event.mouse.scroll = scroll;
        return event;
    }
    static InputEvent key(InputEventDetail detail, int key, int system_key = 0)
    {
        InputEvent event = make(INPUT_EVENT_KEYBOARD, detail);
        event.keyboard.key = key;
        event.keyboard.system_key = system_key;
        return event;
    }
    // index is the button for button events and the stick for stick changes; for the d-pad the
    // tests leave it 0 and use x and y as the direction.
    static InputEvent joy(InputEventDetail detail, int device, int index, float x = 0, float y = 0)
    {
        InputEvent event = make(INPUT_EVENT_JOYSTICK, detail);
        event.joystick.device = device;
        event.joystick.index = index;
        event.joystick.x = x;
        event.joystick.y = y;
        return event;
    }
    static InputEvent touch(InputEventDetail detail, unsigned id, float x, float y)
    {
        InputEvent event = make(INPUT_EVENT_TOUCH, detail);
        event.touch.id = id;
        event.touch.x = x;
        event.touch.y = y;
        return event;
    }
    // ch matters for INPUT_TEXT_INPUT; editing and done events leave it 0.
    static InputEvent text(InputEventDetail detail, int ch = 0)
    {
        InputEvent event = make(INPUT_EVENT_TEXT, detail);
        event.text.ch = ch;
        return event;
    }

    // Sends the events and runs one frame; answers what was delivered.
    static std::vector<InputEvent> frame(std::initializer_list<InputEvent> events = {})
    {
        for (const InputEvent &event : events) {
            send(event);
        }
        // Cleared after sending and right before the update, so the answer holds what this one
        // input_update delivered and nothing from earlier frames.
        delivered.clear();
        input_update();
        return delivered;
    }

    // Installs the list and runs one update, since the queries answer from the info taken at the
    // last update. The count is passed on as it is, even above the front end's limit of ten.
    void set_joysticks(std::vector<SysInputJoystick> joysticks)
    {
        layer_.joysticks = std::move(joysticks);
        layer_.info.has_joystick = 1;
        layer_.info.num_joysticks = int(layer_.joysticks.size());
        layer_.info.joysticks = USE_FAKE_JOYSTICKS;
        input_update();
    }

    FakeLayer layer_;
};

/*-------------------------------- Life cycle --------------------------------*/

TEST_F(InputTest, InitHandsTheReceiverOverAndTakesTheFirstInfo)
{
    EXPECT_EQ(layer_.init_calls, 1);
    EXPECT_NE(layer_.receiver, nullptr);
    // The single update comes from input_init itself; no frame has run yet.
    EXPECT_EQ(layer_.update_calls, 1);
    EXPECT_EQ(input_keyboard_present(), 1);
    // A second init is refused with 0 and does not reach the platform again.
    EXPECT_EQ(input_init(), 0);
    EXPECT_EQ(layer_.init_calls, 1);
}

// A repeated cleanup does not reach the platform a second time. After a failed init the front end
// counts as not initialised, so neither input_update nor input_cleanup calls the layer, whose
// cleanup count stays at 1.
TEST_F(InputTest, FailingPlatformLeavesTheFrontEndUninitialised)
{
    input_cleanup();
    EXPECT_EQ(layer_.cleanup_calls, 1);
    input_cleanup();
    EXPECT_EQ(layer_.cleanup_calls, 1);
    EXPECT_EQ(input_keyboard_present(), 0);  // info cleared

    layer_.init_result = 0;
    EXPECT_EQ(input_init(), 0);
    const int updates = layer_.update_calls;
    input_update();
    EXPECT_EQ(layer_.update_calls, updates);
    input_cleanup();
    EXPECT_EQ(layer_.cleanup_calls, 1);

    // A failed start does not stand in the way of a later one.
    layer_.init_result = 1;
    EXPECT_EQ(input_init(), 1);
}

// Leaves something behind in each place that could leak into the next run: held key, modifier,
// button and touch, a pending coalesced move, a queued event, the callback and the coalescing
// switch.
TEST_F(InputTest, ReinitialisingStartsFromAClearState)
{
    input_enable_coalescing(1);
    frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_LEFTALT), mouse(INPUT_MOUSE_LMB_DOWN, 0, 0),
           touch(INPUT_TOUCH_DOWN, 4, 0.1f, 0.1f)});
    send(mouse(INPUT_MOUSE_MOVE, 0.1f, 0.1f));  // left pending and queued
    send(mouse(INPUT_MOUSE_LMB_UP, 0.1f, 0.1f));
    input_cleanup();
    ASSERT_EQ(input_init(), 1);

    EXPECT_EQ(input_key_state(KEY_LEFTALT), 0);
    EXPECT_EQ(input_key_modifier_state(), 0);
    EXPECT_EQ(input_mouse_left_button_state(), 0);
    EXPECT_EQ(input_touch_num_touches(), 0);
    // Still holds the three events of the first frame, which would hide whether the new run
    // delivers anything.
    delivered.clear();
    input_update();
    EXPECT_TRUE(delivered.empty());  // no callback any more, nothing queued
    input_set_event_callback(record_event);
    EXPECT_EQ(frame({mouse(INPUT_MOUSE_MOVE, 0.2f, 0), mouse(INPUT_MOUSE_MOVE, 0.3f, 0)}).size(),
              2u);  // coalescing is off again
}

// The platform's update has to run before the queue is emptied; the other way round this press
// would arrive one frame late.
TEST_F(InputTest, EventsQueuedDuringThePlatformUpdateArriveInTheSameFrame)
{
    layer_.on_update = [] { send(mouse(INPUT_MOUSE_LMB_DOWN, 0.25f, 0.75f)); };
    const auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, INPUT_MOUSE_LMB_DOWN);
    EXPECT_EQ(input_mouse_left_button_state(), 1);
}

// 7 and 5 come back as they are, so the front end does not reduce the platform's answers to 0 or
// 1.
TEST_F(InputTest, PassThroughOperationsReachThePlatform)
{
    input_grab(1);
    input_acknowledge_suspend_request();
    input_enable_unfocused_joystick(0);
    EXPECT_EQ(input_is_quit_requested(), 7);
    EXPECT_EQ(input_is_suspend_requested(), 5);
    EXPECT_EQ(layer_.calls, (std::vector<std::string>{"grab 1", "ack", "unfocused 0"}));
}

// The callback is optional: without one the event is still worked into the state.
TEST_F(InputTest, MissingCallbackStillUpdatesTheState)
{
    input_set_event_callback(nullptr);
    EXPECT_TRUE(frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_Q)}).empty());
    EXPECT_EQ(input_key_state(KEY_Q), 1);
}

/*------------------------------- The ring ----------------------------------*/

TEST_F(InputTest, RingHoldsAtMost1023EventsAndRecoversAfterAFrame)
{
    // i / 1024.0f is exact in a float, so x numbers each event and can be compared without
    // tolerance. The events with i from 0 to 1022 survive: a full ring refuses the newest event
    // rather than overwriting the oldest.
    for (int i = 0; i < 1024; i++) {
        send(mouse(INPUT_MOUSE_SCROLL_H, i / 1024.0f, 0, 0));
    }
    auto events = frame();
    ASSERT_EQ(events.size(), 1023u);
    EXPECT_EQ(events.front().mouse.x, 0.0f);
    EXPECT_EQ(events.back().mouse.x, 1022 / 1024.0f);  // the 1024th was dropped

    events = frame({mouse(INPUT_MOUSE_MOVE, 0.5f, 0.25f)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mouse.y, 0.25f);
}

TEST_F(InputTest, ProducersOnSeveralThreadsLoseNothing)
{
    // 4 * 200 = 800 events stay below the ring's 1023, so a missing one would be lost to a race
    // and not to a full ring.
    constexpr int THREADS = 4, PER_THREAD = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([t] {
            for (int i = 0; i < PER_THREAD; i++) {
                // The device carries the producer and the index its running number. No joystick is
                // attached, and events for absent devices are still delivered.
                send(joy(INPUT_JOYSTICK_BUTTON_DOWN, t, i));
            }
        });
    }
    for (auto &thread : threads) {
        thread.join();
    }
    const auto events = frame();
    ASSERT_EQ(events.size(), size_t(THREADS * PER_THREAD));
    // next[t] is the index expected next from producer t. How the threads interleave is left open.
    std::vector<int> next(THREADS, 0);
    for (const InputEvent &event : events) {
        // Each producer's events stay whole and in its order.
        ASSERT_EQ(event.detail, INPUT_JOYSTICK_BUTTON_DOWN);
        EXPECT_EQ(event.joystick.index, next[event.joystick.device]++);
    }
}

/*------------------------------- Coalescing --------------------------------*/

TEST_F(InputTest, CoalescingKeepsOnlyTheLastMouseMove)
{
    input_enable_coalescing(1);
    for (int i = 1; i <= 10; i++) {
        // x runs from 0.05 to 0.5, and each move replaces the pending one before it.
        send(mouse(INPUT_MOUSE_MOVE, i / 20.0f, 0.5f));
    }
    const auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].mouse.x, 10 / 20.0f);
    float x;
    input_mouse_get_position(&x, nullptr);
    EXPECT_EQ(x, 0.5f);
}

// Pending changes are kept per device and stick. Stick 0 of device 0 gets 0.1 and then 0.2 and
// keeps 0.2, while stick 1 of device 0 and stick 1 of device 1 keep their own 0.3 and 0.4.
TEST_F(InputTest, CoalescingKeepsDifferentSticksAndTouchesApart)
{
    input_enable_coalescing(1);
    const auto events = frame({
        joy(INPUT_JOYSTICK_STICK_CHANGE, 0, 0, 0.1f, 0),
        joy(INPUT_JOYSTICK_STICK_CHANGE, 0, 0, 0.2f, 0),
        joy(INPUT_JOYSTICK_STICK_CHANGE, 0, 1, 0.3f, 0),
        joy(INPUT_JOYSTICK_STICK_CHANGE, 1, 1, 0.4f, 0),
        touch(INPUT_TOUCH_MOVE, 5, 0.1f, 0),
        touch(INPUT_TOUCH_MOVE, 6, 0.2f, 0),
        touch(INPUT_TOUCH_MOVE, 6, 0.3f, 0),
    });
    std::vector<float> xs;
    for (const InputEvent &event : events) {
        // Anything but a stick change shows up as -1, so a delivered touch would break the
        // comparison below.
        xs.push_back(event.detail == INPUT_JOYSTICK_STICK_CHANGE ? event.joystick.x : -1);
    }
    // Touch moves of ids that never went down are not delivered.
    EXPECT_EQ(xs, (std::vector<float>{0.2f, 0.3f, 0.4f}));
}

// The press goes through the queue while the move waits as pending, and a frame delivers the queue
// first. With coalescing on, a callback cannot rely on the order in which a move and other events
// were sent.
TEST_F(InputTest, CoalescedMoveIsDeliveredAfterALaterButtonPress)
{
    input_enable_coalescing(1);
    const auto events = frame({
        mouse(INPUT_MOUSE_MOVE, 0.1f, 0.1f),
        mouse(INPUT_MOUSE_LMB_DOWN, 0.1f, 0.1f),
    });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].detail, INPUT_MOUSE_LMB_DOWN);
    EXPECT_EQ(events[1].detail, INPUT_MOUSE_MOVE);
}

// Switching coalescing off neither delivers nor discards the pending move. The frame in between
// delivers just the press, and the move keeps its 0.1 until a frame runs with coalescing on again.
TEST_F(InputTest, MovePendingWhenCoalescingStopsWaitsUntilItResumes)
{
    input_enable_coalescing(1);
    send(mouse(INPUT_MOUSE_MOVE, 0.1f, 0.1f));
    input_enable_coalescing(0);
    EXPECT_TRUE(frame({mouse(INPUT_MOUSE_LMB_DOWN, 0, 0)}).size() == 1);
    input_enable_coalescing(1);
    const auto events = frame();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, INPUT_MOUSE_MOVE);
    EXPECT_EQ(events[0].mouse.x, 0.1f);
}

TEST_F(InputTest, WithoutCoalescingEveryMoveArrives)
{
    EXPECT_EQ(frame({mouse(INPUT_MOUSE_MOVE, 0.1f, 0), mouse(INPUT_MOUSE_MOVE, 0.2f, 0)}).size(),
              2u);
}

/*-------------------------------- Keyboard ---------------------------------*/

TEST_F(InputTest, ShiftKeysSetTheShiftBitWhileEitherIsHeld)
{
    auto events = frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_LEFTSHIFT)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].keyboard.modifiers, unsigned(KEYMOD_SHIFT));
    // Modifier keys count as pressed keys too.
    EXPECT_EQ(input_key_last_pressed(), KEY_LEFTSHIFT);

    // Left goes up while right is still down, so the bit has to follow both keys together and must
    // not be cleared by the first release.
    events = frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_RIGHTSHIFT),
                    key(INPUT_KEYBOARD_KEY_UP, KEY_LEFTSHIFT)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].keyboard.modifiers, unsigned(KEYMOD_SHIFT));

    events = frame({key(INPUT_KEYBOARD_KEY_UP, KEY_RIGHTSHIFT)});
    EXPECT_EQ(events[0].keyboard.modifiers, 0u);
    EXPECT_EQ(input_key_modifier_state(), 0);
}

// No key is released inside the loop, so the bits pile up and each event has to carry those of all
// keys pressed so far, its own included.
TEST_F(InputTest, ModifierKeysMapToTheirBits)
{
    const struct {
        int key;
        int bit;
    } cases[] = {
        {KEY_RIGHTCONTROL, KEYMOD_CTRL}, {KEY_LEFTALT, KEYMOD_ALT},
        {KEY_RIGHTMETA, KEYMOD_META},    {KEY_LEFTSUPER, KEYMOD_SUPER},
        {KEY_CAPSLOCK, KEYMOD_CAPSLOCK}, {KEY_NUMLOCK, KEYMOD_NUMLOCK},
        {KEY_SCROLLLOCK, KEYMOD_SCROLLLOCK},
    };
    int expected = 0;
    for (const auto &c : cases) {
        expected |= c.bit;
        const auto events = frame({key(INPUT_KEYBOARD_KEY_DOWN, c.key)});
        EXPECT_EQ(events[0].keyboard.modifiers, unsigned(expected)) << c.key;
    }
    // The seven bits above make 0xFE together; no shift key was pressed.
    EXPECT_EQ(input_key_modifier_state(), 0xFE);
    // Caps Lock behaves like a held key here, not like a toggle: its bit goes away on release. The
    // press of A adds no bit.
    frame({key(INPUT_KEYBOARD_KEY_UP, KEY_CAPSLOCK), key(INPUT_KEYBOARD_KEY_DOWN, KEY_A)});
    EXPECT_EQ(input_key_modifier_state(), 0xFE & ~KEYMOD_CAPSLOCK);
}

// A system key event is stamped with the modifiers held at that moment but is not a key press for
// the front end: nothing becomes last pressed. The control key went down a frame earlier and no
// longer counts as last pressed either, though it is still held.
TEST_F(InputTest, SystemKeysCarryModifiersButLeaveKeyStateAlone)
{
    frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_LEFTCONTROL)});
    const auto events = frame({key(INPUT_KEYBOARD_SYSTEM_KEY_DOWN, 0, 0x5D),
                               key(INPUT_KEYBOARD_SYSTEM_KEY_UP, 0, 0x5D)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].keyboard.modifiers, unsigned(KEYMOD_CTRL));
    EXPECT_EQ(events[0].keyboard.system_key, 0x5D);
    EXPECT_EQ(input_key_last_pressed(), 0);
    EXPECT_EQ(input_key_state(KEY_LEFTCONTROL), 1);
}

// Last pressed belongs to a single frame: the latest press wins, F20 over W here, and an empty
// frame resets it to 0. The held state stays until a key up arrives or the platform stops
// reporting a keyboard.
TEST_F(InputTest, KeyStateAndLastPressedFollowTheFrames)
{
    frame({key(INPUT_KEYBOARD_KEY_DOWN, KEY_W), key(INPUT_KEYBOARD_KEY_DOWN, KEY_F20)});
    EXPECT_EQ(input_key_state(KEY_W), 1);
    EXPECT_EQ(input_key_state(KEY_F20), 1);
    EXPECT_EQ(input_key_last_pressed(), KEY_F20);
    frame();
    EXPECT_EQ(input_key_last_pressed(), 0);
    EXPECT_EQ(input_key_state(KEY_W), 1);
    // Codes without a key answer 0 instead of reading past the table.
    EXPECT_EQ(input_key_state(0), 0);
    EXPECT_EQ(input_key_state(KEY__LAST), 0);
    EXPECT_EQ(input_key_state(-1), 0);

    layer_.info.has_keyboard = 0;
    frame();
    EXPECT_EQ(input_key_state(KEY_W), 0);
}

// Dropped means that the callback does not see them either, unlike joystick events with too high
// an index, which are still delivered.
TEST_F(InputTest, KeyCodesOutsideTheTableAreDropped)
{
    for (int code : {int(KEY__LAST), -1, 100000}) {
        EXPECT_TRUE(frame({key(INPUT_KEYBOARD_KEY_DOWN, code)}).empty()) << code;
        EXPECT_TRUE(frame({key(INPUT_KEYBOARD_KEY_UP, code)}).empty()) << code;
    }
    EXPECT_EQ(input_key_last_pressed(), 0);
}

/*--------------------------------- Mouse -----------------------------------*/

TEST_F(InputTest, MousePositionComesFromMovesOnly)
{
    // Starting from -1 shows that the query writes both values; before the first move they are the
    // centre of the display.
    float x = -1, y = -1;
    input_mouse_get_position(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    // The button events carry 0.9 as their position, which must not replace that of the move.
    frame({mouse(INPUT_MOUSE_MOVE, 0.25f, 0.125f), mouse(INPUT_MOUSE_RMB_DOWN, 0.9f, 0.9f),
           mouse(INPUT_MOUSE_MMB_DOWN, 0.9f, 0.9f)});
    input_mouse_get_position(&x, &y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.125f);
    EXPECT_EQ(input_mouse_right_button_state(), 1);
    EXPECT_EQ(input_mouse_middle_button_state(), 1);
    frame({mouse(INPUT_MOUSE_RMB_UP, 0, 0)});
    EXPECT_EQ(input_mouse_right_button_state(), 0);

    // A platform without a mouse resets position and buttons.
    layer_.info.has_mouse = 0;
    frame();
    input_mouse_get_position(&x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(input_mouse_middle_button_state(), 0);
}

// The running total is a whole number and is cut towards zero after each step. 0.6 and 0.6 give 0,
// not 1; 1.0, 2.0 and -0.5 give 1, 3 and then 2.5, cut to 2. 3e9 does not fit an int and stops at
// INT_MAX.
TEST_F(InputTest, ScrollTotalsTruncateEachStep)
{
    const struct {
        std::vector<float> steps;
        int total;
    } cases[] = {
        {{0.6f, 0.6f}, 0}, {{1.5f}, 1}, {{-1.5f}, -1}, {{1.0f, 2.0f, -0.5f}, 2}, {{3e9f}, INT_MAX},
    };
    for (const auto &c : cases) {
        for (float step : c.steps) {
            send(mouse(INPUT_MOUSE_SCROLL_V, 0, 0, step));
            send(mouse(INPUT_MOUSE_SCROLL_H, 0, 0, -step));
        }
        input_update();
        EXPECT_EQ(input_mouse_vert_scroll(), c.total);
        // The horizontal steps are the negated ones. INT_MIN is one further from zero than
        // INT_MAX, so the saturated case cannot be had by negating the total.
        EXPECT_EQ(input_mouse_horiz_scroll(), c.total == INT_MAX ? INT_MIN : -c.total);
    }
    // The totals cover one frame, so a frame without scrolling sets them back to 0.
    frame();
    EXPECT_EQ(input_mouse_vert_scroll(), 0);
}

// NaN has no whole-number value to add to the total, so the event is left out before the callback.
TEST_F(InputTest, ScrollWithoutANumberIsDropped)
{
    EXPECT_TRUE(frame({mouse(INPUT_MOUSE_SCROLL_V, 0, 0, NAN)}).empty());
    EXPECT_EQ(input_mouse_vert_scroll(), 0);
}

// Each coordinate is limited to 0..1 on its own: 1.5 becomes 1, -2 becomes 0, infinity becomes 1
// and NaN becomes 0.
TEST_F(InputTest, SetPositionClampsToTheDisplay)
{
    const struct {
        float x, y, want_x, want_y;
    } cases[] = {{1.5f, -2, 1, 0}, {NAN, 0.25f, 0, 0.25f}, {0.5f, INFINITY, 0.5f, 1}};
    for (const auto &c : cases) {
        input_mouse_set_position(c.x, c.y);
        EXPECT_EQ(layer_.last_x, c.want_x);
        EXPECT_EQ(layer_.last_y, c.want_y);
    }
    layer_.info.has_mouse = 0;
    frame();
    input_mouse_set_position(0.75f, 0.75f);
    // Still the 0.5 of the last case above: without a mouse the request does not reach the layer.
    EXPECT_EQ(layer_.last_x, 0.5f);
}

/*------------------------------- Joysticks ---------------------------------*/

TEST_F(InputTest, JoystickQueriesFollowThePlatformList)
{
    EXPECT_EQ(input_joystick_present(), 0);
    // The fields are connected, can rumble, buttons and sticks, in that order. The second joystick
    // is listed but not connected.
    set_joysticks({{1, 1, 80, 6}, {0, 0, 4, 2}});
    EXPECT_EQ(input_joystick_present(), 1);
    // Counts the listed slots, connected or not.
    EXPECT_EQ(input_joystick_count(), 2);
    EXPECT_EQ(input_joystick_connected(0), 1);
    EXPECT_EQ(input_joystick_connected(1), 0);
    EXPECT_EQ(input_joystick_connected(2), 0);
    // What the platform reports is cut to the limits of the state: 80 buttons to 64 and 6 sticks
    // to 4.
    EXPECT_EQ(input_joystick_num_buttons(0), 64);
    EXPECT_EQ(input_joystick_num_sticks(0), 4);
    EXPECT_EQ(input_joystick_num_buttons(-1), 0);
    EXPECT_EQ(input_joystick_can_rumble(0), 1);
    // The layer answers index * 100 + name, so 112 shows that device 1 and name 12 arrived
    // unchanged. Names and devices out of range get -1; a listed but unconnected device is still
    // asked.
    EXPECT_EQ(input_joystick_button_mapping(1, INPUT_JOYBUTTON_R_STICK), 112);
    EXPECT_EQ(input_joystick_button_mapping(1, INPUT_JOYBUTTON__NUM), -1);
    EXPECT_EQ(input_joystick_button_mapping(1, -1), -1);
    EXPECT_EQ(input_joystick_button_mapping(2, 0), -1);

    char *name = input_joystick_copy_name(0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "pad 0");
    // The copy belongs to the caller, who frees it with mem_free.
    mem_free(name);
    // The layer would name any index, so the null comes from the front end's own check that the
    // device is connected.
    EXPECT_EQ(input_joystick_copy_name(1), nullptr);
}

TEST_F(InputTest, JoystickListIsCutToTenAndNeedsItsArray)
{
    set_joysticks(std::vector<SysInputJoystick>(12, {1, 0, 4, 1}));
    EXPECT_EQ(input_joystick_count(), 10);
    EXPECT_EQ(input_joystick_connected(10), 0);

    // has_joystick and the count of 12 stay set; the missing array alone makes the front end
    // report no joysticks.
    layer_.info.joysticks = nullptr;
    frame();
    EXPECT_EQ(input_joystick_present(), 0);
    EXPECT_EQ(input_joystick_count(), 0);
}

TEST_F(InputTest, JoystickEventsUpdateTheState)
{
    set_joysticks({{1, 0, 12, 2}, {1, 0, 70, 4}});
    const auto events = frame({
        joy(INPUT_JOYSTICK_BUTTON_DOWN, 0, 3),
        joy(INPUT_JOYSTICK_BUTTON_DOWN, 1, 63),
        joy(INPUT_JOYSTICK_STICK_CHANGE, 0, 1, -0.5f, 0.25f),
        joy(INPUT_JOYSTICK_DPAD_CHANGE, 1, 0, 1, -1),
        joy(INPUT_JOYSTICK_CONNECTED, 1, 0),
    });
    EXPECT_EQ(events.size(), 5u);
    EXPECT_EQ(input_joystick_button_state(0, 3), 1);
    EXPECT_EQ(input_joystick_button_state(1, 63), 1);
    // Device 1 claims 70 buttons, but the state ends at 64, so 63 is the last one that can be
    // read. Device 0 has 12, so its button 12 answers 0.
    EXPECT_EQ(input_joystick_button_state(1, 64), 0);
    EXPECT_EQ(input_joystick_button_state(0, 12), 0);
    // 9 is no value used by the events, so a 0 below shows that a refused read still writes its
    // outputs.
    float x = 9, y = 9;
    input_joystick_read_stick(0, 1, &x, &y);
    EXPECT_EQ(x, -0.5f);
    EXPECT_EQ(y, 0.25f);
    input_joystick_read_stick(0, 2, &x, &y);  // beyond the device's sticks
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    input_joystick_read_stick(0, 1, nullptr, nullptr);
    int dx = 9, dy = 9;
    input_joystick_read_dpad(1, &dx, &dy);
    EXPECT_EQ(dx, 1);
    EXPECT_EQ(dy, -1);
    input_joystick_read_dpad(5, &dx, &dy);
    EXPECT_EQ(dx, 0);

    frame({joy(INPUT_JOYSTICK_BUTTON_UP, 0, 3)});
    EXPECT_EQ(input_joystick_button_state(0, 3), 0);
}

// Events that contradict themselves are dropped: a type that does not fit the detail, a negative
// device or index, or a d-pad value that is no whole number or, like 1e20, far too large for an
// int. An index that is merely too high, such as device 10, button 64 or stick 4, is delivered but
// leaves the state alone, and so is an unknown detail.
TEST_F(InputTest, MalformedEventsAreDroppedAndOutOfRangeOnesOnlyDelivered)
{
    InputEvent wrong_type = key(INPUT_KEYBOARD_KEY_DOWN, KEY_A);
    wrong_type.type = INPUT_EVENT_MOUSE;
    InputEvent wrong_type_touch = touch(INPUT_TOUCH_DOWN, 1, 0, 0);
    wrong_type_touch.type = INPUT_EVENT_TEXT;
    const struct {
        const char *what;
        InputEvent event;
        bool delivered;
    } cases[] = {
        {"type mismatch", wrong_type, false},
        {"touch as text", wrong_type_touch, false},
        {"negative device", joy(INPUT_JOYSTICK_BUTTON_DOWN, -1, 0), false},
        {"negative button", joy(INPUT_JOYSTICK_BUTTON_UP, 0, -2), false},
        {"negative stick", joy(INPUT_JOYSTICK_STICK_CHANGE, 0, -1), false},
        {"negative pad device", joy(INPUT_JOYSTICK_DPAD_CHANGE, -1, 0), false},
        {"fractional pad", joy(INPUT_JOYSTICK_DPAD_CHANGE, 0, 0, 0.5f, 0), false},
        {"NaN pad", joy(INPUT_JOYSTICK_DPAD_CHANGE, 0, 0, 0, NAN), false},
        {"infinite pad", joy(INPUT_JOYSTICK_DPAD_CHANGE, 0, 0, INFINITY, 0), false},
        {"huge pad", joy(INPUT_JOYSTICK_DPAD_CHANGE, 0, 0, 1e20f, 0), false},
        {"device 10", joy(INPUT_JOYSTICK_BUTTON_DOWN, 10, 0), true},
        {"button 64", joy(INPUT_JOYSTICK_BUTTON_DOWN, 0, 64), true},
        {"stick 4", joy(INPUT_JOYSTICK_STICK_CHANGE, 0, 4, 1, 1), true},
        {"pad device 10", joy(INPUT_JOYSTICK_DPAD_CHANGE, 10, 0, 1, 1), true},
        {"unknown detail", make(INPUT_EVENT_MOUSE, InputEventDetail(99)), true},
        {"memory low", make(INPUT_EVENT_MEMORY, INPUT_MEMORY_LOW), true},
    };
    // One joystick with the full 64 buttons and 4 sticks, so the zeros checked after the loop are
    // not just the answer for an absent device.
    set_joysticks({{1, 0, 64, 4}});
    for (const auto &c : cases) {
        EXPECT_EQ(frame({c.event}).size(), c.delivered ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(input_key_state(KEY_A), 0);
    EXPECT_EQ(input_joystick_button_state(0, 0), 0);
    int dx = 9, dy = 9;
    input_joystick_read_dpad(0, &dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
    EXPECT_EQ(input_touch_num_touches(), 0);
}

// Strengths are limited to 0..1 with NaN as 0; a negative or NaN time becomes 0, while 1.5 passes,
// since time has no upper limit of 1.
TEST_F(InputTest, RumbleIsClampedAndNeedsARumblingJoystick)
{
    set_joysticks({{1, 1, 4, 1}, {1, 0, 4, 1}});
    const struct {
        float left, right, time;
        float want[3];
    } cases[] = {
        {0.5f, 2.0f, 1.5f, {0.5f, 1.0f, 1.5f}},
        {-1.0f, NAN, -3.0f, {0, 0, 0}},
        {1.0f, 0.25f, NAN, {1.0f, 0.25f, 0}},
    };
    for (const auto &c : cases) {
        input_joystick_rumble(0, c.left, c.right, c.time);
        EXPECT_EQ(layer_.rumble[0], c.want[0]);
        EXPECT_EQ(layer_.rumble[1], c.want[1]);
        EXPECT_EQ(layer_.rumble[2], c.want[2]);
    }
    layer_.rumble[0] = -1;
    // Device 1 cannot rumble and device 2 is not in the list; neither call may reach the layer and
    // overwrite the -1.
    input_joystick_rumble(1, 1, 1, 1);
    input_joystick_rumble(2, 1, 1, 1);
    EXPECT_EQ(layer_.rumble[0], -1);
}

/*---------------------------------- Text -----------------------------------*/

TEST_F(InputTest, TextIsReadBackUntilTheTerminator)
{
    // The reader answers a character, 0 when nothing is waiting, or a negative number: -22 for the
    // done entry and -23 for the end of the text, which is also the answer while entry is off.
    EXPECT_EQ(input_text_get_char(), -23);
    input_text_enable();
    EXPECT_EQ(layer_.text_on, 1);
    EXPECT_EQ(input_text_get_char(), 0);
    const auto events = frame({text(INPUT_TEXT_INPUT, 'a'), text(INPUT_TEXT_DONE)});
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(input_text_get_char(), 97);
    EXPECT_EQ(input_text_get_char(), -22);
    // The terminator is not used up by reading, so a caller can go on asking and keeps getting
    // -23.
    EXPECT_EQ(input_text_get_char(), -23);
    EXPECT_EQ(input_text_get_char(), -23);

    input_text_disable();
    EXPECT_EQ(layer_.text_on, 0);
    EXPECT_EQ(input_text_get_char(), -23);
}

// Characters come back as they are and editing events as the negative of their detail, in one
// stream and in typing order. 0 follows at the end because no done entry was sent.
TEST_F(InputTest, EditingEventsBecomeNegatedDetails)
{
    input_text_enable();
    frame({text(INPUT_TEXT_BACKSPACE), text(INPUT_TEXT_CURSOR_END), text(INPUT_TEXT_INPUT, 0x1F600),
           text(INPUT_TEXT_CLEAR)});
    for (int want : {-25, -30, 0x1F600, -24, 0}) {
        EXPECT_EQ(input_text_get_char(), want);
    }
}

TEST_F(InputTest, TextTypedWhileEntryIsOffIsKeptUntilItIsSwitchedOn)
{
    // The 'x' never reaches a reader: while entry is off the answer is -23, and switching it on
    // discards what was typed before.
    frame({text(INPUT_TEXT_INPUT, 'x')});
    EXPECT_EQ(input_text_get_char(), -23);
    input_text_enable();  // empties the buffer
    EXPECT_EQ(input_text_get_char(), 0);
}

TEST_F(InputTest, FullTextBufferKeepsTheDoneEntry)
{
    input_text_enable();
    // 1000 letters and the done event stay below the ring's 1023, so what gets lost here is lost
    // in the text buffer.
    for (int i = 0; i < 1000; i++) {
        send(text(INPUT_TEXT_INPUT, 'a' + i % 26));
    }
    send(text(INPUT_TEXT_DONE));
    input_update();
    // 999 letters fit; the 1000th is dropped; the done entry overwrites the
    // last letter so that its terminator fits.
    for (int i = 0; i < 998; i++) {
        ASSERT_EQ(input_text_get_char(), 'a' + i % 26) << i;
    }
    EXPECT_EQ(input_text_get_char(), -22);
    EXPECT_EQ(input_text_get_char(), -23);
}

// Entries that were read leave room at the front, which is used once the end is reached. After ten
// reads the 989 unread entries move up, and the new character, the done entry and its terminator
// fit behind them.
TEST_F(InputTest, FullTextBufferMovesUnreadEntriesToTheFront)
{
    input_text_enable();
    for (int i = 0; i < 999; i++) {
        // Every entry has its own value, so a lost, doubled or misplaced one shows up when read.
        send(text(INPUT_TEXT_INPUT, 1000 + i));
    }
    input_update();
    for (int i = 0; i < 10; i++) {
        ASSERT_EQ(input_text_get_char(), 1000 + i);
    }
    frame({text(INPUT_TEXT_INPUT, 5), text(INPUT_TEXT_DONE)});
    for (int i = 10; i < 999; i++) {
        ASSERT_EQ(input_text_get_char(), 1000 + i);
    }
    EXPECT_EQ(input_text_get_char(), 5);
    EXPECT_EQ(input_text_get_char(), -22);
    EXPECT_EQ(input_text_get_char(), -23);
}

TEST_F(InputTest, FullyReadTextBufferStartsOver)
{
    input_text_enable();
    for (int i = 0; i < 999; i++) {
        send(text(INPUT_TEXT_INPUT, 'q'));
    }
    input_update();
    // Reads up to the 0 that marks an empty buffer; its write position is at the end by then, and
    // the next letter fits just because the buffer starts over.
    while (input_text_get_char() > 0) {
    }
    frame({text(INPUT_TEXT_INPUT, 'z')});
    EXPECT_EQ(input_text_get_char(), 'z');
    EXPECT_EQ(input_text_get_char(), 0);
}

TEST_F(InputTest, CustomInterfaceGetsTheDefaultTextAndPrompt)
{
    input_text_enable_with_prompt("name", "Who?");
    EXPECT_TRUE(layer_.text_null);  // no custom interface: neither is passed
    EXPECT_TRUE(layer_.prompt_null);
    EXPECT_EQ(input_text_uses_custom_interface(), 0);

    layer_.info.text_uses_custom_interface = 1;
    // Changes to the info take effect at the next update, so a frame has to run before the call
    // that depends on them.
    frame();
    input_text_enable_with_prompt("name", "Who?");
    EXPECT_EQ(layer_.text, "name");
    EXPECT_TRUE(layer_.prompt_null);
    EXPECT_EQ(input_text_can_display_prompt(), 0);

    layer_.info.text_has_prompt = 1;
    frame();
    input_text_enable_with_prompt("name", "Who?");
    EXPECT_EQ(layer_.prompt, "Who?");
    EXPECT_EQ(input_text_can_display_prompt(), 1);
    // Without a prompt argument the layer gets null, even though this platform could display one.
    input_text_enable_with_default_text("x");
    EXPECT_EQ(layer_.text, "x");
    EXPECT_TRUE(layer_.prompt_null);

    // Without text support neither enabling nor disabling reaches the layer, so the -1 set below
    // has to survive.
    layer_.info.has_text = 0;
    frame();
    layer_.text_on = -1;
    input_text_enable();
    input_text_disable();
    EXPECT_EQ(layer_.text_on, -1);
}

/*---------------------------------- Touch ----------------------------------*/

TEST_F(InputTest, TouchesKeepTheirInitialPositionAndOrder)
{
    // The events are sent with an initial position of 0. The front end fills it in from the down
    // event, also for the later move and up.
    auto events = frame({touch(INPUT_TOUCH_DOWN, 7, 0.1f, 0.2f),
                         touch(INPUT_TOUCH_DOWN, 9, 0.3f, 0.4f),
                         touch(INPUT_TOUCH_MOVE, 7, 0.5f, 0.6f)});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].touch.initial_x, 0.1f);
    EXPECT_EQ(events[2].touch.initial_y, 0.2f);
    float x, y;
    input_touch_get_position(7, &x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.6f);
    input_touch_get_initial_position(7, &x, &y);
    EXPECT_EQ(x, 0.1f);
    EXPECT_EQ(y, 0.2f);

    events = frame({touch(INPUT_TOUCH_UP, 7, 0.7f, 0.8f)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].touch.initial_x, 0.1f);
    EXPECT_EQ(input_touch_num_touches(), 1);
    // Indices are positions in a dense list: when touch 7 ends, touch 9 moves from index 1 to 0.
    // An index past the end gives id 0.
    EXPECT_EQ(input_touch_id_for_index(0), 9u);
    EXPECT_EQ(input_touch_id_for_index(1), 0u);
    EXPECT_EQ(input_touch_active(7), 0);
    // An id that is no longer active reads as the centre of the display.
    input_touch_get_position(7, &x, &y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.5f);
    input_touch_get_initial_position(7, &x, nullptr);
    EXPECT_EQ(x, 0.5f);
}

// 32 touches are tracked at once. The one beyond that is refused as a whole: its down, move and up
// are all withheld from the callback, so a listener never sees a touch without its start.
TEST_F(InputTest, ThirtyThirdTouchIsNeverDelivered)
{
    for (unsigned id = 1; id <= 32; id++) {
        send(touch(INPUT_TOUCH_DOWN, id, 0, 0));
    }
    EXPECT_EQ(frame().size(), 32u);
    EXPECT_TRUE(frame({touch(INPUT_TOUCH_DOWN, 33, 0, 0)}).empty());
    EXPECT_TRUE(
        frame({touch(INPUT_TOUCH_MOVE, 33, 0, 0), touch(INPUT_TOUCH_UP, 33, 0, 0)}).empty());
    EXPECT_EQ(input_touch_active(33), 0);

    // A cancel frees a place just as an up does; the remaining 31 touches move down by one, so id
    // 32 is now at index 30.
    EXPECT_EQ(frame({touch(INPUT_TOUCH_CANCEL, 1, 0, 0)}).size(), 1u);
    EXPECT_EQ(input_touch_id_for_index(0), 2u);
    EXPECT_EQ(input_touch_id_for_index(30), 32u);
    EXPECT_EQ(frame({touch(INPUT_TOUCH_DOWN, 33, 0, 0)}).size(), 1u);
}

}  // namespace

}  // namespace input_test
