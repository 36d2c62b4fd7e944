// labels: unit
// Crew drones on ships of the built package: what each kind can do, the
// health it fights with, halved ship damage, the power animations, the ion
// intruder's charged blast, every drone operation reached through the drone
// part, the empty records, the ship's crew-drone maker and a boarder that
// fights a ship's crew to the end.  Frames run on a clock of the test's own
// at 1/60 s, with the shared random source seeded.

#include "Gameplay/CrewDrone.h"
#include "Gameplay/CrewDroneAnimations.h"

#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"

#include <quarn/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <iterator>
#include <vector>

#include "real_package.h"
#include "ship_fixtures.h"

namespace CrewDrone_test {

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;
// One frame of game time at 60 frames a second.
constexpr float FRAME_SECONDS = 1.0f / 60.0f;

double clockMs = 0.0;
double TestClock() { return clockMs; }

// The next frame on the test's clock.
void Tick()
{
    clockMs += FRAME_MS;
    CFPS::FPSControl.OnLoop();
}

DroneBlueprint MakeBlueprint(const std::string &name, int type)
{
    DroneBlueprint bp;
    bp.name = name;
    bp.type = type;
    bp.power = 2;
    return bp;
}

class CrewDrones : public ::testing::Test {
protected:
    static void SetUpTestSuite() { time_init(); }

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(real_package::open(&error)) << error;
        real_package::load_blueprints();
        real_package::load_animations();
        ship_fixtures::ResetShipTables();
        PowerManager::powerManagers.clear();
        CrewMemberFactory::Factory.Restart();
        CrewMember::iDeathCount = 0;
        ship_fixtures::SeedRandom(false, 31);
        CFPS::FPSControl = CFPS{};
        CFPS::SetClockSource(TestClock);
        clockMs = 0.0;
        Tick();
    }

    void TearDown() override
    {
        for (auto &ship : ships) {
            if (ship) ship->SetTarget(nullptr);
        }
        ships[1].reset();
        ships[0].reset();
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
        CFPS::SetClockSource(nullptr);
        CFPS::FPSControl = CFPS{};
        // The package's blueprints and animations stay out of later cases.
        real_package::forget_game_tables();
        real_package::close();
    }

    // The player's ship with a drone system and the generated raider, each
    // the other's hostile target.
    void BuildShips()
    {
        const ShipBlueprint *player = BlueprintManager::Blueprints.GetShipBlueprint("PLAYER_SHIP_HARD_2");
        const ShipBlueprint *enemy = BlueprintManager::Blueprints.GetShipBlueprint("ZV_RAIDER");
        ASSERT_NE(player, nullptr);
        ASSERT_NE(enemy, nullptr);
        ships[0] = std::make_unique<ShipManager>(0);
        ships[0]->OnInit(player, 1);
        ships[1] = std::make_unique<ShipManager>(1);
        ships[1]->OnInit(enemy, 1);
        ships[0]->SetTarget(ships[1].get());
        ships[1]->SetTarget(ships[0].get());
        ships[0]->SetHostile(true);
        ships[1]->SetHostile(true);
    }

    DroneBlueprint repairBp = MakeBlueprint("REPAIR", DRONE_REPAIR);
    DroneBlueprint battleBp = MakeBlueprint("BATTLE", DRONE_BATTLE);
    DroneBlueprint boarderBp = MakeBlueprint("BOARDER", DRONE_BOARDER);
    DroneBlueprint ionBp = MakeBlueprint("BOARDER_ION", DRONE_BOARDER);
    std::unique_ptr<ShipManager> ships[2];
};

/*----------------------------- Capabilities ------------------------------*/

