// labels: unit

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <quarn/thread.h>

#include "Debug/CrashReport.h"
#include "Debug/DebugHelper.h"
#include "main.h"
#include "scoped_env.h"
#include "sysdep/posix/crash.h"

// The crashing functions have external linkage so the report can name them.
__attribute__((noinline, no_sanitize_address, no_sanitize("undefined"))) void zarvel_test_crash_null_write()
{
    // Both volatiles matter: the pointer is really loaded and the store really made. With a null
    // the compiler can see, it could drop the write or put a trap instruction there, and the
    // signal would no longer be SIGSEGV.
    volatile int *volatile target = nullptr;
    *target = 1;
}

__attribute__((noinline)) void zarvel_test_crash_abort()
{
    // The signal is raised inside the C library, so this function is a caller further down the
    // stack and not the first frame.
    std::abort();
}

__attribute__((noinline, no_sanitize("undefined"))) int zarvel_test_crash_divide_by_zero()
{
    // Volatile operands keep the division from being folded or dropped at compile time, so 1 / 0
    // reaches the processor and raises SIGFPE.
    volatile int numerator = 1;
    volatile int denominator = 0;
    return numerator / denominator;
}

__attribute__((noinline)) void zarvel_test_crash_illegal_instruction()
{
    __builtin_trap();
}

// Volatile, so the compiler can't prove that the recursion below has no end and transform it on
// that ground.
volatile bool keep_recursing = true;

__attribute__((noinline, no_sanitize_address)) int zarvel_test_crash_stack_overflow(int depth)
{
    // Each call takes at least 4096 bytes, so a stack of 8 MiB is gone after about 2000 calls.
    // Volatile keeps the array from being optimized away.
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    if (!keep_recursing) return frame[0];
    // Using frame[0] after the call keeps this from being a tail call, which could become a loop
    // that uses no more stack.
    return zarvel_test_crash_stack_overflow(depth + 1) + frame[0];
}

__attribute__((noinline)) int zarvel_test_overflowing_thread(void *)
{
    return zarvel_test_crash_stack_overflow(0);
}

// Reports the caller's own stack from depth nested calls.
__attribute__((noinline)) int zarvel_test_report_from_depth(int depth)
{
    // The addition after the call keeps every level as a frame of its own. It also makes the
    // result depth plus what CrashCatcher returns: 30 + 1 for depth 30.
    if (depth > 0) return zarvel_test_report_from_depth(depth - 1) + 1;
    return DebugHelper::CrashCatcher(nullptr);
}

// Entry point of the game, needed by the engine's entry linked in here.
int quarn_main(int, const char **)
{
    return 0;
}

