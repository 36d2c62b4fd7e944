// labels: ui
// Text entry in a real window on the test's own X server, where a keyboard is
// present: the command prompt typed into with xdotool as a user would (the
// platform only sends text once the prompt has switched text input on, and
// the keys arrive through the game's own event translation), and the text
// field's caret drawn and read back.

#include "CEvent.h"
#include "UserInterface/InputBox.h"
#include "UserInterface/TextInput.h"
#include "Utilities/CFPS.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include "render_frame.h"
#include "toolkit_faces.h"

#include <cstdio>
#include <functional>
#include <string>
#include "xdotool.h"

namespace TextEntryWindow_test {

namespace {

constexpr const char *WINDOW_TITLE = "zarvel prompt ui test";

// What the in-game interface does with text while the prompt is open.
class PromptRouting : public CEvent {
public:
    explicit PromptRouting(InputBox &box) : box(box) {}
    void OnTextInput(int ch) override { box.TextInput(ch); }
    void OnTextEvent(TextEvent event) override { box.TextEvent(event); }

    InputBox &box;
};

PromptRouting *routing = nullptr;

void Deliver(const InputEvent *event) { routing->OnEvent(event); }

// Input frames until `done` holds, for at most a generous while: the X
// server answers in its own time.
bool FramesUntil(const std::function<bool()> &done)
{
    for (int i = 0; i < 500; ++i) {
        input_update();
        if (done()) return true;
        time_delay(0.01);
    }
    return false;
}

class TextEntryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        time_init();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        graphics_set_window_title(WINDOW_TITLE);
        ASSERT_EQ(graphics_set_display_mode(W, H, nullptr), 1);
        ASSERT_EQ(input_init(), 1);
        up = true;
    }
    void TearDown() override
    {
        if (!up) return;
        input_cleanup();
        graphics_cleanup();
        thread_cleanup();
        routing = nullptr;
    }

    static constexpr int W = 320, H = 240;
    bool up = false;
};

TEST_F(TextEntryWindow, TypedLettersAreSwappedAndBackspaceRemovesTheLast)
{
    InputBox box;
    box.SetInvertCaps(true);
    PromptRouting events(box);
    routing = &events;
    input_set_event_callback(Deliver);
    input_update();
    const std::string window = Xdotool(std::string("search --sync --onlyvisible --name '") + WINDOW_TITLE + "'");
    ASSERT_FALSE(window.empty());
    Xdotool("windowfocus --sync " + window);

    box.StartInput();
    Xdotool("type --delay 20 'ab'");
    ASSERT_TRUE(FramesUntil([&] { return box.inputText.size() >= 2; })) << "typed so far: " << box.inputText;
    EXPECT_EQ(box.inputText, "AB");
    Xdotool("key BackSpace");
    EXPECT_TRUE(FramesUntil([&] { return box.inputText.size() < 2; }));
    EXPECT_EQ(box.inputText, "A");
    EXPECT_TRUE(box.bOpen);
    box.StopInput();
}

// Face 20: glyphs 10 wide, no gap, lines made 20 high.  Prompt "a" and text
// "aa" centred on x 60 start at 45; with the caret at the end the caret is
// (45 + 30 - 2, 20 + 2, 2, 16).  Frames of 1/16 s: the caret shows while the
// blink is in the first half of its second, and at once after it moved.
TEST_F(TextEntryWindow, TheCaretBlinksAfterTheTextAndShowsAtOnceWhenMoved)
{
    toolkit_faces::Install({{20, 10}});
    ResourceControl::GlobalResources.fonts[20].lineHeight = 20.0f;
    CFPS::FPSControl.SpeedFactor = 1.0f;
    ASSERT_TRUE(CEvent::IsKeyboardPresent());

    TextInput field(-1, TextInput::ALLOW_ANY, "a");
    field.SetText("aa");
    field.Start();
    const render_frame::Rgba yellow{255, 255, 50}, black{0, 0, 0};
    // Draws a frame after `loops` more frames; the caret's row 33 from x 60
    // to 77 against the columns it should cover.
    auto expectCaretAt = [&](int loops, int caretX, const char *when) {
        SCOPED_TRACE(when);
        for (int i = 0; i < loops; ++i) field.OnLoop();
        render_frame::begin_frame(W, H);
        field.OnRender(20, Point(60, 20));
        for (int x = 60; x < 78; ++x) {
            const bool caret = caretX >= 0 && (x == caretX || x == caretX + 1);
            EXPECT_EQ(render_frame::pixel_mismatch(x, 33, H, caret ? yellow : black), "");
        }
        render_frame::end_frame();
        CFPS::FPSControl.SpeedFactor = 1.0f;
    };
    expectCaretAt(1, 73, "shown after the first frame");
    expectCaretAt(6, 73, "7 frames: 0.4375 s");
    expectCaretAt(1, -1, "8 frames: half the second, hidden");
    field.OnTextEvent(CEvent::TEXT_LEFT);
    expectCaretAt(1, 63, "moved one left: shown at once");
    field.Stop();
    expectCaretAt(0, -1, "stopped");

    toolkit_faces::Clear();
}

}  // namespace

}  // namespace TextEntryWindow_test
