// labels: unit
// The weapon bar and its boxes over a ship of the package (two weapons, a
// burst laser in slot 0 and a missile launcher in slot 1, four slots):
// selecting, powering and unpowering with the warnings, sounds and game
// event each case gives, arming by two clicks, firing with and without the
// force-autofire key, the per-frame rules, the autofire button and key, the
// box colours, gauges and the weapon-charged signal.  Drawing goes to the
// recording renderer; sounds are heard through the sound control's list.

#include "UserInterface/WeaponControl.h"

#include "CEvent.h"
#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/WeaponBox.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "toolkit_faces.h"
#include "ship_fixtures.h"

namespace WeaponControl_test {

namespace {

using Sounds = std::vector<std::string>;

// Where the bar stands on the screen.
const Point BAR(300, 607);

void ExpectColor(GL_Color actual, float r, float g, float b)
{
    EXPECT_NEAR(actual.r * 255.0f, r, 0.01f);
    EXPECT_NEAR(actual.g * 255.0f, g, 0.01f);
    EXPECT_NEAR(actual.b * 255.0f, b, 0.01f);
}

class WeaponBar : public ::testing::Test {
public:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 42);
        ship_fixtures::SetSpeedFactor(0.25f);
        Settings::settings = SettingValues();
        Settings::ResetHotkeys();
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        MouseControl::Mouse = MouseControl();
        EventSystem::EventManager = EventSystem();
        SoundControl::playedSounds = &sounds;

        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        player->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0);
        enemy = std::make_unique<CompleteShip>(nullptr, false, 1);
        enemy->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("ZV_REBEL_DESTROYER"), 0);
        Enemy().SetHostile(true);
        bar = std::make_unique<WeaponControl>();
        bar->LinkShip(&Ship());
        bar->SetPosition(BAR);
        bar->OnLoop();
        bar->SetCurrentTarget(&Enemy());
        sounds.clear();
    }

    void TearDown() override
    {
        SoundControl::playedSounds = nullptr;
        bar.reset();
        player.reset();
        enemy.reset();
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        Settings::settings = SettingValues();
        MouseControl::Mouse = MouseControl();
        real_package::close();
    }

    ShipManager &Ship() { return *player->shipManager; }
    ShipManager &Enemy() { return *enemy->shipManager; }
    WeaponSystem &System() { return *Ship().weaponSystem; }
    ProjectileFactory &Weapon(int slot) { return *System().weapons.at(slot); }
    WeaponBox &Box(int slot) { return *static_cast<WeaponBox *>(bar->boxes.at(slot)); }

    // The screen point at the middle of box `slot`.
    Point BoxCentre(int slot) { return BAR + Box(slot).location + Point(47, 19); }

    // A click on box `slot` as the combat view hands it on, the pointer
    // arriving from a pixel to the left (a press counts from the move before).
    void ClickBox(int slot)
    {
        const Point p = BoxCentre(slot);
        bar->MouseMove(p.x - 1, p.y);
        bar->MouseMove(p.x, p.y);
        bar->LButton(p.x, p.y, false);
        bar->LButtonUp(p.x, p.y, false);
    }

    // Powers the weapon through the ship, as a click would.
    void Power(int slot) { ASSERT_TRUE(Ship().PowerWeapon(&Weapon(slot), true, false)); }

    std::vector<std::string> sounds;
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
    std::unique_ptr<WeaponControl> bar;
};

TEST_F(WeaponBar, HoldsOneBoxPerSlotWithTheWeaponsOfTheShip)
{
    ASSERT_EQ(bar->boxes.size(), 4u);
    EXPECT_EQ(Box(0).pWeapon, &Weapon(0));
    EXPECT_EQ(Box(1).pWeapon, &Weapon(1));
    EXPECT_TRUE(Box(2).Empty());
    EXPECT_EQ(Box(0).GetType(), "weapon");
    EXPECT_EQ(bar->ArmamentHotkey(2), Settings::GetHotkey("weapon3"));
    EXPECT_EQ(bar->HolderLabel().GetText(), Globals::Library.GetText("weapons_label"));
    // The boxes number their hotkeys from 1 while a keyboard is present.
    const bool keyboard = CEvent::IsKeyboardPresent();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Box(i).hotKey, keyboard ? i + 1 : -1);
    // The weapons aim at the bar's target.
    EXPECT_EQ(Weapon(0).currentShipTarget, &Enemy());
}

