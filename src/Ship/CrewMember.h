#pragma once

#include "Gameplay/Damage.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Ship/CrewTarget.h"
#include "Ship/ShipGraph.h"
#include "Utilities/Animation.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/CachedPrimitive.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

class CrewAnimation;
class Door;
class Repairable;
class Ship;
class ShipSystem;

inline constexpr int TASK_MANNING = 0;
inline constexpr int TASK_REPAIRING = 1;
inline constexpr int TASK_FIRE = 2;
inline constexpr int TASK_BREACH = 3;
inline constexpr int TASK_NOTHING = 4;
inline constexpr int TASK_DEAD = 5;
inline constexpr int TASK_HEAL = 6;
inline constexpr int TASK_BOARDERS = 7;
inline constexpr int TASK_TELEPORTING = 8;
inline constexpr int TASK_KILLING = 9;
inline constexpr int TASK_SABOTAGING = 10;

// What the crew AI has assigned: a task kind, its room and a system id or -1.
struct CrewTask {
    int taskId = TASK_NOTHING;
    int room = -1;
    int system = -1;
};

// The aims of a boarding crew member.
struct BoardingGoal {
    static constexpr int TARGET_CREWMEMBERS = 0;
    static constexpr int TARGET_SYSTEMS = 1;
    static constexpr int TARGET_BOTH = 2;
    static constexpr int DAMAGE_NORMAL = 0;
    static constexpr int DAMAGE_ION = 1;

    BoardingGoal() = default;
    // AI type 1 retreats below a quarter of its health, type 2 never.
    explicit BoardingGoal(int aiType)
        : fHealthLimit(aiType == 1 ? 0.25f : aiType == 2 ? -100.0f : 0.0f)
    {
    }

    float fHealthLimit = 0.25f;
    int causedDamage = 0;
    int targetsDestroyed = 0;
    int target = TARGET_SYSTEMS;
    int damageType = DAMAGE_NORMAL;
};

// One person, or crew drone, aboard a ship: it holds a slot of a room, walks
// there through doors, mans, repairs, sabotages and fights, learns six
// skills, suffocates, burns, heals, dies and may be cloned, mind-controlled
// or teleported.  The species classes change its answers to the virtual
// queries.  The crew registry owns every crew member.
class CrewMember : public CrewTarget {
public:
    static constexpr int OXYGEN_REPAIR = 0;
    static constexpr int HULL_BREACH_REPAIR = 1;
    static constexpr int FIRE_REPAIR = 2;
    static constexpr int MOVE_REPAIR = 0;
    static constexpr int MOVE_OPEN_DOOR = 1;
    static constexpr int MOVE_CLOSE_DOOR = 2;
    static constexpr int MOVE_AIRLOCK = 3;
    static constexpr int MOVE_NORMAL = 4;
    static constexpr int NOT_SELECTED = 0;
    static constexpr int SELECTED = 1;
    static constexpr int POTENTIAL = 2;
    static constexpr int STAT_REPAIRS = 0;
    static constexpr int STAT_KILLS = 1;
    static constexpr int STAT_EVASIONS = 2;
    static constexpr int STAT_JUMPS = 3;
    static constexpr int STAT_MASTERIES = 4;
    // The skill maxima of humans: pilot, engines, shields, weapons, repair, combat.
    static constexpr int HUMAN_SKILL_MAX[6] = {26, 26, 100, 116, 32, 14};

    // The next death number to give.
    static int iDeathCount;

    // Without an animation the member makes a plain one for its type.
    CrewMember(const CrewBlueprint &myBlueprint, int shipId, bool intruder, CrewAnimation *anim);
    ~CrewMember() override;
    CrewMember(const CrewMember &) = delete;
    CrewMember &operator=(const CrewMember &) = delete;

    /*----------------------------- CrewTarget ----------------------------*/

