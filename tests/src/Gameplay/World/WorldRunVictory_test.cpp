// labels: unit long
// Runs won end to end, unaided: the test autopilot plays seeds from the
// hangar's start through every sector and the flagship's three stages, and
// enough of them are won: a careful player's road to the flagship and past
// it is there, on easy and on normal.  (On normal about one run in ten
// wins: scripts/sweep shows how many runs of each difficulty live through
// each sector, WorldRunSweep with ZARVEL_SWEEP_DIFFICULTY=1 where and why
// each ends, and tests/support/economy-table what each sector paid.)
// Every win leaves what a win
// must: the flagship's last stage broken up, its hull at nothing and nobody
// alive aboard, the victory screen, the run's score marked a victory in the top list
// and in the ship's best list, the win achievements of the difficulty (and
// not of a harder one), the ship's victory record at that difficulty, the
// ships a win with this ship unlocks (none: its victory opens no other hull,
// and the crystal ship wants victories with other ships), the profile on
// disk and no run save left to continue.  The first seed won is played a
// second time and its whole trace, to the victory, compared.
//
// Every choice, jump, purchase and shot goes through the command interface,
// and the world's own code ends the run.  Too long for the sanitized build:
// the release build of the long tests plays it.

#include "BossShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/GameOver.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "autopilot.h"
#include "ship_fixtures.h"

namespace {

using autopilot::Ending;
using autopilot::Played;
using autopilot::PlayRun;
using autopilot::RunHooks;

constexpr int MINUTE = 60 * 60;
constexpr int CAP = 150 * MINUTE;

// The achievements' table, as the program reads it at start-up: what a
// win awards is looked up there.
void LoadAchievements() { AchievementTracker::Tracker.LoadAchievementDescriptions(); }

// Its drawings were made with the run's recorded graphics: the table is
// emptied while a recorder stands (a load with the package closed only
// empties it), or the program's end would free them without one.
void ForgetAchievements()
{
    ship_fixtures::RecordedGraphics graphics;
    AchievementTracker::Tracker.LoadAchievementDescriptions();
}

// The seeds played at each difficulty, from its first, and how many of them
// at least are won (WorldRunSweep prints how far each gets and why it ends).
constexpr unsigned int SEEDS = 16;

struct Level {
    const char *name;
    int difficulty;
    unsigned int first;
    int wins;
};

// A win is over the flagship: the ship of its third stage, destroyed, its
// break-up played to the end, no hull left and its crew all dead.
void CheckTheFlagshipFell(WorldManager &world, const Level &win)
{
    BossShip *boss = world.bossShip;
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->currentStage, 3);
    ASSERT_NE(boss->shipManager, nullptr);
    ShipManager &flagship = *boss->shipManager;
    EXPECT_EQ(flagship.myBlueprint.blueprintName,
              BossShip::BlueprintName(3, win.difficulty, Settings::GetDlcEnabled()));
    EXPECT_TRUE(flagship.bDestroyed);
    EXPECT_TRUE(flagship.ship.DestroyedDone());
    EXPECT_TRUE(boss->Defeated());
    EXPECT_EQ(flagship.ship.hullIntegrity.first, 0);
    EXPECT_GT(flagship.ship.hullIntegrity.second, 0);
    EXPECT_EQ(flagship.CountCrew(false), 0);
    EXPECT_EQ(flagship.CountCrew(true), 0);
}

