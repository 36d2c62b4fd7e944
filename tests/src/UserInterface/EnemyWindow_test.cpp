// labels: unit
// The enemy window over ships of the game's own package, drawn through the
// recording renderer: every enemy and boss blueprint as target (layout, the
// system box row on the screen, the status block with more shield layers
// than it has pips), the box row's start and its rebuilding, the enemy's
// jump-drive warning around the 5-second mark, and the name and stance
// lines.  Frames run at 1/64 s with the shared random source seeded.

#include "UserInterface/CombatControl.h"

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Room.h"
#include "Ship/Selectable.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/WindowFrame.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace EnemyWindow_test {

namespace {

// 1/64 s at 16 game steps a second.
constexpr float FRAME_SPEED = 0.25f;

// A target the window treats as a boss, as the flagship is.
class TestBoss : public CompleteShip {
public:
    using CompleteShip::CompleteShip;
    bool IsBoss() override { return true; }
};

class EnemyWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(FRAME_SPEED);
        Settings::settings.difficulty = 1;
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();

        player = std::make_unique<CompleteShip>(nullptr, true, 0);
        auto *own = new ShipManager(0);
        ASSERT_TRUE(own->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0));
        player->SetShip(own);
        combat = std::make_unique<CombatControl>();
        combat->LinkShip(own);
        combat->OnInit(Point(747, 0));
    }

    void TearDown() override
    {
        combat.reset();
        enemy.reset();
        player.reset();
        freetype::clearCache();
        // The weapon and crew quads the ships' drawing cached.
        ship_fixtures::FreeAnimationQuads();
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        real_package::close();
    }

    // The blueprint's ship, hostile, as the window's target.
    void Target(const std::string &name, bool boss)
    {
        if (enemy) {
            combat->Clear();
            enemy.reset();
        }
        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(name);
        ASSERT_NE(bp, nullptr) << name;
        enemy = boss ? std::make_unique<TestBoss>(nullptr, false, 1) : std::make_unique<CompleteShip>(nullptr, false, 1);
        auto *ship = new ShipManager(1);
        ASSERT_TRUE(ship->OnInit(bp, 0)) << name;
        enemy->SetShip(ship);
        ship->SetHostile(true);
        combat->AddEnemyShip(enemy.get());
    }

    ShipManager &Enemy() { return *enemy->shipManager; }

    void Frame()
    {
        combat->UpdateSysBoxes();
        combat->OnRenderCombat();
    }

    // The right-aligned texts drawn since the text cache was emptied.
    static std::vector<std::pair<std::string, Pointf>> RightAlignedTexts()
    {
        std::vector<std::pair<std::string, Pointf>> out;
        for (const auto &[key, item] : freetype::textCache) {
            if (key.align == FONT_ALIGN_RIGHT) out.emplace_back(key.text, Pointf(item.origin.x, item.origin.y));
        }
        return out;
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
    std::unique_ptr<CombatControl> combat;
};

// Every enemy and boss of the package as target (under the sanitizers),
// also through the states the window draws differently: the window lies on
// the screen and its box row inside it.
TEST_F(EnemyWindow, EveryEnemyAndBossBlueprintAsTarget)
{
    int checked = 0;
    for (const auto &[name, bp] : BlueprintManager::Blueprints.GetShipBlueprints()) {
        if (name.rfind("PLAYER_SHIP_", 0) == 0 || name == "DEFAULT") continue;
        SCOPED_TRACE(name);
        ++checked;
        const bool boss = name.rfind("BOSS_", 0) == 0;
        Target(name, boss);
        ASSERT_EQ(combat->boss_visual, boss);

        Frame();
        const std::vector<ShipSystem *> systems = Enemy().GetSystemList();
        ASSERT_EQ(combat->sysBoxes.size(), systems.size());
        const Point corner = combat->GetTargetBoxPosition();
        const Point size = combat->GetHostileBoxSize();
        ASSERT_GT(size.x, 1) << "the window image is in the package";
        EXPECT_LE(corner.x + size.x, 1280);
        EXPECT_LE(corner.y + size.y, 720);
        for (size_t i = 0; i < systems.size(); ++i) {
            EXPECT_EQ(combat->sysBoxes[i]->pSystem, systems[i]) << "box " << i;
            const Point at = combat->position + combat->sysBoxes[i]->location;
            EXPECT_GE(at.x, corner.x - 45) << "box " << i;
            EXPECT_LE(at.x + 30, corner.x + size.x) << "box " << i;
            EXPECT_GT(at.y, corner.y) << "box " << i;
            EXPECT_LT(at.y, corner.y + size.y) << "box " << i;
        }

        // A hacked network, seven charged layers, a super shield of 3 and an
        // escape under way.
        Shields *shields = Enemy().shieldSystem;
        if (shields) {
            shields->shields.power.first = 7;
            shields->shields.power.second = 7;
            shields->shields.power.super = {2, 3};
        }
        Enemy().SetShowHacking(true);
        enemy->shipAI.escaping = true;
        Frame();
        Enemy().SetShowHacking(false);
        Frame();
    }
    EXPECT_GE(checked, 1);
}

