// labels: ui wine_display
// The engine's real window under wine on the tier's display, typed and clicked
// into with xdotool (XTEST on the host) as a user would: the X server's keys,
// buttons and wheel travel through wine's messages to the input layer, and
// wine's own system menu and sizing loop call the window procedure.

#include <quarn/input.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <quarn/graphics.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window.h"
#include "input_record.h"
#include "xdotool.h"

namespace {

constexpr const char *WINDOW_TITLE = "quarn wine input ui test";

bool has_key(InputEventDetail detail, int key)
{
    for (const InputEvent &event : recorded_events) {
        if (event.type == INPUT_EVENT_KEYBOARD && event.detail == detail
            && event.keyboard.key == key) {
            return true;
        }
    }
    return false;
}

std::vector<InputEvent> of_detail(InputEventDetail detail)
{
    std::vector<InputEvent> out;
    for (const InputEvent &event : recorded_events) {
        if (event.detail == detail) {
            out.push_back(event);
        }
    }
    return out;
}

// One window for the whole program: under wine, closing a window that had
// the focus takes about two seconds.
class WineInputUiTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The process entry does this before any window exists.
        windows_init_input_message_lock();
        time_init();
        ready_ = thread_init() && graphics_init();
        graphics_set_window_title(WINDOW_TITLE);
        ready_ = ready_ && input_init();
        input_set_event_callback(record_event);
    }
    static void TearDownTestSuite()
    {
        input_cleanup();
        graphics_cleanup();
        thread_cleanup();
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready_);
    }

    // Opens a window, or changes it, and gives the window the X server's focus.
    static void open(int width, int height, bool resizable = false)
    {
        ASSERT_EQ(graphics_set_display_attr("window_resizable", resizable ? 1 : 0), 1);
        ASSERT_EQ(graphics_set_display_mode(width, height, nullptr), 1);
        input_update();
        const std::string x_window = Xdotool(std::string("search --sync --onlyvisible --name '")
                                             + WINDOW_TITLE + "'");
        ASSERT_FALSE(x_window.empty());
        Xdotool("windowfocus --sync " + x_window);
        ASSERT_TRUE(frames_until([] { return graphics_has_focus() != 0; }));
        recorded_events.clear();
    }

    // Moves the pointer to a point of the client area.
    static void point_at(int x, int y)
    {
        POINT screen = {x, y};
        ASSERT_TRUE(ClientToScreen(windows_window(), &screen));
        Xdotool("mousemove --sync " + std::to_string(screen.x) + " " + std::to_string(screen.y));
    }

    static inline bool ready_ = false;
};

TEST_F(WineInputUiTest, KeysArriveWithTheirCodes)
{
    open(320, 240);
    struct Case {
        const char *x_key;  // keysym, or keycode of the tier's Xvfb keymap
        int key;
    };
    // The numeric-pad Enter and the right Control differ from Enter and the
    // left Control only by the extended bit; the right Shift has none and
    // reads as the left one. Modifiers go by keycode: named, xdotool presses
    // the left one of the pair with them.
    const Case cases[] = {
        {"q", KEY_Q},
        {"Return", KEY_ENTER},
        {"KP_Enter", KEY_NUMPAD_ENTER},
        {"37", KEY_LEFTCONTROL},
        {"105", KEY_RIGHTCONTROL},
        {"50", KEY_LEFTSHIFT},
        {"62", KEY_LEFTSHIFT},
        {"Right", KEY_RIGHT},
        {"F5", KEY_F5},
    };
    std::string keys = "key --delay 20";
    for (const Case &c : cases) {
        keys += std::string(" ") + c.x_key;
    }
    Xdotool(keys);
    const int last = cases[std::size(cases) - 1].key;
    ASSERT_TRUE(frames_until([&] { return has_key(INPUT_KEYBOARD_KEY_UP, last); }));

    const std::vector<InputEvent> downs = of_detail(INPUT_KEYBOARD_KEY_DOWN);
    const std::vector<InputEvent> ups = of_detail(INPUT_KEYBOARD_KEY_UP);
    ASSERT_EQ(downs.size(), std::size(cases));
    ASSERT_EQ(ups.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); i++) {
        SCOPED_TRACE(cases[i].x_key);
        EXPECT_EQ(downs[i].keyboard.key, cases[i].key);
        EXPECT_EQ(downs[i].keyboard.is_repeat, 0);
        EXPECT_EQ(ups[i].keyboard.key, cases[i].key);
    }
    EXPECT_EQ(input_key_state(KEY_Q), 0);
}

