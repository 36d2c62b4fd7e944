// labels: unit
// Repair, a fire's ignition and burn-out timers, and the fire grid spreading
// through the three-room ship under scripted draws.

#include "Ship/Fire.h"
#include "Ship/Spreader.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <set>

namespace Fire_test {

namespace {

using ship_fixtures::RunFrames;

// Shared set-up for the fire tests. The ship tables and the random generator are global, so both
// are put back before and after a test; otherwise queued draws or rooms from one test would reach
// the next. At speed factor 1 a frame takes one plain timer step.
class Fires : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
    }
    void TearDown() override
    {
        Globals::RNG.ResetForTest();
        ship_fixtures::ResetShipTables();
    }
    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(Fires, PartialRepairCompletesOnlyOnExactlyZero)
{
    // A repair step of 6 takes 3 off the damage here. The maximum of 100 caps the damage from
    // above, while values below zero are stored as given.
    Repairable part(100.0f, 1);
    EXPECT_TRUE(part.PartialRepair(6.0f, false));
    part.SetDamage(150.0f);
    EXPECT_EQ(part.GetDamage(), 100.0f);
    part.SetDamage(-5.0f);
    EXPECT_EQ(part.GetDamage(), -5.0f);

    part.SetDamage(1.0f);
    EXPECT_FALSE(part.PartialRepair(6.0f, false));  // 1 - 1 * 0.5 * 6
    EXPECT_EQ(part.GetDamage(), -2.0f);
    // The step before overshot to -2 and did not report completion. This call brings the damage
    // back to 0 and reports it, so an overshoot costs one extra call.
    EXPECT_TRUE(part.PartialRepair(6.0f, false));
    EXPECT_EQ(part.GetDamage(), 0.0f);

    // 3 - 3 lands exactly on zero, so the same call completes the repair.
    part.SetDamage(3.0f);
    EXPECT_TRUE(part.PartialRepair(6.0f, false));
    EXPECT_FALSE(part.NeedsRepairing());
}

TEST_F(Fires, IgnitionDrawsOnceAndRunsAtTheConnectionRate)
{
    // Draw 0 gives a start time of 10; frames to use it up at speed 1.
    struct Case {
        // Ten units in the given frames make the rate: 0.1 a frame for connection 0, 2/35 for 1,
        // 0.08 for 2 and 0.01 for 3. Connection 6 runs at the same rate as 0.
        int connection;
        int frames;
    } cases[] = {{0, 100}, {1, 175}, {2, 125}, {3, 1000}, {6, 100}};
    for (const Case &c : cases) {
        Fire fire(1);
        // 40 mod 40 + 10 = 10, so the wrap of the draw is covered too. The call that draws also
        // takes the first step off the timer.
        Globals::RNG.QueueForTest({40});
        RunFrames(c.frames - 1, 1.0f, [&] { fire.UpdateStartTimer(c.connection); });
        EXPECT_FALSE(fire.Present()) << c.connection;
        // Two frames, not one: repeated float subtraction may leave a tiny remainder after the
        // nominal last frame.
        RunFrames(2, 1.0f, [&] { fire.UpdateStartTimer(c.connection); });
        EXPECT_TRUE(fire.Present()) << c.connection;
        EXPECT_EQ(fire.GetDamage(), 100.0f);
        EXPECT_EQ(fire.fStartTimer, 0.0f);
    }
    // A burning square neither draws nor counts.
    Fire burning(1);
    burning.Spread();
    const long long draws = Globals::RNG.DrawCount();
    burning.UpdateStartTimer(0);
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_EQ(burning.fStartTimer, 0.0f);
}

TEST_F(Fires, FirstExposureAndBurnOutDrawFromEitherGenerator)
{
    for (bool sysRand : {false, true}) {
        ship_fixtures::SeedRandom(sysRand, 1234);
        // Read two values ahead, then seed again, so the fires below receive the same two: the
        // cold one takes the first, the hot one the second.
        const int first = Globals::RNG.Get();
        const int second = Globals::RNG.Get();
        ship_fixtures::SeedRandom(sysRand, 1234);

        Fire cold(1);
        cold.UpdateStartTimer(0);
        // Start times range from 10 to 49, and the first step of 0.1 is already off.
        EXPECT_FLOAT_EQ(cold.fStartTimer, static_cast<float>(first % 40 + 10) - 0.1f) << sysRand;

        Fire hot(1);
        hot.Spread();
        hot.SetOxygenLevel(11.0f);
        hot.UpdateDeathTimer(0);
        EXPECT_EQ(hot.fDeathTimer, -1.0f) << "no burn-out above 10 %";
        hot.SetOxygenLevel(10.0f);
        hot.UpdateDeathTimer(0);
        // Burn-out times range from 5 to 14. Unlike the start timer, this one is not counted down
        // in the call that draws it, hence the exact comparison.
        EXPECT_EQ(hot.fDeathTimer, static_cast<float>(second % 10 + 5)) << sysRand;
    }
}

TEST_F(Fires, BurnOutSlowsWithBurningNeighbours)
{
    // A start of 5 units at (15 - 3n) * 0.01 a frame.
    struct Case {
        // With no burning neighbours the step is 0.15, and 5 / 0.15 = 33.3, so the fire survives
        // 33 steps and dies on the 34th. Two neighbours give 0.09 (55.6 steps), four give 0.03
        // (166.7). None of these falls on a whole frame, so rounding cannot shift the result.
        int neighbours;
        int frames;  // last frame still burning after the starting one
    } cases[] = {{0, 33}, {2, 55}, {4, 166}};
    for (const Case &c : cases) {
        Fire fire(1);
        fire.Spread();
        fire.SetOxygenLevel(5.0f);
        Globals::RNG.QueueForTest({30});
        fire.UpdateDeathTimer(c.neighbours);
        EXPECT_EQ(fire.fDeathTimer, 5.0f);
        RunFrames(c.frames, 1.0f, [&] { fire.UpdateDeathTimer(c.neighbours); });
        EXPECT_TRUE(fire.Present()) << c.neighbours;
        fire.UpdateDeathTimer(c.neighbours);
        EXPECT_FALSE(fire.Present()) << c.neighbours;
        EXPECT_EQ(fire.fDeathTimer, -1.0f);
    }
}

TEST_F(Fires, ATimerThatRanOutInGoodAirWaitsAtZero)
{
    Fire fire(1);
    fire.Spread();
    fire.SetOxygenLevel(10.0f);
    Globals::RNG.QueueForTest({0});
    fire.UpdateDeathTimer(0);
    fire.SetOxygenLevel(50.0f);
    // 40 steps of 0.15 make 6, more than the 5 on the timer. It keeps running in good air but
    // stops at 0, and the fire goes out once oxygen is back at 10.
    RunFrames(40, 1.0f, [&] { fire.UpdateDeathTimer(0); });
    EXPECT_TRUE(fire.Present());
    EXPECT_EQ(fire.fDeathTimer, 0.0f);
    fire.SetOxygenLevel(10.0f);
    fire.UpdateDeathTimer(0);
    EXPECT_FALSE(fire.Present());
}

TEST_F(Fires, ResetPutsOutWithoutSmoke)
{
    Fire fire(1);
    fire.Spread();
    fire.OnLoop();
    EXPECT_TRUE(fire.bWasOnFire);
    // Reset has to clear the record of having burned as well as the fire itself, and return the
    // burn-out timer to -1, its idle value.
    fire.Reset();
    EXPECT_FALSE(fire.Present());
    EXPECT_FALSE(fire.bWasOnFire);
    EXPECT_EQ(fire.fDeathTimer, -1.0f);
    EXPECT_EQ(fire.GetName(), "Fire");
}

// The grid on the three-room ship (ship 1): room 0 squares (1..2, 1..2),
// room 1 (3..4, 1..2), room 2 (5..6, 1..2); door 0 joins (2,1) and (3,1).
class FireGrid : public Fires {
protected:
    // The order matters: the base set-up empties the ship tables, then the rooms are built, and
    // the grid places its cells from those rooms.
    void SetUp() override
    {
        Fires::SetUp();
        ship_fixtures::BuildThreeRooms(ship);
        grid.OnInit();
    }
    // Walks the whole grid rather than the room lists, so a fire on a square outside the rooms
    // would show up as well.
    std::set<std::pair<int, int>> Burning()
    {
        std::set<std::pair<int, int>> out;
        for (int x = 0; x < ShipGraph::GRID_WIDTH; ++x) {
            for (int y = 0; y < ShipGraph::GRID_HEIGHT; ++y) {
                if (grid.grid[x][y].Present()) out.insert({x, y});
            }
        }
        return out;
    }
    void Frames(int n)
    {
        RunFrames(n, 1.0f, [&] { grid.UpdateSpread(); });
    }
    ship_fixtures::TestShip ship{1};
    Spreader<Fire> grid{1};
};

using Squares = std::set<std::pair<int, int>>;

TEST_F(FireGrid, CellsSitOnTheRoomSquaresOnly)
{
    // Squares are 35 pixels wide, so (2,1) sits at (70, 35). Cells outside the rooms keep -1 for
    // both location and room.
    EXPECT_EQ(grid.grid[2][1].GetLocation(), Point(70, 35));
    EXPECT_EQ(grid.grid[2][1].GetRoomId(), 0);
    EXPECT_EQ(grid.grid[0][0].GetLocation(), Point(-1, -1));
    EXPECT_EQ(grid.grid[0][0].GetRoomId(), -1);
    EXPECT_EQ(grid.GetSpreadables(1).size(), 4u);
    EXPECT_EQ(grid.GetSpreadables(1)[1], &grid.grid[3][2]);  // column by column
}

TEST_F(FireGrid, StartInRoomDrawsXThenYAndMayRepeat)
{
    // The draws are taken modulo the room size: 1 and 0 give (3+1, 1+0), and 3 and 2 wrap to the
    // same square. Two fires asked for can therefore leave one burning.
    Globals::RNG.QueueForTest({1, 0, 3, 2});
    grid.StartInRoom(1, 2);
    EXPECT_EQ(Burning(), (Squares{{4, 1}}));  // y first would give (3, 2)
    Globals::RNG.QueueForTest({1, 1, 1, 1});
    grid.StartInRoom(2, 2);
    EXPECT_EQ(grid.CountInRoom(2), 1);
    EXPECT_EQ(grid.GetSquares(2).front(), &grid.grid[6][2]);
    EXPECT_EQ(grid.CounterRoom(2), 1);
    // Room 1 reads 0 although (4,1) burns: StartInRoom alone does not bring roomCount up to date.
    EXPECT_EQ(grid.roomCount, (std::vector<int>{0, 0, 1}));
}

// Square (2,1) burns.  Frame 1 visits (1,1), (2,2) and then (3,1) across the
// closed door, drawing their start times 10, 49 and 10.  (1,1) uses its 10
// up at 0.1 a frame (frame 100 or 101) and at once exposes (1,2), drawn 49.
// (3,1) needs 175 frames at the closed-door rate 2/35.  Nothing else gets
// there before frame 180: (2,2) and (1,2) need 490 frames.
TEST_F(FireGrid, SpreadsInVisitOrderAndSlowerThroughAClosedDoor)
{
    Globals::RNG.QueueForTest({1, 0});
    grid.StartInRoom(0, 1);
    ASSERT_EQ(Burning(), (Squares{{2, 1}}));

    // Values are handed out in visit order, so a change in that order would give the short times
    // to other squares. The fourth waits until (1,1) catches.
    Globals::RNG.QueueForTest({0, 39, 40, 39});
    Frames(99);
    EXPECT_EQ(Burning(), (Squares{{2, 1}}));
    // By frame 105, (1,2) has lost 5 or 6 steps of 0.1 from 49, leaving 48.5 or 48.4; the
    // tolerance around 48.45 admits both.
    Frames(6);
    EXPECT_EQ(Burning(), (Squares{{2, 1}, {1, 1}}));
    // Exposed from the frame (1,1) caught, in the same pass: 5 or 6 steps.
    EXPECT_NEAR(grid.grid[1][2].fStartTimer, 48.45f, 0.06f);
    // 173 steps of 2/35 make 9.89, just short of the 10 that (3,1) needs.
    Frames(68);  // frame 173
    EXPECT_FALSE(grid.grid[3][1].Present());
    Frames(7);  // frame 180
    EXPECT_EQ(Burning(), (Squares{{2, 1}, {1, 1}, {3, 1}}));
}

TEST_F(FireGrid, DoorKindSetsTheRateAcrossIt)
{
    struct Case {
        const char *what;
        bool open;
        int blast, hacked;
        int frames;
    } cases[] = {
        {"closed", false, 0, 0, 175},
        {"blast", false, 1, 0, 1000},
        {"open", true, 1, 0, 100},
        {"hacked", false, 2, 1, 100},
    };
    for (const Case &c : cases) {
        // Fires and half-run timers from the case before would otherwise shorten this one.
        for (auto &column : grid.grid) {
            for (Fire &cell : column) cell.Reset();
        }
        Door &door = ship.door(0);
        door.bOpen = c.open;
        door.iBlast = c.blast;
        door.iHacked = c.hacked;
        grid.grid[2][1].Spread();
        // (1,1) and (2,2) draw first; (3,1) gets 10.
        Globals::RNG.QueueForTest({39, 39, 0});
        Frames(c.frames - 1);
        EXPECT_FALSE(grid.grid[3][1].Present()) << c.what;
        Frames(2);
        EXPECT_TRUE(grid.grid[3][1].Present()) << c.what;
    }
}

TEST_F(FireGrid, BurnsOutInThinAir)
{
    grid.grid[5][1].Spread();
    for (Spreadable *cell : grid.GetSpreadables(2)) static_cast<Fire *>(cell)->SetOxygenLevel(10.0f);
    // Death time 5, then the two neighbours' start times.
    Globals::RNG.QueueForTest({0, 39, 39});
    // The first frame draws the death time, the other 33 take 4.95 off the 5. The neighbour's
    // start timer already counts in its first frame, so it has lost 34 steps.
    Frames(34);
    EXPECT_TRUE(grid.grid[5][1].Present());
    EXPECT_NEAR(grid.grid[5][2].fStartTimer, 49.0f - 3.4f, 0.001f);
    Frames(1);
    EXPECT_TRUE(Burning().empty());
    // With no burning neighbour left the exposure is forgotten.
    EXPECT_EQ(grid.grid[5][2].fStartTimer, 0.0f);
}

TEST_F(FireGrid, ARoomOutsideTheGridGetsNoCells)
{
    // Ship 0 matches the grid built below. Room 0 lies too far right to receive cells, while room
    // 1 is a single square at (1,1).
    ship_fixtures::TestShip far{0};
    far.AddRoom(39, 5, 2, 1);
    far.AddRoom(1, 1, 1, 1);
    far.Build();
    Spreader<Fire> playerGrid(0);
    playerGrid.OnInit();
    EXPECT_TRUE(playerGrid.GetSpreadables(0).empty());
    // The return value does not tell whether a fire was started: it is true even for a room
    // without cells.
    EXPECT_EQ(playerGrid.StartInRoom(0, 2), true);
    EXPECT_EQ(playerGrid.CountInRoom(0), 0);
    Globals::RNG.QueueForTest({0, 0});
    playerGrid.StartInRoom(1, 2);
    playerGrid.UpdateSpread();
    EXPECT_EQ(playerGrid.count, 1);
    EXPECT_EQ(playerGrid.grid[1][1].GetRoomId(), 1);
}

}  // namespace

}  // namespace Fire_test
