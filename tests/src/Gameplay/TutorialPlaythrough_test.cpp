// labels: render long
// The shipped tutorial played from its first box to its last through the
// application's frame with the built package: started as the title screen
// starts it (the tutorial, then a run of a new tutorial ship), frames of
// 1/60 s, the random source seeded, and every key, move and click made by
// the scripted platform layer.  The player does what each box asks (crew
// selected and sent to rooms, a door opened to space, the jump, the pause,
// the weapons powered and fired, the upgrade bought, the ship window opened
// and closed, the beam powered) and presses CONTINUE where it shows; the
// states must come one after another in the shipped order, reached by those
// inputs alone, and the last CONTINUE hands the application back to the main
// menu.
//
// Frames are drawn around input (the continue button and the hover of every
// control are placed by drawing) and during the jump (its animation runs as
// it is drawn); the other waits run undrawn.
#include "CApp.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/StarMap.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/ArmamentBox.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/CrewBox.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/Upgrades.h"

#include <quarn/input.h>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "scripted_fight.h"

namespace TutorialPlaythrough_test {

namespace {

constexpr unsigned kSeed = 20261216;
constexpr int kFireRoom = 9;
// Undrawn frames a wait may take: a walk across the ship, a repair, the
// drive's charge, a weapon's charge and flight.
constexpr int kLongWait = 6000;

Point Centre(const Globals::Rect &r) { return Point(r.x + r.w / 2, r.y + r.h / 2); }

// The player: input through the scripted layer, frames, and what the screen
// shows read back to decide the next input.  Every frame notes the
// tutorial's state when it changes.
class Player {
public:
    explicit Player(scripted_fight::Game &game) : game(game) {}

    CommandGui &Gui() { return game.Gui(); }
    ShipManager &Ship() { return game.Player(); }
    const std::string &State() const { return TutorialManager::Tutorial.stateName; }

    void Frame(bool draw = false)
    {
        // The jump's animation moves on as the ship is drawn, and the
        // arrival waits for its end.
        game.Frame(draw || Ship().GetIsJumping());
        if (TutorialManager::Tutorial.Running() && (visited.empty() || visited.back() != State())) {
            visited.push_back(State());
            log << game.frames << " " << State() << "\n";
        }
    }

    // Undrawn frames until `done` holds, any dialog that shows meanwhile
    // answered with its first choice; false after `cap` frames.
    bool Until(const std::function<bool()> &done, int cap = kLongWait)
    {
        for (int i = 0; i < cap; ++i) {
            if (done()) return true;
            if (Gui().choiceBox.bOpen) {
                Press(KEY_1);
            } else {
                Frame();
            }
        }
        return done();
    }

    // A drawn frame first, so that what drawing places (the continue
    // button) is where the player sees it; then the pointer arrives from a
    // pixel to the left (controls that note a press from the move before it
    // see one).  Hover follows the pointer once a frame.
    void Hover(Point at, bool drawFirst = true)
    {
        Frame(drawFirst);
        game.Move(at.x - 1, at.y);
        Frame();
        game.Move(at.x, at.y);
        Frame();
    }
    void Click(Point at, bool drawFirst = true)
    {
        Hover(at, drawFirst);
        game.Click(at.x, at.y);
        Frame();
    }
    void RightClick(Point at)
    {
        Hover(at);
        game.RightClick(at.x, at.y);
        Frame();
    }
    void Press(int key)
    {
        game.Press(key);
        Frame();
    }

