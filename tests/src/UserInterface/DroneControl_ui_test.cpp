// labels: ui long
// The drone bar in a real window, keys and clicks made with xdotool: a ship
// whose drone system holds a combat drone in its first slot, an enemy
// brought by its named event; key 5 powers and launches the drone (and
// before the enemy came only warned), a right-click on its box powers it
// down.
#include "Gameplay/Drone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"

#include <gtest/gtest.h>

#include "ui_game.h"
#include "ui_run.h"

namespace DroneControl_ui_test {

namespace {

constexpr unsigned kSeed = 20261216;

TEST(DroneBarUi, KeyFiveLaunchesTheDroneAndARightClickPowersItDown)
{
    ui_game::Game game;
    // No player ship of the package can take a drone system later (none
    // has a spare drone room), so the run starts with one.
    ASSERT_TRUE(ui_run::Start(game, kSeed, "PLAYER_SHIP_HARD_2"));
    ShipManager &ship = game.Player();
    ASSERT_TRUE(ship.HasSystem(SYSTEM_DRONES));
    ASSERT_FALSE(ship.GetDroneList().empty());
    Drone *drone = ship.GetDroneList()[0];
    ASSERT_EQ(drone->blueprint->name, "COMBAT_1") << "a drone that needs an enemy to launch";
    EXPECT_FALSE(drone->GetPowered());
    DroneControl &bar = game.Gui().combatControl.droneControl;
    ASSERT_TRUE(game.FramesUntil([&] { return !bar.boxes.empty() && !bar.boxes[0]->Empty(); }))
        << "the bar shows the drone";

    // With no enemy about, the combat drone stays home and says why.
    game.Key("5");
    EXPECT_TRUE(game.FramesUntil([&] { return bar.noTargetMessage.tracker.Running(); }));
    EXPECT_FALSE(drone->GetPowered());

    ASSERT_TRUE(ui_run::BringEnemy(game));
    const int parts = ship.GetDroneCount();
    game.Key("5");
    ASSERT_TRUE(game.FramesUntil([&] { return drone->GetPowered(); })) << "key 5 powers the drone";
    EXPECT_TRUE(game.FramesUntil([&] { return drone->GetDeployed(); })) << "and launches it";
    EXPECT_EQ(ship.GetDroneCount(), parts - 1) << "a launch spends one part";

    const Point box = bar.location + bar.boxes[0]->location + Point(47, 19);
    ASSERT_TRUE(ui_run::ClickArriving(game, box, 3));
    EXPECT_TRUE(game.FramesUntil([&] { return !drone->GetPowered(); })) << "a right-click powers it down";
}

}  // namespace

}  // namespace DroneControl_ui_test
