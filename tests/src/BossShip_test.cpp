// labels: unit
// The flagship over the game's own package: its stage blueprints by name,
// the surge timer and its warning, the crew carried from stage to stage,
// the events that end each fight, the victory run once, and its block of
// the run save, mended where a damaged block would break the next stage.
// Frames run on a clock of the test's own at 1/60 s, in the world's order
// (player, crew registry, boss), with the shared random source seeded.

#include "BossShip.h"

#include "CompleteShip.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/LocationEvent.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "profile_writes.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace BossShip_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr double FRAME_MS = 1000.0 / 60.0;
double clockMs = 0.0;
double TestClock() { return clockMs; }

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

// A block of ints as FileHelper writes them.
Bytes Ints(std::initializer_list<int> values)
{
    Bytes b;
    for (int v : values) {
        for (int shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
    }
    return b;
}

class BossShipTest : public ::testing::Test {
public:
    ProfileWrites profileWrites;
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 11);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        Settings::SetLoadingSaveVersion(9);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        clockMs = 1000.0;
        CFPS::SetClockSource(TestClock);
        CFPS::FPSControl.LastTime = clockMs;
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        AchievementTracker::Tracker.currentShip = "PLAYER_SHIP_HARD";
        ScoreKeeper::Keeper = ScoreKeeper();
        profileWrites.Clear();
        logged.clear();
        SetLogSink(Collect);

        boss = std::make_unique<BossShip>(nullptr);
        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        auto *ship = new ShipManager(0);
        ASSERT_TRUE(ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0));
        player->SetShip(ship);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        if (boss) boss->ClearLocation();
        boss.reset();
        player.reset();
        CrewMemberFactory::Factory.Restart();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        real_package::forget_game_tables();
        CFPS::SetClockSource(nullptr);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        real_package::close();
        std::remove("boss.sav");
    }

    // The stage `nextStage` names, linked with the player's ship as the
    // world links an arriving enemy; the last stage's ship and crew are gone
    // as when the world left its beacon.
    void Start(int stage)
    {
        boss->ClearLocation();
        CrewMemberFactory::Factory.RemoveExcessCrew();
        boss->nextStage = stage;
        boss->StartStage();
        ASSERT_NE(boss->shipManager, nullptr);
        boss->SetEnemyShip(player.get());
        player->SetEnemyShip(boss.get());
        boss->shipManager->SetTarget(player->shipManager);
        player->shipManager->SetTarget(boss->shipManager);
    }

    void Frame()
    {
        clockMs += FRAME_MS;
        CFPS::FPSControl.OnLoop();
        CFPS::FPSControl.OnLoopUnpaused();
        player->OnLoop();
        CrewMemberFactory::Factory.OnLoop();
        CrewMemberFactory::Factory.OnLoop();
        boss->OnLoop();
    }

    // Frames until `done` holds; false when `limit` frames pass first.
    bool RunUntil(const std::function<bool()> &done, int limit = 60 * 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    ShipManager &Boss() { return *boss->shipManager; }

    std::vector<CrewMember *> BossCrew(bool intruders)
    {
        std::vector<CrewMember *> crew;
        for (CrewMember *c : Boss().vCrewList) {
            if (!c->IsDead() && c->GetIntruder() == intruders) crew.push_back(c);
        }
        return crew;
    }

    // Living own crew per room of the boss's ship.
    std::vector<int> CrewPerRoom()
    {
        std::vector<int> counts(ShipGraph::GetShipInfo(1)->RoomCount(), 0);
        for (CrewMember *c : BossCrew(false)) counts[c->iRoomId]++;
        return counts;
    }

    // Brings the hull down and runs the break-up to its end.
    void Destroy()
    {
        Boss().ship.hullIntegrity.first = 0;
        ASSERT_TRUE(RunUntil([&] { return Boss().bDestroyed && Boss().ship.DestroyedDone(); }));
    }

    Bytes Save()
    {
        const int fd = FileHelper::createBinaryFile("boss.sav");
        boss->SaveBoss(fd);
        FileHelper::closeBinaryFile(fd);
        std::ifstream in("boss.sav", std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Load(BossShip &into, const Bytes &bytes)
    {
        std::ofstream("boss.sav", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const int fd = FileHelper::readBinaryFile("boss.sav");
        const bool ok = into.LoadBoss(fd);
        FileHelper::closeBinaryFile(fd);
        return ok;
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<BossShip> boss;
};

TEST_F(BossShipTest, AFreshBossNeverFleesOrSurrendersFromDamage)
{
    EXPECT_EQ(boss->shipAI.surrenderThreshold, -100);
    EXPECT_EQ(boss->shipAI.escapeThreshold, -101);
    EXPECT_EQ(boss->currentStage, 1);
    EXPECT_EQ(boss->nextStage, 1);
    EXPECT_TRUE(boss->bDeathBegan);
    EXPECT_FALSE(boss->powerTimer.running);
    EXPECT_FLOAT_EQ(boss->powerTimer.currGoal, 30.0f);
    EXPECT_TRUE(boss->IsBoss());
}

// Every stage blueprint of the package is built under its name, invincible
// but in the last stage, with ten drone parts and crew in the fixed rooms.
TEST_F(BossShipTest, EachStageBuildsItsBlueprintByName)
{
    const char *const suffixes[] = {"_EASY", "_NORMAL", "_HARD"};
    for (int stage = 1; stage <= 3; ++stage) {
        for (int difficulty = 0; difficulty < 3; ++difficulty) {
            for (bool dlc : {false, true}) {
                const std::string name =
                    "BOSS_" + std::to_string(stage) + suffixes[difficulty] + (dlc ? "_DLC" : "");
                SCOPED_TRACE(name);
                EXPECT_EQ(BossShip::BlueprintName(stage, difficulty, dlc), name);
                Settings::settings.difficulty = difficulty;
                Settings::SetDlcEnabled(dlc);
                Start(1);  // stage 1 sets the crew counts
                Start(stage);
                EXPECT_EQ(Boss().myBlueprint.blueprintName, name);
                EXPECT_EQ(Boss().bInvincible, stage != 3);
                EXPECT_EQ(Boss().GetDroneCount(), BossShip::DRONE_PARTS);
                EXPECT_FALSE(Boss().bAutomated);
                EXPECT_TRUE(Boss().HasSystem(SYSTEM_SHIELDS));
                EXPECT_TRUE(Boss().HasSystem(SYSTEM_DRONES));
                EXPECT_EQ(boss->bDeathBegan, stage != 3);
                EXPECT_TRUE(boss->powerTimer.running);
                EXPECT_GE(boss->powerTimer.currGoal, 20.0f);
                EXPECT_LT(boss->powerTimer.currGoal, 30.0f);
                std::vector<int> expected(ShipGraph::GetShipInfo(1)->RoomCount(), 0);
                for (int room : BossShip::STAGE_ONE_ROOMS) expected[room] = 1;
                EXPECT_EQ(CrewPerRoom(), expected);
            }
        }
    }
    EXPECT_EQ(BossShip::BlueprintName(2, 3, false), "BOSS_2");
    EXPECT_EQ(BossShip::BlueprintName(2, 3, true), "BOSS_2_DLC");
    for (const std::string &line : logged) EXPECT_EQ(line.find("rror"), std::string::npos) << line;
}

// Stage 1 mans only the fixed rooms the layout has; a longer list of counts
// is cut to the layout's rooms.
TEST_F(BossShipTest, StageOneCrewOnlyInRoomsTheLayoutHas)
{
    ShipBlueprint small = *BlueprintManager::Blueprints.GetShipBlueprint("BOSS_1_NORMAL");
    small.layoutFile = "zv_cutter";
    small.imgFile = "zv_cutter";
    small.systemInfo.clear();
    small.systems.clear();
    BlueprintManager::Blueprints.shipBlueprints["BOSS_1_NORMAL"] = small;
    Start(1);
    const int rooms = ShipGraph::GetShipInfo(1)->RoomCount();
    ASSERT_LT(rooms, 10);
    std::vector<int> expected(rooms, 0);
    for (int room = 0; room < std::min(rooms, 7); ++room) expected[room] = 1;
    EXPECT_EQ(boss->crewCounts, expected);
    EXPECT_EQ(CrewPerRoom(), expected);

    // Stage 2 on the same small layout with more counts than rooms.
    boss->crewCounts.assign(25, 1);
    BlueprintManager::Blueprints.shipBlueprints["BOSS_2_NORMAL"] = small;
    Start(2);
    EXPECT_EQ(boss->crewCounts, std::vector<int>(rooms, 1));
    EXPECT_EQ(CrewPerRoom(), std::vector<int>(rooms, 1));
}

TEST_F(BossShipTest, EventAtTheBeaconBringsTheShipAndLimitsSensors)
{
    for (int stage = 1; stage <= 3; ++stage) {
        boss->nextStage = stage;
        LocationEvent *event = boss->GetEvent();
        ASSERT_NE(event, nullptr) << stage;
        EXPECT_EQ(event->eventName, "BOSS_TEXT_" + std::to_string(stage));
        EXPECT_TRUE(event->ship.present);
        EXPECT_TRUE(event->ship.hostile);
        EXPECT_EQ(event->fleetPosition, 1);
        ASSERT_EQ(event->statusEffects.size(), 1u);
        const StatusEffect &e = event->statusEffects[0];
        EXPECT_EQ(e.type, StatusEffect::TYPE_LIMIT);
        EXPECT_EQ(e.system, 7);
        EXPECT_EQ(e.amount, 2);
        EXPECT_EQ(e.target, StatusEffect::TARGET_PLAYER);
    }
}

// Surges come 20 to 30 s apart, the warning holds for the last 5 s before
// each; stage 2 sends the drone swarm, stage 3 three barrages and then a
// shield recharge; stage 1 neither surges nor warns.  The time between
// surges is skipped up to 6 s before each.
TEST_F(BossShipTest, SurgeScheduleAndItsWarning)
{
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(stage);
        Start(1);
        Start(stage);
        std::string kinds;
        const int surges = stage == 1 ? 1 : 4;
        for (int n = 0; n < surges; ++n) {
            SCOPED_TRACE(n);
            const float goal = boss->powerTimer.currGoal;
            EXPECT_GE(goal, 20.0f);
            EXPECT_LT(goal, 30.0f);
            EXPECT_FALSE(boss->IncomingFire());
            boss->powerTimer.currTime = goal - 6.0f;
            int warned = 0;
            char kind = 0;
            // Up to 2 s past the goal.
            for (int f = 0; f < 8 * 60 && !kind; ++f) {
                // Each surge shows from a clean state: no super shield, no
                // drone out, the barrage count known.
                Boss().DrainSuperShields();
                for (SpaceDrone *d : Boss().superDrones) d->SetDeployed(false);
                const size_t shots = Boss().superBarrage.size();
                const bool warning = boss->IncomingFire();
                Frame();
                if (Boss().superBarrage.size() == shots + 7) kind = 'B';
                if (Boss().GetShieldPower().super.first > 0) kind = 'S';
                for (SpaceDrone *d : Boss().superDrones) {
                    if (d->GetDeployed()) kind = 'D';
                }
                if (!kind) warned = warning ? warned + 1 : 0;
            }
            if (stage == 1) {
                EXPECT_EQ(kind, 0);
                EXPECT_EQ(warned, 0);
                continue;
            }
            kinds += kind;
            // The warning starts when under 5 s are left: 300 frames, one
            // either way for the float steps; the timer starts again.
            EXPECT_NEAR(warned, 300, 1);
            EXPECT_LT(boss->powerTimer.currTime, 0.1f);
            EXPECT_TRUE(boss->powerTimer.running);
        }
        if (stage == 2) EXPECT_EQ(kinds, "DDDD");
        if (stage == 3) EXPECT_EQ(kinds, "BBBS");
        EXPECT_EQ(boss->powerCount, stage == 3 ? 4 : 0);
    }
}

// Stage 2: the whole crew dies and the ship fights on automated (told once);
// destroyed, it escapes, and stage 3 starts with the survivors per room:
// none.  Stage 1 before it carried its survivors into stage 2 room by room.
TEST_F(BossShipTest, CrewCarriedFromStageToStage)
{
    Start(1);
    std::vector<CrewMember *> crew = BossCrew(false);
    ASSERT_EQ(crew.size(), std::size(BossShip::STAGE_ONE_ROOMS));
    // Two die in stage 1.
    crew[0]->Kill(false);
    crew[5]->Kill(false);
    for (int i = 0; i < 120; ++i) Frame();
    Destroy();
    const std::vector<int> survivors = boss->crewCounts;
    int total = 0;
    for (int n : survivors) total += n;
    EXPECT_EQ(total, static_cast<int>(crew.size()) - 2);
    LocationEvent *escaped = boss->GetSubEvent();
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(escaped->eventName, "BOSS_ESCAPED");
    EXPECT_FALSE(escaped->ship.present);
    EXPECT_FALSE(escaped->ship.hostile);
    EXPECT_EQ(boss->nextStage, 2);

    Start(2);
    EXPECT_EQ(boss->currentStage, 2);
    EXPECT_EQ(boss->crewCounts, survivors);
    // Everyone comes back; a room of the new layout too small for its
    // survivors sends the rest next door.
    EXPECT_EQ(static_cast<int>(BossCrew(false).size()), total);
    const std::vector<int> placed = CrewPerRoom();
    for (size_t room = 0; room < survivors.size(); ++room) {
        if (survivors[room] <= 1) {
            EXPECT_EQ(placed[room], survivors[room]) << room;
        }
    }

    for (CrewMember *c : BossCrew(false)) c->Kill(false);
    int automated = 0;
    for (int i = 0; i < 600; ++i) {
        Frame();
        if (LocationEvent *e = boss->GetSubEvent()) {
            EXPECT_EQ(e->eventName, "BOSS_AUTOMATED");
            EXPECT_TRUE(e->ship.present);
            EXPECT_TRUE(e->ship.hostile);
            ++automated;
        }
    }
    EXPECT_EQ(automated, 1);
    EXPECT_TRUE(Boss().bAutomated);
    Destroy();
    EXPECT_EQ(boss->nextStage, 3);
    escaped = boss->GetSubEvent();
    ASSERT_NE(escaped, nullptr);
    EXPECT_EQ(escaped->eventName, "BOSS_ESCAPED");

    Start(3);
    EXPECT_EQ(boss->currentStage, 3);
    EXPECT_EQ(boss->crewCounts, std::vector<int>(boss->crewCounts.size(), 0));
    EXPECT_TRUE(BossCrew(false).empty());
    EXPECT_FALSE(boss->bDeathBegan);
}

// A boss that ran (its AI escaping) when its ship broke up fights the same
// stage again.
TEST_F(BossShipTest, StalemateRepeatsTheStage)
{
    Start(1);
    Start(2);
    Destroy();
    EXPECT_EQ(boss->nextStage, 3);
    boss->shipAI.escaping = true;
    LocationEvent *e = boss->GetSubEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->eventName, "BOSS_STALEMATE");
    EXPECT_FALSE(e->ship.present);
    EXPECT_EQ(boss->nextStage, 2);
    EXPECT_FALSE(boss->Defeated());
}

// The last stage destroyed with two of the player's crew aboard: the victory
// runs once however long the wreck stays, the boarders are lost and the run
// is won.
TEST_F(BossShipTest, VictoryOnceWithPlayerCrewAboard)
{
    Start(1);
    Start(3);
    Boss().AddCrewMember("Ada", "human", true, 2, false, true);
    Boss().AddCrewMember("Bo", "human", true, 3, false, true);
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ(Boss().CountCrew(true), 2);
    EXPECT_FALSE(boss->Defeated());
    EXPECT_EQ(boss->GetSubEvent(), nullptr);

    Destroy();
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_EQ(ScoreKeeper::Keeper.victories, 1);
    EXPECT_TRUE(ScoreKeeper::Keeper.currentScore.victory);
    // One win is no crystal unlock.
    EXPECT_FALSE(ScoreKeeper::Keeper.unlocked[8][0]);
    EXPECT_EQ(profileWrites.Count(), 1);
    EXPECT_TRUE(ScoreKeeper::Keeper.bSavedScore);
    EXPECT_EQ(awardedAchievements, (std::vector<std::string>{"ACH_WIN_EASY", "ACH_WIN_NORMAL", "PLAYER_SHIP_HARD_VICTORY"}));
    EXPECT_TRUE(boss->bDeathBegan);
    EXPECT_EQ(boss->nextStage, 3);
    EXPECT_TRUE(boss->Defeated());
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("lost_crew"), 0u);

    LocationEvent *e = boss->GetSubEvent();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->eventName, "BOSS_DESTROYED");
    EXPECT_FALSE(e->ship.present);
    EXPECT_FALSE(e->ship.hostile);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["lost_crew"], 1);
    EXPECT_EQ(Boss().CountCrew(true), 0);
    EXPECT_EQ(ScoreKeeper::Keeper.victories, 1);
}

