// labels: ui long
// A refused file changes nothing of the other, through the real program: a
// run save cut inside one of its blocks, refused from the title's continue,
// leaves the profile byte for byte as it was; a profile cut inside one of
// its blocks, set aside at the start, leaves the run save as it was.  Each
// start leaves by one of the ways out of the program: the title's quit, the
// window's close (the message a window manager sends) and SIGTERM (a
// session's end).
//
// One continue per start: a refused save turns the title's continue off
// until the title opens again.  So each case is one start, and the cases are
// a sample of blocks under each way out rather than every block under every
// way (the in-process tests of the run save and the profile cut every
// block).  Window close and SIGTERM reach the game as the same quit request,
// which records the run as finished: a refused run that left anything
// behind shows there most, so most blocks go under SIGTERM; the title's quit
// and the window's close each take the first block that changes what a
// later profile save writes (the score, the run flags) and the last one
// (everything before it read).
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/WorldManager.h"
#include "Utilities/FileHelper.h"
#include "autopilot.h"
#include "game_process.h"
#include "game_window.h"
#include "progress_world.h"
#include "save_anywhere.h"
#include "screen_marks.h"

namespace refused_files_test {

namespace fs = std::filesystem;
using game_process::Process;
using game_window::GameWindow;

namespace {

using Bytes = std::vector<uint8_t>;

// A start under a busy machine: waits run while the program makes progress.
constexpr auto kStall = std::chrono::seconds(120);
constexpr auto kExitTimeout = std::chrono::seconds(120);

fs::path Program() { return fs::read_symlink("/proc/self/exe").parent_path() / "ZarvelGame"; }

Bytes Read(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path &path, const Bytes &bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file cut inside its block [start, end): the reader runs out there.
Bytes CutInside(const Bytes &whole, size_t start, size_t end)
{
    return Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(start + (end - start) / 2));
}

struct NamedBlock {
    std::string name;
    size_t start = 0, end = 0;
};

// The blocks of a profile as ScoreKeeper::Save lays them out, walked over
// its bytes; achievements without a victory record only.
std::vector<NamedBlock> ProfileBlocks(const Bytes &file)
{
    std::vector<NamedBlock> blocks;
    size_t at = 0;
    auto intAt = [&file](size_t where) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | file.at(where + size_t(i));
        return int(v);
    };
    auto skipString = [&] { at += 4 + size_t(intAt(at)); };
    auto block = [&](const std::string &name, const auto &walk) {
        const size_t start = at;
        walk();
        blocks.push_back({name, start, at});
    };
    auto record = [&] {
        skipString();
        skipString();
        at += 5 * 4;
    };
    block("version", [&] { at += 4; });
    block("opened list", [&] { at += 4; });
    block("achievements", [&] {
        const int n = intAt(at);
        at += 4;
        for (int i = 0; i < n; ++i) {
            skipString();
            at += 4;
        }
    });
    block("unlocked layouts", [&] { at += 12 * 2 * 4; });
    block("top scores", [&] {
        const int n = intAt(at);
        at += 4;
        for (int i = 0; i < n; ++i) record();
    });
    block("ship bests", [&] {
        const int n = intAt(at);
        at += 4;
        for (int i = 0; i < n; ++i) record();
    });
    block("statistics", [&] { at += 4 * 2 * 4; });
    block("games and victories", [&] { at += 2 * 4; });
    block("crew records", [&] {
        for (int i = 0; i < 5; ++i) {
            at += 4;
            skipString();
            skipString();
            at += 4;
        }
    });
    EXPECT_EQ(at, file.size()) << "the profile's blocks do not make the file";
    return blocks;
}

// The two files every case starts from, made once through the game's own
// writers: a run saved at the start of a fight, and a profile with
// something in every block.
struct Files {
    Bytes save;
    std::vector<NamedBlock> saveBlocks;
    Bytes profile;
    std::vector<NamedBlock> profileBlocks;
    std::string error;
};

Files MakeFiles()
{
    Files files;
    {
        autopilot::Session session;
        if (!session.Ok()) {
            files.error = session.Error();
            return files;
        }
        std::unique_ptr<WorldManager> world = session.StartRun(3);
        autopilot::Autopilot pilot(*world, 3);
        for (int frame = 0; frame < 60 * 60 * 20 && world->ships.empty(); ++frame) pilot.Frame();
        if (world->ships.empty()) {
            files.error = "no fight within 20 minutes of play";
            return files;
        }
        size_t at = 0;
        for (const save_anywhere::Block &block : save_anywhere::SaveBlocks(*world)) {
            files.saveBlocks.push_back({block.name, at, at + block.bytes.size()});
            at += block.bytes.size();
        }
        files.save = Read(FileHelper::getSaveFile());
        autopilot::Session::EndWorld(world);
    }
    if (!progress_world::Reset(&files.error)) return files;
    ScoreKeeper &keeper = ScoreKeeper::Keeper;
    AchievementTracker::Tracker.ForceUnlock("ACH_SECTOR_5", 2, 0);
    keeper.UnlockShip(2, 0, false, true);
    TopScore score;
    score.name = "Blade";
    score.blueprint = "PLAYER_SHIP_MANTIS_2";
    score.score = 700;
    score.sector = 6;
    score.difficulty = 1;
    keeper.AddTopScore(score, 0);
    for (int i = 0; i < STAT_TOTAL; i++) {
        keeper.stats[i].max = 10 + i;
        keeper.stats[i].total = 100 + i;
    }
    keeper.gamesPlayed = 7;
    SCrewStats crew;
    crew.stat[CREW_STAT_JUMPS] = 30;
    crew.name = "Ada";
    crew.species = "mantis";
    keeper.UpdateCrewStat(crew);
    keeper.Save(false);
    files.profile = Read(FileHelper::getUserFolder() + ScoreKeeper::PROFILE_FILE);
    files.profileBlocks = ProfileBlocks(files.profile);
    progress_world::Clean();
    return files;
}

const Files &TheFiles()
{
    static const Files files = MakeFiles();
    return files;
}

enum class Way { TitleQuit, WindowClose, Sigterm };

struct Case {
    bool damagedSave;  // else the profile is the damaged one
    const char *block;
    Way way;
};

std::string CaseName(const Case &c)
{
    std::string name = c.damagedSave ? "Save_" : "Profile_";
    for (const char *p = c.block; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    name += c.way == Way::TitleQuit ? "_TitleQuit" : c.way == Way::WindowClose ? "_WindowClose" : "_Sigterm";
    return name;
}

void PrintTo(const Case &c, std::ostream *out) { *out << CaseName(c); }

class RefusedFile : public ::testing::TestWithParam<Case> {};

TEST_P(RefusedFile, LeavesTheOtherFileByteForByte)
{
    const Case &c = GetParam();
    // The documents folder the run save and the profile live in, for this
    // process's writers and the program alike.
    const fs::path docs = fs::current_path() / "docs";
    fs::create_directories(docs);
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    const Files &files = TheFiles();
    ASSERT_TRUE(files.error.empty()) << files.error;

    const std::vector<NamedBlock> &blocks = c.damagedSave ? files.saveBlocks : files.profileBlocks;
    const NamedBlock *block = nullptr;
    for (const NamedBlock &b : blocks) {
        if (b.name == c.block) block = &b;
    }
    ASSERT_NE(block, nullptr) << "no block " << c.block;
    ASSERT_GT(block->end, block->start) << c.block << " is empty in this file";

    const fs::path folder = FileHelper::getUserFolder();
    const fs::path savePath = FileHelper::getSaveFile();
    const fs::path profilePath = folder / ScoreKeeper::PROFILE_FILE;
    const Bytes &whole = c.damagedSave ? files.save : files.profile;
    const Bytes damaged = CutInside(whole, block->start, block->end);
    Write(savePath, c.damagedSave ? damaged : files.save);
    Write(profilePath, c.damagedSave ? files.profile : damaged);
    const fs::path other = c.damagedSave ? profilePath : savePath;
    const Bytes otherBefore = Read(other);

    // The language chosen before: the title opens at once.
    const fs::path run = fs::current_path() / "game";
    fs::create_directories(run);
    Write(run / "settings.ini", Bytes{'l', 'a', 'n', 'g', 'u', 'a', 'g', 'e', '=', 'e', 'n', '\n'});
    Process game = Process::Start(Program(), run, {}, {{"XDG_DOCUMENTS_DIR", docs.string()}});
    ASSERT_TRUE(game.WaitForLogWhileWorking("Running Game!\n", kStall)) << game.Log() << game.Err();
    GameWindow window;
    ASSERT_TRUE(window.Find(game.Pid())) << "no window of the game";
    // Away from the buttons, so that the title shows its plain look.
    window.MoveTo(300, 200);
    ASSERT_TRUE(window.WaitFor(screen_marks::kTitleCruiser)) << "the title";

    if (c.damagedSave) {
        ASSERT_TRUE(window.WaitFor(screen_marks::kContinueOn)) << "continue is offered";
        ASSERT_TRUE(window.PressWhenHovered(screen_marks::kContinueOn.x, 300)) << "continue";
        ASSERT_TRUE(game.WaitForLog("Continue refused", kStall)) << game.Log();
        EXPECT_NE(game.Log().find("Loading the run failed at"), std::string::npos) << game.Log();
        EXPECT_TRUE(window.WaitFor(screen_marks::kTitleCruiser)) << "the title stays";
    } else {
        EXPECT_NE(game.Log().find("is damaged; a copy is kept"), std::string::npos) << game.Log();
    }

    switch (c.way) {
    case Way::TitleQuit:
        ASSERT_TRUE(window.PressWhenHovered(1070, 648)) << "quit";
        EXPECT_EQ(game.Wait(kExitTimeout), 0) << game.Log() << game.Err();
        break;
    case Way::WindowClose:
        ASSERT_TRUE(window.Close());
        EXPECT_EQ(game.Wait(kExitTimeout), 0) << game.Log() << game.Err();
        break;
    case Way::Sigterm:
        EXPECT_EQ(game.Stop(kExitTimeout), 0) << game.Log() << game.Err();
        break;
    }

    EXPECT_TRUE(Read(other) == otherBefore) << other << " changed; the log:\n" << game.Log();
    if (c.damagedSave) {
        EXPECT_TRUE(Read(savePath) == damaged) << "the refused save is kept as it was";
    } else {
        EXPECT_TRUE(Read(folder / "vx_prof.bad.sav") == damaged) << "the damaged profile is set aside";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, RefusedFile,
    ::testing::Values(Case{true, "header", Way::Sigterm}, Case{true, "score", Way::Sigterm},
                      Case{true, "run flags", Way::Sigterm}, Case{true, "player ship", Way::Sigterm},
                      Case{true, "star map", Way::Sigterm}, Case{true, "enemy ship", Way::Sigterm},
                      Case{true, "boss", Way::Sigterm}, Case{true, "score", Way::TitleQuit},
                      Case{true, "boss", Way::TitleQuit}, Case{true, "run flags", Way::WindowClose},
                      Case{true, "boss", Way::WindowClose}, Case{false, "version", Way::TitleQuit},
                      Case{false, "achievements", Way::Sigterm}, Case{false, "top scores", Way::Sigterm},
                      Case{false, "ship bests", Way::WindowClose}, Case{false, "crew records", Way::Sigterm}),
    [](const ::testing::TestParamInfo<Case> &info) { return CaseName(info.param); });

}  // namespace

}  // namespace refused_files_test
