// labels: unit
// Engines: the jump-drive charge rate and the evasion they give; the
// medical bay's healing by room, augmentation and hacking pulse.

#include "Ship/ShipSystems/EngineSystem.h"
#include "Ship/ShipSystems/MedbaySystem.h"

#include "systems_fixture.h"

namespace EngineMedbay_test {

namespace {

using Engines = SystemsTest;

TEST_F(Engines, ChargeRateByPowerBoostCrewAndBooster)
{
    BlueprintManager::Blueprints.augmentBlueprints["ZARVEL_BOOSTER"].value = 0.25f;
    PowerManager::GetPowerManager(0)->currentPower.second = 10;
    struct Case {
        int power;
        bool boost;
        int crew;
        int boosters;
        float speed;
        float rate;
    } cases[] = {
        {1, false, 0, 0, 1.0f, 0.078125f},           // 1.25 x 0.0625
        {1, false, 0, 0, 2.0f, 0.15625f},            // per unit of speed
        {2, false, 1, 0, 1.0f, 0.11f},               // 1.6 x 0.0625 x 1.1
        {3, false, 2, 0, 1.0f, 0.14259375f},         // 1.95 x 0.0625 x 1.17
        {8, true, 3, 0, 1.0f, 0.8671875f},           // 3.7 x 0.0625 x 3 x 1.25
        {1, false, 0, 1, 1.0f, 0.09765625f},         // x 1.25 for one booster
        {8, true, 3, 3, 1.0f, 1.2f},                 // 1.75 x 0.867 is past the cap
        {8, true, 3, 3, 2.0f, 2.4f},                 // the cap comes before the speed
    };
    for (const Case &c : cases) {
        ShipObject(0).ClearShipInfo();
        PowerManager::GetPowerManager(0)->currentPower.first = 0;
        for (int i = 0; i < c.boosters; ++i) ShipObject(0).AddAugmentation("ZARVEL_BOOSTER");
        EngineSystem engines(0, 0, 8);
        SetPower(engines, c.power);
        engines.bBoostZarvel = c.boost;
        engines.SetActiveManned(c.crew);
        ship_fixtures::SetSpeedFactor(c.speed);
        EXPECT_FLOAT_EQ(engines.GetEngineSpeed(), c.rate) << c.power << " crew " << c.crew << " x" << c.boosters;
    }
}

TEST_F(Engines, EvasionByPowerPlusTruncatedPilotSkill)
{
    PowerManager::GetPowerManager(0)->currentPower.second = 10;
    EngineSystem engines(0, 0, 9);
    const int table[] = {0, 5, 10, 15, 20, 25, 28, 31, 35, 0};
    for (int power = 0; power <= 9; ++power) {
        SetPower(engines, power);
        ASSERT_EQ(engines.GetEffectivePower(), power);
        engines.SetActiveManned(0);
        EXPECT_EQ(engines.GetDodgeFactor(), table[power]) << power;
        engines.SetActiveManned(2);
        EXPECT_EQ(engines.GetDodgeFactor(), table[power] + 7) << power;
    }
    // A damaged engine room gets no crew bonus.
    SetPower(engines, 3);
    engines.SetActiveManned(3);
    EXPECT_EQ(engines.GetDodgeFactor(), 15 + 10);
    engines.AddDamage(1);
    EXPECT_EQ(engines.GetDodgeFactor(), 15);
}

TEST_F(Engines, MedbayHealsItsRoomByPowerAndElsewhereOnlyWithNanites)
{
    BlueprintManager::Blueprints.augmentBlueprints["NANO_MEDBAY"].value = 0.8f;
    MedbaySystem bay(1, 0, 3);
    SetPower(bay, 2);
    struct Case {
        bool nanites;
        int hack;
        bool drone;
        float own;
        float other;
    } cases[] = {
        {false, 0, false, 2.0f, 0.0f},
        {true, 0, false, 2.0f, 0.8f},
        {true, 1, true, 2.0f, 0.8f},    // a drone attached but no pulse
        {true, 2, false, 2.0f, 0.8f},   // a pulse needs the drone
        {true, 2, true, -2.0f, 0.0f},   // the pulse turns the bay against its room
        {false, 2, true, -2.0f, 0.0f},
    };
    for (const Case &c : cases) {
        ShipObject(0).ClearShipInfo();
        if (c.nanites) ShipObject(0).AddAugmentation("NANO_MEDBAY");
        bay.iHackEffect = c.hack;
        bay.bUnderAttack = c.drone;
        EXPECT_EQ(bay.GetHealingSpeed(1), c.own) << c.nanites << c.hack << c.drone;
        EXPECT_FLOAT_EQ(bay.GetHealingSpeed(0), c.other) << c.nanites << c.hack << c.drone;
        EXPECT_FLOAT_EQ(bay.GetHealingSpeed(2), c.other);
    }
    bay.iHackEffect = 0;
    SetPower(bay, 0);
    EXPECT_EQ(bay.GetHealingSpeed(1), 0.0f);
}

}  // namespace

}  // namespace EngineMedbay_test
