// labels: unit
// What shots, beams and hazards do to a whole ship: a hit in a room with its
// dodge, fire or breach, armour rolls, hull buster, lockdown and message; the
// crew and system parts of a hit; evasion; the shield crossing; beams room by
// room and cell by cell; sun flares and pulsar pulses.  Decisive draws are
// scripted; the rest come from the seeded source, and the number of draws a
// step makes is checked where its order matters.

#include "Gameplay/Projectile.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CFPS.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/EventSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "ship_fixtures.h"

namespace ShipManagerDamage_test {

namespace {

constexpr float ION_R = 40.0f / 255.0f;
constexpr float SYS_G = 100.0f / 255.0f;

// Pixel points inside each room of the fixture.
const Pointf ROOM0(50.0f, 50.0f);   // oxygen, level 2
const Pointf ROOM1(120.0f, 50.0f);  // no system
const Pointf ROOM2(190.0f, 50.0f);  // spare 1 x 1 room

// The enemy ship (id 1): room 0 is 2 x 2 squares at grid (1, 1) holding an
// oxygen system of level 2, room 1 is 2 x 2 at (3, 1) without a system,
// room 2 is 1 x 1 at (5, 1).  Hull 30 of 30, a 10-bar reactor.
class ShipDamage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        EventSystem::EventManager = EventSystem();
        ResetAchievementLog();
        Settings::settings.bDlcEnabled = true;
        CFPS::FPSControl = CFPS{};
        ship_fixtures::SetSpeedFactor(1.0f);
        Build(1);
    }

    // The three rooms on ship `id`, hull 30 of 30, a 10-bar reactor and the
    // oxygen system in room 0.
    void Build(int id)
    {
        crew.clear();
        sm.reset();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(id)->currentPower.second = 10;
        sm = std::make_unique<ShipManager>(id);
        Ship &s = sm->ship;
        s.vRoomList = {new Room(id, 1, 1, 2, 2, 0), new Room(id, 3, 1, 2, 2, 1), new Room(id, 5, 1, 1, 1, 2)};
        s.vDoorList = {new Door(0, 1, 3 * 35, 35, true, 0, id), new Door(1, 2, 5 * 35, 35, true, 1, id)};
        ShipGraph::GetShipInfo(id)->OnInit(s.GetRoomListConst(), s.GetDoorListConst());
        s.FindOuterWalls();
        s.hullIntegrity = {30, 30};
        sm->fireSpreader.OnInit();
        oxygen = Install(new ShipSystem(SYSTEM_OXYGEN, 0, id, 2));
    }

    void TearDown() override
    {
        crew.clear();
        sm.reset();
        BlueprintManager::Blueprints.augmentBlueprints.clear();
        BlueprintManager::Blueprints.weaponBlueprints.clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        Settings::settings.bDlcEnabled = false;
        CFPS::FPSControl = CFPS{};
    }

    template <typename T>
    T *Install(T *system)
    {
        sm->vSystemList.push_back(system);
        sm->RemapSystemKeys();
        return system;
    }

    Shields *InstallShields(int room, int level)
    {
        sm->shieldSystem = Install(new Shields(room, 1, level, "enemy_shields"));
        return sm->shieldSystem;
    }

    void Augment(const std::string &name, float value)
    {
        BlueprintManager::Blueprints.augmentBlueprints[name].value = value;
        sm->AddAugmentation(name);
    }

    CrewMember *Board(int side, int room)
    {
        CrewBlueprint bp;
        bp.name = "human";
        crew.push_back(std::make_unique<CrewMember>(bp, side, side != 1, nullptr));
        CrewMember *c = crew.back().get();
        c->SetCurrentShip(1);
        c->SetShip(&sm->ship);
        c->SetRoom(room);
        sm->vCrewList.push_back(c);
        return c;
    }

    // The messages since the last call: "num" for a plain number of more
    // than one digit, "word" for MISS or RESIST (one image, plain colour),
    // "ion" and "sys" for the coloured ones.
    std::vector<std::string> Messages()
    {
        std::vector<std::string> out;
        for (DamageMessage *m : sm->damMessages) {
            if (m->color.r == ION_R) {
                out.push_back("ion");
            } else if (m->color.g == SYS_G) {
                out.push_back("sys");
            } else {
                out.push_back(m->primitives.size() > 1 ? "num" : "word");
            }
            delete m;
        }
        sm->damMessages.clear();
        return out;
    }

    long long Draws() const { return Globals::RNG.DrawCount(); }
    int Hull() const { return sm->ship.hullIntegrity.first; }
    bool Breached(int room) { return sm->ship.ContainsHullBreach(room).second > 0; }
    bool Burning(int room) { return sm->fireSpreader.CountInRoom(room) > 0; }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<ShipManager> sm;
    std::vector<std::unique_ptr<CrewMember>> crew;
    ShipSystem *oxygen = nullptr;
};

using Words = std::vector<std::string>;

/*------------------------------- A hit in a room ------------------------------*/

