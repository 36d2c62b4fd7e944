// labels: unit
// The system boxes with actions of their own, on a ship built from a
// blueprint: what each kind does beyond the plain power box, the gauge's
// steps, the super-shield refusals, the teleporter keys, the button heights
// by power, the battery's gauge, hacking before and after launch, the
// artillery charge bar, the clone queue, the power clicks that fall through,
// the tooltips and the touch buttons.

#include "UserInterface/NewSystemBoxes.h"

#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "UserInterface/DroneControl.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/SoundControl.h"

#include "../Ship/ship_manager_fixture.h"
#include "draw_trace.h"
#include "render_frame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace NewSystemBoxes_test {

namespace {

using ship_fixtures::RunFrames;
using Sounds = std::vector<std::string>;

// 16 frames at speed 1 are one second.
constexpr int SECOND = 16;
// Boxes take this point in their constructor, and expected positions are written as offsets from
// it. Pointer and touch points for buttons come from a box's own buttonOffset instead, so moving
// this point moves both together.
const Point AT(100, 300);

// The ship: every box kind's system in a room of its own, all at level 4,
// those on the reactor unpowered, on a 25-bar reactor; hotkeys at their
// defaults and the sounds heard recorded.
class Boxes : public ship_manager_fixture::ShipManagerTest {
protected:
    // The order matters: the package is rewritten and loaded first, then the ship is built, then
    // its reactor and powers are set. A failed ASSERT here returns early with ship still null; the
    // test body is then skipped, while TearDown still runs and so must not touch ship.
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        ship_manager_fixture::AddTestGun();
        // Frames of distinct heights, so each gauge frame can be told apart.
        rc.OnCleanup();
        // The package is written as a whole, so the ship layout files go in again beside the gauge
        // images.
        std::vector<testpkg::Entry> entries = {testpkg::plain("data/fixture.txt", ship_manager_fixture::LAYOUT_TXT),
                                               testpkg::plain("data/fixture.xml", ship_manager_fixture::LAYOUT_XML)};
        // Heights 11 to 14 for cloaking frames 1 to 4, with the battery's own frame at 30, so no
        // two gauge images share a size.
        for (int i = 1; i <= 4; ++i) {
            entries.push_back(Png("img/systemUI/button_cloaking" + std::to_string(i) + "_base.png", 10 + i));
        }
        entries.push_back(Png("img/systemUI/button_battery3_base.png", 30));
        ASSERT_TRUE(testpkg::write_file(package, testpkg::build(entries)));
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);

        ShipBlueprint bp = Blueprint();
        // The position in this array is the room number: cloaking goes into room 0 and shields
        // into room 7. The loop bound below is written out as 8 and has to change together with
        // the list.
        const int systems[] = {SYSTEM_CLOAKING, SYSTEM_TELEPORTER, SYSTEM_MIND,     SYSTEM_HACKING,
                               SYSTEM_BATTERY,  SYSTEM_CLONEBAY,   SYSTEM_DOORS,    SYSTEM_SHIELDS};
        for (int room = 0; room < 8; ++room) Add(bp, systems[room], room, 4);
        // Make returns a reference and the test keeps just its address; nothing in this class
        // deletes the ship.
        ship = &Make(0, bp);
        // The second number of the pair is the size of the pool. It has to leave room for a system
        // going to 4 bars while others hold some, or SetPower would stop short.
        PowerManager::GetPowerManager(0)->currentPower.second = 25;
        // The sub-systems keep the power their level gives them.
        for (ShipSystem *s : ship->vSystemList) {
            // Tests start from zero bars and ask for what they need. Systems that take no reactor
            // power are left out, which is why the doors and the battery work without a SetPower
            // call.
            if (s->GetNeedsPower()) SetPower(s, 0);
        }
        // This count, the hotkeys, the sound recorder and the tooltip are global and outlive a
        // test, so they are given known values here instead of whatever the previous test left.
        CrewMember::iDeathCount = 0;
        Settings::ResetHotkeys();
        SoundControl::playedSounds = &played;
        MouseControl::Mouse.tooltip.clear();
    }
    void TearDown() override
    {
        // The recorder points at a member of this fixture, so it has to be detached before the
        // fixture is destroyed; a later sound would otherwise be written into a dead vector.
        SoundControl::playedSounds = nullptr;
        // The tooltip test loads its own texts into this global library, and they must not carry
        // over into other tests.
        Globals::Library.Clear();
        ship_manager_fixture::RemoveTestGun();
        ShipManagerTest::TearDown();
    }

    // A 4-pixel-wide opaque image of that height.
    static testpkg::Entry Png(const std::string &name, int height)
    {
        // The pixel callback ignores its coordinates and gives the same opaque grey everywhere, so
        // images differ in name and height alone.
        return testpkg::plain(name, render_frame::png_file(4, height, [](int, int) {
                                  return render_frame::Rgba{200, 200, 200, 255};
                              }));
    }

    // Reactor bars by player clicks, as far as the system takes them.
    static void SetPower(ShipSystem *s, int bars)
    {
        // The work is done in the loop conditions, one bar per call. Going from 2 to 4 bars makes
        // two increases and skips the second loop. A refused call ends the loop without an error,
        // so a system may end up short of the number asked for.
        while (s->GetEffectivePower() < bars && s->IncreasePower(1, true)) {
        }
        while (s->GetEffectivePower() > bars && s->DecreasePower(true)) {
        }
    }
    static void Press(SystemBox &box, const char *name, bool shift = false)
    {
        // The key is looked up by action name at the moment of the press, so tests follow the
        // bindings that SetUp restored and hold no key codes.
        box.KeyDown(Settings::GetHotkey(name), shift);
    }
    // The pointer over the middle of a button's hit rectangle.
    static void Over(SystemBox &box, Point offset, const GenericButton &b)
    {
        // Hit rectangles are relative to the box's button offset, so the offset is added to get
        // the point that MouseMove expects. A button must be hovered this way before MouseClick,
        // which takes no position.
        const Globals::Rect r = b.GetHitBox();
        box.MouseMove(offset.x + r.x + r.w / 2, offset.y + r.y + r.h / 2);
    }
    static void Tap(SystemBox &box, Point p)
    {
        // Press and release share one touch id and one point, and the two coordinate pairs are
        // equal, so the gesture has no movement in it.
        box.OnTouch(TOUCH_DOWN, 1, p.x, p.y, p.x, p.y);
        box.OnTouch(TOUCH_UP, 1, p.x, p.y, p.x, p.y);
    }
    static Point Middle(Point offset, const GenericButton &b)
    {
        // The same point that Over moves to, but returned, because the touch tests need a position
        // to tap and must not create a mouse hover on the way.
        const Globals::Rect r = b.GetHitBox();
        return Point(offset.x + r.x + r.w / 2, offset.y + r.y + r.h / 2);
    }

    CrewMember *Dead(int side)
    {
        // Makes a crew member who is out of the game and ready for cloning. Side 0 is this ship's
        // and side 1 the enemy's. The pointer goes into the factory's list and is not deleted
        // here, and callers may ignore the returned value.
        CrewBlueprint bp;
        bp.name = "human";
        auto *crew = new CrewMember(bp, side, false, nullptr);
        CrewMemberFactory::Factory.crewMembers.push_back(crew);
        crew->SetCloneReady(true);
        crew->SetOutOfGame();
        return crew;
    }
    // A hacking drone attached to the enemy's shields, ready to pulse.
    void AttachDrone()
    {
        // Sets the fields directly in place of flying a drone across. The hacking system keeps a
        // raw pointer to its target, so the fixture member owns that target for the rest of the
        // test; a local would leave the pointer dangling.
        HackingSystem *hack = ship->hackingSystem;
        target = std::make_unique<ShipSystem>(SYSTEM_SHIELDS, 0, 1, 2);
        hack->bHacking = true;
        hack->currentSystem = target.get();
        hack->drone.arrived = true;
    }

    ShipManager *ship = nullptr;
    std::unique_ptr<ShipSystem> target;
    Sounds played;
};