// Easy grants only the easy win.
TEST_F(BossShipTest, EasyVictoryGrantsOnlyTheEasyWin)
{
    Settings::settings.difficulty = 0;
    Start(1);
    Start(3);
    Destroy();
    EXPECT_EQ(awardedAchievements, (std::vector<std::string>{"ACH_WIN_EASY", "PLAYER_SHIP_HARD_VICTORY"}));
    EXPECT_EQ(boss->GetSubEvent()->eventName, "BOSS_DESTROYED");
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("lost_crew"), 0u);
}

TEST_F(BossShipTest, SaveBlockRoundTrip)
{
    Start(3);
    for (int i = 0; i < 200; ++i) Frame();
    boss->nextStage = 3;
    boss->crewCounts = {1, 0, 2, 0, 0, 3};
    boss->powerTimer.currGoal = 23.5f;
    boss->powerTimer.currTime = 12.25f;
    const Bytes bytes = Save();
    EXPECT_EQ(bytes, Ints({3, 3, 23500, 12250, 6, 1, 0, 2, 0, 0, 3}));

    BossShip loaded(nullptr);
    loaded.crewCounts = {9, 9};
    const long long draws = Globals::RNG.DrawCount();
    ASSERT_TRUE(Load(loaded, bytes));
    // The timer's start draws its goal before the saved one replaces it.
    EXPECT_EQ(Globals::RNG.DrawCount(), draws + 1);
    EXPECT_EQ(loaded.currentStage, 3);
    EXPECT_EQ(loaded.nextStage, 3);
    EXPECT_FALSE(loaded.bDeathBegan);
    EXPECT_TRUE(loaded.powerTimer.running);
    EXPECT_FLOAT_EQ(loaded.powerTimer.currGoal, 23.5f);
    EXPECT_FLOAT_EQ(loaded.powerTimer.currTime, 12.25f);
    EXPECT_EQ(loaded.crewCounts, boss->crewCounts);

    // Loaded into a boss with a ship, the ship takes the stage's invincibility.
    boss->currentStage = 2;
    Boss().bAutomated = true;
    ASSERT_TRUE(Load(*boss, Ints({2, 3, 20000, 0, 0})));
    EXPECT_TRUE(Boss().bInvincible);
    EXPECT_FALSE(Boss().bAutomated);
    EXPECT_EQ(boss->crewCounts, (std::vector<int>{1, 0, 2, 0, 0, 3}));
}