TEST_F(ShipDamage, DamageAreaRows)
{
    struct Row {
        const char *name;
        Pointf at;
        Damage damage;
        float rock, casing;        // augment values, 0 for none
        std::vector<int> draws;    // scripted first draws
        int hull;                  // after the hit
        int oxygenHealth;
        bool fire, breach;
        Words messages;
        long long drawn;           // draws made in all
    };
    const auto D = [](int dmg) {
        Damage d;
        d.iDamage = dmg;
        return d;
    };
    const auto With = [](Damage d, auto set) {
        set(d);
        return d;
    };
    const Row rows[] = {
        {"plain hit, no system", ROOM1, D(12), 0, 0, {9, 9}, 18, 2, false, false, {"num"}, 3},
        {"plain hit on the system", ROOM0, D(12), 0, 0, {9, 9}, 18, 0, false, false, {"num"}, 3},
        {"fire, and no breach roll", ROOM1, With(D(12), [](Damage &d) { d.fireChance = 3; d.breachChance = 10; }),
         0, 0, {2}, 18, 2, true, false, {"num"}, 1 + 4 + 1},
        {"no fire, then a breach", ROOM1, With(D(12), [](Damage &d) { d.fireChance = 3; d.breachChance = 5; }),
         0, 0, {3, 4}, 18, 2, false, true, {"num"}, 2 + 1 + 1},
        {"breach roll missed", ROOM1, With(D(12), [](Damage &d) { d.breachChance = 5; }), 0, 0, {9, 5}, 18, 2,
         false, false, {"num"}, 3},
        {"rock armour resists", ROOM1, D(12), 0.5f, 0, {49, 9, 9}, 30, 2, false, false, {"word"}, 4},
        {"rock armour roll fails", ROOM1, D(12), 0.5f, 0, {50, 9, 9}, 18, 2, false, false, {"num"}, 4},
        {"rock armour, certain breach", ROOM1, With(D(12), [](Damage &d) { d.breachChance = 10; }), 0.5f, 0,
         {0, 9, 9}, 18, 2, false, true, {"num"}, 5},
        {"rock armour blocks a likely breach", ROOM1, With(D(12), [](Damage &d) { d.breachChance = 9; }), 0.5f, 0,
         {0, 9, 0}, 30, 2, false, false, {"word"}, 4},
        {"rock armour, negative damage heals", ROOM1, D(-3), 0.5f, 0, {0, 9, 9}, 33, 2, false, false, {}, 3},
        {"casing keeps the bars off", ROOM0, D(12), 0, 0.5f, {9, 9, 0}, 18, 2, false, false, {"word"}, 4},
        {"casing fails", ROOM0, D(12), 0, 0.5f, {9, 9, 50}, 18, 0, false, false, {"num"}, 4},
        {"casing drawn without a system", ROOM1, D(12), 0, 0.5f, {9, 9, 0}, 18, 2, false, false, {"num"}, 4},
        {"casing and system damage", ROOM0, With(D(0), [](Damage &d) { d.iSystemDamage = 1; }), 0, 0.5f,
         {9, 9, 0}, 30, 2, false, false, {"word"}, 4},
        {"system damage alone", ROOM0, With(D(0), [](Damage &d) { d.iSystemDamage = 1; }), 0, 0, {9, 9}, 30, 1,
         false, false, {"sys"}, 3},
        {"hull buster without a system", ROOM1, With(D(10), [](Damage &d) { d.bHullBuster = true; }), 0, 0,
         {9, 9}, 10, 2, false, false, {"num"}, 3},
        {"hull buster on a system", ROOM0, With(D(10), [](Damage &d) { d.bHullBuster = true; }), 0, 0, {9, 9}, 20,
         0, false, false, {"num"}, 3},
    };
    for (const Row &r : rows) {
        TearDown();
        SetUp();
        if (r.rock > 0) Augment("ROCK_ARMOR", r.rock);
        if (r.casing > 0) Augment("SYSTEM_CASING", r.casing);
        for (int v : r.draws) Globals::RNG.QueueForTest({v});
        const long long before = Draws();
        EXPECT_TRUE(sm->DamageArea(r.at, r.damage, false)) << r.name;
        EXPECT_EQ(Hull(), r.hull) << r.name;
        EXPECT_EQ(sm->iLastDamage, r.hull == 30 ? 0 : 30 - r.hull) << r.name;
        EXPECT_EQ(oxygen->GetHealthState(), r.oxygenHealth) << r.name;
        const int room = r.at.x == ROOM0.x ? 0 : 1;
        EXPECT_EQ(Burning(room), r.fire) << r.name;
        EXPECT_EQ(Breached(room), r.breach) << r.name;
        EXPECT_EQ(Messages(), r.messages) << r.name;
        EXPECT_EQ(Draws() - before, r.drawn) << r.name;
    }
}

TEST_F(ShipDamage, DodgesAndMisses)
{
    Damage d;
    d.iDamage = 4;
    // Outside every room: no hit and nothing drawn.
    long long before = Draws();
    EXPECT_FALSE(sm->DamageArea(Pointf(500.0f, 500.0f), d, false));
    EXPECT_EQ(Draws(), before);

    // A ship that is not hostile dodges without a draw, with a MISS.
    sm->hostile = false;
    before = Draws();
    EXPECT_FALSE(sm->DamageArea(ROOM1, d, false));
    EXPECT_EQ(Draws() - before, 1);  // the message's own
    EXPECT_EQ(Messages(), Words{"word"});
    EXPECT_EQ(Hull(), 30);

    // A jumping ship dodges even a forced hit, silently.
    sm->hostile = true;
    sm->bJumping = true;
    before = Draws();
    sm->DamageTarget(ROOM1, d);
    EXPECT_EQ(Draws(), before);
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(Hull(), 30);
    sm->bJumping = false;

    // Cloaked: 60 evasion from the cloak alone; the draw decides and the
    // missed damage is counted.
    auto *cloak = Install(new CloakingSystem(SYSTEM_CLOAKING, 2, 1, 1));
    sm->cloakSystem = cloak;
    cloak->bTurnedOn = true;
    Globals::RNG.QueueForTest({59});
    EXPECT_FALSE(sm->DamageArea(ROOM1, d, false));
    EXPECT_EQ(sm->damageCloaked, 4);
    EXPECT_EQ(Messages(), Words{"word"});
    Globals::RNG.QueueForTest({60, 9, 9});
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, false));
    EXPECT_EQ(Hull(), 26);
    EXPECT_EQ(sm->damageCloaked, 4);
    // A forced hit skips the roll: fire and breach draws come first.
    Globals::RNG.QueueForTest({9, 9});
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    EXPECT_EQ(Hull(), 22);
    Messages();
}

