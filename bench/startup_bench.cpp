// Start-up time of the real program: from fork until "Running Game!" shows
// in its log, with the real package, an offscreen display and silent audio,
// a fresh HOME and working folder per run.  One warm-up run, then five timed
// ones.  The ratio is one second over the median.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_brief.h"
#include "bench_child.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

bool log_has_running(const fs::path &log)
{
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str().find("Running Game!\n") != std::string::npos;
}

struct Run {
    double seconds;  // negative when the game never got there
    long peakKb;
};

Run run_once(const fs::path &exe, const fs::path &root)
{
    const auto start = Clock::now();
    const pid_t pid = bench_child::start(exe, root);
    double seconds = -1.0;
    const fs::path log = root / "work" / "Zarvel.log";
    while (Clock::now() - start < std::chrono::seconds(120)) {
        if (log_has_running(log)) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        siginfo_t info{};
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    fs::remove_all(root);
    return {seconds, usage.ru_maxrss};
}

}  // namespace

int main()
{
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path exe = bin / "ZarvelGame";
    if (!fs::exists(exe) || !fs::exists(bin / "zarvel.dat")) {
        std::fprintf(stderr, "startup: needs ZarvelGame and zarvel.dat in %s\n", bin.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / ("zarvel-startup-" + std::to_string(getpid()));

    run_once(exe, root);  // warm-up: file cache, shader cache
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < bench_brief::count(5, 1); i++) {
        const Run r = run_once(exe, root);
        if (r.seconds < 0) {
            std::fprintf(stderr, "startup: the game did not reach \"Running Game!\"\n");
            return 1;
        }
        times.push_back(r.seconds);
        peak = std::max(peak, r.peakKb);
    }
    std::sort(times.begin(), times.end());
    const double median = times[2];
    std::printf("start-up to \"Running Game!\": median %.3f s, min %.3f s, max %.3f s\n", median, times.front(),
                times.back());
    std::printf("peak resident set: %.1f MB\n", peak / 1024.0);
    std::printf("ratio: %.3f\n", 1.0 / median);
    return 0;
}
