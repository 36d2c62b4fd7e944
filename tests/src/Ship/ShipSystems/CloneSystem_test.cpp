// labels: unit
// The clone bay: how long a clone takes by power and how a change of power
// keeps the part grown, progress lost without power, the death countdown
// of an unpowered, hacked or backed-up bay and who it takes, and the saved
// record.  The dead wait in the crew registry as real crew members.

#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/CloneSystem.h"

#include "systems_fixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CloneSystem_test {

namespace {

using ship_fixtures::RunFrames;

// 16 frames at speed 1 are one second.
constexpr int SECOND = 16;

class CloneBay : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        CrewMember::iDeathCount = 0;
        Fresh();
    }
    // A new bay, its pod in the room's first square, on a reactor with all
    // its bars free again (a bay that goes does not hand its bars back).
    void Fresh()
    {
        bay.reset();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        bay = std::make_unique<CloneSystem>(SYSTEM_CLONEBAY, 1, 0, 3);
        bay->slot = 0;
    }
    void TearDown() override
    {
        bay.reset();
        CrewMemberFactory::Factory.Restart();
        SystemsTest::TearDown();
    }

    // A crew member of `side` who has just died and waits for a clone.
    CrewMember *Dead(int side)
    {
        CrewBlueprint bp;
        bp.name = "human";
        auto *crew = new CrewMember(bp, side, false, nullptr);
        CrewMemberFactory::Factory.crewMembers.push_back(crew);
        crew->SetCloneReady(true);
        crew->SetOutOfGame();
        return crew;
    }
    void Frames(int n) { RunFrames(n, 1.0f, [&] { bay->OnLoop(); }); }

    std::unique_ptr<CloneSystem> bay;
};

TEST_F(CloneBay, CloneTimeByPowerAndTheFirstToDieComesBackFirst)
{
    struct Case {
        int power;
        int frames;  // 12, 9 and 7 seconds
    } cases[] = {{1, 12 * SECOND}, {2, 9 * SECOND}, {3, 7 * SECOND}};
    for (const Case &c : cases) {
        SetPower(*bay, c.power);
        CrewMember *first = Dead(0);
        CrewMember *second = Dead(0);
        Dead(1);  // the enemy's dead are not this bay's
        Frames(c.frames - 1);
        EXPECT_EQ(bay->CloneReady(), nullptr) << c.power;
        EXPECT_FLOAT_EQ(bay->GetProgress(), (c.frames - 1.0f) / c.frames) << c.power;
        Frames(1);
        EXPECT_FLOAT_EQ(bay->GetProgress(), 0.0f) << c.power;
        CrewMember *ready = bay->CloneReady();
        EXPECT_EQ(ready, first) << c.power;
        EXPECT_FALSE(first->OutOfGame());
        EXPECT_FALSE(first->IsDead());
        EXPECT_EQ(bay->CloneReady(), nullptr) << "answered once";
        // The next one starts from nothing on the next frame.
        Frames(1);
        EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 0.0625f) << c.power;
        EXPECT_TRUE(second->OutOfGame());
        CrewMemberFactory::Factory.Restart();
        Fresh();
    }
}

TEST_F(CloneBay, PowerChangeKeepsTheFractionAndPowerLossLosesIt)
{
    SetPower(*bay, 1);
    Dead(0);
    Frames(6 * SECOND);
    EXPECT_FLOAT_EQ(bay->GetProgress(), 0.5f);

    // 6 s of 12 become 3.5 s of 7, and this frame's step follows.
    SetPower(*bay, 3);
    Frames(1);
    EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 3.5625f);
    EXPECT_FLOAT_EQ(bay->fTimeGoal, 7.0f);

    // Down to 2: the same fraction of 9 s.
    SetPower(*bay, 2);
    Frames(1);
    EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 3.5625f / 7.0f * 9.0f + 0.0625f);

    // Without power the clone starts again from nothing, and the goal stays
    // at the last powered value.
    SetPower(*bay, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 0.0f);
    EXPECT_FLOAT_EQ(bay->GetProgress(), 0.0f);
    EXPECT_FLOAT_EQ(bay->fTimeGoal, 9.0f);
    SetPower(*bay, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 0.0625f);
    EXPECT_FLOAT_EQ(bay->fTimeGoal, 12.0f);
}

TEST_F(CloneBay, NobodyWaitingKeepsTheBayIdle)
{
    SetPower(*bay, 3);
    Dead(1);
    Frames(3 * SECOND);
    EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 0.0f);
    EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 0.0f);
    SetPower(*bay, 0);
    Frames(5 * SECOND);
    EXPECT_FLOAT_EQ(bay->fDeathTime, -1.0f);
    EXPECT_EQ(bay->CloneReady(), nullptr);
}

