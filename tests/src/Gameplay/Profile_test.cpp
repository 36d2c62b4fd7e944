// labels: unit
// The profile file over the game's own package: the fresh file byte for
// byte, a rich profile written, read and written again unchanged, every older
// version read into unlocks, achievements and lists, the order the file names
// are tried in, damaged and cut files read as far as they are whole and kept
// aside, and saves that fail or are killed leaving the old profile in place.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include "layout_cards.h"
#include "Gameplay/TutorialManager.h"
#include "progress_world.h"
#include "resource_limit.h"
#include "unreadable_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace Profile_test {

namespace {

using progress_world::Bytes;
using progress_world::ReadFile;
using progress_world::UserFile;
using progress_world::WriteFile;
namespace fs = std::filesystem;

ScoreKeeper &Keeper() { return ScoreKeeper::Keeper; }

// With ZARVEL_PROFILE_SEEDS naming a folder, the files the tests make go
// there as the seed corpus of the `profile` fuzz target.
void Seed(const std::string &name, const std::vector<uint8_t> &bytes)
{
    if (const char *folder = std::getenv("ZARVEL_PROFILE_SEEDS")) WriteFile(std::string(folder) + "/" + name, bytes);
}
AchievementTracker &Tracker() { return AchievementTracker::Tracker; }

class ProfileTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { progress_world::Close(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        Settings::settings.openedList = 3;
    }

    static std::vector<uint8_t> Profile() { return ReadFile(UserFile("vx_prof.sav")); }

    // A fresh keeper and tracker loading what is on disk.
    static void Reload()
    {
        Keeper() = ScoreKeeper();
        Tracker().LoadAchievementDescriptions();
        Keeper().OnInit();
    }

    static TopScore Score(const std::string &name, const std::string &blueprint, int score, int sector, bool victory,
                          int difficulty, bool advanced)
    {
        TopScore s;
        s.name = name;
        s.blueprint = blueprint;
        s.score = score;
        s.sector = sector;
        s.victory = victory;
        s.difficulty = difficulty;
        s.advancedContent = advanced;
        return s;
    }

    // A profile with something in every part of the file.
    static void MakeRich()
    {
        Tracker().ForceUnlock("ACH_SECTOR_5", 2, 0);
        Tracker().ForceUnlock("ACH_PACIFIST", 1, 0);
        Keeper().UnlockShip(2, 0, false, true);
        Keeper().UnlockShip(6, 2, false, true);
        Keeper().AddTopScore(Score("Kestrel", "PLAYER_SHIP_HARD", 900, 8, true, 2, true), 0);
        Keeper().AddTopScore(Score("Blade", "PLAYER_SHIP_MANTIS_2", 700, 6, false, 1, false), 0);
        Keeper().AddTopScore(Score("Rock", "PLAYER_SHIP_ROCK_3", 300, 3, false, 0, true), 0);
        for (int i = 0; i < STAT_TOTAL; i++) {
            Keeper().stats[i].max = 10 + i;
            Keeper().stats[i].total = 100 + i;
        }
        Keeper().gamesPlayed = 7;
        Keeper().victories = 1;
        SCrewStats crew;
        crew.stat[CREW_STAT_KILLS] = 12;
        crew.stat[CREW_STAT_JUMPS] = 30;
        crew.name = "Ada";
        crew.species = "mantis";
        crew.male = false;
        Keeper().UpdateCrewStat(crew);
    }
};

// The fresh profile as its layout reads: version, opened list, no
// achievements, ship 0's first layout, empty lists, zero counters and five
// empty crew records.
TEST_F(ProfileTest, FreshProfileIsTheDocumentedBytes)
{
    Keeper().WipeProfile(true);
    Bytes expected;
    expected.Int(9).Int(3).Int(0);
    expected.Int(1).Int(0);
    for (int ship = 1; ship < 12; ship++) expected.Int(0).Int(0);
    expected.Int(0).Int(0);
    for (int i = 0; i < 8; i++) expected.Int(0);
    expected.Int(0).Int(0);
    for (int i = 0; i < 5; i++) expected.Int(0).Str("").Str("").Int(1);
    EXPECT_EQ(Profile(), expected.data);
    EXPECT_FALSE(fs::exists(UserFile("vx_prof.new.sav")));
    Seed("fresh-v9", expected.data);
}

// The score record keeps the score before the sector, and the ship lists go
// flattened in ship and layout order with no counts of their own.
TEST_F(ProfileTest, ScoreRecordsAndShipListsAreLaidOutInOrder)
{
    // Sectors below five: no achievement record comes before the lists.
    Keeper().AddTopScore(Score("Blade", "PLAYER_SHIP_MANTIS_2", 700, 3, false, 1, false), 0);
    Keeper().AddTopScore(Score("Hard", "PLAYER_SHIP_HARD", 50, 2, false, 0, true), 0);
    Keeper().Save(false);
    auto record = [](const char *name, const char *bp, int score, int sector, int difficulty, int advanced) {
        return Bytes().Str(name).Str(bp).Int(score).Int(sector).Int(0).Int(difficulty).Int(advanced);
    };
    Bytes lists;
    lists.Int(2).Add(record("Blade", "PLAYER_SHIP_MANTIS_2", 700, 3, 1, 0)).Add(record("Hard", "PLAYER_SHIP_HARD", 50, 2, 0, 1));
    lists.Int(2).Add(record("Hard", "PLAYER_SHIP_HARD", 50, 2, 0, 1)).Add(record("Blade", "PLAYER_SHIP_MANTIS_2", 700, 3, 1, 0));
    const std::vector<uint8_t> file = Profile();
    const size_t start = 3 * 4 + 24 * 4;
    ASSERT_GE(file.size(), start + lists.data.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + start, file.begin() + start + lists.data.size()), lists.data);
}

