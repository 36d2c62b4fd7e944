#include "game_process.h"

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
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

bool Process::WaitForLog(const std::string &text, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (Log().find(text) != std::string::npos) return true;
        if (!Alive()) return Log().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

bool Process::WaitForLogWhileWorking(const std::string &text, std::chrono::seconds stall)
{
    auto stalledAt = std::chrono::steady_clock::now() + stall;
    size_t logSize = 0;
    long long ticks = -1;
    while (std::chrono::steady_clock::now() < stalledAt) {
        const std::string log = Log();
        if (log.find(text) != std::string::npos) return true;
        if (!Alive()) return Log().find(text) != std::string::npos;
        const long long nowTicks = CpuTicks();
        if (log.size() != logSize || nowTicks != ticks) {
            logSize = log.size();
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
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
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