TEST_F(CrewDrones, EachKindAnswersForItsOwnAbilities)
{
    auto &factory = CrewMemberFactory::Factory;
    struct Row {
        const char *kind;
        std::function<CrewDrone *()> make;
        float madeHealth;  // as the factory leaves it
        int deployedHealth;
        float repairSpeed;
        float damage;
        bool fights;
        bool sabotages;
        bool repairsWhenPowered;
        bool ion;
    } rows[] = {
        {"repair", [&] { return factory.CreateRepairDrone(0, &repairBp); }, 25, 25, 2.0f, 1.0f, false, false, true,
         false},
        {"battle", [&] { return factory.CreateBattleDrone(0, &battleBp); }, 150, 150, 1.0f, 1.2f, true, false, false,
         false},
        {"boarder", [&] { return factory.CreateBoarderDrone(1, &boarderBp); }, 150, 150, 1.0f, 1.2f, true, true,
         false, false},
        {"ion", [&] { return factory.CreateBoarderDrone(1, &ionBp); }, 150, 125, 1.0f, 1.2f, false, true, false,
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.kind);
        CrewDrone *drone = row.make();
        ASSERT_NE(drone, nullptr);
        EXPECT_EQ(dynamic_cast<IonDrone *>(drone) != nullptr, row.ion);
        EXPECT_EQ(drone->GetHealth(), std::make_pair(row.madeHealth, row.madeHealth));

        // Stored: dead to the crew side, destroyed to the drone side.
        EXPECT_TRUE(drone->IsDead());
        EXPECT_TRUE(drone->Destroyed());
        EXPECT_TRUE(drone->NeedsRoom());
        EXPECT_FALSE(drone->Functional());

        drone->SetDeployed(true);
        EXPECT_FALSE(drone->IsDead());
        EXPECT_EQ(drone->GetHealth().first, static_cast<float>(row.deployedHealth));
        EXPECT_EQ(drone->GetHealth().second, static_cast<float>(row.deployedHealth));
        EXPECT_FALSE(drone->Functional());

        EXPECT_TRUE(drone->IsDrone());
        EXPECT_FALSE(drone->IsCrew());
        EXPECT_FLOAT_EQ(drone->GetMoveSpeedMultipler(), 0.5f);
        EXPECT_FLOAT_EQ(drone->GetRepairSpeed(), row.repairSpeed);
        EXPECT_FLOAT_EQ(drone->GetDamageMultiplier(), row.damage);
        EXPECT_EQ(drone->CanFight(), row.fights);
        EXPECT_EQ(drone->CanSabotage(), row.sabotages);
        if (!row.fights) {
            EXPECT_FALSE(drone->ReadyToFight());
        }
        for (bool answer : {drone->CanMan(), drone->CanTeleport(), drone->CanSuffocate(), drone->CanBurn(),
                            drone->CanStim(), drone->CountForVictory(), drone->GetControllable(),
                            drone->PermanentDeath()}) {
            EXPECT_FALSE(answer);
        }

        EXPECT_FALSE(drone->CanRepair());
        drone->SetPowered(true);
        EXPECT_TRUE(drone->Functional());
        EXPECT_EQ(drone->CanRepair(), row.repairsWhenPowered);
        EXPECT_EQ(drone->BlockRoom(), -1);
    }
    // Crew drones never count among the crew that wins or loses a fight.
    EXPECT_EQ(factory.GetPlayerCrewCount(), 0);
    EXPECT_EQ(factory.GetEnemyCrewCount(), 0);
}

TEST_F(CrewDrones, ShipDamageIsHalvedAndHealingRefused)
{
    BattleDrone *drone = CrewMemberFactory::Factory.CreateBattleDrone(0, &battleBp);
    drone->SetDeployed(true);
    struct Step {
        float amount;
        float healthAfter;
    } steps[] = {{-10.0f, 145.0f}, {20.0f, 145.0f}, {-1.0f, 144.5f}, {0.0f, 144.5f}, {-300.0f, 0.0f}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.amount);
        drone->ShipDamage(step.amount);
        EXPECT_FLOAT_EQ(drone->GetHealth().first, step.healthAfter);
    }
}

TEST_F(CrewDrones, OnlyTheEnemysBoardersSwitchOffAtAJump)
{
    BoarderDrone *players = CrewMemberFactory::Factory.CreateBoarderDrone(0, &boarderBp);
    BoarderDrone *enemys = CrewMemberFactory::Factory.CreateBoarderDrone(1, &ionBp);
    BattleDrone *guard = CrewMemberFactory::Factory.CreateBattleDrone(1, &battleBp);
    for (CrewDrone *drone : std::vector<CrewDrone *>{players, enemys, guard}) {
        drone->SetDeployed(true);
        drone->SetPowered(true);
        drone->Jump();
    }
    EXPECT_TRUE(players->GetPowered());
    EXPECT_FALSE(enemys->GetPowered());
    // An ordinary crew member's jump: counted, power kept.
    EXPECT_TRUE(guard->GetPowered());
    EXPECT_EQ(guard->GetStat(CrewMember::STAT_JUMPS), 1);
}