// Each case of a selection, in the order the bar checks them: what sounds,
// which warning shows in what colour, whether game event 2 is counted, and
// what becomes of the weapon.
TEST_F(WeaponBar, SelectingAWeaponPowersArmsOrSaysWhyNot)
{
    struct Row {
        const char *what;
        int slot;
        std::function<void(WeaponBar &)> setUp;
        Sounds heard;
        const char *systemWarning;  // the power warning shown, or null
        GL_Color warningColor;
        bool missileWarning;
        int events;
        bool powered;
        int armedSlot;
    };
    const GL_Color ON(235, 245, 229, 1), RED(253, 84, 70, 1);
    auto bars = [](int level, int capacity, int healthy) {
        return [=](WeaponBar &t) {
            t.System().powerState = {level, capacity};
            t.System().healthState = {healthy, capacity};
            t.Weapon(0).requiredPower = 3;
        };
    };
    const Row rows[] = {
        {"a slot past the bar", 7, nullptr, {}, nullptr, ON, false, 0, false, -1},
        {"an empty slot", 2, nullptr, {}, nullptr, ON, false, 0, false, -1},
        {"powered and hacked to level 2", 0,
         [](WeaponBar &t) {
             t.Power(0);
             t.Weapon(0).iHackLevel = 2;
         },
         {}, nullptr, ON, false, 0, true, -1},
        {"powered: armed, silently", 0, [](WeaponBar &t) { t.Power(0); }, {}, nullptr, ON, false, 0, true, 0},
        {"missiles gone", 1, [](WeaponBar &t) { t.System().missile_count = 0; }, {"powerUpFail"}, nullptr, ON, true, 0,
         false, -1},
        {"system locked", 0, [](WeaponBar &t) { t.System().iLockCount = 1; }, {"powerUpFail"}, nullptr, ON, false, 0,
         false, -1},
        {"needs 3 of a system of 2", 0, bars(0, 2, 2), {"powerUpFail"}, "warning_needs_upgrade", ON, false, 1, false,
         -1},
        {"2 of 4 bars free", 0, bars(2, 4, 4), {"powerUpFail"}, "warning_no_system_power", ON, false, 1, false, -1},
        {"2 of 4 free and damaged as well", 0, bars(2, 4, 3), {"powerUpFail"}, "warning_no_system_power", ON, false, 1,
         false, -1},
        {"free bars but damaged", 0, bars(0, 4, 2), {"powerUpFail"}, "warning_system_broken", RED, false, 1, false, -1},
        {"capped below the need, undamaged", 0,
         [&](WeaponBar &t) {
             bars(0, 4, 4)(t);
             t.System().iTempPowerCap = 2;
         },
         {"powerUpFail"}, "warning_no_system_power", ON, false, 1, false, -1},
        {"enough power: powered, not armed", 0, nullptr, {"powerUpSystem"}, nullptr, ON, false, 0, true, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        if (row.setUp) row.setUp(*this);
        bar->OnLoop();
        sounds.clear();
        // An earlier warning of the other kind is hidden by a new one.
        if (row.missileWarning) bar->systemMessage.Start();
        if (row.systemWarning) bar->missileMessage.Start();

        bar->SelectArmament(row.slot);

        EXPECT_EQ(sounds, row.heard);
        EXPECT_EQ(bar->missileMessage.tracker.Running(), row.missileWarning);
        EXPECT_EQ(bar->systemMessage.tracker.Running(), row.systemWarning != nullptr);
        if (row.systemWarning) {
            EXPECT_EQ(bar->systemMessage.text.GetText(), Globals::Library.GetText(row.systemWarning));
            EXPECT_FALSE(bar->systemMessage.text.IsLiteral());
            ExpectColor(bar->systemMessage.textColor, row.warningColor.r, row.warningColor.g, row.warningColor.b);
        }
        EXPECT_EQ(EventSystem::EventManager.newEvents[2], row.events);
        if (row.slot < 2) EXPECT_EQ(Weapon(row.slot).powered, row.powered);
        EXPECT_EQ(bar->armedSlot, row.armedSlot);
        EXPECT_EQ(bar->armedWeapon, row.armedSlot == -1 ? nullptr : &Weapon(row.armedSlot));
    }
}

TEST_F(WeaponBar, SelectingAnUnpoweredWeaponDisarmsTheArmedOne)
{
    Power(0);
    bar->SelectArmament(0);
    ASSERT_EQ(bar->armedSlot, 0);
    bar->SelectArmament(1);
    EXPECT_EQ(bar->armedSlot, -1);
    EXPECT_EQ(bar->armedWeapon, nullptr);
    EXPECT_FALSE(Box(0).armed);
    EXPECT_TRUE(Weapon(1).powered);
}

TEST_F(WeaponBar, SelectingAgainArmsAgainAndDropsOnlyACompleteAim)
{
    Power(0);
    const int needed = Weapon(0).NumTargetsRequired();
    ASSERT_GE(needed, 2);
    bar->SelectArmament(0);
    // A complete aim is dropped so the player aims anew.
    Weapon(0).targets.assign(needed, Pointf(10.0f, 10.0f));
    bar->SelectArmament(0);
    EXPECT_EQ(bar->armedSlot, 0) << "no toggle";
    EXPECT_TRUE(Weapon(0).targets.empty());
    // An aim still short of points stays.
    Weapon(0).targets.assign(needed - 1, Pointf(10.0f, 10.0f));
    bar->SelectArmament(0);
    EXPECT_EQ(Weapon(0).targets.size(), size_t(needed - 1));
    EXPECT_TRUE(sounds.empty());
}

TEST_F(WeaponBar, TwoClicksOnABoxPowerThenArm)
{
    ClickBox(0);
    EXPECT_TRUE(Weapon(0).powered);
    EXPECT_EQ(bar->armedWeapon, nullptr);
    EXPECT_EQ(sounds, Sounds({"powerUpSystem"}));
    bar->OnLoop();
    ClickBox(0);
    EXPECT_EQ(bar->armedWeapon, &Weapon(0));
    EXPECT_EQ(bar->armedSlot, 0);
    EXPECT_TRUE(Box(0).armed);
    // The slot's hotkey does the same.
    bar->ArmWeapon(-1);
    EXPECT_TRUE(bar->KeyDown(Settings::GetHotkey("weapon1")));
    EXPECT_EQ(bar->armedSlot, 0);
}

TEST_F(WeaponBar, UnpoweringPlaysItsSoundOrRefusesWhileLocked)
{
    Power(0);
    System().iLockCount = 1;
    bar->DeselectArmament(0);
    EXPECT_TRUE(Weapon(0).powered);
    EXPECT_EQ(sounds, Sounds({"powerUpFail"}));
    EXPECT_FALSE(bar->systemMessage.tracker.Running());
    System().iLockCount = 0;
    sounds.clear();
    // A right-click on the bar drops the armed weapon and unpowers the box under it.
    bar->SelectArmament(0);
    const Point p = BoxCentre(0);
    bar->MouseMove(p.x, p.y);
    bar->RButton(p.x, p.y, false);
    EXPECT_FALSE(Weapon(0).powered);
    EXPECT_EQ(bar->armedWeapon, nullptr);
    EXPECT_EQ(sounds, Sounds({"powerDownSystem"}));
}

// The weapon takes the points and the ship id, and autofire as the switch
// says or, with the force-autofire key held, the other way; the bar lets go
// of the weapon, which keeps its aim.
TEST_F(WeaponBar, FiringHandsTheAimOverAndDisarms)
{
    struct Row {
        bool autoFiring;
        bool inverse;
        bool weaponAutofire;
    } rows[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, false}};
    Power(0);
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.autoFiring) + " " + std::to_string(row.inverse));
        bar->SetAutofiring(row.autoFiring, true);
        Weapon(0).ClearAiming();
        bar->SelectArmament(0);
        ASSERT_EQ(bar->armedSlot, 0);
        const std::vector<Pointf> points = {Pointf(1.0f, 2.0f), Pointf(3.0f, 4.0f)};
        bar->Fire(points, 1, row.inverse);
        EXPECT_EQ(Weapon(0).autoFiring, row.weaponAutofire);
        EXPECT_EQ(Weapon(0).targets, std::vector<Pointf>({points[1], points[0]}));
        EXPECT_EQ(Weapon(0).targetId, 1);
        EXPECT_EQ(bar->armedSlot, -1);
        EXPECT_EQ(bar->armedWeapon, nullptr);
        EXPECT_FALSE(Box(0).armed);
    }
    // Without an armed weapon nothing happens.
    Weapon(0).ClearAiming();
    bar->Fire({Pointf(1.0f, 1.0f)}, 1, false);
    EXPECT_TRUE(Weapon(0).targets.empty());
}

