// labels: unit
// Travel on a hand-made beacon map: the pursuing fleet's steps and the
// beacons it takes, the fleet events, the boss's walk to its base, the jump
// and wait hand-overs, and the stranded-ship event of an out-of-fuel wait.
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace StarMapTravel_test {

namespace {

// The map code finds these events by name, so a renamed one is no longer found. The replacement
// events (FLEET_*, NO_FUEL*, FUEL_ESCAPE_*) carry no environment, so an environment seen on one
// later was put there by the map. FLEET_EASY_NEBULA_DLC is present but must not be picked, even
// with the content switch on. FUEL_ESCAPE_PULSAR has two choices and FUEL_ESCAPE_STORM none, so
// that both can be seen to end with exactly one.
const char *const EVENTS = R"(<Zarvel>
  <event name="PLAIN"><text>plain</text></event>
  <event name="PULSAR_BEACON"><text>pulsar</text><environment type="pulsar"/></event>
  <event name="STORM_BEACON"><text>storm</text><environment type="storm"/></event>
  <event name="PDS_BEACON"><text>pds</text><environment type="PDS" target="player"/></event>
  <event name="FLEET_EASY"><text>fleet</text></event>
  <event name="FLEET_EASY_DLC"><text>fleet dlc</text></event>
  <event name="FLEET_EASY_NEBULA"><text>fleet nebula</text></event>
  <event name="FLEET_EASY_NEBULA_DLC"><text>never</text></event>
  <event name="FLEET_EASY_BEACON"><text>fleet exit</text></event>
  <event name="FLEET_EASY_BEACON_DLC"><text>fleet exit dlc</text></event>
  <event name="NO_FUEL"><text>stranded</text></event>
  <event name="NO_FUEL_DISTRESS"><text>distress</text></event>
  <event name="NO_FUEL_FLEET"><text>stranded among the fleet</text></event>
  <event name="NO_FUEL_FLEET_DLC"><text>stranded among the fleet dlc</text></event>
  <event name="FUEL_ESCAPE_PULSAR"><text>escape pulsar</text><choice><text>a</text><event/></choice><choice><text>b</text><event/></choice></event>
  <event name="FUEL_ESCAPE_STORM"><text>escape storm</text></event>
  <event name="FUEL_ESCAPE_PDS"><text>escape pds</text></event>
</Zarvel>)";

// The sink is a plain function with no context argument, so its messages have to land in a
// variable at namespace scope; SetUp empties it before each test.
std::vector<std::string> logged;

void collect(const char *message)
{
    logged.push_back(message);
}

// Builds a bare map without generating a sector: the tests place beacons with Add, join them with
// Link, write the map's public fields directly and then call one travel method at a time. The
// generator, parser, text library, random source and settings are shared globals, so SetUp puts
// them into a known state and TearDown clears them for the tests that follow.
class StarMapTravelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink goes in first so that a message from loading the texts or events below is
        // caught by the check further down.
        SetLogSink(collect);
        logged.clear();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(true);
        // A fixed seed gives each test the same starting point for its draws.
        Globals::RNG.SetSeed(7);
        Settings::SetDifficulty(1);
        Settings::SetDlcEnabled(false);
        Globals::Library.Clear();
        // The one text the stranded-ship events need: their single choice is expected to read
        // "Continue...".
        Globals::Library.LoadText(R"(<Zarvel><text name="continue">Continue...</text></Zarvel>)", "text.xml");
        std::string text = EVENTS;
        // AddEvents is given a writable, zero-terminated copy, because the literal itself may not
        // be modified and a vector adds no terminator of its own.
        std::vector<char> buffer(text.begin(), text.end());
        buffer.push_back('\0');
        EventsParser::Parser.AddEvents(EventGenerator::Generator, buffer.data(), "data/test.xml");
        // A failure here returns from SetUp before the map is made, which is why TearDown tests
        // the map pointer before using it.
        ASSERT_TRUE(logged.empty()) << logged.front();
        // Frames of 1/60 s.
        CFPS::FPSControl.SpeedFactor = 16.0f / 60.0f;
        map = std::make_unique<StarMap>();
    }
    void TearDown() override
    {
        // The map is emptied and destroyed before the generator's events are cleaned up, because
        // its beacons still point at events from there. The sink is removed last, so messages from
        // the cleanup still have somewhere to go.
        if (map) map->DeleteMap();
        map.reset();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        Globals::Library.Clear();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(false);
        Settings::SetDlcEnabled(false);
        SetLogSink(nullptr);
    }

    // Makes a beacon and leaves it to the map; no test deletes one itself. An empty name gives a
    // beacon without an event. The beacon goes into the list only, not into the pointer grid,
    // which the travel methods tested here do not need.
    Location *Add(float x, float y, const std::string &event = "PLAIN")
    {
        Location *loc = new Location();
        loc->loc = Pointf(x, y);
        loc->event = event.empty() ? nullptr : EventGenerator::Generator.GetBaseEvent(event, 1, true, -1);
        map->locations.push_back(loc);
        return loc;
    }
    // Links are stored per beacon, so a two-way road needs an entry on both ends.
    static void Link(Location *a, Location *b)
    {
        a->connectedLocations.push_back(b);
        b->connectedLocations.push_back(a);
    }

    std::unique_ptr<StarMap> map;
};

