#pragma once

// Common ground of the beacon and encounter tests: the package's blueprints,
// texts and animations, drawing recorded, the shared random source seeded,
// the frame clock at 1/60 s per frame, and a world set up as a started run
// with a package player ship, but no sector map: the tests hand it beacons
// and events they build themselves.

#include "BossShip.h"
#include "CompleteShip.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "profile_writes.h"

#include "../drone_kinds_world.h"

#include <memory>
#include <string>
#include <vector>

namespace beacon_world {

inline std::vector<std::string> logged;
inline void Collect(const char *message) { logged.emplace_back(message); }

class BeaconWorld : public drone_kinds::DroneWorld {
protected:
    void SetUp() override
    {
        DroneWorld::SetUp();
        if (HasFatalFailure()) return;
        Settings::settings.difficulty = 1;
        Settings::SetDlcEnabled(false);
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        LockAllLayouts();
        ScoreKeeper::Keeper.stats[STAT_EXPLORED].current = 0;
        ScoreKeeper::Keeper.stats[STAT_DEFEATED].current = 0;
        logged.clear();
        SetLogSink(Collect);
        // The package's events: image lists, the boss's and the outcomes.
        EventsParser::Parser.AddAllEvents();

        world = std::make_unique<WorldManager>();
        world->OnInit();
        world->playerShip = new CompleteShip(&world->space, true, 0);
        world->playerShip->SetShip(NewShip(0, "PLAYER_SHIP_HARD"));
        world->bStartedGame = true;
    }

    void TearDown() override
    {
        // The test's events are gone by now; a set-up stopped by a failed
        // assertion (no package) made no world.
        if (world) {
            world->baseLocationEvent = nullptr;
            world->lastLocationEvent = nullptr;
            world->ClearLocation();
            delete world->playerShip;
            world->playerShip = nullptr;
            if (world->bossShip != nullptr) {
                world->bossShip->ClearLocation();
                delete world->bossShip;
                world->bossShip = nullptr;
            }
        }
        world.reset();
        EventGenerator::Generator.Cleanup();
        EventsParser::Parser.OnCleanup();
        SetLogSink(nullptr);
        DroneWorld::TearDown();
    }

    static ShipManager *NewShip(int shipId, const std::string &blueprint)
    {
        auto *ship = new ShipManager(shipId);
        EXPECT_TRUE(ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(blueprint, -1), 0));
        return ship;
    }

    // Replaces the player's ship with one of another blueprint.
    void SwapPlayerShip(const ShipBlueprint &blueprint)
    {
        world->playerShip->SetEnemyShip(nullptr);
        delete world->playerShip->shipManager;
        world->playerShip->shipManager = nullptr;
        auto *ship = new ShipManager(0);
        EXPECT_TRUE(ship->OnInit(&blueprint, 0));
        world->playerShip->SetShip(ship);
    }

    // Event documents written by the test, read into the event generator.
    static void AddEvents(std::string xml)
    {
        EventsParser::Parser.AddEvents(EventGenerator::Generator, xml.data(), "test_events.xml");
    }

    ShipManager &Player() { return *world->playerShip->shipManager; }
    int Hull() { return Player().ship.hullIntegrity.first; }
    int MaxHull() { return Player().ship.hullIntegrity.second; }

    // Arrives at a beacon holding `event`.
    void Arrive(Location &loc, LocationEvent &event)
    {
        loc.event = &event;
        world->ClearLocation();
        world->CreateLocation(&loc);
    }

    // Leaves the beacon for nowhere, forgetting its event (the tests' events
    // live in their own scopes).
    void Leave()
    {
        world->ClearLocation();
        world->baseLocationEvent = nullptr;
        world->lastLocationEvent = nullptr;
    }

    std::unique_ptr<WorldManager> world;
};

}  // namespace beacon_world