// While the target is missing, not hostile or dying, aims at the enemy go
// every frame; aims at the player's own ship stay.
TEST_F(WeaponBar, AimsAtTheEnemyClearWhileItIsNoLongerAFoe)
{
    struct Row {
        const char *what;
        bool target;
        bool hostile;
        bool dying;
        bool kept;
    } rows[] = {
        {"hostile and alive", true, true, false, true},
        {"no target", false, true, false, false},
        {"not hostile", true, false, false, false},
        {"dying", true, true, true, false},
    };
    Power(0);
    Power(1);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        bar->SetCurrentTarget(row.target ? &Enemy() : nullptr);
        Enemy().SetHostile(row.hostile);
        Enemy().bDestroyed = row.dying;
        Weapon(0).targets = {Pointf(5.0f, 5.0f), Pointf(5.0f, 5.0f)};
        Weapon(0).targetId = 1;
        Weapon(1).targets = {Pointf(7.0f, 7.0f)};
        Weapon(1).targetId = 0;
        bar->OnLoop();
        EXPECT_EQ(Weapon(0).targets.empty(), !row.kept);
        EXPECT_EQ(Weapon(1).targets.size(), 1u);
    }
    Enemy().bDestroyed = false;
}

TEST_F(WeaponBar, AnArmedWeaponThatLosesPowerOrIsHackedIsDisarmedNextFrame)
{
    for (const char *what : {"unpowered", "hacked"}) {
        SCOPED_TRACE(what);
        if (!Weapon(0).powered) Power(0);
        Weapon(0).iHackLevel = 0;
        bar->SelectArmament(0);
        bar->OnLoop();
        ASSERT_EQ(bar->armedSlot, 0);
        if (std::string(what) == "unpowered") {
            ASSERT_TRUE(Ship().DePowerWeapon(&Weapon(0), true));
        } else {
            Weapon(0).iHackLevel = 2;
        }
        bar->OnLoop();
        EXPECT_EQ(bar->armedSlot, -1);
        EXPECT_EQ(bar->armedWeapon, nullptr);
    }
}

