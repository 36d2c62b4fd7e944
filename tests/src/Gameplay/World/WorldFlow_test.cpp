// labels: unit
// The world's run flow over the game's own package: starting and restarting
// a run, the frame that completes a jump, entering a sector with the fleet
// distraction, the choice history kept by the event definition's order, the
// run flags and achievements a frame awards, the peace step, the command
// console's loader and the clean-up that forgets what it deleted.  Frames run
// on a clock of the test's own at 1/60 s with the shared random source seeded;
// the interface is the stand-in, so choices and jumps are handed to it.

#include "Gameplay/World/WorldManager.h"

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CFPS.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/ScoreKeeper.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace WorldFlow_test {

namespace {

// One frame at 60 Hz, about 16.67, in the milliseconds that the test clock counts in.
constexpr double FRAME_MS = 1000.0 / 60.0;
// The clock source is handed over as a plain function, which can't carry a fixture with it, so the
// time it reports lives at namespace scope. It moves only when `SetUp` resets it or `Frame` adds a
// step, so real time spent in a test never changes a result.
double clockMs = 0.0;
double TestClock() { return clockMs; }

std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

// Looks through the whole log since the last `ResetAchievementLog`. Tests that loop over cases
// therefore reset the log for each case, or an award earned by one row would also answer for the
// next.
bool Awarded(const std::string &achievement)
{
    return std::find(awardedAchievements.begin(), awardedAchievements.end(), achievement) !=
           awardedAchievements.end();
}

// Builds a complete world over the real package for each test and takes it apart afterwards. Much
// of the state is global (tables, tracker, score keeper, factories), so `SetUp` and `TearDown`
// must reset it between tests. The events and locations made by the helpers belong to the fixture
// and are only lent to the world, which `TearDown` destroys before they go.
class WorldFlowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 35);
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        std::string error;
        // A failure here leaves `SetUp` at once and skips the test body, but `TearDown` still
        // runs. That is why `TearDown` checks `world` before using it.
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventsParser::Parser.AddAllEvents();
        // The clock and the frame counter's last time start out equal, so the first `Frame`
        // measures one step, from 1000 to about 1016.67, and not the distance from a time left by
        // an earlier test.
        clockMs = 1000.0;
        CFPS::SetClockSource(TestClock);
        CFPS::FPSControl.LastTime = clockMs;
        EventSystem::EventManager = EventSystem();
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        ScoreKeeper::Keeper = ScoreKeeper();
        logged.clear();
        SetLogSink(Collect);

        // The text, blueprints, animations and events are loaded by now, and the log sink is in
        // place, so messages from the world's own start-up are collected too. `gui` is a plain
        // pointer obtained from the world; the fixture never deletes it.
        world = std::make_unique<WorldManager>();
        world->OnInit();
        gui = world->CreateCommandGui();
    }

    void TearDown() override
    {
        // The world goes first, while the factories, the event tables, the clock and the package
        // are still there for its clean-up to use. The package is closed last.
        if (world) world->OnCleanup();
        world.reset();
        SetLogSink(nullptr);
        CrewMemberFactory::Factory.Restart();
        EventGenerator::Generator.Cleanup();
        EventGenerator::Generator.ClearSectorData();
        EventsParser::Parser.OnCleanup();
        real_package::forget_game_tables();
        CFPS::SetClockSource(nullptr);
        real_package::close();
    }

    // Returns a raw pointer that the caller must pass on, to `StartGame` or to a `CompleteShip`.
    // The id is 0 for the player's ship and 1 for an enemy throughout these tests.
    static ShipManager *NewShip(const std::string &blueprint, int shipId)
    {
        auto *ship = new ShipManager(shipId);
        ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(blueprint), 0);
        return ship;
    }

    // Can be called again within one test: each call makes a new ship and starts another run with
    // it, so nothing fitted to the previous ship carries over.
    void StartRun()
    {
        world->StartGame(NewShip("PLAYER_SHIP_HARD", 0));
        ASSERT_NE(world->playerShip, nullptr);
    }

    // Valid only between a start and the clean-up, since it dereferences `playerShip` without a
    // check.
    ShipManager &Player() { return *world->playerShip->shipManager; }

    void Frame()
    {
        // The clock has to move before the frame counter reads it, and the counter has to run
        // before the world, so that the world works with this frame's step. The event manager
        // takes its turn after the world.
        clockMs += FRAME_MS;
        CFPS::FPSControl.OnLoop();
        world->OnLoop();
        EventSystem::EventManager.OnLoop();
    }

    // An event of the test's own, kept until the test ends.
    LocationEvent *NewEvent(const std::string &name)
    {
        events.emplace_back();
        events.back().eventName = name;
        return &events.back();
    }

    // The interface hands `loc` over as the ship's jump animation has
    // played out: the next poll reports the arrival.
    void HandOver(Location *loc)
    {
        // A tracker that has been built but not started counts as played out, so the next poll can
        // report the arrival. A test that wants a ship still in mid-jump has to call `Start` on
        // it, as the arrival table does.
        gui->newLocation = loc;
        gui->jumpComplete = false;
        Player().jumpAnimation = AnimationTracker(2.0f, false);
    }

    Location *NewLocation(LocationEvent *event)
    {
        // Each location is allocated on its own, so the returned pointer stays good when the
        // vector grows. The event is only pointed to, not owned.
        locations.push_back(std::make_unique<Location>());
        locations.back()->event = event;
        return locations.back().get();
    }

    // Members are destroyed in reverse order, so the recorded graphics, declared first, outlast
    // everything else in the fixture.
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<WorldManager> world;
    CommandGui *gui = nullptr;
    // A deque, because adding at its end never moves the elements already there. The pointers
    // handed out by `NewEvent` are kept by choices, locations and the world, and a vector would
    // invalidate them as it grew.
    std::deque<LocationEvent> events;
    std::vector<std::unique_ptr<Location>> locations;
};