// Only the beacon being left gets the nebula flag, so it is that beacon which decides the step: 64
// normally (-959 to -895), 32 from a nebula beacon, 51 from a nebula beacon in a nebula sector. A
// positive delay doubles the step, a negative one cancels it, and either moves one towards zero
// with the jump.
TEST_F(StarMapTravelTest, FleetStepsByDelayAndNebula)
{
    // The last four rows are about the stop line at x = 60: from 40 the fleet gains 20 instead of
    // 64, and from 90 it is put back to 60, even in the row where a delay of -2 cancels the step
    // itself.
    const struct {
        int delay;
        bool nebulaBeacon;
        bool nebulaSector;
        int startX;
        int endX;
        int delayAfter;
    } cases[] = {
        {0, false, false, -959, -895, 0},  {2, false, false, -959, -831, 1}, {-1, false, false, -959, -959, 0},
        {0, true, false, -959, -927, 0},   {0, true, true, -959, -908, 0},   {3, true, true, -959, -857, 2},
        {2, true, false, -959, -895, 1},   {0, false, false, 40, 60, 0},     {0, false, false, 60, 60, 0},
        {0, false, false, 90, 60, 0},      {-2, false, false, 90, 60, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "delay " << c.delay << " nebula " << c.nebulaBeacon << "/"
                                          << c.nebulaSector << " from " << c.startX);
        // Drops the beacons of the previous row, so each row has just its own pair.
        map->DeleteMap();
        Location *here = Add(0, 300);
        Location *there = Add(100, 300);
        Link(here, there);
        here->nebula = c.nebulaBeacon;
        map->bNebulaMap = c.nebulaSector;
        map->TravelToLocation(here);
        // The fleet's position and delay are set after the arrival, so nothing done on arriving
        // can alter the row's starting values.
        map->dangerZone = Point(c.startX, 200);
        map->pursuitDelay = c.delay;
        map->potentialLoc = there;
        map->readyToTravel = true;
        // GetNewLocation does the whole jump: it moves the fleet, makes the target current and
        // clears both the request and the target, so the same jump cannot be handed over twice.
        EXPECT_EQ(map->GetNewLocation(), there);
        EXPECT_EQ(map->dangerZone.x, c.endX);
        EXPECT_EQ(map->pursuitDelay, c.delayAfter);
        EXPECT_EQ(map->currentLoc, there);
        EXPECT_FALSE(map->readyToTravel);
        EXPECT_EQ(map->potentialLoc, nullptr);
    }
}

