// labels: unit
// Space drones: the order of construction draws, the hack roll under ion
// stun, aiming, drifting, being hit, the combat drone's orbit, rhythm and
// lifespan, the ship-repair drone's repairs, the beam's sweep end, and the
// saved records with the unset aim point.

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/CombatDrone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/ShipRepairDrone.h"
#include "Gameplay/SpaceDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

namespace SpaceDrone_test {

namespace {

using ship_fixtures::RunFrames;

// A ship as a drone sees it: a shield ellipse to orbit, points to aim at in
// turn, and a record of what reaches it.
class FakeShip : public Targetable {
public:
    FakeShip(int id, Globals::Ellipse shape) : Targetable(TYPE_SHIP), id(id), shape(shape) { hostile = true; }

    Globals::Ellipse GetShieldShape() override { return shape; }
    Pointf GetRandomTargettingPoint(bool) override
    {
        ++pointsGiven;
        const Pointf p = points[next % points.size()];
        ++next;
        return p;
    }
    int GetSpaceId() override { return id; }
    int GetOwnerId() override { return id; }
    int GetSelfId() override { return id; }
    bool IsCloaked() override { return cloaked; }
    void DamageTarget(Pointf at, Damage d) override { hits.push_back({at, d}); }

    int id;
    Globals::Ellipse shape;
    std::vector<Pointf> points{Pointf(210.0f, 190.0f), Pointf(230.0f, 170.0f)};
    size_t next = 0;
    int pointsGiven = 0;
    bool cloaked = false;
    std::vector<std::pair<Pointf, Damage>> hits;
};

Globals::Ellipse Shape(int cx, int cy, float a, float b)
{
    Globals::Ellipse e;
    e.center = Point(cx, cy);
    e.a = a;
    e.b = b;
    return e;
}

class SpaceDrones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SeedRandom(false, 11);
        ship_fixtures::SetSpeedFactor(1.0f);
        WeaponBlueprint gun;
        gun.name = "TEST_DRONE_GUN";
        gun.type = 0;
        gun.damage.iDamage = 1;
        BlueprintManager::Blueprints.weaponBlueprints["TEST_DRONE_GUN"] = gun;
        WeaponBlueprint beam;
        beam.name = "TEST_DRONE_BEAM";
        beam.type = 2;
        beam.length = 40;
        beam.damage.iDamage = 1;
        BlueprintManager::Blueprints.weaponBlueprints["TEST_DRONE_BEAM"] = beam;

        bp.name = "TEST_COMBAT";
        bp.type = DRONE_COMBAT;
        bp.power = 2;
        bp.cooldown = 1.5f;
        bp.speed = 12;
        bp.weaponBlueprint = "TEST_DRONE_GUN";
        bp.droneImage = "test_drone";
    }
    void TearDown() override
    {
        Globals::RNG.ResetForTest();
        ship_fixtures::SetSpeedFactor(1.0f);
        BlueprintManager::Blueprints.weaponBlueprints.erase("TEST_DRONE_GUN");
        BlueprintManager::Blueprints.weaponBlueprints.erase("TEST_DRONE_BEAM");
        ship_fixtures::ResetShipTables();
    }

    static void Launch(SpaceDrone &d)
    {
        d.SetPowered(true);
        d.SetDeployed(true);
    }

    // A powered combat drone of ship 0 launched around `enemy`, its first
    // waypoint at orbit angle 0 and its second at 180.
    std::unique_ptr<CombatDrone> Fighter(FakeShip &enemy)
    {
        auto d = std::make_unique<CombatDrone>(0, 7, &bp);
        d->current_angle = 270.0f;
        Globals::RNG.QueueForTest({0, 180});
        d->SetWeaponTarget(&enemy);
        d->SetMovementTarget(&enemy);
        Launch(*d);
        return d;
    }

    ship_fixtures::RecordedGraphics graphics;
    DroneBlueprint bp;
};

