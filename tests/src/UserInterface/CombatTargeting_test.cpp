// labels: unit
// The combat view's targeting over the game's own ships: the target's
// layout, aiming and firing each kind of weapon, mind control, hacking and
// teleport clicks, the right click, the cursor, the weapon hotkey and the
// autofire block of the run save.  Every mouse position is a game-screen
// point as the application hands it over, so a wrong origin shows.

#include "UserInterface/CombatControl.h"

#include <cctype>

#include "CompleteShip.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/SystemControl.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace CombatTargeting_test {

namespace {

const Point COMBAT_ORIGIN(747, 0);

// A weapon of a kind the package does not sell yet.
WeaponBlueprint MakeWeapon(const std::string &name, int type, int shots, int length)
{
    WeaponBlueprint bp;
    bp.name = name;
    bp.type = type;
    bp.shots = shots;
    bp.length = length;
    bp.cooldown = 10.0f;
    bp.power = 1;
    return bp;
}

// A ship in play that counts as the flagship.
class FlagshipStandIn : public CompleteShip {
public:
    FlagshipStandIn() : CompleteShip(nullptr, false, 1) {}
    bool IsBoss() override { return true; }
};

class CombatTargeting : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 38);
        // No power column here: its anchors for the weapon and drone bars as
        // it leaves them for a ship without those systems.
        SystemControl::weapon_position = SystemControl::drone_position = Point(0, 0);
        ship_fixtures::SetSpeedFactor(60.0f / 64.0f);
        Settings::settings.difficulty = 1;
        Settings::SetModifier(false);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();
        MouseControl::Mouse = MouseControl();
        beam = MakeWeapon("TEST_BEAM", ProjectileFactory::FACTORY_BEAMS, 2, 120);
        bomb = MakeWeapon("TEST_BOMB", ProjectileFactory::FACTORY_BOMBS, 1, -1);
    }

    void TearDown() override
    {
        combat.reset();
        player.reset();
        enemy.reset();
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        Settings::SetModifier(false);
        MouseControl::Mouse = MouseControl();
        real_package::close();
    }

    std::unique_ptr<CompleteShip> MakeShip(const std::string &blueprint, int shipId)
    {
        const ShipBlueprint *bp = BlueprintManager::Blueprints.GetShipBlueprint(blueprint);
        EXPECT_NE(bp, nullptr) << blueprint;
        auto ship = std::make_unique<CompleteShip>(nullptr, shipId == 0, shipId);
        ship->OnInit(bp, 0);
        return ship;
    }

    // The player's ship linked as the interface links it, and a hostile
    // enemy made the target.
    void Start(const std::string &playerShip = "PLAYER_SHIP_MANTIS_2",
               const std::string &enemyShip = "ZV_REBEL_DESTROYER")
    {
        combat.reset();
        enemy.reset();
        player.reset();
        player = MakeShip(playerShip, 0);
        enemy = MakeShip(enemyShip, 1);
        Enemy().SetHostile(true);
        // The power column lays out the weapon and drone boxes the bars
        // stand under; without it they stand at the left edge.
        SystemControl::weapon_position = Point(0, 0);
        SystemControl::drone_position = Point(0, 0);
        combat = std::make_unique<CombatControl>();
        combat->LinkShip(player->shipManager);
        combat->OnInit(COMBAT_ORIGIN);
        combat->AddEnemyShip(enemy.get());
    }

    ShipManager &Player() { return *player->shipManager; }
    ShipManager &Enemy() { return *enemy->shipManager; }

    // Where the enemy ship's origin lies on the screen with the normal layout.
    Point EnemyOrigin()
    {
        const int w = ShipGraph::GetShipInfo(1)->shipBox.w;
        return Point(COMBAT_ORIGIN.x + 328 - w / 2, COMBAT_ORIGIN.y + 130 + Enemy().ship.vertical_shift);
    }

    // The screen point over a point of the enemy ship.
    Point OnEnemy(Pointf p) { return EnemyOrigin() + Point(static_cast<int>(p.x), static_cast<int>(p.y)); }

    int RoomAt(Pointf p)
    {
        return Enemy().ship.GetSelectedRoomId(Point(static_cast<int>(p.x), static_cast<int>(p.y)), false);
    }

    // A whole-pixel point inside an enemy room, where a beam may start.
    Pointf BeamStart()
    {
        const Pointf c = Enemy().GetRoomCenter(0);
        const Pointf start(static_cast<float>(static_cast<int>(c.x)), static_cast<float>(static_cast<int>(c.y)));
        EXPECT_EQ(RoomAt(start), 0);
        return start;
    }

    // The screen point over a room of the enemy ship (its centre).
    Point OnEnemyRoom(int room) { return OnEnemy(Enemy().GetRoomCenter(room)); }

    void MoveAndClick(Point screen)
    {
        combat->MouseMove(screen.x, screen.y);
        combat->MouseClick(screen.x, screen.y, false);
    }

    // Puts the weapon in the player's slot (ions fill the slots before it),
    // lets the weapon bar see it and arms its box.
    void Arm(int slot, const WeaponBlueprint *bp)
    {
        if (bp) {
            while (static_cast<int>(Player().GetWeaponList().size()) < slot) Player().AddWeapon(Ion(), -1);
            Player().AddWeapon(bp, slot);
            ASSERT_EQ(Player().GetWeaponSystem()->GetWeapon(slot)->blueprint, bp);
        }
        combat->weapControl.CheckWeapons();
        combat->weapControl.ArmWeapon(slot);
        ASSERT_NE(combat->weapControl.armedWeapon, nullptr);
    }

    ProjectileFactory &Weapon(int slot) { return *Player().GetWeaponSystem()->GetWeapon(slot); }
    // The aim the weapon was handed, in the order the points were clicked
    // (the weapon keeps them last first).
    std::vector<Pointf> Clicked(int slot)
    {
        const std::vector<Pointf> &aim = Weapon(slot).targets;
        return std::vector<Pointf>(aim.rbegin(), aim.rend());
    }

    const WeaponBlueprint *Laser2() { return BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1"); }
    const WeaponBlueprint *Ion() { return BlueprintManager::Blueprints.GetWeaponBlueprint("ION_1"); }

    ship_fixtures::RecordedGraphics graphics;
    WeaponBlueprint beam;
    WeaponBlueprint bomb;
    std::unique_ptr<CompleteShip> player;
    std::unique_ptr<CompleteShip> enemy;
    std::unique_ptr<CombatControl> combat;
};

