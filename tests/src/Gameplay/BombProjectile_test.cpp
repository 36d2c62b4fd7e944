// labels: unit
// Bombs through the shot driver: arrival on the target point, the fuse after
// materialising, detonation on the room or the super shield, the dodge push
// out of the rooms, vision for the player's bombs.

#include "Gameplay/BombProjectile.h"

#include "Utilities/AnimationControl.h"
#include "Utilities/DamageMessage.h"

#include <gtest/gtest.h>

#include "ship_fixtures.h"
#include "shot_driver.h"

namespace BombProjectile_test {

namespace {

using shot_driver::ShotDriver;
using shot_driver::TestTarget;

class Bombs : public shot_driver::ShotTest {
protected:
    void SetUp() override
    {
        ShotTest::SetUp();
        ship_fixtures::BuildThreeRooms(enemyShip);
        ship_fixtures::BuildThreeRooms(playerShip);
        space.ships = {&player, &enemy};
    }

    // A bomb with a 0.5-second materialising strip (8 frames at speed 1).
    BombProjectile *Fire(int owner, int targetShip, Pointf at)
    {
        auto *bomb = new BombProjectile(Pointf(300.0f, 300.0f), owner, targetShip, at);
        bomb->flight_animation = AnimationControl::Animations.GetAnimation("shot_strip");
        space.Add(bomb);
        return bomb;
    }

