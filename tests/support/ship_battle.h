#pragma once

// Two whole ships fighting, as the world will run them: the player's ship
// (id 0) and an enemy (id 1) built from blueprints, each the other's target,
// every weapon powered and firing by itself at the other ship's systems, and
// the shots flown between them by the shot driver.  Frames run at the frame
// clock's speed factor with the shared random source as it stands.

#include <memory>

#include "Ship/ShipManager.h"
#include "shot_driver.h"

namespace ship_battle {

// The process-wide state that play advances and no ship's set-up or
// clean-up restarts: the crew names already given out (a taken name makes
// the next crew draw again), the side the next beam from another space
// enters by, and the running count of crew deaths.  A new fight starts them
// afresh so that one seed gives one fight, whatever ran before in the process.
void RestartFightCounters();
// Everything play leaves in the process's tables (ship tables, power
// managers, crew handed out, the counters above), started afresh.
void RestartPlayState();

class Battle {
public:
    // The blueprints stay their owners'; the crew registry and the ship
    // tables are emptied first, and the beam entry side and crew death count
    // restarted, the crew names given out forgotten (again on the way out).
    Battle(const ShipBlueprint &player, const ShipBlueprint &enemy, int level);
    ~Battle();
    Battle(const Battle &) = delete;
    Battle &operator=(const Battle &) = delete;

    // Both ships' frames, the weapons aimed, their shots handed to the
    // driver, then the driver's frame.
    void Frame();
    // A hull at 0 or below.
    bool Over() const;
    int Hull(int shipId) const { return ships[shipId]->ship.hullIntegrity.first; }

    std::unique_ptr<ShipManager> ships[2];
    shot_driver::ShotDriver driver;
    // Shots handed to the driver so far.
    int launched = 0;

    // Every weapon of `ship` powered and firing by itself at `target`'s rooms.
    static void Aim(ShipManager &ship, ShipManager &target);
};

}  // namespace ship_battle
