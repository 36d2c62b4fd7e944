// labels: unit posix

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <gtest/gtest.h>

#include "main.h"
#include "sysdep/posix/crash.h"

namespace {

// These globals carry values between a test body and quarn_main below. Tests set and read them
// inside a forked child, which has its own copy, so changes do not leak into the next test and the
// parent cannot see them; results must travel through a pipe or the exit status.
int game_result = 0;
bool game_ran = false;
unsigned int game_mxcsr = 0;

}  // namespace

// The game's entry point of this test program.
int quarn_main(int argc, const char **argv)
{
    game_ran = true;
    // Sampled inside the game call, because the point is which floating-point mode the game itself
    // runs under.
    game_mxcsr = _mm_getcsr();
    return game_result;
}

namespace {

// Runs body in a child process (which must end by itself or by a signal)
// and answers its wait status.  Children write no core files.
template <class Body>
int run_in_child(Body &&body)
{
    // A child is needed because the bodies install signal handlers, change process state and often
    // die by a signal, which would otherwise take the test runner down.
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        body();
        // Reached only if body returns; 100 is a status no test expects. _exit skips exit handlers
        // and stdio flushing, so the child does not repeat work that belongs to the test runner.
        _exit(100);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// Used as the failure message, since a raw wait status mixes exit codes and signal numbers.
std::string describe(int status)
{
    std::ostringstream text;
    if (WIFEXITED(status)) text << "exited with " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) text << "killed by signal " << WTERMSIG(status);
    else text << "status " << status;
    return text.str();
}

/*----------------------- The engine's crash handler -----------------------*/

int reporting_pipe = -1;

// Uses only write and _exit, which may be called from a signal handler. The tag names the kind of
// handler and the signal it received, and exit status 42 shows that the process ended here.
void previous_plain_handler(int signal)
{
    const char tag[2] = {'p', static_cast<char>(signal)};
    (void)!write(reporting_pipe, tag, 2);
    _exit(42);
}

void previous_info_handler(int signal, siginfo_t *info, void *context)
{
    // The handler in front hands on the same signal, its information and
    // the machine context.
    const char tag[2] = {info && info->si_signo == signal && context ? 'i' : '?',
                         static_cast<char>(signal)};
    (void)!write(reporting_pipe, tag, 2);
    _exit(42);
}

// Covers both ways a handler can be registered, because the engine must call an earlier one with
// the signature it was installed for. The child's exit status says where it ended: 42 in the
// earlier handler, 3 if the engine never took its place, 4 if raise returned.
TEST(CrashHandlers, SitInFrontOfThePreviousHandlerAndPassTheSignalOn)
{
    for (const bool with_info : {false, true}) {
        for (const int signal : kCrashSignals) {
            SCOPED_TRACE(testing::Message() << "signal " << signal << (with_info ? " siginfo" : " plain"));
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            const int status = run_in_child([&] {
                reporting_pipe = fds[1];
                struct sigaction previous = {};
                if (with_info) {
                    previous.sa_sigaction = previous_info_handler;
                    previous.sa_flags = SA_SIGINFO;
                } else {
                    previous.sa_handler = previous_plain_handler;
                }
                sigemptyset(&previous.sa_mask);
                sigaction(signal, &previous, nullptr);

                // A second installation must not put the engine behind itself.
                posix_crash_install_handlers();
                // If this call recorded the engine's own handler as the previous one, the signal
                // would never get to the test's handler and the expected 42 would not appear.
                posix_crash_install_handlers();
                struct sigaction now;
                sigaction(signal, nullptr, &now);
                // Reading sa_sigaction also covers the plain case, as it shares its storage with
                // sa_handler on Linux.
                if (now.sa_sigaction == previous.sa_sigaction) _exit(3);
                raise(signal);
                _exit(4);
            });
            // The parent must drop its own write end before reading, or a child that wrote nothing
            // would leave read waiting forever instead of returning 0. Reading only after the
            // child has ended works because two bytes fit in the pipe's buffer.
            close(fds[1]);
            char tag[2] = {0, 0};
            const ssize_t got = read(fds[0], tag, 2);
            close(fds[0]);
            ASSERT_TRUE(WIFEXITED(status)) << describe(status);
            EXPECT_EQ(WEXITSTATUS(status), 42);
            ASSERT_EQ(got, 2);
            EXPECT_EQ(tag[0], with_info ? 'i' : 'p');
            EXPECT_EQ(tag[1], signal);
        }
    }
}

TEST(CrashHandlers, WithoutAnotherHandlerTheSignalEndsTheProcess)
{
    for (const int signal : kCrashSignals) {
        SCOPED_TRACE(signal);
        const int status = run_in_child([&] {
            struct sigaction fallback = {};
            // If an ignored signal were simply passed on as ignored, raise would return and the
            // child would exit with 4. SIGILL covers that case, while the other signals start from
            // the default action.
            fallback.sa_handler = signal == SIGILL ? SIG_IGN : SIG_DFL;  // ignoring counts as default
            sigemptyset(&fallback.sa_mask);
            sigaction(signal, &fallback, nullptr);
            posix_crash_install_handlers();
            raise(signal);
            _exit(4);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
        EXPECT_EQ(WTERMSIG(status), signal);
    }
}

// A handler for a stack overflow cannot run on the exhausted stack, so the handlers need
// SA_ONSTACK together with a registered stack of at least 64 KiB. Calling sigaltstack with a null
// first argument only queries the current one. The exit codes separate a missing stack (3), one
// that is too small (4) and wrong handler flags (5).
TEST(CrashHandlers, RunOnAnAlternateStack)
{
    const int status = run_in_child([] {
        posix_crash_install_handlers();
        stack_t stack;
        if (sigaltstack(nullptr, &stack) != 0 || (stack.ss_flags & SS_DISABLE)) _exit(3);
        if (stack.ss_size < 64 * 1024) _exit(4);
        for (const int signal : kCrashSignals) {
            struct sigaction now;
            sigaction(signal, nullptr, &now);
            if (!(now.sa_flags & SA_ONSTACK) || !(now.sa_flags & SA_SIGINFO)) _exit(5);
        }
        _exit(0);
    });
    ASSERT_TRUE(WIFEXITED(status)) << describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

/*------------------------------ The entry ------------------------------*/

std::string failing_service;

// Follows the convention of the init services: 0 is failure and 1 is success. Only the service
// named in failing_service fails, so one table serves both the successful and the failing starts.
int start(const char *name)
{
    return failing_service == name ? 0 : 1;
}

// The lambdas capture nothing and so convert to plain function pointers. Steps that return nothing
// cannot report failure, so they stay empty.
const EngineServices kStubServices = {
    .thread_init = [] { return start("threads"); },
    .thread_cleanup = [] {},
    .time_init = [] {},
    .sys_file_init = [] { return start("files"); },
    .sys_file_cleanup = [] {},
    .graphics_init = [] { return start("graphics"); },
    .graphics_cleanup = [] {},
    .input_init = [] { return start("input"); },
    .input_cleanup = [] {},
    .resource_init = [] {},
    .resource_cleanup = [] {},
    .sound_init = [] {},
    .sound_cleanup = [] {},
    .userdata_init = [] { return start("userdata"); },
    .userdata_cleanup = [] {},
};

// Passing an error code keeps a missing crashlogs folder from throwing; the result is then an
// empty list, which the test without a report relies on.
std::vector<std::filesystem::path> reports_in(const std::filesystem::path &folder)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder / "crashlogs", error)) {
        found.push_back(entry.path());
    }
    return found;
}

std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PosixEntry, ConfiguresTheProcessAndAnswersTheGamesResult)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int status = run_in_child([&] {
        main_set_services(&kStubServices);
        // Puts the register in its usual start state, so that the value seen by the game shows
        // what the entry added: 0x1F80 | 0x8000 (flush to zero) | 0x0040 (denormals are zero) =
        // 0x9FC0.
        _mm_setcsr(0x1F80);
        game_result = 5;
        const char *argv[] = {"ZarvelGame", nullptr};
        const int result = posix_entry(1, argv);
        // Sent as raw bytes through the pipe, since an exit status holds only eight bits. The
        // struct in the parent must keep the same members in the same order, or the bytes are
        // misread.
        struct {
            int result;
            bool ran;
            unsigned int mxcsr;
        } seen = {result, game_ran, game_mxcsr};
        (void)!write(fds[1], &seen, sizeof(seen));
        _exit(0);
    });
    close(fds[1]);
    struct {
        int result;
        bool ran;
        unsigned int mxcsr;
    } seen = {};
    const ssize_t got = read(fds[0], &seen, sizeof(seen));
    close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status)) << describe(status);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof(seen)));
    // The game answers 5, yet 1 is expected here: the entry does not hand the raw value on.
    EXPECT_EQ(seen.result, 1);
    EXPECT_TRUE(seen.ran);
    EXPECT_EQ(seen.mxcsr, 0x9FC0u);
}