// Which pip images a shield state draws: a charged layer the charged pip,
// the others the empty one, both in their hacked form at a hack above 1; no
// more than the five pips of an array, however many layers.  An array read
// past its end would reach the next array (or the charge box after the
// last), so nothing else may be drawn.  The super shield uses its image for
// a maximum of 5 or 12, a framed rectangle otherwise.
TEST_F(EnemyWindow, ShieldPipsAndSuperShield)
{
    const struct {
        const char *what;
        int charged, layers, hack;
        std::pair<int, int> super;
        std::string pips;  // per pip: c charged, u empty, H hacked charged, h hacked empty
        int superImage;    // 5, 12 or 0 for none
    } cases[] = {
        {"two of three", 2, 3, 0, {0, 0}, "ccu", 0},
        {"hacked at level 1", 1, 3, 1, {0, 0}, "cuu", 0},
        {"hacked at level 2", 1, 3, 2, {0, 0}, "Hhh", 0},
        {"seven charged", 7, 7, 0, {0, 0}, "ccccc", 0},
        {"seven charged, hacked", 7, 7, 2, {0, 0}, "HHHHH", 0},
        {"seven empty, hacked", 0, 7, 2, {0, 0}, "hhhhh", 0},
        {"super shield of 5", 2, 2, 0, {3, 5}, "cc", 5},
        {"super shield of 12", 2, 2, 0, {3, 12}, "cc", 12},
        {"super shield of 3", 2, 2, 0, {3, 3}, "cc", 0},
    };
    ASSERT_NE(ResourceControl::GlobalResources.GetImageId("combatUI/box_hostiles_shield1.png"), nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Target("ZV_REBEL_CRUISER", false);
        // A fresh window: no pip has been drawn yet.
        combat = std::make_unique<CombatControl>();
        combat->LinkShip(player->shipManager);
        combat->OnInit(Point(747, 0));
        combat->AddEnemyShip(enemy.get());
        Shields *shields = Enemy().shieldSystem;
        ASSERT_NE(shields, nullptr);
        shields->shields.power.first = c.charged;
        shields->shields.power.second = c.layers;
        shields->shields.power.super = c.super;
        shields->shields.charger = 0.0f;
        shields->iHackEffect = c.hack;
        shields->bUnderAttack = c.hack > 0;
        ASSERT_EQ(Enemy().GetShieldPower().second, c.layers);

        combat->OnRenderCombat();

        std::string drawn(5, '.');
        for (int i = 0; i < 5; ++i) {
            const std::pair<char, CachedImage *> kinds[] = {
                {'c', &combat->shieldCircleCharged[i]},
                {'u', &combat->shieldCircleUncharged[i]},
                {'H', &combat->shieldCircleHackedCharged[i]},
                {'h', &combat->shieldCircleHacked[i]},
            };
            for (const auto &[mark, image] : kinds) {
                if (!image->primitive) continue;
                EXPECT_EQ(drawn[i], '.') << "two pips drawn at " << i;
                drawn[i] = mark;
            }
        }
        EXPECT_EQ(drawn, c.pips + std::string(5 - c.pips.size(), '.'));
        EXPECT_EQ(combat->shieldChargeBox.primitive, nullptr) << "no charge, no charge box";
        EXPECT_EQ(combat->superShieldBox5.primitive != nullptr, c.superImage == 5);
        EXPECT_EQ(combat->superShieldBox12.primitive != nullptr, c.superImage == 12);
        const int x = 23 * c.layers + 13;
        if (c.superImage == 5) EXPECT_EQ(Point(combat->superShieldBox5.x, combat->superShieldBox5.y), Point(x, 35));
        if (c.superImage == 12) EXPECT_EQ(Point(combat->superShieldBox12.x, combat->superShieldBox12.y), Point(x, 35));
    }
}

