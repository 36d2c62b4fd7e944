// labels: unit
// Every space drone kind in one fight: the player's ship, built from the
// package, launches a combat, a beam, a ship-repair, a defence, an
// anti-drone, a laser-defence, a super-shield and a boarding drone and its
// hacking drone against a missile-armed enemy for 60 game seconds, with the
// space's part played here: drones updated, offered every shot and every
// other drone as targets, their shots flown and tested against the ships,
// the drones of their space and each other.  The same seed twice gives the
// same fight.

#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/DefenseDrone.h"
#include "Gameplay/HackingDrone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"

#include <gtest/gtest.h>

#include "drone_kinds_world.h"
#include "ship_battle.h"

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DroneBattle_test {

namespace {

using drone_kinds::Tick;

const char *const kLaunched[] = {"COMBAT_1", "COMBAT_BEAM", "SHIP_REPAIR", "DEFENSE_1",
                                  "ANTI_DRONE", "DEFENSE_2", "DRONE_SHIELD", "BOARDER"};

// What one run showed besides its end state.
struct Outcome {
    std::string dump;
    // Shots made, by the blueprint name of the drone that made them.
    std::map<std::string, int> shotsBy;
    int repairs = 0;
    bool hackerLanded = false;
    bool boarderDelivered = false;
    int enemyMissiles = 0;
    int enemyCrewBefore = 0;
    int enemyCrewHurt = 0;
};

class DroneBattle : public drone_kinds::DroneWorld {
protected:
    // The space's frame for the two ships and every drone of both.
    static void SpaceFrame(ship_battle::Battle &battle, std::vector<SpaceDrone *> &drones, Outcome &out)
    {
        for (auto &ship : battle.ships) {
            while (SpaceDrone *arrival = ship->GetNewDroneArrivals()) {
                if (std::find(drones.begin(), drones.end(), arrival) == drones.end()) drones.push_back(arrival);
            }
        }
        for (SpaceDrone *d : drones) d->OnLoop();

        auto &shots = battle.driver.shots;
        for (int i = 0; i < 2; ++i) {
            while (Projectile *shot = battle.ships[i]->GetNextShot()) {
                if (i == 1 && shot->GetType() == Projectile::KIND_MISSILE) ++out.enemyMissiles;
                battle.driver.Add(shot);
            }
        }
        // Shots in flight: moved, offered to the drones as targets, tested
        // against the ships, the drones of their space and each other.
        for (size_t i = 0; i < shots.size();) {
            Projectile *shot = shots[i].get();
            if (shot->Dead()) {
                shots.erase(shots.begin() + static_cast<long>(i));
                continue;
            }
            const Pointf p = shot->position;
            if (p.x > 800.0f || p.x < -800.0f || p.y > 800.0f || p.y < -800.0f) {
                if (shot->GetSpaceId() != shot->destinationSpace) {
                    shot->EnterDestinationSpace();
                } else {
                    shot->Kill();
                }
            }
            shot->OnUpdate();
            for (SpaceDrone *d : drones) d->SetWeaponTarget(shot);
            for (Collideable *ship : battle.driver.ships) {
                if (ship->GetSelfId() != shot->GetOwnerId()) shot->CollisionCheck(ship);
            }
            for (SpaceDrone *d : drones) {
                if (d->GetSpaceId() == shot->GetSpaceId()) shot->CollisionCheck(d);
            }
            for (const auto &other : shots) {
                if (other.get() != shot) shot->CollisionCheck(other.get());
            }
            ++i;
        }
        // Each drone's shots, then the other drones offered to it.
        for (SpaceDrone *d : drones) {
            const int hullBefore = battle.Hull(0);
            while (Projectile *shot = d->GetNextProjectile()) {
                ++out.shotsBy[d->blueprint->name];
                battle.driver.Add(shot);
            }
            if (d->blueprint->type == DRONE_SHIP_REPAIR && battle.Hull(0) > hullBefore) ++out.repairs;
            for (SpaceDrone *other : drones) {
                if (other != d) d->SetWeaponTarget(other);
            }
        }
    }

    static std::vector<unsigned char> Record(SpaceDrone &d)
    {
        return drone_kinds::Saved([&](int file) { d.SaveState(file); }, "record.sav");
    }

    Outcome Fight(unsigned int seed)
    {
        ship_fixtures::SeedRandom(false, seed);
        Outcome out;
        const ShipBlueprint *player = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ANAEROBIC", -1);
        const ShipBlueprint *enemy = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ROCK", -1);
        ship_battle::Battle battle(*player, *enemy, 1);
        ShipManager &own = *battle.ships[0];
        ShipManager &foe = *battle.ships[1];
        foe.SetHostile(true);
        own.SetHostile(false);

        std::vector<SpaceDrone *> launched;
        for (const char *name : kLaunched) {
            SpaceDrone *d = own.CreateSpaceDrone(BlueprintManager::Blueprints.GetDroneBlueprint(name));
            EXPECT_NE(d, nullptr) << name;
            if (d) launched.push_back(d);
        }
        // The ship hands its enemy to every drone and takes the boarder's
        // crew drone into the enemy's crew list.
        own.SetTarget(&foe);
        for (SpaceDrone *d : launched) {
            d->SetPowered(true);
            d->SetDeployed(true);
        }
        for (CrewMember *crew : foe.vCrewList) {
            if (!crew->IsDrone() && crew->iShipId == 1) ++out.enemyCrewBefore;
        }

        // The hacking drone goes for the enemy's shields.
        HackingSystem *hacking = own.hackingSystem;
        EXPECT_NE(hacking, nullptr);
        if (hacking) {
            hacking->SetCanHack(true);
            hacking->StartHacking(foe.GetSystem(SYSTEM_SHIELDS));
        }

        std::vector<SpaceDrone *> drones = own.GetSpaceDrones();
        for (SpaceDrone *d : foe.GetSpaceDrones()) drones.push_back(d);
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Tick();
            for (auto &ship : battle.ships) ship->OnLoop();
            ship_battle::Battle::Aim(own, foe);
            ship_battle::Battle::Aim(foe, own);
            SpaceFrame(battle, drones, out);
            if (hacking && hacking->drone.arrived) out.hackerLanded = true;
            for (SpaceDrone *d : launched) {
                if (auto *pod = dynamic_cast<BoarderPodDrone *>(d); pod && pod->bDeliveredDrone) {
                    out.boarderDelivered = true;
                }
            }
        }

        std::ostringstream dump;
        for (int i = 0; i < 2; ++i) {
            ShipManager &ship = *battle.ships[i];
            dump << "ship " << i << " hull " << battle.Hull(i) << " crew " << ship.vCrewList.size() << "\n";
            for (CrewMember *crew : ship.vCrewList) {
                dump << "  crew " << crew->blueprint.name << " " << crew->health.first << " at " << crew->x << ","
                     << crew->y << "\n";
                if (i == 1 && crew->iShipId == 1 && !crew->IsDrone() && crew->health.first < crew->health.second) {
                    ++out.enemyCrewHurt;
                }
            }
        }
        for (SpaceDrone *d : drones) {
            dump << "drone " << d->blueprint->name << " space " << d->currentSpace << " record";
            for (unsigned char byte : Record(*d)) dump << ' ' << static_cast<int>(byte);
            dump << "\n";
        }
        dump << "shots " << battle.driver.shots.size() << "\n";
        out.dump = dump.str();
        return out;
    }
};

TEST_F(DroneBattle, EveryKindFightsAMinuteAndTheSameSeedRepeats)
{
    const Outcome first = Fight(31);
    // Combat and beam drones fire; the defence drones meet real missiles.
    EXPECT_GT(first.shotsBy.count("COMBAT_1") ? first.shotsBy.at("COMBAT_1") : 0, 0);
    EXPECT_GT(first.shotsBy.count("COMBAT_BEAM") ? first.shotsBy.at("COMBAT_BEAM") : 0, 0);
    EXPECT_GT(first.enemyMissiles, 0);
    EXPECT_GT(first.shotsBy.count("DEFENSE_1") ? first.shotsBy.at("DEFENSE_1") : 0, 0);
    EXPECT_TRUE(first.hackerLanded);
    EXPECT_TRUE(first.boarderDelivered);
    // The boarder fights the enemy's crew; the repair drone mends hull.
    EXPECT_GT(first.enemyCrewBefore, 0);
    EXPECT_GT(first.enemyCrewHurt, 0);
    EXPECT_GT(first.repairs, 0);

    const Outcome second = Fight(31);
    EXPECT_EQ(first.dump, second.dump);
    EXPECT_EQ(first.shotsBy, second.shotsBy);
    EXPECT_EQ(first.repairs, second.repairs);
}

}  // namespace

}  // namespace DroneBattle_test