TEST_F(ProfileTest, RichProfileSavedLoadedAndSavedAgainIsTheSameFile)
{
    MakeRich();
    Keeper().Save(false);
    const std::vector<uint8_t> first = Profile();
    Seed("rich-v9", first);

    Reload();
    EXPECT_FALSE(Keeper().firstRun);
    EXPECT_EQ(Profile(), first);
    EXPECT_TRUE(Keeper().GetShipUnlocked(2, 0));
    EXPECT_TRUE(Keeper().GetShipUnlocked(6, 2));
    ASSERT_EQ(Keeper().topScores.size(), 3u);
    EXPECT_EQ(Keeper().topScores[1].blueprint, "PLAYER_SHIP_MANTIS_2");
    EXPECT_EQ(Keeper().crewStats[CREW_STAT_JUMPS].name, "Ada");
    EXPECT_FALSE(Keeper().crewStats[CREW_STAT_JUMPS].male);
    EXPECT_FALSE(Keeper().crewStats[CREW_STAT_JUMPS].newStat);
    EXPECT_EQ(Keeper().newestHighScore, -1);
    EXPECT_TRUE(Tracker().GetAchievement("ACH_PACIFIST")->unlocked);
    EXPECT_EQ(Tracker().GetAchievement("ACH_SECTOR_5")->difficulty, 2);
}