std::vector<Pointf> Points(std::initializer_list<Pointf> list) { return list; }

void ExpectPoints(const std::vector<Pointf> &actual, const std::vector<Pointf> &expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 0.01f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 0.01f) << "point " << i;
    }
}

TEST_F(CombatTargeting, TargetLayoutFollowsTheShipBoxAndTheBossTests)
{
    // Odd widths halve toward zero; either boss name or a boss ship takes
    // the boss layout, a boss blueprint alone does not.
    struct Row {
        const char *name;  // blueprint name given to the enemy, or null
        bool bossShip;
        int boxWidth;
        bool boss;
        Point box;
        Point target;  // y without the ship's vertical shift for the normal layout
    } rows[] = {
        {nullptr, false, 300, false, Point(125, 45), Point(178, 130)},
        {nullptr, false, 301, false, Point(125, 45), Point(178, 130)},
        {nullptr, false, 303, false, Point(125, 45), Point(177, 130)},
        {"BOSS_1_EASY", false, 300, false, Point(125, 45), Point(178, 130)},
        {"BOSS_SPECIAL", false, 301, true, Point(5, 7), Point(119, 127)},
        {"BOSS_DEMO", false, 300, true, Point(5, 7), Point(119, 127)},
        {nullptr, true, 299, true, Point(5, 7), Point(120, 127)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name ? row.name : "-") + (row.bossShip ? " boss ship" : "") + " width " +
                     std::to_string(row.boxWidth));
        Start();
        if (row.name) Enemy().myBlueprint.blueprintName = row.name;
        ShipGraph::GetShipInfo(1)->shipBox.w = row.boxWidth;
        std::unique_ptr<CompleteShip> boss;
        CompleteShip *target = enemy.get();
        if (row.bossShip) {
            boss = std::make_unique<FlagshipStandIn>();
            boss->SetShip(enemy->shipManager);
            target = boss.get();
        }
        combat->Clear();
        combat->AddEnemyShip(target);
        EXPECT_EQ(combat->boss_visual, row.boss);
        EXPECT_EQ(combat->boxPosition, row.box);
        const int shift = row.boss ? 0 : Enemy().ship.vertical_shift;
        EXPECT_EQ(combat->targetPosition, row.target + Point(0, shift));
        EXPECT_EQ(combat->GetCurrentTarget(), enemy->shipManager);
        EXPECT_EQ(Player().current_target, enemy->shipManager);
        EXPECT_EQ(combat->weapControl.currentTarget, enemy->shipManager);
        EXPECT_EQ(combat->CurrentTargetIsBoss(), row.bossShip);
        combat->Clear();
        if (boss) boss->shipManager = nullptr;
    }

    // A second ship while one is targeted changes nothing but the layout flag.
    Start();
    Enemy().myBlueprint.blueprintName = "BOSS_SPECIAL";
    combat->Clear();
    combat->AddEnemyShip(enemy.get());
    ASSERT_TRUE(combat->boss_visual);
    const Point target = combat->targetPosition;
    auto other = MakeShip("ZV_RAIDER", 2);
    combat->AddEnemyShip(other.get());
    EXPECT_FALSE(combat->boss_visual);
    EXPECT_EQ(combat->currentTarget, enemy.get());
    EXPECT_EQ(combat->targetPosition, target);
}

