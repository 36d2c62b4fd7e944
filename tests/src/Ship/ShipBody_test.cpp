// labels: unit
// What a built ship does with its body: hull points, breaches and the sounds
// they make, the open-all and close-all door commands, room forwarders and
// the search for a free room, the cloak fade, destruction, restart and the
// per-frame update.  Sounds are left undefined, so each play logs the audio
// layer's "not found" line with its name: the log shows every play in order.

#include "Ship/Ship.h"
#include "Ship/Door.h"
#include "Ship/OuterHull.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/Log.h"
#include "Utilities/SoundControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace ShipBody_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message)
{
    logged.push_back(message);
}

// Room 0 is 2 x 1 at grid (1, 1), room 1 is 1 x 1 at (3, 1), room 2 is
// 1 x 1 at (1, 2) below room 0's left square.  Door 0 joins rooms 0 and 1,
// door 1 rooms 0 and 2.  Airlock 0 is on room 0's top wall, airlock 1 on
// room 1's right wall.
class ShipBody : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(1.0f);
        SoundControl::audioDevice = 0;
        ASSERT_TRUE(SoundControl::Sounds.OnInit());
        Build(ship);
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        ship.OnCleanup();
        SoundControl::Sounds.OnCleanup();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
    }

    static void Build(Ship &s)
    {
        const int id = s.iShipId;
        s.vRoomList = {new Room(id, 1, 1, 2, 1, 0), new Room(id, 3, 1, 1, 1, 1), new Room(id, 1, 2, 1, 1, 2)};
        s.vDoorList = {new Door(0, 1, 3 * 35, 35, true, 0, id), new Door(0, 2, 35, 2 * 35, false, 1, id)};
        s.vOuterAirlocks = {new Door(0, -1, 2 * 35, 35, false, -1, id), new Door(1, -1, 4 * 35, 35, true, -1, id)};
        ShipGraph::GetShipInfo(id)->OnInit(s.GetRoomListConst(), s.GetDoorListConst());
        s.FindOuterWalls();
    }

    // The sound names played since the last call.
    static std::vector<std::string> Played()
    {
        const std::string mark = "Sound name not found: ";
        std::vector<std::string> names;
        for (const std::string &line : logged)
            if (line.rfind(mark, 0) == 0) names.push_back(line.substr(mark.size(), line.find('\n') - mark.size()));
        logged.clear();
        return names;
    }

    using Names = std::vector<std::string>;

    ship_fixtures::RecordedGraphics graphics;
    Ship ship{0};
};

/*---------------------------------- Hull ---------------------------------*/

TEST_F(ShipBody, DamageHullAppliesWhatTheHullAllows)
{
    struct Case {
        int current, maximum, amount, applied, after;
    } cases[] = {
        {3, 30, 5, 3, 0},       // more damage than hull
        {25, 30, -10, -5, 30},  // healing stops at the maximum
        {10, 30, 4, 4, 6},      //
        {30, 30, -4, 0, 30},    // nothing to heal
        {10, 30, 0, 0, 10},     // zero counts as healing nothing
    };
    for (const Case &c : cases) {
        ship.hullIntegrity = {c.current, c.maximum};
        EXPECT_EQ(ship.DamageHull(c.amount), c.applied) << c.current << " " << c.amount;
        EXPECT_EQ(ship.hullIntegrity.first, c.after) << c.current << " " << c.amount;
    }
}

TEST_F(ShipBody, ProjectileStrikeIsLimitedOnlyByTheNextFrame)
{
    struct Case {
        int room;
        int current;
        float damage;
        int struck;  // right after the strike
        int framed;  // after the next OnLoop
    } cases[] = {
        {-1, 10, 2.5f, 10, 10},  // a miss changes nothing
        {2, 10, 2.5f, 7, 7},     // 7.5 cut toward zero
        {0, 10, 12.0f, -2, 0},   // below zero until the frame
        {1, 29, -3.5f, 32, 30},  // a negative strike heals past the maximum
    };
    for (const Case &c : cases) {
        ship.hullIntegrity = {c.current, 30};
        ship.ProjectileStrike(c.room, c.damage);
        EXPECT_EQ(ship.hullIntegrity.first, c.struck) << c.room << " " << c.damage;
        ship.OnLoop({});
        EXPECT_EQ(ship.hullIntegrity.first, c.framed) << c.room << " " << c.damage;
    }
}