TEST_F(SpaceDrones, ConstructionDrawsExplosionThenAngleThenRepairs)
{
    // "explosion_random" takes one draw, the orbit angle the next.
    Globals::RNG.ResetForTest();
    Globals::RNG.QueueForTest({1, 725});
    CombatDrone combat(1, 3, &bp);
    EXPECT_EQ(Globals::RNG.DrawCount(), 2);
    EXPECT_EQ(combat.current_angle, 5.0f);
    EXPECT_EQ(combat.lifespan, SpaceDrone::UNLIMITED_LIFESPAN);
    EXPECT_EQ(combat.currentSpace, 1);
    EXPECT_EQ(combat.destinationSpace, -1);
    EXPECT_EQ(combat.Targetable::GetType(), Targetable::TYPE_DRONE);
    EXPECT_TRUE(combat.GetHostile());
    EXPECT_TRUE(SpaceDrone::IsUnset(combat.currentLocation));
    EXPECT_TRUE(SpaceDrone::IsUnset(combat.targetLocation));
    EXPECT_EQ(combat.destinationLocation, Pointf(-1.0f, -1.0f));
    EXPECT_EQ(combat.weaponCooldown, 1.5f);
    EXPECT_EQ(combat.weaponBlueprint->name, "TEST_DRONE_GUN");
    EXPECT_EQ(combat.pause, -1.0f);
    EXPECT_EQ(combat.desiredAimingAngle, -1.0f);
    EXPECT_EQ(combat.GetSpaceId(), 1);
    EXPECT_EQ(combat.GetOwnerId(), 1);
    EXPECT_EQ(combat.GetSelfId(), 3);

    // The repair count comes third: 7 mod 3 + 3.
    Globals::RNG.ResetForTest();
    bp.type = DRONE_SHIP_REPAIR;
    Globals::RNG.QueueForTest({0, 10, 7});
    ShipRepairDrone repair(0, 4, &bp);
    EXPECT_EQ(Globals::RNG.DrawCount(), 3);
    EXPECT_EQ(repair.current_angle, 10.0f);
    EXPECT_EQ(repair.lifespan, 4);

    // Each launch draws afresh; a launch of a launched drone does not.
    Globals::RNG.QueueForTest({5});
    repair.SetDeployed(true);
    EXPECT_EQ(repair.lifespan, 5);
    const long long before = Globals::RNG.DrawCount();
    repair.SetDeployed(true);
    EXPECT_EQ(Globals::RNG.DrawCount(), before);
    EXPECT_EQ(repair.lifespan, 5);
}

TEST_F(SpaceDrones, HackRollRunsWhileIonStunned)
{
    // The roll comes once the stun has lasted past a whole second above 2:
    // 48 frames of 1/16 s.  Only a stunned, launched, living drone rolls.
    struct Case {
        float ion;
        int hack;
        bool deployed;
        bool rolls;
    } cases[] = {
        {10.0f, 0, true, true},   // ion stun alone counts
        {0.0f, 2, true, true},    // a deep hack
        {0.0f, 1, true, false},   // a light hack is no stun
        {10.0f, 0, false, false}, // waiting in the ship
        {2.0f, 0, true, false},   // the stun wears off first
    };
    for (const Case &c : cases) {
        SpaceDrone d(0, 1, &bp);
        d.SetPowered(true);
        d.SetDeployed(c.deployed);
        d.ionStun = c.ion;
        d.SetHacked(c.hack);
        Globals::RNG.ResetForTest();
        for (int i = 0; i < 60; ++i) Globals::RNG.QueueForTest({19});  // never blows up
        RunFrames(47, 1.0f, [&] { d.OnLoop(); });
        EXPECT_EQ(Globals::RNG.DrawCount(), 0) << c.ion << " " << c.hack;
        RunFrames(1, 1.0f, [&] { d.OnLoop(); });
        EXPECT_EQ(Globals::RNG.DrawCount(), c.rolls ? 1 : 0) << c.ion << " " << c.hack << " " << c.deployed;
        EXPECT_EQ(d.GetStunned(), c.ion > 3.0f || c.hack > 1) << c.ion << " " << c.hack;
    }

    // A roll below 3 of 20 blows the drone up.
    Globals::RNG.ResetForTest();
    SpaceDrone d(0, 1, &bp);
    Launch(d);
    d.ionStun = 10.0f;
    Globals::RNG.QueueForTest({2});
    RunFrames(48, 1.0f, [&] { d.OnLoop(); });
    EXPECT_TRUE(d.BlowingUp());
    EXPECT_FLOAT_EQ(d.ionStun, 7.0f);
}

