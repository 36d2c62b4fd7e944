// labels: unit
// The enemy's weapon use on ships of the built package: the player's ship
// (id 0) and an enemy (id 1), each the other's target.  System choice and
// aim points with scripted draws, the odds over seeded draws, the hard
// difficulty's candidates, distinct aim points (and a weapon needing more
// points than the target has rooms), firing under the cloak, hacking, mind
// control on both sides and powering down.

#include "Gameplay/AI/CombatAI.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"

namespace CombatAI_test {

namespace {

// Drives the enemy's combat AI against two real ships and checks both its choices and the number
// of random draws behind them. Fight builds a battle and an AI linked to the enemy, so it has to
// come before Player, Enemy or ai is used. A test then scripts or seeds the shared random
// generator, calls one AI step or a whole OnLoop frame, and reads the result from the weapons and
// systems. Scripted values are consumed in order, so an added or dropped draw in the AI shifts the
// later ones. Random generator, settings and animations are globals, set in SetUp and put back or
// cleared in TearDown.
class CombatAITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        // The package has to be open before blueprints and animations are loaded from it. If
        // opening fails, the assertion ends SetUp here and googletest skips the test body, but
        // still runs TearDown.
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        AnimationControl::Animations = AnimationControl();
        AnimationControl::Animations.ImportAnimations("data/animations.xml");
        ship_fixtures::SetSpeedFactor(0.25f);
        ship_fixtures::SeedRandom(false, 11);
        // Difficulty is a process-wide setting that several tests overwrite, so the old value is
        // kept for TearDown. Tests that set nothing run on normal (1).
        savedDifficulty = Settings::settings.difficulty;
        Settings::settings.difficulty = 1;
    }

    void TearDown() override
    {
        // The AI goes before the battle because it holds raw pointers to the ships and weapons the
        // battle owns. Fight replaces them in the same order.
        ai.reset();
        battle.reset();
        Settings::settings.difficulty = savedDifficulty;
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
        real_package::close();
    }

    // A fresh fight; the enemy's combat AI linked and aimed at the player.
    // `adjust` may change the enemy's blueprint first.
    void Fight(const char *player, const char *enemy,
               const std::function<void(ShipBlueprint &)> &adjust = nullptr)
    {
        ai.reset();
        battle.reset();
        // Both blueprints are copied, so a change made by `adjust` reaches this fight only and not
        // the shared blueprint that the next Fight looks up.
        ShipBlueprint p = *BlueprintManager::Blueprints.GetShipBlueprint(player);
        ShipBlueprint e = *BlueprintManager::Blueprints.GetShipBlueprint(enemy);
        if (adjust) adjust(e);
        battle = std::make_unique<ship_battle::Battle>(p, e, 1);
        ai = std::make_unique<CombatAI>();
        ai->LinkShip(Enemy());
        ai->SetTarget(Player());
        // Building the battle and the AI may draw random numbers; constructing a CombatAI alone
        // takes one. Resetting last lets the tests count draws from zero and queue values that the
        // AI's first decision receives.
        Globals::RNG.ResetForTest();
    }

public:
    // These helpers are public because the lambdas in the case tables reach them through a
    // CombatAITest reference. Each TEST_F is a derived class, and C++ does not let it use
    // protected members through a reference to the base.
    ShipManager *Player() { return battle->ships[0].get(); }
    ShipManager *Enemy() { return battle->ships[1].get(); }
    int Rooms(ShipManager *ship) { return ShipGraph::GetShipInfo(ship->iShipId)->RoomCount(); }

    // Nothing of the player's matters on hard: no power anywhere (so no
    // shields, dodge or powered weapons) and full air.
    void Quiet()
    {
        Player()->ShutdownAllPower();
        if (Player()->oxygenSystem) Player()->oxygenSystem->fTotalOxygen = 1.0f;
    }

