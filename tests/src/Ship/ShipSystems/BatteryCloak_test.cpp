// labels: unit
// The battery and the cloak: how long they run, the battery's pool, their
// cool-downs, a shot's cost to the cloak, losing power halfway, jumps, and
// the cloak's saved record.

#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"

#include "systems_fixture.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace BatteryCloak_test {

namespace {

using ship_fixtures::RunFrames;

// 16 frames at speed 1 are one second.
constexpr int SECOND = 16;

class Battery : public SystemsTest {
protected:
    PowerManager &Reactor() { return *PowerManager::GetPowerManager(0); }
    void Frames(BatterySystem &b, int n) { RunFrames(n, 1.0f, [&] { b.OnLoop(); }); }
};

TEST_F(Battery, RunsThirtySecondsWithAPoolOfTwicePower)
{
    BatterySystem battery(SYSTEM_BATTERY, 2, 0, 2);
    EXPECT_TRUE(battery.Ready());
    const int eventsBefore = EventSystem::EventManager.newEvents[11];
    battery.SetTurnedOn(true, false);
    EXPECT_TRUE(battery.bTurnedOn);
    EXPECT_EQ(battery.GetLockCount(), -1);
    EXPECT_FALSE(battery.Ready());
    EXPECT_EQ(Reactor().batteryPower.second, 4);
    EXPECT_EQ(EventSystem::EventManager.newEvents[11], eventsBefore + 1);

    // Asking again while it runs changes nothing.
    Frames(battery, 10 * SECOND);
    battery.SetTurnedOn(true, false);
    EXPECT_FLOAT_EQ(battery.GetTimerProgress(), 1.0f / 3.0f);
    EXPECT_EQ(EventSystem::EventManager.newEvents[11], eventsBefore + 1);

    Frames(battery, 20 * SECOND - 1);
    EXPECT_TRUE(battery.bTurnedOn);
    int more = 0;
    while (battery.bTurnedOn && more < 3) {
        Frames(battery, 1);
        ++more;
    }
    EXPECT_GE(more, 1);  // the run ends just past 30 s
    EXPECT_LE(more, 2);
    EXPECT_FALSE(battery.bTurnedOn);
    EXPECT_EQ(Reactor().batteryPower.second, 4);  // the pool closes a frame later
    EXPECT_EQ(battery.GetLockCount(), 4);
    Frames(battery, 1);
    EXPECT_EQ(Reactor().batteryPower.second, 0);

    // 20 s of cool-down, counted from the end of the run.
    Frames(battery, 20 * SECOND - 2);
    EXPECT_FALSE(battery.Ready());
    Frames(battery, 6);
    EXPECT_TRUE(battery.Ready());
}

TEST_F(Battery, CoolDownShortenedByTheBoosterValueTruncated)
{
    struct Case {
        float value;  // 0: no booster
        int lock;
    } cases[] = {{0.0f, 4}, {0.5f, 2}, {0.6f, 2}, {0.75f, 3}};
    for (const Case &c : cases) {
        ShipObject(0).ClearShipInfo();
        BlueprintManager::Blueprints.augmentBlueprints["BATTERY_BOOSTER"].value = c.value;
        if (c.value > 0.0f) ShipObject(0).AddAugmentation("BATTERY_BOOSTER");
        BatterySystem battery(SYSTEM_BATTERY, 2, 0, 2);
        battery.SetTurnedOn(true, false);
        battery.SetTurnedOn(false, false);
        EXPECT_EQ(battery.GetLockCount(), c.lock) << c.value;
        EXPECT_EQ(battery.soundeffect, "batteryStop");
    }
}

TEST_F(Battery, LockedRequestsNeedForceAndSetbacksEndTheRun)
{
    BatterySystem battery(SYSTEM_BATTERY, 2, 0, 2);
    battery.SetTurnedOn(true, false);
    battery.SetTurnedOn(false, false);
    battery.SetTurnedOn(true, false);  // cooling down
    EXPECT_FALSE(battery.bTurnedOn);
    battery.SetTurnedOn(true, true);
    EXPECT_TRUE(battery.bTurnedOn);
    EXPECT_EQ(battery.GetLockCount(), -1);

    // Ion damage makes the run's lock a timed one and takes a bar; the run
    // goes on and its end tops the ion lock up to at most 5 periods.
    battery.IonDamage(1);
    EXPECT_EQ(battery.GetLockCount(), 1);
    Frames(battery, 1);
    EXPECT_TRUE(battery.bTurnedOn);
    EXPECT_EQ(Reactor().batteryPower.second, 2);
    battery.SetTurnedOn(false, false);
    EXPECT_EQ(battery.GetLockCount(), 5);

    // A hacking pulse ends the run and costs the reactor two bars.
    battery.ForceReady();
    EXPECT_TRUE(battery.Ready());
    battery.SetTurnedOn(true, false);
    battery.SetHackingLevel(2);
    battery.bUnderAttack = true;
    Frames(battery, 1);
    EXPECT_FALSE(battery.bTurnedOn);
    EXPECT_EQ(Reactor().iHacked, 2);
    battery.SetHackingLevel(0);
    Frames(battery, 1);
    EXPECT_EQ(Reactor().iHacked, 0);

    // Destroyed, it stops.
    battery.ForceReady();
    battery.SetTurnedOn(true, false);
    battery.AddDamage(2);
    Frames(battery, 1);
    EXPECT_FALSE(battery.bTurnedOn);
}

TEST_F(Battery, JumpEndsTheRunAndLeavesItReady)
{
    BatterySystem battery(SYSTEM_BATTERY, 2, 0, 2);
    battery.SetTurnedOn(true, false);
    Frames(battery, 5 * SECOND);
    battery.Jump();
    EXPECT_FALSE(battery.bTurnedOn);
    EXPECT_TRUE(battery.Ready());
    EXPECT_EQ(Reactor().batteryPower.second, 0);
    EXPECT_TRUE(battery.soundeffect.empty());  // played by the jump's frame

    // Progress is set only while running (a loaded save).
    const float stopped = battery.timer.CurrentTime();
    battery.SetTimerProgress(0.5f);
    EXPECT_EQ(battery.timer.CurrentTime(), stopped);
    battery.SetTurnedOn(true, false);
    battery.SetTimerProgress(0.5f);
    EXPECT_FLOAT_EQ(battery.timer.CurrentTime(), 15.0f);
}

class Cloak : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        cloak = std::make_unique<CloakingSystem>(SYSTEM_CLOAKING, 2, 0, 3);
        SetPower(*cloak, 2);
    }
    void Frames(int n) { RunFrames(n, 1.0f, [&] { cloak->OnLoop(); }); }
    std::unique_ptr<CloakingSystem> cloak;
};

