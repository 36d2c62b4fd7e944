// labels: unit
// The shipped tutorial over a run of the tutorial ship from the built
// package: each state's goal, met or not by the ship and interface as the
// test leaves them (a goal that is only waited for marks the state as
// needing the continue button), each state's entry action, the per-frame
// rules (closing the ship window, the crew highlight, missiles, the weapon
// bar's flash) and the continue button.
#include "Gameplay/TutorialManager.h"

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Fire.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Upgrades.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "autopilot.h"

namespace TutorialStates_test {

namespace {

using autopilot::Session;

class TutorialStates : public ::testing::Test {
public:
    void SetUp() override
    {
        ASSERT_TRUE(session.Ok()) << session.Error();
        // Started first, as the title screen starts it: the run then gets the
        // tutorial's map.
        tutorial.Start();
        world = session.StartRun(3, "PLAYER_SHIP_TUTORIAL");
        ASSERT_NE(world, nullptr);
        gui = world->commandGui;
        ship = world->playerShip->shipManager;
        gui->choiceBox.Close();
        ASSERT_EQ(tutorial.playerShip, ship);
        ASSERT_EQ(tutorial.starMap, &world->starMap);
        ASSERT_FALSE(tutorial.stateOrder.empty());
        ASSERT_EQ(tutorial.stateName, "IPAD_TOOLTIPS");
    }

    void TearDown() override
    {
        tutorial.Stop();
        // What drawing made goes while the recording renderer is still there
        // to take it back, not when the program ends.
        tutorial.continueButton.ResetPrimitives();
        delete tutorial.descBox;
        tutorial.descBox = nullptr;
        tutorial.descBoxHeight = 0;
        Session::EndWorld(world);
    }

    // The tutorial put straight into `state`, its continue flags as loaded.
    void Enter(const std::string &state)
    {
        tutorial.LoadTutorial();
        ASSERT_EQ(tutorial.stateValues.count(state), 1u) << state;
        tutorial.currentState = tutorial.stateValues.at(state);
        tutorial.stateName = state;
    }

    ProjectileFactory *Weapon(int type)
    {
        for (ProjectileFactory *weapon : ship->GetWeaponList()) {
            if (weapon->blueprint->type == type) return weapon;
        }
        return nullptr;
    }

    ProjectileFactory *AddBeam()
    {
        const WeaponBlueprint *beam = BlueprintManager::Blueprints.GetWeaponBlueprint("BEAM_1");
        if (!beam) return nullptr;
        ship->AddWeapon(beam, -1);
        return Weapon(2);
    }

    // A weapons level bought in the upgrade window and not yet accepted.
    void SetPending(int levels)
    {
        bool found = false;
        for (UpgradeBox *column : gui->upgradeScreen.vUpgradeBoxes) {
            if (column->GetSystemId() != SYSTEM_WEAPONS) continue;
            column->tempUpgrade = levels;
            found = true;
        }
        ASSERT_TRUE(found);
    }

    void MoveCrewTo(int room)
    {
        // The per-room counts the interface keeps of the living crew.
        ship->crewCounts[0][room] += 1;
    }

    Door *Airlock(int room)
    {
        std::vector<Door *> doors = ship->ship.GetRoomAirlocks(room);
        return doors.empty() ? nullptr : doors[0];
    }