TEST_F(CombatTargeting, OneClickFiresEveryShotOfAWeaponAtTheRoomCentre)
{
    Start();
    const int room = 0;
    const Pointf centre = Enemy().GetRoomCenter(room);
    Arm(1, Laser2());
    ASSERT_EQ(combat->weapControl.armedWeapon->NumTargetsRequired(), 2);

    MoveAndClick(OnEnemyRoom(room));

    ExpectPoints(Clicked(1), Points({centre, centre}));
    EXPECT_EQ(Weapon(1).targetId, 1);
    EXPECT_FALSE(Weapon(1).autoFiring);
    EXPECT_TRUE(combat->aimingPoints.empty());
    EXPECT_FALSE(combat->ValidPoint(combat->potentialAiming));
    EXPECT_EQ(combat->selectedRoom, -1);
    EXPECT_EQ(combat->weapControl.armedWeapon, nullptr);
}

TEST_F(CombatTargeting, TheModifierKeyInvertsAutofireForTheVolley)
{
    Start();
    Arm(0, Ion());
    Settings::SetModifier(true);
    MoveAndClick(OnEnemyRoom(1));
    EXPECT_EQ(Weapon(0).targets.size(), 1u);
    EXPECT_TRUE(Weapon(0).autoFiring);
}

TEST_F(CombatTargeting, ABeamStartsOverARoomAndEndsAtItsLengthBeyondTenPixels)
{
    Start();
    const Pointf start = BeamStart();
    Arm(1, &beam);

    // Off the ship the first click places nothing.
    MoveAndClick(Point(EnemyOrigin().x - 200, EnemyOrigin().y - 100));
    EXPECT_TRUE(combat->aimingPoints.empty());

    MoveAndClick(OnEnemy(start));
    ExpectPoints(combat->aimingPoints, Points({start}));
    EXPECT_TRUE(Weapon(1).targets.empty());

    // Within 10 pixels of the start (squared distance 100) the end is not
    // placed and a click does nothing.
    MoveAndClick(OnEnemy(Pointf(start.x + 6.0f, start.y + 8.0f)));
    EXPECT_FALSE(combat->ValidPoint(combat->potentialAiming));
    ExpectPoints(combat->aimingPoints, Points({start}));
    EXPECT_TRUE(Weapon(1).targets.empty());

    // Beyond, the end lies at the beam's length toward the mouse.
    MoveAndClick(OnEnemy(Pointf(start.x + 300.0f, start.y)));
    ExpectPoints(Clicked(1), Points({start, Pointf(start.x + 120.0f, start.y)}));
    EXPECT_EQ(Weapon(1).targetId, 1);
}

