// labels: ui long
// The weapon bar in a real window, every click and key made with xdotool:
// with an enemy brought by the command prompt, a click on weapon box 1
// powers weapon 1 and a second click arms it; shift+1 unpowers it; "v"
// turns autofire on, and the bar's autofire button turns it off again.
// Keys arm a weapon that a click on an enemy room then fires; on autofire
// it goes on firing at the same rooms with no new aim.  Dragging box 1 onto
// box 2 swaps the ship's weapons; a missile launcher with no missiles left
// refuses power with its warning.
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui_game.h"
#include "ui_run.h"
#include "xdotool.h"

namespace WeaponControl_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;

using ui_run::ClickArriving;

// The middle of box `slot` of a bar, in window coordinates.
Point BoxMiddle(const ArmamentControl &bar, int slot)
{
    return bar.location + bar.boxes.at(slot)->location + Point(47, 19);
}

// Charged but for a fifth of a second of game time, so that a test waits
// for a shot a few frames rather than the weapon's whole cooldown.
void NearlyCharged(ProjectileFactory &weapon)
{
    weapon.cooldown.first = std::max(0.0f, weapon.cooldown.second - 0.2f);
}

TEST(WeaponBarUi, ClicksPowerAndArmShiftUnpowersAndAutofireToggles)
{
    ui_game::Game game;
    ASSERT_TRUE(ui_run::Start(game, kSeed));
    ASSERT_TRUE(ui_run::BringEnemy(game));
    CommandGui &gui = game.Gui();

    WeaponControl &bar = gui.combatControl.weapControl;
    ProjectileFactory *weapon = game.Player().weaponSystem->weapons.at(0);
    const Point box = BoxMiddle(bar, 0);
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

// Key 1 powers then arms weapon 1; clicks on an enemy room aim it and it
// fires once charged, once.  With autofire on ("v"), armed and aimed again
// it fires that volley and then, charged again, another at the same room
// with no click.  The volleys are counted by the weapon itself.
TEST(WeaponBarUi, KeysArmClicksOnAnEnemyRoomFireAndAutofireGoesOnUnaimed)
{
    ui_game::Game game;
    ASSERT_TRUE(ui_run::Start(game, kSeed));
    ASSERT_TRUE(ui_run::BringEnemy(game));
    CommandGui &gui = game.Gui();
    CombatControl &combat = gui.combatControl;
    WeaponControl &bar = combat.weapControl;
    ShipManager &enemy = *game.Enemy();
    ProjectileFactory &weapon = *game.Player().weaponSystem->weapons.at(0);

    game.Key("1");
    ASSERT_TRUE(game.FramesUntil([&] { return weapon.powered; })) << "key 1 powers";
    EXPECT_EQ(bar.armedWeapon, nullptr);
    game.Key("1");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.armedWeapon == &weapon; })) << "key 1 again arms";

    // The middle of the enemy's first room, as the combat view places it.
    const Pointf centre = enemy.GetRoomCenter(0);
    const Point room = combat.position + combat.targetPosition + Point(int(centre.x), int(centre.y));
    auto aim = [&] {
        // One click per shot of the volley; the bar lets go of the weapon
        // once the last is given.
        for (int i = 0; i < weapon.NumTargetsRequired() && bar.armedWeapon; ++i) {
            if (!ClickArriving(game, room)) return false;
            game.FramesUntil([&] { return bar.armedWeapon == nullptr || int(weapon.targets.size()) > i; }, 20);
        }
        return game.FramesUntil([&] { return bar.armedWeapon == nullptr; });
    };

    ASSERT_TRUE(game.MoveTo(room));
    ASSERT_TRUE(game.FramesUntil([&] { return combat.selectedRoom == 0; }, 20)) << "the pointer is on the room";
    // Volley n is over once its last shot has left and the charge starts
    // again from nothing.
    auto volleyOver = [&](int n) -> ::testing::AssertionResult {
        if (game.FramesUntil([&] {
                return weapon.shotsFiredAtTarget == n && weapon.cooldown.first < weapon.cooldown.second / 2 &&
                       (weapon.targets.empty() || int(weapon.targets.size()) == weapon.NumTargetsRequired());
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "volleys " << weapon.shotsFiredAtTarget << ", aim points "
                                             << weapon.targets.size() << ", charge " << weapon.cooldown.first << "/"
                                             << weapon.cooldown.second << ", autofire " << weapon.autoFiring;
    };

    ASSERT_EQ(weapon.shotsFiredAtTarget, 0);
    ASSERT_TRUE(aim()) << "clicks on the room hand the aim over";
    EXPECT_EQ(int(weapon.targets.size()), weapon.NumTargetsRequired());
    NearlyCharged(weapon);
    ASSERT_TRUE(volleyOver(1)) << "it fires once charged";
    EXPECT_TRUE(weapon.targets.empty()) << "off autofire the aim is spent";
    NearlyCharged(weapon);
    ui_run::Frames(game, 30);
    EXPECT_EQ(weapon.shotsFiredAtTarget, 1) << "and charged again it holds its fire";

    game.Key("v");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.autoFiring; }));
    game.Key("1");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.armedWeapon == &weapon; }));
    ASSERT_TRUE(aim());
    ASSERT_TRUE(volleyOver(2)) << "charged, it fires the new aim at once";
    EXPECT_EQ(int(weapon.targets.size()), weapon.NumTargetsRequired()) << "autofire aims the next volley alike";
    NearlyCharged(weapon);
    EXPECT_TRUE(volleyOver(3)) << "and fires again unaimed";
    EXPECT_EQ(bar.armedWeapon, nullptr);
}