/*------------------------------ Run start -------------------------------*/

TEST_F(WorldFlowTest, StartGameBuildsTheRunAroundTheHangarShip)
{
    ShipManager *ship = NewShip("PLAYER_SHIP_HARD", 0);
    // These three settings are deliberately the opposite of what a run needs, so the checks below
    // can pass only if `StartGame` itself resets them.
    ship->iCustomizeMode = 2;
    ship->bShowRoom = false;
    Globals::RNG.SetUseSysRand(true);
    world->StartGame(ship);

    ASSERT_NE(world->playerShip, nullptr);
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_EQ(world->playerShip->shipManager, ship);
    EXPECT_TRUE(world->playerShip->bPlayerShip);
    EXPECT_EQ(world->playerShip->iShipId, 0);
    EXPECT_EQ(ship->iCustomizeMode, 0);
    EXPECT_TRUE(ship->bShowRoom);
    EXPECT_EQ(world->starMap.shipManager, ship);
    EXPECT_EQ(gui->shipComplete, world->playerShip);
    EXPECT_FALSE(Globals::RNG.GetUseSysRand());
    EXPECT_EQ(ScoreKeeper::Keeper.currentScore.sector, 1);
    EXPECT_FALSE(ScoreKeeper::Keeper.currentScore.victory);
    EXPECT_EQ(ScoreKeeper::Keeper.currentScore.blueprint, "PLAYER_SHIP_HARD");
    EXPECT_EQ(AchievementTracker::Tracker.currentShip, "PLAYER_SHIP_HARD");
    EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_CREW].current, ship->CountCrew(false));
    // Rules out the trivial match in the line before, where an empty ship and an untouched
    // statistic would both be 0.
    EXPECT_GT(ScoreKeeper::Keeper.stats[STAT_CREW].current, 0);
    // The first sector's starting beacon is set up.
    ASSERT_NE(world->starMap.currentLoc, nullptr);
    EXPECT_EQ(world->baseLocationEvent, world->starMap.currentLoc->event);

    // A second start replaces the ship; the sanitizer sees the first one go.
    ShipManager *second = NewShip("PLAYER_SHIP_HARD", 0);
    // No clean-up is called in between: `StartGame` has to cope with a run already in progress.
    world->StartGame(second);
    EXPECT_EQ(world->playerShip->shipManager, second);
}

