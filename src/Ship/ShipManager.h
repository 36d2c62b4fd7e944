#pragma once

#include "Gameplay/Collideable.h"
#include "Gameplay/CollisionResponse.h"
#include "Gameplay/Damage.h"
#include "Gameplay/Targetable.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/Fire.h"
#include "Ship/Ship.h"
#include "Ship/ShipObject.h"
#include "Ship/Spreader.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Globals.h"
#include "Utilities/Point.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ArtillerySystem;
class CloakingSystem;
class CloneSystem;
class CrewDrone;
class CrewMember;
class DamageMessage;
class Drone;
class DroneSystem;
class EngineSystem;
class HackingSystem;
class MedbaySystem;
class MindSystem;
class OxygenSystem;
class ParticleEmitter;
class Projectile;
class ProjectileFactory;
class Repairable;
class Shields;
class ShipSystem;
class SpaceDrone;
class TeleportSystem;
class BatterySystem;
class WeaponSystem;
struct GL_Primitive;

// One whole ship in play, the player's (ship id 0) or the enemy's (1): its
// layout, its systems and the reactor they share, the crew aboard, the fire
// grid, its stores and equipment, its jump drive and the numbers floating
// over it.  The world drives it once per frame; the space hands it the shots
// that reach it.
//
// The operations are split by topic: set-up and system access
// (ShipManager.cpp), the frame (ShipManagerLoop.cpp), hits, beams and
// hazards (ShipManagerDamage.cpp), crew (ShipManagerCrew.cpp), equipment
// (ShipManagerEquipment.cpp) and jumps (ShipManagerJump.cpp).
class ShipManager : public ShipObject, public Targetable, public Collideable {
public:
    // The reactor may be upgraded to this many bars.
    static constexpr int REACTOR_LIMIT = 25;
    // Systems drawing reactor power, and those that draw none.
    static constexpr int MAX_POWERED_SYSTEMS = 8;
    static constexpr int MAX_SUBSYSTEMS = 4;
    // Starting scrap by difficulty: easy, normal, hard.
    static constexpr int START_SCRAP[3] = {30, 10, 0};
    static constexpr float JUMP_GOAL = 85.0f;
    static constexpr int START_FUEL = 16;
    // Crew held at most on the player's ship and on an enemy ship.
    static constexpr int PLAYER_CREW_LIMIT = 8;
    static constexpr int ENEMY_CREW_LIMIT = 10;

    explicit ShipManager(int shipId);
    ~ShipManager() override;
    ShipManager(const ShipManager &) = delete;
    ShipManager &operator=(const ShipManager &) = delete;

    /*------------------------ Targetable, Collideable --------------------*/

    Pointf GetSuperShield() override;
    Globals::Rect GetShape() override;
    bool IsCloaked() override;
    void SetTempVision(Pointf location) override;
    CollisionResponse CollisionMoving(Pointf start, Pointf finish, Damage damage, bool raytrace) override;
    bool DamageBeam(Pointf current, Pointf last, Damage damage) override;
    bool DamageArea(Pointf location, Damage damage, bool forceHit) override;
    bool DamageShield(Pointf location, Damage damage, bool forceHit) override;
    void DamageTarget(Pointf location, Damage damage) override;
    bool GetDodged() override;
    Pointf GetRandomTargettingPoint(bool valuable) override;
    std::vector<Pointf> GetAllTargettingPoints() override;
    ShieldPower GetShieldPower() override;
    Globals::Ellipse GetShieldShape() override;
    bool GetIsJumping() override { return bJumping; }
    bool GetIsDying() override { return bDestroyed; }
    int GetSpaceId() override { return iShipId; }
    int GetOwnerId() override { return iShipId; }
    int GetSelfId() override { return iShipId; }

    /*------------------------------ Set-up ------------------------------*/

    bool OnInit(const ShipBlueprint *bp, int level);
    void Restart();
    void OnCleanup();
    // Both answer the sum of L - T.powerLevel over the systems added.
    int CreateSystems();
    int AddSystem(int systemId);
    int GetMaxSystemLevel(int systemId);
    void CheckDlcEnabled();
    void RemapSystemKeys();

    /*-------------------------- Systems by id ---------------------------*/

