// labels: unit
// One mounted weapon: charging, draining, hacking and a cloaked target;
// volleys and the order their shots leave in; bursts under both random
// generators; boosts; missile spending; shot making; and its saved record.

#include "Gameplay/ProjectileFactory.h"

#include <gtest/gtest.h>

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/BombProjectile.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Gameplay/AchievementTracker.h"
#include "ship_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace ProjectileFactory_test {

namespace {

// Reads the whole of Zarvel.log from the working folder, in binary so line ends come back as they
// were written. A log that cannot be opened gives an empty string.
std::string ReadLog()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Describes a sheet of one row: each frame is 24 by 48 pixels, so Strip(12) is 288 wide and 48
// high. The frame numbers passed to WeaponAnimation must fall within this count.
AnimationDescriptor Strip(int frames)
{
    AnimationDescriptor d{};
    d.numFrames = frames;
    d.frameWidth = 24;
    d.frameHeight = 48;
    d.imageWidth = frames * 24;
    d.imageHeight = 48;
    return d;
}

// A ship to aim at, cloaked or not.
class Ship : public Targetable {
public:
    // Owner and self id are both 1; the round-trip test relies on this when it expects the loaded
    // weapon's targetId to be 1.
    Ship() : Targetable(TYPE_SHIP) {}
    int GetOwnerId() override { return 1; }
    int GetSelfId() override { return 1; }
    // Read from the field on every call, so a test can cloak or uncloak the ship while a weapon
    // already points at it.
    bool IsCloaked() override { return cloaked; }
    bool cloaked = false;
};

class Weapons : public ::testing::Test {
protected:
    void SetUp() override
    {
        ship_fixtures::ResetShipTables();
        ship_fixtures::SetSpeedFactor(1.0f);
        ship_fixtures::SeedRandom(false, 7);
        // The event list and the tracker are globals shared by every test in the process. Tests
        // here expect exact counts in them, such as one event for a volley and three fired shots,
        // so both must start empty.
        EventSystem::EventManager = EventSystem();
        AchievementTracker::Tracker.gameFlags.clear();
        auto &sprites = AnimationControl::Animations.weapAnimations;
        // Charged on 5, the shot on 7.
        sprites.insert_or_assign("test_gun", WeaponAnimation(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44)));
        // Charged on 3, then three segments of 3 frames, the shot 2 into each;
        // the fire point moves 4 pixels per level.
        WeaponAnimation charge(nullptr, Strip(12), 3, 5, Point(12, 2), Point(12, 44));
        // The offset has to be set before the insert, because the map stores a copy of this local.
        charge.iChargeOffset = 4;
        sprites.insert_or_assign("test_charge", charge);
    }
    void TearDown() override
    {
        AnimationControl::Animations.weapAnimations.erase("test_gun");
        AnimationControl::Animations.weapAnimations.erase("test_charge");
        // Frame primitives drawn here belong to the recorder that goes with the test.
        ship_fixtures::FreeAnimationQuads();
        Globals::RNG.ResetForTest();
        Globals::RNG.SetUseSysRand(false);
    }

    // Defaults to one hull damage, one power and the plain gun sprite. Tests change single fields
    // afterwards, but before they build a ProjectileFactory from the blueprint's address, and they
    // declare the blueprint first so that it outlives the weapon.
    static WeaponBlueprint Blueprint(int type, int shots, float cooldown = 10.0f)
    {
        WeaponBlueprint bp;
        bp.name = "TEST";
        bp.type = type;
        bp.shots = shots;
        bp.cooldown = cooldown;
        bp.power = 1;
        bp.damage.iDamage = 1;
        bp.weaponArt = "test_gun";
        return bp;
    }

    // Powered and updated until charged (at most `limit` frames); answers the
    // frames it took.
    static int Charge(ProjectileFactory &w, int limit = 2000)
    {
        w.SetPowered(true);
        int frames = 0;
        // Stops at the first charge level, so tests that need a higher level run their own loop. A
        // weapon that is already charged returns 0 without an update. The limit ends the loop for
        // a weapon that cannot charge; tests at a lower speed factor pass a larger one.
        while (w.chargeLevel < 1 && frames < limit) {
            w.Update();
            ++frames;
        }
        return frames;
    }

    // Drives the weapon as the ship and the space do, `frames` times: an
    // update, then shots taken until none is given.  Each shot is kept with
    // the frame it left in.
    struct Released {
        // Owns the shot: GetProjectile hands over a raw pointer, and the list built by Play
        // deletes it.
        std::unique_ptr<Projectile> shot;
        int frame;
    };
    // The inner loop runs until GetProjectile answers null, so shots that leave together carry the
    // same frame number, while shots from a spaced volley carry rising ones. Update alone fills
    // the weapon's queue; only this taking step empties it.
    static std::vector<Released> Play(ProjectileFactory &w, int frames)
    {
        std::vector<Released> out;
        for (int f = 0; f < frames; ++f) {
            w.Update();
            while (Projectile *p = w.GetProjectile()) out.push_back({std::unique_ptr<Projectile>(p), f});
        }
        return out;
    }

    // A fixture member exists from before SetUp until after TearDown, so the frame primitives can
    // still be freed in TearDown while the recorder they belong to is alive.
    ship_fixtures::RecordedGraphics graphics;
};

/*------------------------------- charging -------------------------------*/

TEST_F(Weapons, ChargeTakes160FramesAndFollowsTheModifier)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    ProjectileFactory w(&bp, 0);
    // One frame adds 0.0625 at speed factor 1, and 10 / 0.0625 is 160.
    EXPECT_EQ(Charge(w), 160);
    EXPECT_FLOAT_EQ(w.cooldown.first, 10.0f);
    // A full weapon stays full and at one level.
    for (int i = 0; i < 5; ++i) w.Update();
    EXPECT_EQ(w.chargeLevel, 1);

    ProjectileFactory half(&bp, 0);
    half.SetPowered(true);
    // 80 frames bring the charge to 5 of 10. The modifier then halves the goal to 5 and scales the
    // charge with it to 2.5, so the weapon stays half charged. The missing 2.5 takes 2.5 / 0.0625
    // = 40 more frames.
    for (int i = 0; i < 80; ++i) half.Update();
    half.SetCooldownModifier(0.5f);
    EXPECT_FLOAT_EQ(half.cooldown.second, 5.0f);
    EXPECT_FLOAT_EQ(half.cooldown.first, 2.5f);
    EXPECT_EQ(Charge(half), 40);

    // The augment speeds the charge by its value.
    ProjectileFactory fast(&bp, 0);
    fast.AddAugmentation("AUTO_COOLDOWN");
    // The value is asked of the weapon instead of written down, so the expectation follows
    // whatever the augment table holds.
    const float boost = fast.GetAugmentationValue("AUTO_COOLDOWN");
    fast.SetPowered(true);
    fast.Update();
    EXPECT_FLOAT_EQ(fast.cooldown.first, (1.0f + boost) * 0.0625f);
}

