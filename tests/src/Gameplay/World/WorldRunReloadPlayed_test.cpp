// labels: unit long
// A run loads to the same game, as play shows it: after each load of a
// seeded run, the loaded world and the world that was saved play a second
// side by side from one random seed with the same input, and their whole
// state (the save's writers, and what the file does not hold: the power
// each system was last given, manning, doors held open, crew tasks) agrees
// frame by frame, but for the changes a load makes by a rule of the game,
// each tied to its record and bounded in number (save_anywhere.cpp).  And
// faults a load could make, put into the loaded world, are each reported.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "CompleteShip.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Fire.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "save_anywhere.h"

namespace WorldRunReloadPlayed_test {

namespace {

constexpr int SECONDS = 60;
constexpr int MINUTES = 60 * SECONDS;

// Seeded runs on the hardest level over their first sectors, saved and
// loaded every 25 s of play at rest and as fights begin from the second
// sector, each load played a second beside the world that was saved. Two
// seeds, for the time they take. Seed 1's ship is lost in the first sector,
// six checks in; seeds 2 and 4-8 played alike too on the earlier first
// sectors.
TEST(WorldRunReloadPlayed, RunsPlayAlikeAfterEachLoad)
{
    for (const unsigned int seed : {3u, 10u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        save_anywhere::Options options;
        options.stretch = SECONDS;
        const save_anywhere::Checked checked = save_anywhere::PlayAndCheck(seed, 2, 6 * MINUTES, 25 * SECONDS, 1, options);
        EXPECT_GE(checked.checkpoints, 8) << checked.trace;
        EXPECT_GE(checked.framesCompared, checked.checkpoints * SECONDS);
        for (const std::string &line : checked.comparison.unexplained) ADD_FAILURE() << line;
        std::printf("seed %u: %d checks, %d at fights, %d frames compared, to sector %d\n", seed, checked.checkpoints,
                    checked.fights, checked.framesCompared, checked.sector + 1);
        for (const auto &[name, count] : checked.comparison.explained) std::printf("  %s: %d\n", name.c_str(), count);
    }
}

ShipManager &Player(WorldManager &world)
{
    return *world.playerShip->shipManager;
}

// The first burning square of the player's ship, or null.
Fire *Burning(WorldManager &world)
{
    for (auto &column : Player(world).fireSpreader.grid) {
        for (Fire &cell : column) {
            if (cell.GetDamage() > 0.0f) return &cell;
        }
    }
    return nullptr;
}

// The first square of a room of the player's ship that does not burn, or
// null.
Fire *Unburnt(WorldManager &world)
{
    for (auto &column : Player(world).fireSpreader.grid) {
        for (Fire &cell : column) {
            if (cell.GetLocation().x >= 0 && cell.GetDamage() <= 0.0f) return &cell;
        }
    }
    return nullptr;
}

// Faults a load could make, each put into the loaded world of the first
// check (after, where it needs one, a state set up in the world before the
// save): the play check reports each.  Among them what allowances of the
// save-to-save table took by the shape of a record alone.
TEST(WorldRunReloadPlayed, ReportsLoadFaults)
{
    using World = WorldManager;
    const auto none = [](World &) {};
    const struct {
        const char *what;
        std::function<void(World &)> before, after;
    } faults[] = {
        // The check itself, with no fault: nothing to report.
        {"no fault", none, none},
        {"the player's power choice not restored", none,
         [](World &w) {
             for (ShipSystem *system : Player(w).vSystemList) {
                 if (system && system->bNeedsPower) system->SetLastUserPower(0);
             }
         }},
        {"the engines back at full power",
         [](World &w) { Player(w).GetSystem(SYSTEM_ENGINES)->DecreasePower(true); },
         [](World &w) {
             ShipSystem *engines = Player(w).GetSystem(SYSTEM_ENGINES);
             engines->powerState.first = engines->GetMaxPower();
         }},
        {"an odd bar of the air supply dropped", none,
         [](World &w) {
             ShipSystem *air = Player(w).GetSystem(SYSTEM_OXYGEN);
             air->powerState.first += air->powerState.first % 2 != 0 ? -1 : 1;
         }},
        {"a crew member's skill progress lost", [](World &w) { Player(w).vCrewList.front()->SetSkillProgress(0, 3); },
         [](World &w) { Player(w).vCrewList.front()->SetSkillProgress(0, 0); }},
        {"a weapon's charge and charge time scaled as a gunner's would be",
         [](World &w) {
             ProjectileFactory *weapon = Player(w).GetWeaponList().front();
             weapon->cooldown.first = weapon->cooldown.second / 2.0f;
         },
         [](World &w) {
             ProjectileFactory *weapon = Player(w).GetWeaponList().front();
             weapon->cooldown.first *= 0.9f;
             weapon->cooldown.second *= 0.9f;
         }},
        {"a fire put out in a room full of air",
         [](World &w) { Player(w).StartFire(Player(w).GetSystemRoom(SYSTEM_PILOT)); },
         [](World &w) {
             if (Fire *fire = Burning(w)) {
                 fire->Repair();
                 fire->fDeathTimer = -1.0f;
             }
         }},
        {"a start timer with no fire beside it", none,
         [](World &w) {
             if (Fire *cell = Unburnt(w)) cell->fStartTimer = 30.0f;
         }},
        {"a door held open with no one in it", none,
         [](World &w) {
             Door *door = Player(w).ship.vDoorList.front();
             door->bFakeOpen = !door->bFakeOpen;
         }},
        {"the helm a bar short, on a ship that took its frames", none,
         [](World &w) { Player(w).GetSystem(SYSTEM_PILOT)->ForceDecreasePower(1); }},
        {"a door held open at the load's frame with no hand on its way", none,
         [](World &w) {
             for (Door *door : Player(w).ship.vDoorList) {
                 if (!door->bFakeOpen && !door->bOpen) {
                     door->FakeOpen();
                     break;
                 }
             }
         }},
        {"the doors a level above what their door system gives", none,
         [](World &w) {
             ShipSystem *doors = Player(w).GetSystem(SYSTEM_DOORS);
             Player(w).ship.SetBlastDoors((doors ? doors->GetEffectivePower() : 0) + 1);
         }},
        {"a crew member sent to another slot of its room", none,
         [](World &w) {
             CrewMember *crew = Player(w).vCrewList.front();
             const Slot at = crew->GetCurrentSlot();
             crew->SetRoomPath(at.slotId == 0 ? 1 : 0, at.roomId);
         }},
        {"a hazard's flag counted twice more", [](World &) { AchievementTracker::Tracker.SetFlag("env_danger"); },
         [](World &) {
             AchievementTracker::Tracker.SetFlag("env_danger");
             AchievementTracker::Tracker.SetFlag("env_danger");
         }},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.what);
        save_anywhere::Options options;
        options.stretch = 2;
        bool first = true;
        options.beforeSave = [&](World &w) {
            if (first) fault.before(w);
        };
        options.afterLoad = [&](World &w) {
            if (first) fault.after(w);
            first = false;
        };
        options.checks = 1;
        const save_anywhere::Checked checked = save_anywhere::PlayAndCheck(3, 0, MINUTES, 5 * SECONDS, 0, options);
        EXPECT_EQ(checked.checkpoints, 1);
        EXPECT_EQ(checked.comparison.unexplained.empty(), std::string(fault.what) == "no fault");
        for (const std::string &line : checked.comparison.unexplained) std::printf("%s: %s\n", fault.what, line.c_str());
    }
}

}  // namespace

}  // namespace WorldRunReloadPlayed_test
