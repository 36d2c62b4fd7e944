// labels: ui
// The start of a run in a real window on the test's own X server: xdotool
// (XTEST input, as a user makes it) clicks the start dialog's first choice
// and presses Space, and both reach the game through the window's own
// events and the application's frame.
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scripted_fight.h"
#include "xdotool.h"

namespace {

// Undrawn frames (drawing a window on softpipe is slow) until `done` holds,
// waiting a little between them: the X server answers in its own time.
bool FramesUntil(scripted_fight::Game &game, const std::function<bool()> &done)
{
    for (int i = 0; i < 500; ++i) {
        game.Frame(false);
        if (done()) return true;
        time_delay(0.01);
    }
    return false;
}

// Off until the game's window is found under Xvfb (no window of this title is
// listed yet).
TEST(ScriptedFightUi, DISABLED_ClickTheFirstChoiceThenPause)
{
    scripted_fight::Game game(scripted_fight::Display::Test, scripted_fight::Input::Window);
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(20261215, "PLAYER_SHIP_HARD")) << game.Error();
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));

    // The window is mapped once its first events have been taken in: look
    // for it, focus it and move onto it between frames rather than waiting
    // inside xdotool, which the game's frames do not reach.
    std::string window;
    ASSERT_TRUE(FramesUntil(game, [&] {
        window = Xdotool(std::string("search --name '") + scripted_fight::WINDOW_TITLE + "'");
        return !window.empty();
    })) << "the game's window is found";
    Xdotool("windowfocus " + window);

    // The dialog hovers on the rows it last drew.
    ASSERT_FALSE(gui.choiceBox.choiceBoxes.empty());
    const Globals::Rect row = gui.choiceBox.choiceBoxes.front();
    const Point at(row.x + row.w / 2, row.y + row.h / 2);
    Xdotool("mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y));
    ASSERT_TRUE(FramesUntil(game, [&] { return MouseControl::Mouse.position == at; }));
    // Drawn: the dialog hovers on the rows of its last draw.
    game.Frame();
    Xdotool("click 1");
    ASSERT_TRUE(FramesUntil(game, [&] { return !gui.choiceBox.bOpen; })) << "the click answers the dialog";

    EXPECT_FALSE(gui.bPaused);
    Xdotool("key --window " + window + " space");
    EXPECT_TRUE(FramesUntil(game, [&] { return gui.bPaused; })) << "Space pauses";
}

}  // namespace
