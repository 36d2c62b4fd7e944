// A frame of 400 texts in the game's faces (20 to 60 characters each, mixed
// font ids) printed through the text cache, against the floor that a cache
// has to beat: the engine laying every text out afresh each frame
// (font_create_text, text_render, text_destroy), which is what printing costs
// without one.  Offscreen, vsync off, each frame ended with graphics_sync.
// Beside them, for reading the figures: the bare text_render of objects made
// once (what a cached print cannot go below), our own print with its cache
// emptied before every frame, and the engine's layout alone, made and dropped
// without drawing (the most a cache can save).  The ratio is the main thread's CPU, where the
// layout is done.

#include "bench_compare.h"
#include "bench_display.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "sysdep/sys-files.h"

#include <quarn/font.h>
#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int TEXTS = 400, ROUNDS = 5;
const int WARMUP_FRAMES = bench_compare::brief() ? 3 : 10;
const int TIMED_FRAMES = bench_compare::brief() ? 5 : 60;

double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// The main thread's own CPU time: what the print path costs apart from the
// rasteriser's threads, which dominate a frame on Mesa's software driver.
double threadCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Item {
    freetype::font_data font;
    float x, y;
    std::string text;
    std::vector<int> floorIds;
};

void startFrame()
{
    CSurface::StartFrame();
    CSurface::GL_SetViewPort(0, 0, 1280, 720);
    CSurface::GL_OrthoProjection(0, 1280, 720, 0, -50, 50);
    CSurface::GL_ClearAll();
    CSurface::GL_LoadIdentity();
}

void endFrame()
{
    CSurface::FinishFrame();
    graphics_sync();
}

struct Timing {
    double wall = 0;  // seconds a frame
    double cpu = 0;   // the main thread's CPU seconds a frame spent issuing the texts
};

// DRAW issues one frame's texts between startFrame and endFrame, which the
// timing frames here.
template <typename Draw>
Timing frameSeconds(Draw draw)
{
    auto frame = [&draw](double *cpu) {
        startFrame();
        const double c0 = threadCpu();
        draw();
        *cpu += threadCpu() - c0;
        endFrame();
    };
    double unused = 0;
    for (int i = 0; i < WARMUP_FRAMES; i++) frame(&unused);
    Timing timing;
    const double t0 = now();
    for (int i = 0; i < TIMED_FRAMES; i++) frame(&timing.cpu);
    timing.wall = (now() - t0) / TIMED_FRAMES;
    timing.cpu /= TIMED_FRAMES;
    return timing;
}

}  // namespace

int main()
{
    if (!bench_open_display(1280, 720, true)) return 1;
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.OnInit(ResourceControl::SWAP_NONE);
    rc.SetRenderParams(1280, 720, 0, 0);
    if (!rc.package || !rc.PreloadResources(true)) {
        std::fprintf(stderr, "zarvel.dat is not beside the benchmark\n");
        return 1;
    }

    const int ids[] = {9, 10, 12, 13, 14, 16, 18, 20, 24, 51, 52, 62, 63};
    std::mt19937 rng(1234);
    std::vector<Item> items(TEXTS);
    for (Item &item : items) {
        item.font = rc.GetFontData(ids[rng() % (sizeof(ids) / sizeof(ids[0]))]);
        item.x = static_cast<float>(rng() % 1100);
        item.y = static_cast<float>(rng() % 680);
        const int length = 20 + static_cast<int>(rng() % 41);
        for (int i = 0; i < length; i++) item.text += static_cast<char>(rng() % 5 == 0 ? ' ' : 'a' + rng() % 26);
        const Vector3f origin = {item.x, item.y + item.font.baseline, 0};
        item.floorIds.push_back(
            font_create_text(item.font.font, item.text.c_str(), item.font.fontsize, &origin, FONT_ALIGN_LEFT, 1));
    }
    CSurface::GL_SetColor(GL_Color(1, 1, 1, 1));

    auto cached = [&] {
        for (const Item &item : items) freetype::print(item.font, item.x, item.y, 0, FONT_ALIGN_LEFT, item.text);
    };
    // No cache: every text laid out, drawn and dropped within the frame.
    auto fresh = [&] {
        for (const Item &item : items) {
            const Vector3f origin = {item.x, item.y + item.font.baseline, 0};
            const int id =
                font_create_text(item.font.font, item.text.c_str(), item.font.fontsize, &origin, FONT_ALIGN_LEFT, 1);
            text_render(id);
            text_destroy(id);
        }
    };
    auto bare = [&] {
        for (const Item &item : items) {
            for (int id : item.floorIds) text_render(id);
        }
    };
    // What the cache can save at most: the layout alone, nothing drawn.
    auto layout = [&] {
        for (const Item &item : items) {
            const Vector3f origin = {item.x, item.y + item.font.baseline, 0};
            text_destroy(
                font_create_text(item.font.font, item.text.c_str(), item.font.fontsize, &origin, FONT_ALIGN_LEFT, 1));
        }
    };
    auto emptied = [&] {
        freetype::clearCache();
        cached();
    };

    // Each side answers its wall seconds a frame and keeps its main-thread CPU.
    std::vector<double> cpu[5];
    auto side = [&cpu](int k, auto draw) {
        return [&cpu, k, draw] {
            const Timing t = frameSeconds(draw);
            cpu[k].push_back(t.cpu);
            return t.wall;
        };
    };
    const std::vector<bench_compare::Side> sides = {
        {"cached prints", side(0, cached)},
        {"fresh layout every frame (no cache)", side(1, fresh)},
        {"bare text_render of objects made once", side(2, bare)},
        {"our print, cache emptied every frame", side(3, emptied)},
        {"layout alone (made and dropped, not drawn)", side(4, layout)},
    };
    const auto wall = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
    freetype::clearCache();

    std::printf("%d texts a frame; wall ms a frame, then the main thread's CPU us issuing the texts\n", TEXTS);
    for (size_t k = 0; k < sides.size(); k++) {
        bench_compare::print_side(sides[k].label, wall[k], 1e3, "ms/frame");
        bench_compare::print_side("  main thread", cpu[k], 1e6, "us/frame");
    }
    bench_compare::print_ratio("bare text_render over cached prints (1: the lookup costs nothing), wall",
                               bench_compare::quotients(wall[2], wall[0]));
    bench_compare::print_ratio("fresh layout over cached prints, wall", bench_compare::quotients(wall[1], wall[0]));
    // The main thread's CPU is what a cache can save; the rasteriser's share
    // of the wall time is the same on both sides.
    const double ratio = bench_compare::print_ratio("fresh layout over cached prints, main thread CPU (the ratio below)",
                                                    bench_compare::quotients(cpu[1], cpu[0]));
    std::printf("ratio: %.2f\n", ratio);

    for (Item &item : items) {
        for (int id : item.floorIds) text_destroy(id);
    }
    freetype::clearCache();
    rc.OnCleanup();
    graphics_cleanup();
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    return 0;
}
