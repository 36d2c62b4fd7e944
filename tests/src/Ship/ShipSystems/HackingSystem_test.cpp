// labels: unit
// The hacking system: arming and queueing a target, the launch and its drone
// part, the target's hack once the drone is there and in a pulse, pulse
// length by power and its rescale, the cool-down, a hacked hacking system,
// the ends of a hack (jump, dead drone, destroyed ship), the tooltips and
// the saved record.  The drone's own update (the space runs it) is not run
// here but to end an explosion: the tests set its arrival.

#include "Ship/ShipSystems/HackingSystem.h"
#include "Utilities/TextLibrary.h"

#include "systems_fixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace HackingSystem_test {

namespace {

using ship_fixtures::RunFrames;

constexpr int SECOND = 16;

class Hacking : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        Fresh();
    }
    // A new system and target on a reactor with all its bars free again (a
    // system that goes does not hand its bars back).
    void Fresh()
    {
        hacking.reset();
        target.reset();
        PowerManager::powerManagers.clear();
        PowerManager::GetPowerManager(0)->currentPower.second = 8;
        hacking = std::make_unique<HackingSystem>(SYSTEM_HACKING, 1, 0, 3);
        hacking->SetCanHack(true);
        target = std::make_unique<ShipSystem>(SYSTEM_ENGINES, 2, 1, 2);
    }
    void TearDown() override
    {
        hacking.reset();
        target.reset();
        SystemsTest::TearDown();
    }

    void Frames(int n) { RunFrames(n, 1.0f, [&] { hacking->OnLoop(); }); }
    // Launched at the target with `power` bars, the drone attached.
    void Attached(int power)
    {
        SetPower(*hacking, power);
        hacking->StartHacking(target.get());
        Frames(1);
        hacking->drone.arrived = true;
        Frames(1);
    }

    std::unique_ptr<HackingSystem> hacking;
    std::unique_ptr<ShipSystem> target;
};

TEST_F(Hacking, ATargetWaitsForAWorkingSystemAndTheLaunchSpendsOnePart)
{
    hacking->StartHacking(target.get());
    hacking->SetArmed(true);
    EXPECT_TRUE(hacking->GetArmed());
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), -1) << "arming forgets the queued target";

    // Blocked or locked, a choice is not taken.
    hacking->SetBlocked(true);
    hacking->StartHacking(target.get());
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), -1);
    hacking->SetBlocked(false);
    hacking->LockSystem(2);
    hacking->StartHacking(target.get());
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), -1);
    hacking->LockSystem(0);

    SetPower(*hacking, 0);
    hacking->StartHacking(target.get());
    EXPECT_FALSE(hacking->GetArmed());
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), 2);
    Frames(3);
    EXPECT_FALSE(hacking->GetHacking());
    EXPECT_EQ(hacking->GetSpendDrone(), 0);
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), 2);
    EXPECT_FALSE(hacking->CanHack());

    SetPower(*hacking, 1);
    EXPECT_TRUE(hacking->CanHack());
    Frames(1);
    EXPECT_TRUE(hacking->GetHacking());
    EXPECT_FALSE(hacking->CanHack());
    EXPECT_EQ(hacking->GetQueuedHackingCommand(), -1);
    EXPECT_EQ(hacking->GetCurrentSystemId(), SYSTEM_ENGINES);
    EXPECT_TRUE(hacking->drone.GetDeployed());
    EXPECT_TRUE(hacking->drone.GetPowered());
    EXPECT_EQ(hacking->drone.prefRoom, 2);
    EXPECT_EQ(hacking->GetSpendDrone(), 1);
    EXPECT_EQ(hacking->GetSpendDrone(), 0) << "the part is taken once";
    // On its way the drone does not hack yet.
    Frames(5);
    EXPECT_FALSE(target->bUnderAttack);
    EXPECT_EQ(target->iHackEffect, 0);
    EXPECT_FALSE(hacking->CanPulse());

    // A new target releases the old one.
    hacking->drone.arrived = true;
    Frames(1);
    EXPECT_EQ(target->iHackEffect, 1);
    ShipSystem shields(SYSTEM_SHIELDS, 0, 1, 2);
    hacking->StartHacking(&shields);
    Frames(1);
    EXPECT_FALSE(target->bUnderAttack);
    EXPECT_EQ(target->iHackEffect, 0);
    EXPECT_EQ(hacking->GetCurrentSystemId(), SYSTEM_SHIELDS);
    EXPECT_EQ(shields.iHackEffect, 1);
    hacking->StopHacking();
}

