// labels: unit
// The space's frame: which shots are removed, carried across or killed at
// the edge, what each shot is tested against and in which order, how ships
// and drones hand over what they made, and what Clear forgets.  Shots and
// drones that record what the space asks of them stand in where the order of
// calls is the point; ships come from the package.

#include "Gameplay/Projectile.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipManager.h"

#include <gtest/gtest.h>

#include "space_world.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SpaceManager_test {

namespace {

using drone_kinds::Tick;

// What the space asked of the recording shots and drones, in order.
std::vector<std::string> calls;
// Names of everything a recording shot or drone can be handed.
std::map<const void *, std::string> names;

// Looks up by address, so the pointer must be cast to the same base it was registered under. An
// unregistered address gives "?" and find, unlike operator[], adds no entry.
std::string NameOf(const void *p)
{
    auto it = names.find(p);
    return it == names.end() ? std::string("?") : it->second;
}

// A shot whose overrides record the call instead of doing the work. It neither moves, collides nor
// dies by itself, so whatever happens to it in a frame comes from the space, and the log shows in
// which order.
class RecordingShot : public Projectile {
public:
    RecordingShot(const std::string &name, Pointf at, int owner, int space, int destination)
        : Projectile(at, owner, destination, Pointf(0.0f, 0.0f)), name(name)
    {
        // Set after the base constructor, which is given an owner and a destination but no current
        // space.
        currentSpace = space;
        destinationSpace = destination;
        // The two bases can sit at different addresses inside one object, and the space hands a
        // shot over as a Collideable in CollisionCheck and as a Targetable in SetWeaponTarget.
        // Both addresses are registered so either gives the same name.
        names[static_cast<Collideable *>(this)] = name;
        names[static_cast<Targetable *>(this)] = name;
    }
    // Logging from the destructor makes the moment of deletion visible among the other calls. The
    // entry in names stays behind, but a later shot at the same address overwrites it.
    ~RecordingShot() override { calls.push_back(name + " deleted"); }

    void OnUpdate() override { calls.push_back(name + " update"); }
    void CollisionCheck(Collideable *object) override { calls.push_back(name + " test " + NameOf(object)); }
    bool Dead() override { return dying; }
    // Only records and leaves dying unset, so a killed shot is still alive to the space in the
    // same frame. That is why the edge case for a kill expects "A kill", then "A update", and A
    // still listed.
    void Kill() override { calls.push_back(name + " kill"); }
    // Changes the space but not the position, so the shot is still past the edge afterwards. The
    // tests run a single frame after a crossing, which keeps this from mattering.
    void EnterDestinationSpace() override
    {
        calls.push_back(name + " enter");
        currentSpace = destinationSpace;
    }

    std::string name;
    bool dying = false;
};

// The drone counterpart of RecordingShot. Shots placed in ready are what it "fires", so a test
// decides exactly when the space has something to collect.
class RecordingDrone : public SpaceDrone {
public:
    RecordingDrone(const std::string &name, int ship, int space)
        : SpaceDrone(ship, Globals::GetNextSpaceId(), BlueprintManager::Blueprints.GetDroneBlueprint("COMBAT_1")),
          name(name)
    {
        currentSpace = space;
        names[static_cast<Collideable *>(this)] = name;
        names[static_cast<Targetable *>(this)] = name;
    }

    void OnLoop() override { calls.push_back(name + " loop"); }
    // Gives out one shot per call, oldest first, then null. Only a real handover is logged, so an
    // empty-handed drone leaves no trace in the expected lists. The drone keeps no pointer to a
    // shot it has given.
    Projectile *GetNextProjectile() override
    {
        if (ready.empty()) return nullptr;
        Projectile *shot = ready.front();
        ready.erase(ready.begin());
        calls.push_back(name + " gives " + NameOf(static_cast<Collideable *>(shot)));
        return shot;
    }
    void SetWeaponTarget(Targetable *target) override { calls.push_back(name + " offered " + NameOf(target)); }
    void MouseMove(int x, int y) override
    {
        calls.push_back(name + " mouse " + std::to_string(x) + "," + std::to_string(y));
    }

