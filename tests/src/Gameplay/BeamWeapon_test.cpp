// labels: unit
// Beams: construction and the side counter, the sweep and its end, what the
// shields absorb, the super shield's strike schedule, the contact filter and
// the sprite link.

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/WeaponAnimation.h"
#include "Utilities/AnimationControl.h"

#include <cmath>

#include <gtest/gtest.h>

#include "ship_fixtures.h"
#include "shot_driver.h"

namespace BeamWeapon_test {

namespace {

using shot_driver::ShotDriver;
using shot_driver::TestTarget;

class Beams : public shot_driver::ShotTest {
protected:
    void SetUp() override
    {
        ShotTest::SetUp();
        ship_fixtures::BuildThreeRooms(enemyShip);
        enemy.shield.center = Point(140, 70);
        enemy.shield.a = enemy.shield.b = 100.0f;
        space.ships = {&player, &enemy};
    }

    // From the player's ship across the enemy's rooms, (100, 70) to (180, 70).
    BeamWeapon *Fire(int length)
    {
        auto *beam = new BeamWeapon(Pointf(300.0f, 300.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f),
                                    length, &enemy, 0.0f);
        // Sparks are copies of the flight strip, looping as a blueprint's are.
        beam->flight_animation = AnimationControl::Animations.GetAnimation("shot_strip");
        beam->flight_animation.Start(true);
        beam->flight_animation.SetLoop(true, 0.0f);
        space.Add(beam);
        return beam;
    }

    ship_fixtures::TestShip enemyShip{1};
    TestTarget player{0};
    TestTarget enemy{1};
    ShotDriver space;
};

TEST_F(Beams, ConstructionAndTheSideCounter)
{
    BeamWeapon::sideCounter = 0;
    // Each beam draws dh, then its entry point.
    Globals::RNG.QueueForTest({1, 100, 2, 100, 3, 100, 4, 100, 5, 100});
    const Pointf sides[] = {Pointf(-400.0f, 100.0f), Pointf(800.0f, 50.0f), Pointf(100.0f, -400.0f),
                            Pointf(100.0f, 800.0f), Pointf(-400.0f, 100.0f)};
    const float dhs[] = {0.125f, -0.125f, 0.125f, -0.125f, 0.125f};
    for (int i = 0; i < 5; ++i) {
        BeamWeapon beam(Pointf(300.0f, 300.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f), 60, &enemy,
                        i == 0 ? 0.0f : 270.0f);
        EXPECT_EQ(beam.sub_start, sides[i]) << i;
        EXPECT_EQ(beam.dh, dhs[i]) << i;
        EXPECT_EQ(beam.sub_end, i == 0 ? Pointf(2300.0f, 300.0f) : Pointf(300.0f, -1700.0f));
        EXPECT_EQ(beam.heading, i == 0 ? 0.0f : 270.0f);
    }
    EXPECT_EQ(Globals::RNG.DrawCount(), 10);

    // One space: from the muzzle, turned to the target, the counter untouched.
    Globals::RNG.QueueForTest({7});
    BeamWeapon drone(Pointf(100.0f, 170.0f), 1, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f), 60, &enemy, 0.0f);
    EXPECT_TRUE(drone.oneSpace);
    EXPECT_EQ(drone.sub_start, Pointf(100.0f, 170.0f));
    EXPECT_FLOAT_EQ(drone.heading, -90.0f);
    EXPECT_EQ(BeamWeapon::sideCounter, 1);
    EXPECT_EQ(Globals::RNG.DrawCount(), 11);