TEST_F(WorldFlowTest, StartGameWithoutAShipStartsNothing)
{
    world->StartGame(nullptr);
    EXPECT_FALSE(world->bStartedGame);
    EXPECT_EQ(world->playerShip, nullptr);
    // Neither frame does anything before a run.
    world->OnLoop();
    world->PauseLoop();
    EXPECT_TRUE(awardedAchievements.empty());
}

TEST_F(WorldFlowTest, RestartKeepsTheShipAndStartsAFreshRun)
{
    StartRun();
    CompleteShip *ship = world->playerShip;
    // Sector 5 and the leftover text are marks of an old run. After the restart the score must
    // read sector 1 while the star map reads level 0, because the score counts sectors from one
    // and the map counts levels from zero.
    ScoreKeeper::Keeper.SetSector(5);
    world->startingText = "left over";
    const int resets = ScoreKeeper::Keeper.gamesPlayed;

    world->Restart();

    EXPECT_EQ(world->playerShip, ship);
    EXPECT_TRUE(world->bStartedGame);
    EXPECT_EQ(ScoreKeeper::Keeper.currentScore.sector, 1);
    EXPECT_FALSE(ScoreKeeper::Keeper.currentScore.victory);
    EXPECT_TRUE(world->startingText.empty());
    EXPECT_EQ(ScoreKeeper::Keeper.gamesPlayed, resets + 1);
    ASSERT_NE(world->starMap.currentLoc, nullptr);
    EXPECT_EQ(world->starMap.worldLevel, 0);
}

/*------------------------------- Arrival --------------------------------*/

TEST_F(WorldFlowTest, TheFrameThatCompletesAJumpDoesOnlyTheArrival)
{
    StartRun();
    // Away from the run's first beacon, with full oxygen: an ordinary frame
    // sets "higho2", clears the danger mark and boosts the jump drive.
    world->starMap.worldLevel = 1;
    ASSERT_GT(Player().GetOxygenPercentage(), 20);
    // The mark and the boost start out opposite to what an ordinary frame leaves. Finding them
    // unchanged after the first frame shows that the rest of the loop was skipped, and finding
    // them flipped after the second shows that it then ran.
    gui->dangerLocation = true;
    Player().SetBoostZarvel(false);
    LocationEvent *event = NewEvent("TEST_ARRIVAL");
    HandOver(NewLocation(event));

    Frame();
    EXPECT_EQ(world->baseLocationEvent, event);
    EXPECT_EQ(world->newLocation, nullptr);
    EXPECT_EQ(gui->newLocation, nullptr);
    EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("higho2"), 0);
    EXPECT_TRUE(gui->dangerLocation);
    EXPECT_FALSE(Player().engineSystem->bBoostZarvel);

    Frame();
    EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("higho2"), 1);
    EXPECT_FALSE(gui->dangerLocation);
    EXPECT_TRUE(Player().engineSystem->bBoostZarvel);
    // Set once, not counted up every frame.
    Frame();
    EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("higho2"), 1);
}