/*-------------------------------- Breaches -------------------------------*/

TEST_F(ShipBody, RandomBreachDrawsOneWallOfTheRoom)
{
    // Hull squares in room order: room 0 (1, 1) and (2, 1), room 1, room 2.
    ASSERT_EQ(ship.vOuterWalls.size(), 4u);
    Globals::RNG.QueueForTest({3});  // 3 mod 2: the second square
    ship.BreachRandomHull(0);
    EXPECT_EQ(Played(), (Names{"airLoss", "hullBreach"}));
    EXPECT_EQ(ship.vOuterWalls[1]->GetDamage(), 100.0f);
    EXPECT_FALSE(ship.vOuterWalls[0]->NeedsRepairing());

    // The same wall drawn again: no other wall is tried, nothing sounds.
    Globals::RNG.QueueForTest({1});
    ship.BreachRandomHull(0);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(ship.GetHullDamageCount(), 1);

    // A room without air breaches silently but for the hull.
    ship.vRoomList[0]->lastO2 = 0.0f;
    Globals::RNG.QueueForTest({0});
    ship.BreachRandomHull(0);
    EXPECT_EQ(Played(), Names{"hullBreach"});
    EXPECT_EQ(ship.GetHullDamageCount(), 2);

    // A room without hull squares draws nothing.
    const long long draws = Globals::RNG.DrawCount();
    ship.BreachRandomHull(7);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_TRUE(Played().empty());
}

TEST_F(ShipBody, SpecificBreachAndTheBreachQueries)
{
    EXPECT_FALSE(ship.BreachSpecificHull(5, 5));
    EXPECT_TRUE(Played().empty());

    EXPECT_TRUE(ship.BreachSpecificHull(3, 1));
    EXPECT_EQ(Played(), (Names{"airLoss", "hullBreach"}));
    // Already breached: the hull sounds again, the air does not.
    EXPECT_TRUE(ship.BreachSpecificHull(3, 1));
    EXPECT_EQ(Played(), Names{"hullBreach"});
    ship.vRoomList[2]->lastO2 = 0.0f;
    EXPECT_TRUE(ship.BreachSpecificHull(1, 2));
    EXPECT_EQ(Played(), Names{"hullBreach"});

    EXPECT_EQ(ship.GetHullDamageCount(), 2);
    EXPECT_EQ(ship.GetHullBreaches(true).size(), 2u);
    EXPECT_EQ(ship.GetHullBreaches(false).size(), 4u);
    EXPECT_EQ(ship.GetHullBreach(Point(105, 35)), ship.vOuterWalls[2]);
    EXPECT_EQ(ship.GetHullBreach(Point(35, 35)), nullptr);  // whole
    EXPECT_EQ(ship.GetSpecificHull(1, 1), ship.vOuterWalls[0]);
    EXPECT_EQ(ship.GetSpecificHull(0, 0), nullptr);

    // Room 1: its breach, then its airlock opened and one forced open.
    EXPECT_EQ(ship.ContainsHullBreach(1), std::make_pair(0, 1));
    ship.vOuterAirlocks[1]->Open();
    EXPECT_EQ(ship.ContainsHullBreach(1), std::make_pair(1, 1));
    ship.vOuterAirlocks[1]->Close();
    ship.vOuterAirlocks[1]->forcedOpen.Start(0.0f);
    EXPECT_EQ(ship.ContainsHullBreach(1), std::make_pair(1, 1));
    EXPECT_EQ(ship.ContainsHullBreach(0), std::make_pair(0, 0));
    EXPECT_EQ(ship.GetRoomAirlocks(1), std::vector<Door *>{ship.vOuterAirlocks[1]});
}

/*---------------------------------- Doors --------------------------------*/