    // Every weapon of the enemy left out of the weapons step but `armed`,
    // which is powered and charged to its goal.
    void ArmOnly(ProjectileFactory *armed)
    {
        // Old aim points and the firing flag are cleared on every weapon, `armed` included, so a
        // test can arm the same weapon repeatedly and know that whatever it finds afterwards was
        // set by the last AI call.
        for (ProjectileFactory *weapon : Enemy()->GetWeaponList()) {
            weapon->powered = false;
            weapon->targets.clear();
            weapon->fireWhenReady = false;
        }
        armed->powered = true;
        // A blueprint with 0 charge levels still gets a charge of 1, while one with 3 gets 3. With
        // the goal at 1, a test may lower the charge afterwards, down to 1, and the weapon still
        // counts as ready.
        armed->chargeLevel = std::max(armed->blueprint->chargeLevels, 1);
        armed->goalChargeLevel = 1;
        armed->iAmmo = armed->blueprint->missiles;
    }

protected:
    // Needs a value from the start: TearDown writes it back even when SetUp stopped before saving
    // the real setting.
    int savedDifficulty = 1;
    // Members are destroyed in reverse order, so the recorded graphics outlive the battle and the
    // AI declared below.
    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<ship_battle::Battle> battle;
    std::unique_ptr<CombatAI> ai;
};

/*----------------------------- Set-up -----------------------------*/

TEST_F(CombatAITest, MakingDrawsOnceAndOnlyAnEnemyTakesATarget)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    // The count is compared before and after rather than with a fixed number, so only the
    // constructor's own draw is measured.
    const long long before = Globals::RNG.DrawCount();
    CombatAI fresh;
    EXPECT_EQ(Globals::RNG.DrawCount(), before + 1);
    EXPECT_EQ(fresh.target, nullptr);
    EXPECT_FALSE(fresh.bFiringWhileCloaked);
    EXPECT_EQ(fresh.system_targets, (std::vector<int>{0, 1, 3, 2, 4}));

    EXPECT_EQ(ai->self, Enemy());
    EXPECT_EQ(ai->weapons, Enemy()->GetWeaponList());
    EXPECT_EQ(ai->target, Player());
    EXPECT_EQ(Enemy()->current_target, Player());

    // The player's ship never takes its enemy from here.
    CombatAI own;
    // Linking works for either ship. It is SetTarget that does nothing for ship 0, which is why
    // the target stays null below.
    own.LinkShip(Player());
    own.SetTarget(Enemy());
    EXPECT_EQ(own.target, nullptr);
}

/*-------------------------- System choice --------------------------*/

TEST_F(CombatAITest, EasyAndNormalChooseAPreferredSystemOnALowRoll)
{
    // The player's first ship has shields, engines, oxygen and weapons but
    // no drone system.
    struct Case {
        const char *what;
        int difficulty;
        std::vector<int> draws;
        int system;
        int used;
    };
    // The first draw is taken modulo 100 and compared with 20 on easy or 33 on normal. A lower
    // roll takes a second draw modulo 5 as an index into system_targets, {0, 1, 3, 2, 4}. So {200,
    // 8} gives roll 0 and index 3, which holds system 2, oxygen. {119, 9} gives roll 19 and index
    // 4, drones; the target lacks them, so the answer is RANDOM after two draws.
    const std::vector<Case> cases = {
        {"easy, roll 19: shields", 0, {19, 0}, SYSTEM_SHIELDS, 2},
        {"easy, roll 20: a random room", 0, {20}, CombatAI::RANDOM, 1},
        {"easy, drones lacking: a random room", 0, {119, 9}, CombatAI::RANDOM, 2},
        {"normal, roll 32: engines", 1, {32, 1}, SYSTEM_ENGINES, 2},
        {"normal, roll 33: a random room", 1, {33}, CombatAI::RANDOM, 1},
        {"normal: weapons third", 1, {0, 2}, SYSTEM_WEAPONS, 2},
        {"normal: oxygen fourth", 1, {200, 8}, SYSTEM_OXYGEN, 2},
        {"easy, roll 25 passes on normal only", 0, {25}, CombatAI::RANDOM, 1},
        {"normal, roll 25", 1, {25, 5}, SYSTEM_SHIELDS, 2},
    };
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    // The "drones lacking" case depends on this. With a drone system aboard, the same draws would
    // name it instead of falling back to a random room.
    ASSERT_FALSE(Player()->HasSystem(SYSTEM_DRONES));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Settings::settings.difficulty = c.difficulty;
        Globals::RNG.ResetForTest();
        for (int d : c.draws) Globals::RNG.QueueForTest({d});
        EXPECT_EQ(ai->PrioritizeSystem(ProjectileFactory::FACTORY_MISSILES), c.system);
        EXPECT_EQ(Globals::RNG.DrawCount(), c.used);
    }

    // Without a target the roll is still made.
    CombatAI alone;
    // Two zeros are queued but only the first is used: a roll of 0 passes the threshold, yet with
    // no target the AI stops before drawing an index.
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({0, 0});
    EXPECT_EQ(alone.PrioritizeSystem(0), CombatAI::RANDOM);
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
}

