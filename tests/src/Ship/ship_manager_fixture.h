/*
 * Builds ShipManager objects through their own OnInit, from a package file that each test writes
 * and deletes. SetUp starts threads, files and resources, opens the package and fills the shared
 * system blueprints. A test takes Blueprint(), adds systems with Add() and hands the result to
 * Make(), which keeps the ship in `ships`. Much of this state is global, so TearDown destroys the
 * ships first, then empties the tables and closes the subsystems in reverse order.
 */
#pragma once

// A ship manager built from a blueprint written here over a small layout in a
// test package: eight rooms on two rows, recorded drawing, a seeded random
// source, speed factor 1, every system blueprint allowing 8 levels.
//
//   row 0: room 0 (2x2)  room 1 (2x2)  room 2 (2x2)  room 3 (1x2)
//   row 2: room 4 (2x1)  room 5 (2x1)  room 6 (1x1)  room 7 (2x1)

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Gameplay/WeaponAnimation.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "sysdep/sys-files.h"
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pkgwriter.h"
#include "ship_fixtures.h"

namespace ship_manager_fixture {

// The weapon art "test_gun": charged on frame 5, the shot on 6.
inline void AddTestGun()
{
    AnimationDescriptor d{};
    d.numFrames = 12;
    d.frameWidth = 24;
    d.frameHeight = 48;
    // The sheet is a single row of 12 frames, 288 by 48, so this changes together with numFrames
    // and frameWidth.
    d.imageWidth = 12 * 24;
    d.imageHeight = 48;
    AnimationControl::Animations.weapAnimations.insert_or_assign(
        "test_gun", WeaponAnimation(nullptr, d, 5, 6, Point(12, 2), Point(12, 44)));
}

inline void RemoveTestGun() { AnimationControl::Animations.weapAnimations.erase("test_gun"); }

// collect has no fixture object to write to, so the messages land in this namespace variable,
// which SetUp empties.
inline std::vector<std::string> logged;
inline void collect(const char *message) { logged.push_back(message); }

// ROOM is followed by id, x, y, width and height; DOOR by x, y, the two rooms it joins, and 1 for
// rooms side by side or 0 for one above the other. So 6, 1, 2, 3, 1 is a door at x 6, y 1 between
// rooms 2 and 3. The lower rooms have no doors to each other: the way from 4 to 5 leads through 0
// and 1.
inline const char *const LAYOUT_TXT =
    "X_OFFSET\r\n1\r\nY_OFFSET\r\n1\r\n"
    "ROOM\r\n0\r\n0\r\n0\r\n2\r\n2\r\n"
    "ROOM\r\n1\r\n2\r\n0\r\n2\r\n2\r\n"
    "ROOM\r\n2\r\n4\r\n0\r\n2\r\n2\r\n"
    "ROOM\r\n3\r\n6\r\n0\r\n1\r\n2\r\n"
    "ROOM\r\n4\r\n0\r\n2\r\n2\r\n1\r\n"
    "ROOM\r\n5\r\n2\r\n2\r\n2\r\n1\r\n"
    "ROOM\r\n6\r\n4\r\n2\r\n1\r\n1\r\n"
    "ROOM\r\n7\r\n5\r\n2\r\n2\r\n1\r\n"
    "DOOR\r\n2\r\n0\r\n0\r\n1\r\n1\r\n"
    "DOOR\r\n4\r\n0\r\n1\r\n2\r\n1\r\n"
    "DOOR\r\n6\r\n1\r\n2\r\n3\r\n1\r\n"
    "DOOR\r\n0\r\n2\r\n0\r\n4\r\n0\r\n"
    "DOOR\r\n2\r\n2\r\n1\r\n5\r\n0\r\n"
    "DOOR\r\n4\r\n2\r\n2\r\n6\r\n0\r\n"
    "DOOR\r\n5\r\n2\r\n2\r\n7\r\n0\r\n"
    "ELLIPSE\r\n160\r\n90\r\n0\r\n0\r\n";

inline const char *const LAYOUT_XML =
    "<Zarvel><img x=\"0\" y=\"0\" w=\"280\" h=\"120\"/>"
    "<weaponMounts><mount x=\"40\" y=\"-6\" rotate=\"false\" mirror=\"true\" slide=\"up\"/></weaponMounts>"
    "<explosion/></Zarvel>";

class ShipManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        // A failed ASSERT ends SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 7);
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings.difficulty = 1;
        ASSERT_TRUE(testpkg::write_file(package, testpkg::build({testpkg::plain("data/fixture.txt", LAYOUT_TXT),
                                                                 testpkg::plain("data/fixture.xml", LAYOUT_XML)})));
        rc.packageName = "host:" + package;
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        for (int id = 0; id < 16; ++id) {
            SystemBlueprint &bp = BlueprintManager::Blueprints.systemBlueprints[ShipSystem::SystemIdToName(id)];
            bp.name = ShipSystem::SystemIdToName(id);
            bp.maxPower = 8;
        }
        // Done last, so that `logged` starts empty and leaves out messages from the set-up above.
        logged.clear();
        SetLogSink(collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        // The ships go while the blueprints, power managers and resources they were built with
        // still exist.
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        BlueprintManager::Blueprints.systemBlueprints.clear();
        BlueprintManager::Blueprints.weaponBlueprints.clear();
        BlueprintManager::Blueprints.droneBlueprints.clear();
        BlueprintManager::Blueprints.augmentBlueprints.clear();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        rc.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
        std::remove(package.c_str());
    }

public:
    // A blueprint over the fixture layout with no systems yet.
    static ShipBlueprint Blueprint()
    {
        ShipBlueprint bp;
        bp.blueprintName = "FIXTURE";
        bp.layoutFile = "fixture";
        bp.imgFile = "fixture";
        bp.health = 30;
        bp.maxPower = 8;
        return bp;
    }

    // Adds a template for the system in `room` and, when `install`, lists it.
    static ShipBlueprint::SystemTemplate &Add(ShipBlueprint &bp, int id, int room, int powerLevel,
                                              bool install = true)
    {
        ShipBlueprint::SystemTemplate &t = bp.systemInfo[id];
        t.systemId = id;
        t.powerLevel = powerLevel;
        t.location = {room};
        // Calling twice for one id overwrites the template but lists the id twice. Without
        // `install` the template is there and the ship's system list leaves it out.
        if (install) bp.systems.push_back(id);
        return t;
    }

protected:
    ShipManager &Make(int shipId, const ShipBlueprint &bp, int level = 0)
    {
        // The vector holds pointers, so a returned reference stays valid when more ships are made.
        // A failed OnInit marks the test as failed but the ship is still returned.
        ships.push_back(std::make_unique<ShipManager>(shipId));
        EXPECT_TRUE(ships.back()->OnInit(&bp, level));
        return *ships.back();
    }

    ship_fixtures::RecordedGraphics graphics;
    ResourceControl &rc = ResourceControl::GlobalResources;
    std::string package = ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".dat");
    std::vector<std::unique_ptr<ShipManager>> ships;
};

}  // namespace ship_manager_fixture
