// labels: unit posix

#include <climits>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "main.h"

namespace {

// Checks the order in which the engine's main starts its services, runs the game and stops the
// services again, also when one of them fails to start. A table of recording services is installed
// with main_set_services; its entries and the test's own quarn_main append their names to calls,
// which the tests compare with whole expected sequences. The game's answer and the failing step
// are set through globals that the fixture resets before each test. The last test runs the real
// services instead, in a child process.
std::vector<std::string> calls;
std::string failing;  // the init step that fails, "" for none
int game_result = 0;
int game_argc = -1;
const char **game_argv = nullptr;

// Records the call and answers 0 when its name is the failing one. An empty failing matches no
// name, so then every step succeeds.
int step(const char *name)
{
    calls.emplace_back(name);
    return failing == name ? 0 : 1;
}

// The void entries throw step's answer away, so time_init, resource_init and sound_init cannot be
// made to fail.
const EngineServices kRecordingServices = {
    .thread_init = [] { return step("thread_init"); },
    .thread_cleanup = [] { step("thread_cleanup"); },
    .time_init = [] { step("time_init"); },
    .sys_file_init = [] { return step("sys_file_init"); },
    .sys_file_cleanup = [] { step("sys_file_cleanup"); },
    .graphics_init = [] { return step("graphics_init"); },
    .graphics_cleanup = [] { step("graphics_cleanup"); },
    .input_init = [] { return step("input_init"); },
    .input_cleanup = [] { step("input_cleanup"); },
    .resource_init = [] { step("resource_init"); },
    .resource_cleanup = [] { step("resource_cleanup"); },
    .sound_init = [] { step("sound_init"); },
    .sound_cleanup = [] { step("sound_cleanup"); },
    .userdata_init = [] { return step("userdata_init"); },
    .userdata_cleanup = [] { step("userdata_cleanup"); },
};

class EngineMain : public testing::Test {
protected:
    void SetUp() override
    {
        calls.clear();
        failing.clear();
        game_result = 0;
        game_argc = -1;
        game_argv = nullptr;
        main_set_services(&kRecordingServices);
    }
    // A null table brings the engine's own services back.
    void TearDown() override { main_set_services(nullptr); }
};

const std::vector<std::string> kStartUp = {
    "thread_init",   "time_init",  "sys_file_init", "graphics_init",
    "input_init",    "resource_init", "sound_init", "userdata_init",
};
// The start order reversed, with seven entries against eight because time_init has no cleanup.
const std::vector<std::string> kShutDown = {
    "userdata_cleanup", "sound_cleanup",    "resource_cleanup", "input_cleanup",
    "graphics_cleanup", "sys_file_cleanup", "thread_cleanup",
};

// Takes the first list by value, so the caller's one, often a shared constant, stays unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// The game's entry point of this test program.
int quarn_main(int argc, const char **argv)
{
    calls.emplace_back("quarn_main");
    game_argc = argc;
    game_argv = argv;
    return game_result;
}

namespace {

TEST_F(EngineMain, StartsTheServicesRunsTheGameAndStopsThemInReverse)
{
    const char *argv[] = {"/games/zarvel/ZarvelGame", "--windowed", nullptr};
    EXPECT_EQ(quarn__main(2, argv), 0);
    auto expected = kStartUp;
    expected.push_back("quarn_main");
    EXPECT_EQ(calls, concat(expected, kShutDown));
    // The game gets the very vector it was given.
    EXPECT_EQ(game_argc, 2);
    EXPECT_EQ(game_argv, argv);
}

// Any non-zero result becomes 1. A game that returns 2 also gives 1, which keeps 2 free for a
// failed start.
TEST_F(EngineMain, GameResultBecomesZeroOrOne)
{
    const struct {
        int game;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}, {2, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.game);
        game_result = c.game;
        const char *argv[] = {"QUARN", nullptr};
        EXPECT_EQ(quarn__main(1, argv), c.expected);
    }
}

struct FailureCase {
    const char *service;
    std::vector<std::string> calls;  // the whole sequence up to and after the failure
};

// googletest finds this overload by the argument's type and names the case in its messages instead
// of dumping its bytes.
void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.service;
}

class EngineMainFailure : public EngineMain, public testing::WithParamInterface<FailureCase> {};

// The failed service is not cleaned up itself: when input_init fails, stopping begins with
// graphics_cleanup. quarn_main is missing from the expected calls because the game must not run.
TEST_P(EngineMainFailure, StopsOnlyWhatStartedAndAnswersTwo)
{
    failing = GetParam().service;
    const char *argv[] = {"QUARN", nullptr};
    EXPECT_EQ(quarn__main(1, argv), 2);
    EXPECT_EQ(calls, GetParam().calls);

    // init_all unwinds the same way.
    calls.clear();
    // The failing step is still set, so init_all has to give the same sequence on its own and
    // answer 0.
    EXPECT_EQ(init_all(), 0);
    EXPECT_EQ(calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    EachService, EngineMainFailure,
    testing::Values(
        FailureCase{"thread_init", {"thread_init"}},
        FailureCase{"sys_file_init", {"thread_init", "time_init", "sys_file_init", "thread_cleanup"}},
        FailureCase{"graphics_init",
                    {"thread_init", "time_init", "sys_file_init", "graphics_init",
                     "sys_file_cleanup", "thread_cleanup"}},
        FailureCase{"input_init",
                    {"thread_init", "time_init", "sys_file_init", "graphics_init", "input_init",
                     "graphics_cleanup", "sys_file_cleanup", "thread_cleanup"}},
        FailureCase{"userdata_init",
                    {"thread_init", "time_init", "sys_file_init", "graphics_init", "input_init",
                     "resource_init", "sound_init", "userdata_init", "sound_cleanup",
                     "resource_cleanup", "input_cleanup", "graphics_cleanup", "sys_file_cleanup",
                     "thread_cleanup"}}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.service); });

TEST_F(EngineMain, InitAllAndCleanupAllRunTheSequencesWithoutTheGame)
{
    EXPECT_EQ(init_all(), 1);
    EXPECT_EQ(calls, kStartUp);
    calls.clear();
    cleanup_all();
    EXPECT_EQ(calls, kShutDown);
}

// Starts and stops the real services twice in one process, so state left over from the first run
// would show up in the second.
TEST(EngineMainWithItsOwnServices, StartsAndStopsCleanlyEnoughToStartAgain)
{
    // In a child: the services keep process-wide state.
    const pid_t pid = fork();
    if (pid == 0) {
        // The game's answer and the failing step as a fresh process has them,
        // whatever cases ran before in this one.
        game_result = 0;
        failing.clear();
        main_set_services(nullptr);
        const char *argv[] = {"ZarvelGame", nullptr};
        for (int run = 0; run < 2; run++) {
            calls.clear();
            const int result = quarn__main(1, argv);
            // The status tells the run and the answer apart: 10 * run + 10 + result gives 21 when
            // the second run answers 1. _exit leaves the child without running the test program's
            // own exit handlers.
            if (result != 0) _exit(10 * run + 10 + result);
            // The real services record nothing, so the list has to hold the game's single call; 3
            // reports anything else.
            if (calls != std::vector<std::string>{"quarn_main"}) _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status, so this is checked before WEXITSTATUS is
    // used.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // 12: the first start failed, 22: the second.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
