// labels: unit
// The ships of the game's own package: every ship blueprint, and every hull
// the generated enemies and the flagship stand on, builds through the real
// layout readers with as many rooms, doors and airlocks as its text file
// lists, and every enemy's hull stays inside the window it is shown in.

#include "Ship/Ship.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "sysdep/sys-files.h"

#include <gtest/gtest.h>

#include "package_png.h"
#include "real_package.h"

#include <cstdlib>
#include <algorithm>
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

// The enemy window places the target's room box centred on a fixed column
// whatever the layout's offsets, and masks out whatever falls outside the
// window: a hull whose rooms start further right, or which is wider than the
// window, is drawn cut off.  Bosses have their own, larger window.
TEST_F(ShipPackage, EveryEnemyHullInksInsideItsWindow)
{
    Png window, bossWindow;
    ASSERT_TRUE(window.Load("img/combatUI/box_hostiles2.png"));
    ASSERT_TRUE(bossWindow.Load("img/combatUI/box_hostiles_boss.png"));
    // The combat area's origin and, from it, each window's corner and the
    // column and row the target is drawn from.
    const int areaX = 747;
    struct Placement {
        const Png &image;
        int boxX, boxY, centreX, originY;
    };
    const Placement normal{window, 125, 45, 328, 130};
    const Placement boss{bossWindow, 5, 7, 269, 127};

    const auto ships = BlueprintManager::Blueprints.GetShipBlueprints();
    int checked = 0;
    for (const auto &[name, bp] : ships) {
        if (name.rfind("PLAYER_SHIP_", 0) == 0) continue;
        SCOPED_TRACE(name + " on layout " + bp->layoutFile);
        const bool isBoss = name.rfind("BOSS_", 0) == 0;
        const Placement &at = isBoss ? boss : normal;
        Ship ship(1);
        ASSERT_TRUE(ship.OnInit(bp));
        const Globals::Rect rooms = ShipGraph::GetShipInfo(1)->shipBox;
        Png hull;
        ASSERT_TRUE(hull.Load("img/" + ship.shipImageName));
        int left = hull.w, top = hull.h, right = -1, bottom = -1;
        for (int y = 0; y < hull.h; ++y) {
            for (int x = 0; x < hull.w; ++x) {
                if (hull.Alpha(x, y) == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GE(right, 0) << "the hull image has no ink";
        const int originX = areaX + at.centreX - rooms.w / 2;
        const int originY = at.originY + (isBoss ? 0 : ship.vertical_shift);
        const int cornerX = originX + rooms.x + ship.shipImage.x;
        const int cornerY = originY + rooms.y + ship.shipImage.y;
        const int windowX = areaX + at.boxX, windowY = at.boxY;
        EXPECT_GE(cornerX + left, windowX);
        EXPECT_LT(cornerX + right, windowX + at.image.w);
        EXPECT_GE(cornerY + top, windowY);
        EXPECT_LT(cornerY + bottom, windowY + at.image.h);
        ship.OnCleanup();
        ship_fixtures::ResetShipTables();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

}  // namespace

}  // namespace ShipPackage_test