TEST_F(WeaponBar, TheForceAutofireKeyMarksTheArmedBoxForAutofire)
{
    Power(0);
    bar->SelectArmament(0);
    struct Row {
        bool modifier;
        bool autoFiring;
        bool forAutofire;
    } rows[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const Row &row : rows) {
        Settings::settings.holdingModifier = row.modifier;
        bar->autoFiring = row.autoFiring;
        bar->OnLoop();
        EXPECT_EQ(Box(0).armedForAutofire, row.forAutofire) << row.modifier << row.autoFiring;
        EXPECT_TRUE(Box(0).armed);
        EXPECT_EQ(Box(0).defaultAutofire, row.autoFiring);
    }
}

TEST_F(WeaponBar, AutofireSwitchSoundsDisarmsAndSetsTheWeapons)
{
    Power(0);
    bar->SelectArmament(0);
    bar->SetAutofiring(true, false);
    EXPECT_TRUE(bar->autoFiring);
    EXPECT_EQ(bar->armedWeapon, nullptr) << "turning autofire on disarms";
    EXPECT_TRUE(Weapon(0).autoFiring);
    EXPECT_TRUE(Weapon(1).autoFiring);
    ExpectColor(bar->autoFireButton.GetActiveColor(), 255, 230, 94);
    // 40% of the way to white.
    ExpectColor(bar->autoFireButton.GetSelectedColor(), 255, 240, 158.4f);

    bar->SelectArmament(0);
    bar->SetAutofiring(false, false);
    EXPECT_EQ(bar->armedSlot, 0) << "turning it off keeps the armed weapon";
    EXPECT_FALSE(Weapon(0).autoFiring);
    EXPECT_EQ(sounds, Sounds({"autofireOn", "autofireOff"}));
    ExpectColor(bar->autoFireButton.GetActiveColor(), 164, 171, 160);

    // The simple form (a loaded run) sets the flag and colours only.
    sounds.clear();
    bar->SetAutofiring(true, true);
    EXPECT_TRUE(bar->autoFiring);
    EXPECT_EQ(bar->armedSlot, 0);
    EXPECT_FALSE(Weapon(0).autoFiring);
    EXPECT_TRUE(sounds.empty());
    ExpectColor(bar->autoFireButton.GetActiveColor(), 255, 230, 94);

    // A restart turns the switch off and the button shows it.
    bar->Restart();
    EXPECT_FALSE(bar->autoFiring);
    EXPECT_EQ(bar->armedSlot, -1);
    EXPECT_EQ(bar->currentTarget, nullptr);
    ExpectColor(bar->autoFireButton.GetActiveColor(), 164, 171, 160);
}