TEST_F(CombatTargeting, ABombDropsOnTheRoomOfTheOwnShipUnderTheMouse)
{
    Start();
    Arm(1, &bomb);
    const int ownRoom = 2;
    // The crew panel marks the own room under the mouse.
    combat->selectedSelfRoom = ownRoom;
    EXPECT_TRUE(combat->CanTargetSelf());
    MoveAndClick(Point(200, 300));

    ExpectPoints(Clicked(1), Points({Player().GetRoomCenter(ownRoom)}));
    EXPECT_EQ(Weapon(1).targetId, 0);
    EXPECT_EQ(combat->selectedSelfRoom, -1);
    EXPECT_TRUE(combat->aimingPoints.empty());
}

TEST_F(CombatTargeting, MindControlOverABlockedRoomExplainsWhy)
{
    struct Row {
        bool superShield;
        bool blackout;
        const char *equipment;  // added to the player's ship, or null
        const char *tooltip;    // null: the room is selected
    } rows[] = {
        {false, false, nullptr, nullptr},
        {false, true, nullptr, "mind_blocked_blackout"},
        {false, true, "LIFE_SCANNER", nullptr},
        {false, true, "slug", nullptr},
        {true, false, nullptr, "mind_blocked_shield"},
        {true, true, nullptr, "mind_blocked_shield"},
        {true, false, "ZOLTAN_BYPASS", nullptr},
        {true, true, "ZOLTAN_BYPASS", "mind_blocked_blackout"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string("shield ") + (row.superShield ? "1" : "0") + " blackout " +
                     (row.blackout ? "1" : "0") + " " + (row.equipment ? row.equipment : "-"));
        Start();
        MouseControl::Mouse = MouseControl();
        if (row.equipment) Player().AddEquipment(row.equipment);
        Player().mindSystem->bBlocked = row.superShield;
        Player().mindSystem->iArmed = 1;
        const int room = 1;
        Enemy().ship.vRoomList[room]->SetBlackout(row.blackout);

        const Point p = OnEnemyRoom(room);
        EXPECT_TRUE(combat->MouseMove(p.x, p.y));
        if (row.tooltip) {
            EXPECT_EQ(combat->selectedRoom, -1);
            EXPECT_EQ(MouseControl::Mouse.tooltip, Globals::Library.GetText(row.tooltip));
            EXPECT_TRUE(MouseControl::Mouse.bForceTooltip);
        } else {
            EXPECT_EQ(combat->selectedRoom, room);
            EXPECT_EQ(Enemy().ship.vRoomList[room]->GetSelected(), Selectable::STATE_SELECTED);
            EXPECT_EQ(MouseControl::Mouse.tooltip, "");
        }
    }
}

TEST_F(CombatTargeting, MindControlClickQueuesTheCrewOfTheRoom)
{
    Start();
    Player().mindSystem->iArmed = 1;
    ASSERT_FALSE(Enemy().GetCrewList().empty());
    CrewMember *victim = Enemy().GetCrewList().front();
    const int room = victim->iRoomId;
    MoveAndClick(OnEnemyRoom(room));
    EXPECT_EQ(Player().mindSystem->iQueuedTarget, room);
    EXPECT_EQ(Player().mindSystem->iQueuedShip, 1);
    for (CrewMember *crew : Player().mindSystem->queuedCrew) EXPECT_EQ(crew->iRoomId, room);
}

