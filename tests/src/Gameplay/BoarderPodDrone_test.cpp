// labels: unit
// The boarding pod between two ships built from the package: its flight out
// of its own space and across into the enemy's, drifting only on its first
// flight, delivery of the boarder with a breach under the pod, the enemy
// super shield killing it only when it crosses in, who may launch into a
// super shield, the carrier's power, hacking and hits after delivery, and
// the saved record of a delivered pod with its room and slot checked.

#include "Gameplay/BoarderPodDrone.h"
#include "Gameplay/CrewDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewMember.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "drone_kinds_world.h"

namespace BoarderPodDrone_test {

namespace {

using drone_kinds::Tick;

std::vector<std::string> logged;
void Collect(const char *message)
{
    logged.push_back(message);
}

// The enemy ship as the pod sees it: every answer the ship's own, except the
// damage handed to it, which is recorded as well, and the super-shield
// bars when the test sets them.
class ShipView : public Targetable {
public:
    explicit ShipView(ShipManager &ship) : Targetable(Targetable::TYPE_SHIP), ship(ship) {}

    Pointf GetRandomTargettingPoint(bool valuable) override { return ship.GetRandomTargettingPoint(valuable); }
    Globals::Ellipse GetShieldShape() override { return ship.GetShieldShape(); }
    ShieldPower GetShieldPower() override
    {
        ShieldPower power = ship.GetShieldPower();
        if (superBars >= 0) power.super = {superBars, 5};
        return power;
    }
    int GetSpaceId() override { return ship.GetSpaceId(); }
    int GetOwnerId() override { return ship.GetOwnerId(); }
    int GetSelfId() override { return ship.GetSelfId(); }
    bool IsCloaked() override { return cloaked; }
    bool GetIsJumping() override { return false; }
    void DamageTarget(Pointf location, Damage damage) override
    {
        hits.push_back({location, damage});
        ship.DamageTarget(location, damage);
    }

    ShipManager &ship;
    int superBars = -1;
    bool cloaked = false;
    std::vector<std::pair<Pointf, Damage>> hits;
};

bool InsideEllipse(const Globals::Ellipse &e, Pointf p)
{
    const float dx = (p.x - static_cast<float>(e.center.x)) / e.a;
    const float dy = (p.y - static_cast<float>(e.center.y)) / e.b;
    return dx * dx + dy * dy < 1.0f;
}

class BoardingPods : public drone_kinds::DroneWorld {
protected:
    void SetUp() override
    {
        drone_kinds::DroneWorld::SetUp();
        if (HasFatalFailure()) return;
        for (int id : {0, 1}) {
            ships[id] = std::make_unique<ShipManager>(id);
            const char *name = id == 0 ? "PLAYER_SHIP_HARD" : "ZV_RAIDER";
            ASSERT_TRUE(ships[id]->OnInit(BlueprintManager::Blueprints.GetShipBlueprint(name), 1));
        }
        view = std::make_unique<ShipView>(*ships[1]);
        bp = *BlueprintManager::Blueprints.GetDroneBlueprint("BOARDER");
        ASSERT_EQ(bp.type, DRONE_BOARDER);
        ASSERT_EQ(bp.speed, 5);
        logged.clear();
        SetLogSink(Collect);
    }

    void TearDown() override
    {
        SetLogSink(nullptr);
        for (auto &ship : ships) {
            if (ship) ship->spaceDrones.clear();
        }
        pods.clear();
        view.reset();
        for (auto &ship : ships) ship.reset();
        drone_kinds::DroneWorld::TearDown();
    }

    // A pod of ship 0 listed among its space drones, aimed at ship 1 as the
    // ship's change of target does it, seen through `view`; launched and
    // powered.
    BoarderPodDrone &Launch(Pointf from = Pointf(150.0f, 120.0f))
    {
        pods.push_back(std::make_unique<BoarderPodDrone>(0, Globals::GetNextSpaceId(), &bp));
        BoarderPodDrone &pod = *pods.back();
        pod.SetCurrentLocation(from);
        ships[0]->spaceDrones = {&pod};
        ships[0]->SetTarget(ships[1].get());
        pod.SetMovementTarget(view.get());
        pod.SetPowered(true);
        pod.SetDeployed(true);
        return pod;
    }