    std::string name;
    std::vector<Projectile *> ready;
};

// Adds the name registry and the recording drones to the shared space world. The drones belong to
// this fixture, while the space lists them by raw pointer.
class SpaceFrame : public space_world::SpaceWorld {
protected:
    void SetUp() override
    {
        // The log and the registry outlive each test, and shots deleted during a teardown still
        // write to the log, so both start empty here.
        calls.clear();
        names.clear();
        SpaceWorld::SetUp();
        // A fatal assertion in the base SetUp returns only from that function. Without this check
        // the loop below would go on to use a battle that may not have been built.
        if (HasFatalFailure()) return;
        for (int i = 0; i < 2; ++i) names[static_cast<Collideable *>(battle->ships[i].get())] = "ship" + std::to_string(i);
    }

    void TearDown() override
    {
        // The space goes first because its list holds raw pointers to the recording drones, which
        // are freed on the next line.
        space.reset();
        recordingDrones.clear();
        SpaceWorld::TearDown();
    }

    // Puts the drone straight into the space's list, without going through a ship. The vector may
    // grow, but it moves only the owning pointers, so the returned pointer and the registered
    // addresses stay valid until TearDown.
    RecordingDrone *AddRecordingDrone(const std::string &name, int ship, int inSpace)
    {
        recordingDrones.push_back(std::make_unique<RecordingDrone>(name, ship, inSpace));
        space->drones.push_back(recordingDrones.back().get());
        return recordingDrones.back().get();
    }

    std::vector<std::string> ShotNames() const
    {
        std::vector<std::string> out;
        for (Projectile *shot : space->projectiles) out.push_back(NameOf(static_cast<Collideable *>(shot)));
        return out;
    }

    std::vector<std::unique_ptr<RecordingDrone>> recordingDrones;
};

// One shot of a table row, filled by position: {"A", 800.01f, 0.0f, 0, 0, 1, false} is A at x
// 800.01, owned by ship 0, in space 0, bound for space 1 and alive.
struct ShotSetup {
    const char *name;
    float x, y;
    int owner, space, destination;
    bool dead;
};

// One frame's starting shots with the exact log and the surviving shots expected after it.
// shipsListed of 0 leaves ship tests out of the log.
struct EdgeCase {
    const char *what;
    int shipsListed;
    std::vector<ShotSetup> shots;
    std::vector<std::string> calls;
    std::vector<std::string> remaining;
};

TEST_F(SpaceFrame, ShotsAtTheEdgeDeadOrOwnedAreHandledAsTheFrameOrders)
{
    // The limit is 800 on either axis, and 800 itself is inside. Shots are handled one by one in
    // list order, so a live A is still tested against a dead B that the pass has not reached yet.
    // The last row has A in space 0 and B in space 1: the space does not filter by space before
    // asking for a test.
    const std::vector<EdgeCase> cases = {
        {"exactly on the edge stays", 0, {{"A", 800.0f, -800.0f, 0, 0, 1, false}}, {"A update"}, {"A"}},
        {"just past the edge enters the destination", 0, {{"A", 800.01f, 0.0f, 0, 0, 1, false}},
         {"A enter", "A update"}, {"A"}},
        {"past the edge in its destination is killed and still moved", 0, {{"A", 0.0f, -800.01f, 0, 1, 1, false}},
         {"A kill", "A update"}, {"A"}},
        {"two dead in a row both go and the next still moves",
         0,
         {{"A", 0.0f, 0.0f, 0, 0, 1, true}, {"B", 0.0f, 0.0f, 0, 0, 1, true}, {"C", 0.0f, 0.0f, 0, 0, 1, false}},
         {"A deleted", "B deleted", "C update"},
         {"C"}},
        {"a dead shot last is removed after the others moved",
         0,
         {{"A", 0.0f, 0.0f, 0, 0, 1, false}, {"B", 0.0f, 0.0f, 0, 0, 1, true}},
         {"A update", "A test B", "B deleted"},
         {"A"}},
        {"never tested against the owner, even back in its space",
         2,
         {{"A", 10.0f, 10.0f, 1, 1, 1, false}, {"B", 10.0f, 10.0f, 0, 1, 1, false}},
         {"A update", "A test ship0", "A test B", "B update", "B test ship1", "B test A"},
         {"A", "B"}},
        {"with no ships shots still test each other",
         0,
         {{"A", 0.0f, 0.0f, 0, 0, 1, false}, {"B", 0.0f, 0.0f, 1, 1, 0, false}},
         {"A update", "A test B", "B update", "B test A"},
         {"A", "B"}},
    };
    for (const EdgeCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new space, so no shot or ship carries over from the row before.
        space = std::make_unique<SpaceManager>();
        for (int i = 0; i < c.shipsListed; ++i) space->AddShip(battle->ships[i].get());
        // The ships' own drones are left out here; shots meet drones below.
        space->drones.clear();
        for (const ShotSetup &s : c.shots) {
            auto *shot = new RecordingShot(s.name, Pointf(s.x, s.y), s.owner, s.space, s.destination);
            shot->dying = s.dead;
            space->AddProjectile(shot);
        }
        // Drops anything recorded while the row was being set up, leaving just the calls of the
        // one frame below.
        calls.clear();
        Tick();
        space->OnLoop();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ShotNames(), c.remaining);
    }
}

