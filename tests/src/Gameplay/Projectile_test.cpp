// labels: unit
// The base shot: flight onto its target point and on along its heading,
// entry into the target's space, the collision outcomes against a ship
// through the shot driver, shots meeting shots, death, side points, filling
// from a blueprint and the interfaces' neutral answers.

#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"
#include "shot_driver.h"

#include <cmath>

namespace Projectile_test {

namespace {

using shot_driver::ShotDriver;
using shot_driver::TestTarget;

class Shots : public shot_driver::ShotTest {};

TEST_F(Shots, FlightLandsOnTheTargetThenFollowsTheHeading)
{
    Projectile shot(Pointf(0.0f, 0.0f), 1, 1, Pointf(100.0f, 0.0f));
    shot.speed_magnitude = 30.0f;
    shot.heading = 90.0f;  // not towards the target: after it, the heading rules
    const float xs[] = {30.0f, 60.0f, 90.0f, 100.0f};
    for (float x : xs) {
        shot.OnUpdate();
        EXPECT_EQ(shot.position, Pointf(x, 0.0f));
    }
    EXPECT_TRUE(shot.passedTarget);
    EXPECT_EQ(shot.speed, Pointf(10.0f, 0.0f));
    shot.OnUpdate();
    EXPECT_NEAR(shot.position.x, 100.0f, 1e-4);
    EXPECT_NEAR(shot.position.y, 30.0f, 1e-4);
    EXPECT_EQ(shot.last_position, Pointf(100.0f, 0.0f));

    // At speed factor 2 the step doubles; a shot of speed 0 stays put.
    Projectile fast(Pointf(0.0f, 0.0f), 1, 1, Pointf(500.0f, 0.0f));
    fast.speed_magnitude = 30.0f;
    ship_fixtures::SetSpeedFactor(2.0f);
    fast.OnUpdate();
    EXPECT_EQ(fast.position, Pointf(60.0f, 0.0f));
    Projectile still(Pointf(5.0f, 5.0f), 1, 1, Pointf(500.0f, 0.0f));
    still.OnUpdate();
    EXPECT_EQ(still.position, Pointf(5.0f, 5.0f));
    EXPECT_FALSE(still.passedTarget);
}

TEST_F(Shots, HeadingPointsAtTheTarget)
{
    struct Case {
        Pointf target;
        float heading;
    } cases[] = {
        {Pointf(10.0f, 0.0f), 0.0f},   {Pointf(0.0f, 10.0f), 90.0f},   {Pointf(0.0f, -10.0f), -90.0f},
        {Pointf(-10.0f, 0.0f), 180.0f}, {Pointf(-10.0f, -10.0f), -135.0f},
        {Pointf(0.0f, 0.0f), 90.0f},  // standing on it
    };
    for (const Case &c : cases) {
        Projectile shot(Pointf(0.0f, 0.0f), 0, 0, c.target);
        shot.ComputeHeading();
        EXPECT_NEAR(shot.heading, c.heading, 1e-3) << c.target.x << "," << c.target.y;
    }
}

TEST_F(Shots, EntryDrawsItsAngleOnceAndKeepsIt)
{
    Projectile shot(Pointf(700.0f, 0.0f), 0, 1, Pointf(300.0f, 200.0f));
    EXPECT_EQ(shot.GetSpaceId(), 0);
    Globals::RNG.QueueForTest({450});  // 90 degrees: straight below (200, 200)
    shot.EnterDestinationSpace();
    EXPECT_EQ(shot.GetSpaceId(), 1);
    EXPECT_EQ(shot.entryAngle, 90.0f);
    EXPECT_NEAR(shot.position.x, 200.0f, 1e-3);
    EXPECT_NEAR(shot.position.y, 800.0f, 1e-3);
    EXPECT_EQ(shot.last_position, shot.position);
    EXPECT_NEAR(shot.heading, -80.5377f, 1e-3);  // towards (300, 200): dx 100, dy -600

    const long long draws = Globals::RNG.DrawCount();
    shot.EnterDestinationSpace();
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_EQ(shot.entryAngle, 90.0f);

    Projectile given(Pointf(700.0f, 0.0f), 0, 1, Pointf(300.0f, 200.0f));
    given.entryAngle = 180.0f;
    given.EnterDestinationSpace();
    EXPECT_EQ(Globals::RNG.DrawCount(), draws);
    EXPECT_NEAR(given.position.x, -400.0f, 1e-3);
    EXPECT_NEAR(given.position.y, 200.0f, 1e-3);
}

TEST_F(Shots, DriverCarriesAShotAcrossAndItHitsItsRoom)
{
    ship_fixtures::TestShip ship(1);
    ship_fixtures::BuildThreeRooms(ship);
    TestTarget enemy(1);
    TestTarget player(0);
    ShotDriver space;
    space.ships = {&player, &enemy};
    // Fired right from the player's ship at room 1 of the enemy (centre 140, 70).
    Projectile *shot = space.Add(new Projectile(Pointf(700.0f, 100.0f), 0, 1, Pointf(140.0f, 70.0f)));
    shot->speed_magnitude = 40.0f;
    shot->entryAngle = 0.0f;  // enters at (800, 200)

    const int id = shot->GetSelfId();
    // 700 -> 740 -> 780 -> 820: the frame after it passed 800 it is carried over.
    space.RunUntil(3, [] { return false; });
    EXPECT_EQ(shot->GetSpaceId(), 0);
    EXPECT_NEAR(shot->position.x, 820.0f, 1e-3);
    space.Frame();
    EXPECT_EQ(shot->GetSpaceId(), 1);
    EXPECT_TRUE(player.paths.empty()) << "never tested against its own ship";

    const int frames = space.RunUntil(40, [&] { return !space.Contains(shot); });
    EXPECT_LT(frames, 40);
    ASSERT_EQ(enemy.Of("area").size(), 1u);
    EXPECT_EQ(enemy.Of("area")[0].at, Pointf(140.0f, 70.0f));
    EXPECT_FALSE(enemy.Of("area")[0].forceHit);
    EXPECT_EQ(enemy.Of("area")[0].damage.selfId, id);
}

// A shot in the enemy's space flying down onto room 1's centre, through a
// shield ellipse of radius 100 round it.
struct Outcome {
    const char *name;
    int layers;
    int piercing;
    bool super;
    bool dodge;
    float solidRadius;
    bool validLocation;
    Pointf aim;
    // What happens.
    bool area;
    bool forced;
    bool exploded;
    bool missed;
    bool hitTarget;
};

TEST_F(Shots, CollisionOutcomes)
{
    const Pointf room(140.0f, 70.0f);
    const Pointf outside(600.0f, 70.0f);
    const Outcome cases[] = {
        {"open", 0, 0, false, false, 0, true, room, true, false, true, false, false},
        {"shields stop it", 2, 1, false, false, 0, true, room, false, false, true, true, true},
        {"pierced, arrival forced", 2, 2, false, false, 0, true, room, true, true, true, false, true},
        {"super shield stops any piercing", 1, 5, true, false, 0, true, room, false, false, true, true, true},
        {"super shield alone", 0, 5, true, false, 0, true, room, false, false, true, true, true},
        {"dodged", 1, 0, false, true, 0, true, room, false, false, false, true, false},
        {"struck the hull", 0, 0, false, false, 30, true, room, false, false, true, true, false},
        {"no room there: a miss", 0, 0, false, false, 0, true, outside, false, false, false, true, false},
        {"no room, invalid location", 0, 0, false, false, 0, false, outside, false, false, true, false, false},
    };
    for (const Outcome &c : cases) {
        SCOPED_TRACE(c.name);
        ship_fixtures::ResetShipTables();
        ship_fixtures::TestShip ship(1);
        ship_fixtures::BuildThreeRooms(ship);
        TestTarget enemy(1);
        enemy.shield.center = Point(140, 70);
        enemy.shield.a = enemy.shield.b = 100.0f;
        enemy.layers = c.layers;
        enemy.superShield = c.super;
        enemy.dodge = c.dodge;
        enemy.solidRadius = c.solidRadius;
        enemy.validLocation = c.validLocation;
        ShotDriver space;
        space.ships = {&enemy};
        Projectile *shot = space.Add(new Projectile(Pointf(c.aim.x, 400.0f), 0, 1, c.aim));
        shot->currentSpace = 1;
        shot->speed_magnitude = 20.0f;
        shot->damage.iShieldPiercing = c.piercing;
        shot->ComputeHeading();
        bool exploded = false, missed = false, hitTarget = false;
        for (int i = 0; i < 200 && space.Contains(shot); ++i) {
            exploded = exploded || shot->death_animation.Running();
            missed = shot->missed;
            hitTarget = shot->hitTarget;
            space.Frame();
        }
        EXPECT_FALSE(space.Contains(shot)) << "a shot ends: exploded, or killed leaving the space";
        const auto area = enemy.Of("area");
        EXPECT_EQ(!area.empty(), c.area);
        if (!area.empty()) {
            EXPECT_EQ(area.size(), 1u);
            EXPECT_EQ(area[0].forceHit, c.forced);
            EXPECT_EQ(area[0].at, c.aim);
        }
        EXPECT_EQ(exploded, c.exploded);
        EXPECT_EQ(missed, c.missed);
        EXPECT_EQ(hitTarget, c.hitTarget);
    }
}

// Overrides nothing but what it must.
class Bare : public Collideable {
public:
    explicit Bare(int space) : space(space) {}
    CollisionResponse CollisionMoving(Pointf, Pointf, Damage, bool) override { return CollisionResponse(); }
    int GetSpaceId() override { return space; }
    int GetSelfId() override { return 7; }
    int GetOwnerId() override { return 7; }
    int space;
};

TEST_F(Shots, AnObjectWithDefaultsTakesNothingAndTheArrivalIsAMiss)
{
    Bare bare(1);
    Projectile shot(Pointf(0.0f, 0.0f), 1, 1, Pointf(10.0f, 0.0f));
    shot.speed_magnitude = 20.0f;
    shot.OnUpdate();
    shot.CollisionCheck(&bare);
    EXPECT_TRUE(shot.missed);
    EXPECT_FALSE(shot.death_animation.Running());
    EXPECT_FALSE(bare.GetDodged());
    EXPECT_FALSE(bare.DamageBeam(Pointf(), Pointf(), Damage()));
    EXPECT_FALSE(bare.DamageShield(Pointf(), Damage(), true));
    EXPECT_EQ(bare.GetSuperShield(), Pointf(-1.0f, -1.0f));

    // Another space, or the shot's own owner: not even a path test.
    Bare away(0);
    Projectile other(Pointf(0.0f, 0.0f), 1, 1, Pointf(10.0f, 0.0f));
    other.speed_magnitude = 20.0f;
    other.OnUpdate();
    other.CollisionCheck(&away);
    EXPECT_FALSE(other.missed);
}

TEST_F(Shots, ShotsOfDifferentOwnersDestroyEachOtherWithinTenPixels)
{
    struct Case {
        float gap;
        int ownerB;
        bool collide;
    } cases[] = {{5.0f, 0, true}, {9.9f, 0, true}, {10.0f, 0, false}, {5.0f, 1, false}};
    for (const Case &c : cases) {
        Projectile a(Pointf(100.0f, 100.0f), 1, 1, Pointf(300.0f, 300.0f));
        Projectile b(Pointf(100.0f + c.gap, 100.0f), c.ownerB, 1, Pointf(300.0f, 300.0f));
        b.currentSpace = 1;
        a.CollisionCheck(&b);
        EXPECT_EQ(a.StartedDeath(), c.collide) << c.gap << " " << c.ownerB;
        EXPECT_EQ(b.StartedDeath(), c.collide) << c.gap << " " << c.ownerB;
        EXPECT_FALSE(a.StartedDeath()) << "answers once";
        // A dying shot is no longer struck.
        if (c.collide) {
            EXPECT_EQ(b.CollisionMoving(a.position, a.position, Damage(), false).collision_type,
                      CollisionResponse::COLLISION_NONE);
        }
    }
}

TEST_F(Shots, DeathPlaysOutThroughDead)
{
    Projectile shot(Pointf(0.0f, 0.0f), 1, 1, Pointf(10.0f, 0.0f));
    EXPECT_TRUE(shot.ValidTarget());
    EXPECT_FALSE(shot.Dead());
    shot.CollisionMoving(Pointf(), Pointf(0.0f, 0.0f), Damage(), false);
    EXPECT_FALSE(shot.ValidTarget());
    // explosion_missile1 lasts 0.5 s: it reaches its end on the 8th frame at
    // speed factor 1 and is done on the step after.
    int calls = 1;
    while (!shot.Dead() && calls < 100) ++calls;
    EXPECT_EQ(calls, 9);
    // Dying, the shot holds still.
    const Pointf at = shot.position;
    shot.speed_magnitude = 50.0f;
    shot.OnUpdate();
    EXPECT_EQ(shot.position, at);
    EXPECT_TRUE(shot.StartedDeath());
    EXPECT_TRUE(shot.ValidTarget());

    Projectile killed(Pointf(0.0f, 0.0f), 1, 1, Pointf(10.0f, 0.0f));
    killed.Kill();
    EXPECT_TRUE(killed.Dead());
}

TEST_F(Shots, RandomSidePoints)
{
    struct Case {
        int side;
        Pointf point;
        int draws;
    } cases[] = {
        {Projectile::DIR_LEFT, Pointf(-400.0f, 799.0f), 1},
        {Projectile::DIR_RIGHT, Pointf(800.0f, 399.0f), 1},  // the upper half only
        {Projectile::DIR_TOP, Pointf(799.0f, -400.0f), 1},
        {Projectile::DIR_BOTTOM, Pointf(799.0f, 800.0f), 1},
        {Projectile::DIR_HORIZONTAL, Pointf(-1.0f, -1.0f), 0},
        {Projectile::DIR_ALL, Pointf(-1.0f, -1.0f), 0},
    };
    for (const Case &c : cases) {
        Globals::RNG.ResetForTest();
        Globals::RNG.QueueForTest({1599});
        EXPECT_EQ(Projectile::RandomSidePoint(c.side), c.point) << c.side;
        EXPECT_EQ(Globals::RNG.DrawCount(), c.draws) << c.side;
    }
    Globals::RNG.ResetForTest();
    for (int i = 0; i < 200; ++i) EXPECT_LT(Projectile::RandomSidePoint(Projectile::DIR_RIGHT).y, 400.0f);
}

TEST_F(Shots, InitializeFillsFromTheBlueprint)
{
    WeaponBlueprint bp;
    bp.effects.hitShipSounds = {"hit"};
    bp.effects.hitShieldSounds = {"shield"};
    bp.effects.missSounds = {"miss"};
    bp.effects.image = "shot_strip";
    bp.damage.iDamage = 4;
    bp.damage.iIonDamage = 2;
    bp.damage.stunChance = 3;
    bp.explosion = "explosion1";
    bp.color = GL_Color(10.0f, 20.0f, 30.0f, 1.0f);

    struct Case {
        float speed;
        int droneTargetable;
        float expectSpeed;
        int expectKind;
    } cases[] = {{0.0f, -1, 7.0f, Targetable::TYPE_OTHER},
                 {45.0f, 0, 45.0f, Targetable::TYPE_LASER},
                 {-3.0f, 2, 7.0f, Targetable::TYPE_ASTEROID}};
    for (const Case &c : cases) {
        bp.speed = c.speed;
        bp.drone_targetable = c.droneTargetable;
        Projectile shot(Pointf(0.0f, 0.0f), 0, 1, Pointf(10.0f, 0.0f));
        shot.speed_magnitude = 7.0f;
        shot.Initialize(&bp);
        EXPECT_EQ(shot.speed_magnitude, c.expectSpeed);
        EXPECT_EQ(shot.Targetable::GetType(), c.expectKind);
        EXPECT_EQ(shot.GetType(), Projectile::KIND_PROJECTILE);
        EXPECT_EQ(shot.hitSolidSound, "hit");
        EXPECT_EQ(shot.hitShieldSound, "shield");
        EXPECT_EQ(shot.missSound, "miss");
        EXPECT_EQ(shot.damage.iDamage, 4);
        EXPECT_EQ(shot.damage.iIonDamage, 2);
        EXPECT_EQ(shot.damage.stunChance, 3);
        EXPECT_EQ(shot.flight_animation.GetAnimationName(), "shot_strip");
        EXPECT_TRUE(shot.flight_animation.Running());
        EXPECT_TRUE(shot.flight_animation.tracker.loop);
        EXPECT_EQ(shot.death_animation.GetAnimationName(), "explosion1");
        EXPECT_EQ(shot.color.b, 30.0f);
    }

    // No explosion named: the default stays; an unknown blueprint name fills
    // from the empty default blueprint.
    Projectile plain(Pointf(0.0f, 0.0f), 0, 1, Pointf(10.0f, 0.0f));
    EXPECT_EQ(plain.damage.iDamage, 1);
    EXPECT_EQ(plain.Targetable::GetType(), Targetable::TYPE_OTHER);
    EXPECT_TRUE(plain.GetHostile());
    EXPECT_EQ(plain.death_animation.GetAnimationName(), "explosion_missile1");
    plain.Initialize("NO_SUCH_WEAPON");
    EXPECT_EQ(plain.speed_magnitude, 0.0f);
    EXPECT_EQ(plain.death_animation.GetAnimationName(), "explosion_missile1");
}

TEST_F(Shots, SelfIdsAreDrawnInOrderAndAnsweredAlike)
{
    Projectile a(Pointf(0.0f, 0.0f), 0, 1, Pointf(10.0f, 0.0f));
    Projectile b(Pointf(0.0f, 0.0f), 0, 1, Pointf(10.0f, 0.0f));
    EXPECT_GE(a.GetSelfId(), 101);
    EXPECT_EQ(b.GetSelfId(), a.GetSelfId() + 1);
    Targetable &t = b;
    Collideable &c = b;
    EXPECT_EQ(t.GetSelfId(), c.GetSelfId());
    EXPECT_EQ(t.GetOwnerId(), 0);
    EXPECT_EQ(t.GetSpaceId(), c.GetSpaceId());
    EXPECT_EQ(t.GetWorldCenterPoint(), Pointf(0.0f, 0.0f));
}

// Overrides only the random point.
class OnlyPoint : public Targetable {
public:
    OnlyPoint() : Targetable(TYPE_DRONE) {}
    Pointf GetRandomTargettingPoint(bool valuable) override
    {
        asked.push_back(valuable);
        return Pointf(3.0f, 4.0f);
    }
    int GetOwnerId() override { return 1; }
    int GetSelfId() override { return 1; }
    std::vector<bool> asked;
};

TEST(TargetingDefaults, NeutralAnswers)
{
    OnlyPoint t;
    EXPECT_EQ(t.GetAllTargettingPoints(), std::vector<Pointf>{Pointf(3.0f, 4.0f)});
    EXPECT_EQ(t.asked, std::vector<bool>{false});
    EXPECT_EQ(t.GetType(), Targetable::TYPE_DRONE);
    EXPECT_EQ(t.GetWorldCenterPoint(), Pointf(-1.0f, -1.0f));
    const Globals::Ellipse e = t.GetShieldShape();
    EXPECT_EQ(e.center, Point(-1, -1));
    EXPECT_EQ(e.a, 0.0f);
    EXPECT_EQ(t.GetSpaceId(), -1);
    EXPECT_EQ(t.GetSpeed(), Pointf(0.0f, 0.0f));
    EXPECT_TRUE(t.ValidTarget());
    EXPECT_FALSE(t.IsCloaked());
    EXPECT_EQ(t.GetShieldPower().super.first, 0);

    const CollisionResponse none;
    EXPECT_EQ(none.collision_type, CollisionResponse::COLLISION_NONE);
    EXPECT_EQ(none.point, Pointf(-2147483648.0f, -2147483648.0f));
    const CollisionResponse solid(CollisionResponse::COLLISION_SOLID, Pointf(1.0f, 2.0f));
    EXPECT_EQ(solid.damage, 0);
    EXPECT_EQ(solid.superDamage, 0);
}

}  // namespace

}  // namespace Projectile_test
