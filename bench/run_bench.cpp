// One whole seeded run simulated headless over the built package: the test
// autopilot plays it from the start to victory, defeat or a cap of two game
// hours, frames at 60 a second on a clock of its own, drawing recorded.
// Then the run as it ended (a lost run: as it stood at its last arrival) is
// saved into continue.sav and loaded into a new world, several times each.
// Prints the frames, the game minutes, the CPU seconds, the mean and
// 99th-percentile thread CPU milliseconds per frame, the mean save and load
// times, and, as `ratio:`, 4 ms over the mean frame.
#include "Gameplay/World/WorldManager.h"
#include "Utilities/FileHelper.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

#include "autopilot.h"

namespace {

constexpr int kCap = 60 * 60 * 120;
constexpr int kRepeats = 10;
constexpr double kBudgetMs = 4.0;
constexpr unsigned int kSeed = 1;

double ThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// ZARVEL_DAT, or else the package the release build made next to this program.
void FindPackage()
{
    if (std::getenv("ZARVEL_DAT")) return;
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    dir = dir.substr(0, dir.find_last_of('/') + 1);
    setenv("ZARVEL_DAT", (dir + "zarvel.dat").c_str(), 1);
}

}  // namespace

int main()
{
    FindPackage();
    // Saves go to a folder of the bench's own.
    const std::filesystem::path home = std::filesystem::temp_directory_path() / ("run_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);

    autopilot::Session session;
    if (!session.Ok()) {
        std::fprintf(stderr, "run bench: %s\n", session.Error().c_str());
        return 1;
    }
    std::unique_ptr<WorldManager> world = session.StartRun(kSeed);
    if (!world) {
        std::fprintf(stderr, "run bench: the player ship cannot be built\n");
        return 1;
    }
    autopilot::Autopilot pilot(*world, kSeed);
    const std::string file = FileHelper::getSaveFile();
    // The run as it stood at its latest arrival, saved there: a lost run is
    // not saved at its end.  The save's time is left out of its frame.
    const std::filesystem::path atArrival = home / "arrival.sav";
    double arrivalSaveMs = 0.0;
    pilot.onArrival = [&] {
        const double t0 = ThreadMs();
        world->SaveGame();
        std::error_code kept;
        std::filesystem::copy_file(file, atArrival, std::filesystem::copy_options::overwrite_existing, kept);
        arrivalSaveMs += ThreadMs() - t0;
    };
    std::vector<double> frameMs;
    frameMs.reserve(kCap);
    while (pilot.frames < kCap && pilot.Over() == autopilot::Ending::None) {
        arrivalSaveMs = 0.0;
        const double t0 = ThreadMs();
        pilot.Frame();
        frameMs.push_back(ThreadMs() - t0 - arrivalSaveMs);
    }
    const autopilot::Ending ending = pilot.Over() == autopilot::Ending::None ? autopilot::Ending::Cap : pilot.Over();

    std::unique_ptr<WorldManager> resumed;
    WorldManager *saving = nullptr;
    std::error_code error;
    if (ending == autopilot::Ending::Defeat) {
        // One world at a time: the lost one goes first.
        autopilot::Session::EndWorld(world);
        std::filesystem::copy_file(atArrival, file, std::filesystem::copy_options::overwrite_existing, error);
        resumed = session.NewWorld();
        if (!error && resumed->LoadGame(file)) saving = resumed.get();
    } else {
        saving = world.get();
    }
    std::filesystem::remove(file, error);
    double saveMs = 0.0;
    for (int i = 0; i < kRepeats && saving; ++i) {
        const double t0 = ThreadMs();
        saving->SaveGame();
        saveMs += ThreadMs() - t0;
    }
    std::filesystem::copy_file(file, home / "kept.sav", std::filesystem::copy_options::overwrite_existing, error);
    const long long bytes = error ? -1 : static_cast<long long>(std::filesystem::file_size(home / "kept.sav"));
    autopilot::Session::EndWorld(resumed);
    autopilot::Session::EndWorld(world);

    double loadMs = 0.0;
    int loaded = 0;
    for (int i = 0; i < kRepeats && !error; ++i) {
        std::filesystem::copy_file(home / "kept.sav", file, std::filesystem::copy_options::overwrite_existing);
        std::unique_ptr<WorldManager> again = session.NewWorld();
        const double t0 = ThreadMs();
        if (again->LoadGame(file)) ++loaded;
        loadMs += ThreadMs() - t0;
        autopilot::Session::EndWorld(again);
    }

    const double total = std::accumulate(frameMs.begin(), frameMs.end(), 0.0);
    const double mean = frameMs.empty() ? 0.0 : total / static_cast<double>(frameMs.size());
    std::vector<double> sorted = frameMs;
    std::sort(sorted.begin(), sorted.end());
    const double p99 = sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];

    std::printf("run: seed %u, %s in sector %d after %d arrivals\n", kSeed, autopilot::EndingName(ending),
                pilot.sectorReached + 1, pilot.arrivals);
    std::printf("frames: %d\n", pilot.frames);
    std::printf("game minutes: %.1f\n", pilot.frames / 3600.0);
    std::printf("CPU seconds: %.2f\n", total / 1000.0);
    std::printf("frame CPU mean: %.3f ms, 99th percentile: %.3f ms\n", mean, p99);
    std::printf("continue.sav: %lld bytes, save %.3f ms, load %.3f ms (%d of %d loaded)\n", bytes,
                saveMs / kRepeats, loaded ? loadMs / kRepeats : 0.0, loaded, kRepeats);
    std::printf("ratio: %.2f\n", mean > 0.0 ? kBudgetMs / mean : 0.0);
    std::filesystem::remove_all(home, error);
    return 0;
}
