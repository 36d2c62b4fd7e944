// labels: unit
// The ship status block over player ships built from the package's
// blueprints, with 1/64 s frames and drawing recorded: the hull callouts
// (thresholds crossed in one frame, repairs, the value carried from one run
// to the next), the hull bar's tint and width, the shields-down and
// low-oxygen callouts, the intruder warning's place, the counters' change
// numbers, the hover boxes with their tooltips and the refused-purchase
// blink.

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/ShipStatus.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_trace.h"
#include "real_package.h"
#include "ship_fixtures.h"

namespace ShipStatus_test {

namespace {

// Frames of 1/64 s.
constexpr float SPEED = 0.25f;
constexpr int FRAMES_PER_SECOND = 64;

class ShipStatusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 17);
        ship_fixtures::SetSpeedFactor(SPEED);
        Settings::settings.difficulty = 1;
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        EventSystem::EventManager = EventSystem();
    }

    void TearDown() override
    {
        status.reset();
        ships.clear();
        EventSystem::EventManager = EventSystem();
        MouseControl::Mouse = MouseControl();
        CrewMemberFactory::Factory.Restart();
        CFPS::FPSControl = CFPS{};
        real_package::forget_game_tables();
        real_package::close();
    }

    // A player ship of that blueprint; the test keeps it.
    ShipManager *Ship(const std::string &blueprint)
    {
        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(blueprint);
        EXPECT_NE(bp, nullptr) << blueprint;
        if (!bp) return nullptr;
        ships.push_back(std::make_unique<ShipManager>(0));
        EXPECT_TRUE(ships.back()->OnInit(bp, 0));
        return ships.back().get();
    }

    // A fresh block set up as the interface does at a run start.
    ShipStatus &Link(ShipManager *ship)
    {
        status = std::make_unique<ShipStatus>();
        status->OnInit(Point(0, 0), 18.0f);
        status->LinkShip(ship);
        return *status;
    }

    // One frame: the events of the previous frame, the update, the drawing.
    void Frame()
    {
        EventSystem::EventManager.OnLoop();
        status->OnLoop();
        graphics_recorder::clear();
        status->OnRender();
    }

    // Puts a bare primitive of its own colour in the block's slot, so that
    // the fixed colour recorded when it is drawn tells it apart.
    static void Mark(GL_Primitive *&slot, int marker)
    {
        CSurface::GL_DestroyPrimitive(slot);
        slot = new GL_Primitive();
        slot->hasColor = true;
        slot->color = GL_Color(marker / 64.0f, 0.5f, 0.25f, 1.0f);
    }

    // Whether the marked primitive was drawn in the last frame.
    static bool Drawn(int marker)
    {
        for (const RecordedCall &c : graphics_recorder::calls_of("graphics_set_vec4_param")) {
            if (c.args[0] == double(SYS_GRAPHICS_PARAM_FIXED_COLOR) && c.args[1] == marker / 64.0 &&
                c.args[2] == 0.5 && c.args[3] == 0.25) {
                return true;
            }
        }
        return false;
    }

    static bool Showing(const WarningMessage *message)
    {
        return message->tracker.Running() && !message->tracker.Done();
    }

    ship_fixtures::RecordedGraphics graphics;
    std::vector<std::unique_ptr<ShipManager>> ships;
    std::unique_ptr<ShipStatus> status;
};

