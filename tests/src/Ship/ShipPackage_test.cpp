// labels: unit
// The ships of the game's own package: every ship blueprint, and every hull
// the generated enemies and the flagship stand on, builds through the real
// layout readers with as many rooms, doors and airlocks as its text file
// lists.

#include "Ship/Ship.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-files.h"

#include <gtest/gtest.h>

#include "real_package.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ship_fixtures.h"

namespace ShipPackage_test {

namespace {

std::vector<std::string> logged;
void collect(const char *message)
{
    logged.push_back(message);
}

struct LineCounts {
    size_t rooms = 0;
    size_t doors = 0;     // inner doors
    size_t airlocks = 0;  // doors to space
};

// Counts the keyword lines the game can match: a keyword followed by CR.  A
// door's fourth number -1 makes it an airlock.
LineCounts CountLayoutLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    LineCounts counts;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "ROOM\r") ++counts.rooms;
        if (lines[i] == "DOOR\r") {
            const bool airlock = i + 4 < lines.size() && lines[i + 4] == "-1\r";
            ++(airlock ? counts.airlocks : counts.doors);
        }
    }
    return counts;
}

class ShipPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 7);
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        BlueprintManager::Blueprints = BlueprintManager();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        real_package::close();
    }

    // Builds the ship of the blueprint as `shipId` (0 the player, 1 the enemy)
    // and compares it with its text file.
    void ExpectBuildsAsListed(const ShipBlueprint &bp, int shipId, const std::string &label)
    {
        SCOPED_TRACE(label + " on layout " + bp.layoutFile);
        char *text = rc.LoadFile("data/" + bp.layoutFile + ".txt");
        ASSERT_NE(text, nullptr);
        const LineCounts counts = CountLayoutLines(text);
        delete[] text;
        EXPECT_GE(counts.rooms, 4u);
        logged.clear();
        Ship ship(shipId);
        EXPECT_TRUE(ship.OnInit(&bp));
        EXPECT_EQ(ship.vRoomList.size(), counts.rooms);
        EXPECT_EQ(ship.vDoorList.size(), counts.doors);
        EXPECT_EQ(ship.vOuterAirlocks.size(), counts.airlocks);
        for (const std::string &line : logged) {
            EXPECT_EQ(line.find(bp.layoutFile), std::string::npos) << line;
            EXPECT_EQ(line.find("ZERO walls"), std::string::npos) << line;
        }
        ship.OnCleanup();
        ship_fixtures::ResetShipTables();
    }

    ship_fixtures::RecordedGraphics graphics;
    ResourceControl &rc = ResourceControl::GlobalResources;
};

TEST_F(ShipPackage, EveryShipBlueprintBuildsItsLayout)
{
    const auto ships = BlueprintManager::Blueprints.GetShipBlueprints();
    ASSERT_TRUE(ships.count("DEFAULT"));
    ASSERT_TRUE(ships.count("PLAYER_SHIP_TUTORIAL"));
    for (const auto &[name, bp] : ships) {
        // Player ships are built as the player's, the rest as enemies.
        ExpectBuildsAsListed(*bp, name.rfind("PLAYER_SHIP_", 0) == 0 ? 0 : 1, name);
    }
}

TEST_F(ShipPackage, EnemyAndFlagshipHullsBuildThroughABlueprintOfTheirOwn)
{
    const struct {
        const char *layout;
        const char *img;
    } hulls[] = {
        {"zv_skiff", "zv_skiff"},   {"zv_lancer", "zv_lancer"}, {"zv_brawler", "zv_brawler"},
        {"zv_corsair", "zv_corsair"}, {"zv_hauler", "zv_hauler"}, {"zv_sentinel", "zv_sentinel"},
        {"zv_boss_1", "zv_boss_1"}, {"zv_boss_2", "zv_boss_2"}, {"zv_boss_3", "boss_3"},
    };
    for (const auto &hull : hulls) {
        ShipBlueprint bp;
        bp.layoutFile = hull.layout;
        bp.imgFile = hull.img;
        bp.health = 10;
        ExpectBuildsAsListed(bp, 1, hull.img);
    }
}

}  // namespace

}  // namespace ShipPackage_test