// The fleet moves before it takes beacons. Measured from its old centre at -959, the inner beacon
// would be 830 away and stay free; from the new centre at -895 it is 766 away and falls. The
// comparison is strict, so exactly 767 stays free, and the diagonal beacon shows that true
// distance counts, not each axis alone.
TEST_F(StarMapTravelTest, FleetTakesBeaconsStrictlyInsideItsCircle)
{
    // The centre ends at (-895, 0); beacons on the x axis 767 away and closer.
    Location *here = Add(0, 0);
    Location *edge = Add(-895 + 767, 0);
    Location *inside = Add(-895 + 766, 0);
    Location *diagonal = Add(-895 + 542, 542);  // 766.5 away
    Link(here, edge);
    map->TravelToLocation(here);
    map->dangerZone = Point(-959, 0);
    map->potentialLoc = edge;
    map->readyToTravel = true;
    map->GetNewLocation();
    EXPECT_EQ(map->dangerZone.x, -895);
    EXPECT_FALSE(edge->dangerZone);
    EXPECT_TRUE(inside->dangerZone);
    EXPECT_TRUE(diagonal->dangerZone);
    EXPECT_FALSE(here->dangerZone);
    // A taken beacon gets a fleet event marked with the fleet's position, while the free one keeps
    // its own event unmarked.
    EXPECT_EQ(inside->event->fleetPosition, FLEET_REBEL);
    EXPECT_EQ(edge->event->fleetPosition, FLEET_NONE);
}

// The exit is tested before the nebula, and the suffix has a different rule for each kind. An
// ordinary beacon takes _DLC from the content switch, a nebula beacon does not take it even with
// the switch on, and an exit takes it from the difficulty: none at 0, _DLC at 1 and 2, whatever
// the switch says.
TEST_F(StarMapTravelTest, FleetEventNamesByDifficultyAndContent)
{
    const struct {
        bool exit;
        bool nebula;
        int difficulty;
        bool advanced;
        const char *event;
    } cases[] = {
        {false, false, 0, false, "FLEET_EASY"},
        {false, false, 2, false, "FLEET_EASY"},
        {false, false, 0, true, "FLEET_EASY_DLC"},
        {false, true, 1, true, "FLEET_EASY_NEBULA"},
        {true, false, 0, true, "FLEET_EASY_BEACON"},
        {true, false, 1, false, "FLEET_EASY_BEACON_DLC"},
        {true, true, 2, false, "FLEET_EASY_BEACON_DLC"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.event << " exit " << c.exit << " nebula " << c.nebula);
        Settings::SetDifficulty(c.difficulty);
        Settings::SetDlcEnabled(c.advanced);
        Location *loc = Add(10, 10);
        loc->beacon = c.exit;
        loc->nebula = c.nebula;
        // Set beforehand to show that taking a beacon also clears the mark announcing it.
        loc->fleetChanging = true;
        map->TurnIntoFleetLocation(loc);
        ASSERT_NE(loc->event, nullptr);
        EXPECT_EQ(loc->event->eventName, c.event);
        EXPECT_TRUE(loc->dangerZone);
        EXPECT_FALSE(loc->fleetChanging);
        EXPECT_EQ(loc->event->fleetPosition, FLEET_REBEL);
        // The exit flag has to survive on the beacon and be copied to the new event, or the sector
        // would lose its way out when the fleet takes it.
        EXPECT_EQ(loc->beacon, c.exit);
        EXPECT_EQ(loc->event->beacon, c.exit);
        // An exit inside a nebula gets the plain exit event, so the cloud and its one status
        // effect are added to that event afterwards. A nebula beacon that is not an exit gets the
        // nebula event as it was written, which has neither in this fixture.
        const bool cloud = c.exit && c.nebula;
        EXPECT_EQ(loc->event->environment == ENV_NEBULA, cloud);
        EXPECT_EQ(loc->event->statusEffects.size(), cloud ? 1u : 0u);
    }
    // Without an event there is nothing to replace.
    Location *empty = Add(0, 0, "");
    map->TurnIntoFleetLocation(empty);
    EXPECT_TRUE(empty->dangerZone);
    EXPECT_EQ(empty->event, nullptr);
}