TEST_F(ShipStatusTest, HullCalloutTakesTheLowestThresholdCrossed)
{
    // Hull 30: 75 % is 22.5, 50 % is 15, 25 % is 7.5.
    struct Row {
        const char *what;
        std::vector<int> hull;  // one frame each
        bool showing;
        bool looping;
        const char *text;
        bool showingAfterSevenSeconds;
    };
    const Row rows[] = {
        {"80 % to 20 % in one frame: only the 25 % callout, looping", {24, 6}, true, true, "warning_hull_25", true},
        {"80 % to 40 %: the 50 % callout once", {24, 12}, true, false, "warning_hull_50", false},
        {"80 % to 70 %", {24, 21}, true, false, "warning_hull_75", false},
        {"down in steps ends looping at 25 %", {24, 21, 12, 7}, true, true, "warning_hull_25", true},
        {"a running 50 % callout changes its text when 25 % is crossed", {24, 12, 6}, true, true,
         "warning_hull_25", true},
        {"repairs above 25 % stop it", {24, 6, 8}, false, false, "warning_hull_25", false},
        {"repairs that stay at 25 % or below leave it looping", {24, 5, 7}, true, true, "warning_hull_25", true},
        {"a fall inside a band starts nothing", {30, 24}, false, false, "warning_hull_25", false},
    };
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ASSERT_EQ(ship->ship.hullIntegrity.second, 30);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShipStatus &s = Link(ship);
        for (int h : row.hull) {
            ship->ship.hullIntegrity.first = h;
            Frame();
        }
        EXPECT_EQ(Showing(s.hullMessage), row.showing);
        EXPECT_EQ(s.hullMessage->tracker.loop, row.looping);
        EXPECT_EQ(s.hullMessage->bottomText.data, row.text);
        EXPECT_EQ(s.lastHull, row.hull.back());
        for (int i = 0; i < 7 * FRAMES_PER_SECOND; ++i) Frame();
        EXPECT_EQ(Showing(s.hullMessage), row.showingAfterSevenSeconds);
    }
}

// Linking a ship (a run started, restarted or loaded) is no fall of its
// hull: whatever the hull was before, a linked hull above 25 % shows no
// callout and stops a running one; at 25 % or below the looping critical
// callout shows at once. Hull 30: 75 % is 22.5, 50 % is 15, 25 % is 7.5.
TEST_F(ShipStatusTest, ALinkedShipShowsOnlyTheCriticalHullCallout)
{
    struct Row {
        const char *what;
        int previousRunEnd;  // the hull of the last frame of the run before; -1: no run before
        int loadedHull;
        bool callout;
    };
    const Row rows[] = {
        {"first run loaded at 25 %", -1, 7, true},
        {"previous run ended healthy, loaded at 20 %", 30, 6, true},
        {"previous run ended lower still, loaded at 20 %", 5, 6, true},
        {"first run loaded at 67 %: no 75 % callout", -1, 20, false},
        {"first run loaded at 40 %: no 50 % callout", -1, 12, false},
        {"previous run ended healthy, loaded at 40 %", 30, 12, false},
        {"previous run ended at 10 % looping, restarted at full hull", 3, 30, false},
    };
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShipStatus &s = Link(ship);
        s.lastHull = 100;
        if (row.previousRunEnd >= 0) {
            ship->ship.hullIntegrity.first = row.previousRunEnd;
            Frame();
            // A restart relinks the same messages; a new run or a load makes them anew.
            if (row.loadedHull < 30) {
                s.OnCleanup();
                s.OnInit(Point(0, 0), 18.0f);
            }
        }
        ship->ship.hullIntegrity.first = row.loadedHull;
        s.LinkShip(ship);
        Frame();
        EXPECT_EQ(Showing(s.hullMessage), row.callout);
        EXPECT_EQ(s.lastHull, row.loadedHull);
        if (row.callout) {
            EXPECT_EQ(s.hullMessage->bottomText.data, "warning_hull_25");
            EXPECT_TRUE(s.hullMessage->tracker.loop);
        }
    }
}