// A goal of 2.0 takes 32 frames a level. Reaching level 1 or 2 restarts the charge from 0, while
// at the top level it stays at the full 2.0.
TEST_F(Weapons, ChargeWeaponClimbsItsLevels)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 2.0f);
    bp.chargeLevels = 3;
    bp.weaponArt = "test_charge";
    ProjectileFactory w(&bp, 1);
    w.SetPowered(true);
    std::vector<int> levelFrames;
    for (int f = 1; f <= 200; ++f) {
        const int before = w.chargeLevel;
        w.Update();
        if (w.chargeLevel != before) {
            levelFrames.push_back(f);
            EXPECT_FLOAT_EQ(w.cooldown.first, w.chargeLevel < 3 ? 0.0f : 2.0f) << w.chargeLevel;
        }
    }
    EXPECT_EQ(levelFrames, (std::vector<int>{32, 64, 96}));
    EXPECT_EQ(w.chargeLevel, 3);
    // The blueprint fires one shot, yet three points are wanted: for a charge weapon the number
    // follows the level reached. The sprite counts from zero, so level 3 shows there as 2.
    EXPECT_EQ(w.NumTargetsRequired(), 3);
    EXPECT_EQ(w.weaponVisual.boostLevel, 2);
}

TEST_F(Weapons, DrainHackAndCloak)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    // Unpowered: the level goes at once, the charge at six times the fill
    // rate, aim and boost go with it.
    ProjectileFactory drained(&bp, 0);
    Charge(drained);
    // The boost, the aim and the ready flag are all set here so that each has something to lose
    // when the power goes; otherwise the checks below would pass on values that were never set.
    drained.boostLevel = 2;
    drained.Fire({Pointf(1.0f, 1.0f)}, 1);
    drained.SetPowered(false);
    drained.fireWhenReady = true;
    drained.Update();
    EXPECT_EQ(drained.chargeLevel, 0);
    // Six times 0.0625 is 0.375 a frame, taken off in the same frame that drops the level.
    EXPECT_FLOAT_EQ(drained.cooldown.first, 10.0f - 0.375f);
    EXPECT_TRUE(drained.targets.empty());
    EXPECT_TRUE(drained.lastTargets.empty());
    EXPECT_FALSE(drained.fireWhenReady);
    // 10 / 0.375: empty after 27 frames, the boost gone in the next.
    for (int i = 0; i < 26; ++i) drained.Update();
    EXPECT_FLOAT_EQ(drained.cooldown.first, 0.0f);
    // The frame that empties the charge leaves the boost alone; only a frame that starts with
    // nothing left to drain clears it.
    EXPECT_EQ(drained.boostLevel, 2);
    drained.Update();
    EXPECT_EQ(drained.boostLevel, 0);

    // A charge weapon loses a level in the first frame, the rest at 0.
    WeaponBlueprint cbp = bp;
    // With a goal of 1.0 the charge runs 1.0, 0.625, 0.25, 0 in three unpowered frames. The level
    // drops from 3 to 2 in the first of them, holds through the next two, and goes to 0 in the
    // fourth, once the charge is already empty.
    cbp.cooldown = 1.0f;
    cbp.chargeLevels = 3;
    cbp.weaponArt = "test_charge";
    ProjectileFactory charged(&cbp, 1);
    charged.SetPowered(true);
    while (charged.chargeLevel < 3) charged.Update();
    charged.SetPowered(false);
    charged.Update();
    EXPECT_EQ(charged.chargeLevel, 2);
    for (int i = 0; i < 2; ++i) charged.Update();
    EXPECT_EQ(charged.chargeLevel, 2);
    charged.Update();
    EXPECT_EQ(charged.chargeLevel, 0);

    // Hacked: the level goes at once and the charge falls by t a frame,
    // after a volley step of the same frame spent its point.
    ProjectileFactory hacked(&bp, 0);
    // This weapon is hacked with an order pending. The single point is still spent and its shot
    // queued in the first hacked frame, which shows that the volley step comes before the hack
    // takes the level.
    Charge(hacked);
    hacked.Fire({Pointf(5.0f, 5.0f)}, 1);
    hacked.SetHacked(2);
    EXPECT_EQ(hacked.weaponVisual.iHackLevel, 2);
    hacked.Update();
    EXPECT_TRUE(hacked.targets.empty());
    EXPECT_EQ(hacked.queuedProjectiles.size(), 1u);
    // Without an order only the hack acts: the level is lost at once, but the charge falls by
    // 0.0625 a frame, a sixth of the rate of a weapon without power.
    ProjectileFactory idle(&bp, 0);
    Charge(idle);
    idle.SetHacked(2);
    idle.Update();
    EXPECT_EQ(idle.chargeLevel, 0);
    EXPECT_FLOAT_EQ(idle.cooldown.first, 10.0f - 0.0625f);
    idle.Update();
    EXPECT_FLOAT_EQ(idle.cooldown.first, 10.0f - 0.125f);

    // A cloaked target holds the charge; the weapon's own cloak does not.
    Ship target;
    target.cloaked = true;
    ProjectileFactory held(&bp, 1);
    held.SetCurrentShip(&target);
    held.SetPowered(true);
    // Ten powered frames would otherwise have added 0.625. Once the target uncloaks, the very next
    // frame counts in full, so nothing is owed or caught up.
    for (int i = 0; i < 10; ++i) held.Update();
    EXPECT_FLOAT_EQ(held.cooldown.first, 0.0f);
    target.cloaked = false;
    held.Update();
    EXPECT_FLOAT_EQ(held.cooldown.first, 0.0625f);
}

TEST_F(Weapons, OddChargeDataReadsSafely)
{
    // Fewer than one charge level counts as one; a goal of nothing reads
    // fully charged.
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 0.0f);
    bp.chargeLevels = 0;
    ProjectileFactory w(&bp, 1);
    EXPECT_EQ(w.goalChargeLevel, 1);
    w.SelectChargeGoal();
    EXPECT_EQ(w.goalChargeLevel, 1);
    EXPECT_TRUE(w.IsChargedGoal());
    w.SetPowered(true);
    // With a goal of 0 the charged fraction would be 0 / 0. EXPECT_FLOAT_EQ fails on NaN, so the
    // checks below also prove that this division is avoided. Frame 5 is the charged frame of the
    // test_gun sprite.
    w.SetCooldownModifier(1.0f);
    w.Update();
    EXPECT_FLOAT_EQ(w.ChargedFraction(), 1.0f);
    EXPECT_FLOAT_EQ(w.weaponVisual.fActualChargeLevel, 1.0f);
    EXPECT_EQ(w.weaponVisual.anim.currentFrame, 5);

    // Each weapon draws its goal: 1 to chargeLevels.
    bp.chargeLevels = 4;
    // The constructor makes the draw, so the value must be queued before the weapon is built. 6
    // modulo 4 is 2, plus 1 gives goal 3.
    Globals::RNG.QueueForTest({6});
    ProjectileFactory goal(&bp, 1);
    EXPECT_EQ(goal.goalChargeLevel, 3);
}

