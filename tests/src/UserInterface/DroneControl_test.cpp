// labels: unit
// The drone bar and its boxes over a player ship of the package with a drone
// system of two bars, three slots and two drones (a combat drone, which needs
// an enemy to deploy, then a defence drone), each needing 2 power.  Clicks
// are screen points as the combat view hands them over; frames last 1/60 s.

#include "UserInterface/DroneControl.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "UserInterface/DroneBox.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include <quarn/input.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "held_keys.h"
#include "real_package.h"
#include "ship_fixtures.h"

namespace DroneControl_test {

namespace {

const Point BAR(300, 607);
const float FRAME_SPEED = 16.0f / 60.0f;  // 1/60 s of game time a frame

Point Centre(int i, int dx = 0) { return Point(BAR.x + 16 + 97 * i + 47 + dx, BAR.y + 35); }

class DroneControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 42);
        ship_fixtures::SetSpeedFactor(FRAME_SPEED);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        Settings::ResetHotkeys();
        ASSERT_TRUE(held_keys::start());
        MouseControl::Mouse = MouseControl();
        EventSystem::EventManager = EventSystem();
        SoundControl::playedSounds = &sounds;

        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD_2");
        ASSERT_NE(bp, nullptr);
        ship = std::make_unique<CompleteShip>(nullptr, true, 0);
        ship->OnInit(bp, 0);
        ASSERT_NE(Drones(), nullptr);
        ASSERT_EQ(Player().GetDroneList().size(), 2u);
        bar = std::make_unique<DroneControl>();
        bar->SetPosition(BAR);
        bar->LinkShip(&Player());
        bar->OnLoop();
    }

    void TearDown() override
    {
        bar.reset();
        ship.reset();
        CrewMemberFactory::Factory.Restart();
        SoundControl::playedSounds = nullptr;
        sounds.clear();
        held_keys::stop();
        Settings::ResetHotkeys();
        MouseControl::Mouse = MouseControl();
        EventSystem::EventManager = EventSystem();
        real_package::forget_game_tables();
        real_package::close();
    }

    ShipManager &Player() { return *ship->shipManager; }
    DroneSystem *Drones() { return Player().GetDroneSystem(); }
    Drone *DroneIn(int slot) { return Player().GetDroneList()[slot]; }
    DroneBox &Box(int i) { return *static_cast<DroneBox *>(bar->boxes[i]); }

    void Click(int i)
    {
        const Point p = Centre(i);
        bar->MouseMove(p.x, p.y);
        bar->MouseMove(p.x, p.y);
        bar->LButton(p.x, p.y, false);
        bar->LButtonUp(p.x, p.y, false);
    }

    void RightClick(int i)
    {
        const Point p = Centre(i);
        bar->MouseMove(p.x, p.y);
        bar->RButton(p.x, p.y, false);
    }

    // The three warnings as shown (running) or hidden, drone / no target /
    // system.
    std::string Shown()
    {
        std::string out;
        for (const WarningMessage *m : {&bar->droneMessage, &bar->noTargetMessage, &bar->systemMessage}) {
            out += m->tracker.Running() ? "1" : "0";
        }
        return out;
    }

    void ShowAllWarnings()
    {
        for (WarningMessage *m : {&bar->droneMessage, &bar->noTargetMessage, &bar->systemMessage}) m->Start();
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> ship;
    std::unique_ptr<DroneControl> bar;
    std::vector<std::string> sounds;
};

using Sounds = std::vector<std::string>;
const Sounds FAIL{"powerUpFail"};

