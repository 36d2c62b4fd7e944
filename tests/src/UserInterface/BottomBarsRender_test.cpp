// labels: render
// The bottom of a fight at 1280 x 720 over the built package: the weapon bar,
// the drone bar and the sub-system plate share the row y 607 to 717, so the
// drone bar has to close before the plate begins.
//
// Worked out by hand from the power column's rules: the main row starts at
// x 22 and every powered system but weapons and drones takes 36 pixels, the
// teleporter, cloak, mind control and hacking boxes 54; the weapon box follows
// and the drone box sits 278, 375 or 472 pixels after the row's end for 2, 3
// or 4 weapon slots; the drone bar starts 32 to the right of the drone box.
// Its holder image is 224, 325 or 422 wide for 2, 3 or 4 drone slots.  The
// sub-system plate is drawn from x 1015 + 7 = 1022, y 382 + 251 + 34 = 667,
// 170 x 50, with a light-blue border (79, 208, 232) two pixels thick; the
// drone bar is drawn after it, so where the two meet the bar hides the
// plate's edge.
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/CSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "render_frame.h"
#include "scripted_fight.h"

namespace BottomBarsRender_test {

namespace {

constexpr int H = 720;
constexpr int PLATE_LEFT = 1022, PLATE_TOP = 667;
const render_frame::Rgba PLATE_EDGE{79, 208, 232};

int StepOf(int id)
{
    switch (id) {
    case SYSTEM_TELEPORTER:
    case SYSTEM_CLOAKING:
    case SYSTEM_MIND:
    case SYSTEM_HACKING: return 54;
    default: return 36;
    }
}

int HolderWidth(int slots) { return slots == 3 ? 325 : slots == 4 ? 422 : 224; }

// Every system the blueprint has a room for, bought as a store sells them:
// a powered system only while fewer than the most a ship may power.
void FillEveryRoom(ShipManager &ship)
{
    for (const auto &entry : ship.myBlueprint.systemInfo) {
        const int id = entry.first;
        if (ship.HasSystem(id)) continue;
        const bool fits = ShipSystem::IsSubsystem(id) ? ship.CanFitSubsystem() : ship.CanFitSystem(id);
        if (fits) ship.AddSystem(id);
    }
}

// Where the drone bar starts, walked from the systems the ship holds.
int ReasonedDroneBarLeft(ShipManager &ship)
{
    int x = 22;
    for (int id = 0; id < 16; ++id) {
        if (id == SYSTEM_WEAPONS || id == SYSTEM_DRONES || ShipSystem::IsSubsystem(id)) continue;
        if (ship.HasSystem(id)) x += StepOf(id);
    }
    const int weaponSlots = ship.myBlueprint.weaponSlots;
    if (ship.HasSystem(SYSTEM_WEAPONS)) x += weaponSlots == 3 ? 375 : weaponSlots == 2 ? 278 : 472;
    return x + 32;
}

// Bars worked out one by one, as a check on the walk above.  HARD, with its
// store rooms filled: four 36-pixel boxes and a teleporter and a cloak of 54
// end the row at 22 + 144 + 108 = 274; four weapon slots put the drone box at
// 746 and the bar at 778, two drone slots end it at 778 + 224 = 1002.
// MANTIS_3: 22 + 144 + 54 = 220, three weapon slots: 595, bar 627 to 952.
// FED_2 (artillery, 36): 202, three weapon slots: 577, bar 609 to 934.
// CIRCLE: 166, four weapon slots: 638, bar 670 to 995.
const struct {
    const char *ship;
    int barLeft;
} kByHand[] = {
    {"PLAYER_SHIP_HARD", 778},
    {"PLAYER_SHIP_MANTIS_3", 627},
    {"PLAYER_SHIP_FED_2", 609},
    {"PLAYER_SHIP_CIRCLE", 670},
};

// Every ship a player can fly, with every system its rooms can hold and the
// drone system among them: its drone bar ends left of the sub-system plate,
// whose top-left corner still shows its own border.
TEST(BottomBarsRender, TheDroneBarClosesBeforeTheSubSystemPlateOnEveryPlayerShip)
{
    scripted_fight::Game game;
    ASSERT_TRUE(game.Ok()) << game.Error();
    const char *bases[] = {"HARD", "STEALTH", "MANTIS", "CIRCLE", "FED",
                           "JELLY", "ROCK", "ENERGY", "CRYSTAL", "ANAEROBIC"};
    int checked = 0;
    for (const char *base : bases) {
        for (const char *layout : {"", "_2", "_3"}) {
            const std::string name = std::string("PLAYER_SHIP_") + base + layout;
            const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(name);
            if (!bp || bp->blueprintName != name) continue;
            if (!bp->systemInfo.count(SYSTEM_DRONES)) continue;
            SCOPED_TRACE(name);
            ASSERT_TRUE(game.Start(3, name)) << game.Error();
            ShipManager &ship = game.Player();
            FillEveryRoom(ship);
            ASSERT_TRUE(ship.HasSystem(SYSTEM_DRONES));
            game.Gui().choiceBox.Close();
            game.Frame();

            const int slots = ship.myBlueprint.droneSlots;
            const int left = ReasonedDroneBarLeft(ship);
            const DroneControl &bar = game.Gui().combatControl.droneControl;
            EXPECT_EQ(bar.location.x, left);
            for (const auto &c : kByHand) {
                if (name == c.ship) EXPECT_EQ(left, c.barLeft);
            }
            EXPECT_EQ(bar.location.y, 607);
            EXPECT_LE(left + HolderWidth(slots), PLATE_LEFT)
                << slots << " drone slots, bar from x " << left;

            render_frame::begin_frame(1280, H);
            game.Gui().RenderStatic();
            for (const auto &p : {Point(PLATE_LEFT, PLATE_TOP + 20), Point(PLATE_LEFT + 1, PLATE_TOP + 20)}) {
                EXPECT_EQ(render_frame::pixel_mismatch(p.x, p.y, H, PLATE_EDGE), "")
                    << "the plate's left border at (" << p.x << ", " << p.y << ")";
            }
            CSurface::FinishFrame();
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no player ship holds a drone system";
}

}  // namespace

}  // namespace BottomBarsRender_test