// A gauge of a level and a share fixed by the test.
class FixedGauge : public CooldownSystemBox {
public:
    // With level and fraction both overridden, a test can put the gauge in any state between two
    // renders without running a real system's timer. The system passed in is there because the
    // base constructor takes one.
    FixedGauge(ShipSystem *s, bool roundDown) : CooldownSystemBox(AT, s, roundDown) {}
    int GetCooldownLevel() override { return level; }
    float GetCooldownFraction() override { return fraction; }
    int level = 1;
    float fraction = 0.0f;
};

// Bars that remember being asked for their touch tooltips.
class SeenWeapons : public WeaponControl {
public:
    // Records the argument and draws nothing. Comparing the whole vector afterwards checks two
    // things at once: that the call arrived exactly once and that the flag was passed on
    // unchanged.
    void RenderTouchTooltips(bool renderTray) override { trays.push_back(renderTray); }
    std::vector<bool> trays;
};
class SeenDrones : public DroneControl {
public:
    void RenderTouchTooltips(bool renderTray) override { trays.push_back(renderTray); }
    std::vector<bool> trays;
};

TEST_F(Boxes, GaugeStepsFollowTheFrameAndTheRounding)
{
    // The full rows follow two rules: frame f holds 3f + 2 steps, and the lit top is 66 - 4 *
    // steps. Frame 2 thus has 8 steps and a top of 66 - 32 = 34. Levels outside 1 to 4 are
    // clamped, 0 to frame 1 and 7 to frame 4.
    struct Case {
        int level;
        float fraction;
        bool roundDown;
        int frame, steps, top;
    } cases[] = {
        {1, 1.0f, false, 1, 5, 46},  {2, 1.0f, false, 2, 8, 34},   {3, 1.0f, false, 3, 11, 22},
        {4, 1.0f, false, 4, 14, 10}, {0, 1.0f, false, 1, 5, 46},   {7, 1.0f, false, 4, 14, 10},
        {1, 0.01f, false, 1, 1, 62}, {1, 0.19f, true, 1, 0, 66},   {1, 0.2f, true, 1, 1, 62},
        {2, 0.3f, false, 2, 3, 54},  {2, 0.3f, true, 2, 2, 58},    {4, 0.5f, false, 4, 7, 38},
    };
    // Partial rows show the rounding. A share of 0.3 on frame 2 is 2.4 steps, which gives 3
    // rounded up and 2 rounded down. At 0.19 on frame 1 it is 0.95, so rounding down lights
    // nothing, while 0.2 is exactly one step and must survive.
    for (const Case &c : cases) {
        const int frame = CooldownSystemBox::FrameIndex(c.level);
        const int steps = CooldownSystemBox::LitSteps(frame, c.fraction, c.roundDown);
        EXPECT_EQ(frame, c.frame) << c.level;
        EXPECT_EQ(steps, c.steps) << c.level << " " << c.fraction << " " << c.roundDown;
        EXPECT_EQ(CooldownSystemBox::LitTop(steps), c.top) << c.level << " " << c.fraction;
    }

    // The gauge's height beside the bars: 20 per level, none without a gauge.
    FixedGauge gauge(ship->cloakSystem, false);
    // Level 5 gives 100, so this height is not clamped to four levels as the frame index is. Level
    // -1 stands for no gauge and must give 0, not -20.
    for (auto [level, height] : {std::pair(-1, 0), std::pair(0, 0), std::pair(2, 40), std::pair(5, 100)}) {
        gauge.level = level;
        EXPECT_EQ(gauge.GetCooldownBarHeight(), height) << level;
    }
}

TEST_F(Boxes, LitBarIsRebuiltOnlyWhenItsStepChanges)
{
    FixedGauge gauge(ship->cloakSystem, false);
    // Level 1 has 5 steps, so 3 lit steps put the top at 66 - 12 = 54, the value expected below.
    gauge.fraction = 0.5f;  // 2.5 of 5 steps: 3
    gauge.OnRender(false);
    // The address serves as the sign that nothing was rebuilt. It is compared just while the same
    // bar should still exist; after a rebuild the old pointer must not be used.
    GL_Primitive *first = gauge.barPrimitive;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gauge.lastBarTop, 54);

    // 0.45 of 5 steps is 2.25, which rounds up to 3 again, so a changed fraction alone is no
    // reason to rebuild.
    gauge.fraction = 0.45f;  // still 3
    gauge.OnRender(false);
    EXPECT_EQ(gauge.barPrimitive, first);

    gauge.fraction = 0.0f;  // the empty frame keeps the last bar for later
    gauge.OnRender(false);
    EXPECT_EQ(gauge.barPrimitive, first);

    gauge.fraction = 0.3f;  // 1.5: 2
    gauge.OnRender(false);
    // The stored top is checked here in place of the address, since a newly built bar could be
    // allocated where the old one was. Two steps give 66 - 8 = 58.
    EXPECT_EQ(gauge.lastBarTop, 58);

    gauge.level = -1;
    // A full fraction would move the top to 46 if the bar were built, so an unchanged 58 shows
    // that the negative level stopped the work.
    gauge.fraction = 1.0f;
    gauge.OnRender(false);
    EXPECT_EQ(gauge.lastBarTop, 58) << "no gauge, nothing built";
}