TEST_F(SpaceDrones, AimingTurnsInterpolatesAndWraps)
{
    const Pointf unset = SpaceDrone::UnsetPoint();
    struct Case {
        const char *what;
        float aim;
        float last;
        Pointf target;  // from (100, 100)
        float percentage;
        float force;
        float speed;
        std::vector<float> aims;  // after each call
        float desired;            // the last call's answer
    } cases[] = {
        {"350 to 10 grows through 360", 350.0f, 0.0f, unset, -1.0f, 10.0f, 1.0f, {10.0f}, 10.0f},
        {"half speed wraps then snaps", 350.0f, 0.0f, unset, -1.0f, 10.0f, 0.5f, {5.0f, 10.0f}, 10.0f},
        {"straight up aims at 270", 0.0f, 0.0f, Pointf(100.0f, 50.0f), -1.0f, -1.0f, 1.0f,
         {330.0f, 300.0f, 270.0f, 270.0f}, 270.0f},
        {"down the axis", 100.0f, 0.0f, unset, -1.0f, 90.0f, 1.0f, {90.0f}, 90.0f},
        {"far turn goes the short way", 10.0f, 0.0f, unset, -1.0f, 200.0f, 1.0f, {340.0f, 310.0f}, 200.0f},
        {"no aim point changes nothing", 42.0f, 0.0f, unset, -1.0f, -1.0f, 1.0f, {42.0f}, 42.0f},
        {"interpolated halfway", 0.0f, 0.0f, Pointf(100.0f, 150.0f), 0.5f, -1.0f, 1.0f, {45.0f}, 90.0f},
        {"interpolated across 180", 170.0f, 170.0f, Pointf(0.0f, 100.0f - 100.0f * std::tan(10.0f * 3.1415927f / 180.0f)),
         0.5f, -1.0f, 1.0f, {180.0f}, 190.0f},
    };
    for (const Case &c : cases) {
        SpaceDrone d(0, 1, &bp);
        d.aimingAngle = c.aim;
        d.lastAimingAngle = c.last;
        d.targetLocation = c.target;
        ship_fixtures::SetSpeedFactor(c.speed);
        float desired = 0.0f;
        for (size_t i = 0; i < c.aims.size(); ++i) {
            desired = d.UpdateAimingAngle(Pointf(100.0f, 100.0f), c.percentage, c.force);
            EXPECT_NEAR(d.aimingAngle, c.aims[i], 0.01f) << c.what << " call " << i;
        }
        EXPECT_NEAR(desired, c.desired, 0.01f) << c.what;
    }
}

TEST_F(SpaceDrones, DriftSlowsStopsAndIsLeashed)
{
    struct Case {
        const char *what;
        Pointf speed;
        float s;
        float pause;
        bool deployed;
        int centreX;  // the movement target's ellipse centre, x; y is 100
        Pointf moved;
        Pointf speedAfter;
    } cases[] = {
        {"loses a tenth", Pointf(4.0f, 0.0f), 1.0f, -1.0f, true, 100, Pointf(4.0f, 0.0f), Pointf(3.6f, 0.0f)},
        {"by the speed factor", Pointf(0.0f, 0.5f), 0.25f, -1.0f, true, 100, Pointf(0.0f, 0.5f), Pointf(0.0f, 0.4875f)},
        {"stops below s", Pointf(1.05f, 0.0f), 1.0f, -1.0f, true, 100, Pointf(1.05f, 0.0f), Pointf(0.0f, 0.0f)},
        {"held by a halt", Pointf(4.0f, 0.0f), 1.0f, 0.3f, true, 100, Pointf(0.0f, 0.0f), Pointf(0.0f, 0.0f)},
        {"in the ship, halted", Pointf(4.0f, 0.0f), 1.0f, 0.3f, false, 100, Pointf(0.0f, 0.0f), Pointf(0.0f, 0.0f)},
        {"in the ship", Pointf(4.0f, 0.0f), 1.0f, -1.0f, false, 100, Pointf(0.0f, 0.0f), Pointf(4.0f, 0.0f)},
        // The drone ends at x 104: 401 from a centre at -297, 400 from -296.
        {"beyond the leash", Pointf(4.0f, 0.0f), 1.0f, -1.0f, true, -297, Pointf(4.0f, 0.0f), Pointf(0.0f, 0.0f)},
        {"on the leash", Pointf(4.0f, 0.0f), 1.0f, -1.0f, true, -296, Pointf(4.0f, 0.0f), Pointf(3.6f, 0.0f)},
    };
    for (const Case &c : cases) {
        FakeShip ship(1, Shape(c.centreX, 100, 200.0f, 100.0f));
        SpaceDrone d(0, 1, &bp);
        d.SetDeployed(c.deployed);
        d.movementTarget = &ship;
        d.currentLocation = Pointf(100.0f, 100.0f);
        d.speedVector = c.speed;
        d.pause = c.pause;
        ship_fixtures::SetSpeedFactor(c.s);
        d.UpdatePoweredDown();
        EXPECT_NEAR(d.currentLocation.x - 100.0f, c.moved.x, 1e-4f) << c.what;
        EXPECT_NEAR(d.currentLocation.y - 100.0f, c.moved.y, 1e-4f) << c.what;
        EXPECT_NEAR(d.speedVector.x, c.speedAfter.x, 1e-4f) << c.what;
        EXPECT_NEAR(d.speedVector.y, c.speedAfter.y, 1e-4f) << c.what;
    }

    // While stunned the body spins 30 degrees per unit of s, back to 0 past 360.
    SpaceDrone d(0, 1, &bp);
    d.ionStun = 5.0f;
    d.hackAngle = 320.0f;
    ship_fixtures::SetSpeedFactor(1.0f);
    d.UpdatePoweredDown();
    EXPECT_EQ(d.hackAngle, 350.0f);
    d.UpdatePoweredDown();
    EXPECT_EQ(d.hackAngle, 0.0f);
}