// What the profile and the screens hold once the run of `win` is won.
void CheckWhatAWinLeaves(WorldManager &world, const Level &win, const std::set<int> &opened)
{
    CheckTheFlagshipFell(world, win);
    const GameOver &screen = world.commandGui->gameOverScreen;
    EXPECT_TRUE(screen.bOpen);
    EXPECT_TRUE(screen.bVictory);

    ScoreKeeper &keeper = ScoreKeeper::Keeper;
    EXPECT_TRUE(keeper.currentScore.victory);
    EXPECT_EQ(keeper.victories, 1);
    // Recorded once, as a victory of this ship at this difficulty, in both
    // lists: the profile started empty.
    ASSERT_EQ(keeper.topScores.size(), 1u);
    const TopScore &top = keeper.topScores.front();
    EXPECT_TRUE(top.victory);
    EXPECT_EQ(top.blueprint, "PLAYER_SHIP_HARD");
    EXPECT_EQ(top.difficulty, win.difficulty);
    EXPECT_EQ(top.sector, 8);
    EXPECT_GT(top.score, 0);
    EXPECT_EQ(keeper.newestHighScore, 0);
    ASSERT_EQ(keeper.shipScores[0][0].size(), 1u);
    EXPECT_TRUE(keeper.shipScores[0][0].front().victory);
    EXPECT_EQ(keeper.shipScores[0][0].front().score, top.score);
    EXPECT_EQ(keeper.newestShipBest, 0);

    AchievementTracker &tracker = AchievementTracker::Tracker;
    const auto unlocked = [&](const char *id) {
        const CAchievement *entry = tracker.GetAchievement(id);
        return entry && entry->unlocked;
    };
    EXPECT_TRUE(unlocked("ACH_WIN_EASY"));
    EXPECT_EQ(unlocked("ACH_WIN_NORMAL"), win.difficulty > 0);
    const CAchievement *victory = tracker.GetAchievement("PLAYER_SHIP_HARD_VICTORY");
    ASSERT_NE(victory, nullptr);
    EXPECT_TRUE(victory->unlocked);
    EXPECT_EQ(victory->difficulty, win.difficulty);
    // Layout A won at this difficulty; the others never flown.
    EXPECT_EQ(victory->shipDifficulties[0], win.difficulty);
    EXPECT_EQ(victory->shipDifficulties[1], -1);
    EXPECT_EQ(victory->shipDifficulties[2], -1);

    // This ship's victory unlocks no other hull: only what the run itself
    // opened (the ship met in the fifth sector, and those of the beacons it
    // arrived at that hand over a ship: an old captain's yard, the crystal
    // cradle) is open besides the first ship.
    EXPECT_TRUE(keeper.GetShipUnlocked(0, 0));
    EXPECT_TRUE(keeper.GetShipUnlocked(3, 0));
    for (int ship : {1, 2, 4, 5, 6, 7, 8, 9})
        EXPECT_EQ(keeper.GetShipUnlocked(ship, 0), opened.count(ship) > 0) << "ship " << ship;

    // The run is over: nothing to continue, and the profile is on disk.
    EXPECT_FALSE(FileHelper::saveFileExists());
    EXPECT_TRUE(std::filesystem::exists(FileHelper::getUserFolder() + ScoreKeeper::PROFILE_FILE));
}

class WorldRunVictory : public testing::TestWithParam<Level> {};

TEST_P(WorldRunVictory, SeedsAreWonAndAWinLeavesItsRecords)
{
    const Level &level = GetParam();
    int wins = 0;
    unsigned int firstWon = 0;
    Played won;
    std::string ends;
    for (unsigned int seed = level.first; seed < level.first + SEEDS; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        bool checked = false;
        // The ships handed over at the beacons the run arrived at.
        std::set<int> opened;
        RunHooks hooks;
        hooks.atStart = LoadAchievements;
        hooks.everyFrame = [&](WorldManager &world) {
            const Location *here = world.starMap.currentLoc;
            if (here && here->event && here->event->unlockShip >= 0) opened.insert(here->event->unlockShip);
        };
        hooks.atEnd = [&](WorldManager &world) {
            if (world.commandGui->gameOverScreen.bVictory) CheckWhatAWinLeaves(world, level, opened);
            checked = true;
        };
        Played run = PlayRun(seed, CAP, level.difficulty, hooks);
        ForgetAchievements();
        ASSERT_TRUE(checked);
        ASSERT_NE(run.ending, Ending::Cap) << run.trace;
        ends += " " + std::to_string(seed) + ":" + run.endReason;
        if (run.ending != Ending::Victory) continue;
        ++wins;
        EXPECT_TRUE(run.lastSector);
        EXPECT_TRUE(run.metBoss);
        // All three stages were fought.
        EXPECT_NE(run.trace.find("boss stage 3"), std::string::npos);
        if (!firstWon) {
            firstWon = seed;
            won = std::move(run);
        }
    }
    EXPECT_GE(wins, level.wins) << ends;
    if (!firstWon) return;

    // The same seed wins again, frame for frame, to the victory screen.
    SCOPED_TRACE("replay of seed " + std::to_string(firstWon));
    const Played again = PlayRun(firstWon, CAP, level.difficulty, RunHooks{LoadAchievements, nullptr, nullptr});
    ForgetAchievements();
    EXPECT_EQ(again.ending, Ending::Victory);
    EXPECT_EQ(again.frames, won.frames);
    if (again.trace != won.trace) {
        const auto parted = std::mismatch(won.trace.begin(), won.trace.end(), again.trace.begin(), again.trace.end());
        ADD_FAILURE() << "the replay parts from the run at line "
                      << std::count(won.trace.begin(), parted.first, '\n') + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WorldRunVictory,
                         // Easy wins 10 of its 16 seeds; normal, which wins about
                         // one run in ten, 6 of the 16 from seed 129.
                         testing::Values(Level{"easy", 0, 1, 4}, Level{"normal", 1, 129, 1}),
                         [](const testing::TestParamInfo<Level> &info) { return std::string(info.param.name); });

}  // namespace
