// labels: unit
// The ship AI on hand-built ships of the ten-room layout, one frame at a time
// at speed factor 1 (0.0625 s a frame): the drawn thresholds, the power plan
// on a short reactor, boarding parties, the stalemate and escape clocks with
// and without the jammer, bringing boarders home, the teleport commands and
// the saved block.

#include "../../Ship/ship_manager_world.h"

#include "Gameplay/AI/ShipAI.h"
#include "Gameplay/ProjectileFactory.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"

#include <cstdio>
#include <string>
#include <vector>

namespace ShipAI_test {

namespace {

using ship_world::ShipWorld;
using ship_world::SystemAt;

// Two ships and an AI for each are built by a shared fixture, and the tests then steer the enemy's
// AI in three ways: by calling one decision directly, by running whole frames, or by writing its
// fields and the ship's to reach a state at once. What is checked is the answer given and the
// state left behind, since many answers use up the request they act on. Blueprints, the random
// draws, the log sink and the file ai.sav are global, so the fixture sets up and clears what it
// touches. Table tests that rebuild the world also need a new call to Fight.
constexpr float FRAME = 0.0625f;

// The log sink is a plain function that can carry no state of its own, so the messages land in
// this namespace variable. SetUp empties it, and a test that counts messages clears it again just
// before the call it watches.
std::vector<std::string> logged;
void Collect(const char *message) { logged.push_back(message); }

class ShipAITest : public ShipWorld {
protected:
    // The base world comes up first and the guns are added to it. All three guns are alike, one
    // bar and a ten-second cooldown, so a test that prefers one over another gets that from slot
    // order, charge or firing state, not from the blueprint.
    void SetUp() override
    {
        ShipWorld::SetUp();
        for (const char *name : {"GUN_A", "GUN_B", "GUN_C"}) {
            WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints[name];
            bp.name = name;
            bp.type = ProjectileFactory::FACTORY_LASER_BLAST;
            bp.shots = 1;
            bp.cooldown = 10.0f;
            bp.power = 1;
            bp.damage.iDamage = 1;
        }
        logged.clear();
        SetLogSink(Collect);
    }

    // Undoes SetUp in reverse: the sink is taken off before the world goes down, and the three
    // blueprints leave the global table so that later tests do not find them. Removing ai.sav does
    // no harm when the test wrote none.
    void TearDown() override
    {
        SetLogSink(nullptr);
        for (const char *name : {"GUN_A", "GUN_B", "GUN_C"}) BlueprintManager::Blueprints.weaponBlueprints.erase(name);
        std::remove("ai.sav");
        ShipWorld::TearDown();
    }

    // The player's ship (id 0) with shields, the enemy (id 1) with what the
    // test asks for; each AI bound to its ship and facing the other.
    void Fight(const std::vector<SystemAt> &enemySystems, int enemyReactor, int enemyCrew, int boarding)
    {
        // Tests reach straight into the player's shieldSystem, teleportSystem and cloakSystem, so
        // all three have to be on this ship. The pointers player and enemy are set only here,
        // which is why each ResetWorld is followed by a new Fight before they are used.
        player = &Make(0, {{SYSTEM_SHIELDS, 0, 4}, {SYSTEM_TELEPORTER, 9, 2}, {SYSTEM_CLOAKING, 1, 2}});
        enemy = &Make(1, enemySystems, enemyReactor);
        if (enemyCrew > 0) enemy->AddInitialCrew(Humans(enemyCrew));
        // The crew must be aboard before this call, because OnInit counts them and splits them
        // into boarders and those who stay. Binding comes before SetEnemyShip for both AIs, and
        // both ships exist by then.
        enemyAI.OnInit(enemy, boarding);
        playerAI.OnInit(player, 0);
        enemyAI.SetEnemyShip(player);
        playerAI.SetEnemyShip(enemy);
    }

    // Runs only the enemy's AI, with the fight on. The player's AI stands still unless a test
    // calls its OnLoop, and neither ship is advanced from here.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) enemyAI.OnLoop(true);
    }

    // A jump drive: engines, which the power plan powers, and a cockpit,
    // which charges the drive only while manned.
    static const std::vector<SystemAt> &Drive()
    {
        static const std::vector<SystemAt> systems = {{SYSTEM_ENGINES, 1, 2}, {SYSTEM_PILOT, 6, 1}};
        return systems;
    }
    // Writes the manned flag directly instead of walking a crew member to the cockpit. The ship
    // must have been built with a cockpit, as Drive() gives it.
    void ManCockpit(bool manned) { enemy->GetSystem(SYSTEM_PILOT)->bManned = manned; }