TEST_F(ShipDamage, LockdownWhetherOrNotTheHullIsHurt)
{
    Augment("ROCK_ARMOR", 1.0f);
    Damage d;
    d.iDamage = 3;
    d.bLockdown = true;
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, false));
    EXPECT_EQ(Hull(), 30);
    EXPECT_TRUE(sm->ship.RoomLocked(1));
    EXPECT_FALSE(sm->ship.RoomLocked(0));
    d.bLockdown = false;
    EXPECT_TRUE(sm->DamageArea(ROOM0, d, false));
    EXPECT_FALSE(sm->ship.RoomLocked(0));
}

TEST_F(ShipDamage, CrystalShardThatEndsTheEnemyEarnsItsAchievement)
{
    struct Case {
        int ship;
        bool shard;
        int hull;
        bool earned;
    } cases[] = {
        {1, true, 5, true},
        {1, false, 5, false},
        {1, true, 20, false},  // not the last blow
        {0, true, 5, false},   // the player's ship
    };
    for (const Case &c : cases) {
        ResetAchievementLog();
        Build(c.ship);
        sm->ship.hullIntegrity = {c.hull, 30};
        Damage d;
        d.iDamage = 6;
        d.crystalShard = c.shard;
        Globals::RNG.QueueForTest({9, 9});
        EXPECT_TRUE(sm->DamageArea(ROOM0, d, true));
        const bool earned =
            std::find(awardedAchievements.begin(), awardedAchievements.end(), "ACH_CRYSTAL_SHARD") !=
            awardedAchievements.end();
        EXPECT_EQ(earned, c.earned) << c.ship << " " << c.shard << " " << c.hull;
    }
}

TEST_F(ShipDamage, CrystalCounterShot)
{
    WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints["CRYSTAL_1"];
    bp.name = "CRYSTAL_1";
    bp.damage.iDamage = 4;
    bp.damage.breachChance = 7;
    Augment("CRYSTAL_SHARDS", 0.25f);
    Damage d;
    d.iDamage = 2;
    // Without a target there is nothing to shoot back at: no draw.
    Globals::RNG.QueueForTest({9, 9});
    long long before = Draws();
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    EXPECT_EQ(Draws() - before, 3);  // fire, breach, message
    EXPECT_TRUE(sm->superBarrage.empty());

    ShipManager other(0);
    sm->current_target = &other;
    Globals::RNG.QueueForTest({9, 9, 25});
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    EXPECT_TRUE(sm->superBarrage.empty());  // 25 is not below 25

    // The target has no rooms: its point costs no draw, the heading is next.
    Globals::RNG.QueueForTest({9, 9, 24, 123});
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    ASSERT_EQ(sm->superBarrage.size(), 1u);
    std::unique_ptr<Projectile> shard(sm->superBarrage.back());
    sm->superBarrage.clear();
    EXPECT_EQ(shard->position, ROOM1);
    EXPECT_EQ(shard->destinationSpace, 0);
    EXPECT_EQ(shard->currentSpace, 1);
    EXPECT_FLOAT_EQ(shard->heading, 123.0f);
    EXPECT_EQ(shard->ownerId, -1);
    EXPECT_EQ(shard->damage.iDamage, 1);
    EXPECT_TRUE(shard->damage.crystalShard);
    EXPECT_EQ(shard->damage.breachChance, 7);

    // No hull damage, no shard roll.
    Augment("ROCK_ARMOR", 1.0f);
    before = Draws();
    Globals::RNG.QueueForTest({0, 9, 9});
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    EXPECT_EQ(Draws() - before, 4);  // armour, fire, breach, message
    EXPECT_TRUE(sm->superBarrage.empty());
    sm->current_target = nullptr;
    Messages();
}

/*------------------------------ Crew and systems ------------------------------*/

TEST_F(ShipDamage, DamageCrewRows)
{
    struct Row {
        const char *name;
        int side;  // the crew member's ship
        Damage damage;
        bool dlc;
        int stunDraw;
        float start, health;
        float stun;
    };
    const auto D = [](int dmg, int pers, int owner, bool friendly, int stunChance, int stun) {
        Damage d;
        d.iDamage = dmg;
        d.iPersDamage = pers;
        d.ownerId = owner;
        d.bFriendlyFire = friendly;
        d.stunChance = stunChance;
        d.iStun = stun;
        return d;
    };
    const Row rows[] = {
        {"enemy shot hurts 15 a point", 1, D(2, 0, 0, false, 0, 0), true, 9, 100.0f, 70.0f, 0.0f},
        {"personnel damage adds", 1, D(1, 2, 0, false, 0, 0), true, 9, 100.0f, 55.0f, 0.0f},
        {"own shot spares without friendly fire", 0, D(2, 0, 0, false, 10, 5), true, 0, 100.0f, 100.0f, 0.0f},
        {"own shot with friendly fire hurts", 0, D(2, 0, 0, true, 0, 0), true, 9, 100.0f, 70.0f, 0.0f},
        {"given stun seconds", 1, D(0, 0, 0, false, 0, 2), true, 9, 100.0f, 100.0f, 2.0f},
        {"stun roll", 1, D(0, 0, 0, false, 3, 0), true, 2, 100.0f, 100.0f, 3.0f},
        {"stun roll keeps a longer stun", 1, D(0, 0, 0, false, 3, 5), true, 2, 100.0f, 100.0f, 5.0f},
        {"stun roll missed", 1, D(0, 0, 0, false, 3, 0), true, 3, 100.0f, 100.0f, 0.0f},
        {"stun roll without the advanced content", 1, D(0, 0, 0, false, 3, 0), false, 0, 100.0f, 100.0f, 0.0f},
        {"negative damage spares the enemy", 1, D(0, -2, 0, true, 0, 0), true, 9, 60.0f, 60.0f, 0.0f},
        {"negative damage heals its own", 0, D(0, -2, 0, true, 0, 0), true, 9, 60.0f, 90.0f, 0.0f},
    };
    for (const Row &r : rows) {
        TearDown();
        SetUp();
        Settings::settings.bDlcEnabled = r.dlc;
        CrewMember *c = Board(r.side, 1);
        c->health.first = r.start;
        const long long before = Draws();
        Globals::RNG.QueueForTest({r.stunDraw});
        sm->DamageCrew(c, r.damage);
        EXPECT_FLOAT_EQ(c->health.first, r.health) << r.name;
        EXPECT_FLOAT_EQ(c->fStunTime, r.stun) << r.name;
        // The stun draw is made for every member not spared.
        const bool spared = !r.damage.bFriendlyFire && r.side == r.damage.ownerId;
        EXPECT_EQ(Draws() - before, spared ? 0 : 1) << r.name;
    }
}

