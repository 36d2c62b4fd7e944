// labels: e2e wine_profile wine_display
// What reaches the screen: the Windows program is started once through
// OpenGL and once through Direct3D 11 ("-directx"), and each time its window
// is read back from the X server (xwd on the host, not the renderer's own
// read-back) once the title shows.  Both pictures hold the title, and they
// agree with each other apart from the title's two animations.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_program.h"
#include "screen_marks.h"
#include "xdotool.h"

namespace fs = std::filesystem;
using namespace screen_marks;
using win32_game::Process;

namespace {

// The window's client area as the X server holds it (the part on the screen).
struct Capture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::string error;

    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

uint32_t be32(const std::string &data, size_t at)
{
    return uint32_t(uint8_t(data[at])) << 24 | uint32_t(uint8_t(data[at + 1])) << 16
           | uint32_t(uint8_t(data[at + 2])) << 8 | uint32_t(uint8_t(data[at + 3]));
}

int mask_shift(uint32_t mask)
{
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
    }
    return shift;
}

// An xwd dump of a 24- or 32-bit TrueColor window: a header of big-endian
// words, the colour map, then rows of 32-bit pixels in the dump's byte order.
Capture ParseXwd(const std::string &data)
{
    Capture capture;
    if (data.size() < 100) {
        capture.error = "no dump (" + std::to_string(data.size()) + " bytes)";
        return capture;
    }
    const uint32_t header_size = be32(data, 0), width = be32(data, 16), height = be32(data, 20);
    const uint32_t byte_order = be32(data, 28), bits_per_pixel = be32(data, 44);
    const uint32_t bytes_per_line = be32(data, 48);
    const uint32_t masks[3] = {be32(data, 56), be32(data, 60), be32(data, 64)};
    const uint32_t colours = be32(data, 76);
    const size_t offset = size_t(header_size) + size_t(colours) * 12;
    if (bits_per_pixel != 32 || width == 0 || height == 0 || width > 4096 || height > 4096
        || bytes_per_line < width * 4 || offset + size_t(bytes_per_line) * height > data.size()) {
        capture.error = "an unexpected dump: " + std::to_string(width) + "x" + std::to_string(height) + ", "
                        + std::to_string(bits_per_pixel) + " bits, " + std::to_string(data.size()) + " bytes";
        return capture;
    }
    capture.width = int(width);
    capture.height = int(height);
    capture.pixels.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; y++) {
        for (uint32_t x = 0; x < width; x++) {
            const size_t at = offset + size_t(y) * bytes_per_line + size_t(x) * 4;
            uint32_t p = 0;
            for (int i = 0; i < 4; i++) {
                const uint32_t byte = uint8_t(data[at + i]);
                p |= byte_order == 0 ? byte << (8 * i) : byte << (8 * (3 - i));
            }
            int c[3];
            for (int i = 0; i < 3; i++) c[i] = int((p & masks[i]) >> mask_shift(masks[i]));
            capture.pixels[size_t(y) * width + x] = {c[0], c[1], c[2]};
        }
    }
    return capture;
}

// Under wine a Unix program started with CreateProcess runs on the host, on
// the tier's display; it gives no handle to wait on, so the shell renames
// the dump when it is complete.
Capture CaptureWindow(const std::string &window)
{
    static int counter = 0;
    const std::string name = "window-" + std::to_string(counter++) + ".xwd";
    const std::string script = "timeout 30 xwd -silent -id " + window + " >" + name + ".part 2>/dev/null; mv " + name
                               + ".part " + name;
    std::wstring command = L"sh -c \"" + std::wstring(script.begin(), script.end()) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    Capture capture;
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        capture.error = "the shell did not start";
        return capture;
    }
    if (process.hThread) CloseHandle(process.hThread);
    if (process.hProcess) CloseHandle(process.hProcess);
    // Longer than the command's own bound.
    for (int waited = 0; !fs::exists(name) && waited < 35000; waited += 10) Sleep(10);
    capture = ParseXwd(win32_game::read_file(name));
    std::error_code ec;
    fs::remove(name, ec);
    return capture;
}

fs::path documents()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return folder;
}

fs::path roaming_app_data()
{
    wchar_t folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return folder;
}

// Both buttons' top borders, where the title's layout puts them: continue
// at (800, 275), inactive with nothing saved; new game one row (58 pixels)
// below, always active.
const Mark kNewGameBorder = {kContinueOff.x, 334, kContinueOn.colour};