namespace {

/*------------------------------ Helpers ------------------------------*/

struct Report {
    // The address stays in the text, followed by a space and the name if there is one, so tests
    // look for a function with find().
    std::vector<std::string> frames;   // each without its "N - " number
    std::vector<std::string> modules;  // each line of the module list
};

// Checks the layout of a report and splits it into frames and modules.
testing::AssertionResult parse_report(const std::string &text, Report *report)
{
    const std::string head = "Version =  1.6.13\n\nStack Trace: \n";
    if (text.rfind(head, 0) != 0) return testing::AssertionFailure() << "bad head:\n" << text;
    const std::string modules_head = "\n\nModules:\n\n";
    // Each frame is written as a newline followed by its text, so the first newline of this marker
    // ends the last frame's line. A report without frames passes this function; callers that need
    // frames check for them.
    const size_t modules_at = text.find(modules_head);
    if (modules_at == std::string::npos) return testing::AssertionFailure() << "no modules:\n" << text;

    const std::string stack = text.substr(head.size(), modules_at - head.size());
    // The name is optional, as an address may have no known function. Group 2 takes the address
    // and the name together, which is what goes into frames.
    const std::regex frame_line(R"((\d+) - (0x[0-9a-f]{8,}( .+)?))");
    size_t at = 0;
    while (at < stack.size()) {
        if (stack[at] != '\n') return testing::AssertionFailure() << "frame not on its own line:\n" << text;
        // The last frame has no newline after it within stack, so find() gives npos and the
        // minimum turns that into the end of the text.
        const size_t end = std::min(stack.find('\n', at + 1), stack.size());
        const std::string line = stack.substr(at + 1, end - at - 1);
        std::smatch match;
        // The match has to come first, since it fills the number read after it. Numbers must run
        // from 1 without gaps: with two frames stored, the next line has to start with "3 - ".
        if (!std::regex_match(line, match, frame_line) ||
            std::stoul(match[1]) != report->frames.size() + 1) {
            return testing::AssertionFailure() << "bad frame line '" << line << "':\n" << text;
        }
        report->frames.push_back(match[2]);
        // This is the newline before the next frame, which the check at the top of the loop
        // expects to find.
        at = end;
    }

    std::istringstream modules(text.substr(modules_at + modules_head.size()));
    std::string line;
    while (std::getline(modules, line)) report->modules.push_back(line);
    // getline returns a last line with or without its newline, so a list that was cut short shows
    // up only here. The text can't be empty, having passed the head check.
    if (text.back() != '\n') return testing::AssertionFailure() << "module list not ended:\n" << text;
    return testing::AssertionSuccess();
}

// With the error code, a missing crashlogs folder gives an empty range instead of an exception, so
// "no folder" and "no reports" look the same to the caller.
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

// The module line covering address, "" when none.
std::string module_of(const Report &report, const void *address)
{
    const std::regex module_line(R"(0x([0-9a-f]{8,})-0x([0-9a-f]{8,})  (.+))");
    const auto a = reinterpret_cast<uintptr_t>(address);
    for (const auto &line : report.modules) {
        std::smatch match;
        // Lines of another layout are passed over here; the test that cares about the layout
        // checks each line itself.
        if (!std::regex_match(line, match, module_line)) continue;
        // The end is exclusive: for 0x00400000-0x00500000 the address 0x00400000 is inside and
        // 0x00500000 is not.
        if (std::stoull(match[1], nullptr, 16) <= a && a < std::stoull(match[2], nullptr, 16)) {
            return match[3];
        }
    }
    return "";
}

std::string describe(int status)
{
    std::ostringstream text;
    if (WIFEXITED(status)) text << "exited with " << WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) text << "killed by signal " << WTERMSIG(status);
    return text.str();
}

