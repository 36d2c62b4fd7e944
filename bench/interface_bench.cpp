// The in-game interface in the middle of a fight with the real package,
// offscreen: the enemy's window, the ship status, two hazard icons (a sun
// and an asteroid field), the jump button charging and a tooltip under the
// cursor.  Each frame runs the world untimed, then times the interface's
// frame (CommandGui::OnLoop) and its drawing (RenderStatic and the cursor)
// apart.  60 warm-up and 600 timed frames of 15.625 ms; the main thread's
// CPU time (the GPU's work is left outside by finishing each frame after the
// timed part).  ratio: 4.0 ms over the mean.

#include "bench_brief.h"
#include "bench_game.h"
#include "CApp.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "scripted_fight.h"

namespace {

const int WARMUP_FRAMES = bench_brief::count(60, 2), FRAMES = bench_brief::count(600, 3);

}  // namespace

int main()
{
    if (!bench_open_game()) return 1;
    scripted_fight::Game game(scripted_fight::Display::Caller);
    if (!game.Ok() || !game.Start(5, "PLAYER_SHIP_HARD")) {
        std::fprintf(stderr, "the run did not start: %s\n", game.Error().c_str());
        return 1;
    }
    CommandGui &gui = game.Gui();
    WorldManager &world = game.World();
    // Answer whatever the first beacon asks, then bring an enemy.
    for (int i = 0; i < 600 && gui.choiceBox.bOpen; ++i) {
        game.Press(KEY_1);
        game.Frame();
    }
    gui.loadEvent = "ZV_PIRATE_CORSAIR";
    gui.loadSector = 1;
    if (!game.FramesUntil([&] { return game.Enemy() != nullptr; }, 60)) {
        std::fprintf(stderr, "no enemy came\n");
        return 1;
    }
    for (int i = 0; i < 600 && gui.choiceBox.bOpen; ++i) {
        game.Press(KEY_1);
        game.Frame();
    }
    world.space.SetFireLevel(true);
    world.space.StartAsteroids(0, false);
    game.Move(900, 300);
    game.Frames(30);

    std::vector<double> loop, drawing, total;
    for (int frame = 0; frame < WARMUP_FRAMES + FRAMES; ++frame) {
        game.Tick();
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.OnLoop();
        world.OnLoop();
        CFPS::FPSControl.OnLoopUnpaused();
        MouseControl::Mouse.SetTooltip("The enemy's weapons system: its guns go quiet while it is down.");
        bench_start_frame();
        const double c0 = bench_thread_seconds();
        gui.OnLoop();
        const double c1 = bench_thread_seconds();
        gui.RenderStatic();
        MouseControl::Mouse.OnRender();
        const double c2 = bench_thread_seconds();
        CSurface::FinishFrame();
        graphics_sync();
        if (frame >= WARMUP_FRAMES) {
            loop.push_back(c1 - c0);
            drawing.push_back(c2 - c1);
            total.push_back(c2 - c0);
        }
    }
    const BenchFigures all = bench_figures(total), l = bench_figures(loop), d = bench_figures(drawing);
    std::printf("interface frame         CPU mean %.3f ms, 99th percentile %.3f ms over %d frames\n", all.mean * 1e3,
                all.p99 * 1e3, FRAMES);
    std::printf("  interface loop        mean %.3f ms, 99th percentile %.3f ms\n", l.mean * 1e3, l.p99 * 1e3);
    std::printf("  drawing and cursor    mean %.3f ms, 99th percentile %.3f ms\n", d.mean * 1e3, d.p99 * 1e3);
    std::printf("ratio: %.2f\n", 0.004 / all.mean);
    return 0;
}
