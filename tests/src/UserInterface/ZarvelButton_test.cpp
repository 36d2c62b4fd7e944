// labels: unit
// The jump button over a player ship of the game's own package: how the
// drive's charge, the engines and piloting (out, unmanned, hacked), the fuel
// and the button's activity decide its look, its hover tooltip and whether a
// click jumps; the charge bar's width; the pull-out panel's slide; the
// engines-destroyed callout.

#include "UserInterface/ZarvelButton.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/WarningMessage.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace ZarvelButton_test {

namespace {

using Look = ZarvelButton::Look;

// Inside the hit box (536, 35, 73, 30) the command interface gives it.
constexpr int IN_X = 560, IN_Y = 50;

// Builds a real ship and puts one button over it. Tests change the ship's fields directly, run a
// Frame, then read the button's look, colours and tooltip. The ship lasts for a whole test, so a
// table of cases calls NewButton for each row to wipe what the row before left behind.
class ZarvelButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 5);
        // The factor is global, so TearDown puts 1.0 back; otherwise the short frames would leak
        // into tests that run later.
        ship_fixtures::SetSpeedFactor(0.25f);  // frames of 1/64 s
        std::string error;
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, where
        // resetting the still empty pointers does nothing.
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        Globals::Library.SetLanguage("");
        real_package::load_animations();

        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        ASSERT_NE(bp, nullptr);
        ship = std::make_unique<ShipManager>(0);
        ASSERT_TRUE(ship->OnInit(bp, 0));
        engines = ship->GetSystem(SYSTEM_ENGINES);
        pilot = ship->GetSystem(SYSTEM_PILOT);
        ASSERT_NE(engines, nullptr);
        ASSERT_NE(pilot, nullptr);
        // The flag is set by hand, without walking a crew member to the helm, so the piloting
        // check below starts from a manned helm.
        pilot->bManned = true;
        ASSERT_TRUE(ship->SystemFunctions(SYSTEM_ENGINES));
        ASSERT_TRUE(ship->SystemFunctions(SYSTEM_PILOT));
        // The working values are recorded only once both systems are known to function. NewButton
        // writes them back after a case has zeroed them.
        engineHealth = engines->healthState.first;
        enginePower = engines->powerState.first;
        pilotPower = pilot->powerState.first;
        NewButton();
    }

    // A fresh button over the ship with both systems working again.
    void NewButton()
    {
        // Puts back the system fields the tests alter. The jump timer is not among them, so a
        // caller has to use SetCharge itself or it inherits the charge of the last case.
        engines->healthState.first = engineHealth;
        engines->powerState.first = enginePower;
        pilot->powerState.first = pilotPower;
        pilot->bManned = true;
        Hack(engines, 0);
        Hack(pilot, 0);
        // A new object also drops the hover flag, the slide position and the cached charge bar of
        // the previous case.
        button = std::make_unique<ZarvelButton>();
        button->OnInit(Point(521, 10));
        // The button only borrows the ship, which the fixture owns and must keep alive for as long
        // as the button is used.
        button->ship = ship.get();
        MouseControl::Mouse.Reset();
    }

    void TearDown() override
    {
        // The button goes first because it holds a raw pointer to the ship.
        button.reset();
        ship.reset();
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.lastTooltipText.clear();
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        real_package::close();
        ship_fixtures::SetSpeedFactor(1.0f);
    }

    // The pair is the charge reached and the charge needed. A fraction of 0.5 gives 42.5 of 85;
    // nothing clamps it, so 1.2 gives 102 of 85, an overcharged drive.
    void SetCharge(float fraction) { ship->jump_timer = {fraction * 85.0f, 85.0f}; }

    // Keeps the two fields in step: level 0 lifts the hack and clears the attack flag, a higher
    // level sets both.
    static void Hack(ShipSystem *system, int level)
    {
        system->iHackEffect = level;
        system->bUnderAttack = level > 0;
    }

    // One frame as the command interface runs it: the mouse, then the draw;
    // the tooltip the frame left.
    std::string Frame(int x, int y)
    {
        // Clearing the global mouse state first means the returned tooltip was set by this frame,
        // not left over from an earlier one.
        MouseControl::Mouse.Reset();
        button->MouseMove(x, y, true);
        button->OnRender();
        return MouseControl::Mouse.tooltip;
    }

    static std::string Text(const std::string &id) { return Globals::Library.GetText(id); }

    // Declared first, so it exists before SetUp runs and is destroyed after the button and the
    // ship.
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<ShipManager> ship;
    // Both system pointers are borrowed from the ship and dangle once it is reset.
    ShipSystem *engines = nullptr;
    ShipSystem *pilot = nullptr;
    int engineHealth = 0, enginePower = 0, pilotPower = 0;
    std::unique_ptr<ZarvelButton> button;
};

