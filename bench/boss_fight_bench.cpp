// The flagship's last stage fought headless over the built package: the
// boss (stage 3 on normal difficulty, super shield up, its own drones and the
// drone swarm out) against the largest player ship, every player weapon
// firing by itself at the boss's rooms, shots and drones flown by the space,
// frames in the world's order (space, player, crew registry twice, boss) on
// a clock of its own at 60 frames a second.  The surge timer is shortened to
// 5-6 s so that barrages and super-shield recharges fall inside the timed
// frames; both hulls are topped up so that neither fight ends early.
// 120 warm-up frames, then 3,000 timed frames.
// Prints the mean and 99th-percentile thread CPU microseconds per frame, the
// game seconds simulated per CPU second, and, as `ratio:`, 4 ms over the mean.
#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/Ship.h"
#include "Ship/ShipManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Settings.h"

#include <quarn/time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

#include "real_package.h"
#include "ship_bench_util.h"
#include "ship_battle.h"
#include "ship_fixtures.h"

namespace {

constexpr int kWarmup = 120;
constexpr int kFrames = 3000;
constexpr double kBudgetMicros = 4000.0;
constexpr double kFrameMs = 1000.0 / 60.0;

double clockMs = 1000.0;
double BenchClock() { return clockMs; }

}  // namespace

int main()
{
    time_init();
    ship_fixtures::RecordedGraphics graphics;
    if (!ship_bench::OpenPackage("boss fight bench")) return 1;
    ship_fixtures::SeedRandom(false, 1);
    Settings::settings.difficulty = 1;
    CFPS::SetClockSource(BenchClock);
    CFPS::FPSControl.LastTime = clockMs;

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

    {
        SpaceManager space;
        CompleteShip player(&space, true, 0);
        auto *playerShip = new ShipManager(0);
        if (!playerShip->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(playerName), 0)) {
            std::fprintf(stderr, "boss fight bench: %s cannot be built\n", playerName.c_str());
            return 1;
        }
        player.SetShip(playerShip);

        BossShip boss(&space);
        boss.nextStage = 3;
        boss.crewCounts.assign(20, 1);
        boss.StartStage();
        boss.powerTimer.ResetMinMax(5000, 6000);
        boss.powerTimer.Start(-1);
        ShipManager &bossShip = *boss.shipManager;

        boss.SetEnemyShip(&player);
        player.SetEnemyShip(&boss);
        bossShip.SetTarget(playerShip);
        playerShip->SetTarget(&bossShip);
        ship_battle::Battle::Aim(*playerShip, bossShip);
        space.AddShip(playerShip);
        space.AddShip(&bossShip);
        bossShip.PrepareSuperDrones();

        std::vector<double> micros;
        micros.reserve(kFrames);
        int barrages = 0, shields = 0;
        for (int frame = 0; frame < kWarmup + kFrames; ++frame) {
            playerShip->ship.hullIntegrity.first = playerShip->ship.hullIntegrity.second;
            bossShip.ship.hullIntegrity.first = bossShip.ship.hullIntegrity.second;
            const int count = boss.powerCount;
            const double start = ship_bench::ThreadMicros();
            clockMs += kFrameMs;
            CFPS::FPSControl.OnLoop();
            CFPS::FPSControl.OnLoopUnpaused();
            space.OnLoop();
            player.OnLoop();
            CrewMemberFactory::Factory.OnLoop();
            CrewMemberFactory::Factory.OnLoop();
            boss.OnLoop();
            const double spent = ship_bench::ThreadMicros() - start;
            if (frame >= kWarmup) {
                micros.push_back(spent);
                if (boss.powerCount != count) (count % 4 == 3 ? shields : barrages)++;
            }
        }

        double total = 0.0;
        for (double m : micros) total += m;
        const double mean = total / static_cast<double>(micros.size());
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        const double p99 = sorted[static_cast<size_t>(0.99 * static_cast<double>(sorted.size() - 1))];
        const double gameSeconds = static_cast<double>(kFrames) * kFrameMs / 1000.0;
        std::printf("boss fight: player %s (%d rooms) against %s, %d frames after %d warm-up\n", playerName.c_str(),
                    playerRooms, bossShip.myBlueprint.blueprintName.c_str(), kFrames, kWarmup);
        std::printf("surges timed: %d barrages, %d super-shield recharges; boss crew %d, shots in space %zu\n",
                    barrages, shields, bossShip.CountCrew(false), space.projectiles.size());
        std::printf("mean %.1f us/frame, p99 %.1f us/frame\n", mean, p99);
        std::printf("game seconds per CPU second: %.1f\n", gameSeconds / (total / 1e6));
        std::printf("ratio: %.2f\n", kBudgetMicros / mean);

        space.Clear();
        boss.ClearLocation();
    }
    CrewMemberFactory::Factory.Restart();
    ship_fixtures::ResetShipTables();
    real_package::close();
    return 0;
}
