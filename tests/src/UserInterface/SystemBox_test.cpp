// labels: unit
// The system box headless, drawing recorded: what clicks, right clicks and
// keys do to a system's power and which sounds and warning follow, the
// hover square and the room highlight a key leaves, the tooltip text built
// from texts set up here (so each expected text can be read off the rules),
// the lock timer's pie steps, and the enemy view's box, which only shows.
// Frames run at 1/60 s with the shared random source seeded.

#include "UserInterface/SystemBox.h"

#include "Ship/Selectable.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SDLKey.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SystemBox_test {

namespace {

// 1/60 s at 16 game steps a second.
constexpr float FRAME_SPEED = 16.0f / 60.0f;
const Point BOX_AT(100, 300);

// Short texts whose pieces are easy to find in a whole tooltip.
const std::map<std::string, std::string> TEXTS = {
    {"bullet", "* \\1"},
    {"status", "Status:"},
    {"level", "Lv\\1: \\2"},
    {"manning_bonus", "Manned: \\1"},
    {"subsystem_manned", "boosted"},
    {"engine_skill", "dodge \\1"},
    {"full_powered", "full"},
    {"full_functional", "works"},
    {"partial_powered", "partial"},
    {"partial_functional", "part works"},
    {"unpowered", "unpowered"},
    {"unmanned", "unmanned"},
    {"damaged", "damaged"},
    {"destroyed", "destroyed"},
    {"temp_disabled", "limited"},
    {"ioned", "ioned"},
    {"on_fire", "burning"},
    {"sabotaged", "sabotaged"},
    {"hacked", "hacked"},
    {"zoltan", "zoltan"},
    {"add_power", "Add: \\1"},
    {"remove_power", "Remove: \\1"},
    {"remove_power_alt", "Shift+\\1 removes"},
    {"clonebay_health", "Heals \\1 (\\1)"},
    {"clonebay_damaged", " DAMAGED"},
    {"clone", "Clones"},
    {"hack_shields_player", "Hacked shields!"},
    {"shields_0", "One layer"},
    {"shields_1", "Two layers"},
    {"engine", "Engine \\1"},
    {"door_2", "Door two"},
    {"door_3", "Door three"},
    {"weapons_off", "Weapons off"},
    {"oxygen_off", "No air"},
    {"tooltip_shields", "SHIELDS"},
    {"tooltip_engines", "ENGINES"},
    {"tooltip_weapons", "WEAPONS"},
    {"tooltip_oxygen", "OXYGEN"},
    {"tooltip_doors", "DOORS"},
    {"tooltip_clonebay", "CLONE BAY"},
    {"tooltip_medbay", "MEDBAY"},
    {"tooltip_shields_enemy", "enemy shields"},
    {"keycap_none", "none"},
};

class SystemBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 40);
        ship_fixtures::SetSpeedFactor(FRAME_SPEED);
        for (ship_fixtures::TestShip *ship : {&player, &enemy}) ship_fixtures::BuildThreeRooms(*ship);
        Reactor(0, 8);
        Reactor(1, 8);
        Settings::ResetHotkeys();
        Settings::settings.colorblind = false;
        Globals::Library.Clear();
        Globals::Library.SetLanguage("");
        for (const auto &[id, text] : TEXTS) Globals::Library.dictionary[id] = text;
        MouseControl::Mouse.Reset();
        MouseControl::Mouse.lastTooltipText.clear();
        SoundControl::playedSounds = &sounds;
    }
    void TearDown() override
    {
        SoundControl::playedSounds = nullptr;
        boxes.clear();
        systems.clear();
        Globals::Library.Clear();
        Settings::ResetHotkeys();
        Settings::settings.colorblind = false;
        MouseControl::Mouse.Reset();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    static void Reactor(int ship, int size)
    {
        PowerManager &pm = *PowerManager::GetPowerManager(ship);
        pm = PowerManager();
        pm.currentPower.second = size;
    }

    // A system of the given level in room 1 with `power` reactor bars (as far
    // as the reactor gives them), and its box.
    SystemBox &Make(int id, int level, int power, bool playerUI = true)
    {
        const int ship = playerUI ? 0 : 1;
        systems.push_back(std::make_unique<ShipSystem>(id, 1, ship, level));
        ShipSystem &system = *systems.back();
        while (system.GetPowerLevel() > power && system.DecreasePower(true)) {
        }
        while (system.GetPowerLevel() < power && system.IncreasePower(1, true)) {
        }
        boxes.push_back(std::make_unique<SystemBox>(BOX_AT, &system, playerUI));
        sounds.clear();
        return *boxes.back();
    }

    static void Hover(SystemBox &box) { box.MouseMove(box.location.x + 32, box.location.y + 32); }
    static void Away(SystemBox &box) { box.MouseMove(0, 0); }

    std::vector<std::string> sounds;
    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::TestShip player{0};
    ship_fixtures::TestShip enemy{1};
    std::vector<std::unique_ptr<ShipSystem>> systems;
    std::vector<std::unique_ptr<SystemBox>> boxes;
};