TEST_F(SpaceDrones, HitsDodgesAndIonStun)
{
    struct Case {
        const char *what;
        Pointf finish;
        int dodge;
        bool powered;
        int queued;  // -1: no draw expected
        int damage;
        int ion;
        float ionBefore;
        int response;
        bool blown;
        float ionAfter;
        bool message;
    } cases[] = {
        {"ten units away misses", Pointf(106.0f, 108.0f), 0, true, -1, 1, 0, 0.0f, 0, false, 0.0f, false},
        {"just inside hits", Pointf(106.0f, 107.9f), 0, true, 9, 1, 0, 0.0f, 1, true, 0.0f, false},
        {"dodged below the chance", Pointf(100.0f, 100.0f), 10, true, 9, 1, 0, 0.0f, 0, false, 0.0f, true},
        {"the roll at the chance hits", Pointf(100.0f, 100.0f), 3, true, 13, 1, 0, 0.0f, 1, true, 0.0f, false},
        {"unpowered cannot dodge", Pointf(100.0f, 100.0f), 10, false, 0, 1, 0, 0.0f, 1, true, 0.0f, false},
        {"ion stuns, hull ignored", Pointf(100.0f, 100.0f), 0, true, 0, 3, 2, 7.0f, 1, false, 10.0f, false},
        {"ion is set, not added", Pointf(100.0f, 100.0f), 0, true, 0, 0, 1, 7.0f, 1, false, 5.0f, false},
        {"ion on an unpowered drone only stops", Pointf(100.0f, 100.0f), 0, false, 0, 0, 2, 0.0f, 1, false, 0.0f, false},
        {"nothing carried only stops", Pointf(100.0f, 100.0f), 0, true, 0, 0, 0, 0.0f, 1, false, 0.0f, false},
    };
    for (const Case &c : cases) {
        bp.dodge = c.dodge;
        SpaceDrone d(0, 1, &bp);
        d.SetDeployed(true);
        d.SetPowered(c.powered);
        d.currentLocation = Pointf(100.0f, 100.0f);
        d.ionStun = c.ionBefore;
        Globals::RNG.ResetForTest();
        if (c.queued >= 0) Globals::RNG.QueueForTest({c.queued});
        Damage dmg;
        dmg.iDamage = c.damage;
        dmg.iIonDamage = c.ion;
        // The start point is never tested.
        const CollisionResponse r = d.CollisionMoving(Pointf(100.0f, 100.0f), c.finish, dmg, true);
        EXPECT_EQ(r.collision_type, c.response) << c.what;
        EXPECT_EQ(r.point, Pointf(-2147483648.0f, -2147483648.0f)) << c.what;
        // The dodge roll, and the message's own placement draw.
        EXPECT_EQ(Globals::RNG.DrawCount(), (c.queued >= 0 ? 1 : 0) + (c.message ? 1 : 0)) << c.what;
        EXPECT_EQ(d.BlowingUp(), c.blown) << c.what;
        EXPECT_EQ(d.ionStun, c.ionAfter) << c.what;
        EXPECT_EQ(d.message != nullptr, c.message) << c.what;
    }

    // Never hit while waiting in the ship, dead, or already exploding.
    bp.dodge = 0;
    for (int state = 0; state < 3; ++state) {
        SpaceDrone d(0, 1, &bp);
        d.SetDeployed(state != 0);
        if (state == 1) d.SetDestroyed(true, true);
        if (state == 2) d.BlowUp(true);
        d.currentLocation = Pointf(100.0f, 100.0f);
        Globals::RNG.ResetForTest();
        Damage dmg;
        EXPECT_EQ(d.CollisionMoving(Pointf(), Pointf(100.0f, 100.0f), dmg, false).collision_type,
                  CollisionResponse::COLLISION_NONE)
            << state;
        EXPECT_EQ(Globals::RNG.DrawCount(), 0) << state;
    }
}

