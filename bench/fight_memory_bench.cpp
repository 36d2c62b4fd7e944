// The game's memory in a fight, with the real package: the playthrough
// program (the game's own entry with the tests' scripted player) plays from a
// first start through the title and the hangar to a fight, offscreen with
// silent audio, in a fresh HOME and working folder.  The process's peak
// resident set (VmHWM) is read while the fight is on, after the player's
// weapons have hit, with what is resident then split into anonymous memory
// (heap: the renderer's texture storage, decoded data) and mapped files
// (libraries, the package).  One run; the ratio is 400 MB over the peak.
// An argument ("ja", "zh-Hans") plays it in that language: each draws its
// texts with its own faces.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_child.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string read_file(const fs::path &path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The kB fields of /proc/PID/status that tell the memory apart.
std::map<std::string, long> memory_of(pid_t pid)
{
    std::map<std::string, long> fields;
    std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        for (const char *key : {"VmHWM", "VmRSS", "RssAnon", "RssFile", "RssShmem"}) {
            const std::string prefix = std::string(key) + ":";
            if (line.compare(0, prefix.size(), prefix) == 0) fields[key] = std::atol(line.c_str() + prefix.size());
        }
    }
    return fields;
}

double mb(long kb)
{
    return kb / 1024.0;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string language = argc > 1 ? argv[1] : "";
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path exe = bin / "ZarvelPlaythrough";
    if (!fs::exists(exe) || !fs::exists(bin / "zarvel.dat")) {
        std::fprintf(stderr, "fight_memory: needs ZarvelPlaythrough (a build with the tests) and zarvel.dat in %s\n",
                     bin.c_str());
        return 1;
    }
    const fs::path root = fs::temp_directory_path() / ("zarvel-fight-memory-" + std::to_string(getpid()));
    const fs::path work = root / "work";
    const pid_t pid = bench_child::start(exe, root,
                                         {{"ZARVEL_PLAYTHROUGH", "new"},
                                          {"ZARVEL_PLAYTHROUGH_LANGUAGE", language},
                                          // a hostile ship within three jumps
                                          {"ZARVEL_PLAYTHROUGH_SEED", "1"}});

    // Each step the player reaches is a line of playthrough.txt.
    const fs::path notes = work / "playthrough.txt";
    std::map<std::string, long> atTitle, inFight;
    bool failed = false;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::minutes(20)) {
        const std::string seen = read_file(notes);
        if (atTitle.empty() && seen.find("step title\n") != std::string::npos) atTitle = memory_of(pid);
        if (seen.find("enemy-hull-dropped ") != std::string::npos) {
            inFight = memory_of(pid);
            break;
        }
        if (seen.find("\nfailed ") != std::string::npos || seen.rfind("failed ", 0) == 0) {
            failed = true;
            break;
        }
        siginfo_t info{};
        if (waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const std::string seen = read_file(notes);
    fs::remove_all(root);
    if (failed || inFight.empty()) {
        std::fprintf(stderr, "fight_memory: the player did not reach a fight; its notes:\n%s", seen.c_str());
        return 1;
    }

    std::printf("language: %s\n", language.empty() ? "English" : language.c_str());
    std::printf("on the title: resident %.1f MB, peak so far %.1f MB\n", mb(atTitle["VmRSS"]), mb(atTitle["VmHWM"]));
    std::printf("in the fight (%.0f s in): resident %.1f MB (anonymous %.1f MB, files %.1f MB, shared %.1f MB)\n",
                seconds, mb(inFight["VmRSS"]), mb(inFight["RssAnon"]), mb(inFight["RssFile"]),
                mb(inFight["RssShmem"]));
    std::printf("peak resident set in the fight (VmHWM): %.1f MB\n", mb(inFight["VmHWM"]));
    std::printf("ratio: %.3f\n", 400.0 / mb(inFight["VmHWM"]));
    return 0;
}