// Out cuts health and power for the engines but only power for piloting. Unmanned is applied to
// piloting alone; given for the engines it would change nothing.
enum class Sys { Ok, Out, Unmanned };

// Each row sets up one ship state, runs a frame with the mouse on the button and compares three
// results. The frame has to come before the look and the click are checked, since it sets the
// hover that a click needs.
TEST_F(ZarvelButtonTest, LookTooltipAndClick)
{
    std::string jumpTip = Text("jump_button");
    // Replaces the two characters of the placeholder with the key's name. Were the placeholder
    // absent, find would return npos and replace would throw.
    jumpTip.replace(jumpTip.find("\\1"), 2, Settings::GetHotkeyName("jump"));
    const std::string noCrew = Text("tooltip_jump_noCrew"), noPiloting = Text("tooltip_jump_noPiloting"),
                      noEngines = Text("tooltip_jump_noEngines"), noFuel = Text("tooltip_jump_noFuel");
    // With an empty text the helm rows would also pass for a button that shows no tooltip.
    ASSERT_FALSE(noCrew.empty());
    ASSERT_NE(jumpTip.find(Settings::GetHotkeyName("jump")), std::string::npos);

    struct Case {
        const char *name;
        float charge;
        Sys engines, pilot;
        int engineHack, pilotHack;
        bool outOfFuel, active;
        Look look;
        std::string tooltip;
        bool click;
    };
    // Look and tooltip are decided separately, so they can name different causes. With no fuel, an
    // empty helm and an active button, the look is OutOfFuel while the tooltip reports the missing
    // crew. When the empty helm is also hacked at level 2, the tooltip changes from noCrew to
    // noPiloting.
    const Case cases[] = {
        {"charging", 0.5f, Sys::Ok, Sys::Ok, 0, 0, false, true, Look::Charging, "", false},
        {"charging, engines out", 0.5f, Sys::Out, Sys::Ok, 0, 0, false, true, Look::ChargingUnlit, noEngines, false},
        {"charging, engines hacked", 0.5f, Sys::Ok, Sys::Ok, 2, 0, false, true, Look::ChargingUnlit, "", false},
        {"ready", 1.0f, Sys::Ok, Sys::Ok, 0, 0, false, true, Look::Ready, jumpTip, true},
        {"overcharged", 1.2f, Sys::Ok, Sys::Ok, 0, 0, false, true, Look::Ready, jumpTip, true},
        {"hack level 1 is harmless", 1.0f, Sys::Ok, Sys::Ok, 1, 1, false, true, Look::Ready, jumpTip, true},
        // Hacked systems still function: the button looks off, yet jumps.
        {"engines hacked", 1.0f, Sys::Ok, Sys::Ok, 2, 0, false, true, Look::NotReady, "", true},
        {"piloting hacked", 1.0f, Sys::Ok, Sys::Ok, 0, 2, false, true, Look::NotReady, "", true},
        {"helm empty", 1.0f, Sys::Ok, Sys::Unmanned, 0, 0, false, true, Look::NotReady, noCrew, false},
        {"helm empty, engines out", 1.0f, Sys::Out, Sys::Unmanned, 0, 0, false, true, Look::NotReady,
         noCrew + "\n\n" + noEngines, false},
        {"piloting unpowered", 1.0f, Sys::Ok, Sys::Out, 0, 0, false, true, Look::NotReady, noPiloting, false},
        {"helm empty and hacked", 1.0f, Sys::Ok, Sys::Unmanned, 0, 2, false, true, Look::NotReady, noPiloting,
         false},
        {"out of fuel", 1.0f, Sys::Ok, Sys::Ok, 0, 0, true, false, Look::OutOfFuel, noFuel, false},
        {"inactive with fuel", 1.0f, Sys::Ok, Sys::Ok, 0, 0, false, false, Look::NotReady, "", false},
        // Only an inactive button speaks of fuel.
        {"out of fuel, still active", 1.0f, Sys::Ok, Sys::Ok, 0, 0, true, true, Look::Ready, jumpTip, true},
        {"out of fuel, helm empty", 1.0f, Sys::Ok, Sys::Unmanned, 0, 0, true, true, Look::OutOfFuel, noCrew,
         false},
        {"charging and inactive", 0.3f, Sys::Ok, Sys::Ok, 0, 0, true, false, Look::Charging, noFuel, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewButton();
        SetCharge(c.charge);
        if (c.engines == Sys::Out) {
            engines->healthState.first = 0;
            engines->powerState.first = 0;
        }
        if (c.pilot == Sys::Out) pilot->powerState.first = 0;
        if (c.pilot == Sys::Unmanned) pilot->bManned = false;
        Hack(engines, c.engineHack);
        Hack(pilot, c.pilotHack);
        button->bOutOfFuel = c.outOfFuel;
        button->SetActive(c.active);

        EXPECT_EQ(Frame(IN_X, IN_Y), c.tooltip);
        EXPECT_EQ(button->CurrentLook(), c.look);
        EXPECT_EQ(button->MouseClick(IN_X, IN_Y), c.click);
        // A click is taken once: it clears the hover.
        EXPECT_FALSE(button->MouseClick(IN_X, IN_Y));
    }
}

// The hover is taken while everything is ready, then one condition changes with no further mouse
// move or draw. The click must therefore test the ship and the activity itself instead of relying
// on the hover flag.
TEST_F(ZarvelButtonTest, ClickChecksAgainWhatChangedSinceTheHover)
{
    struct Case {
        const char *name;
        std::function<void()> change;
    };
    // The lambdas capture the fixture, not the button, so they act on whichever button NewButton
    // made last.
    const Case cases[] = {
        {"helm left", [this] { pilot->bManned = false; }},
        {"engines unpowered", [this] { engines->powerState.first = 0; }},
        {"drive drained", [this] { SetCharge(0.9f); }},
        {"made inactive", [this] { button->SetActive(false); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NewButton();
        SetCharge(1.0f);
        button->MouseMove(IN_X, IN_Y, true);
        // Without this check a button that had missed the hover would refuse the click too, and
        // the case would prove nothing.
        ASSERT_TRUE(button->bHover);
        c.change();
        EXPECT_FALSE(button->MouseClick(IN_X, IN_Y));
    }
}

// A colour on the 0-255 scale, alpha dropped.
std::array<int, 3> Rgb(GL_Color c)
{
    // Rounds instead of truncating, because a channel stored as 235/255 may come back as slightly
    // less than 235 and would otherwise read 234.
    return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))};
}

