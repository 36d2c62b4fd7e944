// labels: unit long
// Whole fights between ships in play, in the world's frame order: the
// space, the player's ship, the crew registry twice, the enemy.  The
// player's ship is built from the package's player blueprints or from a
// generated enemy carried over to ship id 0 through its blueprint; a test
// autopilot keeps its weapons firing at random enemy rooms.  Enemies are
// generated for early, middle and late sectors on every difficulty.  Each
// fight runs until a ship is destroyed, a crew is dead, or the enemy
// surrenders or escapes; the same seed twice gives the same fight.  Then
// the boss is fought through its three stages.
// Whole fights take minutes under the sanitizers: they play on the release
// build of the long tests.

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/BeamWeapon.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/ShipEvent.h"
#include "Gameplay/World/ShipGenerator.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "profile_writes.h"

#include <gtest/gtest.h>
#include <quarn/time.h>

#include "real_package.h"
#include "ship_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ShipFights_test {

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;
double clockMs = 0.0;
double TestClock() { return clockMs; }

void Tick()
{
    clockMs += FRAME_MS;
    CFPS::FPSControl.OnLoop();
    CFPS::FPSControl.OnLoopUnpaused();
}

// Ten game minutes: far longer than any of these fights lasts.
constexpr int FRAME_LIMIT = 36000;

struct Outcome {
    int frame = -1;
    std::string end;
    std::string state;
};

// Every powered weapon aimed at random rooms of the target, picked by the
// test's own generator so the game's random sequence is left alone.
void Autopilot(ShipManager &ship, ShipManager &target, std::minstd_rand &pick)
{
    const int rooms = static_cast<int>(target.ship.vRoomList.size());
    if (rooms == 0) return;
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (weapon == nullptr) continue;
        if (!weapon->powered) ship.PowerWeapon(weapon, true, false);
        if (!weapon->powered || weapon->autoFiring) continue;
        const bool beam = weapon->blueprint != nullptr && weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS;
        const int points = std::max(weapon->NumTargetsRequired(), beam ? 2 : 1);
        std::vector<Pointf> at;
        for (int i = 0; i < points; ++i) at.push_back(target.GetRoomCenter(static_cast<int>(pick() % rooms)));
        weapon->SetCurrentShip(&target);
        weapon->SetAutoFire(true);
        weapon->Fire(at, target.iShipId);
    }
}

std::string Dump(CompleteShip &ship)
{
    std::ostringstream out;
    ShipManager &s = *ship.shipManager;
    out << "ship " << ship.iShipId << " hull " << s.ship.hullIntegrity.first << " destroyed " << s.bDestroyed
        << " crew " << s.CountCrew(false) << " intruders " << s.CountCrew(true) << " missiles " << s.GetMissileCount()
        << " drones " << s.GetDroneCount() << " target " << ship.teleTargetRoom << " parties "
        << ship.leavingParty.size() << "/" << ship.arrivingParty.size() << "\n";
    for (ShipSystem *sys : s.vSystemList) {
        out << "  system " << sys->GetId() << " health " << sys->healthState.first << " power "
            << sys->GetEffectivePower() << "\n";
    }
    for (CrewMember *crew : s.vCrewList) {
        out << "  crew " << crew->GetLongName() << " room " << crew->iRoomId << " health " << crew->health.first
            << "\n";
    }
    return out.str();
}

