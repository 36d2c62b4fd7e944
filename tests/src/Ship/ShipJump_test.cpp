// labels: unit
// Leaving a beacon, the 2-second animation each way, arriving, waiting and
// being made safe; when the ship flies and its drive charges.

#include "Gameplay/ProjectileFactory.h"
#include "Ship/Door.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/DamageMessage.h"

#include "ship_manager_fixture.h"

namespace ShipJump_test {

namespace {

// Drives one ship at a time through the jump calls and reads its public fields after each step.
// SetUp registers a gun blueprint that Travelling names, so Make can only build such a ship after
// SetUp has run. A jump goes JumpLeave, animation steps, JumpArrive, animation steps again; Wait
// takes the place of that whole path for a ship that stays. Tests that loop over cases drop the
// ship and reset the shared tables at the end of each pass, so no case sees what an earlier one
// left.
class ShipJump : public ship_manager_fixture::ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        ship_manager_fixture::AddTestGun();
        // A reference into the shared table, so the fields set below are what later ships read
        // when they look up "GUN".
        WeaponBlueprint &gun = BlueprintManager::Blueprints.weaponBlueprints["GUN"];
        gun.name = "GUN";
        gun.type = ProjectileFactory::FACTORY_LASER_BLAST;
        gun.shots = 1;
        // With a cooldown of 1, the 0.5 that tests put into the gun is half a charge, distinct
        // from both empty and full.
        gun.cooldown = 1.0f;
        gun.power = 1;
        gun.weaponArt = "test_gun";
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the gun goes while the base fixture is still in
        // place.
        ship_manager_fixture::RemoveTestGun();
        ShipManagerTest::TearDown();
    }

    // Shields, engines, weapons (one gun), piloting, teleporter and mind
    // control in rooms of their own.
    static ShipBlueprint Travelling()
    {
        // The third argument is the room. Each system gets a different one, and room 5, the
        // teleporter's, is not among the rooms of the systems in LOCKED_ON_ARRIVAL.
        ShipBlueprint bp = Blueprint();
        Add(bp, SYSTEM_SHIELDS, 0, 2);
        Add(bp, SYSTEM_ENGINES, 1, 2);
        Add(bp, SYSTEM_WEAPONS, 4, 2);
        Add(bp, SYSTEM_PILOT, 3, 1);
        Add(bp, SYSTEM_TELEPORTER, 5, 1);
        Add(bp, SYSTEM_MIND, 7, 1);
        bp.weapons = {"GUN"};
        bp.weaponCount = 1;
        return bp;
    }

    // The animation's step for as many drawn frames as 2 s take.
    static void DrawTwoSeconds(ShipManager &ship)
    {
        // 32 steps for 2 s makes a step 1/16 s, or 0.0625. That fraction is exact in binary, so
        // the sum lands on 2.0 without rounding, and tests can tell reaching the end from passing
        // it.
        for (int f = 0; f < 32; ++f) ship.UpdateJumpAnimation();
    }

    // The systems whose lock outlives a plain arrival. Mind control is left out because its lock
    // is expected to go in every case.
    static constexpr int LOCKED_ON_ARRIVAL[] = {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_WEAPONS, SYSTEM_PILOT};
    static void LockAll(ShipManager &ship)
    {
        for (int id : LOCKED_ON_ARRIVAL) ship.GetSystem(id)->LockSystem(-1);
        ship.GetSystem(SYSTEM_MIND)->LockSystem(-1);
    }
};