// A boss sector of six beacons: the boss walks p0 → p3 (the base, the exit).
class StarMapBossTest : public StarMapTravelTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first, since it creates the map and the events that Add needs.
        StarMapTravelTest::SetUp();
        for (int i = 0; i < 4; ++i) path.push_back(Add(400.0f - 100.0f * i, 100.0f));
        for (int i = 0; i + 1 < 4; ++i) Link(path[i], path[i + 1]);
        others.push_back(Add(400, 300));
        others.push_back(Add(100, 300));
        path[3]->beacon = true;
        map->bossLevel = true;
        map->boss_path = path;
        map->bossLoc = 0;
        path[0]->boss = true;
        // The boss's starting beacon already belongs to the fleet, which takes it out of the
        // candidates for the fleet's spread.
        map->TurnIntoFleetLocation(path[0]);
        // The ship waits on a beacon off the boss's path, so the boss never arrives where the ship
        // is, and the ship is not on the base, which would hold off the end of the run.
        map->TravelToLocation(others[1]);
    }
    // The boss's beacons in walking order, kept apart from the map's own boss_path so that a test
    // can check that the map restores it. The base is the last one.
    std::vector<Location *> path;
    // The beacons off the path, without links: one for the fleet to spread to and one for the ship
    // to stand on.
    std::vector<Location *> others;
};

// A jump takes two updates, one to get ready and one to move, so the boss moves on updates 2, 4
// and 6. The arrival itself counts as 1 in arrivedAtBase and each later update adds one; a count
// of 3 does not end the run yet, 4 on the ninth update does.
TEST_F(StarMapBossTest, BossReachesBaseAfterSixUpdatesAndEndsTheRunThreeLater)
{
    const int expectedLoc[] = {0, 1, 1, 2, 2, 3, 3, 3, 3};
    const int expectedArrived[] = {0, 0, 0, 0, 0, 1, 2, 3, 4};
    for (int update = 0; update < 9; ++update) {
        SCOPED_TRACE(update + 1);
        map->UpdateBoss();
        EXPECT_EQ(map->bossLoc, expectedLoc[update]);
        EXPECT_EQ(map->arrivedAtBase, expectedArrived[update]);
        EXPECT_EQ(map->CheckGameOver(), update == 8);
        // Exactly one beacon on the path carries the boss flag, so a move has to clear the old one
        // as well as set the new one.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(path[i]->boss, i == map->bossLoc);
        EXPECT_EQ(map->bossPosition.x, path[map->bossLoc]->loc.x);
    }
    EXPECT_FALSE(map->bossJumping);
    // Beacons passed on the way are the fleet's; the base stays the exit.
    EXPECT_TRUE(path[1]->dangerZone && path[2]->dangerZone);
    // The exit must stay free even with the boss on it, unlike the other beacons it has visited.
    EXPECT_FALSE(path[3]->dangerZone);
    EXPECT_EQ(path[1]->event->fleetPosition, FLEET_REBEL);
    EXPECT_EQ(path[3]->event->fleetPosition, FLEET_NONE);
    // Standing on the base saves the run.
    map->currentLoc = path[3];
    EXPECT_FALSE(map->CheckGameOver());
}