/*--------------------------- Power animations ----------------------------*/

TEST_F(CrewDrones, PowerSwitchingPlaysAndReversesTheStrips)
{
    RepairDrone *drone = CrewMemberFactory::Factory.CreateRepairDrone(0, &repairBp);
    Animation &up = drone->powerUp;
    Animation &down = drone->powerDown;
    // The package's strips: 6 frames in 0.8 s.
    ASSERT_EQ(up.info.numFrames, 6);
    ASSERT_EQ(down.info.numFrames, 6);
    ASSERT_FLOAT_EQ(up.GetLength(), 0.8f);
    drone->SetDeployed(true);

    // Switching on from off plays the power-up from its first frame.
    drone->SetPowered(true);
    EXPECT_TRUE(up.Running());
    EXPECT_FALSE(up.GetReverse());
    EXPECT_EQ(up.GetCurrentFrame(), 0);
    // 25 frames in: 0.417 s of 0.8, frame 3.
    for (int i = 0; i < 25; ++i) {
        Tick();
        drone->OnLoop();
    }
    EXPECT_EQ(up.GetCurrentFrame(), 3);

    // Off in the middle: the power-up plays backwards from where it is.
    drone->SetPowered(false);
    EXPECT_FALSE(drone->GetPowered());
    EXPECT_TRUE(up.Running());
    EXPECT_TRUE(up.GetReverse());
    EXPECT_EQ(up.GetCurrentFrame(), 3);
    EXPECT_FALSE(down.Running());
    // 13 frames back: 0.2 s, frame 1.5 shows frame 1.
    for (int i = 0; i < 13; ++i) {
        Tick();
        drone->OnLoop();
    }
    EXPECT_EQ(up.GetCurrentFrame(), 1);

    // Already off: the power-down shows its last frame, standing still.
    drone->SetPowered(false);
    EXPECT_FALSE(down.Running());
    EXPECT_EQ(down.GetCurrentFrame(), 5);

    // Already on: the power-up shows its last frame, standing still.
    drone->powered = true;
    drone->SetPowered(true);
    EXPECT_FALSE(up.Running());
    EXPECT_EQ(up.GetCurrentFrame(), 5);

    // Off from fully on: the power-down from its first frame; on again in
    // its middle plays it backwards and stops the power-up.
    drone->SetPowered(false);
    EXPECT_TRUE(down.Running());
    EXPECT_EQ(down.GetCurrentFrame(), 0);
    down.SetProgress(0.5f);
    drone->SetPowered(true);
    EXPECT_TRUE(down.GetReverse());
    EXPECT_TRUE(down.Running());
    EXPECT_FALSE(up.Running());

    // Undeployment stops both.
    drone->SetDeployed(false);
    EXPECT_FALSE(up.Running());
    EXPECT_FALSE(down.Running());
    EXPECT_TRUE(drone->IsDead());
}

TEST_F(CrewDrones, InstantPowerShowsTheLastFrame)
{
    BattleDrone *drone = CrewMemberFactory::Factory.CreateBattleDrone(0, &battleBp);
    drone->SetDeployed(true);
    drone->SetInstantPowered();
    EXPECT_TRUE(drone->GetPowered());
    EXPECT_EQ(drone->powerUp.GetCurrentFrame(), 5);
}

/*------------------------------ The ion blast ----------------------------*/

// Runs the attack frames of an ion animation until its blast or the limit;
// answers the game seconds run, -1 for none.
float SecondsToBlast(IonDroneAnimation &anim, int limit, const std::function<void(int)> &before = nullptr)
{
    for (int frame = 1; frame <= limit; ++frame) {
        Tick();
        if (before) before(frame);
        anim.UpdateShooting();
        if (anim.FireShot()) return static_cast<float>(frame) * FRAME_SECONDS;
    }
    return -1.0f;
}