TEST_F(WorldFlowTest, ArrivalNeedsADestinationAndASaveCompletesTheJump)
{
    const struct {
        const char *name;
        bool handed;   // the interface hands a destination over
        bool carried;  // a destination is already pending in the world
        bool played;   // the ship's jump animation has played out
        bool saving;
        bool arrives;
    } cases[] = {
        {"nothing", false, false, true, false, false},
        {"nothing while saving", false, false, true, true, false},
        {"handed over", true, false, true, false, true},
        {"handed over mid-jump", true, false, false, false, false},
        {"pending from an earlier frame", false, true, true, false, true},
        {"handed over mid-jump while saving", true, false, false, true, true},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each row, because every row that arrives moves `baseLocationEvent` on
        // to its own event.
        LocationEvent *before = world->baseLocationEvent;
        LocationEvent *event = NewEvent(c.name);
        Location *loc = NewLocation(event);
        // Both sides are set in every row, also to null. The row handed over in mid-jump leaves
        // its destination pending in the world, and without this the next row would start with it.
        world->newLocation = c.carried ? loc : nullptr;
        gui->newLocation = c.handed ? loc : nullptr;
        gui->jumpComplete = false;
        Player().jumpAnimation = AnimationTracker(2.0f, false);
        if (!c.played) Player().jumpAnimation.Start(0.0f);

        // For example, "handed over mid-jump" returns false, keeps the old event, moves the
        // destination from the interface to the world and leaves `jumpComplete` false. The same
        // row while saving returns true, because the save does not wait for the animation.
        EXPECT_EQ(world->CheckForNewLocation(c.saving), c.arrives);
        EXPECT_EQ(world->baseLocationEvent, c.arrives ? event : before);
        // A destination that has not arrived stays with the world.
        EXPECT_EQ(world->newLocation, c.arrives || !(c.handed || c.carried) ? nullptr : loc);
        EXPECT_EQ(gui->newLocation, nullptr);
        // The arrival, reported or forced by the save, completes the jump.
        EXPECT_EQ(gui->jumpComplete, c.arrives);
    }
}

TEST_F(WorldFlowTest, FleetDistractionDelaysTheFleetUpToSectorLevelSix)
{
    const struct {
        int level;
        bool augment;
        bool delayed;
    } cases[] = {
        {6, true, true},
        {7, true, false},
        {6, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " augment " << c.augment);
        // A new run for each row also means a new ship. Otherwise the augmentation from the first
        // two rows would still be fitted in the third, which tests its absence.
        StartRun();
        if (c.augment) Player().AddAugmentation("FLEET_DISTRACTION");
        // As the star map leaves it when the player has taken the exit.
        world->starMap.worldLevel = c.level;
        HandOver(&world->starMap.dummyNewSector);

        Frame();
        // Arriving with the map at level 6 gives a score sector of 7, and level 7 gives 8. The
        // distraction is judged by the map's level, so level 6 is the last one it helps.
        EXPECT_EQ(ScoreKeeper::Keeper.currentScore.sector, c.level + 1);
        ASSERT_NE(world->baseLocationEvent, nullptr);
        const LocationEvent &event = *world->baseLocationEvent;
        const std::string distraction = " \n\n" + Globals::Library.GetText("distraction");
        const std::string text = event.text.GetText();
        // The length is compared first because the sizes are unsigned: with a text shorter than
        // the suffix, the subtraction would wrap round and `compare` would throw.
        const bool added = text.size() >= distraction.size() &&
                           text.compare(text.size() - distraction.size(), distraction.size(), distraction) == 0;
        EXPECT_EQ(added, c.delayed) << text;
        EXPECT_EQ(event.modifyPursuit == -1, c.delayed);
        if (c.delayed) {
            // The suffix is joined on while the game runs, so the result has to be marked as
            // finished text and not as a key to look up.
            EXPECT_TRUE(event.text.IsLiteral());
        }
    }
}

/*---------------------------- Choice history ----------------------------*/

