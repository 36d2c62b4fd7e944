// labels: unit
// The score keeper over the game's own package: the score, the two kinds of
// score lists, the run counters in and out of the tutorial, crew records,
// ship unlocks with their cascade, and the keeper's block of the run save.
#include "Gameplay/ScoreKeeper.h"

#include "Gameplay/AchievementTracker.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "layout_cards.h"
#include "Gameplay/TutorialManager.h"
#include "progress_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ScoreKeeper_test {

namespace {

using progress_world::Bytes;
using progress_world::ReadFile;
using progress_world::UserFile;
using progress_world::WriteFile;

ScoreKeeper &Keeper() { return ScoreKeeper::Keeper; }
AchievementTracker &Tracker() { return AchievementTracker::Tracker; }

class ScoreKeeperTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { progress_world::Close(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(progress_world::Reset(&error)) << error;
    }

    static TopScore Entry(int score, const std::string &name = "")
    {
        TopScore s;
        s.score = score;
        s.name = name;
        s.blueprint = "PLAYER_SHIP_HARD";
        return s;
    }

    static std::vector<int> Scores(const std::vector<TopScore> &list)
    {
        std::vector<int> out;
        for (const TopScore &s : list) out.push_back(s.score);
        return out;
    }

    static bool Awarded(const std::string &id)
    {
        return std::find(awardedAchievements.begin(), awardedAchievements.end(), id) != awardedAchievements.end();
    }
};

TEST_F(ScoreKeeperTest, ScoreIsTheCountersTimesTheDifficultyTruncated)
{
    struct Row {
        int defeated, explored, scrap, crew, difficulty, score;
    };
    const Row rows[] = {
        {3, 7, 25, 0, 0, 155}, {3, 7, 25, 0, 1, 193}, {3, 7, 25, 0, 2, 232},
        {0, 0, 0, 9, 2, 0},    {0, 0, 1, 0, 1, 1},    {1, 1, 1, 0, 1, 38},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.defeated << " " << row.explored << " " << row.scrap << " d"
                                        << row.difficulty);
        Keeper().stats[STAT_DEFEATED].current = row.defeated;
        Keeper().stats[STAT_EXPLORED].current = row.explored;
        Keeper().stats[STAT_SCRAP].current = row.scrap;
        Keeper().stats[STAT_CREW].current = row.crew;
        Settings::settings.difficulty = row.difficulty;
        EXPECT_EQ(Keeper().CalculateScore(), row.score);
    }
}

// A new entry goes before the first strictly lower one; five at most.
TEST_F(ScoreKeeperTest, ListInsertGoesBeforeTheFirstLowerAndKeepsFive)
{
    struct Row {
        std::vector<int> before;
        int score;
        int place;
        std::vector<int> after;
    };
    const Row rows[] = {
        {{}, 10, 0, {10}},
        {{30, 20, 10}, 20, 2, {30, 20, 20, 10}},
        {{30, 20, 10}, 5, 3, {30, 20, 10, 5}},
        {{50, 40, 30, 20, 10}, 35, 2, {50, 40, 35, 30, 20}},
        {{50, 40, 30, 20, 10}, 10, -1, {50, 40, 30, 20, 10}},
        {{50, 40, 30, 20, 10}, 9, -1, {50, 40, 30, 20, 10}},
        {{50, 40, 30, 20, 10}, 60, 0, {60, 50, 40, 30, 20}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.score);
        std::vector<TopScore> list;
        for (int s : row.before) list.push_back(Entry(s, "old"));
        EXPECT_EQ(Keeper().AddTopScore(Entry(row.score, "new"), list), row.place);
        EXPECT_EQ(Scores(list), row.after);
        if (row.place >= 0) EXPECT_EQ(list[size_t(row.place)].name, "new");
    }
}