TEST_F(WineInputUiTest, TypedTextArrivesAsCharacters)
{
    open(320, 240);
    input_text_enable();
    Xdotool("type --delay 20 'Hi!'");
    int typed = 0;
    ASSERT_TRUE(frames_until([&] {
        typed = static_cast<int>(of_detail(INPUT_TEXT_INPUT).size());
        return typed >= 3 && has_key(INPUT_KEYBOARD_KEY_UP, KEY_1);
    })) << "typed " << typed;
    EXPECT_EQ(input_text_get_char(), 'H');
    EXPECT_EQ(input_text_get_char(), 'i');
    EXPECT_EQ(input_text_get_char(), '!');
    EXPECT_EQ(input_text_get_char(), 0);

    bool saw_shifted_h = false;
    for (const InputEvent &event : of_detail(INPUT_KEYBOARD_KEY_DOWN)) {
        if (event.keyboard.key == KEY_H) {
            saw_shifted_h = (event.keyboard.modifiers & KEYMOD_SHIFT) != 0;
        }
        if (event.keyboard.key == KEY_I) {
            EXPECT_EQ(event.keyboard.modifiers & KEYMOD_SHIFT, 0u);
        }
    }
    EXPECT_TRUE(saw_shifted_h);

    // Enter ends the entry.
    Xdotool("key Return");
    EXPECT_TRUE(frames_until([] { return has_event(INPUT_TEXT_DONE); }));
    input_text_disable();
}

TEST_F(WineInputUiTest, PointerButtonsAndWheel)
{
    open(320, 240);
    point_at(80, 60);
    ASSERT_TRUE(frames_until([] {
        float x = 0, y = 0;
        input_mouse_get_position(&x, &y);
        return x == 0.25f && y == 0.25f;
    }));

    struct Case {
        const char *what;
        int button;  // X button number
        InputEventDetail detail, last;
        float scroll;
        bool position_checked;
    };
    // The wheel reports minus its distance in notches of 120. Wine gives a
    // tilt's position in client coordinates, where Windows gives the screen's
    // as for the wheel: the layer follows Windows, so a tilt's position is not
    // checked here.
    const Case cases[] = {
        {"left button", 1, INPUT_MOUSE_LMB_DOWN, INPUT_MOUSE_LMB_UP, 0, true},
        {"middle button", 2, INPUT_MOUSE_MMB_DOWN, INPUT_MOUSE_MMB_UP, 0, true},
        {"right button", 3, INPUT_MOUSE_RMB_DOWN, INPUT_MOUSE_RMB_UP, 0, true},
        {"wheel away from the user", 4, INPUT_MOUSE_SCROLL_V, INPUT_MOUSE_SCROLL_V, -1, true},
        {"wheel towards the user", 5, INPUT_MOUSE_SCROLL_V, INPUT_MOUSE_SCROLL_V, 1, true},
        {"wheel tilted left", 6, INPUT_MOUSE_SCROLL_H, INPUT_MOUSE_SCROLL_H, -1, false},
        {"wheel tilted right", 7, INPUT_MOUSE_SCROLL_H, INPUT_MOUSE_SCROLL_H, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        recorded_events.clear();
        Xdotool("click " + std::to_string(c.button));
        ASSERT_TRUE(frames_until([&] { return has_event(c.last); }));
        for (InputEventDetail detail : {c.detail, c.last}) {
            const std::vector<InputEvent> got = of_detail(detail);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].mouse.scroll, c.scroll);
            if (c.position_checked) {
                EXPECT_EQ(got[0].mouse.x, 0.25f);
                EXPECT_EQ(got[0].mouse.y, 0.25f);
            }
        }
    }
    EXPECT_EQ(input_mouse_left_button_state(), 0);
    EXPECT_EQ(input_mouse_right_button_state(), 0);
    EXPECT_EQ(input_mouse_middle_button_state(), 0);

    recorded_events.clear();
    point_at(240, 180);
    ASSERT_TRUE(frames_until([] {
        const std::vector<InputEvent> moves = of_detail(INPUT_MOUSE_MOVE);
        return !moves.empty() && moves.back().mouse.x == 0.75f && moves.back().mouse.y == 0.75f;
    }));
}

