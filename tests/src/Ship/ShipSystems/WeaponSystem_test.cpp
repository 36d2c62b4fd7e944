// labels: unit
// The weapon system on real weapons: weapons powered whole from reactor,
// battery and bonus bars; damage and limits switching the rearmost off;
// missiles; jumps with and without pre-charging; adding, replacing,
// refusing and removing weapons.

#include "Ship/ShipSystems/WeaponSystem.h"

#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/EventSystem.h"
#include "Gameplay/AchievementTracker.h"

#include "systems_fixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace WeaponSystem_test {

namespace {

class WeaponBay : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        EventSystem::EventManager = EventSystem();
        AchievementTracker::Tracker.gameFlags.clear();
        AnimationDescriptor d{};
        d.numFrames = 12;
        d.frameWidth = 24;
        d.frameHeight = 48;
        d.imageWidth = 12 * 24;
        d.imageHeight = 48;
        // Charged on frame 5, the shot on 6: the first frame of the firing
        // run, which a step at speed 1 cannot jump over.
        AnimationControl::Animations.weapAnimations.insert_or_assign(
            "test_gun", WeaponAnimation(nullptr, d, 5, 6, Point(12, 2), Point(12, 44)));
    }
    void TearDown() override
    {
        AnimationControl::Animations.weapAnimations.erase("test_gun");
        SystemsTest::TearDown();
    }

    // A laser needing `power` bars, charging in 1 s, worth `cost`.
    WeaponBlueprint *Laser(const std::string &name, int power, int cost = 10)
    {
        WeaponBlueprint &bp = blueprints[name];
        bp.name = name;
        bp.type = ProjectileFactory::FACTORY_LASER_BLAST;
        bp.shots = 1;
        bp.cooldown = 1.0f;
        bp.power = power;
        bp.damage.iDamage = 1;
        bp.weaponArt = "test_gun";
        bp.desc.cost = cost;
        return &bp;
    }
    WeaponBlueprint *Launcher(const std::string &name)
    {
        WeaponBlueprint *bp = Laser(name, 1);
        bp->type = ProjectileFactory::FACTORY_MISSILES;
        bp->missiles = 1;
        return bp;
    }

    // A system of `level` bars holding lasers of the given needs.
    std::unique_ptr<WeaponSystem> Armed(int level, std::vector<int> needs, int slots = 4)
    {
        auto system = std::make_unique<WeaponSystem>(1, 0, level, slots);
        for (size_t i = 0; i < needs.size(); ++i) system->AddWeapon(Laser("W" + std::to_string(i), needs[i]), -1);
        return system;
    }
    static std::vector<bool> PoweredFlags(WeaponSystem &s)
    {
        std::vector<bool> flags;
        for (ProjectileFactory *w : s.weapons) flags.push_back(w->powered);
        return flags;
    }
    static PowerManager &Reactor() { return *PowerManager::GetPowerManager(0); }

    std::map<std::string, WeaponBlueprint> blueprints;
};

/*------------------------------- powering -------------------------------*/

TEST_F(WeaponBay, EachWeaponIsPoweredWholeFromTheReactor)
{
    auto s = Armed(4, {2, 2, 1});
    EXPECT_TRUE(s->PowerWeapon(s->weapons[0], true, false));
    EXPECT_TRUE(s->PowerWeapon(s->weapons[0], true, false));  // already on: no more bars
    EXPECT_TRUE(s->PowerWeapon(s->weapons[1], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 4);
    EXPECT_EQ(Reactor().currentPower.first, 4);
    EXPECT_EQ(s->userPowered, (std::vector<bool>{true, false, false, false}));

    // No room for a third: refused whole, nothing taken.
    EXPECT_FALSE(s->PowerWeapon(s->weapons[2], true, false));
    EXPECT_EQ(s->GetPowerLevel(), 4);

    EXPECT_TRUE(s->DePowerWeapon(s->weapons[0], true));
    EXPECT_FALSE(s->DePowerWeapon(s->weapons[0], true));
    EXPECT_EQ(s->GetPowerLevel(), 2);
    EXPECT_EQ(Reactor().currentPower.first, 2);
    EXPECT_EQ(s->userPowered[0], false);

    // The player's bar clicks go through the same rules: the first
    // unpowered weapon comes on, the rearmost goes off.
    EXPECT_TRUE(s->IncreasePower(1, true));
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(s->DecreasePower(true));
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, false, false}));

    // Locked: only a forced request passes.
    s->LockSystem(1);
    EXPECT_FALSE(s->PowerWeapon(s->weapons[2], false, false));
    EXPECT_FALSE(s->IncreasePower(1, true));
    EXPECT_TRUE(s->PowerWeapon(s->weapons[2], false, true));
    EXPECT_EQ(s->GetPowerLevel(), 3);
}