TEST_F(SpaceFrame, DronesRunBeforeShotsAndCollectTheirShotsBeforeBeingOfferedEachOther)
{
    RecordingDrone *d1 = AddRecordingDrone("D1", 0, 1);
    AddRecordingDrone("D2", 1, 1);
    space->AddProjectile(new RecordingShot("S1", Pointf(100.0f, 100.0f), 0, 1, 1));
    // S2 waits inside D1 and is not in the space's list yet. It therefore has no update in the
    // first frame, and S1 is not tested against it.
    d1->ready.push_back(new RecordingShot("S2", Pointf(50.0f, 50.0f), 0, 1, 1));

    Tick();
    space->OnLoop();
    // D2 has nothing ready, so its turn to hand over a shot leaves no entry.
    const std::vector<std::string> first = {
        "D1 loop",    "D2 loop",                                                      // drones step
        "S1 update",  "D1 offered S1", "S1 test D1", "D2 offered S1", "S1 test D2",  // each drone offered the shot first
        "D1 gives S2", "D1 offered D2", "D2 offered D1",                             // shots collected, then each other
    };
    EXPECT_EQ(calls, first);
    EXPECT_EQ(ShotNames(), (std::vector<std::string>{"S1", "S2"}));

    // The drone's shot is first moved in the following frame.
    calls.clear();
    Tick();
    space->OnLoop();
    // Looks for two entries only; the order of the second frame is not pinned here.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "S2 update"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "S2 test S1"), calls.end());
}