// The button sits right-aligned at x 311 (3 slots) or 408 (4), y 63; with
// exactly 2 slots neither the button nor the key does anything.
TEST_F(WeaponBar, TheAutofireButtonAndKeyFollowTheSlotCount)
{
    const int key = Settings::GetHotkey("autofire");
    ASSERT_NE(key, 0);
    struct Row {
        int slots;
        int rightEdge;  // 0: no button
    } rows[] = {{4, 408}, {3, 311}, {2, 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.slots);
        bar->SetAutofiring(false, true);
        Ship().myBlueprint.weaponSlots = row.slots;
        bar->LinkShip(&Ship());
        bar->OnLoop();
        const GenericButton &button = bar->autoFireButton;
        if (row.rightEdge) {
            EXPECT_EQ(button.position.x + bar->autoFireButton.GetSize().x, row.rightEdge);
            EXPECT_EQ(button.position.y, 63);
        }
        // The key toggles (and is not reported as taken) unless there are 2 slots.
        EXPECT_FALSE(bar->KeyDown(key));
        EXPECT_EQ(bar->autoFiring, row.slots != 2);
        bar->SetAutofiring(false, true);
        const Point over = BAR + button.position + Point(5, 12);
        bar->MouseMove(over.x, over.y);
        EXPECT_EQ(bar->LButton(over.x, over.y, false), row.rightEdge != 0);
        EXPECT_EQ(bar->autoFiring, row.rightEdge != 0);
    }
}