// Every way a click on an unpowered drone can end: the warning it leaves
// showing (the others hidden), whether game event 3 was counted, the sounds,
// and whether the drone ends powered.  Short of power, the bar warns and
// still asks the ship to power the drone: two sounds.
TEST_F(DroneControlTest, ClickingADronePowersItOrSaysWhyNot)
{
    const struct {
        const char *what;
        int slot;
        std::function<void()> setUp;
        bool warningsShownBefore;
        const char *shown;  // drone / no target / system
        const char *systemText;
        GL_Color systemColour;
        bool event3;
        Sounds sounds;
        bool powered;
    } rows[] = {
        // The ship sounds the launch of the drone it deploys.
        {"enough power", 1, [] {}, false, "000", "", {}, false, {"droneLaunch", "powerUpSystem"}, true},
        {"an empty slot", 2, [] {}, false, "000", "", {}, false, {}, false},
        {"no drone parts", 1, [this] { Player().ModifyDroneCount(-4); }, true, "100", "", {},
         false, FAIL, false},
        {"a locked system", 1, [this] { Drones()->LockSystem(-1); }, false, "000", "", {}, false,
         FAIL, false},
        {"no enemy for a combat drone", 0, [] {}, true, "010", "", {}, false, FAIL, false},
        {"a rebuilding drone", 1, [this] { DroneIn(1)->destroyedTimer = 5.0f; }, false, "000", "",
         {}, false, FAIL, false},
        {"a system too small", 1, [this] { DroneIn(1)->SetPowerRequired(3); }, true, "011",
         "warning_needs_upgrade", COLOR_BUTTON_ON, true, {"powerUpFail", "powerUpFail"}, false},
        {"a system full", 1, [this] { Drones()->powerState.first = 2; }, true, "011",
         "warning_no_system_power", COLOR_BUTTON_ON, true, {"powerUpFail", "powerUpFail"}, false},
        {"a damaged system", 1, [this] { Drones()->healthState.first = 1; }, true, "011",
         "warning_system_broken", COLOR_RED_WARNING, true, {"powerUpFail", "powerUpFail"}, false},
        {"bars lost without damage", 1, [this] { Drones()->SetPowerLoss(1); }, true, "011",
         "warning_no_system_power", COLOR_BUTTON_ON, true, {"powerUpFail", "powerUpFail"}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        row.setUp();
        if (row.warningsShownBefore) ShowAllWarnings();
        const int parts = Player().GetDroneCount();

        Click(row.slot);

        EXPECT_EQ(Shown(), std::string(row.shown));
        if (*row.systemText) {
            EXPECT_EQ(bar->systemMessage.text.data, row.systemText);
            EXPECT_FLOAT_EQ(bar->systemMessage.textColor.r, ScaledColor(row.systemColour).r);
            EXPECT_FLOAT_EQ(bar->systemMessage.textColor.g, ScaledColor(row.systemColour).g);
        }
        EXPECT_EQ(EventSystem::EventManager.newEvents[3], row.event3 ? 1 : 0);
        EXPECT_EQ(sounds, row.sounds);
        if (row.slot < int(Player().GetDroneList().size())) {
            EXPECT_EQ(DroneIn(row.slot)->GetPowered(), row.powered);
            EXPECT_EQ(DroneIn(row.slot)->GetDeployed(), row.powered);
            EXPECT_EQ(Player().GetDroneCount(), row.powered ? parts - 1 : parts) << "deploying uses one part";
        }
    }
}

// A powered drone ignores clicks; a right click or shift with its key
// depowers it, unless the system is locked.
TEST_F(DroneControlTest, PoweredDronesAreDepoweredNotReselected)
{
    Settings::SetHotkey("drone2", SDLK_F3);
    EXPECT_TRUE(bar->KeyDown(SDLK_F3));
    ASSERT_TRUE(DroneIn(1)->GetPowered());
    sounds.clear();
    Click(1);
    EXPECT_TRUE(DroneIn(1)->GetPowered());
    EXPECT_EQ(sounds, Sounds{}) << "a powered drone's click is silent";

    RightClick(1);
    EXPECT_FALSE(DroneIn(1)->GetPowered());
    EXPECT_EQ(sounds, Sounds{"powerDownSystem"});
    RightClick(1);
    EXPECT_EQ(sounds, Sounds{"powerDownSystem"}) << "an unpowered drone stays silent";

    bar->KeyDown(SDLK_F3);
    ASSERT_TRUE(DroneIn(1)->GetPowered());
    Drones()->LockSystem(-1);
    sounds.clear();
    held_keys::set(KEY_LEFTSHIFT, true);
    EXPECT_TRUE(bar->KeyDown(SDLK_F3));
    EXPECT_TRUE(DroneIn(1)->GetPowered()) << "a locked system keeps its drones";
    EXPECT_EQ(sounds, FAIL);
    Drones()->UnlockSystem();
    EXPECT_TRUE(bar->KeyDown(SDLK_F3));
    EXPECT_FALSE(DroneIn(1)->GetPowered());
    held_keys::set(KEY_LEFTSHIFT, false);
}

// A warning hides itself after its 2 s and shows again at the next refusal.
TEST_F(DroneControlTest, AFinishedWarningShowsAgain)
{
    Player().ModifyDroneCount(-4);
    Click(1);
    ASSERT_EQ(Shown(), "100");
    ship_fixtures::RunFrames(121, FRAME_SPEED, [&] { bar->OnLoop(); });
    EXPECT_EQ(Shown(), "000");
    Click(1);
    EXPECT_EQ(Shown(), "100");
}

// Each frame the boxes take the drones of their slots, their digits (5 on),
// the lock and the icon colour of a deployed drone.
TEST_F(DroneControlTest, BoxesFollowTheDroneSystemEveryFrame)
{
    Player().PowerDrone(DroneIn(1), 1, false, true);
    ASSERT_TRUE(DroneIn(1)->GetDeployed());
    Drones()->LockSystem(-1);
    bar->OnLoop();
    ASSERT_EQ(bar->boxes.size(), 3u);
    const struct {
        Drone *drone;
        int digit;
        float iconGrey;
    } rows[] = {{DroneIn(0), 5, 150.0f}, {DroneIn(1), 6, 255.0f}, {nullptr, 7, 150.0f}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Box(i).pDrone, rows[i].drone);
        EXPECT_EQ(Box(i).hotKey, rows[i].digit);
        EXPECT_FLOAT_EQ(Box(i).iconColor.r, rows[i].iconGrey);
        EXPECT_TRUE(Box(i).bIoned);
    }

    held_keys::stop();  // no keyboard: no digits
    bar->OnLoop();
    EXPECT_EQ(Box(0).hotKey, -1);
    ASSERT_TRUE(held_keys::start());
}

