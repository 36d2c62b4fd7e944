// labels: unit
// The system base: the id table at construction, usable bars under limits,
// power changes and locks, re-powering, bonus power, damage and repair over
// time, restart and the system's own record.

#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ShipSystem_test {

namespace {

using ship_fixtures::RunFrames;

// Kept outside the fixture because collect is a free function with no fixture to write to. SetUp
// empties it, so a test reads messages from its own run.
std::vector<std::string> logged;
// Copies the text into a string, so an entry stays readable after the logger's buffer is gone.
void collect(const char *message)
{
    logged.emplace_back(message);
}

// Gives a test two three-room ships, 0 and 1, with a reactor of 8 bars for either. Power managers,
// ship tables and the log sink are shared by the whole process, so they are reset before and after
// a test.
class Systems : public ::testing::Test {
protected:
    // Order counts here. The tables are reset before the rooms are built, and the old managers go
    // before Reactor sets up new ones. The log is emptied just before the sink is installed, so
    // messages from building the rooms are not counted.
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        PowerManager::powerManagers.clear();
        ship_fixtures::BuildThreeRooms(player);
        ship_fixtures::BuildThreeRooms(enemy);
        Reactor(0, 8);
        Reactor(1, 8);
        logged.clear();
        SetLogSink(collect);
    }
    void TearDown() override
    {
        // Detached first, so nothing logged during the rest of the teardown reaches collect.
        SetLogSink(nullptr);
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    // Sets a ship's manager back to its default state and then gives it size bars.
    // currentPower.second is the size and currentPower.first the bars in use. Calling it again
    // between cases makes the reactor forget what earlier systems drew, so a case's count starts
    // from 0.
    static PowerManager &Reactor(int ship, int size)
    {
        PowerManager &pm = *PowerManager::GetPowerManager(ship);
        pm = PowerManager();
        pm.currentPower.second = size;
        return pm;
    }
    // Puts the system in room 1. Construction already takes start power from the ship's manager,
    // so Reactor must be called first when a test needs a certain size.
    std::unique_ptr<ShipSystem> Make(int id, int level, int ship = 0)
    {
        return std::make_unique<ShipSystem>(id, 1, ship, level);
    }

    // Members are built in this order and destroyed in reverse, so the recorder exists before the
    // ships and outlives them.
    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::TestShip player{0};
    ship_fixtures::TestShip enemy{1};
};

TEST_F(Systems, IdTableAtConstruction)
{
    // bars is the power right after construction, and it depends on the ship as well as the id:
    // engines of level 3 start with 1 bar on ship 0, while engines of level 2 start with both bars
    // on ship 1. Artillery can be boosted on ship 1 but not on ship 0.
    struct Case {
        int id;
        int ship;
        int level;
        int bars;
        bool needsPower;
        bool boostable;
        bool levelBoostable;
    } cases[] = {
        {SYSTEM_SHIELDS, 0, 4, 2, true, true, false},   {SYSTEM_ENGINES, 0, 3, 1, true, true, false},
        {SYSTEM_WEAPONS, 0, 4, 0, true, true, false},   {SYSTEM_DRONES, 1, 3, 0, true, false, false},
        {SYSTEM_OXYGEN, 1, 3, 3, true, false, false},   {SYSTEM_ENGINES, 1, 2, 2, true, true, false},
        {SYSTEM_PILOT, 0, 2, 2, false, true, false},    {SYSTEM_SENSORS, 0, 3, 3, false, true, true},
        {SYSTEM_DOORS, 1, 2, 2, false, true, true},     {SYSTEM_ARTILLERY, 0, 1, 1, true, false, false},
        {SYSTEM_ARTILLERY, 1, 2, 2, true, true, false}, {SYSTEM_BATTERY, 0, 2, 2, false, false, false},
        {SYSTEM_CLONEBAY, 0, 3, 1, true, false, false}, {SYSTEM_HACKING, 1, 3, 3, true, false, false},
    };
    for (const Case &c : cases) {
        // A fresh reactor per case, so the check of currentPower.first sees this system alone. Its
        // 8 bars are more than the largest start power in the table, 3, so the reactor limits no
        // row.
        Reactor(c.ship, 8);
        auto system = Make(c.id, c.level, c.ship);
        const std::string label = ShipSystem::SystemIdToName(c.id) + " ship " + std::to_string(c.ship);
        EXPECT_EQ(system->GetPowerLevel(), c.bars) << label;
        // Start power also becomes the remembered user power, the target that re-powering climbs
        // back to.
        EXPECT_EQ(system->GetLastUserPower(), c.bars) << label;
        EXPECT_EQ(system->GetNeedsPower(), c.needsPower) << label;
        EXPECT_EQ(system->bBoostable, c.boostable) << label;
        EXPECT_EQ(system->bLevelBoostable, c.levelBoostable) << label;
        EXPECT_EQ(system->GetName(), ShipSystem::SystemIdToName(c.id));
        EXPECT_EQ(system->healthState, std::make_pair(c.level, c.level));
        // Subsystems are exactly the rows that need no reactor power. The reactor must then count
        // 0 for them, even though they show bars.
        EXPECT_EQ(ShipSystem::IsSubsystem(c.id), !c.needsPower) << label;
        EXPECT_EQ(system->bNeedsManned, c.id == SYSTEM_PILOT) << label;
        // The reactor counts what the systems took.
        EXPECT_EQ(PowerManager::GetPowerManager(c.ship)->currentPower.first, c.needsPower ? c.bars : 0) << label;
    }
    // Room 1 of the three-room ship: squares 3..4 by 1..2.
    auto shields = Make(SYSTEM_SHIELDS, 2);
    // The location is the middle of the room. Squares 3 to 4 by 1 to 2 span 3..5 and 1..3, so the
    // centre lies at (4, 2) in squares, and at 35 units a square that is (140, 70).
    EXPECT_EQ(shields->location.x, 140.0f);
    EXPECT_EQ(shields->location.y, 70.0f);
    EXPECT_EQ(shields->GetInteriorImageName(), "room_shields");
    EXPECT_EQ(Make(SYSTEM_CLONEBAY, 1)->GetInteriorImageName(), "");
    EXPECT_TRUE(logged.empty() || logged.back().find("Shit") == std::string::npos);
}

TEST_F(Systems, UnknownIdLogsAndKeepsDefaults)
{
    // An id outside the table must still give a usable object: the constructor logs, keeps the
    // defaults and powers one of the two bars.
    auto odd = Make(20, 2);
    ASSERT_FALSE(logged.empty());
    // Looks through the whole log instead of at the last entry, since construction may log other
    // messages as well.
    EXPECT_NE(std::find(logged.begin(), logged.end(), "Shit, didn't properly setup the new system.\n"), logged.end());
    EXPECT_TRUE(odd->GetNeedsPower());
    EXPECT_TRUE(odd->bBoostable);
    EXPECT_EQ(odd->GetPowerLevel(), 1);
    EXPECT_EQ(odd->GetName(), "invalid system id");
}

// The limits do not simply add up. Damage and loss are subtracted from the level, while the cap is
// a ceiling: level 5 with 2 damage and cap 4 gives min(5 - 2, 4) = 3, not 2. Loss can push usable
// bars below zero (2 - 3 = -1), but a negative cap counts as 0. Both divide values in the table
// halve the level, rounding down: 8 with divide 3 gives 4, and 7 with divide 2 gives 3.
TEST_F(Systems, UsableBarsUnderLimits)
{
    struct Case {
        int level;
        int damage;
        int loss;
        int cap;
        int divide;
        int usable;
        // What GetPowerCap reports: the cap held to the level, so cap 8 on level 4 reads 4. Damage
        // and loss do not lower it, as the first row shows with 3.
        int capValue;
    } cases[] = {
        {3, 1, 1, 1000, 1, 1, 3},  {4, 0, 0, 8, 1, 4, 4},   {8, 0, 0, 1000, 3, 4, 4}, {4, 0, 0, 2, 1, 2, 2},
        {2, 0, 3, 1000, 1, -1, 2}, {4, 0, 0, -3, 1, 0, 0},  {5, 2, 0, 4, 1, 3, 4},    {7, 0, 0, 1000, 2, 3, 3},
    };
    for (const Case &c : cases) {
        Reactor(0, 8);
        auto system = Make(SYSTEM_ENGINES, c.level);
        system->AddDamage(c.damage);
        if (c.loss) system->SetPowerLoss(c.loss);
        // 1000 stands for no cap, the value Restart also puts back. Neutral values skip their
        // setters, so a row exercises just the limits it names.
        if (c.cap != 1000) system->SetPowerCap(c.cap);
        if (c.divide != 1) system->SetDividePower(c.divide);
        EXPECT_EQ(system->GetMaxPower(), c.usable) << c.level << " " << c.damage << " " << c.loss << " " << c.cap;
        EXPECT_EQ(system->GetPowerCap(), c.capValue) << c.level << " " << c.cap;
    }
}

// Construction takes the single reactor bar, so the two bars added next must both come from the
// battery. With 3 bars held and 1 usable, two have to go. Both are battery bars, and the reactor
// bar stays in use.
TEST_F(Systems, ExcessPowerIsShedBatteryFirst)
{
    PowerManager &pm = Reactor(0, 1);
    pm.SetBatteryPower(2);
    auto engines = Make(SYSTEM_ENGINES, 3);
    ASSERT_TRUE(engines->IncreasePower(2, true));
    ASSERT_EQ(engines->GetBatteryPower(), 2);
    engines->AddDamage(1);
    // The setter sheds the excess itself; no frame is run before the checks.
    engines->SetPowerLoss(1);  // 3 - 1 - 1 = 1 usable
    EXPECT_EQ(engines->GetPowerLevel(), 1);
    EXPECT_EQ(engines->GetBatteryPower(), 0);
    // The manager's counts must follow the system's, or the shed bars would stay booked and be
    // lost to other systems.
    EXPECT_EQ(pm.batteryPower.first, 0);
    EXPECT_EQ(pm.currentPower.first, 1);

    // A system without reactor power follows its usable bars, and only down
    // while locked.
    auto doors = Make(SYSTEM_DOORS, 3);
    // -1 locks until release. The loss of 2 still takes the bars from 3 to 1, but lifting it under
    // the lock gives nothing back.
    doors->LockSystem(-1);
    doors->SetPowerLoss(2);
    EXPECT_EQ(doors->GetPowerLevel(), 1);
    doors->SetPowerLoss(0);
    EXPECT_EQ(doors->GetPowerLevel(), 1);
    doors->LockSystem(0);
    // With the lock gone, this check raises the bars to the usable 3 again. A system without
    // reactor power has no player setting to respect, so it goes to its maximum.
    doors->CheckMaxPower();
    EXPECT_EQ(doors->GetPowerLevel(), 3);
}

TEST_F(Systems, PowerChangesAndLocks)
{
    // Starts with 1 bar, so the first increase makes 2, and another 2 would need 4 of 3. The
    // refused request must leave the remembered power at 2.
    auto engines = Make(SYSTEM_ENGINES, 3);
    ASSERT_TRUE(engines->IncreasePower(1, true));
    EXPECT_EQ(engines->GetLastUserPower(), 2);
    EXPECT_FALSE(engines->IncreasePower(2, true));  // level 3
    // With false the bar goes but the remembered power stays at 2, so a later re-power can bring
    // the bar back.
    ASSERT_TRUE(engines->DecreasePower(false));
    EXPECT_EQ(engines->GetLastUserPower(), 2);

    engines->LockSystem(2);
    EXPECT_FALSE(engines->IncreasePower(1, true));
    EXPECT_FALSE(engines->DecreasePower(true));
    // The raw calls pass the lock that just refused the normal ones. They cancel out, so the bar
    // count is the same for the steps that follow.
    EXPECT_TRUE(engines->RawIncreasePower(1));
    EXPECT_TRUE(engines->RawDecreasePower());
    engines->UnlockSystem();
    // A hacking pulse is a lock too.
    engines->SetHackingLevel(2);
    EXPECT_TRUE(engines->GetLocked());
    EXPECT_FALSE(engines->IncreasePower(1, true));
    engines->StopHacking();
    EXPECT_TRUE(engines->IncreasePower(1, true));

    // The panel cannot move bars of a system without reactor power.
    auto sensors = Make(SYSTEM_SENSORS, 2);
    EXPECT_FALSE(sensors->IncreasePower(1, true));
    EXPECT_FALSE(sensors->DecreasePower(true));
    // Asks for 5 bars of a system that has 2. It takes what is there and succeeds; a second call
    // finds nothing to take and reports false.
    EXPECT_TRUE(sensors->ForceDecreasePower(5));
    EXPECT_EQ(sensors->GetPowerLevel(), 0);
    EXPECT_FALSE(sensors->ForceDecreasePower(1));
}

// Ion damage of 2 locks for two periods and takes two bars, 3 to 1. Bars do not return period by
// period: at count 1 the power is still 1, and the full 3 come back when the last period ends.
TEST_F(Systems, TimedLockRunsDownAndRepowers)
{
    auto engines = Make(SYSTEM_ENGINES, 3);
    ASSERT_TRUE(engines->IncreasePower(2, true));
    engines->IonDamage(2);
    EXPECT_EQ(engines->GetLockCount(), 2);
    EXPECT_EQ(engines->GetPowerLevel(), 1);
    // A period ends once more than 5 s have passed: 81 frames of 1/16 s.
    RunFrames(161, 1.0f, [&] { engines->OnLoop(); });
    EXPECT_EQ(engines->GetLockCount(), 1);
    EXPECT_EQ(engines->GetPowerLevel(), 1);
    // Two periods of 81 frames make 162. After 161 frames the second period has had 80, exactly 5
    // s, which is not yet more than 5. This one frame ends it and re-powers at once.
    RunFrames(1, 1.0f, [&] { engines->OnLoop(); });
    EXPECT_EQ(engines->GetLockCount(), 0);
    EXPECT_EQ(engines->GetPowerLevel(), 3);
}

// Walks the lock count through its cases: added to a running lock, started on a free system,
// replacing an endless lock, and set during a hacking pulse. Separate systems are used, so no case
// inherits a count from the one before.
TEST_F(Systems, LockAndIonSequences)
{
    auto engines = Make(SYSTEM_ENGINES, 3);
    // A running timed lock is topped up to at most 5; its period goes on.
    engines->LockSystem(4);
    // Ten frames of 1/16 s put the timer at 0.625. The hit must leave that time alone while the
    // count goes from 4 + 3 = 7 down to the limit of 5.
    RunFrames(10, 1.0f, [&] { engines->UpdateLock(); });
    engines->IonDamage(3);
    EXPECT_EQ(engines->GetLockCount(), 5);
    EXPECT_EQ(engines->GetLockTimer().CurrentTime(), 0.625f);
    engines->AddLock(1);
    EXPECT_EQ(engines->GetLockCount(), 5);

    // On a free system an ion hit starts a fresh period.
    auto oxygen = Make(SYSTEM_OXYGEN, 2);
    oxygen->IonDamage(1);
    EXPECT_EQ(oxygen->GetLockCount(), 1);
    EXPECT_TRUE(oxygen->GetLockTimer().Running());
    EXPECT_EQ(oxygen->GetLockTimer().CurrentTime(), 0.0f);
    EXPECT_EQ(oxygen->GetPowerLevel(), 0);
    // A hit of 0 changes nothing. In particular it must not act like a lock of 0, which releases.
    oxygen->IonDamage(0);
    EXPECT_EQ(oxygen->GetLockCount(), 1);

    // A lock until release never runs down; ion turns it into a timed one.
    auto shields = Make(SYSTEM_SHIELDS, 4);
    shields->LockSystem(-1);
    // 400 frames are 25 s, five times a period, so a lock that ran down at all would show it.
    RunFrames(400, 1.0f, [&] { shields->OnLoop(); });
    EXPECT_EQ(shields->GetLockCount(), -1);
    // The hit replaces -1 instead of adding to it: the count becomes 2, not 1. Both powered bars
    // go too, yet the remembered power stays at 2, and the release below restores it.
    shields->IonDamage(2);
    EXPECT_EQ(shields->GetLockCount(), 2);
    EXPECT_EQ(shields->GetPowerLevel(), 0);
    // Releasing re-powers.
    shields->LockSystem(0);
    EXPECT_EQ(shields->GetLockCount(), 0);
    EXPECT_EQ(shields->GetPowerLevel(), 2);

    // Under a pulse a new lock replaces the count; a lock of 0 releases.
    auto weapons = Make(SYSTEM_WEAPONS, 3);
    weapons->LockSystem(3);
    weapons->SetHackingLevel(2);
    // The count becomes 2, not 3 + 2 held to 5: the pulse turns adding into replacing.
    weapons->AddLock(2);
    EXPECT_EQ(weapons->GetLockCount(), 2);
    weapons->AddLock(0);
    EXPECT_EQ(weapons->GetLockCount(), 0);

    // Ioned: locked, with enough bars out of power.
    auto spare = Make(SYSTEM_ENGINES, 4);
    // Three bars are out of power already, but without a lock that does not count as ioned.
    EXPECT_FALSE(spare->Ioned(1));
    spare->LockSystem(1);
    EXPECT_TRUE(spare->Ioned(3));  // 4 usable, 1 powered
    EXPECT_FALSE(spare->Ioned(4));
}

// Re-powering aims for the remembered power within the usable bars. Shields take bars in pairs,
// because a layer needs two: with 4 usable they reach 4, and with 3 usable they stay at 2 instead
// of holding an odd bar that gives no layer.
TEST_F(Systems, RepowerClimbsBackAndShieldsNeedWholeLayers)
{
    struct Case {
        int damage;
        int bars;
    } cases[] = {{0, 4}, {1, 2}};
    for (const Case &c : cases) {
        Reactor(0, 8);
        auto shields = Make(SYSTEM_SHIELDS, 5);
        ASSERT_EQ(shields->GetPowerLevel(), 2);
        shields->AddDamage(1 + c.damage);  // 4 or 3 usable bars
        // Sets the target directly above the current power, as if the player had once powered 4
        // bars.
        shields->SetLastUserPower(4);
        shields->CheckForRepower();
        EXPECT_EQ(shields->GetPowerLevel(), c.bars) << c.damage;
    }

    // A climb that the reactor cannot finish settles where it stopped.
    Reactor(0, 2);
    auto engines = Make(SYSTEM_ENGINES, 4);
    engines->SetLastUserPower(4);
    engines->CheckForRepower();
    EXPECT_EQ(engines->GetPowerLevel(), 2);
    // The target drops to what was reached, so a later re-power aims for 2, not 4, even if the
    // reactor has grown.
    EXPECT_EQ(engines->GetLastUserPower(), 2);

    // Weapons re-power weapon by weapon elsewhere.
    Reactor(0, 8);
    auto weapons = Make(SYSTEM_WEAPONS, 4);
    weapons->SetLastUserPower(3);
    weapons->CheckForRepower();
    EXPECT_EQ(weapons->GetPowerLevel(), 0);

    // A repaired bar brings the power back.
    auto oxygen = Make(SYSTEM_OXYGEN, 2);
    ASSERT_TRUE(oxygen->IncreasePower(1, true));
    oxygen->AddDamage(1);
    oxygen->CheckMaxPower();
    ASSERT_EQ(oxygen->GetPowerLevel(), 1);
    // Crew repair adds half the given amount per call, so 200 calls of 1.0 make the 100 points of
    // a bar. No OnLoop runs here, so the repair itself has to trigger the re-power.
    RunFrames(200, 1.0f, [&] { oxygen->PartialRepair(1.0f, false); });
    EXPECT_EQ(oxygen->GetHealthState(), 2);
    EXPECT_EQ(oxygen->GetPowerLevel(), 2);

    // Lifting a limit re-powers; clearing with no limit set does nothing.
    auto medbay = Make(SYSTEM_MEDBAY, 3);
    ASSERT_TRUE(medbay->IncreasePower(2, true));
    // Shedding to the cap leaves the remembered power at 3, which is why ClearStatus can restore
    // all three bars.
    medbay->SetPowerCap(1);
    EXPECT_EQ(medbay->GetPowerLevel(), 1);
    medbay->ClearStatus();
    EXPECT_EQ(medbay->GetPowerLevel(), 3);
}

// Engines start with a remembered power of 1. A permanent bonus of 1 makes it 2. A request for 5
// is held to the level, 3, and gives 1 + 3 = 4, so the remembered value may exceed the level. A
// temporary bonus alone leaves it at 1, but on a manned, level-boostable system the same bonus
// leaves 3, and no bonus leaves 2.
TEST_F(Systems, BonusPowerRaisesTheRememberedPower)
{
    struct Case {
        int amount;
        int permanent;
        bool levelBoostManned;
        int lastUser;
    } cases[] = {{1, 0, false, 1}, {1, 1, false, 2}, {5, 5, false, 4}, {1, 0, true, 3}, {0, 0, true, 2}};
    for (const Case &c : cases) {
        Reactor(0, 8);
        auto engines = Make(SYSTEM_ENGINES, 3);
        // Both flags are set together: the last two rows cover a system whose level is raised by
        // the crew member at it.
        engines->bLevelBoostable = c.levelBoostManned;
        engines->bManned = c.levelBoostManned;
        engines->SetBonusPower(c.amount, c.permanent);
        EXPECT_EQ(engines->GetLastUserPower(), c.lastUser) << c.amount << " " << c.permanent;
        EXPECT_LE(engines->GetBonusPower(), 3);
    }
    // Systems without reactor power take no bonus.
    auto pilot = Make(SYSTEM_PILOT, 2);
    pilot->SetBonusPower(1, 1);
    EXPECT_EQ(pilot->GetBonusPower(), 0);

    // When the bonus drops the system climbs back with reactor bars.
    Reactor(0, 8);
    auto engines = Make(SYSTEM_ENGINES, 3);
    engines->SetBonusPower(1, 1);
    engines->OnLoop();
    ASSERT_EQ(engines->GetLastUserPower(), 2);
    // The remembered power is 2 by now, so losing the bonus bar leaves a gap of one, which the
    // next frame fills from the reactor.
    engines->SetBonusPower(0, 0);
    engines->OnLoop();
    EXPECT_EQ(engines->GetPowerLevel(), 2);
}

// A bar takes 100 points. Crew repair at 1.0 gives 1/2 a frame, so 200 frames. Auto repair runs at
// a third of that, 600 frames, and half as fast again under attack, 1200.
TEST_F(Systems, DamageAndRepairOverTime)
{
    struct Case {
        bool autoRepair;
        bool underAttack;
        int frames;
    } cases[] = {{false, false, 200}, {true, false, 600}, {true, true, 1200}};
    for (const Case &c : cases) {
        auto oxygen = Make(SYSTEM_OXYGEN, 2);
        oxygen->AddDamage(1);
        oxygen->bUnderAttack = c.underAttack;
        int frames = 0;
        // The limit of 2000 frames ends the loop if repair stalls, so a failure shows as a wrong
        // count and not as a hang.
        while (oxygen->GetHealthState() < 2 && frames < 2000) {
            oxygen->PartialRepair(1.0f, c.autoRepair);
            oxygen->OnLoop();
            ++frames;
        }
        // Sums of thirds may land a hair under 100.
        EXPECT_GE(frames, c.frames) << c.frames;
        EXPECT_LE(frames, c.frames + 1) << c.frames;
        // With full health there is nothing to repair, and the call says so.
        EXPECT_FALSE(oxygen->PartialRepair(1.0f, c.autoRepair));
    }

    // Progress is dropped after a frame without it, unless crew stand there.
    auto engines = Make(SYSTEM_ENGINES, 2);
    engines->AddDamage(1);
    // Adds 2.0, half of 4.0. The first OnLoop keeps both kinds of progress because both moved in
    // that frame.
    engines->PartialRepair(4.0f, false);
    engines->DamageOverTime(10.0f);
    engines->OnLoop();
    EXPECT_EQ(engines->GetRepairOverTime(), 2.0f);
    EXPECT_EQ(engines->GetDamageOverTime(), 10.0f);
    // Repair and damage depend on different flags: bFriendlies holds repair progress, bOccupied
    // holds damage progress. With friends alone present, the damage of 10 is dropped and the
    // repair of 2 stays; the next steps swap the flags and the outcome.
    engines->bFriendlies = true;
    engines->OnLoop();
    EXPECT_EQ(engines->GetRepairOverTime(), 2.0f);
    EXPECT_EQ(engines->GetDamageOverTime(), 0.0f);
    engines->bFriendlies = false;
    engines->bOccupied = true;
    engines->SetDamageOverTime(30.0f);
    engines->OnLoop();
    engines->OnLoop();
    EXPECT_EQ(engines->GetRepairOverTime(), 0.0f);
    EXPECT_EQ(engines->GetDamageOverTime(), 30.0f);

    // Destroying the last bar is reported once.
    auto doors = Make(SYSTEM_DOORS, 1);
    EXPECT_FALSE(doors->DamageOverTime(99.0f));
    // 99 + 1 reaches 100 and takes the last bar, so this call returns true where the one before
    // did not.
    EXPECT_TRUE(doors->DamageOverTime(1.0f));
    EXPECT_TRUE(doors->CompletelyDestroyed());
    EXPECT_TRUE(doors->GetExploded());
    // Reading the flag clears it, so a second read gives false. Damage to a system already at 0
    // still returns true but must not raise the flag again.
    EXPECT_FALSE(doors->GetExploded());
    EXPECT_TRUE(doors->DamageOverTime(100.0f));
    EXPECT_FALSE(doors->GetExploded());
    EXPECT_FALSE(doors->CanBeSabatoged());
    doors->bOnFire = true;
    // The system is at 0 health, yet a fire in the room keeps it from asking for repair.
    EXPECT_FALSE(doors->NeedsRepairing());
}

TEST_F(Systems, WorkingStateAndBoosts)
{
    auto pilot = Make(SYSTEM_PILOT, 1);
    EXPECT_TRUE(pilot->Functioning());
    // Clearing bManned alone stops the pilot system; its power and health are as before.
    pilot->bManned = false;
    EXPECT_FALSE(pilot->Functioning());

    auto sensors = Make(SYSTEM_SENSORS, 2);
    // Crew adds one effective bar whatever the skill, 2 + 1 = 3, while IsMannedBoost returns the
    // skill itself. One point of damage ends both, even with a bar still healthy.
    sensors->SetActiveManned(2);
    EXPECT_EQ(sensors->GetEffectivePower(), 3);
    EXPECT_EQ(sensors->IsMannedBoost(), 2);
    sensors->AddDamage(1);
    EXPECT_EQ(sensors->IsMannedBoost(), 0);
    EXPECT_EQ(sensors->GetEffectivePower(), 2);  // bars still 2 until the frame sheds them

    auto engines = Make(SYSTEM_ENGINES, 2);
    // The argument chooses whether a power cap counts as blocking. Fire blocks with false as well.
    EXPECT_FALSE(engines->BlockedBoosted(false));
    engines->SetPowerCap(1);
    EXPECT_TRUE(engines->BlockedBoosted(true));
    engines->ClearStatus();
    engines->bOnFire = true;
    EXPECT_TRUE(engines->BlockedBoosted(false));

    // Only a temporary cap counts against sensors and doors, which need room
    // for the level a crew member adds.
    struct CapCase {
        int cap;
        bool blocked;
    } caps[] = {{1000, false}, {8, false}, {3, false}, {2, true}, {-1, true}};
    for (const CapCase &c : caps) {
        auto doors = Make(SYSTEM_DOORS, 2);
        // Written straight to the field, so the row tests the stored value and not what
        // SetPowerCap makes of it.
        doors->iTempPowerCap = c.cap;
        EXPECT_EQ(doors->BlockedBoosted(true), c.blocked) << c.cap;
        EXPECT_FALSE(doors->BlockedBoosted(false)) << c.cap;
    }
}

// An upgrade raises both maximums, and health too unless the system is destroyed. A downgrade
// lowers the power maximum but leaves health at 5 of 5, so the two can differ. The next upgrade
// therefore counts health from 5 to 6.
TEST_F(Systems, LevelsAndRestart)
{
    auto engines = Make(SYSTEM_ENGINES, 3);
    engines->UpgradeSystem(2);
    EXPECT_EQ(engines->powerState.second, 5);
    EXPECT_EQ(engines->healthState, std::make_pair(5, 5));
    engines->DowngradeSystem();
    EXPECT_EQ(engines->powerState.second, 4);
    EXPECT_EQ(engines->healthState, std::make_pair(5, 5));
    engines->AddDamage(10);
    engines->UpgradeSystem(1);
    EXPECT_EQ(engines->healthState, std::make_pair(0, 6));  // a destroyed system stays destroyed

    engines->SetPowerCap(2);
    engines->SetDamageOverTime(40.0f);
    engines->bOnFire = true;
    engines->Restart();
    // Restart goes back to the level given at construction, 3, not the current 5, and takes the
    // usual single start bar.
    EXPECT_EQ(engines->powerState, std::make_pair(1, 3));
    EXPECT_EQ(engines->healthState, std::make_pair(3, 3));
    EXPECT_EQ(engines->iTempPowerCap, 1000);
    EXPECT_EQ(engines->GetDamageOverTime(), 0.0f);
    EXPECT_FALSE(engines->bOnFire);

    // A lock survives a restart and keeps the start power-up from running.
    engines->LockSystem(2);
    engines->Restart();
    EXPECT_EQ(engines->GetLockCount(), 2);
    EXPECT_EQ(engines->GetPowerLevel(), 0);
}

TEST_F(Systems, RecordHoldsTheThreeLimitsInOrder)
{
    auto engines = Make(SYSTEM_ENGINES, 6);
    engines->SetPowerCap(3);
    engines->SetPowerLoss(1);
    engines->SetDividePower(2);  // also sets the cap to 3
    // Overwrites the cap of 3 that the divide has just set. Cap, loss and divide then hold 5, 1
    // and 2, so a swapped pair would show. After loading, the cap must still read 5, which proves
    // that restoring the divide does not put its own cap over the saved one.
    engines->iTempPowerCap = 5;
    int file = FileHelper::createBinaryFile("system.sav");
    ASSERT_GE(file, 0);
    engines->SaveState(file);
    // Closed before reading back, so that buffered bytes are in the file.
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));

    std::ifstream in("system.sav", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three 4-byte integers, lowest byte first: cap, loss, divide. The comparison covers the whole
    // file, so an added field or a new order fails here before it breaks existing saves.
    const std::vector<unsigned char> expected = {5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(bytes, expected);

    // Starts without limits, so the values checked below can come from the record alone.
    auto other = Make(SYSTEM_ENGINES, 6);
    file = FileHelper::readBinaryFile("system.sav");
    ASSERT_GE(file, 0);
    other->LoadState(file);
    FileHelper::closeBinaryFile(file);
    EXPECT_EQ(other->iTempPowerCap, 5);
    EXPECT_EQ(other->iTempPowerLoss, 1);
    EXPECT_EQ(other->iTempDividePower, 2);
}

}  // namespace

}  // namespace ShipSystem_test