TEST_F(WeaponBay, BatteryBarsGoFirstAndComeBackWhenRefused)
{
    auto s = Armed(4, {3, 1});
    s->ForceBatteryPower(2);
    EXPECT_EQ(s->GetBatteryPower(), 2);
    // Both unassigned battery bars and one reactor bar.
    EXPECT_TRUE(s->PowerWeapon(s->weapons[0], false, false));
    EXPECT_EQ(s->iStartingBatteryPower, 0);
    EXPECT_EQ(s->GetPowerLevel(), 1);
    EXPECT_EQ(Reactor().currentPower.first, 1);
    // The battery is spent: the next bar is the reactor's.
    EXPECT_TRUE(s->PowerWeapon(s->weapons[1], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 2);
    EXPECT_EQ(s->GetEffectivePower(), 4);

    // With the reactor empty a weapon the battery cannot cover alone is
    // refused, and its bars stay for one it can.
    auto t = Armed(4, {3, 1});
    Reactor().currentPower.first = Reactor().currentPower.second;
    t->ForceBatteryPower(1);
    EXPECT_FALSE(t->PowerWeapon(t->weapons[0], false, false));
    EXPECT_EQ(t->iStartingBatteryPower, 1);
    EXPECT_TRUE(t->PowerWeapon(t->weapons[1], false, false));
    EXPECT_EQ(t->iStartingBatteryPower, 0);
    EXPECT_EQ(t->GetPowerLevel(), 0);
}

TEST_F(WeaponBay, BatteryRunningOutMovesReactorPowerToTheRear)
{
    auto s = Armed(2, {1, 1});
    s->ForceBatteryPower(2);
    ASSERT_TRUE(s->PowerWeapon(s->weapons[0], false, false));
    ASSERT_TRUE(s->PowerWeapon(s->weapons[1], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 0);

    // One battery bar goes with the rear weapon, which then takes a free
    // reactor bar.
    s->RemoveBatteryPower();
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, true}));
    EXPECT_EQ(s->GetBatteryPower(), 1);
    EXPECT_EQ(s->GetPowerLevel(), 1);
}

TEST_F(WeaponBay, BonusBarsGoToTheWeaponsInSlotOrder)
{
    // 3 bonus bars over two 2-bar weapons: the first is powered by bonus
    // alone, the second holds 1 and needs 1 reactor bar.
    auto s = Armed(4, {2, 2});
    s->SetBonusPower(3, 0);
    EXPECT_EQ(s->weapons[0]->iBonusPower, 2);
    EXPECT_EQ(s->weapons[1]->iBonusPower, 1);
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, false}));
    EXPECT_EQ(s->GetPowerLevel(), 0);
    EXPECT_TRUE(s->PowerWeapon(s->weapons[1], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 1);

    // Bonus arriving at a powered weapon replaces its reactor bars.
    auto t = Armed(3, {2});
    ASSERT_TRUE(t->PowerWeapon(t->weapons[0], false, false));
    EXPECT_EQ(Reactor().currentPower.first, 3);  // 2 here, 1 from the first system
    t->SetBonusPower(2, 0);
    EXPECT_EQ(t->GetPowerLevel(), 0);
    EXPECT_EQ(Reactor().currentPower.first, 1);
    EXPECT_TRUE(t->weapons[0]->powered);
}

