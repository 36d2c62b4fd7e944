// A frame of 400 texts in the game's faces (20 to 60 characters each, mixed
// font ids) printed through the text cache, against the floor: the same
// engine text objects made once and drawn with text_render at the same
// places.  Offscreen, vsync off, each frame ended with graphics_sync.  Also
// the cost of a print that has to lay its text out and make its objects.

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

constexpr int TEXTS = 400, WARMUP_FRAMES = 20, TIMED_FRAMES = 200, ROUNDS = 3;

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
    auto floor = [&] {
        for (const Item &item : items) {
            for (int id : item.floorIds) text_render(id);
        }
    };

    std::vector<double> ours, floors, oursCpu, floorsCpu, uncached;
    for (int round = 0; round < ROUNDS; round++) {
        const Timing a = frameSeconds(cached), b = frameSeconds(floor);
        ours.push_back(a.wall);
        floors.push_back(b.wall);
        oursCpu.push_back(a.cpu);
        floorsCpu.push_back(b.cpu);
        // Every print lays its text out afresh.
        double spent = 0;
        for (int i = 0; i < 10; i++) {
            freetype::clearCache();
            startFrame();
            const double t0 = now();
            for (const Item &item : items) freetype::print(item.font, item.x, item.y, 0, FONT_ALIGN_LEFT, item.text);
            spent += now() - t0;
            endFrame();
        }
        uncached.push_back(spent / (10.0 * TEXTS));
    }
    std::sort(ours.begin(), ours.end());
    std::sort(floors.begin(), floors.end());
    std::sort(uncached.begin(), uncached.end());
    std::sort(oursCpu.begin(), oursCpu.end());
    std::sort(floorsCpu.begin(), floorsCpu.end());
    const double o = ours[ROUNDS / 2], f = floors[ROUNDS / 2];
    std::printf("cached prints  %8.3f ms/frame (%d texts), main thread %7.1f us issuing them\n", o * 1e3, TEXTS,
                oursCpu[ROUNDS / 2] * 1e6);
    std::printf("text_render    %8.3f ms/frame (the same objects), main thread %7.1f us issuing them\n", f * 1e3,
                floorsCpu[ROUNDS / 2] * 1e6);
    std::printf("uncached print %8.1f us/text (layout and text objects)\n", uncached[ROUNDS / 2] * 1e6);
    std::printf("ratio: %.2f\n", f / o);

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