// An armed beam with its first point placed: the rooms its path would cross
// light up, here three rooms side by side on a level line from the first
// one's centre; without an end point only the room under the first point.
TEST_F(EnemyWindow, BeamPreviewHighlightsTheRoomsOnItsPath)
{
    Target("ZV_PIRATE_BRAWLER", false);
    Ship &ship = Enemy().ship;
    // Three rooms side by side, each touching the next, that a level line
    // through the first one's centre crosses.
    int row[3] = {-1, -1, -1};
    const int rooms = int(ship.vRoomList.size());
    auto across = [](const Globals::Rect &r, int y) { return r.y < y && y < r.y + r.h; };
    for (int a = 0; a < rooms && row[0] < 0; ++a) {
        const Globals::Rect ra = ship.vRoomList[a]->rect;
        const int y = ra.y + ra.h / 2;
        for (int b = 0; b < rooms && row[0] < 0; ++b) {
            const Globals::Rect rb = ship.vRoomList[b]->rect;
            if (rb.x != ra.x + ra.w || !across(rb, y)) continue;
            for (int c = 0; c < rooms && row[0] < 0; ++c) {
                const Globals::Rect rc = ship.vRoomList[c]->rect;
                if (rc.x == rb.x + rb.w && across(rc, y)) row[0] = a, row[1] = b, row[2] = c;
            }
        }
    }
    ASSERT_GE(row[0], 0) << "the ship needs three rooms side by side";

    ProjectileFactory beam(BlueprintManager::Blueprints.GetWeaponBlueprint("BEAM_1"), 0);
    ASSERT_EQ(beam.blueprint->type, ProjectileFactory::FACTORY_BEAMS);
    combat->weapControl.armedWeapon = &beam;
    const Pointf start = ship.GetRoomCenter(row[0]);
    auto level = [&ship, &start](int room) {
        const Globals::Rect r = ship.vRoomList[room]->rect;
        return Pointf(float(r.x + r.w / 2), start.y);
    };
    combat->aimingPoints = {start};
    const struct {
        const char *what;
        Pointf end;
        std::vector<int> lit;
    } cases[] = {
        {"across three rooms", level(row[2]), {row[0], row[1], row[2]}},
        {"into the next room", level(row[1]), {row[0], row[1]}},
        {"no end point yet", Pointf(-1.0f, -1.0f), {row[0]}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ship.SetSelectedRoom(row[2]);
        combat->potentialAiming = c.end;
        combat->OnRenderCombat();
        std::vector<int> lit;
        for (int i = 0; i < rooms; ++i) {
            if (ship.vRoomList[i]->GetSelected() == Selectable::STATE_SELECTED) lit.push_back(i);
        }
        std::vector<int> want = c.lit;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(lit, want);
    }
    combat->weapControl.armedWeapon = nullptr;
}

// A waiting teleport order marks its room: the send marker for mode 1, the
// return marker otherwise, its corner 20 pixels up and left of the room's
// centre; none without a room.
TEST_F(EnemyWindow, TeleportOrderMarksItsRoom)
{
    Target("ZV_REBEL_CRUISER", false);
    const Pointf center = Enemy().GetRoomCenter(2);
    const Point corner(int(center.x) - 20, int(center.y) - 20);
    const struct {
        std::pair<int, int> order;
        bool send, back;
    } cases[] = {{{2, 1}, true, false}, {{2, 2}, false, true}, {{-1, 1}, false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "room " << c.order.first << ", mode " << c.order.second);
        combat->teleportTarget_send = CachedImage("misc/teleport_placed_send.png", 0, 0);
        combat->teleportTarget_return = CachedImage("misc/teleport_placed_return.png", 0, 0);
        combat->teleportCommand = c.order;
        combat->OnRenderCombat();
        EXPECT_EQ(combat->teleportTarget_send.primitive != nullptr, c.send);
        EXPECT_EQ(combat->teleportTarget_return.primitive != nullptr, c.back);
        const CachedImage &drawn = c.send ? combat->teleportTarget_send : combat->teleportTarget_return;
        if (c.send || c.back) EXPECT_EQ(Point(drawn.x, drawn.y), corner);
    }
}

// The frame slot keeps a frame of the same rectangle and replaces any other.
TEST_F(EnemyWindow, HostileBoxFrameFollowsItsRectangle)
{
    WindowFrame *slot = nullptr;
    WindowFrame *first = combat->UpdateHostileBoxFrame(slot, Point(10, 20), Point(30, 40));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(slot, first);
    EXPECT_EQ(combat->UpdateHostileBoxFrame(slot, Point(10, 20), Point(30, 40)), first);
    WindowFrame *moved = combat->UpdateHostileBoxFrame(slot, Point(11, 20), Point(30, 40));
    ASSERT_EQ(slot, moved);
    const Globals::Rect rect = moved->GetRect();
    EXPECT_EQ(Point(rect.x, rect.y), Point(11, 20));
    EXPECT_EQ(Point(rect.w, rect.h), Point(30, 40));
    delete slot;
}

// The row starts 40 right of and 470 below the window's corner (80 and 535
// for a boss), 45 further left above 12 systems, one box every 30 pixels,
// all relative to the combat area.
TEST_F(EnemyWindow, SystemBoxRowStartsUnderTheWindow)
{
    const struct {
        bool boss;
        size_t systems;
        Point first;
    } cases[] = {
        {false, 12, Point(125 + 40, 45 + 470)},
        {false, 13, Point(125 + 40 - 45, 45 + 470)},
        {true, 12, Point(5 + 80, 7 + 535)},
        {true, 13, Point(5 + 80 - 45, 7 + 535)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.boss ? "boss, " : "enemy, ") << c.systems << " systems");
        Target("ZV_REBEL_CRUISER", c.boss);
        // Repeats of its own systems stand in for a longer list.
        const std::vector<ShipSystem *> own = Enemy().vSystemList;
        ASSERT_FALSE(own.empty());
        std::vector<ShipSystem *> padded;
        while (padded.size() < c.systems) padded.push_back(own[padded.size() % own.size()]);
        Enemy().vSystemList = padded;
        combat->UpdateSysBoxes();
        Enemy().vSystemList = own;

        ASSERT_EQ(combat->sysBoxes.size(), c.systems);
        for (size_t i = 0; i < c.systems; ++i) {
            EXPECT_EQ(combat->sysBoxes[i]->location.x, c.first.x + 30 * int(i)) << "box " << i;
            EXPECT_EQ(combat->sysBoxes[i]->location.y, c.first.y) << "box " << i;
        }
    }
}