TEST_F(ShipStatusTest, HullBarTintFollowsAbsolutePoints)
{
    struct Row {
        int hull;
        GL_Color tint;  // 0-255
    };
    // Of 30 points: 9 is 30 %, 20 is 67 %; the tint ignores the fraction.
    const Row rows[] = {
        {9, {255, 92, 92, 1}},
        {10, {255, 230, 92, 1}},
        {19, {255, 230, 92, 1}},
        {20, {120, 255, 120, 1}},
    };
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipStatus &s = Link(ship);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.hull);
        ship->ship.hullIntegrity.first = row.hull;
        graphics_recorder::clear();
        s.RenderHealth(false);
        ASSERT_NE(s.healthMask, nullptr);
        EXPECT_NEAR(s.healthMask->color.r * 255.0f, row.tint.r, 0.01f);
        EXPECT_NEAR(s.healthMask->color.g * 255.0f, row.tint.g, 0.01f);
        EXPECT_NEAR(s.healthMask->color.b * 255.0f, row.tint.b, 0.01f);
        EXPECT_EQ(s.healthMask->color.a, 1.0f);
        // Built from x 11, 360 × h / 30 wide, 65 high.
        std::vector<TracedDraw> built;
        for (const TracedDraw &d : traced_draws()) {
            if (!d.immediate) built.push_back(d);
        }
        ASSERT_EQ(built.size(), 1u);
        const TracedDraw &bar = built[0];
        const int stride = bar.vertex_size / 4;
        std::vector<float> xs, ys;
        for (int v = 0; v < bar.count; ++v) {
            xs.push_back(bar.floats[v * stride]);
            ys.push_back(bar.floats[v * stride + 1]);
        }
        EXPECT_FLOAT_EQ(*std::min_element(xs.begin(), xs.end()), 11.0f);
        EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 11.0f + 12.0f * row.hull, 0.01f);
        EXPECT_FLOAT_EQ(*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()), 65.0f);

        // The same hull draws the same bar without building another.
        graphics_recorder::clear();
        GL_Primitive *before = s.healthMask;
        s.RenderHealth(false);
        EXPECT_EQ(s.healthMask, before);
        for (const TracedDraw &d : traced_draws()) EXPECT_TRUE(d.immediate);
    }
}

