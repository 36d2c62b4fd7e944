// labels: ui
#include <quarn/input.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/graphics.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include "input_record.h"
#include "xdotool.h"

namespace input_ui_test {

namespace {

// Drives a real SDL window with keyboard and mouse input from xdotool and checks what the input
// library makes of it. The fixture starts time, threads, graphics and input in that order,
// registers record_event as the callback and finds its window by title. A test clears
// recorded_events, sends input and runs frames until the awaited event is in the list. Results are
// then checked both in that list and through the polling calls.
constexpr const char *WINDOW_TITLE = "quarn input ui test";

// A real window on the test's own X server, typed and clicked into with
// xdotool (XTEST), as a user would.
class SdlInputUiTest : public testing::Test {
protected:
    void SetUp() override
    {
        time_init();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        graphics_set_window_title(WINDOW_TITLE);
        ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
        ASSERT_EQ(input_init(), 1);
        input_set_event_callback(record_event);
        input_update();
        // The search waits for the window to become visible and yields its id, which the focus and
        // pointer commands below need.
        window_ = Xdotool(std::string("search --sync --onlyvisible --name '") + WINDOW_TITLE + "'");
        ASSERT_FALSE(window_.empty());
        Xdotool("windowfocus --sync " + window_);
        // 80 of 320 and 60 of 240 pixels are a quarter of the way in on both axes, hence the 0.25
        // in the click test.
        Xdotool("mousemove --sync --window " + window_ + " 80 60");
    }
    void TearDown() override
    {
        input_cleanup();
        graphics_cleanup();
        thread_cleanup();
    }

    std::string window_;
};

TEST_F(SdlInputUiTest, TypingReachesTheGameAsKeysAndText)
{
    input_text_enable();
    recorded_events.clear();
    Xdotool("type --delay 20 'Hi!'");
    int typed = 0;
    ASSERT_TRUE(frames_until([&] {
        // The lambda runs again on later frames and rescans the whole list, so the count has to
        // restart at zero.
        typed = 0;
        for (const InputEvent &event : recorded_events) {
            typed += event.detail == INPUT_TEXT_INPUT;
        }
        return typed >= 3 && has_event(INPUT_KEYBOARD_KEY_UP);
    })) << "typed " << typed;

    EXPECT_EQ(input_text_get_char(), 'H');
    EXPECT_EQ(input_text_get_char(), 'i');
    EXPECT_EQ(input_text_get_char(), '!');

    bool saw_shifted_h = false, saw_i = false;
    for (const InputEvent &event : recorded_events) {
        if (event.detail == INPUT_KEYBOARD_KEY_DOWN && event.keyboard.key == KEY_H) {
            saw_shifted_h = (event.keyboard.modifiers & KEYMOD_SHIFT) != 0;
        }
        if (event.detail == INPUT_KEYBOARD_KEY_DOWN && event.keyboard.key == KEY_I) {
            saw_i = true;
            EXPECT_EQ(event.keyboard.modifiers & KEYMOD_SHIFT, 0u);
        }
    }
    EXPECT_TRUE(saw_shifted_h);
    EXPECT_TRUE(saw_i);

    // Enter confirms the entry.
    Xdotool("key Return");
    ASSERT_TRUE(frames_until([] { return has_event(INPUT_TEXT_DONE); }));
    // With the three characters already read, Enter leaves exactly these two negative codes to
    // fetch, in this order.
    EXPECT_EQ(input_text_get_char(), -22);
    EXPECT_EQ(input_text_get_char(), -23);
}

TEST_F(SdlInputUiTest, ClicksCarryThePointerPosition)
{
    // The pointer move from SetUp has to arrive before the list is cleared, so that the click is
    // reported at the new position.
    ASSERT_TRUE(frames_until([] { return has_event(INPUT_MOUSE_MOVE); }));
    recorded_events.clear();
    Xdotool("click 1");
    ASSERT_TRUE(frames_until([] { return has_event(INPUT_MOUSE_LMB_UP); }));
    bool down = false;
    for (const InputEvent &event : recorded_events) {
        if (event.detail == INPUT_MOUSE_LMB_DOWN) {
            down = true;
            EXPECT_EQ(event.mouse.x, 0.25f);
            EXPECT_EQ(event.mouse.y, 0.25f);
        }
    }
    EXPECT_TRUE(down);
    float x = 0, y = 0;
    input_mouse_get_position(&x, &y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.25f);
    EXPECT_EQ(input_mouse_left_button_state(), 0);

    recorded_events.clear();
    Xdotool("click 5");  // one wheel notch towards the user
    ASSERT_TRUE(frames_until([] { return has_event(INPUT_MOUSE_SCROLL_V); }));
    EXPECT_EQ(input_mouse_vert_scroll(), 1);
}

}  // namespace

}  // namespace input_ui_test