    ShipManager *player = nullptr;
    ShipManager *enemy = nullptr;
    ShipAI enemyAI{false};
    ShipAI playerAI{true};
};

/*------------------------------- Thresholds -------------------------------*/

TEST_F(ShipAITest, ThresholdsAreDrawnAndNeverEqual)
{
    struct Case {
        int surrenderDraw, escapeDraw, surrender, escape;
    };
    // Every row fits draw modulo 5 plus 1, with the escape lowered by one on a tie. Draws 12 and 7
    // give 3 and 3, so the escape becomes 2; draws 0 and 5 give 1 and 1, so the escape becomes 0.
    const Case cases[] = {
        {12, 7, 3, 2},  // 3 and 3: the escape one lower
        {4, 0, 5, 1},   {0, 5, 1, 0}, {3, 8, 4, 3}, {1, 9, 2, 5},
    };
    for (const Case &c : cases) {
        // The combat AI's stance comes first.
        Globals::RNG.QueueForTest({0, c.surrenderDraw, c.escapeDraw});
        ShipAI ai(false);
        EXPECT_EQ(ai.surrenderThreshold, c.surrender) << c.surrenderDraw << ", " << c.escapeDraw;
        EXPECT_EQ(ai.escapeThreshold, c.escape) << c.surrenderDraw << ", " << c.escapeDraw;
        EXPECT_TRUE(ai.crewAI.bAIon);
    }
    EXPECT_FALSE(playerAI.crewAI.bAIon);

    // Setting either to the other's value puts the escape one lower.
    ShipAI ai(false);
    // This AI was built on unqueued draws, so both thresholds are set before anything is checked.
    // Even if the drawn escape happened to be 2 and was pushed down by this call, the next one
    // puts it at 4.
    ai.SetSurrenderThreshold(2);
    ai.SetEscapeThreshold(4);
    EXPECT_EQ(ai.escapeThreshold, 4);
    ai.SetSurrenderThreshold(4);
    EXPECT_EQ(ai.surrenderThreshold, 4);
    EXPECT_EQ(ai.escapeThreshold, 3);
    ai.SetEscapeThreshold(4);
    EXPECT_EQ(ai.escapeThreshold, 3);
    ai.SetEscapeThreshold(5);
    EXPECT_EQ(ai.escapeThreshold, 5);
    // Zero does not make a timer that has already run out: it leaves the usual 15 s. Other values,
    // such as 40, are taken as given.
    ai.SetEscapeTimer(0.0f);
    EXPECT_EQ(ai.escapeTimer, 15.0f);
    ai.SetEscapeTimer(40.0f);
    EXPECT_EQ(ai.escapeTimer, 40.0f);
}

TEST_F(ShipAITest, SurrenderAndEscapeAnswerOnceAndNeverAtHullZero)
{
    Fight({}, 8, 0, 0);
    enemyAI.SetSurrenderThreshold(3);
    enemyAI.SetEscapeThreshold(5);
    // A reference into the live ship, so each assignment below is what the AI sees at its next
    // question.
    int &hull = enemy->ship.hullIntegrity.first;

    hull = 6;
    EXPECT_FALSE(enemyAI.Escape());
    // Hull 0 is below both thresholds and still answers no. The question is not used up by that:
    // at hull 5, equal to the escape threshold, Escape() says yes for the first time, and the
    // repeat says no because the ship is already escaping.
    hull = 0;
    EXPECT_FALSE(enemyAI.Escape());
    EXPECT_FALSE(enemyAI.Surrender());
    hull = 5;
    EXPECT_TRUE(enemyAI.Escape());
    EXPECT_FALSE(enemyAI.Escape());
    hull = 4;
    EXPECT_FALSE(enemyAI.Surrender());
    hull = 3;
    // The escape begun at hull 5 is still under way here, so fleeing does not rule out a later
    // surrender. The reverse does not hold, as the next AI shows.
    EXPECT_TRUE(enemyAI.Surrender());
    EXPECT_FALSE(enemyAI.Surrender());

    // A surrendered ship does not flee, and once cancelled no hull flees.
    ShipAI other(false);
    // A second AI on the same ship, since the first has spent both answers. Surrender sits above
    // escape this time, so the hull passes 3 and gives up before it reaches 2, where it would
    // otherwise flee.
    other.OnInit(enemy, 0);
    other.SetSurrenderThreshold(3);
    other.SetEscapeThreshold(2);
    hull = 3;
    EXPECT_TRUE(other.Surrender());
    hull = 2;
    EXPECT_FALSE(other.Escape());
    ShipAI cancelled(false);
    cancelled.OnInit(enemy, 0);
    cancelled.escaping = true;
    // Cancelling does two things: it ends the escape under way and rules out a new one. The hulls
    // tried run from 1, the lowest that can still flee, up to 30.
    cancelled.CancelEscape();
    EXPECT_FALSE(cancelled.escaping);
    for (int h : {1, 2, 5, 30}) {
        hull = h;
        EXPECT_FALSE(cancelled.Escape()) << h;
    }
}

/*------------------------------- Power plan -------------------------------*/

TEST_F(ShipAITest, ShortReactorIsSharedBetweenWeaponsAndDefences)
{
    struct Case {
        const char *what;
        int reactor;
        bool hostile, escaping;
        // Bars of shields, engines, oxygen, medical bay; then which gun.
        int shields, engines, oxygen, medbay;
        bool gunA, gunB;
    };
    const Case cases[] = {
        // Oxygen 1; pass 1: gun B, a layer, engines; pass 2: nothing fits.
        {"hostile, 5 bars", 5, true, false, 2, 1, 1, 0, false, true},
        // Pass 2 adds gun A, the second layer and engines; one bar left over
        // goes to the medical bay, last in system order.
        {"hostile, 10 bars", 10, true, false, 4, 2, 1, 1, true, true},
        // Defences only in passes: shields, engines, engines again.
        {"escaping, 5 bars", 5, true, true, 2, 2, 1, 0, false, false},
        // The leftovers go in system order: the weapons first get gun A.
        {"not hostile, 8 bars", 8, false, false, 4, 2, 1, 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld(false, 7);
        // The systems are listed with the weapons ahead of the medical bay, and the last two rows
        // depend on that: the eighth bar of the ship at peace finds the weapons first, so the
        // medical bay stays dark.
        Fight({{SYSTEM_SHIELDS, 0, 4}, {SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1}, {SYSTEM_WEAPONS, 3, 2},
               {SYSTEM_MEDBAY, 5, 1}},
              c.reactor, 0, 0);
        // The slot returned has to be 0, because the expectations name the guns by index: guns[0]
        // is gun A and guns[1] is gun B.
        ASSERT_EQ(enemy->AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["GUN_A"], -1), 0);
        enemy->AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["GUN_B"], -1);
        const std::vector<ProjectileFactory *> guns = enemy->GetWeaponList();
        ASSERT_EQ(guns.size(), 2u);
        // Progress is compared with the best so far cut to a whole second:
        // B's 1.2 s beats A's 1.5 s, taken as 1.
        guns[0]->cooldown.first = 1.5f;
        guns[1]->cooldown.first = 1.2f;
        // The flag is written directly, so no hull or threshold plays a part. With 5 bars and
        // escaping set, oxygen takes 1, a shield layer 2 and engines 1; the last bar cannot pay
        // for a second layer, which costs 2, so engines get it.
        enemyAI.escaping = c.escaping;
        enemyAI.CheckPowerLevels(c.hostile);
        EXPECT_EQ(enemy->GetSystemPower(SYSTEM_SHIELDS), c.shields);
        EXPECT_EQ(enemy->GetSystemPower(SYSTEM_ENGINES), c.engines);
        EXPECT_EQ(enemy->GetSystemPower(SYSTEM_OXYGEN), c.oxygen);
        EXPECT_EQ(enemy->GetSystemPower(SYSTEM_MEDBAY), c.medbay);
        EXPECT_EQ(guns[0]->powered, c.gunA);
        EXPECT_EQ(guns[1]->powered, c.gunB);
        // A system left without power for want of reactor bars is not a broken one; the count
        // concerns damage, as a later test shows.
        EXPECT_EQ(enemyAI.brokenSystems, 0);
    }
}