TEST_F(ZarvelButtonTest, ButtonColoursFollowTheLook)
{
    using C = std::array<int, 3>;
    SetCharge(1.0f);
    // The colours are read after a frame has run for the current state. (0, 0) lies outside the
    // hit box and gives the resting text colour; the later frame inside it gives the hovered one.
    Frame(0, 0);
    EXPECT_EQ(Rgb(button->GetActiveColor()), (C{235, 245, 0}));
    EXPECT_EQ(Rgb(button->GetTextColor()), (C{37, 74, 77}));
    Frame(IN_X, IN_Y);
    EXPECT_EQ(Rgb(button->GetTextColor()), (C{62, 125, 131}));

    // Not ready: every state takes the inactive colour, grey or fuel red.
    for (const auto &[outOfFuel, colour] : {std::pair(false, C{164, 171, 160}), std::pair(true, C{253, 84, 70})}) {
        // The same button serves both passes and stays inactive after the first, so only the fuel
        // flag differs in the second.
        button->bOutOfFuel = outOfFuel;
        button->SetActive(false);
        Frame(IN_X, IN_Y);
        EXPECT_EQ(Rgb(button->GetInactiveColor()), colour);
        EXPECT_EQ(Rgb(button->GetActiveColor()), colour);
        EXPECT_EQ(Rgb(button->GetSelectedColor()), colour);
        EXPECT_EQ(Rgb(button->GetTextColor()), (C{25, 49, 51}));
    }
}

TEST_F(ZarvelButtonTest, EveryHotkeyPlaceholderIsFilled)
{
    // Two placeholders in one text: a replacement that stopped after the first would leave the
    // second one visible.
    Globals::Library.dictionary["jump_button"] = "\\1 or \\1!";
    SetCharge(1.0f);
    const std::string key = Settings::GetHotkeyName("jump");
    // With an empty key name, placeholders that were merely deleted would look the same as filled
    // ones.
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(Frame(IN_X, IN_Y), key + " or " + key + "!");
}

