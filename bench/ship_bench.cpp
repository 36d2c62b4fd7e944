// Two full ships in battle: the largest player layout against the largest
// enemy hull of the built package, each with every system it has rooms for,
// 8 crew and 2 boarders on the other ship fighting, fires in three rooms and
// every weapon (a beam among them) firing by itself through the shot driver,
// and both ships' AI run every frame: the enemy's crew AI and power plan,
// the player's with its player flag.  One seed, speed factor 1 (the game's
// normal step; a weapon sprite passing over its firing frame within one step
// still releases its shot); 60 warm-up frames, then 3,600 timed frames of
// both ships' AI, their OnLoop and the driver.
// Prints the mean and 99th-percentile thread CPU microseconds per frame and,
// as `ratio:`, 5 % of a 60 Hz frame (833 µs) over the mean.
#include "Gameplay/AI/ShipAI.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/Room.h"
#include "Ship/Ship.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"

#include <quarn/time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "real_package.h"
#include "ship_bench_util.h"
#include "ship_battle.h"
#include "ship_fixtures.h"
#include "shot_driver.h"

namespace {

constexpr int kWarmup = 60;
constexpr int kFrames = 3600;
constexpr double kBudgetMicros = 833.0;
constexpr int kCrew = 8;
constexpr int kBoarders = 2;

const char *const kEnemyHulls[] = {"zv_skiff", "zv_lancer", "zv_brawler", "zv_corsair", "zv_hauler", "zv_sentinel"};

// The systems a full ship holds, as far as its rooms and the power limits go.
const int kSystems[] = {SYSTEM_SHIELDS, SYSTEM_ENGINES,    SYSTEM_OXYGEN,   SYSTEM_WEAPONS,
                        SYSTEM_PILOT,   SYSTEM_SENSORS,    SYSTEM_DOORS,    SYSTEM_MEDBAY,
                        SYSTEM_DRONES,  SYSTEM_TELEPORTER, SYSTEM_CLOAKING, SYSTEM_BATTERY};

// Fills the free rooms with the systems the blueprint lacks, and gives it a
// beam among its weapons.
ShipBlueprint Full(ShipBlueprint bp)
{
    const int rooms = ship_bench::RoomCount(bp.layoutFile);
    std::set<int> used;
    for (const auto &entry : bp.systemInfo) {
        if (!entry.second.location.empty()) used.insert(entry.second.location[0]);
    }
    int room = 0;
    for (int id : kSystems) {
        if (bp.systemInfo.count(id)) continue;
        while (room < rooms && used.count(room)) ++room;
        if (room >= rooms) break;
        ShipBlueprint::SystemTemplate t;
        t.systemId = id;
        t.powerLevel = 2;
        t.maxPower = 4;
        t.location = {room};
        used.insert(room);
        bp.systemInfo[id] = t;
        bp.systems.push_back(id);
    }
    for (auto &entry : bp.systemInfo) entry.second.powerLevel = std::max(entry.second.powerLevel, 2);
    bp.weapons.resize(std::min<size_t>(bp.weapons.size(), 3));
    bp.weapons.push_back("DRONE_BEAM");
    bp.weaponSlots = std::max(bp.weaponSlots, static_cast<int>(bp.weapons.size()));
    bp.maxPower = 25;
    return bp;
}

void Crew(ship_battle::Battle &battle)
{
    for (int side = 0; side < 2; ++side) {
        ShipManager &own = *battle.ships[side];
        ShipManager &other = *battle.ships[1 - side];
        for (int n = own.CountCrew(false); n < kCrew; ++n) own.AddCrewMember("", "human", false, -1, true, true);
        for (int i = 0; i < kBoarders; ++i) other.AddCrewMember("", "human", true, i, true, true);
        for (int room = 0; room < 3; ++room) own.fireSpreader.StartInRoom(room, 2);
    }
}

}  // namespace

int main()
{
    time_init();
    ship_fixtures::RecordedGraphics graphics;
    if (!ship_bench::OpenPackage("ship bench")) return 1;
    ship_fixtures::SetSpeedFactor(1.0f);
    ship_fixtures::SeedRandom(false, 1);

    std::string playerName;
    int playerRooms = -1;
    for (const auto &entry : BlueprintManager::Blueprints.GetShipBlueprints()) {
        if (entry.first.rfind("PLAYER_SHIP", 0) != 0 || !entry.second) continue;
        const int rooms = ship_bench::RoomCount(entry.second->layoutFile);
        if (rooms > playerRooms) {
            playerRooms = rooms;
            playerName = entry.first;
        }
    }
    std::string enemyHull;
    int enemyRooms = -1;
    for (const char *hull : kEnemyHulls) {
        const int rooms = ship_bench::RoomCount(hull);
        if (rooms > enemyRooms) {
            enemyRooms = rooms;
            enemyHull = hull;
        }
    }
    const ShipBlueprint *raider = BlueprintManager::Blueprints.GetShipBlueprint("ZV_RAIDER");
    if (playerName.empty() || !raider) {
        std::fprintf(stderr, "ship bench: the package holds no player ship or no raider\n");
        return 1;
    }
    ShipBlueprint enemy = *raider;
    enemy.layoutFile = enemyHull;
    enemy.imgFile = enemyHull;
    enemy.systemInfo.clear();
    enemy.systems.clear();
    enemy.health = 10000;
    ShipBlueprint player = *BlueprintManager::Blueprints.GetShipBlueprint(playerName);
    player.health = 10000;

    std::vector<double> samples;
    {
        ship_battle::Battle battle(Full(player), Full(enemy), 8);
        // Neither side may win within the run.
        for (auto &ship : battle.ships) ship->ship.hullIntegrity = {10000, 10000};
        Crew(battle);
        const size_t aboard[2] = {battle.ships[0]->vCrewList.size(), battle.ships[1]->vCrewList.size()};
        ShipAI ai[2] = {ShipAI(true), ShipAI(false)};
        for (int side = 0; side < 2; ++side) {
            ai[side].OnInit(battle.ships[side].get(), 0);
            ai[side].SetEnemyShip(battle.ships[1 - side].get());
        }
        auto frame = [&battle, &ai] {
            for (ShipAI &one : ai) one.OnLoop(true);
            battle.Frame();
        };
        for (int i = 0; i < kWarmup; ++i) frame();
        samples.reserve(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            const double t0 = ship_bench::ThreadMicros();
            frame();
            samples.push_back(ship_bench::ThreadMicros() - t0);
        }
        std::printf("%s (%d rooms) against %s (%d rooms): %d and %d systems, %zu and %zu aboard at the start, %zu "
                    "and %zu at the end\n",
                    playerName.c_str(), playerRooms, enemyHull.c_str(), enemyRooms,
                    static_cast<int>(battle.ships[0]->vSystemList.size()),
                    static_cast<int>(battle.ships[1]->vSystemList.size()), aboard[0], aboard[1],
                    battle.ships[0]->vCrewList.size(), battle.ships[1]->vCrewList.size());
        std::printf("shots launched: %d; hulls after the run: %d and %d\n", battle.launched, battle.Hull(0),
                    battle.Hull(1));
    }
    real_package::close();

    double sum = 0.0;
    for (double s : samples) sum += s;
    const double mean = sum / static_cast<double>(samples.size());
    std::sort(samples.begin(), samples.end());
    const double p99 = samples[static_cast<size_t>(static_cast<double>(samples.size()) * 0.99)];
    std::printf("frames: %d, mean %.1f us, p99 %.1f us of thread CPU per frame\n", kFrames, mean, p99);
    std::printf("ratio: %.2f\n", kBudgetMicros / mean);
    return 0;
}
