// labels: ui
// The cursor and a button in a real window on the test's own X server:
// starting the cursor hides the system's pointer, and a click made with
// xdotool (XTEST), as a user makes it, reaches a button through the game's
// event dispatch.

#include "CEvent.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TextButton.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include "xdotool.h"

namespace Toolkit_ui_test {

namespace {

constexpr const char *WINDOW_TITLE = "zarvel toolkit ui test";

// A screen holding one button, wired the way every window is: moves go to
// the cursor and the button, a click acts on the hovered button.
struct OneButtonScreen : CEvent {
    void OnMouseMove(int x, int y, int, int, bool, bool, bool) override
    {
        MouseControl::Mouse.SetPosition(x, y);
        button.MouseMove(x, y, false);
    }
    void OnLButtonDown(int, int) override
    {
        downs++;
        if (button.Hovering()) clicks++;
    }

    TextButton button;
    int downs = 0;
    int clicks = 0;
};

OneButtonScreen *screen = nullptr;

void Dispatch(const InputEvent *event)
{
    if (screen) screen->OnEvent(event);
}

class ToolkitUi : public testing::Test {
protected:
    void SetUp() override
    {
        time_init();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        graphics_set_window_title(WINDOW_TITLE);
        ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
        ASSERT_EQ(input_init(), 1);
        screen = &view;
        input_set_event_callback(Dispatch);
        input_update();
        window_ = Xdotool(std::string("search --sync --onlyvisible --name '") + WINDOW_TITLE + "'");
        ASSERT_FALSE(window_.empty());
        Xdotool("windowfocus --sync " + window_);
    }
    void TearDown() override
    {
        screen = nullptr;
        input_cleanup();
        graphics_cleanup();
        thread_cleanup();
    }

    // Runs frames until `done` holds, for at most a generous while (the X
    // server answers in its own time).
    static bool frames_until(const std::function<bool()> &done)
    {
        for (int i = 0; i < 500; i++) {
            input_update();
            if (done()) return true;
            time_delay(0.01);
        }
        return false;
    }

    OneButtonScreen view;
    std::string window_;
};

TEST_F(ToolkitUi, StartingTheCursorHidesTheSystemPointer)
{
    graphics_show_mouse_pointer(1);
    ASSERT_EQ(graphics_get_mouse_pointer_state(), 1);
    MouseControl::Mouse.OnInit();
    EXPECT_EQ(graphics_get_mouse_pointer_state(), 0);
}

TEST_F(ToolkitUi, ARealClickReachesTheHoveredButton)
{
    view.button.OnInit(Point(100, 80), Point(80, 40), 4, TextString("", true), 12);
    MouseControl::Mouse.Reset();

    // A click beside the button is no click on it.
    Xdotool("mousemove --sync --window " + window_ + " 60 60");
    ASSERT_TRUE(frames_until([&] { return MouseControl::Mouse.position == Point(60, 60); }));
    Xdotool("click 1");
    ASSERT_TRUE(frames_until([&] { return view.downs == 1; }));
    EXPECT_EQ(view.clicks, 0);

    Xdotool("mousemove --sync --window " + window_ + " 140 100");
    ASSERT_TRUE(frames_until([&] { return view.button.bHover; }));
    EXPECT_TRUE(MouseControl::Mouse.valid);
    EXPECT_TRUE(MouseControl::Mouse.newHover);
    Xdotool("click 1");
    ASSERT_TRUE(frames_until([&] { return view.downs == 2; }));
    EXPECT_EQ(view.clicks, 1);
}

}  // namespace

}  // namespace Toolkit_ui_test