// While the path is reversed, indices count from the base, so the boss at p3 has index 0. The next
// update moves it at once, without an update to get ready, then restores the order of the path:
// one step back from p3 is p2, index 2 again. The count at the base starts over from 0.
TEST_F(StarMapBossTest, ForcedJumpFromTheBaseStepsBackOneBeacon)
{
    for (int update = 0; update < 7; ++update) map->UpdateBoss();
    ASSERT_EQ(map->bossLoc, 3);
    map->ForceBossJump();
    EXPECT_TRUE(map->reversedPath);
    EXPECT_EQ(map->bossLoc, 0);
    map->UpdateBoss();
    EXPECT_FALSE(map->reversedPath);
    EXPECT_EQ(map->arrivedAtBase, 0);
    EXPECT_EQ(map->boss_path, path);
    EXPECT_EQ(map->bossLoc, 2);
    EXPECT_TRUE(path[2]->boss);
    EXPECT_FALSE(path[3]->boss);
}

TEST_F(StarMapBossTest, FleetSpreadMarksThenTakes)
{
    // Candidates: p1, p2, the two others (p0 is the fleet's, p3 the exit).
    Globals::RNG.QueueForTest({2});
    // With the boss at index 0 one beacon is marked and so one number is drawn. The queued 2 picks
    // the third candidate in list order, which is the first beacon off the path.
    const long long before = Globals::RNG.DrawCount();
    map->UpdateBoss();  // not jumping yet: no move, one mark at bossLoc 0
    EXPECT_TRUE(others[0]->fleetChanging);
    EXPECT_EQ(Globals::RNG.DrawCount() - before, 1);
    map->UpdateBoss();  // the marked beacon falls
    EXPECT_TRUE(others[0]->dangerZone);
    EXPECT_FALSE(others[0]->fleetChanging);
}

// Four updates leave the boss on p2 with p0 already the fleet's, so there are flags, marks and
// positions to undo. The beacons change sides rather than becoming neutral, and the ship stays
// where it was.
TEST_F(StarMapBossTest, ClearBossHandsTheMapBack)
{
    for (int update = 0; update < 4; ++update) map->UpdateBoss();
    map->ClearBoss();
    EXPECT_FALSE(map->bossLevel);
    EXPECT_EQ(map->dangerZone.x, -1000);
    for (Location *loc : map->locations) {
        EXPECT_FALSE(loc->dangerZone);
        EXPECT_FALSE(loc->fleetChanging);
        EXPECT_EQ(loc->event->fleetPosition, FLEET_FED);
        EXPECT_FALSE(loc->boss);
    }
    EXPECT_TRUE(map->AtBeacon());
}

TEST_F(StarMapTravelTest, HandOversOfJumpsAndWaits)
{
    Location *here = Add(0, 0);
    Location *there = Add(50, 0);
    Link(here, there);
    map->TravelToLocation(here);
    EXPECT_TRUE(map->StartBeacon());
    map->potentialLoc = there;
    map->readyToTravel = true;
    map->outOfFuel = true;
    // Out of fuel a confirmed jump is a wait, handed over once.
    EXPECT_EQ(map->GetNewLocation(), nullptr);
    EXPECT_EQ(map->GetWaitLocation(), here);
    EXPECT_FALSE(map->readyToTravel);
    EXPECT_EQ(map->GetWaitLocation(), nullptr);
    map->outOfFuel = false;
    map->readyToTravel = true;
    map->waitedLast = true;
    // The target was not set again: the wait has left it alone, and with fuel the same choice now
    // counts as a jump.
    EXPECT_EQ(map->GetNewLocation(), there);
    EXPECT_FALSE(map->waitedLast);
    EXPECT_FALSE(map->StartBeacon());
    EXPECT_TRUE(here->known && there->known);
    map->worldLevel = 1;
    map->DeleteMap();
    EXPECT_FALSE(map->AtBeacon());
    // With the map emptied there is no current beacon, so neither question may be answered from
    // the one deleted.
    EXPECT_FALSE(map->StartBeacon());
}