    Point GetPosition() override;
    float PositionShift() override;
    bool InsideRoom(int roomId) override { return iRoomId == roomId; }
    bool ApplyDamage(float amount) override;
    int GetPriority() override { return 100; }
    bool ValidTarget(int shipId) override;
    bool MultiShots() override { return false; }
    bool ExactTarget() override { return false; }
    bool IsCrew() override { return !IsDrone(); }
    bool IsCloned() override { return bCloned; }
    bool IsDrone() override { return false; }

    /*--------------------------- Virtual answers -------------------------*/

    virtual void Jump();
    virtual bool GetIntruder();
    virtual void SaveState(int fd);
    virtual void LoadState(int fd);
    virtual void OnLoop();
    virtual void OnRender(bool outlineOnly);
    virtual bool OutOfGame() { return bOutOfGame; }
    virtual void SetOutOfGame();
    virtual bool Functional() { return !IsDead(); }
    virtual bool CountForVictory();
    virtual bool GetControllable();
    virtual bool ReadyToFight() { return AtFinalGoal(); }
    virtual bool CanFight() { return true; }
    virtual bool CanRepair();
    virtual bool CanSabotage() { return intruder; }
    virtual bool CanMan();
    virtual bool CanTeleport();
    virtual bool CanHeal();
    virtual bool CanSuffocate() { return true; }
    virtual bool CanBurn() { return true; }
    virtual int GetMaxHealth() { return 100; }
    virtual bool IsDead() { return bDead; }
    virtual bool PermanentDeath() { return true; }
    virtual bool ShipDamage(float amount) { return DirectModifyHealth(amount); }
    virtual bool FireFightingSoundEffect();
    virtual std::string GetUniqueRepairing() { return "repair"; }
    virtual bool ProvidesVision();
    virtual float GetMoveSpeedMultipler() { return 1.0f; }
    virtual float GetRepairSpeed() { return 1.0f; }
    virtual float GetDamageMultiplier() { return 1.0f; }
    virtual bool ProvidesPower() { return false; }
    virtual std::string GetSpecies() { return species; }
    virtual float GetFireRepairMultiplier() { return 1.2f; }
    virtual bool IsTelepathic() { return false; }
    virtual std::pair<float, float> GetPowerCooldown() { return {0.0f, 1.0f}; }
    virtual bool PowerReady() { return false; }
    virtual void ActivatePower() {}
    virtual bool HasSpecialPower() { return false; }
    virtual void ResetPower() {}
    virtual float GetSuffocationModifier() { return 1.0f; }
    virtual int BlockRoom() { return -1; }
    virtual Damage GetRoomDamage();
    virtual bool IsAnaerobic() { return false; }
    virtual void UpdateRepair();
    virtual bool CanStim() { return true; }

    /*------------------------- Movement and slots ------------------------*/

    bool SetPath(Path newPath);
    void SetRoomPath(int slotId, int roomId);
    bool MoveToRoom(int roomId, int slotId, bool bForceMove);
    bool CheckRoomPath(int roomId);
    void ClearPath();
    bool GetNewGoal();
    Point GetNextGoal() const;
    Point GetFinalGoal() const;
    bool AtGoal();
    bool AtFinalGoal() const;
    void Arrived() {}
    Slot FindSlot(int roomId, int slotId, bool closeEnough);
    bool NeedSlot();
    void EmptySlot();
    void SetRoom(int roomId);
    void SetPosition(Point p);
    void SetCurrentShip(int shipId);
    void UpdateMovement();
    float GetMoveSpeed();
    void CloseDoorBehind(Door *door) { last_door = door; }
    void SetFrozen(bool frozen);
    void SetFrozenLocation(bool frozen) { bFrozenLocation = frozen; }
    bool NeedFrozenLocation() const;
    void SavePosition() { savedPosition = currentSlot; }
    void ClearPosition();
    Slot GetSavedPosition() const { return savedPosition; }
    void SetSavePosition(Slot slot) { savedPosition = slot; }
    bool RestorePosition();
    Point GetLocation() const;
    bool WithinRect(int rx, int ry, int rw, int rh) const;
    bool ContainsPoint(int mX, int mY) const;

    /*------------------- Tasks, repair, manning, skills ------------------*/

