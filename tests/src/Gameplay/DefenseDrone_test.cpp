// labels: unit
// Defence and super-shield drones: which offers a defence drone takes and
// which wins within a frame, the window its shots may go into, the first
// shot after launch, the orbit and its resumption after power returns, the
// super-shield drone's charge times, its cycle on a real ship with its
// restart after a power loss, and the saved records.

#include "Gameplay/DefenseDrone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/SuperShieldDrone.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/Shields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "drone_kinds_world.h"

namespace DefenseDrone_test {

namespace {

using drone_kinds::Marker;
using drone_kinds::Tick;

constexpr int MISSILE = Targetable::TYPE_MISSILE;
constexpr int ASTEROID = Targetable::TYPE_ASTEROID;
constexpr int DRONE = Targetable::TYPE_DRONE;
constexpr int LASER = Targetable::TYPE_LASER;
constexpr int POD = Targetable::TYPE_MISSILE_DRONE;
constexpr int SHIP = Targetable::TYPE_SHIP;

class DefenceDrones : public drone_kinds::DroneWorld {
protected:
    void SetUp() override
    {
        drone_kinds::DroneWorld::SetUp();
        if (HasFatalFailure()) return;
        ownShip.shape.center = Point(200, 150);
        ownShip.shape.a = 150.0f;
        ownShip.shape.b = 100.0f;
    }

    // Launched and powered around `ownShip` as the ship would do it.
    std::unique_ptr<DefenseDrone> Launch(const DroneBlueprint &bp)
    {
        auto d = std::make_unique<DefenseDrone>(0, 500, &bp);
        d->SetMovementTarget(&ownShip);
        d->SetPowered(true);
        d->SetDeployed(true);
        return d;
    }

    static bool OnEllipse(const Globals::Ellipse &e, Pointf p)
    {
        const float dx = (p.x - static_cast<float>(e.center.x)) / e.a;
        const float dy = (p.y - static_cast<float>(e.center.y)) / e.b;
        return std::fabs(dx * dx + dy * dy - 1.0f) < 1e-3f;
    }