TEST_F(ShipDamage, CrewInTheRoomAreHitInListOrderAndDeathIsAnswered)
{
    CrewMember *a = Board(1, 1);
    CrewMember *b = Board(1, 1);
    CrewMember *elsewhere = Board(1, 0);
    b->health.first = 20.0f;
    Damage d;
    d.iDamage = 2;
    EXPECT_TRUE(sm->DamageArea(ROOM1, d, true));
    EXPECT_FLOAT_EQ(a->health.first, 70.0f);
    EXPECT_FLOAT_EQ(b->health.first, 0.0f);
    EXPECT_FLOAT_EQ(elsewhere->health.first, 100.0f);
    EXPECT_FALSE(sm->DamageCrew(b, d));  // the dead die once
}

TEST_F(ShipDamage, IonArmourAndSystemDamage)
{
    Augment("ION_ARMOR", 0.5f);
    Damage d;
    d.iIonDamage = 2;
    // Resisted (draw 4 + 1 <= 5): no ion reaches the system.
    Globals::RNG.QueueForTest({4});
    sm->DamageSystem(0, d);
    EXPECT_EQ(oxygen->GetLockCount(), 0);
    EXPECT_EQ(Messages(), Words{"ion"});
    // Not resisted: the ion and its number.
    Globals::RNG.QueueForTest({5});
    sm->DamageSystem(0, d);
    EXPECT_GT(oxygen->GetLockCount(), 0);
    EXPECT_EQ(Messages(), Words{"ion"});
    // The roll is made even where no system stands; hull damage still
    // reaches a system whose ion was resisted.
    Globals::RNG.QueueForTest({0});
    const long long before = Draws();
    sm->DamageSystem(1, d);
    EXPECT_EQ(Draws() - before, 1 + 1);
    Messages();
    Globals::RNG.QueueForTest({0});
    d.iDamage = 1;
    oxygen->UnlockSystem();
    sm->DamageSystem(0, d);
    EXPECT_EQ(oxygen->GetHealthState(), 1);
    EXPECT_EQ(oxygen->GetLockCount(), 0);
}

/*----------------------------------- Evasion ----------------------------------*/

TEST_F(ShipDamage, EvasionWithoutAPilotAtTheHelm)
{
    EXPECT_EQ(sm->GetDodgeFactor(), 0);  // no engines
    struct Case {
        int pilotLevel;
        float factor;  // of engine evasion; 0 for none
    } cases[] = {{1, 0.0f}, {2, 0.5f}, {3, 0.8f}};
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        auto *engines = Install(new EngineSystem(1, 1, 3));
        sm->engineSystem = engines;
        EXPECT_EQ(sm->GetDodgeFactor(), 0);  // no piloting
        ShipSystem *pilot = Install(new ShipSystem(SYSTEM_PILOT, 2, 1, c.pilotLevel));
        pilot->bManned = false;
        ASSERT_FALSE(sm->ShipFlying());
        ASSERT_EQ(pilot->GetEffectivePower(), c.pilotLevel);
        const int engineEvasion = engines->GetDodgeFactor();
        ASSERT_GT(engineEvasion, 0);
        EXPECT_EQ(sm->GetDodgeFactor(), static_cast<int>(static_cast<float>(engineEvasion) * c.factor))
            << c.pilotLevel;
        // Engines hacked at effect 2 take it all away; effect 1 does not.
        engines->bUnderAttack = true;
        engines->iHackEffect = 1;
        EXPECT_EQ(sm->GetDodgeFactor(), static_cast<int>(static_cast<float>(engineEvasion) * c.factor));
        engines->iHackEffect = 2;
        EXPECT_EQ(sm->GetDodgeFactor(), 0);
        EXPECT_EQ(sm->GetNetDodgeFactor(), 0);
    }
}

TEST_F(ShipDamage, PlayerDodgeRaisesTheDodgeEvent)
{
    Build(0);
    ShipManager other(1);
    struct Case {
        bool hostile, target;
        int intruders;
        bool event;
    } cases[] = {
        {false, true, 0, true},
        {false, false, 3, true},
        {false, false, 0, false},
        {true, true, 0, false},  // no evasion: hit
    };
    for (const Case &c : cases) {
        EventSystem::EventManager = EventSystem();
        sm->hostile = c.hostile;
        sm->current_target = c.target ? &other : nullptr;
        sm->iIntruderCount = c.intruders;
        sm->GetDodged();
        EventSystem::EventManager.OnLoop();
        EXPECT_EQ(EventSystem::EventManager.PollEvent(7) > 0, c.event) << c.hostile << c.target << c.intruders;
        EXPECT_EQ(sm->failedDodgeCounter, 0);
    }
    sm->current_target = nullptr;
}

