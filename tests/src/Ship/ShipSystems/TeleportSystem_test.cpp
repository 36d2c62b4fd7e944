// labels: unit
// The teleporter: arming to send and receive, the pads, the cool-down by
// power, the charge, super shields, and a hacking pulse.

#include "Ship/ShipSystems/TeleportSystem.h"
#include "Gameplay/AchievementTracker.h"

#include "systems_fixture.h"

namespace TeleportSystem_test {

namespace {

using ship_fixtures::RunFrames;

// Drives two teleporters through arming, cool-down, charging, shields and hacking, one on ship 0
// and one on ship 1, because several rules differ by side. Arming acts as a request: SetArmed
// stores the mode only if sending or receiving is possible at that moment, and otherwise the state
// reads TELE_NONE. InitiateTeleport empties the charge and sets a lock count, which blocks arming
// until it is gone. Each test starts with fresh systems but shares the global power managers and
// achievement flags.
class Teleporter : public SystemsTest {
protected:
    void SetUp() override
    {
        SystemsTest::SetUp();
        // The tracker is global and outlives the fixture, so a "teleported" count left by another
        // test would upset the exact count checked below.
        AchievementTracker::Tracker.gameFlags.clear();
        ours = std::make_unique<TeleportSystem>(SYSTEM_TELEPORTER, 1, 0, 3);
        theirs = std::make_unique<TeleportSystem>(SYSTEM_TELEPORTER, 1, 1, 3);
    }
    std::unique_ptr<TeleportSystem> ours;
    std::unique_ptr<TeleportSystem> theirs;
};

TEST_F(Teleporter, SendingNeedsCrewOnThePadsAndThePlayerAlsoThePadFlag)
{
    EXPECT_EQ(ours->iNumSlots, 4);
    ours->ClearCrewLocations();
    ours->SetArmed(TeleportSystem::TELE_LEAVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);

    // Two crew on one slot count once.
    ours->UpdateCrewLocation(2);
    ours->UpdateCrewLocation(2);
    ours->UpdateCrewLocation(9);  // not a slot of the room
    EXPECT_EQ(ours->iPreparedCrew, 1);
    // The test has not called SetCanSend yet, so this also relies on the pad flag being on without
    // it.
    EXPECT_TRUE(ours->CanSend());
    ours->SetArmed(TeleportSystem::TELE_LEAVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_LEAVE);
    ours->UpdateCrewLocation(0);
    EXPECT_EQ(ours->iPreparedCrew, 2);

    // Without the pad flag the player cannot send; the enemy can, but only
    // with somebody prepared.
    for (TeleportSystem *t : {ours.get(), theirs.get()}) {
        t->ClearCrewLocations();
        t->UpdateCrewLocation(1);
        t->SetCanSend(false);
    }
    EXPECT_FALSE(ours->CanSend());
    EXPECT_TRUE(theirs->CanSend());
    theirs->ClearCrewLocations();
    EXPECT_FALSE(theirs->CanSend());
    theirs->SetArmed(TeleportSystem::TELE_LEAVE);
    EXPECT_EQ(theirs->GetArmed(), TeleportSystem::TELE_NONE);

    // Any other mode disarms.
    ours->SetArmed(7);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);
}

TEST_F(Teleporter, ReceivingNeedsTheFlagOnlyOnThePlayersShip)
{
    EXPECT_FALSE(ours->CanReceive(false));
    EXPECT_TRUE(theirs->CanReceive(false));
    ours->SetArmed(TeleportSystem::TELE_ARRIVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);
    ours->SetCanReceive(true);
    ours->SetArmed(TeleportSystem::TELE_ARRIVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_ARRIVE);

    // Cooling down, neither arms nor receives.
    ours->InitiateTeleport();
    EXPECT_FALSE(ours->CanReceive(true));
    ours->SetArmed(TeleportSystem::TELE_ARRIVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);

    // Unpowered, nothing.
    SetPower(*theirs, 0);
    // This ship needs no flag and is not cooling down, so the missing power alone causes the
    // refusal.
    EXPECT_FALSE(theirs->CanReceive(true));
}

TEST_F(Teleporter, CoolDownByPowerAndTheRunFlag)
{
    PowerManager::GetPowerManager(0)->currentPower.second = 10;
    struct Case {
        int power;
        int lock;
    } cases[] = {{1, 4}, {2, 3}, {3, 2}, {4, 0}};
    // A fourth level is needed for the last case; the fixture's own teleporters have three.
    TeleportSystem big(SYSTEM_TELEPORTER, 2, 0, 4);
    for (const Case &c : cases) {
        // Clears the lock left by the previous case, since one system serves all four.
        big.ForceReady();
        SetPower(big, c.power);
        big.SetCharge(60.0f);
        big.InitiateTeleport();
        EXPECT_EQ(big.GetLockCount(), c.lock) << c.power;
        // At power 4 it is ready at once although its charge has just dropped from 60 to 0:
        // readiness here follows the lock, not the charge.
        EXPECT_EQ(big.Charged(), c.lock == 0) << c.power;
        EXPECT_EQ(big.GetChargedPercent(), 0.0f);
    }
    EXPECT_EQ(AchievementTracker::Tracker.gameFlags["teleported"], 4);  // one count per teleport
    // The flags must be empty again for the next check to show that the enemy's teleport records
    // nothing.
    AchievementTracker::Tracker.gameFlags.clear();
    theirs->InitiateTeleport();
    EXPECT_TRUE(AchievementTracker::Tracker.gameFlags.empty());
    EXPECT_EQ(theirs->GetLockCount(), 2);
    theirs->ForceReady();
    EXPECT_EQ(theirs->GetLockCount(), 0);
    EXPECT_EQ(theirs->GetChargedPercent(), 1.0f);
}

TEST_F(Teleporter, ChargeGrowsByPowerWhileWorking)
{
    struct Case {
        int power;
        int frames;
        float charge;
    } cases[] = {{1, 20, 4.0f}, {2, 20, 7.0f}, {3, 199, 99.5f}, {3, 200, 100.0f}, {3, 260, 100.0f}, {0, 50, 0.0f}};
    // Per frame, one bar adds 0.2, two 0.35 and three 0.5. At three bars 199 frames give 99.5 and
    // 200 give 100; 260 would give 130 but stop at 100.
    for (const Case &c : cases) {
        ours->SetCharge(0.0f);
        SetPower(*ours, c.power);
        RunFrames(c.frames, 1.0f, [&] { ours->OnLoop(); });
        EXPECT_FLOAT_EQ(ours->chargeLevel, c.charge) << c.power << " " << c.frames;
    }
    // A jump drops the charge and the hacked state.
    ours->SetHackingLevel(2);
    ours->Jump();
    EXPECT_EQ(ours->chargeLevel, 0.0f);
    EXPECT_EQ(ours->iHackEffect, 0);
}

TEST_F(Teleporter, SuperShieldsDisarmUnlessBypassed)
{
    ours->ClearCrewLocations();
    ours->UpdateCrewLocation(0);
    theirs->ClearCrewLocations();
    // With crew prepared here, the later refusal to send can only come from the shields.
    theirs->UpdateCrewLocation(0);
    ours->SetArmed(TeleportSystem::TELE_LEAVE);
    ours->bSuperShields = true;
    ours->OnLoop();
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);