// Older files, written here field by field, come back as unlocks, lists and
// statistics; each version's quirks included.
TEST_F(ProfileTest, EveryOlderVersionIsRead)
{
    auto stats = [] {
        Bytes b;
        for (int i = 0; i < 4; i++) b.Int(20 + i).Int(200 + i);
        return b.Int(5).Int(2);  // games played, victories
    };
    auto crew = [] {
        Bytes b;
        for (int i = 0; i < 5; i++) b.Int(i).Str(i == 1 ? "Bo" : "").Str(i == 1 ? "rock" : "").Int(1);
        return b;
    };
    struct Row {
        int version;
        Bytes body;
        // What must hold after the load.
        std::vector<std::pair<int, int>> unlockedLayouts;
        std::vector<std::pair<int, int>> lockedLayouts;
        int topScores;
        int firstDifficulty;
        std::vector<std::string> achievements;
    };
    std::vector<Row> rows;
    {
        // Version 1: ship bits taken as they are (ship 0 cleared), five
        // records without difficulty (normal).
        Bytes b;
        b.Int(0).Int(0).Int(1);
        for (int i = 3; i < 12; i++) b.Int(0);
        b.Str("A").Str("PLAYER_SHIP_MANTIS").Int(400).Int(6).Int(1);
        for (int i = 0; i < 4; i++) b.Str("").Str("").Int(0).Int(0).Int(0);
        rows.push_back({1, b.Add(stats()), {{2, 0}}, {{0, 0}}, 1, 1, {"PLAYER_SHIP_MANTIS_VICTORY", "ACH_SECTOR_5"}});
    }
    {
        // Versions 2 and 3: unlock rules run; five records with difficulty.
        Bytes b;
        b.Int(1).Int(0).Int(0).Int(1);
        for (int i = 4; i < 12; i++) b.Int(0);
        b.Str("A").Str("PLAYER_SHIP_CIRCLE").Int(400).Int(2).Int(0).Int(2);
        b.Str("B").Str("PLAYER_SHIP_HARD").Int(100).Int(2).Int(0).Int(0);
        for (int i = 0; i < 3; i++) b.Str("").Str("").Int(0).Int(0).Int(0).Int(0);
        rows.push_back({2, b.Add(stats()), {{0, 0}, {3, 0}}, {{2, 0}}, 2, 2, {}});
    }
    auto v4plus = [&](int version, bool openedList) {
        Bytes b;
        if (openedList) b.Int(4);
        // Achievements: a plain one and a victory one.
        b.Int(2).Str("ACH_PACIFIST").Int(1).Str("PLAYER_SHIP_HARD_VICTORY").Int(1);
        if (version == 6) b.Int(0);
        if (version >= 7) b.Int(1).Int(-1).Int(-1);
        for (int ship = 0; ship < 12; ship++) {
            b.Int(ship == 0 || ship == 2 ? 1 : 0);
            if (version > 6) b.Int(ship == 2 || ship == 8 ? 1 : 0);
        }
        auto record = [version](Bytes &to, const char *bp, int score, int difficulty) {
            to.Str("S").Str(bp).Int(score).Int(3).Int(0).Int(difficulty);
            if (version > 6) to.Int(1);
        };
        b.Int(2);
        record(b, "PLAYER_SHIP_HARD", 500, 0);
        record(b, "PLAYER_SHIP_MANTIS", 400, 1);
        b.Int(1);
        record(b, "PLAYER_SHIP_HARD", 500, 0);
        return b.Add(stats()).Add(crew());
    };
    // Version 4: inverted difficulty, quest entries, ship 4 from the
    // victories; versions 4 and 5 skip the victory record's layouts.
    rows.push_back({4, v4plus(4, false), {{0, 0}, {2, 0}, {4, 0}}, {}, 2, 1,
                    {"ACH_PACIFIST", "PLAYER_SHIP_MANTIS_QUEST"}});
    rows.push_back({5, v4plus(5, false), {{0, 0}, {2, 0}, {4, 0}}, {}, 2, 0, {"ACH_PACIFIST"}});
    rows.push_back({6, v4plus(6, false), {{0, 0}, {2, 0}}, {{4, 0}}, 2, 0, {"ACH_PACIFIST"}});
    // Versions 7 and 8: layout C kept (but never for ship 8), victories
    // with their layouts.
    rows.push_back({7, v4plus(7, false), {{0, 0}, {2, 0}, {2, 2}}, {{8, 2}, {4, 0}}, 2, 0,
                    {"ACH_PACIFIST", "PLAYER_SHIP_HARD_VICTORY"}});
    rows.push_back({8, v4plus(8, false), {{0, 0}, {2, 0}, {2, 2}}, {{8, 2}}, 2, 0, {"PLAYER_SHIP_HARD_VICTORY"}});

    for (Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version);
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        Bytes file;
        file.Int(row.version).Add(row.body);
        WriteFile(UserFile("vx_prof.sav"), file.data);
        Seed("v" + std::to_string(row.version), file.data);
        Keeper().OnInit();
        EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.sav")));
        for (auto [ship, layout] : row.unlockedLayouts)
            EXPECT_TRUE(Keeper().unlocked[ship][layout]) << ship << "," << layout;
        for (auto [ship, layout] : row.lockedLayouts)
            EXPECT_FALSE(Keeper().unlocked[ship][layout]) << ship << "," << layout;
        ASSERT_EQ(int(Keeper().topScores.size()), row.topScores);
        EXPECT_EQ(Keeper().topScores[0].difficulty, row.firstDifficulty);
        EXPECT_EQ(Keeper().topScores[0].advancedContent, row.version > 6);
        for (const std::string &id : row.achievements) EXPECT_TRUE(Tracker().GetAchievement(id)->unlocked) << id;
        EXPECT_EQ(Keeper().stats[STAT_SCRAP].total, 202);
        EXPECT_EQ(Keeper().gamesPlayed, 5);
        if (row.version >= 4) EXPECT_EQ(Keeper().crewStats[CREW_STAT_KILLS].name, "Bo");
        // Rewritten at once in the current version.
        EXPECT_EQ(Profile().at(0), 9);
    }
}

