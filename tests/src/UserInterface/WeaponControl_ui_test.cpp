// labels: ui long
// The weapon bar in a real window, every click and key made with xdotool:
// with an enemy brought by the command prompt, a click on weapon box 1
// powers weapon 1 and a second click arms it; shift+1 unpowers it; "v"
// turns autofire on, and the bar's autofire button turns it off again.
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <string>

#include "ui_game.h"

namespace {

constexpr unsigned kSeed = 20261215;

// Answers every dialog left open with its first choice.
void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

// A click with the pointer arriving from a pixel to the left: the bar counts
// a press from the move before it.
bool ClickArriving(ui_game::Game &game, Point at)
{
    return game.MoveTo(at - Point(1, 0)) && game.Click(at);
}

TEST(WeaponBarUi, ClicksPowerAndArmShiftUnpowersAndAutofireToggles)
{
    ui_game::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(kSeed)) << game.Error();
    Settings::SetCommandConsole(true);
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));
    AnswerDialogs(game);
    game.Key("l");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.inputBox.bOpen; }));
    game.Type("load zv_auto_scout 1");
    game.Key("Return");
    ASSERT_TRUE(game.FramesUntil([&] { return game.Enemy() != nullptr; }));
    AnswerDialogs(game);

    WeaponControl &bar = gui.combatControl.weapControl;
    ProjectileFactory *weapon = game.Player().weaponSystem->weapons.at(0);
    const Point box = bar.location + bar.boxes.at(0)->location + Point(47, 19);
    ASSERT_TRUE(ClickArriving(game, box));
    ASSERT_TRUE(game.FramesUntil([&] { return weapon->powered; })) << "the first click powers";
    EXPECT_EQ(bar.armedWeapon, nullptr);
    ASSERT_TRUE(ClickArriving(game, box));
    ASSERT_TRUE(game.FramesUntil([&] { return bar.armedWeapon == weapon; })) << "the second click arms";

    game.Key("1", "shift");
    ASSERT_TRUE(game.FramesUntil([&] { return !weapon->powered; })) << "shift+1 unpowers";
    EXPECT_TRUE(game.FramesUntil([&] { return bar.armedWeapon == nullptr; })) << "and the bar lets go of it";

    // The ship has more than 2 slots: the key and the button both work.
    ASSERT_GT(bar.NumArmamentSlots(), 2);
    game.Key("v");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.autoFiring; })) << "v turns autofire on";
    const Point button = bar.location + bar.autoFireButton.position + Point(bar.autoFireButton.GetSize().x / 2, 12);
    ASSERT_TRUE(game.Click(button));
    EXPECT_TRUE(game.FramesUntil([&] { return !bar.autoFiring; })) << "the button turns it off";
}

}  // namespace