// Runs body in a forked copy and returns the raw wait status, to be read with WIFEXITED,
// WIFSIGNALED and the like. Handlers, working folder and crashes in the child leave the test
// process as it was.
template <class Body>
int run_in_child(Body &&body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The children crash on purpose, so core files are turned off for them.
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        body();
        // Exit code 100 means that body returned. _exit skips the exit handlers and stdio flushing
        // inherited from the parent, so buffered test output isn't printed twice.
        _exit(100);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

// The table belongs to the one shared DebugHelper, so it is emptied on both sides of each case:
// entries of earlier tests can't leak in, nor these leak out.
class DebugHelperTable : public testing::Test {
protected:
    void SetUp() override { DebugHelper::GetDebugHelper()->functionAddresses.clear(); }
    void TearDown() override { DebugHelper::GetDebugHelper()->functionAddresses.clear(); }
    DebugHelper &helper = *DebugHelper::GetDebugHelper();
};

/*---------------------------- LookupAdress ----------------------------*/

TEST_F(DebugHelperTable, LookupAdressNamesTheNearestFunction)
{
    EXPECT_EQ(helper.LookupAdress(0x1000), "");  // empty table

    // An entry covers the addresses from its own up to the next one: 8191 is still "first " and
    // 8192 is already "second ". Below the table the search goes upward, so 1 finds the entry at
    // 4096, yet 0 is taken as no address and gets no name.
    helper.functionAddresses = {{4096, "first "}, {8192, "second "}};
    const struct {
        uint32_t address;
        const char *name;
    } cases[] = {
        {6144, "first "},      {4096, "first "},  {8191, "first "},
        {8192, "second "},     {9000, "second "}, {0xFFFFFFFF, "second "},
        {2048, "first "},      // below every entry: the nearest one above
        {1, "first "},         {4095, "first "},
        {0, ""},               // no address
    };
    for (const auto &c : cases) {
        EXPECT_EQ(helper.LookupAdress(c.address), c.name) << c.address;
    }
}

TEST_F(DebugHelperTable, LookupAdressLandingOnAnEntryAtZeroIsNameless)
{
    // The entry nearest below 100 is the one at 0, and its name is not given out. 8200 lands on
    // 8192 and is named as usual.
    helper.functionAddresses = {{0, "null "}, {8192, "second "}};
    EXPECT_EQ(helper.LookupAdress(100), "");
    EXPECT_EQ(helper.LookupAdress(8200), "second ");
}

/*------------------------------ ParseFile ------------------------------*/

TEST_F(DebugHelperTable, ParseMapTextReadsFunctionLines)
{
    // The input mixes lines to take with lines to skip. A line counts when its first text, after
    // any spaces or tabs, is an address starting with 0x00; this drops the linker's own header and
    // table lines, 0x10000000, and the address that follows "see".
    helper.ParseMapText(
        " Address         Publics by Value              Rva+Base       Lib:Object\n"
        "\n"
        " 0001:00000000       _WinMain@16                00401000 f   main.obj\n"
        " 0x00401000  _main three words here and more\r\n"
        "0x00402000 only_name\n"
        "\t0x00403000   spaced    apart  \t\r\n"
        "0x00404000 tab\tinside word\n"
        "0x00405000\n"
        "0x00401000 repeated keeps the first\n"
        "0x10000000 high_address_without_two_zeros\n"
        "0x0040600A lowercase_or_not\n"
        "see 0x00407000 not_first\n"
        "   \t  \r\n");
    // At most three words are kept, each followed by one space, so runs of spaces shrink and "here
    // and more" is lost. A tab inside a word doesn't split it. An address without words still gets
    // an entry, with an empty name, and the first of two equal addresses wins.
    const std::map<uint32_t, std::string> expected = {
        {0x00401000, "_main three words "},
        {0x00402000, "only_name "},
        {0x00403000, "spaced apart "},
        {0x00404000, "tab\tinside word "},
        {0x00405000, ""},
        {0x0040600A, "lowercase_or_not "},
    };
    EXPECT_EQ(helper.functionAddresses, expected);
}

TEST_F(DebugHelperTable, ParseFileWithoutAMapLogsAndLeavesTheTable)
{
    // An entry from before shows that a failed read doesn't empty the table.
    helper.functionAddresses = {{4096, "kept "}};
    testing::internal::CaptureStdout();
    helper.ParseFile();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "No map file, unable to generate crash log!! \n");
    EXPECT_EQ(helper.functionAddresses.size(), 1u);
}

TEST(DebugHelper, SettersKeepTheWorldsTexts)
{
    DebugHelper &helper = *DebugHelper::GetDebugHelper();
    helper.SetPlayerBlueprint("PLAYER_SHIP_HARD");
    helper.SetEnemyBlueprint("PIRATE_SCOUT");
    helper.SetLastEvent("A distress beacon.");
    EXPECT_EQ(helper.playerBlueprint, "PLAYER_SHIP_HARD");
    EXPECT_EQ(helper.enemyBlueprint, "PIRATE_SCOUT");
    EXPECT_EQ(helper.lastEvent, "A distress beacon.");
    // An empty text replaces the old one; it is not taken as "leave unchanged".
    helper.SetEnemyBlueprint("");
    EXPECT_EQ(helper.enemyBlueprint, "");
    EXPECT_EQ(DebugHelper::GetDebugHelper(), &helper);
}

/*----------------------------- File name -----------------------------*/

