// labels: unit long
// Two ships of the built package fight at a beacon through the space, once
// for each hazard the beacon may have: the enemy run by its ship AI (and so
// by its combat AI), the player's weapons fired by an autopilot at random
// enemy rooms, each frame in the world's order (the space first, then the
// ships, then their AIs), until one ship is destroyed.  The same seed twice
// ends on the same frame in the same state.
// Whole fights take minutes under the sanitizers: they play on the release
// build of the long tests.

#include "Gameplay/AI/ShipAI.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"

namespace SpaceFight_test {

namespace {

// Ten minutes at 60 frames a second.
constexpr int FRAME_LIMIT = 60 * 60 * 10;

struct Outcome {
    int frame = -1;
    std::string dump;
    // Shot-frames in flight by kind, and by the ship that fired them.
    int seen[7] = {};
    int firedBy[2] = {};
};

// Fires every ready weapon of `ship` at random rooms of `enemy`.
void Autopilot(ShipManager &ship, ShipManager &enemy)
{
    const int rooms = ShipGraph::GetShipInfo(enemy.iShipId)->RoomCount();
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        if (!weapon) continue;
        if (!weapon->powered) ship.PowerWeapon(weapon, true, false);
        if (!weapon->powered || !weapon->ReadyToFire() || !weapon->targets.empty()) continue;
        // A beam sweeps from its first point to its second.
        const bool beam = weapon->blueprint->type == ProjectileFactory::FACTORY_BEAMS;
        const int points = std::max(weapon->NumTargetsRequired(), beam ? 2 : 1);
        std::vector<Pointf> at;
        for (int i = 0; i < points; ++i) at.push_back(enemy.GetRoomCenter(Globals::RNG.Get() % rooms));
        weapon->Fire(at, enemy.iShipId);
    }
}

void Dump(std::ostringstream &out, ShipManager &ship)
{
    out << "ship " << ship.iShipId << " hull " << ship.ship.hullIntegrity.first << " destroyed " << ship.bDestroyed
        << " crew " << ship.vCrewList.size() << " fires " << ship.GetFireCount() << "\n";
    for (ShipSystem *system : ship.vSystemList) {
        out << "  system " << system->GetId() << " power " << system->GetPowerLevel() << " health "
            << system->GetHealthState() << "\n";
    }
    for (ProjectileFactory *weapon : ship.GetWeaponList()) {
        out << "  weapon " << weapon->name << " charge " << weapon->cooldown.first << " powered " << weapon->powered
            << "\n";
    }
}

class SpaceFight : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        real_package::load_animations();
        // About 60 frames a second: at coarser steps the weapon sprites pass
        // over their firing frames.
        ship_fixtures::SetSpeedFactor(0.25f);
    }

    void TearDown() override
    {
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
        real_package::close();
    }

    static Outcome Fight(unsigned int seed, const std::function<void(SpaceManager &, ShipManager &)> &hazard)
    {
        Outcome out;
        ship_fixtures::SeedRandom(false, seed);
        const ShipBlueprint player = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        const ShipBlueprint enemy = *BlueprintManager::Blueprints.GetShipBlueprint("ZV_RAIDER");
        ship_battle::Battle battle(player, enemy, 1);
        ShipManager &p = *battle.ships[0];
        ShipManager &e = *battle.ships[1];
        ShipAI playerAI(true);
        ShipAI enemyAI(false);
        playerAI.OnInit(&p, 0);
        enemyAI.OnInit(&e, 0);
        playerAI.SetEnemyShip(&e);
        enemyAI.SetEnemyShip(&p);

        auto space = std::make_unique<SpaceManager>();
        space->shipPosition = Point(350, 360);
        space->AddShip(&p);
        space->AddShip(&e);
        hazard(*space, e);

        for (int frame = 0; frame < FRAME_LIMIT; ++frame) {
            space->OnLoop();
            for (Projectile *shot : space->projectiles) {
                const int kind = shot->GetType();
                if (kind >= 0 && kind < 7) ++out.seen[kind];
                const int owner = shot->GetOwnerId();
                if (owner == 0 || owner == 1) ++out.firedBy[owner];
            }
            p.OnLoop();
            e.OnLoop();
            playerAI.OnLoop(true);
            enemyAI.OnLoop(true);
            Autopilot(p, e);
            const bool over =
                p.ship.hullIntegrity.first <= 0 || e.ship.hullIntegrity.first <= 0 || p.bDestroyed || e.bDestroyed;
            if (over) {
                out.frame = frame;
                break;
            }
        }
        std::ostringstream dump;
        dump << "frame " << out.frame << " draws " << Globals::RNG.DrawCount() << " shots "
             << space->projectiles.size() << " drones " << space->drones.size() << "\n";
        Dump(dump, p);
        Dump(dump, e);
        out.dump = dump.str();
        // The space lets go of the ships and shots before the ships go.
        space.reset();
        return out;
    }

    ship_fixtures::RecordedGraphics graphics;
};

struct Hazard {
    const char *name;
    std::function<void(SpaceManager &, ShipManager &)> start;
    // The kind of shot the hazard itself puts in flight, or -1.
    int shot;
};

const Hazard kHazards[] = {
    {"none", [](SpaceManager &, ShipManager &) {}, -1},
    {"sun", [](SpaceManager &s, ShipManager &) { s.SetFireLevel(true); }, -1},
    {"pulsar", [](SpaceManager &s, ShipManager &) { s.SetPulsarLevel(true); }, -1},
    {"planetary_defence", [](SpaceManager &s, ShipManager &) { s.SetPlanetaryDefense(true, 2); },
     Projectile::KIND_PDS},
    {"asteroids",
     [](SpaceManager &s, ShipManager &e) { s.StartAsteroids(e.GetSystemPowerMax(SYSTEM_SHIELDS), false); },
     Projectile::KIND_ASTEROID},
    {"nebula", [](SpaceManager &s, ShipManager &) { s.SetNebula(true); }, -1},
    {"ion_storm", [](SpaceManager &s, ShipManager &) { s.SetStorm(true); }, -1},
};

// One fight a hazard, each its own test so that they run side by side.
class SpaceFightAtHazard : public SpaceFight, public ::testing::WithParamInterface<int> {};

TEST_P(SpaceFightAtHazard, EndsInADestroyedShipAlikeForOneSeed)
{
    const Hazard &h = kHazards[GetParam()];
    const Outcome first = Fight(7u, h.start);
    ASSERT_GE(first.frame, 0) << "no ship was destroyed";
    if (h.shot >= 0) {
        EXPECT_GT(first.seen[h.shot], 0) << "the hazard's shots never flew";
    }
    // Both sides fought.
    EXPECT_GT(first.firedBy[0], 0);
    EXPECT_GT(first.firedBy[1], 0);
    const Outcome second = Fight(7u, h.start);
    EXPECT_EQ(second.frame, first.frame);
    EXPECT_EQ(second.dump, first.dump);
}

INSTANTIATE_TEST_SUITE_P(Hazards, SpaceFightAtHazard, ::testing::Range(0, 7),
                         [](const ::testing::TestParamInfo<int> &info) { return kHazards[info.param].name; });

}  // namespace

}  // namespace SpaceFight_test