    // Ids outside 0-15 or absent systems answer the neutral values;
    // 17 stands for the reactor where noted.
    ShipSystem *GetSystem(int systemId);
    bool HasSystem(int systemId);
    int GetSystemRoom(int systemId);
    int SystemRoom(int systemId) { return GetSystemRoom(systemId); }
    ShipSystem *GetSystemInRoom(int roomId);
    std::vector<ShipSystem *> GetSystemList() { return vSystemList; }
    DroneSystem *GetDroneSystem() { return droneSystem; }
    bool SystemFunctions(int systemId);
    bool SystemLocked(int systemId);
    int IsSystemHacked(int systemId);
    bool DoorsFunction();
    int GetSystemPower(int systemId);
    std::pair<int, int> GetSystemPowerLevel(int systemId);
    int GetSystemPowerMax(int systemId);
    int GetSystemAvailablePower(int systemId);
    int GetSystemHealth(int systemId);
    int GetSystemDamage(int systemId);
    bool IncreaseSystemPower(int systemId);
    void ForceIncreaseSystemPower(int systemId);
    // False once nothing more comes off, or without the system.
    bool ForceDecreaseSystemPower(int systemId);
    void ShutdownAllPower();
    void ClearStatus();
    void ClearStatus(int systemId);
    void SetSystemPowerLimit(int systemId, int limit);
    void SetSystemPowerLoss(int systemId, int loss);
    void SetSystemDividePower(int systemId, int divide);
    // (free reactor bars, reactor size).
    std::pair<int, int> GetAvailablePower();
    int GetOverPowered();
    int GetSystemCount();
    int GetSubSystemCount();
    bool CanFitSystem(int systemId);
    bool CanFitSubsystem();
    int CanUpgrade(int systemId, int amount);
    void UpgradeSystem(int systemId, int amount);
    void UpgradeAll();
    // Whether the sensors give capability 1 to 4 (each needs its own power).
    bool DoSensorsProvide(int capability);

    /*-------------------------- Doors and rooms -------------------------*/

    void ManipulateAllDoors(bool open);
    void ManipulateDoors(int roomId, bool open);
    Pointf GetRoomCenter(int roomId);
    Pointf GetRandomRoomCenter();
    bool ContainsPoint(int x, int y);
    void ModelViewUpdate(Pointf position, float heading);
    void RemoveRoom() {}
    bool CanReceiveTeleport();

    /*----------------------------- Resources ----------------------------*/

    void ModifyScrapCount(int amount, bool income);
    void ResetScrapLevel();
    int ModifyBP(int amount);
    int GetBP() const { return bpCount; }
    std::pair<float, int> GetAvailableFuel();
    int GetLastDamage();
    int GetOxygenPercentage();
    // Burning squares over all rooms.
    int GetFireCount();
    float GetOxygenLevel(int roomId);
    std::vector<float> GetOxygenLevels();

    /*----------------------------- The frame ----------------------------*/

    void OnLoop();
    void PauseLoop();
    void UpdateEnvironment();
    void UpdateReactor();
    void CheckSpreadDamage();
    void CheckBatteryPower();
    void CheckVision();
    bool CanCloak();
    void SetCloaked(bool on);
    bool CheckCloakAchievement() const { return !enemyDamagedUncloaked; }
    void HackingStunPulse(int roomId, float length);
    void HackingIonPulse(ShipSystem *system) {}
    void PowerSuperShields();
    void DrainSuperShields();
    void InstantPowerShields();
    void ChargeAllWeapons();
    void SetBoostZarvel(bool on);
    void SetDestroyed();
    void Blowup();
    void StartSubExplosion();
    bool GetShowHacking() const { return showNetwork; }
    void SetShowHacking(bool show) { showNetwork = show; }

    /*------------------------- Hits and damage --------------------------*/

    // True when the crew member died of it.
    bool DamageCrew(CrewMember *crew, Damage damage);
    void DamageSystem(int roomId, Damage damage);
    void DamageHull(int amount, bool force);
    void StartFire(int roomId) { fireSpreader.StartInRoom(roomId, 2); }
    bool ResistDamage(std::string augment);
    int GetDodgeFactor();
    int GetNetDodgeFactor();
    void CheckCrystalAugment(Pointf location);
    CollisionResponse CollisionShield(Pointf start, Pointf finish, Damage damage, bool raytrace);
    CollisionResponse CollisionHull(Pointf location, Damage damage) { return CollisionResponse(); }
    bool ValidTargetPosition(Pointf location);
    void LockdownRoom(int roomId, Pointf position);
    void CalculateDamage(float, float, Damage) {}
    void SunDamage();
    void PulsarDamage();

    /*------------------------------- Crew -------------------------------*/

