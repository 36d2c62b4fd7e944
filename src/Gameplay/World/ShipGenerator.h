#pragma once

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/ShipEvent.h"

#include <string>
#include <vector>

class ShipManager;

// Builds the randomly equipped enemy ships: systems raised to counts that grow
// with the sector and the difficulty, weapons and drones drawn so that the ship
// can hurt both hull and shields, drone parts, scrap and a crew.  It holds no
// state.  Every draw comes from the shared random source in a fixed order, so
// a record with a seed always gives the same ship.
class ShipGenerator {
public:
    // Weapon flags: what a weapon can hurt.
    static constexpr unsigned int DAMAGE_HULL = 1;
    static constexpr unsigned int DAMAGE_SHIELD = 2;
    static constexpr unsigned int NO_MISSILE = 4;

    // System upgrade types.
    static constexpr int UPGRADE_NONE = 0;
    // Shields, engines, cloaking.
    static constexpr int UPGRADE_DEFENSIVE = 1;
    // Weapons, drone control, teleporter, artillery.
    static constexpr int UPGRADE_OFFENSIVE = 2;

    // The enemy ship (id 1) for a ship blueprint or blueprint-list name at a
    // sector (0 for the first), equipped as the record asks; the caller owns it.
    static ShipManager *CreateShip(const std::string &name, int sector, ShipEvent event);

    // The hull the build gives a blueprint of that health at a sector (0 for
    // the first) on the current difficulty: raised by the sector, one lower
    // in the first sector on easy, at most 20.  Loading a run gives a
    // generated enemy back this maximum.
    static int GeneratedHull(int health, int sector);

    // The level up to which each system id 0-15 may be raised (0: may not be
    // added); one draw per system template of the blueprint.
    static std::vector<int> GenerateSystemMaxes(const ShipBlueprint &blueprint, int sector);
    // Adds the system or raises it one level, growing the reactor to keep it
    // powered; for artillery, one random artillery system below its maximum.
    static bool UpgradeSystem(ShipManager *ship, std::vector<int> &maxes, int sysId);
    // The ids of the type that may still be raised, once per system of the id
    // below its maximum, ascending.  `scrap` is not consulted.
    static std::vector<int> GetPossibleSystemUpgrades(ShipManager *ship, const std::vector<int> &maxes, int scrap,
                                                      int type);
    // The weapons of the list that fit the weapon system now and share a flag
    // with `filter` (0: any).  `scrap` is not consulted.
    static std::vector<const WeaponBlueprint *> GetPossibleWeaponList(ShipManager *ship, const std::string &name,
                                                                      int scrap, unsigned int filter);
    // The drones of the list that fit the drone system now; `desperate`
    // admits any kind and drones already carried.  `scrap` is not consulted.
    static std::vector<const DroneBlueprint *> GetPossibleDroneList(ShipManager *ship, const std::string &name,
                                                                    int scrap, unsigned int filter, bool desperate);
    // Crew blueprints for one crew entry: a crew name, a list name or
    // "random"; empty when the ship's crew is full.  `scrap` is not consulted.
    static std::vector<CrewBlueprint> GetPossibleCrewList(ShipManager *ship, const std::string &type, int scrap);

    static unsigned int GetWeaponFlags(const WeaponBlueprint *blueprint);
    static unsigned int GetDroneFlags(const DroneBlueprint *blueprint);

    // Adds the drone in the next free slot.
    static void AddDrone(ShipManager *ship, const DroneBlueprint *drone, int scrap);
};