    EXPECT_EQ(drone.damage.iDamage, 3);
    EXPECT_EQ(drone.damage.iShieldPiercing, 0);
    EXPECT_EQ(drone.damage.fireChance, 8);
    EXPECT_EQ(drone.damage.selfId, drone.GetSelfId());
    EXPECT_EQ(drone.speed_magnitude, 5.0f);
    EXPECT_EQ(drone.movingTargetId, 1);
    EXPECT_EQ(drone.target1, Pointf(100.0f, 70.0f));
    EXPECT_EQ(drone.final_end, drone.target1);
    EXPECT_EQ(drone.GetType(), Projectile::KIND_BEAM);
    EXPECT_EQ(drone.Targetable::GetType(), Targetable::TYPE_OTHER);
    BeamWeapon blind(Pointf(0.0f, 0.0f), 0, 1, Pointf(), Pointf(), 10, nullptr, 0.0f);
    EXPECT_EQ(blind.movingTargetId, -1);
}

TEST_F(Beams, SweepEndsPastItsLengthOrOnTheSecondPoint)
{
    struct Case {
        int length;
        int sweepFrames;
        Pointf last;
    } cases[] = {
        {60, 13, Pointf(165.0f, 70.0f)},   // 65 px: past 60
        {200, 16, Pointf(180.0f, 70.0f)},  // exactly on the second point after 80 px
    };
    for (const Case &c : cases) {
        space.shots.clear();
        enemy.received.clear();
        BeamWeapon *beam = Fire(c.length);
        space.Frame();  // first contact: nothing moves yet
        EXPECT_TRUE(beam->checkedCollision);
        EXPECT_EQ(beam->final_end, Pointf(100.0f, 70.0f));
        int frames = 0;
        while (beam->lifespan > 0.0f && frames < 100) {
            space.Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.sweepFrames) << c.length;
        EXPECT_EQ(beam->final_end, c.last);
        EXPECT_EQ(beam->target, c.last);
        EXPECT_TRUE(beam->Dead());
        space.Frame();
        EXPECT_FALSE(space.Contains(beam));
    }
}

TEST_F(Beams, NothingToSweepIsDoneAtOnce)
{
    BeamWeapon *zero = Fire(0);
    BeamWeapon *onePoint = static_cast<BeamWeapon *>(space.Add(new BeamWeapon(
        Pointf(300.0f, 300.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(100.0f, 70.0f), 60, &enemy, 0.0f)));
    WeaponAnimation sprite(nullptr, AnimationDescriptor{}, 0, 0, Point(0, 0), Point(0, 0));
    sprite.bPowered = true;
    zero->SetWeaponAnimation(&sprite);
    space.Frame();
    space.Frame();
    EXPECT_TRUE(zero->Dead());
    EXPECT_TRUE(onePoint->Dead());
    EXPECT_EQ(zero->final_end, Pointf(100.0f, 70.0f));
}

TEST_F(Beams, ShieldsAbsorbPartOfTheBeam)
{
    struct Case {
        int layers;
        int damage;
        int piercing;
        int through;  // per frame, 0: nothing reaches the rooms
        bool pierced;
    } cases[] = {
        {0, 3, 0, 3, true}, {2, 3, 0, 1, true}, {2, 3, 1, 2, true}, {1, 3, 3, 3, true},
        {3, 3, 0, 0, false}, {5, 3, 0, 0, false},
    };
    for (const Case &c : cases) {
        space.shots.clear();
        enemy.received.clear();
        enemy.layers = c.layers;
        BeamWeapon *beam = Fire(60);
        beam->damage.iDamage = c.damage;
        beam->damage.iShieldPiercing = c.piercing;
        space.RunUntil(4, [] { return false; });
        const auto hits = enemy.Of("beam");
        EXPECT_EQ(beam->piercedShield, c.pierced) << c.layers << "/" << c.piercing;
        EXPECT_EQ(beam->lastDamage, c.through) << c.layers << "/" << c.piercing;
        EXPECT_TRUE(enemy.Of("shield").empty());
        if (c.through == 0) {
            EXPECT_TRUE(hits.empty());
            EXPECT_TRUE(beam->contactAnimations.empty());
            EXPECT_TRUE(beam->smokeAnims.empty());
            continue;
        }
        ASSERT_EQ(hits.size(), 4u) << c.layers << "/" << c.piercing;
        for (const auto &h : hits) EXPECT_EQ(h.damage.iDamage, c.through);
        EXPECT_EQ(hits[0].damage.selfId, beam->GetSelfId());
        // Each frame covers the end point's move since the frame before.
        EXPECT_EQ(hits[1].from, Pointf(100.0f, 70.0f));
        EXPECT_EQ(hits[3].from, Pointf(110.0f, 70.0f));
        EXPECT_EQ(hits[3].at, Pointf(115.0f, 70.0f));
        EXPECT_EQ(beam->contactAnimations.size(), 1u);
        if (c.layers > 0) {
            EXPECT_LT(beam->shield_end.Distance(Pointf(140.0f, 70.0f)), 100.5f);
        } else {
            EXPECT_EQ(beam->shield_end, beam->final_end);
        }
    }
    enemy.layers = 0;
}

// Each puff sits where the one before was anchored: the first at the far
// place a beam starts with, past the largest int (whole pixels are taken in
// floating point), the second at the contact point of "met nothing", the
// rest on the swept path.
TEST_F(Beams, SmokeTrailsTheSweepFromAFarFirstPlace)
{
    enemy.layers = 0;
    BeamWeapon *beam = Fire(60);
    space.RunUntil(12, [&] { return beam->smokeAnims.size() >= 3; });
    ASSERT_GE(beam->smokeAnims.size(), 3u);
    // 2^31 less c and at most 3 pixels is 2^31 again as a float.
    EXPECT_EQ(beam->smokeAnims[0].position, Pointf(2147483648.0f, 2147483648.0f));
    EXPECT_EQ(beam->smokeAnims[1].position, Pointf(-2147483648.0f, -2147483648.0f));
    for (size_t i = 2; i < beam->smokeAnims.size(); ++i) {
        const Pointf at = beam->smokeAnims[i].position;
        EXPECT_EQ(at.x, std::trunc(at.x)) << i;
        // On (100..180, 70), less c (12.75: three through, the explosion
        // at scale 0.75), give or take 3, cut to whole pixels.
        EXPECT_GE(at.x, 84.0f) << i;
        EXPECT_LE(at.x, 170.0f) << i;
        EXPECT_GE(at.y, 54.0f) << i;
        EXPECT_LE(at.y, 60.0f) << i;
    }
}

TEST_F(Beams, SuperShieldIsStruckAtAThirdAndFourFifths)
{
    struct Case {
        int length;
        int iDamage;
        std::vector<Pointf> strikes;  // the end point at each strike
        int struckWith;
    } cases[] = {
        {60, 3, {Pointf(120.0f, 70.0f), Pointf(150.0f, 70.0f)}, 3},  // 20/60 and 50/60
        {20, 3, {Pointf(110.0f, 70.0f)}, 3},                         // short: only the first
        {60, 0, {Pointf(120.0f, 70.0f), Pointf(150.0f, 70.0f)}, 1},
    };
    enemy.superShield = true;
    enemy.layers = 2;
    for (const Case &c : cases) {
        space.shots.clear();
        enemy.received.clear();
        BeamWeapon *beam = Fire(c.length);
        beam->damage.iDamage = c.iDamage;
        std::vector<Pointf> at;
        for (int i = 0; i < 40 && space.Contains(beam); ++i) {
            const size_t before = enemy.Of("shield").size();
            space.Frame();
            if (space.Contains(beam) && enemy.Of("shield").size() > before) at.push_back(beam->final_end);
        }
        EXPECT_EQ(at, c.strikes) << c.length;
        for (const auto &s : enemy.Of("shield")) {
            EXPECT_EQ(s.damage.iDamage, c.struckWith);
            EXPECT_FALSE(s.forceHit);
            EXPECT_GT(s.damage.selfId, 100);
        }
        EXPECT_TRUE(enemy.Of("beam").empty()) << "a super shield lets nothing through";
    }
    enemy.superShield = false;
    enemy.layers = 0;
}

TEST_F(Beams, ActsOnlyOnItsTarget)
{
    TestTarget drone(1);
    drone.id = 250;  // a drone in the same space
    BeamWeapon *beam = Fire(60);
    beam->CollisionCheck(&drone);
    EXPECT_FALSE(beam->checkedCollision);
    beam->CollisionCheck(&player);
    EXPECT_FALSE(beam->checkedCollision);
    BeamWeapon *untargeted = static_cast<BeamWeapon *>(space.Add(
        new BeamWeapon(Pointf(300.0f, 300.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f), 60, nullptr, 0)));
    untargeted->CollisionCheck(&enemy);
    EXPECT_FALSE(untargeted->checkedCollision);
    // Re-linked only to the ship it was fired at.
    untargeted->movingTargetId = 1;
    untargeted->SetMovingTarget(&player);
    EXPECT_EQ(untargeted->movingTarget, nullptr);
    untargeted->SetMovingTarget(&enemy);
    EXPECT_EQ(untargeted->movingTarget, &enemy);

    // Waiting for contact it neither sweeps nor dies; it never changes space.
    beam->OnUpdate();
    beam->EnterDestinationSpace();
    EXPECT_EQ(beam->final_end, Pointf(100.0f, 70.0f));
    EXPECT_EQ(beam->GetSpaceId(), 0);
    EXPECT_FALSE(beam->Dead());
    EXPECT_EQ(beam->CollisionMoving(beam->position, beam->position, Damage(), false).collision_type,
              CollisionResponse::COLLISION_NONE);
}

TEST_F(Beams, AnUnpoweredSpriteEndsTheBeam)
{
    WeaponAnimation sprite(nullptr, AnimationDescriptor{}, 0, 0, Point(0, 0), Point(0, 0));
    sprite.bPowered = true;
    sprite.bFiring = true;
    BeamWeapon *beam = Fire(60);
    beam->SetWeaponAnimation(&sprite);
    space.RunUntil(3, [] { return false; });
    EXPECT_FALSE(beam->Dead());
    sprite.bPowered = false;
    space.Frame();
    EXPECT_TRUE(beam->dead);
    EXPECT_FALSE(sprite.bFiring) << "the sprite stops firing";
}

}  // namespace

}  // namespace BeamWeapon_test