TEST_F(ShipBody, OpenAllOpensInnerDoorsFirstAndAirlocksSecond)
{
    // Door 1 is hacked: never moved by the commands, while a hacked airlock is.
    ship.vDoorList[1]->iHacked = 1;
    ship.vOuterAirlocks[0]->iHacked = 2;
    struct Step {
        bool open;
        bool door0, door1, airlock0, airlock1;
        size_t sounds;
    } steps[] = {
        {true, true, false, false, false, 1},   // the one free inner door
        {true, true, false, true, true, 2},     // no inner door changed: the airlocks
        {true, true, false, true, true, 0},     // all open already
        {false, false, false, false, false, 3}, // close: inner, then airlocks
    };
    for (const Step &s : steps) {
        ship.ManipulateAllDoors(s.open);
        EXPECT_EQ(ship.vDoorList[0]->bOpen, s.door0);
        EXPECT_EQ(ship.vDoorList[1]->bOpen, s.door1);
        EXPECT_EQ(ship.vOuterAirlocks[0]->bOpen, s.airlock0);
        EXPECT_EQ(ship.vOuterAirlocks[1]->bOpen, s.airlock1);
        // The doors' own sounds stay silent: one batch of "doorOpen".
        EXPECT_EQ(Played(), Names(s.sounds, "doorOpen")) << s.open;
        EXPECT_FALSE(SoundControl::Sounds.ignoreSounds);
    }

    // Closing twelve open doors plays the sound eight times.
    for (int i = 0; i < 10; ++i) ship.vDoorList.push_back(new Door(0, 1, 3 * 35, 35, true, 2 + i, 0));
    ship.vDoorList[1]->iHacked = 0;
    for (Door *door : ship.vDoorList) door->Open();
    Played();
    ship.ManipulateAllDoors(false);
    EXPECT_EQ(Played(), Names(8, "doorOpen"));
}

TEST_F(ShipBody, RoomDoorCommandsAndHacking)
{
    ship.ManipulateDoors(1, true);
    EXPECT_TRUE(ship.vDoorList[0]->bOpen);
    EXPECT_FALSE(ship.vDoorList[1]->bOpen);
    EXPECT_FALSE(ship.vOuterAirlocks[0]->bOpen);
    EXPECT_TRUE(ship.vOuterAirlocks[1]->bOpen);

    ship.SetHackLevel(2, 3);
    EXPECT_EQ(ship.vDoorList[1]->iHacked, 3);
    EXPECT_EQ(ship.vDoorList[0]->iHacked, 0);
    EXPECT_EQ(ship.vRoomList[2]->iHackLevel, 3);
    ship.SetHackLevel(-1, 1);
    for (Door *door : ship.vDoorList) EXPECT_EQ(door->iHacked, 1);
    for (Door *door : ship.vOuterAirlocks) EXPECT_EQ(door->iHacked, 1);
    for (Room *room : ship.vRoomList) EXPECT_EQ(room->iHackLevel, room->iRoomId == 2 ? 3 : 0);

    // Door 0's centre is (105, 52); the point lies inside its box only.
    EXPECT_EQ(ship.GetSelectedDoor(106, 50, 1.0f), ship.vDoorList[0]);
    EXPECT_EQ(ship.GetSelectedDoor(300, 300, 1.0f), nullptr);
}

/*---------------------------------- Rooms --------------------------------*/

TEST_F(ShipBody, AvailableRoomPrefersTheRoomThenItsDoorsThenTheNearest)
{
    // Slots: room 0 two, rooms 1 and 2 one each.
    struct Case {
        const char *what;
        std::vector<int> fullRooms;
        int preferred;
        bool intruder;
        int expected;
    } cases[] = {
        {"preferred free", {}, 1, false, 1},
        {"behind the door", {1}, 1, false, 0},
        {"nearest of the rest", {0, 1}, 1, false, 2},
        {"all full: last room behind the doors", {0, 1, 2}, 2, false, 0},
        {"none preferred: first free", {0}, -1, false, 1},
        {"none preferred and all full: the count", {0, 1, 2}, -1, false, 3},
        {"intruder slots are apart", {1}, 1, true, 1},
    };
    for (const Case &c : cases) {
        for (int r = 0; r < 3; ++r) ship.EmptySlots(r);
        for (int r : c.fullRooms)
            for (int s = 0; s < ship.vRoomList[static_cast<size_t>(r)]->GetNumSlots(); ++s)
                ship.FillRoomSlot(s, r, false);
        EXPECT_EQ(ship.GetAvailableRoom(c.preferred, c.intruder), c.expected) << c.what;
    }
}