TEST_F(ShipDamage, BadDodgingCountsThePlayersHitsAtFullEngines)
{
    Build(0);
    PowerManager::GetPowerManager(0)->currentPower.second = 20;
    auto *engines = Install(new EngineSystem(1, 0, 8));
    sm->engineSystem = engines;
    Install(new ShipSystem(SYSTEM_PILOT, 2, 0, 1));
    while (engines->GetEffectivePower() < 8 && engines->IncreasePower(1, true)) {
    }
    ASSERT_EQ(engines->GetEffectivePower(), 8);
    ASSERT_TRUE(sm->ShipFlying());
    const int evasion = sm->GetNetDodgeFactor();
    ASSERT_GT(evasion, 0);
    ASSERT_LT(evasion, 99);
    const auto Hit = [&]() {
        Globals::RNG.QueueForTest({99});
        return !sm->GetDodged();
    };
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(Hit());
        EXPECT_EQ(sm->failedDodgeCounter, i);
    }
    // A dodge breaks the string.
    Globals::RNG.QueueForTest({0});
    EXPECT_TRUE(sm->GetDodged());
    EXPECT_EQ(sm->failedDodgeCounter, 0);
    // So do engines at 7.
    for (int i = 0; i < 4; ++i) Hit();
    engines->DecreasePower(true);
    ASSERT_EQ(engines->GetEffectivePower(), 7);
    EXPECT_TRUE(Hit());
    EXPECT_EQ(sm->failedDodgeCounter, 0);
    EXPECT_TRUE(awardedAchievements.empty());
    engines->IncreasePower(1, true);
    for (int i = 0; i < 5; ++i) Hit();
    EXPECT_EQ(awardedAchievements, std::vector<std::string>{"ACH_BAD_DODGING"});
}

/*------------------------------ Targeting answers -----------------------------*/

TEST_F(ShipDamage, TargetingPoints)
{
    const Pointf c0 = sm->ship.GetRoomCenter(0);
    const Pointf c1 = sm->ship.GetRoomCenter(1);
    const Pointf c2 = sm->ship.GetRoomCenter(2);
    EXPECT_EQ(sm->GetAllTargettingPoints(), (std::vector<Pointf>{c0, c1, c2}));
    Globals::RNG.QueueForTest({4});
    EXPECT_EQ(sm->GetRandomTargettingPoint(false), c1);
    // Systems in list order: oxygen (room 0), medical bay (room 2).
    Install(new ShipSystem(SYSTEM_MEDBAY, 2, 1, 1));
    Globals::RNG.QueueForTest({3});
    EXPECT_EQ(sm->GetRandomTargettingPoint(true), c2);
    Globals::RNG.QueueForTest({4});
    EXPECT_EQ(sm->GetRandomTargettingPoint(true), c0);

    // Without systems the valuable pick falls back to any room.
    for (ShipSystem *s : sm->vSystemList) delete s;
    sm->vSystemList.clear();
    sm->RemapSystemKeys();
    Globals::RNG.QueueForTest({5});
    EXPECT_EQ(sm->GetRandomTargettingPoint(true), c2);

    EXPECT_TRUE(sm->ValidTargetPosition(Pointf(35.0f, 35.0f)));  // a wall counts
    EXPECT_FALSE(sm->ValidTargetPosition(Pointf(300.0f, 50.0f)));
    sm->SetTempVision(ROOM2);
    sm->SetTempVision(Pointf(300.0f, 50.0f));
    ASSERT_GE(sm->tempVision.size(), 3u);
    EXPECT_EQ(std::count(sm->tempVision.begin(), sm->tempVision.end(), true), 1);
    EXPECT_TRUE(sm->tempVision[2]);
}

TEST_F(ShipDamage, NeutralAnswersWithoutShieldsOrCloak)
{
    EXPECT_EQ(sm->GetSuperShield(), Pointf(-1.0f, -1.0f));
    const ShieldPower p = sm->GetShieldPower();
    EXPECT_EQ(p.first + p.second + p.super.first + p.super.second, 0);
    EXPECT_FALSE(sm->DamageShield(ROOM0, Damage(), true));
    EXPECT_FALSE(sm->IsCloaked());
    const CollisionResponse r = sm->CollisionMoving(Pointf(-100.0f, 50.0f), ROOM0, Damage(), true);
    EXPECT_EQ(r.collision_type, CollisionResponse::COLLISION_NONE);
    // A shields object not yet installed is no shield either.
    sm->shieldSystem = new Shields(2, 1, 2, "enemy_shields");
    EXPECT_FALSE(sm->DamageShield(ROOM0, Damage(), true));
    delete sm->shieldSystem;
    sm->shieldSystem = nullptr;
}

/*------------------------------- Shield crossing ------------------------------*/

// Shields of level 4 in room 2 with both layers up; `centre`, `top` (a point
// 50 px above the ellipse) and the half axes come from the shields.
class ShieldCrossing : public ShipDamage {
protected:
    void SetUp() override
    {
        ShipDamage::SetUp();
        shields = InstallShields(2, 4);
        shields->shields.power.first = 2;
        const Globals::Ellipse e = shields->baseShield;
        centre = Pointf(static_cast<float>(e.center.x), static_cast<float>(e.center.y));
        a = e.a;
        b = shields->ellipseRatio * e.a;
        top = Pointf(centre.x, centre.y - b - 50.0f);
    }

    Shields *shields = nullptr;
    Pointf centre, top;
    float a = 0.0f, b = 0.0f;
};