// Drones X, Y, Z dragged from slot 1 across slot 2 onto slot 3 end as Y, Z,
// X in the drone system, and in the boxes from the next frame.
TEST_F(DroneControlTest, DraggingAcrossTheBarReordersTheDrones)
{
    Drone *x = DroneIn(0);
    Drone *y = DroneIn(1);
    Drone *z = Player().AddDrone(BlueprintManager::Blueprints.GetDroneBlueprint("DEFENSE_1"), 2);
    ASSERT_NE(z, nullptr);
    bar->OnLoop();
    const Point from = Centre(0);
    bar->MouseMove(from.x, from.y);
    bar->MouseMove(from.x, from.y);
    bar->LButton(from.x, from.y, false);
    for (int i : {0, 1, 2}) {
        const Point p = Centre(i) + Point(10, 0);
        bar->MouseMove(p.x, p.y);
    }
    bar->LButtonUp(Centre(2).x, Centre(2).y, false);
    EXPECT_EQ(Player().GetDroneList(), (std::vector<Drone *>{y, z, x}));
    bar->OnLoop();
    EXPECT_EQ(Box(0).pDrone, y);
    EXPECT_EQ(Box(1).pDrone, z);
    EXPECT_EQ(Box(2).pDrone, x);
    EXPECT_FALSE(x->GetPowered()) << "the drag selected nothing";
}

// A tap powers the drone under it.  A touch pulled more than 20 px drags
// its box and swaps it with the filled box it reaches; its lift selects
// nothing.
TEST_F(DroneControlTest, TouchesTapAndDragLikeThePointer)
{
    const Point one = Centre(1);
    bar->OnTouch(TOUCH_DOWN, 1, one.x, one.y, one.x, one.y);
    bar->OnTouch(TOUCH_UP, 1, one.x, one.y, one.x, one.y);
    EXPECT_TRUE(DroneIn(1)->GetPowered());

    Drone *x = DroneIn(0);
    Drone *y = DroneIn(1);
    const Point from = Centre(0, -30);
    bar->OnTouch(TOUCH_DOWN, 2, from.x, from.y, from.x, from.y);
    bar->OnTouch(TOUCH_MOVE, 2, from.x + 25, from.y, from.x, from.y);
    EXPECT_TRUE(bar->bDragging);
    bar->OnTouch(TOUCH_MOVE, 2, one.x, one.y, from.x, from.y);
    bar->OnTouch(TOUCH_UP, 2, one.x, one.y, from.x, from.y);
    EXPECT_EQ(Player().GetDroneList(), (std::vector<Drone *>{y, x}));
    EXPECT_FALSE(x->GetPowered()) << "the lift after a drag selects nothing";
    EXPECT_FALSE(bar->bDragging);
}

// A ship without a drone system builds its boxes but neither updates them
// nor takes touches.
TEST_F(DroneControlTest, AShipWithoutDronesIsLeftAlone)
{
    // The fixture's ship with its drone system and drones taken out, so the
    // case holds whatever the package's ships carry.
    ShipBlueprint bp = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD_2");
    bp.systemInfo.erase(SYSTEM_DRONES);
    std::erase(bp.systems, SYSTEM_DRONES);
    bp.drones.clear();
    bp.droneCount = 0;
    auto other = std::make_unique<CompleteShip>(nullptr, true, 0);
    other->OnInit(&bp, 0);
    ASSERT_FALSE(other->shipManager->HasSystem(SYSTEM_DRONES));
    bar->LinkShip(other->shipManager);
    bar->OnLoop();
    for (ArmamentBox *box : bar->boxes) EXPECT_TRUE(box->Empty());
    EXPECT_FALSE(bar->OnTouch(TOUCH_DOWN, 1, Centre(0).x, Centre(0).y, Centre(0).x, Centre(0).y));
    bar->LinkShip(&Player());
}