// More than 20 counts: the first 20 are saved, the held list stays whole.
TEST_F(BossShipTest, TwentyFiveCountsSavedAsTwenty)
{
    std::vector<int> counts;
    for (int i = 0; i < 25; ++i) counts.push_back(i % 3);
    boss->crewCounts = counts;
    boss->currentStage = 2;
    boss->nextStage = 2;
    const Bytes bytes = Save();
    EXPECT_EQ(boss->crewCounts, counts);
    ASSERT_EQ(bytes.size(), 4u * (5 + 20));
    BossShip loaded(nullptr);
    loaded.crewCounts = {4, 4, 4};
    ASSERT_TRUE(Load(loaded, bytes));
    EXPECT_EQ(loaded.crewCounts, std::vector<int>(counts.begin(), counts.begin() + 20));
}

// Saves before version 3 hold the stage and the counts only.
TEST_F(BossShipTest, VersionTwoBlockLeavesNextStageAndTimer)
{
    Settings::SetLoadingSaveVersion(2);
    BossShip loaded(nullptr);
    loaded.nextStage = 2;
    loaded.powerTimer.currGoal = 21.5f;
    loaded.powerTimer.currTime = 3.0f;
    const long long draws = Globals::RNG.DrawCount();
    ASSERT_TRUE(Load(loaded, Ints({3, 2, 5, 1})));
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_EQ(loaded.currentStage, 3);
    EXPECT_FALSE(loaded.bDeathBegan);
    EXPECT_EQ(loaded.nextStage, 2);
    EXPECT_FALSE(loaded.powerTimer.running);
    EXPECT_FLOAT_EQ(loaded.powerTimer.currGoal, 21.5f);
    EXPECT_FLOAT_EQ(loaded.powerTimer.currTime, 3.0f);
    EXPECT_EQ(loaded.crewCounts, (std::vector<int>{5, 1}));
}

