// labels: unit
// One enemy ship's step of the frame over package ships with AI states set by
// the test: which outcome wins when several hold, the events fetched for it,
// what a jumping ship holds back, missing outcome events, the end of the
// encounter, the achievements of a destruction, and crew stranded aboard a
// ship no longer fighting.

#include "beacon_world.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"

#include <algorithm>
#include <string>
#include <vector>

namespace WorldManagerEncounter_test {

namespace {

using beacon_world::BeaconWorld;

class Encounter : public BeaconWorld {
protected:
    void SetUp() override
    {
        BeaconWorld::SetUp();
        if (HasFatalFailure()) return;
        std::string xml = "<Zarvel>"
                          "<event name=\"T_SURRENDER\"><text>Surrender.</text></event>"
                          "<event name=\"T_ESCAPE\"><text>Escape.</text></event>"
                          "<event name=\"T_DESTROYED\"><text>Destroyed.</text></event>"
                          "<event name=\"T_DEAD_CREW\"><text>Dead crew.</text></event>"
                          "<event name=\"T_GOTAWAY\"><text>Got away.</text></event>";
        for (const char *name : {"STALEMATE_SURRENDER", "CREW_STUCK"}) {
            if (!EventsParser::DoesEventExist(EventGenerator::Generator, name)) {
                xml += std::string("<event name=\"") + name + "\"><text>" + name + "</text></event>";
            }
        }
        xml += "</Zarvel>";
        AddEvents(xml);
    }

    void TearDown() override
    {
        if (event) Leave();
        event.reset();
        BeaconWorld::TearDown();
    }

    // A beacon with a hostile package ship whose outcomes are the test's.
    CompleteShip &Meet(const std::string &blueprint = "ZV_PIRATE_CORSAIR")
    {
        event = std::make_unique<LocationEvent>();
        event->ship.present = true;
        event->ship.hostile = true;
        event->ship.blueprint = blueprint;
        event->ship.surrender = "T_SURRENDER";
        event->ship.escape = "T_ESCAPE";
        event->ship.destroyed = "T_DESTROYED";
        event->ship.deadCrew = "T_DEAD_CREW";
        event->ship.gotaway = "T_GOTAWAY";
        Player().fuel_count = 10;
        Arrive(loc, *event);
        EXPECT_EQ(world->ships.size(), 1u);
        world->generatedEvent.clear();
        world->choiceHistory = {4};
        world->lastSelectedCrewSeed = 9;
        return *world->ships.front();
    }

    WorldManager::EncounterFlags Step(CompleteShip &enemy)
    {
        WorldManager::EncounterFlags flags;
        drone_kinds::Tick();
        world->ResolveEncounter(&enemy, flags);
        return flags;
    }

    static int Hull(CompleteShip &ship) { return ship.shipManager->ship.hullIntegrity.first; }

    // The states of an enemy's AI and ship that make each outcome hold.
    static void Surrendering(CompleteShip &e) { e.shipAI.surrenderThreshold = Hull(e); }
    void Stalemated(CompleteShip &e)
    {
        Player().fuel_count = 0;
        e.shipAI.bStalemateTrigger = true;
        e.shipAI.fStalemateTimer = 500.0f;
    }
    static void Escaping(CompleteShip &e) { e.shipAI.escapeThreshold = Hull(e); }
    static void CrewDead(CompleteShip &e)
    {
        e.shipManager->KillEveryone(true);
        e.shipManager->UpdateCrewmembers();
        CrewMemberFactory::Factory.OnLoop();
    }
    // Broken up: the hull gone and the explosion played.
    static void Wrecked(CompleteShip &e)
    {
        e.shipManager->ship.hullIntegrity.first = 0;
        e.shipManager->SetDestroyed();
        e.shipManager->ship.explosion.done = true;
    }
    static void GotAway(CompleteShip &e)
    {
        Wrecked(e);
        e.shipAI.escaping = true;
        e.shipManager->bJumping = true;
        e.shipManager->jumpAnimation.done = true;
    }

