#pragma once

// The ships the save tests and the `shipsave` fuzz target write and read,
// over the eight-room layout of the ship manager fixture:
//
//   "SAVE_ALL"  every system (the clone bay in place of the medical bay) and
//               two artillery systems, four weapon and three drone slots;
//   "SAVE_OLD"  oxygen, weapons and piloting only, for the hand-made files
//               of old versions.
//
// with one-bar test lasers, the heavy laser of the boss barrage and the two
// drone blueprints the boss swarm uses.

#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipSystems/ShipSystem.h"

#include <string>
#include <vector>

namespace ship_save_fixture {

inline WeaponBlueprint &Laser(const std::string &name, int power)
{
    WeaponBlueprint &bp = BlueprintManager::Blueprints.weaponBlueprints[name];
    bp.name = name;
    bp.type = ProjectileFactory::FACTORY_LASER_BLAST;
    bp.shots = 1;
    bp.cooldown = 10.0f;
    bp.power = power;
    bp.damage.iDamage = 1;
    bp.weaponArt = "test_gun";
    return bp;
}

inline void Template(ShipBlueprint &bp, int id, std::vector<int> rooms, int level)
{
    ShipBlueprint::SystemTemplate &t = bp.systemInfo[id];
    t.systemId = id;
    t.powerLevel = level;
    t.location = std::move(rooms);
    bp.systems.push_back(id);
}

// A fixture ship over the layout "fixture", with no systems yet.
inline ShipBlueprint Bare(const std::string &name)
{
    ShipBlueprint bp;
    bp.blueprintName = name;
    bp.layoutFile = "fixture";
    bp.imgFile = "fixture";
    bp.health = 30;
    bp.maxPower = 8;
    bp.weaponSlots = 4;
    bp.droneSlots = 3;
    return bp;
}

// Every blueprint the save tests look up by name.  The system blueprints
// (8 levels each) are the ship manager fixture's.
inline void AddBlueprints()
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    for (int id = 0; id < 16; ++id) {
        SystemBlueprint &sys = bm.systemBlueprints[ShipSystem::SystemIdToName(id)];
        sys.name = ShipSystem::SystemIdToName(id);
        sys.maxPower = 8;
    }
    Laser("TEST_LASER", 1);
    Laser("TEST_BURST", 2);
    Laser("TEST_ARTILLERY", 1);
    WeaponBlueprint &heavy = Laser("LASER_HEAVY_1", 1);
    heavy.damage.iDamage = 2;
    heavy.damage.fireChance = 3;
    heavy.damage.breachChance = 2;
    heavy.damage.iPersDamage = 1;
    for (const char *name : {"COMBAT_1", "COMBAT_BEAM"}) {
        DroneBlueprint &drone = bm.droneBlueprints[name];
        drone.name = name;
        drone.type = DRONE_COMBAT;
        drone.power = 2;
    }
    DroneBlueprint &repair = bm.droneBlueprints["TEST_REPAIR"];
    repair.name = "TEST_REPAIR";
    repair.type = DRONE_REPAIR;
    repair.power = 1;
    CrewBlueprint &human = bm.crewBlueprints["human"];
    human.name = "human";
    human.skillLevel.assign(6, {0, 30});
    human.colorChoices = {0, 0};

    ShipBlueprint all = Bare("SAVE_ALL");
    Template(all, SYSTEM_SHIELDS, {0}, 2);
    Template(all, SYSTEM_ENGINES, {1}, 2);
    Template(all, SYSTEM_OXYGEN, {2}, 1);
    Template(all, SYSTEM_WEAPONS, {3}, 3);
    Template(all, SYSTEM_DRONES, {4}, 2);
    Template(all, SYSTEM_CLONEBAY, {5}, 1);
    Template(all, SYSTEM_PILOT, {6}, 1);
    Template(all, SYSTEM_SENSORS, {7}, 1);
    Template(all, SYSTEM_DOORS, {1}, 1);
    Template(all, SYSTEM_TELEPORTER, {2}, 1);
    Template(all, SYSTEM_CLOAKING, {3}, 1);
    Template(all, SYSTEM_ARTILLERY, {4, 5}, 1);
    all.systems.push_back(SYSTEM_ARTILLERY);
    all.systemInfo[SYSTEM_ARTILLERY].weapon = {"TEST_ARTILLERY", "TEST_ARTILLERY"};
    Template(all, SYSTEM_BATTERY, {7}, 1);
    Template(all, SYSTEM_MIND, {6}, 1);
    Template(all, SYSTEM_HACKING, {2}, 1);
    all.maxPower = 20;
    bm.shipBlueprints["SAVE_ALL"] = all;

    ShipBlueprint old = Bare("SAVE_OLD");
    Template(old, SYSTEM_OXYGEN, {2}, 1);
    Template(old, SYSTEM_WEAPONS, {3}, 2);
    Template(old, SYSTEM_PILOT, {6}, 1);
    bm.shipBlueprints["SAVE_OLD"] = old;
}

inline void RemoveBlueprints()
{
    BlueprintManager &bm = BlueprintManager::Blueprints;
    bm.shipBlueprints.erase("SAVE_ALL");
    bm.shipBlueprints.erase("SAVE_OLD");
    bm.crewBlueprints.erase("human");
    bm.weaponBlueprints.clear();
    bm.droneBlueprints.clear();
    bm.systemBlueprints.clear();
}

}  // namespace ship_save_fixture