TEST_F(ShipStatusTest, ShieldAndOxygenCallouts)
{
    struct Row {
        const char *what;
        const char *blueprint;
        int shieldHealth, shieldLevel;  // -1: as built
        float oxygen;                   // -1: as built
        bool shieldCallout, oxygenCallout;
    };
    const Row rows[] = {
        {"healthy ship", "PLAYER_SHIP_HARD", -1, -1, 1.0f, false, false},
        {"shields of level 2 down to 1", "PLAYER_SHIP_HARD", 1, 2, 1.0f, true, false},
        {"shields of level 2 destroyed", "PLAYER_SHIP_HARD", 0, 2, 1.0f, true, false},
        {"shields of level 1 at 1: one layer is all they had", "PLAYER_SHIP_HARD", 1, 1, 1.0f, false, false},
        {"shields of level 3 at 2", "PLAYER_SHIP_HARD", 2, 3, 1.0f, false, false},
        {"oxygen at 24 %", "PLAYER_SHIP_HARD", -1, -1, 0.24f, false, true},
        {"oxygen at 25 %", "PLAYER_SHIP_HARD", -1, -1, 0.25f, false, false},
        {"a ship that breathes nothing never calls for oxygen", "PLAYER_SHIP_ANAEROBIC", -1, -1, 0.0f, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ShipManager *ship = Ship(row.blueprint);
        ShipSystem *shields = ship->GetSystem(SYSTEM_SHIELDS);
        ASSERT_NE(shields, nullptr);
        if (row.shieldHealth >= 0) {
            shields->powerState.second = row.shieldLevel;
            shields->healthState = {row.shieldHealth, row.shieldLevel};
        }
        if (row.oxygen >= 0.0f && ship->oxygenSystem) ship->oxygenSystem->fTotalOxygen = row.oxygen;
        ShipStatus &s = Link(ship);
        enum { SHIELD_RED = 1, SHIELD_ON, SHIELD_OFF, OXYGEN_RED, BOTH_RED, EVADE_RED, PLAIN };
        Mark(s.shieldBox_Red, SHIELD_RED);
        Mark(s.shieldBox_On, SHIELD_ON);
        Mark(s.shieldBox_Off, SHIELD_OFF);
        Mark(s.evadeOxygenBox_bottomRed, OXYGEN_RED);
        Mark(s.evadeOxygenBox_bothRed, BOTH_RED);
        Mark(s.evadeOxygenBox_topRed, EVADE_RED);
        Mark(s.evadeOxygenBox, PLAIN);
        Frame();
        Frame();
        EXPECT_EQ(Showing(s.shieldMessage), row.shieldCallout);
        EXPECT_EQ(Showing(s.oxygenMessage), row.oxygenCallout);
        // The red frames show while the callout is lit, early in its blink.
        EXPECT_EQ(Drawn(SHIELD_RED), row.shieldCallout);
        EXPECT_EQ(Drawn(SHIELD_ON) || Drawn(SHIELD_OFF), !row.shieldCallout);
        EXPECT_EQ(Drawn(OXYGEN_RED) || Drawn(BOTH_RED), row.oxygenCallout);
        EXPECT_EQ(Drawn(PLAIN) || Drawn(EVADE_RED), !row.oxygenCallout);
        // Half a blink later the callouts are unlit and the plain frames show.
        for (int i = 0; i < 22; ++i) Frame();
        EXPECT_FALSE(Drawn(SHIELD_RED));
        EXPECT_FALSE(Drawn(OXYGEN_RED) || Drawn(BOTH_RED));
    }
}

TEST_F(ShipStatusTest, ShieldLayersAndRechargeBar)
{
    // Markers: charged layer i is 10 + i, uncharged 20 + i, hacked 30 + i,
    // hacked and charged 40 + i, energy bar i 50 + i.
    struct Row {
        const char *what;
        int charged, layers, energy;
        bool hacked;
        std::vector<int> drawn;
        float recharge;  // share of the charge time; the bar is 92 × that wide
    };
    const Row rows[] = {
        {"two of three charged", 2, 3, 0, false, {10, 11, 22}, 0.5f},
        {"more charged than available", 3, 2, 0, false, {10, 11}, 0.25f},
        {"hacked", 1, 2, 0, true, {40, 31}, 0.0f},
        {"more layers than images: the four there are", 0, 6, 0, false, {20, 21, 22, 23}, 0.0f},
        {"energy layers replace the recharge bar", 1, 1, 2, false, {10, 50, 51}, 0.5f},
        {"more energy layers than images", 0, 0, 7, false, {50, 51, 52, 53, 54}, 0.5f},
    };
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipStatus &s = Link(ship);
    for (int i = 0; i < ShipStatus::MAX_SHIELDS; ++i) {
        Mark(s.shieldCircleCharged[i], 10 + i);
        Mark(s.shieldCircleUncharged[i], 20 + i);
        Mark(s.shieldCircleHacked[i], 30 + i);
        Mark(s.shieldCircleHackedCharged[i], 40 + i);
    }
    for (int i = 0; i < ShipStatus::ENERGY_SHIELD_BARS; ++i) Mark(s.energyShieldBar[i], 50 + i);
    Shields *shields = ship->shieldSystem;
    ASSERT_NE(shields, nullptr);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        shields->shields.power.first = row.charged;
        shields->shields.power.second = row.layers;
        shields->shields.power.super = {row.energy, row.energy};
        shields->shields.charger = row.recharge * shields->chargeTime;
        shields->iHackEffect = row.hacked ? 2 : 0;
        shields->bUnderAttack = row.hacked;
        graphics_recorder::clear();
        s.RenderShields(false);
        std::vector<int> drawn;
        for (int marker = 10; marker < 55; ++marker) {
            if (Drawn(marker)) drawn.push_back(marker);
        }
        std::vector<int> want = row.drawn;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(drawn, want);

        // The recharge bar: the one-shot untextured quad from (33, 79), 6 high.
        std::vector<TracedDraw> bars;
        for (const TracedDraw &d : traced_draws()) {
            if (d.immediate && !d.textured) bars.push_back(d);
        }
        const bool bar = row.energy == 0 && row.recharge > 0.0f;
        ASSERT_EQ(bars.size(), bar ? 1u : 0u);
        if (bar) {
            const int stride = bars[0].vertex_size / 4;
            EXPECT_FLOAT_EQ(bars[0].floats[0], 33.0f);
            EXPECT_FLOAT_EQ(bars[0].floats[1], 79.0f);
            EXPECT_FLOAT_EQ(bars[0].floats[2 * stride], 33.0f + 92.0f * row.recharge);
            EXPECT_FLOAT_EQ(bars[0].floats[2 * stride + 1], 85.0f);
        }
    }
}