TEST_F(Hacking, PulseHacksTheTargetFullyForTheLengthOfThePower)
{
    struct Case {
        int power;
        int seconds;
    } cases[] = {{1, 4}, {2, 7}, {3, 10}};
    for (const Case &c : cases) {
        Fresh();
        Attached(c.power);
        EXPECT_TRUE(target->bUnderAttack) << c.power;
        EXPECT_EQ(target->iHackEffect, 1) << c.power;
        EXPECT_FALSE(hacking->SoundLoop());
        ASSERT_TRUE(hacking->CanPulse()) << c.power;

        hacking->InitiatePulse();
        EXPECT_TRUE(hacking->PulseActive());
        EXPECT_TRUE(target->GetIonPulse());
        EXPECT_FALSE(hacking->CanPulse()) << "a running pulse locks the system";
        EXPECT_FLOAT_EQ(hacking->effectTimer.second, static_cast<float>(c.seconds));
        Frames(c.seconds * SECOND);
        EXPECT_TRUE(hacking->PulseActive()) << c.power;
        EXPECT_TRUE(hacking->SoundLoop());
        EXPECT_EQ(target->iHackEffect, 2) << c.power;
        // It ends on the frame that passes its length, into four lock periods.
        Frames(1);
        EXPECT_FALSE(hacking->PulseActive()) << c.power;
        EXPECT_EQ(hacking->GetLockCount(), 4) << c.power;
        Frames(1);
        EXPECT_EQ(target->iHackEffect, 1) << c.power;
        EXPECT_TRUE(target->bUnderAttack);
    }
}

TEST_F(Hacking, LosingABarHalfwayKeepsTheFractionOfThePulse)
{
    Attached(2);
    hacking->InitiatePulse();
    Frames(3 * SECOND + SECOND / 2 - 1);
    ASSERT_TRUE(hacking->ForceDecreasePower(1));
    Frames(1);
    // 3.5 s of 7 become 2 of 4.
    EXPECT_FLOAT_EQ(hacking->effectTimer.first, 2.0f);
    EXPECT_FLOAT_EQ(hacking->effectTimer.second, 4.0f);
    Frames(2 * SECOND);
    EXPECT_TRUE(hacking->PulseActive());
    Frames(1);
    EXPECT_FALSE(hacking->PulseActive());
}

TEST_F(Hacking, CoolDownThenPulseAgain)
{
    Attached(3);
    hacking->InitiatePulse();
    Frames(10 * SECOND + 1);
    ASSERT_EQ(hacking->GetLockCount(), 4);
    Frames(19 * SECOND);
    EXPECT_FALSE(hacking->CanPulse());
    hacking->InitiatePulse();
    EXPECT_FALSE(hacking->PulseActive()) << "refused while cooling down";
    Frames(2 * SECOND);
    EXPECT_EQ(hacking->GetLockCount(), 0);
    EXPECT_TRUE(hacking->CanPulse());

    // Nor against a destroyed system.
    target->AddDamage(2);
    ASSERT_TRUE(target->CompletelyDestroyed());
    EXPECT_TRUE(hacking->SystemDestroyed());
    EXPECT_FALSE(hacking->CanPulse());
}

TEST_F(Hacking, WithoutPowerOrUnderAPulseTheTargetIsLeftAlone)
{
    struct Case {
        const char *label;
        bool unpowered;  // else our hacking system is pulse-hacked
    } cases[] = {{"unpowered", true}, {"hacked itself", false}};
    for (const Case &c : cases) {
        Fresh();
        Attached(2);
        hacking->InitiatePulse();
        Frames(SECOND);
        if (c.unpowered) {
            ASSERT_TRUE(hacking->ForceDecreasePower(2));
        } else {
            hacking->bUnderAttack = true;
            hacking->SetHackingLevel(2);
        }
        Frames(1);
        EXPECT_FALSE(hacking->PulseActive()) << c.label;
        EXPECT_EQ(hacking->GetLockCount(), 4) << c.label;
        EXPECT_FLOAT_EQ(hacking->effectTimer.first, 0.0f) << c.label;
        EXPECT_FALSE(target->bUnderAttack) << c.label;
        EXPECT_EQ(target->iHackEffect, 0) << c.label;
        EXPECT_EQ(hacking->GetCurrentSystemId(), SYSTEM_ENGINES) << c.label;
        EXPECT_EQ(hacking->drone.iHackLevel, c.unpowered ? 0 : 2) << c.label;
        EXPECT_EQ(hacking->drone.GetPowered(), !c.unpowered) << c.label;

        // Back to work: the target is hacked again.
        if (c.unpowered) {
            ASSERT_TRUE(hacking->ForceIncreasePower(1));
        } else {
            hacking->ShipSystem::StopHacking();
        }
        Frames(1);
        EXPECT_TRUE(target->bUnderAttack) << c.label;
        EXPECT_EQ(target->iHackEffect, 1) << c.label;
    }
}

