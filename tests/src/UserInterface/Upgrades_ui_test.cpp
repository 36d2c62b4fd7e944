// labels: ui long
// The upgrades window in a real window, every key and click made with
// xdotool: "u" opens the ship window on its upgrades tab; a click on the
// shields column pays for a level at once, a right click gives the scrap
// back, and Escape closes the window, which applies the level and has the
// run saved.  The level and the scrap are read from the ship and from the
// run save loaded again.
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Upgrades.h"
#include "Utilities/FileHelper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "ui_game.h"

namespace Upgrades_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;

void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

UpgradeBox *ShieldsColumn(Upgrades &window)
{
    for (UpgradeBox *column : window.vUpgradeBoxes) {
        if (column->system && column->GetSystemId() == SYSTEM_SHIELDS) return column;
    }
    return nullptr;
}

TEST(UpgradesUi, AClickPaysARightClickRefundsEscapeAppliesAndSaves)
{
    ui_game::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(kSeed)) << game.Error();
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));
    AnswerDialogs(game);

    ShipManager &ship = game.Player();
    ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    ASSERT_NE(shields, nullptr);
    const int level = shields->powerState.second;
    ASSERT_LT(level, shields->GetMaxLevel());
    const SystemBlueprint *bp = BlueprintManager::Blueprints.GetSystemBlueprint("shields");
    ASSERT_NE(bp, nullptr);
    ASSERT_LT(level - 1, int(bp->upgradeCosts.size()));
    const int price = bp->upgradeCosts.at(level - 1);
    // Enough for the level, whatever the start gave.
    ship.currentScrap = price + 7;
    const int scrap = ship.currentScrap;

    game.Key("u");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.upgradeScreen.bOpen; })) << "u opens the upgrades tab";
    UpgradeBox *column = ShieldsColumn(gui.upgradeScreen);
    ASSERT_NE(column, nullptr);
    const Point at = column->location + Point(33, 40);

    ASSERT_TRUE(game.Click(at));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.currentScrap == scrap - price; })) << "a click pays at once";
    EXPECT_EQ(shields->powerState.second, level) << "the level waits for the window to close";

    ASSERT_TRUE(game.Click(at, 3));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.currentScrap == scrap; })) << "a right click refunds";

    ASSERT_TRUE(game.Click(at));
    ASSERT_TRUE(game.FramesUntil([&] { return ship.currentScrap == scrap - price; }));

    const std::string save = FileHelper::getSaveFile();
    std::remove(save.c_str());
    game.Key("Escape");
    ASSERT_TRUE(game.FramesUntil([&] { return !gui.upgradeScreen.bOpen; })) << "Escape closes the window";
    EXPECT_EQ(shields->powerState.second, level + 1);
    EXPECT_EQ(ship.currentScrap, scrap - price);
    ASSERT_TRUE(game.FramesUntil([&] { return std::filesystem::exists(save); })) << "the run is saved";

    // The run as the save has it.
    ASSERT_TRUE(game.Run().World().LoadGame(save));
    ShipManager &loaded = game.Player();
    ASSERT_NE(loaded.GetSystem(SYSTEM_SHIELDS), nullptr);
    EXPECT_EQ(loaded.GetSystem(SYSTEM_SHIELDS)->powerState.second, level + 1);
    EXPECT_EQ(loaded.currentScrap, scrap - price);
}

}  // namespace

}  // namespace Upgrades_ui_test