// Checks the same thresholds statistically, without scripted draws. The expected shares are 0.20 *
// 0.8 = 0.16 on easy and 0.33 * 0.8 = 0.264 on normal.
TEST_F(CombatAITest, PreferredSystemsOddsOverSeededDraws)
{
    // Four of the five preferred systems are aboard: four fifths of the
    // low rolls name one.
    struct Case {
        int difficulty;
        double odds;
    };
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    for (const Case &c : {Case{0, 0.20}, Case{1, 0.33}}) {
        Settings::settings.difficulty = c.difficulty;
        ship_fixtures::SeedRandom(false, 20 + c.difficulty);
        // With 20000 tries the standard deviation of the share is about 0.003, so the tolerance of
        // 0.01 is a little over three of them. The seeds are fixed at 20 and 21, which keeps the
        // outcome repeatable.
        constexpr int N = 20000;
        int chosen = 0;
        for (int i = 0; i < N; ++i) chosen += ai->PrioritizeSystem(0) != CombatAI::RANDOM ? 1 : 0;
        EXPECT_NEAR(static_cast<double>(chosen) / N, c.odds * 0.8, 0.01) << "difficulty " << c.difficulty;
    }
}

// Each case starts from a quiet target, on which nothing is worth hitting, and switches on one
// situation. The lists are compared as vectors, so the order of the candidates counts too: the
// hard roll picks from them by index.
TEST_F(CombatAITest, HardCandidatesAreTheSystemsThatMatterNow)
{
    struct Case {
        const char *what;
        const char *player;
        std::function<void(CombatAITest &)> set;
        std::vector<int> candidates;
    };
    const std::vector<Case> cases = {
        {"nothing matters", "PLAYER_SHIP_HARD", [](CombatAITest &) {}, {}},
        {"shields up, fast, short of air", "PLAYER_SHIP_HARD",
         [](CombatAITest &t) {
             // Quiet has already cut all power, so this case builds it up again. Each loop adds
             // power until the system refuses more.
             ShipManager *p = t.Player();
             // Engines high enough to dodge more than one shot in four.
             PowerManager::GetPowerManager(0)->SetAvailablePower(25);
             p->UpgradeSystem(SYSTEM_ENGINES, 8);
             while (p->IncreaseSystemPower(SYSTEM_SHIELDS)) {
             }
             while (p->IncreaseSystemPower(SYSTEM_ENGINES)) {
             }
             while (p->IncreaseSystemPower(SYSTEM_PILOT)) {
             }
             p->GetSystem(SYSTEM_PILOT)->bManned = true;
             p->oxygenSystem->fTotalOxygen = 0.4f;
         },
         {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_OXYGEN, SYSTEM_PILOT}},
        {"air at 50 % is enough", "PLAYER_SHIP_HARD",
         [](CombatAITest &t) { t.Player()->oxygenSystem->fTotalOxygen = 0.5f; }, {}},
        {"weapons powered", "PLAYER_SHIP_HARD",
         [](CombatAITest &t) {
             ShipManager *p = t.Player();
             p->PowerWeapon(p->GetWeaponList()[0], false, true);
         },
         {SYSTEM_WEAPONS}},
        {"intruders aboard", "PLAYER_SHIP_HARD", [](CombatAITest &t) { t.Player()->iIntruderCount = 1; },
         {SYSTEM_DOORS}},
        {"a fire", "PLAYER_SHIP_HARD",
         [](CombatAITest &t) { t.Player()->fireSpreader.StartInRoom(0, 1); }, {SYSTEM_DOORS}},
        {"cloak unlocked, then not hacking", "PLAYER_SHIP_STEALTH_2", [](CombatAITest &) {}, {SYSTEM_CLOAKING}},
        {"cloak locked, hacking", "PLAYER_SHIP_STEALTH_2",
         [](CombatAITest &t) {
             // Locking the cloak takes it off the list, which leaves hacking as the only
             // candidate. The case before has the same ship with the cloak free and the hacking
             // system idle.
             t.Player()->cloakSystem->LockSystem(4);
             t.Player()->hackingSystem->bHacking = true;
         },
         {SYSTEM_HACKING}},
        {"artillery nearly charged", "PLAYER_SHIP_FED",
         [](CombatAITest &t) { t.Player()->artillerySystems[0]->projectileFactory->cooldown.first = 4.0f; }, {}},
        {"artillery early in its charge", "PLAYER_SHIP_FED",
         [](CombatAITest &t) { t.Player()->artillerySystems[0]->projectileFactory->cooldown.first = 3.9f; },
         {SYSTEM_ARTILLERY}},
        {"battery on", "PLAYER_SHIP_ENERGY_2",
         [](CombatAITest &t) { t.Player()->batterySystem->bTurnedOn = true; }, {SYSTEM_BATTERY}},
        {"a clone growing", "PLAYER_SHIP_JELLY",
         [](CombatAITest &t) { t.Player()->cloneSystem->SetTimeToClone(3.0f); }, {SYSTEM_CLONEBAY}},
        {"mind control in use", "PLAYER_SHIP_CRYSTAL_2",
         [](CombatAITest &t) { t.Player()->mindSystem->controlTimer = {1.0f, 14.0f}; }, {SYSTEM_MIND}},
        {"boarders on the attacker", "PLAYER_SHIP_CRYSTAL_2", [](CombatAITest &t) { t.Enemy()->iIntruderCount = 2; },
         {SYSTEM_TELEPORTER}},
        {"boarders on an attacker without a teleporter in the target", "PLAYER_SHIP_HARD",
         [](CombatAITest &t) { t.Enemy()->iIntruderCount = 2; }, {}},
    };
    Settings::settings.difficulty = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new fight for each case keeps power, damage and timers of one case out of the next.
        // Quiet has to run before `set`, or it would undo the power and air levels the case asks
        // for.
        Fight(c.player, "PLAYER_SHIP_HARD_2");
        Quiet();
        c.set(*this);
        // Only the "shields up" case has four candidates. Its engines count only above a dodge of
        // 25, so the assertion separates a wrong set-up from a wrong choice by the AI.
        if (c.candidates.size() == 4) ASSERT_GT(Player()->GetDodgeFactor(), 25);
        EXPECT_EQ(ai->HardCandidates(), c.candidates);
    }
}

