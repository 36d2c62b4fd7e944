// labels: unit
// The hacking drone: the approach line it picks in the target's space (the
// preferred room first, else the nearest, earlier on ties), the 50 samples
// of a line, the launch towards its own space's edge, the flight, landing
// and attachment, what can hit it, the super shield, the target kind and
// the saved record.  Frames run on a clock of the test's own at 1/60 s.

#include "Gameplay/HackingDrone.h"

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace HackingDrone_test {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr float NO_HIT = 2147483648.0f;
// Pixels per unit of speed factor.
constexpr int SPEED = 10;

double now_ms = 0.0;
double test_clock() { return now_ms; }

// The ship the drone flies at: its rooms are the ship graph of its space id.
class FakeShip : public Targetable {
public:
    explicit FakeShip(int id) : Targetable(TYPE_SHIP), id(id) {}
    Globals::Rect GetShape() override { return shape; }
    Globals::Ellipse GetShieldShape() override { return ellipse; }
    ShieldPower GetShieldPower() override { return power; }
    bool IsCloaked() override { return cloaked; }
    bool GetIsJumping() override { return jumping; }
    int GetSpaceId() override { return id; }
    int GetOwnerId() override { return id; }
    int GetSelfId() override { return id; }

    int id;
    Globals::Rect shape;
    Globals::Ellipse ellipse;
    ShieldPower power;
    bool cloaked = false;
    bool jumping = false;
};

Animation TestStrip(int frames, float length)
{
    AnimationDescriptor d;
    d.numFrames = frames;
    d.frameWidth = 40;
    d.frameHeight = 40;
    d.imageWidth = 40 * frames;
    d.imageHeight = 40;
    return Animation(static_cast<GL_Texture *>(nullptr), length, d, Pointf(0.0f, 0.0f));
}

Bytes ReadAll(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t Word(const Bytes &b, size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
                                static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

class HackingDrones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 5);
        DroneBlueprint bp;
        bp.name = "DRONE_HACKING";
        bp.speed = SPEED;
        bp.dodge = 0;
        bp.droneImage = "drone_hack";
        BlueprintManager::Blueprints.droneBlueprints["DRONE_HACKING"] = bp;
        AnimationControl::Animations.animations["drone_hack_land"] = TestStrip(6, 0.5f);
        AnimationControl::Animations.animations["drone_hack_extend"] = TestStrip(5, 0.25f);
        Globals::Library.LoadText("<Zarvel><text name=\"hacking_tooltip\">Hacks a system.</text></Zarvel>",
                                  "data/text_test.xml");
        CFPS::SetClockSource(test_clock);
        now_ms = 100000.0;
        CFPS::FPSControl.LastTime = now_ms;
        Frame();
    }
    void TearDown() override
    {
        CFPS::SetClockSource(nullptr);
        Globals::Library.Clear();
        ship_fixtures::SetSpeedFactor(1.0f);
        BlueprintManager::Blueprints = BlueprintManager();
        AnimationControl::Animations.animations.clear();
        ship_fixtures::ResetShipTables();
        Globals::RNG.ResetForTest();
        std::remove("drone.sav");
    }

    // One frame of 1/60 s on the frame clock; the drone's update when given.
    static void Frame(HackingDrone *drone = nullptr)
    {
        now_ms += 1000.0 / 60.0;
        CFPS::FPSControl.OnLoop();
        if (drone) drone->OnLoop();
    }

    // Rooms of the target ship (id 1), each x, y, w, h in squares; the shape
    // is their bounding box.
    void BuildTarget(const std::vector<Globals::Rect> &rooms)
    {
        int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
        for (const Globals::Rect &r : rooms) {
            target.AddRoom(r.x, r.y, r.w, r.h);
            left = std::min(left, 35 * r.x);
            top = std::min(top, 35 * r.y);
            right = std::max(right, 35 * (r.x + r.w));
            bottom = std::max(bottom, 35 * (r.y + r.h));
        }
        target.Build();
        ship.shape = Globals::Rect(left, top, right - left, bottom - top);
    }

    // A drone of ship `owner` launched at the target from `from`, powered,
    // still in its own space.
    std::unique_ptr<HackingDrone> Launched(int owner, Pointf from, int prefRoom)
    {
        auto drone = std::make_unique<HackingDrone>(owner, 7);
        drone->SetCurrentLocation(from);
        drone->SetMovementTarget(&ship);
        drone->SetPowered(true);
        drone->SetDeployed(true);
        drone->prefRoom = prefRoom;
        return drone;
    }

    static Bytes Save(HackingDrone &d)
    {
        const int fd = FileHelper::createBinaryFile("drone.sav");
        d.SaveState(fd);
        FileHelper::closeBinaryFile(fd);
        return ReadAll("drone.sav");
    }
    static bool Load(HackingDrone &d)
    {
        const int fd = FileHelper::readBinaryFile("drone.sav");
        d.LoadState(fd);
        const bool ok = !FileHelper::fileDamaged();
        FileHelper::closeBinaryFile(fd);
        return ok;
    }

    ship_fixtures::RecordedGraphics graphics;
    ship_fixtures::TestShip target{1};
    FakeShip ship{1};
};