// The ship lists keep four: a new entry below all four is trimmed and is no
// new best.
TEST_F(ScoreKeeperTest, ShipListsKeepFourAndATrimmedEntryIsNoNewBest)
{
    for (int s : {40, 30, 20, 10}) Keeper().AddTopScore(Entry(s), 0);
    EXPECT_EQ(Scores(Keeper().shipScores[0][0]), (std::vector<int>{40, 30, 20, 10}));
    EXPECT_EQ(Keeper().newestShipBest, 3);

    Keeper().AddTopScore(Entry(5), 0);
    EXPECT_EQ(Keeper().newestShipBest, -1);
    EXPECT_EQ(Keeper().newestHighScore, 4);
    EXPECT_EQ(Scores(Keeper().shipScores[0][0]), (std::vector<int>{40, 30, 20, 10}));

    Keeper().AddTopScore(Entry(25), 0);
    EXPECT_EQ(Keeper().newestShipBest, 2);
    EXPECT_EQ(Keeper().newestShipType, 0);
    EXPECT_EQ(Keeper().newestShipLayout, 0);
    EXPECT_EQ(Scores(Keeper().shipScores[0][0]), (std::vector<int>{40, 30, 25, 20}));
    EXPECT_EQ(Scores(Keeper().topScores), (std::vector<int>{40, 30, 25, 20, 10}));
}

// Recording by type: which lists, which awards, and what is never recorded.
TEST_F(ScoreKeeperTest, RecordingARunFillsItsListsAndGrantsItsAwards)
{
    TopScore won = Entry(500);
    won.blueprint = "PLAYER_SHIP_MANTIS_2";
    won.victory = true;
    won.difficulty = 2;
    won.sector = 8;
    Settings::settings.difficulty = 0;
    Keeper().AddTopScore(won, 2);
    EXPECT_TRUE(Keeper().topScores.empty());
    ASSERT_EQ(Keeper().shipScores[2][1].size(), 1u);
    EXPECT_TRUE(Awarded("ACH_WIN_EASY"));
    EXPECT_TRUE(Awarded("ACH_WIN_NORMAL"));
    EXPECT_EQ(Tracker().GetAchievement("PLAYER_SHIP_MANTIS_VICTORY")->shipDifficulties[1], 2);
    // Sector awards count for the run's difficulty; the setting comes back.
    EXPECT_EQ(Tracker().GetAchievement("ACH_SECTOR_8")->difficulty, 2);
    EXPECT_EQ(Settings::settings.difficulty, 0);

    Keeper().AddTopScore(Entry(300), 1);
    EXPECT_EQ(Keeper().topScores.size(), 1u);
    EXPECT_TRUE(Keeper().shipScores[0][0].empty());

    struct Row {
        const char *what;
        TopScore entry;
    };
    TopScore zero = Entry(0);
    zero.victory = true;
    TopScore tutorial = Entry(100);
    tutorial.blueprint = "PLAYER_SHIP_TUTORIAL";
    tutorial.victory = true;
    for (const Row &row : {Row{"score 0", zero}, Row{"not a player ship", tutorial}}) {
        SCOPED_TRACE(row.what);
        awardedAchievements.clear();
        Keeper().AddTopScore(row.entry, 0);
        EXPECT_EQ(Keeper().topScores.size(), 1u);
        EXPECT_TRUE(awardedAchievements.empty());
    }
}

TEST_F(ScoreKeeperTest, ShipIdsOfTheThirtyNames)
{
    const std::pair<const char *, std::pair<int, int>> rows[] = {
        {"PLAYER_SHIP_HARD", {0, 0}},        {"PLAYER_SHIP_CRYSTAL_2", {8, 1}}, {"PLAYER_SHIP_ROCK_3", {6, 2}},
        {"PLAYER_SHIP_ANAEROBIC", {9, 0}},   {"PLAYER_SHIP_HARD_4", {-1, -1}}, {"PLAYER_SHIP_TUTORIAL", {-1, -1}},
        {"", {-1, -1}},
    };
    for (const auto &[name, id] : rows) EXPECT_EQ(Keeper().GetShipId(name), id) << name;
}