    Marker ownShip{SHIP, 0, 0, 0};
};

struct Offer {
    int type;
    int id;
    int owner = 1;
    int space = 0;
    bool valid = true;
};

TEST_F(DefenceDrones, OffersTakenByTargetTypeAndClassWithinAFrame)
{
    struct Case {
        const char *name;
        int targetType;
        std::vector<Offer> offers;
        int expected;  // the id aimed at, -1 none
        int shotAt = -2;
        bool powered = true;
    } cases[] = {
        {"missile after asteroid", 1, {{ASTEROID, 10}, {MISSILE, 11}}, 11},
        {"asteroid after missile", 1, {{MISSILE, 11}, {ASTEROID, 10}}, 11},
        {"last missile wins", 1, {{MISSILE, 11}, {MISSILE, 12}}, 12},
        {"last asteroid wins", 1, {{ASTEROID, 10}, {ASTEROID, 13}}, 13},
        {"pod for anti-missile", 1, {{POD, 15}}, 15},
        {"pod after asteroid kept out", 1, {{ASTEROID, 10}, {POD, 15}}, 10},
        {"missile beats pod", 1, {{POD, 15}, {MISSILE, 11}}, 11},
        {"drone not anti-missile", 1, {{DRONE, 14}}, -1},
        {"laser not anti-missile", 1, {{LASER, 16}}, -1},
        {"ship not anti-missile", 1, {{SHIP, 1}}, -1},
        {"drone for anti-drone", 3, {{DRONE, 14}}, 14},
        {"pod for anti-drone", 3, {{POD, 15}}, 15},
        {"missile not anti-drone", 3, {{MISSILE, 11}}, -1},
        {"asteroid not anti-drone", 3, {{ASTEROID, 10}}, -1},
        {"laser then missile", 4, {{LASER, 16}, {MISSILE, 11}}, 11},
        {"laser then asteroid", 4, {{LASER, 16}, {ASTEROID, 10}}, 10},
        {"asteroid keeps laser out", 4, {{ASTEROID, 10}, {LASER, 16}}, 10},
        {"drone not general", 4, {{DRONE, 14}}, -1},
        {"asteroid not type 2", 2, {{ASTEROID, 10}}, -1},
        {"ship for type 0", 0, {{SHIP, 1}}, 1},
        {"own side's missile", 1, {{MISSILE, 11, 0}}, -1},
        {"missile in the other space", 1, {{MISSILE, 11, 1, 1}}, -1},
        {"missile no longer valid", 1, {{MISSILE, 11, 1, 0, false}}, -1},
        {"unpowered drone", 1, {{MISSILE, 11}}, -1, -2, false},
        {"aimed before: anti-missile moves on", 1, {{MISSILE, 11}}, -1, 11},
        {"aimed before: general moves on", 4, {{MISSILE, 11}}, -1, 11},
        {"aimed before: anti-drone keeps it", 3, {{DRONE, 14}}, 14, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DroneBlueprint bp = DefenceBlueprint(c.targetType);
        std::unique_ptr<DefenseDrone> d = Launch(bp);
        d->SetPowered(c.powered);
        d->shotAtTargetId = c.shotAt;
        std::vector<std::unique_ptr<Marker>> markers;
        for (const Offer &o : c.offers) {
            markers.push_back(std::make_unique<Marker>(o.type, o.id, o.owner, o.space));
            markers.back()->valid = o.valid;
            markers.back()->at = Pointf(100.0f + static_cast<float>(o.id), 50.0f);
            markers.back()->speed = Pointf(1.0f, 2.0f);
            d->SetWeaponTarget(markers.back().get());
        }
        EXPECT_EQ(d->currentTargetId, c.expected);
        if (c.expected == -1) {
            EXPECT_TRUE(SpaceDrone::IsUnset(d->targetLocation));
            EXPECT_EQ(d->currentTargetType, Targetable::TYPE_OTHER);
            continue;
        }
        EXPECT_EQ(d->targetLocation, Pointf(100.0f + static_cast<float>(c.expected), 50.0f));
        EXPECT_EQ(d->targetSpeed, Pointf(1.0f, 2.0f));
        EXPECT_EQ(d->weaponTarget, nullptr);
    }
}

TEST_F(DefenceDrones, EachFrameStartsAFreshChoice)
{
    const DroneBlueprint bp = DefenceBlueprint(4);
    std::unique_ptr<DefenseDrone> d = Launch(bp);
    Marker missile(MISSILE, 11, 1, 0), laser(LASER, 16, 1, 0);
    d->SetWeaponTarget(&missile);
    d->SetWeaponTarget(&laser);
    EXPECT_EQ(d->currentTargetId, 11);
    Tick();
    d->OnLoop();
    d->SetWeaponTarget(&laser);
    EXPECT_EQ(d->currentTargetId, 16);
    EXPECT_EQ(d->currentTargetType, LASER);
}

TEST_F(DefenceDrones, AimsOnlyWithTheGunOnALedPointInsideTheWindow)
{
    struct Case {
        const char *name;
        Pointf at;
        Pointf speed;
        int frames;  // until the gun is on the led point; 0 never
        Pointf led;
    } cases[] = {
        {"right, inside", {449.0f, 100.0f}, {0.0f, 0.0f}, 1, {449.0f, 100.0f}},
        {"right, on the edge", {450.0f, 100.0f}, {0.0f, 0.0f}, 0, {}},
        // 90 degrees at 8 degrees a frame: the twelfth turn passes it.
        {"below, inside", {100.0f, 449.5f}, {0.0f, 0.0f}, 12, {100.0f, 449.5f}},
        {"below, on the edge", {100.0f, 450.0f}, {0.0f, 0.0f}, 0, {}},
        {"left, inside", {-149.0f, 100.0f}, {0.0f, 0.0f}, 23, {-149.0f, 100.0f}},
        {"left, on the edge", {-150.0f, 100.0f}, {0.0f, 0.0f}, 0, {}},
        {"above, on the edge", {100.0f, -150.0f}, {0.0f, 0.0f}, 0, {}},
        // Shot speed 60 x 16/60 = 16 a frame: 100 away across a 2-a-frame
        // drift takes 100 / sqrt(16^2 - 2^2) frames.
        {"led down, inside", {200.0f, 100.0f}, {0.0f, 2.0f}, 1, {200.0f, 100.0f + 200.0f / std::sqrt(252.0f)}},
        // Inside itself, but its led point is far past the edge.
        {"led out of the window", {440.0f, 100.0f}, {5.0f, 0.0f}, 0, {}},
    };
    const DroneBlueprint bp = DefenceBlueprint(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<DefenseDrone> d = Launch(bp);
        d->currentLocation = Pointf(100.0f, 100.0f);
        d->aimingAngle = 0.0f;
        Marker missile(MISSILE, 11, 1, 0);
        missile.at = c.at;
        missile.speed = c.speed;
        int aimedAt = 0;
        for (int frame = 1; frame <= 60 && aimedAt == 0; ++frame) {
            Tick();
            d->SetWeaponTarget(&missile);
            d->PickTarget();
            if (d->HasTarget()) aimedAt = frame;
            // Until the gun is on it nothing counts as aimed at.
            if (aimedAt == 0) {
                EXPECT_EQ(d->shotAtTargetId, -2);
            }
        }
        EXPECT_EQ(aimedAt, c.frames);
        if (c.frames == 0) continue;
        EXPECT_EQ(d->shotAtTargetId, 11);
        EXPECT_NEAR(d->targetLocation.x, c.led.x, 1e-3f);
        EXPECT_NEAR(d->targetLocation.y, c.led.y, 1e-3f);
        EXPECT_EQ(d->aimingAngle, d->desiredAimingAngle);
    }
}

TEST_F(DefenceDrones, FirstShotOneSecondAfterLaunchThenHeldUntilOnTarget)
{
    const DroneBlueprint bp = DefenceBlueprint(1);
    std::unique_ptr<DefenseDrone> d = Launch(bp);
    EXPECT_FLOAT_EQ(d->weaponCooldown, 1.0f);
    int frames = 0;
    while (!d->bFire && frames < 200) {
        Tick();
        d->OnLoop();
        ++frames;
    }
    // 60 frames of 1/60 s, one more where the sum stays a hair above 0.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);

    // Nothing to shoot: it waits with the shot due.
    for (int i = 0; i < 30; ++i) {
        Tick();
        d->OnLoop();
        EXPECT_EQ(d->GetNextProjectile(), nullptr);
    }
    EXPECT_TRUE(d->bFire);
    EXPECT_EQ(d->weaponCooldown, -1.0f);

    // A missile straight along the gun: the shot leaves this frame.
    Tick();
    d->OnLoop();
    const float rad = d->aimingAngle * 3.1415927f / 180.0f;
    Marker missile(MISSILE, 11, 1, 0);
    missile.at = d->currentLocation + Pointf(std::cos(rad), std::sin(rad)) * 40.0f;
    d->SetWeaponTarget(&missile);
    std::unique_ptr<Projectile> shot(d->GetNextProjectile());
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(d->bFire);
    EXPECT_FLOAT_EQ(d->weaponCooldown, bp.cooldown);
    EXPECT_EQ(d->shotAtTargetId, 11);
    // The same missile is not taken again.
    d->OnLoop();
    d->SetWeaponTarget(&missile);
    EXPECT_TRUE(SpaceDrone::IsUnset(d->targetLocation));
}

TEST_F(DefenceDrones, CirclesItsShipAndResumesTheOrbitWhereItDrifted)
{
    const DroneBlueprint bp = DefenceBlueprint(1);
    std::unique_ptr<DefenseDrone> d = Launch(bp);
    EXPECT_TRUE(OnEllipse(ownShip.shape, d->currentLocation));
    EXPECT_TRUE(OnEllipse(ownShip.shape, d->destinationLocation));
    // Another ship given later does not take it away.
    Marker enemy(SHIP, 1, 1, 1);
    d->SetMovementTarget(&enemy);
    EXPECT_EQ(d->movementTarget, &ownShip);
    EXPECT_EQ(d->currentSpace, 0);

    // Each offset from the centre: the new waypoint lies on the ellipse in
    // the same direction.
    const Pointf offsets[] = {{30.0f, 40.0f}, {-30.0f, 40.0f}, {-50.0f, -10.0f}, {20.0f, -70.0f}};
    for (Pointf off : offsets) {
        SCOPED_TRACE(std::to_string(off.x) + "," + std::to_string(off.y));
        d->SetPowered(false);
        Tick();
        d->OnLoop();
        d->currentLocation = Pointf(ownShip.shape.center) + off;
        d->SetPowered(true);
        const Pointf way = d->destinationLocation - Pointf(ownShip.shape.center);
        EXPECT_TRUE(OnEllipse(ownShip.shape, d->destinationLocation));
        EXPECT_NEAR(way.x * off.y - way.y * off.x, 0.0f, 0.05f * way.Magnitude());
        EXPECT_GT(way.Dot(off), 0.0f);
    }
}

TEST_F(DefenceDrones, TooltipsByTargetTypeAndSide)
{
    struct Case {
        int targetType;
        int ship;
        const char *id;
    } cases[] = {
        {1, 0, "defense_friendly"},   {1, 1, "defense_enemy"},       {4, 0, "defense_2_friendly"},
        {4, 1, "defense_2_enemy"},    {3, 0, "anti_combat_friendly"}, {3, 1, "anti_combat_enemy"},
    };
    for (const Case &c : cases) {
        const DroneBlueprint bp = DefenceBlueprint(c.targetType);
        DefenseDrone d(c.ship, 500, &bp);
        EXPECT_EQ(d.GetTooltip(), Globals::Library.GetText(c.id)) << c.id;
        EXPECT_FALSE(d.GetTooltip().empty()) << c.id;
    }
}

class SuperShieldDrones : public DefenceDrones {
protected:
    static DroneBlueprint ShieldBlueprint()
    {
        DroneBlueprint bp = *BlueprintManager::Blueprints.GetDroneBlueprint("DRONE_SHIELD");
        EXPECT_EQ(bp.type, DRONE_SHIELD);
        return bp;
    }
};

TEST_F(SuperShieldDrones, ChargeTimeGrowsWithTheBarsAlreadyUp)
{
    const DroneBlueprint bp = ShieldBlueprint();
    SuperShieldDrone d(0, 500, &bp);
    EXPECT_FLOAT_EQ(d.GetWeaponCooldown(), 8.0f);
    const float expected[] = {8.0f, 10.0f, 13.0f, 16.0f, 20.0f, 20.0f};
    d.SetMovementTarget(&ownShip);
    for (int bars = 0; bars <= 5; ++bars) {
        ownShip.power.super = {bars, 5};
        EXPECT_FLOAT_EQ(d.GetWeaponCooldown(), expected[bars]) << bars << " bars";
    }
    // Giving a target restarts the charge at the current length.
    ownShip.power.super = {2, 5};
    d.weaponCooldown = 0.3f;
    d.SetMovementTarget(&ownShip);
    EXPECT_FLOAT_EQ(d.weaponCooldown, 13.0f);
    EXPECT_FALSE(d.HasTarget());
    EXPECT_EQ(d.GetTooltip(), Globals::Library.GetText("shield_tooltip"));
}

class SuperShieldOnShip : public SuperShieldDrones {
protected:
    void SetUp() override
    {
        SuperShieldDrones::SetUp();
        if (HasFatalFailure()) return;
        ship = std::make_unique<ShipManager>(0);
        ASSERT_TRUE(ship->OnInit(BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD"), 0));
        ASSERT_NE(ship->shieldSystem, nullptr);
        bp = ShieldBlueprint();
        drone = std::make_unique<SuperShieldDrone>(0, 500, &bp);
        drone->SetMovementTarget(ship.get());
        drone->SetWeaponTarget(ship.get());
        drone->SetShieldSystem(ship->shieldSystem);
        drone->SetPowered(true);
        drone->SetDeployed(true);
    }
    void TearDown() override
    {
        drone.reset();
        ship.reset();
        SuperShieldDrones::TearDown();
    }

    int Bars() { return ship->GetShieldPower().super.first; }

    // Frames until the bars change, at most `limit`.
    int FramesToNextBar(int limit)
    {
        const int before = Bars();
        for (int n = 1; n <= limit; ++n) {
            Tick();
            drone->OnLoop();
            if (Bars() != before) return n;
        }
        return -1;
    }

    DroneBlueprint bp;
    std::unique_ptr<ShipManager> ship;
    std::unique_ptr<SuperShieldDrone> drone;
};

TEST_F(SuperShieldOnShip, AddsABarAfterEachChargeAndHaltsWhileGlowing)
{
    EXPECT_EQ(Bars(), 0);
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 8.0f);
    // 8 s of 60 frames, give or take the frame the sum crosses 0 in.
    int n = FramesToNextBar(1000);
    EXPECT_NEAR(n, 480, 1);
    EXPECT_EQ(Bars(), 1);
    // Activation halfway through the three seconds of glow.
    EXPECT_NEAR(drone->glowAnimation, 1.5f, 0.05f);
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 10.0f);

    // 10 s with one bar up; the drone stands still over the last second
    // and a half.
    Pointf halted;
    for (int i = 0; i < 600 - 80; ++i) {
        Tick();
        drone->OnLoop();
    }
    halted = drone->currentLocation;
    n = FramesToNextBar(200);
    EXPECT_NEAR(n + 520, 600, 1);
    EXPECT_EQ(drone->currentLocation, halted);
    EXPECT_EQ(Bars(), 2);
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 13.0f);
}

TEST_F(SuperShieldOnShip, PowerLossOrRecallRestartsTheWholeCharge)
{
    // A second before activation the power goes for one frame.
    for (int i = 0; i < 420; ++i) {
        Tick();
        drone->OnLoop();
    }
    drone->SetPowered(false);
    Tick();
    drone->OnLoop();
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 8.0f);
    EXPECT_EQ(drone->glowAnimation, -1.0f);
    drone->SetPowered(true);
    EXPECT_NEAR(FramesToNextBar(1000), 480, 2);

