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
#include <fstream>
#include <functional>
#include <iterator>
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

// The top band of a dialog's frame (the welcome's and an event's, centred or
// moved left for the map): data/art/windows.art paints it #3b5566.
constexpr Mark kDialogBand = {560, 145, {0x3b, 0x55, 0x66}};

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame";
}

std::string Bytes(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Polls `ready` every 100 ms until it holds or `timeout` has passed.
bool WaitUntil(const std::function<bool()> &ready, std::chrono::seconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// Answers the open dialog with its first choice, again while it stays: a
// dialog takes no key in its first moments.
::testing::AssertionResult AnswerFirstChoice(const GameWindow &window)
{
    ::testing::AssertionResult closed = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
        window.Key("1");
        closed = window.WaitFor(kDialogBand, false, std::chrono::seconds(10));
    }
    return closed;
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
        ASSERT_TRUE(window.WaitFor(kDialogBand)) << "the welcome";
        ASSERT_TRUE(AnswerFirstChoice(window)) << "the welcome closes";
        ASSERT_TRUE(window.WaitFor(kTitleCruiser)) << "the title";
        EXPECT_TRUE(window.WaitFor(kContinueOff)) << "nothing to continue yet";
        // New game: no run is saved, so the hangar opens at once.
        ASSERT_TRUE(window.ClickUntil(1070, 358, kHangarClamp, true)) << "the hangar";
        // Start: the hangar closes into the run.
        ASSERT_TRUE(window.ClickUntil(1158, 52, kHangarClamp, false)) << "the run";
        // The run opens on its first beacon's dialog, and its opening saves.
        ASSERT_TRUE(WaitUntil([&] { return fs::exists(save); }, game_window::kShowTimeout))
            << "the dialog's opening saves";
        ASSERT_TRUE(window.WaitFor(kDialogBand)) << "the first beacon's dialog";
        const std::string opened = Bytes(save);
        // Answered, so that the saved run holds none (a dialog opening after
        // a load saves afresh); its closing saves again.
        ASSERT_TRUE(AnswerFirstChoice(window)) << "the dialog closes";
        ASSERT_TRUE(WaitUntil([&] { return Bytes(save) != opened; }, std::chrono::seconds(30)))
            << "the dialog's closing saves";
        const auto autosaved = fs::last_write_time(save);
        // A quit request (a signal, as a session's end sends it) saves the
        // run: a file written after the closing of the dialog saved it.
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