TEST_F(CombatTargeting, HackingAnEmptyRoomLaunchesWithoutASystem)
{
    Start("PLAYER_SHIP_JELLY_2");
    ASSERT_TRUE(Player().HasSystem(SYSTEM_HACKING));
    int empty = -1;
    for (int room = 0; room < static_cast<int>(Enemy().ship.vRoomList.size()); ++room) {
        if (!Enemy().GetSystemInRoom(room)) {
            empty = room;
            break;
        }
    }
    ASSERT_NE(empty, -1);
    Player().hackingSystem->bArmed = true;
    const Point p = OnEnemyRoom(empty);
    EXPECT_TRUE(combat->MouseMove(p.x, p.y));
    EXPECT_EQ(combat->selectedRoom, empty);
    EXPECT_NE(MouseControl::Mouse.tooltip.find(Player().hackingSystem->GetPulseTooltip(nullptr)), std::string::npos);

    combat->MouseClick(p.x, p.y, false);
    EXPECT_FALSE(combat->HackingArmed());
    EXPECT_EQ(Player().hackingSystem->queuedSystem, nullptr);
    EXPECT_EQ(combat->selectedRoom, -1);
    EXPECT_EQ(Enemy().ship.vRoomList[empty]->GetSelected(), Selectable::STATE_NOT_SELECTED);
}

// The game's own hacking texts, put together as the pulse button and the
// hacking cursor put them, read as one sentence each: the target's tooltip
// over the enemy's shields and over an empty room, and the pulse button's
// first line for every system.
TEST_F(CombatTargeting, HackingTooltipsReadAsOneSentence)
{
    Start("PLAYER_SHIP_JELLY_2");
    ASSERT_TRUE(Player().HasSystem(SYSTEM_HACKING));
    ASSERT_TRUE(Enemy().HasSystem(SYSTEM_SHIELDS));
    Player().hackingSystem->bArmed = true;
    const Point shields = OnEnemyRoom(Enemy().GetSystemRoom(SYSTEM_SHIELDS));
    EXPECT_TRUE(combat->MouseMove(shields.x, shields.y));
    EXPECT_EQ(MouseControl::Mouse.tooltip, "Hack this room: a pulse would disrupt the shield generator.");
    int empty = -1;
    for (int room = 0; room < static_cast<int>(Enemy().ship.vRoomList.size()) && empty < 0; ++room) {
        if (!Enemy().GetSystemInRoom(room)) empty = room;
    }
    ASSERT_NE(empty, -1);
    const Point nothing = OnEnemyRoom(empty);
    EXPECT_TRUE(combat->MouseMove(nothing.x, nothing.y));
    EXPECT_EQ(MouseControl::Mouse.tooltip,
              "Hack this room: a pulse would strike an empty room, where no system stands.");

    const std::string start = "Start a pulse to ";
    for (int id = 0; id <= 15; ++id) {
        const std::string name = ShipSystem::SystemIdToName(id);
        const std::string line = Globals::Library.FormatText("hack_activate", Globals::Library.GetText("hack_" + name));
        SCOPED_TRACE(name);
        ASSERT_EQ(line.rfind(start, 0), 0u) << line;
        const std::string rest = line.substr(start.size());
        // One sentence: a lower-case verb phrase, no stop before the end.
        EXPECT_TRUE(std::islower(static_cast<unsigned char>(rest[0]))) << line;
        EXPECT_EQ(line.find_first_of(".:!"), line.size() - 1) << line;
    }
    EXPECT_EQ(Globals::Library.FormatText("hack_button", "H"), "Launch the hacking drone at an enemy room (H).");
}