// The animated advance of a wait: the centre moves with the animation's
// progress, then the stranded-ship event is set up and a wait handed over.
TEST_F(StarMapTravelTest, OutOfFuelWaitMovesTheFleetAndStrandsTheShip)
{
    Location *here = Add(0, 100);
    map->TravelToLocation(here);
    map->bOpen = true;
    map->outOfFuel = true;
    map->dangerZone = Point(50, 100);
    // The wait starts from the zone's own x, just as a click on the wait button records it; the
    // two have to agree for the advance to begin where the fleet stands.
    map->dangerWaitStart = 50;
    map->waiting.Start(0.0f);
    int frames = 0;
    int seenMid = 0;
    // The bound only keeps a wait that never finishes from hanging the test.
    while (map->waiting.Running() && frames < 1000) {
        map->UpdateDangerZone();
        ++frames;
        // Frame 60 is halfway through, so the centre should have covered half of the 64.
        if (frames == 60) seenMid = map->dangerZone.x;
    }
    // 2 s of 1/60 s frames, give or take the last frame's rounding.
    EXPECT_NEAR(frames, 120, 1);
    EXPECT_NEAR(seenMid, 50 + 32, 1);
    // Past the stop line during the wait; the next jump lowers it.
    EXPECT_EQ(map->dangerZone.x, 114);
    EXPECT_TRUE(here->dangerZone);
    EXPECT_TRUE(map->waitedLast);
    // -1 stands for no stored event, so any other value shows that the seed was kept for a later
    // replay.
    EXPECT_NE(map->fuelEventSeed, -1);
    EXPECT_TRUE(map->readyToTravel);
    EXPECT_FALSE(map->bOpen);
    EXPECT_EQ(map->GetWaitLocation(), here);
}

// The hazard picks the escape event, but only where the fleet does not hold the beacon. Among the
// stranded events the fleet goes before the distress signal, and _DLC is used only for the
// fleet's. A pulsar is not carried over to the new events; a storm is reduced to a plain nebula
// with one status effect.
TEST_F(StarMapTravelTest, StrandedShipEvents)
{
    const struct {
        const char *beaconEvent;
        bool fleet;
        bool distress;
        bool advanced;
        const char *escape;
        const char *stranded;
        int environment;
    } cases[] = {
        {"PULSAR_BEACON", false, false, false, "FUEL_ESCAPE_PULSAR", "NO_FUEL", ENV_NONE},
        {"PULSAR_BEACON", false, true, false, "FUEL_ESCAPE_PULSAR", "NO_FUEL_DISTRESS", ENV_NONE},
        {"STORM_BEACON", false, false, false, "FUEL_ESCAPE_STORM", "NO_FUEL", ENV_NEBULA},
        {"STORM_BEACON", true, false, false, "", "NO_FUEL_FLEET", ENV_NONE},
        {"PDS_BEACON", true, true, true, "", "NO_FUEL_FLEET_DLC", ENV_NONE},
        {"PLAIN", false, false, true, "", "NO_FUEL", ENV_NONE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.beaconEvent << " fleet " << c.fleet << " distress " << c.distress);
        Settings::SetDlcEnabled(c.advanced);
        map->DeleteMap();
        Location *here = Add(0, 0, c.beaconEvent);
        here->event->fleetPosition = c.fleet ? FLEET_REBEL : FLEET_NONE;
        here->event->spaceImage = "space_x";
        map->TravelToLocation(here);
        map->distressButton.state = c.distress;
        map->bOpen = true;
        map->readyToTravel = false;
        // Seed -1 and an empty name ask for a fresh event, which also requests the wait and closes
        // the window.
        map->SetupNoFuel(-1, "");
        EXPECT_TRUE(map->readyToTravel);
        EXPECT_FALSE(map->bOpen);
        EXPECT_EQ(map->lastEscapeEvent, c.escape);
        // Without an escape event the stranded event sits directly on the beacon. With one, it is
        // reached through the escape event's single choice, so the pointer moves on below.
        LocationEvent *stranded = here->event;
        if (*c.escape) {
            EXPECT_EQ(here->event->eventName, c.escape);
            // The pulsar event is written with two choices and the storm event with none; both
            // must end with just the one added here.
            ASSERT_EQ(here->event->choices.size(), 1u);
            const LocationEvent::Choice &only = here->event->choices[0];
            EXPECT_EQ(only.text.GetText(), "Continue...");
            EXPECT_TRUE(only.text.IsLiteral());
            EXPECT_TRUE(only.requirement.object.empty());
            EXPECT_TRUE(only.requirement.blue);
            EXPECT_FALSE(only.hiddenReward);
            stranded = only.event;
            ASSERT_NE(stranded, nullptr);
            EXPECT_EQ(here->event->environment, c.environment);
        }
        EXPECT_EQ(stranded->eventName, c.stranded);
        EXPECT_EQ(stranded->environment, c.environment);
        EXPECT_EQ(stranded->statusEffects.size(), c.environment == ENV_NEBULA ? 1u : 0u);
        EXPECT_EQ(stranded->fleetPosition, c.fleet ? FLEET_REBEL : FLEET_NONE);
        // The background is copied from the old event, so the view does not change when the event
        // is replaced.
        EXPECT_EQ(stranded->spaceImage, "space_x");
    }
}