// Six bars against seven that could be used. The weapon system has room for all three guns, so gun
// C stays off because of the order of the plan and not for lack of capacity. If a weapon step
// alone kept the passes going, the sixth bar would reach gun C and the medical bay would read 0.
TEST_F(ShipAITest, WeaponStepAloneDoesNotKeepThePassesGoing)
{
    // The medical bay comes before the weapons in system order.
    Fight({{SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 1}, {SYSTEM_MEDBAY, 5, 1}, {SYSTEM_WEAPONS, 3, 3}}, 6, 0, 0);
    for (const char *name : {"GUN_A", "GUN_B", "GUN_C"}) {
        enemy->AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints[name], -1);
    }
    enemyAI.CheckPowerLevels(true);
    // Pass 1: gun A, the layer, engines; pass 2: gun B and no defence step
    // left, so the passes end and the last bar goes to the medical bay.
    const std::vector<ProjectileFactory *> guns = enemy->GetWeaponList();
    ASSERT_EQ(guns.size(), 3u);
    EXPECT_TRUE(guns[0]->powered);
    EXPECT_TRUE(guns[1]->powered);
    EXPECT_FALSE(guns[2]->powered);
    EXPECT_EQ(enemy->GetSystemPower(SYSTEM_MEDBAY), 1);
    EXPECT_EQ(enemy->GetSystemPower(SYSTEM_SHIELDS), 2);
    EXPECT_EQ(enemy->GetSystemPower(SYSTEM_ENGINES), 1);
}

TEST_F(ShipAITest, FiringWeaponIsPoweredFirstAndBrokenSystemsCounted)
{
    // One bar for the whole ship, so whatever is powered shows what the plan puts first. Healthy
    // oxygen would claim that bar ahead of the guns, as in the shared-reactor test; with its
    // health at 0 it is passed over.
    Fight({{SYSTEM_WEAPONS, 3, 2}, {SYSTEM_SHIELDS, 0, 2}, {SYSTEM_ENGINES, 1, 2}, {SYSTEM_OXYGEN, 2, 1}}, 1, 0, 0);
    enemy->AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["GUN_A"], -1);
    enemy->AddWeapon(&BlueprintManager::Blueprints.weaponBlueprints["GUN_B"], -1);
    const std::vector<ProjectileFactory *> guns = enemy->GetWeaponList();
    // Gun B is 9 s into its 10 s cooldown and would win on progress. Gun A has none but is in the
    // middle of firing, and that outranks progress.
    guns[1]->cooldown.first = 9.0f;
    guns[0]->weaponVisual.bFiring = true;
    enemy->GetSystem(SYSTEM_OXYGEN)->healthState.first = 0;
    enemy->GetSystem(SYSTEM_SHIELDS)->healthState.first = 0;
    enemyAI.CheckPowerLevels(true);
    EXPECT_TRUE(guns[0]->powered);
    EXPECT_FALSE(guns[1]->powered);
    EXPECT_EQ(enemy->GetSystemPower(SYSTEM_ENGINES), 0);
    EXPECT_EQ(enemyAI.brokenSystems, 2);
}

