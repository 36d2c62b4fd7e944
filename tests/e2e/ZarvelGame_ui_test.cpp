// labels: ui long
// The real program in a window on the test's own X server, played with
// xdotool (XTEST input, as a user makes it) and watched through the pixels
// of its window (XGetImage): a first start through the language chooser,
// the title and the hangar into a run that a quit request saves; a second
// start whose title offers to continue it, and does.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "game_process.h"
#include "xdotool.h"

namespace fs = std::filesystem;
using game_process::Process;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(300);
constexpr auto kExitTimeout = std::chrono::seconds(120);
// How long a screen may take to show after the input that opens it.
constexpr auto kShowTimeout = std::chrono::seconds(90);

struct Rgb {
    int r, g, b;
};

// The chooser's second row, its left edge.
constexpr int kRowX = 497, kRowY = 240;
constexpr Rgb kRowEdge = {0x3f, 0x8c, 0xc0};
// The title background's cruiser, drawn opaque.
constexpr int kTitleX = 680, kTitleY = 330;
constexpr Rgb kTitleCruiser = {0x2c, 0x40, 0x58};
// The hangar background's docking clamp above the bay, drawn opaque.
constexpr int kHangarX = 575, kHangarY = 17;
constexpr Rgb kHangarClamp = {0x1c, 0x2b, 0x3c};
// The continue button's border, top row: its on and its off colour.
constexpr int kContinueX = 1070, kContinueY = 276;
constexpr Rgb kContinueOn = {0x3f, 0x8c, 0xc0};
constexpr Rgb kContinueOff = {0x2a, 0x34, 0x40};

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame";
}

