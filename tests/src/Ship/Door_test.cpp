// labels: unit
// Doors: health by difficulty and level, hits and breaking open, lockdown,
// sealing against a side, fake opening, the sheet cell the animation shows,
// and the saved record.

#include "Ship/Door.h"

#include <gtest/gtest.h>

#include "Utilities/FileHelper.h"
#include "Utilities/Settings.h"
#include "ship_fixtures.h"

#include <filesystem>

namespace Door_test {

namespace {

using ship_fixtures::RunFrames;

class Doors : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        saved_difficulty = Settings::settings.difficulty;
        Settings::settings.difficulty = 1;
    }
    void TearDown() override { Settings::settings.difficulty = saved_difficulty; }

    ship_fixtures::RecordedGraphics graphics;
    int saved_difficulty = 0;
};

// One game second at speed factor 1.
constexpr int kSecond = 16;

TEST_F(Doors, BaseHealthByDifficultyAndLevel)
{
    struct Case {
        int difficulty, level, blast, base;
    } cases[] = {
        {0, 0, 0, 4},  {0, 1, 0, 4},  {0, 2, 1, 12}, {0, 3, 2, 16}, {0, 4, 3, 20},
        {1, 2, 1, 8},  {1, 3, 2, 12}, {1, 4, 3, 18}, {2, 2, 1, 6},  {2, 3, 2, 10},
        {2, 4, 3, 15}, {2, 1, 0, 4},
    };
    for (const Case &c : cases) {
        Settings::settings.difficulty = c.difficulty;
        Door door(0, 1, 35, 35, true, 0, 0);
        door.SetBlastDoor(c.level);
        EXPECT_EQ(door.iBlast, c.blast) << c.difficulty << "/" << c.level;
        EXPECT_EQ(door.baseHealth, c.base) << c.difficulty << "/" << c.level;
        EXPECT_EQ(door.health, c.base) << c.difficulty << "/" << c.level;
    }
    EXPECT_EQ(Door::GetBaseHealth(3), 0);
    // An unknown level keeps blast and base.
    Settings::settings.difficulty = 1;
    Door door(0, 1, 35, 35, true, 0, 0);
    door.SetBlastDoor(3);
    door.SetBlastDoor(7);
    EXPECT_EQ(door.iBlast, 2);
    EXPECT_EQ(door.baseHealth, 12);
}

TEST_F(Doors, LevelChangesKeepTheFractionOfHealth)
{
    struct Case {
        int from, health, to, expected;
    } cases[] = {
        {3, 12, 2, 8},   // full stays full
        {3, 6, 2, 4},    // half of 8
        {3, 5, 4, 7},    // (int)(18 * 5/12) = 7
        {2, 8, 3, 12},   // full at the new base
        {4, 1, 0, 0},    // (int)(4 * 1/18) = 0
    };
    for (const Case &c : cases) {
        Door door(0, 1, 35, 35, true, 0, 0);
        door.SetBlastDoor(c.from);
        door.health = c.health;
        door.SetBlastDoor(c.to);
        EXPECT_EQ(door.health, c.expected) << c.from << "->" << c.to << " at " << c.health;
    }
    // The same level again leaves a damaged door as it is.
    Door door(0, 1, 35, 35, true, 0, 0);
    door.SetBlastDoor(3);
    door.health = 5;
    door.SetBlastDoor(3);
    EXPECT_EQ(door.health, 5);
}

// A loaded door keeps the base and health its record held, whatever they
// are; the next level change must still give a health within the new base
// (a base of 0 made the fraction infinite and its cast overflow).
TEST_F(Doors, LevelChangeFromARecordsBaseAndHealthStaysInTheNewBase)
{
    struct Case {
        int base, health, expected;
    } cases[] = {
        {12, 6, 4},                 // half of 8, as in play
        {0, 5, 8},                  // no base to take a fraction of: whole
        {0, -5, 8},
        {-3, 7, 8},
        {12, -2, 0},                // below nothing is nothing
        {1, -2147483647 - 1, 0},
        {1, 2147483647, 8},         // more than whole is whole
    };
    for (const Case &c : cases) {
        Door door(0, 1, 35, 35, true, 0, 0);
        door.SetBlastDoor(3);
        door.baseHealth = c.base;
        door.health = c.health;
        door.SetBlastDoor(2);
        EXPECT_EQ(door.health, c.expected) << c.base << " " << c.health;
    }
}