TEST_F(CombatTargeting, ATeleportOrderGoesOutOnceAndNeverWhileCloaked)
{
    Start();
    if (!Enemy().HasSystem(SYSTEM_CLOAKING)) Enemy().AddSystem(SYSTEM_CLOAKING);
    ASSERT_NE(Enemy().cloakSystem, nullptr);
    const int room = 3;

    Player().teleportSystem->iArmed = 1;
    MoveAndClick(OnEnemyRoom(room));
    EXPECT_EQ(combat->TeleporterArmed(), 0);
    EXPECT_EQ(combat->GetTeleportationCommand(), std::make_pair(room, 1));
    EXPECT_EQ(combat->GetTeleportationCommand(), std::make_pair(-1, 0));

    // While cloaked the order waits; a frame with nobody of ours aboard
    // drops its room.
    Player().teleportSystem->iArmed = 2;
    MoveAndClick(OnEnemyRoom(room));
    Enemy().cloakSystem->bTurnedOn = true;
    EXPECT_EQ(combat->GetTeleportationCommand(), std::make_pair(-1, 0));
    EXPECT_EQ(combat->teleportCommand, std::make_pair(room, 2));
    const Point over = OnEnemyRoom(room);
    combat->MouseMove(over.x, over.y);
    EXPECT_EQ(combat->selectedRoom, -1);
    Enemy().bContainsPlayerCrew = true;
    combat->OnLoop();
    EXPECT_EQ(combat->teleportCommand.first, room);
    Enemy().bContainsPlayerCrew = false;
    combat->OnLoop();
    EXPECT_EQ(combat->teleportCommand.first, -1);
    Enemy().cloakSystem->bTurnedOn = false;
    EXPECT_EQ(combat->GetTeleportationCommand(), std::make_pair(-1, 0));
}

TEST_F(CombatTargeting, AFrameWithoutATargetDisarmsTheTeleporterAndHacking)
{
    Start("PLAYER_SHIP_JELLY_2");
    TeleportSystem &teleporter = *Player().teleportSystem;
    combat->OnLoop();
    EXPECT_TRUE(teleporter.bCanSend);

    combat->Clear();
    EXPECT_EQ(combat->GetCurrentTarget(), nullptr);
    EXPECT_EQ(Player().current_target, nullptr);
    teleporter.iArmed = 1;
    Player().hackingSystem->bArmed = true;
    combat->teleportCommand = {4, 1};
    combat->OnLoop();
    EXPECT_FALSE(teleporter.bCanSend);
    EXPECT_FALSE(teleporter.bCanReceive);
    EXPECT_EQ(combat->TeleporterArmed(), 0);
    EXPECT_EQ(combat->teleportCommand, std::make_pair(-1, 0));
    EXPECT_FALSE(combat->HackingArmed());
    EXPECT_FALSE(combat->WeaponsArmed());
    const Point p = OnEnemyRoom(0);
    EXPECT_FALSE(combat->MouseMove(p.x, p.y));
    EXPECT_EQ(combat->selectedRoom, -1);
}

TEST_F(CombatTargeting, AWeaponHotkeyKeepsAQueuedTeleportOrder)
{
    Start();
    Player().GetWeaponSystem()->GetWeapon(0)->SetPowered(true);
    combat->weapControl.CheckWeapons();
    const int key = Settings::GetHotkey("weapon1");
    struct Row {
        bool queued;
        int armedAfter;
    } rows[] = {{false, 0}, {true, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.queued ? "order queued" : "no order");
        combat->weapControl.ArmWeapon(-1);
        Player().teleportSystem->iArmed = 1;
        combat->teleportCommand = row.queued ? std::make_pair(2, 1) : std::make_pair(-1, 0);
        combat->aimingPoints = {Pointf(5.0f, 5.0f)};
        combat->KeyDown(key);
        EXPECT_EQ(combat->weapControl.armedSlot, 0);
        EXPECT_EQ(combat->TeleporterArmed(), row.armedAfter);
        EXPECT_EQ(combat->teleportCommand.first, row.queued ? 2 : -1);
        EXPECT_TRUE(combat->aimingPoints.empty());
    }
}