TEST_F(ShipBody, NearestRoomKeepsItsDistanceAsAWholeNumber)
{
    // From room 0's centre (17, 17): room 1's centre (105, 105) lies 124.45
    // away, room 2's (140, 35) 124.31.  Room 2 is nearer, but not below the
    // kept 124, so room 1 stays.
    Ship far(1);
    far.vRoomList = {new Room(1, 0, 0, 1, 1, 0), new Room(1, 2, 2, 2, 2, 1), new Room(1, 3, 0, 2, 2, 2)};
    ShipGraph::GetShipInfo(1)->OnInit(far.GetRoomListConst(), {});
    far.FillRoomSlot(0, 0, false);
    EXPECT_EQ(far.GetAvailableRoom(0, false), 1);
    // Every room full and no doors: the preferred room.
    for (int r = 1; r < 3; ++r)
        for (int s = 0; s < 4; ++s) far.FillRoomSlot(s, r, false);
    EXPECT_EQ(far.GetAvailableRoom(0, false), 0);
    far.OnCleanup();
}

TEST_F(ShipBody, RoomForwardersAndTheirRangeChecks)
{
    ship.FillRoomSlot(1, 0, false);
    ship.FillRoomSlot(0, 0, true);
    EXPECT_TRUE(ship.IsSlotFilled(1, 0, false));
    EXPECT_FALSE(ship.IsSlotFilled(1, 0, true));
    EXPECT_EQ(ship.GetAvailableRoomSlot(0, false), 0);
    EXPECT_FALSE(ship.EmptyRoom(0, true));
    ship.EmptySlots(0);
    EXPECT_TRUE(ship.EmptyRoom(0, false));
    EXPECT_TRUE(ship.EmptyRoom(0, true));

    ship.SetSelectedRoom(1);
    ship.HighlightRoom(2);
    ship.HighlightRoom(99);
    EXPECT_EQ(ship.vRoomList[0]->GetSelected(), 0);
    EXPECT_EQ(ship.vRoomList[1]->GetSelected(), 1);
    EXPECT_EQ(ship.vRoomList[2]->GetSelected(), 1);
    ship.SetSelectedRoom(-1);
    for (Room *room : ship.vRoomList) EXPECT_EQ(room->GetSelected(), 0);

    ship.SetRoomBlackout(2, true);
    EXPECT_TRUE(ship.GetRoomBlackout(2));
    EXPECT_TRUE(logged.empty());

    // Ids outside the ship: neutral answers, each with a log line, except
    // the operations that test the id themselves.
    EXPECT_TRUE(ship.FullRoom(99, false));
    EXPECT_TRUE(ship.FullRoom(-1, true));
    EXPECT_FALSE(ship.GetRoomBlackout(99));
    ship.TapRoom(99);
    EXPECT_TRUE(logged.empty());
    EXPECT_EQ(ship.GetAvailableRoomSlot(9, false), -1);
    EXPECT_FALSE(ship.IsSlotFilled(0, -2, false));
    EXPECT_EQ(ship.GetPrimarySlot(3), -1);
    ship.FillRoomSlot(0, 3, false);
    ship.SetRoomWarning(-1, true);
    EXPECT_EQ(logged.size(), 5u);
}

/*------------------------------- Life cycle ------------------------------*/

TEST_F(ShipBody, CloakFadeReversesFromWhereItStands)
{
    ship.SetCloaked(true);
    ship_fixtures::RunFrames(4, 1.0f, [&] { ship.OnLoop({}); });
    EXPECT_FLOAT_EQ(ship.cloakingTracker.current_time, 0.25f);
    ship.SetCloaked(false);
    EXPECT_FALSE(ship.bCloaked);
    ship_fixtures::RunFrames(2, 1.0f, [&] { ship.OnLoop({}); });
    EXPECT_FLOAT_EQ(ship.cloakingTracker.current_time, 0.125f);
    ship.SetCloaked(true);
    ship_fixtures::RunFrames(6, 1.0f, [&] { ship.OnLoop({}); });
    EXPECT_FLOAT_EQ(ship.cloakingTracker.current_time, 0.5f);
    EXPECT_TRUE(ship.cloakingTracker.Running());  // at the end, not past it
    ship.OnLoop({});
    // Done: stopped with its time kept, so its progress reads 0.
    EXPECT_FALSE(ship.cloakingTracker.Running());
    EXPECT_EQ(ship.cloakingTracker.Progress(-1.0f), 0.0f);
    ship.SetCloaked(false);
    ship_fixtures::RunFrames(8, 1.0f, [&] { ship.OnLoop({}); });
    EXPECT_FLOAT_EQ(ship.cloakingTracker.current_time, 0.0f);
    EXPECT_FALSE(ship.cloakingTracker.Running());
}