// The boxes stay while the list stays; a new order or a lost system makes
// a new row in the list's order.
TEST_F(EnemyWindow, SystemBoxRowIsRebuiltOnlyWhenTheListChanges)
{
    Target("ZV_REBEL_CRUISER", false);
    combat->UpdateSysBoxes();
    const std::vector<SystemBox *> first = combat->sysBoxes;
    combat->UpdateSysBoxes();
    EXPECT_EQ(combat->sysBoxes, first);

    std::vector<ShipSystem *> &list = Enemy().vSystemList;
    const std::vector<ShipSystem *> own = list;
    ASSERT_GE(own.size(), 2u);
    std::swap(list[0], list[1]);
    combat->UpdateSysBoxes();
    ASSERT_EQ(combat->sysBoxes.size(), own.size());
    EXPECT_EQ(combat->sysBoxes[0]->pSystem, own[1]);
    EXPECT_EQ(combat->sysBoxes[1]->pSystem, own[0]);

    list.pop_back();
    combat->UpdateSysBoxes();
    EXPECT_EQ(combat->sysBoxes.size(), own.size() - 1);
    list = own;
}

// The warning of an escaping hostile target: steady while its escape timer
// is above 5, the imminent text at 5 and below, "delayed" while the drive
// cannot charge; otherwise none, and the flash timer goes back to 0.  It
// stands centred over the window, 15 pixels above it.
TEST_F(EnemyWindow, JumpDriveWarningAroundFiveSeconds)
{
    const struct {
        const char *what;
        bool escaping, hostile, dying, enginesHacked;
        float escapeTimer;
        const char *text;  // null: no warning
    } cases[] = {
        {"charging, 5.1 s left", true, true, false, false, 5.1f, "warning_zarvel_charging"},
        {"charging, 5.0 s left", true, true, false, false, 5.0f, "warning_zarvel_imminent"},
        {"drive stopped", true, true, false, true, 5.1f, "warning_zarvel_delayed"},
        {"not escaping", false, true, false, false, 5.1f, nullptr},
        {"neutral", true, false, false, false, 5.1f, nullptr},
        {"dying", true, true, true, false, 5.1f, nullptr},
    };
    Target("ZV_REBEL_CRUISER", false);
    ShipSystem *engines = Enemy().GetSystem(SYSTEM_ENGINES);
    ASSERT_NE(engines, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        enemy->shipAI.escaping = c.escaping;
        enemy->shipAI.escapeTimer = c.escapeTimer;
        Enemy().SetHostile(c.hostile);
        Enemy().bDestroyed = c.dying;
        engines->iHackEffect = c.enginesHacked ? 2 : 0;
        engines->bUnderAttack = c.enginesHacked;
        ASSERT_EQ(Enemy().JumpCharging(), !c.enginesHacked) << "the drive should charge unless hacked";
        combat->zarvelWarning.text = TextString("", true);
        combat->zarvel_timer.SetCurrentTime(0.3f);

        combat->OnRenderCombat();

        if (!c.text) {
            EXPECT_EQ(combat->zarvelWarning.text.GetText(), "");
            EXPECT_EQ(combat->zarvel_timer.CurrentTime(), 0.0f);
            continue;
        }
        EXPECT_EQ(combat->zarvelWarning.text.GetText(), Globals::Library.GetText(c.text));
        EXPECT_NE(combat->zarvel_timer.CurrentTime(), 0.3f) << "the flash timer advances";
        const Point corner = combat->GetTargetBoxPosition();
        EXPECT_EQ(combat->zarvelWarning.position, Point(corner.x + combat->GetHostileBoxSize().x / 2, corner.y - 15));
    }
    Enemy().bDestroyed = false;
}