TEST_F(CombatTargeting, ARightClickDisarmsEverythingAndSaysWhetherAnythingWasArmed)
{
    Start();
    EXPECT_FALSE(combat->MouseRClick(10, 10));

    Arm(0, nullptr);
    Player().teleportSystem->iArmed = 1;
    Player().mindSystem->iArmed = 1;
    combat->aimingPoints = {Pointf(5.0f, 5.0f)};
    const Point p = OnEnemyRoom(0);
    combat->MouseMove(p.x, p.y);
    EXPECT_TRUE(combat->MouseRClick(p.x, p.y));
    EXPECT_FALSE(combat->WeaponsArmed());
    EXPECT_EQ(combat->weapControl.armedWeapon, nullptr);
    EXPECT_EQ(combat->TeleporterArmed(), 0);
    EXPECT_EQ(combat->MindControlArmed(), 0);
    EXPECT_TRUE(combat->aimingPoints.empty());
    EXPECT_EQ(Enemy().ship.vRoomList[0]->GetSelected(), Selectable::STATE_NOT_SELECTED);
}

TEST_F(CombatTargeting, TheCursorNamesTheArmedSlotAndTheVolleysAutofire)
{
    Start();
    Arm(2, Ion());
    struct Row {
        bool modifier;
        bool autoFiring;
        int aiming;
    } rows[] = {{false, false, 3}, {true, false, 7}, {false, true, 7}, {true, true, 3}};
    for (const Row &row : rows) {
        Settings::SetModifier(row.modifier);
        combat->weapControl.autoFiring = row.autoFiring;
        combat->SetMouseCursor();
        EXPECT_EQ(MouseControl::Mouse.aiming_required, row.aiming) << row.modifier << row.autoFiring;
    }
    combat->DisarmWeapons();
    combat->SetMouseCursor();
    EXPECT_EQ(MouseControl::Mouse.aiming_required, 0);
}

TEST_F(CombatTargeting, AWeaponClickStartsFromNoAimPoints)
{
    // A beam that lost its power after its first point leaves that point
    // behind; the next weapon's click must not count it.
    struct Row {
        const char *weapon;
        int shots;
    } rows[] = {{"LASER_BURST_1", 2}, {"ION_1", 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.weapon);
        Start();
        Arm(1, &beam);
        MoveAndClick(OnEnemy(BeamStart()));
        ASSERT_EQ(combat->aimingPoints.size(), 1u);
        combat->weapControl.ArmWeapon(-1);

        const int room = 0;
        Arm(2, BlueprintManager::Blueprints.GetWeaponBlueprint(row.weapon));
        MoveAndClick(OnEnemyRoom(room));
        EXPECT_EQ(Clicked(2), std::vector<Pointf>(row.shots, Enemy().GetRoomCenter(room)));
    }
}

TEST_F(CombatTargeting, TheAutofireBlockIsReadFromVersionSeven)
{
    Start();
    combat->weapControl.autoFiring = true;
    int fd = FileHelper::createBinaryFile("combat.sav");
    combat->SaveState(fd);
    FileHelper::writeInt(fd, 77);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));

    struct Row {
        int version;
        bool autoFiring;
        int next;
    } rows[] = {{6, false, 1}, {7, true, 77}, {9, true, 77}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.version);
        CombatControl loaded;
        Settings::SetLoadingSaveVersion(row.version);
        fd = FileHelper::readBinaryFile("combat.sav");
        EXPECT_TRUE(loaded.LoadState(fd));
        EXPECT_EQ(loaded.weapControl.autoFiring, row.autoFiring);
        EXPECT_EQ(FileHelper::readInteger(fd), row.next);
        FileHelper::closeBinaryFile(fd);
    }

    // A version-7 file cut before the flag is damaged.
    fd = FileHelper::createBinaryFile("short.sav");
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    Settings::SetLoadingSaveVersion(7);
    fd = FileHelper::readBinaryFile("short.sav");
    CombatControl loaded;
    EXPECT_FALSE(loaded.LoadState(fd));
    EXPECT_TRUE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(fd);
    Settings::SetLoadingSaveVersion(0);
}

}  // namespace

}  // namespace CombatTargeting_test