TEST_F(ShipStatusTest, IntruderWarningPlace)
{
    struct Row {
        const char *blueprint;
        bool enemy, boss;
        Point at;
    };
    const Row rows[] = {
        {"PLAYER_SHIP_FED", false, false, Point(630, 210)},
        {"PLAYER_SHIP_FED", true, false, Point(730, 210)},
        {"PLAYER_SHIP_FED", true, true, Point(610, 210)},
        {"PLAYER_SHIP_CRYSTAL", false, false, Point(880, 335)},
        {"PLAYER_SHIP_CRYSTAL", true, false, Point(730, 335)},
        {"PLAYER_SHIP_CRYSTAL", true, true, Point(610, 335)},
        {"PLAYER_SHIP_ANAEROBIC", false, false, Point(880, 313)},
        {"PLAYER_SHIP_HARD", false, false, Point(730, 210)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.blueprint) + (row.boss ? " boss" : row.enemy ? " enemy" : " alone"));
        ShipStatus &s = Link(Ship(row.blueprint));
        s.bEnemyShip = row.enemy;
        s.bBossFight = row.boss;
        EXPECT_EQ(s.IntruderWarningPosition(), row.at);
    }
}

TEST_F(ShipStatusTest, CountersShowChangeNumbers)
{
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipStatus &s = Link(ship);
    Frame();
    EXPECT_TRUE(s.resourceMessages.empty()) << "linking shows no change numbers";

    ResourceControl &resources = ResourceControl::GlobalResources;
    const auto digits = [&](const DamageMessage *m) {
        std::vector<GL_Texture *> out;
        for (GL_Primitive *p : m->primitives) out.push_back(p ? p->texture : nullptr);
        return out;
    };

    ship->fuel_count -= 1;
    Frame();
    ASSERT_EQ(s.resourceMessages.size(), 1u);
    const DamageMessage *fuel = s.resourceMessages[0];
    EXPECT_EQ(fuel->position.y, 104.0f);
    EXPECT_NEAR(fuel->position.x, 180.0f, 10.0f);
    EXPECT_EQ(digits(fuel), (std::vector<GL_Texture *>{resources.GetImageId("numbers/Text_minus.png"),
                                                       resources.GetImageId("numbers/Text_1_L.png")}));
    EXPECT_EQ(s.lastFuel, ship->fuel_count);

    // A saved missile: the count stays, the number shows 0.
    EventSystem::EventManager.AddEvent(12);
    Frame();
    ASSERT_EQ(s.resourceMessages.size(), 2u);
    const DamageMessage *missile = s.resourceMessages[1];
    EXPECT_EQ(missile->position.y, 104.0f);
    EXPECT_NEAR(missile->position.x, 247.0f, 10.0f);
    EXPECT_EQ(digits(missile), (std::vector<GL_Texture *>{resources.GetImageId("numbers/Text_0_L.png")}));

    // Each lasts one second: gone at the first update past it.
    for (int i = 0; i < FRAMES_PER_SECOND; ++i) Frame();
    EXPECT_EQ(s.resourceMessages.size(), 1u);
    Frame();
    EXPECT_TRUE(s.resourceMessages.empty());
}