// What each kind adds to the plain power box; a box that only inherited
// SystemBox would fail every row.
TEST_F(Boxes, EachKindActsOnItsOwnSystem)
{
    // These recorders, the gun and the artillery system are declared before the rows because the
    // row lambdas capture them by reference and the boxes hold pointers to them.
    SeenWeapons weapons;
    SeenDrones drones;
    WeaponBlueprint gun;
    gun.name = "ARTILLERY_TEST";
    gun.weaponArt = "test_gun";
    gun.cooldown = 20.0f;
    auto artillery = std::make_unique<ArtillerySystem>(&gun, 7, 0, 4);

    // A row runs in three steps: make prepares the ship and builds the box, act gives it one
    // input, and check looks at the system or the box. Keeping the preparation inside make delays
    // it until the row's turn.
    struct Row {
        const char *kind;
        std::function<std::unique_ptr<SystemBox>()> make;
        std::function<void(SystemBox &)> act;
        std::function<void(SystemBox &)> check;
    };
    const Row rows[] = {
        {"teleporter",
         [&] {
             // One bar, permission to send and one prepared crew member make up the state in which
             // the send key is expected to arm the teleporter.
             SetPower(ship->teleportSystem, 1);
             ship->teleportSystem->bCanSend = true;
             ship->teleportSystem->iPreparedCrew = 1;
             return std::make_unique<TeleportBox>(AT, ship->teleportSystem);
         },
         [](SystemBox &b) { Press(b, "send_tele"); },
         [&](SystemBox &b) {
             EXPECT_TRUE(b.HasButton());
             EXPECT_EQ(ship->teleportSystem->GetArmed(), TeleportSystem::TELE_LEAVE);
         }},
        {"cloaking",
         [&] {
             SetPower(ship->cloakSystem, 2);
             return std::make_unique<CloakingBox>(AT, ship->cloakSystem);
         },
         [](SystemBox &b) {
             // The render comes before the key so that the box has picked its button for the
             // current power; the power is set just before the box is made.
             b.OnRender(false);
             Press(b, "activate_cloak");
         },
         [&](SystemBox &b) {
             EXPECT_TRUE(ship->cloakSystem->bTurnedOn);
             // 2 levels * 20 = 40. The system itself is at level 4, so the gauge follows the two
             // bars it was given.
             EXPECT_EQ(b.GetCooldownBarHeight(), 40) << "the level-2 gauge";
         }},
        {"doors",
         [&] {
             // The doors are opened first; otherwise the check that they are closed would pass
             // without the key doing anything.
             ship->ship.ManipulateAllDoors(true);
             return std::make_unique<DoorBox>(AT, ship->GetSystem(SYSTEM_DOORS), ship);
         },
         [](SystemBox &b) {
             b.OnRender(false);
             Press(b, "close");
         },
         [&](SystemBox &) {
             for (Door *d : ship->ship.vDoorList) EXPECT_FALSE(d->bOpen);
         }},
        {"artillery",
         [&] {
             SetPower(artillery.get(), 2);
             // The pair holds the charge reached and the charge needed, so equal numbers mean a
             // weapon that is ready to fire.
             artillery->GetWeapon()->cooldown = {20.0f, 20.0f};
             return std::make_unique<ArtilleryBox>(AT, artillery.get());
         },
         [](SystemBox &b) {
             // Earlier draws are dropped, so the search below sees what this single render drew.
             graphics_recorder::clear();
             b.OnRender(false);
         },
         [&](SystemBox &) {
             // A full charge at power 2: one pixel a second of the 20-second base.
             bool drawn = false;
             for (const TracedDraw &d : traced_draws()) {
                 // The bar grows upwards from y 59, so a height of 20 puts its first vertex at y
                 // 39. The size test stands before the indexing because a traced draw may hold
                 // fewer numbers.
                 if (d.count == 4 && d.floats.size() >= 12 && d.floats[0] == 9.0f && d.floats[1] == 39.0f) drawn = true;
             }
             EXPECT_TRUE(drawn) << "the charge bar from y 39 to 59";
         }},
        {"clone bay",
         [&] {
             // One dead crew member of this ship is enough to raise the bars by the first step of
             // the queue, 29.
             Dead(0);
             return std::make_unique<CloneBox>(AT, ship->cloneSystem);
         },
         [](SystemBox &) {}, [](SystemBox &b) { EXPECT_EQ(b.GetHeightModifier(), 29); }},
        {"battery",
         [&] { return std::make_unique<BatteryBox>(AT, ship->batterySystem); },
         [](SystemBox &b) {
             b.OnRender(false);
             Press(b, "activate_battery");
         },
         [&](SystemBox &b) {
             EXPECT_TRUE(ship->batterySystem->bTurnedOn);
             // 3 levels * 20 = 60: the battery box reports gauge level 3 although its system was
             // installed at level 4.
             EXPECT_EQ(b.GetCooldownBarHeight(), 60);
         }},
        {"mind control",
         [&] {
             SetPower(ship->mindSystem, 1);
             ship->mindSystem->bCanUse = true;
             return std::make_unique<MindBox>(AT, ship->mindSystem);
         },
         [](SystemBox &b) {
             b.OnRender(false);
             Press(b, "mindControl");
         },
         [&](SystemBox &) { EXPECT_EQ(ship->mindSystem->GetArmed(), MindSystem::MIND_CONTROL); }},
        {"hacking",
         [&] {
             SetPower(ship->hackingSystem, 1);
             ship->hackingSystem->bCanHack = true;
             // Before launch the key needs a drone part as well as power and permission; without a
             // part it is ignored.
             ship->ModifyDroneCount(1);
             return std::make_unique<HackBox>(AT, ship->hackingSystem, ship);
         },
         [](SystemBox &b) {
             // The hacking box gets a loop step between the new drone count and the key, so its
             // launch button can take the count into account.
             b.OnLoop();
             Press(b, "start_hacking");
         },
         [&](SystemBox &) { EXPECT_TRUE(ship->hackingSystem->bArmed); }},
        {"weapons",
         [&] { return std::make_unique<WeaponSystemBox>(AT, ship->GetSystem(SYSTEM_SHIELDS), &weapons); },
         [](SystemBox &b) { b.RenderTouchTooltips(true); },
         [&](SystemBox &) { EXPECT_EQ(weapons.trays, std::vector<bool>{true}); }},
        {"drones",
         [&] { return std::make_unique<DroneSystemBox>(AT, ship->GetSystem(SYSTEM_SHIELDS), &drones); },
         [](SystemBox &b) { b.RenderTouchTooltips(false); },
         [&](SystemBox &) { EXPECT_EQ(drones.trays, std::vector<bool>{false}); }},
        {"hangar",
         [&] { return std::make_unique<SystemCustomBox>(AT, ship->GetSystem(SYSTEM_SHIELDS), ship); },
         // Over the frame (screen coordinates), away from the icon's centre.
         [](SystemBox &b) { b.MouseMove(AT.x + 16, AT.y - 20); },
         [&](SystemBox &b) {
             // Hover has to come from the frame here, since the point lies 20 pixels above the box
             // position and away from the icon.
             EXPECT_TRUE(b.GetMouseHover());
             EXPECT_FALSE(b.bPlayerUI);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        // The box lives for one row, but the ship is shared and keeps what earlier rows did to it.
        // A new row must therefore set up its own system and not rely on the state from SetUp.
        std::unique_ptr<SystemBox> box = row.make();
        row.act(*box);
        row.check(*box);
    }
}

TEST_F(Boxes, SuperShieldShowsAWarningInsteadOfArming)
{
    // All three systems are made fully usable before the loop, so when a row does not arm, the
    // super shield is the one thing left to refuse it.
    TeleportSystem *tele = ship->teleportSystem;
    MindSystem *mind = ship->mindSystem;
    HackingSystem *hack = ship->hackingSystem;
    SetPower(tele, 1);
    tele->bCanSend = tele->bCanReceive = true;
    tele->iPreparedCrew = 1;
    SetPower(mind, 1);
    mind->bCanUse = true;
    SetPower(hack, 1);
    hack->bCanHack = true;

    enum Act { KEY, BUTTON };
    // A refusal means armed 0 and a running warning, and an accepted action means armed 1 and no
    // warning. The bypass helps the teleporter and mind control but not the hacking launch, which
    // is refused in both of its rows.
    struct Case {
        const char *what;
        int kind;  // 0 teleporter, 1 mind control, 2 hacking
        Act act;
        bool bypass;
        int armed;  // the system's armed state afterwards
        bool warned;
    } cases[] = {
        {"send key", 0, KEY, false, 0, true},
        {"return button", 0, BUTTON, false, 0, true},
        {"send key with bypass", 0, KEY, true, 1, false},
        {"mind key", 1, KEY, false, 0, true},
        {"mind button", 1, BUTTON, false, 0, true},
        {"mind key with bypass", 1, KEY, true, 1, false},
        {"hacking key, even with bypass", 2, KEY, true, 0, true},
        {"launch button", 2, BUTTON, false, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The bypass rows leave their system armed, and a key pressed on an armed teleporter would
        // disarm it, so the state is cleared before each row.
        tele->SetArmed(0);
        mind->SetArmed(0);
        hack->SetArmed(false);
        // The refusal is stored under different names: the teleporter has bSuperShields, and the
        // other two have bBlocked.
        tele->bSuperShields = true;
        mind->bBlocked = true;
        hack->bBlocked = true;
        if (c.bypass) ship->AddEquipment("ZOLTAN_BYPASS");
        std::unique_ptr<SystemBox> box;
        WarningMessage *warning = nullptr;
        // No row expects -1, so a branch that forgot to read its system's state would fail the
        // comparison below.
        int armed = -1;
        if (c.kind == 0) {
            auto b = std::make_unique<TeleportBox>(AT, tele);
            b->OnRender(false);
            if (c.act == KEY) Press(*b, "send_tele");
            if (c.act == BUTTON) {
                // The teleporter's button rows use the return button while its key rows use the
                // send key, so both directions are covered.
                Over(*b, b->buttonOffset, b->teleportArrive);
                b->MouseClick(false);
            }
            warning = &b->superShieldWarning;
            armed = tele->GetArmed();
            // Moving the unique_ptr passes on ownership without moving the box itself, so warning,
            // which points into the box, stays valid until the end of the row.
            box = std::move(b);
        } else if (c.kind == 1) {
            auto b = std::make_unique<MindBox>(AT, mind);
            b->OnRender(false);
            if (c.act == KEY) Press(*b, "mindControl");
            if (c.act == BUTTON) {
                Over(*b, b->buttonOffset, b->mindControl);
                b->MouseClick(false);
            }
            warning = &b->superShieldWarning;
            armed = mind->GetArmed();
            box = std::move(b);
        } else {
            // Adds a part per hacking row, so the count is 1 in the first and 2 in the second. At
            // least one is needed, or the launch would fail for lack of parts and not because of
            // the shield.
            ship->ModifyDroneCount(1);
            auto b = std::make_unique<HackBox>(AT, hack, ship);
            b->OnLoop();
            if (c.act == KEY) Press(*b, "start_hacking");
            if (c.act == BUTTON) {
                Over(*b, b->buttonOffset, b->hackButton);
                // Sounds from setup are dropped, so the empty list expected below speaks for this
                // click alone.
                played.clear();
                // Even a forced click adds no power behind the refused launch.
                EXPECT_TRUE(b->MouseClick(true));
                EXPECT_EQ(hack->GetEffectivePower(), 1);
                EXPECT_EQ(played, Sounds{});
            }
            warning = &b->superShieldWarning;
            armed = hack->bArmed ? 1 : 0;
            box = std::move(b);
        }
        EXPECT_EQ(armed, c.armed);
        EXPECT_EQ(warning->tracker.Running(), c.warned);
        // Runs after every row, including those that added nothing, so the bypass cannot leak into
        // the next one.
        ship->RemoveEquipment("ZOLTAN_BYPASS", true);
    }
}

TEST_F(Boxes, TeleporterKeysDisarmWhateverIsArmed)
{
    TeleportSystem *tele = ship->teleportSystem;
    SetPower(tele, 1);
    tele->bCanSend = tele->bCanReceive = true;
    tele->iPreparedCrew = 1;
    TeleportBox box(AT, tele);
    // One render before the loop is enough here, because the rows change what is armed and leave
    // power and crew as they are.
    box.OnRender(false);

    // A key arms its own direction just from the unarmed state. With 2 armed, the send key gives 0
    // and not 1, so switching direction takes two presses. A click on the send button differs:
    // with 1 already armed it stays at 1.
    struct Case {
        int before;
        const char *key;  // null: a click on the send button
        int after;
    } cases[] = {
        {0, "send_tele", 1}, {0, "ret_tele", 2}, {2, "send_tele", 0},
        {1, "ret_tele", 0},  {1, "send_tele", 0}, {1, nullptr, 1},
    };
    for (const Case &c : cases) {
        tele->SetArmed(c.before);
        // Confirms that the starting state was taken. Without it, a refused SetArmed could make a
        // row with an expected 0 pass for the wrong reason.
        ASSERT_EQ(tele->GetArmed(), c.before);
        if (c.key) {
            Press(box, c.key);
        } else {
            Over(box, box.buttonOffset, box.teleportLeave);
            box.MouseClick(false);
        }
        EXPECT_EQ(tele->GetArmed(), c.after) << c.before << " " << (c.key ? c.key : "click");
    }
}

TEST_F(Boxes, ActionButtonHeightFollowsEffectivePower)
{
    // Power 0 the first button, 1 to 3 the p-th, anything above keeps the last.
    const int powers[] = {2, 4, 1, 4, 0, 3, 4};
    // Indexes into the buttons array, one for each entry of powers. Power 4 comes after 2, 1 and 3
    // and expects 1, 0 and 2, which tells keeping the last button apart from falling back to a
    // fixed one.
    const int shown[] = {1, 1, 0, 0, 0, 2, 2};

    CloakingBox cloak(AT, ship->cloakSystem);
    for (size_t i = 0; i < std::size(powers); ++i) {
        SetPower(ship->cloakSystem, powers[i]);
        cloak.OnRender(false);
        EXPECT_EQ(cloak.currentButton, cloak.buttons[size_t(shown[i])]) << "cloak at " << powers[i];
    }
    // Gives the cloak's bars back to the reactor before hacking goes through the same powers.
    SetPower(ship->cloakSystem, 0);

    // The drone is attached before the box is made because the box shows its launch button until
    // then; the three pulse buttons belong to the time after.
    AttachDrone();
    HackBox hack(AT, ship->hackingSystem, ship);
    for (size_t i = 0; i < std::size(powers); ++i) {
        SetPower(ship->hackingSystem, powers[i]);
        hack.OnRender(false);
        EXPECT_EQ(hack.currentButton, hack.buttons[size_t(shown[i])]) << "pulse at " << powers[i];
    }
}

TEST_F(Boxes, CloakButtonWaitsForTheCloakAndItsCoolDown)
{
    CloakingSystem *cloak = ship->cloakSystem;
    SetPower(cloak, 1);
    CloakingBox box(AT, cloak);
    box.OnRender(false);
    EXPECT_TRUE(box.currentButton->GetActive());
    // A fraction of -1 means that no bar is lit, which differs from 0, the empty frame.
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), -1.0f);

    // currentButton is dereferenced here, which relies on the render above having chosen it.
    Over(box, box.buttonOffset, *box.currentButton);
    box.MouseClick(false);
    ASSERT_TRUE(cloak->bTurnedOn);
    EXPECT_FALSE(box.currentButton->ContainsMouse()) << "the hover is cleared";
    RunFrames(SECOND, 1.0f, [&] { cloak->OnLoop(); });
    // The gauge shows the time left, so it is one minus the timer's progress and shrinks while the
    // cloak runs.
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), 1.0f - cloak->GetTimerProgress());
    EXPECT_GT(box.GetCooldownFraction(), 0.0f);

    // The cool-down lock after the cloak: the button shows, inactive.
    RunFrames(10 * SECOND, 1.0f, [&] { cloak->OnLoop(); });
    // The frames run so far must outlast the cloak but not the lock that follows it. These two
    // asserts check that window, so a change to either duration fails here and not in the button
    // checks below.
    ASSERT_FALSE(cloak->bTurnedOn);
    ASSERT_TRUE(cloak->GetLocked());
    box.OnRender(false);
    EXPECT_FALSE(box.currentButton->GetActive());
    // During the lock the cloak's gauge goes back to unlit, unlike the battery's, which shows an
    // empty frame.
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), -1.0f);
    Press(box, "activate_cloak");
    EXPECT_FALSE(cloak->bTurnedOn);
}