    std::unique_ptr<LocationEvent> event;
    Location loc;
};

// With several outcomes holding at once the first in order wins: surrender,
// stalemate, escape, dead crew, then destroyed or got away; a ship breaking
// up is destroyed whoever is left aboard.  Each ending one closes the
// encounter; the others leave the ship fighting.
TEST_F(Encounter, OutcomesInOrderOfPrecedence)
{
    enum { SURRENDER = 1, STALEMATE = 2, ESCAPE = 4, DEAD_CREW = 8, DESTROYED = 16, GOT_AWAY = 32 };
    struct Case {
        int holding;
        std::string shown;
        bool ends;
        bool escaped;
    };
    const Case cases[] = {
        {SURRENDER | STALEMATE | ESCAPE | DEAD_CREW, "T_SURRENDER", false, false},
        {STALEMATE | ESCAPE | DEAD_CREW, "STALEMATE_SURRENDER", false, false},
        {ESCAPE | DEAD_CREW, "T_ESCAPE", false, false},
        {DEAD_CREW, "T_DEAD_CREW", true, false},
        {DEAD_CREW | DESTROYED, "T_DESTROYED", true, false},
        {DESTROYED, "T_DESTROYED", true, false},
        {GOT_AWAY, "T_GOTAWAY", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        ScoreKeeper::Keeper.stats[STAT_DEFEATED].current = 0;
        CompleteShip &e = Meet();
        if (c.holding & SURRENDER) Surrendering(e);
        if (c.holding & STALEMATE) Stalemated(e);
        if (c.holding & ESCAPE) Escaping(e);
        if (c.holding & DEAD_CREW) CrewDead(e);
        if (c.holding & DESTROYED) Wrecked(e);
        if (c.holding & GOT_AWAY) GotAway(e);

        const WorldManager::EncounterFlags flags = Step(e);
        EXPECT_EQ(world->generatedEvent, c.shown);
        EXPECT_TRUE(world->choiceHistory.empty());
        EXPECT_EQ(world->lastSelectedCrewSeed, -1);
        EXPECT_EQ(flags.nullified, c.ends);
        EXPECT_EQ(flags.escaped, c.escaped);
        EXPECT_TRUE(flags.hostileShip) << "the ship was hostile when its event came";
        EXPECT_EQ(e.shipManager->hostile, !c.ends);
        EXPECT_EQ(event->ship.present, !c.ends);
        EXPECT_EQ(event->ship.hostile, !c.ends);
        EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_DEFEATED].current, c.ends ? 1 : 0);
        Leave();
    }
}

// A surrendering or stalemated ship that is jumping holds its event back
// until the jump is over.
TEST_F(Encounter, JumpingShipHoldsSurrenderAndStalemate)
{
    for (const std::string shown : {"T_SURRENDER", "STALEMATE_SURRENDER"}) {
        SCOPED_TRACE(shown);
        CompleteShip &e = Meet();
        if (shown == "T_SURRENDER") {
            Surrendering(e);
        } else {
            Stalemated(e);
        }
        e.shipManager->bJumping = true;
        e.shipManager->jumpAnimation.done = false;
        Step(e);
        EXPECT_EQ(world->generatedEvent, "");
        EXPECT_EQ(world->choiceHistory, (std::vector<int>{4}));

        e.shipManager->bJumping = false;
        Step(e);
        EXPECT_EQ(world->generatedEvent, shown);
        Leave();
    }
}

// Outcome events the data does not have: surrender and dead crew show
// nothing (the dead crew's book-keeping still happens), a missing escape
// is called off.
TEST_F(Encounter, MissingOutcomeEvents)
{
    {
        CompleteShip &e = Meet();
        event->ship.escape = "NO_SUCH_EVENT";
        world->currentShipEvent.escape = "NO_SUCH_EVENT";
        Escaping(e);
        const WorldManager::EncounterFlags flags = Step(e);
        EXPECT_EQ(world->generatedEvent, "");
        EXPECT_FALSE(e.shipAI.escaping);
        EXPECT_EQ(e.shipAI.escapeThreshold, -100);
        EXPECT_FALSE(flags.nullified);
        EXPECT_TRUE(e.shipManager->hostile);
        Leave();
    }
    {
        CompleteShip &e = Meet();
        world->currentShipEvent.surrender = "NO_SUCH_EVENT";
        Surrendering(e);
        Step(e);
        EXPECT_EQ(world->generatedEvent, "");
        EXPECT_TRUE(e.shipAI.surrendered);
        EXPECT_TRUE(e.shipManager->hostile);
        Leave();
    }
    {
        ScoreKeeper::Keeper.stats[STAT_DEFEATED].current = 0;
        AchievementTracker::Tracker.gameFlags.clear();
        CompleteShip &e = Meet();
        world->currentShipEvent.deadCrew = "NO_SUCH_EVENT";
        CrewDead(e);
        const WorldManager::EncounterFlags flags = Step(e);
        EXPECT_EQ(world->generatedEvent, "");
        EXPECT_TRUE(flags.nullified);
        EXPECT_EQ(ScoreKeeper::Keeper.stats[STAT_DEFEATED].current, 1);
        EXPECT_EQ(AchievementTracker::Tracker.gameFlags["dead_crew"], 1);
        EXPECT_FALSE(e.shipManager->hostile);
        EXPECT_FALSE(event->ship.present);
        Leave();
    }
}

// The stalemate clock runs only while the player cannot jump away and has no
// boarders aboard the enemy.
TEST_F(Encounter, StalemateWatch)
{
    struct Case {
        const char *what;
        int fuel;
        bool boarder;
        bool watched;
    };
    const Case cases[] = {
        {"can jump", 3, false, false},
        {"no fuel", 0, false, true},
        {"no fuel, boarder aboard", 0, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CompleteShip &e = Meet();
        Player().fuel_count = c.fuel;
        if (c.boarder) {
            CrewMember *crew = e.shipManager->AddCrewMember(CrewBlueprint(), 0, false, 0, true);
            crew->iShipId = 0;
        }
        Step(e);
        EXPECT_EQ(e.shipAI.bStalemateTrigger, c.watched);
        Leave();
    }
}

// The achievements of a destruction, from what each side fired and flew.
TEST_F(Encounter, DestructionAchievements)
{
    struct Case {
        const char *what;
        const char *player;
        // Shots of the player's first weapon and first artillery.
        int weaponShots;
        int artilleryShots;
        bool superShield;
        bool seenUncloaked;
        const char *enemyName;
        int rockBefore;
        std::vector<std::string> achievements;
    };
    const std::vector<Case> cases = {
        {"artillery alone", "PLAYER_SHIP_FED", 0, 1, false, true, nullptr, 0, {"ACH_FED_PATIENCE"}},
        {"nothing fired", "PLAYER_SHIP_FED", 0, 0, false, true, nullptr, 0, {"ACH_ONLY_DRONES"}},
        {"weapons", "PLAYER_SHIP_FED", 3, 1, false, true, nullptr, 0, {}},
        {"never seen uncloaked", "PLAYER_SHIP_HARD", 2, 0, false, false, nullptr, 0, {"ACH_STEALTH_DESTROY"}},
        {"super shield", "PLAYER_SHIP_HARD", 2, 0, true, true, nullptr, 0, {"ACH_ENERGY_SHIELDS"}},
        {"tenth rock ship", "PLAYER_SHIP_HARD", 2, 0, false, true, "ZV_ROCK_SCOUT", 9, {"ACH_CRYSTAL_CLASH"}},
        {"ninth rock ship", "PLAYER_SHIP_HARD", 2, 0, false, true, "ZV_ROCK_FIGHTER", 8, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SwapPlayerShip(*BlueprintManager::Blueprints.GetShipBlueprint(c.player, -1));
        CompleteShip &e = Meet();
        std::vector<ProjectileFactory *> weapons = Player().GetWeaponList();
        ASSERT_FALSE(weapons.empty());
        weapons[0]->shotsFiredAtTarget = c.weaponShots;
        if (c.artilleryShots > 0) {
            ASSERT_FALSE(Player().GetArtilleryWeapons().empty());
            Player().GetArtilleryWeapons()[0]->shotsFiredAtTarget = c.artilleryShots;
        }
        if (c.superShield) Player().shieldSystem->shields.power.super = {4, 4};
        Player().enemyDamagedUncloaked = c.seenUncloaked;
        if (c.enemyName) e.shipManager->myBlueprint.blueprintName = c.enemyName;
        AchievementTracker::Tracker.gameFlags.clear();
        if (c.rockBefore > 0) AchievementTracker::Tracker.gameFlags["destroyed_rock"] = c.rockBefore;
        ResetAchievementLog();

        Wrecked(e);
        Step(e);
        EXPECT_EQ(world->generatedEvent, "T_DESTROYED");
        EXPECT_EQ(awardedAchievements, c.achievements);
        if (c.enemyName) EXPECT_EQ(AchievementTracker::Tracker.gameFlags["destroyed_rock"], c.rockBefore + 1);
        Leave();
    }
}

// All of the player's crew aboard an enemy no longer fighting, with the
// teleporter wrecked, are brought home to the piloting room; a teleporter
// merely damaged, or none, leaves them where they are.
TEST_F(Encounter, StrandedCrewComeHomeOnlyThroughAWreckedTeleporter)
{
    struct Case {
        const char *what;
        const char *player;
        // Damage to the teleporter, -1 for all of it.
        int teleporterDamage;
        bool rescued;
    };
    const Case cases[] = {
        {"wrecked teleporter", "PLAYER_SHIP_MANTIS", -1, true},
        {"damaged teleporter", "PLAYER_SHIP_MANTIS", 1, false},
        {"no teleporter", "PLAYER_SHIP_HARD", 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SwapPlayerShip(*BlueprintManager::Blueprints.GetShipBlueprint(c.player, -1));
        CompleteShip &e = Meet();
        if (ShipSystem *teleporter = Player().GetSystem(SYSTEM_TELEPORTER)) {
            teleporter->UpgradeSystem(1);
            teleporter->healthState.first =
                c.teleporterDamage < 0 ? 0 : teleporter->healthState.second - c.teleporterDamage;
            ASSERT_GT(teleporter->healthState.second, 1);
        }
        std::vector<CrewMember *> crew = Player().GetCrewList();
        ASSERT_FALSE(crew.empty());
        for (CrewMember *member : crew) {
            member->EmptySlot();
            e.AddCrewMember(member, 0);
        }
        Player().UpdateCrewmembers();
        ASSERT_EQ(Player().CountCrew(false), 0);
        ASSERT_EQ(e.shipManager->CountCrew(true), static_cast<int>(crew.size()));
        e.shipManager->hostile = false;
        world->lastLocationEvent = nullptr;

        Step(e);
        for (CrewMember *member : crew) EXPECT_EQ(member->GetCurrentShip(), c.rescued ? 0 : 1);
        // Sent to the piloting room; those it has no place for go next door.
        if (c.rescued) EXPECT_EQ(crew[0]->iRoomId, Player().GetSystemRoom(SYSTEM_PILOT));
        EXPECT_EQ(world->generatedEvent, c.rescued ? "CREW_STUCK" : "");
        EXPECT_EQ(world->lastLocationEvent != nullptr, c.rescued);
        Leave();
    }
}

// The boss's stages: a sub-event without an enemy ship ends the stage, the
// boss jumping on, or the run won once the last stage's ship has broken up;
// a sub-event bringing a ship is only shown; a run already lost at the base
// acts on none.
TEST_F(Encounter, BossStages)
{
    enum Boss { BROKEN_UP, CREW_DEAD, DYING };
    struct Case {
        const char *what;
        int stage;
        Boss state;
        bool lostAtBase;
        bool ends;
        bool jumps;
        bool won;
        bool toldDead;
    };
    const Case cases[] = {
        {"first stage broken up", 1, BROKEN_UP, false, true, true, false, false},
        {"last stage broken up", 3, BROKEN_UP, false, true, false, true, false},
        {"last stage still breaking up", 3, DYING, false, false, false, false, true},
        {"crew dead: automated, fight on", 2, CREW_DEAD, false, false, false, false, false},
        {"lost at the base", 1, BROKEN_UP, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Player().fuel_count = 10;
        world->bossShip->nextStage = c.stage;
        Location bossLoc;
        bossLoc.boss = true;
        world->ClearLocation();
        world->CreateLocation(&bossLoc);
        ASSERT_EQ(world->ships.size(), 1u);
        CompleteShip &boss = *world->ships.front();
        ASSERT_TRUE(boss.IsBoss());
        ASSERT_EQ(world->bossShip->currentStage, c.stage);
        ASSERT_TRUE(boss.shipManager->hostile);
        world->starMap.bossJumping = false;
        world->starMap.bossLevel = true;
        world->starMap.arrivedAtBase = c.lostAtBase ? 4 : 0;
        world->commandGui->gameOverScreen.Close();
        world->commandGui->alreadyWon = false;
        switch (c.state) {
        case BROKEN_UP: Wrecked(boss); break;
        case CREW_DEAD: CrewDead(boss); break;
        case DYING:
            boss.shipManager->ship.hullIntegrity.first = 0;
            boss.shipManager->SetDestroyed();
            boss.shipManager->ship.explosion.done = false;
            break;
        }

        const WorldManager::EncounterFlags flags = Step(boss);
        EXPECT_EQ(flags.nullified, c.ends);
        EXPECT_EQ(world->starMap.bossJumping, c.jumps);
        EXPECT_EQ(world->commandGui->gameOverScreen.bOpen && world->commandGui->gameOverScreen.bVictory, c.won);
        EXPECT_EQ(world->starMap.bossLevel, !c.won);
        EXPECT_EQ(world->commandGui->alreadyWon, c.toldDead);
        EXPECT_EQ(boss.shipManager->hostile, !c.ends);
        if (c.state == CREW_DEAD) EXPECT_TRUE(boss.shipManager->bAutomated);
        Leave();
    }
}

}  // namespace

}  // namespace WorldManagerEncounter_test