enum Input { CLICK, CLICK_AWAY, RIGHT, RIGHT_AWAY, KEY, SHIFT_KEY, UN_KEY };
enum State { PLAIN, LOCKED, REACTOR_OF_ONE, DAMAGED };

// Engines (key s, "un_engines" bound to q for these cases) unless another
// system is named; clicks reach the box after the pointer moved over the
// icon's centre or off the box.
TEST_F(SystemBoxTest, InputChangesPowerWithItsSoundAndWarning)
{
    const struct Case {
        const char *what;
        int id;
        int level;
        int power;
        State state;
        Input input;
        int powerAfter;
        std::vector<std::string> sounds;
        bool warning;
    } cases[] = {
        {"click on the icon adds a bar", SYSTEM_ENGINES, 3, 1, PLAIN, CLICK, 2, {"powerUpSystem"}, false},
        {"click off the icon does nothing", SYSTEM_ENGINES, 3, 1, PLAIN, CLICK_AWAY, 1, {}, false},
        {"click at the level fails aloud", SYSTEM_ENGINES, 3, 3, PLAIN, CLICK, 3, {"powerUpFail"}, false},
        {"click on an empty reactor fails aloud", SYSTEM_ENGINES, 3, 1, REACTOR_OF_ONE, CLICK, 1, {"powerUpFail"},
         false},
        {"click past the damage fails aloud", SYSTEM_ENGINES, 3, 2, DAMAGED, CLICK, 2, {"powerUpFail"}, false},
        {"right click removes a bar", SYSTEM_ENGINES, 3, 2, PLAIN, RIGHT, 1, {"powerDownSystem"}, false},
        {"right click off the icon does nothing", SYSTEM_ENGINES, 3, 2, PLAIN, RIGHT_AWAY, 2, {}, false},
        {"right click at 0 is silent", SYSTEM_ENGINES, 3, 0, PLAIN, RIGHT, 0, {}, false},
        {"locked: click ignored", SYSTEM_ENGINES, 3, 1, LOCKED, CLICK, 1, {}, false},
        {"locked: right click ignored", SYSTEM_ENGINES, 3, 1, LOCKED, RIGHT, 1, {}, false},
        {"locked: key ignored", SYSTEM_ENGINES, 3, 1, LOCKED, KEY, 1, {}, false},
        {"key adds", SYSTEM_ENGINES, 3, 1, PLAIN, KEY, 2, {"powerUpSystem"}, false},
        {"shift with the key removes", SYSTEM_ENGINES, 3, 1, PLAIN, SHIFT_KEY, 0, {"powerDownSystem"}, false},
        {"the un_ key removes", SYSTEM_ENGINES, 3, 2, PLAIN, UN_KEY, 1, {"powerDownSystem"}, false},
        {"piloting is not clickable", SYSTEM_PILOT, 2, 2, PLAIN, CLICK, 2, {}, false},
        {"the clone bay answers the medical bay's key", SYSTEM_CLONEBAY, 2, 1, PLAIN, KEY, 2, {"powerUpSystem"},
         false},
        {"shields one below the top of an odd level warn", SYSTEM_SHIELDS, 3, 2, PLAIN, CLICK, 3, {"powerUpSystem"},
         true},
        {"the warning comes by key as well", SYSTEM_SHIELDS, 3, 2, PLAIN, KEY, 3, {"powerUpSystem"}, true},
        {"and the bar is still tried", SYSTEM_SHIELDS, 3, 2, REACTOR_OF_ONE, CLICK, 2, {"powerUpFail"}, true},
        {"an even level does not warn", SYSTEM_SHIELDS, 4, 3, PLAIN, CLICK, 4, {"powerUpSystem"}, false},
        {"nor does a shield two below", SYSTEM_SHIELDS, 3, 1, PLAIN, CLICK, 2, {"powerUpSystem"}, false},
        // The rule counts usable bars, so damage moves it.
        {"a damaged shield one below its usable bars warns", SYSTEM_SHIELDS, 3, 1, DAMAGED, CLICK, 2,
         {"powerUpSystem"}, true},
        {"a damaged shield at its usable bars does not", SYSTEM_SHIELDS, 3, 2, DAMAGED, CLICK, 2, {"powerUpFail"},
         false},
    };
    Settings::SetHotkey("un_engines", SDLK_q);
    const std::map<int, int> keys = {{SYSTEM_ENGINES, SDLK_s}, {SYSTEM_SHIELDS, SDLK_a}, {SYSTEM_CLONEBAY, SDLK_d}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reactor(0, 8);
        SystemBox &box = Make(c.id, c.level, c.power);
        ShipSystem &system = *box.pSystem;
        ASSERT_EQ(system.GetPowerLevel(), c.power);
        if (c.state == LOCKED) system.LockSystem(2);
        if (c.state == REACTOR_OF_ONE) PowerManager::GetPowerManager(0)->currentPower.second = c.power;
        if (c.state == DAMAGED) system.healthState.first = c.level - 1;

        if (c.input == CLICK_AWAY || c.input == RIGHT_AWAY) {
            Away(box);
        } else {
            Hover(box);
        }
        const int key = keys.count(c.id) ? keys.at(c.id) : 0;
        switch (c.input) {
        case CLICK:
        case CLICK_AWAY: box.MouseClick(false); break;
        case RIGHT:
        case RIGHT_AWAY: box.MouseRightClick(false); break;
        case KEY: box.KeyDown(key, false); break;
        case SHIFT_KEY: box.KeyDown(key, true); break;
        case UN_KEY: box.KeyDown(SDLK_q, false); break;
        }
        EXPECT_EQ(system.GetPowerLevel(), c.powerAfter);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(box.warning.tracker.running, c.warning);
        if (c.warning) {
            EXPECT_EQ(box.warning.text.GetData(), "warning_needs_upgrade");
        }
    }
}

