#include "ui_game.h"

#include "CEvent.h"
#include "Gameplay/World/WorldManager.h"
#include "UserInterface/MouseControl.h"

#include <quarn/graphics.h>
#include <quarn/time.h>

#include <unistd.h>

#include "xdotool.h"

namespace ui_game {

namespace {

// Between frames that wait for the X server.
constexpr double WAIT_S = 0.01;

}  // namespace

Game::Game()
    : run(scripted_fight::Display::Test, scripted_fight::Input::Window, scripted_fight::WINDOW_FRAME_MS)
{
}

bool Game::Start(unsigned int seed, const std::string &blueprint)
{
    if (!run.Start(seed, blueprint.empty() ? WorldManager::SHIP_BLUEPRINTS[0] : blueprint)) return false;
    // The application renames its window (the package's title text), so it
    // is found by the process that owns it.
    window = Xdotool("search --sync --onlyvisible --pid " + std::to_string(getpid()));
    if (window.empty()) {
        error = "no window of the game on the display";
        return false;
    }
    Xdotool("windowfocus --sync " + window);
    // Focus and map events reach the game at its next frames.
    Frame();
    return true;
}

void Game::Frame(bool draw) { run.Frame(draw); }

bool Game::FramesUntil(const std::function<bool()> &done, int cap, bool draw)
{
    for (int i = 0; i < cap; ++i) {
        if (done()) return true;
        Frame(draw);
        time_delay(WAIT_S);
    }
    return done();
}

bool Game::MoveTo(Point at)
{
    // No --sync: it waits for the pointer to move, which a move to where it
    // already rests never does (xdotool gives up after 15 s). The frames below
    // wait for the game's cursor instead.
    Xdotool("mousemove --window " + window + " " + std::to_string(at.x) + " " + std::to_string(at.y));
    if (!FramesUntil([&] { return MouseControl::Mouse.position == at; })) return false;
    Frame(true);
    return true;
}

void Game::WithModifiers(const std::string &modifiers, const std::function<void()> &act)
{
    if (modifiers.empty()) {
        act();
        return;
    }
    const bool shift = modifiers.find("shift") != std::string::npos;
    const bool ctrl = modifiers.find("ctrl") != std::string::npos;
    const auto held = [&] { return (!shift || CEvent::GetShiftState()) && (!ctrl || CEvent::GetCtrlState()); };
    Xdotool("keydown " + modifiers);
    FramesUntil(held);
    // One more frame: the application samples the modifiers in its frame.
    Frame();
    act();
    Frame();
    Xdotool("keyup " + modifiers);
    FramesUntil([&] { return !CEvent::GetShiftState() && !CEvent::GetCtrlState(); });
}

bool Game::Click(Point at, int button, const std::string &modifiers)
{
    if (!MoveTo(at)) return false;
    WithModifiers(modifiers, [&] { Xdotool("click " + std::to_string(button)); });
    return true;
}

void Game::Key(const std::string &key, const std::string &modifiers)
{
    WithModifiers(modifiers, [&] { Xdotool("key " + key); });
}

void Game::Type(const std::string &text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    Xdotool("type --delay 20 " + quoted + "'");
}

render_frame::Rgba Game::Pixel(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    graphics_read_pixels(x, graphics_display_height() - 1 - y, 1, 1, p);
    return {p[0], p[1], p[2], p[3]};
}

}  // namespace ui_game