TEST_F(SpaceDrones, OrbitAngleIsAtLeastAQuarterTurnUnwrapped)
{
    struct Case {
        float current;
        std::vector<int> draws;
        float chosen;
    } cases[] = {
        {350.0f, {300, 10}, 10.0f},        // 340 apart when not wrapped
        {100.0f, {150, 189, 190}, 190.0f}, // 89 is too little, 90 enough
        {100.0f, {370}, 10.0f},            // modulo 360
    };
    FakeShip enemy(1, Shape(200, 200, 100.0f, 50.0f));
    for (const Case &c : cases) {
        CombatDrone d(0, 1, &bp);
        d.movementTarget = &enemy;
        d.current_angle = c.current;
        d.destinationLocation = Pointf(5.0f, 6.0f);
        d.heading = 33.0f;
        Globals::RNG.ResetForTest();
        for (int v : c.draws) Globals::RNG.QueueForTest({v});
        d.PickDestination();
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.draws.size())) << c.current;
        EXPECT_EQ(d.current_angle, c.chosen);
        EXPECT_EQ(d.lastDestination, Pointf(5.0f, 6.0f));
        EXPECT_EQ(d.oldHeading, 33.0f);
    }

    // The waypoint lies on the ellipse scaled by 1.15; the heading points to it.
    CombatDrone d(0, 1, &bp);
    d.movementTarget = &enemy;
    d.current_angle = 0.0f;
    d.destinationLocation = Pointf(200.0f, 100.0f);
    Globals::RNG.QueueForTest({90});
    d.PickDestination();
    EXPECT_NEAR(d.destinationLocation.x, 200.0f, 1e-3f);
    EXPECT_NEAR(d.destinationLocation.y, 257.5f, 1e-3f);
    EXPECT_NEAR(d.heading, 90.0f, 1e-3f);
}

TEST_F(SpaceDrones, CombatSpeedFollowsTheTargetsSize)
{
    struct Case {
        float a, b;
        float step;
    } cases[] = {
        {350.0f, 200.0f, 12.0f},
        {200.0f, 350.0f, 12.0f},
        {700.0f, 300.0f, 24.0f},
        {175.9f, 100.0f, 6.0f},  // 175 after truncation
    };
    for (const Case &c : cases) {
        FakeShip enemy(1, Shape(0, 0, c.a, c.b));
        auto d = Fighter(enemy);
        // Between the waypoints at orbit angles 0 and 180: straight along x.
        const float x0 = d->currentLocation.x;
        d->OnLoop();
        EXPECT_NEAR(x0 - d->currentLocation.x, c.step, 1e-3f) << c.a << " " << c.b;
        EXPECT_EQ(d->speedVector, d->currentLocation - Pointf(x0, 0.0f));
    }
}