// A stage no game could save fails the block (logged) and changes nothing;
// counts below 0 read as 0; too many counts read 20; a short block fails.
TEST_F(BossShipTest, DamagedBlocksAreRefusedOrMended)
{
    struct Case {
        const char *what;
        Bytes bytes;
        bool ok;
        int stage;
        int next;
        std::vector<int> counts;
        const char *log;
    };
    Bytes many = Ints({1, 2, 20000, 0, 30});
    for (int i = 0; i < 30; ++i) {
        const Bytes one = Ints({i});
        many.insert(many.end(), one.begin(), one.end());
    }
    std::vector<int> first20;
    for (int i = 0; i < 20; ++i) first20.push_back(i);
    const Case cases[] = {
        {"stage 7", Ints({7, 2, 20000, 0, 1, 1}), false, 1, 1, {8}, "stage 7"},
        {"stage -1", Ints({-1, 2, 20000, 0, 1, 1}), false, 1, 1, {8}, "stage -1"},
        {"next stage 0", Ints({2, 0, 20000, 0, 1, 1}), false, 1, 1, {8}, "next stage 0"},
        {"next stage 4", Ints({2, 4, 20000, 0, 1, 1}), false, 1, 1, {8}, "next stage 4"},
        {"stage 0 after a restart", Ints({0, 1, 20000, 0, 1, 1}), true, 0, 1, {1}, nullptr},
        {"negative counts", Ints({2, 3, 20000, 0, 3, -4, 2, -1}), true, 2, 3, {0, 2, 0}, nullptr},
        {"negative n", Ints({2, 3, 20000, 0, -5}), true, 2, 3, {8}, nullptr},
        {"30 counts", many, true, 1, 2, first20, nullptr},
        {"cut short", Ints({2, 3, 20000, 0, 4, 1}), false, 2, 3, {8}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        BossShip loaded(nullptr);
        loaded.crewCounts = {8};
        logged.clear();
        EXPECT_EQ(Load(loaded, c.bytes), c.ok);
        EXPECT_EQ(loaded.currentStage, c.stage);
        EXPECT_EQ(loaded.nextStage, c.next);
        EXPECT_EQ(loaded.crewCounts, c.counts);
        if (c.log) {
            const bool found = std::any_of(logged.begin(), logged.end(),
                                           [&](const std::string &l) { return l.find(c.log) != std::string::npos; });
            EXPECT_TRUE(found) << c.log;
        }
    }
}

TEST_F(BossShipTest, RestartAndClearLocation)
{
    Start(3);
    boss->crewCounts = {1, 2};
    boss->Restart();
    EXPECT_EQ(boss->currentStage, 0);
    EXPECT_EQ(boss->nextStage, 1);
    EXPECT_TRUE(boss->bDeathBegan);
    EXPECT_NE(boss->shipManager, nullptr);
    EXPECT_EQ(boss->crewCounts, (std::vector<int>{1, 2}));
    boss->ClearLocation();
    EXPECT_EQ(boss->shipManager, nullptr);
    EXPECT_FALSE(boss->Defeated());
    EXPECT_EQ(boss->GetSubEvent(), nullptr);
}

}  // namespace

}  // namespace BossShip_test
