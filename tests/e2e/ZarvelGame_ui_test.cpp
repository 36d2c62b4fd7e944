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

#include "game_process.h"
#include "game_window.h"
#include "screen_marks.h"

namespace ZarvelGame_ui_test {

namespace fs = std::filesystem;
using game_process::Process;
using game_window::GameWindow;
using namespace screen_marks;

namespace {

constexpr auto kStartTimeout = std::chrono::seconds(300);
constexpr auto kExitTimeout = std::chrono::seconds(120);

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame";
}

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

}  // namespace ZarvelGame_ui_test