TEST_F(Boxes, BatteryGaugeUsesItsOwnFrame)
{
    BatterySystem *battery = ship->batterySystem;
    BatteryBox box(AT, battery);
    EXPECT_EQ(box.boxPosition, Point(AT.x + 35, AT.y + 43));
    ASSERT_NE(box.box[3], nullptr);
    // Only the entry for level 3 is replaced by the battery's image; entry 2 still holds the
    // cloaking frame.
    EXPECT_EQ(box.box[3]->texture, rc.GetImageId("systemUI/button_battery3_base.png"));
    EXPECT_EQ(box.box[2]->texture, rc.GetImageId("systemUI/button_cloaking2_base.png"));
    EXPECT_EQ(box.GetCooldownLevel(), 3);

    // Ready: no lit bar; running: the time left; after the run: the empty frame.
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), -1.0f);
    box.OnRender(false);
    Press(box, "activate_battery");
    ASSERT_TRUE(battery->bTurnedOn);
    RunFrames(10 * SECOND, 1.0f, [&] { battery->OnLoop(); });
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), 1.0f - battery->GetTimerProgress());
    // The run lasts 30 seconds, so after 10 of them 1 - 10/30 = 2/3 is left. The tolerance allows
    // for the time being added up frame by frame.
    EXPECT_NEAR(box.GetCooldownFraction(), 2.0f / 3.0f, 0.01f);
    // 10 + 21 = 31 seconds, one more than the run, so the battery is off and in its lock.
    RunFrames(21 * SECOND, 1.0f, [&] { battery->OnLoop(); });
    ASSERT_FALSE(battery->bTurnedOn);
    ASSERT_TRUE(battery->GetLocked());
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), 0.0f);
}