/*------------------------------- volleys --------------------------------*/

TEST_F(Weapons, VolleySpendsOnePointAFrameAndReleasesNewestFirst)
{
    // The strict frame order checked at the end needs the three shots to leave in different
    // updates, so the volley is played at a quarter of the speed.
    ship_fixtures::SetSpeedFactor(0.25f);
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 3);
    ProjectileFactory w(&bp, 0);
    w.localPosition = Point(0, 0);
    Charge(w, 5000);
    const std::vector<Pointf> chosen{Pointf(10.0f, 0.0f), Pointf(20.0f, 0.0f), Pointf(30.0f, 0.0f)};
    w.Fire(chosen, 1);
    EXPECT_EQ(w.NumTargetsRequired(), 3);

    w.Update();
    // One update spends exactly one point, from the front of the list, and queues its shot.
    // Nothing leaves yet, because only GetProjectile takes shots out of the queue.
    ASSERT_EQ(w.queuedProjectiles.size(), 1u);
    EXPECT_EQ(w.queuedProjectiles[0]->target, chosen[0]);
    // A second order and clearing the aim are ignored mid-volley.
    w.Fire({Pointf(99.0f, 99.0f)}, 1);
    w.ClearAiming();
    // Two of the three points remain. Had the second order been accepted there would be one point,
    // and had the aim been cleared there would be none.
    EXPECT_EQ(w.targets.size(), 2u);
    w.Update();
    w.Update();
    ASSERT_EQ(w.queuedProjectiles.size(), 3u);
    EXPECT_EQ(w.queuedProjectiles[2]->target, chosen[2]);
    // The charge is spent with the last point, not the first, so a volley that has begun can
    // finish.
    EXPECT_EQ(w.chargeLevel, 0);
    EXPECT_FALSE(w.fireWhenReady);
    EXPECT_EQ(w.lastTargets.size(), 3u);
    // Counts volleys, not shots: three shots have been queued and the count is 1. The event
    // checked next is likewise raised once for the volley.
    EXPECT_EQ(w.shotsFiredAtTarget, 1);
    EXPECT_EQ(EventSystem::EventManager.newEvents[9], 1);
    // The volley is over, so the same call that was ignored above now takes effect and forgets the
    // last points too.
    w.ClearAiming();
    EXPECT_TRUE(w.lastTargets.empty());

    std::vector<Released> out = Play(w, 200);
    ASSERT_EQ(out.size(), 3u);
    // The queue is filled in the order the points were chosen and emptied from its back, so the
    // shot for the third point leaves first.
    EXPECT_EQ(out[0].shot->target, chosen[2]);
    EXPECT_EQ(out[1].shot->target, chosen[1]);
    EXPECT_EQ(out[2].shot->target, chosen[0]);
    EXPECT_LT(out[0].frame, out[1].frame);
    EXPECT_LT(out[1].frame, out[2].frame);
    EXPECT_TRUE(w.bFiredOnce);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["fired_shot"], 3);  // one count per shot
    // No fire frame, no shot.
    EXPECT_EQ(w.GetProjectile(), nullptr);
}

TEST_F(Weapons, AutoFireReusesTheLastPoints)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 2, 1.0f);
    ProjectileFactory w(&bp, 1);
    w.SetAutoFire(true);
    Charge(w);
    w.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 0);
    w.Update();
    w.Update();
    // When the last point is spent, auto fire refills the aim from the points just used, in the
    // same order, so the weapon can fire again without a new order.
    EXPECT_EQ(w.targets, w.lastTargets);
    EXPECT_EQ(w.targets.size(), 2u);
    // Having points is not enough: the volley has used up the charge, so the next shot has to wait
    // until the weapon is full again.
    EXPECT_TRUE(w.FireNextShot() == false);
    Charge(w);
    EXPECT_TRUE(w.FireNextShot());

    // Switching it off with points left arms one more volley.
    w.SetAutoFire(false);
    EXPECT_TRUE(w.fireWhenReady);
    // The two points left over are spent in two updates. With auto fire off nothing refills them,
    // so the aim ends empty and the weapon is no longer armed.
    w.Update();
    w.Update();
    EXPECT_TRUE(w.targets.empty());
    EXPECT_FALSE(w.fireWhenReady);

    // A charge weapon keeps only the point chosen last.
    WeaponBlueprint cbp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 1.0f);
    cbp.chargeLevels = 2;
    cbp.weaponArt = "test_charge";
    ProjectileFactory c(&cbp, 1);
    c.SetAutoFire(true);
    c.SetPowered(true);
    while (c.chargeLevel < 2) c.Update();
    // Two levels spend two points. What auto fire restores is only (2, 2), unlike the ordinary
    // weapon above, which gets its whole list back.
    c.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 0);
    c.Update();
    c.Update();
    EXPECT_EQ(c.targets, std::vector<Pointf>{Pointf(2.0f, 2.0f)});
}