// A 3 x 3 block of one-square rooms, room 4 in the middle.
const std::vector<Globals::Rect> BLOCK = {
    {0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1},
    {2, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}, {2, 2, 1, 1},
};
// Two rooms of 2 x 2 squares with a gap of two squares between them.
const std::vector<Globals::Rect> PAIR = {{0, 0, 2, 2}, {4, 0, 2, 2}};

TEST_F(HackingDrones, ApproachLineIsThePreferredRoomsFirstElseTheNearestEarlierOnTies)
{
    // The side picks index the list {top, bottom, left, right} of the sides
    // left; four discarded edge draws come first.
    struct Case {
        const char *what;
        std::vector<Globals::Rect> rooms;
        int prefRoom;
        std::vector<int> picks;
        Pointf start, end;
        long long draws;
    } cases[] = {
        // Left first: both lines meet room 0.  Right next: its first line
        // (y = 17) meets room 1 at x = 200 and is taken at once, though the
        // top lines through room 1 would be as good.
        {"first line reaching the room", PAIR, 1, {2, 2}, {800.0f, 17.0f}, {-400.0f, 17.0f}, 6},
        // No line reaches room 4 first: the top line x = 52 meets room 1 at
        // (52, 8) and the left line y = 52 room 3 at (8, 52), both 44 from
        // room 4's centre (52, 52); the side visited first wins.
        {"tie, top first", BLOCK, 4, {0, 0, 0, 0}, {52.0f, -400.0f}, {52.0f, 800.0f}, 8},
        {"tie, left first", BLOCK, 4, {2, 0, 0, 0}, {-400.0f, 52.0f}, {800.0f, 52.0f}, 8},
        // Bottom lines end at y = 104 (row 2), right lines at x = 104: 52
        // away, so the left line wins when visited after them.
        {"nearer line later", BLOCK, 4, {1, 2, 1, 0}, {-400.0f, 52.0f}, {800.0f, 52.0f}, 8},
        // No rooms, no shape: no line at all.
        {"empty shape", {}, 0, {0, 0, 0, 0}, {-1.0f, -1.0f}, {-1.0f, -1.0f}, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ship_fixtures::ResetShipTables();
        target = ship_fixtures::TestShip(1);
        ship.shape = Globals::Rect(0, 0, 0, 0);
        if (!c.rooms.empty()) BuildTarget(c.rooms);
        auto drone = Launched(0, Pointf(100.0f, 87.0f), c.prefRoom);
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({100, 200, 300, 400});
        for (int pick : c.picks) Globals::RNG.QueueForTest({pick});
        drone->PickDestination();
        EXPECT_EQ(Globals::RNG.DrawCount(), c.draws);
        EXPECT_EQ(drone->currentSpace, 1);
        EXPECT_EQ(drone->currentLocation, c.start);
        EXPECT_EQ(drone->destinationLocation, c.end);

        // Already in the target's space: nothing more happens.
        drone->PickDestination();
        EXPECT_EQ(Globals::RNG.DrawCount(), c.draws);
        EXPECT_EQ(drone->currentLocation, c.start);
    }
}

TEST_F(HackingDrones, AxisSamplesFiftyPointsWithoutTheEnd)
{
    BuildTarget(PAIR);
    auto drone = Launched(0, Pointf(100.0f, 100.0f), 1);
    struct Case {
        Pointf from, to;
        Pointf hit;
    } cases[] = {
        // Steps of 24 from x = -400: 8 is the first sample in room 0.
        {{-400.0f, 17.0f}, {800.0f, 17.0f}, {8.0f, 17.0f}},
        // From the right: 200 in room 1.
        {{800.0f, 52.0f}, {-400.0f, 52.0f}, {200.0f, 52.0f}},
        // Steps of 10.8: -0.4 truncates to 0, room 0's wall.
        {{-400.0f, 17.0f}, {140.0f, 17.0f}, {-0.4f, 17.0f}},
        // Steps of -1.8 end at 211.8: the end point, on room 1's wall, is
        // never sampled.
        {{300.0f, 17.0f}, {210.0f, 17.0f}, {NO_HIT, NO_HIT}},
        // Between the rooms, then below them.
        {{105.0f, -400.0f}, {105.0f, 800.0f}, {NO_HIT, NO_HIT}},
    };
    for (const Case &c : cases) {
        const Pointf hit = drone->CheckAxis(c.from, c.to);
        EXPECT_NEAR(hit.x, c.hit.x, 0.01f);
        EXPECT_NEAR(hit.y, c.hit.y, 0.01f);
    }
    drone->SetMovementTarget(nullptr);
    EXPECT_EQ(drone->CheckAxis(Pointf(-400.0f, 17.0f), Pointf(800.0f, 17.0f)), Pointf(NO_HIT, NO_HIT));
}

TEST_F(HackingDrones, LaunchHeadsForTheOwnSpacesEdgeWithAFreshId)
{
    BuildTarget(PAIR);
    struct Case {
        int owner;
        Pointf exit;
    } cases[] = {{0, {800.0f, 140.0f}}, {1, {300.0f, -400.0f}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.owner);
        auto drone = std::make_unique<HackingDrone>(c.owner, 7);
        EXPECT_EQ(drone->GetType(), Targetable::TYPE_MISSILE_DRONE);
        EXPECT_EQ(drone->startingPosition, Pointf(-1.0f, -1.0f));
        drone->SetCurrentLocation(Pointf(300.0f, 140.0f));
        drone->SetMovementTarget(&ship);
        drone->currentLocation = Pointf(5.0f, 5.0f);
        drone->SetPowered(true);
        drone->SetDeployed(true);
        EXPECT_EQ(drone->currentSpace, c.owner);
        EXPECT_EQ(drone->destinationSpace, 1);
        EXPECT_EQ(drone->currentLocation, Pointf(300.0f, 140.0f));
        EXPECT_EQ(drone->destinationLocation, c.exit);
        EXPECT_NE(drone->selfId, 7);
        const int id = drone->selfId;

        // Deploying again changes nothing.
        drone->currentLocation = Pointf(5.0f, 5.0f);
        drone->SetDeployed(true);
        EXPECT_EQ(drone->currentLocation, Pointf(5.0f, 5.0f));
        EXPECT_EQ(drone->selfId, id);

        Frame(drone.get());
        EXPECT_EQ(drone->GetType(), Targetable::TYPE_MISSILE_DRONE) << "powered in flight";
        EXPECT_EQ(drone->GetTooltip(), "Hacks a system.");
        drone->SetDestroyed(true, true);
        EXPECT_EQ(drone->GetTooltip(), "") << "dead";
        EXPECT_FALSE(drone->Rebuilding()) << "never rebuilt";
        EXPECT_TRUE(drone->RecallOnJump());
        EXPECT_FALSE(drone->CanBeRecovered());
        EXPECT_TRUE(drone->HideUnderOwner());
    }
}

TEST_F(HackingDrones, FliesOutAcrossAndLandsWhereItsProbeTouchesARoom)
{
    BuildTarget({{2, 2, 2, 2}});
    auto drone = Launched(0, Pointf(100.0f, 100.0f), 0);
    Globals::RNG.ResetForTest();
    // Edge draws, then the right side first: its first line y = 87 meets
    // the room (x 70..140) at x = 128.
    Globals::RNG.QueueForTest({0, 0, 0, 0, 3});

    int frames = 0;
    while (drone->currentSpace == 0 && frames < 1000) {
        Frame(drone.get());
        ++frames;
    }
    // 700 pixels at 10 x 16/60 per frame.
    EXPECT_NEAR(frames, 264, 2);
    EXPECT_EQ(drone->destinationLocation, Pointf(-400.0f, 87.0f));

    const float step = SPEED * CFPS::FPSControl.GetSpeedFactor();
    float lastX = drone->currentLocation.x;
    while (!drone->arrived && frames < 2000) {
        lastX = drone->currentLocation.x;
        Frame(drone.get());
        ++frames;
    }
    ASSERT_TRUE(drone->arrived);
    const Pointf at = drone->currentLocation;
    // The probe 20 pixels ahead is in the room (walls included) only now.
    EXPECT_LT(at.x - 20.0f, 141.0f);
    EXPECT_GE(lastX - 20.0f, 141.0f);
    EXPECT_NEAR(lastX - at.x, step, 0.01f);
    EXPECT_FLOAT_EQ(at.y, 87.0f);
    EXPECT_NEAR(drone->finalDestination.x, at.x - 20.0f, 0.01f);
    EXPECT_NEAR(drone->finalDestination.y, 87.0f, 0.01f);
    EXPECT_EQ(drone->destinationLocation, at);
    EXPECT_TRUE(drone->flying.Running());

    // Attached: it stays, counts as "other" and nothing hits it.
    Damage hull;
    hull.iDamage = 3;
    Frame(drone.get());
    EXPECT_EQ(drone->currentLocation, at);
    EXPECT_EQ(drone->GetType(), Targetable::TYPE_OTHER);
    EXPECT_EQ(drone->CollisionMoving(at, at, hull, false).collision_type, CollisionResponse::COLLISION_NONE);

    // Landing (0.5 s), then extending (0.25 s), then set up.
    int landing = 1;
    while (drone->flying.Running() && landing < 100) {
        Frame(drone.get());
        ++landing;
    }
    EXPECT_NEAR(landing, 30, 1);
    EXPECT_TRUE(drone->extending.Running());
    EXPECT_FALSE(drone->finishedSetup);
    int extending = 0;
    while (!drone->finishedSetup && extending < 100) {
        Frame(drone.get());
        ++extending;
    }
    EXPECT_NEAR(extending, 15, 1);
    EXPECT_FALSE(drone->extending.Running());
    EXPECT_EQ(drone->currentLocation, at);

    // A new target starts the approach over.
    drone->SetMovementTarget(&ship);
    EXPECT_FALSE(drone->arrived);
    EXPECT_FALSE(drone->finishedSetup);
    EXPECT_EQ(drone->currentSpace, 0);
    EXPECT_EQ(drone->destinationLocation, Pointf(800.0f, at.y));
}

TEST_F(HackingDrones, StopsFlyingWhileUnpoweredStunnedOrTheTargetHides)
{
    BuildTarget(PAIR);
    struct Case {
        const char *what;
        bool powered, stunned, cloaked, jumping;
        int kind;
    } cases[] = {
        {"flying", true, false, false, false, Targetable::TYPE_MISSILE_DRONE},
        {"unpowered", false, false, false, false, Targetable::TYPE_OTHER},
        {"stunned", true, true, false, false, Targetable::TYPE_MISSILE_DRONE},
        {"target cloaked", true, false, true, false, Targetable::TYPE_OTHER},
        {"target jumping", true, false, false, true, Targetable::TYPE_MISSILE_DRONE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto drone = Launched(0, Pointf(100.0f, 100.0f), 1);
        drone->SetPowered(c.powered);
        ship.cloaked = c.cloaked;
        ship.jumping = c.jumping;
        if (c.stunned) drone->ionStun = 3.0f;
        Frame(drone.get());
        EXPECT_EQ(drone->GetType(), c.kind);
        const bool moves = c.powered && !c.stunned && !c.cloaked && !c.jumping;
        // Never moved before, it has nothing to drift with.
        EXPECT_EQ(drone->currentLocation.x > 100.0f, moves);
    }
}

TEST_F(HackingDrones, HitsInFlightStunOrDestroyWithoutARebuild)
{
    BuildTarget(PAIR);
    Damage ion;
    ion.iIonDamage = 2;
    Damage hull;
    hull.iDamage = 1;
    struct Case {
        const char *what;
        bool deployed, arrived;
        Damage damage;
        int answer;
        float stun;
        bool blowsUp;
    } cases[] = {
        {"ion in flight", true, false, ion, CollisionResponse::COLLISION_SOLID, 10.0f, false},
        {"hull in flight", true, false, hull, CollisionResponse::COLLISION_SOLID, 0.0f, true},
        {"ion when attached", true, true, ion, CollisionResponse::COLLISION_NONE, 0.0f, false},
        {"stowed", false, false, hull, CollisionResponse::COLLISION_NONE, 0.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto drone = Launched(0, Pointf(100.0f, 100.0f), 1);
        if (!c.deployed) drone->SetDeployed(false);
        drone->arrived = c.arrived;
        const Pointf at = drone->currentLocation;
        const CollisionResponse r = drone->CollisionMoving(at, at + Pointf(3.0f, 0.0f), c.damage, false);
        EXPECT_EQ(r.collision_type, c.answer);
        EXPECT_EQ(drone->ionStun, c.stun);
        EXPECT_EQ(drone->BlowingUp(), c.blowsUp);
        if (!c.blowsUp) continue;
        int frames = 0;
        while (drone->GetDeployed() && frames < 600) {
            Frame(drone.get());
            ++frames;
        }
        EXPECT_TRUE(drone->Destroyed());
        EXPECT_FALSE(drone->GetDeployed());
        EXPECT_FALSE(drone->Rebuilding()) << "a hacking drone is never rebuilt";
    }
}

TEST_F(HackingDrones, SuperShieldStopsTheEnemysDroneAndKillsOneFlyingIn)
{
    BuildTarget(PAIR);
    struct Case {
        int owner;
        int super;
        bool target;
        bool deployable;
    } cases[] = {
        {0, 0, true, true}, {1, 0, true, true}, {0, 2, true, true}, {1, 2, true, false}, {0, 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.owner << " " << c.super << " " << c.target);
        HackingDrone drone(c.owner, 7);
        ship.power.super.first = c.super;
        if (c.target) drone.SetMovementTarget(&ship);
        EXPECT_EQ(drone.CanBeDeployed(), c.deployable);
    }

    // In the target's space, flying right along the centre line of the
    // ellipse around (105, 35) with semi-axes 150 and 100: its edge is at
    // x = -45.  From outside the drone blows up on crossing it; launched
    // inside it flies on.
    ship.power.super.first = 2;
    ship.ellipse.center = Point(105, 35);
    ship.ellipse.a = 150.0f;
    ship.ellipse.b = 100.0f;
    for (float from : {-40.0f, -60.0f}) {
        SCOPED_TRACE(from);
        auto drone = Launched(0, Pointf(100.0f, 100.0f), 1);
        drone->currentSpace = 1;
        drone->currentLocation = Pointf(from, 35.0f);
        drone->destinationLocation = Pointf(800.0f, 35.0f);
        int frames = 0;
        while (!drone->BlowingUp() && frames < 10) {
            Frame(drone.get());
            ++frames;
        }
        if (from < -45.0f) {
            // -60 + 6 steps of 2.67 passes -45.
            EXPECT_EQ(frames, 6);
            EXPECT_TRUE(drone->BlowingUp());
        } else {
            EXPECT_FALSE(drone->BlowingUp());
        }
    }
}

TEST_F(HackingDrones, RecordRoundTripsByteForByte)
{
    BuildTarget({{2, 2, 2, 2}});
    auto drone = Launched(0, Pointf(100.0f, 100.0f), 0);
    drone->finalDestination = Pointf(120.5f, 87.0f);
    drone->arrived = true;
    drone->flying.Start(true);
    for (int i = 0; i < 7; ++i) drone->flying.Update();

    const Bytes bytes = Save(*drone);
    // The space drone's record comes first.
    const int fd = FileHelper::createBinaryFile("drone.sav");
    drone->SpaceDrone::SaveState(fd);
    FileHelper::closeBinaryFile(fd);
    const Bytes base = ReadAll("drone.sav");
    ASSERT_EQ(bytes.size(), base.size() + 4 * (2 + 2 + 7 + 7));
    EXPECT_TRUE(std::equal(base.begin(), base.end(), bytes.begin()));
    size_t at = base.size();
    EXPECT_EQ(Word(bytes, at), 120500);
    EXPECT_EQ(Word(bytes, at + 4), 87000);
    EXPECT_EQ(Word(bytes, at + 8), 1);
    EXPECT_EQ(Word(bytes, at + 12), 0);
    EXPECT_EQ(Word(bytes, at + 16), 1) << "landing animation running";
    EXPECT_EQ(Word(bytes, at + 44), 0) << "extend animation stopped";

    std::ofstream(std::string("drone.sav"), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    HackingDrone copy(0, 9);
    ASSERT_TRUE(Load(copy));
    EXPECT_TRUE(copy.arrived);
    EXPECT_FALSE(copy.finishedSetup);
    EXPECT_TRUE(copy.flying.Running());
    EXPECT_NEAR(copy.flying.GetProgress(), drone->flying.GetProgress(), 0.001f);
    EXPECT_EQ(Save(copy), bytes);

    // A record cut short marks the file damaged.
    std::ofstream(std::string("drone.sav"), std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size() - 4));
    HackingDrone cut(0, 9);
    EXPECT_FALSE(Load(cut));
}

}  // namespace

}  // namespace HackingDrone_test