TEST_F(Doors, BreaksOpenOnTheLastHitAndIgnoresHitsForSevenSeconds)
{
    Door door(0, 1, 35, 35, true, 0, 0);
    door.SetBlastDoor(1);
    for (int i = 0; i < 3; ++i) door.ApplyDamage(1.0f);
    EXPECT_EQ(door.health, 1);
    EXPECT_FALSE(door.bOpen);
    EXPECT_EQ(door.GetColor().g, 0.0f);  // red while the hit shows
    door.ApplyDamage(1.0f);
    EXPECT_TRUE(door.bOpen);
    EXPECT_TRUE(door.IsBrokenOpen());
    EXPECT_EQ(door.baseHealth, 4);
    EXPECT_EQ(door.health, 4);
    EXPECT_FALSE(door.ContainsPoint(door.x, door.y, 1.0f));
    EXPECT_FALSE(door.IsSealed(1));

    RunFrames(7 * kSecond - 1, 1.0f, [&] {
        door.SetBlastDoor(1);
        door.OnLoop();
        door.ApplyDamage(1.0f);
    });
    EXPECT_EQ(door.health, 4);
    EXPECT_TRUE(door.IsBrokenOpen());
    RunFrames(2, 1.0f, [&] { door.OnLoop(); });
    EXPECT_FALSE(door.IsBrokenOpen());
    EXPECT_TRUE(door.bOpen);  // stays open until someone closes it
    door.ApplyDamage(1.0f);
    EXPECT_EQ(door.health, 3);
}

TEST_F(Doors, LockdownHoldsFiftyForTwelveSecondsThenRestoresTheBase)
{
    Door door(0, 1, 35, 35, true, 0, 1);
    door.SetBlastDoor(3);
    door.SetBlastDoor(3);
    door.SetLockdown(true);
    EXPECT_EQ(door.baseHealth, 50);
    EXPECT_EQ(door.health, 50);
    EXPECT_TRUE(door.IsSealed(1));  // even its own side
    EXPECT_TRUE(door.ValidTarget(1));
    RunFrames(12 * kSecond - 1, 1.0f, [&] {
        door.SetBlastDoor(4);
        door.OnLoop();
    });
    EXPECT_EQ(door.health, 50);
    EXPECT_EQ(door.iBlast, 2);
    RunFrames(2, 1.0f, [&] { door.OnLoop(); });
    EXPECT_FALSE(door.IsLockedDown());
    EXPECT_EQ(door.baseHealth, 12);
    EXPECT_EQ(door.health, 12);

    // Breaking a locked door ends the lockdown at the old base.
    door.SetLockdown(true);
    door.health = 1;
    door.ApplyDamage(1.0f);
    EXPECT_FALSE(door.IsLockedDown());
    EXPECT_EQ(door.health, 12);
}

TEST_F(Doors, SealedBySideBlastLevelAndHack)
{
    struct Case {
        int blast, hacked;
        bool open;
        bool sealedFor0, sealedFor1;
    } cases[] = {
        {1, 0, false, false, true},   // blast door of ship 0 keeps side 1 out
        {1, 1, false, true, false},   // hacked: the owner swaps
        {1, 0, true, false, false},   // open
        {0, 0, false, false, false},  // plain door
        {0, 2, false, false, false},  // hacked plain door without blast
    };
    for (const Case &c : cases) {
        Door door(0, 1, 35, 35, false, 0, 0);
        door.iBlast = c.blast;
        door.iHacked = c.hacked;
        door.bOpen = c.open;
        EXPECT_EQ(door.IsSealed(0), c.sealedFor0) << c.blast << c.hacked << c.open;
        EXPECT_EQ(door.IsSealed(1), c.sealedFor1) << c.blast << c.hacked << c.open;
    }
}

TEST_F(Doors, HackedDoorClosesAndTakesTheHackedHealth)
{
    Door door(0, 1, 35, 35, true, 0, 1);
    door.SetBlastDoor(2);
    door.bOpen = true;
    door.iHacked = 1;
    door.OnLoop();
    EXPECT_FALSE(door.bOpen);
    EXPECT_EQ(door.iBlast, 2);
    EXPECT_EQ(door.baseHealth, 12);
    EXPECT_EQ(door.doorLevel, 3);
    EXPECT_EQ(door.health, 12);
}

TEST_F(Doors, FakeOpenLastsJustOverOneSecond)
{
    Door door(0, 1, 35, 35, true, 0, 0);
    door.FakeOpen();
    RunFrames(kSecond, 1.0f, [&] { door.OnLoop(); });
    EXPECT_TRUE(door.bFakeOpen);
    door.OnLoop();
    EXPECT_FALSE(door.bFakeOpen);
}

