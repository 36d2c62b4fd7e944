#pragma once

// Steps of a run in a real window (ui_game) that many interface tests take:
// past the opening dialog with the command prompt allowed, a line typed at
// the prompt, a hostile ship brought by its named event, clicks that count
// as presses of the control under them.

#include <string>

#include <gtest/gtest.h>

#include "ui_game.h"
#include "Utilities/Point.h"

namespace ui_run {

// Answers every dialog left open with its first choice.
void AnswerDialogs(ui_game::Game &game);
// Starts a run from `seed` with `blueprint` (ui_game's default when empty)
// and answers its opening dialog; the command prompt is allowed.
::testing::AssertionResult Start(ui_game::Game &game, unsigned int seed, const std::string &blueprint = "");
// Opens the command prompt, types `line` and enters it.
::testing::AssertionResult Prompt(ui_game::Game &game, const std::string &line);
// A hostile ship brought by the event `event`, its dialogs answered.
::testing::AssertionResult BringEnemy(ui_game::Game &game, const std::string &event = "zv_auto_scout");
// A click with the pointer arriving from a pixel to the left: controls that
// note a press from the move before it see one there.
bool ClickArriving(ui_game::Game &game, Point at, int button = 1);
// `n` undrawn frames.
void Frames(ui_game::Game &game, int n);

}  // namespace ui_run