TEST_F(ShieldCrossing, OnlyFromOutsideIn)
{
    Damage d;
    d.iDamage = 2;
    const Pointf left(centre.x - a - 50.0f, centre.y);
    const Pointf right(centre.x + a + 50.0f, centre.y);
    struct Row {
        const char *name;
        Pointf start, finish;
        bool raytrace;
        int type;
        int layersAfter;
    } rows[] = {
        {"a shot from outside in takes a layer", top, centre, false, CollisionResponse::COLLISION_SHIELD, 1},
        {"a sweep meets the edge without wearing it", top, centre, true, CollisionResponse::COLLISION_SHIELD, 2},
        {"a path starting inside passes", centre, top, false, CollisionResponse::COLLISION_NONE, 2},
        {"a sweep starting inside passes", Pointf(centre.x, centre.y - 10.0f), centre, true,
         CollisionResponse::COLLISION_NONE, 2},
        {"a straight shot across tests its end only", left, right, false, CollisionResponse::COLLISION_NONE, 2},
        {"a sweep across meets the shield on its way", left, right, true, CollisionResponse::COLLISION_SHIELD, 2},
    };
    for (const Row &r : rows) {
        shields->shields.power.first = 2;
        shields->shieldHits.clear();
        const CollisionResponse got = sm->CollisionMoving(r.start, r.finish, d, r.raytrace);
        EXPECT_EQ(got.collision_type, r.type) << r.name;
        EXPECT_EQ(shields->shields.power.first, r.layersAfter) << r.name;
        if (r.raytrace && got.collision_type == CollisionResponse::COLLISION_SHIELD) {
            // The first 5-px step inside: the point before it lies outside.
            EXPECT_TRUE(shields->SingleCollisionCheck(got.point.x, got.point.y)) << r.name;
            Pointf back = r.finish - r.start;
            back = back * (5.0f / r.start.Distance(r.finish));
            EXPECT_FALSE(shields->SingleCollisionCheck(got.point.x - back.x, got.point.y - back.y)) << r.name;
        }
    }
    // No layer up: nothing to meet.
    shields->shields.power.first = 0;
    EXPECT_EQ(sm->CollisionMoving(top, centre, d, false).collision_type, CollisionResponse::COLLISION_NONE);
}

TEST_F(ShieldCrossing, DodgeAtTheShield)
{
    auto *cloak = Install(new CloakingSystem(SYSTEM_CLOAKING, 1, 1, 1));
    sm->cloakSystem = cloak;
    cloak->bTurnedOn = true;
    Damage d;
    d.iDamage = 3;
    Globals::RNG.QueueForTest({59});
    const CollisionResponse got = sm->CollisionMoving(top, centre, d, false);
    EXPECT_EQ(got.collision_type, CollisionResponse::COLLISION_DODGE);
    EXPECT_EQ(got.point, CollisionResponse().point);
    EXPECT_EQ(got.damage + got.superDamage, 0);
    EXPECT_EQ(shields->shields.power.first, 2);
    EXPECT_EQ(sm->damageCloaked, 3);
    EXPECT_EQ(Messages(), Words{"word"});
    // A sweep never rolls the dodge.
    const long long before = Draws();
    EXPECT_EQ(sm->CollisionMoving(top, centre, d, true).collision_type, CollisionResponse::COLLISION_SHIELD);
    EXPECT_EQ(Draws(), before);
}

TEST_F(ShieldCrossing, IonOnTheBubbleReachesTheShieldRoom)
{
    CrewMember *inRoom = Board(1, 2);
    CrewMember *outside = Board(1, 0);
    Damage d;
    d.iDamage = 2;
    d.iIonDamage = 1;
    d.iPersDamage = 3;
    d.iStun = 4;
    EXPECT_EQ(sm->CollisionMoving(top, centre, d, false).collision_type, CollisionResponse::COLLISION_SHIELD);
    EXPECT_GT(shields->GetLockCount(), 0);
    EXPECT_FLOAT_EQ(inRoom->health.first, 100.0f);
    EXPECT_FLOAT_EQ(inRoom->fStunTime, 4.0f);
    EXPECT_FLOAT_EQ(outside->fStunTime, 0.0f);
    EXPECT_EQ(oxygen->GetLockCount(), 0);

    // A super shield keeps the ion off the system.
    shields->UnlockSystem();
    inRoom->fStunTime = 0.0f;
    shields->shields.power.super = {5, 5};
    shields->shieldHits.clear();
    EXPECT_EQ(sm->CollisionMoving(top, centre, d, false).collision_type, CollisionResponse::COLLISION_SHIELD);
    EXPECT_EQ(shields->GetLockCount(), 0);
    EXPECT_FLOAT_EQ(inRoom->fStunTime, 0.0f);
}

TEST_F(ShieldCrossing, ForcedShieldHitsAndSuperShieldPoint)
{
    Damage d;
    d.iDamage = 1;
    // Forced: even a point far outside the ellipse takes a layer.
    EXPECT_TRUE(sm->DamageShield(Pointf(centre.x + 3.0f * a, centre.y), d, false));
    EXPECT_EQ(shields->shields.power.first, 1);

    EXPECT_EQ(sm->GetSuperShield(), Pointf(-1.0f, -1.0f));
    shields->shields.power.super = {2, 5};
    sm->ship.baseEllipse = {Point(100, 100), 50.0f, 30.0f};
    const Globals::Ellipse e = sm->GetShieldShape();
    // 90 degrees: straight below the centre, one half axis b away.
    Globals::RNG.QueueForTest({90});
    const Pointf p = sm->GetSuperShield();
    EXPECT_NEAR(p.x, static_cast<float>(e.center.x), 0.01f);
    EXPECT_NEAR(p.y, static_cast<float>(e.center.y) + 30.0f, 0.01f);
    Globals::RNG.QueueForTest({180});
    const Pointf q = sm->GetSuperShield();
    EXPECT_NEAR(q.x, static_cast<float>(e.center.x) - 50.0f, 0.01f);
    EXPECT_NEAR(q.y, static_cast<float>(e.center.y), 0.01f);
    const ShieldPower power = sm->GetShieldPower();
    EXPECT_EQ(power.first, 1);
    EXPECT_EQ(power.super.first, 2);
}