TEST_F(Cloak, FiveSecondsPerBarThenACoolDown)
{
    cloak->SetTurnedOn(true);
    EXPECT_TRUE(cloak->bTurnedOn);
    EXPECT_EQ(cloak->GetLockCount(), -1);
    EXPECT_EQ(cloak->timer.CurrentGoal(), 10.0f);
    EXPECT_EQ(cloak->soundeffect, "cloak");
    Frames(10 * SECOND - 1);
    EXPECT_TRUE(cloak->bTurnedOn);
    Frames(2);  // just past 10 s
    EXPECT_FALSE(cloak->bTurnedOn);
    EXPECT_EQ(cloak->GetLockCount(), 4);
    EXPECT_TRUE(cloak->soundeffect.empty());

    // Cooling down, a request to cloak is ignored.
    cloak->SetTurnedOn(true);
    EXPECT_FALSE(cloak->bTurnedOn);
    Frames(20 * SECOND - 4);
    EXPECT_FALSE(cloak->Ready());
    Frames(10);
    EXPECT_TRUE(cloak->Ready());

    // Off early: the cool-down starts at once.
    cloak->SetTurnedOn(true);
    Frames(SECOND);
    cloak->SetTurnedOn(false);
    EXPECT_FALSE(cloak->bTurnedOn);
    EXPECT_EQ(cloak->GetLockCount(), 4);
    EXPECT_EQ(cloak->soundeffect, "decloak");
    cloak->ForceReady();
    EXPECT_TRUE(cloak->Ready());
}

TEST_F(Cloak, AShotCostsAFifthUnlessTheCloakFires)
{
    for (bool augment : {false, true}) {
        ShipObject(0).ClearShipInfo();
        if (augment) ShipObject(0).AddAugmentation("CLOAK_FIRE");
        cloak->ForceReady();
        cloak->SetTurnedOn(true);
        Frames(SECOND);
        cloak->FiredWeapon();
        EXPECT_FLOAT_EQ(cloak->timer.CurrentTime(), augment ? 1.0f : 3.0f) << augment;
        cloak->SetTurnedOn(false);
    }
}