/*-------------------------------- Boarding --------------------------------*/

TEST_F(ShipAITest, BoardingPartiesFromHalfOrThreeQuartersOfTheCrew)
{
    struct Case {
        int crew, mode, request, needed;
    };
    // The party is the crew times three quarters in mode 2 or one half in mode 1, cut to a whole
    // number, and the rest are needed at home. Five crew in mode 2 give 3.75, so 3 go and 2 stay;
    // three crew in mode 1 give 1.5, so 1 goes and 2 stay. Mode 0 sends nobody.
    const Case cases[] = {{5, 2, 3, 2}, {5, 1, 2, 3}, {4, 2, 3, 1}, {5, 0, 0, 5}, {3, 1, 1, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.crew) + " crew, mode " + std::to_string(c.mode));
        ResetWorld(false, 7);
        // A new AI for each row, so no request or count is carried over from the row before.
        enemyAI = ShipAI(false);
        Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, c.crew, c.mode);
        EXPECT_EQ(enemyAI.crewAI.startingCrewCount, c.crew);
        EXPECT_EQ(enemyAI.iTeleportRequest, c.request);
        EXPECT_EQ(enemyAI.iCrewNeeded, c.needed);
    }
}

TEST_F(ShipAITest, BoardingStopsAfterTwoPartiesAndWaitsOutASuperShield)
{
    Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, 5, 2);
    Frames(1);
    EXPECT_EQ(enemyAI.iTeleportRequest, 3);
    // The frame hands the AI's own request on to the crew AI, which does the gathering. The two
    // counts are separate fields and can differ, as the super shield case goes on to show.
    EXPECT_EQ(enemyAI.crewAI.iTeleportRequest, 3);

    // The crew are not told to gather while the target's super shield holds.
    player->shieldSystem->shields.power.super = {5, 5};
    // Cleared by hand so that a frame which passes the request on would be noticed. The AI's own
    // count stays at 3, so the boarding is put off and not given up.
    enemyAI.crewAI.iTeleportRequest = 0;
    Frames(1);
    EXPECT_EQ(enemyAI.iTeleportRequest, 3);
    EXPECT_EQ(enemyAI.crewAI.iTeleportRequest, 0);
    player->shieldSystem->shields.power.super = {0, 5};

    enemyAI.iTimesTeleported = 1;
    Frames(1);
    EXPECT_EQ(enemyAI.iTeleportRequest, 3);
    // Two sends are the limit. The 3 still waiting are dropped, and the crew AI's copy goes to 0
    // in the same frame, so nobody is left gathering for a party that will not leave.
    enemyAI.iTimesTeleported = 2;
    Frames(1);
    EXPECT_EQ(enemyAI.iTeleportRequest, 0);
    EXPECT_EQ(enemyAI.crewAI.iTeleportRequest, 0);
}

/*---------------------------- Teleport commands ---------------------------*/

TEST_F(ShipAITest, TeleportCommandsSendThenRecall)
{
    // Five crew in mode 2 give a request of 3, which is deliberately more than the two pads
    // prepared below.
    Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, 5, 2);
    TeleportSystem &pads = *enemy->teleportSystem;
    // No frame runs before the first commands, so the plan is called by hand to power the
    // teleporter.
    enemyAI.CheckPowerLevels(true);
    ASSERT_TRUE(pads.Functioning());
    enemyAI.crewAI.iTeleportRequest = 0;  // the crew stand ready

    // Three to send, two on the pads at a time: two parties make one send.
    EXPECT_EQ(enemyAI.iTeleportRequest, 3);
    pads.iPreparedCrew = 2;
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_LEAVE, -1));
    EXPECT_EQ(enemyAI.iTeleportRequest, 1);
    EXPECT_EQ(enemyAI.iTimesTeleported, 0);
    // The pads still report two ready while only one more is asked for. The request stops at 0 and
    // does not become -1, a value that would mean a recall. Only now, with the whole request met,
    // does iTimesTeleported go up.
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_LEAVE, -1));
    EXPECT_EQ(enemyAI.iTeleportRequest, 0);
    EXPECT_EQ(enemyAI.iTimesTeleported, 1);
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_NONE, -1));

    // Nobody on the pads: nothing to send.
    enemyAI.iTeleportRequest = 2;
    pads.iPreparedCrew = 0;
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_NONE, -1));
    EXPECT_EQ(enemyAI.iTeleportRequest, 2);

    // A recall of the boarders in the player's room 4.
    enemyAI.SetEvacRequest(4);
    EXPECT_EQ(enemyAI.iTeleportRequest, -1);
    pads.LockSystem(3);
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_NONE, -1));
    // The fight is over: the crew come back through a busy teleporter.
    enemyAI.OnLoop(false);
    // The frame out of the fight clears the request and releases the lock, so both are put back to
    // show that it is the ended fight that lets the recall through. The room was not set again: 4
    // is still remembered from before that frame.
    enemyAI.iTeleportRequest = -1;
    pads.LockSystem(3);
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_ARRIVE, 4));
    EXPECT_EQ(enemyAI.iTeleportRequest, 0);
}