TEST_F(CrewDrones, IonBlastComesAfterTheWaitTheChargeAndTheGlow)
{
    IonDroneAnimation anim(1, Pointf(100.0f, 80.0f), true);
    const float charge = anim.ionAnimation.GetLength();
    ASSERT_GT(charge, 0.0f);
    const float expected = 6.0f + charge + 1.25f;
    const float first = SecondsToBlast(anim, 2000);
    EXPECT_NEAR(first, expected, 2 * FRAME_SECONDS);
    // The blast is centred on the drone and plays; the charge is over.
    EXPECT_TRUE(anim.ionExplosion.Running());
    const Pointf at = anim.ionExplosion.GetPosition();
    EXPECT_FLOAT_EQ(at.x + static_cast<float>(anim.ionExplosion.GetFrameWidth() / 2), 100.0f);
    EXPECT_FLOAT_EQ(at.y + static_cast<float>(anim.ionExplosion.GetFrameHeight() / 2), 80.0f);
    EXPECT_FALSE(anim.ionAnimation.Running());

    // The next one a whole cycle later.
    EXPECT_NEAR(SecondsToBlast(anim, 2000), expected, 2 * FRAME_SECONDS);
}

TEST_F(CrewDrones, IonTimerHoldsWhileNotAttackingAndDoorsResetTheCharge)
{
    IonDroneAnimation anim(1, Pointf(100.0f, 80.0f), true);
    const float charge = anim.ionAnimation.GetLength();

    // Frames that never reach the shooting step leave the timer where it is.
    for (int i = 0; i < 600; ++i) Tick();
    EXPECT_FLOAT_EQ(anim.shootTimer.CurrentTime(), 0.0f);

    // Into the charge (6.5 s), then 3 s at a door: the charge stays at its
    // start and no blast goes off; one hit per 0.6 s cycle of the door strip.
    std::vector<float> hits;
    const float atDoor = SecondsToBlast(anim, 390 + 180, [&](int frame) {
        anim.SetDoorTarget(frame > 390);
        if (frame > 390) {
            const float hit = anim.GetDamageDone();
            if (hit > 0.0f) hits.push_back(hit);
        }
    });
    EXPECT_EQ(atDoor, -1.0f);
    EXPECT_EQ(anim.ionEffect, 0.0f);
    // The wait restarted when the charge began and is held while it runs.
    EXPECT_EQ(anim.shootTimer.CurrentTime(), 0.0f);
    EXPECT_TRUE(anim.ionAnimation.Running());
    ASSERT_GE(hits.size(), 4u);
    ASSERT_LE(hits.size(), 6u);
    for (float hit : hits) {
        EXPECT_GE(hit, 3.0f);
        EXPECT_LE(hit, 7.0f);
    }

    // Free of the door: the whole charge again, then the glow; no new wait.
    anim.SetDoorTarget(false);
    EXPECT_NEAR(SecondsToBlast(anim, 2000), charge + 1.25f, 2 * FRAME_SECONDS);
}

TEST_F(CrewDrones, IonIntruderReportsItsBlastAsRoomDamage)
{
    BoarderDrone *made = CrewMemberFactory::Factory.CreateBoarderDrone(1, &ionBp);
    auto *drone = dynamic_cast<IonDrone *>(made);
    ASSERT_NE(drone, nullptr);
    EXPECT_EQ(drone->GetBoardingGoal().damageType, BoardingGoal::DAMAGE_ION);
    drone->SetDeployed(true);
    drone->iRoomId = 4;
    IonDroneAnimation *anim = drone->IonAnimation();
    ASSERT_NE(anim, nullptr);

    int blasts = 0;
    Damage blast;
    for (int frame = 0; frame < 9 * 60; ++frame) {
        Tick();
        anim->UpdateShooting();
        const Damage d = drone->GetRoomDamage();
        if (d.iIonDamage == 0) {
            EXPECT_EQ(d.ownerId, -1);
            EXPECT_TRUE(d.bFriendlyFire);
            continue;
        }
        ++blasts;
        blast = d;
    }
    ASSERT_EQ(blasts, 1);
    EXPECT_EQ(blast.iIonDamage, 3);
    EXPECT_EQ(blast.iStun, 6);
    EXPECT_EQ(blast.iDamage, 0);
    EXPECT_FALSE(blast.bFriendlyFire);
    EXPECT_EQ(blast.ownerId, 1);
    EXPECT_EQ(drone->BlockRoom(), 4);

    // A new deployment starts the wait again with an empty charge.
    drone->SetDeployed(false);
    drone->SetDeployed(true);
    EXPECT_FLOAT_EQ(anim->shootTimer.CurrentTime(), 0.0f);
    EXPECT_FALSE(anim->ionAnimation.Running());
    EXPECT_EQ(anim->ionEffect, 0.0f);
}