// On hard the roll modulo 100 has three bands: 0 to 24 picks a candidate, 25 to 49 any system
// aboard, and 50 to 99 a random room. The cases sit on both sides of each border.
TEST_F(CombatAITest, HardRollSplitsBetweenCandidatesAnySystemAndRandomRooms)
{
    Settings::settings.difficulty = 2;
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    Quiet();
    Player()->iIntruderCount = 1;
    Player()->oxygenSystem->fTotalOxygen = 0.2f;
    ASSERT_EQ(ai->HardCandidates(), (std::vector<int>{SYSTEM_OXYGEN, SYSTEM_DOORS}));
    const std::vector<ShipSystem *> systems = Player()->GetSystemList();
    // The cases below index up to systems[2], so a shorter list would read past its end.
    ASSERT_GE(systems.size(), 3u);

    struct Case {
        const char *what;
        std::vector<int> draws;
        int system;
        int used;
    };
    // The second draw wraps at the length of the list in use. With two candidates, {124, 3} means
    // roll 24 and index 3 % 2 = 1, the doors. A second draw equal to the number of systems wraps
    // to index 0.
    const std::vector<Case> cases = {
        {"roll 0: first candidate", {0, 0}, SYSTEM_OXYGEN, 2},
        {"roll 24: second candidate", {124, 3}, SYSTEM_DOORS, 2},
        {"roll 25: any system", {25, 2}, systems[2]->GetId(), 2},
        {"roll 49: any system, wrapped", {49, static_cast<int>(systems.size())}, systems[0]->GetId(), 2},
        {"roll 50: a random room", {50}, CombatAI::RANDOM, 1},
        {"roll 99: a random room", {99}, CombatAI::RANDOM, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Globals::RNG.ResetForTest();
        for (int d : c.draws) Globals::RNG.QueueForTest({d});
        EXPECT_EQ(ai->PrioritizeSystem(0), c.system);
        EXPECT_EQ(Globals::RNG.DrawCount(), c.used);
    }

    // With nothing that matters a low roll also goes to any system.
    Quiet();
    // Quiet refills the air but leaves the intruder count alone, so it has to be cleared
    // separately to empty the candidate list.
    Player()->iIntruderCount = 0;
    ASSERT_TRUE(ai->HardCandidates().empty());
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({3, 1});
    EXPECT_EQ(ai->PrioritizeSystem(0), systems[1]->GetId());
    EXPECT_EQ(Globals::RNG.DrawCount(), 2);
}

/*----------------------------- Aim points -----------------------------*/

TEST_F(CombatAITest, AimPointIsTheChosenRoomsCentreAndAlwaysDrawsTheRoom)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    const int rooms = Rooms(Player());
    ASSERT_GT(rooms, 3);
    struct Case {
        const char *what;
        std::vector<int> draws;
        int room;
    };
    // The draws are the roll, then the index of a preferred system if the roll was below 33, then
    // the room. On normal, {10, 2, 7} gives index 2, weapons, and room draw 7 has no effect; {50,
    // 3} skips the index and aims at room 3.
    const std::vector<Case> cases = {
        // The room draw is made, and ignored, when a system was chosen.
        {"shields chosen", {0, 0, 5}, Player()->SystemRoom(SYSTEM_SHIELDS)},
        {"weapons chosen", {10, 2, 7}, Player()->SystemRoom(SYSTEM_WEAPONS)},
        {"random room 3", {50, 3}, 3},
        {"random room, wrapped", {50, rooms + 1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Globals::RNG.ResetForTest();
        for (int d : c.draws) Globals::RNG.QueueForTest({d});
        const Pointf at = ai->ChooseTarget(0);
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.draws.size()));
        const Pointf centre = Player()->GetRoomCenter(c.room);
        EXPECT_EQ(at.x, centre.x);
        EXPECT_EQ(at.y, centre.y);
    }

    // 100 pixels away: 90 degrees is straight down the screen.
    Globals::RNG.ResetForTest();
    // The draw is an angle in degrees, wrapped at 360: 450 becomes 90. Screen y grows downwards,
    // so 100 pixels from (10, 20) ends at (10, 120).
    Globals::RNG.QueueForTest({450});
    const Pointf second = ai->ChooseSecondTarget(Pointf(10.0f, 20.0f));
    EXPECT_NEAR(second.x, 10.0f, 1e-3);
    EXPECT_NEAR(second.y, 120.0f, 1e-3);

    CombatAI alone;
    Globals::RNG.ResetForTest();
    // Unlike PrioritizeSystem, ChooseTarget without a target returns (0, 0) before making a single
    // draw.
    const Pointf none = alone.ChooseTarget(0);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
}

