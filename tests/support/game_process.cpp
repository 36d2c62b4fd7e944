#include "game_process.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace game_process {

std::string ReadFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Process Process::Start(const fs::path &exe, const fs::path &folder, const std::vector<std::string> &args,
                       const std::vector<std::pair<std::string, std::string>> &env)
{
    fs::create_directories(folder);
    Process p;
    p.folder = folder;
    p.pid = fork();
    if (p.pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // The game keeps its world to the end by design; leak reports of
        // the program are not what these tests look at.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        for (const auto &[name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        std::vector<const char *> argv = {exe.c_str()};
        for (const std::string &a : args) argv.push_back(a.c_str());
        argv.push_back(nullptr);
        execv(exe.c_str(), const_cast<char *const *>(argv.data()));
        _exit(127);
    }
    return p;
}

Process::Process(Process &&other) noexcept : pid(other.pid), folder(std::move(other.folder)) { other.pid = -1; }

Process &Process::operator=(Process &&other) noexcept
{
    std::swap(pid, other.pid);
    std::swap(folder, other.folder);
    return *this;
}

Process::~Process()
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

namespace {

// A wait looks at the log twenty times a second while a sanitized start runs
// for a minute or more: each look reads only what the program appended since
// the last, not the whole log again (a sanitized copy of it each time cost
// the test process a good part of what the start itself cost).
class LogScan {
public:
    LogScan(fs::path path, std::string text) : path(std::move(path)), text(std::move(text)) {}

    // True once the log holds the text; `size` is what the log held.
    bool Found(size_t *size = nullptr)
    {
        if (found) return true;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat info {};
        if (fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) < offset) {
            // Written anew: read from its start.
            offset = 0;
            tail.clear();
        }
        char buffer[16384];
        ssize_t got = 0;
        while (!found && (got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset))) > 0) {
            offset += static_cast<uint64_t>(got);
            tail.append(buffer, static_cast<size_t>(got));
            found = tail.find(text) != std::string::npos;
            // What could still begin the text stays for the next piece.
            const size_t keep = text.empty() ? 0 : text.size() - 1;
            if (tail.size() > keep) tail.erase(0, tail.size() - keep);
        }
        close(fd);
        if (size) *size = static_cast<size_t>(offset);
        return found;
    }

private:
    fs::path path;
    std::string text;
    std::string tail;
    uint64_t offset = 0;
    bool found = false;
};

}  // namespace

bool Process::WaitForLog(const std::string &text, std::chrono::seconds timeout)
{
    LogScan scan(folder / "Zarvel.log", text);
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (scan.Found()) return true;
        if (!Alive()) return scan.Found();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool Process::WaitForLogWhileWorking(const std::string &text, std::chrono::seconds stall)
{
    LogScan scan(folder / "Zarvel.log", text);
    auto stalledAt = std::chrono::steady_clock::now() + stall;
    size_t logSize = 0;
    long long ticks = -1;
    while (std::chrono::steady_clock::now() < stalledAt) {
        size_t size = 0;
        if (scan.Found(&size)) return true;
        if (!Alive()) return scan.Found();
        const long long nowTicks = CpuTicks();
        if (size != logSize || nowTicks != ticks) {
            logSize = size;
            ticks = nowTicks;
            stalledAt = std::chrono::steady_clock::now() + stall;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

long long Process::CpuTicks() const
{
    if (pid <= 0) return -1;
    // Read into a small buffer: this runs twenty times a second.
    char buffer[1024];
    const int fd = open(("/proc/" + std::to_string(pid) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const ssize_t got = read(fd, buffer, sizeof buffer - 1);
    close(fd);
    if (got <= 0) return -1;
    const std::string stat(buffer, static_cast<size_t>(got));
    // The name in parentheses may hold spaces: the fields are counted after it.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    long long utime = -1, stime = -1;
    // After the name: state is field 3, utime 14 and stime 15.
    for (int n = 3; n <= 15 && fields >> field; n++) {
        if (n == 14) utime = std::stoll(field);
        if (n == 15) stime = std::stoll(field);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

bool Process::Alive() const
{
    if (pid <= 0) return false;
    siginfo_t info{};
    return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

int Process::Wait(std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = -1;
    return -1;
}

int Process::Stop(std::chrono::seconds timeout)
{
    kill(pid, SIGTERM);
    return Wait(timeout);
}

::testing::AssertionResult InOrder(const std::string &text, const std::vector<std::string> &starts)
{
    std::istringstream in(text);
    std::string line;
    size_t next = 0;
    while (next < starts.size() && std::getline(in, line)) {
        if (line.rfind(starts[next], 0) == 0) next++;
    }
    if (next == starts.size()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing or out of order: \"" << starts[next] << "\" in\n" << text;
}

}  // namespace game_process