// Two changes of one counter within its number's second (a store pauses the
// game, so a purchase and a reward there both stay) would print two numbers
// over each other at one place: the counter shows one number, their sum, for
// a second from the later change.  Another counter's number stays its own.
TEST_F(ShipStatusTest, ChangesOfOneCounterWithinItsSecondShowAsOneNumber)
{
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipStatus &s = Link(ship);
    Frame();
    ResourceControl &resources = ResourceControl::GlobalResources;
    const auto images = [&](std::initializer_list<const char *> names) {
        std::vector<GL_Texture *> out;
        for (const char *name : names) out.push_back(resources.GetImageId(name));
        return out;
    };
    const auto digits = [](const DamageMessage *m) {
        std::vector<GL_Texture *> out;
        for (GL_Primitive *p : m->primitives) out.push_back(p ? p->texture : nullptr);
        return out;
    };
    const auto at = [&](float y, float x) -> std::vector<const DamageMessage *> {
        std::vector<const DamageMessage *> out;
        for (const DamageMessage *m : s.resourceMessages) {
            if (m->position.y == y && std::fabs(m->position.x - x) <= 10.0f) out.push_back(m);
        }
        return out;
    };

    ship->currentScrap += 430;
    Frame();
    ship->fuel_count -= 1;
    Frame();
    for (int i = 0; i < FRAMES_PER_SECOND / 2; ++i) Frame();
    ship->currentScrap += 20;
    Frame();
    ASSERT_EQ(s.resourceMessages.size(), 2u);
    ASSERT_EQ(at(70.0f, 465.0f).size(), 1u);
    EXPECT_EQ(digits(at(70.0f, 465.0f)[0]), images({"numbers/Text_plus.png", "numbers/Text_4_L.png",
                                                    "numbers/Text_5_L.png", "numbers/Text_0_L.png"}));
    ASSERT_EQ(at(104.0f, 180.0f).size(), 1u);
    EXPECT_EQ(digits(at(104.0f, 180.0f)[0]), images({"numbers/Text_minus.png", "numbers/Text_1_L.png"}));

    // The fuel number's second ends; the scrap's runs a second from its
    // latest change.
    for (int i = 0; i < FRAMES_PER_SECOND / 2; ++i) Frame();
    EXPECT_TRUE(at(104.0f, 180.0f).empty());
    ASSERT_EQ(at(70.0f, 465.0f).size(), 1u);
    for (int i = 0; i < FRAMES_PER_SECOND / 2 + 2; ++i) Frame();
    EXPECT_TRUE(s.resourceMessages.empty());

    // Once it has gone, a further change shows on its own.
    ship->currentScrap -= 5;
    Frame();
    ASSERT_EQ(at(70.0f, 465.0f).size(), 1u);
    EXPECT_EQ(digits(at(70.0f, 465.0f)[0]), images({"numbers/Text_minus.png", "numbers/Text_5_L.png"}));
}