    void SetTask(CrewTask newTask) { task = newTask; }
    void ClearTask();
    bool IsBusy() const;
    void StartRepair(Repairable *repair);
    void StopRepairing();
    bool Repairing() const { return currentRepair != nullptr; }
    bool RepairingSystem();
    bool RepairingFire() const;
    bool Sabotaging();
    Pointf SelectSabotageTarget();
    int GetRepairingId();
    void SetCurrentSystem(ShipSystem *sys);
    bool IsManningArtillery() const { return iManningId == 11; }
    void CheckSkills();
    void IncreaseSkill(int skill);
    void MasterSkill(int skill);
    static int GetSkillFromSystem(int systemId);
    int GetSkillLevel(int skill) const;
    std::pair<int, int> GetSkillProgress(int skill) const;
    void SetSkillProgress(int skill, int level);
    float GetSkillModifier(int skill) const;
    void InitializeSkills();
    bool BadAtCombat();

    /*------------------------- Health and combat -------------------------*/

    bool DirectModifyHealth(float amount);
    void ModifyHealth(float amount);
    void UpdateHealth();
    void SetMedbay(float medbay);
    void SetHealthBoost(int val);
    void SetDamageBoost(float val) { fMindDamageBoost = val; }
    int GetIntegerHealth();
    void SetCurrentTarget(CrewTarget *target, bool force);
    void CheckFighting() { bFighting = crewTarget != nullptr; }

    /*------------- Death, cloning, mind control, teleport ----------------*/

    void Kill(bool noClone);
    void SetCloneReady(bool val);
    void SetDeathNumber(int val);
    void Clone();
    void Restart();
    bool OnInit();
    void SetMindControl(bool val);
    void ForceMindControl(bool val) { bMindControlled = val; }
    void SetResisted(bool val) { bResisted = val; }
    bool GetResisted();
    void StartTeleport();
    void StartTeleportArrive();
    void CheckForTeleport();

    /*--------- Names, tooltips and drawing (CrewMemberState.cpp) ---------*/

    void SetName(TextString name, bool force);
    std::string GetName();
    std::string GetLongName();
    void SetSex(bool male);
    void CycleColorLayer(int dir);
    std::string GetTooltip();
    static std::string GetSkillTooltip(int skillId, int skillLevel, std::pair<int, int> progress,
                                       bool infoScreen);
    void OnRenderHealth();
    void OnRenderPath();
    // The icon of the last skill gained (else lost) beside p, with its arrow.
    void RenderSkillUpAnimation(Point p);
    void OnCleanup();

    /*------------------------------ Accessors ----------------------------*/

    int GetOnFire() const { return iOnFire; }
    void SetOnFire(int fires) { iOnFire = fires; }
    bool IsSuffocating() const { return bSuffocating; }
    void SetSuffocating(bool suffocating) { bSuffocating = suffocating; }
    void SetShared(bool shared) { bSharedSpot = shared; }
    void SetShip(Ship *newShip) { ship = newShip; }
    void SetScale(float newScale) { scale = newScale; }
    void SetSelectedState(int state) { selectionState = state; }
    int GetSelectionState() const { return selectionState; }
    int GetStat(int stat) const { return stats.stat[stat]; }
    void SetStat(int stat, int value) { stats.stat[stat] = value; }
    void SetManningId(int id) { iManningId = id; }
    int GetManningId() const { return iManningId; }
    BoardingGoal GetBoardingGoal() const { return boardingGoal; }
    void SetBoardingGoal(BoardingGoal goal) { boardingGoal = goal; }
    CrewTask GetTask() const { return task; }
    Slot GetCurrentSlot() const { return currentSlot; }
    int GetCurrentRoomId() const { return iRoomId; }
    int GetCurrentShip() const { return currentShipId; }
    int GetDeathNumber() const { return iDeathNumber; }
    bool GetCloneReady() const { return clone_ready; }
    float GetCloneDying() const { return fCloneDying; }
    void SetCloneDying(float value) { fCloneDying = value; }
    bool IsMindControlled() const { return bMindControlled; }
    bool IsFighting() const { return bFighting; }
    std::pair<float, float> GetHealth() const { return health; }
    const CrewBlueprint &GetBlueprint() const { return blueprint; }
    // Stun only lengthens.
    void Stun(float length);