TEST_F(ProfileTest, VersionFourTurnsThePathsOnAndVersionsBelowSixQueueTheLastShip)
{
    Bytes b;
    b.Int(4).Int(0);
    for (int ship = 0; ship < 12; ship++) b.Int(ship < 4 || ship == 9 || ship == 5 ? 1 : 0);
    b.Int(0).Int(0);
    for (int i = 0; i < 10; i++) b.Int(0);
    for (int i = 0; i < 5; i++) b.Int(0).Str("").Str("").Int(1);
    WriteFile(UserFile("vx_prof.sav"), b.data);
    Settings::settings.showPaths = false;
    Keeper().OnInit();
    EXPECT_TRUE(Settings::settings.showPaths);
    EXPECT_TRUE(Keeper().unlocked[9][0]);
    const std::vector<std::pair<int, int>> cards = layout_cards::Queued();
    EXPECT_NE(std::find(cards.begin(), cards.end(), std::make_pair(9, 0)), cards.end());
    EXPECT_EQ(Settings::settings.openedList, 1);
}

// vx_prof.sav before vx_prof.new.sav before prof.sav; whichever is read,
// vx_prof.sav is what gets written.
TEST_F(ProfileTest, FileNamesAreTriedInOrder)
{
    auto profileWithGames = [](int games) {
        Keeper() = ScoreKeeper();
        Keeper().gamesPlayed = games;
        Keeper().Save(false);
        return Profile();
    };
    const std::vector<uint8_t> one = profileWithGames(1), two = profileWithGames(2), three = profileWithGames(3);
    struct Row {
        bool current, temp, old;
        int games;
    };
    const Row rows[] = {{true, true, true, 1}, {false, true, true, 2}, {false, false, true, 3}, {true, false, true, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.games);
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        if (row.current) WriteFile(UserFile("vx_prof.sav"), one);
        if (row.temp) WriteFile(UserFile("vx_prof.new.sav"), two);
        if (row.old) WriteFile(UserFile("prof.sav"), three);
        Keeper().OnInit();
        EXPECT_EQ(Keeper().gamesPlayed, row.games);
        EXPECT_TRUE(fs::exists(UserFile("vx_prof.sav")));
        EXPECT_FALSE(fs::exists(UserFile("vx_prof.new.sav")));
        EXPECT_EQ(fs::exists(UserFile("prof.sav")), row.old);
        EXPECT_FALSE(Keeper().firstRun);
    }
}

TEST_F(ProfileTest, NoProfileIsAFirstRunAndWritesNothing)
{
    Settings::settings.bShowChangelog = false;
    Keeper().OnInit();
    EXPECT_TRUE(Keeper().firstRun);
    EXPECT_TRUE(Settings::settings.bShowChangelog);
    EXPECT_FALSE(fs::exists(UserFile("vx_prof.sav")));
    EXPECT_TRUE(Keeper().GetShipUnlocked(0, 0));
}

TEST_F(ProfileTest, TheTutorialWritesNothing)
{
    TutorialManager::Tutorial.bRunning = true;
    Keeper().Save(true);
    Keeper().WipeProfile(true);
    Keeper().UnlockShip(3, 0, true, true);
    EXPECT_FALSE(fs::exists(UserFile("vx_prof.sav")));
    EXPECT_FALSE(fs::exists(UserFile("vx_prof.new.sav")));
    EXPECT_FALSE(Keeper().bSavedScore);
}

