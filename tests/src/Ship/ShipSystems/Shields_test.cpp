// labels: unit
// Shields: layers from reactor, bonus and battery bars; the ellipse and its
// defaults; what a shot meets, crafted and real (laser, missile, beam through
// the shot driver); the super shield; charging, hacking, the energy-shield
// augment, pulsar pulses, jumps and the saved record.

#include "Ship/ShipSystems/Shields.h"

#include "Gameplay/BeamWeapon.h"
#include "Gameplay/Missile.h"
#include "Gameplay/Projectile.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/EventSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Log.h"

#include <gtest/gtest.h>

#include <climits>

#include "shot_driver.h"
#include "systems_fixture.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace Shields_test {

namespace {

// The sink receives a bare message with no context pointer, so the lines gather in namespace-level
// state. SetUp empties it before each test, and a case that counts lines has to clear it again
// itself.
std::vector<std::string> logged;
void collect(const char *message)
{
    logged.emplace_back(message);
}

// A circle of radius 100 round (140, 70). The cases lean on two contacts at y 70: x 150 is 10
// pixels from the centre and so inside, x 300 is 160 pixels away and so outside.
const Globals::Ellipse kRound{Point(140, 70), 100.0f, 100.0f};

// The shared base resets ship and power tables; this layer adds what shields touch besides: the
// event queue, the log and the shots' animations. Each is global state, so a test that leaves some
// behind would change the counts of the next one.
class ShieldsTest : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        // A fresh event manager drops whatever an earlier test queued; the down-event counts below
        // depend on starting from zero.
        EventSystem::EventManager = EventSystem();
        logged.clear();
        SetLogSink(collect);
    }
    void TearDown() override
    {
        // The sink goes before the rest is torn down, so a line logged during the cleanup no
        // longer reaches the collected list.
        SetLogSink(nullptr);
        // Cases that load the shots' animations leave none to later cases.
        AnimationControl::Animations = AnimationControl();
        SystemsTest::TearDown();
    }

    // Shields of `level` bars on ship `ship`, round the rooms at (140, 70).
    static std::unique_ptr<Shields> Make(int level, int ship = 0)
    {
        // Ship 0 is the player's and ship 1 the enemy's. The cases below show what that does to
        // the starting bars: a player's system of level 4 or 5 begins with 2 reactor bars, while
        // an enemy's of level 4 begins with all 4.
        auto s = std::make_unique<Shields>(1, ship, level, "test");
        s->SetBaseEllipse(kRound);
        return s;
    }
    // Runs the shield's own loop and nothing else, so no shot moves and no event is delivered. By
    // the hack and charge cases 16 frames make one second.
    static void Frames(Shields &s, int n)
    {
        for (int i = 0; i < n; ++i) s.OnLoop();
    }
    // Sets the layers up and the layers allowed together, so that none is missing and none is in
    // excess. The allowed count holds until the next OnLoop, which works it out anew from the
    // bars; a case that runs frames afterwards needs bars to match.
    static void SetLayers(Shields &s, int layers, int super = 0, int superMax = 0)
    {
        s.shields.power.first = s.shields.power.second = layers;
        s.shields.power.super = {super, superMax};
    }
    // The id decides whether two contacts belong to one shot: while a ripple with the same id
    // lives, a second contact follows it and takes nothing. Two hits meant to count separately on
    // one shield therefore need different ids, and the default of 100 suits a single hit.
    static Damage Shot(int damage, int piercing = 0, int ion = 0, int selfId = 100)
    {
        Damage d;
        d.iDamage = damage;
        d.iShieldPiercing = piercing;
        d.iIonDamage = ion;
        d.selfId = selfId;
        return d;
    }
};

/*------------------------------- power -----------------------------------*/

