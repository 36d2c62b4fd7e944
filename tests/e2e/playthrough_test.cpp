// labels: e2e long
// The whole game played twice in one home, by a program made of the game's
// own entry and a driver that plays it from beneath the input front end
// (tests/support/playthrough_driver.cpp): the first start from the language
// chooser through the title, the hangar and a run up to a fight, saved and
// quit; then the second start continuing that run from the title.  The
// driver writes what it saw to playthrough.txt and grabs frames at named
// steps; this test reads those, the log, the settings and the saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game_process.h"
#include "screen_marks.h"

namespace playthrough_test {

namespace fs = std::filesystem;
using game_process::InOrder;
using game_process::Process;
using game_process::ReadFile;
using namespace screen_marks;

namespace {

// Brings a hostile ship within three jumps of the start.
constexpr const char *kSeed = "1";
constexpr auto kRunTimeout = std::chrono::seconds(2100);

fs::path Program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelPlaythrough";
}

// playthrough.txt: "key value" lines, in order.
struct Notes {
    std::vector<std::pair<std::string, std::string>> lines;

    explicit Notes(const fs::path &path)
    {
        std::istringstream in(ReadFile(path));
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            lines.emplace_back(line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1));
        }
    }
    // The last value noted under `key`, "" when none was.
    std::string operator[](const std::string &key) const
    {
        std::string value;
        for (const auto &[k, v] : lines) {
            if (k == key) value = v;
        }
        return value;
    }
    bool Has(const std::string &key, const std::string &value) const
    {
        for (const auto &[k, v] : lines) {
            if (k == key && v == value) return true;
        }
        return false;
    }
    std::string All() const
    {
        std::string text;
        for (const auto &[k, v] : lines) text += k + " " + v + "\n";
        return text;
    }
};

// A grab written by the driver: binary PPM, top row first.
class Grab {
public:
    explicit Grab(const fs::path &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int max = 0;
        in >> magic >> w >> h >> max;
        in.get();
        if (magic != "P6" || w <= 0 || h <= 0 || max != 255) {
            w = h = 0;
            return;
        }
        pixels.resize(size_t(w) * h * 3);
        in.read(reinterpret_cast<char *>(pixels.data()), std::streamsize(pixels.size()));
        if (!in) w = h = 0;
    }
    ::testing::AssertionResult Near(int x, int y, Rgb want) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h) return ::testing::AssertionFailure() << "no pixel (" << x << ", " << y << ")";
        const unsigned char *p = &pixels[(size_t(y) * w + x) * 3];
        const Rgb got = {p[0], p[1], p[2]};
        if (screen_marks::Near(got, want)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << Str(got) << ", not " << Str(want);
    }
    ::testing::AssertionResult Near(const Mark &mark) const { return Near(mark.x, mark.y, mark.colour); }

private:
    int w = 0, h = 0;
    std::vector<unsigned char> pixels;
};

// The profile's version and its count of games played (a profile of no
// scores: that is all a run saved and quit leaves).
struct Profile {
    int32_t version = -1;
    int32_t games = -1;
    std::string error;

    explicit Profile(const fs::path &path)
    {
        const std::string bytes = ReadFile(path);
        size_t at = 0;
        auto get = [&]() -> int32_t {
            if (at + 4 > bytes.size()) {
                error = "short at " + std::to_string(at);
                at = bytes.size();
                return 0;
            }
            uint32_t v = 0;
            for (int i = 0; i < 4; i++) v |= uint32_t(uint8_t(bytes[at + i])) << (8 * i);
            at += 4;
            return int32_t(v);
        };
        auto getText = [&]() {
            const int32_t n = get();
            std::string text = n > 0 && at + size_t(n) <= bytes.size() ? bytes.substr(at, size_t(n)) : "";
            at += size_t(std::max(n, 0));
            return text;
        };
        version = get();
        get();  // the ship list opened
        const int32_t achievements = get();
        for (int32_t i = 0; i < achievements && error.empty(); i++) {
            if (getText().find("_VICTORY") != std::string::npos) error = "a victory in the profile";
            get();
        }
        for (int ship = 0; ship < 12; ship++) {
            get();
            get();
        }
        if (get() != 0 || get() != 0) error = "scores in the profile";
        for (int stat = 0; stat < 4; stat++) {
            get();
            get();
        }
        games = get();
    }
};

fs::path UserFolder(const fs::path &docs)
{
    return docs / "My Games" / "Velorith";
}

