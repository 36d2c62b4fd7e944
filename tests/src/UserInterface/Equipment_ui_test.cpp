// labels: ui long
// The equipment window in a real window, every key and drag made with
// xdotool: "i" opens it; a weapon given to cargo is dragged (press, moves,
// release) onto an empty weapon slot, is mounted in the weapon system and
// shows in the weapon bar; dragged back to cargo it leaves the system.  Each
// state is read from the ship and again from the run save loaded back.
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/WeaponBox.h"
#include "Utilities/FileHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui_game.h"
#include "xdotool.h"

namespace Equipment_ui_test {

namespace {

constexpr unsigned kSeed = 20261215;
const char *const kWeapon = "LASER_HEAVY_1";

void AnswerDialogs(ui_game::Game &game)
{
    const CommandGui &gui = game.Gui();
    for (int i = 0; i < 10 && gui.choiceBox.bOpen; ++i) {
        game.Key("1");
        game.FramesUntil([&] { return !gui.choiceBox.bOpen; }, 50);
    }
}

int Mounted(ShipManager &ship, const std::string &name)
{
    int count = 0;
    for (ProjectileFactory *weapon : ship.weaponSystem->weapons) count += weapon->blueprint->name == name;
    return count;
}

int InCargo(CommandGui &gui, const std::string &name)
{
    const std::vector<std::string> hold = gui.equipScreen.GetCargoHold();
    return static_cast<int>(std::count(hold.begin(), hold.end(), name));
}

Point Centre(const EquipmentBox &box)
{
    const Globals::Rect r = box.hitBox;
    return Point(r.x + r.w / 2, r.y + r.h / 2);
}

// Press on `from`, move in two steps to `to`, release there.
bool Drag(ui_game::Game &game, Point from, Point to)
{
    Equipment &window = game.Gui().equipScreen;
    if (!game.MoveTo(from)) return false;
    Xdotool("mousedown 1");
    if (!game.FramesUntil([&] { return window.bDragging; })) return false;
    if (!game.MoveTo(Point((from.x + to.x) / 2, (from.y + to.y) / 2))) return false;
    if (!game.MoveTo(to)) return false;
    Xdotool("mouseup 1");
    return game.FramesUntil([&] { return !window.bDragging; });
}

// Saves the run and loads it again, as continuing a run does.
bool SaveAndLoad(ui_game::Game &game)
{
    WorldManager &world = game.Run().World();
    world.SaveGame();
    return world.LoadGame(FileHelper::getSaveFile());
}

TEST(EquipmentUi, ACargoWeaponDraggedOntoAnEmptySlotIsMountedAndDraggedBackLeaves)
{
    ui_game::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    ASSERT_TRUE(game.Start(kSeed)) << game.Error();
    CommandGui &gui = game.Gui();
    ASSERT_TRUE(game.FramesUntil([&] { return gui.choiceBox.bOpen; }, 60));
    AnswerDialogs(game);

    const int mountedBefore = Mounted(game.Player(), kWeapon);
    const int slotsUsed = game.Player().GetWeaponTotal();
    ASSERT_LT(slotsUsed, game.Player().myBlueprint.weaponSlots) << "the ship needs a free weapon slot";
    gui.equipScreen.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint(kWeapon), true, true);
    ASSERT_EQ(InCargo(gui, kWeapon), 1);

    game.Key("i");
    ASSERT_TRUE(game.FramesUntil([&] { return gui.equipScreen.bOpen; })) << "i opens the equipment window";
    game.Frame(true);
    Equipment &window = gui.equipScreen;
    const Point cargo = Centre(*window.vEquipmentBoxes.at(window.cargoId));
    const Point slot = Centre(*window.vEquipmentBoxes.at(slotsUsed));
    ASSERT_TRUE(Drag(game, cargo, slot));

    // Mounted: the weapon system holds it in the first free slot and the
    // weapon bar shows it there.
    EXPECT_EQ(Mounted(game.Player(), kWeapon), mountedBefore + 1);
    EXPECT_EQ(InCargo(gui, kWeapon), 0);
    WeaponControl &bar = gui.combatControl.weapControl;
    EXPECT_TRUE(game.FramesUntil([&] {
        const auto *box = static_cast<WeaponBox *>(bar.boxes.at(slotsUsed));
        return box->pWeapon != nullptr && box->pWeapon->blueprint->name == kWeapon;
    })) << "the weapon bar shows the mounted weapon";
    ASSERT_TRUE(SaveAndLoad(game));
    EXPECT_EQ(Mounted(game.Player(), kWeapon), mountedBefore + 1) << "mounted after loading";
    EXPECT_EQ(InCargo(gui, kWeapon), 0);

    // Dragged back to the first cargo box, it leaves the weapon system.
    if (!window.bOpen) {
        game.Key("i");
        ASSERT_TRUE(game.FramesUntil([&] { return window.bOpen; }));
    }
    game.Frame(true);
    ASSERT_TRUE(Drag(game, Centre(*window.vEquipmentBoxes.at(slotsUsed)),
                     Centre(*window.vEquipmentBoxes.at(window.cargoId))));
    EXPECT_EQ(Mounted(game.Player(), kWeapon), mountedBefore);
    EXPECT_EQ(game.Player().GetWeaponTotal(), slotsUsed);
    EXPECT_EQ(InCargo(gui, kWeapon), 1);
    ASSERT_TRUE(SaveAndLoad(game));
    EXPECT_EQ(Mounted(game.Player(), kWeapon), mountedBefore) << "still off the ship after loading";
    EXPECT_EQ(InCargo(gui, kWeapon), 1) << "and in cargo";
}

}  // namespace

}  // namespace Equipment_ui_test