// A change of language sizes the autofire button to its new label (its
// font made 10 px a letter here), still ending at x 408, and builds its
// background again; a bar without a ship builds neither it nor the tab.
TEST_F(WeaponBar, ALanguageChangeResizesTheAutofireButton)
{
    toolkit_faces::Install({{62, 10}});
    Globals::Library.dictionary["button_autofire"] = "Auto";
    Globals::Library.languageDictionaries["xx"]["button_autofire"] = "Autofeuer";
    bar->OnLanguageChange();
    EXPECT_EQ(bar->autoFireButton.GetSize().x, 48);
    Globals::Library.SetLanguage("xx");
    bar->OnLanguageChange();
    EXPECT_EQ(bar->autoFireButton.GetText().GetText(), "Autofeuer");
    EXPECT_EQ(bar->autoFireButton.GetSize().x, 98);
    EXPECT_EQ(bar->autoFireButton.position.x, 408 - 98);
    EXPECT_NE(bar->autoFireBase, nullptr);
    EXPECT_NE(bar->holderTab, nullptr);
    Globals::Library.SetLanguage("");

    WeaponControl unlinked;
    unlinked.OnLanguageChange();
    EXPECT_EQ(unlinked.autoFireBase, nullptr);
    EXPECT_EQ(unlinked.holderTab, nullptr);
    toolkit_faces::Clear();
}

TEST_F(WeaponBar, SwappingMovesTheArmedMarkWithTheWeapon)
{
    Power(0);
    Power(1);
    bar->SelectArmament(0);
    Box(0).armedForAutofire = true;
    bar->SwapArmaments(0, 1);
    EXPECT_EQ(System().weapons[1], bar->armedWeapon);
    EXPECT_EQ(bar->armedSlot, 1);
    EXPECT_TRUE(Box(1).armed);
    EXPECT_TRUE(Box(1).armedForAutofire);
    EXPECT_FALSE(Box(0).armed);
    bar->OnLoop();
    EXPECT_EQ(Box(1).pWeapon, bar->armedWeapon);
    EXPECT_TRUE(Box(1).armed);
    // Closing the bar disarms.
    bar->SetOpen(false);
    EXPECT_EQ(bar->armedWeapon, nullptr);
}

// The box's state colours, first rule first.
TEST_F(WeaponBar, TheBoxColourFollowsTheWeaponsState)
{
    struct Row {
        const char *what;
        std::function<void(WeaponBar &)> setUp;
        int r, g, b;
    } rows[] = {
        {"empty", [](WeaponBar &t) { t.Box(0).SetWeapon(nullptr); }, 190, 190, 190},
        {"unpowered", [](WeaponBar &t) { t.Weapon(0).powered = false; }, 150, 150, 150},
        {"hacked", [](WeaponBar &t) { t.Weapon(0).iHackLevel = 2; }, 207, 70, 253},
        {"ready", [](WeaponBar &t) { t.Weapon(0).chargeLevel = 1; }, 120, 255, 120},
        {"charging", [](WeaponBar &t) { t.Weapon(0).chargeLevel = 0; }, 243, 255, 230},
        {"armed for autofire",
         [](WeaponBar &t) {
             t.Box(0).armed = true;
             t.Box(0).armedForAutofire = true;
         },
         255, 255, 50},
        {"armed", [](WeaponBar &t) { t.Box(0).armed = true; }, 255, 120, 120},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Weapon(0).powered = true;
        Weapon(0).iHackLevel = 0;
        Weapon(0).chargeLevel = 0;
        Box(0).armed = Box(0).armedForAutofire = false;
        Box(0).SetWeapon(&Weapon(0));
        row.setUp(*this);
        ExpectColor(Box(0).StatusColor(), row.r, row.g, row.b);
    }
}

