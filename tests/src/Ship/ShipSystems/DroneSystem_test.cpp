// labels: unit
// The drone system with drones of the tests' own on the real drone base:
// powering, launching for a part, rebuilding after a loss, recalls with and
// without the recovery augment, jumps, the achievement for three drones, bonus
// and battery bars, damage, and adding drones.

#include "Ship/ShipSystems/DroneSystem.h"

#include "Gameplay/Drone.h"
#include "Gameplay/World/Blueprint.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"

#include "systems_fixture.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DroneSystem_test {

namespace {

using ship_fixtures::RunFrames;

// A drone whose answers the test sets.
class TestDrone : public Drone {
public:
    TestDrone(int shipId, const DroneBlueprint *bp) : Drone(shipId, -1, bp) {}
    bool CanBeDeployed() override { return canDeploy; }
    bool RecallOnJump() override { return recallOnJump; }
    bool CanBeRecovered() override { return recoverable; }
    void SetCurrentShip(int shipId) override { toldShip = shipId; }

    bool canDeploy = true;
    bool recallOnJump = true;
    bool recoverable = true;
    int toldShip = -1;
};

class DroneBay : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        AchievementTracker::Tracker.gameFlags.clear();
        ResetAchievementLog();
    }

    const DroneBlueprint *Blueprint(const std::string &name, int power, const std::string &typeName = "DEFENSE")
    {
        DroneBlueprint &bp = blueprints[name];
        bp.name = name;
        bp.typeName = typeName;
        bp.type = DroneSystem::StringToDrone(typeName);
        bp.power = power;
        bp.desc.cost = 10 * power;
        return &bp;
    }
    TestDrone *Make(int shipId, int power, const std::string &typeName = "DEFENSE")
    {
        made.push_back(std::make_unique<TestDrone>(shipId, Blueprint(typeName + std::to_string(power), power, typeName)));
        return made.back().get();
    }
    // A system of `level` bars holding drones of the given needs, with parts.
    std::unique_ptr<DroneSystem> Bay(int level, std::vector<int> needs, int shipId = 0, int parts = 10)
    {
        auto system = std::make_unique<DroneSystem>(1, shipId, level, 4);
        for (int n : needs) system->AddDrone(Make(shipId, n), -1);
        system->ModifyDroneCount(parts);
        return system;
    }
    static std::vector<bool> PoweredFlags(DroneSystem &s)
    {
        std::vector<bool> flags;
        for (Drone *d : s.drones) flags.push_back(d->GetPowered());
        return flags;
    }
    static TestDrone &At(DroneSystem &s, int slot) { return *static_cast<TestDrone *>(s.drones[slot]); }

    std::map<std::string, DroneBlueprint> blueprints;
    std::vector<std::unique_ptr<TestDrone>> made;
};

/*------------------------------ launching ------------------------------*/

TEST_F(DroneBay, FirstPoweringLaunchesForAPart)
{
    auto s = Bay(3, {2}, 0, 0);
    Drone *d = s->drones[0];
    EXPECT_FALSE(s->PowerDrone(d, true, false));  // no part to launch with
    s->ModifyDroneCount(1);
    ASSERT_TRUE(s->PowerDrone(d, true, false));
    EXPECT_TRUE(d->GetPowered());
    EXPECT_TRUE(d->GetDeployed());
    EXPECT_EQ(s->drone_count, 0);
    EXPECT_EQ(s->GetPowerLevel(), 2);
    EXPECT_EQ(s->userPowered[0], true);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["used_drone"], 1);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("offensive_drone"), 0u);

    // Switched off it stays out, and powers again without a part.
    EXPECT_TRUE(s->DePowerDrone(d, true));
    EXPECT_FALSE(s->DePowerDrone(d, true));
    EXPECT_EQ(s->userPowered[0], false);
    EXPECT_TRUE(d->GetDeployed());
    EXPECT_TRUE(s->PowerDrone(d, false, false));
    EXPECT_EQ(s->drone_count, 0);
    EXPECT_TRUE(s->PowerDrone(d, false, false));  // already on
    EXPECT_EQ(s->GetPowerLevel(), 2);
}