TEST(Playthrough, FirstStartPlaysToAFightThenTheSecondContinuesIt)
{
    const fs::path home = fs::current_path();
    const fs::path docs = home / "docs";
    fs::create_directories(docs);
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const fs::path settings = fs::path(dataHome) / "Velorith" / "settings.ini";
    const std::vector<std::pair<std::string, std::string>> env = {
        {"ZARVEL_PLAYTHROUGH_SEED", kSeed},
        {"XDG_DOCUMENTS_DIR", docs.string()},
    };
    auto with = [&env](const char *script) {
        auto all = env;
        all.emplace_back("ZARVEL_PLAYTHROUGH", script);
        return all;
    };

    // First start: chooser, welcome, hangar, a run to a fight, save and quit.
    Process first = Process::Start(Program(), home / "first", {}, with("new"));
    const int firstStatus = first.Wait(kRunTimeout);
    const Notes one(home / "first" / "playthrough.txt");
    EXPECT_EQ(firstStatus, 0) << first.Err() << one.All();
    EXPECT_EQ(one["failed"], "") << one.All() << first.Log();
    EXPECT_TRUE(one.Has("step", "save-and-quit")) << one.All();
    EXPECT_EQ(one["chooser-alone"], "yes") << "the title waits until a language is chosen";
    EXPECT_EQ(one["welcome"], "yes") << "a first start shows the welcome";
    EXPECT_NE(one["enemy-hull-dropped"], "") << one.All();
    EXPECT_NE(one["saved-enemy-hull"], "none") << one.All();
    EXPECT_TRUE(InOrder(first.Log(), {
                                         "Version: 1.6.13",
                                         "Loading settings",
                                         "Failed to load settings file!",
                                         "Starting up",
                                         "Loading text",
                                         "Video Initialized",
                                         "Animations Initialized!",
                                         "Blueprints Loaded!",
                                         "Generating world...",
                                         "Loading achievements...",
                                         "Loading score file...",
                                         "Running Game!",
                                     }));

    EXPECT_NE(ReadFile(settings).find("language=\r\n"), std::string::npos)
        << "English, the default texts, is a chosen language:\n"
        << ReadFile(settings);
    const Profile profile(UserFolder(docs) / "vx_prof.sav");
    EXPECT_EQ(profile.error, "");
    EXPECT_EQ(profile.version, 9);
    EXPECT_EQ(profile.games, 1);
    EXPECT_TRUE(fs::exists(UserFolder(docs) / "continue.sav")) << "save and quit keeps the run";

    const Grab chooser(home / "first" / "grab_chooser.ppm");
    EXPECT_TRUE(chooser.Near(kChooserRow));
    EXPECT_TRUE(chooser.Near(kChooserRowBody));
    const Grab title(home / "first" / "grab_title.ppm");
    EXPECT_TRUE(title.Near(kTitleCruiser));
    const Grab hangar(home / "first" / "grab_hangar.ppm");
    EXPECT_TRUE(hangar.Near(kHangarClamp));
    // The pause menu's frame at the place the menu reports: a corner stud
    // and the body inside the outline.
    std::istringstream pauseAt(one["pause-position"]);
    int px = -1000, py = -1000;
    pauseAt >> px >> py;
    const Grab pause(home / "first" / "grab_pause.ppm");
    EXPECT_TRUE(pause.Near(px + 8, py + 8, {0xa9, 0xc6, 0xd4}));
    EXPECT_TRUE(pause.Near(px + 5, py + 150, {0x1c, 0x2b, 0x36}));

    // Second start: no chooser, no welcome; continue restores the fight.
    Process second = Process::Start(Program(), home / "second", {}, with("continue"));
    const int secondStatus = second.Wait(kRunTimeout);
    const Notes two(home / "second" / "playthrough.txt");
    EXPECT_EQ(secondStatus, 0) << second.Err() << two.All();
    EXPECT_EQ(two["failed"], "") << two.All() << second.Log();
    EXPECT_TRUE(two.Has("step", "quit")) << two.All();
    EXPECT_EQ(two["chooser"], "no");
    EXPECT_EQ(two["welcome"], "no");
    EXPECT_EQ(two["loaded-beacon"], one["saved-beacon"]);
    EXPECT_EQ(two["loaded-enemy-hull"], one["saved-enemy-hull"]);
    EXPECT_EQ(two["save-file"], "gone") << "a loaded run leaves no save behind";
    EXPECT_TRUE(two.Has("step", "fight-goes-on")) << two.All();
    EXPECT_TRUE(InOrder(second.Log(), {"Loading settings", "Starting up", "Loading score file...", "Running Game!"}));
    EXPECT_EQ(second.Log().find("Failed to load settings file!"), std::string::npos);
    EXPECT_EQ(Profile(UserFolder(docs) / "vx_prof.sav").games, 1) << "continuing is not another game";

    // The continue button, active, in its plain look.
    const Grab title2(home / "second" / "grab_continue.ppm");
    EXPECT_TRUE(title2.Near(kContinueOn));
}

// A quit while most of the package's loads are in flight: the program frees
// what it started and ends at once, instead of its engine's teardown
// waiting for ever on reads nobody will collect.
TEST(Playthrough, QuitLateInLoadingEndsTheProgram)
{
    const fs::path home = fs::current_path();
    Process game = Process::Start(Program(), home / "game", {}, {{"ZARVEL_PLAYTHROUGH", "quit-loading"}});
    const int status = game.Wait(std::chrono::seconds(120));
    const Notes notes(home / "game" / "playthrough.txt");
    EXPECT_EQ(status, 0) << game.Err() << notes.All();
    EXPECT_NE(notes["quit-at"], "") << notes.All();
    EXPECT_TRUE(InOrder(game.Log(), {"Starting up", "Resource Loading Failure (or voluntary quit)!"})) << game.Log();
    EXPECT_EQ(game.Log().find("Running Game!"), std::string::npos);
}

}  // namespace

}  // namespace playthrough_test