TEST_F(Weapons, ChargeWeaponShotsStepAlongTheBarrel)
{
    // Level 3, offset 4, not turned or mirrored: 8, 4 and 0 pixels back from
    // the fire point, in the order the points are spent.
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 1.0f);
    bp.chargeLevels = 3;
    bp.weaponArt = "test_charge";
    ProjectileFactory w(&bp, 0);
    // The expected fire point adds up from here: 100 + 30 + (12 - 12) = 130 across and 200 + 40 +
    // (2 - 44) = 198 down.
    w.localPosition = Point(100, 200);
    w.SetMount(WeaponMount{Point(30, 40), false, false, 4, -1});
    w.SetPowered(true);
    while (w.chargeLevel < 3) w.Update();
    w.weaponVisual.OnRender(1.0f);
    // Fire point (12, 2) over mount point (12, 44) on the mount at (30, 40).
    const Pointf F(130.0f, 198.0f);
    w.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f), Pointf(3.0f, 3.0f)}, 1);
    for (int i = 0; i < 3; ++i) w.Update();
    ASSERT_EQ(w.queuedProjectiles.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // For k = 0, 1 and 2 this gives x = 122, 126 and 130, so the last point spent fires from
        // the fire point itself.
        EXPECT_EQ(w.queuedProjectiles[k]->position, Pointf(F.x - 4.0f * (2 - k), F.y)) << k;
    }

    // Mirrored and turned: along +y.
    ProjectileFactory m(&bp, 0);
    m.localPosition = Point(0, 0);
    m.SetMount(WeaponMount{Point(0, 0), true, true, 4, -1});
    m.SetPowered(true);
    while (m.chargeLevel < 2) m.Update();
    m.weaponVisual.OnRender(1.0f);
    // Read back from the sprite rather than worked out by hand, so this part checks only the step.
    // At level 2 the first shot sits one offset, 4 pixels, away, and turning the mount moves that
    // step from the x axis to the y axis.
    const Point fire = m.weaponVisual.GetFireLocation();
    m.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 1);
    m.Update();
    ASSERT_EQ(m.queuedProjectiles.size(), 1u);
    EXPECT_EQ(m.queuedProjectiles[0]->position, Pointf(static_cast<float>(fire.x), fire.y + 4.0f));
}

TEST_F(Weapons, MissilesLeaveAheadAndAreSpent)
{
    // Two shots to a volley at a price of one missile; the checks on SpendMissiles show that the
    // price is paid per volley and not per shot.
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_MISSILES, 2);
    bp.missiles = 1;
    struct Case {
        // The owner decides both the direction and the 16 pixel lead: owner 0 fires along +x at
        // heading 0, owner 1 along -y at heading 270.
        int owner;
        Pointf offset;
    } cases[] = {{0, Pointf(16.0f, 0.0f)}, {1, Pointf(0.0f, -16.0f)}};
    for (const Case &c : cases) {
        ProjectileFactory w(&bp, c.owner);
        w.localPosition = Point(0, 0);
        w.weaponVisual.OnRender(1.0f);
        const Pointf F(w.weaponVisual.GetFireLocation());
        Charge(w);
        w.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 1 - c.owner);
        // The weapon is charged and aimed, but without ammunition this update must neither queue a
        // shot nor use up a point. Both points are still there once iAmmo is set.
        w.Update();
        EXPECT_FALSE(w.FireNextShot());  // no missile in store
        EXPECT_TRUE(w.queuedProjectiles.empty());
        w.iAmmo = 1;
        w.Update();
        // One of the two shots is queued, and nothing is owed until the volley is complete. After
        // the second shot the call answers 1 and clears the debt, so asking again answers 0.
        EXPECT_EQ(w.SpendMissiles(), 0);
        w.Update();
        ASSERT_EQ(w.queuedProjectiles.size(), 2u);
        EXPECT_EQ(w.queuedProjectiles[0]->GetType(), Projectile::KIND_MISSILE);
        EXPECT_EQ(w.queuedProjectiles[0]->position, F + c.offset) << c.owner;
        EXPECT_EQ(w.queuedProjectiles[0]->heading, c.owner == 0 ? 0.0f : 270.0f);
        EXPECT_EQ(w.SpendMissiles(), 1);
        EXPECT_EQ(w.SpendMissiles(), 0);
    }
}

TEST_F(Weapons, ReplicatorSavesAVolleyOnAnEvenDraw)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_MISSILES, 1);
    bp.missiles = 2;
    ProjectileFactory w(&bp, 0);
    w.AddEquipment("EXPLOSIVE_REPLICATOR");
    for (int draw : {4, 7}) {
        // Stands for a finished volley that owes two missiles. An even draw, 4, waives the whole
        // price and an odd one, 7, charges both; the debt is cleared either way, so it cannot be
        // collected twice.
        w.iSpendMissile = 2;
        Globals::RNG.QueueForTest({draw});
        const long long before = Globals::RNG.DrawCount();
        EXPECT_EQ(w.SpendMissiles(), draw % 2 == 0 ? 0 : 2);
        EXPECT_EQ(Globals::RNG.DrawCount(), before + 1);
        EXPECT_EQ(w.iSpendMissile, 0);
    }
    EXPECT_EQ(EventSystem::EventManager.newEvents[12], 1);
    // Nothing owed: no draw.
    const long long before = Globals::RNG.DrawCount();
    // The draw count must stay the same here: an extra draw each time there is nothing to pay
    // would shift every later random result.
    EXPECT_EQ(w.SpendMissiles(), 0);
    EXPECT_EQ(Globals::RNG.DrawCount(), before);
}

TEST_F(Weapons, OwnCloakLosesAFifthPerVolleyReleased)
{
    ship_fixtures::SetSpeedFactor(0.25f);
    ship_fixtures::TestShip ship(0);
    ship_fixtures::BuildThreeRooms(ship);
    CloakingSystem cloak(SYSTEM_CLOAKING, 2, 0, 3);
    // The timer starts at 1 of 10. A fifth of the maximum is 2, so one penalty for the volley
    // gives 3, whereas a penalty for each of the two shots would give 5. Nothing in this test
    // updates the cloak itself, so the timer moves only through the weapon.
    cloak.timer.SetMaxTime(10.0f);
    cloak.timer.SetCurrentTime(1.0f);
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 2);
    ProjectileFactory w(&bp, 0);
    w.cloakingSystem = &cloak;
    Charge(w, 5000);
    w.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 1);
    w.Update();
    w.Update();
    // Only the volley's first shot out (the queue still full) costs the cloak.
    std::vector<Released> out = Play(w, 200);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(cloak.timer.CurrentTime(), 3.0f);
}

/*-------------------------------- bursts --------------------------------*/

