// labels: e2e wine_profile wine_display
// The Windows program with the real package: it reaches its main loop, a
// second copy meanwhile is turned away, and a close request from the system
// ends it cleanly with its settings saved.  A copy whose graphics cannot
// start ends through the crash filters, which leave a report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game_program.h"
#include "portable.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <shlobj.h>

namespace fs = std::filesystem;
using win32_game::Process;

namespace {

fs::path roaming_app_data()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return folder;
}

TEST(ZarvelGameWin32, RunsTurnsAwayASecondCopyAndClosesOnRequest)
{
    // The log of an earlier run would answer the wait at once, and the second
    // copy could then start before the first holds the one-instance lock.
    std::error_code ec;
    fs::remove("Zarvel.log", ec);
    Process game("ZarvelGame.exe");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(win32_game::wait_for_log_line(game, "Running Game!")) << win32_game::read_file("Zarvel.log");
    const size_t log_size = win32_game::read_file("Zarvel.log").size();

    Process second("ZarvelGame.exe", "second.err");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.wait(), 1ul);
    std::string message = win32_game::read_file("second.err");
    std::erase(message, '\r');
    EXPECT_EQ(message, "Error launching Zravel: There is another Zarvel instance running!\n");
    EXPECT_TRUE(game.running());

    EXPECT_EQ(win32_game::close_game_windows(), 0ul);
    EXPECT_EQ(game.wait(), 0ul);
    const std::string log = win32_game::read_file("Zarvel.log");
    // The second copy wrote nothing to the log the first one keeps.
    EXPECT_EQ(log.find("Version:", 1), std::string::npos) << log.substr(log_size);
    EXPECT_TRUE(fs::is_regular_file(roaming_app_data() / "Velorith" / "settings.ini"));
}

// "-directx" draws through Direct3D 11, which wine offers.
TEST(ZarvelGameWin32, RunsUnderDirect3DAndClosesOnRequest)
{
    std::error_code ec;
    fs::remove("Zarvel.log", ec);
    Process game("ZarvelGame.exe", {}, L"-directx");
    ASSERT_TRUE(game.started());
    ASSERT_TRUE(win32_game::wait_for_log_line(game, "Running Game!")) << win32_game::read_file("Zarvel.log");
    EXPECT_NE(win32_game::read_file("Zarvel.log").find("Renderer: Direct3D 11.0, feature level "),
              std::string::npos);
    EXPECT_EQ(win32_game::close_game_windows(), 0ul);
    EXPECT_EQ(game.wait(), 0ul);
}

// The icon resource the window class and the shell load by name, at the four
// sizes the build wraps into it.
TEST(ZarvelGameWin32, CarriesItsIcon)
{
    const fs::path program = portable::executable_path().parent_path() / "ZarvelGame.exe";
    HMODULE module = LoadLibraryExW(program.wstring().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC group = FindResourceW(module, L"DefaultIcon", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto *dir = static_cast<const uint8_t *>(LockResource(LoadResource(module, group)));
    ASSERT_NE(dir, nullptr);
    ASSERT_EQ(dir[4] | dir[5] << 8, 4);
    std::vector<int> sizes;
    for (int i = 0; i < 4; i++) sizes.push_back(dir[6 + 14 * i] ? dir[6 + 14 * i] : 256);
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48, 256}));
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, L"DefaultIcon", IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
    FreeLibrary(module);
}

TEST(ZarvelGameWin32, FailedGraphicsStartEndsWithAReportAndNoDialog)
{
    Process program("ZarvelFailedStart.exe");
    ASSERT_TRUE(program.started());
    // A dialog would hold the process here until the test's time-out.
    const unsigned long code = program.wait();
    // The start's failure is raised as a non-continuable exception; the
    // shell sees its low byte, 37.
    EXPECT_EQ(code, 0xC0000025ul);
    EXPECT_EQ(code & 0xFF, 37ul);

    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("crashlogs", ec)) found.push_back(entry.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(std::regex_match(found[0].filename().string(), std::regex(R"(crash\.\d\d\.\d\d\.\d\d\.\d\d\.txt)")));
    const std::string report = win32_game::read_file(found[0]);
    EXPECT_EQ(report.rfind("Version =  1.6.13\n\nStack Trace: \n\n1 - 0x", 0), 0u) << report;
    EXPECT_TRUE(std::regex_search(report, std::regex(R"(\n\d+ - 0x[0-9a-f]{8,} WinMain\n)"))) << report;
    const size_t modules = report.find("\n\nModules:\n\n");
    ASSERT_NE(modules, std::string::npos) << report;
    EXPECT_TRUE(std::regex_search(report.substr(modules),
                                  std::regex(R"(\n0x[0-9a-f]{8,}-0x[0-9a-f]{8,}  .*ZarvelFailedStart\.exe\n)")))
        << report;
    EXPECT_NE(report.find("ntdll.dll\n", modules), std::string::npos) << report;
}

}  // namespace