TEST_F(DroneBay, PoweringIsRefusedForWhatCannotFlyOrFit)
{
    auto s = Bay(3, {2, 2, 1});
    At(*s, 2).canDeploy = false;
    ASSERT_TRUE(s->PowerDrone(s->drones[0], false, false));
    EXPECT_FALSE(s->PowerDrone(s->drones[1], false, false));  // one bar left
    EXPECT_FALSE(s->PowerDrone(s->drones[2], false, false));  // no target to fly at
    EXPECT_EQ(s->GetPowerLevel(), 2);
    EXPECT_EQ(s->drone_count, 9);

    // Rebuilding: refused until the timer runs out.
    auto t = Bay(2, {1});
    Drone *d = t->drones[0];
    d->SetDestroyed(true, true);
    d->SetDestroyed(false, false);
    EXPECT_FALSE(t->PowerDrone(d, false, false));
    RunFrames(160, 1.0f, [&] { d->UpdateRebuilding(); });
    EXPECT_TRUE(t->PowerDrone(d, false, false));
}

TEST_F(DroneBay, OffensiveKindsFlagTheRunOnThePlayersShipOnly)
{
    struct Case {
        std::string typeName;
        int shipId;
        bool flagged;
    } cases[] = {
        {"COMBAT", 0, true}, {"BOARDER", 0, true}, {"DEFENSE", 0, false}, {"SHIP_REPAIR", 0, false},
        {"COMBAT", 1, false},
    };
    for (const Case &c : cases) {
        AchievementTracker::Tracker.gameFlags.clear();
        DroneSystem s(1, c.shipId, 2, 2);
        s.ModifyDroneCount(1);
        s.AddDrone(Make(c.shipId, 1, c.typeName), -1);
        ASSERT_TRUE(s.PowerDrone(s.drones[0], false, false)) << c.typeName;
        EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("offensive_drone"), c.flagged ? 1u : 0u) << c.typeName << c.shipId;
        EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("used_drone"), c.shipId == 0 ? 1u : 0u) << c.typeName << c.shipId;
    }
}

TEST_F(DroneBay, BatteryBarsComeBackWhenRefused)
{
    auto s = Bay(3, {3, 1});
    PowerManager &reactor = *PowerManager::GetPowerManager(0);
    reactor.currentPower.first = reactor.currentPower.second;
    s->ForceBatteryPower(1);
    EXPECT_FALSE(s->PowerDrone(s->drones[0], false, false));
    EXPECT_EQ(s->iStartingBatteryPower, 1);
    EXPECT_EQ(s->drone_count, 10);  // no launch, no part spent
    EXPECT_TRUE(s->PowerDrone(s->drones[1], false, false));
    EXPECT_EQ(s->iStartingBatteryPower, 0);
    EXPECT_EQ(s->GetPowerLevel(), 0);
}

/*------------------------- losses and recalls -------------------------*/

TEST_F(DroneBay, ADroneShotDownComesHomeToRebuild)
{
    auto s = Bay(2, {1});
    Drone *d = s->drones[0];
    ASSERT_TRUE(s->PowerDrone(d, true, false));
    d->BlowUp(false);
    s->OnLoop();
    EXPECT_FALSE(d->GetDeployed());
    EXPECT_FALSE(d->Destroyed());
    EXPECT_FALSE(d->GetPowered());
    EXPECT_EQ(s->GetPowerLevel(), 0);
    EXPECT_EQ(s->drone_count, 9);  // a loss returns no part
    EXPECT_TRUE(d->Rebuilding());

    // The system runs the timer: 10 s until it may launch again.
    RunFrames(158, 1.0f, [&] { s->OnLoop(); });
    EXPECT_FALSE(s->PowerDrone(d, false, false));
    EXPECT_EQ(s->userPowered[0], false);  // the player's choice ended with the drone
    RunFrames(1, 1.0f, [&] { s->OnLoop(); });
    EXPECT_TRUE(s->PowerDrone(d, false, false));
    EXPECT_EQ(s->drone_count, 8);
}