TEST_F(CloneBay, DeathCountdownTakesTheLastToDieUnlessBackedUp)
{
    struct Case {
        const char *label;
        int power;
        bool hacked;
        bool backup;
    } cases[] = {
        {"unpowered", 0, false, false},
        {"pulse-hacked", 3, true, false},
        {"backed up", 0, false, true},
    };
    for (const Case &c : cases) {
        ShipObject(0).ClearShipInfo();
        if (c.backup) ShipObject(0).AddEquipment("BACKUP_DNA");
        Fresh();
        SetPower(*bay, c.power);
        if (c.hacked) {
            bay->bUnderAttack = true;
            bay->SetHackingLevel(2);
        }
        CrewMember *first = Dead(0);
        CrewMember *last = Dead(0);

        // 3 s run out on the frame that passes them.
        Frames(3 * SECOND);
        EXPECT_TRUE(last->GetCloneReady()) << c.label;
        EXPECT_FLOAT_EQ(bay->GetTimeToClone(), 0.0f) << c.label;
        Frames(1);
        if (c.backup) {
            EXPECT_FLOAT_EQ(bay->fDeathTime, 0.0f) << c.label;
            EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 0.0f) << c.label;
            Frames(60 * SECOND);
            EXPECT_TRUE(first->GetCloneReady()) << c.label;
            EXPECT_TRUE(last->GetCloneReady()) << c.label;
        } else {
            EXPECT_FALSE(last->GetCloneReady()) << c.label;
            EXPECT_TRUE(first->GetCloneReady()) << c.label;
            EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 0.0f) << c.label;
            // The countdown starts again for the next one.
            Frames(SECOND + SECOND / 2);
            EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 0.5f) << c.label;
            Frames(SECOND + SECOND / 2 + 1);
            EXPECT_FALSE(first->GetCloneReady()) << c.label;
        }
        CrewMemberFactory::Factory.Restart();
    }
}

TEST_F(CloneBay, PowerBackStopsTheCountdown)
{
    SetPower(*bay, 0);
    CrewMember *dead = Dead(0);
    Frames(2 * SECOND);
    EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 2.0f / 3.0f);
    SetPower(*bay, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(bay->GetDeathProgress(), 0.0f);
    SetPower(*bay, 0);
    Frames(2 * SECOND);
    EXPECT_TRUE(dead->GetCloneReady());
}

TEST_F(CloneBay, RecordHoldsTheTimesInThousandths)
{
    RecordFile file("clone_record.bin");
    SetPower(*bay, 1);
    Dead(0);
    Frames(3 * SECOND);
    SetPower(*bay, 0);
    Frames(SECOND / 2);
    SetPower(*bay, 1);
    Frames(2 * SECOND);
    bay->fDeathTime = 1.25f;
    const std::vector<uint8_t> expected = {
        0xD0, 0x07, 0x00, 0x00,  // 2 s done: 2000
        0xE0, 0x2E, 0x00, 0x00,  // goal 12 s: 12000
        0xE2, 0x04, 0x00, 0x00,  // countdown 1.25 s: 1250
    };
    EXPECT_EQ(file.Write([&](int f) { bay->Save(f); }), expected);

    CloneSystem loaded(SYSTEM_CLONEBAY, 1, 0, 3);
    file.Read([&](int f) { loaded.Load(f); });
    EXPECT_FLOAT_EQ(loaded.GetTimeToClone(), 2.0f);
    EXPECT_FLOAT_EQ(loaded.fTimeGoal, 12.0f);
    EXPECT_FLOAT_EQ(loaded.GetDeathProgress(), 1.25f / 3.0f);
}

// The goal a record holds is one of the bay's clone times; a goal of
// nothing, below it or past the longest is damage and leaves the bay's own.
TEST_F(CloneBay, GoalsPlayCannotReachAreDamage)
{
    RecordFile file("clone_goal.bin");
    const struct {
        int goal;  // thousandths of a second
        bool ok;
    } cases[] = {{12000, true}, {3000, true}, {7000, true}, {0, false}, {-5000, false}, {12001, false},
                 {0x7FFFFFFF, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.goal);
        file.Write([&](int f) {
            FileHelper::writeInt(f, 1000);
            FileHelper::writeInt(f, c.goal);
            FileHelper::writeInt(f, -1000);
        });
        CloneSystem loaded(SYSTEM_CLONEBAY, 1, 0, 3);
        bool damaged = false;
        file.Read([&](int f) {
            loaded.Load(f);
            damaged = FileHelper::fileDamaged();
        });
        EXPECT_EQ(damaged, !c.ok);
        EXPECT_FLOAT_EQ(loaded.fTimeGoal, c.ok ? float(c.goal) / 1000.0f : 12.0f);
    }
}

}  // namespace

}  // namespace CloneSystem_test