    CrewMember *AddCrewMember(CrewBlueprint blueprint, int slot, bool init, int roomId, bool intruder);
    CrewMember *AddCrewMember(std::string name, std::string type, bool intruder, int roomId, bool init,
                              bool male);
    void AddCrewMember(CrewMember *crew, int roomId);
    void AddInitialCrew(std::vector<CrewBlueprint> overrideCrew);
    CrewDrone *CreateCrewDrone(const DroneBlueprint *drone);
    void RemoveCrewmember(int slot);
    void RemoveCrewmember(CrewMember *crew);
    void KillCrew(CrewBlueprint blueprint);
    void KillRandomCrew();
    void KillSpecificCrew(std::string name);
    void KillEveryone(bool noClone);
    CrewBlueprint SelectRandomCrew(int seed, std::string racePref);
    CrewMember *FindCrew(CrewBlueprint blueprint);
    CrewMember *GetCrewmember(int slot, bool present);
    std::vector<CrewMember *> GetCrewList() { return vCrewList; }
    int GetRandomCrewLocation();
    int GetRandomSabotage();
    CrewMember *GetSelectedCrew(int x, int y, bool intruder);
    std::vector<CrewMember *> GetSelectedCrew(int x, int y, int w, int h, bool intruders);
    void ClearCrewSelection();
    void CommandCrewMoveRoom(CrewMember *crew, int roomId);
    Repairable *GetSelectedRepair(int mX, int mY);
    void AssignRoom(CrewMember *crew, int roomId);
    void SaveCrewPositions();
    bool RestoreCrewPositions();
    int CountCrew(bool intruder);
    int CountPlayerCrew();
    int CountCrewShipId(int roomId, int shipId);
    int CountBoarders(int iRoomId);
    int CountTeleportingCrew(int roomId, bool intruders);
    bool DeadCrew();
    bool IsCrewFull();
    bool IsCrewOverFull();
    bool IntrudersArrived();
    bool ContainsMindControlledEnemy();
    std::vector<CrewMember *> TeleportCrew(int roomId, bool intruders);
    std::vector<CrewMember *> GetLeavingCrew(bool intruders);
    void SetTarget(ShipManager *target);
    void CloneHealing();
    void DestroyBoardingDrones();
    void SetPlayerCrewScale(float scale);
    // The crew pass of the frame.
    void UpdateCrewmembers();
    // What a crew member walking from `from` could repair at grid square
    // `to`; (-1, -1) as `from` means the square itself.
    Repairable *CheckForRepair(Point to, Point from);

    /*----------------------------- Equipment ----------------------------*/

    int AddWeapon(const WeaponBlueprint *bp, int slot);
    int RemoveWeapon(int slot);
    bool PowerWeapon(ProjectileFactory *weapon, bool userDriven, bool force);
    bool DePowerWeapon(ProjectileFactory *weapon, bool userDriven);
    std::vector<ProjectileFactory *> GetWeaponList();
    WeaponSystem *GetWeaponSystem() { return weaponSystem; }
    int GetWeaponValue(int slot);
    int GetWeaponTotal();
    std::vector<ProjectileFactory *> GetArtilleryWeapons();
    // The next shot leaving this ship, handed to the caller; null when none.
    Projectile *GetNextShot();

    SpaceDrone *CreateSpaceDrone(const DroneBlueprint *bp);
    Drone *CreateDrone(const DroneBlueprint *bp);
    Drone *AddDrone(const DroneBlueprint *bp, int slot);
    int RemoveDrone(int slot);
    bool PowerDrone(Drone *drone, int roomId, bool userDriven, bool force);
    bool DePowerDrone(Drone *drone, bool userDriven);
    std::vector<Drone *> GetDroneList();
    std::vector<SpaceDrone *> GetSpaceDrones();
    SpaceDrone *GetNewDroneArrivals();
    int GetDroneValue(int slot);
    int GetDroneTotal();

    int GetMissileCount();
    void ModifyMissileCount(int amount);
    int GetDroneCount();
    int ModifyDroneCount(int amount);
    // 0 missiles, 1 fuel, 2 drone parts; -1 for any other kind.
    int GetItemCount(int type);
    int AddItem(const ItemBlueprint *item);
    void RemoveItem(std::string name);

    void CreateArmory();
    void AddEquipmentFromList(std::vector<std::string> names);
    std::vector<std::string> GetEquipmentList();
    ShipBlueprint SaveToBlueprint(bool overwrite);

    /*------------------- Drawing (ShipManagerRender.cpp) ----------------*/

    // Draws the ship in its own coordinates: shields, weapons and hull, then
    // the interior when it may be seen.  Also steps the jump animation, so a
    // jump only ends while the ship is drawn.
    void OnRender(bool showInterior, bool doorControlMode);
    void RenderWeapons();
    // An enemy's weapon charge bars; nothing on the player's ship.
    void RenderChargeBars();
    void SetShowWeaponCharge(bool show);
    // The tooltips of the living crew under the point in lit rooms.
    std::string GetTooltip(int x, int y);
    // The crew highlight's blink, shared by both ships.
    static AnimationTracker highlightBlink;

    /*------------------------------ Jumping -----------------------------*/

    void JumpLeave();
    void JumpArrive();
    void Wait();
    void SystemJump();
    void SetSafe();
    void AccelerateJumpTrack();
    bool ShipFlying();
    bool JumpCharging() { return ShipFlying(); }
    // The jump animation's step, run every drawn frame outside customize
    // mode; on the player's ship it ends the arrival.
    void UpdateJumpAnimation();