TEST_F(Boxes, HackingKeyArmsBeforeLaunchAndPulsesAfter)
{
    HackingSystem *hack = ship->hackingSystem;
    SetPower(hack, 2);
    hack->bCanHack = true;
    HackBox box(AT, hack, ship);
    // The loop step runs while there are still no drone parts, so the first key press meets an
    // inactive launch button.
    box.OnLoop();
    EXPECT_EQ(box.GetCooldownLevel(), -1) << "no gauge before the drone is out";

    // Without drone parts the key does nothing; with one it toggles arming.
    Press(box, "start_hacking");
    EXPECT_FALSE(hack->bArmed);
    ship->ModifyDroneCount(1);
    box.OnLoop();
    Press(box, "start_hacking");
    EXPECT_TRUE(hack->bArmed);
    Press(box, "start_hacking");
    EXPECT_FALSE(hack->bArmed);

    AttachDrone();
    // The gauge appears with the drone and takes its level from the 2 bars given above.
    EXPECT_EQ(box.GetCooldownLevel(), 2);
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), -1.0f) << "a pulse can start";
    Press(box, "start_hacking");
    ASSERT_TRUE(hack->PulseActive());
    // The pair is elapsed and total time: (4 - 1) / 4 = 0.75 of the pulse is left.
    hack->effectTimer = {1.0f, 4.0f};
    EXPECT_FLOAT_EQ(box.GetCooldownFraction(), 0.75f);
}