TEST(PosixEntry, FailedStartLeavesACrashReportAndEndsBySigabrt)
{
    for (const char *service : {"threads", "files", "graphics", "input", "userdata"}) {
        SCOPED_TRACE(service);
        // A folder for each service keeps the reports apart, so exactly one can be expected in
        // each.
        const std::filesystem::path folder = std::filesystem::current_path() / service;
        std::filesystem::create_directory(folder);
        const int status = run_in_child([&] {
            // Reports go to a crashlogs folder under the working directory. Changing it in the
            // child leaves the parent's directory alone, so the next folder is still built from
            // the same base.
            if (chdir(folder.c_str()) != 0) _exit(3);
            DebugHelper_DebugInit();
            main_set_services(&kStubServices);
            failing_service = service;
            const char *argv[] = {"ZarvelGame", nullptr};
            posix_entry(1, argv);
            _exit(game_ran ? 5 : 4);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
        EXPECT_EQ(WTERMSIG(status), SIGABRT);

        const auto reports = reports_in(folder);
        ASSERT_EQ(reports.size(), 1u);
        const std::string report = read_file(reports[0]);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix check.
        EXPECT_EQ(report.rfind("Version =  1.6.13\n\nStack Trace: \n\n1 - 0x", 0), 0u) << report;
        // The report shows the way the process took to its end.
        EXPECT_NE(report.find("posix_crash_failed_start"), std::string::npos) << report;
        EXPECT_NE(report.find("\n\nModules:\n\n0x"), std::string::npos) << report;
    }
}

// Leaves out the DebugHelper_DebugInit call of the test above, so the process must end the same
// way without writing a report. The child stays in the parent's directory, which is why that is
// where the parent looks.
TEST(PosixEntry, FailedStartWithoutTheCrashReportStillEndsBySigabrt)
{
    const int status = run_in_child([] {
        main_set_services(&kStubServices);
        failing_service = "graphics";
        const char *argv[] = {"ZarvelGame", nullptr};
        posix_entry(1, argv);
        _exit(4);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    EXPECT_TRUE(reports_in(std::filesystem::current_path()).empty());
}

// A blocked SIGABRT stays pending when raised, so execution continues and the entry has to return.
// The expected status 2 differs from the 1 answered after a game run. The standard abort() would
// not do here, because it overrides the block and ends the process by the signal.
TEST(PosixEntry, FailedStartAnswersTwoWhenSigabrtCannotEndTheProcess)
{
    const int status = run_in_child([] {
        sigset_t blocked;
        sigemptyset(&blocked);
        sigaddset(&blocked, SIGABRT);
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        main_set_services(&kStubServices);
        failing_service = "threads";
        const char *argv[] = {"ZarvelGame", nullptr};
        _exit(posix_entry(1, argv));
    });
    ASSERT_TRUE(WIFEXITED(status)) << describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

}  // namespace