// A file of a version outside the known ones is read as the newest reader
// reads it and kept; only one whose read fails is set aside, and what it
// gave before failing is dropped for the fresh profile.
TEST_F(ProfileTest, UnknownVersionsAreReadAndSetAsideOnlyWhenTheReadFails)
{
    MakeRich();
    Keeper().Save(false);
    const std::vector<uint8_t> rich = Profile();
    // The fields of the readers for versions below 6: no opened list, no
    // layout C, no extra content flag.
    auto older = [](int version) {
        Bytes b;
        b.Int(version).Int(0);
        for (int ship = 0; ship < 12; ship++) b.Int(ship == 3 ? 1 : 0);
        b.Int(0).Int(0);
        for (int i = 0; i < 8; i++) b.Int(i);
        b.Int(3).Int(0);
        for (int i = 0; i < 5; i++) b.Int(0).Str("").Str("").Int(1);
        return b.data;
    };
    auto newer = [&rich](int version) {
        std::vector<uint8_t> bytes = rich;
        Bytes head;
        head.Int(version);
        std::copy(head.data.begin(), head.data.end(), bytes.begin());
        return bytes;
    };
    const struct {
        int version;
        std::vector<uint8_t> file;
        int games;  // read; -1: set aside
    } rows[] = {
        {0, older(0), 3},
        {-3, older(-3), 3},
        {10, newer(10), 7},
        {0x7fffffff, newer(0x7fffffff), 7},
        {10, Bytes().Int(10).Int(1).Int(1).Int(1).Int(1).data, -1},
        {0, Bytes().Int(0).Int(0).Int(1).data, -1},
        {-3, std::vector<uint8_t>(rich.begin(), rich.begin() + 200), -1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " size " << row.file.size());
        progress_world::Clean();
        WriteFile(UserFile("vx_prof.sav"), row.file);
        Keeper().OnInit();
        EXPECT_EQ(Profile().at(0), 9);
        if (row.games >= 0) {
            EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.sav")));
            EXPECT_EQ(Keeper().gamesPlayed, row.games);
            EXPECT_EQ(Keeper().unlocked[3][0], row.games == 3);
        } else {
            EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.sav")), row.file);
            EXPECT_TRUE(progress_world::Logged("vx_prof.bad.sav"));
            EXPECT_FALSE(Keeper().unlocked[1][0]);
            EXPECT_EQ(Keeper().gamesPlayed, 0);
            EXPECT_TRUE(Keeper().topScores.empty());
        }
    }
}

// A profile that exists but was not read, or could not be set aside before
// its rewrite, is never written over while the game runs; the session still
// records its run for its own screens.  The start builds the statistics
// screen while the profile cannot be opened, first thing in its process.
TEST_F(ProfileTest, AProfileNotReadOrNotSetAsideIsNeverWrittenOver)
{
    MakeRich();
    Keeper().Save(false);
    const std::vector<uint8_t> rich = Profile();
    const std::vector<uint8_t> cut(rich.begin(), rich.begin() + std::ptrdiff_t(rich.size() - 10));
    const struct {
        const char *what;
        const char *name;
        std::vector<uint8_t> file;
        bool unreadable; // the open fails: no right to read it
        bool tinyFiles;  // the set-aside copy fails: no file may grow
    } rows[] = {
        {"unreadable profile", "vx_prof.sav", rich, true, false},
        {"unreadable temporary name", "vx_prof.new.sav", rich, true, false},
        {"unreadable old name", "prof.sav", rich, true, false},
        {"damaged, no copy possible", "vx_prof.sav", cut, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        progress_world::Clean();
        WriteFile(UserFile(row.name), row.file);
        {
            std::signal(SIGXFSZ, SIG_IGN);
            std::optional<UnreadableFile> unreadable;
            if (row.unreadable) unreadable.emplace(UserFile(row.name));
            ResourceLimit tiny(RLIMIT_FSIZE, row.tinyFiles ? 16 : RLIM_INFINITY);
            Keeper().OnInit();
        }
        std::signal(SIGXFSZ, SIG_DFL);
        EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.sav")));
        // A run finished, a ship unlocked, the quit's save: none reaches the
        // disk.
        Keeper().currentScore = Score("Late", "PLAYER_SHIP_HARD", 0, 4, false, 1, false);
        Keeper().stats[STAT_SCRAP].current = 400;
        Keeper().Save(true);
        ASSERT_EQ(Keeper().topScores.size(), row.unreadable ? 1u : 4u);
        Keeper().UnlockShip(5, 0, true, false);
        Keeper().Save(false);
        EXPECT_EQ(ReadFile(UserFile(row.name)), row.file);
        for (const char *other : {"vx_prof.sav", "vx_prof.new.sav", "prof.sav"}) {
            if (std::string(other) != row.name) EXPECT_FALSE(fs::exists(UserFile(other))) << other;
        }
    }
}

// Each damaged profile set aside takes the next free name: the earlier
// copies stay.
TEST_F(ProfileTest, SetAsideCopiesKeepTheEarlierOnes)
{
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 3; i++) files.push_back(Bytes().Int(9).Int(i).Int(5).data);
    for (const std::vector<uint8_t> &file : files) {
        WriteFile(UserFile("vx_prof.sav"), file);
        Keeper().OnInit();
    }
    EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.sav")), files[0]);
    EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.2.sav")), files[1]);
    EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.3.sav")), files[2]);
    EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.4.sav")));
}