class ShipFights : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        real_package::load_animations();
        CFPS::SetClockSource(TestClock);
        graphics = std::make_unique<ship_fixtures::RecordedGraphics>();
    }

    void TearDown() override
    {
        Forget();
        CFPS::SetClockSource(nullptr);
        CFPS::FPSControl = CFPS{};
        Settings::settings.difficulty = 1;
        Globals::RNG.ResetForTest();
        // The recorder made the package's textures and must free them.
        real_package::close();
        graphics.reset();
    }

    // What one fight leaves behind in the shared tables and counters.
    static void Forget()
    {
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        BlueprintManager::Blueprints.SetUsedCrewNames({});
        BeamWeapon::sideCounter = 0;
        CrewMember::iDeathCount = 0;
    }

    static void StartClock(unsigned int seed)
    {
        Forget();
        ship_fixtures::SeedRandom(false, seed);
        CFPS::FPSControl = CFPS{};
        clockMs = 0.0;
        Tick();
    }

    // A blueprint name, or empty for a generated sector-3 enemy carried over
    // to the player's side.
    static ShipBlueprint PlayerBlueprint(const std::string &name)
    {
        if (!name.empty()) return *BlueprintManager::Blueprints.GetShipBlueprint(name);
        ShipManager *generated = ShipGenerator::CreateShip("SHIPS_REBEL", 3, ShipEvent());
        ShipBlueprint bp = generated->SaveToBlueprint(false);
        delete generated;
        // Its crew and layout were registered for the enemy's id.
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        return bp;
    }

    // One fight; `player` as for PlayerBlueprint.
    Outcome Fight(const std::string &player, int sector, int difficulty, unsigned int seed)
    {
        StartClock(seed);
        Settings::settings.difficulty = difficulty;
        const ShipBlueprint playerBlueprint = PlayerBlueprint(player);
        Outcome outcome;
        {
            SpaceManager space;
            CompleteShip own(&space, true, 0);
            own.OnInit(&playerBlueprint, 0);
            CompleteShip enemy(&space, false, 1);
            enemy.SetShip(ShipGenerator::CreateShip("SHIPS_REBEL", sector, ShipEvent()));
            own.SetEnemyShip(&enemy);
            enemy.SetEnemyShip(&own);
            own.shipManager->SetTarget(enemy.shipManager);
            enemy.shipManager->SetTarget(own.shipManager);
            own.shipManager->SetHostile(true);
            enemy.shipManager->SetHostile(true);
            space.AddShip(own.shipManager);
            space.AddShip(enemy.shipManager);
            std::minstd_rand pick(seed);

            for (int frame = 1; frame <= FRAME_LIMIT && outcome.end.empty(); ++frame) {
                Tick();
                space.OnLoop();
                Autopilot(*own.shipManager, *enemy.shipManager, pick);
                own.OnLoop();
                CrewMemberFactory::Factory.OnLoop();
                CrewMemberFactory::Factory.OnLoop();
                enemy.OnLoop();

                if (enemy.shipManager->ship.hullIntegrity.first <= 0) {
                    outcome.end = "enemy destroyed";
                } else if (own.shipManager->ship.hullIntegrity.first <= 0) {
                    outcome.end = "player destroyed";
                } else if (enemy.DeadCrew()) {
                    outcome.end = "enemy crew dead";
                } else if (own.DeadCrew()) {
                    outcome.end = "player crew dead";
                } else if (enemy.shipAI.Surrender()) {
                    outcome.end = "surrender";
                } else if (enemy.shipAI.Escaped()) {
                    outcome.end = "escape";
                }
                if (!outcome.end.empty()) outcome.frame = frame;
            }
            outcome.state = Dump(own) + Dump(enemy) + "draws " + std::to_string(Globals::RNG.DrawCount()) +
                            " shots " + std::to_string(space.projectiles.size()) + "\n";
            space.Clear();
            own.SetEnemyShip(nullptr);
            enemy.SetEnemyShip(nullptr);
            own.shipManager->SetTarget(nullptr);
            enemy.shipManager->SetTarget(nullptr);
        }
        Forget();
        return outcome;
    }

    // The boss's three stages, each until its ship has broken up, against
    // a player's ship with four burst lasers at full power.  The player's
    // hull and systems are restored every frame: the boss's stages are what
    // is tested, not whether a player's ship could win.
    Outcome BossFight(unsigned int seed)
    {
        StartClock(seed);
        Settings::settings.difficulty = 1;
        ScoreKeeper::Keeper = ScoreKeeper();
        ProfileWrites profileWrites;
        profileWrites.Clear();
        ResetAchievementLog();
        Outcome outcome;
        std::ostringstream stages;
        {
            SpaceManager space;
            CompleteShip own(&space, true, 0);
            own.OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0);
            ShipManager &ownShip = *own.shipManager;
            ownShip.UpgradeSystem(17, 25);
            ownShip.UpgradeSystem(SYSTEM_WEAPONS, 8);
            // Bursts that hit harder: the third stage's shields take the
            // first shots of every volley, and the fight is about the stages.
            WeaponBlueprint burst = *BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1");
            burst.damage.iDamage = 3;
            for (int slot = 0; slot < 4; ++slot) {
                ownShip.RemoveWeapon(slot);
                ownShip.AddWeapon(&burst, slot);
            }
            ownShip.SetHostile(true);
            BossShip boss(&space);
            std::minstd_rand pick(seed);
            int frame = 0;
            for (int stage = 1; stage <= 3 && outcome.end.empty(); ++stage) {
                EXPECT_EQ(boss.nextStage, stage);
                boss.StartStage();
                EXPECT_EQ(boss.currentStage, stage);
                ShipManager &bossShip = *boss.shipManager;
                own.SetEnemyShip(&boss);
                boss.SetEnemyShip(&own);
                ownShip.SetTarget(&bossShip);
                bossShip.SetTarget(&ownShip);
                bossShip.SetHostile(true);
                space.AddShip(&ownShip);
                space.AddShip(&bossShip);
                const int start = frame;
                bool over = false;
                while (!over && frame - start < FRAME_LIMIT) {
                    ++frame;
                    ownShip.ship.hullIntegrity.first = ownShip.ship.hullIntegrity.second;
                    for (ShipSystem *sys : ownShip.vSystemList) sys->healthState.first = sys->healthState.second;
                    Tick();
                    space.OnLoop();
                    Autopilot(ownShip, bossShip, pick);
                    own.OnLoop();
                    CrewMemberFactory::Factory.OnLoop();
                    CrewMemberFactory::Factory.OnLoop();
                    boss.OnLoop();
                    // What the world does when the boss's crew are gone.
                    if (boss.DeadCrew()) bossShip.bAutomated = true;
                    over = bossShip.bDestroyed && bossShip.ship.DestroyedDone();
                }
                stages << "stage " << stage << " over " << over << " at frame " << frame << " surges "
                       << boss.powerCount << " next " << boss.nextStage << " counts";
                for (int count : boss.crewCounts) stages << " " << count;
                stages << "\n" << Dump(boss);
                if (!over) outcome.end = "stage " + std::to_string(stage) + " never ended";
                space.Clear();
                own.SetEnemyShip(nullptr);
                own.Jump();
                ownShip.SetTarget(nullptr);
                if (stage < 3) {
                    boss.SetEnemyShip(nullptr);
                    boss.ClearLocation();
                    CrewMemberFactory::Factory.RemoveExcessCrew();
                }
            }
            if (outcome.end.empty()) {
                EXPECT_TRUE(boss.Defeated());
                outcome.end = boss.Defeated() ? "boss defeated" : "boss standing";
            }
            // The victory ran once however long the wreck stayed.
            EXPECT_EQ(ScoreKeeper::Keeper.victories, outcome.end == "boss defeated" ? 1 : 0);
            EXPECT_EQ(profileWrites.Count(), outcome.end == "boss defeated" ? 1 : 0);
            outcome.frame = frame;
            outcome.state = stages.str() + Dump(own) + "draws " + std::to_string(Globals::RNG.DrawCount()) + "\n";
            if (boss.shipManager != nullptr) boss.SetEnemyShip(nullptr);
            boss.ClearLocation();
        }
        Forget();
        return outcome;
    }

    std::unique_ptr<ship_fixtures::RecordedGraphics> graphics;
};