    /*------------------------------- Fields ------------------------------*/

    float x = 0.0f;
    float y = 0.0f;
    float size = 20.0f;
    float scale = 1.0f;
    float goal_x = 0.0f;
    float goal_y = 0.0f;
    int width = 30;
    int height = 0;
    // (current, maximum).
    std::pair<float, float> health{100.0f, 100.0f};
    float speed_x = 0.0f;
    float speed_y = 0.0f;
    Path path{Point(-1, -1), {}, Point(-1, -1), -1.0f};
    bool new_path = false;
    float x_destination = 0.0f;
    float y_destination = 0.0f;
    // The door it opened on its route, closed once it is through.
    Door *last_door = nullptr;
    Repairable *currentRepair = nullptr;
    bool bSuffocating = false;
    int moveGoal = 0;
    int selectionState = NOT_SELECTED;
    int iRoomId = -1;
    int iManningId = -1;
    int iRepairId = -1;
    int iStackId = 0;
    Slot currentSlot;
    bool intruder;
    bool bFighting = false;
    bool bSharedSpot = false;
    CrewAnimation *crewAnim;
    CachedImage healthBox;
    CachedImage healthBoxRed;
    CachedRect healthBar;
    float fMedbay = 0.0f;
    float lastDamageTimer = 0.0f;
    float lastHealthChange = 0.0f;
    int currentShipId;
    AnimationTracker flashHealthTracker{1.0f, true};
    Pointf currentTarget{0.0f, 0.0f};
    CrewTarget *crewTarget = nullptr;
    BoardingGoal boardingGoal;
    bool bFrozen = false;
    bool bFrozenLocation = false;
    CrewTask task;
    std::string type;
    Ship *ship = nullptr;
    Slot finalGoal;
    // The sealed door across its route that it attacks.
    Door *blockingDoor = nullptr;
    bool bOutOfGame = false;
    std::string species;
    bool bDead = false;
    int iOnFire = 0;
    bool bActiveManning = false;
    ShipSystem *currentSystem = nullptr;
    int usingSkill = -1;
    CrewBlueprint blueprint;
    Animation healing;
    Animation stunned;
    AnimationTracker levelUp{2.0f, false};
    int lastLevelUp = 0;
    SCrewStats stats;
    // Per skill: first = reached level 2, second = reached level 3, ever.
    std::array<std::pair<bool, bool>, 6> skillsEarned{};
    bool clone_ready = false;
    bool bMindControlled = false;
    int iDeathNumber = -1;
    Animation mindControlled;
    Animation stunIcon;
    // [0] skill gained, [1] skill lost, per skill.
    std::vector<std::vector<AnimationTracker>> skillUp =
        std::vector<std::vector<AnimationTracker>>(2, std::vector<AnimationTracker>(6));
    int healthBoost = 0;
    float fMindDamageBoost = 1.0f;
    float fCloneDying = 0.0f;
    bool bResisted = false;
    Slot savedPosition;
    float fStunTime = 0.0f;
    CachedImage movementTarget;
    bool bCloned = false;

protected:
    // The slot side: intruder slots while on the other side's ship (or, under
    // mind control, on its own).
    bool SlotSide() { return GetIntruder(); }
    // The speed factor of this frame.
    static float Speed();
    // The graph of the ship it is on; none in transit.
    ShipGraph *Graph() const;
    bool Dying() const;
    bool Teleporting() const;
    // Within half a pixel on both axes.
    bool StandingAt(Point p) const;
    bool ValidRoom(int roomId) const;
    // The walking steps of the per-frame update before and after the fight;
    // the second answers whether it walks.
    void MovementBeforeFight();
    bool MovementAfterFight();
    // One frame of the fight with its target, if any.
    void Fight();
};