TEST_F(SpaceDrones, CombatHaltsHalfASecondAndFiresAsItEnds)
{
    // A short leg: waypoints 23 apart along x.
    FakeShip enemy(1, Shape(300, 200, 10.0f, 10.0f));
    bp.speed = 350;  // 350 x 10/350: 10 per frame
    auto d = Fighter(enemy);
    ASSERT_NEAR(d->currentLocation.x, 311.5f, 1e-3f);
    ASSERT_NEAR(d->destinationLocation.x, 288.5f, 1e-3f);
    ASSERT_EQ(d->pause, -1.0f);

    std::vector<int> fired;
    std::vector<float> pauses;
    Globals::RNG.QueueForTest({0});  // the next waypoint, angle 0 again
    for (int frame = 1; frame <= 14; ++frame) {
        ship_fixtures::SetSpeedFactor(1.0f);
        d->OnLoop();
        pauses.push_back(d->pause);
        if (std::unique_ptr<Projectile> shot{d->GetNextProjectile()}) {
            fired.push_back(frame);
            EXPECT_EQ(shot->ownerId, 0);
            EXPECT_EQ(shot->currentSpace, 1);
            EXPECT_EQ(shot->target, Pointf(210.0f, 190.0f));
            EXPECT_EQ(shot->position, Pointf(std::trunc(d->currentLocation.x), std::trunc(d->currentLocation.y)));
            EXPECT_TRUE(SpaceDrone::IsUnset(d->targetLocation));
            EXPECT_FALSE(d->bFire);
        }
    }
    // Frames 1-3 fly (10, 10, 3); frame 4 finds the waypoint and halts 0.5 s,
    // counted down 1/16 s a frame to 0 in frame 11, which fires; 12 flies.
    EXPECT_EQ(fired, std::vector<int>{11});
    EXPECT_EQ(pauses[3], 0.4375f);
    EXPECT_EQ(pauses[9], 0.0625f);
    EXPECT_EQ(pauses[10], -1.0f);
    EXPECT_EQ(d->lifespan, SpaceDrone::UNLIMITED_LIFESPAN);
    EXPECT_FALSE(d->Destroyed());
    // The aim point is chosen again the frame after the shot.
    EXPECT_EQ(enemy.pointsGiven, 2);

    // Power lost during the halt: no shot follows.
    FakeShip other(1, Shape(300, 200, 10.0f, 10.0f));
    auto cut = Fighter(other);
    Globals::RNG.QueueForTest({0});
    RunFrames(6, 1.0f, [&] { cut->OnLoop(); });
    ASSERT_GT(cut->pause, 0.0f);
    cut->SetPowered(false);
    cut->OnLoop();
    EXPECT_EQ(cut->pause, -1.0f);
    EXPECT_FALSE(cut->bFire);
    cut->SetPowered(true);
    for (int frame = 0; frame < 8; ++frame) {
        cut->OnLoop();
        std::unique_ptr<Projectile> shot{cut->GetNextProjectile()};
        EXPECT_EQ(shot, nullptr) << frame;
    }
}

TEST_F(SpaceDrones, LifespanCountsFiringsAndShotsNeedAnOpenTarget)
{
    FakeShip enemy(1, Shape(300, 200, 10.0f, 10.0f));
    bp.speed = 350;
    auto d = Fighter(enemy);
    d->SetLifespan(2);
    std::vector<int> fired;
    int deadAt = -1;
    Globals::RNG.QueueForTest({0});
    for (int frame = 1; frame <= 40 && deadAt < 0; ++frame) {
        d->OnLoop();
        if (d->Destroyed()) deadAt = frame;
        if (std::unique_ptr<Projectile> shot{d->GetNextProjectile()}) fired.push_back(frame);
    }
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(deadAt, fired[1] + 1);
    EXPECT_FALSE(d->Rebuilding());

    // A cloaked target: the due shot is dropped and the cooldown restarts.
    FakeShip hidden(1, Shape(300, 200, 10.0f, 10.0f));
    auto e = Fighter(hidden);
    e->PickTarget();
    e->bFire = true;
    e->weaponCooldown = 0.0f;
    hidden.cloaked = true;
    EXPECT_EQ(e->GetNextProjectile(), nullptr);
    EXPECT_FALSE(e->bFire);
    EXPECT_EQ(e->weaponCooldown, 1.5f);
    EXPECT_TRUE(SpaceDrone::IsUnset(e->targetLocation));

    // A target that is not hostile: nothing to fire at, not launchable.
    FakeShip friendly(1, Shape(300, 200, 10.0f, 10.0f));
    friendly.hostile = false;
    auto f = Fighter(friendly);
    EXPECT_FALSE(f->HasTarget());
    EXPECT_FALSE(f->CanBeDeployed());
    f->bFire = true;
    EXPECT_EQ(f->GetNextProjectile(), nullptr);
    // It takes a hostile ship offered later, never a shot or a drone.
    SpaceDrone other(1, 9, &bp);
    f->SetWeaponTarget(&other);
    EXPECT_EQ(f->weaponTarget, &friendly);
    FakeShip hostile(1, Shape(0, 0, 1.0f, 1.0f));
    f->SetWeaponTarget(&hostile);
    EXPECT_EQ(f->weaponTarget, &hostile);
    f->SetWeaponTarget(&friendly);
    EXPECT_EQ(f->weaponTarget, &hostile);
    f->SetWeaponTarget(nullptr);
    EXPECT_EQ(f->weaponTarget, nullptr);
}