TEST_F(WeaponBay, LostBonusSwitchesTheWeaponOffUntilNextFrame)
{
    auto s = Armed(3, {3});
    s->SetBonusPower(2, 0);
    ASSERT_TRUE(s->PowerWeapon(s->weapons[0], false, false));
    EXPECT_EQ(s->GetPowerLevel(), 1);

    s->SetBonusPower(1, 0);
    EXPECT_FALSE(s->weapons[0]->powered);
    EXPECT_EQ(s->GetPowerLevel(), 0);
    EXPECT_EQ(s->repowerList[0], true);

    s->OnLoop();
    EXPECT_TRUE(s->weapons[0]->powered);
    EXPECT_EQ(s->GetPowerLevel(), 2);
    EXPECT_EQ(s->repowerList[0], false);

    // Without the reactor bars it stays off, and is not tried again.
    auto t = Armed(3, {3});
    t->SetBonusPower(2, 0);
    ASSERT_TRUE(t->PowerWeapon(t->weapons[0], false, false));
    t->SetBonusPower(1, 0);
    Reactor().currentPower.first = Reactor().currentPower.second;
    t->OnLoop();
    EXPECT_FALSE(t->weapons[0]->powered);
    EXPECT_EQ(t->repowerList[0], false);
}

/*--------------------------- damage and limits ---------------------------*/

TEST_F(WeaponBay, DamageAndLimitsSwitchTheRearmostOff)
{
    struct Case {
        std::vector<int> needs;
        int damage;
        int ionBars;  // ion damage instead, through the lock
        std::vector<bool> powered;
    } cases[] = {
        {{2, 2}, 1, 0, {true, false}},
        {{1, 1, 1}, 2, 0, {true, false, false}},
        {{1, 2, 1}, 1, 0, {true, true, false}},
        // From the back while over: the rear weapon goes first even where
        // the front one alone would have made room.
        {{2, 1}, 2, 0, {false, false}},
        {{1, 1, 1}, 0, 2, {true, false, false}},
        {{2, 2}, 4, 0, {false, false}},
    };
    for (const Case &c : cases) {
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        int level = 0;
        for (int n : c.needs) level += n;
        auto s = Armed(level, c.needs);
        for (ProjectileFactory *w : s->weapons) ASSERT_TRUE(s->PowerWeapon(w, false, false));
        if (c.damage > 0) s->AddDamage(c.damage);
        if (c.ionBars > 0) s->IonDamage(c.ionBars);
        EXPECT_EQ(PoweredFlags(*s), c.powered) << c.damage << " damage, " << c.ionBars << " ion";
        EXPECT_LE(s->GetEffectivePower(), s->GetMaxPower());
        EXPECT_EQ(Reactor().currentPower.first, s->GetPowerLevel());
    }

    // A cap does the same through the fitting of the maximum.
    auto s = Armed(3, {1, 1, 1});
    for (ProjectileFactory *w : s->weapons) s->PowerWeapon(w, false, false);
    s->SetPowerCap(1);
    EXPECT_EQ(PoweredFlags(*s), (std::vector<bool>{true, false, false}));
}

/*--------------------------------- missiles --------------------------------*/