TEST_F(ShieldsTest, LayersFromReactorBonusAndBatteryBars)
{
    // A layer needs two bars of any source, rounded down: 2 reactor + 2 battery bars give 2
    // layers, 2 reactor + 1 bonus bar give 1. What is given back is an odd reactor bar, 3 becoming
    // 2 and a lone 1 becoming 0, unless the system is locked. Without a layer the shield counts as
    // shut down.
    struct Case {
        const char *name;
        int ship;
        int level;
        int bonus;
        int battery;
        bool locked;
        // After one frame.
        int reactor;
        int layers;
        bool shutdown;
    } cases[] = {
        {"two bars, one layer", 0, 4, 0, 0, false, 2, 1, false},
        {"odd third bar given back", 1, 3, 0, 0, false, 2, 1, false},
        {"locked: the odd bar stays", 1, 3, 0, 0, true, 3, 1, false},
        {"two reactor and a bonus bar kept", 0, 4, 1, 0, false, 2, 1, false},
        {"two reactor and two battery bars", 0, 4, 0, 2, false, 2, 2, false},
        {"a battery bar completes no layer but stays", 0, 4, 0, 1, false, 2, 1, false},
        {"four bars, two layers", 1, 4, 0, 0, false, 4, 2, false},
        {"one bar: given back, shut down", 1, 1, 0, 0, false, 0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one power manager per ship, so the bars drawn by the case before must be
        // returned or this one would start short.
        PowerManager::GetPowerManager(c.ship)->Restart();
        auto s = Make(c.level, c.ship);
        if (c.bonus) s->SetBonusPower(c.bonus, 0);
        if (c.battery) s->ForceBatteryPower(c.battery);
        if (c.locked) s->LockSystem(1);
        // Bonus, battery and lock are all in place before this single frame, because the frame is
        // what gives back the odd bar and counts the layers.
        Frames(*s, 1);
        EXPECT_EQ(s->GetPowerLevel(), c.reactor);
        EXPECT_EQ(s->shields.power.second, c.layers);
        EXPECT_EQ(s->shields_shutdown, c.shutdown);
        EXPECT_EQ(s->Powered(), !c.shutdown);
    }
}

// Power moves in steps that end on a whole layer, whichever way it changes: by a click, by damage
// or by the loss of the ship. The first system stays alive to the end, so its bars keep weighing
// on the shared reactor while the others are built.
TEST_F(ShieldsTest, PowerComesAndGoesInWholeLayers)
{
    auto s = Make(5);
    ASSERT_EQ(s->GetPowerLevel(), 2);
    // One click adds two bars; with 5 usable bars a third layer does not fit.
    EXPECT_TRUE(s->IncreasePower(1, true));
    EXPECT_EQ(s->GetPowerLevel(), 4);
    // 4 bars + 2 would be 6 of 5 usable. The click is refused outright and does not add the one
    // bar that would still fit.
    EXPECT_FALSE(s->IncreasePower(1, true));
    EXPECT_EQ(s->GetPowerLevel(), 4);
    // One click down takes the layer's second bar as well.
    EXPECT_TRUE(s->DecreasePower(true));
    EXPECT_EQ(s->GetPowerLevel(), 2);

    // An odd total (a bonus bar) is completed by one bar.
    s->SetBonusPower(1, 0);
    // The bonus bar makes the total 2 + 1 = 3, so one reactor bar completes the second layer and
    // the reactor share becomes 3, an odd number that is right here.
    EXPECT_TRUE(s->IncreasePower(1, true));
    EXPECT_EQ(s->GetPowerLevel(), 3);

    // Damage that leaves an odd bar takes it back within the frame.
    PowerManager::GetPowerManager(0)->currentPower.second = 20;
    // The reactor was raised to 20 just above because the first system still holds its bars and
    // several more systems draw from the same pool.
    auto hurt = Make(4);
    ASSERT_TRUE(hurt->IncreasePower(1, true));
    // One point of damage leaves 3 usable bars of 4. The third belongs to no whole layer, so after
    // the frame the level is 2.
    hurt->AddDamage(1);
    hurt->OnLoop();
    EXPECT_EQ(hurt->GetPowerLevel(), 2);
    // Damage finding an odd bar takes it at once, unless locked.
    for (const bool locked : {false, true}) {
        auto odd = Make(4);
        ASSERT_TRUE(odd->IncreasePower(1, true));
        // Going straight to the power manager passes by the shield's own whole-layer rule. It is
        // the way to leave an odd count of 3 bars, which DecreasePower on the shield would not.
        ASSERT_TRUE(PowerManager::GetPowerManager(0)->DecreasePower(odd->powerState, odd->iBatteryPower, 2));
        if (locked) odd->LockSystem(1);
        // Even zero damage runs the check for an odd bar, so the level falls from 3 to 2 with no
        // frame in between. The lock keeps the third bar.
        odd->AddDamage(0);
        EXPECT_EQ(odd->GetPowerLevel(), locked ? 3 : 2) << locked;
    }

    // A destroyed ship gives every bar back.
    s->ShipDestroyed();
    EXPECT_EQ(s->GetPowerLevel(), 0);
}

/*------------------------------ the ellipse ------------------------------*/

TEST_F(ShieldsTest, EllipseDefaultsAndTheHitTest)
{
    // Both default ellipses are built round the centre of the ship's graph; the enemy's sits 110
    // pixels lower. The ratio is b / a: 220 / 400 = 0.55 for the player and 335 / 275 for the
    // enemy.
    const Point playerCentre = ShipGraph::GetShipInfo(0)->center;
    const Point enemyCentre = ShipGraph::GetShipInfo(1)->center;
    Shields player(1, 0, 2, "test");
    Shields enemy(1, 1, 2, "test");
    EXPECT_EQ(player.baseShield.center, playerCentre);
    EXPECT_EQ(player.baseShield.a, 400.0f);
    EXPECT_EQ(player.baseShield.b, 220.0f);
    EXPECT_FLOAT_EQ(player.ellipseRatio, 0.55f);
    EXPECT_EQ(player.shieldImageName, "ship/test_shields1.png");
    EXPECT_EQ(enemy.center, Point(enemyCentre.x, enemyCentre.y + 110));
    EXPECT_EQ(enemy.baseShield.center, enemy.center);
    EXPECT_EQ(enemy.baseShield.a, 275.0f);
    EXPECT_FLOAT_EQ(enemy.ellipseRatio, 335.0f / 275.0f);
    EXPECT_EQ(enemy.shieldImageName, "ship/enemy_shields.png");

    // A layout without an ellipse keeps the default, with a log line.
    for (const Globals::Ellipse &bad : {Globals::Ellipse{Point(5, 5), 0.0f, 0.0f},
                                        Globals::Ellipse{Point(5, 5), 100.0f, -3.0f}}) {
        logged.clear();
        // An ellipse with a zero or negative half-axis is refused as a whole: centre, axes and
        // ratio keep their former values. With a = 0 the ratio b / a would have no usable value.
        player.SetBaseEllipse(bad);
        EXPECT_EQ(player.baseShield.a, 400.0f);
        EXPECT_EQ(player.baseShield.center, playerCentre);
        EXPECT_FLOAT_EQ(player.ellipseRatio, 0.55f);
        EXPECT_EQ(logged.size(), 1u);
    }

    // A 200 by 100 ellipse at (140, 70): strictly inside only.
    player.SetBaseEllipse({Point(140, 70), 200.0f, 100.0f});
    EXPECT_FLOAT_EQ(player.ellipseRatio, 0.5f);
    // With dx and dy from the centre, a point is inside when (dx / 200)^2 + (dy / 100)^2 is below
    // 1. At x 339 dx is 199 and the sum 0.99, inside; at x 340 it is exactly 1, outside. The inner
    // test is stricter: along an axis 0.945 of the way out (x 329) still passes, 0.96 (y 166) does
    // not.
    struct Case {
        float x, y;
        bool inside, inner;
    } cases[] = {
        {140, 70, true, true},  {339, 70, true, false}, {340, 70, false, false}, {140, 170, false, false},
        {140, 166, true, false}, {140, 164, true, true}, {-61, 70, false, false}, {329, 70, true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(player.SingleCollisionCheck(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(player.InnerCollisionCheck(c.x, c.y), c.inner) << c.x << "," << c.y;
    }

    // Degrees run counter-clockwise from the positive x axis while y grows downwards, so (1, -1),
    // up and to the right, is 45. An x of 0 has no slope y / x and needs its own answers: 270 for
    // a positive y, 90 for a negative one and for the origin.
    const float angles[][3] = {{0, 5, 270}, {0, -5, 90}, {0, 0, 90}, {5, 0, 0},     {-5, 0, 180},
                               {1, -1, 45}, {-1, -1, 135}, {-1, 1, 225}, {1, 1, 315}};
    for (const auto &a : angles) EXPECT_FLOAT_EQ(Shields::GetAngleFromX(a[0], a[1]), a[2]) << a[0] << "," << a[1];
}

/*------------------------------ collisions -------------------------------*/

TEST_F(ShieldsTest, CraftedHitsByLayersPiercingAndSuperShield)
{
    // The response's damage is the number of layers the shot met, not the number it took: 2 layers
    // against piercing 2 answer 2 and lose none. The super shield goes first and ignores piercing,
    // losing damage + 2 x ion: 1 + 2 x 1 = 3 of 5 leaves 2. Overrun, 2 - 5 leaves -3, while the
    // response reports just the 2 points there were.
    struct Case {
        const char *name;
        int layers, super;
        Damage damage;
        bool inside;
        // The response and the state after.
        int type, respDamage, respSuper;
        int layersAfter, superAfter;
        size_t ripples, messages;
    } cases[] = {
        {"outside", 2, 0, Shot(1), false, 0, 0, 0, 2, 0, 0, 0},
        {"nothing up", 0, 0, Shot(1), true, 0, 0, 0, 0, 0, 0, 0},
        {"one layer taken", 2, 0, Shot(2), true, 2, 2, 0, 1, 0, 1, 0},
        {"piercing below the layers", 3, 0, Shot(1, 2), true, 2, 3, 0, 2, 0, 1, 0},
        {"piercing equal to the layers", 2, 0, Shot(1, 2), true, 2, 2, 0, 2, 0, 1, 0},
        {"no damage takes nothing", 2, 0, Shot(0, 0, 1), true, 2, 2, 0, 2, 0, 1, 0},
        {"super shield first", 2, 3, Shot(2), true, 2, 2, 2, 2, 1, 1, 1},
        {"ion counts double", 0, 5, Shot(1, 0, 1), true, 2, 0, 3, 0, 2, 1, 1},
        {"super shield overrun", 0, 2, Shot(5, 5), true, 2, 0, 2, 0, -3, 1, 1},
        {"no damage on the super shield", 0, 2, Shot(0), true, 2, 0, 0, 0, 2, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make(8);
        SetLayers(*s, c.layers, c.super, c.super ? 5 : 0);
        const float x = c.inside ? 150.0f : 300.0f;
        // The test call comes first, on the untouched state, and must give the same type as the
        // real hit that follows without taking a layer. Shots rely on this when they probe a path
        // before they strike.
        const CollisionResponse test = s->CollisionTest(x, 70.0f, c.damage);
        EXPECT_EQ(test.collision_type, c.type);
        EXPECT_EQ(s->shields.power.first, c.layers) << "a test has no effect";
        const CollisionResponse r = s->CollisionReal(x, 70.0f, c.damage, false);
        EXPECT_EQ(r.collision_type, c.type);
        EXPECT_EQ(r.damage, c.respDamage);
        EXPECT_EQ(r.superDamage, c.respSuper);
        // The contact point is checked just for a contact; the type 0 response is not held to one.
        if (c.type != 0) {
            EXPECT_EQ(r.point, Pointf(x, 70.0f));
        }
        EXPECT_EQ(s->shields.power.first, c.layersAfter);
        EXPECT_EQ(s->shields.power.super.first, c.superAfter);
        EXPECT_EQ(s->shieldHits.size(), c.ripples);
        EXPECT_EQ(s->damMessages.size(), c.messages);
        // An overrun super shield may stay below 0 until the next frame, so code that reads the
        // points between a hit and OnLoop has to expect a negative count.
        s->OnLoop();
        EXPECT_GE(s->shields.power.super.first, 0) << "raised back to 0 in the next frame";
    }
}

// The last two arguments are independent: the first makes the hit real, the second forces it past
// the ellipse test. Forced but not real answers type 2 and takes nothing; forced and real takes a
// layer.
TEST_F(ShieldsTest, ForcedAndShutDownContacts)
{
    auto s = Make(4);
    SetLayers(*s, 2);
    // Force reaches the shield from outside the ellipse.
    EXPECT_EQ(s->Collision(900.0f, 70.0f, Shot(1), false, false).collision_type, 0);
    EXPECT_EQ(s->Collision(900.0f, 70.0f, Shot(1), false, true).collision_type, 2);
    EXPECT_EQ(s->shields.power.first, 2);
    EXPECT_EQ(s->Collision(900.0f, 70.0f, Shot(1), true, true).collision_type, 2);
    EXPECT_EQ(s->shields.power.first, 1);
    s->shields_shutdown = true;
    // The shutdown wins over force. The shot carries a new id, 5, so the ripple left by the
    // earlier hit cannot be what answers for it.
    EXPECT_EQ(s->Collision(150.0f, 70.0f, Shot(1, 0, 0, 5), true, true).collision_type, 0);
    EXPECT_EQ(s->shields.power.first, 1);
}

// A beam or a slow shot touches the shield in many frames under one id. The ripple remembers the
// shot and the layers it first met, so later contacts move the ripple instead of taking further
// layers.
TEST_F(ShieldsTest, OneLayerPerShotWhileItsRippleLives)
{
    auto s = Make(8);
    SetLayers(*s, 3);
    const Damage beam = Shot(2, 0, 0, 42);
    EXPECT_EQ(s->CollisionReal(150.0f, 70.0f, beam, false).damage, 3);
    EXPECT_EQ(s->shields.power.first, 2);
    // The same shot again: the ripple follows it and answers the layers it met.
    const CollisionResponse again = s->CollisionReal(160.0f, 60.0f, beam, false);
    // The answer is still 3 although 2 layers are left: it is the count from the first contact,
    // which keeps the shot's outcome the same for as long as the ripple lives.
    EXPECT_EQ(again.damage, 3);
    EXPECT_EQ(s->shields.power.first, 2);
    ASSERT_EQ(s->shieldHits.size(), 1u);
    EXPECT_EQ(s->shieldHits[0].location, Pointf(160.0f, 60.0f));
    EXPECT_FLOAT_EQ(s->shieldHits[0].current_size, 40.0f - 2.0f * 10.0f);
    // Another shot takes its own layer.
    s->CollisionReal(150.0f, 70.0f, Shot(1, 0, 0, 43), false);
    EXPECT_EQ(s->shields.power.first, 1);

    // Once the ripple has run out (40 degrees at 10 a unit) the shot is new.
    s->shields.power.second = 1;
    // With one layer up and one allowed nothing charges while the ripple runs out, so the 0 at the
    // end is due to the shot alone.
    Frames(*s, 5);
    EXPECT_TRUE(s->shieldHits.empty());
    s->CollisionReal(150.0f, 70.0f, beam, false);
    EXPECT_EQ(s->shields.power.first, 0);
}

// The event is raised for the player's ship with an enemy present, and not in the other two cases.
// The visual effect starts in all three, at the point of contact.
TEST_F(ShieldsTest, ShieldHitsRaiseTheEventAndTheDownEffects)
{
    struct Case {
        int ship;
        bool enemyPresent;
        int events;
    } cases[] = {{0, true, 1}, {0, false, 0}, {1, true, 0}};
    for (const Case &c : cases) {
        EventSystem::EventManager = EventSystem();
        auto s = Make(4, c.ship);
        SetLayers(*s, 1);
        s->bEnemyPresent = c.enemyPresent;
        s->CollisionReal(150.0f, 70.0f, Shot(1), false);
        // Queued events become visible to PollEvent after the manager's loop has run, so the order
        // hit, loop, poll matters here.
        EventSystem::EventManager.OnLoop();
        EXPECT_EQ(EventSystem::EventManager.PollEvent(8), c.events) << c.ship << c.enemyPresent;
        EXPECT_TRUE(s->shieldsDown.Running());
        EXPECT_EQ(s->shieldsDownPoint, Pointf(150.0f, 70.0f));
        EXPECT_FALSE(s->superShieldDown);
    }
    // A super-shield hit marks the green hole.
    auto s = Make(4);
    // The hit takes 1 of 2 points, so the super shield is still up afterwards. The flag marks
    // which shield was struck, not that it is gone, and the ordinary layer under it is untouched.
    SetLayers(*s, 1, 2, 5);
    s->CollisionReal(150.0f, 70.0f, Shot(1), false);
    EXPECT_TRUE(s->superShieldDown);
}

// An augment value of 0.2 gives 2 chances in 10: the ion part is resisted when 2 >= roll % 10 + 1.
// Roll 11 gives 2 and resists, roll 12 gives 3 and does not. Resisted, the hit costs 1 of 5 points
// and leaves 4; otherwise 1 + 2 x 1 = 3 and leaves 2.
TEST_F(ShieldsTest, IonArmourResistsTheIonPartByItsRoll)
{
    BlueprintManager::Blueprints.augmentBlueprints["ION_ARMOR"].value = 0.2f;
    struct Case {
        bool armour;
        int roll;
        int superAfter;
        size_t messages;
    } cases[] = {
        {false, 0, 2, 1},  // 1 + 2 x 1 taken, no roll
        {true, 11, 4, 2},  // 2 >= 11 % 10 + 1: resisted, RESIST and the number
        {true, 10, 4, 2},
        {true, 12, 2, 1},  // 2 < 3: not resisted
    };
    for (const Case &c : cases) {
        // Removes the armour a former case added; without this the first unarmoured outcome could
        // not be repeated in a later row.
        ShipObject(0).ClearShipInfo();
        if (c.armour) ShipObject(0).AddAugmentation("ION_ARMOR");
        auto s = Make(4);
        SetLayers(*s, 0, 5, 5);
        Globals::RNG.ResetForTest();
        // The armour's roll is drawn before those for the messages, so it must be queued first.
        // The two zeros serve at most two messages. Without armour no roll is made and the first
        // queued number goes to the message instead.
        Globals::RNG.QueueForTest({c.roll, 0, 0});
        s->CollisionReal(150.0f, 70.0f, Shot(1, 0, 1), false);
        EXPECT_EQ(s->shields.power.super.first, c.superAfter) << c.armour << c.roll;
        EXPECT_EQ(s->damMessages.size(), c.messages) << c.armour << c.roll;
        // The roll, then one draw per message.
        EXPECT_EQ(Globals::RNG.DrawCount(), static_cast<long long>(c.messages) + (c.armour ? 1 : 0));
    }
}

/*--------------------------- real shots meeting it ------------------------*/

// The enemy ship as the shots see it: the ship's shield answers first, as
// the ship manager does (whole segment for shots, 5-pixel steps for beams
// whose sweep does not wear the shield); what is not stopped lands as the
// test target records it.
class ShieldedShip : public shot_driver::TestTarget {
public:
    // Target 1 is the enemy's ship. The shield is held by reference and belongs to the test, so it
    // has to outlive this object.
    explicit ShieldedShip(Shields &s) : TestTarget(1), shields(s) {}

    // Without raytrace the step is the whole segment and the loop runs once. With it the walk goes
    // on in 5-pixel steps until one leads away from the finish. For 12 pixels the distances left
    // are 7, 2 and then 3, so the third step ends the walk and the last 2 pixels are not tested.
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override
    {
        // A shot that did not move has no direction to normalise into a step, and it cannot cross
        // the edge.
        if (finish == start) return CollisionResponse();
        Pointf step = finish - start;
        if (raytrace) step = step.Normalize() * 5.0f;
        float distance = finish.Distance(start);
        Pointf current = start;
        for (;;) {
            current = current + step;
            const float left = finish.Distance(current);
            if (left > distance) break;
            distance = left;
            // The segment is measured from the original start, not from the previous step, so a
            // path that begins inside the shield finds no contact at any step.
            const CollisionResponse r = Segment(start, current, damage, raytrace);
            if (r.collision_type != CollisionResponse::COLLISION_NONE || !raytrace) return r;
        }
        return CollisionResponse();
    }
    // The base class writes the entry that the beam test reads back as "shield". The hit is then
    // forced, because the location a beam strikes need not pass the ellipse test again.
    bool DamageShield(Pointf location, Damage damage, bool forceHit) override
    {
        TestTarget::DamageShield(location, damage, forceHit);
        shields.CollisionReal(location.x, location.y, damage, true);
        return true;
    }

    Shields &shields;

private:
    // A contact is a crossing from outside to inside: a start that already meets the shield, or an
    // end that does not, gives none. Both ends are probed with the harmless test call, so at most
    // one real hit is made, at the end point b.
    CollisionResponse Segment(Pointf a, Pointf b, Damage damage, bool raytrace)
    {
        if (shields.CollisionTest(a.x, a.y, damage).collision_type != 0) return CollisionResponse();
        if (shields.CollisionTest(b.x, b.y, damage).collision_type == 0) return CollisionResponse();
        // The sweep calls in many times per beam. Without its damage it leaves a ripple and takes
        // no layer; the beam's damage reaches the super shield through DamageShield.
        if (raytrace) damage.iDamage = 0;
        return shields.CollisionReal(b.x, b.y, damage, false);
    }
};

// The crafted rules again, with the game's own shots deciding what a response means to them. A
// laser is stopped by one layer. A missile passes two layers without taking either, yet a super
// shield stops it at the cost of 3 of 5 points. The ion laser costs 1 + 2 x 1 = 3 as well.
TEST_F(ShieldsTest, RealShotsAgainstTheShield)
{
    shot_driver::LoadShotAnimations();
    struct Case {
        const char *name;
        int kind;  // 0 laser, 1 missile, 2 laser with ion
        int layers, super;
        // After the shot is over.
        int layersAfter, superAfter;
        bool landed;
    } cases[] = {
        {"laser stopped", 0, 2, 0, 1, 0, false},
        {"laser through no layers", 0, 0, 0, 0, 0, true},
        {"missile pierces", 1, 2, 0, 2, 0, true},
        {"missile on a super shield", 1, 2, 5, 2, 2, false},
        {"ion laser on a super shield", 2, 0, 5, 0, 2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make(8, 1);
        SetLayers(*s, c.layers, c.super, c.super ? 5 : 0);
        ShieldedShip enemy(*s);
        shot_driver::ShotDriver space;
        space.ships = {&enemy};
        Projectile *shot = nullptr;
        if (c.kind == 1) {
            // Both kinds start 330 pixels below the centre and fly straight up. The circle's lower
            // edge is at y 170, so they begin well outside and must cross it to reach (140, 70).
            shot = new Missile(Pointf(140.0f, 400.0f), 0, 1, Pointf(140.0f, 70.0f), 270.0f);
        } else {
            shot = new LaserBlast(Pointf(140.0f, 400.0f), 0, 1, Pointf(140.0f, 70.0f));
            if (c.kind == 2) shot->damage.iIonDamage = 1;
        }
        // The shot is put straight into the enemy's space, which skips the flight between the two
        // ships.
        shot->currentSpace = 1;
        shot->speed_magnitude = 20.0f;
        shot->ComputeHeading();
        space.Add(shot);
        // The limit of 200 frames keeps a shot that does not end from hanging the test; the check
        // after it tells such a case apart from a real end. From here on the pointer serves just
        // as a key for Contains.
        space.RunUntil(200, [&] { return !space.Contains(shot); });
        EXPECT_FALSE(space.Contains(shot));
        EXPECT_EQ(s->shields.power.first, c.layersAfter);
        EXPECT_EQ(s->shields.power.super.first, c.superAfter);
        EXPECT_EQ(enemy.Of("area").size(), c.landed ? 1u : 0u);
    }
}

// The beam's line passes the edge of the shield frame after frame under one id. Two things are
// watched: the layers are left alone with and without a super shield, and the damage call is made
// just when a super shield is there.
TEST_F(ShieldsTest, BeamSweepFollowsItsRippleAndSparesTheLayers)
{
    shot_driver::LoadShotAnimations();
    for (const int super : {0, 5}) {
        SCOPED_TRACE(super);
        PowerManager::GetPowerManager(1)->Restart();
        auto s = Make(8, 1);
        SetLayers(*s, 2, super, super ? 5 : 0);
        ShieldedShip enemy(*s);
        shot_driver::TestTarget player(0);
        shot_driver::ShotDriver space;
        space.ships = {&player, &enemy};
        auto *beam = new BeamWeapon(Pointf(300.0f, 300.0f), 0, 1, Pointf(100.0f, 70.0f), Pointf(180.0f, 70.0f), 200,
                                    &enemy, 0.0f);
        beam->flight_animation = AnimationControl::Animations.GetAnimation("shot_strip");
        space.Add(beam);
        int frames = 0;
        size_t mostRipples = 0;
        while (space.Contains(beam) && frames < 400) {
            space.Frame();
            // The shield's loop runs after each frame of the shots so that ripples age as they do
            // in play.
            s->OnLoop();
            // Ripples may be gone by the time the beam ends, so the largest count on the way is
            // kept instead of the last one.
            mostRipples = std::max(mostRipples, s->shieldHits.size());
            ++frames;
        }
        EXPECT_FALSE(space.Contains(beam));
        EXPECT_EQ(s->shields.power.first, 2) << "the sweep never takes a layer";
        EXPECT_GE(mostRipples, 1u);
        if (super) {
            // The beam strikes the super shield with its damage, at least 1.
            EXPECT_LT(s->shields.power.super.first, 5);
            EXPECT_FALSE(enemy.Of("shield").empty());
        } else {
            EXPECT_TRUE(enemy.Of("shield").empty());
        }
    }
}

/*-------------------------------- charge ---------------------------------*/

TEST_F(ShieldsTest, ChargeSpeedsByLayersAugmentAndSkill)
{
    // The value must be in the blueprint before the augment is used: 0.5 means a rate of 1 + 0.5
    // and so 2 / 1.5 s for a layer.
    BlueprintManager::Blueprints.augmentBlueprints["SHIELD_RECHARGE"].value = 0.5f;
    // At 16 frames a second 2 s are 32 frames, and the layer comes once the time is passed, in
    // frame 33. With the augment 1.33 s are 21.3 frames, hence 21 and 22; with skill 1 1.82 s are
    // 29.1, hence 29 and 30. The fourth layer's 1.5 s fall exactly on 24, so that row leaves a
    // frame of room on either side.
    struct Case {
        const char *name;
        int layersUp;
        bool augment;
        int manned;
        // Still charging after `before` frames, a layer more after `after`.
        int before, after;
    } cases[] = {
        {"first layer: 2 s", 0, false, 0, 32, 33},
        {"second layer: 2 s", 1, false, 0, 32, 33},
        {"fourth layer: 2 s / (1 + 2/6)", 3, false, 0, 23, 25},
        {"augment: 2 s / 1.5", 1, true, 0, 21, 22},
        {"skill 1: 2 s / 1.1", 1, false, 1, 29, 30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShipObject(0).ClearShipInfo();
        if (c.augment) ShipObject(0).AddAugmentation("SHIELD_RECHARGE");
        PowerManager::GetPowerManager(0)->Restart();
        auto s = Make(8);
        // Eight bars allow four layers, so even the row that starts with three up has one left to
        // charge.
        SetPower(*s, 8);
        ASSERT_EQ(s->GetPowerLevel(), 8);
        s->shields.power.first = c.layersUp;
        s->SetActiveManned(c.manned);
        Frames(*s, c.before);
        EXPECT_EQ(s->shields.power.first, c.layersUp);
        Frames(*s, c.after - c.before);
        EXPECT_EQ(s->shields.power.first, c.layersUp + 1);
        // The time beyond the full charge is dropped, not carried into the next layer.
        EXPECT_EQ(s->shields.charger, 0.0f);
    }

    // Full: the charger rests at 0.
    PowerManager::GetPowerManager(0)->Restart();
    auto full = Make(4);
    // One second of charge plus one frame is too little for a layer, so the layer found afterwards
    // was already up and the charge was discarded.
    full->shields.charger = 1.0f;
    Frames(*full, 1);
    EXPECT_EQ(full->shields.power.first, 1);
    EXPECT_EQ(full->shields.charger, 0.0f);
}

// Falling bars lower the allowed layers in the next frame, and layers above that count go at once:
// 4, 2 and 0 bars give 2, 1 and 0 layers.
TEST_F(ShieldsTest, LosingPowerDropsLayersAndPlaysTheShieldsDownReverse)
{
    auto s = Make(4);
    SetPower(*s, 4);
    // Settles the allowed count at 2 before both layers are put up by hand.
    Frames(*s, 1);
    s->shields.power.first = 2;
    SetPower(*s, 2);
    Frames(*s, 1);
    EXPECT_EQ(s->shields.power.second, 1);
    EXPECT_EQ(s->shields.power.first, 1);
    SetPower(*s, 0);
    Frames(*s, 1);
    EXPECT_EQ(s->shields.power.first, 0);
    EXPECT_TRUE(s->shieldsUp.GetReverse());
    EXPECT_TRUE(s->shields_shutdown);
    // A super shield alone keeps the shield from shutting down.
    s->shields.power.super = {2, 5};
    // No bars are left, so the super shield's points alone undo the shutdown, and they bring no
    // ordinary layer with them.
    Frames(*s, 1);
    EXPECT_FALSE(s->shields_shutdown);
    EXPECT_EQ(s->shields.power.first, 0);
}

// A hack runs the charger backwards. If a layer was partly charged when it began, that part is
// drained first and the whole layers follow, 2 s for each. The flag tells these two phases apart.
TEST_F(ShieldsTest, HackDrainsAHalfChargedLayerFirst)
{
    auto s = Make(4);
    SetPower(*s, 4);
    s->shields.power.first = 1;
    s->shields.power.second = 2;
    s->shields.charger = 1.0f;  // half of 2 s
    s->bUnderAttack = true;
    s->SetHackingLevel(2);
    EXPECT_TRUE(s->bExcessChargeHack);
    // A second pulse level does not judge the charge again.
    s->SetHackingLevel(2);
    EXPECT_TRUE(s->bExcessChargeHack);

    // Half of 2 s is 16 frames. The layer that is up stays untouched in this phase, and its own 32
    // frames start counting after it.
    Frames(*s, 16);  // the half charge, 1 s
    EXPECT_FALSE(s->bExcessChargeHack);
    EXPECT_EQ(s->shields.power.first, 1);
    Frames(*s, 31);
    EXPECT_EQ(s->shields.power.first, 1);
    Frames(*s, 1);  // then a layer per 2 s
    EXPECT_EQ(s->shields.power.first, 0);
    // The bars would allow two layers, yet nothing builds up over 40 frames: the hack also holds
    // back the recharge.
    Frames(*s, 40);
    EXPECT_EQ(s->shields.charger, 0.0f);

    // Without a charge under way the first layer goes after 2 s.
    auto full = Make(4);
    // The same start with both layers up and the charger at 0: the flag stays off and the first
    // layer falls in frame 32, without the extra 16.
    SetPower(*full, 4);
    full->shields.power.first = 2;
    full->shields.power.second = 2;
    full->bUnderAttack = true;
    full->SetHackingLevel(2);
    EXPECT_FALSE(full->bExcessChargeHack);
    Frames(*full, 31);
    EXPECT_EQ(full->shields.power.first, 2);
    Frames(*full, 1);
    EXPECT_EQ(full->shields.power.first, 1);
    // The hack over, the layer charges back.
    full->StopHacking();
    // The recharge starts from an empty charger, so it takes the 33 frames of any unaided second
    // layer.
    Frames(*full, 33);
    EXPECT_EQ(full->shields.power.first, 2);
}

/*---------------------------- super shield -------------------------------*/

TEST_F(ShieldsTest, SuperShieldSourcesAndTheEnergyShieldAugment)
{
    auto s = Make(4);
    s->AddSuperShield(Point(10, 20));
    EXPECT_EQ(s->shields.power.super, (std::pair<int, int>{1, 5}));
    EXPECT_TRUE(s->superShieldUp.Running());
    EXPECT_EQ(s->superUpLoc, Point(10, 20));
    // One point is there already, so eight more would make 9; the count stops at the maximum of 5.
    // The x of 2147483647 is a marker for "no place to show", which is why the earlier spread
    // location remains.
    for (int i = 0; i < 8; ++i) s->AddSuperShield(Point(2147483647, 0));
    EXPECT_EQ(s->shields.power.super, (std::pair<int, int>{5, 5}));
    EXPECT_EQ(s->superUpLoc, Point(10, 20)) << "the largest x shows no spread";
    s->PowerSuperShields();
    EXPECT_EQ(s->shields.power.super, (std::pair<int, int>{12, 12}));
    // Draining clears the maximum as well as the points, so the pair goes back to its state before
    // any super shield.
    s->DrainSuperShield();
    EXPECT_EQ(s->shields.power.super, (std::pair<int, int>{0, 0}));

    // Without the augment a jump empties it; with it, the frame fills it and
    // a jump refills it.
    s->AddSuperShield(Point(2147483647, 0));
    s->Jump();
    EXPECT_EQ(s->shields.power.super.first, 0);
    ShipObject(0).AddEquipment("ENERGY_SHIELD");
    // The equipment is on the ship before this system is built, and the first frame is what fills
    // the points.
    auto energy = Make(4);
    Frames(*energy, 1);
    EXPECT_EQ(energy->shields.power.super, (std::pair<int, int>{5, 5}));
    energy->CollisionReal(150.0f, 70.0f, Shot(3), false);
    Frames(*energy, 1);
    EXPECT_EQ(energy->shields.power.super.first, 2) << "no refill within the fight";
    energy->Jump();
    EXPECT_EQ(energy->shields.power.super.first, 5);
    // Wipes layers and super shield alike, so both values checked after the instant charge come
    // from that call: one layer from the two starting bars and 5 points from the augment.
    energy->shields.power = ShieldPower();
    energy->InstantCharge();
    EXPECT_EQ(energy->shields.power.first, 1);
    EXPECT_EQ(energy->shields.power.super.first, 5);
}

// With a super shield the pulse eats 3 points, or 4 on a roll of 1, and at most what is there: 4
// of 5 leaves 1, 4 of 2 leaves 0. The answer is then -1 and no ion is dealt. Otherwise the ion is
// bars / 2 + 1, and 0 for a system without bars.
TEST_F(ShieldsTest, PulsarIonsTheShieldsOrEatsTheSuperShield)
{
    struct Case {
        int bars;
        int super;
        int roll;
        int answer;
        int superAfter;
        int shown;  // -1: no message
    } cases[] = {
        {4, 0, 0, 3, 0, -1},  // 4 / 2 + 1 ion
        {2, 0, 0, 2, 0, -1},
        {0, 0, 0, 0, 0, -1},
        {4, 5, 0, -1, 2, 3},  // 3 taken
        {4, 5, 1, -1, 1, 4},
        {4, 4, 1, -1, 0, 4},  // 4 is not below 4: all of it
        {4, 2, 1, -1, 0, 2},
    };
    for (const Case &c : cases) {
        PowerManager::GetPowerManager(0)->Restart();
        auto s = Make(4);
        SetPower(*s, c.bars);
        s->shields.power.super = {c.super, 5};
        Globals::RNG.ResetForTest();
        // The first number picks 3 or 4 points, the second is there for the message.
        Globals::RNG.QueueForTest({c.roll, 0});
        EXPECT_EQ(s->PulsarDamage(), c.answer) << c.bars << " " << c.super;
        EXPECT_EQ(s->shields.power.super.first, c.superAfter);
        EXPECT_EQ(s->damMessages.size(), c.shown < 0 ? 0u : 1u);
        // The ion locks the system by as many counts and takes as many bars from the effective
        // power, not below 0: 4 bars - 3 leave 1, 2 bars - 2 leave 0.
        if (c.answer > 0) {
            EXPECT_EQ(s->GetLockCount(), c.answer);
            EXPECT_EQ(s->GetEffectivePower(), std::max(c.bars - c.answer, 0));
        }
    }
}

// In this mode a hit does not take the layer at once. It starts a timer, and the layer falls when
// the timer has run out, in frame 32 of the 2 s.
TEST_F(ShieldsTest, BarrierModeHoldsTheHitLayerForTwoSeconds)
{
    auto s = Make(4);
    SetPower(*s, 4);
    s->ActivateBarrierMode();
    EXPECT_EQ(s->chargeTime, 5.0f);
    // Comes after the four bars are set, so the frames below still allow both layers and the drop
    // at the end is the timer's.
    SetLayers(*s, 2);
    s->CollisionReal(150.0f, 70.0f, Shot(1), false);
    EXPECT_EQ(s->shields.power.first, 2);
    // The drop timer is a fraction that starts full at 1, not a count of seconds.
    EXPECT_FLOAT_EQ(s->GetDropTimer(), 1.0f);
    Frames(*s, 31);
    EXPECT_EQ(s->shields.power.first, 2);
    Frames(*s, 1);
    EXPECT_EQ(s->shields.power.first, 1);
    EXPECT_EQ(s->lastHitTimer, 0.0f);
}

/*--------------------------- jump and record -----------------------------*/

TEST_F(ShieldsTest, JumpClearsRipplesAndHacking)
{
    auto s = Make(4);
    SetLayers(*s, 1);
    s->CollisionReal(150.0f, 70.0f, Shot(1), false);
    s->bUnderAttack = true;
    s->SetHackingLevel(2);
    s->Jump();
    EXPECT_TRUE(s->shieldHits.empty());
    EXPECT_EQ(s->iHackEffect, 0);
    EXPECT_FALSE(s->bUnderAttack);
    EXPECT_FLOAT_EQ(s->shieldsDown.Progress(-1.0f), 1.0f);

    s->Restart();
    // After a restart the layers up match the bars at once, two bars to a layer, with no charging
    // time.
    EXPECT_EQ(s->shields.power.first, s->GetEffectivePower() / 2);
    EXPECT_FALSE(s->shieldsDown.Running());
}

// Twelve 32-bit integers, 48 bytes. Fractions are stored in thousandths: charge 1.25 as 1250,
// progress 0.5 as 500, the point (12.5, -7) as 12500 and -7000. Each effect takes two fields,
// running and progress. Saving and loading must keep the same order, since no field carries a
// name.
TEST_F(ShieldsTest, RecordOfTwelveFieldsInOrder)
{
    auto s = Make(4);
    s->shields.power.first = 2;
    s->shields.power.super = {3, 5};
    s->shields.charger = 1.25f;
    s->shieldsDown.Start(0.0f);
    s->shieldsDown.SetProgress(0.5f);
    s->superShieldUp.Stop(false);
    s->shieldsDownPoint = Pointf(12.5f, -7.0f);
    s->shieldsUp.Start(0.0f);
    s->shieldsUp.SetProgress(0.5f);
    const std::string path = "shields.sav";
    int f = FileHelper::createBinaryFile(path);
    s->Save(f);
    // The file is closed before it is read back, so that the bytes counted below are all on disk.
    ASSERT_TRUE(FileHelper::closeBinaryFile(f));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(bytes.size(), 48u);
    // Puts four bytes together, lowest first, independent of the host's byte order. The top byte
    // is made unsigned before the shift because -7000 has 255 there, which shifted by 24 would not
    // fit a signed int.
    auto word = [&](int i) {
        return static_cast<int>(bytes[4 * i] | bytes[4 * i + 1] << 8 | bytes[4 * i + 2] << 16 |
                                static_cast<uint32_t>(bytes[4 * i + 3]) << 24);
    };
    const int expected[12] = {2, 3, 5, 1250, 1, 500, 1, 500, 0, 0, 12500, -7000};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(word(i), expected[i]) << "field " << i + 1;

    // The record goes into the other ship's shield, whose own starting state differs, so the
    // values found afterwards must have come from the file.
    auto loaded = Make(4, 1);
    f = FileHelper::readBinaryFile(path);
    loaded->Load(f);
    FileHelper::closeBinaryFile(f);
    EXPECT_EQ(loaded->shields.power.first, 2);
    EXPECT_EQ(loaded->shields.power.super, (std::pair<int, int>{3, 5}));
    EXPECT_FLOAT_EQ(loaded->shields.charger, 1.25f);
    EXPECT_TRUE(loaded->shieldsDown.Running());
    EXPECT_FLOAT_EQ(loaded->shieldsDown.Progress(-1.0f), 0.5f);
    EXPECT_TRUE(loaded->shieldsUp.Running());
    EXPECT_FLOAT_EQ(loaded->shieldsUp.Progress(-1.0f), 0.5f);
    EXPECT_FALSE(loaded->superShieldUp.Running());
    EXPECT_EQ(loaded->shieldsDownPoint, Pointf(12.5f, -7.0f));
}

// A record may hold any number of layers up: none below 0 is kept, and the
// frames after the load charge from there.
TEST_F(ShieldsTest, RecordWithNegativeLayersLoadsNone)
{
    // INT_MIN and -1 are the two ends of the negative range. Both load as 0 layers, not as a debt
    // that charging would have to make good.
    for (const int layers : {INT_MIN, -1}) {
        SCOPED_TRACE(layers);
        const std::string path = "shields.sav";
        int f = FileHelper::createBinaryFile(path);
        const int fields[12] = {layers, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int v : fields) FileHelper::writeInt(f, v);
        ASSERT_TRUE(FileHelper::closeBinaryFile(f));

        PowerManager::GetPowerManager(0)->Restart();
        auto s = Make(4);
        // The bars are set before the load because the 33 frames afterwards need an allowed layer
        // to charge.
        SetPower(*s, 4);
        f = FileHelper::readBinaryFile(path);
        s->Load(f);
        FileHelper::closeBinaryFile(f);
        EXPECT_EQ(s->shields.power.first, 0);
        Frames(*s, 33);
        EXPECT_EQ(s->shields.power.first, 1);  // the first layer in its 2 s
    }
}

// Super-shield points and their maximum come back only within what any ship
// holds (the flagship's 12); a record beyond that marks the file damaged and
// leaves the points as they were, so a point added after it cannot overflow.
TEST_F(ShieldsTest, RecordSuperShieldWithinTheFlagshipsPoints)
{
    // Points and maximum must each lie in 0 to 12, so 0 of 13 fails by its maximum alone and 13 of
    // 12 by its points. The pair 2147483647 of 5 would overflow at the next added point. The last
    // three rows, with both ends of the range, load as they are.
    const struct {
        int points, max;
        bool whole;
    } cases[] = {
        {2147483647, 5, false}, {-1, 0, false}, {13, 12, false},  {0, 13, false},
        {3, -2147483647 - 1, false}, {12, 12, true}, {0, 0, true}, {5, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.points) + " of " + std::to_string(c.max));
        const std::string path = "shields.sav";
        int f = FileHelper::createBinaryFile(path);
        const int fields[12] = {0, c.points, c.max, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int v : fields) FileHelper::writeInt(f, v);
        ASSERT_TRUE(FileHelper::closeBinaryFile(f));

        auto s = Make(4);
        f = FileHelper::readBinaryFile(path);
        s->Load(f);
        // The damage mark is read while the file is still open, before the close.
        EXPECT_EQ(FileHelper::fileDamaged(), !c.whole);
        FileHelper::closeBinaryFile(f);
        // A refused pair is left out as a whole: the fresh system keeps 0 of 0 rather than one
        // good half of the record.
        const std::pair<int, int> expected = c.whole ? std::pair<int, int>{c.points, c.max} : std::pair<int, int>{0, 0};
        EXPECT_EQ(s->shields.power.super, expected);
        // One more point on the loaded state: 12 of 12 stays at 12, and a refused record leaves 0,
        // which becomes 1.
        s->AddSuperShield(Point(INT_MAX, 0));
        EXPECT_LE(s->shields.power.super.first, 12);
        EXPECT_GE(s->shields.power.super.first, 1);
    }
}

}  // namespace

}  // namespace Shields_test