    // Frames until `done` holds, at most `limit`; -1 past it.
    template <typename Pred>
    int RunUntil(BoarderPodDrone &pod, int limit, Pred done)
    {
        for (int n = 1; n <= limit; ++n) {
            Tick();
            pod.OnLoop();
            if (done()) return n;
        }
        return -1;
    }

    std::unique_ptr<ShipManager> ships[2];
    std::unique_ptr<ShipView> view;
    DroneBlueprint bp;
    std::vector<std::unique_ptr<BoarderPodDrone>> pods;
};

TEST_F(BoardingPods, FliesOutCrossesAndDeliversItsBoarderWithABreach)
{
    BoarderPodDrone &pod = Launch();
    ASSERT_NE(pod.boarderDrone, nullptr);
    EXPECT_EQ(pod.GetBoardingDrone(), pod.boarderDrone);
    EXPECT_EQ(pod.GetType(), Targetable::TYPE_MISSILE_DRONE);
    EXPECT_EQ(pod.destinationLocation, Pointf(800.0f, 120.0f));
    EXPECT_EQ(pod.GetTooltip(), Globals::Library.GetText("boarding_tooltip"));

    // Straight ahead at 5 x 16/60 a frame to the edge of its own space.
    Pointf last = pod.currentLocation;
    const int crossed = RunUntil(pod, 1000, [&] {
        if (pod.currentSpace == 0) {
            EXPECT_EQ(pod.currentLocation.y, 120.0f);
            EXPECT_GE(pod.currentLocation.x, last.x);
            last = pod.currentLocation;
        }
        return pod.currentSpace == 1;
    });
    // 650 to go at 4/3 a frame: 488 frames to arrive, the crossing one later.
    EXPECT_NEAR(crossed, 489, 1);
    EXPECT_EQ(last, Pointf(800.0f, 120.0f));
    // Placed on the circle of 600 around (200, 200), then one step of 4/3
    // towards a room that holds a system.
    const Pointf entry =
        pod.currentLocation + (pod.currentLocation - pod.destinationLocation).Normalize() * (4.0f / 3.0f);
    EXPECT_NEAR((entry - Pointf(200.0f, 200.0f)).Magnitude(), 600.0f, 0.01f);
    const ShipGraph *graph = ShipGraph::GetShipInfo(1);
    const int destRoom = graph->GetSelectedRoom(static_cast<int>(pod.destinationLocation.x),
                                                static_cast<int>(pod.destinationLocation.y), false);
    ASSERT_GE(destRoom, 0);
    EXPECT_NE(ships[1]->GetSystemInRoom(destRoom), nullptr);
    EXPECT_EQ(pod.destinationLocation, graph->GetRoomCenter(destRoom));

    const int delivered = RunUntil(pod, 2000, [&] { return pod.bDeliveredDrone; });
    ASSERT_GT(delivered, 0);
    EXPECT_EQ(pod.currentLocation, pod.destinationLocation);
    CrewDrone *boarder = pod.boarderDrone;
    EXPECT_TRUE(boarder->GetDeployed());
    EXPECT_TRUE(boarder->GetPowered());
    EXPECT_EQ(boarder->droneRoom, destRoom);
    EXPECT_EQ(boarder->GetCurrentShip(), 1);
    EXPECT_FLOAT_EQ(boarder->GetBoardingGoal().fHealthLimit, -100.0f);
    ASSERT_EQ(view->hits.size(), 1u);
    EXPECT_EQ(view->hits[0].first, pod.currentLocation);
    const Damage &breach = view->hits[0].second;
    EXPECT_EQ(breach.breachChance, 10);
    EXPECT_EQ(breach.iDamage, 0);
    EXPECT_EQ(breach.fireChance, 0);
    EXPECT_EQ(breach.ownerId, -1);
    EXPECT_EQ(breach.selfId, -1);
    EXPECT_TRUE(breach.bFriendlyFire);
    EXPECT_TRUE(pod.BlowingUp());

    // From now on the pod is the boarder's unseen carrier.
    Tick();
    pod.OnLoop();
    EXPECT_EQ(pod.GetType(), Targetable::TYPE_OTHER);
    EXPECT_TRUE(pod.GetTooltip().empty());
    Damage shot;
    shot.iDamage = 3;
    EXPECT_EQ(pod.CollisionMoving(pod.currentLocation, pod.currentLocation, shot, false).collision_type,
              CollisionResponse::COLLISION_NONE);
    pod.SetPowered(false);
    EXPECT_FALSE(boarder->GetPowered());
    pod.SetPowered(true);
    EXPECT_TRUE(boarder->GetPowered());
    pod.SetHacked(2);
    EXPECT_EQ(boarder->iHackLevel, 2);
    EXPECT_FALSE(pod.Destroyed());
    // A hacking blow-up takes the boarder's health; once it has died the
    // pod counts as destroyed with it.
    pod.BlowUp(false);
    EXPECT_EQ(boarder->health.first, 0.0f);
    EXPECT_FALSE(pod.BlowingUp() && pod.diedInSpace);
    boarder->CrewMember::bDead = true;
    EXPECT_TRUE(pod.Destroyed());
    EXPECT_FALSE(pod.bDead);
    for (const std::string &line : logged) ADD_FAILURE() << "logged: " << line;
}

TEST_F(BoardingPods, OnlyTheFirstFlightDrifts)
{
    BoarderPodDrone &pod = Launch();
    RunUntil(pod, 20, [] { return false; });
    // Unpowered before its first crossing it coasts on.
    pod.SetPowered(false);
    Pointf before = pod.currentLocation;
    RunUntil(pod, 3, [] { return false; });
    EXPECT_GT(pod.currentLocation.x, before.x);
    EXPECT_EQ(pod.GetType(), Targetable::TYPE_OTHER);
    pod.SetPowered(true);
    ASSERT_GT(RunUntil(pod, 1000, [&] { return pod.currentSpace == 1; }), 0);
    RunUntil(pod, 5, [] { return false; });
    // The halt set at the crossing is never lowered: no more drifting.
    EXPECT_EQ(pod.pause, 0.5f);
    pod.SetPowered(false);
    before = pod.currentLocation;
    RunUntil(pod, 10, [] { return false; });
    EXPECT_EQ(pod.currentLocation, before);
    EXPECT_EQ(pod.speedVector, Pointf(0.0f, 0.0f));

    // A later flight from a fresh launch does not drift either.
    pod.SetDeployed(false);
    pod.SetPowered(true);
    pod.SetDeployed(true);
    EXPECT_EQ(pod.currentLocation, Pointf(150.0f, 120.0f));
    EXPECT_EQ(pod.currentSpace, 0);
    RunUntil(pod, 20, [] { return false; });
    pod.SetPowered(false);
    before = pod.currentLocation;
    RunUntil(pod, 3, [] { return false; });
    EXPECT_EQ(pod.currentLocation, before);
}

TEST_F(BoardingPods, ACloakedTargetStopsTheSteeringAndHidesThePod)
{
    BoarderPodDrone &pod = Launch();
    RunUntil(pod, 10, [] { return false; });
    view->cloaked = true;
    Tick();
    pod.OnLoop();
    EXPECT_EQ(pod.GetType(), Targetable::TYPE_OTHER);
    const Pointf held = pod.destinationLocation;
    RunUntil(pod, 300, [] { return false; });
    EXPECT_EQ(pod.currentSpace, 0);
    EXPECT_EQ(pod.destinationLocation, held);
    view->cloaked = false;
    Tick();
    pod.OnLoop();
    EXPECT_EQ(pod.GetType(), Targetable::TYPE_MISSILE_DRONE);
    EXPECT_GT(RunUntil(pod, 1000, [&] { return pod.currentSpace == 1; }), 0);
}

TEST_F(BoardingPods, SuperShieldKillsOnlyOnTheWayIn)
{
    const Globals::Ellipse shape = view->GetShieldShape();
    // Some rooms stick out of the ellipse: the pods are sent to one inside.
    const ShipGraph *graph = ShipGraph::GetShipInfo(1);
    Pointf inner(-1.0f, -1.0f);
    for (int room = 0; room < graph->RoomCount() && inner.x < 0.0f; ++room) {
        if (InsideEllipse(shape, graph->GetRoomCenter(room))) inner = graph->GetRoomCenter(room);
    }
    ASSERT_GE(inner.x, 0.0f);
    auto crossInto = [&](BoarderPodDrone &pod) {
        ASSERT_GT(RunUntil(pod, 1000, [&] { return pod.currentSpace == 1; }), 0);
        EXPECT_FALSE(InsideEllipse(shape, pod.currentLocation));
        pod.destinationLocation = inner;
    };

    view->superBars = 2;
    BoarderPodDrone &pod = Launch();
    crossInto(pod);
    Pointf previous = pod.currentLocation;
    bool outsideBefore = false;
    const int died = RunUntil(pod, 3000, [&] {
        outsideBefore = !InsideEllipse(shape, previous);
        previous = pod.currentLocation;
        return pod.diedInSpace;
    });
    ASSERT_GT(died, 0);
    EXPECT_TRUE(outsideBefore);
    EXPECT_TRUE(InsideEllipse(shape, pod.currentLocation));
    EXPECT_FALSE(pod.bDeliveredDrone);
    EXPECT_FALSE(pod.boarderDrone->GetDeployed());
    EXPECT_TRUE(view->hits.empty());
    EXPECT_TRUE(pod.BlowingUp());
    // Destroyed, with a rebuild, once the explosion has played.
    EXPECT_GT(RunUntil(pod, 600, [&] { return pod.Destroyed(); }), 0);
    EXPECT_TRUE(pod.Rebuilding());

    // A pod already inside when the bars rise goes on to deliver.
    view->superBars = 0;
    BoarderPodDrone &second = Launch();
    crossInto(second);
    ASSERT_GT(RunUntil(second, 3000, [&] { return InsideEllipse(shape, second.currentLocation); }), 0);
    view->superBars = 3;
    EXPECT_GT(RunUntil(second, 2000, [&] { return second.bDeliveredDrone; }), 0);
    EXPECT_FALSE(second.diedInSpace);
    EXPECT_EQ(second.currentLocation, inner);
}

TEST_F(BoardingPods, OnlyThePlayerMayLaunchIntoASuperShield)
{
    struct Case {
        int owner;
        bool target;
        int bars;
        bool deployable;
    } cases[] = {
        {0, false, 0, false}, {1, false, 0, false}, {0, true, 0, true},
        {1, true, 0, true},   {0, true, 2, true},   {1, true, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.owner) + " " + std::to_string(c.target) + " " + std::to_string(c.bars));
        BoarderPodDrone pod(c.owner, 900, &bp);
        drone_kinds::Marker other(Targetable::TYPE_SHIP, 1 - c.owner, 1 - c.owner, 1 - c.owner);
        other.power.super = {c.bars, 5};
        if (c.target) pod.SetMovementTarget(&other);
        EXPECT_EQ(pod.CanBeDeployed(), c.deployable);
        EXPECT_TRUE(pod.RecallOnJump());
        EXPECT_FALSE(pod.CanBeRecovered());
        EXPECT_TRUE(pod.HideUnderOwner());
    }
}

TEST_F(BoardingPods, ADeliveredPodRoundTripsAndItsSlotIsChecked)
{
    BoarderPodDrone &pod = Launch();
    ASSERT_GT(RunUntil(pod, 3000, [&] { return pod.bDeliveredDrone; }), 0);
    CrewDrone *boarder = pod.boarderDrone;
    // The boarder takes a slot of the room under the pod.
    RunUntil(pod, 120, [&] { boarder->OnLoop(); return false; });
    boarder->health.first = 97.6f;
    const Slot slot = boarder->GetCurrentSlot();
    ASSERT_GE(slot.roomId, 0);
    ASSERT_GE(slot.slotId, 0);
    const auto saved = drone_kinds::Saved([&](int f) { pod.SaveState(f); });
    // The pod's fields follow the space drone record: the last three ints
    // are the boarder's slot and its whole health before them.
    const auto base = drone_kinds::Saved([&](int f) { pod.SpaceDrone::SaveState(f); });
    ASSERT_EQ(saved.size(), base.size() + 4 * 9);

    auto intAt = [](const std::vector<unsigned char> &bytes, size_t fromEnd) {
        const size_t at = bytes.size() - fromEnd;
        return static_cast<int>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    EXPECT_EQ(intAt(saved, 8), slot.roomId);
    EXPECT_EQ(intAt(saved, 4), slot.slotId);
    EXPECT_EQ(intAt(saved, 20), 97);

    // The carrier is taken off the ship so that its slot is free again.
    boarder->EmptySlot();
    const int fullHealth = static_cast<int>(boarder->health.second);
    struct Case {
        const char *name;
        int room;  // -1: as saved
        int slotId;
        bool placed;
        int health = -2;  // -2: as saved
        bool damaged = false;
    } cases[] = {
        {"as saved", -1, -1, true},
        {"room past the list", 99, 0, false},
        {"negative room", -5, 0, false},
        {"slot past the room", -1, 40, false},
        // Health is written whole, 0 for a dead boarder and at most full.
        {"health past full", -1, -1, false, fullHealth + 1, true},
        {"negative health", -1, -1, false, -1, true},
        {"the largest health", -1, -1, false, 0x7FFFFFFF, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes = saved;
        auto put = [&](size_t fromEnd, int value) {
            for (int i = 0; i < 4; ++i) bytes[bytes.size() - fromEnd + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        if (c.room != -1) put(8, c.room);
        if (c.slotId != -1) put(4, c.slotId);
        if (c.health != -2) put(20, c.health);

        logged.clear();
        pods.push_back(std::make_unique<BoarderPodDrone>(0, Globals::GetNextSpaceId(), &bp));
        BoarderPodDrone &copy = *pods.back();
        copy.SetCurrentLocation(Pointf(150.0f, 120.0f));
        ships[0]->spaceDrones = {&copy};
        ships[0]->SetTarget(ships[1].get());
        // As the battle-state block restores a launched, powered drone.
        copy.SetDeployed(true);
        copy.SetPowered(true);
        copy.SetInstantPowered();
        {
            std::ofstream out("pod.sav", std::ios::binary);
            out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        const int file = FileHelper::readBinaryFile("pod.sav");
        ASSERT_GE(file, 0);
        copy.LoadState(file);
        EXPECT_EQ(FileHelper::fileDamaged(), c.damaged);
        FileHelper::closeBinaryFile(file);
        CrewDrone *again = copy.boarderDrone;
        EXPECT_TRUE(copy.bDeliveredDrone);
        EXPECT_EQ(again->GetDeployed(), c.placed);
        if (c.damaged) continue;
        if (!c.placed) {
            EXPECT_EQ(logged.size(), 1u);
            // Its boarder lost, the pod counts as destroyed.
            EXPECT_TRUE(copy.Destroyed());
            continue;
        }
        EXPECT_TRUE(logged.empty());
        EXPECT_TRUE(again->GetPowered());
        EXPECT_EQ(again->GetCurrentSlot().roomId, slot.roomId);
        EXPECT_EQ(again->GetCurrentSlot().slotId, slot.slotId);
        EXPECT_EQ(again->GetIntegerHealth(), 97);
        EXPECT_EQ(drone_kinds::Saved([&](int f) { copy.SaveState(f); }), saved);
        again->EmptySlot();
    }
}

}  // namespace

}  // namespace BoarderPodDrone_test
