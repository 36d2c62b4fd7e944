/*
 * Assembles ShipManager objects piece by piece instead of calling ShipManager::OnInit, so a test
 * chooses exactly which systems exist. SetUp opens a package with the generated layout and calls
 * ResetWorld; Make then loads the layout into the ship, sizes the tables kept for each room, and
 * has Install create each system. Tests may call ResetWorld again to repeat a run from the same
 * seed, which destroys the ships made so far. Ships are destroyed before the shared tables they
 * use.
 */
#pragma once

// Whole ships for the frame and crew tests: a test package holding a layout
// of ten 2 x 2 rooms (two rows of five, each room joined to its neighbours),
// ship blueprints built in code with any set of systems, frames stepped at
// speed factor 1 and the shared random source seeded.

#include <gtest/gtest.h>

#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MedbaySystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CFPS.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "achievement_log.h"
#include "Gameplay/AchievementTracker.h"
#include "pkgwriter.h"
#include "ship_fixtures.h"
#include "sysdep/sys-files.h"

#include <memory>
#include <string>
#include <vector>

namespace ship_world {

// Room i at grid (2 * (i % 5), 2 * (i / 5)); doors between the rooms of a
// row and between a room and the one below it.
inline std::string TenRoomLayout()
{
    std::string text = "X_OFFSET\r\n1\r\nY_OFFSET\r\n1\r\n";
    auto line = [&text](int v) { text += std::to_string(v) + "\r\n"; };
    for (int i = 0; i < 10; ++i) {
        text += "ROOM\r\n";
        // The values are id, x, y, width and height: room 7 gives 7, 4, 2, 2, 2.
        for (int v : {i, 2 * (i % 5), 2 * (i / 5), 2, 2}) line(v);
    }
    for (int i = 0; i < 10; ++i) {
        // The last room of a row, 4 or 9, has no right neighbour. Room 6 gives 4, 2, 6, 7, 1: a
        // door at x 4, y 2 between rooms 6 and 7, with 1 for side by side. This makes 8 doors, and
        // the 5 between the rows bring the total to 13.
        if (i % 5 != 4) {
            text += "DOOR\r\n";
            for (int v : {2 * (i % 5) + 2, 2 * (i / 5), i, i + 1, 1}) line(v);
        }
        if (i < 5) {
            text += "DOOR\r\n";
            for (int v : {2 * i, 2, i, i + 5, 0}) line(v);
        }
    }
    text += "ELLIPSE\r\n250\r\n150\r\n0\r\n0\r\n";
    return text;
}

inline const char *const LAYOUT_XML = "<Zarvel><img x=\"0\" y=\"0\" w=\"400\" h=\"200\"/><explosion/></Zarvel>";

inline CrewBlueprint Crew(const std::string &species, const std::string &name)
{
    CrewBlueprint bp;
    bp.name = species;
    bp.crewName = TextString(name, true);
    bp.crewNameLong = TextString(name, true);
    return bp;
}

// One system for Make to install. `room` indexes the ten-room layout, so it runs from 0 to 9.
struct SystemAt {
    int id;
    int room;
    int level;
};

// Every system id but the clone bay (it takes the medical bay's place),
// several sharing rooms.
inline const std::vector<SystemAt> EVERY_SYSTEM = {
    {SYSTEM_SHIELDS, 0, 4},  {SYSTEM_ENGINES, 1, 2},  {SYSTEM_OXYGEN, 2, 1},   {SYSTEM_WEAPONS, 3, 3},
    {SYSTEM_DRONES, 4, 2},   {SYSTEM_MEDBAY, 5, 1},   {SYSTEM_PILOT, 6, 2},    {SYSTEM_SENSORS, 7, 2},
    {SYSTEM_DOORS, 8, 2},    {SYSTEM_TELEPORTER, 9, 1}, {SYSTEM_CLOAKING, 1, 1}, {SYSTEM_ARTILLERY, 3, 1},
    {SYSTEM_BATTERY, 7, 1},  {SYSTEM_MIND, 8, 1},     {SYSTEM_HACKING, 9, 1},
};

class ShipWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ASSERT_TRUE(thread_init());
        ASSERT_TRUE(sys_file_init());
        resource_init();
        // The file name is the same for each test, so the package is written anew every time
        // before it is opened.
        ASSERT_TRUE(testpkg::write_file("pkg.dat", testpkg::build({testpkg::plain("data/ten.txt", TenRoomLayout()),
                                                                   testpkg::plain("data/ten.xml", LAYOUT_XML)})));
        rc.packageName = "host:pkg.dat";
        rc.OnInit(ResourceControl::SWAP_NONE);
        ASSERT_NE(rc.package, nullptr);
        ResetWorld(false, 7);
        // Install passes this table entry's address to each artillery system, so the entry has to
        // exist before a ship with artillery is made.
        WeaponBlueprint artillery;
        artillery.name = "TEST_ARTILLERY";
        BlueprintManager::Blueprints.weaponBlueprints["TEST_ARTILLERY"] = artillery;
    }

    void TearDown() override
    {
        // Ships go first: their artillery systems were given a pointer to the blueprint erased
        // below.
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        BlueprintManager::Blueprints.weaponBlueprints.erase("TEST_ARTILLERY");
        // Settings are global, so a difficulty changed by a test is put back for the next one.
        Settings::settings.difficulty = 1;
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        rc.OnCleanup();
        resource_cleanup();
        sys_file_cleanup();
        thread_cleanup();
    }

    // Everything one run of a ship reads from shared tables, back to a
    // fresh start with the given generator and seed.
    void ResetWorld(bool useSysRand, unsigned int seed)
    {
        // References returned by earlier Make calls are invalid from here on.
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SetSpeedFactor(1.0f);
        ship_fixtures::SeedRandom(useSysRand, seed);
        // A fixed starting time keeps a run from depending on how long earlier tests ran.
        CFPS::FPSControl.RunningTime = 100.0f;
        ResetAchievementLog();
        AchievementTracker::Tracker.gameFlags.clear();
        Settings::settings.difficulty = 1;
    }

    // A ship of the ten-room layout with the given systems, assembled by
    // hand as set-up would, so that the frame is tested apart from set-up.
    ShipManager &Make(int shipId, const std::vector<SystemAt> &systems, int reactor = 30)
    {
        PowerManager *reactorOf = PowerManager::GetPowerManager(shipId);
        // The power manager is found by ship id and set up before any system of the ship is
        // created.
        reactorOf->currentPower.second = reactor;
        reactorOf->Restart();
        ships.push_back(std::make_unique<ShipManager>(shipId));
        ShipManager &s = *ships.back();
        s.myBlueprint.layoutFile = "ten";
        s.myBlueprint.imgFile = "ten";
        s.myBlueprint.floorFile = "ten";
        s.myBlueprint.cloakFile = "ten";
        s.myBlueprint.shieldFile = "ten";
        s.myBlueprint.health = 30;
        // This has to come before the tables below, which take their size from the rooms it loads,
        // and before Install, which reads the room count for oxygen.
        EXPECT_TRUE(s.ship.OnInit(&s.myBlueprint));
        s.fireSpreader.OnInit();
        const int rooms = static_cast<int>(s.ship.vRoomList.size());
        s.tempVision.assign(rooms, false);
        s.hitByBeam.assign(rooms, -10000.0f);
        // Two rows of counts, each with one entry for each room, all starting at zero.
        s.crewCounts.assign(2, std::vector<int>(rooms, 0));
        // Systems enter vSystemList in the order given, and the keys are remapped only once that
        // list is finished.
        for (const SystemAt &at : systems) Install(s, at);
        s.RemapSystemKeys();
        return s;
    }

    static void Install(ShipManager &s, const SystemAt &at)
    {
        // Each system is created once and reached in two ways: through its typed member, if it has
        // one, and through vSystemList. The fixture itself never deletes it. Installing an id
        // twice leaves both objects in the list while the typed member points to the later one;
        // artillery instead collects in its own vector.
        const int ship = s.iShipId;
        ShipSystem *sys = nullptr;
        switch (at.id) {
        case SYSTEM_SHIELDS: sys = s.shieldSystem = new Shields(at.room, ship, at.level, "ten"); break;
        case SYSTEM_ENGINES: sys = s.engineSystem = new EngineSystem(at.room, ship, at.level); break;
        case SYSTEM_OXYGEN:
            sys = s.oxygenSystem =
                new OxygenSystem(static_cast<int>(s.ship.vRoomList.size()), at.room, ship, at.level);
            break;
        case SYSTEM_WEAPONS: sys = s.weaponSystem = new WeaponSystem(at.room, ship, at.level, 4); break;
        case SYSTEM_DRONES: sys = s.droneSystem = new DroneSystem(at.room, ship, at.level, 3); break;
        case SYSTEM_MEDBAY: sys = s.medbaySystem = new MedbaySystem(at.room, ship, at.level); break;
        case SYSTEM_TELEPORTER: sys = s.teleportSystem = new TeleportSystem(at.id, at.room, ship, at.level); break;
        case SYSTEM_CLOAKING: sys = s.cloakSystem = new CloakingSystem(at.id, at.room, ship, at.level); break;
        case SYSTEM_ARTILLERY: {
            auto *artillery = new ArtillerySystem(&BlueprintManager::Blueprints.weaponBlueprints["TEST_ARTILLERY"],
                                                  at.room, ship, at.level);
            s.artillerySystems.push_back(artillery);
            sys = artillery;
            break;
        }
        case SYSTEM_BATTERY: sys = s.batterySystem = new BatterySystem(at.id, at.room, ship, at.level); break;
        case SYSTEM_CLONEBAY: sys = s.cloneSystem = new CloneSystem(at.id, at.room, ship, at.level); break;
        case SYSTEM_MIND: sys = s.mindSystem = new MindSystem(at.id, at.room, ship, at.level); break;
        case SYSTEM_HACKING: sys = s.hackingSystem = new HackingSystem(at.id, at.room, ship, at.level); break;
        // Pilot, sensors and doors come here, as they get no typed member. An id without a case
        // above is also built as a plain ShipSystem.
        default: sys = new ShipSystem(at.id, at.room, ship, at.level); break;
        }
        s.vSystemList.push_back(sys);
    }

    // n humans named by number.
    static std::vector<CrewBlueprint> Humans(int n)
    {
        std::vector<CrewBlueprint> crew;
        // Humans(2) gives "Crew 0" and "Crew 1".
        for (int i = 0; i < n; ++i) crew.push_back(Crew("human", "Crew " + std::to_string(i)));
        return crew;
    }

    static int Achieved(const std::string &name)
    {
        int n = 0;
        // Counts repeats too, so a test can tell a single award from a double one; 0 means it was
        // not awarded.
        for (const std::string &a : awardedAchievements) n += a == name ? 1 : 0;
        return n;
    }

    ship_fixtures::RecordedGraphics graphics;
    ResourceControl &rc = ResourceControl::GlobalResources;
    std::vector<std::unique_ptr<ShipManager>> ships;
};

}  // namespace ship_world