    // Recalled and launched again: a full charge from the launch.
    drone->SetDeployed(false);
    Tick();
    drone->OnLoop();
    drone->SetDeployed(true);
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 10.0f);
    EXPECT_NEAR(FramesToNextBar(1000), 600, 2);
}

TEST_F(SuperShieldOnShip, RecordsRoundTripByteForByte)
{
    for (int i = 0; i < 400; ++i) {
        Tick();
        drone->OnLoop();
    }
    ASSERT_GT(drone->glowAnimation, 0.0f);
    const auto saved = drone_kinds::Saved([&](int f) { drone->SaveState(f); });
    SuperShieldDrone copy(0, 501, &bp);
    drone_kinds::Load(saved, [&](int f) { copy.LoadState(f); });
    EXPECT_NEAR(copy.glowAnimation, drone->glowAnimation, 0.001f);
    EXPECT_EQ(drone_kinds::Saved([&](int f) { copy.SaveState(f); }), saved);
    // The glow is the one field added to the space drone record.
    const auto base = drone_kinds::Saved([&](int f) { drone->SpaceDrone::SaveState(f); });
    EXPECT_EQ(saved.size(), base.size() + 4);

    // A defence drone writes the space drone record alone, the unset aim
    // point included.
    const DroneBlueprint dbp = DefenceBlueprint(1);
    std::unique_ptr<DefenseDrone> d = Launch(dbp);
    for (int i = 0; i < 30; ++i) {
        Tick();
        d->OnLoop();
    }
    const auto defence = drone_kinds::Saved([&](int f) { d->SaveState(f); });
    DefenseDrone again(0, 502, &dbp);
    drone_kinds::Load(defence, [&](int f) { again.LoadState(f); });
    EXPECT_TRUE(SpaceDrone::IsUnset(again.targetLocation));
    EXPECT_EQ(drone_kinds::Saved([&](int f) { again.SaveState(f); }), defence);
}

}  // namespace

}  // namespace DefenseDrone_test