// A roll of 50 on normal means a random room, so each {50, n} pair proposes room n. The repeated
// room 3 must be rejected and chosen again, which costs a further pair of draws.
TEST_F(CombatAITest, AWeaponsAimPointsAreDistinctRoomCentres)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    ProjectileFactory *burst = nullptr;
    for (ProjectileFactory *weapon : Enemy()->GetWeaponList()) {
        if (weapon->NumTargetsRequired() == 2) burst = weapon;
    }
    ASSERT_NE(burst, nullptr);
    ArmOnly(burst);
    // Random rooms 3, 3 again (taken out and put back), then 4; then the
    // entry angle and the next charge goal.
    Globals::RNG.QueueForTest({50, 3, 50, 3, 50, 4, 0, 0});
    ai->OnLoop();
    // The weapon keeps its points next-last.
    ASSERT_EQ(burst->targets.size(), 2u);
    // The latest point sits at the front, so the first room chosen, 3, is at index 1 and the
    // second, 4, at index 0.
    EXPECT_TRUE(burst->targets[1] == Player()->GetRoomCenter(3));
    EXPECT_TRUE(burst->targets[0] == Player()->GetRoomCenter(4));
    EXPECT_EQ(burst->targetId, Player()->GetSpaceId());
    EXPECT_TRUE(burst->fireWhenReady);
}

