// labels: unit
// The process entry is linked only into programs: the test takes its source
// in, with its private crash filter, and calls WinMain itself.
#include "sysdep/windows/main.cpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "sysdep/sys-misc.h"

namespace {

// Calls WinMain inside the test with a table of engine services that append their names to one
// shared string, so the order of starts and stops can be compared as text. The game's entry point
// copies its arguments and returns a preset result, and the debug hook installs a crash filter
// that writes the string to report.txt. The fixture resets this shared state before each test and
// removes the services, filter and folder afterwards. A failed start ends the process, so that
// case runs in a child copy of the test program.
std::string calls;
bool graphics_fails = false;
int game_result = 0;
std::vector<std::string> game_args;
bool game_args_terminated = false;

// Records the call, then passes the result through. The default 1 counts as success; graphics_init
// passes 0 when it has to fail.
int step(const char *name, int result = 1)
{
    calls += name;
    calls += ' ';
    return result;
}

// The lambdas capture nothing and work on the globals above. graphics_fails is read at the time of
// the call, so a test may set it after the table is installed.
const EngineServices kServices = {
    .thread_init = [] { return step("thread_init"); },
    .thread_cleanup = [] { step("thread_cleanup"); },
    .time_init = [] { step("time_init"); },
    .sys_file_init = [] { return step("sys_file_init"); },
    .sys_file_cleanup = [] { step("sys_file_cleanup"); },
    .graphics_init = [] { return step("graphics_init", graphics_fails ? 0 : 1); },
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

// Stands in for the game's crash report: notes the exception and the
// services' calls, then ends the process with the exception's code.
LONG WINAPI crash_report(EXCEPTION_POINTERS *exception)
{
    // The code is written in decimal: 0xC0000025 gives "3221225509 " followed by the recorded
    // calls.
    const std::string text = std::to_string(exception->ExceptionRecord->ExceptionCode) + " " + calls;
    HANDLE file = CreateFileU("report.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        windows_write_all(file, text.data(), text.size());
        CloseHandle(file);
    }
    return EXCEPTION_EXECUTE_HANDLER;
}

std::string read_file(const char *name)
{
    HANDLE file = CreateFileU(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return "(missing)";
    }
    std::string text;
    char buffer[4096];
    DWORD got;
    // At the end of the file ReadFile succeeds with zero bytes, so the count has to end the loop.
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
    }
    CloseHandle(file);
    return text;
}

constexpr char kChildVariable[] = "ZARVEL_ENTRY_TEST_CHILD";

class WindowsEntry : public testing::Test {
  protected:
    void SetUp() override
    {
        calls.clear();
        graphics_fails = false;
        game_result = 0;
        game_args.clear();
        game_args_terminated = false;
        main_set_services(&kServices);
    }
    void TearDown() override
    {
        main_set_services(nullptr);
        // WinMain leaves its filter in force when it returns; left there, it would also handle a
        // crash in a later test.
        SetUnhandledExceptionFilter(nullptr);
        windows_set_executable_dir(nullptr);
    }
};

TEST_F(WindowsEntry, GameResultsBecomeExitCodes)
{
    // Only 0 stays 0. Every other result, negative ones included, becomes exit code 1, so 5 does
    // not reach the system as 5.
    const int cases[][2] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}, {2, 1}};
    for (const auto &c : cases) {
        game_result = c[0];
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), c[1]) << "game result " << c[0];
    }
}

TEST_F(WindowsEntry, TheGameGetsTheCommandLineInUtf8)
{
    // The command line passed here is null, so the arguments can only come from the process's own
    // command line, which is split again below for comparison.
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);

    int count = 0;
    wchar_t **args16 = CommandLineToArgvW(GetCommandLineW(), &count);
    ASSERT_NE(args16, nullptr);
    ASSERT_EQ(game_args.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        char *arg8 = strdup_16to8(reinterpret_cast<const uint16_t *>(args16[i]));
        EXPECT_EQ(game_args[i], arg8) << i;
        mem_free(arg8);
    }
    LocalFree(args16);
    EXPECT_TRUE(game_args_terminated);
}

TEST_F(WindowsEntry, PreparesTheProcessBeforeTheEngineStarts)
{
    // Starts from the default SSE state with rounding switched to "toward zero", so the check
    // below proves that WinMain sets the rounding mode itself.
    _mm_setcsr(0x1F80 | 0x6000);
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
    const unsigned int mxcsr = _mm_getcsr();
    _mm_setcsr(0x1F80);
    // The mask drops the six sticky exception flags. 0x9FC0 is flush-to-zero (0x8000), all
    // exceptions masked (0x1F80) and denormals-are-zero (0x0040), with the rounding bits clear,
    // which means round to nearest.
    EXPECT_EQ(mxcsr & 0xFFC0, 0x9FC0u);

    char path[4096];
    const DWORD len = GetModuleFileNameU(nullptr, path, sizeof(path));
    ASSERT_GT(len, 0u);
    *std::strrchr(path, '\\') = '\0';
    EXPECT_STREQ(windows_executable_dir(), path);

    // The engine's filter is the one in force, the game's kept behind it.
    EXPECT_EQ(SetUnhandledExceptionFilter(nullptr), exception_handler);
    EXPECT_EQ(original_exception_handler, crash_report);
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // later calls open.
    EXPECT_EQ(calls.rfind("thread_init time_init sys_file_init", 0), 0u) << calls;
}

// A failed start ends through the crash filters with the system's
// non-continuable status; only a child process sees that end.
TEST_F(WindowsEntry, AFailedStartEndsThroughTheCrashFilters)
{
    // The parent and the child run this same test; the variable tells the child to take the
    // failing path.
    if (char *child = windows_getenv(kChildVariable)) {
        mem_free(child);
        graphics_fails = true;
        WinMain(nullptr, nullptr, nullptr, 0);
        ADD_FAILURE() << "WinMain returned after a failed start";
        return;
    }

    wchar_t program[4096];
    ASSERT_GT(GetModuleFileNameW(nullptr, program, 4096), 0u);
    // The quotes keep a program path with spaces in one argument, and the filter limits the child
    // to this test.
    std::wstring command = L"\"" + std::wstring(program)
                         + L"\" --gtest_filter=WindowsEntry.AFailedStartEndsThroughTheCrashFilters";
    ASSERT_TRUE(SetEnvironmentVariableU(kChildVariable, "1"));
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &process);
    // Removed before the assertion, which may leave the test early; a variable left behind would
    // make a repeated run in this process take the child's path.
    SetEnvironmentVariableU(kChildVariable, nullptr);
    ASSERT_TRUE(started);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 0;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_EQ(exit_code, 0xC0000025u);
    // Files and threads are stopped again; nothing after graphics ever started.
    EXPECT_EQ(read_file("report.txt"),
              std::to_string(0xC0000025u)
                  + " thread_init time_init sys_file_init graphics_init sys_file_cleanup "
                    "thread_cleanup ");
}

}  // namespace

void DebugHelper_DebugInit()
{
    SetUnhandledExceptionFilter(crash_report);
}

int quarn_main(int argc, const char **argv)
{
    for (int i = 0; i < argc; i++) {
        game_args.emplace_back(argv[i]);
    }
    game_args_terminated = argv[argc] == nullptr;
    return game_result;
}