TEST_F(WeaponBay, MissileWeaponRunsOnTheStore)
{
    WeaponSystem s(1, 0, 2, 2);
    s.AddWeapon(Launcher("LAUNCHER"), -1);
    ProjectileFactory *launcher = s.weapons[0];
    EXPECT_FALSE(s.PowerWeapon(launcher, true, false));  // an empty store
    s.ModifyMissileCount(-3);
    EXPECT_EQ(s.missile_count, 0);
    s.ModifyMissileCount(1);
    ASSERT_TRUE(s.PowerWeapon(launcher, true, false));

    // Charged in 16 frames, then one volley.
    for (int f = 0; f < 16; ++f) s.OnLoop();
    ASSERT_EQ(launcher->chargeLevel, 1);
    launcher->Fire({Pointf(100.0f, 100.0f)}, 1);
    std::vector<std::unique_ptr<Projectile>> released;
    int frames = 0;
    while (released.empty() && frames < 40) {
        s.OnLoop();
        ++frames;
        // The missile is spent with the volley and the weapon stays on while
        // its shot waits to leave.
        if (launcher->QueuedShots()) {
            EXPECT_EQ(s.missile_count, 0);
            EXPECT_TRUE(launcher->powered);
        }
        while (Projectile *shot = s.GetPreparedProjectile()) released.emplace_back(shot);
    }
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["used_missile"], 1);
    s.OnLoop();
    EXPECT_FALSE(launcher->powered);
    EXPECT_EQ(s.GetPowerLevel(), 0);
    EXPECT_FALSE(s.PowerWeapon(launcher, true, false));

    // The enemy's missiles set no run flag.
    AchievementTracker::Tracker.gameFlags.clear();
    WeaponSystem enemy(1, 1, 2, 2);
    enemy.AddWeapon(Launcher("LAUNCHER"), -1);
    enemy.ModifyMissileCount(2);
    ASSERT_TRUE(enemy.PowerWeapon(enemy.weapons[0], false, false));
    for (int f = 0; f < 16; ++f) enemy.OnLoop();
    enemy.weapons[0]->Fire({Pointf(100.0f, 100.0f)}, 0);
    for (int f = 0; f < 3; ++f) enemy.OnLoop();
    EXPECT_EQ(enemy.missile_count, 1);
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags.count("used_missile"), 0u);
}

TEST_F(WeaponBay, NoShotLeavesAnUnpoweredSystem)
{
    auto s = Armed(1, {1});
    ProjectileFactory *w = s->weapons[0];
    ASSERT_TRUE(s->PowerWeapon(w, false, false));
    for (int f = 0; f < 16; ++f) s->OnLoop();
    w->Fire({Pointf(100.0f, 100.0f)}, 1);
    // Queued shots of a weapon switched off under the system stay out of
    // space.
    for (int f = 0; f < 4 && !w->QueuedShots(); ++f) s->OnLoop();
    ASSERT_TRUE(w->QueuedShots());
    s->AddDamage(1);
    EXPECT_EQ(s->GetPreparedProjectile(), nullptr);
}

/*---------------------------------- jumps ----------------------------------*/

TEST_F(WeaponBay, JumpEmptiesOrPrechargesAndAlwaysClearsAim)
{
    for (bool preignite : {false, true}) {
        ShipObject(0).ClearShipInfo();
        if (preignite) ShipObject(0).AddAugmentation("WEAPON_PREIGNITE");
        auto s = Armed(2, {1, 1});
        for (ProjectileFactory *w : s->weapons) s->PowerWeapon(w, false, false);
        for (int f = 0; f < 8; ++f) s->OnLoop();  // half charged
        ProjectileFactory *w = s->weapons[0];
        w->shotsFiredAtTarget = 3;
        w->Fire({Pointf(5.0f, 5.0f)}, 1);
        s->Jump();
        for (ProjectileFactory *x : s->weapons) {
            EXPECT_FLOAT_EQ(x->cooldown.first, preignite ? 1.0f : 0.0f) << preignite;
            EXPECT_EQ(x->chargeLevel, preignite ? 1 : 0) << preignite;
        }
        EXPECT_EQ(w->shotsFiredAtTarget, 0);
        EXPECT_TRUE(w->targets.empty());
        EXPECT_FALSE(w->fireWhenReady);
        EXPECT_FALSE(w->QueuedShots());
    }
}

/*--------------------------------- slots -----------------------------------*/