/*--------------------- The system menu and sizing loop ---------------------*/

DWORD window_thread()
{
    return GetWindowThreadProcessId(windows_window(), nullptr);
}

// Whether the window's thread runs a menu (wine sets no more than
// GUI_INMENUMODE for the system menu) or the sizing loop.
enum class Mode { none, menu, sizing };

Mode gui_mode()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(window_thread(), &info)) {
        return Mode::none;
    }
    return (info.flags & GUI_INMOVESIZE)   ? Mode::sizing
           : (info.flags & GUI_INMENUMODE) ? Mode::menu
                                           : Mode::none;
}

bool frames_until_mode(Mode mode)
{
    return frames_until([&] { return gui_mode() == mode; });
}

// The size the window procedure gave back for the last sizing step, seen by
// a hook on the window's thread.
std::atomic<int> sizing_width{0}, sizing_height{0};

LRESULT CALLBACK watch_sizing(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT *message = reinterpret_cast<const CWPRETSTRUCT *>(lParam);
    if (code == HC_ACTION && message->message == WM_SIZING) {
        const RECT *rect = reinterpret_cast<const RECT *>(message->lParam);
        sizing_width = rect->right - rect->left;
        sizing_height = rect->bottom - rect->top;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Alt+Space reaches the system menu of a window, whose Size entry starts
// wine's sizing loop. (The menu's refusals cannot show under wine: wine opens
// none for Alt alone on a window it manages, nor for the full-screen style.)
TEST_F(WineInputUiTest, SystemMenuSizingKeepsTheAspect)
{
    graphics_set_window_resize_limits(0, 0, 0, 0, 4, 3, 0, 0);
    open(800, 600, true);
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, watch_sizing, nullptr, window_thread());
    ASSERT_NE(hook, nullptr);
    // In the sizing loop the Right key takes the right edge and puts the
    // pointer on it; the pointer drags it.
    Xdotool("key alt+space");
    ASSERT_TRUE(frames_until_mode(Mode::menu));
    Xdotool("key s");
    ASSERT_TRUE(frames_until_mode(Mode::sizing));
    RECT outer;
    ASSERT_TRUE(GetWindowRect(windows_window(), &outer));
    POINT edge = {};
    Xdotool("key Right");
    ASSERT_TRUE(frames_until([&] {
        return GetCursorPos(&edge) && edge.x >= outer.right - 4 && edge.x < outer.right;
    }));
    // 100 pixels narrower: 700 wide, so 525 high at 4:3.
    Xdotool("mousemove --sync " + std::to_string(edge.x - 100) + " " + std::to_string(edge.y));
    Xdotool("key Return");
    ASSERT_TRUE(frames_until_mode(Mode::none));
    UnhookWindowsHookEx(hook);

    // The sizing step's own answer, frame included.
    const int frame_width = outer.right - outer.left - 800;
    const int frame_height = outer.bottom - outer.top - 600;
    EXPECT_EQ(sizing_width - frame_width, 700);
    EXPECT_EQ(sizing_height - frame_height, 525);
    RECT client;
    ASSERT_TRUE(GetClientRect(windows_window(), &client));
    EXPECT_EQ(client.right, 700);
    EXPECT_EQ(client.bottom, 525);
    graphics_start_frame();
    EXPECT_EQ(graphics_display_width(), 700);
    EXPECT_EQ(graphics_display_height(), 525);
    graphics_finish_frame();
    graphics_set_window_resize_limits(0, 0, 0, 0, 0, 0, 0, 0);
}

}  // namespace