// "weaponReady" sounds when the weapon becomes charged, unless it is about to
// fire at its aim; a weapon already charged when it enters the box is quiet.
TEST_F(WeaponBar, TheChargedSignalSoundsOnTheRisingEdgeOnly)
{
    Power(0);
    WeaponBox &box = Box(0);
    ProjectileFactory &weapon = Weapon(0);
    auto frame = [&](int charge) {
        weapon.chargeLevel = charge;
        box.OnLoop();
    };
    weapon.chargeLevel = 0;
    frame(0);
    sounds.clear();
    frame(1);
    frame(1);
    EXPECT_EQ(sounds, Sounds({"weaponReady"})) << "once per charge";
    frame(0);
    frame(1);
    EXPECT_EQ(sounds.size(), 2u);

    // Aimed with autofire on: it fires at once, so no signal.
    sounds.clear();
    frame(0);
    weapon.targets = {Pointf(1.0f, 1.0f), Pointf(1.0f, 1.0f)};
    weapon.autoFiring = true;
    frame(1);
    EXPECT_TRUE(sounds.empty());
    // Aimed without autofire or fire-when-ready it waits: the signal sounds.
    frame(0);
    weapon.autoFiring = false;
    weapon.fireWhenReady = false;
    frame(1);
    EXPECT_EQ(sounds, Sounds({"weaponReady"}));

    // Entering the box already charged is quiet.
    sounds.clear();
    box.SetWeapon(nullptr);
    box.SetWeapon(&weapon);
    box.OnLoop();
    EXPECT_TRUE(sounds.empty());
}

// Gauge height h = trunc(cooldown / longest * 33 * modifier), at least 1; the
// frame is h + 6 high with the empty space above it, a shoulder (two pieces
// when the space is under 8) and rebuilt only when asked for another size.
TEST_F(WeaponBar, TheGaugeShowsTheCooldownAgainstTheLongest)
{
    WeaponBox &box = Box(0);
    ProjectileFactory &weapon = Weapon(0);
    struct Row {
        const char *what;
        float full, longest, modifier;
        int height;
        size_t pieces;  // frame, shoulder triangle, shoulder rectangle
    } rows[] = {
        {"the longest", 20.0f, 20.0f, 1.0f, 33, 1},
        {"half the longest", 10.0f, 20.0f, 1.0f, 16, 2},
        {"shorter than 1 pixel", 0.1f, 20.0f, 1.0f, 1, 2},
        {"a space of 3 above", 30.0f, 33.0f, 1.0f, 30, 3},
        {"the modifier shrinks it", 20.0f, 20.0f, 0.5f, 16, 2},
        {"no longest cooldown", 10.0f, -100.0f, 1.0f, 0, 0},
        {"a longest of 0", 10.0f, 0.0f, 1.0f, 0, 0},
        {"no cooldown", 0.0f, 20.0f, 1.0f, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        weapon.cooldown = {0.0f, row.full};
        weapon.cooldownModifier = row.modifier;
        box.cooldownMax = row.longest;
        box.UpdateCooldownBox(false, Point(0, 0));
        EXPECT_EQ(box.cooldownHeight, row.height);
        EXPECT_EQ(box.cooldownWidth, WeaponBox::COOLDOWN_WIDTH);
        EXPECT_EQ(box.cooldownBox.size(), row.pieces);
        EXPECT_EQ(box.cooldownBar != nullptr, row.height > 0);
    }
    weapon.cooldown = {0.0f, 10.0f};
    weapon.cooldownModifier = 1.0f;
    box.cooldownMax = 20.0f;
    box.UpdateCooldownBox(false, Point(0, 0));
    const GL_Primitive *built = box.cooldownBar;
    box.UpdateCooldownBox(false, Point(0, 0));
    EXPECT_EQ(box.cooldownBar, built) << "the same request keeps the gauge";
    box.UpdateCooldownBox(true, Point(0, 0));
    EXPECT_EQ(box.cooldownWidth, 6);
    EXPECT_EQ(box.cooldownHeight, 11) << "22 pixels at full height in the icon view";
}

}  // namespace

}  // namespace WeaponControl_test