time_t utc(int year, int month, int day, int hour, int minute, int second)
{
    // tm counts years from 1900 and months from 0, so December 2026 is 126 and 11. timegm ignores
    // the machine's time zone, which keeps the expected names the same everywhere.
    tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

TEST(CrashReportFileName, IsTheLocalMonthDayHourAndMinute)
{
    // The offset is in seconds and is added to the UTC time before the date is worked out: 03:30
    // on the 14th with -18000 becomes 22:30 on the 13th. The cases cross a year's end, a leap day
    // (2024 has one, 2100 has not) and times before 1970, which are negative. Seconds are cut off,
    // not rounded: 10:02:59 stays 10.02.
    const struct {
        time_t time;
        long offset;
        const char *name;
    } cases[] = {
        {utc(2026, 12, 14, 10, 2, 59), 0, "crashlogs/crash.12.14.10.02.txt"},
        {utc(2026, 12, 14, 10, 2, 0), 3600, "crashlogs/crash.12.14.11.02.txt"},
        {utc(2026, 12, 14, 3, 30, 0), -5 * 3600, "crashlogs/crash.12.13.22.30.txt"},
        {utc(2026, 12, 31, 23, 30, 0), 3600, "crashlogs/crash.01.01.00.30.txt"},
        {utc(2024, 2, 28, 23, 59, 0), 60, "crashlogs/crash.02.29.00.00.txt"},
        {utc(2100, 2, 28, 23, 59, 0), 60, "crashlogs/crash.03.01.00.00.txt"},
        {utc(2000, 3, 1, 5, 45, 0), 5 * 3600 + 45 * 60, "crashlogs/crash.03.01.11.30.txt"},
        {utc(1970, 1, 1, 0, 0, 0), -60, "crashlogs/crash.12.31.23.59.txt"},
        {utc(1969, 7, 20, 20, 17, 40), 0, "crashlogs/crash.07.20.20.17.txt"},
    };
    for (const auto &c : cases) {
        char name[256];
        crash_report_file_name(name, sizeof(name), c.time, c.offset);
        EXPECT_STREQ(name, c.name) << c.time << " " << c.offset;
    }
}

/*------------------------------ The report ------------------------------*/

// Reports go to crashlogs/ in the working folder: each case works in a
// folder of its own, as the cases also run one after another in one process.
class CrashCatcher : public testing::Test {
protected:
    void SetUp() override
    {
        // Static because each test gets a new fixture object; a plain member would start again at
        // the same number and the cases would share a folder.
        static int cases = 0;
        // Taken before the change of folder, since TearDown needs the way back. Without that
        // return the next case's folder would be nested in this one.
        home = std::filesystem::current_path();
        const std::filesystem::path folder = home / ("crash_case." + std::to_string(++cases));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    void TearDown() override { std::filesystem::current_path(home); }

    std::filesystem::path home;
};

TEST_F(CrashCatcher, ReportsTheCallersStackUpToSixteenFramesAndTheModules)
{
    // Depth 30 puts 31 frames of this function on the stack, more than the 16 a report holds. All
    // 16 must therefore name it, which also shows that CrashCatcher's own frames are left out.
    ASSERT_EQ(zarvel_test_report_from_depth(30), 30 + 1);

    const auto reports = reports_in(std::filesystem::current_path());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(std::regex_match(reports[0].filename().string(),
                                 std::regex(R"(crash\.\d\d\.\d\d\.\d\d\.\d\d\.txt)")));
    Report report;
    ASSERT_TRUE(parse_report(read_file(reports[0]), &report));
    ASSERT_EQ(report.frames.size(), 16u);
    for (const auto &frame : report.frames) {
        EXPECT_NE(frame.find("zarvel_test_report_from_depth"), std::string::npos)
            << frame << " (test programs need -rdynamic for their functions to be named)";
    }

    // The program, the C library and every other module with its range.
    char self[4096] = {};
    // readlink doesn't end its result with a zero byte; the zeroed buffer and the size less one
    // provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
    // The path starts two characters after the double space that separates it from the range. The
    // program itself has to be the first module.
    EXPECT_EQ(report.modules.front().substr(report.modules.front().find("  ") + 2), self);
    EXPECT_EQ(module_of(report, reinterpret_cast<void *>(&zarvel_test_report_from_depth)), self);
    // The expected path is asked of the loader, as the C library's location differs between
    // systems.
    Dl_info libc;
    ASSERT_NE(dladdr(reinterpret_cast<void *>(&std::abort), &libc), 0);
    EXPECT_EQ(module_of(report, reinterpret_cast<void *>(&std::abort)), libc.dli_fname);
    for (const auto &line : report.modules) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, std::regex(R"(0x([0-9a-f]{8,})-0x([0-9a-f]{8,})  \S.*)")))
            << line;
        EXPECT_LT(std::stoull(match[1], nullptr, 16), std::stoull(match[2], nullptr, 16)) << line;
    }
}