// The icon's centre, strictly between 21 and 42 on both axes.
TEST_F(SystemBoxTest, HoverIsTheIconCentre)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 2, 1);
    const struct {
        int dx, dy;
        bool hover;
    } cases[] = {{21, 32, false}, {22, 32, true}, {41, 32, true}, {42, 32, false},
                 {32, 21, false}, {32, 22, true}, {32, 41, true}, {32, 42, false}};
    for (const auto &c : cases) {
        box.MouseMove(BOX_AT.x + c.dx, BOX_AT.y + c.dy);
        EXPECT_EQ(box.GetMouseHover(), c.hover) << "(" << c.dx << ", " << c.dy << ")";
    }
}

// The room lights while hovered and for 0.15 after a key, counted down by
// each pointer move at 0.0625 of the speed factor; a locked system neither
// lights nor counts down, an unclickable one stays dark.
TEST_F(SystemBoxTest, RoomHighlightFollowsHoverAndKeys)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 3, 1);
    ShipSystem &engines = *box.pSystem;
    Hover(box);
    EXPECT_EQ(engines.GetSelected(), Selectable::STATE_SELECTED);
    Away(box);
    EXPECT_EQ(engines.GetSelected(), Selectable::STATE_NOT_SELECTED);

    // 0.15 lasts 8 moves of 1/60 s (0.0167 each) and is gone after the 10th.
    box.KeyDown(SDLK_s, false);
    EXPECT_FLOAT_EQ(box.keyPressed, 0.15f);
    for (int i = 0; i < 8; ++i) Away(box);
    EXPECT_EQ(engines.GetSelected(), Selectable::STATE_SELECTED);
    Away(box);
    Away(box);
    EXPECT_EQ(engines.GetSelected(), Selectable::STATE_NOT_SELECTED);

    // Locked: hover sets the flag but the room is left as it was and the
    // key's highlight is not counted down.
    box.ForceMouseClick(true);
    EXPECT_FLOAT_EQ(box.keyPressed, 0.15f);
    engines.LockSystem(1);
    engines.SetSelected(Selectable::STATE_NOT_SELECTED);
    Hover(box);
    EXPECT_TRUE(box.GetMouseHover());
    EXPECT_EQ(engines.GetSelected(), Selectable::STATE_NOT_SELECTED);
    EXPECT_FLOAT_EQ(box.keyPressed, 0.15f);

    SystemBox &pilot = Make(SYSTEM_PILOT, 2, 2);
    Hover(pilot);
    EXPECT_EQ(pilot.pSystem->GetSelected(), Selectable::STATE_NOT_SELECTED);
}