// Counters move outside the tutorial only; the lifetime awards are asked
// even in it.
TEST_F(ScoreKeeperTest, CountersFreezeInTheTutorialButTheirAwardsStillCount)
{
    for (bool tutorial : {false, true}) {
        SCOPED_TRACE(tutorial);
        progress_world::Clean();
        awardedAchievements.clear();
        TutorialManager::Tutorial.bRunning = tutorial;
        Keeper().stats[STAT_DEFEATED].total = 999 + (tutorial ? 1 : 0);
        Keeper().stats[STAT_SCRAP].total = 9990 + (tutorial ? 10 : 0);
        Keeper().Reset();
        Keeper().AddDefeatedShips();
        Keeper().AddExploredLocations();
        Keeper().AddScrapCollected(9);
        Keeper().AddCrew();
        const int step = tutorial ? 0 : 1;
        EXPECT_EQ(Keeper().gamesPlayed, step);
        EXPECT_EQ(Keeper().stats[STAT_DEFEATED].current, step);
        EXPECT_EQ(Keeper().stats[STAT_EXPLORED].total, step);
        EXPECT_EQ(Keeper().stats[STAT_SCRAP].current, 9 * step);
        EXPECT_EQ(Keeper().stats[STAT_CREW].current, step);
        EXPECT_TRUE(Awarded("ACH_SHIPS"));
        EXPECT_EQ(Awarded("ACH_SCRAP"), tutorial);
    }
    TutorialManager::Tutorial.bRunning = false;
}

TEST_F(ScoreKeeperTest, CrewRecordsTakeStrictlyHigherCountersWithTheirHolder)
{
    SCrewStats first;
    first.stat[CREW_STAT_REPAIRS] = 5;
    first.stat[CREW_STAT_KILLS] = 2;
    first.name = "Ada";
    first.species = "engi";
    Keeper().UpdateCrewStat(first);
    SCrewStats second;
    second.stat[CREW_STAT_REPAIRS] = 5;  // a tie keeps Ada
    second.stat[CREW_STAT_KILLS] = 3;
    second.name = "Bo";
    second.species = "rock";
    second.male = false;
    Keeper().UpdateCrewStat(second);
    EXPECT_EQ(Keeper().crewStats[CREW_STAT_REPAIRS].name, "Ada");
    EXPECT_EQ(Keeper().crewStats[CREW_STAT_KILLS].name, "Bo");
    EXPECT_EQ(Keeper().crewStats[CREW_STAT_KILLS].species, "rock");
    EXPECT_FALSE(Keeper().crewStats[CREW_STAT_KILLS].male);
    EXPECT_TRUE(Keeper().crewStats[CREW_STAT_KILLS].newStat);
    EXPECT_FALSE(Keeper().crewStats[CREW_STAT_DODGES].newStat);
    Keeper().Reset();
    EXPECT_FALSE(Keeper().crewStats[CREW_STAT_KILLS].newStat);
    EXPECT_EQ(Keeper().crewStats[CREW_STAT_KILLS].max, 3);
}

TEST_F(ScoreKeeperTest, AFinishedRunIsRecordedOnce)
{
    Keeper().Reset();
    Keeper().SetShipBlueprint("PLAYER_SHIP_HARD");
    Keeper().stats[STAT_SCRAP].current = 40;
    Keeper().Save(true);
    Keeper().Save(true);
    EXPECT_EQ(Keeper().topScores.size(), 1u);
    EXPECT_EQ(Keeper().topScores[0].score, 50);
    EXPECT_EQ(Keeper().stats[STAT_SCRAP].max, 40);
    Keeper().Reset();
    Keeper().stats[STAT_SCRAP].current = 80;
    Keeper().Save(false);
    EXPECT_EQ(Keeper().topScores.size(), 1u);
    EXPECT_EQ(Keeper().currentScore.score, 100);
    Keeper().Save(true);
    EXPECT_EQ(Scores(Keeper().topScores), (std::vector<int>{100, 50}));
}