TEST_F(DroneBay, RecallReturnsThePartOnlyWithTheRecoveryAugment)
{
    struct Case {
        bool augment;
        bool recoverable;
        bool dead;
        int shipId;
        int parts;      // after the recall, from 0
        bool deployed;  // after the recall
    } cases[] = {
        {true, true, false, 0, 1, false},
        {false, true, false, 0, 0, false},
        {true, false, false, 0, 0, false},
        {true, true, true, 0, 0, false},
        // The enemy's drone is not taken back, but its power goes.
        {true, true, false, 1, 1, true},
    };
    for (const Case &c : cases) {
        ShipObject(c.shipId).ClearShipInfo();
        if (c.augment) ShipObject(c.shipId).AddAugmentation("DRONE_RECOVERY");
        auto s = Bay(2, {1}, c.shipId, 1);
        TestDrone &d = At(*s, 0);
        ASSERT_TRUE(s->PowerDrone(&d, false, false));
        ASSERT_EQ(s->drone_count, 0);
        d.recoverable = c.recoverable;
        d.bDead = c.dead;
        d.canDeploy = false;  // its target is gone
        s->CheckRecall(&d, false);
        EXPECT_EQ(s->drone_count, c.parts) << c.augment << c.recoverable << c.dead << c.shipId;
        EXPECT_EQ(d.GetDeployed(), c.deployed) << c.augment << c.recoverable << c.dead << c.shipId;
        EXPECT_FALSE(d.GetPowered());
        EXPECT_EQ(s->GetPowerLevel(), 0);
    }
}

TEST_F(DroneBay, FramesAndJumpsRecallWhatMustComeBack)
{
    ShipObject(0).AddAugmentation("DRONE_RECOVERY");
    auto s = Bay(3, {1, 1, 1}, 0, 3);
    for (Drone *d : s->drones) ASSERT_TRUE(s->PowerDrone(d, false, false));
    At(*s, 1).recallOnJump = false;  // one that stays aboard

    // A frame recalls only a drone that cannot work now.
    At(*s, 0).canDeploy = false;
    s->OnLoop();
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(s->drone_count, 1);
    EXPECT_TRUE(s->drones[1]->poweredAtLocation);

    s->Jump();
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(s->drones[1]->GetDeployed());
    EXPECT_FALSE(s->drones[2]->GetDeployed());
    EXPECT_EQ(s->drone_count, 2);
    for (Drone *d : s->drones) EXPECT_FALSE(d->poweredAtLocation);
}

/*--------------------------- the achievement ---------------------------*/

TEST_F(DroneBay, ThreeDronesPoweredAtOnceOnThePlayersShip)
{
    struct Case {
        int shipId;
        int powered;
        bool granted;
    } cases[] = {{0, 2, false}, {0, 3, true}, {1, 3, false}};
    for (const Case &c : cases) {
        ResetAchievementLog();
        auto s = Bay(3, {1, 1, 1}, c.shipId);
        for (int i = 0; i < c.powered; ++i) ASSERT_TRUE(s->PowerDrone(s->drones[i], false, false));
        s->OnLoop();
        const bool granted =
            std::find(awardedAchievements.begin(), awardedAchievements.end(), "ACH_ROBOTIC") != awardedAchievements.end();
        EXPECT_EQ(granted, c.granted) << c.shipId << " " << c.powered;
    }
}

/*------------------------- power under limits --------------------------*/

TEST_F(DroneBay, DamageSwitchesTheRearmostOff)
{
    struct Case {
        std::vector<int> needs;
        int damage;
        std::vector<bool> powered;
    } cases[] = {
        {{1, 1, 1}, 1, {true, true, false}},
        {{2, 1}, 1, {true, false}},
        {{1, 2}, 2, {true, false}},
        {{1, 1}, 2, {false, false}},
    };
    for (const Case &c : cases) {
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        int level = 0;
        for (int n : c.needs) level += n;
        auto s = Bay(level, c.needs);
        for (Drone *d : s->drones) ASSERT_TRUE(s->PowerDrone(d, false, false));
        s->AddDamage(c.damage);
        EXPECT_EQ(PoweredFlags(*s), c.powered) << c.damage;
        EXPECT_LE(s->GetEffectivePower(), s->GetMaxPower());
    }
}

TEST_F(DroneBay, BonusBarsPowerDeployedDronesInSlotOrder)
{
    auto s = Bay(4, {2, 2});
    ASSERT_TRUE(s->PowerDrone(s->drones[0], false, false));
    ASSERT_TRUE(s->PowerDrone(s->drones[1], false, false));
    ASSERT_TRUE(s->DePowerDrone(s->drones[1], false));

    // 3 bars: the first drone's reactor bars go, the deployed second one
    // holds 1 and still needs 1.
    s->SetBonusPower(3, 0);
    EXPECT_EQ(s->drones[0]->iBonusPower, 2);
    EXPECT_EQ(s->drones[1]->iBonusPower, 1);
    EXPECT_EQ(s->GetPowerLevel(), 0);
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, false}));

    // Losing a bonus bar switches the first off until the next frame.
    s->SetBonusPower(1, 0);
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{false, false}));
    EXPECT_TRUE(s->repowerList[0]);
    s->OnLoop();
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, false}));
    EXPECT_EQ(s->GetPowerLevel(), 1);

    // Full bonus never launches a drone by itself.
    auto t = Bay(2, {2});
    t->SetBonusPower(2, 0);
    EXPECT_FALSE(t->drones[0]->GetPowered());
    EXPECT_EQ(t->drone_count, 10);
}