// A hovered player's box hands the mouse its tooltip, 300 wide, and whether
// the system takes clicks; a locked system still shows it.
TEST_F(SystemBoxTest, HoveredBoxSetsTheMouseTooltip)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 2, 1);
    box.pSystem->LockSystem(1);
    Hover(box);
    box.OnLoop();
    const std::string shown = MouseControl::Mouse.tooltip;
    EXPECT_EQ(shown, box.GenerateTooltip());
    EXPECT_EQ(shown.rfind("ENGINES \n\n", 0), 0u);
    EXPECT_EQ(MouseControl::Mouse.overrideTooltipWidth, 300);
    EXPECT_TRUE(MouseControl::Mouse.valid);

    MouseControl::Mouse.Reset();
    SystemBox &pilot = Make(SYSTEM_PILOT, 2, 2);
    Hover(pilot);
    pilot.OnLoop();
    EXPECT_FALSE(MouseControl::Mouse.valid);

    MouseControl::Mouse.Reset();
    Away(pilot);
    pilot.OnLoop();
    EXPECT_TRUE(MouseControl::Mouse.tooltip.empty());
}

// Whole tooltips: head, then the body without its last character.
TEST_F(SystemBoxTest, TooltipsComparedWhole)
{
    const struct Case {
        const char *what;
        int id;
        int level;
        int power;
        void (*setup)(ShipSystem &);
        std::string want;
    } cases[] = {
        {"shields, full, default keys", SYSTEM_SHIELDS, 2, 2, [](ShipSystem &) {},
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* full \n* unmanned \n\nAdd: A \nShift+A removes "},
        {"both keys bound", SYSTEM_SHIELDS, 2, 2, [](ShipSystem &) { Settings::SetHotkey("un_shields", SDLK_q); },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* full \n* unmanned \n\nAdd: A \nRemove: Q "},
        {"only the un_ key bound", SYSTEM_SHIELDS, 2, 2,
         [](ShipSystem &) {
             Settings::SetHotkey("shields", 0);
             Settings::SetHotkey("un_shields", SDLK_q);
         },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* full \n* unmanned \n\nRemove: Q "},
        {"no key bound: no key lines, no blank line", SYSTEM_SHIELDS, 2, 2,
         [](ShipSystem &) { Settings::SetHotkey("shields", 0); },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* full \n* unmanned "},
        {"hacked while under attack", SYSTEM_SHIELDS, 2, 2,
         [](ShipSystem &s) {
             s.iHackEffect = 2;
             s.bUnderAttack = true;
         },
         "SHIELDS \n\nHacked shields! \n\nStatus:\n* full \n* ioned \n* hacked \n\nAdd: A \nShift+A removes "},
        {"a weak hack keeps the level text", SYSTEM_SHIELDS, 2, 2,
         [](ShipSystem &s) {
             s.iHackEffect = 1;
             s.bUnderAttack = true;
         },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* full \n* hacked \n\nAdd: A \nShift+A removes "},
        {"capped below its level", SYSTEM_SHIELDS, 4, 4, [](ShipSystem &s) { s.SetPowerCap(2); },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* partial \n* limited \n\nAdd: A \nShift+A removes "},
        {"a power loss, damaged and burning", SYSTEM_SHIELDS, 4, 2,
         [](ShipSystem &s) {
             s.SetPowerLoss(1);
             s.healthState.first = 3;
             s.bOnFire = true;
         },
         "SHIELDS \n\nLv2: One layer \n\nStatus:\n* partial \n* damaged \n* limited \n* burning \n\nAdd: A \n"
         "Shift+A removes "},
        {"manned engines", SYSTEM_ENGINES, 2, 2, [](ShipSystem &s) { s.iActiveManned = 2; }, ""},
        {"manned doors, no key for them", SYSTEM_DOORS, 2, 2, [](ShipSystem &s) { s.iActiveManned = 1; },
         "DOORS \n\nLv3: Door three \n\nManned: boosted \n\nStatus:\n* works "},
        {"unmanned doors", SYSTEM_DOORS, 2, 2, [](ShipSystem &) {},
         "DOORS \n\nLv2: Door two \n\nStatus:\n* works \n* unmanned "},
        {"sabotaged by an intruder", SYSTEM_DOORS, 2, 2,
         [](ShipSystem &s) {
             s.bOccupied = true;
             s.fDamageOverTime = 0.5f;
         },
         "DOORS \n\nLv2: Door two \n\nStatus:\n* works \n* sabotaged "},
        {"weapons never get a level text", SYSTEM_WEAPONS, 2, 0, [](ShipSystem &) {},
         "WEAPONS \n\nStatus:\n* unpowered \n\nAdd: W \nShift+W removes "},
        {"unpowered oxygen gets its off text", SYSTEM_OXYGEN, 2, 0, [](ShipSystem &) {},
         "OXYGEN \n\nNo air \n\nStatus:\n* unpowered \n\nAdd: F \nShift+F removes "},
        {"clone bay: its own head, the medical bay's keys", SYSTEM_CLONEBAY, 3, 3,
         [](ShipSystem &s) {
             s.AddDamage(1);
             s.CheckMaxPower();
             Settings::SetHotkey("un_medbay", SDLK_u);
         },
         "CLONE BAY \n\nHeals 16 (16) DAMAGED \n\nLv2: Clones \n\nStatus:\n* partial \n* damaged \n\nAdd: D \n"
         "Remove: U "},
        {"bonus power", SYSTEM_ENGINES, 2, 1, [](ShipSystem &s) { s.iBonusPower = 1; }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings::ResetHotkeys();
        Reactor(0, 8);
        SystemBox &box = Make(c.id, c.level, c.power);
        c.setup(*box.pSystem);
        std::string want = c.want;
        if (std::string(c.what) == "manned engines") {
            // Engine level texts carry a dodge figure; the manning text is the
            // engines skill at boost 2.
            want = "ENGINES \n\nLv2: " + ShipSystem::GetLevelDescription(SYSTEM_ENGINES, 1, true) + " \n\nManned: " +
                   ShipSystem::GetMannedDescription(1, 2) + " \n\nStatus:\n* full \n\nAdd: S \nShift+S removes ";
        } else if (std::string(c.what) == "bonus power") {
            want = "ENGINES \n\nLv2: " + ShipSystem::GetLevelDescription(SYSTEM_ENGINES, 1, true) +
                   " \n\nStatus:\n* full \n* unmanned \n* zoltan \n\nAdd: S \nShift+S removes ";
        }
        EXPECT_EQ(box.GenerateTooltip(), want);
    }
}

// The head comes from the system's own tooltip text and is loaded into the
// mouse on the way; an empty text keeps what the mouse had.
TEST_F(SystemBoxTest, TooltipHeadIsLoadedIntoTheMouse)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 2, 1);
    box.GenerateTooltip();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "ENGINES");

    Globals::Library.dictionary["tooltip_engines"] = "";
    MouseControl::Mouse.tooltip = "left over";
    EXPECT_EQ(box.GenerateTooltip().rfind("left over \n\n", 0), 0u);
}

// The enemy view's box: its tooltip is "tooltip_" + name + "_enemy" shown at
// once, and nothing it is sent changes the system's power or plays a sound.
TEST_F(SystemBoxTest, EnemyBoxOnlyShows)
{
    SystemBox &box = Make(SYSTEM_SHIELDS, 4, 2, false);
    ShipSystem &shields = *box.pSystem;
    const int power = shields.GetPowerLevel();
    Hover(box);
    box.OnLoop();
    EXPECT_EQ(MouseControl::Mouse.tooltip, "enemy shields");
    EXPECT_TRUE(MouseControl::Mouse.bForceTooltip);
    // An enemy box lights the room whether or not its system takes clicks.
    EXPECT_EQ(shields.GetSelected(), Selectable::STATE_SELECTED);

    box.MouseClick(false);
    box.MouseClick(true);
    box.MouseRightClick(false);
    box.MouseRightClick(true);
    box.ForceMouseClick(true);
    box.ForceMouseClick(false);
    box.KeyDown(SDLK_a, false);
    box.KeyDown(SDLK_a, true);
    EXPECT_EQ(shields.GetPowerLevel(), power);
    EXPECT_TRUE(sounds.empty());

    // Its status icons are made, the player's box has none.
    EXPECT_EQ(box.bPlayerUI, false);
    SystemBox &own = Make(SYSTEM_SHIELDS, 2, 2);
    EXPECT_EQ(own.brokenIcon, nullptr);
    EXPECT_EQ(own.lockIcon, nullptr);
    EXPECT_EQ(own.hackIcon, nullptr);
}

// The lock pie is built for step trunc(12 - current/goal x 12 + 1) and only
// rebuilt when the step changes; the lock's end drops it.
TEST_F(SystemBoxTest, LockPieSteps)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 2, 1);
    ShipSystem &engines = *box.pSystem;
    engines.LockSystem(1);
    const float goal = engines.GetLockTimer().CurrentGoal();
    ASSERT_GT(goal, 0.0f);

    const struct {
        float share;
        int step;
    } cases[] = {{0.0f, 13}, {0.5f, 7}, {0.52f, 6}, {0.99f, 1}};
    for (const auto &c : cases) {
        engines.SetLockTimer(c.share * goal);
        box.OnRender(false);
        EXPECT_EQ(box.lastTimerStencilCount, c.step) << c.share;
        EXPECT_NE(box.timerStencil, nullptr);
    }
    // Within the same step the pie stays.
    GL_Primitive *pie = box.timerStencil;
    engines.SetLockTimer(0.995f * goal);
    box.OnRender(false);
    EXPECT_EQ(box.timerStencil, pie);

    engines.UnlockSystem();
    box.OnRender(false);
    EXPECT_EQ(box.timerStencil, nullptr);
    EXPECT_EQ(box.lastTimerStencilCount, -1);

    SystemBox &enemyBox = Make(SYSTEM_ENGINES, 2, 1, false);
    enemyBox.pSystem->LockSystem(1);
    // The enemy view hides a lock its sensors cannot see.
    enemyBox.bShowPower = false;
    enemyBox.OnRender(true);
    EXPECT_EQ(enemyBox.timerStencil, nullptr);
    enemyBox.bShowPower = true;
    enemyBox.OnRender(true);
    EXPECT_NE(enemyBox.timerStencil, nullptr);
}

// The hit box follows the stack's top as drawn; a hacked system's bars are
// shown even when the sensors would hide them.
TEST_F(SystemBoxTest, HitBoxAndHackedBars)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 3, 1, false);
    box.bShowPower = false;
    box.topPower = 250;
    box.OnRender(true);
    EXPECT_EQ((std::vector<int>{box.hitBox.x, box.hitBox.y, box.hitBox.w, box.hitBox.h}),
              (std::vector<int>{BOX_AT.x + 24, 250 + 16, 15, BOX_AT.y - 250 + 15}));

    box.pSystem->iHackEffect = 1;
    box.pSystem->bUnderAttack = true;
    box.OnRender(true);
    EXPECT_TRUE(box.bShowPower);
}