TEST_F(ShieldCrossing, PulsarMeetsTheShieldsFirst)
{
    ASSERT_GT(shields->GetEffectivePower(), 0);
    // Taken in part: one more pick, never the shields.  List: oxygen, shields.
    Globals::RNG.QueueForTest({0, 1, 0});  // the shields' number, then shields redrawn, oxygen
    sm->PulsarDamage();
    EXPECT_GT(shields->GetLockCount(), 0);
    EXPECT_GT(oxygen->GetLockCount(), 0);
    EXPECT_EQ(Messages(), (Words{"ion", "ion"}));

    // Absorbed by the super shield: nothing else touched.
    shields->UnlockSystem();
    oxygen->UnlockSystem();
    shields->shields.power.super = {5, 5};
    sm->PulsarDamage();
    EXPECT_EQ(oxygen->GetLockCount(), 0);
    EXPECT_TRUE(Messages().empty());
    EXPECT_LT(shields->shields.power.super.first, 5);

    // Resisted by ion armour while the shields stand: one RESIST, no picks.
    Augment("ION_ARMOR", 1.0f);
    const long long before = Draws();
    sm->PulsarDamage();
    EXPECT_EQ(Draws() - before, 2);  // the roll and the message
    EXPECT_EQ(Messages(), Words{"ion"});
    EXPECT_EQ(oxygen->GetLockCount(), 0);
}

/*------------------------------------ Beams -----------------------------------*/

TEST_F(ShipDamage, BeamHitsEachRoomOnceAndEachCellAgain)
{
    CrewMember *c = Board(1, 1);
    const Pointf at(c->x, c->y);
    Damage d;
    d.iDamage = 2;
    d.selfId = 77;
    // From outside into room 0's top-left cell: a new room and a new cell.
    EXPECT_TRUE(sm->DamageBeam(Pointf(40.0f, 40.0f), Pointf(10.0f, 40.0f), d));
    EXPECT_EQ(Hull(), 28);
    EXPECT_EQ(oxygen->GetHealthState(), 0);
    EXPECT_EQ(sm->iLastDamage, 2);
    // Next cell of the same room: no hull or system damage again.
    oxygen->healthState.first = 2;
    const int health = 2;
    EXPECT_FALSE(sm->DamageBeam(Pointf(80.0f, 40.0f), Pointf(40.0f, 40.0f), d));
    EXPECT_EQ(Hull(), 28);
    EXPECT_EQ(oxygen->GetHealthState(), health);
    // Same cell and room: nothing, not even a draw (no armour).
    const long long before = Draws();
    EXPECT_FALSE(sm->DamageBeam(Pointf(82.0f, 41.0f), Pointf(80.0f, 40.0f), d));
    EXPECT_EQ(Draws(), before);
    // Into room 1 onto the crew member's cell: hull and crew.
    EXPECT_TRUE(sm->DamageBeam(at, Pointf(80.0f, 40.0f), d));
    EXPECT_EQ(Hull(), 26);
    EXPECT_FLOAT_EQ(c->health.first, 70.0f);
    EXPECT_GT(sm->hitByBeam.size(), 1u);
    Messages();

    // Not hostile, jumping, outside a room: nothing, and no draw.
    for (int k = 0; k < 3; ++k) {
        sm->hostile = k != 0;
        sm->bJumping = k == 1;
        const Pointf to = k == 2 ? Pointf(400.0f, 40.0f) : ROOM2;
        const long long b = Draws();
        EXPECT_FALSE(sm->DamageBeam(to, Pointf(40.0f, 40.0f), d)) << k;
        EXPECT_EQ(Draws(), b) << k;
    }
    EXPECT_EQ(Hull(), 26);
}

TEST_F(ShipDamage, BeamCellRollsAndRockArmour)
{
    Damage d;
    d.iDamage = 3;
    d.fireChance = 5;
    d.breachChance = 5;
    struct Row {
        const char *name;
        float rock;
        int breachChance;
        std::vector<int> draws;  // rock armour, the room's message, fire, breach
        bool fire, breach;
        int hull;
    } rows[] = {
        {"fire and breach at once", 0, 5, {0, 4, 4}, true, true, 27},
        {"neither", 0, 5, {0, 5, 5}, false, false, 27},
        {"armour: struck for nothing, breach blocked", 1.0f, 5, {0, 0, 9, 0}, false, false, 30},
        {"armour: a certain breach goes through", 1.0f, 10, {0, 0, 9, 0}, false, true, 30},
    };
    for (const Row &r : rows) {
        TearDown();
        SetUp();
        if (r.rock > 0) Augment("ROCK_ARMOR", r.rock);
        Damage rd = d;
        rd.breachChance = r.breachChance;
        for (int v : r.draws) Globals::RNG.QueueForTest({v});
        // Room 1's top-left cell (3, 1).
        EXPECT_TRUE(sm->DamageBeam(ROOM1, Pointf(300.0f, 50.0f), rd)) << r.name;
        EXPECT_EQ(sm->fireSpreader.grid[3][1].Present(), r.fire) << r.name;
        EXPECT_EQ(sm->ship.GetSpecificHull(3, 1) && sm->ship.GetSpecificHull(3, 1)->NeedsRepairing(), r.breach)
            << r.name;
        EXPECT_EQ(Hull(), r.hull) << r.name;
    }
}

TEST_F(ShipDamage, BeamThatKillsThreeWithoutHullDamageEarnsItsAchievement)
{
    Damage d;
    d.iPersDamage = 7;
    d.selfId = 5;
    std::vector<CrewMember *> victims;
    for (int i = 0; i < 4; ++i) victims.push_back(Board(1, 1));
    int earnedAfter = -1;
    for (int i = 0; i < 4; ++i) {
        const Pointf at(victims[i]->x, victims[i]->y);
        sm->DamageBeam(at, Pointf(at.x - 40.0f, at.y), d);
        const bool earned = !awardedAchievements.empty() && awardedAchievements.back() == "ACH_SLUG_BIO";
        if (earned && earnedAfter < 0) earnedAfter = i;
    }
    EXPECT_EQ(sm->killedByBeam[5], 4);
    EXPECT_EQ(earnedAfter, 2);
}

/*---------------------------------- The sun -----------------------------------*/