TEST_F(Cloak, LosingABarHalfwayKeepsTheFraction)
{
    cloak->SetTurnedOn(true);
    Frames(5 * SECOND);
    cloak->AddDamage(2);  // one healthy bar of three: one usable
    Frames(1);
    EXPECT_EQ(cloak->GetEffectivePower(), 1);
    EXPECT_EQ(cloak->timer.CurrentGoal(), 5.0f);
    EXPECT_FLOAT_EQ(cloak->timer.TimeLeft(), 2.5f - 0.0625f);

    // Losing the last bar decloaks; power coming back starts from nothing
    // rather than from 0 / 0.
    cloak->AddDamage(1);
    Frames(1);
    EXPECT_FALSE(cloak->bTurnedOn);
    EXPECT_EQ(cloak->timer.CurrentGoal(), 0.0f);
    cloak->AddDamage(-3);
    cloak->ForceReady();
    SetPower(*cloak, 2);
    Frames(1);
    EXPECT_EQ(cloak->timer.CurrentGoal(), 10.0f);
    EXPECT_EQ(cloak->timer.CurrentTime(), 0.0f);
}

TEST_F(Cloak, JumpDecloaksAndKeepsTheCoolDown)
{
    cloak->SetTurnedOn(true);
    Frames(SECOND);
    cloak->Jump();
    EXPECT_FALSE(cloak->bTurnedOn);
    EXPECT_EQ(cloak->GetLockCount(), 4);
    EXPECT_FALSE(cloak->Ready());
    // A hacking pulse decloaks too.
    cloak->ForceReady();
    cloak->SetTurnedOn(true);
    cloak->SetHackingLevel(2);
    cloak->bUnderAttack = true;
    Frames(1);
    EXPECT_FALSE(cloak->bTurnedOn);
}

class CloakRecord : public Cloak {
protected:
    void SetUp() override
    {
        Cloak::SetUp();
        path = (std::filesystem::current_path() / "cloak_record.bin").string();
    }
    void TearDown() override
    {
        std::filesystem::remove(path);
        Cloak::TearDown();
    }
    std::vector<uint8_t> Bytes()
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::string path;
};

TEST_F(CloakRecord, FieldsInOrderAsLittleEndianIntsAndThousandths)
{
    cloak->SetTurnedOn(true);
    Frames(1);
    cloak->timer.SetCurrentTime(2.5f);
    int f = FileHelper::createBinaryFile(path);
    cloak->Save(f);
    ASSERT_TRUE(FileHelper::closeBinaryFile(f));
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00,  // on
        0x01, 0x00, 0x00, 0x00,  // timer running
        0x10, 0x27, 0x00, 0x00,  // goal 10 s: 10000
        0xC4, 0x09, 0x00, 0x00,  // elapsed 2.5 s: 2500
    };
    EXPECT_EQ(Bytes(), expected);

    // Read back into a fresh cloak: on, running, goal 5, elapsed 1.25.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        const uint8_t record[] = {0x01, 0, 0, 0, 0x01, 0, 0, 0, 0x88, 0x13, 0, 0, 0xE2, 0x04, 0, 0};
        out.write(reinterpret_cast<const char *>(record), sizeof(record));
    }
    CloakingSystem loaded(SYSTEM_CLOAKING, 2, 0, 3);
    f = FileHelper::readBinaryFile(path);
    loaded.Load(f);
    FileHelper::closeBinaryFile(f);
    EXPECT_TRUE(loaded.bTurnedOn);
    EXPECT_TRUE(loaded.timer.Running());
    EXPECT_FLOAT_EQ(loaded.timer.CurrentGoal(), 5.0f);
    EXPECT_FLOAT_EQ(loaded.timer.CurrentTime(), 1.25f);

    // Power gone and back: the goal passed through 0, and the elapsed time
    // starts again from 0 rather than the NaN that would mark a damaged
    // number.  Turning off leaves the timer marked running.
    cloak->SetTurnedOn(false);
    cloak->ForceReady();
    SetPower(*cloak, 0);
    Frames(1);
    EXPECT_EQ(cloak->timer.CurrentGoal(), 0.0f);
    SetPower(*cloak, 2);
    Frames(1);
    f = FileHelper::createBinaryFile(path);
    cloak->Save(f);
    ASSERT_TRUE(FileHelper::closeBinaryFile(f));
    const std::vector<uint8_t> repowered = {
        0x00, 0x00, 0x00, 0x00,  // off
        0x01, 0x00, 0x00, 0x00,  // timer still marked running
        0x10, 0x27, 0x00, 0x00,  // goal 10 s
        0x00, 0x00, 0x00, 0x00,  // elapsed 0
    };
    EXPECT_EQ(Bytes(), repowered);
}

}  // namespace

}  // namespace BatteryCloak_test