TEST_F(ShipJump, LeaveAndArriveOnThePlayersShip)
{
    ShipManager &ship = Make(0, Travelling());
    ProjectileFactory *gun = ship.GetWeaponList().at(0);
    // Half charged, so that both keeping the charge on leaving and losing it on arrival show up.
    gun->cooldown.first = 0.5f;
    ship.jump_timer.first = ShipManager::JUMP_GOAL;
    ship.ship.vDoorList[0]->health = 1;
    // The message is allocated here and never deleted here; JumpArrive is expected to empty the
    // list.
    ship.damMessages.push_back(new DamageMessage(1.0f, 3, Pointf(10.0f, 10.0f), false));
    ship.showNetwork = true;

    ship.JumpLeave();
    // A ship starts with 16 fuel and leaving takes one, so 15 remain. Arriving takes none.
    EXPECT_EQ(ship.fuel_count, 15);
    EXPECT_TRUE(ship.GetIsJumping());
    // Doors mended without intruders aboard; the weapons keep their charge.
    EXPECT_EQ(ship.ship.vDoorList[0]->health, ship.ship.vDoorList[0]->baseHealth);
    EXPECT_FLOAT_EQ(gun->cooldown.first, 0.5f);
    EXPECT_TRUE(ship.jumpAnimation.Running());
    EXPECT_FALSE(ship.jumpAnimation.GetReverse());

    // Forwards the end is passed one step after reaching 2 s.
    DrawTwoSeconds(ship);
    // After 32 steps the animation stands at exactly 2.0 and is not yet done; the 33rd step goes
    // beyond it.
    EXPECT_FALSE(ship.jumpAnimation.Done());
    ship.UpdateJumpAnimation();
    EXPECT_TRUE(ship.jumpAnimation.Done());
    EXPECT_FALSE(ship.jumpAnimation.Running());
    // Finishing the outward half does not end the jump. The flag stays set until the arrival half
    // has played as well.
    EXPECT_TRUE(ship.GetIsJumping());

    // Changed between leaving and arriving, so the value found in minBeaconHealth must have been
    // read on arrival.
    ship.ship.hullIntegrity.first = 17;
    ship.JumpArrive();
    EXPECT_EQ(ship.jump_timer.first, 0.0f);
    EXPECT_TRUE(ship.damMessages.empty());
    EXPECT_EQ(ship.minBeaconHealth, 17);
    EXPECT_FALSE(ship.showNetwork);
    EXPECT_FLOAT_EQ(gun->cooldown.first, 0.0f);
    EXPECT_TRUE(ship.jumpAnimation.GetReverse());
    EXPECT_TRUE(ship.GetIsJumping());

    // Backwards the end counts as soon as it is reached: 31 steps leave 2 - 31 * 0.0625 = 0.0625
    // s, and the 32nd brings it to 0 and clears the jump. That is one step fewer than on the way
    // out.
    for (int f = 0; f < 31; ++f) ship.UpdateJumpAnimation();
    EXPECT_TRUE(ship.GetIsJumping());
    ship.UpdateJumpAnimation();
    EXPECT_FALSE(ship.GetIsJumping());
    EXPECT_FALSE(ship.jumpAnimation.Running());
}

TEST_F(ShipJump, FuelNeverBelowZeroAndTheEnemysAnimationOnlyRuns)
{
    ShipManager &ship = Make(1, Travelling());
    ship.fuel_count = 0;
    ship.JumpLeave();
    EXPECT_EQ(ship.fuel_count, 0);
    ship.JumpArrive();
    // The same 32 steps that finish the player's arrival. Here the animation reports done as well,
    // but it is not stopped and the jumping flag is not cleared, as the next checks show.
    DrawTwoSeconds(ship);
    EXPECT_TRUE(ship.jumpAnimation.Done());
    EXPECT_TRUE(ship.jumpAnimation.Running());
    EXPECT_TRUE(ship.GetIsJumping());

    // A ship in the hangar's preview stands still.
    ShipManager &preview = Make(0, Travelling());
    preview.iCustomizeMode = 2;
    preview.JumpLeave();
    DrawTwoSeconds(preview);
    EXPECT_FALSE(preview.jumpAnimation.Done());
}