    ship_fixtures::TestShip playerShip{0};
    ship_fixtures::TestShip enemyShip{1};
    TestTarget player{0};
    TestTarget enemy{1};
    ShotDriver space;
};

TEST_F(Bombs, ArrivesMaterialisesBurnsItsFuseAndDetonates)
{
    BombProjectile *bomb = Fire(0, 1, Pointf(140.0f, 70.0f));
    bomb->damage.iDamage = 2;
    Targetable &asTarget = *bomb;
    Collideable &asObject = *bomb;
    EXPECT_EQ(asTarget.GetOwnerId(), -1);
    EXPECT_EQ(asObject.GetOwnerId(), -1);
    EXPECT_EQ(bomb->GetType(), Projectile::KIND_BOMB);
    EXPECT_EQ(bomb->Targetable::GetType(), Targetable::TYPE_OTHER);

    space.Frame();
    EXPECT_EQ(bomb->GetSpaceId(), 1);
    EXPECT_EQ(bomb->position, Pointf(140.0f, 70.0f));
    EXPECT_TRUE(bomb->flight_animation.GetReverse());
    EXPECT_TRUE(player.received.empty()) << "only its target ship is considered";

    // 8 frames of materialising (the last also burns fuse), then 0.4 s of
    // fuse: below 0 after its 7th 1/16-second step.
    space.RunUntil(13, [] { return false; });
    EXPECT_TRUE(enemy.Of("area").empty());
    space.Frame();
    ASSERT_EQ(enemy.Of("area").size(), 1u);
    const auto hit = enemy.Of("area")[0];
    EXPECT_EQ(hit.at, Pointf(140.0f, 70.0f));
    EXPECT_TRUE(hit.forceHit);
    EXPECT_EQ(hit.damage.iDamage, 2);
    EXPECT_EQ(hit.damage.ownerId, 0);
    EXPECT_TRUE(bomb->death_animation.Running());

    // The player's bomb lets it see the room on every test while it lives.
    const auto vision = enemy.Of("vision");
    EXPECT_EQ(vision.size(), 15u);
    for (const auto &v : vision) EXPECT_EQ(v.at, Pointf(140.0f, 70.0f));

    // The big explosion (1 s: done the step after its 16th) plays out, then
    // the space drops it.
    const int frames = space.RunUntil(40, [&] { return !space.Contains(bomb); });
    EXPECT_EQ(frames, 17);
    EXPECT_EQ(enemy.Of("area").size(), 1u);
}

TEST_F(Bombs, DetonationTargets)
{
    struct Case {
        const char *name;
        int owner;
        int target;
        bool super;
        bool bypass;
        bool dodge;
        const char *kind;  // what the target receives
        Pointf at;
        int iDamage;
        bool vision;
    } cases[] = {
        {"room", 0, 1, false, false, false, "area", Pointf(140.0f, 70.0f), 0, true},
        {"super shield takes system damage", 0, 1, true, false, false, "shield", Pointf(200.0f, 150.0f), 2, true},
        {"bypassing the super shield", 0, 1, true, true, false, "area", Pointf(140.0f, 70.0f), 0, true},
        {"its own ship: no dodge, no own super shield", 1, 1, true, false, true, "area", Pointf(140.0f, 70.0f), 0,
         false},
        {"enemy bomb: no vision", 1, 0, false, false, false, "area", Pointf(140.0f, 70.0f), 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        space.shots.clear();
        TestTarget &target = c.target == 1 ? enemy : player;
        enemy.received.clear();
        player.received.clear();
        target.superShield = c.super;
        target.superPoint = Pointf(200.0f, 150.0f);
        target.dodge = c.dodge;
        BombProjectile *bomb = Fire(c.owner, c.target, Pointf(140.0f, 70.0f));
        bomb->superShieldBypass = c.bypass;
        bomb->damage.iDamage = 0;
        bomb->damage.iSystemDamage = 2;
        space.RunUntil(60, [&] { return !space.Contains(bomb); });
        const auto got = target.Of(c.kind);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].at, c.at);
        EXPECT_EQ(got[0].damage.iDamage, c.iDamage);
        EXPECT_TRUE(got[0].forceHit);
        EXPECT_EQ(target.Of("area").size() + target.Of("shield").size(), 1u);
        EXPECT_EQ(!target.Of("vision").empty(), c.vision);
        target.superShield = false;
        target.dodge = false;
    }
}

TEST_F(Bombs, DodgedBombIsPushedOutOfTheRoomsAndDeliversNothing)
{
    struct Case {
        Pointf aim;
        int draw;
        Pointf landed;
    } cases[] = {
        {Pointf(70.0f, 70.0f), 3, Pointf(304.0f, 70.0f)},    // right, across two rooms
        {Pointf(140.0f, 70.0f), 0, Pointf(140.0f, -47.0f)},  // up
        {Pointf(140.0f, 70.0f), 5, Pointf(140.0f, 187.0f)},  // down
        {Pointf(600.0f, 600.0f), 2, Pointf(600.0f, 600.0f)}, // no room there: stays
    };
    enemy.dodge = true;
    for (const Case &c : cases) {
        space.shots.clear();
        enemy.received.clear();
        BombProjectile *bomb = Fire(0, 1, c.aim);
        Globals::RNG.QueueForTest({c.draw});
        space.Frame();
        EXPECT_TRUE(bomb->bMissed);
        EXPECT_EQ(bomb->position, c.landed) << c.draw;
        ASSERT_TRUE(bomb->missMessage);
        // The message shifts itself up to 10 px sideways.
        EXPECT_NEAR(bomb->missMessage->position.x, c.landed.x, 10.0f);
        EXPECT_EQ(bomb->missMessage->position.y, c.landed.y + 10.0f);
        bool exploded = false;
        for (int i = 0; i < 60 && space.Contains(bomb); ++i) {
            exploded = exploded || bomb->death_animation.Running();
            space.Frame();
        }
        EXPECT_TRUE(exploded) << "it still goes off";
        EXPECT_TRUE(enemy.received.empty()) << "no damage and no vision";
    }
}

TEST_F(Bombs, MissMessageRunsOutAndIsDropped)
{
    enemy.dodge = true;
    BombProjectile *bomb = Fire(0, 1, Pointf(140.0f, 70.0f));
    bomb->flight_animation.SetLength(5.0f);  // a long fuse keeps it alive
    space.Frame();
    ASSERT_TRUE(bomb->missMessage);
    // A 1-second message: 16 frames at speed factor 1.
    space.RunUntil(15, [] { return false; });
    EXPECT_TRUE(bomb->missMessage);
    space.RunUntil(2, [] { return false; });
    EXPECT_FALSE(bomb->missMessage);
    EXPECT_EQ(bomb->CollisionMoving(bomb->position, bomb->position, Damage(), false).collision_type,
              CollisionResponse::COLLISION_NONE);
}

}  // namespace

}  // namespace BombProjectile_test
