// labels: unit
// A ship's saved block and battle state: written, the world emptied, and read
// back into a new ship as the run save does it (ship block, then battle
// state, from one file); hand-made files of older versions; damaged files
// that must fail cleanly; shields locked with an odd bar; a ship shut down
// as loading shuts it; and the boss's barrage and super drones.

#include "Gameplay/Projectile.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/SpaceDrone.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/Fire.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/CloneSystem.h"
#include "Ship/ShipSystems/DroneSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/FileHelper.h"
#include "Utilities/FileHelperFields.h"

#include "ship_manager_fixture.h"
#include "ship_save_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ShipSave_test {

namespace {

using ship_manager_fixture::logged;

constexpr int NEWEST = 11;

class ShipSave : public ship_manager_fixture::ShipManagerTest {
protected:
    void SetUp() override
    {
        ShipManagerTest::SetUp();
        ship_manager_fixture::AddTestGun();
        ship_save_fixture::AddBlueprints();
        Settings::settings.loadingSaveVersion = NEWEST;
    }

    void TearDown() override
    {
        ship_manager_fixture::RemoveTestGun();
        ship_save_fixture::RemoveBlueprints();
        ShipManagerTest::TearDown();
    }

    ShipManager &Build(int shipId, const std::string &name)
    {
        return Make(shipId, *BlueprintManager::Blueprints.GetShipBlueprint(name), 0);
    }

    static void Save(ShipManager &ship, const std::string &path = "ship.sav")
    {
        const int fd = FileHelper::createBinaryFile(path);
        ship.ExportShip(fd);
        ship.ExportBattleState(fd);
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    }

    // Every ship freed, the crew registry and the ship tables emptied.
    void Forget()
    {
        ships.clear();
        CrewMemberFactory::Factory.Restart();
        PowerManager::powerManagers.clear();
        ship_fixtures::ResetShipTables();
    }

    // A new ship of that id read from the file, the target set between the
    // two blocks as the run save does; `ok` is whether both blocks read.
    ShipManager &Load(int shipId, ShipManager *target = nullptr, bool *ok = nullptr,
                      const std::string &path = "ship.sav", bool battle = true)
    {
        ships.push_back(std::make_unique<ShipManager>(shipId));
        ShipManager &ship = *ships.back();
        const int fd = FileHelper::readBinaryFile(path);
        EXPECT_EQ(fd, FileHelper::MAGIC_FD);
        bool read = ship.ImportShip(fd);
        if (target) ship.SetTarget(target);
        if (read && battle) read = ship.ImportBattleState(fd);
        EXPECT_EQ(read, !FileHelper::fileDamaged());
        FileHelper::closeBinaryFile(fd);
        if (ok) {
            *ok = read;
        } else {
            EXPECT_TRUE(read);
        }
        return ship;
    }

    static std::vector<std::string> WeaponNames(ShipManager &ship)
    {
        std::vector<std::string> names;
        for (ProjectileFactory *weapon : ship.GetWeaponList()) names.push_back(weapon->blueprint->name);
        return names;
    }

    static CrewMember *Named(const std::string &name)
    {
        for (CrewMember *crew : CrewMemberFactory::Factory.crewMembers) {
            if (crew->GetLongName() == name) return crew;
        }
        return nullptr;
    }
};

/*------------------------------- Round trips ------------------------------*/

TEST_F(ShipSave, PlayerShipWithEverySystemComesBackWhole)
{
    ShipManager &p = Build(0, "SAVE_ALL");
    ASSERT_EQ(p.artillerySystems.size(), 2u);
    ASSERT_NE(p.cloneSystem, nullptr);
    p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_LASER"), -1);
    p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_BURST"), -1);
    ASSERT_TRUE(p.PowerWeapon(p.GetWeaponList()[1], true, false));
    // A repair drone, launched aboard by the frame.
    p.droneSystem->drone_count = 1;
    Drone *repair = p.AddDrone(BlueprintManager::Blueprints.GetDroneBlueprint("TEST_REPAIR"), -1);
    ASSERT_NE(repair, nullptr);
    ASSERT_TRUE(p.PowerDrone(repair, -1, true, false));
    p.OnLoop();
    ASSERT_TRUE(repair->GetDeployed());
    p.ship.SetHullIntegrity(21);
    p.fuel_count = 7;
    p.weaponSystem->missile_count = 5;
    p.droneSystem->drone_count = 3;
    p.currentScrap = 44;
    p.UpgradeSystem(SYSTEM_ENGINES, 2);
    p.GetSystem(SYSTEM_ENGINES)->AddDamage(1);
    p.GetSystem(SYSTEM_SENSORS)->LockSystem(2);
    p.GetSystem(SYSTEM_SENSORS)->SetLockTimer(1.5f);
    p.artillerySystems[1]->UpgradeSystem(1);
    p.oxygenSystem->SetRoomOxygen(1, 40.0f);
    static_cast<Fire *>(p.fireSpreader.GetSpreadables(7)[0])->SetDamage(100.0f);
    Repairable *wall = p.ship.GetHullBreaches(false)[3];
    wall->SetDamage(60.0f);
    const Point breach = wall->GetGridLocation();
    p.AddAugmentation("SCRAP_COLLECTOR");
    p.AddCrewMember("Ann", "human", false, 0, true, false);
    p.UpgradeSystem(17, 3);

    struct Level {
        int id;
        int capacity;
        int damage;
    };
    std::vector<Level> levels;
    for (int id = 0; id < 16; ++id) {
        if (id == SYSTEM_ARTILLERY || !p.GetSystem(id)) continue;
        const ShipSystem *s = p.GetSystem(id);
        levels.push_back({id, s->powerState.second, s->healthState.second - s->healthState.first});
    }
    ASSERT_EQ(levels.size(), 14u);
    Save(p);
    Forget();

    ShipManager &q = Load(0);
    EXPECT_EQ(q.ship.hullIntegrity.first, 21);
    EXPECT_EQ(q.fuel_count, 7);
    EXPECT_EQ(q.GetMissileCount(), 5);
    EXPECT_EQ(q.GetDroneCount(), 3);
    EXPECT_EQ(q.currentScrap, 44);
    for (const Level &l : levels) {
        SCOPED_TRACE(l.id);
        ShipSystem *s = q.GetSystem(l.id);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->powerState.second, l.capacity);
        EXPECT_EQ(s->healthState.second - s->healthState.first, l.damage);
    }
    EXPECT_EQ(q.GetSystem(SYSTEM_ENGINES)->powerState.second, 4);
    EXPECT_EQ(q.GetSystem(SYSTEM_ENGINES)->healthState.first, 3);
    EXPECT_EQ(q.GetSystem(SYSTEM_SENSORS)->GetLockCount(), 2);
    // One frame (1/16 s) on.
    EXPECT_NEAR(q.GetSystem(SYSTEM_SENSORS)->GetLockTimer().CurrentTime(), 1.5f, 0.1f);
    ASSERT_EQ(q.artillerySystems.size(), 2u);
    EXPECT_EQ(q.artillerySystems[0]->powerState.second, 1);
    EXPECT_EQ(q.artillerySystems[1]->powerState.second, 2);

