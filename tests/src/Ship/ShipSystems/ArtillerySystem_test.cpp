// labels: unit
// Artillery: charge by power, aiming by weapon type at the rooms of the
// enemy ship (fewer rooms than aim points included), never at a cloaked
// target, the volley leaving through the ship, hacking, jumps and the
// tooltip.

#include "Ship/ShipSystems/ArtillerySystem.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include "shot_driver.h"
#include "systems_fixture.h"
#include "ship_fixtures.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ArtillerySystem_test {

namespace {

// Runs an ArtillerySystem frame by frame through OnLoop and checks its charging, its choice of aim
// points and the shots it hands over. Tests share one pattern: Gun builds a blueprint, Make wraps
// it in a powered system, ChargeUp fills the weapon, SetEnemy supplies a Rooms target, and the
// next OnLoop aims and records the points in the weapon's lastTargets. Charging comes before the
// target is set where a test needs the volley to fall on a known frame. The power manager, random
// generator and animation table are global, so tests reset them or remove their entries.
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

// The enemy ship as aimers see it: its three room centres, drawn at random.
class Rooms : public shot_driver::TestTarget {
public:
    // Reads the graph of ship 1, which must already have three rooms, so a Rooms object is made
    // inside a test body, after SetUp. Indices into centres are room numbers.
    Rooms() : TestTarget(1)
    {
        for (int r = 0; r < 3; ++r) centres.push_back(ShipGraph::GetShipInfo(1)->GetRoomCenter(r));
    }
    Pointf GetRandomTargettingPoint(bool) override
    {
        // One draw per call, reduced modulo the three centres: a queued 2 picks room 2. The draw
        // count in AimsByWeaponType relies on this.
        return centres[static_cast<size_t>(Globals::RNG.Get()) % centres.size()];
    }
    std::vector<Pointf> GetAllTargettingPoints() override { return centres; }
    bool IsCloaked() override { return cloaked; }

    std::vector<Pointf> centres;
    bool cloaked = false;
};

class Artillery : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        // Charged on 5, the shot on 7.
        AnimationControl::Animations.weapAnimations.insert_or_assign(
            "test_gun", WeaponAnimation(nullptr, Strip(12), 5, 7, Point(12, 2), Point(12, 44)));
    }
    void TearDown() override
    {
        // The table is global, so the entry would otherwise outlive this test.
        AnimationControl::Animations.weapAnimations.erase("test_gun");
        ship_fixtures::FreeAnimationQuads();
        SystemsTest::TearDown();
    }

    static WeaponBlueprint Gun(int type, int shots)
    {
        WeaponBlueprint bp;
        bp.name = "ARTILLERY_TEST";
        bp.type = type;
        bp.shots = shots;
        bp.cooldown = 10.0f;
        bp.power = 1;
        bp.damage.iDamage = 2;
        // Must match the key registered in SetUp.
        bp.weaponArt = "test_gun";
        return bp;
    }

    // The player's artillery at `bars` bars of a level-4 system.
    std::unique_ptr<ArtillerySystem> Make(const WeaponBlueprint &bp, int bars)
    {
        // The system keeps the blueprint's address, not a copy: a later test gets &bp back and
        // sees its tooltip change. The blueprint must therefore outlive the system.
        auto art = std::make_unique<ArtillerySystem>(&bp, 2, 0, 4);
        SetPower(*art, bars);
        return art;
    }
    // Frames until the weapon holds a charge; the frames it took.
    static int ChargeUp(ArtillerySystem &art, int limit = 400)
    {
        int frames = 0;
        // The limit ends the loop for a weapon that cannot charge, and the limit itself is then
        // returned. An already charged weapon returns 0.
        while (art.GetWeapon()->chargeLevel < 1 && frames < limit) {
            art.OnLoop();
            ++frames;
        }
        return frames;
    }
    // The points of the volley just ordered, in the order they were chosen.
    static std::vector<Pointf> Aimed(ArtillerySystem &art)
    {
        // lastTargets holds the points in the reverse of the order they were chosen; reversing a
        // copy leaves the weapon untouched.
        std::vector<Pointf> p = art.GetWeapon()->lastTargets;
        std::reverse(p.begin(), p.end());
        return p;
    }
};