std::string Str(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The game's window on the display, read pixel by pixel.
class GameWindow {
public:
    GameWindow() : display(XOpenDisplay(nullptr)) {}
    ~GameWindow()
    {
        if (display) XCloseDisplay(display);
    }
    GameWindow(const GameWindow &) = delete;
    GameWindow &operator=(const GameWindow &) = delete;

    // Finds the visible window of the process, focused.
    bool Find(pid_t pid)
    {
        id = Xdotool("search --sync --onlyvisible --pid " + std::to_string(pid));
        if (id.empty()) return false;
        Xdotool("windowfocus --sync " + id);
        return display != nullptr;
    }

    Rgb Pixel(int x, int y) const
    {
        XImage *image = XGetImage(display, std::strtoul(id.c_str(), nullptr, 10), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return {-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        const Rgb c = {int((p & image->red_mask) >> 16), int((p & image->green_mask) >> 8), int(p & image->blue_mask)};
        XDestroyImage(image);
        return c;
    }

    // Waits until the pixel shows `want` (or, with `is` false, anything else).
    ::testing::AssertionResult WaitFor(int x, int y, Rgb want, bool is = true,
                                       std::chrono::seconds timeout = kShowTimeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        Rgb got = Pixel(x, y);
        while (Near(got, want) != is) {
            if (std::chrono::steady_clock::now() > end) {
                return ::testing::AssertionFailure()
                       << "(" << x << ", " << y << ") stays " << Str(got) << (is ? ", not " : ", still ") << Str(want);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            got = Pixel(x, y);
        }
        return ::testing::AssertionSuccess();
    }

    void MoveTo(int x, int y) const
    {
        Xdotool("mousemove --sync --window " + id + " " + std::to_string(x) + " " + std::to_string(y));
    }

    // The game takes hover from its frames and a click acts on what is
    // hovered: the pointer rests on the spot for a few of them first.
    void Click(int x, int y) const
    {
        MoveTo(x - 1, y);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        MoveTo(x, y);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Xdotool("click 1");
    }

    // Click, again while the pixel at (px, py) does not come to show
    // `want` (or, with `is` false, to show anything else): a press that
    // came before the game's frame saw the pointer there did nothing.
    ::testing::AssertionResult ClickUntil(int x, int y, int px, int py, Rgb want, bool is) const
    {
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            Click(x, y);
            shown = WaitFor(px, py, want, is, kShowTimeout / 3);
        }
        return shown;
    }

    void Key(const std::string &key) const { Xdotool("key " + key); }

private:
    Display *display;
    std::string id;
};

TEST(ZarvelGameUi, FirstStartPlaysFromTheChooserAndTheSecondContinues)
{
    const fs::path docs = fs::current_path() / "docs";
    fs::create_directories(docs);
    const fs::path save = docs / "My Games" / "Velorith" / "continue.sav";
    const std::vector<std::pair<std::string, std::string>> env = {{"XDG_DOCUMENTS_DIR", docs.string()}};

    {
        Process game = Process::Start(Program(), fs::current_path() / "first", {}, env);
        ASSERT_TRUE(game.WaitForLog("Running Game!\n", kStartTimeout)) << game.Log() << game.Err();
        GameWindow window;
        ASSERT_TRUE(window.Find(game.Pid())) << "no window of the game";
        ASSERT_TRUE(window.WaitFor(kRowX, kRowY, kRowEdge)) << "the language chooser";
        // English, the first row.
        ASSERT_TRUE(window.ClickUntil(641, 205, kRowX, kRowY, kRowEdge, false)) << "the chooser closes";
        // The first start's welcome, answered with its one choice.
        window.Key("1");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_TRUE(window.WaitFor(kTitleX, kTitleY, kTitleCruiser)) << "the title";
        EXPECT_TRUE(Near(window.Pixel(kContinueX, kContinueY), kContinueOff)) << "nothing to continue yet";
        // New game: no run is saved, so the hangar opens at once.
        ASSERT_TRUE(window.ClickUntil(1070, 358, kHangarX, kHangarY, kHangarClamp, true)) << "the hangar";
        // Start: the hangar closes into the run.
        ASSERT_TRUE(window.ClickUntil(1158, 52, kHangarX, kHangarY, kHangarClamp, false)) << "the run";
        // The run opens on its first beacon's dialog: answered, so that the
        // saved run holds none (a dialog opening after a load saves afresh).
        std::this_thread::sleep_for(std::chrono::seconds(5));
        window.Key("1");
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // A quit request (a signal, as a session's end sends it) saves the
        // run: a file written after the closing of the dialog saved it.
        ASSERT_TRUE(fs::exists(save)) << "the dialog's closing saves";
        const auto autosaved = fs::last_write_time(save);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(game.Stop(kExitTimeout), 0) << game.Err();
        ASSERT_TRUE(fs::exists(save)) << game.Log();
        EXPECT_GT(fs::last_write_time(save), autosaved) << "written again at the quit";
    }
    {
        Process game = Process::Start(Program(), fs::current_path() / "second", {}, env);
        ASSERT_TRUE(game.WaitForLog("Running Game!\n", kStartTimeout)) << game.Log() << game.Err();
        GameWindow window;
        ASSERT_TRUE(window.Find(game.Pid())) << "no window of the game";
        // Straight to the title, its continue button active (the pointer
        // elsewhere: the plain look).
        window.MoveTo(300, 200);
        ASSERT_TRUE(window.WaitFor(kTitleX, kTitleY, kTitleCruiser)) << "the title, without chooser or welcome";
        EXPECT_TRUE(window.WaitFor(kContinueX, kContinueY, kContinueOn)) << "continue is active";
        ASSERT_TRUE(window.ClickUntil(kContinueX, 300, kTitleX, kTitleY, kTitleCruiser, false))
            << "the title closes into the run";
        // Loading takes the save; the log has no refusal.
        EXPECT_FALSE(fs::exists(save));
        EXPECT_EQ(game.Log().find("Continue refused"), std::string::npos) << game.Log();
        EXPECT_EQ(game.Log().find("Loading the run failed"), std::string::npos) << game.Log();
        EXPECT_EQ(game.Stop(kExitTimeout), 0) << game.Err();
        EXPECT_TRUE(fs::exists(save)) << "the continued run is saved again";
    }
}

}  // namespace
