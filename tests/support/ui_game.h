#pragma once

// A run in a real window on the test's own X server (tests labelled `ui`):
// the built package, the application's own frame over a run started by
// `WorldManager::StartGame` with the package's first player ship, frames of
// 1/60 s on the game's clock, and input made by xdotool (XTEST, as a user
// makes it) that reaches the game through the window's own events.
//
// The X server answers in its own time: after each piece of input the
// caller runs frames until the game shows its effect (FramesUntil), waiting
// a little between them. Mouse moves reach the interface's controls once a
// frame and a click acts on what they hover, so Click moves, waits for the
// game's cursor, draws a frame and only then presses.

#include <functional>
#include <string>

#include "render_frame.h"
#include "scripted_fight.h"
#include "Utilities/Point.h"

class CommandGui;
class ShipManager;

namespace ui_game {

class Game {
public:
    Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    bool Ok() const { return run.Ok(); }
    const std::string &Error() const { return error.empty() ? run.Error() : error; }

    // Starts a run from `seed` with `blueprint` (the package's first player
    // ship when empty), then finds the game's window, focuses it and waits
    // until it is mapped. False with Error() on failure.
    bool Start(unsigned int seed, const std::string &blueprint = "");

    // One frame of the application; undrawn frames are much faster on the
    // software rasteriser and run all but the drawing.
    void Frame(bool draw = false);
    // Frames until `done` holds (checked before each), with a short wait
    // between them; false after `cap` frames.
    bool FramesUntil(const std::function<bool()> &done, int cap = 300, bool draw = false);

    // Moves the system pointer onto the window point and runs frames until
    // the game's cursor is there, then draws one frame.
    bool MoveTo(Point at);
    // MoveTo, then a press and release of `button` (1 left, 3 right), with
    // `modifiers` held as for Key.
    bool Click(Point at, int button = 1, const std::string &modifiers = "");
    // Presses and releases a key in xdotool's names ("space", "1", "l",
    // "Escape", "Return"). Modifiers ("shift", "ctrl", "shift+ctrl") are
    // held down across frames first, as a player holds them: the game reads
    // them once a frame, not with each key or click.
    void Key(const std::string &key, const std::string &modifiers = "");
    // Types text as a keyboard does, letter by letter.
    void Type(const std::string &text);

    // The pixel at window point (x, y), row 0 at the top, of the frame the
    // last drawn Frame showed.
    render_frame::Rgba Pixel(int x, int y);

    scripted_fight::Game &Run() { return run; }
    CommandGui &Gui() { return run.Gui(); }
    ShipManager &Player() { return run.Player(); }
    ShipManager *Enemy() { return run.Enemy(); }
    // The X window id, as xdotool names it.
    const std::string &Window() const { return window; }

private:
    // Runs `act` with the modifiers held down, read by the game before and
    // after it.
    void WithModifiers(const std::string &modifiers, const std::function<void()> &act);

    scripted_fight::Game run;
    std::string window;
    std::string error;
};

}  // namespace ui_game