    theirs->bSuperShields = true;
    EXPECT_FALSE(theirs->CanSend());
    theirs->AddEquipment("ZOLTAN_BYPASS");
    EXPECT_TRUE(theirs->CanSend());
    theirs->SetArmed(TeleportSystem::TELE_ARRIVE);
    theirs->OnLoop();
    EXPECT_EQ(theirs->GetArmed(), TeleportSystem::TELE_ARRIVE);
}

TEST_F(Teleporter, APulseChargesItEndsTheCoolDownYetBlocksArming)
{
    ours->SetCanReceive(true);
    ours->InitiateTeleport();
    ASSERT_EQ(ours->GetLockCount(), 4);
    ours->bUnderAttack = true;
    ours->SetHackingLevel(2);
    EXPECT_EQ(ours->chargeLevel, 100.0f);
    EXPECT_EQ(ours->GetLockCount(), 0);
    // The lock count is already 0, so it is the pulse itself that keeps the system locked.
    EXPECT_TRUE(ours->GetLocked());
    ours->SetArmed(TeleportSystem::TELE_ARRIVE);
    EXPECT_EQ(ours->GetArmed(), TeleportSystem::TELE_NONE);
    // Passing true looks past the pulse, though as the receiving test shows, not past a cool-down
    // or missing power.
    EXPECT_TRUE(ours->CanReceive(true));
    EXPECT_FALSE(ours->CanReceive(false));

    // A pulse already running does not charge it again.
    ours->SetCharge(10.0f);
    ours->SetHackingLevel(2);
    EXPECT_EQ(ours->chargeLevel, 10.0f);
    // Only the drone attached: no pulse.
    ours->SetHackingLevel(1);
    ours->SetHackingLevel(1);
    EXPECT_EQ(ours->chargeLevel, 10.0f);
    EXPECT_FALSE(ours->GetLocked());
}

}  // namespace

}  // namespace TeleportSystem_test