TEST_F(ShipAITest, NoTeleportCommandWithoutATargetInView)
{
    struct Case {
        const char *what;
        bool noTarget, cloaked, dying, player, hacked;
        std::pair<int, int> answer;
    };
    // The first row is the working case, and each enemy row after it changes one thing. The last
    // two rows ask the player's AI, which answers only while its teleporter is hacked.
    const Case cases[] = {
        {"enemy recalls", false, false, false, false, false, {ShipAI::TELE_ARRIVE, 6}},
        {"no target", true, false, false, false, false, {ShipAI::TELE_NONE, -1}},
        {"target cloaked", false, true, false, false, false, {ShipAI::TELE_NONE, -1}},
        {"dying ship", false, false, true, false, false, {ShipAI::TELE_NONE, -1}},
        {"player's own teleporter", false, false, false, true, false, {ShipAI::TELE_NONE, -1}},
        {"player's teleporter hacked", false, false, false, true, true, {ShipAI::TELE_ARRIVE, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetWorld(false, 7);
        enemyAI = ShipAI(false);
        playerAI = ShipAI(true);
        Fight({{SYSTEM_TELEPORTER, 9, 2}, {SYSTEM_CLOAKING, 1, 2}}, 8, 0, 0);
        ShipAI &ai = c.player ? playerAI : enemyAI;
        ShipManager &own = c.player ? *player : *enemy;
        ShipManager &other = c.player ? *enemy : *player;
        if (c.noTarget) ai.target = nullptr;
        if (c.cloaked) other.cloakSystem->bTurnedOn = true;
        // This flag on the ship means it is dying. The AI has a flag of its own, destroyed, for a
        // ship that is gone, and the evacuation tests set the two apart.
        if (c.dying) own.bDestroyed = true;
        if (c.hacked) {
            // Being hacked takes both the level and bUnderAttack, here and wherever else the tests
            // hack a teleporter.
            own.teleportSystem->SetHackingLevel(2);
            own.teleportSystem->bUnderAttack = true;
        }
        // The first row gets its answer with this same preparation, so a refusal in another row
        // comes from that row's condition and not from an unready teleporter.
        own.IncreaseSystemPower(SYSTEM_TELEPORTER);
        own.teleportSystem->SetCanReceive(true);
        ai.SetEvacRequest(6);
        EXPECT_EQ(ai.GetTeleportCommand(), c.answer);
    }
}

/*------------------------------- Evacuation -------------------------------*/

TEST_F(ShipAITest, RequiredEvacuation)
{
    struct Case {
        const char *what;
        int mode;
        bool escaping;
        float escapeTimer;
        int broken;
        bool surrendered, dying, destroyed, hacked;
        bool required;
    };
    // In mode 1 an evacuation is due once an escape timer is below 15 s, so 14.9 asks and 15.0
    // does not, or once three systems are broken. Mode 2 ignores both, even with 1 s left and five
    // systems gone. A surrender asks unless the ship is dying or gone, while a hacked teleporter
    // asks even on a dying ship.
    const Case cases[] = {
        {"calm", 1, false, 15.0f, 0, false, false, false, false, false},
        {"half-crew boarding, escape nearly charged", 1, true, 14.9f, 0, false, false, false, false, true},
        {"half-crew boarding, escape just begun", 1, true, 15.0f, 0, false, false, false, false, false},
        {"half-crew boarding, three systems gone", 1, false, 15.0f, 3, false, false, false, false, true},
        {"half-crew boarding, two systems gone", 1, false, 15.0f, 2, false, false, false, false, false},
        {"three-quarter boarding, escape nearly charged", 2, true, 1.0f, 5, false, false, false, false, false},
        {"surrendered", 0, false, 15.0f, 0, true, false, false, false, true},
        {"surrendered but dying", 0, false, 15.0f, 0, true, true, false, false, false},
        {"surrendered but gone", 0, false, 15.0f, 0, true, false, true, false, false},
        {"dying with a hacked teleporter", 1, false, 15.0f, 0, false, true, false, true, true},
    };
    Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // One pair of ships serves all the rows, so every field the answer depends on is written
        // each time, including the hacking level back to 0. A field left out would leak from one
        // row into the next.
        enemyAI.boardingAi = c.mode;
        enemyAI.escaping = c.escaping;
        enemyAI.escapeTimer = c.escapeTimer;
        enemyAI.brokenSystems = c.broken;
        enemyAI.surrendered = c.surrendered;
        enemyAI.destroyed = c.destroyed;
        enemy->bDestroyed = c.dying;
        enemy->teleportSystem->SetHackingLevel(c.hacked ? 2 : 0);
        enemy->teleportSystem->bUnderAttack = c.hacked;
        EXPECT_EQ(enemyAI.RequiredEvac(), c.required);
    }
    // The player's own ship asks only while its teleporter is hacked.
    playerAI.surrendered = true;
    EXPECT_FALSE(playerAI.RequiredEvac());
    player->teleportSystem->SetHackingLevel(2);
    player->teleportSystem->bUnderAttack = true;
    EXPECT_TRUE(playerAI.RequiredEvac());
}

TEST_F(ShipAITest, SurrenderedEnemyCallsEveryBoarderHome)
{
    Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, 3, 2);
    // One of the enemy's crew, unhurt, fights aboard the player's ship in
    // room 7.
    CrewMember *boarder = player->AddCrewMember(ship_world::Crew("human", "Boarder"), -1, false, 7, true);
    ASSERT_NE(boarder, nullptr);
    ASSERT_EQ(boarder->iRoomId, 7);
    // The crew AI takes in the crew aboard.
    playerAI.OnLoop(true);

    // Not forced, an unhurt boarder stays; the surrender forces it home.
    EXPECT_EQ(playerAI.crewAI.ReadyForEvac(enemyAI.RequiredEvac()), -1);
    enemy->ship.hullIntegrity.first = 1;
    enemyAI.SetSurrenderThreshold(2);
    ASSERT_TRUE(enemyAI.Surrender());
    const int room = playerAI.crewAI.ReadyForEvac(enemyAI.RequiredEvac());
    EXPECT_EQ(room, 7);
    // Three crew in mode 2 left a request to send 2 from the start. The recall replaces it, so the
    // next command brings the boarder back and sends nobody.
    enemyAI.SetEvacRequest(room);
    EXPECT_EQ(enemyAI.GetTeleportCommand(), std::make_pair(ShipAI::TELE_ARRIVE, 7));
}