// Guards the loop that looks for a room not yet aimed at: once the rooms are used up it has to
// accept repeats, or it could never fill the last three points.
TEST_F(CombatAITest, AWeaponNeedingMorePointsThanRoomsRepeatsOnceEveryRoomIsUsed)
{
    WeaponBlueprint wide = *BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1");
    wide.name = "TEST_WIDE_BURST";
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    const int rooms = Rooms(Player());
    wide.shots = rooms + 3;
    // The weapon is later found by comparing blueprint pointers, so the copy goes into the
    // registry under its own name first and `bp` is the registry's entry, not the local variable.
    BlueprintManager::Blueprints.weaponBlueprints[wide.name] = wide;
    const WeaponBlueprint *bp = BlueprintManager::Blueprints.GetWeaponBlueprint(wide.name);
    for (ProjectileFactory *weapon : Enemy()->GetWeaponList()) weapon->powered = false;
    Enemy()->AddWeapon(bp, -1);
    ProjectileFactory *weapon = nullptr;
    for (ProjectileFactory *w : Enemy()->GetWeaponList()) {
        if (w->blueprint == bp) weapon = w;
    }
    ASSERT_NE(weapon, nullptr);
    ASSERT_EQ(weapon->NumTargetsRequired(), rooms + 3);

    for (unsigned int seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        ArmOnly(weapon);
        ship_fixtures::SeedRandom(false, seed);
        ai->OnLoop();
        ASSERT_EQ(static_cast<int>(weapon->targets.size()), rooms + 3);
        // Placed next-last: the first `rooms` chosen are every room once.
        std::set<std::pair<float, float>> first;
        for (int i = 0; i < rooms; ++i) {
            // Walks from the back of the list, where the earliest choices are. The last three
            // points, at the front, may repeat rooms and are left out of the comparison.
            const Pointf p = weapon->targets[weapon->targets.size() - 1 - i];
            first.insert({p.x, p.y});
        }
        std::set<std::pair<float, float>> centres;
        for (int r = 0; r < rooms; ++r) centres.insert({Player()->GetRoomCenter(r).x, Player()->GetRoomCenter(r).y});
        EXPECT_EQ(first, centres);
    }
    BlueprintManager::Blueprints.weaponBlueprints.erase(wide.name);
}

// The chance of firing early is one in (missing levels + 1), and the weapon fires when the draw
// divides evenly. At charge 1 of 3, draw 3 gives 3 % 3 = 0 and fires, while 4 leaves 1 and waits.
// At charge 2, draw 2 fires and 1 does not.
TEST_F(CombatAITest, PartlyChargedWeaponsFireEarlyOnlyByChance)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_HARD_2");
    ProjectileFactory *weapon = Enemy()->GetWeaponList()[0];
    WeaponBlueprint charged = *weapon->blueprint;
    charged.chargeLevels = 3;
    weapon->blueprint = &charged;
    struct Case {
        int charge, draw;
        bool fires;
    };
    // Two levels short: a third; one short: a half; full: no draw.
    const Case cases[] = {{1, 3, true}, {1, 4, false}, {2, 2, true}, {2, 1, false}, {3, -1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.charge * 100 + c.draw);
        ArmOnly(weapon);
        // Has to follow ArmOnly, which has just set the charge to the full 3 levels.
        weapon->chargeLevel = c.charge;
        Globals::RNG.ResetForTest();
        if (c.draw >= 0) Globals::RNG.QueueForTest({c.draw});
        ai->OnLoop();
        EXPECT_EQ(weapon->fireWhenReady, c.fires);
        // A weapon that holds back stops after its chance draw. One that fires goes on to draw aim
        // points, so no count is expected there.
        if (!c.fires) {
            EXPECT_EQ(Globals::RNG.DrawCount(), 1);
        }
    }
    weapon->powered = false;
}

/*----------------------------- Cloak -----------------------------*/

TEST_F(CombatAITest, ACloakedEnemyKeepsFiringOnlyWhenItsDrawWasEven)
{
    struct Case {
        int draw;
        bool firesCloaked;
    };
    for (const Case &c : {Case{6, true}, Case{7, false}}) {
        SCOPED_TRACE(c.draw);
        Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH");
        ShipManager *e = Enemy();
        ProjectileFactory *weapon = e->GetWeaponList()[0];
        for (ProjectileFactory *w : e->GetWeaponList()) w->powered = false;
        while (e->IncreaseSystemPower(SYSTEM_CLOAKING)) {
        }
        ASSERT_TRUE(e->CanCloak());
        // Nothing ready: the frame only cloaks.
        Globals::RNG.QueueForTest({c.draw});
        ai->OnLoop();
        EXPECT_TRUE(e->IsCloaked());
        EXPECT_EQ(ai->bFiringWhileCloaked, c.firesCloaked);
        // Set by hand, since the test runs no ship update between the two AI frames.
        e->ship.bCloaked = true;

        ArmOnly(weapon);
        ship_fixtures::SeedRandom(false, 5);
        ai->OnLoop();
        EXPECT_EQ(weapon->fireWhenReady, c.firesCloaked);

        // Once the cloak is down every enemy fires.
        ArmOnly(weapon);
        e->ship.bCloaked = false;
        e->SetCloaked(false);
        e->cloakSystem->LockSystem(4);
        // Calls the weapons step alone, so nothing else in the frame can interfere. In the case
        // with draw 7 bFiringWhileCloaked was false, yet the weapon fires: the flag matters only
        // while the cloak is up.
        ai->UpdateWeapons();
        EXPECT_TRUE(weapon->fireWhenReady);
    }

    // Nobody fires at a cloaked target.
    Fight("PLAYER_SHIP_STEALTH", "PLAYER_SHIP_HARD_2");
    while (Player()->IncreaseSystemPower(SYSTEM_CLOAKING)) {
    }
    Player()->SetCloaked(true);
    ASSERT_TRUE(Player()->IsCloaked());
    ProjectileFactory *weapon = Enemy()->GetWeaponList()[0];
    ArmOnly(weapon);
    ai->UpdateWeapons();
    EXPECT_FALSE(weapon->fireWhenReady);
}