// Every cut of a rich file and of old-version files: no crash, only whole
// records taken, the cut file kept aside.
TEST_F(ProfileTest, CutFilesKeepTheirWholeRecordsAndAreKeptAside)
{
    MakeRich();
    Keeper().Save(false);
    const std::vector<uint8_t> full = Profile();
    const std::vector<TopScore> fullScores = Keeper().topScores;
    for (size_t cut = 0; cut < full.size(); cut++) {
        SCOPED_TRACE(cut);
        progress_world::Clean();
        const std::vector<uint8_t> prefix(full.begin(), full.begin() + std::ptrdiff_t(cut));
        WriteFile(UserFile("vx_prof.sav"), prefix);
        // The statistics screen is no part of the read: its images, which
        // cannot be made without a display, would be decoded again per cut.
        Keeper().LoadProfile();
        ASSERT_EQ(ReadFile(UserFile("vx_prof.bad.sav")), prefix);
        ASSERT_LE(Keeper().topScores.size(), fullScores.size());
        for (size_t i = 0; i < Keeper().topScores.size(); i++) {
            EXPECT_EQ(Keeper().topScores[i].name, fullScores[i].name);
            EXPECT_EQ(Keeper().topScores[i].score, fullScores[i].score);
        }
        const int scrap = Keeper().stats[STAT_SCRAP].total;
        EXPECT_TRUE(scrap == 0 || scrap == 102) << scrap;
        const std::string holder = Keeper().crewStats[CREW_STAT_JUMPS].name;
        EXPECT_TRUE(holder.empty() || holder == "Ada") << holder;
    }
}

