#pragma once

// A run played the way a player plays it: the built package on a real
// 1280 x 720 display, the application's own frame (`CApp::LoopPass`) over the
// world and the command interface, a frame clock of 15.625-ms frames, and
// every key, click and typed letter delivered through the engine's input
// front end from a scripted platform layer (nothing is called on the
// interface directly).  Input queued before a frame arrives at its start.
//
// Mouse moves reach the interface's controls once per frame and a click acts
// on what they hover, so a script moves, runs a frame (drawing it), then
// clicks.

#include <functional>
#include <memory>
#include <string>

class CApp;
class CommandGui;
class CompleteShip;
class ShipManager;
class WorldManager;

namespace scripted_fight {

// The frame length: a speed factor of 0.25.
constexpr double FRAME_MS = 15.625;
// The frame length of a window shown at 60 frames a second.
constexpr double WINDOW_FRAME_MS = 1000.0 / 60.0;

enum class Display {
    // The test opens the display and the package named by ZARVEL_DAT.
    Test,
    // The caller has opened the display and the package already (benches).
    Caller,
};

enum class Input {
    // Press, Type, Move and Click feed a stand-in platform layer.
    Scripted,
    // The window's own events (a real window under an X server).
    Window,
};

class Game {
public:
    explicit Game(Display display = Display::Test, Input input = Input::Scripted, double frameMs = FRAME_MS);
    ~Game();
    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    bool Ok() const { return ok; }
    const std::string &Error() const { return error; }

    // Starts a run of the ship blueprint from `seed`, as the application
    // starts one from the hangar: a new player ship handed to a new world
    // (the last run's world is cleaned up first).
    bool Start(unsigned int seed, const std::string &blueprint);
    // The same with the ship `makeShip` builds once the random source is
    // seeded (null fails the start, `makeShip` having set the reason through
    // `Fail`): a caller starting its run as another screen does.
    bool Start(unsigned int seed, const std::function<ShipManager *()> &makeShip);
    // Records why a start failed.
    void Fail(const std::string &reason) { error = reason; }

    // Input for the next frame, in the order given.  Keys are the engine's
    // KEY_ codes, pressed and released; while a prompt takes text, Enter,
    // Escape and Backspace also edit it and typed characters arrive (they are
    // dropped otherwise), as a window delivers them.
    void Press(int key);
    void Type(const std::string &text);
    void Move(int x, int y);
    void Click(int x, int y);
    void RightClick(int x, int y);
    // Whether the platform reports a keyboard (the pause text needs one);
    // the front end learns it at once (queued input is delivered with it).
    void SetKeyboard(bool present);

    // The frame clock moves on one frame (`frameMs`), as the application's
    // frame starts.
    void Tick();
    // One frame of the application; undrawn, it runs the frame's input and
    // logic but not its drawing.
    void Frame(bool draw = true);
    void Frames(int n, bool draw = true);
    // Frames until `done` holds; false after `cap` frames.
    bool FramesUntil(const std::function<bool()> &done, int cap);

    CApp &App() { return *app; }
    WorldManager &World() { return *world; }
    CommandGui &Gui();
    ShipManager &Player();
    // The enemy at the beacon, or null.
    ShipManager *Enemy();

    // Frames run since Start.
    int frames = 0;

private:
    Display display;
    Input input;
    double frameMs;
    bool ok = false;
    std::string error;
    std::unique_ptr<CApp> app;
    std::unique_ptr<WorldManager> world;
};

}  // namespace scripted_fight