TEST_F(ScoreKeeperTest, ANewProfileFliesTheFirstShipOnly)
{
    for (int ship = 0; ship < 10; ship++)
        for (int layout = -1; layout <= 3; layout++)
            EXPECT_EQ(Keeper().GetShipUnlocked(ship, layout), ship == 0 && layout == 0) << ship << "," << layout;
    Keeper().forceUnlockAll = true;
    EXPECT_TRUE(Keeper().GetShipUnlocked(5, 2));
    EXPECT_FALSE(Keeper().GetShipUnlocked(8, 2));  // no such layout
    EXPECT_FALSE(Keeper().GetShipUnlocked(0, 3));
}

// The fifth first layout brings ship 9, its card first; ship 9 as the fifth
// or a sixth unlock brings nothing; all ten grant the award at every unlock.
TEST_F(ScoreKeeperTest, UnlockCascadeAndTheAllShipsAward)
{
    for (int ship : {1, 2, 3}) Keeper().UnlockShip(ship, 0, false, true);
    EXPECT_TRUE(layout_cards::Queued().empty());
    Keeper().UnlockShip(4, 0, false, false);
    EXPECT_TRUE(Keeper().unlocked[9][0]);
    EXPECT_EQ(layout_cards::Queued(), (std::vector<std::pair<int, int>>{{9, 0}, {4, 0}}));

    progress_world::Clean();
    layout_cards::ClearQueue();
    for (int ship : {1, 2, 3}) Keeper().UnlockShip(ship, 0, false, true);
    Keeper().UnlockShip(9, 0, false, true);
    Keeper().UnlockShip(5, 0, false, true);
    EXPECT_FALSE(Keeper().unlocked[4][0]);
    EXPECT_FALSE(Keeper().unlocked[6][0]);

    // Silent when the trigger is silent.
    progress_world::Clean();
    for (int ship : {1, 2, 3, 4}) Keeper().UnlockShip(ship, 0, false, true);
    EXPECT_TRUE(Keeper().unlocked[9][0]);
    EXPECT_TRUE(layout_cards::Queued().empty());

    for (int ship : {5, 6, 7}) Keeper().UnlockShip(ship, 0, false, true);
    EXPECT_FALSE(Awarded("ACH_UNLOCK_ALL"));
    Keeper().UnlockShip(8, 0, false, true);
    EXPECT_TRUE(Awarded("ACH_UNLOCK_ALL"));
    // Asked again at a later unlock.
    Tracker().GetAchievement("ACH_UNLOCK_ALL")->unlocked = false;
    Keeper().UnlockShip(3, 2, false, true);
    EXPECT_TRUE(Tracker().GetAchievement("ACH_UNLOCK_ALL")->unlocked);

    // No layout C for ships 8 and 9; an unlocked layout again is a no-op.
    Keeper().UnlockShip(8, 2, true, false);
    Keeper().UnlockShip(9, 2, true, false);
    Keeper().UnlockShip(3, 2, true, false);
    Keeper().UnlockShip(-1, 0, true, false);
    EXPECT_FALSE(Keeper().unlocked[8][2]);
    EXPECT_FALSE(Keeper().unlocked[9][2]);
    EXPECT_TRUE(layout_cards::Queued().empty());
    EXPECT_TRUE(progress_world::ReadFile(UserFile("vx_prof.sav")).empty());

    // A new unlock with save writes the profile.
    Keeper().UnlockShip(2, 2, true, false);
    EXPECT_FALSE(progress_world::ReadFile(UserFile("vx_prof.sav")).empty());
}