// Shutting a ship down asks each system for bars until it has none: a
// drone left powered with no bar under it has none to give.
TEST_F(DroneBay, ShuttingDownEndsWithADroneWithoutBars)
{
    auto s = Bay(4, {2});
    Drone *d = s->drones[0];
    ASSERT_TRUE(s->PowerDrone(d, false, false));
    d->iBonusPower = 1;
    s->powerState.first = 0;
    int asks = 0;
    while (s->DecreasePower(false) && ++asks < 10) {
    }
    EXPECT_EQ(asks, 0);
}

TEST_F(DroneBay, BatteryRunningOutMovesPowerToTheRear)
{
    auto s = Bay(2, {1, 1});
    s->ForceBatteryPower(2);
    ASSERT_TRUE(s->PowerDrone(s->drones[0], false, false));
    ASSERT_TRUE(s->PowerDrone(s->drones[1], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 0);
    s->RemoveBatteryPower();
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, true}));
    EXPECT_EQ(s->GetBatteryPower(), 1);
    EXPECT_EQ(s->GetPowerLevel(), 1);
}

/*------------------------------- slots --------------------------------*/

TEST_F(DroneBay, AddingCountsOnlyWhatItHolds)
{
    DroneSystem s(1, 0, 3, 2);
    ShipObject ship(0);
    s.ModifyDroneCount(5);
    TestDrone *a = Make(0, 1, "COMBAT");
    TestDrone *b = Make(0, 2, "DEFENSE");
    TestDrone *c = Make(0, 1, "SHIELD");
    EXPECT_EQ(s.AddDrone(a, -1), nullptr);
    EXPECT_EQ(s.AddDrone(b, 9), nullptr);
    EXPECT_EQ(a->toldShip, 0);
    EXPECT_EQ(ship.HasEquipment("COMBAT1"), 1);
    EXPECT_EQ(s.GetDroneValue(1), 20);
    EXPECT_EQ(s.GetDroneValue(2), 0);

    EXPECT_EQ(s.AddDrone(c, -1), nullptr);  // full: not taken, not counted
    EXPECT_EQ(s.drones.size(), 2u);
    EXPECT_EQ(ship.HasEquipment("SHIELD1"), 0);

    // Replacing takes the old drone back and answers it.
    ASSERT_TRUE(s.PowerDrone(a, false, false));
    EXPECT_EQ(s.AddDrone(c, 0), a);
    EXPECT_FALSE(a->GetPowered());
    EXPECT_FALSE(a->GetDeployed());
    EXPECT_EQ(s.GetPowerLevel(), 0);
    EXPECT_EQ(ship.HasEquipment("COMBAT1"), 0);
    EXPECT_EQ(ship.HasEquipment("SHIELD1"), 1);

    ASSERT_TRUE(s.PowerDrone(b, false, false));
    s.SwapDrones(0, 2);
    EXPECT_EQ(s.drones[0], c);
    s.SwapDrones(0, 1);
    EXPECT_EQ(s.drones[0], b);
    EXPECT_EQ(s.RemoveDrone(2), nullptr);
    EXPECT_EQ(s.RemoveDrone(0), b);
    EXPECT_FALSE(b->GetDeployed());
    EXPECT_EQ(s.GetPowerLevel(), 0);
    EXPECT_EQ(ship.HasEquipment("DEFENSE2"), 0);
    EXPECT_EQ(s.drones, (std::vector<Drone *>{c}));

    // Restart forgets the drones and the parts.
    ASSERT_TRUE(s.PowerDrone(c, false, false));
    s.Restart();
    EXPECT_TRUE(s.drones.empty());
    EXPECT_EQ(s.drone_count, 0);
    EXPECT_FALSE(c->GetDeployed());
}

}  // namespace

}  // namespace DroneSystem_test