TEST_F(Doors, RoomsSidesAndAirlocks)
{
    Door door(2, 5, 70, 35, true, 0, 0);
    EXPECT_TRUE(door.ConnectsRooms(2, -1));
    EXPECT_TRUE(door.ConnectsRooms(5, -1));
    EXPECT_FALSE(door.ConnectsRooms(3, -1));
    EXPECT_TRUE(door.ConnectsRooms(5, 2));
    EXPECT_FALSE(door.ConnectsRooms(2, 2));
    EXPECT_EQ(door.ConnectingRoom(7), -1);
    EXPECT_EQ(door.ConnectingRoom(5), 2);
    EXPECT_EQ(door.GetCenterPoint(), Point(70, 52));
    EXPECT_EQ(door.GetCornerPoint(), Point(70, 35));
    door.TurnIntoAirlock(2);
    EXPECT_EQ(door.iRoom1, 5);
    EXPECT_EQ(door.iRoom2, -1);
}

TEST_F(Doors, EntryWayAboveAHorizontalDoorIsEighteenPixelsUp)
{
    ship_fixtures::TestShip ship;
    ship.AddRoom(1, 1, 1, 1);
    ship.AddRoom(1, 2, 1, 1);
    Door &door = ship.AddDoor(0, 1, 1, 2, false);
    ship.Build();
    EXPECT_EQ(door.GetCenterPoint(), Point(52, 70));
    EXPECT_EQ(door.GetEntryWay(1), Point(52, 87));
    EXPECT_EQ(door.GetEntryWay(0), Point(52, 52));
    EXPECT_TRUE(door.InEntryWay(Point(40, 60)));
    EXPECT_TRUE(door.InEntryWay(Point(40, 75)));
    EXPECT_FALSE(door.InEntryWay(Point(80, 75)));
}

// The sheet cell the door shows, as (column, row from the top).
Point Cell(const Door &door)
{
    Point origin, size;
    door.GetFrameInfo(origin, size);
    EXPECT_EQ(size, Point(35, 35));
    return Point(origin.x / 35, origin.y / 35);
}

TEST_F(Doors, AnimationRunsBetweenClosedAndOpenOnTheLevelsRow)
{
    Door door(0, 1, 35, 35, true, 0, 0);
    EXPECT_EQ(door.doorAnim.soundForward, "doorOpen");
    EXPECT_EQ(door.doorAnim.soundReverse, "doorClose");
    EXPECT_EQ(Cell(door), Point(0, 0));
    const auto frame = [&] {
        door.SetBlastDoor(door.doorLevel);
        door.OnLoop();
    };

    // 0.2 s for five frames: open after four steps of 1/16 s, shut again
    // four steps after closing; the large sheet moves in step.
    door.Open();
    RunFrames(2, 1.0f, frame);
    EXPECT_EQ(Cell(door), Point(3, 0));
    RunFrames(2, 1.0f, frame);
    EXPECT_EQ(Cell(door), Point(4, 0));
    EXPECT_EQ(door.doorAnimLarge.GetCurrentFrame(), 4);
    door.Close();
    RunFrames(4, 1.0f, frame);
    EXPECT_EQ(Cell(door), Point(0, 0));

    // The row follows the doors system's level; any hack takes the bottom row.
    struct Case {
        int level, hacked;
        Point cell;
    } cases[] = {
        {0, 0, Point(0, 0)}, {1, 0, Point(0, 0)}, {2, 0, Point(0, 1)},
        {3, 0, Point(0, 2)}, {4, 0, Point(0, 3)}, {1, 1, Point(0, 4)},
    };
    for (const Case &c : cases) {
        door.iHacked = c.hacked;
        door.SetBlastDoor(c.level);
        door.OnLoop();
        EXPECT_EQ(Cell(door), c.cell) << c.level << "/" << c.hacked;
        EXPECT_EQ(door.doorAnimLarge.GetStartY(), door.doorAnim.GetStartY());
    }

    // A hacked door shuts on its own; passing crew still hold it open.
    door.Open();
    RunFrames(4, 1.0f, frame);
    EXPECT_EQ(Cell(door), Point(0, 4));
    door.FakeOpen();
    RunFrames(4, 1.0f, frame);
    EXPECT_EQ(Cell(door), Point(4, 4));

    // Enemy doors are silent.
    Door enemy(0, 1, 35, 35, true, 0, 1);
    EXPECT_TRUE(enemy.doorAnim.soundForward.empty());
    EXPECT_TRUE(enemy.doorAnim.soundReverse.empty());
}