TEST_F(ShipBody, OxygenListFeedsEveryRoomEachFrame)
{
    ship.OnLoop({10.0f, 20.0f, 30.0f});
    EXPECT_EQ(ship.vRoomList[2]->lastO2, 30.0f);
    ship.OnLoop({});
    for (Room *room : ship.vRoomList) EXPECT_EQ(room->lastO2, 0.0f);
    ship.OnLoop({50.0f});  // a short list leaves the rest without air
    EXPECT_EQ(ship.vRoomList[0]->lastO2, 50.0f);
    EXPECT_EQ(ship.vRoomList[1]->lastO2, 0.0f);
}

TEST_F(ShipBody, DestructionOnceAndItsLength)
{
    ship.SetDestroyed(false, false);
    EXPECT_TRUE(ship.DestroyedDone());  // no animation: done at once

    struct Case {
        int shipId;
        bool boss;
        int frames;  // of 1/16 s until done
    } cases[] = {{1, false, 48}, {1, true, 64}};
    for (const Case &c : cases) {
        Ship other(c.shipId);
        other.SetDestroyed(true, c.boss);
        other.SetDestroyed(true, !c.boss);  // a second call changes nothing
        EXPECT_EQ(other.explosion.bJumpOut, c.boss);
        int frames = 0;
        while (!other.DestroyedDone() && frames < 200) {
            other.OnLoop({});
            ++frames;
        }
        EXPECT_EQ(frames, c.frames + 1) << c.boss;  // the clamped end step marks it done
    }
}

TEST_F(ShipBody, RestartBringsTheBodyBack)
{
    ship.hullIntegrity = {4, 30};
    ship.BreachSpecificHull(1, 1);
    ship.vDoorList[0]->Open();
    ship.vDoorList[1]->FakeOpen();
    ship.vOuterAirlocks[0]->Open();
    ship.lockdowns.emplace_back(0, Pointf(40.0f, 40.0f), Point(40, 40), false);
    ship.SetCloaked(true);
    ship.OnLoop({});
    ship.SetDestroyed(true, false);
    ship.OnLoop({});

    ship.Restart();
    EXPECT_EQ(ship.GetHullDamageCount(), 0);
    for (Door *door : ship.vDoorList) EXPECT_FALSE(door->bOpen || door->bFakeOpen);
    for (Door *door : ship.vOuterAirlocks) EXPECT_FALSE(door->bOpen);
    EXPECT_EQ(ship.hullIntegrity.first, 30);
    EXPECT_TRUE(ship.lockdowns.empty());
    EXPECT_FALSE(ship.bDestroyed);
    EXPECT_FALSE(ship.explosion.Running());
    EXPECT_FALSE(ship.explosion.Done());
    EXPECT_EQ(ship.explosion.CurrentTime(), 0.0f);
    EXPECT_FALSE(ship.cloakingTracker.Running());
    EXPECT_EQ(ship.cloakingTracker.current_time, 0.0f);
    EXPECT_TRUE(ship.bCloaked);  // the cloak state stays with its system
}

TEST_F(ShipBody, DepthFirstRouteThroughDoors)
{
    // From room 1's centre to room 2's: through door 0 (105, 52), then
    // door 1 (52, 70).
    Path path;
    path.start = Point(122, 52);
    path.finish = Point(52, 87);
    path.distance = 0.0f;
    const Path route = ship.DFS(1, path);
    ASSERT_EQ(route.doors.size(), 2u);
    EXPECT_EQ(route.doors[0], ship.vDoorList[0]);
    EXPECT_EQ(route.doors[1], ship.vDoorList[1]);
    EXPECT_EQ(route.start, Point(122, 52));
    // 17 + round(sqrt(53^2 + 18^2)) = 56 + 17.
    EXPECT_FLOAT_EQ(route.distance, static_cast<float>(17 + Point(105, 52).Distance(Point(52, 70)) + 17));

    // A goal outside every room: no route.
    path.finish = Point(500, 500);
    EXPECT_EQ(ship.DFS(1, path).distance, -1.0f);
}

}  // namespace

}  // namespace ShipBody_test