    // The weapon system's power comes only from the weapon saved as powered.
    EXPECT_EQ(WeaponNames(q), (std::vector<std::string>{"TEST_LASER", "TEST_BURST"}));
    EXPECT_FALSE(q.GetWeaponList()[0]->powered);
    EXPECT_TRUE(q.GetWeaponList()[1]->powered);
    EXPECT_EQ(q.weaponSystem->powerState.first, 2);

    // One frame of refill at most since the save.
    EXPECT_NEAR(q.oxygenSystem->GetOxygenLevel(1), 40.0f, 2.0f);
    EXPECT_EQ(q.fireSpreader.GetSpreadables(7)[0]->GetDamage(), 100.0f);
    Repairable *loaded = q.ship.GetSpecificHull(breach.x, breach.y);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetDamage(), 60.0f);
    EXPECT_EQ(q.ship.GetHullDamageCount(), 1);
    EXPECT_EQ(q.GetAugmentationList(), std::vector<std::string>{"SCRAP_COLLECTOR"});

    EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.second, 23);
    ASSERT_EQ(q.GetDroneList().size(), 1u);
    EXPECT_EQ(q.GetDroneList()[0]->blueprint->name, "TEST_REPAIR");
    EXPECT_TRUE(q.GetDroneList()[0]->GetPowered());
    EXPECT_TRUE(q.GetDroneList()[0]->GetDeployed());
    EXPECT_EQ(q.droneSystem->powerState.first, 1);

    // The crew list also holds the repair drone.
    ASSERT_EQ(q.vCrewList.size(), 2u);
    EXPECT_EQ(q.vCrewList[0]->GetLongName(), "Ann");
    EXPECT_FALSE(q.vCrewList[0]->blueprint.male);
    EXPECT_EQ(q.vCrewList[0]->currentSlot.roomId, 0);
    EXPECT_TRUE(std::none_of(logged.begin(), logged.end(),
                             [](const std::string &line) { return line.find("Damaged") != std::string::npos; }));
}

TEST_F(ShipSave, EnemyKeepsItsBoardersTransitAndCloneReadyDead)
{
    ShipManager &p = Build(0, "SAVE_ALL");
    ShipManager &e = Build(1, "SAVE_ALL");
    e.AddCrewMember("Eve", "human", false, 0, true, true);
    CrewMember *boarder = e.AddCrewMember("Pat", "human", true, 1, true, true);
    boarder->SetSkillProgress(SKILL_FIGHTING, 9);
    p.AddCrewMember("Eli", "human", true, 2, true, true);
    CrewMember *transit = e.AddCrewMember("Ena", "human", false, 3, true, true);
    transit->EmptySlot();
    transit->SetCurrentShip(-1);
    std::erase(e.vCrewList, transit);
    CrewMember *dead = e.AddCrewMember("Edd", "human", false, 4, true, true);
    dead->Kill(false);
    dead->SetCloneReady(true);
    e.OnLoop();
    dead->SetDeathNumber(9);
    Save(e);
    Forget();

    Build(0, "SAVE_ALL");
    ShipManager &q = Load(1);
    std::set<std::string> aboard;
    for (CrewMember *crew : q.vCrewList) {
        if (!crew->IsDead()) aboard.insert(crew->GetLongName());
    }
    // The player's boarder is aboard as an intruder; the enemy's own boarder
    // on the player's ship belongs to that ship's block.
    EXPECT_EQ(aboard, (std::set<std::string>{"Eve", "Pat", "Ena"}));
    EXPECT_EQ(Named("Eli"), nullptr);
    CrewMember *pat = Named("Pat");
    ASSERT_NE(pat, nullptr);
    EXPECT_EQ(pat->iShipId, 0);
    EXPECT_TRUE(pat->GetIntruder());
    EXPECT_EQ(pat->blueprint.skillLevel[SKILL_FIGHTING].first, 9);
    EXPECT_EQ(Named("Eve")->iShipId, 1);
    EXPECT_FALSE(Named("Eve")->GetIntruder());

    CrewMember *edd = Named("Edd");
    ASSERT_NE(edd, nullptr);
    EXPECT_TRUE(edd->IsDead());
    EXPECT_TRUE(edd->OutOfGame());
    EXPECT_TRUE(edd->GetCloneReady());
    EXPECT_EQ(edd->GetDeathNumber(), 9);
    EXPECT_EQ(std::count(q.vCrewList.begin(), q.vCrewList.end(), edd), 0);
}

// A dead hand waiting for the clone bay is written with the place it died
// at; loaded, it keeps that place, so that a save of the load writes the
// same record.
TEST_F(ShipSave, ACloneReadyDeadKeepsItsPlace)
{
    ShipManager &e = Build(1, "SAVE_ALL");
    CrewMember *dead = e.AddCrewMember("Edd", "human", false, 4, true, true);
    e.OnLoop();
    const Point place = dead->GetLocation();
    ASSERT_NE(place, Point(0, 0));
    dead->Kill(false);
    dead->SetCloneReady(true);
    e.OnLoop();
    ASSERT_EQ(dead->GetLocation(), place);
    Save(e);
    Forget();

    ShipManager &q = Load(1);
    (void)q;
    CrewMember *edd = Named("Edd");
    ASSERT_NE(edd, nullptr);
    ASSERT_TRUE(edd->IsDead());
    EXPECT_EQ(edd->GetLocation(), place);
}