TEST_F(SpaceFrame, ADroneLaunchedInBattleIsListedOneArrivalPerShipPerFrame)
{
    ShipManager &own = *battle->ships[0];
    const DroneBlueprint *bp = BlueprintManager::Blueprints.GetDroneBlueprint("COMBAT_1");
    ASSERT_NE(bp, nullptr);
    // Made before the ship joins, like those of its blueprint: listed by
    // AddShip, never a second time.
    SpaceDrone *early = own.CreateSpaceDrone(bp);
    ASSERT_NE(early, nullptr);
    // A copy, not a reference: the ship's own list grows when more drones are created below, and
    // the comparisons need the earlier state.
    const std::vector<SpaceDrone *> before = own.spaceDrones;
    ASSERT_EQ(before.back(), early);
    space->AddShip(&own);
    ASSERT_EQ(space->drones, before);

    SpaceDrone *second = own.CreateSpaceDrone(bp);
    SpaceDrone *third = own.CreateSpaceDrone(bp);
    // Both new drones are waiting when the first frame runs. The expected lists are the old ones
    // plus second, then plus second and third, then the same again, since a third frame has
    // nothing left to add.
    std::vector<std::vector<SpaceDrone *>> afterFrame = {before, before, before};
    afterFrame[0].push_back(second);
    afterFrame[1].push_back(second);
    afterFrame[1].push_back(third);
    afterFrame[2] = afterFrame[1];
    for (const auto &expected : afterFrame) {
        Tick();
        space->OnLoop();
        EXPECT_EQ(space->drones, expected);
    }
}

TEST_F(SpaceFrame, AShipLeavesTheListOnlyWhenItsDestructionHasFinished)
{
    ShipManager &foe = *battle->ships[1];
    space->AddShip(battle->ships[0].get());
    space->AddShip(&foe);

    // Broken up but still exploding: it stays.
    foe.bDestroyed = true;
    // The manager and its ship each carry a destroyed flag. Both are set, so the unfinished
    // explosion is the one thing left that can keep the ship listed.
    foe.ship.bDestroyed = true;
    foe.ship.explosion.done = false;
    Tick();
    space->OnLoop();
    EXPECT_EQ(space->ships.size(), 2u);

    foe.ship.explosion.done = true;
    // Checks the premise first: if the ship did not count as finished, the removal below would
    // fail for another reason.
    ASSERT_TRUE(foe.ship.DestroyedDone());
    Tick();
    space->OnLoop();
    EXPECT_EQ(space->ships, std::vector<ShipManager *>{battle->ships[0].get()});
    // Not deleted: the world still owns it.
    EXPECT_EQ(foe.iShipId, 1);
}

// Keeps index and space apart because they can differ: with only ship 1 listed, index 0 leads to
// space 1.
struct AsteroidCase {
    const char *what;
    std::vector<int> listed;  // ship ids in list order
    int index;                // the index the field meant the asteroid for
    int space;                // where it is placed; -1 deleted unplaced
};

TEST_F(SpaceFrame, AnAsteroidGoesToTheShipAtItsIndexOrIsDeletedWhenNoneIsListedThere)
{
    const std::vector<AsteroidCase> cases = {
        {"index 0 with both ships", {0, 1}, 0, 0},
        {"index 1 with both ships", {0, 1}, 1, 1},
        {"the index is a place in the list, not a ship id", {1}, 0, 1},
        {"the enemy has left the list", {0}, 1, -1},
        {"no ships at all", {}, 0, -1},
    };
    for (const AsteroidCase &c : cases) {
        SCOPED_TRACE(c.what);
        space = std::make_unique<SpaceManager>();
        for (int id : c.listed) space->AddShip(battle->ships[id].get());
        space->drones.clear();
        // Queued by hand; the field itself is not running and makes none.
        auto *asteroid = new Asteroid(Pointf(-700.0f, 100.0f), c.index);
        // A second asteroid shows the rate. Two are queued and one must remain after the frame,
        // whether the first was placed or deleted.
        auto *next = new Asteroid(Pointf(-700.0f, 300.0f), c.index);
        space->asteroidGenerator.asteroidQueue.push(asteroid);
        space->asteroidGenerator.asteroidQueue.push(next);
        Tick();
        space->OnLoop();
        // One a frame.
        EXPECT_EQ(space->asteroidGenerator.asteroidQueue.size(), 1u);
        // In these rows the asteroid has been deleted, so the loop moves on before anything reads
        // through the pointer.
        if (c.space < 0) {
            EXPECT_TRUE(space->projectiles.empty());
            continue;
        }
        ASSERT_EQ(space->projectiles, std::vector<Projectile *>{asteroid});
        EXPECT_EQ(asteroid->currentSpace, c.space);
        EXPECT_EQ(asteroid->destinationSpace, c.space);
        // Aimed at the centre of one of that ship's rooms.
        const ::Ship &hull = battle->ships[c.space]->ship;
        // Which room is chosen is left open; any one will do, but both coordinates must equal its
        // centre exactly.
        bool atRoom = false;
        for (int room = 0; room < static_cast<int>(hull.vRoomList.size()); ++room) {
            atRoom = atRoom || (hull.GetRoomCenter(room).x == asteroid->target.x &&
                                hull.GetRoomCenter(room).y == asteroid->target.y);
        }
        EXPECT_TRUE(atRoom);
    }
}