// The seed is kept: set up again from it, the same draws follow and no wait
// is handed over.
TEST_F(StarMapTravelTest, StoredSeedReplaysWithoutAWait)
{
    Location *here = Add(0, 0, "PULSAR_BEACON");
    map->TravelToLocation(here);
    map->SetupNoFuel(-1, "");
    const int seed = map->fuelEventSeed;
    // Elements in braces are evaluated from left to right, so these are the next two draws in
    // order. Finding them again after the replay shows that it used the same number of draws from
    // the same seed.
    const int after[] = {Globals::RNG.Get(), Globals::RNG.Get()};
    map->readyToTravel = false;
    // The first setup replaced the beacon's event, so the pulsar has to be put back for the replay
    // to start from the same hazard.
    here->event = EventGenerator::Generator.GetBaseEvent("PULSAR_BEACON", 1, true, -1);
    map->SetupNoFuel(seed, map->lastEscapeEvent);
    EXPECT_FALSE(map->readyToTravel);
    EXPECT_EQ(map->fuelEventSeed, seed);
    EXPECT_EQ(here->event->eventName, "FUEL_ESCAPE_PULSAR");
    EXPECT_EQ(Globals::RNG.Get(), after[0]);
    EXPECT_EQ(Globals::RNG.Get(), after[1]);
    // "NONE" forces no escape event.
    map->SetupNoFuel(seed, "NONE");
    EXPECT_EQ(here->event->eventName, "NO_FUEL");
    EXPECT_EQ(map->lastEscapeEvent, "");
}

