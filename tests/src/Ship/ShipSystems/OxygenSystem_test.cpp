// labels: unit
// The air of the three-room ship: refill and drain by power, breach and
// airlock losses spreading through open doors, mixing toward the mean,
// clamps and the ship's fill.

#include "Ship/ShipSystems/OxygenSystem.h"

#include "systems_fixture.h"

namespace OxygenSystem_test {

namespace {

using ship_fixtures::RunFrames;

class Oxygen : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        air = std::make_unique<OxygenSystem>(3, 2, 0, 3);
    }
    void Levels(float a, float b, float c)
    {
        air->SetRoomOxygen(0, a);
        air->SetRoomOxygen(1, b);
        air->SetRoomOxygen(2, c);
    }
    std::unique_ptr<OxygenSystem> air;
};

TEST_F(Oxygen, RefillOrDrainEveryRoomByPowerAndState)
{
    struct Case {
        int power;
        int hack;
        bool drone;
        int damage;
        float perUnit;
    } cases[] = {
        {1, 0, false, 0, 0.075f},    // 1.2 a second
        {2, 0, false, 0, 0.3f},
        {3, 0, false, 0, 0.525f},
        {0, 0, false, 0, -0.075f},   // unpowered drains
        {3, 0, false, 3, -0.075f},   // so does a destroyed one
        {3, 2, true, 0, -0.375f},    // a hacking pulse drains 6 a second
        {3, 2, false, 0, 0.525f},    // no pulse without the drone
    };
    for (const Case &c : cases) {
        OxygenSystem sys(3, 2, 0, 3);
        SetPower(sys, c.power);
        sys.iHackEffect = c.hack;
        sys.bUnderAttack = c.drone;
        sys.AddDamage(c.damage);
        sys.CheckMaxPower();
        for (int r = 0; r < 3; ++r) sys.SetRoomOxygen(r, 50.0f);
        ship_fixtures::SetSpeedFactor(2.0f);
        EXPECT_FLOAT_EQ(sys.GetRefillSpeed(), 2.0f * c.perUnit) << c.power << " hack " << c.hack;
        RunFrames(4, 1.0f, [&] { sys.OnLoop(); });
        for (int r = 0; r < 3; ++r) EXPECT_FLOAT_EQ(sys.GetOxygenLevel(r), 50.0f + 4.0f * c.perUnit) << r;
        PowerManager::GetPowerManager(0)->currentPower.first = 0;
    }
}

TEST_F(Oxygen, BreachLossFallsByAQuarterPerOpenDoor)
{
    SetDoor(0, true);
    Levels(50.0f, 50.0f, 50.0f);
    air->UpdateBreach(0, 1, false);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 49.5f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 49.625f);  // one open door away
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(2), 50.0f);    // behind a shut door
    EXPECT_TRUE(air->bLeakingO2);

    // Two sources, both doors open, twice the speed: room 2 is two hops away.
    SetDoor(1, true);
    Levels(50.0f, 50.0f, 50.0f);
    ship_fixtures::SetSpeedFactor(2.0f);
    air->UpdateBreach(0, 2, true);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 48.0f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 48.5f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(2), 48.875f);

    // A silent loss, or one from thin air only, raises no leak; an empty
    // room is left out and a nearly empty one goes below 0 unclamped.
    ship_fixtures::SetSpeedFactor(1.0f);
    struct Case {
        float a, b, c;
        bool silent;
        float ea, eb, ec;
        bool leak;
    } cases[] = {
        {50.0f, 50.0f, 50.0f, true, 49.5f, 49.625f, 49.71875f, false},
        {0.0f, 0.2f, 1.0f, false, 0.0f, -0.175f, 0.71875f, false},
        {0.0f, 0.2f, 1.5f, false, 0.0f, -0.175f, 1.21875f, true},
        {0.5f, 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f, false},
    };
    for (const Case &c : cases) {
        Levels(c.a, c.b, c.c);
        air->bLeakingO2 = false;
        air->UpdateBreach(0, 1, c.silent);
        EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), c.ea);
        EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), c.eb);
        EXPECT_FLOAT_EQ(air->GetOxygenLevel(2), c.ec);
        EXPECT_EQ(air->bLeakingO2, c.leak) << c.a << " " << c.c;
    }
    // No source, no loss.
    Levels(50.0f, 50.0f, 50.0f);
    air->UpdateBreach(0, 0, false);
    air->UpdateAirlock(0, 0);
    EXPECT_EQ(air->GetOxygenLevel(0), 50.0f);
}

TEST_F(Oxygen, AnOpenAirlockEmptiesAWellFilledRoomAtOnce)
{
    SetDoor(0, true);
    Levels(50.0f, 50.0f, 50.0f);
    air->UpdateAirlock(0, 1);
    EXPECT_EQ(air->GetOxygenLevel(0), 0.0f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 49.25f);  // the emptied room takes no part
    EXPECT_EQ(air->GetOxygenLevel(2), 50.0f);

    Levels(8.0f, 50.0f, 50.0f);
    air->UpdateAirlock(0, 2);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 6.0f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 48.5f);
}

TEST_F(Oxygen, OpenDoorsMixTowardTheGroupMean)
{
    SetDoor(0, true);
    Levels(100.0f, 0.0f, 30.0f);
    air->RedistributeOxygen();
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 99.75f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 0.25f);
    EXPECT_EQ(air->GetOxygenLevel(2), 30.0f);  // a group of its own

    SetDoor(1, true);
    Levels(90.0f, 30.0f, 0.0f);
    ship_fixtures::SetSpeedFactor(2.0f);
    air->RedistributeOxygen();
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 89.5f);  // mean 40
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 30.1f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(2), 0.4f);
}

TEST_F(Oxygen, FrameClampsAndKeepsTheFill)
{
    SetPower(*air, 1);
    Levels(100.0f, 60.0f, -5.0f);
    air->ModifyRoomOxygen(0, 30.0f);
    air->ModifyRoomOxygen(7, 30.0f);  // not a room: ignored
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(0), 130.0f);
    air->OnLoop();
    EXPECT_EQ(air->GetOxygenLevel(0), 100.0f);
    EXPECT_FLOAT_EQ(air->GetOxygenLevel(1), 60.075f);
    EXPECT_EQ(air->GetOxygenLevel(2), 0.0f);
    EXPECT_FLOAT_EQ(air->fTotalOxygen, 160.075f / 300.0f);
    EXPECT_EQ(air->GetOxygenLevel(-1), 0.0f);
    EXPECT_EQ(air->GetOxygenLevel(3), 0.0f);

    air->EmptyOxygen(1);
    EXPECT_EQ(air->GetOxygenLevel(1), 0.0f);
    air->Restart();
    EXPECT_EQ(air->fTotalOxygen, 1.0f);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(air->GetOxygenLevel(r), 100.0f);
    air->OnLoop();
    EXPECT_EQ(air->fTotalOxygen, 1.0f);

    // Without rooms the ship holds nothing, not 0 / 0.
    air->RemoveRoom();
    air->RemoveRoom();
    air->RemoveRoom();
    air->RemoveRoom();
    EXPECT_TRUE(air->oxygenLevels.empty());
    air->OnLoop();
    EXPECT_EQ(air->fTotalOxygen, 0.0f);
}

}  // namespace

}  // namespace OxygenSystem_test
