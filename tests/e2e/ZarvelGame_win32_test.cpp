// labels: e2e
// The Windows program without a window layer: its start fails, and the
// failure ends the process through the crash filters, which leave a report.
#include <gtest/gtest.h>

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

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ZarvelGameWin32, FailedStartEndsWithAReportAndNoDialog)
{
    const fs::path program = portable::executable_path().parent_path() / "ZarvelGame.exe";
    ASSERT_TRUE(fs::exists(program)) << program;
    std::wstring command = L"\"" + program.wstring() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    // A dialog would hold the process here until the test's time-out.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // The start's failure is raised as a non-continuable exception; the
    // shell sees its low byte, 37.
    EXPECT_EQ(code, 0xC0000025u);
    EXPECT_EQ(code & 0xFF, 37u);

    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("crashlogs", ec)) found.push_back(entry.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(std::regex_match(found[0].filename().string(), std::regex(R"(crash\.\d\d\.\d\d\.\d\d\.\d\d\.txt)")));
    const std::string report = read_file(found[0]);
    EXPECT_EQ(report.rfind("Version =  1.6.13\n\nStack Trace: \n\n1 - 0x", 0), 0u) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(\n\d+ - 0x[0-9a-f]{8,} WinMain\n)"))) << report;
    const size_t modules = report.find("\n\nModules:\n\n");
    ASSERT_NE(modules, std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report.substr(modules),
                                  std::regex(R"(\n0x[0-9a-f]{8,}-0x[0-9a-f]{8,}  .*ZarvelGame\.exe\n)")))
        << report;
    EXPECT_NE(report.find("ntdll.dll\n", modules), std::string::npos) << report;
}

}  // namespace