TEST_F(ShipAITest, EvacRequestsIgnored)
{
    struct Case {
        const char *what;
        int room;
        int superShield;
        bool destroyed;
        float escapeTimer;
        int request, target;
    };
    // Each row starts from a pending request to send 2 with no room chosen. A request that is
    // taken overwrites both with -1 and the room; one that is ignored must leave both alone. The
    // timer alone decides the last row, since escaping is never set here.
    const Case cases[] = {
        {"taken", 3, 0, false, 15.0f, -1, 3},
        {"no room", -1, 0, false, 15.0f, 2, -1},
        {"target's super shield up", 3, 4, false, 15.0f, 2, -1},
        {"ship gone", 3, 0, true, 15.0f, 2, -1},
        {"escape timer run out", 3, 0, false, -0.5f, 2, -1},
    };
    Fight({{SYSTEM_TELEPORTER, 9, 2}}, 8, 0, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        enemyAI.iTeleportRequest = 2;
        enemyAI.iTeleportTarget = -1;
        enemyAI.destroyed = c.destroyed;
        enemyAI.escapeTimer = c.escapeTimer;
        player->shieldSystem->shields.power.super = {c.superShield, 4};
        enemyAI.SetEvacRequest(c.room);
        EXPECT_EQ(enemyAI.iTeleportRequest, c.request);
        EXPECT_EQ(enemyAI.iTeleportTarget, c.target);
    }
}

/*------------------------- Escape and stalemate ---------------------------*/

TEST_F(ShipAITest, EscapeTakesFifteenSecondsOrThirtyAgainstTheJammer)
{
    struct Case {
        bool jammer;
        int frames;  // frames after which the timer runs below 0
    };
    // 15 s at 0.0625 s a frame, and at half that rate.
    for (const Case c : {Case{false, 241}, Case{true, 481}}) {
        SCOPED_TRACE(c.jammer ? "jammer" : "no jammer");
        ResetWorld(false, 7);
        enemyAI = ShipAI(false);
        Fight(Drive(), 8, 0, 0);
        ManCockpit(true);
        if (c.jammer) {
            ASSERT_TRUE(player->AddAugmentation(ShipAI::JAMMER_AUGMENT));
        }
        enemyAI.SetEscapeThreshold(20);
        // Hull 10 against a threshold of 20 lets Escape() say yes at once. No surrender threshold
        // the constructor can draw is as high as 20, so the tie rule does not move it.
        enemy->ship.hullIntegrity.first = 10;
        ASSERT_TRUE(enemyAI.Escape());
        Frames(c.frames - 1);
        EXPECT_FALSE(enemy->bJumping);
        // Compared exactly, with no tolerance: a frame is 1/16 s and half of it 1/32 s, both exact
        // in binary, so hundreds of subtractions add no rounding error.
        EXPECT_EQ(enemyAI.escapeTimer, 15.0f - static_cast<float>(c.frames - 1) * FRAME * (c.jammer ? 0.5f : 1.0f));
        EXPECT_FALSE(enemyAI.Escaped());
        Frames(1);
        EXPECT_TRUE(enemy->bJumping);
        // Gone once the jump has played.
        EXPECT_FALSE(enemyAI.Escaped());
        // Nothing plays the jump animation in this test, so its end is set by hand. Escaped()
        // turns true at once, but the ship is marked destroyed only by the AI's next frame.
        enemy->jumpAnimation.done = true;
        EXPECT_TRUE(enemyAI.Escaped());
        EXPECT_FALSE(enemy->bDestroyed);
        Frames(1);
        EXPECT_TRUE(enemy->bDestroyed);
    }
}

TEST_F(ShipAITest, EscapeWaitsForADriveThatCanCharge)
{
    Fight(Drive(), 8, 0, 0);
    ManCockpit(false);
    enemyAI.escaping = true;
    // 300 frames are 18.75 s, more than the whole 15 s timer. That it has not moved shows the wait
    // adds nothing, and once the cockpit is manned the full 241 frames are still needed.
    Frames(300);
    EXPECT_EQ(enemyAI.escapeTimer, 15.0f);
    EXPECT_FALSE(enemy->bJumping);
    ManCockpit(true);
    Frames(241);
    EXPECT_TRUE(enemy->bJumping);
}