TEST_F(ShipSave, OnlyAnEnemySavedMidJumpLeavesAtOnce)
{
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        Forget();
        if (id == 1) Build(0, "SAVE_OLD");
        ShipManager &s = Build(id, "SAVE_OLD");
        s.fuel_count = 5;
        s.JumpLeave();
        ASSERT_TRUE(s.bJumping);
        Save(s);
        Forget();
        if (id == 1) Build(0, "SAVE_OLD");
        ShipManager &q = Load(id);
        EXPECT_EQ(q.bJumping, id == 1);
        // The jump's fuel is paid before the save: the stores are the saved ones.
        EXPECT_EQ(q.fuel_count, 4);
    }
}

TEST_F(ShipSave, BattleStateKeepsVolleyHackAndMindControl)
{
    ShipManager &p = Build(0, "SAVE_ALL");
    ShipManager &e = Build(1, "SAVE_ALL");
    p.SetTarget(&e);
    p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_LASER"), -1);
    ProjectileFactory *gun = p.GetWeaponList()[0];
    ASSERT_TRUE(p.PowerWeapon(gun, true, false));
    gun->cooldown.first = 4.5f;
    p.artillerySystems[0]->GetWeapon()->cooldown.first = 2.25f;
    p.hackingSystem->ForceSystem(e.GetSystem(SYSTEM_ENGINES));
    p.mindSystem->controlTimer = {3.0f, 10.0f};
    // An enemy boarder turned against its own side.
    CrewMember *turned = p.AddCrewMember("Mo", "human", true, 2, true, true);
    turned->ForceMindControl(true);
    p.mindSystem->controlledCrew = {turned};
    p.PrepareSuperDrones();
    p.superDrones[1]->SetDestroyed(true, false);
    std::vector<std::string> droneNames;
    for (SpaceDrone *drone : p.superDrones) droneNames.push_back(drone->blueprint->name);
    Save(p);
    Forget();

    ShipManager &target = Build(1, "SAVE_ALL");
    ShipManager &q = Load(0, &target);
    ASSERT_EQ(q.GetWeaponList().size(), 1u);
    EXPECT_TRUE(q.GetWeaponList()[0]->powered);
    EXPECT_NEAR(q.GetWeaponList()[0]->cooldown.first, 4.5f, 0.01f);
    EXPECT_NEAR(q.artillerySystems[0]->GetWeapon()->cooldown.first, 2.25f, 0.01f);
    EXPECT_EQ(q.hackingSystem->currentSystem, target.GetSystem(SYSTEM_ENGINES));
    EXPECT_EQ(q.hackingSystem->GetCurrentSystemId(), SYSTEM_ENGINES);
    EXPECT_NEAR(q.mindSystem->controlTimer.first, 3.0f, 0.01f);
    EXPECT_NEAR(q.mindSystem->controlTimer.second, 10.0f, 0.01f);
    ASSERT_NE(Named("Mo"), nullptr);
    EXPECT_TRUE(Named("Mo")->IsMindControlled());
    EXPECT_EQ(q.mindSystem->controlledCrew, std::vector<CrewMember *>{Named("Mo")});
    // Six of the seven were armed on normal difficulty; one was shot down.
    ASSERT_EQ(q.superDrones.size(), 7u);
    EXPECT_EQ(q.newDroneArrivals, q.superDrones);
    for (size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        SpaceDrone *drone = q.superDrones[i];
        EXPECT_EQ(drone->blueprint->name, droneNames[i]);
        EXPECT_EQ(drone->GetPowered(), i < 6);
        EXPECT_EQ(drone->GetDeployed(), i < 6);
        EXPECT_EQ(drone->Destroyed(), i == 1);
        EXPECT_EQ(drone->GetRequiredPower(), 0);
        EXPECT_EQ(drone->movementTarget, static_cast<Targetable *>(&target));
        EXPECT_NE(std::find(q.droneTrash.begin(), q.droneTrash.end(), drone), q.droneTrash.end());
    }
}

TEST_F(ShipSave, OrdinaryBattleStateEndsWithNoSuperDrones)
{
    ShipManager &s = Build(0, "SAVE_OLD");
    const int fd = FileHelper::createBinaryFile("battle.sav");
    s.ExportBattleState(fd);
    ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    // The weapon count (no weapons), then a super-drone count of 0.
    std::FILE *in = std::fopen("battle.sav", "rb");
    ASSERT_NE(in, nullptr);
    int words[3] = {-1, -1, -1};
    EXPECT_EQ(std::fread(words, 4, 3, in), 2u);
    std::fclose(in);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 0);
}

/*---------------------------- Older versions ------------------------------*/

// Writes a ship block of SAVE_OLD as a file of `version` wrote it: one
// human in room 0, slot 1; one powered TEST_LASER; the fields each version
// holds and no others.  The public values let a test damage it; with
// `battle` the battle state follows (the weapon's charge, no super drone).
class OldFile {
public:
    OldFile(int version, ShipManager &reference) : v(version), ref(reference) {}

    int customCount = 0;
    int fuel = 6;
    int crewCount = 1;
    int pilotSkill = 3;
    int reactor = 8;
    int oxygenDamage = 0;
    int crewRoom = 0;
    int crewSlot = 1;
    int colourCount = 0;
    int oxygenCapacity = 1;
    int breachCount = 0;
    int weaponCount = 1;
    int augmentCount = 0;
    bool battle = false;
    int weaponStates = 1;
    int superDrones = 0;
    int weaponsCapacity = 2;
    int weaponsBattery = 0;
    int oxygen = 100;
    int fireDamage = 0;
    int fireStart = 0;
    int fireDeath = -1;
    int stationSlot = -1;
    int stationDirection = 4;