TEST_F(CrewDrones, RepairAnimationSparksOncePerCycleAndNeverShoots)
{
    RepairAnimation anim(0, Pointf(50.0f, 50.0f), false);
    anim.SetCurrentShip(0);
    anim.status = CrewAnimation::ANIM_SHOOTING;
    std::vector<float> hits;
    // 3 s of a 0.6 s strip: the first cycle records none.
    for (int frame = 0; frame < 180; ++frame) {
        Tick();
        anim.UpdateShooting();
        anim.anims[anim.direction][CrewAnimation::ANIM_SHOOTING].Update();
        const float hit = anim.GetDamageDone();
        if (hit > 0.0f) hits.push_back(hit);
    }
    EXPECT_TRUE(anim.shots.empty());
    EXPECT_GE(hits.size(), 3u);
    EXPECT_LE(hits.size(), 5u);
    for (float hit : hits) {
        EXPECT_GE(hit, 3.0f);
        EXPECT_LE(hit, 7.0f);
    }
    EXPECT_EQ(anim.GetFiringFrame(), -1);
}

/*---------------------- Through the drone part ---------------------------*/

TEST_F(CrewDrones, DroneOperationsThroughTheDronePartActOnTheBody)
{
    BuildShips();
    CrewDrone *drone = ships[0]->CreateCrewDrone(&battleBp);
    ASSERT_NE(drone, nullptr);
    Drone *part = drone;

    EXPECT_TRUE(part->Destroyed());
    EXPECT_TRUE(part->NeedsRoom());
    part->SetDeployed(true);
    EXPECT_FALSE(drone->IsDead());
    EXPECT_FALSE(part->Destroyed());
    EXPECT_FALSE(part->NeedsRoom());
    EXPECT_EQ(part->GetDroneHealth(), 150);

    // Placed by world point: in the room under it, on one of its slots.
    const Pointf centre = ships[0]->GetRoomCenter(2);
    part->SetWorldLocation(Point(static_cast<int>(centre.x), static_cast<int>(centre.y)));
    EXPECT_EQ(drone->iRoomId, 2);
    const Slot slot = part->GetDroneSlot();
    EXPECT_EQ(slot.roomId, 2);
    EXPECT_GE(slot.slotId, 0);
    EXPECT_EQ(part->GetWorldLocation(), Point(static_cast<int>(drone->x), static_cast<int>(drone->y)));
    EXPECT_EQ(part->GetWorldLocation(), slot.worldLocation);

    part->SetPowered(true);
    EXPECT_TRUE(drone->powerUp.Running());
    part->SetInstantPowered();
    EXPECT_EQ(drone->powerUp.GetCurrentFrame(), drone->powerUp.info.numFrames - 1);

    part->SetCurrentShip(1);
    EXPECT_EQ(drone->GetCurrentShip(), 1);
    part->SetCurrentShip(0);

    // The frame update through the drone part: unpowered it stands frozen.
    part->SetPowered(false);
    part->OnLoop();
    EXPECT_TRUE(drone->bFrozen);
    part->SetPowered(true);
    part->OnLoop();
    EXPECT_FALSE(drone->bFrozen);

    // Hacked hard: the stun is renewed every frame (the crew update then
    // runs one frame of it down).
    part->SetHacked(2);
    for (int i = 0; i < 3; ++i) {
        Tick();
        part->OnLoop();
        EXPECT_NEAR(drone->fStunTime, 0.5f - FRAME_SECONDS, 1e-4f);
    }
    part->SetHacked(0);

    part->OnDestoy();
    EXPECT_FALSE(part->Destroyed());
    part->BlowUp(false);
    EXPECT_LE(drone->GetHealth().first, 0.0f);
}

TEST_F(CrewDrones, RecordsAreEmptyThroughEitherPart)
{
    BattleDrone *drone = CrewMemberFactory::Factory.CreateBattleDrone(0, &battleBp);
    drone->SetDeployed(true);
    int file = FileHelper::createBinaryFile("crew_drone.sav");
    ASSERT_GE(file, 0);
    static_cast<Drone *>(drone)->SaveState(file);
    static_cast<CrewMember *>(drone)->SaveState(file);
    FileHelper::writeInt(file, 0x31d);
    ASSERT_TRUE(FileHelper::closeBinaryFile(file));

    // Only the marker written after them.
    std::ifstream in("crew_drone.sav", std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<unsigned char>{0x1D, 0x03, 0, 0}));

    file = FileHelper::readBinaryFile("crew_drone.sav");
    ASSERT_GE(file, 0);
    static_cast<Drone *>(drone)->LoadState(file);
    static_cast<CrewMember *>(drone)->LoadState(file);
    // Nothing read: the next record starts where it was written.
    EXPECT_EQ(FileHelper::readInteger(file), 0x31d);
    EXPECT_FALSE(FileHelper::fileDamaged());
    FileHelper::closeBinaryFile(file);
}