TEST_F(Boxes, ArtilleryBarOnePixelPerSecondOfCharge)
{
    WeaponBlueprint gun;
    gun.name = "ARTILLERY_TEST";
    gun.weaponArt = "test_gun";
    gun.cooldown = 20.0f;
    ArtillerySystem art(&gun, 7, 0, 4);
    ArtilleryBox box(AT, &art);
    ProjectileFactory *weapon = art.GetWeapon();
    // The charge bar is drawn apart from the stepped gauge, so the gauge reports no level and
    // takes up no height.
    EXPECT_EQ(box.GetCooldownLevel(), -1);
    EXPECT_EQ(box.GetCooldownBarHeight(), 0);

    // The rows fit height = share * base * (1.5 - 0.25 * power), cut to whole pixels. Half a
    // charge on a base of 30 at power 1 gives 0.5 * 30 * 1.25 = 18.75, so 18. Power 0 counts as 1,
    // and a needed charge of 0 must give 0 without a division.
    struct Case {
        int power;
        std::pair<float, float> charge;
        float base;
        int display, height;
    } cases[] = {
        {2, {20.0f, 20.0f}, 20.0f, 2, 20},  // full at power 2: the base's seconds
        {4, {20.0f, 20.0f}, 20.0f, 4, 10},  // power 4 charges twice as fast
        {0, {20.0f, 20.0f}, 20.0f, 1, 25},  // unpowered: as power 1
        {1, {5.0f, 10.0f}, 30.0f, 1, 18},   // 18.75 cut to whole pixels
        {3, {0.0f, 0.0f}, 20.0f, 3, 0},     // nothing to charge: no bar
    };
    for (const Case &c : cases) {
        SetPower(&art, c.power);
        // Both the charge pair and the base are set by hand, because the height depends on the two
        // of them and not on the pair alone.
        weapon->cooldown = c.charge;
        weapon->baseCooldown = c.base;
        EXPECT_EQ(box.DisplayPower(), c.display) << c.power;
        EXPECT_EQ(box.ChargeHeight(), c.height) << c.power << " " << c.charge.first << "/" << c.charge.second;
    }

    // Purple exactly while hacked: effect above 1 and under attack.
    struct Hack {
        int effect;
        bool underAttack;
        bool purple;
    } hacks[] = {{2, true, true}, {1, true, false}, {2, false, false}, {0, false, false}};
    for (const Hack &h : hacks) {
        art.iHackEffect = h.effect;
        art.bUnderAttack = h.underAttack;
        const GL_Color c = box.GetCooldownColor();
        // Green and blue are enough to tell the colours apart: 70 and 253 when purple, 255 for
        // both otherwise.
        EXPECT_EQ(c.g, h.purple ? 70.0f : 255.0f) << h.effect << " " << h.underAttack;
        EXPECT_EQ(c.b, h.purple ? 253.0f : 255.0f);
    }
}

TEST_F(Boxes, CloneQueueRaisesTheBarsAndWarnsWhileTheBayIsOff)
{
    CloneBox box(AT, ship->cloneSystem);
    Dead(1);  // the enemy's dead wait elsewhere
    // The first in the queue adds 29 and the second and third 23 each: 29, 52, 75. A fourth adds
    // nothing. The 0 at the start is measured with one dead enemy present, which shows that the
    // other side is not counted.
    const int heights[] = {0, 29, 52, 75, 75};
    for (int waiting = 0; waiting <= 4; ++waiting) {
        if (waiting > 0) Dead(0);
        EXPECT_EQ(box.GetHeightModifier(), heights[waiting]) << waiting;
    }
    // The text stands for all but two of those waiting: 4 - 2 gives "+2" and 7 - 2 gives "+5".
    EXPECT_EQ(CloneBox::OverflowText(4), "+2");
    EXPECT_EQ(CloneBox::OverflowText(7), "+5");

    struct Case {
        int power;
        bool backup;
        bool warned;
    } cases[] = {{0, false, true}, {0, true, false}, {1, false, false}};
    // The four dead from the loop above still wait, so a warning is due whenever the bay is off
    // without a backup. The first row starts it and the later two, on the same box, must stop it
    // again.
    for (const Case &c : cases) {
        SetPower(ship->cloneSystem, c.power);
        if (c.backup) ship->AddEquipment("BACKUP_DNA");
        box.OnRender(false);
        EXPECT_EQ(box.dyingCrewWarning->tracker.Running(), c.warned) << c.power << " " << c.backup;
        ship->RemoveEquipment("BACKUP_DNA", true);
    }
}