TEST_F(Doors, BrokenOpenShowsTheBrokenFrameThenStandsOpen)
{
    Door door(0, 1, 35, 35, true, 0, 0);
    door.SetBlastDoor(2);
    for (int i = 0; i < 8; ++i) door.ApplyDamage(1.0f);
    ASSERT_TRUE(door.IsBrokenOpen());
    RunFrames(kSecond, 1.0f, [&] { door.OnLoop(); });
    EXPECT_EQ(Cell(door), Point(3, 1));
    EXPECT_FALSE(door.IsAnimating());
    door.SetSelected(Selectable::STATE_SELECTED);
    EXPECT_TRUE(door.IsAnimating());
    door.SetSelected(Selectable::STATE_NOT_SELECTED);
    RunFrames(7 * kSecond, 1.0f, [&] { door.OnLoop(); });
    EXPECT_FALSE(door.IsBrokenOpen());
    EXPECT_EQ(Cell(door), Point(4, 1));

    // Paused, the door still moves.
    door.Close();
    RunFrames(4, 1.0f, [&] { door.PauseLoop(); });
    EXPECT_EQ(Cell(door), Point(0, 1));
}

class DoorRecord : public Doors {
protected:
    void SetUp() override
    {
        Doors::SetUp();
        path = (std::filesystem::current_path() / "door_record.bin").string();
        saved_version = Settings::settings.loadingSaveVersion;
    }
    void TearDown() override
    {
        Settings::settings.loadingSaveVersion = saved_version;
        std::filesystem::remove(path);
        Doors::TearDown();
    }
    void Write(const Door &door)
    {
        const int f = FileHelper::createBinaryFile(path);
        door.SaveState(f);
        ASSERT_TRUE(FileHelper::closeBinaryFile(f));
    }
    void Read(Door &door)
    {
        const int f = FileHelper::readBinaryFile(path);
        door.LoadState(f);
        FileHelper::closeBinaryFile(f);
    }
    std::string path;
    int saved_version = 0;
};

TEST_F(DoorRecord, RoundTripAndAnOldVersionKeepsBlastAndHack)
{
    Door saved(0, 1, 35, 35, true, 0, 0);
    saved.baseHealth = 12;
    saved.health = 7;
    saved.lastbase = 8.9f;
    saved.bOpen = true;
    saved.bFakeOpen = false;
    saved.iBlast = 2;
    saved.iHacked = 3;
    Write(saved);

    Settings::settings.loadingSaveVersion = 11;
    Door current(0, 1, 35, 35, true, 0, 0);
    Read(current);
    EXPECT_EQ(current.doorAnim.GetCurrentFrame(), 4);  // no opening animation after a load
    EXPECT_EQ(current.doorAnimLarge.GetCurrentFrame(), 4);
    EXPECT_EQ(current.baseHealth, 12);
    EXPECT_EQ(current.health, 7);
    EXPECT_EQ(current.lastbase, 8.0f);
    EXPECT_TRUE(current.bOpen);
    EXPECT_FALSE(current.bFakeOpen);
    EXPECT_EQ(current.iBlast, 2);
    EXPECT_EQ(current.iHacked, 3);

    Settings::settings.loadingSaveVersion = 4;
    Door old(0, 1, 35, 35, true, 0, 0);
    old.iBlast = 1;
    Read(old);
    EXPECT_EQ(old.health, 7);
    EXPECT_TRUE(old.bOpen);
    EXPECT_EQ(old.iBlast, 1);
    EXPECT_EQ(old.iHacked, 0);
}

// A door loads at its record's level: a full door saved at a higher level
// than the one the loading door stood at drops to the new base when its
// system's level comes back lower, as in play, whatever level it had before.
TEST_F(DoorRecord, LevelChangeAfterALoadRescalesFromTheRecordsLevel)
{
    struct Case {
        int savedLevel, levelBefore, levelAfter, expected;
    } cases[] = {
        {2, 1, 1, 4},   // full at 8, back to plain
        {3, 2, 2, 8},   // full at 12, back to level 2
        {1, 3, 3, 12},  // plain, up to level 3: full at the new base
        {3, 3, 2, 8},   // the level it had is the record's: as in play
    };
    Settings::settings.loadingSaveVersion = 11;
    for (const Case &c : cases) {
        Door saved(0, 1, 35, 35, true, 0, 0);
        saved.SetBlastDoor(c.savedLevel);
        Write(saved);
        Door loaded(0, 1, 35, 35, true, 0, 0);
        loaded.SetBlastDoor(c.levelBefore);
        Read(loaded);
        loaded.SetBlastDoor(c.levelAfter);
        EXPECT_EQ(loaded.health, c.expected) << c.savedLevel << " " << c.levelBefore << " " << c.levelAfter;
        EXPECT_LE(loaded.health, loaded.baseHealth);
    }
}

}  // namespace

}  // namespace Door_test