TEST_F(ShipDamage, SunFireCountDependsOnTheShields)
{
    // Fires of amount 1 go round the rooms so none is scorched: a flare
    // then draws 1 (first) + s (shields up) + fires - 1 (amounts, none for
    // the last) + 3 per fire (room, cell column, cell row) + 3 (scorch).
    struct Row {
        const char *name;
        int shieldLayers;  // -1: no shields
        std::vector<int> draws;
        int fires;
    } rows[] = {
        {"no shields: 3 + first mod 4", -1, {2}, 5},
        {"no shields: at least 3", -1, {4}, 3},
        {"shields down count as none", 0, {3}, 6},
        {"shields up: the first draw is passed over", 1, {3, 1}, 2},
        {"shields up: 1", 1, {3, 0}, 1},
    };
    for (const Row &r : rows) {
        TearDown();
        SetUp();
        if (r.shieldLayers >= 0) InstallShields(2, 2)->shields.power.first = r.shieldLayers;
        for (int v : r.draws) Globals::RNG.QueueForTest({v});
        for (int i = 0; i < r.fires; ++i) {
            if (i < r.fires - 1) Globals::RNG.QueueForTest({0});
            Globals::RNG.QueueForTest({i % 3, 0, 0});
        }
        Globals::RNG.QueueForTest({99, 99, 99});
        const long long before = Draws();
        sm->SunDamage();
        const long long s = r.shieldLayers > 0 ? 1 : 0;
        EXPECT_EQ(Draws() - before, 1 + s + (r.fires - 1) + 3 * r.fires + 3) << r.name;
        EXPECT_EQ(Hull(), 30) << r.name;
        EXPECT_TRUE(Burning(0)) << r.name;
    }
}

TEST_F(ShipDamage, SunPlacementAndScorch)
{
    // No shields, first draw 3: 6 fires, placed as amounts of 2 in rooms 1,
    // 1 and 0: counts 2, 4, 0.
    Globals::RNG.QueueForTest({3});
    Globals::RNG.QueueForTest({1, 1});  // amount 2, room 1
    Globals::RNG.QueueForTest({0, 0, 0, 0});  // its two cells
    Globals::RNG.QueueForTest({1, 1});  // amount 2, room 1
    Globals::RNG.QueueForTest({0, 0, 0, 0});
    Globals::RNG.QueueForTest({1, 0});  // amount 2, room 0
    Globals::RNG.QueueForTest({0, 0, 0, 0});
    // Total 6: done.  Scorch: room 0 at 66 %, room 1 always, room 2 never.
    Globals::RNG.QueueForTest({66});
    Globals::RNG.QueueForTest({99});
    sm->SunDamage();
    EXPECT_TRUE(Burning(0));
    EXPECT_TRUE(Burning(1));
    EXPECT_FALSE(Burning(2));
    // Room 0 not scorched (66 is not below 66), room 1 (4 fires) surely.
    EXPECT_EQ(oxygen->GetHealthState(), 2);
    EXPECT_EQ(Hull(), 29);
    EXPECT_EQ(sm->iLastDamage, 1);
    EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(ShipDamage, SunOnARoomlessOrJumpingShipDoesNothing)
{
    sm->bJumping = true;
    long long before = Draws();
    sm->SunDamage();
    EXPECT_EQ(Draws(), before);
    sm->bJumping = false;
    for (Room *r : sm->ship.vRoomList) delete r;
    sm->ship.vRoomList.clear();
    ShipGraph::GetShipInfo(1)->OnInit({}, {});
    before = Draws();
    sm->SunDamage();
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(Hull(), 30);
}

/*--------------------------------- The pulsar ---------------------------------*/

TEST_F(ShipDamage, PulsarPicksTwoDistinctSystemsWithoutShields)
{
    ShipSystem *medbay = Install(new ShipSystem(SYSTEM_MEDBAY, 1, 1, 1));
    // Index 0 (oxygen), then index 0 again is redrawn, then index 1.
    Globals::RNG.QueueForTest({0, 0});  // pick, message jitter
    Globals::RNG.QueueForTest({2, 1, 0});  // same id redrawn, then the medbay
    sm->PulsarDamage();
    EXPECT_GT(oxygen->GetLockCount(), 0);
    EXPECT_GT(medbay->GetLockCount(), 0);
    EXPECT_EQ(Messages(), (Words{"ion", "ion"}));
}

TEST_F(ShipDamage, PulsarWithFewerIdsThanPicksStops)
{
    // One system only: the second pick has nothing different to take.
    sm->PulsarDamage();
    EXPECT_GT(oxygen->GetLockCount(), 0);
    EXPECT_EQ(Messages(), Words{"ion"});
    // No systems at all: nothing.
    for (ShipSystem *s : sm->vSystemList) delete s;
    sm->vSystemList.clear();
    sm->RemapSystemKeys();
    const long long before = Draws();
    sm->PulsarDamage();
    EXPECT_EQ(Draws(), before);
}

TEST_F(ShipDamage, PulsarIonArmour)
{
    ShipSystem *medbay = Install(new ShipSystem(SYSTEM_MEDBAY, 1, 1, 1));
    Augment("ION_ARMOR", 0.5f);
    // Resisted without shields: RESIST at both picks, no ion.
    Globals::RNG.QueueForTest({4, 0, 0, 1, 0});
    sm->PulsarDamage();
    EXPECT_EQ(oxygen->GetLockCount(), 0);
    EXPECT_EQ(medbay->GetLockCount(), 0);
    EXPECT_EQ(Messages(), (Words{"ion", "ion"}));
    // Not resisted: the ion lands.
    Globals::RNG.QueueForTest({5, 0, 0, 1, 0});
    sm->PulsarDamage();
    EXPECT_GT(oxygen->GetLockCount(), 0);
    EXPECT_GT(medbay->GetLockCount(), 0);
    Messages();
}

TEST_F(ShipDamage, PulsarOnAJumpingShipDoesNothing)
{
    sm->bJumping = true;
    const long long before = Draws();
    sm->PulsarDamage();
    EXPECT_EQ(Draws(), before);
    EXPECT_EQ(oxygen->GetLockCount(), 0);
}

}  // namespace

}  // namespace ShipManagerDamage_test