TEST_F(Hacking, AJumpOrALostDroneEndsTheHack)
{
    Attached(2);
    hacking->InitiatePulse();
    Frames(SECOND);
    hacking->bUnderAttack = true;
    hacking->Jump();
    EXPECT_FALSE(hacking->GetHacking());
    EXPECT_EQ(hacking->GetCurrentSystemId(), -1);
    EXPECT_FALSE(target->bUnderAttack);
    EXPECT_EQ(target->iHackEffect, 0);
    EXPECT_TRUE(hacking->drone.BlowingUp());
    EXPECT_FALSE(hacking->bUnderAttack);
    EXPECT_EQ(hacking->GetLockCount(), 0) << "no pulse and no cool-down after a jump";

    // A blown drone: the hack goes on until the frame after its explosion.
    Fresh();
    Attached(2);
    hacking->BlowHackingDrone();
    EXPECT_TRUE(hacking->drone.BlowingUp());
    hacking->drone.OnLoop();
    EXPECT_TRUE(hacking->GetHacking());
    EXPECT_TRUE(hacking->drone.Destroyed());
    Frames(1);
    EXPECT_FALSE(hacking->GetHacking());
    EXPECT_FALSE(target->bUnderAttack);

    // The ship's destruction.
    Fresh();
    Attached(2);
    hacking->ShipDestroyed();
    EXPECT_FALSE(hacking->GetHacking());
    EXPECT_EQ(hacking->GetCurrentSystemId(), -1);
    EXPECT_EQ(target->iHackEffect, 0);
}

TEST_F(Hacking, TooltipNamesTheTarget)
{
    TextLibrary &lib = Globals::Library;
    lib.Clear();
    lib.LoadText("<Zarvel><text name=\"hack_engines\">engines</text><text name=\"hack_shields\">shields</text>"
                 "<text name=\"hack_no_system\">none</text></Zarvel>",
                 "data/text_test.xml");
    EXPECT_EQ(hacking->GetPulseTooltip(), "none");
    ShipSystem shields(SYSTEM_SHIELDS, 0, 1, 2);
    EXPECT_EQ(hacking->GetPulseTooltip(&shields), "shields");
    hacking->ForceSystem(target.get());
    EXPECT_TRUE(hacking->GetHacking());
    EXPECT_EQ(hacking->GetPulseTooltip(), "engines");
    lib.Clear();
}

TEST_F(Hacking, RecordInOrderThenTheDroneRecord)
{
    RecordFile file("hacking_record.bin");
    Attached(2);
    hacking->InitiatePulse();
    Frames(2 * SECOND);
    hacking->drone.destroyedTimer = 1.5f;
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00,  // drone powered
        0x01, 0x00, 0x00, 0x00,  // drone deployed
        0x01, 0x00, 0x00, 0x00,  // hacking
        0xD0, 0x07, 0x00, 0x00,  // 2 s of the pulse: 2000
        0x58, 0x1B, 0x00, 0x00,  // of 7 s: 7000
        0x01, 0x00, 0x00, 0x00,  // a pulse runs
        0xDC, 0x05, 0x00, 0x00,  // the drone's own record: 1.5 s, ...
    };
    const std::vector<uint8_t> drone = file.Write([&](int f) { hacking->drone.SaveState(f); });
    const std::vector<uint8_t> bytes = file.Write([&](int f) { hacking->SaveState(f); });
    ASSERT_EQ(bytes.size(), 24 + drone.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28), expected);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 24, bytes.end()), drone);

    HackingSystem loaded(SYSTEM_HACKING, 1, 0, 3);
    file.Read([&](int f) { loaded.LoadState(f); });
    EXPECT_TRUE(loaded.drone.GetPowered());
    EXPECT_TRUE(loaded.drone.GetDeployed());
    EXPECT_TRUE(loaded.GetHacking());
    EXPECT_FLOAT_EQ(loaded.effectTimer.first, 2.0f);
    EXPECT_FLOAT_EQ(loaded.effectTimer.second, 7.0f);
    EXPECT_TRUE(loaded.PulseActive());
    EXPECT_FLOAT_EQ(loaded.drone.destroyedTimer, 1.5f);
    EXPECT_EQ(loaded.GetCurrentSystemId(), -1) << "the target comes back through ForceSystem";
}

}  // namespace

}  // namespace HackingSystem_test