TEST_F(SpaceDrones, BeamSweepEndIsDrawnAtMost32Times)
{
    bp.weaponBlueprint = "TEST_DRONE_BEAM";
    struct Case {
        std::vector<Pointf> points;
        int given;  // points asked of the target in all
        bool equalEnds;
    } cases[] = {
        {{Pointf(50.0f, 60.0f)}, 1 + 32, true},                                  // one room only
        {{Pointf(50.0f, 60.0f), Pointf(50.0f, 60.0f), Pointf(70.0f, 60.0f)}, 1 + 2, false},
    };
    for (const Case &c : cases) {
        FakeShip enemy(1, Shape(300, 200, 10.0f, 10.0f));
        enemy.points = c.points;
        auto d = Fighter(enemy);
        d->SetLifespan(3);
        d->bFire = true;
        std::unique_ptr<Projectile> shot{d->GetNextProjectile()};
        ASSERT_NE(shot, nullptr);
        auto *beam = dynamic_cast<BeamWeapon *>(shot.get());
        ASSERT_NE(beam, nullptr);
        EXPECT_EQ(enemy.pointsGiven, c.given);
        EXPECT_EQ(beam->target1, Pointf(50.0f, 60.0f));
        EXPECT_EQ(beam->target2 == beam->target1, c.equalEnds);
        EXPECT_EQ(d->beamFinalTarget, beam->target2);
        // The sweep holds the drone half a second and counts its firing then.
        EXPECT_EQ(d->additionalPause, 0.5f);
        EXPECT_EQ(d->lifespan, 4);
        // 3/64 s a frame: below 0 in the eleventh.
        RunFrames(10, 0.75f, [&] { d->OnLoop(); });
        EXPECT_EQ(d->lifespan, 4);
        EXPECT_GT(d->additionalPause, 0.0f);
        RunFrames(1, 0.75f, [&] { d->OnLoop(); });
        EXPECT_EQ(d->lifespan, 3);
    }
}

TEST_F(SpaceDrones, ShipRepairDroneRepairsThreeTimesThenIsUsedUp)
{
    bp.type = DRONE_SHIP_REPAIR;
    bp.speed = 350;
    FakeShip own(0, Shape(300, 200, 10.0f, 10.0f));
    FakeShip enemy(1, Shape(0, 0, 100.0f, 100.0f));
    ShipRepairDrone d(0, 5, &bp);
    d.current_angle = 270.0f;
    Globals::RNG.QueueForTest({0, 180});
    d.SetWeaponTarget(&own);
    d.SetMovementTarget(&own);
    // Retargeting at the enemy changes nothing.
    d.SetWeaponTarget(&enemy);
    d.SetMovementTarget(&enemy);
    d.SetWeaponTarget(nullptr);
    EXPECT_EQ(d.weaponTarget, &own);
    EXPECT_EQ(d.movementTarget, &own);
    EXPECT_EQ(d.currentSpace, 0);

    d.SetPowered(true);
    Globals::RNG.QueueForTest({0});  // 3 repairs
    d.SetDeployed(true);
    ASSERT_EQ(d.lifespan, 3);
    int deadAt = -1;
    Globals::RNG.QueueForTest({0});
    for (int frame = 1; frame <= 60 && deadAt < 0; ++frame) {
        d.OnLoop();
        if (d.Destroyed()) deadAt = frame;
        EXPECT_EQ(d.GetNextProjectile(), nullptr);
    }
    ASSERT_EQ(own.hits.size(), 3u);
    for (const auto &[at, dmg] : own.hits) {
        EXPECT_EQ(dmg.iDamage, -1);
        EXPECT_EQ(dmg.ownerId, -1);
        EXPECT_EQ(dmg.selfId, -1);
        EXPECT_TRUE(dmg.bFriendlyFire);
        EXPECT_EQ(dmg.iIonDamage + dmg.iSystemDamage + dmg.fireChance + dmg.breachChance, 0);
    }
    EXPECT_TRUE(enemy.hits.empty());
    EXPECT_GT(deadAt, 0);
    EXPECT_FALSE(d.Rebuilding());
    EXPECT_EQ(d.GetTooltip(), Globals::Library.GetText("repair_tooltip"));

    // Waiting unpowered in its ship it is marked used up by every update.
    ShipRepairDrone waiting(0, 6, &bp);
    waiting.OnLoop();
    EXPECT_TRUE(waiting.Destroyed());
    EXPECT_FALSE(waiting.Rebuilding());
}

