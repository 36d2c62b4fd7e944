// labels: ui
// The command prompt in a real window on the test's own X server, typed into
// with xdotool as a user would: the platform only sends text once the prompt
// has switched text input on, and the keys arrive through the game's own
// event translation.

#include "CEvent.h"
#include "UserInterface/InputBox.h"

#include <quarn/graphics.h>
#include <quarn/input.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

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

// Runs an xdotool command line and answers its first line of output.
std::string Xdotool(const std::string &arguments)
{
    const std::string command = "xdotool " + arguments + " 2>/dev/null";
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[256] = "";
    if (!std::fgets(line, sizeof(line), pipe)) line[0] = 0;
    pclose(pipe);
    std::string result = line;
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
    return result;
}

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

TEST(CommandPromptTyping, TypedLettersAreSwappedAndBackspaceRemovesTheLast)
{
    time_init();
    ASSERT_EQ(thread_init(), 1);
    ASSERT_EQ(graphics_init(), 1);
    graphics_set_window_title(WINDOW_TITLE);
    ASSERT_EQ(graphics_set_display_mode(320, 240, nullptr), 1);
    ASSERT_EQ(input_init(), 1);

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
    input_cleanup();
    graphics_cleanup();
    thread_cleanup();
    routing = nullptr;
}

}  // namespace