/*------------------------------- On ships --------------------------------*/

TEST_F(CrewDrones, AShipMakesCrewDronesOnlyOfTheWalkingKinds)
{
    BuildShips();
    ShipManager &ship = *ships[0];
    ASSERT_NE(ship.droneSystem, nullptr);
    const size_t crewBefore = ship.vCrewList.size();
    DroneBlueprint combat = MakeBlueprint("COMBAT_TEST", DRONE_COMBAT);
    EXPECT_EQ(ship.CreateCrewDrone(&combat), nullptr);
    EXPECT_EQ(ship.vCrewList.size(), crewBefore);

    CrewDrone *repair = ship.CreateCrewDrone(&repairBp);
    ASSERT_NE(dynamic_cast<RepairDrone *>(repair), nullptr);
    EXPECT_EQ(repair->droneRoom, ship.droneSystem->GetRoomId());
    EXPECT_EQ(repair->ship, &ship.ship);
    EXPECT_EQ(repair->GetCurrentShip(), 0);
    EXPECT_EQ(ship.vCrewList.back(), repair);

    // The drone the ship hands its drone system is the same walking body.
    Drone *added = ship.AddDrone(&battleBp, -1);
    ASSERT_NE(added, nullptr);
    auto *battle = dynamic_cast<BattleDrone *>(added);
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(ship.vCrewList.back(), battle);
    const auto &held = ship.droneSystem->drones;
    EXPECT_NE(std::find(held.begin(), held.end(), added), held.end());

    // Deployed without a slot, a frame puts it in the drone system's room.
    battle->SetDeployed(true);
    battle->SetPowered(true);
    battle->OnLoop();
    EXPECT_EQ(battle->iRoomId, ship.droneSystem->GetRoomId());
    EXPECT_GE(battle->GetCurrentSlot().slotId, 0);
}

TEST_F(CrewDrones, ABoarderFightsTheCrewOfAPackageShipToTheEnd)
{
    BuildShips();
    ShipManager &player = *ships[0];
    std::vector<CrewMember *> crew;
    for (CrewMember *member : player.vCrewList) {
        if (!member->IsDrone()) crew.push_back(member);
    }
    ASSERT_FALSE(crew.empty());
    const int room = crew[0]->iRoomId;
    std::vector<CrewMember *> defenders;
    for (CrewMember *member : crew) {
        if (member->iRoomId == room) defenders.push_back(member);
    }

    // Deployed first, as a pod delivers it, so that it takes an intruder's slot.
    BoarderDrone *boarder = CrewMemberFactory::Factory.CreateBoarderDrone(1, &boarderBp);
    boarder->SetDeployed(true);
    player.AddCrewMember(boarder, room);
    boarder->SetPowered(true);
    EXPECT_TRUE(boarder->GetIntruder());
    EXPECT_EQ(boarder->iRoomId, room);

    // Sixty seconds at most; the boarder never heals from the ship.
    float lastHealth = boarder->GetHealth().first;
    bool over = false;
    int frame = 0;
    for (; frame < 60 * 60 && !over; ++frame) {
        Tick();
        player.OnLoop();
        ships[1]->OnLoop();
        if (!boarder->IsDead()) {
            EXPECT_LE(boarder->GetHealth().first, lastHealth);
            lastHealth = boarder->GetHealth().first;
        }
        bool crewLeft = false;
        for (CrewMember *member : defenders) crewLeft = crewLeft || !member->IsDead();
        over = boarder->IsDead() || !crewLeft;
    }
    ASSERT_TRUE(over) << "still fighting after " << frame << " frames";
    EXPECT_LT(lastHealth, 150.0f);
    if (boarder->IsDead()) {
        // The drone side sees the body's death.
        EXPECT_TRUE(static_cast<Drone *>(boarder)->Destroyed());
    }
}

}  // namespace

}  // namespace CrewDrone_test
