// labels: unit
// Each flying kind's defaults and life: lasers and their spin, point-defence
// fire that grows, acts once and flies on, crew laser bolts, asteroids and
// missiles.

#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"
#include "shot_driver.h"

#include <cmath>

namespace ShotKinds_test {

namespace {

using shot_driver::ShotDriver;
using shot_driver::TestTarget;

// Adds nothing to the shared base; it only gives the tests below a suite name of their own.
class ShotKinds : public shot_driver::ShotTest {};

// Checks how OnInit settles a laser's heading from its destination and the heading already set,
// then what Initialize changes when a blueprint gives only damage.
TEST_F(ShotKinds, LaserSetUpAndHeading)
{
    // The shots start at the origin and aim at (0, 50), straight along the y axis, so turning to
    // the target gives 90. A queued draw of 400 wraps to 400 - 360 = 40.
    struct Case {
        int target;
        float given;
        int queued;  // -1: none
        float heading;
        int draws;
    } cases[] = {
        {0, -1.0f, -1, 90.0f, 0},   // own space: turned to the target at once
        {1, 30.0f, -1, 30.0f, 0},   // the firing angle is kept
        {1, -1.0f, 400, 40.0f, 1},  // none given: drawn
    };
    for (const Case &c : cases) {
        // Reset for each case, so that the expected number of draws covers that laser alone.
        Globals::RNG.ResetForTest();
        if (c.queued >= 0) Globals::RNG.QueueForTest({c.queued});
        LaserBlast laser(Pointf(0.0f, 0.0f), 0, c.target, Pointf(0.0f, 50.0f));
        // Must be set before OnInit, which reads it: -1 stands for no angle given.
        laser.heading = c.given;
        laser.OnInit();
        EXPECT_EQ(laser.heading, c.heading) << c.target << " " << c.given;
        EXPECT_EQ(Globals::RNG.DrawCount(), c.draws);
        EXPECT_EQ(laser.speed_magnitude, 60.0f);
        EXPECT_EQ(laser.damage.iDamage, 1);
        EXPECT_EQ(laser.damage.fireChance, 1);
        EXPECT_EQ(laser.damage.breachChance, 0);
        // The call is qualified because the projectile has a GetType of its own: one gives the
        // target type, the other the projectile kind.
        EXPECT_EQ(laser.Targetable::GetType(), Targetable::TYPE_LASER);
        EXPECT_EQ(laser.GetType(), Projectile::KIND_LASER);
    }

    // A blueprint speed of 0 leaves 60; a spin of 0 leaves it unspun.
    WeaponBlueprint bp;
    bp.damage.iDamage = 2;
    LaserBlast laser(Pointf(0.0f, 0.0f), 0, 1, Pointf(0.0f, 50.0f));
    laser.heading = 0.0f;
    laser.OnInit();
    // The last case above made a draw. Clearing the count here, after OnInit, makes the zero
    // expected below speak for Initialize alone.
    Globals::RNG.ResetForTest();
    laser.Initialize(&bp);
    EXPECT_EQ(laser.speed_magnitude, 60.0f);
    EXPECT_EQ(laser.damage.iDamage, 2);
    EXPECT_EQ(laser.spinSpeed, 0.0f);
    EXPECT_EQ(Globals::RNG.DrawCount(), 0);
}

TEST_F(ShotKinds, LaserSpinsOnlyAboveZero)
{
    LaserBlast laser(Pointf(0.0f, 0.0f), 0, 1, Pointf(500.0f, 0.0f));
    laser.SetSpin(-5.0f);
    EXPECT_EQ(laser.spinSpeed, 0.0f);
    // The starting angle is drawn too: 370 wraps to 10.
    Globals::RNG.QueueForTest({370});
    laser.SetSpin(90.0f);
    EXPECT_EQ(laser.spinSpeed, 90.0f);
    EXPECT_EQ(laser.spinAngle, 10.0f);
    laser.OnUpdate();
    EXPECT_FLOAT_EQ(laser.spinAngle, 15.625f);  // 90 degrees per game second, 1/16 s
    // At double speed one step turns 2 * 90 / 16 = 11.25 degrees, so 15.625 becomes 26.875.
    ship_fixtures::SetSpeedFactor(2.0f);
    laser.OnUpdate();
    EXPECT_FLOAT_EQ(laser.spinAngle, 26.875f);
}

TEST_F(ShotKinds, PointDefenceSetUp)
{
    // Drawn heading 135 + 95 % 90 = 140, kept: the target is the enemy's.
    Globals::RNG.QueueForTest({95});
    PDSFire fire(Point(100, 700), 1, Pointf(300.0f, 300.0f));
    EXPECT_EQ(fire.heading, 140.0f);
    EXPECT_EQ(fire.GetSpaceId(), 0);
    EXPECT_EQ(fire.destinationSpace, 1);
    EXPECT_EQ(fire.targetId, 1);
    // Neither ship's id, which are 0 and 1; the asteroids below have the same owner.
    EXPECT_EQ(fire.GetOwnerId(), -1);
    EXPECT_EQ(fire.startPoint, Pointf(100.0f, 700.0f));
    EXPECT_EQ(fire.Targetable::GetType(), Targetable::TYPE_OTHER);
    EXPECT_EQ(fire.GetType(), Projectile::KIND_PDS);
    EXPECT_EQ(fire.speed_magnitude, 60.0f);
    EXPECT_EQ(fire.ForceRenderLayer(), 2);
    // Even a test at the shot's own position reports no collision.
    EXPECT_EQ(fire.CollisionMoving(fire.position, fire.position, Damage(), false).collision_type,
              CollisionResponse::COLLISION_NONE);

    // Aimed at the player's ship: turned to the target.
    PDSFire home(Point(0, 0), 0, Pointf(300.0f, 400.0f));
    EXPECT_NEAR(home.heading, 53.1301f, 1e-3);
}

// The scale grows from 1 to 8 with the share of the way covered, and the speed is set again from
// it after each step. The expected speeds fit 20 + 3 * scale: 25.52 at 1.84 and 44 at 8.
TEST_F(ShotKinds, PointDefenceGrowsAndSpeedsUp)
{
    PDSFire fire(Point(0, 0), 0, Pointf(300.0f, 400.0f));  // 500 px away
    fire.OnUpdate();
    EXPECT_NEAR(fire.currentScale, 1.84f, 1e-3);  // 1 + 7 * 60 / 500
    EXPECT_NEAR(fire.speed_magnitude, 25.52f, 1e-3);
    fire.OnUpdate();
    // The second step covers the 25.52 set by the first, so 60 + 25.52 = 85.52 of the 500 pixels
    // are done.
    EXPECT_NEAR(fire.currentScale, 1.0f + 7.0f * 85.52f / 500.0f, 1e-3);
    // At the target: scale 8, speed 44.
    fire.position = Pointf(300.0f, 400.0f);
    // With no speed the step leaves the shot exactly on its target, where the covered share is 1.
    fire.speed_magnitude = 0.0f;
    fire.OnUpdate();
    EXPECT_FLOAT_EQ(fire.currentScale, 8.0f);
    EXPECT_FLOAT_EQ(fire.speed_magnitude, 44.0f);
}

TEST_F(ShotKinds, PointDefenceActsOnceWithoutDodgeAndFliesOn)
{
    ship_fixtures::TestShip ship(0);
    ship_fixtures::BuildThreeRooms(ship);
    TestTarget player(0);
    player.dodge = true;  // it cannot dodge at its target
    player.layers = 3;    // nor do shields stop it
    // The shield is centred on the target with a radius of 150, so a shot coming from x -300 has
    // to cross its edge at x -10 first.
    player.shield.center = Point(140, 70);
    player.shield.a = player.shield.b = 150.0f;
    TestTarget enemy(1);
    ShotDriver space;
    space.ships = {&player, &enemy};
    auto *fire = static_cast<PDSFire *>(space.Add(new PDSFire(Point(-300, 70), 0, Pointf(140.0f, 70.0f))));
    bool exploded = false;
    // Starts at 0 so that the 1 expected at the end also proves that a frame past the target was
    // seen.
    int layerAfter = 0;
    for (int i = 0; i < 200 && space.Contains(fire); ++i) {
        space.Frame();
        // The frame may have removed the shot, so its pointer is not read again before this check.
        if (!space.Contains(fire)) break;
        exploded = exploded || fire->death_animation.Running();
        if (fire->passedTarget) layerAfter = fire->ForceRenderLayer();
    }
    EXPECT_FALSE(space.Contains(fire)) << "killed once it left the space";
    EXPECT_FALSE(exploded);
    ASSERT_EQ(player.Of("area").size(), 1u);
    EXPECT_TRUE(player.Of("area")[0].forceHit);
    EXPECT_EQ(player.Of("area")[0].at, Pointf(140.0f, 70.0f));
    EXPECT_TRUE(player.paths.empty()) << "no path test";
    EXPECT_TRUE(enemy.received.empty());
    EXPECT_EQ(layerAfter, 1);
}

TEST_F(ShotKinds, CrewLaserStopsAtItsTarget)
{
    CrewLaser bolt(Point(0, 0), Pointf(25.0f, 0.0f));
    EXPECT_EQ(bolt.GetOwnerId(), 1);
    EXPECT_EQ(bolt.GetSpaceId(), 1);
    EXPECT_EQ(bolt.targetId, 1);
    EXPECT_EQ(bolt.speed_magnitude, 10.0f);
    EXPECT_EQ(bolt.heading, 0.0f);
    EXPECT_EQ(bolt.death_animation.fScale, 0.5f);
    EXPECT_EQ(bolt.GetType(), Projectile::KIND_PROJECTILE);
    bolt.OnUpdate();
    // After one step the bolt is at 10, still 15 short and more than its step of 10.
    EXPECT_FALSE(bolt.StartedDeath());
    bolt.OnUpdate();  // at 20, within one step of 25
    EXPECT_TRUE(bolt.StartedDeath());
    // StartedDeath reports the start of a death once; the call above has used it up.
    EXPECT_FALSE(bolt.StartedDeath());
    bolt.OnUpdate();
    // The bolt stays where its death began and is not moved on to 25.
    EXPECT_EQ(bolt.position, Pointf(20.0f, 0.0f));
    // Its explosion (0.5 s) ends the step after reaching its end: 9 frames.
    int frames = 1;
    while (!bolt.Dead() && frames < 100) ++frames;
    // The loop calls nothing but Dead(), so that call is what advances the explosion. The count
    // includes the call that returns true: 0.5 s is 8 steps of 1/16 s, and the ninth call reports
    // the end.
    EXPECT_EQ(frames, 9);
}

TEST_F(ShotKinds, AsteroidSetUpAndTurning)
{
    Globals::RNG.QueueForTest({3, 370});  // the image first, then the angle
    Asteroid rock(Pointf(-400.0f, 300.0f), 1);
    EXPECT_EQ(Globals::RNG.DrawCount(), 2);
    EXPECT_EQ(rock.angle, 10.0f);
    EXPECT_EQ(rock.GetOwnerId(), -1);
    EXPECT_EQ(rock.GetSpaceId(), 1);
    EXPECT_EQ(rock.destinationSpace, 1);
    EXPECT_EQ(rock.damage.iDamage, 1);
    EXPECT_EQ(rock.damage.fireChance, 2);
    EXPECT_EQ(rock.damage.breachChance, 1);
    EXPECT_EQ(rock.speed_magnitude, 35.0f);
    EXPECT_EQ(rock.Targetable::GetType(), Targetable::TYPE_ASTEROID);
    EXPECT_EQ(rock.GetType(), Projectile::KIND_ASTEROID);
    EXPECT_EQ(rock.death_animation.GetAnimationName(), "explosion1");
    EXPECT_NEAR(rock.heading, -37.0304f, 1e-3);  // towards (-1, -1)
    // A new target turns the rock at once: this one lies straight along y from it, hence 90.
    rock.SetTarget(Pointf(-400.0f, 500.0f));
    EXPECT_NEAR(rock.heading, 90.0f, 1e-3);

    rock.OnUpdate();
    EXPECT_EQ(rock.angle, 20.0f);
    EXPECT_EQ(rock.position, Pointf(-400.0f, 335.0f));
    rock.angle = 355.0f;
    rock.OnUpdate();
    // Passing 360 restarts the angle at 0 and drops the remainder: 355 + 10 gives 0, not 5.
    EXPECT_EQ(rock.angle, 0.0f);

    // Rocks and other hazards ignore each other; a laser close by destroys one.
    Asteroid other(Pointf(-400.0f, 372.0f), 1);
    rock.CollisionCheck(&other);
    EXPECT_FALSE(other.StartedDeath());
    LaserBlast laser(Pointf(-400.0f, 374.0f), 0, 1, Pointf(0.0f, 0.0f));
    // The laser was built in space 0; this puts it in space 1 with the rock.
    laser.currentSpace = 1;
    laser.CollisionCheck(&other);
    EXPECT_TRUE(other.StartedDeath());
    const Pointf at = other.position;
    other.angle = 50.0f;
    other.OnUpdate();
    // A rock that is breaking up has its angle set to 0 and no longer moves.
    EXPECT_EQ(other.angle, 0.0f);
    EXPECT_EQ(other.position, at);
}

TEST_F(ShotKinds, MissileSetUp)
{
    // The destination is the other space, so the given 270 is kept, although the target lies at 45
    // degrees.
    Missile fired(Pointf(100.0f, 100.0f), 1, 0, Pointf(300.0f, 300.0f), 270.0f);
    EXPECT_EQ(fired.damage.iDamage, 3);
    EXPECT_EQ(fired.damage.iShieldPiercing, 5);
    EXPECT_EQ(fired.damage.fireChance, 3);
    EXPECT_EQ(fired.damage.breachChance, 1);
    EXPECT_EQ(fired.heading, 270.0f);
    EXPECT_NEAR(fired.speed.x, 0.0f, 1e-6);
    // The speed vector holds only the direction, (0, -1) for 270 degrees; the pixels per step are
    // in speed_magnitude.
    EXPECT_NEAR(fired.speed.y, -1.0f, 1e-6);
    EXPECT_EQ(fired.speed_magnitude, 35.0f);
    EXPECT_EQ(fired.Targetable::GetType(), Targetable::TYPE_MISSILE);
    EXPECT_EQ(fired.GetType(), Projectile::KIND_MISSILE);
    // Finding the text at position 0 tests for a prefix, so the name may go on after it.
    EXPECT_EQ(fired.death_animation.GetAnimationName().rfind("explosion_big", 0), 0u);

    // A drone's missile (own space as destination) turns to its target.
    Missile drone(Pointf(100.0f, 100.0f), 1, 1, Pointf(300.0f, 100.0f), 270.0f);
    EXPECT_EQ(drone.heading, 0.0f);

    // One frame of its flight animation: the flight does not advance it.
    WeaponBlueprint bp;
    bp.effects.image = "shot_strip";
    drone.Initialize(&bp);
    for (int i = 0; i < 5; ++i) drone.OnUpdate();
    EXPECT_EQ(drone.flight_animation.tracker.current_time, 0.0f);
    // Five steps of 35 add 175 to the starting x of 100.
    EXPECT_EQ(drone.position, Pointf(275.0f, 100.0f));
}

}  // namespace

}  // namespace ShotKinds_test