// After their own buttons the boxes fall through to the power click, except
// the doors' box, a locked system and a refused launch.
TEST_F(Boxes, ClicksFallThroughToThePowerClick)
{
    // No pointer is moved and nothing is hovered in this test, so the boxes' own buttons do not
    // take the click. The unlocked reactor systems then go from 0 bars to 1 with one sound.
    struct Case {
        const char *what;
        std::function<std::unique_ptr<SystemBox>()> make;
        ShipSystem *system;
        int power;  // afterwards
        Sounds sounds;
    } cases[] = {
        {"mind control", [&] { return std::make_unique<MindBox>(AT, ship->mindSystem); }, ship->mindSystem, 1,
         {"powerUpSystem"}},
        {"teleporter", [&] { return std::make_unique<TeleportBox>(AT, ship->teleportSystem); }, ship->teleportSystem,
         1, {"powerUpSystem"}},
        {"hacking", [&] { return std::make_unique<HackBox>(AT, ship->hackingSystem, ship); }, ship->hackingSystem, 1,
         {"powerUpSystem"}},
        {"cloak locked",
         [&] {
             SetPower(ship->cloakSystem, 1);
             // The running cloak is what blocks the power click: the bar stays at the 1 set above,
             // and no sound is heard.
             ship->cloakSystem->SetTurnedOn(true);
             return std::make_unique<CloakingBox>(AT, ship->cloakSystem);
         },
         ship->cloakSystem, 1, {}},
        {"doors", [&] { return std::make_unique<DoorBox>(AT, ship->GetSystem(SYSTEM_DOORS), ship); },
         ship->GetSystem(SYSTEM_DOORS), ship->GetSystem(SYSTEM_DOORS)->GetEffectivePower(), {}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<SystemBox> box = c.make();
        // Cleared after make, since make itself may change power or switch a system on, and just
        // the click's sounds are to be compared.
        played.clear();
        box->MouseClick(true);
        EXPECT_EQ(c.system->GetEffectivePower(), c.power) << c.what;
        EXPECT_EQ(played, c.sounds) << c.what;
    }
}

TEST_F(Boxes, ButtonTooltipsNameTheirKeys)
{
    // The doubled backslash puts a literal \1 into the text, the place where the key's name goes
    // in. In the pulse text the same mark is filled with the name of the hacked system, and the
    // key follows on a line of its own.
    Globals::Library.LoadText("<Zarvel><text name=\"tele_send\">Send [\\1]</text>"
                              "<text name=\"tele_ret\">Return [\\1]</text>"
                              "<text name=\"cloak_button\">Cloak [\\1]</text>"
                              "<text name=\"open_doors\">Open [\\1]</text>"
                              "<text name=\"hack_activate\">Pulse on \\1</text>"
                              "<text name=\"hack_shields\">the shields</text>"
                              "<text name=\"hotkey\">Key [\\1]</text>"
                              "<text name=\"hack_button\">Launch [\\1]</text>"
                              "<text name=\"pulse_button_broken\">Broken</text></Zarvel>",
                              "test");
    const auto key = [](const char *name) { return Settings::GetHotkeyName(name); };
    SetPower(ship->teleportSystem, 1);
    ship->teleportSystem->bCanSend = ship->teleportSystem->bCanReceive = true;
    ship->teleportSystem->iPreparedCrew = 1;
    SetPower(ship->cloakSystem, 1);
    SetPower(ship->hackingSystem, 1);
    // Before the drone is out the launch button names its key only while a
    // click would launch: with no drone parts it is inactive and silent.
    ASSERT_EQ(ship->GetDroneCount(), 0);
    ship->hackingSystem->bCanHack = true;
    HackBox launch(AT, ship->hackingSystem, ship);
    // The same box is used for both passes: first with no parts, then with one, so the button has
    // to change from inactive to active.
    for (const bool parts : {false, true}) {
        if (parts) ship->ModifyDroneCount(1);
        launch.OnLoop();
        launch.OnRender(false);
        ASSERT_EQ(launch.hackButton.GetActive(), parts);
        // The tooltip is global, so it is emptied before the hover; otherwise an old text could
        // hide a button that stays silent.
        MouseControl::Mouse.tooltip.clear();
        Over(launch, launch.buttonOffset, launch.hackButton);
        EXPECT_EQ(MouseControl::Mouse.tooltip,
                  parts ? "Launch [" + Settings::GetHotkeyName("start_hacking") + "]" : std::string())
            << (parts ? "active" : "inactive");
    }
    // Attached after the launch button has been checked, because from here on the hacking box
    // offers its pulse buttons.
    AttachDrone();

    TeleportBox tele(AT, ship->teleportSystem);
    CloakingBox cloak(AT, ship->cloakSystem);
    DoorBox doors(AT, ship->GetSystem(SYSTEM_DOORS), ship);
    HackBox hack(AT, ship->hackingSystem, ship);
    // The render prepares the buttons of all four boxes; the cloak and hacking hovers below
    // dereference the currentButton it picks.
    for (SystemBox *b : std::initializer_list<SystemBox *>{&tele, &cloak, &doors, &hack}) b->OnRender(false);

    struct Case {
        std::function<void()> hover;
        std::string tooltip;
    } cases[] = {
        {[&] { Over(tele, tele.buttonOffset, tele.teleportLeave); }, "Send [" + key("send_tele") + "]"},
        {[&] { Over(tele, tele.buttonOffset, tele.teleportArrive); }, "Return [" + key("ret_tele") + "]"},
        {[&] { Over(cloak, cloak.buttonOffset, *cloak.currentButton); }, "Cloak [" + key("activate_cloak") + "]"},
        {[&] { Over(doors, doors.buttonOffset, doors.openDoors); }, "Open [" + key("open") + "]"},
        {[&] { Over(hack, hack.buttonOffset, *hack.currentButton); },
         "Pulse on the shields\nKey [" + key("start_hacking") + "]"},
        {[&] {
             // Breaking the target changes the tooltip for the same button. The target is not
             // repaired, so this case has to stay last.
             target->healthState.first = 0;
             Over(hack, hack.buttonOffset, *hack.currentButton);
         },
         "Broken"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        MouseControl::Mouse.tooltip.clear();
        cases[i].hover();
        EXPECT_EQ(MouseControl::Mouse.tooltip, cases[i].tooltip) << i;
    }
}

// Touch reaches a box's buttons only while the box is opened by touch; the
// hacking box ignores touches and the hangar box answers the activation.
TEST_F(Boxes, TouchPressesButtonsOfAnOpenedBox)
{
    // Each row runs twice, once with the box closed and once opened. The same tap must do nothing
    // the first time and act the second, so the setup in make has to be valid for both passes.
    struct Case {
        const char *kind;
        bool opened;
        std::function<std::unique_ptr<SystemBox>()> make;
        std::function<Point(SystemBox &)> button;
        std::function<bool()> acted;
    } cases[] = {
        {"teleporter", true,
         [&] {
             SetPower(ship->teleportSystem, 1);
             ship->teleportSystem->bCanSend = true;
             ship->teleportSystem->iPreparedCrew = 1;
             return std::make_unique<TeleportBox>(AT, ship->teleportSystem);
         },
         [](SystemBox &b) {
             // The cast relies on make and button in one row naming the same class; a new row has
             // to keep them in step.
             auto &t = static_cast<TeleportBox &>(b);
             return Middle(t.buttonOffset, t.teleportLeave);
         },
         [&] { return ship->teleportSystem->GetArmed() == TeleportSystem::TELE_LEAVE; }},
        {"cloaking", true,
         [&] {
             SetPower(ship->cloakSystem, 1);
             return std::make_unique<CloakingBox>(AT, ship->cloakSystem);
         },
         [](SystemBox &b) {
             auto &c = static_cast<CloakingBox &>(b);
             return Middle(c.buttonOffset, *c.currentButton);
         },
         [&] { return ship->cloakSystem->bTurnedOn; }},
        {"doors", true,
         [&] {
             ship->ship.ManipulateAllDoors(true);
             return std::make_unique<DoorBox>(AT, ship->GetSystem(SYSTEM_DOORS), ship);
         },
         [](SystemBox &b) {
             auto &d = static_cast<DoorBox &>(b);
             return Middle(d.buttonOffset, d.closeDoors);
         },
         [&] { return !ship->ship.vDoorList[0]->bOpen; }},
        {"battery", true, [&] { return std::make_unique<BatteryBox>(AT, ship->batterySystem); },
         [](SystemBox &b) {
             auto &c = static_cast<BatteryBox &>(b);
             return Middle(c.buttonOffset, c.batteryButton);
         },
         [&] { return ship->batterySystem->bTurnedOn; }},
        {"mind control", true,
         [&] {
             SetPower(ship->mindSystem, 1);
             ship->mindSystem->bCanUse = true;
             return std::make_unique<MindBox>(AT, ship->mindSystem);
         },
         [](SystemBox &b) {
             auto &m = static_cast<MindBox &>(b);
             return Middle(m.buttonOffset, m.mindControl);
         },
         [&] { return ship->mindSystem->GetArmed() == MindSystem::MIND_CONTROL; }},
    };
    for (const Case &c : cases) {
        for (bool opened : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (opened ? " opened" : " closed"));
            std::unique_ptr<SystemBox> box = c.make();
            box->OnRender(false);
            if (opened) box->ForceTapped(false);
            // The position is asked for after the render because the cloak's button is reached
            // through currentButton.
            Tap(*box, c.button(*box));
            EXPECT_EQ(c.acted(), opened);
            // Undo for the next pass.
            ship->teleportSystem->SetArmed(0);
            ship->mindSystem->SetArmed(0);
            // Switching the cloak off may leave it locked for its cool-down, so the lock is
            // cleared after it, not before. The battery below is undone in the same order.
            ship->cloakSystem->SetTurnedOn(false);
            ship->cloakSystem->LockSystem(0);
            ship->batterySystem->bTurnedOn = false;
            ship->batterySystem->LockSystem(0);
            ship->ship.ManipulateAllDoors(true);
        }
    }

    // Hacking: the launch button takes no touch.
    SetPower(ship->hackingSystem, 1);
    // Power, permission and a drone part are all in place and the box is opened, so a touch that
    // reached the launch button would arm the system.
    ship->hackingSystem->bCanHack = true;
    ship->ModifyDroneCount(1);
    HackBox hack(AT, ship->hackingSystem, ship);
    hack.OnLoop();
    hack.ForceTapped(false);
    Tap(hack, Middle(hack.buttonOffset, hack.hackButton));
    EXPECT_FALSE(ship->hackingSystem->bArmed);

    // The hangar box: a touch that activates its frame counts as hover until
    // the next touch.
    SystemCustomBox custom(AT, ship->GetSystem(SYSTEM_SHIELDS), ship);
    const Point frame(AT.x + 16, AT.y - 20);
    Tap(custom, frame);
    EXPECT_TRUE(custom.GetMouseHover());
    EXPECT_TRUE(custom.button.bRenderSelected);
    // A second touch with another id, far from the frame, must clear the hover and the selected
    // look together.
    custom.OnTouch(TOUCH_DOWN, 2, 0, 0, 0, 0);
    EXPECT_FALSE(custom.GetMouseHover());
    EXPECT_FALSE(custom.button.bRenderSelected);
}

TEST_F(Boxes, DoorButtonsNeedWorkingDoors)
{
    ShipSystem *doors = ship->GetSystem(SYSTEM_DOORS);
    DoorBox box(AT, doors, ship);
    struct Case {
        bool locked;
        bool byKey;
        bool closed;
    } cases[] = {{false, true, true}, {false, false, true}, {true, true, false}, {true, false, false}};
    for (const Case &c : cases) {
        // The doors are opened again for each row, since an earlier row may have closed them and
        // would make the next one pass or fail by accident.
        ship->ship.ManipulateAllDoors(true);
        // -1 locks the doors' system and 0 lifts the lock. The render below comes after it, so the
        // buttons reflect the row's state.
        doors->LockSystem(c.locked ? -1 : 0);
        box.OnRender(false);
        if (c.byKey) {
            Press(box, "close");
        } else {
            Over(box, box.buttonOffset, box.closeDoors);
            // The click reports whether a button took it. With locked doors it returns false, and
            // nothing falls through to a power click for this box.
            EXPECT_EQ(box.MouseClick(false), c.closed);
        }
        EXPECT_EQ(!ship->ship.vDoorList[0]->bOpen, c.closed) << c.locked << " " << c.byKey;
    }
}

}  // namespace

}  // namespace NewSystemBoxes_test