TEST_F(WeaponBay, AddingAppendsWhileASlotIsFreeAndCountsOnlyWhatItHolds)
{
    WeaponSystem s(1, 0, 4, 2);
    ShipObject ship(0);
    EXPECT_EQ(s.GetMaxCooldown(), -100.0f);
    EXPECT_EQ(s.AddWeapon(Laser("A", 1, 30), -1), 0);
    EXPECT_EQ(s.AddWeapon(Laser("B", 2, 45), 7), 0);  // past the end: appended
    ASSERT_EQ(s.weapons.size(), 2u);
    EXPECT_EQ(s.GetWeaponValue(1), 45);
    EXPECT_EQ(s.GetWeaponValue(2), 0);

    // Full: refused, and the name is not counted.
    EXPECT_EQ(s.AddWeapon(Laser("C", 1, 20), -1), 0);
    EXPECT_EQ(s.weapons.size(), 2u);
    EXPECT_EQ(ship.HasEquipment("C"), 0);

    // Replacing a powered weapon gives its bars back and answers its cost.
    ASSERT_TRUE(s.PowerWeapon(s.weapons[0], false, false));
    EXPECT_EQ(s.AddWeapon(Laser("C", 1, 20), 0), 30);
    EXPECT_EQ(s.GetPowerLevel(), 0);
    EXPECT_EQ(ship.HasEquipment("A"), 0);
    EXPECT_EQ(ship.HasEquipment("C"), 1);
    EXPECT_EQ(s.weapons[0]->blueprint->name, "C");
    EXPECT_EQ(s.GetWeapon(-1), nullptr);

    // A weapon handed in: refused it comes back, replacing it answers the
    // weapon it displaced, appending answers none.
    ProjectileFactory given(Laser("D", 1), 0);
    EXPECT_EQ(s.AddWeapon(&given, -1), &given);
    EXPECT_EQ(ship.HasEquipment("D"), 0);
    ProjectileFactory *b = s.weapons[1];
    EXPECT_EQ(s.AddWeapon(&given, 1), b);
    EXPECT_EQ(ship.HasEquipment("D"), 1);
    EXPECT_EQ(ship.HasEquipment("B"), 0);

    // Removing unpowers and shifts; the weapon is the caller's to keep.
    ASSERT_TRUE(s.PowerWeapon(&given, false, false));
    EXPECT_EQ(s.RemoveWeapon(2), nullptr);
    EXPECT_EQ(s.RemoveWeapon(1), &given);
    EXPECT_FALSE(given.powered);
    EXPECT_EQ(s.GetPowerLevel(), 0);
    EXPECT_EQ(ship.HasEquipment("D"), 0);
    EXPECT_EQ(s.weapons.size(), 1u);
    EXPECT_EQ(s.AddWeapon(&given, -1), nullptr);
    EXPECT_EQ(s.weapons.size(), 2u);

    // Swapping needs two slots inside the list.
    s.SwapWeapons(0, 2);
    EXPECT_EQ(s.weapons[1], &given);
    s.SwapWeapons(0, 1);
    EXPECT_EQ(s.weapons[0], &given);

    EXPECT_FLOAT_EQ(s.GetMaxCooldown(), 1.0f);

    // Restart forgets the list without freeing what it built.
    s.Restart();
    EXPECT_TRUE(s.weapons.empty());
    EXPECT_EQ(s.weaponsTrashList.size(), 3u);
}

TEST_F(WeaponBay, SlotsBeyondFourKeepTheirRepowerEntry)
{
    auto s = Armed(6, {1, 1, 1, 1, 2}, 5);
    ASSERT_EQ(s->weapons.size(), 5u);
    EXPECT_EQ(s->repowerList.size(), 5u);
    ProjectileFactory *last = s->weapons[4];
    s->SetBonusPower(6, 0);  // 1 each to the first four, 2 to the last
    EXPECT_TRUE(last->powered);
    s->SetBonusPower(5, 0);
    EXPECT_FALSE(last->powered);
    EXPECT_TRUE(s->repowerList[4]);
    s->OnLoop();
    EXPECT_TRUE(last->powered);
}

}  // namespace

}  // namespace WeaponSystem_test