/*----------------------------- Hacking -----------------------------*/

TEST_F(CombatAITest, HackingDrawsUntilTheTargetHasTheSystem)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH_2");
    ShipManager *e = Enemy();
    for (ProjectileFactory *w : e->GetWeaponList()) w->powered = false;
    // Raising the cloak would take a draw of its own, and powered weapons would draw for their
    // aim. Both are ruled out so that the queued values reach the hacking step.
    e->cloakSystem->LockSystem(4);
    ASSERT_TRUE(e->HasSystem(SYSTEM_HACKING));
    ASSERT_FALSE(Player()->HasSystem(SYSTEM_DRONES));
    ASSERT_FALSE(Player()->HasSystem(SYSTEM_CLOAKING));
    // Hacking needs a drone part, so the ship is given some if it starts with none.
    if (e->GetDroneCount() <= 0) e->ModifyDroneCount(2);
    // Drones (4) and cloaking (10) are not aboard the target; 33 is engines.
    Globals::RNG.QueueForTest({4, 10, 33});
    ai->OnLoop();
    EXPECT_EQ(Globals::RNG.DrawCount(), 3);
    EXPECT_EQ(e->hackingSystem->queuedSystem, Player()->GetSystem(SYSTEM_ENGINES));

    // No drone parts, no hack; a jumping target, none either.
    e->hackingSystem->queuedSystem = nullptr;
    Player()->bJumping = true;
    Globals::RNG.ResetForTest();
    ai->OnLoop();
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
    EXPECT_EQ(e->hackingSystem->queuedSystem, nullptr);
    Player()->bJumping = false;
    // The jump flag is cleared first, so from here only the lack of drone parts can hold the hack
    // back.
    e->ModifyDroneCount(-e->GetDroneCount());
    ai->OnLoop();
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
    EXPECT_EQ(e->hackingSystem->queuedSystem, nullptr);
}

/*--------------------------- Mind control ---------------------------*/

TEST_F(CombatAITest, ThePlayersHackedMindControlTakesThePlayersOwnCrew)
{
    Fight("PLAYER_SHIP_CRYSTAL_2", "PLAYER_SHIP_HARD_2");
    ShipManager *p = Player();
    MindSystem *mind = p->mindSystem;
    ASSERT_NE(mind, nullptr);
    CombatAI own;
    own.LinkShip(p);
    mind->bCanUse = true;
    while (p->IncreaseSystemPower(SYSTEM_MIND)) {
    }
    // Two of the player's crew in one room, one of them a telepath.
    const int room = p->SystemRoom(SYSTEM_SHIELDS);
    CrewMember *human = p->AddCrewMember("Ann", "human", false, room, true, false);
    CrewMember *slug = p->AddCrewMember("Sol", "slug", false, room, true, true);
    ASSERT_NE(human, nullptr);
    ASSERT_NE(slug, nullptr);
    std::vector<CrewMember *> side;
    CrewMemberFactory::Factory.GetCrewList(side, 0, false);
    // The mind control draw is used as an index into this list, so the slug's position is the
    // value that selects it. If the slug were not listed, `pick` would equal the list's size and
    // the next assertion would fail.
    const int pick = static_cast<int>(std::find(side.begin(), side.end(), slug) - side.begin());
    ASSERT_LT(pick, static_cast<int>(side.size()));

    // Not hacked: the player's own system is left to the player.
    Globals::RNG.QueueForTest({pick});
    own.UpdateMindControl(true);
    EXPECT_TRUE(mind->queuedCrew.empty());
    Globals::RNG.ResetForTest();

    // Together these two fields put the mind control system in the hacked state, the only one in
    // which the AI acts for the player's ship.
    mind->iHackEffect = 2;
    mind->bUnderAttack = true;
    Globals::RNG.QueueForTest({pick});
    own.UpdateMindControl(true);
    EXPECT_EQ(Globals::RNG.DrawCount(), 1);
    std::vector<CrewMember *> expected;
    // The draw selects a crew member, but the effect covers that member's room. Picking the slug
    // therefore takes the others there and spares the slug itself, being telepathic. The list is
    // gathered from the ship because other crew may already stand in that room.
    for (CrewMember *crew : p->GetCrewList()) {
        if (crew->iRoomId == room && !crew->IsTelepathic()) expected.push_back(crew);
    }
    EXPECT_EQ(mind->queuedCrew, expected);
    // Makes sure the comparison above did not pass on two empty lists.
    EXPECT_NE(std::find(expected.begin(), expected.end(), human), expected.end());
    EXPECT_EQ(std::find(mind->queuedCrew.begin(), mind->queuedCrew.end(), slug), mind->queuedCrew.end());
}

