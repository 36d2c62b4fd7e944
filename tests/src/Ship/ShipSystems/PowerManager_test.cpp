// labels: unit
// The reactor: usable bars under hacking, loss and caps, the order in which
// bars come from the reactor and the battery and go back, the refusal flag,
// division rounding and the per-ship table.

#include "Ship/ShipSystems/PowerManager.h"

#include <gtest/gtest.h>

#include <utility>

namespace PowerManager_test {

namespace {

class Reactor : public ::testing::Test {
protected:
    void SetUp() override { PowerManager::powerManagers.clear(); }
    void TearDown() override { PowerManager::powerManagers.clear(); }
};

TEST_F(Reactor, UsableBarsAndLossRows)
{
    struct Case {
        int size;
        bool hacked;
        int loss;
        int cap;
        int usable;
    } cases[] = {
        {8, true, 1, 10000, 5}, {8, true, 1, 4, 4}, {8, false, 0, 1000, 8}, {3, true, 2, 1000, -1}, {6, false, 0, 0, 0},
    };
    for (const Case &c : cases) {
        PowerManager pm;
        pm.currentPower = {3, c.size};
        pm.SetHacked(c.hacked);
        pm.SetPowerLoss(c.loss);
        pm.SetPowerCap(c.cap);
        EXPECT_EQ(pm.GetMaxPower(), c.usable) << c.size << " " << c.loss << " " << c.cap;
        // What the panel shows ignores loss and hacking.
        EXPECT_EQ(pm.GetAvailablePower(), std::make_pair(c.size - 3, c.size));
        EXPECT_EQ(pm.GetPowerLoss(), (c.hacked ? 2 : 0) + c.loss);
    }
}

TEST_F(Reactor, BarsComeFromTheReactorThenTheBatteryAndGoBackBatteryFirst)
{
    PowerManager pm;
    pm.currentPower = {0, 3};
    pm.SetBatteryPower(2);
    std::pair<int, int> system{0, 6};
    int battery = 0;

    ASSERT_TRUE(pm.IncreasePower(system, battery, 4));
    EXPECT_EQ(system.first, 3);
    EXPECT_EQ(battery, 1);
    EXPECT_EQ(pm.currentPower.first, 3);
    EXPECT_EQ(pm.batteryPower, std::make_pair(1, 2));

    ASSERT_TRUE(pm.DecreasePower(system, battery, 0));
    EXPECT_EQ(system.first, 3);
    EXPECT_EQ(battery, 0);
    EXPECT_EQ(pm.batteryPower.first, 0);
    ASSERT_TRUE(pm.DecreasePower(system, battery, 0));
    EXPECT_EQ(system.first, 2);
    EXPECT_EQ(pm.currentPower.first, 2);

    // Nothing held, nothing to give back.
    std::pair<int, int> idle{0, 2};
    int none = 0;
    EXPECT_FALSE(pm.DecreasePower(idle, none, 0));
    EXPECT_FALSE(pm.GetFailedPowerup());
}

TEST_F(Reactor, RefusalsChangeNothingAndAreReportedOnce)
{
    PowerManager pm;
    pm.currentPower = {0, 8};
    pm.SetBatteryPower(2);
    std::pair<int, int> full{2, 2};
    int battery = 0;
    // Free bars are there, but the system is at its level.
    EXPECT_FALSE(pm.IncreasePower(full, battery, 1));
    EXPECT_EQ(full, std::make_pair(2, 2));
    EXPECT_TRUE(pm.GetFailedPowerup());
    EXPECT_FALSE(pm.GetFailedPowerup());

    // More than the reactor and battery have free.
    std::pair<int, int> big{0, 20};
    EXPECT_FALSE(pm.IncreasePower(big, battery, 11));
    EXPECT_EQ(big.first, 0);
    EXPECT_EQ(pm.currentPower.first, 0);
    EXPECT_TRUE(pm.GetFailedPowerup());

    // An empty request is granted and changes nothing.
    EXPECT_TRUE(pm.IncreasePower(big, battery, 0));
    EXPECT_TRUE(pm.IncreasePower(big, battery, -2));
    EXPECT_EQ(big.first, 0);
    EXPECT_FALSE(pm.GetFailedPowerup());
}

TEST_F(Reactor, DivisionRoundsUpAndFollowsUpgrades)
{
    PowerManager pm;
    pm.currentPower = {0, 7};
    pm.SetDividePower(2);
    EXPECT_EQ(pm.GetMaxPower(), 4);
    pm.currentPower.second = 8;
    pm.SetDividePower(3);
    EXPECT_EQ(pm.GetMaxPower(), 3);
    pm.currentPower.second = 10;
    pm.OnLoop();
    EXPECT_EQ(pm.GetMaxPower(), 4);
    // A division by nothing is no division.
    pm.SetDividePower(0);
    EXPECT_EQ(pm.GetMaxPower(), 10);

    pm.SetHacked(true);
    pm.SetPowerLoss(3);
    pm.ClearStatus();
    EXPECT_EQ(pm.iTempPowerCap, 1000);
    EXPECT_EQ(pm.iTempDividePower, 1);
    EXPECT_EQ(pm.GetMaxPower(), 8);  // still hacked
    pm.currentPower.second = 12;
    pm.OnLoop();
    EXPECT_EQ(pm.iTempPowerCap, 1000);
}

TEST_F(Reactor, BatteryPoolOpensAfresh)
{
    PowerManager pm;
    pm.currentPower = {0, 0};
    pm.SetBatteryPower(2);
    std::pair<int, int> system{0, 4};
    int battery = 0;
    ASSERT_TRUE(pm.IncreasePower(system, battery, 2));
    // Closing keeps the count until the ship takes the bars back.
    pm.SetBatteryPower(0);
    EXPECT_EQ(pm.batteryPower, std::make_pair(2, 0));
    pm.SetBatteryPower(4);
    EXPECT_EQ(pm.batteryPower, std::make_pair(0, 4));
    // Resizing an open pool keeps what is in use.
    pm.batteryPower.first = 1;
    pm.SetBatteryPower(2);
    EXPECT_EQ(pm.batteryPower, std::make_pair(1, 2));
}

TEST_F(Reactor, TableGrowsOnDemandAndRestartKeepsThePlayer)
{
    PowerManager *enemy = PowerManager::GetPowerManager(1);
    ASSERT_EQ(PowerManager::powerManagers.size(), 2u);
    EXPECT_EQ(enemy->over_powered, 15);
    EXPECT_EQ(enemy->iTempPowerCap, 10000);
    EXPECT_EQ(enemy->fFuel, 100.0f);
    EXPECT_EQ(PowerManager::GetPowerManager(-1), PowerManager::GetPowerManager(0));

    PowerManager *player = PowerManager::GetPowerManager(0);
    player->currentPower = {5, 8};
    PowerManager::RestartAll();
    ASSERT_EQ(PowerManager::powerManagers.size(), 1u);
    EXPECT_EQ(PowerManager::powerManagers[0].currentPower, std::make_pair(5, 8));

    PowerManager &pm = PowerManager::powerManagers[0];
    pm.SetHacked(true);
    pm.SetDividePower(2);
    pm.SetBatteryPower(2);
    pm.fFuel = 3.0f;
    pm.Restart();
    EXPECT_EQ(pm.currentPower, std::make_pair(0, 8));
    EXPECT_EQ(pm.batteryPower, std::make_pair(0, 0));
    EXPECT_EQ(pm.iHacked, 0);
    EXPECT_EQ(pm.iTempPowerCap, 1000);
    EXPECT_EQ(pm.iTempDividePower, 1);
    EXPECT_EQ(pm.fFuel, 100.0f);
}

}  // namespace

}  // namespace PowerManager_test