TEST_F(CrashCatcher, ALaterReportOfTheSameMinuteReplacesTheEarlierOne)
{
    // Without DebugInit the names are in UTC.  The minute may turn while the
    // test runs, so this one and the next are both taken.
    const std::string junk(200000, 'x');
    std::filesystem::create_directory("crashlogs");
    std::vector<std::string> names;
    const time_t now = time(nullptr);
    for (const time_t t : {now, now + 60}) {
        char name[256];
        crash_report_file_name(name, sizeof(name), t, 0);
        names.push_back(name);
        std::ofstream(name, std::ios::binary) << junk;
    }
    EXPECT_EQ(DebugHelper::CrashCatcher(nullptr), 1);

    int replaced = 0;
    for (const auto &name : names) {
        const std::string text = read_file(name);
        // Still the filler, so the report went to the other minute's file.
        if (text == junk) continue;
        replaced++;
        Report report;
        EXPECT_TRUE(parse_report(text, &report));
    }
    // Exactly one of the two files may change: at 10:02:59 the report may go to the 10.02 name or,
    // if the clock turns, to 10.03.
    EXPECT_EQ(replaced, 1);
}

TEST_F(CrashCatcher, WithoutAWritableFolderLeavesNoReport)
{
    // A plain file of that name keeps the folder from being created. CrashCatcher must still
    // return 1 and leave the file's text alone.
    std::ofstream("crashlogs") << "a file where the folder should be";
    EXPECT_EQ(DebugHelper::CrashCatcher(nullptr), 1);
    EXPECT_EQ(read_file("crashlogs"), "a file where the folder should be");
}

