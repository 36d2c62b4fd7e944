// labels: e2e
// The real program, started as a player would start it: offscreen display,
// silent audio, a HOME of each case's own, and the package built beside it.
// A start is waited for as long as the program makes progress (a sanitized
// preload of the package on a busy machine takes minutes); the other waits
// are bounded by time-outs sized for the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_process.h"

namespace ZarvelGame_test {

namespace fs = std::filesystem;
using game_process::InOrder;
using game_process::ReadFile;

namespace {

// A start that neither writes to its log nor uses the processor this long is stuck.
constexpr auto kStartStall = std::chrono::seconds(120);
// Waits for what follows a start (the store client's calls, a pass of the main loop).
constexpr auto kRunTimeout = std::chrono::seconds(240);
constexpr auto kExitTimeout = std::chrono::seconds(60);

fs::path program()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame";
}

// The folder of the running case, made afresh for it: the cases of this
// program run in one process too, and each must find no folder, log, settings
// or lock of an earlier one.
fs::path here()
{
    static std::string current;
    static fs::path folder;
    static int made = 0;
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    if (name != current || folder.empty()) {
        current = name;
        folder = fs::current_path() / (std::to_string(++made) + "." + name);
        fs::create_directories(folder);
    }
    return folder;
}

// The case's player: home, data and settings folders (where the one-copy lock
// lies too), shared by every start of the case.
fs::path user()
{
    return here() / "user";
}

std::vector<std::pair<std::string, std::string>> userEnvironment()
{
    const fs::path home = user();
    fs::create_directories(home / ".local" / "share");
    fs::create_directories(home / ".config");
    fs::create_directories(home / "runtime");
    return {
        {"HOME", home.string()},
        {"XDG_DATA_HOME", (home / ".local" / "share").string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_STATE_HOME", (home / ".local" / "state").string()},
        {"XDG_RUNTIME_DIR", (home / "runtime").string()},
    };
}

// The program with the waits of these tests; every start has a folder of its own.
struct Game : game_process::Process {
    Game(game_process::Process &&p) : game_process::Process(std::move(p)) {}

    static Game Start(const fs::path &exe, const fs::path &folder, const std::vector<std::string> &args,
                      const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        EXPECT_FALSE(fs::exists(folder)) << folder << " belongs to an earlier start";
        std::vector<std::pair<std::string, std::string>> all = userEnvironment();
        all.insert(all.end(), env.begin(), env.end());
        return Game(game_process::Process::Start(exe, folder, args, all));
    }
    bool WaitForStart() { return WaitForLogWhileWorking("Running Game!\n", kStartStall); }
    bool WaitForLine(const std::string &line) { return WaitForLog(line, kRunTimeout); }
    int Wait() { return game_process::Process::Wait(kExitTimeout); }
    int Stop() { return game_process::Process::Stop(kExitTimeout); }
};

TEST(ZarvelGame, StartsUpInOrderAndQuitsCleanlyOnTerm)
{
    Game game = Game::Start(program(), here() / "game", {});
    ASSERT_TRUE(game.WaitForStart()) << game.Log() << game.Err();
    EXPECT_TRUE(InOrder(game.Log(), {
                                        "Version: 1.6.13",
                                        "Loading settings",
                                        "Starting up",
                                        "Loading text",
                                        "Initializing Video",
                                        "Video: 1280x720, windowed",
                                        "Video Initialized",
                                        "Renderer: ",
                                        "Creating FBO...",
                                        "Starting audio library...",
                                        "Audio Initialized!",
                                        "Initializing animations...",
                                        "Animations Initialized!",
                                        "Loading Ship Blueprints....",
                                        "Blueprints Loaded!",
                                        "Initializing Sound Data....",
                                        "Generating world...",
                                        "Loading achievements...",
                                        "Loading score file...",
                                        "Running Game!",
                                    }));
    EXPECT_EQ(game.Stop(), 0) << game.Err();
    EXPECT_TRUE(fs::exists(user() / ".local" / "share" / "Velorith" / "settings.ini"));
}

TEST(ZarvelGame, SecondInstanceIsRefusedAndTheFirstRunsOn)
{
    Game first = Game::Start(program(), here() / "first", {});
    ASSERT_TRUE(first.WaitForStart()) << first.Log() << first.Err();

    // Other working folders, the same user and so the same profile and
    // save: a lock kept in the working folder, or in a runtime folder that
    // a start from a shell may lack or name otherwise, would let these
    // through.
    const fs::path otherRuntime = here() / "other-runtime";
    fs::create_directories(otherRuntime);
    const struct {
        const char *what;
        std::vector<std::pair<std::string, std::string>> env;
    } starts[] = {
        {"the same environment", {}},
        {"no runtime folder", {{"XDG_RUNTIME_DIR", ""}}},
        {"another runtime folder", {{"XDG_RUNTIME_DIR", otherRuntime.string()}}},
    };
    int n = 0;
    for (const auto &start : starts) {
        SCOPED_TRACE(start.what);
        Game second = Game::Start(program(), here() / ("second" + std::to_string(n++)), {}, start.env);
        EXPECT_EQ(second.Wait(), 1);
        EXPECT_NE(second.Err().find("There is another Zarvel instance running!"), std::string::npos) << second.Err();
        EXPECT_FALSE(fs::exists(second.Folder() / "Zarvel.log"));
    }

    EXPECT_TRUE(first.Alive());
    EXPECT_EQ(first.Stop(), 0);
}

TEST(ZarvelGame, DirectXArgumentStillOpensTheGame)
{
    Game game = Game::Start(program(), here() / "game", {"-directx"});
    ASSERT_TRUE(game.WaitForStart()) << game.Log() << game.Err();
    EXPECT_EQ(game.Stop(), 0);
}

TEST(ZarvelGame, RunsWithoutAnAudioDevice)
{
    // The disk driver cannot open its file in a folder that does not exist.
    Game game = Game::Start(program(), here() / "game", {},
                            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (here() / "no/such/folder/out.raw").string()}});
    ASSERT_TRUE(game.WaitForStart()) << game.Log() << game.Err();
    EXPECT_EQ(game.Log().find("Audio Initialized!"), std::string::npos);
    EXPECT_EQ(game.Stop(), 0);
}

