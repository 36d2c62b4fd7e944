#pragma once

// A game program started as a player starts it, in a working folder of its
// own with its output in out.txt and err.txt (tests labelled `e2e` and
// `ui`): waits on its log and its end are bounded by time-outs.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

namespace game_process {

std::string ReadFile(const std::filesystem::path &path);

class Process {
public:
    // Starts `exe` with `args` in `folder` (made when missing), the
    // environment's variables `env` set over the test's own.
    static Process Start(const std::filesystem::path &exe, const std::filesystem::path &folder,
                         const std::vector<std::string> &args,
                         const std::vector<std::pair<std::string, std::string>> &env = {});
    Process() = default;
    Process(Process &&other) noexcept;
    Process &operator=(Process &&other) noexcept;
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;
    ~Process();

    const std::filesystem::path &Folder() const { return folder; }
    pid_t Pid() const { return pid; }
    std::string Log() const { return ReadFile(folder / "Zarvel.log"); }
    std::string Err() const { return ReadFile(folder / "err.txt"); }

    // True once the log holds `text`; false when the program ended first or
    // the time ran out.
    bool WaitForLog(const std::string &text, std::chrono::seconds timeout);
    // The same without a fixed budget, for starts whose length depends on the
    // machine's load: waits while the program makes progress (its log grows
    // or it uses processor time), false once it made none for `stall`.
    bool WaitForLogWhileWorking(const std::string &text, std::chrono::seconds stall);
    // Processor time the program has used so far, in clock ticks; -1 when unknown.
    long long CpuTicks() const;
    // Running, not ended.
    bool Alive() const;
    // The exit status (128 + the signal for a killed program), or -1 when
    // it did not end in time; it is then killed.
    int Wait(std::chrono::seconds timeout);
    // SIGTERM, then Wait.
    int Stop(std::chrono::seconds timeout);

private:
    pid_t pid = -1;
    std::filesystem::path folder;
};

// Whether lines starting with `starts` appear in `text` in this order.
::testing::AssertionResult InOrder(const std::string &text, const std::vector<std::string> &starts);

}  // namespace game_process