TEST_F(ShipStatusTest, HoverBoxesAreInclusiveAndLoadTheirTooltips)
{
    struct Row {
        Point mouse;
        bool energyCapacity;
        int hover;
        const char *tooltip;
    };
    const Row rows[] = {
        {Point(6, 8), false, ShipStatus::HOVER_HULL, "hull"},
        {Point(373, 44), false, ShipStatus::HOVER_HULL, "hull"},
        {Point(5, 8), false, -1, nullptr},
        {Point(374, 20), false, -1, nullptr},
        {Point(383, 12), false, ShipStatus::HOVER_SCRAP, "scrapCount"},
        {Point(503, 44), false, ShipStatus::HOVER_SCRAP, "scrapCount"},
        {Point(261, 51), false, ShipStatus::HOVER_DRONES, "droneCount"},
        {Point(252, 74), false, ShipStatus::HOVER_MISSILES, "missileCount"},
        {Point(121, 60), false, ShipStatus::HOVER_FUEL, "fuelCount"},
        {Point(120, 60), false, ShipStatus::HOVER_SHIELDS, "shieldDisplay"},
        {Point(100, 75), false, ShipStatus::HOVER_SHIELDS, "shieldDisplay"},
        {Point(8, 96), false, ShipStatus::HOVER_EVADE, "evadeDisplay"},
        {Point(97, 137), false, ShipStatus::HOVER_OXYGEN, "oxygenDisplay"},
        {Point(60, 116), false, -1, nullptr},
        {Point(60, 80), false, -1, nullptr},
        {Point(60, 80), true, ShipStatus::HOVER_ENERGY, "energyShieldDisplay"},
        {Point(-1, -1), true, -1, nullptr},
    };
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipStatus &s = Link(ship);
    ASSERT_NE(ship->shieldSystem, nullptr);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "(" << row.mouse.x << ", " << row.mouse.y << ")");
        ship->shieldSystem->shields.power.super = {0, row.energyCapacity ? 2 : 0};
        s.OnMouseMove(row.mouse.x, row.mouse.y);
        EXPECT_EQ(s.currentHover, row.hover);
        MouseControl::Mouse.tooltip.clear();
        MouseControl::Mouse.bForceTooltip = false;
        s.OnLoop();
        const std::string want = row.tooltip ? Globals::Library.GetText(std::string("tooltip_") + row.tooltip) : "";
        if (row.tooltip) ASSERT_FALSE(want.empty());
        EXPECT_EQ(MouseControl::Mouse.tooltip, want);
        EXPECT_EQ(MouseControl::Mouse.bForceTooltip, row.tooltip != nullptr);
    }
}

TEST_F(ShipStatusTest, RefusedPurchaseFlashesScrapAndStartsTheSharedBlink)
{
    ShipManager *ship = Ship("PLAYER_SHIP_HARD");
    ShipSystem *shields = ship->GetSystem(SYSTEM_SHIELDS);
    shields->iHackEffect = 2;
    shields->bUnderAttack = true;
    ShipStatus &s = Link(ship);
    enum { OVERLAY = 1, SCRAP_RED };
    Mark(s.shieldBoxPurple, OVERLAY);
    Mark(s.scrapIcon_red, SCRAP_RED);

    // Before any refusal the hacking overlay is steady.
    std::string overlay;
    for (int i = 0; i < 64; ++i) {
        Frame();
        overlay += Drawn(OVERLAY) ? "1" : "0";
    }
    EXPECT_EQ(overlay, std::string(64, '1'));
    EXPECT_FALSE(Drawn(SCRAP_RED));

    EventSystem::EventManager.AddEvent(6);
    // Sampled every 1/64 s for 3 s: red in the first half of each 0.66 s
    // cycle for 1.98 s, then the scrap counter rests while the overlay
    // keeps blinking.
    int redFrames = 0, overlayOn = 0;
    for (int i = 0; i < 3 * FRAMES_PER_SECOND; ++i) {
        Frame();
        const bool red = Drawn(SCRAP_RED);
        redFrames += red;
        overlayOn += Drawn(OVERLAY);
        if (i >= 2 * FRAMES_PER_SECOND) EXPECT_FALSE(red) << "frame " << i;
    }
    // 0.33 s of each of three cycles is about 21 frames.
    EXPECT_NEAR(redFrames, 3 * 21, 6);
    EXPECT_NEAR(overlayOn, 3 * FRAMES_PER_SECOND / 2, 8);
    EXPECT_FALSE(s.noMoneyTracker.Running());
    EXPECT_TRUE(s.flashTracker.Running());
}

}  // namespace

}  // namespace ShipStatus_test