// The open window's update: fuel decides the buttons and tooltips, the wait
// animation runs, and a clicked neighbouring sector is committed.
TEST_F(StarMapTravelTest, WindowUpdateFollowsFuelAndCommitsTheSectorChoice)
{
    Globals::Library.LoadText(R"(<Zarvel><text name="tooltip_map_wait">Wait here.</text></Zarvel>)", "tips.xml");
    // The ship is local to the test, so the map's pointer to it is cleared at the end, before
    // TearDown works on the map.
    ShipManager ship(0);
    map->shipManager = &ship;
    Location *here = Add(0, 0);
    Location *there = Add(50, 0);
    Link(here, there);
    map->TravelToLocation(here);
    // The next-sector button needs an exit here as well as fuel; without this line it would stay
    // off in the row with fuel too.
    here->beacon = true;

    // Closed, nothing is refreshed.
    map->OnLoop();
    EXPECT_FALSE(map->outOfFuel);

    map->bOpen = true;
    // A negative fuel count is treated as empty, like zero.
    const struct {
        int fuel;
        bool outOfFuel;
        bool distress, wait, end;
    } cases[] = {{0, true, true, true, false}, {-1, true, true, true, false}, {3, false, false, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fuel);
        ship.fuel_count = c.fuel;
        // Clears the tooltip of the previous row, so that the row with fuel shows an inactive
        // button sets none even while hovered.
        MouseControl::Mouse.Reset();
        map->waitButton.bHover = true;
        map->OnLoop();
        EXPECT_EQ(map->outOfFuel, c.outOfFuel);
        EXPECT_EQ(map->distressButton.bActive, c.distress);
        EXPECT_EQ(map->waitButton.bActive, c.wait);
        EXPECT_EQ(map->endButton.bActive, c.end);
        EXPECT_EQ(MouseControl::Mouse.tooltip, c.outOfFuel ? "Wait here." : "");
    }
    // A chosen beacon other than the current one makes the jump button usable.
    map->potentialLoc = there;
    map->OnLoop();
    EXPECT_TRUE(map->jumpButton.bActive);
    EXPECT_TRUE(MouseControl::Mouse.valid);

    // During the wait the fleet moves and the wait and cancel buttons rest.
    ship.fuel_count = 0;
    map->potentialLoc = nullptr;
    map->dangerZone = Point(-500, 0);
    map->dangerWaitStart = -500;
    map->waiting.Start(0.0f);
    // Sixty frames are half of the wait. Running it to the end would set up the stranded event and
    // close the window, which the sector part below needs open.
    for (int frame = 0; frame < 60; ++frame) map->OnLoop();
    EXPECT_GT(map->dangerZone.x, -500);
    EXPECT_FALSE(map->waitButton.bActive);
    EXPECT_FALSE(map->closeButton.bActive);
    map->waiting.Stop(false);

    // The sector choice: only a neighbour of the current sector is taken.
    Sector *sectors[3];
    // Choice 0 is the current sector itself, which is no neighbour and so changes nothing; 2 is
    // the second neighbour.
    for (int i = 0; i < 3; ++i) {
        sectors[i] = new Sector();
        sectors[i]->level = i == 0 ? 0 : 1;
        map->sectors.push_back(sectors[i]);
    }
    sectors[0]->neighbors = {sectors[1], sectors[2]};
    map->currentSector = sectors[0];
    map->bChoosingNewSector = true;
    map->finalSectorChoice = 0;
    map->OnLoop();
    EXPECT_EQ(map->currentSector, sectors[0]);
    EXPECT_TRUE(map->bOpen);
    map->finalSectorChoice = 2;
    map->OnLoop();
    EXPECT_EQ(map->currentSector, sectors[2]);
    EXPECT_TRUE(sectors[2]->visited);
    EXPECT_EQ(map->worldLevel, 1);
    EXPECT_TRUE(map->readyToTravel);
    // The target is the address of a placeholder beacon, which tells whoever takes the jump that
    // it leads to a new sector and not to a beacon of this map.
    EXPECT_EQ(map->potentialLoc, &map->dummyNewSector);
    EXPECT_EQ(map->finalSectorChoice, -1);
    EXPECT_FALSE(map->bOpen);
    map->shipManager = nullptr;
}

// The label changes with the state but the width does not, so toggling needs no new layout of the
// buttons around it.
TEST_F(StarMapTravelTest, DistressButtonKeepsItsWidthAndFollowsItsState)
{
    DistressButton button;
    button.OnInit(Point(666, 486), false);
    EXPECT_EQ(button.label.GetData(), "button_distress_off");
    const int width = button.GetIdealButtonWidth();
    button.Toggle();
    EXPECT_TRUE(button.state);
    EXPECT_EQ(button.label.GetData(), "button_distress_on");
    EXPECT_FALSE(button.label.IsLiteral());
    EXPECT_EQ(button.GetIdealButtonWidth(), width);
}

}  // namespace

}  // namespace StarMapTravel_test
