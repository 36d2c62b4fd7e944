// labels: unit windows
// A process that crashes leaves a report under crashlogs/ and ends without a
// dialog.  The crash happens in a child copy of this program, started with
// CreateProcess so that its whole exit code can be read.
#include "Debug/DebugHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "portable.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kChildVariable = "ZARVEL_CRASH_CHILD";

__attribute__((noinline)) void crash_child_write_through_null(volatile int *target)
{
    *target = 1;
}

// Runs this program's test `filter` in a child with kChildVariable set and
// answers its exit code.
DWORD run_child(const std::string &filter)
{
    std::wstring command = L"\"" + portable::executable_path().wstring() + L"\" --gtest_filter=" +
                           std::wstring(filter.begin(), filter.end());
    portable::set_env(kChildVariable, "1");
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    portable::set_env(kChildVariable, nullptr);
    if (!started) return 0xFFFFFFFF;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

std::vector<fs::path> reports()
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("crashlogs", ec)) found.push_back(entry.path());
    return found;
}

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Not a test of its own: the crashing child.
TEST(CrashChild, WritesThroughNull)
{
    if (!std::getenv(kChildVariable)) GTEST_SKIP() << "run by CrashReportWin32 only";
    DebugHelper::DebugInit();
    crash_child_write_through_null(nullptr);
}

TEST(CrashReportWin32, NullWriteLeavesAReport)
{
    ASSERT_TRUE(reports().empty());
    EXPECT_EQ(run_child("CrashChild.WritesThroughNull"), DWORD(EXCEPTION_ACCESS_VIOLATION));

    const std::vector<fs::path> found = reports();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(std::regex_match(found[0].filename().string(), std::regex(R"(crash\.\d\d\.\d\d\.\d\d\.\d\d\.txt)")))
        << found[0];
    const std::string report = read_file(found[0]);
    EXPECT_EQ(report.rfind("Version =  1.6.13\n\nStack Trace: \n\n1 - 0x", 0), 0u) << report;
    // The faulting function comes first, its caller after it; every address
    // has at least 8 digits.
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(\n1 - 0x[0-9a-f]{8,} \S*crash_child_write_through_null)")))
        << report;
    EXPECT_NE(report.find("CrashChild_WritesThroughNull_Test"), std::string::npos) << report;
    // The modules: this program first, with its range, then the system's.
    const std::string exe = portable::utf8(portable::executable_path());
    const std::regex program_line(R"(\n\nModules:\n\n0x[0-9a-f]{8,}-0x[0-9a-f]{8,}  )" +
                                  std::regex_replace(exe, std::regex(R"([\\.^$|()\[\]{}*+?])"), R"(\$&)") + "\n");
    EXPECT_TRUE(std::regex_search(report, program_line)) << report;
    EXPECT_NE(report.find("ntdll.dll\n"), std::string::npos) << report;
}

}  // namespace