TEST_F(ZarvelButtonTest, ChargeBarWidthRoundsDownAndIsBuiltOnce)
{
    struct Case {
        float charge;
        int width;
    };
    // The rows fit a full width of 74 pixels: 0.5 gives exactly 37, and 0.999 gives 73.93, cut to
    // 73 where rounding to nearest would give 74. The bar thus stays short of full until the drive
    // is ready.
    for (const Case &c : {Case{0.0f, 0}, Case{0.5f, 37}, Case{0.999f, 73}, Case{0.9999f, 73}}) {
        SCOPED_TRACE(c.charge);
        SetCharge(c.charge);
        Frame(0, 0);
        EXPECT_EQ(button->lastBarsWidth, c.width);
        ASSERT_NE(button->loadingBars, nullptr);
        // Comparing the pointer across two frames of equal charge shows that the primitive is
        // kept. It exists even at width 0.
        GL_Primitive *built = button->loadingBars;
        Frame(0, 0);
        EXPECT_EQ(button->loadingBars, built) << "rebuilt without a change of width";
    }
    // A full charge shows the button in place of the bar.
    SetCharge(1.0f);
    Frame(0, 0);
    EXPECT_EQ(button->CurrentLook(), Look::Ready);
    // Still the width of the 0.9999 row: drawing the ready button leaves the cached bar alone.
    EXPECT_EQ(button->lastBarsWidth, 73);
}

TEST_F(ZarvelButtonTest, PulloutSlidesTwentyPixelsPerUnitOfSpeed)
{
    // At 1/64 s a frame moves 5 px: out of sight after eight frames.
    SetCharge(1.0f);
    std::vector<float> seen;
    for (int i = 0; i < 9; ++i) {
        Frame(0, 0);
        seen.push_back(button->pullout);
    }
    // The panel starts at 0 and stops at -40, so the ninth frame repeats the eighth. Exact float
    // comparison works because multiples of 5 this small are represented exactly.
    EXPECT_EQ(seen, (std::vector<float>{-5, -10, -15, -20, -25, -30, -35, -40, -40}));

    // Hacked engines bring it out again, up to the rest position.
    Hack(engines, 2);
    seen.clear();
    for (int i = 0; i < 9; ++i) {
        Frame(0, 0);
        seen.push_back(button->pullout);
    }
    EXPECT_EQ(seen, (std::vector<float>{-35, -30, -25, -20, -15, -10, -5, 0, 0}));
}

TEST_F(ZarvelButtonTest, IndicatorHoverOnThePanel)
{
    // With the panel out (pullout 0), piloting spans x 545..570 and engines
    // 573..599, both y 70..101 from the button at (536, 35).
    pilot->bManned = false;
    Hack(engines, 2);
    SetCharge(1.0f);
    // Three frames would have moved the panel to -15 if neither the empty helm nor the hack held
    // it out.
    for (int i = 0; i < 3; ++i) Frame(0, 0);
    ASSERT_EQ(button->pullout, 0.0f);
    struct Case {
        int x, y;
        bool pilotHover, engineHover;
        std::string tooltip;
    };
    // Measured from the button's corner, the piloting area is x 9..34 and the engine area x
    // 37..63, both at y 35..66, with the end values included. They lie below the button's hit box,
    // so its own hover plays no part.
    const Case cases[] = {
        {545, 70, true, false, Text("tooltip_jump_noCrew")},
        {570, 101, true, false, Text("tooltip_jump_noCrew")},
        {544, 80, false, false, ""},
        {571, 80, false, false, ""},
        {545, 102, false, false, ""},
        // Hacked engines still function: no engine tooltip to give.
        {573, 80, false, true, ""},
        {599, 80, false, true, ""},
        {600, 80, false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(Frame(c.x, c.y), c.tooltip);
        EXPECT_EQ(button->bHoverPilot, c.pilotHover);
        EXPECT_EQ(button->bHoverEngine, c.engineHover);
    }
    // Destroyed engines have one.
    engines->powerState.first = 0;
    EXPECT_EQ(Frame(580, 80), Text("tooltip_jump_noEngines"));
}

TEST_F(ZarvelButtonTest, EnginesDownCalloutFollowsEngineHealth)
{
    SetCharge(1.0f);
    ASSERT_NE(button->enginesDown, nullptr);
    Frame(0, 0);
    EXPECT_FALSE(button->enginesDown->tracker.Running());

    // Only health is zeroed and power is left as it was, which ties the callout to damage rather
    // than to lost power.
    engines->healthState.first = 0;
    Frame(0, 0);
    EXPECT_TRUE(button->enginesDown->tracker.Running());
    // It loops for as long as the engines are wrecked.
    for (int i = 0; i < 64 * 4; ++i) Frame(0, 0);
    // The 256 frames of 1/64 s add up to 4 seconds.
    EXPECT_TRUE(button->enginesDown->tracker.Running());

    // A single point of health is enough to stop the callout at the next frame.
    engines->healthState.first = 1;
    Frame(0, 0);
    EXPECT_FALSE(button->enginesDown->tracker.Running());
}

}  // namespace

}  // namespace ZarvelButton_test
