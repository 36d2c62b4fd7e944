// labels: render
// The equipment window drawn on Mesa with the package's own images, a cargo
// weapon being dragged, and read back.  The expected pixels come from the
// art source (data/art/ship_windows.art): slot plates are opaque, their
// inside filled #0d161c when off and #132129 when on; the overlay is opaque
// white inside (1, 1)-(108, 75).  Drawn at half strength in the tint, the
// overlay gives 0.5 tint + 0.5 plate.

#include "UserInterface/Equipment.h"

#include "CompleteShip.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "real_package.h"
#include "render_frame.h"
#include "ship_fixtures.h"
#include "sysdep/sys-files.h"

namespace EquipmentRender_test {

namespace {

constexpr int W = 640, H = 480;
// The window's corner: the cargo boxes at (40, 303), (170, 303), (40, 383),
// (170, 383); the augment boxes from (340, 303).
const Point WINDOW(10, 10);

using render_frame::Rgba;

class EquipmentRender : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    // The display starts the thread layer; the package is opened over it.
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        Settings::settings = SettingValues();
        std::string error;
        ASSERT_TRUE(render_frame::open_display(W, H, &error)) << error;
        ASSERT_TRUE(real_package::open_package(&error)) << error;
        ResourceControl &rc = ResourceControl::GlobalResources;
        rc.SetRenderParams(W, H, 0, 0);
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        player->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0);
        window = std::make_unique<Equipment>();
        window->OnInit(player->shipManager);
        window->SetPosition(WINDOW);
        window->Open();
    }

    void TearDown() override
    {
        player.reset();
        // A set-up stopped by a failed assertion made no window.
        if (window) window->OnCleanup();
        window.reset();
        freetype::clearCache();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::FreeAnimationQuads();
        real_package::forget_game_tables();
        real_package::close_package();
        render_frame::close_display();
    }

    static void Expect(int x, int y, Rgba want, const char *what)
    {
        EXPECT_EQ(render_frame::pixel_mismatch(x, y, H, want), "") << what << " at (" << x << ", " << y << ")";
    }

    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<Equipment> window;
};

TEST_F(EquipmentRender, ADraggedWeaponTintsTargetsGreenAndRefusalsRedAtHalfStrength)
{
    BlueprintManager &bps = BlueprintManager::Blueprints;
    window->AddWeapon(bps.GetWeaponBlueprint("LASER_HEAVY_1"), true, true);  // cargo 0
    window->AddDrone(bps.GetDroneBlueprint("COMBAT_1"), true, true);         // cargo 1
    window->OnLoop();
    EquipmentBox &cargo0 = *window->vEquipmentBoxes[window->cargoId];
    const Point pick = cargo0.location + Point(50, 30);
    window->MouseMove(pick.x, pick.y);
    window->MouseClick(pick.x, pick.y);
    ASSERT_TRUE(window->bDragging);
    // The pointer rests over the second weapon row's empty slot 3, far from
    // the probed boxes.
    const Point rest = window->vEquipmentBoxes[3]->location + Point(50, 30);
    window->OnLoop();
    window->MouseMove(rest.x, rest.y);

    render_frame::begin_frame(W, H);
    window->OnRender();

    // Cargo 2 is empty: off plate (13, 22, 28) under green (100, 255, 100).
    const Point empty = window->vEquipmentBoxes[window->cargoId + 2]->location;
    Expect(empty.x + 54, empty.y + 60, {57, 139, 64}, "empty cargo box, green");
    // The dragged box shows its empty plate and takes its own item: green.
    Expect(cargo0.location.x + 20, cargo0.location.y + 65, {57, 139, 64}, "dragged box, green");
    // Cargo to cargo is always allowed: cargo 1, which holds a drone, is
    // green over its on plate (19, 33, 41).
    const Point drone = window->vEquipmentBoxes[window->cargoId + 1]->location;
    Expect(drone.x + 20, drone.y + 65, {60, 144, 70}, "cargo box with a drone, green");
    // Augment slots never draw an overlay, though they refuse a weapon.
    const Point augment = window->vEquipmentBoxes[window->cargoId - 1]->location;
    EXPECT_TRUE(window->vEquipmentBoxes[window->cargoId - 1]->bBlocked);
    Expect(augment.x + 200, augment.y + 30, {13, 22, 28}, "augment slot, no overlay");
    render_frame::end_frame();

    // Released over no box; then the drone is dragged: the empty weapon
    // slot 2 refuses it, red (255, 50, 50) over its off plate.
    window->MouseMove(W - 5, H - 5);
    window->MouseUp(W - 5, H - 5);
    const Point pickDrone = drone + Point(50, 30);
    window->OnLoop();
    window->MouseMove(pickDrone.x, pickDrone.y);
    window->MouseClick(pickDrone.x, pickDrone.y);
    ASSERT_TRUE(window->bDragging);
    window->OnLoop();
    window->MouseMove(W - 5, H - 5);
    render_frame::begin_frame(W, H);
    window->OnRender();
    const Point slot2 = window->vEquipmentBoxes[2]->location;
    Expect(slot2.x + 20, slot2.y + 65, {134, 36, 39}, "empty weapon slot, red");
    Expect(empty.x + 54, empty.y + 60, {57, 139, 64}, "empty cargo box, green for a drone");
    render_frame::end_frame();
}

}  // namespace

}  // namespace EquipmentRender_test
