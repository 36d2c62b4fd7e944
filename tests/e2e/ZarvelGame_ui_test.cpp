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
#include "screen_marks.h"
#include "xdotool.h"

namespace fs = std::filesystem;
using game_process::Process;
using namespace screen_marks;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(300);
constexpr auto kExitTimeout = std::chrono::seconds(120);
// How long a screen may take to show after the input that opens it.
constexpr auto kShowTimeout = std::chrono::seconds(90);

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame";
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

    // Waits until the mark shows (or, with `is` false, until it is gone).
    ::testing::AssertionResult WaitFor(const Mark &mark, bool is = true,
                                       std::chrono::seconds timeout = kShowTimeout) const
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        const int x = mark.x, y = mark.y;
        const Rgb want = mark.colour;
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

    // Click, again while the mark does not come to show (or, with `is`
    // false, to go): a press that came before the game's frame saw the
    // pointer there did nothing.
    ::testing::AssertionResult ClickUntil(int x, int y, const Mark &mark, bool is) const
    {
        ::testing::AssertionResult shown = ::testing::AssertionFailure();
        for (int attempt = 0; attempt < 3 && !shown; ++attempt) {
            Click(x, y);
            shown = WaitFor(mark, is, kShowTimeout / 3);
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
        ASSERT_TRUE(window.WaitFor(kChooserRow)) << "the language chooser";
        // English, the first row.
        ASSERT_TRUE(window.ClickUntil(641, 205, kChooserRow, false)) << "the chooser closes";
        // The first start's welcome, answered with its one choice.
        window.Key("1");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        ASSERT_TRUE(window.WaitFor(kTitleCruiser)) << "the title";
        EXPECT_TRUE(Near(window.Pixel(kContinueOff.x, kContinueOff.y), kContinueOff.colour)) << "nothing to continue yet";
        // New game: no run is saved, so the hangar opens at once.
        ASSERT_TRUE(window.ClickUntil(1070, 358, kHangarClamp, true)) << "the hangar";
        // Start: the hangar closes into the run.
        ASSERT_TRUE(window.ClickUntil(1158, 52, kHangarClamp, false)) << "the run";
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
        ASSERT_TRUE(window.WaitFor(kTitleCruiser)) << "the title, without chooser or welcome";
        EXPECT_TRUE(window.WaitFor(kContinueOn)) << "continue is active";
        ASSERT_TRUE(window.ClickUntil(kContinueOn.x, 300, kTitleCruiser, false))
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