// Box 1 pressed, pulled across to box 2 and let go: the ship's weapon
// system holds the two weapons the other way round.  Then, with every
// missile spent, key 2 asks power for the missile launcher: it stays
// unpowered, the missile warning shows and the refusal sounds.
TEST(WeaponBarUi, DraggingSwapsTheShipsWeaponsAndAnEmptyLauncherWarns)
{
    ui_game::Game game;
    ASSERT_TRUE(ui_run::Start(game, kSeed));
    WeaponControl &bar = game.Gui().combatControl.weapControl;
    std::vector<ProjectileFactory *> &weapons = game.Player().weaponSystem->weapons;
    ASSERT_GE(weapons.size(), 2u);
    ProjectileFactory *first = weapons[0];
    ProjectileFactory *second = weapons[1];

    const Point from = BoxMiddle(bar, 0), to = BoxMiddle(bar, 1);
    ASSERT_TRUE(game.MoveTo(from - Point(1, 0)));
    ASSERT_TRUE(game.MoveTo(from));
    Xdotool("mousedown 1");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.draggingBox == 0; })) << "the press takes box 1";
    for (float step : {0.25f, 0.5f, 0.75f, 1.0f}) ASSERT_TRUE(game.MoveTo(from + (to - from) * step));
    EXPECT_TRUE(bar.IsDragging());
    Xdotool("mouseup 1");
    ASSERT_TRUE(game.FramesUntil([&] { return bar.draggingBox == -1; })) << "the release ends the drag";
    EXPECT_EQ(weapons[0], second);
    EXPECT_EQ(weapons[1], first);
    EXPECT_FALSE(first->powered || second->powered) << "a drag selects nothing";

    ProjectileFactory *launcher = nullptr;
    int slot = -1;
    for (int i = 0; i < int(weapons.size()); ++i) {
        if (weapons[i]->blueprint && weapons[i]->blueprint->missiles > 0) {
            launcher = weapons[i];
            slot = i;
            break;
        }
    }
    ASSERT_NE(launcher, nullptr) << "the ship carries a missile weapon";
    ASSERT_TRUE(ui_run::Prompt(game, "missiles -1000"));
    ASSERT_TRUE(game.FramesUntil([&] { return game.Player().GetMissileCount() == 0; }));

    std::vector<std::string> sounds;
    SoundControl::playedSounds = &sounds;
    game.Key(std::to_string(slot + 1));
    const bool warned = game.FramesUntil([&] { return bar.missileMessage.tracker.Running(); });
    ui_run::Frames(game, 5);
    SoundControl::playedSounds = nullptr;
    EXPECT_TRUE(warned) << "the missile warning shows";
    EXPECT_FALSE(bar.systemMessage.tracker.Running());
    EXPECT_FALSE(launcher->powered);
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "powerUpFail"), sounds.end());
}

}  // namespace

}  // namespace WeaponControl_ui_test