TEST_F(ShipAITest, StalemateMakesAnyHullFleeAndDamageHoldsTheClock)
{
    Fight(Drive(), 8, 0, 0);
    ManCockpit(false);
    enemyAI.SetEscapeThreshold(2);
    enemyAI.SetStalemate(true);
    Frames(1);
    // A threshold of 300 replaces the 2 set above and lies far over the hull, so the escape begins
    // in the same frame. It starts with 90 s, not the usual 15.
    EXPECT_EQ(enemyAI.escapeThreshold, 300);
    EXPECT_TRUE(enemyAI.escaping);
    // No charging drive yet: the 90 s stay whole.
    EXPECT_EQ(enemyAI.escapeTimer, 90.0f);
    EXPECT_EQ(enemyAI.fStalemateTimer, FRAME);

    // 68.75 s of quiet, then a hit: the clock is held to 60 s.
    Frames(1099);
    EXPECT_EQ(enemyAI.fStalemateTimer, 1100 * FRAME);
    // The hull is lowered directly, with no damage call, so the AI has to notice the drop from the
    // hull itself. The frame of the hit ends at exactly 60 s, and counting goes on from there in
    // the next one.
    enemy->ship.hullIntegrity.first -= 1;
    Frames(1);
    EXPECT_EQ(enemyAI.fStalemateTimer, 60.0f);
    Frames(1);
    EXPECT_EQ(enemyAI.fStalemateTimer, 60.0f + FRAME);

    // Declaring it again keeps the clock; lifting it and declaring anew
    // starts over.
    enemyAI.SetStalemate(true);
    EXPECT_EQ(enemyAI.fStalemateTimer, 60.0f + FRAME);
    enemyAI.SetStalemate(false);
    EXPECT_EQ(enemyAI.fStalemateTimer, 0.0f);

    // An escape already under way keeps its own timer.
    ShipAI fleeing(false);
    fleeing.OnInit(enemy, 0);
    fleeing.SetEnemyShip(player);
    // The escape is marked as begun before the stalemate is declared, which is what keeps the
    // timer from becoming 90 s. The cockpit is still unmanned, so after a frame it reads exactly
    // 15.
    fleeing.escaping = true;
    fleeing.SetStalemate(true);
    fleeing.OnLoop(true);
    EXPECT_EQ(fleeing.escapeTimer, 15.0f);
}

TEST_F(ShipAITest, StalemateVerdictAfterTwoMinutesAndTheBossLeaves)
{
    struct Case {
        bool boss;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.boss ? "boss" : "ordinary ship");
        ResetWorld(false, 7);
        enemyAI = ShipAI(false);
        // No drive: only the stalemate clock can end it.
        Fight({}, 8, 0, 0);
        enemyAI.bBoss = c.boss;
        enemyAI.SetStalemate(true);
        // 1919 frames stop one short of 120 s. At exactly 120 s a boss jumps, even without a
        // drive, while the verdict for an ordinary ship takes one frame more and puts its clock
        // back to 0. The boss never gives the verdict, and its clock runs on to 1921 frames.
        Frames(1919);
        EXPECT_FALSE(enemyAI.GetStalemate());
        EXPECT_FALSE(enemy->bJumping);
        Frames(1);  // 120 s
        EXPECT_FALSE(enemyAI.GetStalemate());
        EXPECT_EQ(enemy->bJumping, c.boss);
        Frames(1);
        EXPECT_EQ(enemyAI.GetStalemate(), !c.boss);
        EXPECT_EQ(enemyAI.fStalemateTimer, c.boss ? 1921 * FRAME : 0.0f);
    }

    // A boss stage starts afresh.
    enemyAI.RestartStalemate();
    EXPECT_FALSE(enemyAI.bStalemateTrigger);
    EXPECT_EQ(enemyAI.fStalemateTimer, 0.0f);
    EXPECT_FALSE(enemyAI.escaping);
    EXPECT_EQ(enemyAI.escapeTimer, 0.0f);
}

/*--------------------------- The frame's other ends ------------------------*/

TEST_F(ShipAITest, ShipOutOfTheFightStandsDown)
{
    Fight({{SYSTEM_TELEPORTER, 9, 2}, {SYSTEM_SHIELDS, 0, 4}, {SYSTEM_HACKING, 8, 2}}, 8, 5, 2);
    // Every value the frame should settle is first put in the opposite state: a locked and empty
    // teleporter, a super shield, a running hack and crew told to gather. The AI's own request is
    // already 3, from five crew in mode 2.
    enemy->teleportSystem->LockSystem(3);
    enemy->teleportSystem->chargeLevel = 0.0f;
    enemy->shieldSystem->shields.power.super = {6, 10};
    enemy->hackingSystem->bHacking = true;
    enemyAI.crewAI.iTeleportRequest = 2;
    enemyAI.OnLoop(false);
    EXPECT_EQ(enemyAI.iTeleportRequest, 0);
    EXPECT_EQ(enemyAI.crewAI.iTeleportRequest, 0);
    EXPECT_FALSE(enemy->teleportSystem->GetLocked());
    EXPECT_EQ(enemy->teleportSystem->chargeLevel, 100.0f);
    EXPECT_EQ(enemy->shieldSystem->shields.power.super.first, 0);
    EXPECT_FALSE(enemy->hackingSystem->bHacking);
}