// The two label lines at (corner.x + 380, corner.y + 35), 480 for a boss:
// class and stance, or while engines, piloting or oxygen are hacked what
// is hacked and what it costs; none while the hacking network shows.
TEST_F(EnemyWindow, NameAndStanceLines)
{
    const struct {
        const char *what;
        bool boss, hostile, network;
        int engines, pilot, oxygen;
        std::string first, second;
    } cases[] = {
        {"hostile", false, true, false, 0, 0, 0, "class", "stance hostile"},
        {"neutral", false, false, false, 0, 0, 0, "class", "stance neutral"},
        {"boss", true, true, false, 0, 0, 0, "class", "stance hostile"},
        {"piloting hacked", false, true, false, 0, 1, 0, "pilot_hacked", "evasion"},
        {"oxygen and piloting hacked", false, true, false, 0, 2, 1, "oxygen_hacked", "oxygen"},
        {"engines hacked", false, true, false, 1, 0, 1, "engines_hacked", "oxygen"},
        {"hacking network shown", false, true, true, 0, 0, 0, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Target("ZV_REBEL_CRUISER", c.boss);
        ShipManager &ship = Enemy();
        ship.SetHostile(c.hostile);
        ship.SetShowHacking(c.network);
        for (auto [id, level] : {std::pair(SYSTEM_ENGINES, c.engines), std::pair(SYSTEM_PILOT, c.pilot),
                                 std::pair(SYSTEM_OXYGEN, c.oxygen)}) {
            ShipSystem *system = ship.GetSystem(id);
            ASSERT_NE(system, nullptr) << id;
            system->iHackEffect = level;
            system->bUnderAttack = level > 0;
        }
        freetype::clearCache();
        combat->OnRenderCombat();

        const auto texts = RightAlignedTexts();
        if (c.first.empty()) {
            EXPECT_TRUE(texts.empty());
            continue;
        }
        auto fill = [](const std::string &id, const std::string &value) {
            return Globals::Library.FormatText(id, value);
        };
        std::string first = c.first == "class" ? fill("combat_class", ship.myBlueprint.shipClass.GetText())
                                               : Globals::Library.GetText(c.first);
        std::string second;
        if (c.second == "evasion") second = fill("current_evasion", std::to_string(ship.GetNetDodgeFactor()));
        if (c.second == "oxygen") second = fill("current_oxygen", std::to_string(ship.GetOxygenPercentage()));
        if (c.second.rfind("stance ", 0) == 0) {
            second = fill("combat_relationship", Globals::Library.GetText(c.second.substr(7)));
        }
        const Point corner = combat->GetTargetBoxPosition();
        const Pointf anchor(float(corner.x + (c.boss ? 480 : 380)), float(corner.y + 35));
        ASSERT_EQ(texts.size(), 2u);
        std::map<std::string, Pointf> byText(texts.begin(), texts.end());
        ASSERT_TRUE(byText.count(first)) << first;
        ASSERT_TRUE(byText.count("\n" + second)) << second;
        EXPECT_EQ(byText[first], anchor);
        EXPECT_EQ(byText["\n" + second], anchor);
    }
}

}  // namespace

}  // namespace EnemyWindow_test