TEST_F(SpaceFrame, TheScreenShakeIsAnsweredOnceForEachDefenceLaunch)
{
    space->AddShip(battle->ships[0].get());
    space->AddShip(battle->ships[1].get());
    // Written by the interface every frame.
    space->shipPosition = Point(350, 200);
    space->SetPlanetaryDefense(true, 0);
    EXPECT_FALSE(space->GetScreenShake());
    int frames = 0;
    // Polls the flag directly because GetScreenShake clears it when read, as the two calls after
    // the loop show. The cap of 300 frames ends the loop if no launch comes.
    while (!space->queueScreenShake && frames < 300) {
        Tick();
        space->OnLoop();
        ++frames;
    }
    // The first batch comes 2 to 4 s after the switch.
    EXPECT_GE(frames, 120);
    // At 60 frames a second, 2 s is 120 frames and 4 s is 240; one more is allowed for the frame
    // in which the timer runs out.
    EXPECT_LE(frames, 241);
    EXPECT_TRUE(space->GetScreenShake());
    EXPECT_FALSE(space->GetScreenShake());
    // Another frame must not bring the answered request back.
    Tick();
    space->OnLoop();
    EXPECT_FALSE(space->GetScreenShake());
}

TEST_F(SpaceFrame, ClearForgetsShipsAndDronesDeletesShotsAndThenOnlyThePulsesAndScrollersMove)
{
    ShipManager &own = *battle->ships[0];
    // Created before the ship joins, so AddShip lists it and Clear has a ship's drone to forget.
    SpaceDrone *drone = own.CreateSpaceDrone(BlueprintManager::Blueprints.GetDroneBlueprint("COMBAT_1"));
    space->AddShip(&own);
    space->AddShip(battle->ships[1].get());
    space->AddProjectile(new RecordingShot("A", Pointf(0.0f, 0.0f), 0, 0, 1));
    // Sits only in the defence queue, never in the projectile list, so the log can tell whether
    // Clear touches the queue too.
    auto *queued = new RecordingShot("Q", Pointf(0.0f, 0.0f), -1, 0, 0);
    space->pdsQueue.push_back(queued);
    // Every setting from here on is moved away from the value expected after Clear, so that a
    // reset that did not happen would show.
    space->sunLevel = true;
    space->pulsarLevel = true;
    space->bPDS = true;
    space->envTarget = 1;
    space->bNebula = true;
    space->bStorm = true;
    space->nebulaClouds.emplace_back(Point(100, 100), true);
    space->asteroidGenerator.bRunning = true;
    space->flashTracker.Start(0.4f);
    space->asteroidScroller[0].image_x = 546;
    space->asteroidScroller[0].fSpeed = 4.0f;
    space->asteroidScroller[0].current_x = 100.0f;

    calls.clear();
    space->Clear();
    // The listed shot is killed before it is deleted, and Q appears in neither entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"A kill", "A deleted"}));
    EXPECT_TRUE(space->ships.empty());
    EXPECT_TRUE(space->drones.empty());
    EXPECT_TRUE(space->projectiles.empty());
    EXPECT_FALSE(space->sunLevel || space->pulsarLevel || space->bPDS || space->bNebula || space->bStorm);
    EXPECT_FALSE(space->asteroidGenerator.bRunning);
    EXPECT_EQ(space->envTarget, 2);
    EXPECT_TRUE(space->nebulaClouds.empty());
    EXPECT_FALSE(space->flashTracker.running);
    EXPECT_EQ(space->flashTracker.current_time, 0.0f);
    // The defence queue is left alone; the drone still belongs to its ship.
    EXPECT_EQ(space->pdsQueue, std::vector<Projectile *>{queued});
    const std::vector<SpaceDrone *> owned = own.GetSpaceDrones();
    EXPECT_NE(std::find(owned.begin(), owned.end(), drone), owned.end());
    EXPECT_EQ(drone->iShipId, 0);

    // Clear need not put the glows back to zero, so the step is measured from wherever they stand
    // now.
    const float glow1 = space->sunGlow1.current_time;
    const float glow3 = space->sunGlow3.current_time;
    calls.clear();
    Tick();
    space->OnLoop();
    // One frame of 1/60 s: the speed factor is 16/60, a game time of 1/60 s.
    EXPECT_NEAR(space->sunGlow1.current_time - glow1, 1.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(space->sunGlow3.current_time - glow3, 1.0f / 60.0f, 1e-5f);
    // Half the speed of 4 times 16/60 is about 0.533, so the scroller moves from 100 to about
    // 99.467.
    EXPECT_NEAR(space->asteroidScroller[0].current_x, 100.0f - 0.5f * 4.0f * 16.0f / 60.0f, 1e-4f);
    // An empty log also shows that the shot still waiting in the defence queue was not moved.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(space->projectiles.empty());
    EXPECT_TRUE(space->drones.empty());
    EXPECT_FALSE(space->flashTracker.running);
}

TEST_F(SpaceFrame, TheMouseReachesOnlyDronesOfItsSpaceAndTheFirstDroneUnderItIsSelected)
{
    RecordingDrone *a = AddRecordingDrone("A", 0, 0);
    RecordingDrone *b = AddRecordingDrone("B", 1, 1);
    RecordingDrone *c = AddRecordingDrone("C", 1, 1);
    RecordingDrone *hidden = AddRecordingDrone("H", 1, 1);
    // All four start at one point, so only space and list order can tell them apart. C then moves
    // 10 to the right, and H is put away undeployed where no other drone is near.
    for (RecordingDrone *d : {a, b, c, hidden}) {
        d->deployed = true;
        d->currentLocation = Pointf(100.0f, 100.0f);
    }
    c->currentLocation = Pointf(110.0f, 100.0f);
    hidden->deployed = false;
    hidden->currentLocation = Pointf(300.0f, 300.0f);

    // H gets the move although it is undeployed; being deployed matters for selection, not for the
    // mouse. A, in space 0, hears nothing.
    space->MouseMove(7, 9, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"B mouse 7,9", "C mouse 7,9", "H mouse 7,9"}));

    struct Pick {
        int x, y, spaceId;
        SpaceDrone *expected;
    };
    // At x 114 the mouse is 14 from B and 4 from C, yet B wins by coming first in the list. At 124
    // B is 24 away and C 14, so C is picked; at 126 C is 16 away and nothing is.
    const Pick picks[] = {
        {100, 100, 0, a},        {100, 100, 1, b},  // same point, told apart by space
        {114, 100, 1, b},                            // within 15 of both: the first listed
        {124, 100, 1, c},        {126, 100, 1, nullptr},
        {300, 300, 1, nullptr},  // only an undeployed drone there
    };
    for (const Pick &p : picks) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y) + " in " + std::to_string(p.spaceId));
        EXPECT_EQ(space->GetSelectedDrone(p.x, p.y, p.spaceId), p.expected);
    }
}

}  // namespace

}  // namespace SpaceManager_test