TEST(DebugInit, InstallsOnceForEveryCrashSignal)
{
    // Signal handlers belong to the whole process, so they are installed in a child. Its exit code
    // tells which check failed: 3 for the flags, 4 for the signal stack, 5 for a second
    // installation.
    const int status = run_in_child([] {
        DebugHelper_DebugInit();
        struct sigaction installed[NSIG];
        for (const int signal : kCrashSignals) {
            sigaction(signal, nullptr, &installed[signal]);
            // SA_ONSTACK lets a handler run when the normal stack is used up; SA_SIGINFO passes it
            // the details and context of the fault.
            if (!(installed[signal].sa_flags & SA_ONSTACK) || !(installed[signal].sa_flags & SA_SIGINFO)) {
                _exit(3);
            }
        }
        stack_t stack;
        // With a null first argument this only asks for the current signal stack. SS_DISABLE would
        // mean there is none, and SA_ONSTACK would then have no effect.
        if (sigaltstack(nullptr, &stack) != 0 || (stack.ss_flags & SS_DISABLE)) _exit(4);

        // The class's own DebugInit shares the once-only flag.
        struct sigaction other = {};
        // SIGSEGV is put back to its default by hand. If either of the two init calls below
        // installed again, the default would be gone when it is read back.
        other.sa_handler = SIG_DFL;
        sigemptyset(&other.sa_mask);
        sigaction(SIGSEGV, &other, nullptr);
        DebugHelper::DebugInit();
        DebugHelper_DebugInit();
        struct sigaction now;
        sigaction(SIGSEGV, nullptr, &now);
        _exit(now.sa_handler == SIG_DFL ? 0 : 5);
    });
    ASSERT_TRUE(WIFEXITED(status)) << describe(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct CrashCase {
    const char *name;
    void (*crash)();
    int signal;
    const char *function;  // named in the report's first frames
    // False for abort, where frames of the C library come before the function.
    bool first_frame;      // the crash happens in the function itself
};

// The lambdas fit functions with a result or an argument to the plain pointer type; without
// captures they convert to it.
const CrashCase kCrashes[] = {
    {"null_write", zarvel_test_crash_null_write, SIGSEGV, "zarvel_test_crash_null_write", true},
    {"abort", zarvel_test_crash_abort, SIGABRT, "zarvel_test_crash_abort", false},
    {"divide_by_zero", [] { zarvel_test_crash_divide_by_zero(); }, SIGFPE,
     "zarvel_test_crash_divide_by_zero", true},
    {"illegal_instruction", zarvel_test_crash_illegal_instruction, SIGILL,
     "zarvel_test_crash_illegal_instruction", true},
    {"stack_overflow", [] { zarvel_test_crash_stack_overflow(0); }, SIGSEGV,
     "zarvel_test_crash_stack_overflow", true},
};

TEST(CrashReport, ACrashingProcessLeavesAReportAndEndsByItsSignal)
{
    for (const auto &c : kCrashes) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = std::filesystem::current_path() / c.name;
        std::filesystem::create_directory(folder);
        const int status = run_in_child([&] {
            // The child changes folder, not the parent, so each loop pass builds its path from the
            // same starting folder.
            if (chdir(folder.c_str()) != 0) _exit(3);
            // As the entry does it: the game's report, the engine in front.
            DebugHelper_DebugInit();
            posix_crash_install_handlers();
            c.crash();
            // Reached only if the crash function returns; the child then exits normally and the
            // WIFSIGNALED check fails.
            _exit(4);
        });
        ASSERT_TRUE(WIFSIGNALED(status)) << describe(status);
        // Writing the report must not swallow the crash: the parent has to see the original signal
        // as the cause of death.
        EXPECT_EQ(WTERMSIG(status), c.signal);

        const auto reports = reports_in(folder);
        ASSERT_EQ(reports.size(), 1u);
        Report report;
        ASSERT_TRUE(parse_report(read_file(reports[0]), &report));
        ASSERT_FALSE(report.frames.empty());
        EXPECT_LE(report.frames.size(), 16u);
        if (c.first_frame) {
            EXPECT_NE(report.frames[0].find(c.function), std::string::npos)
                << report.frames[0] << " (test programs need -rdynamic for their functions to be named)";
        } else {
            bool named = false;
            // The depth of the C library's part varies, so the function may be anywhere in the
            // first eight frames.
            for (size_t i = 0; i < report.frames.size() && i < 8; i++) {
                named = named || report.frames[i].find(c.function) != std::string::npos;
            }
            EXPECT_TRUE(named) << "(test programs need -rdynamic for their functions to be named)";
        }
        char self[4096] = {};
        ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
        // A forked child has the same memory layout as its parent, so an address taken here can be
        // looked up in the child's module list.
        EXPECT_EQ(module_of(report, reinterpret_cast<void *>(c.crash)), self);
    }
}

TEST(CrashReport, AStackOverflowOnAnEngineThreadLeavesAReport)
{
    // AddressSanitizer gives every thread a signal stack of its own, which
    // would hide a thread started without one: the child runs without it,
    // as the release build does.
    const char *asan = std::getenv("ASAN_OPTIONS");
    // Copied into a string before the environment changes, as getenv's pointer may not outlive
    // that. The new setting goes last so that it wins over an earlier one.
    const std::string options = std::string(asan ? asan : "") + ":use_sigaltstack=0";
    ScopedEnv no_asan_stacks("ASAN_OPTIONS", options.c_str());
    // In this style the death test starts the program anew, so the sanitizer reads the changed
    // options at startup; a mere fork would keep the old ones. The new process runs this test from
    // its top, and create_directory accepts the folder that already exists.
    GTEST_FLAG_SET(death_test_style, "threadsafe");

    const std::filesystem::path folder = std::filesystem::current_path() / "engine_thread";
    std::filesystem::create_directory(folder);
    const auto crash = [&] {
        const rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (chdir(folder.c_str()) != 0) _exit(3);
        DebugHelper_DebugInit();
        posix_crash_install_handlers();
        if (!thread_init()) _exit(4);
        const int thread = thread_create(zarvel_test_overflowing_thread, nullptr);
        if (!thread) _exit(5);
        // Keeps the main thread from reaching _exit(6) while the other thread is still using up
        // its stack. Any of the exit codes 3 to 6 fails the test, which wants death by SIGSEGV.
        thread_wait(thread);
        _exit(6);
    };
    EXPECT_EXIT(crash(),
        testing::KilledBySignal(SIGSEGV), "");

    // The crash ran in another process, so its report is found through the folder that both work
    // out in the same way.
    const auto reports = reports_in(folder);
    ASSERT_EQ(reports.size(), 1u);
    Report report;
    ASSERT_TRUE(parse_report(read_file(reports[0]), &report));
    ASSERT_FALSE(report.frames.empty());
    EXPECT_NE(report.frames[0].find("zarvel_test_crash_stack_overflow"), std::string::npos)
        << report.frames[0];
}

}  // namespace
