#pragma once

// What the drawing benchmarks over the real package share: the display and
// the package opened as the game's resources, a cleared frame in the game's
// coordinates, the main thread's CPU clock and the figures of a series.
#include "bench_display.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

// A 1280 × 720 display with stencil bits, and zarvel.dat beside the benchmark
// as the game's resources; prints why and answers false when either fails.
inline bool bench_open_game()
{
    if (!bench_open_display(1280, 720, true, 8)) return false;
    ResourceControl::GlobalResources.OnInit(ResourceControl::SWAP_NONE);
    if (!ResourceControl::GlobalResources.package) {
        std::fprintf(stderr, "zarvel.dat is not beside the benchmark\n");
        return false;
    }
    return true;
}

// Starts a frame: the whole screen cleared, drawing in game coordinates.
inline void bench_start_frame()
{
    CSurface::StartFrame();
    CSurface::GL_SetViewPort(0, 0, 1280, 720);
    CSurface::GL_OrthoProjection(0, 1280, 720, 0, -50, 50);
    CSurface::GL_EnableBlend();
    CSurface::GL_LoadIdentity();
    CSurface::GL_ClearAll();
}

// Seconds on the given clock.
inline double bench_clock_seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// This thread's CPU time in seconds.
inline double bench_thread_seconds() { return bench_clock_seconds(CLOCK_THREAD_CPUTIME_ID); }

struct BenchFigures {
    double mean = 0.0;
    double p99 = 0.0;
};

// The mean and 99th percentile of a non-empty series.
inline BenchFigures bench_figures(std::vector<double> samples)
{
    BenchFigures f;
    std::sort(samples.begin(), samples.end());
    for (double s : samples) f.mean += s;
    f.mean /= static_cast<double>(samples.size());
    f.p99 = samples[samples.size() * 99 / 100];
    return f;
}
