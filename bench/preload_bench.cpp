// The start-up preload of the real package, offscreen: ResourceControl's two
// passes (every load started before the first wait) against our own loader
// taking the same entries one at a time, waiting for each at once, and
// handing them to the same consumers.  Both draw the loading bar on the same
// schedule.  The peer is our code, not an outside one: the ratio is what
// overlapping the loads gains, not how our loading compares with others'.
// Wall and CPU seconds per run, and the peak memory after ours.

#include "bench_compare.h"
#include "bench_display.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/ResourceLoading.h"
#include "sysdep/sys-files.h"

#include <quarn/graphics.h>
#include <quarn/package.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int ROUNDS = 5;

double clock_seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct Times {
    double wall = 0, cpu = 0;
};

bool starts_with(const std::string &name, const char *prefix)
{
    for (size_t i = 0; prefix[i]; i++) {
        if (i >= name.size() || std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
}

// The same entries, one load at a time.
void peer_preload(ResourceControl &rc)
{
    std::vector<std::string> names;
    rc.package->list_files_start(rc.package);
    while (const char *name = rc.package->list_files_next(rc.package)) names.emplace_back(name);
    rc.preLoadProgress = {0, static_cast<int>(names.size())};
    resource_loading::BarSchedule bar(time_now() - 1);
    for (const std::string &name : names) {
        if (starts_with(name, "img/ships_noglow/")) continue;
        if (starts_with(name, "img/") || (starts_with(name, "atlas/") && name.find(".txt") == std::string::npos)) {
            std::string cached = name;
            if (cached.size() > 4 && starts_with(cached.substr(cached.size() - 4), ".tex"))
                cached = cached.substr(0, cached.size() - 4) + ".png";
            if (GL_Texture *tex = rc.LoadImage(name)) rc.images[cached] = tex;
        } else if (starts_with(name, "atlas/") || starts_with(name, "audio/waves/") || starts_with(name, "fonts/")) {
            int size = 0;
            char *data = rc.LoadFromResourceFile(name, size, "");
            if (data && starts_with(name, "fonts/")) rc.PreloadFont(data, size, name);
            if (data && starts_with(name, "atlas/")) rc.ParseAtlas(data, size, name.substr(0, name.size() - 4));
            delete[] data;
        } else if (starts_with(name, "audio/music/")) {
            int64_t offset = 0;
            int size = 0;
            resource_get_package_offsets(name.c_str(), &offset, &size);
        }
        rc.preLoadProgress.first++;
        if (bar.Due(time_now(), resource_loading::LoadingBarPosition(rc.preLoadProgress.first,
                                                                     rc.preLoadProgress.second, 0.0f, 1.0f)))
            rc.RenderLoadingBarFrame(0.0f, 1.0f);
    }
    rc.BindAtlases();
}

template <typename Run>
Times measure(Run run)
{
    ResourceControl rc;
    rc.OnInit(ResourceControl::SWAP_NONE);
    if (!rc.package) {
        std::fprintf(stderr, "zarvel.dat is not beside the benchmark\n");
        std::exit(1);
    }
    rc.SetRenderParams(1280, 720, 0, 0);
    const double w0 = clock_seconds(CLOCK_MONOTONIC), c0 = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    run(rc);
    Times t{clock_seconds(CLOCK_MONOTONIC) - w0, clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - c0};
    rc.OnCleanup();
    return t;
}

}  // namespace

int main()
{
    if (!bench_open_display(1280, 720, true)) return 1;

    auto ours = [](ResourceControl &rc) { rc.PreloadResources(true); };
    // One untimed run of each first, ours alone before the peak is read.
    measure(ours);
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const long peak_kb = usage.ru_maxrss;
    measure(peer_preload);

    std::vector<double> cpu[2];
    auto side = [&cpu](int k, auto run) {
        return [&cpu, k, run] {
            const Times t = measure(run);
            cpu[k].push_back(t.cpu);
            return t.wall;
        };
    };
    const std::vector<bench_compare::Side> sides = {
        {"preload, two passes", side(0, ours)},
        {"our loader, one entry at a time", side(1, peer_preload)},
    };
    const auto wall = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
    for (size_t k = 0; k < sides.size(); k++) {
        bench_compare::print_side(sides[k].label + ", wall", wall[k], 1.0, "s");
        bench_compare::print_side(sides[k].label + ", CPU", cpu[k], 1.0, "s");
    }
    std::printf("peak memory after the first preload: %.1f MiB\n", peak_kb / 1024.0);
    const double ratio = bench_compare::print_ratio(
        "two passes over one at a time, wall (both ours; the ratio below)", bench_compare::quotients(wall[1], wall[0]));
    std::printf("ratio: %.2f\n", ratio);
    graphics_cleanup();
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    return 0;
}