TEST_F(Artillery, ChargesFasterWithPowerAndNotAtAll)
{
    const WeaponBlueprint bp = Gun(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    struct Case {
        int bars;
        int frames;  // 10 s x (1.5 - 0.25 x bars), 16 frames a second
    } cases[] = {{1, 200}, {2, 160}, {3, 120}, {4, 80}};
    for (const Case &c : cases) {
        // Ship 0's power manager is shared, so it is restarted to give the cases the same starting
        // power.
        PowerManager::GetPowerManager(0)->Restart();
        auto art = Make(bp, c.bars);
        ASSERT_EQ(art->GetEffectivePower(), c.bars);
        // With one bar the modifier is 1.25, so 10 s becomes 12.5 s, or 200 frames.
        EXPECT_NEAR(ChargeUp(*art), c.frames, 1) << c.bars;
        EXPECT_FLOAT_EQ(art->GetWeapon()->cooldownModifier, 1.5f - 0.25f * static_cast<float>(c.bars));
        EXPECT_TRUE(art->GetWeapon()->isArtillery);
    }
    PowerManager::GetPowerManager(0)->Restart();
    auto off = Make(bp, 0);
    // 300 frames is well past the 200 that the slowest powered case needs, so reaching the limit
    // shows that no charge came.
    EXPECT_EQ(ChargeUp(*off, 300), 300);
    EXPECT_FALSE(off->GetWeapon()->powered);
    EXPECT_EQ(off->GetWeapon()->cooldown.first, 0.0f);
}

TEST_F(Artillery, AimsByWeaponType)
{
    Rooms target;
    const Pointf r0 = target.centres[0], r1 = target.centres[1], r2 = target.centres[2];
    // Equal spacing makes rooms 0 and 2 tie as farthest from room 1, so the beam starting there
    // shows that the first one listed wins.
    ASSERT_EQ(r1.x - r0.x, r2.x - r1.x) << "room 1 lies midway";
    struct Case {
        const char *name;
        int type;
        int shots;
        // A burst aims once per mini projectile, so three minis give three points although shots
        // is 1.
        int minis;
        // In the first laser case 0 picks r0, the next two 0s repeat it and are drawn again, and 2
        // picks r2: four draws for two points.
        std::vector<int> draws;
        // With five shots and three rooms, 1, 0 and 2 are taken once while repeats are redrawn;
        // after that the last draws, 2 and 0, are accepted as repeats.
        std::vector<Pointf> points;
    } cases[] = {
        {"laser: distinct points", ProjectileFactory::FACTORY_LASER_BLAST, 2, 0, {0, 0, 0, 2}, {r0, r2}},
        {"fewer rooms than points: repeats once all are chosen", ProjectileFactory::FACTORY_LASER_BLAST, 5, 0,
         {1, 1, 0, 1, 2, 2, 0}, {r1, r0, r2, r2, r0}},
        {"beam from room 0 to the farthest", ProjectileFactory::FACTORY_BEAMS, 1, 0, {0}, {r0, r2}},
        {"beam from the middle: the first of equals", ProjectileFactory::FACTORY_BEAMS, 1, 0, {1}, {r1, r0}},
        {"beam from room 2", ProjectileFactory::FACTORY_BEAMS, 1, 0, {2}, {r2, r0}},
        {"burst: a point per mini shot, repeats kept", ProjectileFactory::FACTORY_BURST, 1, 3, {1, 1, 2}, {r1, r1, r2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PowerManager::GetPowerManager(0)->Restart();
        WeaponBlueprint bp = Gun(c.type, c.shots);
        for (int i = 0; i < c.minis; ++i) bp.miniProjectiles.push_back({"mini", false});
        auto art = Make(bp, 2);
        ChargeUp(*art);
        art->SetEnemy(&target);
        EXPECT_EQ(art->GetWeapon()->currentShipTarget, &target);
        // Reset after charging, so that DrawCount below covers just the single OnLoop that aims.
        Globals::RNG.ResetForTest();
        for (int d : c.draws) Globals::RNG.QueueForTest({d});
        art->OnLoop();
        EXPECT_EQ(Aimed(*art), c.points);
        EXPECT_EQ(art->GetWeapon()->targetId, 1);
        // The aim points, then the weapon's own entry angle.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.draws.size()) + 1);
    }
}

TEST_F(Artillery, VolleyLeavesThroughThePreparedShots)
{
    // Slow frames, so that the sprite passes through its fire frame.
    ship_fixtures::SetSpeedFactor(0.25f);
    Rooms target;
    const WeaponBlueprint bp = Gun(ProjectileFactory::FACTORY_LASER_BLAST, 2);
    auto art = Make(bp, 2);
    art->SetEnemy(&target);
    // The test owns the shots it is handed. GetPreparedProjectile gives one at a time and null
    // when none is waiting, which ends the inner loop.
    std::vector<std::unique_ptr<Projectile>> shots;
    std::vector<Pointf> aimed;
    // At quarter speed the 160 frames of charging become about 640, so 1000 leaves room for the
    // firing animation.
    for (int f = 0; f < 1000 && shots.size() < 2; ++f) {
        art->OnLoop();
        if (aimed.empty() && !art->GetWeapon()->lastTargets.empty()) aimed = Aimed(*art);
        while (Projectile *p = art->GetPreparedProjectile()) shots.emplace_back(p);
    }
    ASSERT_EQ(shots.size(), 2u);
    ASSERT_EQ(aimed.size(), 2u);
    EXPECT_NE(aimed[0], aimed[1]);
    std::vector<Pointf> hit = {shots[0]->target, shots[1]->target};
    // Sorting both lists by x compares which points were hit without depending on the order the
    // shots leave in.
    std::sort(hit.begin(), hit.end(), [](Pointf a, Pointf b) { return a.x < b.x; });
    std::sort(aimed.begin(), aimed.end(), [](Pointf a, Pointf b) { return a.x < b.x; });
    EXPECT_EQ(hit, aimed);
    for (const auto &s : shots) {
        EXPECT_EQ(s->damage.iDamage, 2);
        EXPECT_EQ(s->destinationSpace, 1);
    }
    EXPECT_EQ(art->GetPreparedProjectile(), nullptr);
}

TEST_F(Artillery, HoldsFireAtACloakedTargetOrWithoutOne)
{
    Rooms target;
    target.cloaked = true;
    const WeaponBlueprint bp = Gun(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    auto art = Make(bp, 2);
    ChargeUp(*art);
    // The weapon is already charged, so the missing target is all that holds it back.
    for (int i = 0; i < 50; ++i) art->OnLoop();
    EXPECT_TRUE(art->GetWeapon()->lastTargets.empty()) << "no target";
    art->SetEnemy(&target);
    for (int i = 0; i < 50; ++i) art->OnLoop();
    EXPECT_TRUE(art->GetWeapon()->lastTargets.empty()) << "cloaked";
    EXPECT_EQ(art->GetWeapon()->chargeLevel, 1) << "the charged weapon waits";
    target.cloaked = false;
    // One frame is enough, because the charge was kept while the target was cloaked.
    art->OnLoop();
    EXPECT_EQ(art->GetWeapon()->lastTargets.size(), 1u);
}

TEST_F(Artillery, HackingJumpAndTooltip)
{
    WeaponBlueprint bp = Gun(ProjectileFactory::FACTORY_LASER_BLAST, 1);
    auto art = Make(bp, 2);
    // The hack reaches the weapon only while the attack lasts.
    art->SetHackingLevel(2);
    art->OnLoop();
    EXPECT_EQ(art->GetWeapon()->iHackLevel, 0);
    art->bUnderAttack = true;
    art->OnLoop();
    EXPECT_EQ(art->GetWeapon()->iHackLevel, 2);
    // Ends the hack before the charge and jump checks.
    art->StopHacking();

    ChargeUp(*art);
    ASSERT_EQ(art->GetWeapon()->chargeLevel, 1);
    art->Jump();
    EXPECT_EQ(art->GetWeapon()->chargeLevel, 0);
    // The jump clears progress towards the next charge as well as the stored one.
    EXPECT_EQ(art->GetWeapon()->cooldown.first, 0.0f);
    EXPECT_EQ(art->GetWeaponInfo(), &bp);

    // The true flag marks literal text; without it, as below, the string is a key looked up in the
    // text library.
    bp.desc.tooltip = TextString("Fires on its own.", true);
    EXPECT_EQ(art->GetOverrideTooltip(), "Fires on its own.");
    Globals::Library.LoadText("<Zarvel><text name=\"artillery_test_tip\">Looked up.</text></Zarvel>", "test");
    bp.desc.tooltip = TextString("artillery_test_tip");
    EXPECT_EQ(art->GetOverrideTooltip(), "Looked up.");
}

}  // namespace

}  // namespace ArtillerySystem_test
