#pragma once

// Common ground of the space's tests: the package's blueprints, texts and
// animations, drawing recorded, the shared random source seeded, a frame
// clock of the test's own at 1/60 s per frame, two package ships (the
// player's, id 0, and an enemy, id 1) and an empty space.

#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"

#include <gtest/gtest.h>

#include "drone_kinds_world.h"
#include "ship_battle.h"

#include <memory>

namespace space_world {

class SpaceWorld : public drone_kinds::DroneWorld {
protected:
    void SetUp() override
    {
        DroneWorld::SetUp();
        if (HasFatalFailure()) return;
        const ShipBlueprint *player = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ANAEROBIC", -1);
        const ShipBlueprint *enemy = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_ROCK", -1);
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
        battle = std::make_unique<ship_battle::Battle>(*player, *enemy, 1);
        space = std::make_unique<SpaceManager>();
    }

    void TearDown() override
    {
        space.reset();
        battle.reset();
        DroneWorld::TearDown();
    }

    ShipManager &Ship(int id) { return *battle->ships[id]; }

    std::unique_ptr<ship_battle::Battle> battle;
    std::unique_ptr<SpaceManager> space;
};

}  // namespace space_world