TEST_F(WorldFlowTest, PickedChoiceIsRecordedByTheEventsOwnOrder)
{
    // The history stores positions in the event's definition, not on screen. With only FOLLOW_B
    // shown, picking 0 records 1, its place in {A, B}. With {A, B, A} defined, picking A records
    // 2, the last match. A follow-up missing from the definition falls back to the index shown.
    const struct {
        const char *name;
        std::vector<int> shown;     // follow-ups of the choices shown, by letter index
        std::vector<int> original;  // follow-ups of the event as defined
        int pick;
        std::vector<int> history;   // after the history {7}
    } cases[] = {
        {"unfiltered", {0, 1}, {0, 1}, 1, {7, 1}},
        {"a filtered-out choice before it", {1}, {0, 1}, 0, {7, 1}},
        {"its follow-up defined twice", {0, 1}, {0, 1, 0}, 0, {7, 2}},
        {"its follow-up not in the definition", {0, 1}, {}, 1, {7, 1}},
        {"past the choices shown", {0, 1}, {0, 1}, 2, {7}},
        {"no pick", {0, 1}, {0, 1}, -1, {7}},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocationEvent *followUps[2] = {NewEvent("FOLLOW_A"), NewEvent("FOLLOW_B")};
        LocationEvent *shown = NewEvent("SHOWN");
        for (int f : c.shown) shown->AddChoice(TextString("choice", true), followUps[f], ChoiceReq(), false);
        world->originalChoiceList.clear();
        for (int f : c.original) {
            LocationEvent::Choice choice;
            choice.event = followUps[f];
            world->originalChoiceList.push_back(choice);
        }
        world->lastLocationEvent = shown;
        // The 7 is there to show that a pick is appended and the earlier history kept.
        world->choiceHistory = {7};
        gui->choiceBox.selectedChoice = c.pick;

        world->PauseLoop();
        EXPECT_EQ(world->choiceHistory, c.history);
        const bool taken = c.pick >= 0 && c.pick < int(c.shown.size());
        EXPECT_EQ(world->lastLocationEvent, taken ? followUps[c.shown[c.pick]] : shown);
        EXPECT_FALSE(world->bExtraChoice);
        // The interface answers a choice once.
        EXPECT_EQ(gui->GetChoice(), -1);
    }
}

TEST_F(WorldFlowTest, ChoicesNamingACrewRaceCountTowardDiplomacy)
{
    // The award needs the count to reach 4 and the map level to be at most 4. Going from 3 to 4 at
    // level 4 earns it; from 2 to 3 is too few, and from 3 to 4 at level 5 still counts but comes
    // too late.
    const struct {
        int before;
        int level;
        bool raceChoice;
        int after;
        bool award;
    } cases[] = {
        {3, 4, true, 4, true},
        {2, 4, true, 3, false},
        {3, 5, true, 4, false},
        {3, 4, false, 3, false},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " at level " << c.level << " race " << c.raceChoice);
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags["blue_alien"] = c.before;
        world->starMap.worldLevel = c.level;
        // The list holds the indices of choices that name the race. The pick is always 1, so {1}
        // makes it a race choice and {0} does not.
        world->blueRaceChoices = {c.raceChoice ? 1 : 0};
        // With no last event the pick leads to no follow-up, which leaves the counting as the only
        // effect to observe.
        world->lastLocationEvent = nullptr;
        gui->choiceBox.selectedChoice = 1;

        world->PauseLoop();
        EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("blue_alien"), c.after);
        EXPECT_EQ(Awarded("ACH_FED_DIPLOMACY"), c.award);
    }
}

TEST_F(WorldFlowTest, JumpingAwayEndsTheEventChain)
{
    StartRun();
    // The history holds a substitute's code between two picks, as a real chain can, and all of it
    // has to go.
    world->choiceHistory = {1, WorldManager::EVENT_EQUIP_FULL, 0};
    world->lastSelectedCrewSeed = 12;
    world->lastMainText = TextString("SOME_TEXT");
    Player().bJumping = true;

    Frame();
    EXPECT_TRUE(world->choiceHistory.empty());
    EXPECT_EQ(world->lastSelectedCrewSeed, -1);
    EXPECT_TRUE(world->lastMainText.IsLiteral());
    EXPECT_EQ(world->lastMainText.data, "");
}

/*------------------------- Run flags and awards -------------------------*/