    void Write(const std::string &path)
    {
        fd = FileHelper::createBinaryFile(path);
        S("SAVE_OLD");
        S("Old Ship");
        S("fixture");
        I(customCount);
        if (v > 2) {
            I(0);      // not hostile
            F(12.5f);  // jump charge
        }
        if (v > 4) {
            I(0);
            F(0.0f);
        }
        for (int value : {17, fuel, 0, 2, 30}) I(value);  // hull, fuel, drone parts, missiles, scrap
        I(crewCount);
        S("Old Hand");
        S("human");
        // Standing in room 0, slot 1.
        const Point at = ShipGraph::GetShipInfo(ref.iShipId)->GetSlotWorldPosition(1, 0);
        for (int value : {0, 80, at.x, at.y, crewRoom, crewSlot, 1}) I(value);  // drone, health, x, y, room, slot, ours
        if (v > 2) {
            for (int value : {0, 0, colourCount, 0, -1, -1}) I(value);  // clone, death, colours, mind, saved slot/room
        }
        for (int skill : {pilotSkill, 0, 0, 0, 0, 0}) I(skill);
        if (v != 0) {
            I(0);  // female
            for (int stat : {4, 0, 0, 0, 0}) I(stat);
        }
        if (v > 2) {
            // The crew member's own block, as this version wrote it: stun,
            // boost, death number, mind boost, clone dying, death count...
            F(0.0f);
            I(0);
            I(0);
            F(1.0f);
            I(0);
            I(0);
            if (v > 7) {
                for (int i = 0; i < 12; ++i) I(0);
            }
            // ...and an animation at rest.
            if (v > 4) CrewAnimation(0, "human", Pointf(), false).SaveState(fd);
        }
        I(reactor);
        const int lastId = v < 3 ? SYSTEM_ARTILLERY : SYSTEM_HACKING;
        for (int id = 0; id <= lastId; ++id) {
            const int capacity = id == SYSTEM_OXYGEN    ? oxygenCapacity
                                 : id == SYSTEM_WEAPONS ? weaponsCapacity
                                 : id == SYSTEM_PILOT   ? 1
                                                        : 0;
            I(capacity);
            if (capacity == 0) continue;
            I(id == SYSTEM_OXYGEN ? 1 : 0);     // power
            I(id == SYSTEM_OXYGEN ? oxygenDamage : 0);
            for (int value : {0, 0, 0, 0}) I(value);
            if (v > 2) {
                for (int value : {id == SYSTEM_WEAPONS ? weaponsBattery : 0, 0, 0}) I(value);
            }
            if (v > 5) {
                for (int value : {1000, 0, 1}) I(value);
            }
        }
        for (size_t room = 0; room < ref.ship.vRoomList.size(); ++room) {
            I(oxygen);
            for (size_t cell = 0; cell < ref.fireSpreader.GetSpreadables(static_cast<int>(room)).size(); ++cell) {
                for (int value : {fireDamage, fireStart, fireDeath}) I(value);
            }
            if (v > 2) {
                I(stationSlot);
                I(stationDirection);
            }
        }
        I(breachCount);
        for (size_t door = 0; door < ref.ship.vDoorList.size() + ref.ship.vOuterAirlocks.size(); ++door) {
            if (v < 3) {
                I(0);
                I(0);
                continue;
            }
            for (int value : {0, 0, 0, 0, 0}) I(value);
            if (v > 4) {
                I(0);
                I(0);
            }
        }
        if (v >= 5) F(0.0f);
        if (v >= 8) I(0);
        I(weaponCount);
        S("TEST_LASER");
        I(1);
        if (v <= 2) I(3);  // charge
        I(0);              // drones
        I(augmentCount);
        if (battle) {
            I(weaponStates);
            ProjectileFactory gun(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_LASER"), 0);
            gun.cooldown.first = 6.0f;
            gun.SaveState(fd);
            I(superDrones);
        }
        ASSERT_TRUE(FileHelper::closeBinaryFile(fd));
    }

private:
    void I(int value) { FileHelper::writeInt(fd, value); }
    void F(float value) { FileHelper::writeFloat(fd, value); }
    void S(const std::string &text) { FileHelper::writeString(fd, text); }

    int v;
    ShipManager &ref;
    int fd = -1;
};

TEST_F(ShipSave, OldVersionsLoadWithTheirDefaults)
{
    for (int version : {0, 2, 4, 5, 7}) {
        SCOPED_TRACE(version);
        Forget();
        logged.clear();
        Settings::settings.loadingSaveVersion = version;
        {
            ShipManager &reference = Build(0, "SAVE_OLD");
            OldFile(version, reference).Write("old.sav");
        }
        Forget();
        ShipManager &q = Load(0, nullptr, nullptr, "old.sav", false);
        EXPECT_EQ(q.ship.hullIntegrity.first, 17);
        EXPECT_EQ(q.fuel_count, 6);
        EXPECT_EQ(q.GetMissileCount(), 2);
        EXPECT_EQ(q.currentScrap, 30);
        // Without the field the construction's value stays: hostile, no charge.
        EXPECT_EQ(q.hostile, version <= 2);
        EXPECT_FLOAT_EQ(q.jump_timer.first, version > 2 ? 12.5f : 0.0f);
        EXPECT_EQ(q.GetSystem(SYSTEM_WEAPONS)->powerState.second, 2);
        EXPECT_EQ(q.GetSystem(SYSTEM_OXYGEN)->powerState.first, 1);

        ASSERT_EQ(q.vCrewList.size(), 1u);
        CrewMember *hand = q.vCrewList[0];
        EXPECT_EQ(hand->GetLongName(), "Old Hand");
        EXPECT_EQ(hand->currentSlot.roomId, 0);
        EXPECT_EQ(hand->currentSlot.slotId, 1);
        EXPECT_FLOAT_EQ(hand->health.first, 80.0f);
        EXPECT_EQ(hand->GetSkillProgress(SKILL_PILOTING).first, 3);
        EXPECT_FALSE(hand->GetCloneReady());
        EXPECT_FALSE(hand->IsMindControlled());
        EXPECT_EQ(hand->GetSavedPosition().roomId, -1);
        // Version 0 has no sex and stats: the blueprint's male and no repairs.
        EXPECT_EQ(hand->blueprint.male, version == 0);
        EXPECT_EQ(hand->GetStat(CrewMember::STAT_REPAIRS), version == 0 ? 0 : 4);

        ASSERT_EQ(WeaponNames(q), std::vector<std::string>{"TEST_LASER"});
        EXPECT_TRUE(q.GetWeaponList()[0]->powered);
        // Only versions up to 2 kept the weapon's charge (3 s of 10) in the
        // ship block; a fresh weapon starts near 0.
        EXPECT_EQ(q.GetWeaponList()[0]->cooldown.first > 2.0f, version <= 2);
    }
}

/*------------------------------ Damaged files -----------------------------*/

TEST_F(ShipSave, DamagedFilesFailWithALogLine)
{
    struct Case {
        const char *name;
        std::function<void(OldFile &)> damage;
    };
    const std::vector<Case> cases = {
        {"custom crew past the bytes", [](OldFile &f) { f.customCount = 1 << 30; }},
        {"negative crew count", [](OldFile &f) { f.crewCount = -1; }},
        {"crew count past the ship", [](OldFile &f) { f.crewCount = 1000; }},
        {"crew in no room of the ship", [](OldFile &f) { f.crewRoom = 99; }},
        {"crew in no slot of its room", [](OldFile &f) { f.crewSlot = 4; }},
        {"colours past the bytes", [](OldFile &f) { f.colourCount = 1 << 28; }},
        {"more breaches than walls", [](OldFile &f) { f.breachCount = 1000; }},
        {"negative fuel", [](OldFile &f) { f.fuel = -2147483647 - 1; }},
        {"skill past its maximum", [](OldFile &f) { f.pilotSkill = 2147483647; }},
        {"negative reactor", [](OldFile &f) { f.reactor = -1; }},
        {"more damage than bars", [](OldFile &f) { f.oxygenDamage = -2147483647 - 1; }},
        {"more weapons than slots", [](OldFile &f) { f.weaponCount = 5; }},
        {"four augments", [](OldFile &f) { f.augmentCount = 4; }},
        {"charge of a weapon the ship lacks", [](OldFile &f) { f.weaponStates = 2; }},
        {"eight super drones", [](OldFile &f) { f.superDrones = 8; }},
        {"super drones past the bytes", [](OldFile &f) { f.superDrones = 3; }},
        // The climb stops at the system's top level; battery bars beyond it
        // would be gone over one by one every frame.
        {"battery bars past the level climbed",
         [](OldFile &f) {
             f.weaponsCapacity = 2000000000;
             f.weaponsBattery = 1999999999;
         }},
        // A fire's start timer is drawn from 10 to 49, its death timer from 5
        // to 14 or -1 while it is not running.
        {"fire start timer past its draw", [](OldFile &f) { f.fireStart = 50; }},
        {"negative fire start timer", [](OldFile &f) { f.fireStart = -2147483647 - 1; }},
        {"fire death timer past its draw", [](OldFile &f) { f.fireDeath = 15; }},
        {"fire death timer below not running", [](OldFile &f) { f.fireDeath = -2; }},
        {"station in no slot of its room", [](OldFile &f) { f.stationSlot = 4; }},
        {"station slot below none", [](OldFile &f) { f.stationSlot = -2; }},
        {"station facing no direction", [](OldFile &f) { f.stationDirection = 5; }},
        {"station direction below none", [](OldFile &f) { f.stationDirection = -2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        logged.clear();
        {
            ShipManager &reference = Build(0, "SAVE_OLD");
            OldFile file(NEWEST, reference);
            file.battle = true;
            c.damage(file);
            file.Write("damaged.sav");
        }
        Forget();
        bool ok = true;
        Load(0, nullptr, &ok, "damaged.sav");
        EXPECT_FALSE(ok);
        EXPECT_TRUE(std::any_of(logged.begin(), logged.end(),
                                [](const std::string &line) { return line.find("Damaged") != std::string::npos; }));
    }
}

TEST_F(ShipSave, TruncatedFilesFailAtEveryCut)
{
    {
        ShipManager &reference = Build(0, "SAVE_OLD");
        OldFile file(NEWEST, reference);
        file.battle = true;
        file.Write("whole.sav");
    }
    std::FILE *in = std::fopen("whole.sav", "rb");
    ASSERT_NE(in, nullptr);
    std::vector<char> bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
    std::fclose(in);
    // A cut inside every part of the block: names, crew, systems, rooms,
    // doors, weapons and the battle state.
    for (size_t cut = 4; cut < bytes.size(); cut += 37) {
        SCOPED_TRACE(cut);
        Forget();
        std::FILE *out = std::fopen("cut.sav", "wb");
        std::fwrite(bytes.data(), 1, cut, out);
        std::fclose(out);
        logged.clear();
        bool ok = true;
        Load(0, nullptr, &ok, "cut.sav");
        EXPECT_FALSE(ok);
        // What is cut is told as cut, not as a count out of range.
        for (const std::string &line : logged) EXPECT_EQ(line.find("out of range"), std::string::npos) << line;
    }
    Forget();
    bool ok = false;
    Load(0, nullptr, &ok, "whole.sav");
    EXPECT_TRUE(ok);
}

// Air and a fire's damage stand a little outside 0-100 between two frames
// (a leak, a repair past its end), which the next frame puts right: any
// value loads held to that range, and the values play gives load as they are.
TEST_F(ShipSave, RoomAirAndFireDamageLoadWithinTheirRange)
{
    const struct {
        int oxygen, fireDamage;
        float air, burn;
    } cases[] = {
        {2147483647, 2147483647, 100.0f, 100.0f},
        {-2147483647 - 1, -2147483647 - 1, 0.0f, 0.0f},
        {-3, -1, 0.0f, 0.0f},
        {101, 100, 100.0f, 100.0f},
        {37, 50, 37.0f, 50.0f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.oxygen);
        Forget();
        {
            ShipManager &reference = Build(0, "SAVE_OLD");
            OldFile file(NEWEST, reference);
            file.oxygen = c.oxygen;
            file.fireDamage = c.fireDamage;
            file.fireStart = 12;
            file.fireDeath = 7;
            file.stationSlot = 0;
            file.stationDirection = 3;
            file.Write("rooms.sav");
        }
        Forget();
        ShipManager &q = Load(0, nullptr, nullptr, "rooms.sav", false);
        ASSERT_NE(q.oxygenSystem, nullptr);
        for (int room = 0; room < static_cast<int>(q.ship.vRoomList.size()); ++room) {
            // Within what the load's own frame takes or gives.
            EXPECT_NEAR(q.oxygenSystem->GetOxygenLevel(room), c.air, 1.0f) << room;
            EXPECT_EQ(q.ship.GetPrimarySlot(room), 0) << room;
            EXPECT_EQ(q.ship.GetPrimaryDirection(room), 3) << room;
            for (Spreadable *cell : q.fireSpreader.GetSpreadables(room)) {
                EXPECT_NEAR(cell->GetDamage(), c.burn, 1.0f);
            }
        }
    }
}

TEST_F(ShipSave, CapacityClimbStopsAtTheTopLevel)
{
    {
        ShipManager &reference = Build(0, "SAVE_OLD");
        OldFile file(NEWEST, reference);
        file.oxygenCapacity = 1000000;
        file.Write("big.sav");
    }
    Forget();
    ShipManager &q = Load(0, nullptr, nullptr, "big.sav", false);
    EXPECT_EQ(q.GetSystem(SYSTEM_OXYGEN)->powerState.second, 8);
}

// Shields take their bars in pairs, but a lock keeps an odd bar (an ion hit
// leaves three of four): it comes back as it was, taking no bar from the
// reactor that the shields did not hold.
TEST_F(ShipSave, LockedShieldsComeBackWithTheirOddBar)
{
    struct Case {
        int level;
        int power;
        bool locked;
    };
    const Case cases[] = {{4, 3, true}, {3, 3, true}, {5, 1, true}, {4, 2, true}, {4, 4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " power " + std::to_string(c.power) +
                     (c.locked ? " locked" : ""));
        int reactorUsed = 0;
        {
            ShipManager &p = Build(0, "SAVE_ALL");
            Shields *shields = p.shieldSystem;
            while (shields->powerState.second < c.level) shields->UpgradeSystem(1);
            while (shields->DecreasePower(false)) {
            }
            while (shields->powerState.first < c.power && shields->IncreasePower(1, false)) {
            }
            if (c.locked) {
                shields->AddLock(2);
                if (shields->powerState.first > c.power) shields->RawDecreasePower();
                if (shields->powerState.first < c.power) shields->RawIncreasePower(1);
            }
            p.OnLoop();
            ASSERT_EQ(shields->powerState.first, c.power);
            reactorUsed = PowerManager::GetPowerManager(0)->currentPower.first;
            Save(p);
        }
        Forget();
        ShipManager &q = Load(0);
        EXPECT_EQ(q.shieldSystem->powerState.first, c.power);
        EXPECT_EQ(q.shieldSystem->GetLockCount(), c.locked ? 2 : 0);
        EXPECT_EQ(PowerManager::GetPowerManager(0)->currentPower.first, reactorUsed);
        Forget();
    }
}

// The helm, sensors and doors take their bars from their health on their own,
// but not while locked: an ion hit leaves them short until the lock runs
// out, and a level bought above the ship's own leaves them its bars.  A
// load gives each back the bars it held, locked or not.
// The power a system was last given by choice is not in the file: the load's
// climb to the saved power stands as the choice.  A choice below the start
// (an enemy starts every system at its full level) must come back as made,
// or the system climbs back to its start as soon as it re-powers.
TEST_F(ShipSave, APowerChoiceBelowTheStartComesBack)
{
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        Forget();
        if (id == 1) Build(0, "SAVE_ALL");
        {
            ShipManager &p = Build(id, "SAVE_ALL");
            ShipSystem *engines = p.GetSystem(SYSTEM_ENGINES);
            engines->UpgradeSystem(1);
            while (engines->IncreasePower(1, true)) {
            }
            ASSERT_EQ(engines->powerState.first, 3);
            ASSERT_TRUE(engines->DecreasePower(true));
            ASSERT_TRUE(engines->DecreasePower(true));
            p.OnLoop();
            ASSERT_EQ(engines->powerState.first, 1);
            ASSERT_EQ(engines->GetLastUserPower(), 1);
            Save(p);
        }
        Forget();
        if (id == 1) Build(0, "SAVE_ALL");
        ShipManager &q = Load(id);
        ShipSystem *engines = q.GetSystem(SYSTEM_ENGINES);
        EXPECT_EQ(engines->powerState.first, 1);
        EXPECT_EQ(engines->GetLastUserPower(), 1);
        // Bars are free: a re-powering climbs only to the choice.
        engines->CheckForRepower();
        q.OnLoop();
        EXPECT_EQ(engines->powerState.first, 1);
    }
}

TEST_F(ShipSave, LockedSubsystemsComeBackWithTheBarsTheyHeld)
{
    struct Case {
        int system;
        int level;
        int ion;  // bars an ion hit takes (0: a lock with no hit)
    };
    const Case cases[] = {{SYSTEM_SENSORS, 1, 1}, {SYSTEM_PILOT, 1, 1}, {SYSTEM_DOORS, 1, 1},
                          {SYSTEM_SENSORS, 3, 1}, {SYSTEM_DOORS, 3, 0}, {SYSTEM_PILOT, 2, 0},
                          {SYSTEM_PILOT, 2, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(ShipSystem::SystemIdToName(c.system) + " at level " + std::to_string(c.level) + ", ion " +
                     std::to_string(c.ion));
        int held = 0;
        {
            ShipManager &p = Build(0, "SAVE_ALL");
            ShipSystem *system = p.GetSystem(c.system);
            while (system->powerState.second < c.level) system->UpgradeSystem(1);
            p.OnLoop();
            ASSERT_EQ(system->powerState.first, c.level);
            if (c.ion > 0) {
                system->IonDamage(c.ion);
            } else {
                system->LockSystem(2);
            }
            p.OnLoop();
            held = system->powerState.first;
            ASSERT_EQ(held, c.level - c.ion);
            ASSERT_TRUE(system->GetLocked());
            Save(p);
        }
        Forget();
        ShipManager &q = Load(0);
        ShipSystem *system = q.GetSystem(c.system);
        EXPECT_EQ(system->powerState.second, c.level);
        EXPECT_TRUE(system->GetLocked());
        EXPECT_EQ(system->powerState.first, held);
        // Still locked on the next frame: the bars stay as they were.
        q.OnLoop();
        EXPECT_EQ(system->powerState.first, held);
        Forget();
    }
}

// A system's lock timer is kept in five-thousandths of a second: read back
// and written again it keeps its number, for every number a file holds
// (7333 and 1019, read back as floats, once came out one less).
std::vector<int> *writtenInts = nullptr;

void NoteInt(FileHelper::FieldKind kind, int value, const std::string *)
{
    if (writtenInts && kind == FileHelper::FieldKind::Int) writtenInts->push_back(value);
}

TEST_F(ShipSave, ALockTimerKeepsItsNumberThroughALoad)
{
    // The ints of the ship block as a save writes them.
    const auto ints = [](ShipManager &ship) {
        std::vector<int> fields;
        writtenInts = &fields;
        FileHelper::setFieldWatcher(NoteInt);
        Save(ship, "fields.sav");
        FileHelper::setFieldWatcher(nullptr);
        writtenInts = nullptr;
        return fields;
    };
    for (const int stored : {7333, 1019, 1255, 4750, 12345}) {
        SCOPED_TRACE(stored);
        std::vector<int> first;
        {
            ShipManager &p = Build(0, "SAVE_ALL");
            // A timer a quarter of a step past the number: written as it.
            p.GetSystem(SYSTEM_SENSORS)->SetLockTimer((static_cast<float>(stored) + 0.25f) / 5000.0f);
            first = ints(p);
            Save(p);
        }
        // The sensors' record: no lock, then the timer.
        size_t at = 0;
        while (at < first.size() && !(first[at] == stored && at > 0 && first[at - 1] == 0)) ++at;
        ASSERT_LT(at, first.size());
        Forget();
        // The clock stands while the ship loads, so that its frame moves nothing.
        ship_fixtures::SetSpeedFactor(0.0f);
        ShipManager &q = Load(0);
        const std::vector<int> again = ints(q);
        ship_fixtures::SetSpeedFactor(1.0f);
        ASSERT_GT(again.size(), at);
        EXPECT_EQ(again[at], stored);
        Forget();
    }
}

// Shutting a ship down (as loading does before it powers the systems as
// saved, and the enemy's AI when it gives up) asks every system for a bar
// until it refuses: each refuses in the end, also with a weapon or a drone
// left powered with no bar under it.
TEST_F(ShipSave, ShuttingEverySystemDownEnds)
{
    ShipManager &p = Build(0, "SAVE_ALL");
    p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_LASER"), -1);
    p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_BURST"), -1);
    p.droneSystem->drone_count = 2;
    Drone *drone = p.AddDrone(BlueprintManager::Blueprints.GetDroneBlueprint("TEST_REPAIR"), -1);
    ASSERT_NE(drone, nullptr);
    for (ProjectileFactory *weapon : p.GetWeaponList()) p.PowerWeapon(weapon, true, false);
    p.PowerDrone(drone, -1, true, false);
    for (ShipSystem *system : p.vSystemList) {
        while (system->IncreasePower(1, true)) {
        }
    }
    // The weapon and the drone keep their switch with their bars gone.
    p.GetWeaponList()[0]->SetPowered(true);
    drone->SetPowered(true);
    p.weaponSystem->powerState.first = 0;
    p.droneSystem->powerState.first = 0;
    constexpr int ASKS = 100;
    for (ShipSystem *system : p.vSystemList) {
        SCOPED_TRACE("system " + std::to_string(system->iSystemType));
        int asks = 0;
        while (system->DecreasePower(false) && ++asks < ASKS) {
        }
        EXPECT_LT(asks, ASKS);
        asks = 0;
        while (system->ForceDecreasePower(1) && ++asks < ASKS) {
        }
        EXPECT_LT(asks, ASKS);
    }
}

/*----------------------------- Boss extras --------------------------------*/

TEST_F(ShipSave, BarrageHandsOutSevenLightShotsNewestFirst)
{
    ShipManager &player = Build(0, "SAVE_OLD");
    ShipManager &boss = Build(1, "SAVE_OLD");
    boss.PrepareSuperBarrage();
    EXPECT_TRUE(boss.superBarrage.empty());

    boss.SetTarget(&player);
    boss.PrepareSuperBarrage();
    ASSERT_EQ(boss.superBarrage.size(), 7u);
    for (Projectile *shot : boss.superBarrage) {
        // Damage 1 whatever the heavy laser says; its other values stay.
        EXPECT_EQ(shot->damage.iDamage, 1);
        EXPECT_EQ(shot->damage.fireChance, 3);
        EXPECT_EQ(shot->damage.breachChance, 2);
        EXPECT_EQ(shot->damage.iPersDamage, 1);
        EXPECT_EQ(shot->ownerId, 1);
        EXPECT_EQ(shot->destinationSpace, player.GetSpaceId());
        EXPECT_GE(shot->heading, 0.0f);
        EXPECT_LT(shot->heading, 360.0f);
    }
    boss.PrepareSuperBarrage();
    const std::vector<Projectile *> prepared = boss.superBarrage;
    ASSERT_EQ(prepared.size(), 14u);
    for (size_t i = prepared.size(); i-- > 0;) {
        std::unique_ptr<Projectile> shot(boss.GetNextShot());
        EXPECT_EQ(shot.get(), prepared[i]);
    }
    EXPECT_EQ(boss.GetNextShot(), nullptr);
}

TEST_F(ShipSave, SuperDronesAreMadeOnceAndArmedByDifficulty)
{
    struct Case {
        int difficulty;
        bool target;
        size_t armed;
        // Every draw made while the drones are built, and the name it picks.
        int draw;
        const char *name;
    };
    for (const Case &c : {Case{0, true, 4, 7, "COMBAT_1"}, Case{1, true, 6, 4, "COMBAT_BEAM"},
                          Case{2, true, 7, 9, "COMBAT_1"}, Case{2, false, 7, 0, "COMBAT_BEAM"}}) {
        SCOPED_TRACE(c.difficulty * 10 + c.target);
        Forget();
        Settings::settings.difficulty = c.difficulty;
        ShipManager &player = Build(0, "SAVE_OLD");
        ShipManager &boss = Build(1, "SAVE_OLD");
        if (c.target) boss.SetTarget(&player);
        const std::pair<int, int> reactor = boss.GetAvailablePower();
        for (int i = 0; i < 64; ++i) Globals::RNG.QueueForTest({c.draw});
        boss.PrepareSuperDrones();
        ASSERT_EQ(boss.superDrones.size(), 7u);
        Targetable *aim = c.target ? static_cast<Targetable *>(&player) : nullptr;
        for (size_t i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            SpaceDrone *drone = boss.superDrones[i];
            EXPECT_EQ(drone->blueprint->name, c.name);
            EXPECT_EQ(drone->GetPowered(), i < c.armed);
            EXPECT_EQ(drone->GetDeployed(), i < c.armed);
            EXPECT_EQ(drone->lifespan, 2);
            EXPECT_EQ(drone->GetRequiredPower(), 0);
            EXPECT_EQ(drone->movementTarget, i < c.armed ? aim : nullptr);
        }
        EXPECT_EQ(boss.newDroneArrivals, boss.superDrones);

        // A second call re-arms the same drones: a spent one comes back with
        // two shots, and nothing asks the reactor.
        boss.superDrones[0]->SetDestroyed(true, false);
        boss.superDrones[0]->SetLifespan(0);
        const std::vector<SpaceDrone *> first = boss.superDrones;
        boss.PrepareSuperDrones();
        EXPECT_EQ(boss.superDrones, first);
        EXPECT_EQ(boss.newDroneArrivals.size(), 7u);
        EXPECT_FALSE(boss.superDrones[0]->Destroyed());
        EXPECT_EQ(boss.superDrones[0]->lifespan, 2);
        EXPECT_EQ(boss.GetAvailablePower(), reactor);
    }
}

// The flagship's drones in flight load where they were, heading where they
// were headed, with the charge of their guns: aiming them at the player's
// ship on loading must not send them off anew.
TEST_F(ShipSave, SuperDronesInFlightLoadWhereTheyWere)
{
    Settings::settings.difficulty = 2;
    {
        ShipManager &player = Build(0, "SAVE_OLD");
        ShipManager &boss = Build(1, "SAVE_OLD");
        boss.SetTarget(&player);
        boss.PrepareSuperDrones();
        ASSERT_EQ(boss.superDrones.size(), 7u);
        SpaceDrone *drone = boss.superDrones[0];
        drone->currentLocation = Pointf(123.0f, 45.0f);
        drone->destinationLocation = Pointf(210.0f, 80.0f);
        drone->weaponCooldown = 1.5f;
        Save(boss);
    }
    Forget();
    ShipManager &player = Build(0, "SAVE_OLD");
    // The clock stands while the ship loads, so that its frame moves nothing.
    ship_fixtures::SetSpeedFactor(0.0f);
    ShipManager &q = Load(1, &player);
    ship_fixtures::SetSpeedFactor(1.0f);
    ASSERT_EQ(q.superDrones.size(), 7u);
    const SpaceDrone *drone = q.superDrones[0];
    EXPECT_EQ(drone->currentLocation, Pointf(123.0f, 45.0f));
    EXPECT_EQ(drone->destinationLocation, Pointf(210.0f, 80.0f));
    EXPECT_FLOAT_EQ(drone->weaponCooldown, 1.5f);
    EXPECT_EQ(drone->movementTarget, &player);
}

/*------------------------------ Fuzz seeds --------------------------------*/

// Writes the seed corpus of the `shipsave` fuzz target into the folder named
// by ZARVEL_SHIPSAVE_SEEDS (skipped without it).  Each seed is one byte, the
// version in the low four bits and the ship id in bit 4, then the file.
TEST_F(ShipSave, WritesFuzzSeeds)
{
    const char *folder = std::getenv("ZARVEL_SHIPSAVE_SEEDS");
    if (!folder) GTEST_SKIP() << "ZARVEL_SHIPSAVE_SEEDS names no folder";
    auto seed = [folder](const std::string &name, int version, int shipId, const std::string &path, size_t cut) {
        std::FILE *in = std::fopen(path.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        std::vector<char> bytes;
        for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<char>(c));
        std::fclose(in);
        bytes.resize(std::min(bytes.size(), cut));
        std::FILE *out = std::fopen((std::string(folder) + "/" + name).c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputc(version | (shipId << 4), out);
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    };

    {
        ShipManager &p = Build(0, "SAVE_ALL");
        ShipManager &e = Build(1, "SAVE_ALL");
        p.SetTarget(&e);
        p.AddWeapon(BlueprintManager::Blueprints.GetWeaponBlueprint("TEST_LASER"), -1);
        p.PowerWeapon(p.GetWeaponList()[0], true, false);
        p.AddCrewMember("Ann", "human", false, 0, true, false);
        p.hackingSystem->ForceSystem(e.GetSystem(SYSTEM_SHIELDS));
        p.PrepareSuperDrones();
        p.AddAugmentation("SCRAP_COLLECTOR");
        Save(p, "player.sav");
        e.AddCrewMember("Eve", "human", false, 0, true, true);
        e.AddCrewMember("Pat", "human", true, 1, true, true);
        e.JumpLeave();
        Save(e, "enemy.sav");
    }
    seed("player-v11", NEWEST, 0, "player.sav", SIZE_MAX);
    seed("enemy-v11", NEWEST, 1, "enemy.sav", SIZE_MAX);
    seed("player-truncated", NEWEST, 0, "player.sav", 300);
    for (int version : {0, 2, 4, 5, 7}) {
        Forget();
        Settings::settings.loadingSaveVersion = version;
        ShipManager &reference = Build(0, "SAVE_OLD");
        OldFile(version, reference).Write("old.sav");
        seed("old-v" + std::to_string(version), version, 0, "old.sav", SIZE_MAX);
    }
    // Weapons stored at a level no ship climbs to, with nearly as many
    // battery bars: the frame's battery check went over them one by one.
    {
        Forget();
        Settings::settings.loadingSaveVersion = NEWEST;
        ShipManager &reference = Build(0, "SAVE_OLD");
        OldFile file(NEWEST, reference);
        file.battle = true;
        file.weaponsCapacity = 2000000000;
        file.weaponsBattery = 1999999999;
        file.Write("battery.sav");
        seed("battery-bars-past-level", NEWEST, 0, "battery.sav", SIZE_MAX);
    }
}

}  // namespace

}  // namespace ShipSave_test