TEST_F(ShipJump, SafeBeaconsAndWaitsUnlock)
{
    // One row per way of reaching the next state. The expected result is safe || wait: only an
    // arrival without SetSafe leaves the locks on.
    struct Case {
        const char *what;
        bool safe;
        bool wait;
        bool unlocked;
    };
    const Case cases[] = {
        {"arrival", false, false, false},
        {"safe arrival", true, false, true},
        {"wait", false, true, true},
        {"safe wait", true, true, true},
    };
    for (const Case &c : cases) {
        ShipManager &ship = Make(0, Travelling());
        ship.jump_timer.first = 10.0f;
        LockAll(ship);
        // Locked apart from LockAll because it is checked straight after SetSafe, and only in the
        // safe cases.
        ship.teleportSystem->LockSystem(-1);
        if (c.safe) {
            ship.SetSafe();
            EXPECT_EQ(ship.jump_timer.first, ship.jump_timer.second) << c.what;
            EXPECT_FALSE(ship.teleportSystem->GetLocked()) << c.what;
        }
        // SetSafe has to come before this, since both branches end with bWasSafe cleared. Safety
        // holds for one wait or arrival and is then used up.
        if (c.wait) {
            ship.Wait();
        } else {
            ship.JumpLeave();
            ship.JumpArrive();
        }
        for (int id : LOCKED_ON_ARRIVAL) EXPECT_EQ(!ship.GetSystem(id)->GetLocked(), c.unlocked) << c.what << " " << id;
        // Mind control is ready after every arrival and wait.
        EXPECT_FALSE(ship.GetSystem(SYSTEM_MIND)->GetLocked()) << c.what;
        EXPECT_FALSE(ship.bWasSafe) << c.what;
        // Destroys the ship, so the reference must not be used after this. The tables are reset
        // once no ship is left.
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipJump, WaitingResetsTheWeaponsNotTheFuel)
{
    ShipManager &ship = Make(0, Travelling());
    ProjectileFactory *gun = ship.GetWeaponList().at(0);
    gun->cooldown.first = 0.5f;
    ship.ship.vDoorList[1]->health = 2;
    ship.Wait();
    EXPECT_FLOAT_EQ(gun->cooldown.first, 0.0f);
    // Still the starting 16: waiting is free, while leaving would have made it 15.
    EXPECT_EQ(ship.fuel_count, 16);
    EXPECT_FALSE(ship.GetIsJumping());
    EXPECT_EQ(ship.ship.vDoorList[1]->health, ship.ship.vDoorList[1]->baseHealth);

    ship.jump_timer.first = 0.0f;
    // One call takes the timer from 0 straight to the goal, with no time steps between.
    ship.AccelerateJumpTrack();
    EXPECT_EQ(ship.jump_timer.first, ShipManager::JUMP_GOAL);
}

TEST_F(ShipJump, IntrudersKeepTheDoorsDamaged)
{
    for (bool wait : {false, true}) {
        ShipManager &ship = Make(0, Travelling());
        ASSERT_NE(ship.AddCrewMember("Boarder", "human", true, 0, true, true), nullptr);
        // Guards the premise: if the boarder did not count as an intruder, the doors would be
        // mended and the check below would fail for the wrong reason.
        ASSERT_EQ(ship.CountCrew(true), 1);
        ship.ship.vDoorList[0]->health = 1;
        if (wait) {
            ship.Wait();
        } else {
            ship.JumpLeave();
        }
        EXPECT_EQ(ship.ship.vDoorList[0]->health, 1) << (wait ? "wait" : "jump");
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        ship_fixtures::ResetShipTables();
    }
}

TEST_F(ShipJump, FlyingNeedsWorkingEnginesAndAMannedPilot)
{
    struct Case {
        const char *what;
        bool engines;
        bool pilotManned;
        int engineHack;
        int pilotHack;
        // Expected for both ShipFlying and JumpCharging, which have to agree in each row. A hack
        // effect of 1 still lets the ship fly; 2 on either system stops it.
        bool flying;
    };
    const Case cases[] = {
        {"working", true, true, 0, 0, true},
        {"unmanned", true, false, 0, 0, false},
        {"no engines", false, true, 0, 0, false},
        {"engines hacked 1", true, true, 1, 0, true},
        {"engines hacked 2", true, true, 2, 0, false},
        {"pilot hacked 2", true, true, 0, 2, false},
    };
    for (const Case &c : cases) {
        ShipBlueprint bp = Blueprint();
        if (c.engines) Add(bp, SYSTEM_ENGINES, 1, 2);
        Add(bp, SYSTEM_PILOT, 3, 1);
        ShipManager &ship = Make(0, bp);
        if (c.engines) {
            // Adds power until the ship refuses more, so the engines are running and a failing row
            // is due to its hack or its pilot, not to missing power.
            while (ship.IncreaseSystemPower(SYSTEM_ENGINES)) {
            }
            ShipSystem *engines = ship.GetSystem(SYSTEM_ENGINES);
            engines->iHackEffect = c.engineHack;
            engines->bUnderAttack = c.engineHack > 0;
        }
        ShipSystem *pilot = ship.GetSystem(SYSTEM_PILOT);
        // Set directly instead of placing a crew member. No crew pass runs before the checks, so
        // nothing recomputes it.
        pilot->bManned = c.pilotManned;
        pilot->iHackEffect = c.pilotHack;
        pilot->bUnderAttack = c.pilotHack > 0;
        EXPECT_EQ(ship.ShipFlying(), c.flying) << c.what;
        EXPECT_EQ(ship.JumpCharging(), c.flying) << c.what;
        ships.clear();
        ship_fixtures::ResetShipTables();
    }
}

}  // namespace

}  // namespace ShipJump_test
