// labels: unit
// The space drone each drone blueprint of the game's package makes on a
// ship, how the ship sets it up and lists it, and every kind's record read
// back byte for byte.  With ZARVEL_WRITE_SEEDS set to a folder the records
// are also written there as seeds of the drone_records fuzz target.

#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/DefenseDrone.h"
#include "Gameplay/HackingDrone.h"
#include "Gameplay/ShipRepairDrone.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SuperShieldDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace ShipSpaceDrones_test {

namespace {

using Bytes = std::vector<uint8_t>;

// The kinds as the fuzz target's first byte counts them; -1 the hacking
// drone.
constexpr int SEED_KINDS[] = {DRONE_DEFENSE, DRONE_COMBAT, DRONE_BOARDER, DRONE_SHIP_REPAIR, DRONE_SHIELD, -1};

// Runs the drone's own SaveState into drone.sav in the working directory and returns the file's
// raw contents. The file is closed before it is opened again for reading, so the bytes compared
// are the ones that reached the disk.
Bytes Save(SpaceDrone &drone)
{
    const int fd = FileHelper::createBinaryFile("drone.sav");
    drone.SaveState(fd);
    FileHelper::closeBinaryFile(fd);
    std::ifstream in("drone.sav", std::ios::binary);
    // Stream buffer iterators skip no whitespace, so record bytes such as 0x20 or 0x0A are kept.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces drone.sav with the given bytes, so whatever Save left there is lost; callers compare
// against the copy they hold in memory. The temporary stream is destroyed at the end of its
// statement, which flushes and closes the file before FileHelper opens it. The damage flag is
// taken before the close, and false means the record did not read cleanly.
bool Load(SpaceDrone &drone, const Bytes &bytes)
{
    std::ofstream("drone.sav", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const int fd = FileHelper::readBinaryFile("drone.sav");
    drone.LoadState(fd);
    const bool ok = !FileHelper::fileDamaged();
    FileHelper::closeBinaryFile(fd);
    return ok;
}

// Does nothing unless the environment variable is set. Otherwise it writes one byte, the kind's
// position in SEED_KINDS, followed by the record: DRONE_COMBAT gives 1 and the hacking drone's -1
// gives 5. The search has no end check, so kind must be in the table, and a new kind has to be
// added there first.
void WriteSeed(int kind, const std::string &name, const Bytes &bytes)
{
    const char *dir = std::getenv("ZARVEL_WRITE_SEEDS");
    if (!dir) return;
    int index = 0;
    while (SEED_KINDS[index] != kind) ++index;
    std::ofstream out(std::string(dir) + "/" + name + ".bin", std::ios::binary);
    out.put(static_cast<char>(index));
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a freshly built player ship with id 0 from the real package, with global tables,
// random seed, speed factor and difficulty set to the same values every time.
class ShipSpaceDrones : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        ship_fixtures::SeedRandom(false, 3);
        ship_fixtures::SetSpeedFactor(1.0f);
        Settings::settings.difficulty = 1;
        std::string error;
        // A fatal failure here leaves SetUp early and skips the test body, but TearDown still
        // runs, so it has to cope with a null ship.
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        ResourceControl::GlobalResources.LoadText();
        real_package::load_animations();

        // A player ship with a drone system: its room is where pods start.
        for (const auto &[name, bp] : BlueprintManager::Blueprints.GetShipBlueprints()) {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The first blueprint that passes both conditions is used.
            if (name.rfind("PLAYER_SHIP_", 0) != 0 || !bp->systemInfo.count(SYSTEM_DRONES)) continue;
            ship = std::make_unique<ShipManager>(0);
            ASSERT_TRUE(ship->OnInit(bp, 0));
            break;
        }
        ASSERT_NE(ship, nullptr) << "no player ship with a drone system";
        // Empties the queue of arrivals left by building the ship, so that the first one a test
        // takes out is the drone it has just made.
        while (ship->GetNewDroneArrivals()) {
        }
    }

    void TearDown() override
    {
        // The ship goes first, while the blueprints and tables it was built from are still loaded.
        ship.reset();
        CrewMemberFactory::Factory.Restart();
        real_package::forget_game_tables();
        real_package::close();
        std::remove("drone.sav");
    }

    // The centre of the drone system's room as the blueprint records it.
    Pointf DroneRoomCentre() const
    {
        // SetUp accepted only a ship whose systemInfo has SYSTEM_DRONES, so at() finds the entry.
        const int room = ship->myBlueprint.systemInfo.at(SYSTEM_DRONES).location.front();
        return ShipGraph::GetShipInfo(0)->GetRoomCenter(room);
    }

    ship_fixtures::RecordedGraphics graphics;
    std::unique_ptr<ShipManager> ship;
};

TEST_F(ShipSpaceDrones, EachDroneBlueprintMakesItsKindSetUpAndListed)
{
    // Targets are held as Targetable pointers, so the ship is converted once and compared as that
    // type.
    Targetable *self = ship.get();
    std::set<int> kinds;
    // Takes an id from the same counter, so each drone made below must get a higher one. Gaps are
    // allowed.
    int lastId = Globals::GetNextSpaceId();
    for (const auto &[name, bp] : BlueprintManager::Blueprints.droneBlueprints) {
        SCOPED_TRACE(name);
        // Both sizes are noted before the call, so the checks can tell one added entry from none.
        const size_t listed = ship->spaceDrones.size();
        const size_t trash = ship->droneTrash.size();
        SpaceDrone *drone = ship->CreateSpaceDrone(&bp);
        switch (bp.type) {
        case DRONE_DEFENSE:
            ASSERT_NE(dynamic_cast<DefenseDrone *>(drone), nullptr);
            // A cast to a base class also succeeds for its derived classes, so the null check
            // rules out the more specific kind.
            EXPECT_EQ(dynamic_cast<SuperShieldDrone *>(drone), nullptr);
            EXPECT_EQ(drone->movementTarget, self);
            break;
        case DRONE_COMBAT:
            ASSERT_NE(dynamic_cast<CombatDrone *>(drone), nullptr);
            EXPECT_EQ(dynamic_cast<ShipRepairDrone *>(drone), nullptr);
            EXPECT_EQ(drone->movementTarget, nullptr);
            EXPECT_EQ(drone->weaponTarget, nullptr);
            break;
        case DRONE_BOARDER:
            ASSERT_NE(dynamic_cast<BoarderPodDrone *>(drone), nullptr);
            EXPECT_EQ(drone->currentLocation, DroneRoomCentre());
            break;
        case DRONE_SHIP_REPAIR:
            ASSERT_NE(dynamic_cast<ShipRepairDrone *>(drone), nullptr);
            EXPECT_EQ(drone->movementTarget, self);
            EXPECT_EQ(drone->weaponTarget, self);
            break;
        case DRONE_SHIELD: {
            auto *shield = dynamic_cast<SuperShieldDrone *>(drone);
            ASSERT_NE(shield, nullptr);
            // It is offered the ship as its weapon target too, which a
            // defence kind turns down.
            EXPECT_EQ(drone->movementTarget, self);
            ASSERT_NE(ship->shieldSystem, nullptr);
            EXPECT_EQ(shield->shieldSystem, ship->shieldSystem);
            break;
        }
        // The continue is needed because the common checks below dereference the drone. A refused
        // blueprint must also leave the lists and the arrival queue as they were.
        default:
            // Crew drones, the hacking drone's blueprint and unknown kinds.
            EXPECT_EQ(drone, nullptr);
            EXPECT_EQ(ship->spaceDrones.size(), listed);
            EXPECT_EQ(ship->droneTrash.size(), trash);
            EXPECT_EQ(ship->GetNewDroneArrivals(), nullptr);
            continue;
        }
        kinds.insert(bp.type);
        EXPECT_EQ(drone->GetShipId(), 0);
        EXPECT_GT(drone->selfId, lastId) << "a fresh space id";
        lastId = drone->selfId;
        EXPECT_EQ(drone->GetRequiredPower(), bp.power);
        // The loop binds bp by reference, so this is the address of the entry in the blueprint
        // table; a copying loop would pass the address of a temporary copy instead.
        EXPECT_EQ(drone->blueprint, &bp);
        EXPECT_EQ(ship->spaceDrones.size(), listed + 1);
        EXPECT_EQ(ship->spaceDrones.back(), drone);
        EXPECT_EQ(ship->droneTrash.back(), drone);
        // An arrival is handed out once: the first call returns the drone, the second null.
        EXPECT_EQ(ship->GetNewDroneArrivals(), drone);
        EXPECT_EQ(ship->GetNewDroneArrivals(), nullptr);
    }
    // Without this, a package lacking one of the kinds would pass, since its case would never run.
    EXPECT_EQ(kinds, (std::set<int>{DRONE_DEFENSE, DRONE_COMBAT, DRONE_BOARDER, DRONE_SHIP_REPAIR, DRONE_SHIELD}));

    // A kind no class serves makes nothing.
    DroneBlueprint fighter;
    fighter.type = DRONE_FIGHTER_TEST;
    EXPECT_EQ(ship->CreateSpaceDrone(&fighter), nullptr);
}

TEST_F(ShipSpaceDrones, EveryKindsRecordReadsBackByteForByte)
{
    std::set<int> done;
    for (const auto &[name, bp] : BlueprintManager::Blueprints.droneBlueprints) {
        // One blueprint per kind is enough. The kind is marked done only after a drone was made,
        // so blueprints that make none never count.
        if (done.count(bp.type)) continue;
        SpaceDrone *drone = ship->CreateSpaceDrone(&bp);
        if (!drone) continue;
        SCOPED_TRACE(name);
        done.insert(bp.type);
        // Power, deployment, targets and some frames of movement take the drone away from its
        // freshly made state, so a field that is saved but not restored is more likely to show.
        drone->SetPowered(true);
        drone->SetDeployed(true);
        drone->SetWeaponTarget(ship.get());
        // A pod only leaves its own ship for another.
        if (bp.type != DRONE_BOARDER) {
            drone->SetMovementTarget(ship.get());
            for (int frame = 0; frame < 40; ++frame) drone->OnLoop();
        }
        const Bytes bytes = Save(*drone);
        // The twin has had none of the calls above, so equal bytes on the second save mean that
        // loading brought back what the record holds.
        SpaceDrone *twin = ship->CreateSpaceDrone(&bp);
        ASSERT_TRUE(Load(*twin, bytes));
        EXPECT_EQ(Save(*twin), bytes);
        WriteSeed(bp.type, name, bytes);
    }
    EXPECT_EQ(done.size(), 5u);

    // The hacking drone, launched at an enemy: in flight, then attached.
    ShipManager enemy(1);
    // The enemy shares the player's blueprint but has id 1, which gives it its own space and room
    // graph.
    ASSERT_TRUE(enemy.OnInit(&ship->myBlueprint, 0));
    HackingDrone hacking(0, Globals::GetNextSpaceId());
    hacking.SetCurrentLocation(Pointf(140.0f, 105.0f));
    hacking.SetMovementTarget(&enemy);
    hacking.SetPowered(true);
    hacking.SetDeployed(true);
    hacking.prefRoom = 0;
    struct Stage {
        const char *name;
        bool attach;
    } stages[] = {{"hacking-flight", false}, {"hacking-attached", true}};
    // Both stages use the same drone, so the second carries on from where the first stopped.
    for (const Stage &stage : stages) {
        SCOPED_TRACE(stage.name);
        for (int frame = 0; frame < 40; ++frame) hacking.OnLoop();
        // Runs only in the attaching stage. The cap of 2000 frames ends the loop if the drone
        // never arrives, and the check after the stages then reports it.
        for (int frame = 0; frame < 2000 && stage.attach && !hacking.arrived; ++frame) hacking.OnLoop();
        const Bytes bytes = Save(hacking);
        HackingDrone twin(0, Globals::GetNextSpaceId());
        ASSERT_TRUE(Load(twin, bytes));
        EXPECT_EQ(twin.arrived, hacking.arrived);
        EXPECT_EQ(Save(twin), bytes);
        WriteSeed(-1, stage.name, bytes);
    }
    EXPECT_TRUE(hacking.arrived);
}

// The first room of the target ship met by 50 samples along the line, and
// where; -1 when none.
int FirstRoom(const ShipGraph &graph, Pointf from, Pointf to, Pointf *where)
{
    // Samples run from 0/50 to 49/50 of the way, so the end point itself is never tested. On a
    // 1200 pixel line they are 24 pixels apart: -400, -376 and so on up to 776. The output point
    // is left untouched when no room is met.
    for (int k = 0; k < 50; ++k) {
        const Pointf p(from.x + (to.x - from.x) / 50.0f * static_cast<float>(k),
                       from.y + (to.y - from.y) / 50.0f * static_cast<float>(k));
        const int room = graph.GetSelectedRoom(static_cast<int>(p.x), static_cast<int>(p.y), true);
        if (room != -1) {
            *where = p;
            return room;
        }
    }
    return -1;
}

TEST_F(ShipSpaceDrones, HackingDroneApproachesEachRoomOfARealShip)
{
    ShipManager enemy(1);
    ASSERT_TRUE(enemy.OnInit(&ship->myBlueprint, 0));
    const ShipGraph &graph = *ShipGraph::GetShipInfo(1);
    const Globals::Rect shape = enemy.GetShape();
    ASSERT_GT(shape.w, 0);

    // Every approach line: verticals from the top and bottom edges,
    // horizontals from the left and right, 35 pixels apart.
    struct Line {
        Pointf from, to;
    };
    std::vector<Line> lines;
    // With a shape starting at x = 0 and 100 wide, the lines stand at 17, 52 and 87, each entered
    // once per direction since the two ends may meet different rooms first.
    for (int x = shape.x + 17; x < shape.x + shape.w; x += 35) {
        const float at = static_cast<float>(x);
        lines.push_back({{at, -400.0f}, {at, 800.0f}});
        lines.push_back({{at, 800.0f}, {at, -400.0f}});
    }
    for (int y = shape.y + 17; y < shape.y + shape.h; y += 35) {
        const float at = static_cast<float>(y);
        lines.push_back({{-400.0f, at}, {800.0f, at}});
        lines.push_back({{800.0f, at}, {-400.0f, at}});
    }

    int reached = 0;
    for (int room = 0; room < graph.RoomCount(); ++room) {
        SCOPED_TRACE(room);
        HackingDrone drone(0, Globals::GetNextSpaceId());
        drone.SetCurrentLocation(Pointf(100.0f, 100.0f));
        drone.SetMovementTarget(&enemy);
        drone.SetPowered(true);
        drone.SetDeployed(true);
        drone.prefRoom = room;
        // Called directly so the chosen line can be read before any frame moves the drone along
        // it.
        drone.PickDestination();
        ASSERT_EQ(drone.currentSpace, 1);

        // The chosen line is one of them; where it first meets a room.
        const Line chosen{drone.currentLocation, drone.destinationLocation};
        // Exact comparison of floats works because the coordinates are whole numbers.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const Line &l) { return l.from == chosen.from && l.to == chosen.to; }));
        Pointf hit;
        const int first = FirstRoom(graph, chosen.from, chosen.to, &hit);

        // Works out the expected answer from the full list of lines: whether any meets this room
        // first, and the smallest distance from the room's centre to any line's first room point.
        bool reachable = false;
        float best = 3.0e9f;
        const Pointf centre = graph.GetRoomCenter(room);
        for (const Line &l : lines) {
            Pointf p;
            const int r = FirstRoom(graph, l.from, l.to, &p);
            if (r == room) reachable = true;
            if (r != -1) best = std::min(best, p.Distance(centre));
        }
        if (reachable) {
            ++reached;
            EXPECT_EQ(first, room) << "a line meeting the room first is taken";
            // It flies the line and attaches where its probe, 20 pixels
            // ahead, first touches a room: never past the line's first
            // sampled room point by more than one 8-pixel step.
            for (int frame = 0; frame < 2000 && !drone.arrived; ++frame) drone.OnLoop();
            ASSERT_TRUE(drone.arrived);
            const Pointf probe = drone.finalDestination;
            EXPECT_NE(graph.GetSelectedRoom(static_cast<int>(probe.x), static_cast<int>(probe.y), true), -1);
            // If a room begins at y = 100 on a line from -400, the samples fall at 80 and 104, so
            // hit is 504 along and the probe may be at most 512 along. It may well be nearer, as
            // its steps are finer than the samples.
            EXPECT_LE(probe.Distance(chosen.from), hit.Distance(chosen.from) + 8.0f);
            // A vertical line must keep its x and a horizontal one its y, so the drone has not
            // drifted sideways.
            EXPECT_TRUE(chosen.from.x == chosen.to.x ? probe.x == chosen.from.x : probe.y == chosen.from.y);
        } else {
            // No line meets this room first, so the chosen one must come as close to its centre as
            // the best line does. Distances are compared, not lines, because several may tie.
            EXPECT_FLOAT_EQ(hit.Distance(centre), best) << "else the nearest";
        }
    }
    // Makes sure the flying and attaching checks ran for at least one room.
    EXPECT_GT(reached, 0);
}

}  // namespace

}  // namespace ShipSpaceDrones_test