TEST_F(Weapons, BurstSpreadUnderBothGenerators)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_BURST, 1);
    // Each small shot takes two draws, first an angle in degrees and then a fraction u, and lands
    // at radius times the square root of u from the aim point. The root spreads shots evenly over
    // the disc. For u = 1/4 the distance is 20 * 0.5 = 10, hence (110, 50); for u = 1/2 it is
    // about 14.14.
    bp.radius = 20;
    bp.miniProjectiles = {{"mini_a", false}, {"mini_b", false}};
    struct Case {
        bool sysRand;
        int angle1, fraction1, angle2, fraction2;
        Pointf p1, p2;
    } cases[] = {
        // u = 1 and 1/4 of the runtime generator's 32767.
        {true, 90, 32767, 180, 0, Pointf(100.0f, 70.0f), Pointf(100.0f, 50.0f)},
        // The engine's: divided by 2^31.
        {false, 0, 536870912, 270, 1073741824, Pointf(110.0f, 50.0f), Pointf(100.0f, 50.0f - 20.0f * std::sqrt(0.5f))},
    };
    for (const Case &c : cases) {
        Globals::RNG.SetUseSysRand(c.sysRand);
        ProjectileFactory w(&bp, 0);
        w.localPosition = Point(0, 0);
        Charge(w);
        w.Fire({Pointf(100.0f, 50.0f)}, 1);
        // Queued after charging and right before the update that makes the burst, so that these
        // four values go to the spread and to nothing else.
        Globals::RNG.QueueForTest({c.angle1, c.fraction1, c.angle2, c.fraction2});
        w.Update();
        // One point and one blueprint shot make two projectiles, one for each entry of
        // miniProjectiles.
        ASSERT_EQ(w.queuedProjectiles.size(), 2u);
        // Compared with a tolerance, because the sine and cosine of the angle leave small rounding
        // errors.
        EXPECT_NEAR(w.queuedProjectiles[0]->target.x, c.p1.x, 1e-3);
        EXPECT_NEAR(w.queuedProjectiles[0]->target.y, c.p1.y, 1e-3);
        EXPECT_NEAR(w.queuedProjectiles[1]->target.x, c.p2.x, 1e-3);
        EXPECT_NEAR(w.queuedProjectiles[1]->target.y, c.p2.y, 1e-3);
    }
}

TEST_F(Weapons, ArtilleryBurstRecentresOnEachPoint)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_BURST, 1);
    bp.radius = 10;
    bp.miniProjectiles = {{"a", false}, {"b", false}, {"c", false}};
    ProjectileFactory w(&bp, 1);
    w.isArtillery = true;
    Charge(w);
    // Three points for a weapon whose blueprint fires one shot: the artillery burst pairs each
    // small shot with its own point instead of scattering them all around the first.
    w.Fire({Pointf(0.0f, 0.0f), Pointf(100.0f, 0.0f), Pointf(200.0f, 0.0f)}, 0);
    Globals::RNG.SetUseSysRand(true);
    // A fraction of 0 puts each shot exactly on its centre, whatever the angle, so the targets can
    // be compared for equality and show which point each shot used.
    Globals::RNG.QueueForTest({0, 0, 0, 0, 0, 0});
    w.Update();
    ASSERT_EQ(w.queuedProjectiles.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.queuedProjectiles[k]->target, Pointf(100.0f * k, 0.0f));
    // All points went into the one burst.
    EXPECT_TRUE(w.targets.empty());
    EXPECT_EQ(w.chargeLevel, 0);
}

TEST_F(Weapons, BurstLeavesInOneFrameWithItsDecoys)
{
    ship_fixtures::SetSpeedFactor(0.25f);
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_BURST, 1);
    bp.radius = 0;
    bp.damage.iDamage = 1;
    // A second kind of damage beside the hull damage makes a real shot add up to 1 + 2 = 3, and
    // shows that a decoy loses both kinds, not just the hull damage.
    bp.damage.fireChance = 2;
    bp.miniProjectiles = {{"m0", false}, {"m1", true}, {"m2", false}, {"m3", true}, {"m4", false}};
    ProjectileFactory w(&bp, 0);
    Charge(w, 5000);
    w.Fire({Pointf(10.0f, 10.0f)}, 1);
    w.Update();
    ASSERT_EQ(w.queuedProjectiles.size(), 5u);
    // The pointers are copied before playing, because releasing the shots empties the queue and
    // the order of making could no longer be read from it.
    std::vector<Projectile *> made(w.queuedProjectiles.begin(), w.queuedProjectiles.end());
    std::vector<Released> out = Play(w, 100);
    ASSERT_EQ(out.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(out[k].frame, out[0].frame);
        // The whole burst leaves in one frame but still from the back of the queue: out[0] is the
        // fifth shot made, m4, and out[1] is the decoy m3.
        EXPECT_EQ(out[k].shot.get(), made[4 - k]);
        const bool fake = bp.miniProjectiles[4 - k].fake;
        const Damage &d = out[k].shot->damage;
        EXPECT_EQ(d.iDamage + d.fireChance, fake ? 0 : 3) << k;
        EXPECT_EQ(out[k].shot->death_animation.fScale, fake ? 0.25f : 1.0f) << k;
        EXPECT_EQ(out[k].shot->bBroadcastTarget, !fake) << k;
    }
}

/*-------------------------------- boosts --------------------------------*/

TEST_F(Weapons, DamageBoostClimbsPerVolleyAtOneShip)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 1.0f);
    bp.boostPower = {BOOST_DAMAGE, 1.0f, 3};
    Ship target;
    ProjectileFactory w(&bp, 0);
    w.SetCurrentShip(&target);
    std::vector<int> damage, level;
    for (int volley = 0; volley < 5; ++volley) {
        Charge(w);
        w.Fire({Pointf(1.0f, 1.0f)}, 1);
        // The level rises before the shot is made and the bonus is one less than the level, so the
        // first volley does plain damage. The level itself climbs to 4, one above the count, which
        // gives the top bonus of 3; GetBoostLevel still answers 3.
        w.Update();
        // No shot is ever taken out in this loop, so the queue grows with each volley and the
        // newest shot is at its back.
        damage.push_back(w.queuedProjectiles.back()->damage.iDamage);
        level.push_back(w.GetBoostLevel());
    }
    EXPECT_EQ(damage, (std::vector<int>{1, 2, 3, 4, 4}));
    EXPECT_EQ(level, (std::vector<int>{1, 2, 3, 3, 3}));
    // A new target starts over; so does none.
    Ship other;
    // Level and shot count belong to the ship being aimed at, so giving the weapon a different one
    // sets both to 0.
    w.SetCurrentShip(&other);
    EXPECT_EQ(w.boostLevel, 0);
    EXPECT_EQ(w.shotsFiredAtTarget, 0);

    // The bonus goes to the first kind of damage the shot carries.
    struct Case {
        int hull, ion, pers, system;
        int boosted;  // 0..3 in that order, -1 none
    } cases[] = {{0, 1, 0, 2, 1}, {0, 0, 0, 3, 3}, {0, 0, 2, 1, 2}, {0, 0, 0, 0, -1}};
    for (const Case &c : cases) {
        // A copy for each case, so that the boost stays the same while the four damage values
        // change.
        WeaponBlueprint b = bp;
        b.damage.iDamage = c.hull;
        b.damage.iIonDamage = c.ion;
        b.damage.iPersDamage = c.pers;
        b.damage.iSystemDamage = c.system;
        ProjectileFactory v(&b, 0);
        v.boostLevel = 2;  // the next volley makes it 3: bonus 2
        Charge(v);
        v.Fire({Pointf(1.0f, 1.0f)}, 1);
        v.Update();
        const Damage &d = v.queuedProjectiles.back()->damage;
        // Only the gain over the blueprint is compared. In the first case ion damage comes before
        // system damage and takes the bonus of 2, although the system damage is the larger; a shot
        // without any of the four kinds gains nothing.
        const int got[] = {d.iDamage - c.hull, d.iIonDamage - c.ion, d.iPersDamage - c.pers,
                           d.iSystemDamage - c.system};
        for (int k = 0; k < 4; ++k) EXPECT_EQ(got[k], k == c.boosted ? 2 : 0) << k;
    }
}