TEST_F(ShipAITest, DestroyedOnceTheExplosionIsOver)
{
    Fight({}, 8, 0, 0);
    EXPECT_FALSE(enemyAI.Destroyed());
    enemy->bDestroyed = true;
    // A dying ship is not yet a destroyed one: the answer waits for the explosion to end. It then
    // says yes once, so a caller that asks every frame acts a single time, and the AI's destroyed
    // flag keeps the fact.
    enemy->ship.SetDestroyed(true, false);
    EXPECT_FALSE(enemyAI.Destroyed());
    enemy->ship.explosion.done = true;
    EXPECT_TRUE(enemyAI.Destroyed());
    EXPECT_FALSE(enemyAI.Destroyed());
    EXPECT_TRUE(enemyAI.destroyed);
}

/*------------------------------- Saved block ------------------------------*/

TEST_F(ShipAITest, SavedBlockRoundTrip)
{
    ShipAI saved(false);
    // Neighbouring flags differ and the numbers are all distinct, so fields read in the wrong
    // order would show. The reals have at most three decimals because they are stored as
    // thousandths: 12.375 is written as 12375 and comes back exactly.
    saved.surrendered = true;
    saved.escaping = false;
    saved.destroyed = true;
    saved.surrenderThreshold = 4;
    saved.escapeThreshold = -100;
    saved.escapeTimer = 12.375f;
    saved.bStalemateTrigger = true;
    saved.fStalemateTimer = 61.5f;
    saved.iTimesTeleported = 2;
    saved.iCrewNeeded = 3;
    int fd = FileHelper::createBinaryFile("ai.sav");
    saved.Save(fd);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));

    fd = FileHelper::readBinaryFile("ai.sav");
    // Ten 4-byte fields.
    EXPECT_EQ(FileHelper::fileLength(fd), 40);
    ShipAI loaded(false);
    // Set to the opposite of the saved value, so that the false checked below can only come from
    // the file.
    loaded.escaping = true;
    ASSERT_TRUE(loaded.Load(fd));
    EXPECT_EQ(FileHelper::getPosition(fd), 40);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(fd);
    EXPECT_TRUE(loaded.surrendered);
    EXPECT_FALSE(loaded.escaping);
    EXPECT_TRUE(loaded.destroyed);
    EXPECT_EQ(loaded.surrenderThreshold, 4);
    EXPECT_EQ(loaded.escapeThreshold, -100);
    EXPECT_EQ(loaded.escapeTimer, 12.375f);
    EXPECT_TRUE(loaded.bStalemateTrigger);
    EXPECT_EQ(loaded.fStalemateTimer, 61.5f);
    EXPECT_EQ(loaded.iTimesTeleported, 2);
    EXPECT_EQ(loaded.iCrewNeeded, 3);
}

TEST_F(ShipAITest, DamagedBlockFailsAndLeavesTheAIAsItWas)
{
    // Flags are true when non-zero; reals are thousandths.
    const std::vector<int> whole = {7, 0, 0, 3, 2, 15000, 0, 0, 1, 2};
    struct Case {
        const char *what;
        std::vector<int> fields;
        bool loads;
    };
    std::vector<int> truncated(whole.begin(), whole.begin() + 9);
    std::vector<int> negativeParties = whole;
    negativeParties[8] = -1;
    std::vector<int> negativeCrew = whole;
    negativeCrew[9] = -5;
    const Case cases[] = {
        {"whole", whole, true},
        {"one field short", truncated, false},
        {"empty", {}, false},
        {"negative parties sent", negativeParties, false},
        {"negative crew needed", negativeCrew, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int fd = FileHelper::createBinaryFile("ai.sav");
        for (int v : c.fields) FileHelper::writeInt(fd, v);
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
        ShipAI ai(false);
        // Values unlike those in the file, 5 and 4 against 3 and 2, so a load that fails partway
        // but has already stored something is caught. The negative rows are the strict ones, as
        // their first eight fields are good.
        ai.SetSurrenderThreshold(5);
        ai.SetEscapeThreshold(4);
        ai.iCrewNeeded = 6;
        // Cleared after the file has been written, so only messages from reading count: none on
        // success and at least one on failure.
        logged.clear();
        fd = FileHelper::readBinaryFile("ai.sav");
        EXPECT_EQ(ai.Load(fd), c.loads);
        // A negative count marks the file as damaged just as a missing field does, though every
        // byte could be read. The flag is read before the file is closed.
        EXPECT_EQ(FileHelper::fileDamaged(), !c.loads);
        FileHelper::closeBinaryFile(fd);
        EXPECT_EQ(logged.empty(), c.loads);
        EXPECT_EQ(ai.surrendered, c.loads);
        EXPECT_EQ(ai.surrenderThreshold, c.loads ? 3 : 5);
        EXPECT_EQ(ai.escapeThreshold, c.loads ? 2 : 4);
        EXPECT_EQ(ai.escapeTimer, 15.0f);
        EXPECT_EQ(ai.iTimesTeleported, c.loads ? 1 : 0);
        EXPECT_EQ(ai.iCrewNeeded, c.loads ? 2 : 6);
    }
}

}  // namespace

}  // namespace ShipAI_test
