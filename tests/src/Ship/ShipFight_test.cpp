// labels: unit long
// Two ships of the built package fight to the end through the shot driver:
// the player's first ship against the generated raider.  The fight must end
// with one hull at 0, on the same frame for the same seed.

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/Globals.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "real_package.h"
#include "ship_battle.h"
#include "ship_fixtures.h"
#include "shot_driver.h"

namespace ShipFight_test {

namespace {

// Five minutes at about 60 frames a second.
constexpr int FRAME_LIMIT = 60 * 60 * 5;

class ShipFight : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        real_package::load_animations();
        // About 60 frames a second: at coarser steps the weapon sprites pass
        // over their firing frames.
        ship_fixtures::SetSpeedFactor(0.25f);
    }

    void TearDown() override
    {
        Globals::RNG.ResetForTest();
        CFPS::FPSControl = CFPS{};
        real_package::close();
    }

    // The frame on which a hull first reaches 0, or -1 past the limit; the
    // loser's id in `loser`.
    // With `beam`, both ships carry a beam besides their own weapons.
    int Fight(unsigned int seed, int &loser, bool beam = false)
    {
        ship_fixtures::SeedRandom(false, seed);
        ShipBlueprint player = *BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD");
        ShipBlueprint enemy = *BlueprintManager::Blueprints.GetShipBlueprint("ZV_RAIDER");
        if (beam) {
            for (ShipBlueprint *bp : {&player, &enemy}) {
                bp->weapons.push_back("DRONE_BEAM");
                bp->weaponSlots = std::max(bp->weaponSlots, static_cast<int>(bp->weapons.size()));
            }
        }
        ship_battle::Battle battle(player, enemy, 1);
        EXPECT_GT(battle.Hull(0), 0);
        EXPECT_GT(battle.Hull(1), 0);
        EXPECT_FALSE(battle.ships[0]->GetWeaponList().empty());
        EXPECT_FALSE(battle.ships[1]->GetWeaponList().empty());
        for (int frame = 0; frame < FRAME_LIMIT; ++frame) {
            battle.Frame();
            if (battle.Over()) {
                loser = battle.Hull(0) <= 0 ? 0 : 1;
                return frame;
            }
        }
        return -1;
    }

    ship_fixtures::RecordedGraphics graphics;
};

TEST_F(ShipFight, OneHullReachesZeroOnTheSameFrameForTheSameSeed)
{
    for (unsigned int seed : {3u}) {
        // Each fight afresh, as a new run would start.
        TearDown();
        SetUp();
        int loser = -1;
        const int ends = Fight(seed, loser);
        ASSERT_GE(ends, 0) << "seed " << seed << ": no hull reached 0";
        TearDown();
        SetUp();
        int again = -1;
        EXPECT_EQ(Fight(seed, again), ends) << "seed " << seed;
        EXPECT_EQ(again, loser) << "seed " << seed;
    }
}

}  // namespace

namespace {

// Fights back to back in one process, the package and blueprints kept open:
// nothing the first leaves behind (beams' entry sides, deaths counted, crew
// registry, crew names given out) may change the second.
TEST_F(ShipFight, BackToBackFightsFromOneSeedEndAlike)
{
    struct Case {
        const char *name;
        unsigned int seed;
        bool beam;
    };
    const Case cases[] = {
        {"own weapons", 3u, false},
        {"with beams", 3u, true},
        {"with beams, another seed", 5u, true},
    };
    for (const Case &c : cases) {
        int loser = -1;
        const int ends = Fight(c.seed, loser, c.beam);
        ASSERT_GE(ends, 0) << c.name << ": no hull reached 0";
        int again = -1;
        EXPECT_EQ(Fight(c.seed, again, c.beam), ends) << c.name;
        EXPECT_EQ(again, loser) << c.name;
        // As if one more beam had come in from another space before.
        BeamWeapon::sideCounter = (BeamWeapon::sideCounter + 1) % 4;
        int third = -1;
        EXPECT_EQ(Fight(c.seed, third, c.beam), ends) << c.name << ", after another beam";
        EXPECT_EQ(third, loser) << c.name << ", after another beam";
    }
}

}  // namespace

}  // namespace ShipFight_test