// A profile damaged inside, so that the reads after the damage fall on
// bytes out of place: only what was read whole before the damage is kept
// (the statistics and crew records, free numbers and names, only when their
// reading meets the file's end), and the file is kept aside as it was.
TEST_F(ProfileTest, DamagedProfileKeepsOnlyWhatWasReadWholeBeforeTheDamage)
{
    auto score = [](const std::string &name, const char *bp, int value) {
        return Bytes().Str(name).Str(bp).Int(value).Int(4).Int(0).Int(1).Int(0);
    };
    // The ship bests end with a long ship name, where a tail read one record
    // early takes its numbers from.
    const std::string longName = "The Long Named Cruiser Velorith";
    struct Parts {
        int achievementLength = -1;  // the stored length of the second id, -1 for its own
        int shipBestCount = 2;
    };
    auto build = [&](const Parts &p) {
        Bytes b;
        b.Int(9).Int(3).Int(2).Str("ACH_PACIFIST").Int(1);
        const std::string id = "ACH_SECTOR_5";
        if (p.achievementLength < 0) {
            b.Str(id);
        } else {
            b.Int(p.achievementLength);
            b.data.insert(b.data.end(), id.begin(), id.end());
        }
        b.Int(2);
        for (int ship = 0; ship < 12; ship++) b.Int(ship == 0 || ship == 2 ? 1 : 0).Int(0);
        b.Int(1).Add(score("Blade", "PLAYER_SHIP_MANTIS", 700));
        b.Int(p.shipBestCount).Add(score("Blade", "PLAYER_SHIP_MANTIS", 700)).Add(score(longName, "PLAYER_SHIP_HARD", 500));
        for (int i = 0; i < STAT_TOTAL; i++) b.Int(10 + i).Int(100 + i);
        b.Int(7).Int(1);
        for (int i = 0; i < CREW_STAT_TOTAL; i++) b.Int(i == CREW_STAT_JUMPS ? 30 : 0).Str(i == CREW_STAT_JUMPS ? "Ada" : "").Str(i == CREW_STAT_JUMPS ? "mantis" : "").Int(1);
        return b;
    };

    // The whole file first: everything comes back, nothing is set aside.
    {
        const Bytes whole = build(Parts());
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        WriteFile(UserFile("vx_prof.sav"), whole.data);
        Keeper().LoadProfile();
        EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.sav")));
        EXPECT_EQ(Keeper().gamesPlayed, 7);
        EXPECT_EQ(Keeper().stats[STAT_CREW].total, 103);
        EXPECT_EQ(Keeper().crewStats[CREW_STAT_JUMPS].name, "Ada");
        EXPECT_EQ(Keeper().shipScores[0][0].size(), 1u);
    }

    const struct {
        const char *name;
        Parts parts;
        bool secondAchievement;  // read whole before the damage
        bool unlocksAndScores;   // likewise
        size_t hardBests;        // ship bests of ship 0 (PLAYER_SHIP_HARD) kept
    } cases[] = {
        // The tail is read from the last ship best: games played and the crew
        // maximum from the letters of its ship name.
        {"ship-best count one short", {-1, 1}, true, true, 0},
        // The second id loses its last four letters to its difficulty, and
        // the unlock flags after it are read one place early.
        {"achievement id cut short", {8, 2}, false, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = build(c.parts);
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        WriteFile(UserFile("vx_prof.sav"), file.data);
        Seed(std::string("inside-damage-") + (c.secondAchievement ? "bests" : "achievement"), file.data);
        Keeper().LoadProfile();
        EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.sav")), file.data);

        EXPECT_TRUE(Tracker().GetAchievement("ACH_PACIFIST")->unlocked);
        EXPECT_EQ(Tracker().GetAchievement("ACH_SECTOR_5")->unlocked, c.secondAchievement);
        EXPECT_EQ(Keeper().GetShipUnlocked(2, 0), c.unlocksAndScores);
        for (int ship = 3; ship < 10; ship++) EXPECT_FALSE(Keeper().GetShipUnlocked(ship, 0)) << ship;
        EXPECT_EQ(Keeper().topScores.size(), c.unlocksAndScores ? 1u : 0u);
        EXPECT_EQ(Keeper().shipScores[0][0].size(), c.hardBests);
        EXPECT_EQ(Keeper().gamesPlayed, 0);
        EXPECT_EQ(Keeper().victories, 0);
        for (int i = 0; i < STAT_TOTAL; i++) {
            EXPECT_EQ(Keeper().stats[i].max, 0) << i;
            EXPECT_EQ(Keeper().stats[i].total, 0) << i;
        }
        for (int i = 0; i < CREW_STAT_TOTAL; i++) {
            EXPECT_EQ(Keeper().crewStats[i].max, 0) << i;
            EXPECT_EQ(Keeper().crewStats[i].name, "") << i;
        }
        // The rewrite holds only what was kept.
        Keeper().LoadProfile();
        EXPECT_EQ(Keeper().gamesPlayed, 0);
        EXPECT_EQ(Keeper().GetShipUnlocked(2, 0), c.unlocksAndScores);
    }
}

// Counts and lengths far beyond the file: read as far as the bytes go, no
// large allocation, the file kept aside.
TEST_F(ProfileTest, HugeCountsAndLengthsAreBoundedByTheFile)
{
    auto head = [] {
        Bytes b;
        b.Int(9).Int(0).Int(0);
        for (int ship = 0; ship < 12; ship++) b.Int(ship == 3 ? 1 : 0).Int(0);
        return b;
    };
    std::vector<Bytes> files;
    files.push_back(head().Int(0x7fffffff).Str("A").Str("PLAYER_SHIP_HARD").Int(300).Int(2).Int(0).Int(0).Int(0));
    files.push_back(head().Int(1).Int(0x7ffffff0));
    files.push_back(head().Int(0).Int(2000000000).Str("A"));
    files.push_back(Bytes().Int(9).Int(0).Int(0x7fffffff).Str("ACH_PACIFIST").Int(1));
    files.push_back(Bytes().Int(9).Int(0).Int(1).Int(-5));
    for (size_t i = 0; i < files.size(); i++) {
        SCOPED_TRACE(i);
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
        WriteFile(UserFile("vx_prof.sav"), files[i].data);
        Seed("huge-" + std::to_string(i), files[i].data);
        Keeper().OnInit();
        EXPECT_EQ(ReadFile(UserFile("vx_prof.bad.sav")), files[i].data);
        EXPECT_LE(Keeper().topScores.size(), 1u);
        if (i == 0) {
            ASSERT_EQ(Keeper().topScores.size(), 1u);
            EXPECT_EQ(Keeper().topScores[0].score, 300);
        }
        if (i < 3) EXPECT_TRUE(Keeper().unlocked[3][0]);
    }
}

// A profile save hands the whole file to the user-data layer under its
// temporary name; a failed write keeps the profile.
TEST_F(ProfileTest, SaveWritesTheTemporaryFileAndAFailedWriteKeepsTheProfile)
{
    FileHelper::CloseRecorder recorder;
    FileHelper::closeRecorder = &recorder;
    Keeper().Save(false);
    const std::string temp = UserFile("vx_prof.new.sav");
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"write " + temp}));
    const std::vector<uint8_t> before = Profile();

    recorder = FileHelper::CloseRecorder();
    recorder.failWrite = true;
    Keeper().gamesPlayed = 40;
    Keeper().Save(false);
    FileHelper::closeRecorder = nullptr;
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"write failed " + temp}));
    EXPECT_TRUE(progress_world::Logged("Something went wrong in saving the profile!\n"));
    EXPECT_EQ(Profile(), before);
}