// Each sector meets one difficulty and one of the player's ships in turn.
// With ZARVEL_LONG_FIGHTS set (a longer run, best on the release build)
// every sector meets every difficulty, so every ship and setting fights.
TEST_F(ShipFights, EveryFightEnds)
{
    const bool everySetting = std::getenv("ZARVEL_LONG_FIGHTS") != nullptr;
    const std::vector<std::string> players = {"PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", ""};
    int fight = 0;
    int chosen = 0;
    for (int sector : {0, 3, 7}) {
        for (int difficulty : {0, 1, 2}) {
            const int index = fight++;
            if (!everySetting && difficulty != (sector == 0 ? 0 : sector == 3 ? 1 : 2)) continue;
            const std::string &player = players[(everySetting ? index : chosen++) % players.size()];
            const std::string what = (player.empty() ? std::string("generated ship") : player) + " against sector " +
                                     std::to_string(sector) + " on difficulty " + std::to_string(difficulty);
            const Outcome outcome = Fight(player, sector, difficulty, 1000 + static_cast<unsigned int>(index));
            EXPECT_FALSE(outcome.end.empty()) << what << " never ended:\n" << outcome.state;
            std::printf("%s: %s at frame %d\n", what.c_str(), outcome.end.c_str(), outcome.frame);
            std::fflush(stdout);
        }
    }
}

TEST_F(ShipFights, TheSameSeedGivesTheSameFight)
{
    const Outcome first = Fight("", 0, 1, 4242);
    const Outcome again = Fight("", 0, 1, 4242);
    ASSERT_FALSE(first.end.empty()) << first.state;
    EXPECT_EQ(again.frame, first.frame);
    EXPECT_EQ(again.end, first.end);
    EXPECT_EQ(again.state, first.state);
    // Another seed is another fight.
    const Outcome other = Fight("", 0, 1, 4243);
    EXPECT_NE(other.state, first.state);
}

TEST_F(ShipFights, TheBossFallsAfterThreeStages)
{
    const Outcome first = BossFight(77);
    EXPECT_EQ(first.end, "boss defeated") << first.state;
    std::printf("boss: %s at frame %d\n%s", first.end.c_str(), first.frame, first.state.c_str());
}

}  // namespace

}  // namespace ShipFights_test