// The block in the run save: difficulty, counters, name, blueprint, sector,
// victory, then the tracker's flags.
TEST_F(ScoreKeeperTest, RunSaveBlockBytesAndOlderVersions)
{
    Settings::settings.difficulty = 2;
    for (int i = 0; i < STAT_TOTAL; i++) Keeper().stats[i].current = i + 1;
    Keeper().SetShipName("Ada's");
    Keeper().SetShipBlueprint("PLAYER_SHIP_FED_2");
    Keeper().SetSector(4);
    Keeper().currentScore.victory = true;
    Tracker().SetFlag("fired_shot");
    int fd = FileHelper::createBinaryFile(UserFile("block.sav"));
    Keeper().SaveGame(fd);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    Bytes head;
    head.Int(2).Int(1).Int(2).Int(3).Int(4).Str("Ada's").Str("PLAYER_SHIP_FED_2").Int(4).Int(1);
    const std::vector<uint8_t> block = ReadFile(UserFile("block.sav"));
    ASSERT_GT(block.size(), head.data.size());
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + std::ptrdiff_t(head.data.size())), head.data);

    struct Row {
        int version, stored, difficulty;
    };
    for (const Row &row : {Row{2, 1, 0}, Row{2, 0, 1}, Row{1, 2, 0}, Row{3, 2, 2}, Row{9, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "version " << row.version << " stored " << row.stored);
        progress_world::Clean();
        Tracker().gameFlags.clear();
        Bytes b;
        b.Int(row.stored).Int(5).Int(6).Int(7).Int(8).Str("Kes").Str("PLAYER_SHIP_HARD").Int(3).Int(0);
        b.Int(1).Str("used_drone").Int(2);
        WriteFile(UserFile("in.sav"), b.data);
        Settings::settings.loadingSaveVersion = row.version;
        fd = FileHelper::readBinaryFile(UserFile("in.sav"));
        EXPECT_TRUE(Keeper().LoadGame(fd));
        FileHelper::closeBinaryFile(fd);
        EXPECT_EQ(Settings::settings.difficulty, row.difficulty);
        EXPECT_EQ(Keeper().stats[STAT_CREW].current, 8);
        EXPECT_EQ(Keeper().currentScore.name, "Kes");
        EXPECT_EQ(Keeper().currentScore.sector, 3);
        EXPECT_EQ(Keeper().victories, 0);
    }

    // Version 0 has no flag block: every flag of the run is raised once, and
    // the flags of the run played before the load are gone.
    progress_world::Clean();
    Tracker().gameFlags = {{"store_repair", 5}, {"boarded", 2}};
    Bytes old;
    old.Int(0).Int(0).Int(0).Int(0).Int(0).Str("").Str("").Int(1).Int(1);
    WriteFile(UserFile("in.sav"), old.data);
    Settings::settings.loadingSaveVersion = 0;
    fd = FileHelper::readBinaryFile(UserFile("in.sav"));
    EXPECT_TRUE(Keeper().LoadGame(fd));
    FileHelper::closeBinaryFile(fd);
    EXPECT_TRUE(Keeper().currentScore.victory);
    for (const char *flag : {"store_repair", "system_upgrade", "teleported", "offensive_drone", "fired_shot",
                             "reactor_upgrade", "used_missile", "used_drone", "store_purchase", "lost_crew",
                             "env_danger", "weapon_upgrade"})
        EXPECT_EQ(Tracker().GetFlagValue(flag), 1) << flag;
    EXPECT_FALSE(Tracker().GetFlag("boarded"));

    // A cut block is refused.
    progress_world::Clean();
    WriteFile(UserFile("in.sav"), std::vector<uint8_t>(old.data.begin(), old.data.begin() + 22));
    Settings::settings.loadingSaveVersion = 9;
    fd = FileHelper::readBinaryFile(UserFile("in.sav"));
    EXPECT_FALSE(Keeper().LoadGame(fd));
    FileHelper::closeBinaryFile(fd);
}

}  // namespace

}  // namespace ScoreKeeper_test