TEST_F(Weapons, CooldownBoostShortensTheNextCharge)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1, 10.0f);
    bp.boostPower = {BOOST_COOLDOWN, 1.5f, 2};
    ProjectileFactory w(&bp, 0);
    std::vector<float> goals;
    for (int volley = 0; volley < 3; ++volley) {
        Charge(w);
        w.Fire({Pointf(1.0f, 1.0f)}, 1);
        w.Update();
        // Setting the modifier works the goal out anew. The boost comes off before the
        // multiplication: (10 - 1.5) * 2 = 17, then (10 - 3) * 2 = 14. The count of 2 caps the
        // reduction, so the third volley stays at 14.
        w.SetCooldownModifier(2.0f);
        goals.push_back(w.cooldown.second);
    }
    EXPECT_EQ(goals, (std::vector<float>{17.0f, 14.0f, 14.0f}));
}

/*------------------------------ odd kinds -------------------------------*/

TEST_F(Weapons, BeamsBombsAndUnknownTypes)
{
    // A beam takes two points and needs a target ship.
    WeaponBlueprint beam = Blueprint(ProjectileFactory::FACTORY_BEAMS, 2);
    beam.length = 40;
    ProjectileFactory b(&beam, 0);
    Charge(b);
    b.Fire({Pointf(10.0f, 10.0f), Pointf(50.0f, 10.0f)}, 1);
    // Both points are used up in a single update, since a beam needs its start and end together.
    // Without a target ship the points are still spent, but no beam is queued.
    b.Update();
    EXPECT_TRUE(b.targets.empty());
    EXPECT_TRUE(b.queuedProjectiles.empty());
    Ship target;
    b.SetCurrentShip(&target);
    // The volley without a target used up the charge as well, so the weapon has to be charged
    // again before the second try.
    Charge(b);
    b.Fire({Pointf(10.0f, 10.0f), Pointf(50.0f, 10.0f)}, 1);
    b.Update();
    ASSERT_EQ(b.queuedProjectiles.size(), 1u);
    auto *shot = static_cast<BeamWeapon *>(b.queuedProjectiles[0]);
    EXPECT_EQ(shot->GetType(), Projectile::KIND_BEAM);
    EXPECT_EQ(shot->target1, Pointf(10.0f, 10.0f));
    EXPECT_EQ(shot->target2, Pointf(50.0f, 10.0f));
    // The beam points at the weapon's own sprite instead of a copy, so the weapon must outlive its
    // beam.
    EXPECT_EQ(shot->weapAnimation, &b.weaponVisual);
    EXPECT_EQ(b.lastProjectileId, shot->GetSelfId());

    // A bomb bypasses super shields with the augment.
    WeaponBlueprint bomb = Blueprint(ProjectileFactory::FACTORY_BOMBS, 1);
    ProjectileFactory z(&bomb, 0);
    z.AddEquipment("ZOLTAN_BYPASS");
    Charge(z);
    z.Fire({Pointf(1.0f, 1.0f)}, 1);
    z.Update();
    ASSERT_EQ(z.queuedProjectiles.size(), 1u);
    EXPECT_EQ(z.queuedProjectiles[0]->GetType(), Projectile::KIND_BOMB);
    EXPECT_TRUE(static_cast<BombProjectile *>(z.queuedProjectiles[0])->superShieldBypass);

    // An unknown type makes nothing but still spends the volley.
    WeaponBlueprint odd = Blueprint(7, 2);
    ProjectileFactory o(&odd, 0);
    Charge(o);
    o.Fire({Pointf(1.0f, 1.0f), Pointf(2.0f, 2.0f)}, 1);
    o.Update();
    // Each of the two points is spent in its own update and logs its own line, which is why the
    // message is expected twice.
    o.Update();
    EXPECT_TRUE(o.queuedProjectiles.empty());
    EXPECT_EQ(o.chargeLevel, 0);
    const std::string log = ReadLog();
    const std::string twice = "Invalid factory type\nInvalid factory type\n";
    ASSERT_GE(log.size(), twice.size());
    // Only the end of the log is compared, because earlier lines may come from other tests.
    EXPECT_EQ(log.substr(log.size() - twice.size()), twice);
}

/*----------------------------- saved record -----------------------------*/

class WeaponRecord : public Weapons {
protected:
    void SetUp() override
    {
        Weapons::SetUp();
        // In the test's own working folder: a shared temporary folder lets
        // tests run side by side overwrite each other's record.
        path = (std::filesystem::current_path() / "weapon_record.bin").string();
        saved_version = Settings::settings.loadingSaveVersion;
        // Loading depends on this global version number, so it is fixed for the test and the old
        // value is put back in TearDown.
        Settings::settings.loadingSaveVersion = 9;
    }
    void TearDown() override
    {
        Settings::settings.loadingSaveVersion = saved_version;
        std::filesystem::remove(path);
        Weapons::TearDown();
    }
    // A laser whose boost adds damage three times, and one of three charge levels.
    WeaponBlueprint DamageBoosted()
    {
        WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
        bp.boostPower.type = BOOST_DAMAGE;
        bp.boostPower.amount = 1.0f;
        bp.boostPower.count = 3;
        return bp;
    }
    WeaponBlueprint Charged()
    {
        WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
        bp.chargeLevels = 3;
        return bp;
    }
    void Write(const ProjectileFactory &w)
    {
        const int f = FileHelper::createBinaryFile(path);
        w.SaveState(f);
        // A failed ASSERT leaves only this helper, not the test that called it; the failure is
        // still recorded against the test.
        ASSERT_TRUE(FileHelper::closeBinaryFile(f));
        // With ZARVEL_WEAPON_CORPUS set, the records seed the fuzz target
        // (its first byte picks the save version: odd is 9).
        if (const char *dir = std::getenv("ZARVEL_WEAPON_CORPUS")) {
            // One test may write several records, so a running number is added to the test's name
            // to keep the files apart.
            const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::ifstream in(path, std::ios::binary);
            std::ofstream out(std::string(dir) + "/" + name + "-" + std::to_string(written++), std::ios::binary);
            out << '\x01' << in.rdbuf();
        }
    }
    bool Read(ProjectileFactory &w, bool *atEnd = nullptr)
    {
        const int f = FileHelper::readBinaryFile(path);
        const bool ok = w.LoadState(f);
        // Must be asked before the file is closed. Ending exactly at the file's length shows that
        // the load consumed as much as the save wrote, with no field skipped or left over.
        if (atEnd) *atEnd = FileHelper::getPosition(f) == FileHelper::fileLength(f);
        FileHelper::closeBinaryFile(f);
        return ok;
    }
    void WriteInts(const std::vector<int> &values)
    {
        const int f = FileHelper::createBinaryFile(path);
        for (int v : values) FileHelper::writeInt(f, v);
        ASSERT_TRUE(FileHelper::closeBinaryFile(f));
    }
    std::string path;
    int saved_version = 0;
    int written = 0;
};