TEST_F(WorldFlowTest, NebulaFlagAwardsUpToSectorLevelEight)
{
    // Both limits are inclusive: 30 at level 8 awards, while 29 at level 8 and 30 at level 9 do
    // not.
    const struct {
        int nebula;
        int level;
        bool award;
    } cases[] = {
        {30, 8, true},
        {29, 8, false},
        {30, 9, false},
        {45, 0, true},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.nebula << " at level " << c.level);
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags["nebula"] = c.nebula;
        world->starMap.worldLevel = c.level;
        Frame();
        EXPECT_EQ(Awarded("ACH_SLUG_NEBULA"), c.award);
    }
}

TEST_F(WorldFlowTest, HighOxygenIsNotCountedAtTheRunsFirstBeacon)
{
    StartRun();
    ASSERT_TRUE(world->starMap.StartBeacon());
    // With enough oxygen for the flag, a value of 0 after the frame can only come from the first
    // beacon being left out.
    ASSERT_GT(Player().GetOxygenPercentage(), 20);
    Frame();
    EXPECT_EQ(AchievementTracker::Tracker.GetFlagValue("higho2"), 0);
}

TEST_F(WorldFlowTest, SlaughterNeedsCrewAndHullUnchangedSinceArrival)
{
    const struct {
        const char *name;
        int crewChange;
        int hullChange;
        int killed;
        bool award;
    } cases[] = {
        {"five killed, nothing lost", 0, 0, 5, true},
        {"four killed", 0, 0, 4, false},
        {"a crew member lost", 1, 0, 5, false},
        {"hull lost", 0, 1, 5, false},
    };
    StartRun();
    Frame();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ResetAchievementLog();
        // The recorded arrival values are shifted instead of the ship: a recorded crew one above
        // the present count looks like one member lost since arrival, and the hull works the same
        // way.
        world->playerCrewCount = CrewMemberFactory::Factory.GetPlayerCrewCount() + c.crewChange;
        world->playerHull = Player().ship.hullIntegrity.first + c.hullChange;
        world->killedCrew = 2;
        // Kills are counted from the number recorded at arrival, here 2. A flag of 7 therefore
        // means five kills and earns the award, and 6 means four and does not.
        AchievementTracker::Tracker.gameFlags["killed_crew"] = 2 + c.killed;
        Frame();
        EXPECT_EQ(Awarded("ACH_MANTIS_SLAUGHTER"), c.award);
    }
}

/*------------------------------ Peace step ------------------------------*/

TEST_F(WorldFlowTest, PeaceStepRunsOnlyWithoutAHostileShip)
{
    const struct {
        const char *name;
        bool enemy;
        bool hostile;
        int fleetPosition;
        bool peace;
        bool recordHostileAfter;
    } cases[] = {
        {"no enemy", false, false, FLEET_NONE, true, false},
        {"a friendly enemy", true, false, FLEET_NONE, true, false},
        {"a beacon the fleet holds", false, false, FLEET_REBEL, true, true},
        {"a hostile enemy", true, true, FLEET_NONE, false, true},
    };
    StartRun();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocationEvent *event = NewEvent("PEACE");
        event->fleetPosition = c.fleetPosition;
        // Set in every row, so a false value afterwards is the frame's doing. At a beacon the
        // fleet holds, the record stays hostile even though the rest of the peace step runs.
        event->ship.hostile = true;
        world->baseLocationEvent = event;
        CompleteShip *enemy = nullptr;
        if (c.enemy) {
            enemy = new CompleteShip(&world->space, false, 1);
            enemy->SetShip(NewShip("ZV_RAIDER", 1));
            enemy->shipManager->hostile = c.hostile;
            enemy->SetEnemyShip(world->playerShip);
            world->playerShip->SetEnemyShip(enemy);
            world->ships.push_back(enemy);
        }
        // Each system gets one point of power loss and the jump timer is emptied, so that the
        // peace step has something to restore. The hostile row must leave the losses as they are.
        for (int system : {1, 2, 6}) Player().SetSystemPowerLoss(system, 1);
        Player().SetBoostZarvel(false);
        Player().jump_timer.first = 0.0f;
        // The mark starts at the value expected afterwards: the hostile row shows that a frame
        // leaves it set, and the peaceful rows that nothing raises it.
        gui->dangerLocation = !c.peace;

        Frame();
        // The jump drive's boost is on only in peace.
        EXPECT_EQ(Player().engineSystem->bBoostZarvel, c.peace);
        for (int system : {1, 2, 6}) EXPECT_EQ(Player().GetSystem(system)->GetPowerLoss(), c.peace ? 0 : 1) << system;
        if (c.peace) {
            EXPECT_EQ(Player().jump_timer.first, Player().jump_timer.second);
        }
        EXPECT_EQ(gui->dangerLocation, !c.peace);
        EXPECT_EQ(event->ship.hostile, c.recordHostileAfter);

        if (enemy) {
            // Every link to the enemy is cut before it is deleted: the world's list, the space,
            // the interface, the player's target and the pairing of the two ships. A pointer left
            // behind would be followed by the next row's frame.
            world->ships.erase(std::remove(world->ships.begin(), world->ships.end(), enemy), world->ships.end());
            world->space.Clear();
            gui->ClearLocation();
            Player().SetTarget(nullptr);
            world->playerShip->SetEnemyShip(nullptr);
            delete enemy;
        }
        for (int system : {1, 2, 6}) Player().ClearStatus(system);
    }
}

