#pragma once

// A player ship of three rooms in a row (ship_fixtures::BuildThreeRooms)
// handed to a Ship body so that crew members find slots, paths and doors on
// it; frames run at speed factor 1 with a seeded random source.

#include <gtest/gtest.h>

#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/Ship.h"
#include "Utilities/CFPS.h"
#include "Utilities/EventSystem.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "ship_fixtures.h"

#include <memory>
#include <string>

namespace crew_world {

inline CrewBlueprint Blueprint(const std::string &name)
{
    CrewBlueprint bp;
    bp.name = name;
    return bp;
}

// A crew drone as far as the crew rules ask.
class TestDrone : public CrewMember {
public:
    TestDrone(int shipId) : CrewMember(Blueprint("battle"), shipId, false, nullptr) {}
    bool IsDrone() override { return true; }
};

class CrewWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        ship_fixtures::SeedRandom(false, 7);
        EventSystem::EventManager = EventSystem();
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        ScoreKeeper::Keeper = ScoreKeeper();
        CrewMember::iDeathCount = 0;
        ship_fixtures::BuildThreeRooms(layout);
        for (auto &room : layout.rooms) ship.vRoomList.push_back(room.get());
        for (auto &door : layout.doors) ship.vDoorList.push_back(door.get());
    }

    void TearDown() override
    {
        // The layout owns the rooms and doors.
        ship.vRoomList.clear();
        ship.vDoorList.clear();
    }

    // A member of side `side` standing in `room` of the player ship.
    template <typename Crew = CrewMember>
    std::unique_ptr<Crew> Place(const std::string &name, int side, int room)
    {
        std::unique_ptr<Crew> crew;
        if constexpr (std::is_same_v<Crew, CrewMember>) {
            crew = std::make_unique<CrewMember>(Blueprint(name), side, side != 0, nullptr);
        } else {
            crew = std::make_unique<Crew>(Blueprint(name), side, side != 0);
        }
        crew->SetCurrentShip(0);
        crew->SetShip(&ship);
        crew->SetRoom(room);
        return crew;
    }

    // Runs the member's frame until it stands at its slot; false when it
    // has not arrived after `limit` frames.
    static bool WalkHome(CrewMember &crew, int limit = 400)
    {
        for (int i = 0; i < limit; ++i) {
            crew.OnLoop();
            if (crew.AtFinalGoal() && crew.path.distance == -1.0f) return true;
        }
        return false;
    }

    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::TestShip layout{0};
    Ship ship{0};
};

}  // namespace crew_world