TEST_F(SpaceDrones, RepairWavesRunOnlyWhileHalted)
{
    bp.type = DRONE_SHIP_REPAIR;
    FakeShip own(0, Shape(300, 200, 10.0f, 10.0f));
    ShipRepairDrone d(0, 5, &bp);
    d.SetWeaponTarget(&own);
    d.SetPowered(true);
    d.pause = 0.3f;
    // 0.6 of a phase per game second: 0.0375 a frame.
    struct Step {
        int frames;
        float pause;
        std::vector<float> phases;
    } steps[] = {
        {1, 0.3f, {0.7875f, 0.2875f, 0.0375f}},
        // Frame 7: the first wave passes 1 and goes, the newest passes 0.25
        // and a new one starts (advanced in the same pass).
        {6, 0.3f, {0.5125f, 0.2625f, 0.0375f}},
        {3, -1.0f, {0.5125f, 0.2625f, 0.0375f}},  // not halted: kept as they are
        {1, 0.3f, {0.55f, 0.3f, 0.075f}},
    };
    for (const Step &step : steps) {
        d.pause = step.pause;
        RunFrames(step.frames, 1.0f, [&] { d.RenderDrone(); });
        ASSERT_EQ(d.repairBeams.size(), step.phases.size());
        for (size_t i = 0; i < step.phases.size(); ++i) EXPECT_NEAR(d.repairBeams[i], step.phases[i], 1e-5f) << i;
    }
}

TEST_F(SpaceDrones, RecordsRoundTripWithTheUnsetPoint)
{
    FakeShip enemy(1, Shape(300, 200, 120.0f, 80.0f));
    auto d = Fighter(enemy);
    RunFrames(5, 1.0f, [&] { d->OnLoop(); });
    d->destroyedTimer = 2.5f;
    d->ionStun = 1.25f;
    d->bDisrupted = true;
    d->poweredLastFrame = true;
    d->SetLifespan(9);
    // The aim point is unset, as after a shot.
    d->targetLocation = SpaceDrone::UnsetPoint();
    d->pointTarget = SpaceDrone::UnsetPoint();

    auto save = [](SpaceDrone &drone, const char *path) {
        const int file = FileHelper::createBinaryFile(path);
        drone.SaveState(file);
        FileHelper::closeBinaryFile(file);
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<unsigned char> first = save(*d, "combat.sav");
    // 1 + 2 + 12 + 6 + 3 + 2 + 1 + 2 words and the explosion's record, then
    // the combat drone's five floats.
    ASSERT_GT(first.size(), 29u * 4u + 5u * 4u);
    // The unset point overflows to the lowest int in each coordinate: the
    // point target and the aim point are words 9 to 12.
    const std::vector<unsigned char> lowest{0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80};
    EXPECT_EQ(std::vector<unsigned char>(first.begin() + 36, first.begin() + 52), lowest);

    // Loaded into a drone that already has its target, as when the ship is
    // restored before its drones.
    CombatDrone loaded(0, 7, &bp);
    loaded.SetWeaponTarget(&enemy);
    int file = FileHelper::readBinaryFile("combat.sav");
    loaded.LoadState(file);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(file);
    EXPECT_TRUE(SpaceDrone::IsUnset(loaded.targetLocation));
    EXPECT_TRUE(SpaceDrone::IsUnset(loaded.pointTarget));
    EXPECT_EQ(loaded.lifespan, 9);
    EXPECT_TRUE(loaded.bDisrupted);
    EXPECT_FLOAT_EQ(loaded.ionStun, 1.25f);
    EXPECT_NEAR(loaded.heading, d->heading, 1e-3f);
    EXPECT_EQ(save(loaded, "combat2.sav"), first);

    // Restored as unset, the point is chosen afresh instead of fired at.
    loaded.PickTarget();
    EXPECT_EQ(loaded.targetLocation, Pointf(210.0f, 190.0f));

    // The repair drone writes the same record.
    bp.type = DRONE_SHIP_REPAIR;
    ShipRepairDrone repair(0, 8, &bp);
    repair.lifespan = 4;
    repair.currentLocation = Pointf(12.5f, -3.25f);
    const std::vector<unsigned char> repairBytes = save(repair, "repair.sav");
    ShipRepairDrone back(0, 8, &bp);
    file = FileHelper::readBinaryFile("repair.sav");
    back.LoadState(file);
    FileHelper::closeBinaryFile(file);
    EXPECT_EQ(back.lifespan, 4);
    EXPECT_TRUE(SpaceDrone::IsUnset(back.lastLocation));
    EXPECT_EQ(save(back, "repair2.sav"), repairBytes);
}

}  // namespace

}  // namespace SpaceDrone_test
