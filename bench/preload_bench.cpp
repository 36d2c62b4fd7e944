// The start-up preload of the real package, offscreen: ResourceControl's two
// passes (every load started before the first wait) against a peer that
// loads the same entries one at a time, waiting for each at once, and hands
// them to the same consumers.  Both draw the loading bar on the same
// schedule.  Wall and CPU seconds per run, and the peak memory after ours.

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main()
{
    if (!bench_open_display(1280, 720, true)) return 1;

    std::vector<double> ours_wall, ours_cpu, peer_wall, peer_cpu;
    long peak_kb = 0;
    for (int round = 0; round < ROUNDS; round++) {
        const Times ours = measure([](ResourceControl &rc) { rc.PreloadResources(true); });
        if (round == 0) {
            rusage usage;
            getrusage(RUSAGE_SELF, &usage);
            peak_kb = usage.ru_maxrss;
        }
        const Times peer = measure(peer_preload);
        ours_wall.push_back(ours.wall);
        ours_cpu.push_back(ours.cpu);
        peer_wall.push_back(peer.wall);
        peer_cpu.push_back(peer.cpu);
    }
    std::printf("preload (two passes)   wall %.3f s   CPU %.3f s   (median of %d)\n", median(ours_wall),
                median(ours_cpu), ROUNDS);
    std::printf("peer (one at a time)   wall %.3f s   CPU %.3f s\n", median(peer_wall), median(peer_cpu));
    std::printf("peak memory after the first preload: %.1f MiB\n", peak_kb / 1024.0);
    std::printf("ratio: %.2f\n", median(peer_wall) / median(ours_wall));
    graphics_cleanup();
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
    return 0;
}