TEST_F(WeaponRecord, MidVolleyWithQueuedShotsRoundTrips)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 3);
    // A boost to hold a level of.
    bp.boostPower.type = BOOST_DAMAGE;
    bp.boostPower.amount = 1.0f;
    bp.boostPower.count = 2;
    ProjectileFactory w(&bp, 0);
    Charge(w);
    // The fractions and the negative value show how aim points are stored: they are cut towards
    // zero, so -20.6 comes back as -20 and 40.9 as 40.
    w.Fire({Pointf(10.7f, -20.6f), Pointf(30.2f, 40.9f), Pointf(50.0f, 60.0f)}, 1);
    w.Update();
    w.Update();
    ASSERT_EQ(w.queuedProjectiles.size(), 2u);
    w.subCooldown = {0.0f, 0.0f};
    w.boostLevel = 1;
    w.lastProjectileId = 321;
    Write(w);

    Ship target;
    ProjectileFactory loaded(&bp, 0);
    // Has to come before the load, because a new target resets the boost level and would wipe the
    // stored 1.
    loaded.SetCurrentShip(&target);
    bool atEnd = false;
    ASSERT_TRUE(Read(loaded, &atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_FALSE(FileHelper::fileDamaged());
    EXPECT_FLOAT_EQ(loaded.cooldown.first, w.cooldown.first);
    EXPECT_FLOAT_EQ(loaded.cooldown.second, 10.0f);
    EXPECT_EQ(loaded.boostLevel, 1);
    EXPECT_EQ(loaded.chargeLevel, w.chargeLevel);
    EXPECT_EQ(loaded.targets, std::vector<Pointf>{Pointf(50.0f, 60.0f)});
    // All three points of the volley are expected, including the one not yet spent, and in the
    // reverse of the order they were chosen.
    EXPECT_EQ(loaded.lastTargets,
              (std::vector<Pointf>{Pointf(50.0f, 60.0f), Pointf(30.0f, 40.0f), Pointf(10.0f, -20.0f)}));
    EXPECT_TRUE(loaded.fireWhenReady);
    EXPECT_FALSE(loaded.autoFiring);
    EXPECT_EQ(loaded.targetId, 1);
    EXPECT_EQ(loaded.lastProjectileId, 321);
    EXPECT_EQ(loaded.weaponVisual.bFiring, w.weaponVisual.bFiring);
    ASSERT_EQ(loaded.queuedProjectiles.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(loaded.queuedProjectiles[k]->GetType(), Projectile::KIND_LASER);
        EXPECT_EQ(loaded.queuedProjectiles[k]->target, w.queuedProjectiles[k]->target);
    }
    // The volley goes on where it stopped.
    loaded.SetPowered(true);
    loaded.iAmmo = 0;
    loaded.Update();
    EXPECT_EQ(loaded.queuedProjectiles.size(), 3u);
    EXPECT_FALSE(loaded.fireWhenReady);
}

TEST_F(WeaponRecord, EveryShotKindGoesThroughTheDispatch)
{
    // Declared before the shots because the beam is given its address.
    Ship target;
    std::vector<std::unique_ptr<Projectile>> shots;
    shots.emplace_back(new LaserBlast(Pointf(1.0f, 2.0f), 0, 1, Pointf(3.0f, 4.0f)));
    shots.emplace_back(new Asteroid(Pointf(5.0f, 6.0f), 1));
    shots.emplace_back(new Missile(Pointf(1.0f, 2.0f), 0, 1, Pointf(7.0f, 8.0f), 0.0f));
    shots.emplace_back(new BombProjectile(Pointf(1.0f, 2.0f), 1, 0, Pointf(9.0f, 10.0f)));
    shots.emplace_back(new BeamWeapon(Pointf(1.0f, 2.0f), 0, 1, Pointf(11.0f, 12.0f), Pointf(13.0f, 14.0f), 30,
                                      &target, 0.0f));
    shots.emplace_back(new PDSFire(Point(15, 16), 1, Pointf(17.0f, 18.0f)));
    // A plain Projectile has kind 0, for which the loader answers null. It stands last, so the
    // position check after the loop also shows that its entry was read past.
    shots.emplace_back(new Projectile(Pointf(1.0f, 2.0f), 0, 1, Pointf(19.0f, 20.0f)));
    const int f = FileHelper::createBinaryFile(path);
    for (auto &s : shots) ProjectileFactory::SaveProjectile(s.get(), f);
    ASSERT_TRUE(FileHelper::closeBinaryFile(f));

    const int r = FileHelper::readBinaryFile(path);
    for (auto &s : shots) {
        // The loader picks the class from the stored kind and returns a new object, which the test
        // owns and must delete.
        std::unique_ptr<Projectile> back(ProjectileFactory::LoadProjectile(r));
        if (s->GetType() == Projectile::KIND_PROJECTILE) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_NE(back, nullptr) << s->GetType();
        EXPECT_EQ(back->GetType(), s->GetType());
        EXPECT_EQ(back->target, s->target) << s->GetType();
        EXPECT_EQ(back->GetSelfId(), s->GetSelfId()) << s->GetType();
    }
    EXPECT_EQ(FileHelper::getPosition(r), FileHelper::fileLength(r));
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(r);

    // The same shots queued in a weapon come back in order, kind 0 skipped.
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    ProjectileFactory w(&bp, 0);
    // The queue takes over the raw pointers; release() keeps the unique_ptrs from deleting shots
    // that the weapon still holds. From here on the list holds only nulls.
    for (auto &s : shots) w.queuedProjectiles.push_back(s.release());
    Write(w);
    ProjectileFactory loaded(&bp, 0);
    ASSERT_TRUE(Read(loaded));
    std::vector<int> kinds;
    for (Projectile *p : loaded.queuedProjectiles) kinds.push_back(p->GetType());
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(WeaponRecord, DamagedRecordsFailTheLoad)
{
    WeaponBlueprint bp = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    ProjectileFactory w(&bp, 0);
    Write(w);
    std::ifstream in(path, std::ios::binary);
    const std::string clean((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Closed before the cases below write to the same path.
    in.close();
    // Offsets of the counts: the aim points after six values, the shots last.
    const size_t aimCount = 24;
    // This weapon has no queued shots, so its record ends with the four bytes of a zero shot
    // count.
    const size_t shotCount = clean.size() - 4;
    // Writes a value over four bytes of the intact record, lowest byte first, so -1 becomes four
    // bytes of FF, and then adds the given number of zero integers at the end. A kind-0 shot is
    // stored as just such a zero, so a count of 2 with two extras is a complete record.
    auto withInt = [&](size_t at, int value, int extra) {
        std::string bytes = clean;
        for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<char>((static_cast<unsigned>(value) >> (8 * k)) & 0xFF);
        for (int k = 0; k < extra; ++k) bytes.append(4, '\0');
        // The temporary stream replaces the old file and closes at the end of the statement, so
        // the bytes are on file before Read opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    };
    struct Case {
        size_t at;
        int value, extra;
        bool ok;
    } cases[] = {
        {aimCount, 1000000, 0, false}, {aimCount, -1, 0, false}, {shotCount, 3, 0, false},
        {shotCount, 2, 2, true},        // two kind-0 shots: skipped cleanly
        {shotCount, 1, 0, false},       // a shot the file does not hold
    };
    for (const Case &c : cases) {
        withInt(c.at, c.value, c.extra);
        ProjectileFactory loaded(&bp, 0);
        EXPECT_EQ(Read(loaded), c.ok) << c.at << " " << c.value;
        // The flag must agree with the result of the load. The one good case follows damaged ones,
        // so the flag must not carry over from one file to the next.
        EXPECT_EQ(FileHelper::fileDamaged(), !c.ok) << c.at << " " << c.value;
        EXPECT_TRUE(loaded.queuedProjectiles.empty());
    }
    // A kind outside 0-6 stops the reader rather than misreading the rest.
    std::string bytes = clean;
    // Setting the lowest byte is enough to make the count 1, as the other three are already zero.
    bytes[shotCount] = 1;
    // The length is given because the text holds zero bytes and would otherwise end after the
    // first character.
    bytes.append("\x07\0\0\0", 4);
    // Padding, so that the load is stopped by the unknown kind and not by reaching the end of the
    // file.
    bytes.append(64, '\0');
    std::ofstream(path, std::ios::binary) << bytes;
    ProjectileFactory loaded(&bp, 0);
    EXPECT_FALSE(Read(loaded));
    EXPECT_TRUE(FileHelper::fileDamaged());
}

// The boost and charge levels a record may hold are those play reaches: the
// boost's cap (one above its count for a damage boost) and the weapon's
// charge levels (one for a weapon without).  Beyond them the record is
// damage, not a weapon that aims billions of points.
TEST_F(WeaponRecord, BoostAndChargeBeyondPlayAreDamage)
{
    const WeaponBlueprint boosted = DamageBoosted(), charged = Charged();
    // The fifth and sixth integers of the record, right before the count of aim points at byte 24.
    const size_t boostAt = 16, chargeAt = 20;
    const struct {
        const WeaponBlueprint *bp;
        // The limits come from the weapon's own blueprint. The boosted one has a count of 3, so
        // boost 4 passes and 5 fails, and with no charge levels it may hold charge 1 but not 2.
        // The other allows charge 3 but, having no boost, not even boost 1.
        int boost, charge;
        bool ok;
    } cases[] = {
        {&boosted, 4, 1, true},          {&boosted, 5, 0, false},       {&boosted, -1, 0, false},
        {&boosted, 0x7FFFFFFF, 0, false}, {&boosted, 0, 2, false},       {&boosted, 0, 2000000000, false},
        {&boosted, 0, -1, false},        {&charged, 0, 3, true},        {&charged, 0, 4, false},
        {&charged, 1, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.boost << " " << c.charge);
        ProjectileFactory w(c.bp, 0);
        // Each case starts from a newly written record, so a value patched in for one case cannot
        // reach the next.
        Write(w);
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        for (int k = 0; k < 4; ++k) {
            bytes[boostAt + k] = static_cast<char>((static_cast<unsigned>(c.boost) >> (8 * k)) & 0xFF);
            bytes[chargeAt + k] = static_cast<char>((static_cast<unsigned>(c.charge) >> (8 * k)) & 0xFF);
        }
        std::ofstream(path, std::ios::binary) << bytes;
        ProjectileFactory loaded(c.bp, 0);
        EXPECT_EQ(Read(loaded), c.ok);
        EXPECT_EQ(FileHelper::fileDamaged(), !c.ok);
        if (c.ok) {
            EXPECT_EQ(loaded.boostLevel, c.boost);
            EXPECT_EQ(loaded.chargeLevel, c.charge);
        }
    }
}

// The sprite keeps a boost of its own, set in play to the weapon's boost or
// charge less one: a stored one beyond that overflowed the sprite's frame
// sums as soon as the weapon fired.
TEST_F(WeaponRecord, SpriteBoostBeyondPlayIsDamage)
{
    const WeaponBlueprint boosted = DamageBoosted(), charged = Charged();
    const WeaponBlueprint plain = Blueprint(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    const struct {
        const WeaponBlueprint *bp;
        // The allowed range is one less than the weapon's own: -1 to 3 for a boost that runs from
        // 0 to 4, at most 2 for three charge levels, and 0 but not 1 for a plain weapon. The
        // lowest int is written as a subtraction because its positive counterpart does not fit in
        // an int.
        int sprite;
        bool ok;
    } cases[] = {
        {&boosted, -1, true}, {&boosted, 3, true},          {&boosted, 4, false},    {&boosted, -2, false},
        {&boosted, 0x7FFFFFFF, false},                       {&boosted, -0x7FFFFFFF - 1, false},
        {&charged, 2, true},  {&charged, 3, false},         {&plain, 0, true},       {&plain, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.sprite);
        ProjectileFactory w(c.bp, 0);
        // Set on the sprite before saving, so the out-of-range value travels through the normal
        // save path and no byte offset is needed.
        w.weaponVisual.boostLevel = c.sprite;
        Write(w);
        ProjectileFactory loaded(c.bp, 0);
        EXPECT_EQ(Read(loaded), c.ok);
        EXPECT_EQ(FileHelper::fileDamaged(), !c.ok);
        if (c.ok) EXPECT_EQ(loaded.weaponVisual.boostLevel, c.sprite);
    }
}

}  // namespace

}  // namespace ProjectileFactory_test
