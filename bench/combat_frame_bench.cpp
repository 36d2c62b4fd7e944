// The heaviest frame a fight makes, offscreen on Mesa with the built package:
// two ships of four weapons each, all firing (quick eight-shot bursts, so that
// 60 or more shots are in flight), three drones each, an asteroid field,
// planetary defence firing at both ships and an ion storm.  Each frame runs
// the space's OnLoop, both ships' frames and AIs (the enemy's weapons fired
// by its combat AI, the player's by an autopilot), and draws the space's
// background, foreground and asteroid layers and both spaces' shots and
// drones.  120 warm-up frames, then 2,000 timed by the main thread's CPU
// clock (the GPU's own work left outside by finishing each frame after it).
// Prints the mean and 99th-percentile microseconds; `ratio:` 4.0 ms, a
// quarter of a 60 Hz frame, over the mean.
#include "bench_brief.h"
#include "bench_display.h"

#include "Gameplay/AI/ShipAI.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/Drone.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include <quarn/graphics.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"

namespace {

const int kWarmup = bench_brief::count(120, 2);
const int kFrames = bench_brief::count(2000, 3);
constexpr double kBudgetMicros = 4000.0;

double ThreadMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// A burst laser that fires eight slow shots every quarter second: slow, so
// that each stays in flight long and the space holds many at once.
void AddQuickBurst()
{
    WeaponBlueprint quick = *BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_BURST_1");
    quick.name = "BENCH_QUICK_BURST";
    quick.shots = 8;
    quick.cooldown = 0.25f;
    quick.speed = Globals::LaserBlast_Speed / 15.0f;
    quick.power = 1;
    BlueprintManager::Blueprints.weaponBlueprints[quick.name] = quick;
}

ShipBlueprint Armed(ShipBlueprint bp)
{
    bp.weapons = {"BENCH_QUICK_BURST", "BENCH_QUICK_BURST", "BENCH_QUICK_BURST", "MISSILES_1"};
    bp.weaponSlots = 4;
    bp.drones = {"COMBAT_1", "COMBAT_1", "DEFENSE_1"};
    bp.droneSlots = 3;
    bp.maxPower = 25;
    bp.health = 10000;
    for (auto &entry : bp.systemInfo) entry.second.powerLevel = std::max(entry.second.powerLevel, 4);
    return bp;
}

// Every weapon powered and firing by itself at random rooms of the enemy;
// every drone powered.
void Autopilot(ShipManager &ship, ShipManager &enemy)
{
    ship_battle::Battle::Aim(ship, enemy);
    for (Drone *drone : ship.GetDroneList()) {
        if (drone && !drone->GetPowered()) ship.PowerDrone(drone, -1, true, false);
    }
}

}  // namespace

int main()
{
    if (!std::getenv("ZARVEL_DAT")) {
        // The package the release build made next to this program.
        char self[PATH_MAX] = {};
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        setenv("ZARVEL_DAT", (dir + "zarvel.dat").c_str(), 1);
    }
    if (!bench_open_display(1280, 720, true, 8)) return 1;
    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = std::string("host:") + std::getenv("ZARVEL_DAT");
    rc.OnInit(ResourceControl::SWAP_NONE);
    if (!rc.package) {
        std::fprintf(stderr, "combat frame bench: cannot open %s\n", std::getenv("ZARVEL_DAT"));
        return 1;
    }
    rc.SetRenderParams(1280, 720, 0, 0);
    if (!rc.PreloadResources(true)) {
        std::fprintf(stderr, "combat frame bench: the package's resources did not load\n");
        return 1;
    }
    real_package::load_blueprints();
    real_package::load_animations();
    AddQuickBurst();
    ship_fixtures::SetSpeedFactor(16.0f / 60.0f);
    ship_fixtures::SeedRandom(false, 1);

    const ShipBlueprint *circle = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_CIRCLE");
    if (!circle) {
        std::fprintf(stderr, "combat frame bench: the package holds no drone-carrying player ship\n");
        return 1;
    }

    std::vector<double> samples;
    double shotsInFlight = 0.0;
    size_t fewestShots = SIZE_MAX;
    size_t drones = 0;
    {
        ship_battle::Battle battle(Armed(*circle), Armed(*circle), 8);
        ShipManager &player = *battle.ships[0];
        ShipManager &enemy = *battle.ships[1];
        for (auto &ship : battle.ships) {
            ship->ship.hullIntegrity = {10000, 10000};
            ship->ModifyDroneCount(50);
            ship->ModifyMissileCount(500);
        }
        ShipAI playerAI(true);
        ShipAI enemyAI(false);
        playerAI.OnInit(&player, 0);
        enemyAI.OnInit(&enemy, 0);
        playerAI.SetEnemyShip(&enemy);
        enemyAI.SetEnemyShip(&player);

        SpaceManager space;
        space.OnInit();
        space.shipPosition = Point(350, 360);
        space.AddShip(&player);
        space.AddShip(&enemy);
        space.StartAsteroids(4, true);
        space.SetPlanetaryDefense(true, 2);
        space.SetStorm(true);

        for (int frame = 0; frame < kWarmup + kFrames; ++frame) {
            CSurface::StartFrame();
            CSurface::GL_SetViewPort(0, 0, 1280, 720);
            CSurface::GL_OrthoProjection(0, 1280, 720, 0, -50, 50);
            CSurface::GL_EnableBlend();
            CSurface::GL_LoadIdentity();
            CSurface::GL_ClearAll();
            const double t0 = ThreadMicros();
            space.OnLoop();
            player.OnLoop();
            enemy.OnLoop();
            playerAI.OnLoop(true);
            enemyAI.OnLoop(true);
            Autopilot(player, enemy);
            // The enemy's drones fly too; its weapons are left to its AI.
            for (Drone *drone : enemy.GetDroneList()) {
                if (drone && !drone->GetPowered()) enemy.PowerDrone(drone, -1, true, false);
            }
            space.OnRenderBackground();
            space.OnRenderForeground();
            space.OnRenderAsteroids(3, 1.0f);
            for (int id = 0; id < 2; ++id) {
                space.OnRenderProjectiles(id, 2);
                space.OnRenderProjectiles(id, 1);
            }
            const double t1 = ThreadMicros();
            CSurface::FinishFrame();
            graphics_sync();
            if (frame >= kWarmup) {
                samples.push_back(t1 - t0);
                shotsInFlight += static_cast<double>(space.projectiles.size());
                fewestShots = std::min(fewestShots, space.projectiles.size());
            }
        }
        drones = space.drones.size();
        std::printf("shots in flight: mean %.1f, fewest %zu; drones listed %zu; hulls after the run %d and %d\n",
                    shotsInFlight / kFrames, fewestShots, drones, battle.Hull(0), battle.Hull(1));
        space.Clear();
    }

    double sum = 0.0;
    for (double s : samples) sum += s;
    const double mean = sum / static_cast<double>(samples.size());
    std::sort(samples.begin(), samples.end());
    const double p99 = samples[static_cast<size_t>(static_cast<double>(samples.size()) * 0.99)];
    std::printf("frames: %d, mean %.1f us, p99 %.1f us of main-thread CPU per frame\n", kFrames, mean, p99);
    std::printf("ratio: %.2f\n", kBudgetMicros / mean);
    return 0;
}