// The box's colour by the drone's state, and its tooltip.
TEST_F(DroneControlTest, DroneBoxColourAndTooltipFollowTheDrone)
{
    DroneBox &box = Box(1);
    Drone *d = DroneIn(1);
    const std::string about = d->blueprint->desc.description.GetText();
    auto text = [](const char *id) { return Globals::Library.GetText(id); };
    const struct {
        const char *what;
        bool powered, deployed;
        int hack;
        float rebuild;
        GL_Color colour;
        std::string tooltip;
    } rows[] = {
        {"idle", false, false, 0, 0.0f, {150, 150, 150, 1}, about + " \n\n" + text("undeployed")},
        {"deployed", false, true, 0, 0.0f, {150, 150, 150, 1}, about + " \n\n" + text("unpowered_deployed")},
        {"powered", true, true, 1, 0.0f, {120, 255, 120, 1}, about + " \n\n" + text("powered_deployed")},
        {"powered, hacked", true, true, 2, 0.0f, {207, 70, 253, 1}, about + " \n\n" + text("powered_deployed")},
        {"unpowered, hacked", false, true, 2, 0.0f, {150, 150, 150, 1}, about + " \n\n" + text("unpowered_deployed")},
        {"rebuilding", false, false, 2, 5.0f, {255, 100, 100, 1}, text("rebuilding") + " \n\n" + about},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        d->powered = row.powered;
        d->deployed = row.deployed;
        d->iHackLevel = row.hack;
        d->destroyedTimer = row.rebuild;
        const GL_Color c = box.StatusColor();
        EXPECT_NEAR(c.r * 255.0f, row.colour.r, 0.01f);
        EXPECT_NEAR(c.g * 255.0f, row.colour.g, 0.01f);
        EXPECT_NEAR(c.b * 255.0f, row.colour.b, 0.01f);
        EXPECT_EQ(box.GetHacked(), row.hack > 1);
        EXPECT_EQ(box.GenerateTooltip(), row.tooltip);
    }
    EXPECT_EQ(Box(2).GenerateTooltip(), "");
    EXPECT_EQ(Box(2).Name(), "");
}

// A hacked drone's box plays sparks; each finished cycle takes three random
// numbers: the mirror bit, the column (% 25) and the first row (% 31).
TEST_F(DroneControlTest, HackSparksJumpAfterEachCycle)
{
    DroneBox &box = Box(1);
    DroneIn(1)->iHackLevel = 2;
    box.OnLoop();
    ASSERT_TRUE(box.hackAnimation.Running());
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({7, 60, 95});
    for (int frame = 0; frame < 600 && Globals::RNG.DrawCount() == 0; ++frame) box.OnLoop();
    EXPECT_EQ(Globals::RNG.DrawCount(), 3);
    EXPECT_TRUE(box.hackAnimation.bAlwaysMirror);
    EXPECT_EQ(box.hackAnimation.GetPosition(), Pointf(10.0f, 0.0f));
    EXPECT_EQ(box.hackAnimation.mask_y_pos, 2);
    EXPECT_EQ(box.hackAnimation.mask_y_size, 39);
    EXPECT_EQ(box.hackAnimation.mask_x_pos, 0);
    EXPECT_EQ(box.hackAnimation.mask_x_size, 69);
    EXPECT_TRUE(box.hackAnimation.Running()) << "the next cycle started";

    DroneIn(1)->iHackLevel = 1;
    box.OnLoop();
    EXPECT_FALSE(box.hackAnimation.Running());
    Globals::RNG.ResetForTest();
}

// The same drone again keeps the icon primitives; another drone or none
// resets them to its own images.
TEST_F(DroneControlTest, SettingAnotherDroneResetsTheIcon)
{
    DroneBox &box = Box(0);
    box.RenderIcon(Point(4, 4));
    const GL_Primitive *background = box.iconBackground;
    ASSERT_NE(background, nullptr);
    box.SetDrone(DroneIn(0));
    EXPECT_EQ(box.iconBackground, background);
    EXPECT_EQ(box.iconName, "systemUI/weapbox_icon_D_" + DroneIn(0)->blueprint->combatIcon + ".png");
    EXPECT_EQ(box.iconBackgroundName, "systemUI/weapbox_inner_dronebox.png");

    box.SetDrone(nullptr);
    EXPECT_EQ(box.iconBackground, nullptr);
    EXPECT_EQ(box.iconName, "");
    EXPECT_EQ(box.iconBackgroundName, "systemUI/weapbox_inner_droneoff.png");
}

}  // namespace

}  // namespace DroneControl_test