/*--------------------------- Console loader -----------------------------*/

TEST_F(WorldFlowTest, ConsoleLoadsANamedEventOrNothing)
{
    StartRun();
    const std::string known = "NEUTRAL";
    const struct {
        const char *name;
        std::string event;
        bool loaded;
    } cases[] = {
        {"no request", "", false},
        {"an unknown event", "NO_SUCH_EVENT", false},
        {"a known event", known, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LocationEvent *before = world->baseLocationEvent;
        gui->loadEvent = c.event;
        gui->loadSector = -1;

        world->PauseLoop();
        // A request is used up whether or not it named a known event, so a bad name is not tried
        // again on the next loop. A sector of -1 stands for none asked for.
        EXPECT_TRUE(gui->loadEvent.empty());
        EXPECT_EQ(gui->loadSector, -1);
        if (!c.loaded) {
            EXPECT_EQ(world->baseLocationEvent, before);
            continue;
        }
        ASSERT_NE(world->baseLocationEvent, nullptr);
        EXPECT_NE(world->baseLocationEvent, before);
        EXPECT_EQ(world->baseLocationEvent->eventName, c.event);
        // The beacon the player is at now holds the same event.
        EXPECT_EQ(world->starMap.currentLoc->event->eventName, c.event);
    }
}

TEST_F(WorldFlowTest, ConsoleLoadedStoreEventLeavesItsStoreAtTheBeacon)
{
    StartRun();
    gui->loadEvent = "ZV_STORE";
    gui->loadSector = -1;

    world->PauseLoop();
    ASSERT_NE(world->baseLocationEvent, nullptr);
    Store *store = world->baseLocationEvent->pStore;
    ASSERT_NE(store, nullptr) << "the event makes a store";
    // The star map saves the stores its beacons hold: this one must be there.
    ASSERT_NE(world->starMap.currentLoc, nullptr);
    // Compares the pointers: the world's event and the beacon's must share one store, since a
    // second store of the same kind would not show what the player bought in the first.
    EXPECT_EQ(world->starMap.currentLoc->event->pStore, store);
}

TEST_F(WorldFlowTest, ConsoleLoadsAHostileShip)
{
    StartRun();
    gui->loadEvent = "SHIPS_REBEL";
    gui->loadSector = 2;

    world->PauseLoop();
    ASSERT_EQ(world->ships.size(), 1u);
    CompleteShip *enemy = world->ships.front();
    EXPECT_FALSE(enemy->bPlayerShip);
    EXPECT_EQ(enemy->iShipId, 1);
    ASSERT_NE(enemy->shipManager, nullptr);
    EXPECT_TRUE(enemy->shipManager->hostile);
    EXPECT_EQ(enemy->enemyShip, world->playerShip);
    EXPECT_EQ(world->playerShip->enemyShip, enemy);
    EXPECT_EQ(gui->enemyShip, enemy);

    // The enemy has to leave the list before it is deleted here, because the fixture's clean-up
    // frees the ships still listed and would free this one a second time.
    world->ships.clear();
    world->space.Clear();
    world->playerShip->SetEnemyShip(nullptr);
    delete enemy;
}

/*------------------------------- Clean-up -------------------------------*/

TEST_F(WorldFlowTest, CleanupForgetsTheShipsItDeletes)
{
    StartRun();
    world->OnCleanup();
    EXPECT_EQ(world->playerShip, nullptr);
    EXPECT_EQ(world->bossShip, nullptr);
    EXPECT_FALSE(world->bStartedGame);
    // Frames and a second clean-up (the fixture's) reach for nothing deleted.
    world->OnLoop();
    world->PauseLoop();
    world->OnCleanup();
    EXPECT_EQ(world->playerShip, nullptr);
}

// A run left for the main menu (the application clears bStartedGame) keeps
// its enemy until the clean-up, which frees it: the sanitised build's leak
// check fails the program on a ship lost.
TEST_F(WorldFlowTest, CleanupFreesTheEnemyOfARunAlreadyLeft)
{
    StartRun();
    gui->loadEvent = "SHIPS_REBEL";
    gui->loadSector = 2;
    world->PauseLoop();
    ASSERT_EQ(world->ships.size(), 1u);
    // Only the flag is cleared, so the enemy is still listed. The clean-up must free it without
    // relying on `bStartedGame`.
    world->bStartedGame = false;
    world->OnCleanup();
    EXPECT_TRUE(world->ships.empty());
}

TEST_F(WorldFlowTest, SubstituteEventLeadsOnToThePickedFollowUp)
{
    StartRun();
    // An augmentation the ship already has and that does not stack turns
    // into the "AUGMENT_FULL" event.
    Player().AddAugmentation("SCRAP_COLLECTOR");
    LocationEvent *followUps[2] = {NewEvent("FOLLOW_A"), NewEvent("FOLLOW_B")};
    LocationEvent *shown = NewEvent("SHOWN");
    shown->stuff.augment = BlueprintManager::Blueprints.GetAugmentBlueprint("SCRAP_COLLECTOR");
    ASSERT_NE(shown->stuff.augment, nullptr);
    for (LocationEvent *f : followUps) shown->AddChoice(TextString("choice", true), f, ChoiceReq(), false);
    // The definition equals what is shown, so the pick of 1 is recorded as 1 and the test is left
    // with the substitute's part alone.
    world->originalChoiceList = shown->choices;
    world->lastLocationEvent = shown;
    world->choiceHistory.clear();
    gui->choiceBox.selectedChoice = 1;

    world->PauseLoop();
    // The picked index goes before the substitute's code.
    EXPECT_EQ(world->choiceHistory, (std::vector<int>{1, WorldManager::EVENT_AUGMENT_FULL}));
    LocationEvent *substitute = world->lastLocationEvent;
    ASSERT_NE(substitute, nullptr);
    EXPECT_EQ(substitute->eventName, "AUGMENT_FULL");
    ASSERT_FALSE(substitute->choices.empty());
    // The substitute stands between the pick and its result: its first choice carries the
    // follow-up that was picked, FOLLOW_B, so the chain continues where the player meant it to.
    EXPECT_EQ(substitute->choices[0].event, followUps[1]);
    EXPECT_TRUE(substitute->choices[0].hiddenReward);
    EXPECT_FALSE(world->bExtraChoice);

    // Its own choice comes after the code and leads on.
    gui->choiceBox.selectedChoice = 0;
    world->PauseLoop();
    EXPECT_EQ(world->choiceHistory, (std::vector<int>{1, WorldManager::EVENT_AUGMENT_FULL, 0}));
    EXPECT_EQ(world->lastLocationEvent, followUps[1]);
}

}  // namespace

}  // namespace WorldFlow_test