TEST(ZarvelGame, WithoutItsPackageItSaysSoAndFails)
{
    const fs::path lonely = here() / "lonely";
    fs::create_directories(lonely);
    fs::copy_file(program(), lonely / "ZarvelGame");
    // Every library the program finds beside itself comes along; only the package stays behind.
    for (const fs::directory_entry &entry : fs::directory_iterator(program().parent_path())) {
        if (entry.path().extension() == ".so") fs::copy_file(entry.path(), lonely / entry.path().filename());
    }
    Game game = Game::Start(lonely / "ZarvelGame", here() / "game", {});
    EXPECT_EQ(game.Wait(), 1);
    EXPECT_NE(game.Err().find("zarvel.dat"), std::string::npos) << game.Err();
    // It says where it looked: beside the program.
    EXPECT_NE(game.Err().find("looked for at " + (lonely / "zarvel.dat").string()), std::string::npos) << game.Err();
    EXPECT_EQ(game.Log().find("Running Game!"), std::string::npos);
}

// The store client absent, failing and present: the game plays on in every
// case, and its credentials appear nowhere it writes.
struct StoreCase {
    const char *name;
    bool credentials;
    const char *scenario;  // null: no VESTREL_SIM
    const char *line;
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

class ZarvelGameStore : public ::testing::TestWithParam<StoreCase> {};

TEST_P(ZarvelGameStore, ReportsTheClientAndKeepsTheCredentialsToItself)
{
    const StoreCase &c = GetParam();
    // Distinctive values, made here so that they could be found if leaked.
    const std::string id = "90817263544536271";
    std::string secret;
    for (int i = 0; i < 64; i++) secret += "fedcba9876543210"[(i * 5 + 1) % 16];

    const fs::path folder = here() / "game";
    const fs::path calls = folder / "calls.txt";
    // Empty counts as unset, whatever the test runner's own environment holds.
    std::vector<std::pair<std::string, std::string>> env = {
        {"ZARVEL_STORE_CLIENT_ID", c.credentials ? id : ""},
        {"ZARVEL_STORE_CLIENT_SECRET", c.credentials ? secret : ""},
        {"VESTREL_SIM", ""},
    };
    if (c.scenario) {
        const fs::path scenario = here() / "scenario.txt";
        std::ofstream(scenario) << c.scenario << "\ncalls=" << calls.string() << "\n";
        env.back().second = scenario.string();
    }
    Game game = Game::Start(program(), folder, {}, env);
    ASSERT_TRUE(game.WaitForStart()) << game.Log() << game.Err();
    EXPECT_TRUE(InOrder(game.Log(), {"Creating FBO...", c.line, "Running Game!"}));
    const bool initialised = std::string(c.line) == "VestrelAPI initialized.";
    if (initialised) {
        // Pumped once a pass of the main loop.
        const auto end = std::chrono::steady_clock::now() + kRunTimeout;
        while (ReadFile(calls).find("ProcessData") == std::string::npos && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_EQ(game.Stop(), 0) << game.Err();
    if (initialised) {
        EXPECT_TRUE(InOrder(ReadFile(calls), {"Init", "GetError", "SignIn 0 0", "ProcessData", "Shutdown"}));
    }
    for (const fs::path &written : {folder / "Zarvel.log", calls, folder / "out.txt", folder / "err.txt"}) {
        const std::string text = ReadFile(written);
        EXPECT_EQ(text.find(id), std::string::npos) << written;
        EXPECT_EQ(text.find(secret), std::string::npos) << written;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Client, ZarvelGameStore,
    ::testing::Values(
        StoreCase{"NoCredentials", false, "",
                  "VestrelAPI initialization failed. No client id and/or secret key given."},
        StoreCase{"ClientAbsent", true, nullptr, "VestrelAPI initialization failed. Reason: store client not running"},
        StoreCase{"ClientFails", true, "init_error=service unavailable",
                  "VestrelAPI initialization failed. Reason: service unavailable"},
        StoreCase{"ClientRuns", true, "signin_after=3\nach ACH_SECTOR_5 open Sector Five|Reach the fifth sector.",
                  "VestrelAPI initialized."}),
    [](const ::testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.name); });

// A profile holding an achievement the store client has not got: once the
// client's statistics arrive, the achievement restored from the profile is
// sent to it.
TEST(ZarvelGame, AchievementFromTheProfileReachesTheStoreClient)
{
    const fs::path folder = here() / "game";
    const fs::path docs = here() / "docs";
    const fs::path user = docs / "My Games" / "Velorith";
    fs::create_directories(user);
    std::string profile;
    auto put = [&profile](int32_t value) {
        for (int i = 0; i < 4; i++) profile.push_back(char((uint32_t(value) >> (8 * i)) & 0xff));
    };
    auto putText = [&profile, &put](const std::string &text) {
        put(int32_t(text.size()));
        profile += text;
    };
    put(9);  // version
    put(0);  // opened list
    put(1);
    putText("ACH_SECTOR_5");
    put(1);
    for (int ship = 0; ship < 12; ship++) {
        put(ship == 0 ? 1 : 0);
        put(0);
    }
    put(0);  // top scores
    put(0);  // ship bests
    for (int i = 0; i < 10; i++) put(0);  // statistics, games, victories
    for (int i = 0; i < 5; i++) {
        put(0);
        putText("");
        putText("");
        put(1);
    }
    std::ofstream(user / "vx_prof.sav", std::ios::binary) << profile;

    const fs::path calls = folder / "calls.txt";
    const fs::path scenario = here() / "scenario.txt";
    std::ofstream(scenario) << "signin_after=3\nach ACH_SECTOR_5 open Sector Five|Reach the fifth sector.\ncalls="
                            << calls.string() << "\n";
    Game game = Game::Start(program(), folder, {},
                            {{"ZARVEL_STORE_CLIENT_ID", "90817263544536271"},
                             {"ZARVEL_STORE_CLIENT_SECRET", std::string(64, 'c')},
                             {"VESTREL_SIM", scenario.string()},
                             {"XDG_DOCUMENTS_DIR", docs.string()}});
    ASSERT_TRUE(game.WaitForStart()) << game.Log() << game.Err();
    EXPECT_TRUE(game.WaitForLine("Pellix stats received")) << game.Log();
    const auto end = std::chrono::steady_clock::now() + kRunTimeout;
    while (ReadFile(calls).find("SetAchievement ACH_SECTOR_5") == std::string::npos &&
           std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(game.Stop(), 0) << game.Err();
    EXPECT_TRUE(InOrder(ReadFile(calls), {"Init", "SignIn 0 0", "ProcessData", "SetAchievement ACH_SECTOR_5"}))
        << game.Log();
    // The profile was read, not replaced by a fresh one.
    EXPECT_NE(ReadFile(user / "vx_prof.sav").find("ACH_SECTOR_5"), std::string::npos);
}

}  // namespace

}  // namespace ZarvelGame_test