    Session session;
    std::unique_ptr<WorldManager> world;
    CommandGui *gui = nullptr;
    ShipManager *ship = nullptr;
    TutorialManager &tutorial = TutorialManager::Tutorial;
};

enum class Goal { Passes, WaitsForContinue };

struct GoalRow {
    const char *state;
    // Leaves the goal unmet, then meets it.
    std::function<void(TutorialStates &)> unmet;
    std::function<void(TutorialStates &)> met;
    Goal goal;
};

TEST_F(TutorialStates, EachGoalIsMetOnlyByWhatItAsksFor)
{
    constexpr int LASER = 0, MISSILES = 1;
    const std::vector<GoalRow> rows{
        {"DAMAGE_SYSTEM_2", [](TutorialStates &t) { t.gui->crewControl.selectedCrew.clear(); },
         [](TutorialStates &t) { t.gui->crewControl.selectedCrew.push_back(t.ship->GetCrewList().front()); },
         Goal::Passes},
        {"DAMAGE_SYSTEM_3", [](TutorialStates &t) { t.MoveCrewTo(t.ship->SystemRoom(SYSTEM_PILOT)); },
         [](TutorialStates &t) { t.MoveCrewTo(t.ship->SystemRoom(SYSTEM_ENGINES)); }, Goal::Passes},
        {"DAMAGE_SYSTEM_4",
         [](TutorialStates &t) {
             ShipSystem *engines = t.ship->GetSystem(SYSTEM_ENGINES);
             engines->healthState.first = engines->healthState.second - 1;
         },
         [](TutorialStates &t) {
             ShipSystem *engines = t.ship->GetSystem(SYSTEM_ENGINES);
             engines->healthState.first = engines->healthState.second;
         },
         Goal::WaitsForContinue},
        {"POWER_SYSTEM_2",
         [](TutorialStates &t) {
             while (t.ship->GetSystem(SYSTEM_ENGINES)->GetPowerLevel() > 0) {
                 ASSERT_TRUE(t.ship->ForceDecreaseSystemPower(SYSTEM_ENGINES));
             }
         },
         [](TutorialStates &t) { t.ship->GetSystem(SYSTEM_ENGINES)->powerState.first = 1; }, Goal::WaitsForContinue},
        {"FIRE_PC_1", [](TutorialStates &t) { ASSERT_NE(t.Airlock(9), nullptr); },
         [](TutorialStates &t) { t.Airlock(9)->bOpen = true; }, Goal::Passes},
        {"FIRE_PC_1", [](TutorialStates &t) { t.Airlock(9)->bOpen = false; },
         [](TutorialStates &t) { t.Airlock(9)->forcedOpen.Start(0.0f); }, Goal::Passes},
        {"FIRE_END", [](TutorialStates &t) { t.ship->StartFire(9); },
         [](TutorialStates &t) {
             for (Repairable *cell : t.ship->fireSpreader.GetSquares(9)) static_cast<Fire *>(cell)->Reset();
         },
         Goal::WaitsForContinue},
        {"DAMAGE_SYSTEM_6", [](TutorialStates &t) { t.MoveCrewTo(t.ship->SystemRoom(SYSTEM_ENGINES)); },
         [](TutorialStates &t) { t.MoveCrewTo(t.ship->SystemRoom(SYSTEM_PILOT)); }, Goal::WaitsForContinue},
        {"DAMAGE_SYSTEM_7", [](TutorialStates &t) { t.world->starMap.bOpen = false; },
         [](TutorialStates &t) { t.world->starMap.bOpen = true; }, Goal::Passes},
        {"STAR_MAP_1", [](TutorialStates &t) { t.world->starMap.bOpen = true; },
         [](TutorialStates &t) { t.world->starMap.bOpen = false; }, Goal::Passes},
        {"COMBAT_0", [](TutorialStates &t) { t.gui->SetPaused(false, false); },
         [](TutorialStates &t) { t.gui->SpaceBar(); }, Goal::Passes},
        // A powered missile launcher is not the laser the state asks for.
        {"COMBAT_1", [&](TutorialStates &t) { t.Weapon(MISSILES)->powered = true; },
         [&](TutorialStates &t) { t.Weapon(LASER)->powered = true; }, Goal::Passes},
        {"COMBAT_2", [&](TutorialStates &t) { t.Weapon(MISSILES)->bFiredOnce = true; },
         [&](TutorialStates &t) { t.Weapon(LASER)->bFiredOnce = true; }, Goal::Passes},
        {"COMBAT_4", [&](TutorialStates &t) { t.Weapon(LASER)->bFiredOnce = true; },
         [&](TutorialStates &t) { t.Weapon(MISSILES)->bFiredOnce = true; }, Goal::Passes},
        {"COMBAT_4_6", [](TutorialStates &t) { t.ship->current_target = t.ship; },
         [](TutorialStates &t) { t.ship->current_target = nullptr; }, Goal::Passes},
        {"COMBAT_5", [](TutorialStates &t) { t.gui->upgradeScreen.bOpen = false; },
         [](TutorialStates &t) { t.gui->upgradeScreen.bOpen = true; }, Goal::Passes},
        {"INVENTORY_1", [](TutorialStates &t) { t.gui->shipScreens.bOpen = false; },
         [](TutorialStates &t) { t.gui->shipScreens.bOpen = true; }, Goal::Passes},
        {"INVENTORY_2", [](TutorialStates &t) { t.gui->shipScreens.bOpen = true; },
         [](TutorialStates &t) { t.gui->shipScreens.bOpen = false; }, Goal::Passes},
        {"UPGRADES_1_2", [](TutorialStates &t) { t.gui->upgradeScreen.bOpen = true; },
         [](TutorialStates &t) { t.gui->upgradeScreen.bOpen = false; }, Goal::Passes},
        {"UPGRADES_2", [](TutorialStates &t) { ASSERT_NE(t.AddBeam(), nullptr); },
         [](TutorialStates &t) { t.Weapon(2)->powered = true; }, Goal::Passes},
    };
    for (const GoalRow &row : rows) {
        SCOPED_TRACE(row.state);
        Enter(row.state);
        // Nobody at a station and no weapon used, whatever the row before did.
        for (int &count : ship->crewCounts[0]) count = 0;
        for (ProjectileFactory *weapon : ship->GetWeaponList()) {
            weapon->powered = false;
            weapon->bFiredOnce = false;
        }
        row.unmet(*this);
        EXPECT_FALSE(tutorial.CheckState());
        EXPECT_FALSE(tutorial.CurrentState().stateContinueNeeded);
        row.met(*this);
        EXPECT_EQ(tutorial.CheckState(), row.goal == Goal::Passes);
        EXPECT_EQ(tutorial.CurrentState().stateContinueNeeded, row.goal == Goal::WaitsForContinue);
        // A state waiting for the button stays put whatever happens.
        if (row.goal == Goal::WaitsForContinue) EXPECT_FALSE(tutorial.CheckState());
    }
    EXPECT_EQ(gui->shipScreens.currentTab, 2u) << "INVENTORY_1 shows the equipment";
}

TEST_F(TutorialStates, StatesWithoutAGoalOnlyWaitForTheButton)
{
    for (const char *state : {"IPAD_TOOLTIPS", "POWER_SYSTEM_1", "DAMAGE_SYSTEM_1", "UPGRADES_1", "DONE_1"}) {
        SCOPED_TRACE(state);
        Enter(state);
        gui->SpaceBar();
        gui->upgradeScreen.bOpen = false;
        gui->shipScreens.bOpen = false;
        world->starMap.bOpen = false;
        EXPECT_FALSE(tutorial.CheckState());
    }
}

TEST_F(TutorialStates, EntryActionsChangeTheShip)
{
    ShipSystem *engines = ship->GetSystem(SYSTEM_ENGINES);
    // Engines of two levels, so the two bars taken leave none and the next
    // state does not pass at once.
    ASSERT_EQ(engines->powerState.second, 2);
    ASSERT_GT(engines->GetPowerLevel(), 0);
    tutorial.AdvanceState();
    ASSERT_EQ(tutorial.stateName, "POWER_SYSTEM_1");
    EXPECT_EQ(engines->GetPowerLevel(), 0);

    Enter("POWER_SYSTEM_2");
    const int health = engines->healthState.first;
    tutorial.AdvanceState();
    ASSERT_EQ(tutorial.stateName, "DAMAGE_SYSTEM_1");
    EXPECT_LT(engines->healthState.first, health) << "the engine room was hit and the hit shows at once";

    const size_t crew = ship->GetCrewList().size();
    tutorial.AdvanceState();
    ASSERT_EQ(tutorial.stateName, "DAMAGE_SYSTEM_2");
    ASSERT_EQ(ship->GetCrewList().size(), crew + 2);
    CrewMember *first = ship->GetCrewList()[crew];
    CrewMember *second = ship->GetCrewList()[crew + 1];
    EXPECT_EQ(first->GetName(), "Tomas");
    EXPECT_EQ(second->GetName(), "Irena");
    EXPECT_TRUE(first->GetBlueprint().male);
    EXPECT_FALSE(second->GetBlueprint().male);
    for (CrewMember *member : {first, second}) {
        EXPECT_EQ(member->species, "human");
        EXPECT_EQ(member->iShipId, 0);
    }

    Enter("DAMAGE_SYSTEM_4");
    EXPECT_EQ(ship->fireSpreader.CountInRoom(9), 0);
    tutorial.AdvanceState();
    ASSERT_EQ(tutorial.stateName, "FIRE_PC_1");
    EXPECT_GT(ship->fireSpreader.CountInRoom(9), 0);

    Enter("COMBAT_2");
    gui->SetPaused(true, false);
    tutorial.AdvanceState();
    ASSERT_EQ(tutorial.stateName, "COMBAT_4");
    EXPECT_FALSE(gui->bPaused);
    EXPECT_FALSE(tutorial.bGamePaused);
    LocationEvent *event = tutorial.GetEvent();
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(event->ship.present) << "the event brings the weak ship";
    EXPECT_EQ(tutorial.GetEvent(), nullptr) << "handed over once";
}

// A state whose goal already holds as it begins is not passed at once: it
// waits for the continue button, which then advances it.
TEST_F(TutorialStates, AGoalHeldOnEntryWaitsForTheButton)
{
    ProjectileFactory *laser = Weapon(0);
    ASSERT_NE(laser, nullptr);
    laser->powered = true;
    Enter("COMBAT_0");
    gui->SpaceBar();
    tutorial.OnLoop();
    ASSERT_EQ(tutorial.stateName, "COMBAT_1");
    EXPECT_TRUE(tutorial.CurrentState().stateContinueNeeded);
    tutorial.OnLoop();
    EXPECT_EQ(tutorial.stateName, "COMBAT_1");

    // The button takes the click only while hovered.
    const Point button = tutorial.continueButton.position;
    tutorial.MouseMove(-100, -100);
    EXPECT_FALSE(tutorial.MouseClick(-100, -100));
    tutorial.MouseMove(button.x + 30, button.y + 10);
    EXPECT_TRUE(tutorial.MouseClick(button.x + 30, button.y + 10));
    EXPECT_EQ(tutorial.stateName, "COMBAT_2");

    // Hovered in a state that does not need it, a click does nothing.
    EXPECT_FALSE(tutorial.CurrentState().stateContinueNeeded);
    EXPECT_FALSE(tutorial.MouseClick(button.x + 30, button.y + 10));
    EXPECT_EQ(tutorial.stateName, "COMBAT_2");
}

TEST_F(TutorialStates, EachFrameKeepsTheShipWindowTheHighlightMissilesAndFlash)
{
    ArmamentControl &bar = gui->combatControl.weapControl;
    struct Row {
        const char *state;
        bool highlight;
        bool flash;
        int slot;
    };
    const Row rows[] = {
        {"DAMAGE_SYSTEM_2", true, false, -1}, {"COMBAT_1", false, true, 1},  {"COMBAT_5", false, true, 3},
        {"INVENTORY_1", false, false, -1},    {"STAR_MAP_1", false, false, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        Enter(row.state);
        ship->ModifyMissileCount(-ship->GetMissileCount());
        ASSERT_EQ(ship->GetMissileCount(), 0);
        gui->crewControl.selectedCrew.clear();
        for (ProjectileFactory *weapon : ship->GetWeaponList()) weapon->powered = false;
        gui->upgradeScreen.bOpen = false;
        gui->shipScreens.bOpen = false;
        world->starMap.bOpen = true;
        tutorial.OnLoop();
        ASSERT_EQ(tutorial.stateName, row.state);
        EXPECT_EQ(ship->bHighlightCrew, row.highlight);
        EXPECT_EQ(bar.bTutorialFlash, row.flash);
        EXPECT_EQ(bar.iFlashSlot, row.slot);
        EXPECT_EQ(ship->GetMissileCount(), 10) << "missiles never stay at 0";
        EXPECT_TRUE(gui->shipScreens.bTutorialMode);
    }

    // Closing the ship window: never in UPGRADES_1; in UPGRADES_1_2 once
    // the weapons upgrade is pending; in INVENTORY_2 once a beam is fitted,
    // which also takes the arrows away.
    gui->shipScreens.bOpen = true;
    gui->upgradeScreen.bOpen = true;
    struct WindowRow {
        const char *state;
        bool pending;
        bool blocked;
    };
    const WindowRow windowRows[] = {
        {"UPGRADES_1", false, true},
        {"UPGRADES_1", true, true},
        {"UPGRADES_1_2", false, true},
        {"UPGRADES_1_2", true, false},
    };
    for (const WindowRow &row : windowRows) {
        SCOPED_TRACE(std::string(row.state) + (row.pending ? " pending" : ""));
        Enter(row.state);
        SetPending(row.pending ? 1 : 0);
        tutorial.OnLoop();
        ASSERT_EQ(tutorial.stateName, row.state);
        EXPECT_EQ(gui->shipScreens.bBlockClose, row.blocked);
    }
    SetPending(0);

    Enter("INVENTORY_2");
    ASSERT_FALSE(tutorial.CurrentState().arrows.empty());
    tutorial.OnLoop();
    EXPECT_TRUE(gui->shipScreens.bBlockClose);
    EXPECT_FALSE(tutorial.CurrentState().arrows.empty());
    ASSERT_NE(AddBeam(), nullptr);
    tutorial.OnLoop();
    EXPECT_FALSE(gui->shipScreens.bBlockClose);
    EXPECT_TRUE(tutorial.CurrentState().arrows.empty());

    tutorial.Stop();
    EXPECT_FALSE(gui->shipScreens.bTutorialMode);
    EXPECT_FALSE(gui->shipScreens.bBlockClose);
    EXPECT_FALSE(bar.bTutorialFlash);
    EXPECT_EQ(bar.iFlashSlot, -1);
}

}  // namespace

namespace {

TEST_F(TutorialStates, TheTextBoxSitsByStateAndKeepsItsLeastHeight)
{
    // The first rule that matches wins: UPGRADES_1 lies between STAR_MAP_1
    // and INVENTORY_1 but has a place of its own.
    struct Row {
        const char *state;
        int x, y;
    };
    const Row rows[] = {
        {"IPAD_TOOLTIPS", 900, 50}, {"STAR_MAP_1", 50, 200},  {"COMBAT_0", 520, 3},  {"COMBAT_5", 520, 3},
        {"UPGRADES_1", 0, 230},     {"UPGRADES_1_2", 0, 230}, {"INVENTORY_1", 900, 50}, {"INVENTORY_2", 0, 185},
        {"UPGRADES_2", 900, 50},    {"DONE_1", 900, 50},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        Enter(row.state);
        const Point at = tutorial.TextBoxPosition();
        EXPECT_EQ(at.x, row.x);
        EXPECT_EQ(at.y, row.y);
    }

    Enter("DONE_1");
    tutorial.CurrentState().stateText = TextString("Short.", true);
    tutorial.OnRender();
    EXPECT_EQ(tutorial.descBoxHeight, 212);
    const WindowFrame *frame = tutorial.descBox;
    ASSERT_NE(frame, nullptr);
    // The button hangs 3 below the box, 83 in from its left edge.
    EXPECT_EQ(tutorial.continueButton.position.x, 900 + 83);
    EXPECT_EQ(tutorial.continueButton.position.y, 50 + 212 + 3);
    tutorial.CurrentState().stateText = TextString("Another short one.", true);
    tutorial.OnRender();
    EXPECT_EQ(tutorial.descBox, frame) << "same height, same frame";
}

}  // namespace

}  // namespace TutorialStates_test