// The height a touch box reserves for bars 6 high with gaps of 2: the larger
// of the status reserve (24 powered, 16 unpowered systems, boostable only)
// and manning plus status rows, then the bars above, with the shields' pair
// gaps; and the manning offset, that larger height less the rows.
TEST_F(SystemBoxTest, TapBoxSystemHeight)
{
    const struct Case {
        const char *what;
        int id;
        int level;
        int power;
        void (*setup)(ShipSystem &);
        int height;
        int offset;
    } cases[] = {
        {"engines", SYSTEM_ENGINES, 3, 1, [](ShipSystem &) {}, 24 + 16 - 2, 8},
        {"engines manned at 2", SYSTEM_ENGINES, 3, 1, [](ShipSystem &s) { s.iActiveManned = 2; }, 24 + 16 - 2, 0},
        {"engines locked", SYSTEM_ENGINES, 3, 1, [](ShipSystem &s) { s.LockSystem(1); }, 25 + 16 - 2, 0},
        {"engines burning and sabotaged", SYSTEM_ENGINES, 3, 1,
         [](ShipSystem &s) {
             s.bOnFire = true;
             s.bOccupied = true;
             s.fDamageOverTime = 1.0f;
         },
         22 + 24 + 16 - 2, 0},
        // A hack blocks the manning bonus: its 22 rows fit the reserve.
        {"engines hacked", SYSTEM_ENGINES, 3, 1,
         [](ShipSystem &s) {
             s.iHackEffect = 1;
             s.bUnderAttack = true;
         },
         24 + 16 - 2, 2},
        {"shields: one pair gap", SYSTEM_SHIELDS, 4, 2, [](ShipSystem &) {}, 24 + 24 - 2 + 4, 8},
        {"doors", SYSTEM_DOORS, 2, 2, [](ShipSystem &) {}, 16 + 8 - 2, 0},
        {"oxygen", SYSTEM_OXYGEN, 2, 1, [](ShipSystem &) {}, 0 + 8 - 2, 0},
        {"oxygen burning", SYSTEM_OXYGEN, 2, 1, [](ShipSystem &s) { s.bOnFire = true; }, 22 + 8 - 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reactor(0, 8);
        SystemBox &box = Make(c.id, c.level, c.power);
        c.setup(*box.pSystem);
        EXPECT_EQ(box.TapBoxSystemHeight(6, 2, false), c.height);
        EXPECT_EQ(box.TapBoxSystemHeight(6, 2, true), c.offset);
    }
}

// Level i answers for points strictly between 8i - 7 and 8i - 15 above the
// box's corner, inside the hit box's columns, up to the usable bars.
TEST_F(SystemBoxTest, PowerLevelAtPoint)
{
    SystemBox &box = Make(SYSTEM_ENGINES, 3, 1);
    box.OnRender(false);
    const int x = box.hitBox.x + 1;
    const struct {
        int x, y, level;
    } cases[] = {
        {x, BOX_AT.y, 1},          {x, BOX_AT.y + 6, 1},      {x, BOX_AT.y + 7, 0},
        {x, BOX_AT.y - 1, 0},      {x, BOX_AT.y - 2, 2},      {x, BOX_AT.y - 16, 3},
        {x, BOX_AT.y - 24, 0},     {box.hitBox.x, BOX_AT.y, 0}, {box.hitBox.x + box.hitBox.w, BOX_AT.y, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(box.GetPowerLevelAtPoint(Point(c.x, c.y)), c.level) << c.x << ", " << c.y;
    }
}

// The touch frame stacks upwards from its corner: bottom, the box height of
// stretched middle, each button's height with a separator between buttons,
// then the top; its hit box covers it all.  The same set-up keeps the
// primitives; any change rebuilds them.
TEST_F(SystemBoxTest, TapBoxFrameStacksUpwards)
{
    struct Image {
        const char *name;
        GL_Texture texture;
    } images[] = {
        {"img/ipad/systemUI/sysbox_bottom.png", {301, 40, 6}}, {"img/ipad/systemUI/sysbox_1px.png", {302, 40, 1}},
        {"img/ipad/systemUI/sysbox_separator.png", {303, 40, 2}}, {"img/ipad/systemUI/sysbox_top.png", {304, 40, 5}},
        {"img/ipad/systemUI/sysbox2_bottom.png", {305, 60, 6}}, {"img/ipad/systemUI/sysbox2_1px.png", {306, 60, 1}},
        {"img/ipad/systemUI/sysbox2_separator.png", {307, 60, 2}}, {"img/ipad/systemUI/sysbox2_top.png", {308, 60, 5}},
    };
    for (Image &image : images) ResourceControl::GlobalResources.images[image.name] = &image.texture;
    {
        TapBoxFrame frame;
        const auto box = [&frame] {
            const Globals::Rect &r = frame.hitBox;
            return std::vector<int>{r.x, r.y, r.w, r.h};
        };
        // 200 - 6 - 30 - 20 - 2 - 25 - 5 = 112.
        frame.Configure(Point(10, 200), false, 30, {20, 25});
        EXPECT_EQ(box(), (std::vector<int>{10, 112, 40, 88}));
        EXPECT_EQ(frame.primitives.size(), 6u);
        const std::vector<GL_Primitive *> built = frame.primitives;
        frame.Configure(Point(10, 200), false, 30, {20, 25});
        EXPECT_EQ(frame.primitives, built);

        frame.Configure(Point(10, 200), false, 31, {20, 25});
        EXPECT_EQ(box(), (std::vector<int>{10, 111, 40, 89}));
        frame.Configure(Point(10, 200), false, 31, {20});
        EXPECT_EQ(box(), (std::vector<int>{10, 138, 40, 62}));
        frame.Configure(Point(10, 200), true, 31, {20});
        EXPECT_EQ(box(), (std::vector<int>{10, 138, 60, 62}));
        frame.Configure(Point(12, 190), true, 31, {20});
        EXPECT_EQ(box(), (std::vector<int>{12, 128, 60, 62}));
    }
    for (Image &image : images) ResourceControl::GlobalResources.images.erase(image.name);
}

double touchNow = 0.0;
double TouchClock() { return touchNow; }

// Touch on the bars of engines at level 3, one touch from a point inside
// the hit box; moves are vertical offsets from it at times after the press.
// A drag counts after 9 pixels and sets the power to the start less a bar
// per 8 pixels down when the travel is 2 to 5 past a multiple of 8; a release
// at 1200 pixels a second or more sends it to an end and closes the box.
TEST_F(SystemBoxTest, TouchOpensAndDragsThePower)
{
    struct Step {
        TouchAction action;
        int dy;
        double t;
        bool outside = false;
    };
    const struct Case {
        const char *what;
        int power;
        bool lockedOpen;
        std::vector<Step> steps;
        bool tapped;
        int powerAfter;
        std::vector<std::string> sounds;
    } cases[] = {
        {"a press opens the box", 1, false, {{TOUCH_DOWN, 0, 0.0}}, true, 1, {}},
        {"a press and release keep it open", 1, false, {{TOUCH_DOWN, 0, 0.0}, {TOUCH_UP, 0, 0.5}}, true, 1, {}},
        {"a slow drag up adds a bar per 8 pixels", 1, false,
         {{TOUCH_DOWN, 0, 0.0}, {TOUCH_MOVE, -10, 0.1}, {TOUCH_MOVE, -18, 0.2}, {TOUCH_UP, -18, 0.3}}, false, 3,
         {"powerUpSystem", "powerUpSystem"}},
        {"9 pixels is not a drag yet", 1, false, {{TOUCH_DOWN, 0, 0.0}, {TOUCH_MOVE, -9, 0.1}}, true, 1, {}},
        {"a fling down empties it", 3, false,
         {{TOUCH_DOWN, 0, 0.0}, {TOUCH_MOVE, 10, 0.1}, {TOUCH_MOVE, 30, 0.11}, {TOUCH_UP, 30, 0.12}}, false, 0,
         {"powerDownSystem", "powerDownSystem"}},
        {"a fling up fills it", 0, false,
         {{TOUCH_DOWN, 0, 0.0}, {TOUCH_MOVE, -10, 0.1}, {TOUCH_MOVE, -30, 0.11}, {TOUCH_UP, -30, 0.12}}, false, 3,
         {"powerUpSystem", "powerUpSystem"}},
        {"a press elsewhere closes an open box", 1, false,
         {{TOUCH_DOWN, 0, 0.0}, {TOUCH_UP, 0, 0.1}, {TOUCH_DOWN, 0, 0.2, true}}, false, 1, {}},
        {"unless it was opened locked", 1, true, {{TOUCH_DOWN, 0, 0.0, true}}, true, 1, {}},
        {"a cancel closes it", 1, false, {{TOUCH_DOWN, 0, 0.0}, {TOUCH_CANCEL, 0, 0.1}}, false, 1, {}},
    };
    SystemBox::clock = TouchClock;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Reactor(0, 8);
        SystemBox &box = Make(SYSTEM_ENGINES, 3, c.power);
        box.OnRender(false);
        const Point p(box.hitBox.x + box.hitBox.w / 2, box.hitBox.y + box.hitBox.h / 2);
        if (c.lockedOpen) box.ForceTapped(true);
        for (const Step &step : c.steps) {
            touchNow = 100.0 + step.t;
            const Point at = step.outside ? Point(0, 0) : Point(p.x, p.y + step.dy);
            const Point from = step.outside ? at : p;
            box.OnTouch(step.action, 5, at.x, at.y, from.x, from.y);
        }
        EXPECT_EQ(box.tapped, c.tapped);
        EXPECT_EQ(box.pSystem->GetPowerLevel(), c.powerAfter);
        EXPECT_EQ(sounds, c.sounds);
        EXPECT_EQ(box.pSystem->GetSelected(),
                  c.tapped ? Selectable::STATE_SELECTED : Selectable::STATE_NOT_SELECTED);
    }

    // The enemy's box only follows hover.
    SystemBox &enemyBox = Make(SYSTEM_ENGINES, 3, 1, false);
    enemyBox.OnRender(true);
    const Point p(enemyBox.hitBox.x + 5, enemyBox.hitBox.y + 5);
    enemyBox.OnTouch(TOUCH_DOWN, 5, p.x, p.y, p.x, p.y);
    EXPECT_TRUE(enemyBox.GetMouseHover());
    enemyBox.OnTouch(TOUCH_MOVE, 5, p.x, p.y - 40, p.x, p.y);
    enemyBox.OnTouch(TOUCH_UP, 5, p.x, p.y - 40, p.x, p.y);
    EXPECT_FALSE(enemyBox.GetMouseHover());
    EXPECT_FALSE(enemyBox.tapped);
    EXPECT_EQ(enemyBox.pSystem->GetPowerLevel(), 1);
    SystemBox::clock = time_now;
}

}  // namespace

}  // namespace SystemBox_test