    /*--------------------- Saved blocks and boss extras -----------------*/

    // The ship block and the battle state of the run save, written and read
    // in that order.  ImportShip rebuilds a ship constructed for its id but
    // not set up; ImportBattleState reads into the ship ImportShip rebuilt.
    // Both answer false, with the file marked damaged and a log line, when
    // the bytes do not fit the ship.
    void ExportShip(int fd);
    bool ImportShip(int fd);
    void ExportBattleState(int fd);
    bool ImportBattleState(int fd);
    void SaveSuperDrones(int fd);
    bool LoadSuperDrones(int fd);
    // The boss's seven heavy-laser shots, when there is a target.
    void PrepareSuperBarrage();
    // The boss's seven combat drones, made once, re-armed by difficulty.
    void PrepareSuperDrones();

    /*------------------------------ Fields ------------------------------*/

    std::vector<ShipSystem *> vSystemList;
    OxygenSystem *oxygenSystem = nullptr;
    TeleportSystem *teleportSystem = nullptr;
    CloakingSystem *cloakSystem = nullptr;
    BatterySystem *batterySystem = nullptr;
    MindSystem *mindSystem = nullptr;
    CloneSystem *cloneSystem = nullptr;
    HackingSystem *hackingSystem = nullptr;
    bool showNetwork = false;
    bool addedSystem = false;
    // Exists whenever the blueprint has a template for the shields, even
    // before they are installed.
    Shields *shieldSystem = nullptr;
    WeaponSystem *weaponSystem = nullptr;
    DroneSystem *droneSystem = nullptr;
    EngineSystem *engineSystem = nullptr;
    MedbaySystem *medbaySystem = nullptr;
    std::vector<ArtillerySystem *> artillerySystems;
    // Crew aboard now, own and intruders; the crew registry owns them.
    std::vector<CrewMember *> vCrewList;
    Spreader<Fire> fireSpreader;
    Ship ship;
    ShipManager *current_target = nullptr;
    // (charge, goal).
    std::pair<float, float> jump_timer{0.0f, JUMP_GOAL};
    int fuel_count = START_FUEL;
    bool bDestroyed = false;
    int iLastDamage = 0;
    AnimationTracker jumpAnimation{2.0f, false};
    std::vector<DamageMessage *> damMessages;
    // Index in vSystemList per system id 0-15, -1 when absent.
    std::vector<int> systemKey;
    int currentScrap = 0;
    bool bJumping = false;
    bool bAutomated = false;
    int shipLevel = 0;
    ShipBlueprint myBlueprint;
    bool lastEngineStatus = false;
    bool lastJumpReady = false;
    bool bContainsPlayerCrew = false;
    int iIntruderCount = 0;
    // Per room: living own crew (row 0) and living intruders (row 1).
    std::vector<std::vector<int>> crewCounts;
    // Stores held while the drone or weapon system is missing.
    int tempDroneCount = 0;
    int tempMissileCount = 0;
    std::vector<Animation> explosions;
    std::vector<bool> tempVision;
    bool bHighlightCrew = false;
    std::vector<Drone *> droneTrash;
    std::vector<SpaceDrone *> spaceDrones;
    std::vector<SpaceDrone *> newDroneArrivals;
    int bpCount = 0;
    // Non-zero while the hangar previews the ship: systems, jump charge and
    // the jump animation stand still.
    int iCustomizeMode = 0;
    bool bShowRoom = true;
    // Shots waiting ahead of all others, taken last in first out.
    std::vector<Projectile *> superBarrage;
    std::vector<SpaceDrone *> superDrones;
    bool bInvincible = false;
    GL_Primitive *highlight = nullptr;
    int failedDodgeCounter = 0;
    std::vector<float> hitByBeam;
    bool enemyDamagedUncloaked = false;
    int damageCloaked = 0;
    // Crew killed per beam shot (by its selfId).
    std::map<int, int> killedByBeam;
    int minBeaconHealth = 30;
    std::vector<ParticleEmitter *> fireExtinguishers;
    bool bWasSafe = false;

private:
    // Frees every system, the shields object last, and clears the pointers.
    void DeleteSystems();
    // The system a template makes at that level and room; null for none.
    ShipSystem *CreateSystem(const ShipBlueprint::SystemTemplate &t, int level, int room);
    // A new medical or clone bay takes the other's place in the list.
    void SwapBays(ShipSystem *added);
    // Keeps the bed's slot of a bay room free of crew.
    void BlockBaySlot(const ShipBlueprint::SystemTemplate &t, int room);
    // Mind control ready, shields, engines, weapons and piloting unlocked.
    void ReadyAfterSafety();
};