    // Where the continue button shows under the text box.
    Point ContinueButton()
    {
        Frame(true);
        return Centre(TutorialManager::Tutorial.continueButton.GetHitBox());
    }
    // CONTINUE pressed; the next state follows at once.
    ::testing::AssertionResult Continue()
    {
        const std::string from = State();
        Click(ContinueButton(), false);
        if (State() != from) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "CONTINUE left " << from << " in place: " << Describe();
    }
    // Waits for the state to move on from `from` (its goal met).
    ::testing::AssertionResult Passes(const std::string &from, int cap = kLongWait)
    {
        if (Until([&] { return State() != from; }, cap)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << from << " did not pass in " << cap << " frames: " << Describe();
    }

    // What the screen shows that the script steers by, for failure messages.
    std::string Describe()
    {
        std::ostringstream out;
        StarMap &map = game.World().starMap;
        out << "frame " << game.frames << ", state " << State() << ", fuel " << Ship().fuel_count << ", scrap "
            << Ship().currentScrap << ", jumping " << Ship().GetIsJumping() << ", map open " << map.bOpen
            << ", beacon " << (map.currentLoc && map.currentLoc->event ? map.currentLoc->event->eventName : "-")
            << ", enemy " << (game.Enemy() != nullptr) << ", dialog " << Gui().choiceBox.bOpen << ", paused "
            << Gui().bPaused << ", free bars " << Ship().GetAvailablePower().first << ", weapons system "
            << Ship().GetSystem(SYSTEM_WEAPONS)->GetPowerLevel() << "/"
            << Ship().GetSystem(SYSTEM_WEAPONS)->powerState.second;
        for (ProjectileFactory *weapon : Ship().weaponSystem->weapons) {
            if (weapon) out << ", " << weapon->blueprint->name << (weapon->powered ? " on" : " off");
        }
        return out.str();
    }

    void AnswerDialogs()
    {
        for (int i = 0; i < 20 && Gui().choiceBox.bOpen; ++i) Press(KEY_1);
    }

    Point OnShip(Pointf p) { return Gui().shipPosition + Point(int(p.x), int(p.y)); }
    Point RoomOf(int system) { return OnShip(Ship().GetRoomCenter(Ship().SystemRoom(system))); }
    Point SystemIcon(int system)
    {
        for (SystemBox *box : Gui().sysControl.sysBoxes) {
            if (box->pSystem->GetId() == system) return Gui().sysControl.position + box->location + Point(32, 32);
        }
        ADD_FAILURE() << "no box for system " << system;
        return Point(-1, -1);
    }
    Point WeaponBox(int slot)
    {
        const WeaponControl &bar = Gui().combatControl.weapControl;
        return bar.location + bar.boxes.at(slot)->location + Point(47, 19);
    }
    Point EnemyRoom(int room)
    {
        const Pointf c = game.Enemy()->GetRoomCenter(room);
        const CombatControl &combat = Gui().combatControl;
        return combat.position + combat.targetPosition + Point(int(c.x), int(c.y));
    }
    // The slot of the player's first weapon of blueprint type `type`, or -1.
    int Slot(int type)
    {
        const std::vector<ProjectileFactory *> &weapons = Ship().weaponSystem->weapons;
        for (size_t i = 0; i < weapons.size(); ++i) {
            if (weapons[i] && weapons[i]->blueprint->type == type) return int(i);
        }
        return -1;
    }
    ProjectileFactory *Weapon(int type)
    {
        const int slot = Slot(type);
        return slot < 0 ? nullptr : Ship().weaponSystem->weapons[slot];
    }
    // Arms the charged weapon of `type` by a click on its box and aims it at
    // the enemy's first room.
    void FireAtEnemy(int type)
    {
        Click(WeaponBox(Slot(type)));
        Click(EnemyRoom(0));
    }

    scripted_fight::Game &game;
    std::vector<std::string> visited;
    std::ostringstream log;
};

constexpr int LASER = 0, MISSILES = 1, BEAM = 2;

struct Step {
    const char *state;
    // The player's inputs for the state, up to its leaving it.
    std::function<void(Player &)> play;
};

// The states in the shipped order, each with what the player does in it.
const std::vector<Step> kSteps = {
    {"IPAD_TOOLTIPS", [](Player &p) { EXPECT_TRUE(p.Continue()); }},
    {"POWER_SYSTEM_1",
     [](Player &p) {
         EXPECT_EQ(p.Ship().GetSystem(SYSTEM_ENGINES)->GetPowerLevel(), 0) << "the engines' power was cut";
         EXPECT_TRUE(p.Continue());
     }},
    {"POWER_SYSTEM_2",
     [](Player &p) {
         p.Click(p.SystemIcon(SYSTEM_ENGINES));
         EXPECT_EQ(p.Ship().GetSystem(SYSTEM_ENGINES)->GetPowerLevel(), 1);
         EXPECT_TRUE(p.Continue());
     }},
    {"DAMAGE_SYSTEM_1",
     [](Player &p) {
         const ShipSystem *engines = p.Ship().GetSystem(SYSTEM_ENGINES);
         EXPECT_LT(engines->healthState.first, engines->healthState.second) << "the engine room was hit";
         EXPECT_TRUE(p.Continue());
     }},
    {"DAMAGE_SYSTEM_2",
     [](Player &p) {
         // One of the two new crew, by its box in the crew column.
         CrewBox *box = p.Gui().crewControl.crewBoxes.back();
         p.Click(Centre(box->box));
         EXPECT_TRUE(p.Passes("DAMAGE_SYSTEM_2", 1));
     }},
    {"DAMAGE_SYSTEM_3",
     [](Player &p) {
         // Someone of the starting crew mans the engines already, so the
         // state began with its goal met and waits for CONTINUE; the selected
         // member is sent all the same, as the box asks.
         ASSERT_EQ(p.Gui().crewControl.selectedCrew.size(), 1u);
         CrewMember *sent = p.Gui().crewControl.selectedCrew.front();
         const int room = p.Ship().SystemRoom(SYSTEM_ENGINES);
         p.RightClick(p.RoomOf(SYSTEM_ENGINES));
         EXPECT_TRUE(p.Until([&] { return sent->iRoomId == room && sent->AtFinalGoal(); })) << "the member walks there";
         EXPECT_TRUE(p.Continue());
     }},
    {"DAMAGE_SYSTEM_4",
     [](Player &p) {
         const ShipSystem *engines = p.Ship().GetSystem(SYSTEM_ENGINES);
         ASSERT_TRUE(p.Until([&] { return engines->healthState.first == engines->healthState.second; }))
             << "the crew mend the engines";
         EXPECT_TRUE(p.Continue());
     }},
    {"FIRE_PC_1",
     [](Player &p) {
         ASSERT_GT(p.Ship().fireSpreader.CountInRoom(kFireRoom), 0) << "a fire broke out";
         const std::vector<Door *> airlocks = p.Ship().ship.GetRoomAirlocks(kFireRoom);
         ASSERT_FALSE(airlocks.empty());
         // Doors answer the pointer only with no crew selected: the first
         // click lets the selected member go, the second opens the door.
         const Point door = p.OnShip(airlocks.front()->GetCenterPoint());
         p.Click(door);
         EXPECT_TRUE(p.Gui().crewControl.selectedCrew.empty());
         p.Click(door);
         EXPECT_TRUE(p.Passes("FIRE_PC_1", 1)) << "the door opens";
     }},
    {"FIRE_END",
     [](Player &p) {
         ASSERT_TRUE(p.Until([&] { return p.Ship().fireSpreader.CountInRoom(kFireRoom) == 0; })) << "the fire dies";
         // The door is closed again, as the box asks.
         Door *airlock = p.Ship().ship.GetRoomAirlocks(kFireRoom).front();
         p.Click(p.OnShip(airlock->GetCenterPoint()));
         EXPECT_TRUE(p.Until([&] { return !airlock->bOpen; }, 60));
         EXPECT_TRUE(p.Continue());
     }},
    {"DAMAGE_SYSTEM_6",
     [](Player &p) {
         // The starting pilot is at the helm already (the state waits for
         // CONTINUE from its start); the last member, picked by its box, is
         // sent there all the same.
         CrewMember *sent = p.Gui().crewControl.crewBoxes.back()->GetCrew();
         p.Click(Centre(p.Gui().crewControl.crewBoxes.back()->box));
         p.RightClick(p.RoomOf(SYSTEM_PILOT));
         const int room = p.Ship().SystemRoom(SYSTEM_PILOT);
         EXPECT_TRUE(p.Until([&] { return sent->iRoomId == room && sent->AtFinalGoal(); })) << "the member walks there";
         EXPECT_TRUE(p.Continue());
     }},
    {"DAMAGE_SYSTEM_7",
     [](Player &p) {
         ASSERT_TRUE(p.Until([&] { return p.Gui().zarvelButton.CurrentLook() == ZarvelButton::Look::Ready; }))
             << "the drive charges";
         p.Click(Centre(p.Gui().zarvelButton.GetHitBox()));
         EXPECT_TRUE(p.game.World().starMap.bOpen) << "JUMP opens the star map";
         EXPECT_TRUE(p.Passes("DAMAGE_SYSTEM_7", 1));
     }},
    {"STAR_MAP_1",
     [](Player &p) {
         StarMap &map = p.game.World().starMap;
         ASSERT_NE(map.currentLoc, nullptr);
         ASSERT_FALSE(map.currentLoc->connectedLocations.empty());
         const Location *to = map.currentLoc->connectedLocations.front();
         p.Click(Point(int(map.position.x + map.translation.x + to->loc.x),
                       int(map.position.y + map.translation.y + to->loc.y)));
         EXPECT_TRUE(p.Passes("STAR_MAP_1", 1)) << "the beacon chosen, the map closes for the jump";
     }},
    {"COMBAT_0",
     [](Player &p) {
         ASSERT_TRUE(p.Until([&] { return p.game.Enemy() != nullptr && !p.Gui().choiceBox.bOpen; }, 1200))
             << "the jump ends at the training ship: " << p.Describe();
         p.Press(KEY_SPACE);
         EXPECT_TRUE(p.Passes("COMBAT_0", 1));
     }},
    {"COMBAT_1",
     [](Player &p) {
         p.Click(p.WeaponBox(p.Slot(LASER)));
         EXPECT_TRUE(p.Passes("COMBAT_1", 1));
     }},
    {"COMBAT_2",
     [](Player &p) {
         p.Press(KEY_SPACE);
         ProjectileFactory *laser = p.Weapon(LASER);
         ASSERT_TRUE(p.Until([&] { return laser->ReadyToFire(); })) << "the laser charges";
         p.FireAtEnemy(LASER);
         EXPECT_TRUE(p.Passes("COMBAT_2"));
     }},
    {"COMBAT_4",
     [](Player &p) {
         EXPECT_FALSE(p.Gui().bPaused) << "the state begins unpaused";
         ASSERT_TRUE(p.Until([&] { return p.Gui().choiceBox.bOpen; }, 60)) << "the tutorial's event shows";
         p.AnswerDialogs();
         p.Click(p.WeaponBox(p.Slot(MISSILES)));
         ProjectileFactory *launcher = p.Weapon(MISSILES);
         ASSERT_TRUE(launcher->powered) << p.Describe();
         ASSERT_TRUE(p.Until([&] { return launcher->ReadyToFire(); })) << "the launcher charges";
         p.FireAtEnemy(MISSILES);
         EXPECT_TRUE(p.Passes("COMBAT_4"));
     }},
    {"COMBAT_4_6",
     [](Player &p) {
         ProjectileFactory *launcher = p.Weapon(MISSILES);
         for (int i = 0; i < kLongWait && p.State() == "COMBAT_4_6"; ++i) {
             if (p.Gui().choiceBox.bOpen) {
                 p.AnswerDialogs();
             } else if (p.game.Enemy() && launcher->ReadyToFire() && launcher->targets.empty()) {
                 p.FireAtEnemy(MISSILES);
             } else {
                 p.Frame();
             }
         }
         EXPECT_EQ(p.game.Enemy(), nullptr) << "the training ship is destroyed";
         EXPECT_NE(p.State(), "COMBAT_4_6");
     }},
    {"COMBAT_5",
     [](Player &p) {
         p.AnswerDialogs();
         p.Click(Centre(p.Gui().upgradeButton.GetHitBox()));
         EXPECT_TRUE(p.Gui().upgradeScreen.bOpen);
         EXPECT_TRUE(p.Passes("COMBAT_5", 1));
     }},
    {"UPGRADES_1",
     [](Player &p) {
         UpgradeBox *weapons = nullptr;
         for (UpgradeBox *column : p.Gui().upgradeScreen.vUpgradeBoxes) {
             if (column->system && column->GetSystemId() == SYSTEM_WEAPONS) weapons = column;
         }
         ASSERT_NE(weapons, nullptr);
         const int scrap = p.Ship().currentScrap;
         ASSERT_GE(scrap, weapons->NextPrice()) << "the wreck paid for the upgrade";
         p.Click(weapons->location + Point(33, 40));
         EXPECT_EQ(weapons->tempUpgrade, 1) << "a weapons level bought";
         EXPECT_TRUE(p.Continue());
     }},
    {"UPGRADES_1_2",
     [](Player &p) {
         const int level = p.Ship().GetSystem(SYSTEM_WEAPONS)->powerState.second;
         p.Click(Centre(p.Gui().shipScreens.doneButton.GetHitBox()));
         EXPECT_FALSE(p.Gui().shipScreens.bOpen) << "ACCEPT closes the window";
         EXPECT_EQ(p.Ship().GetSystem(SYSTEM_WEAPONS)->powerState.second, level + 1);
         EXPECT_TRUE(p.Passes("UPGRADES_1_2", 1));
     }},
    {"INVENTORY_1",
     [](Player &p) {
         p.Click(Centre(p.Gui().upgradeButton.GetHitBox()));
         EXPECT_TRUE(p.Passes("INVENTORY_1", 1));
         EXPECT_EQ(p.Gui().shipScreens.currentTab, 2u) << "the equipment tab";
     }},
    {"INVENTORY_2",
     [](Player &p) {
         EXPECT_NE(p.Weapon(BEAM), nullptr) << "the wreck's beam is fitted";
         p.Click(Centre(p.Gui().shipScreens.doneButton.GetHitBox()));
         EXPECT_FALSE(p.Gui().shipScreens.bOpen);
         EXPECT_TRUE(p.Passes("INVENTORY_2", 1));
     }},
    {"UPGRADES_2",
     [](Player &p) {
         // The laser gives its two bars to the beam.
         p.RightClick(p.WeaponBox(p.Slot(LASER)));
         p.Click(p.WeaponBox(p.Slot(BEAM)));
         EXPECT_TRUE(p.Passes("UPGRADES_2", 1));
     }},
    {"DONE_1",
     [](Player &p) {
         // The last CONTINUE: from the click on, as the platform delivers
         // it and before the frame's logic, the interface asks for the main
         // menu; the frame takes the application there.
         const Point button = p.ContinueButton();
         p.Hover(button, false);
         p.game.Click(button.x, button.y);
         input_update();
         EXPECT_EQ(p.Gui().GetCommand(), MAIN_MENU);
         p.Frame(true);
     }},
};

TEST(TutorialPlaythrough, TheShippedTutorialIsPlayedToItsEndByInputAlone)
{
    scripted_fight::Game game(scripted_fight::Display::Test, scripted_fight::Input::Scripted,
                              scripted_fight::WINDOW_FRAME_MS);
    ASSERT_TRUE(game.Ok()) << game.Error();
    // As the application starts the tutorial: the tutorial first, then a run
    // of the new tutorial ship the title screen hands over.
    ASSERT_TRUE(game.Start(kSeed, [&]() -> ShipManager * {
        TutorialManager::Tutorial.Start();
        ShipManager *ship = game.App().menu.GetTutorialShip();
        if (!ship) game.Fail("the tutorial ship did not build");
        return ship;
    })) << game.Error();
    Player player(game);
    player.Frame(true);
    ASSERT_TRUE(TutorialManager::Tutorial.Running());
    player.AnswerDialogs();

    for (const Step &step : kSteps) {
        SCOPED_TRACE(step.state);
        ASSERT_EQ(player.State(), step.state) << player.log.str();
        step.play(player);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << player.log.str();
    }

    // Back at the title screen, the tutorial over.
    EXPECT_TRUE(game.App().menu.bOpen);
    EXPECT_FALSE(TutorialManager::Tutorial.Running());
    EXPECT_FALSE(game.World().bStartedGame);

    // Every state of the shipped order was shown, none skipped.
    std::vector<std::string> order;
    for (const Step &step : kSteps) order.push_back(step.state);
    EXPECT_EQ(player.visited, order) << player.log.str();
}

}  // namespace

}  // namespace TutorialPlaythrough_test
