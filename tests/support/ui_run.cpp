/*
 * Drives a windowed game through the steps interface tests share, by sending keys and clicks and
 * then running frames until the game's own state shows the effect. Start comes first, as it
 * enables the console that Prompt opens; BringEnemy builds on Prompt and AnswerDialogs.
 */
#include "ui_run.h"

#include "UserInterface/CommandGui.h"
#include "Utilities/Settings.h"

namespace ui_run {

void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    // An answer may open another dialog, so this repeats, at most 10 times to end even if one
    // never closes.
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

::testing::AssertionResult Start(ui_game::Game &game, unsigned int seed, const std::string &blueprint)
{
    if (!game.Ok() || !game.Start(seed, blueprint)) return ::testing::AssertionFailure() << game.Error();
    Settings::SetCommandConsole(true);
    const CommandGui &gui = game.Gui();
    // AnswerDialogs returns at once when no box is open, so the opening one must be awaited first.
    if (!game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60)) {
        return ::testing::AssertionFailure() << "no opening dialog";
    }
    AnswerDialogs(game);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Prompt(ui_game::Game &game, const std::string &line)
{
    const CommandGui &gui = game.Gui();
    game.Key("l");
    // Typing before the box is open would send the letters to the game as ordinary keys.
    if (!game.FramesUntil([&] { return gui.inputBox.bOpen; })) return ::testing::AssertionFailure() << "no prompt";
    game.Type(line);
    game.Key("Return");
    if (!game.FramesUntil([&] { return !gui.inputBox.bOpen; })) {
        return ::testing::AssertionFailure() << "the prompt stayed open after \"" << line << "\"";
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult BringEnemy(ui_game::Game &game, const std::string &event)
{
    if (::testing::AssertionResult typed = Prompt(game, "load " + event + " 1"); !typed) return typed;
    if (!game.FramesUntil([&] { return game.Enemy() != nullptr; })) {
        return ::testing::AssertionFailure() << "no enemy came with " << event;
    }
    AnswerDialogs(game);
    return ::testing::AssertionSuccess();
}

bool ClickArriving(ui_game::Game &game, Point at, int button)
{
    // For (100, 50) the pointer first rests at (99, 50), so the move inside Click is a real one.
    return game.MoveTo(at - Point(1, 0)) && game.Click(at, button);
}

void Frames(ui_game::Game &game, int n)
{
    for (int i = 0; i < n; ++i) game.Frame();
}

}  // namespace ui_run