// The argument of UpdateMindControl says whether the ship is still hostile. The call with true
// shows that the control is not simply dropped on each update; only false ends it for the enemy.
TEST_F(CombatAITest, AShipNoLongerHostileReleasesItsControlledCrew)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_CRYSTAL_2");
    MindSystem *mind = Enemy()->mindSystem;
    ASSERT_NE(mind, nullptr);
    mind->controlTimer = {2.0f, 14.0f};
    ASSERT_TRUE(mind->InUse());
    ai->UpdateMindControl(true);
    EXPECT_TRUE(mind->InUse());
    ai->UpdateMindControl(false);
    EXPECT_FALSE(mind->InUse());

    // The player's system, not hacked, is never released from here.
    Fight("PLAYER_SHIP_CRYSTAL_2", "PLAYER_SHIP_HARD_2");
    CombatAI own;
    own.LinkShip(Player());
    Player()->mindSystem->controlTimer = {2.0f, 14.0f};
    own.UpdateMindControl(false);
    EXPECT_TRUE(Player()->mindSystem->InUse());
}

/*--------------------------- Powering down ---------------------------*/

TEST_F(CombatAITest, DeactiveWeaponsTakesDronesWeaponsAndArtilleryToZero)
{
    Fight("PLAYER_SHIP_HARD", "PLAYER_SHIP_FED_2");
    ShipManager *e = Enemy();
    ASSERT_TRUE(e->HasSystem(SYSTEM_DRONES));
    ASSERT_FALSE(e->artillerySystems.empty());
    // Ample reactor power lets weapons, drones, shields and artillery be powered side by side.
    PowerManager::GetPowerManager(1)->SetAvailablePower(25);
    for (ProjectileFactory *w : e->GetWeaponList()) e->PowerWeapon(w, false, true);
    for (Drone *d : e->GetDroneList()) e->PowerDrone(d, -1, false, true);
    while (e->IncreaseSystemPower(SYSTEM_SHIELDS)) {
    }
    for (ArtillerySystem *a : e->artillerySystems) {
        while (a->IncreasePower(1, false)) {
        }
    }
    // Shields serve as the control: their power has to be above zero before the call and the same
    // after it, showing that DeactiveWeapons does not shut down the whole ship.
    const int shields = e->GetSystemPower(SYSTEM_SHIELDS);
    ASSERT_GT(e->GetSystemPower(SYSTEM_WEAPONS), 0);
    ASSERT_GT(shields, 0);

    ai->DeactiveWeapons();
    EXPECT_EQ(e->GetSystemPower(SYSTEM_WEAPONS), 0);
    EXPECT_EQ(e->GetSystemPower(SYSTEM_DRONES), 0);
    for (ProjectileFactory *w : e->GetWeaponList()) EXPECT_FALSE(w->powered);
    for (ArtillerySystem *a : e->artillerySystems) EXPECT_EQ(a->GetPowerLevel(), 0);
    EXPECT_EQ(e->GetSystemPower(SYSTEM_SHIELDS), shields);
}

}  // namespace

}  // namespace CombatAI_test