// Starts the program, waits for the title on the screen, captures it and
// closes the program.
Capture TitleOnScreen(const std::wstring &arguments)
{
    // The profile of an earlier start would skip the first start's welcome,
    // which both starts show over the title.
    std::error_code ec;
    fs::remove_all(documents() / "My Games" / "Velorith", ec);
    fs::remove("Zarvel.log", ec);
    Process game("ZarvelGame.exe", {}, arguments);
    Capture capture;
    if (!game.started() || !win32_game::wait_for_log_line(game, "Running Game!")) {
        capture.error = "the game did not start: " + win32_game::read_file("Zarvel.log");
        return capture;
    }
    const std::string window = Xdotool("search --sync --onlyvisible --name '^Zarvel$'");
    if (window.empty()) {
        capture.error = "no window named Zarvel";
        return capture;
    }
    // The first frames after the start are the loading screen's; a black
    // window never shows the title.  Bounded: the title follows the log line
    // within a few frames, far fewer than this many captures.
    for (int attempt = 0; attempt < 30; attempt++) {
        capture = CaptureWindow(window);
        if (!capture.error.empty()) break;
        if (capture.width > kNewGameBorder.x && capture.height > kNewGameBorder.y
            && Near(capture.At(kContinueOff.x, kContinueOff.y), kContinueOff.colour)
            && Near(capture.At(kNewGameBorder.x, kNewGameBorder.y), kNewGameBorder.colour)) {
            break;
        }
        Sleep(200);
    }
    EXPECT_EQ(win32_game::close_game_windows(), 0ul);
    EXPECT_EQ(game.wait(), 0ul);
    return capture;
}

void ExpectTitle(const Capture &capture)
{
    ASSERT_TRUE(capture.error.empty()) << capture.error;
    // The window is 1280 x 720; the screen may cut off its right and bottom edges.
    ASSERT_GE(capture.width, 1200);
    ASSERT_GE(capture.height, 680);
    for (const Mark &mark : {kContinueOff, kNewGameBorder}) {
        EXPECT_TRUE(Near(capture.At(mark.x, mark.y), mark.colour))
            << "(" << mark.x << ", " << mark.y << ") is " << Str(capture.At(mark.x, mark.y)) << ", not "
            << Str(mark.colour);
    }
    // The backdrop is a dark blue sky over a blue planet, nowhere black:
    // points beside the welcome (which covers the middle) and the buttons.
    const struct {
        int x, y;
    } backdrop[] = {{200, 100}, {60, 300}, {300, 600}, {700, 600}, {1240, 60}};
    for (const auto &p : backdrop) {
        const Rgb c = capture.At(p.x, p.y);
        EXPECT_GT(std::max({c.r, c.g, c.b}), 16) << "(" << p.x << ", " << p.y << ") is " << Str(c);
    }
}

TEST(ZarvelGameScreenWin32, TitleReachesTheScreenAlikeThroughBothRenderers)
{
    // English chosen before, so no language chooser covers the title.
    const fs::path settings = roaming_app_data() / "Velorith";
    fs::create_directories(settings);
    {
        FILE *file = _wfopen((settings / "settings.ini").wstring().c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fputs("language=en\r\n", file);
        std::fclose(file);
    }

    const Capture opengl = TitleOnScreen({});
    {
        SCOPED_TRACE("OpenGL");
        ExpectTitle(opengl);
    }
    const Capture direct3d = TitleOnScreen(L"-directx");
    {
        SCOPED_TRACE("Direct3D 11");
        ExpectTitle(direct3d);
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(direct3d.width, opengl.width);
    ASSERT_EQ(direct3d.height, opengl.height);

    // Pixel by pixel within 2, apart from the title's glow (an image of
    // 420 x 150 at (820, 60) whose strength pulses) and the animation of
    // 80 x 68 at (25, 610).
    const struct {
        int x0, y0, x1, y1;
    } animated[] = {{820, 60, 1240, 210}, {25, 610, 105, 678}};
    int differing = 0;
    std::string first;
    for (int y = 0; y < opengl.height; y++) {
        for (int x = 0; x < opengl.width; x++) {
            if (std::any_of(std::begin(animated), std::end(animated),
                            [&](const auto &a) { return x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1; })) {
                continue;
            }
            if (!Near(opengl.At(x, y), direct3d.At(x, y))) {
                if (differing++ < 5) {
                    first += " (" + std::to_string(x) + ", " + std::to_string(y) + ") " + Str(opengl.At(x, y)) + " / "
                             + Str(direct3d.At(x, y));
                }
            }
        }
    }
    EXPECT_EQ(differing, 0) << "first ones, OpenGL / Direct3D:" << first;
}

}  // namespace