// A stale temporary file from an earlier failed save never replaces the
// profile when the next save fails too.
TEST_F(ProfileTest, AStaleTemporaryFileNeverWins)
{
    Keeper().gamesPlayed = 1;
    Keeper().Save(false);
    const std::vector<uint8_t> good = Profile();
    Bytes stale;
    stale.Int(9).Int(12345);
    WriteFile(UserFile("vx_prof.new.sav"), stale.data);

    Keeper().gamesPlayed = 2;
    {
        // Room for nothing: the write fails.
        ResourceLimit noRoom(RLIMIT_FSIZE, 0);
        std::signal(SIGXFSZ, SIG_IGN);
        Keeper().Save(false);
        std::signal(SIGXFSZ, SIG_DFL);
    }
    EXPECT_TRUE(progress_world::Logged("Something went wrong in saving the profile!\n"));
    EXPECT_EQ(Profile(), good);
    Reload();
    EXPECT_EQ(Keeper().gamesPlayed, 1);
}

// A save killed half-way (the file size limit with its signal at the
// default) or failing (the signal ignored) leaves the old profile whole.
TEST_F(ProfileTest, ASaveKilledOrFailingHalfWayKeepsTheOldProfile)
{
    MakeRich();
    Keeper().Save(false);
    const std::vector<uint8_t> good = Profile();
    for (bool ignoreSignal : {false, true}) {
        SCOPED_TRACE(ignoreSignal);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            std::signal(SIGXFSZ, ignoreSignal ? SIG_IGN : SIG_DFL);
            rlimit limit{64, 64};
            setrlimit(RLIMIT_FSIZE, &limit);
            Keeper().gamesPlayed = 99;
            Keeper().Save(false);
            _exit(progress_world::Logged("Something went wrong in saving the profile!\n") ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (ignoreSignal) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
        }
        EXPECT_EQ(Profile(), good);
        Reload();
        EXPECT_EQ(Keeper().gamesPlayed, 7);
        EXPECT_FALSE(fs::exists(UserFile("vx_prof.bad.sav")));
    }
}

}  // namespace

}  // namespace Profile_test
