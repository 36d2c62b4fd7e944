// Tasks, repair and skills; health, fights and the per-frame update; death,
// cloning, mind control and teleport.
#include "Gameplay/AchievementTracker.h"
#include "Gameplay/ScoreKeeper.h"
#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/Door.h"
#include "Ship/Repairable.h"
#include "Ship/Ship.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/EventSystem.h"
#include "Utilities/SoundControl.h"

#include <algorithm>

namespace {

constexpr int EVENT_DODGE = 7;
constexpr int EVENT_SHIELD_HIT = 8;
constexpr int EVENT_WEAPON_FIRED = 9;

// Bounds the six fixed skills only; the blueprint's own skill list may be shorter, so callers that
// index it also check its size.
bool ValidSkill(int skill) { return skill >= 0 && skill < 6; }

}  // namespace

/*------------------------------ Tasks, repair ----------------------------*/

void CrewMember::ClearTask() { task = CrewTask{TASK_NOTHING, iRoomId, -1}; }

// Having a repair target, fighting or still walking each count as busy, and so does being frozen.
// SetCurrentSystem relies on this to refuse active manning.
bool CrewMember::IsBusy() const
{
    if (currentRepair || bFighting || !AtFinalGoal()) return true;
    return bFrozen;
}

// Refused while walking or dead, or when the member can neither repair nor sabotage. Only
// repairers raise the target's repair count; a saboteur just turns to face the room.
void CrewMember::StartRepair(Repairable *repair)
{
    if (!AtFinalGoal() || bDead || !(CanRepair() || CanSabotage())) return;
    currentRepair = repair;
    if (CanRepair()) {
        repair->iRepairCount += 1;
    } else {
        crewAnim->SetDirection(Pointf(x, y), SelectSabotageTarget());
    }
    // Runs one step at once, so a target that needs no repair is dropped again within this same
    // call.
    UpdateRepair();
}

void CrewMember::StopRepairing()
{
    // Undoes the increment made in StartRepair. It depends on CanRepair giving the same answer at
    // both ends, or the target's count drifts.
    if (currentRepair && CanRepair()) currentRepair->iRepairCount -= 1;
    currentRepair = nullptr;
}

bool CrewMember::RepairingSystem() { return currentRepair && iOnFire <= 0 && CanRepair() && !bFighting; }

bool CrewMember::RepairingFire() const { return currentRepair && iOnFire > 0 && !bFrozen && !bFighting; }

bool CrewMember::Sabotaging() { return currentRepair && currentRepair->CanBeSabatoged() && CanSabotage(); }

// Gives the centre of the current room in whole pixels: x 70 with width 105 gives 70 + 52 = 122.
// Without a sabotage target or a graph it gives the origin.
Pointf CrewMember::SelectSabotageTarget()
{
    ShipGraph *graph = Graph();
    if (!Sabotaging() || !graph) return Pointf(0.0f, 0.0f);
    const Globals::Rect r = graph->GetRoomShape(iRoomId);
    return Pointf(static_cast<float>(r.x + r.w / 2), static_cast<float>(r.y + r.h / 2));
}

int CrewMember::GetRepairingId() { return currentRepair ? currentRepair->GetId() : -1; }

// One frame of work on the current target. Walking off ends the job, while a fight only pauses it
// and keeps the target for later.
void CrewMember::UpdateRepair()
{
    if (!currentRepair) return;
    if (!AtFinalGoal()) {
        StopRepairing();
        return;
    }
    if (bFighting || bDead) return;

    if (Sabotaging()) {
        if (crewAnim->GetDamageDone() != 0.0f) crewAnim->SetDirection(Pointf(x, y), SelectSabotageTarget());
        // A true result is what earns credit: combat skill (5) and a point of caused damage, plus
        // a destroyed target if nothing of it is left.
        if (currentRepair->PartialDamage(0.5f)) {
            IncreaseSkill(5);
            boardingGoal.causedDamage += 1;
            if (currentRepair->CompletelyDestroyed()) boardingGoal.targetsDestroyed += 1;
        }
    } else if (CanRepair()) {
        // Skill 4 is repair. The fire multiplier applies on top of it only while the member's
        // surroundings burn.
        float rate = GetRepairSpeed() * GetSkillModifier(4);
        if (iOnFire > 0 && !bFrozen && !bFighting) rate *= GetFireRepairMultiplier();
        if (!currentRepair->NeedsRepairing()) {
            StopRepairing();
        } else if (currentRepair->GetName() == "Fire" || iOnFire <= 0) {
            if (currentRepair->PartialRepair(rate, false)) {
                IncreaseSkill(4);
                stats.stat[STAT_REPAIRS] += 1;
            }
        } else {
            // Its room burns: the fire comes first.
            StopRepairing();
        }
    }

    // The work above may already have cleared the target, so it is tested again before being read.
    // What remains is dropped if a saboteur has finished it off, or if it lies in another room or
    // on another ship.
    if (!currentRepair) return;
    if ((currentRepair->CompletelyDestroyed() && CanSabotage()) || currentRepair->GetRoomId() != iRoomId ||
        currentRepair->iShipId != currentShipId) {
        StopRepairing();
    } else if (!AtFinalGoal()) {
        StopRepairing();
    }
}

// Anyone able to man marks the system as manned, but the skill bonus needs more: a boostable,
// unblocked system, an idle member, and that member standing in the room's primary slot. Passing
// null clears the current system yet leaves iManningId at the last one manned.
void CrewMember::SetCurrentSystem(ShipSystem *sys)
{
    bActiveManning = false;
    currentSystem = sys;
    if (!CanMan() || !sys) return;
    iManningId = sys->GetId();
    sys->bManned = true;
    if (sys->bBoostable && !IsBusy() && !sys->BlockedBoosted(true) && ValidRoom(iRoomId) &&
        currentSlot.roomId == iRoomId && currentSlot.slotId == ship->GetPrimarySlot(iRoomId)) {
        bActiveManning = true;
        const int skill = GetSkillFromSystem(sys->GetId());
        // A system with no skill of its own is manned at level 1.
        sys->SetActiveManned(skill >= 0 ? GetSkillLevel(skill) : 1);
    }
}

/*--------------------------------- Skills --------------------------------*/

void CrewMember::CheckSkills()
{
    // Away from a console the skill in use is repair (4) before combat (5), or -1 for neither.
    if (!(currentSystem && bActiveManning)) {
        usingSkill = currentRepair ? 4 : bFighting ? 5 : -1;
        return;
    }
    usingSkill = GetSkillFromSystem(currentSystem->GetId());
    if (usingSkill < 0 || usingSkill >= static_cast<int>(blueprint.skillLevel.size())) return;
    const auto &[progress, maximum] = blueprint.skillLevel[usingSkill];
    // Only the player's crew learn at a console, and only until mastery.
    if (progress >= maximum || iShipId != 0) return;
    const EventSystem &events = EventSystem::EventManager;
    if (usingSkill == 2) {
        // Hits on the shields give one point per frame however many landed, whereas the weapons
        // branch below gives a point per shot: three shots in a frame give three.
        if (events.PollEvent(EVENT_SHIELD_HIT) > 0) IncreaseSkill(2);
    } else if (usingSkill == 3) {
        for (int shots = events.PollEvent(EVENT_WEAPON_FIRED); shots > 0; --shots) IncreaseSkill(3);
    } else if (events.PollEvent(EVENT_DODGE) > 0) {
        IncreaseSkill(usingSkill);
        if (usingSkill == 0) stats.stat[STAT_EVASIONS] += 1;
    }
}

// Adds one point for player crew that are not drones. With a maximum of 16, going from 7 to 8
// reaches half and level 2, and from 15 to 16 reaches level 3; each of these plays the level-up
// sound and glow.
void CrewMember::IncreaseSkill(int skill)
{
    if (IsDrone() || iShipId != 0) return;
    if (!ValidSkill(skill) || skill >= static_cast<int>(blueprint.skillLevel.size())) return;
    auto &[progress, maximum] = blueprint.skillLevel[skill];
    if (progress >= maximum) return;
    const int before = GetSkillLevel(skill);
    skillUp[0][skill].Start(0.0f);
    progress = std::min(progress + 1, maximum);
    // These flags record that a level was once reached. Clone lowers progress without clearing
    // them, so masteries already earned still count in the stats.
    if (progress >= maximum) skillsEarned[skill].second = true;
    if (progress >= maximum / 2) skillsEarned[skill].first = true;
    if (GetSkillLevel(skill) > before) {
        levelUp.Start(0.0f);
        SoundControl::Sounds.PlaySoundMix("levelup", -1.0f, false);
        lastLevelUp = skill;
    }
}

// Sets full progress silently: no glow, no sound and no earned flags, unlike reaching it through
// IncreaseSkill.
void CrewMember::MasterSkill(int skill)
{
    if (!ValidSkill(skill) || skill >= static_cast<int>(blueprint.skillLevel.size())) return;
    blueprint.skillLevel[skill].first = blueprint.skillLevel[skill].second;
}

int CrewMember::GetSkillFromSystem(int systemId)
{
    switch (systemId) {
    case SYSTEM_PILOT: return 0;
    case SYSTEM_ENGINES: return 1;
    case SYSTEM_SHIELDS: return 2;
    case SYSTEM_WEAPONS: return 3;
    default: return -1;
    }
}

// Level 1 below half the maximum, 2 from half on and 3 only at exactly the maximum. An unknown
// skill counts as level 1.
int CrewMember::GetSkillLevel(int skill) const
{
    if (!ValidSkill(skill) || skill >= static_cast<int>(blueprint.skillLevel.size())) return 1;
    const auto &[progress, maximum] = blueprint.skillLevel[skill];
    if (progress == maximum) return 3;
    if (progress < maximum / 2) return 1;
    return 2;
}

// Progress within the current level, for a bar that refills at level 2. With a maximum of 16,
// progress 5 gives 5 of 8 and progress 11 gives 3 of 8.
std::pair<int, int> CrewMember::GetSkillProgress(int skill) const
{
    if (!ValidSkill(skill) || skill >= static_cast<int>(blueprint.skillLevel.size())) return {0, 0};
    const auto &[progress, maximum] = blueprint.skillLevel[skill];
    const int half = maximum / 2;
    return {progress < half ? progress : progress - half, half};
}

// Despite its name, level is stored as raw progress points, not as a level from 1 to 3.
void CrewMember::SetSkillProgress(int skill, int level)
{
    if (!ValidSkill(skill) || skill >= static_cast<int>(blueprint.skillLevel.size())) return;
    blueprint.skillLevel[skill].first = level;
}

float CrewMember::GetSkillModifier(int skill) const { return getSkillBonus(skill, GetSkillLevel(skill)); }

void CrewMember::InitializeSkills()
{
    for (int i = 0; i < 6 && i < static_cast<int>(blueprint.skillLevel.size()); ++i) {
        if (blueprint.skillLevel[i].first >= blueprint.skillLevel[i].second / 2) skillUp[0][i].Start(0.0f);
    }
}

bool CrewMember::BadAtCombat() { return GetDamageMultiplier() < 1.0f || health.second < 100.0f; }

/*--------------------------------- Health --------------------------------*/

bool CrewMember::DirectModifyHealth(float amount)
{
    // Health at zero is final here: healing cannot lift it, and the killing blow returns true just
    // once because later calls stop at this line.
    if (health.first <= 0.0f) return false;
    const float old = health.first;
    const float now = std::clamp(old + amount, 0.0f, health.second);
    health.first = now;
    if (amount != 0.0f && now < health.second) lastHealthChange = 2.0f;
    // An enemy that drops to zero while burning aboard the enemy ship, with a player's member as
    // its target.
    if (now <= 0.0f && iOnFire != 0 && crewTarget && crewTarget != blockingDoor && iShipId != 0 &&
        currentShipId != 0 && !IsDrone() && crewTarget->iShipId == 0) {
        AchievementTracker::Tracker.SetAchievement("ACH_ROCK_FIRE", false, true);
    }
    // Sounds only on crossing the limit, not on each hit below it. Fractions are cut off first, so
    // falling from 26.4 to 25.9 counts as 26 to 25 and plays.
    if (iShipId == 0 && !IsDrone() && static_cast<int>(old) > 25 && static_cast<int>(now) <= 25) {
        SoundControl::Sounds.PlaySoundMix("lowCrewHealth", -1.0f, false);
    }
    return now <= 0.0f;
}

// Takes a rate and scales it by Speed(), while DirectModifyHealth takes a finished amount.
// UpdateHealth scales its own amounts and so must call the direct one.
void CrewMember::ModifyHealth(float amount) { DirectModifyHealth(amount * Speed()); }

void CrewMember::UpdateHealth()
{
    // Damage grows with the fire count: 2 gives -0.266 times Speed().
    if (iOnFire > 0 && CanBurn()) DirectModifyHealth(static_cast<float>(iOnFire) * -0.133f * Speed());
    if (bSuffocating && !IsAnaerobic()) {
        // The equipment value multiplies the loss, so 0.5 would halve the suffocation damage and 1
        // leaves it whole.
        const float masks = HasEquipment("O2_MASKS") ? GetAugmentationValue("O2_MASKS") : 1.0f;
        DirectModifyHealth(GetSuffocationModifier() * -0.4f * masks * Speed());
    }
    // Rates up to 1 are used as they are; above that, 2 becomes 1.5 and 3 stays 3. A negative rate
    // passes straight through and harms. Drones get a fifth of the effect either way.
    float rate = fMedbay;
    if (rate > 1.0f) rate = (rate - 1.0f) * 1.5f;
    if (IsDrone()) rate *= 0.2f;
    DirectModifyHealth(rate * 0.4f * Speed());
}

// Also true at full health while suffocating, burning or facing a target other than the blocking
// door, so that healing can offset damage as it comes.
bool CrewMember::CanHeal()
{
    return health.first < health.second || (bSuffocating && !IsAnaerobic()) || iOnFire > 0 ||
           (crewTarget && crewTarget != blockingDoor);
}

// A member that cannot heal gets no positive rate, but a harmful negative one still goes through.
void CrewMember::SetMedbay(float medbay) { fMedbay = CanHeal() ? medbay : std::min(medbay, 0.0f); }

// Raises current and maximum health together: 100 of 100 with a boost of 15 becomes 115 of 115.
// Lowering it only caps current health, so 60 of 115 goes back to 60 of 100.
void CrewMember::SetHealthBoost(int val)
{
    if (val == healthBoost) return;
    const int difference = val - healthBoost;
    health.second += static_cast<float>(difference);
    if (difference < 1) {
        health.first = std::min(health.first, health.second);
    } else {
        health.first += static_cast<float>(difference);
    }
    healthBoost = val;
    if (val == 0) health.second = static_cast<float>(GetMaxHealth());
}

// The living never show 0: a health of 0.4, or even 0 while the death animation runs, reads as 1.
int CrewMember::GetIntegerHealth()
{
    if (bDead) return 0;
    return std::max(1, static_cast<int>(health.first));
}

// Stuns do not add up: 2 on top of a remaining 3 leaves 3.
void CrewMember::Stun(float length) { fStunTime = std::max(fStunTime, length); }

/*--------------------------------- Fights --------------------------------*/

void CrewMember::SetCurrentTarget(CrewTarget *target, bool force)
{
    // A member that cannot fight may still target the door in its way; anything else clears its
    // target.
    if (!CanFight() && target != blockingDoor) {
        crewTarget = nullptr;
        return;
    }
    // Without force, a new target must have a strictly higher priority to replace the present one,
    // so equals do not make the member switch back and forth. Null always clears.
    if (crewTarget && !force) {
        if (!target) {
            crewTarget = nullptr;
        } else if (target->GetPriority() > crewTarget->GetPriority()) {
            crewTarget = target;
        }
        return;
    }
    crewTarget = target;
}

// Turns the animation's damage into a hit on the target. Aim is refreshed on every call with a
// usable target, before the damage test, so the member keeps tracking it between blows.
void CrewMember::Fight()
{
    if (!crewTarget) return;
    if (!crewTarget->ValidTarget(currentShipId) || !crewTarget->InsideRoom(iRoomId)) SetCurrentTarget(nullptr, false);
    if (!crewTarget || !(CanFight() || crewTarget == blockingDoor)) return;

    const float damage =
        crewAnim->GetDamageDone() * GetDamageMultiplier() * fMindDamageBoost * GetSkillModifier(5);
    const Point aim = crewTarget->GetPosition();
    currentTarget = Pointf(static_cast<float>(aim.x), static_cast<float>(aim.y) + crewTarget->PositionShift() - 3.0f);
    crewAnim->bExactShooting = crewTarget->ExactTarget();

    // Enemies use their special power by themselves: only against crew, with more than half their
    // health left, and in a room that is not already locked.
    if (!bDead && crewTarget->IsCrew() && HasSpecialPower() && PowerReady() && iShipId != 0 &&
        health.first > 0.5f * health.second && ValidRoom(iRoomId) && !ship->RoomLocked(iRoomId)) {
        ActivatePower();
    }

    if (damage <= 0.0f) return;
    // True means the target was finished by this hit. It is then released, as is a target that
    // does not take several shots in a row.
    if (crewTarget->ApplyDamage(-damage)) {
        if (crewTarget->IsCrew()) {
            auto *victim = dynamic_cast<CrewMember *>(crewTarget);
            if (iShipId == 0 && currentShipId != 0 && victim && !victim->IsDrone() && victim->iOnFire > 0) {
                AchievementTracker::Tracker.SetAchievement("ACH_ROCK_FIRE", false, true);
            }
            // Downing a cloned victim gives neither a kill nor combat skill, though it still adds
            // to the boarding goal below.
            if (!crewTarget->IsCloned()) {
                stats.stat[STAT_KILLS] += 1;
                IncreaseSkill(5);
            }
            // Tested before the increment below, so the count must already stand at 4 when this
            // victim falls.
            if (IsDrone() && GetIntruder() && iShipId == 0 && boardingGoal.targetsDestroyed > 3) {
                AchievementTracker::Tracker.SetAchievement("ACH_BOARDING_DRONE", false, true);
            }
            boardingGoal.targetsDestroyed += 1;
        }
        SetCurrentTarget(nullptr, false);
    } else if (!crewTarget->MultiShots()) {
        SetCurrentTarget(nullptr, false);
    }
}

/*---------------------------- The frame update ---------------------------*/

namespace {

// Runs a looping effect while `on`, else stops it.
void RunEffect(Animation &effect, bool on)
{
    if (!on) {
        effect.Stop();
        return;
    }
    if (!effect.Running()) effect.Start(true);
    effect.Update();
}

}  // namespace

// Order matters: movement, fight and skills come first, then the death check, and only the living
// go on to health, repair, effects and animation. Once dead, a member just has its slot and task
// kept clear.
void CrewMember::OnLoop()
{
    if (bDead) {
        EmptySlot();
        ClearTask();
        return;
    }
    // Mind control is what holds a health or damage boost; as soon as it ends, the next frame
    // takes both back.
    if (!bMindControlled) {
        SetHealthBoost(0);
        health.second = static_cast<float>(GetMaxHealth());
    }
    // SetSkillProgress stores any value, and GetSkillLevel gives level 3 only on exact equality,
    // so excess progress is cut back here.
    for (auto &[progress, maximum] : blueprint.skillLevel) progress = std::min(progress, maximum);

    if (fStunTime > 0.0f) {
        fStunTime -= Speed() * 0.0625f;
        if (fStunTime <= 0.0f) fStunTime = 0.0f;
    }
    if (!bMindControlled) fMindDamageBoost = 1.0f;
    // Refreshed on each frame of life and left alone after death, when OnLoop returns earlier;
    // from then on only Kill and SetCloneReady change it.
    clone_ready = HasEquipment("clonebay") > 0;
    if (EventSystem::EventManager.PollEvent(EVENT_DODGE) > 0 && usingSkill == 0) stats.stat[STAT_EVASIONS] += 1;
    if (levelUp.Running()) {
        levelUp.Update();
        if (levelUp.Done()) levelUp.Stop(false);
    }
    // Without a slot there is no place to move from or fight in, so the rest of the frame, the
    // death check included, is skipped.
    if (currentSlot.roomId < 0 || currentSlot.slotId < 0) return;

    MovementBeforeFight();
    Fight();
    const bool moving = MovementAfterFight();
    CheckSkills();

    // Zero health does not kill at once. It is passed to the animation below, and the member
    // counts as dead on a later frame, when the animation reports it.
    bDead = crewAnim->Dead();
    if (bDead) {
        fStunTime = 0.0f;
        if (last_door) {
            last_door->FakeClose();
            last_door = nullptr;
        }
        StopRepairing();
        // Its equipment stays in place if a clone is to come back for it.
        if (!clone_ready) RemoveEquipment(type, false);
        EmptySlot();
        ClearTask();
        bMindControlled = false;
        return;
    }

    // Health stands still during a teleport, so fire, lack of air and the medbay have no effect in
    // transit.
    if (!Teleporting()) UpdateHealth();
    if (!bFrozen && fStunTime <= 0.0f) UpdateRepair();

    crewAnim->bSharedSpot = bSharedSpot;
    lastHealthChange -= Speed() * 0.0625f;

    RunEffect(healing, fMedbay > 0.0f);
    RunEffect(stunned, fStunTime > 0.0f);
    RunEffect(stunIcon, fStunTime > 0.0f);
    RunEffect(mindControlled, bMindControlled);

    crewAnim->OnUpdate(Pointf(x, y), moving, bFighting || Sabotaging(), currentRepair && CanRepair(),
                       health.first <= 0.0f, iOnFire != 0);
    crewAnim->bDoorTarget = crewTarget && crewTarget == blockingDoor;

    if (health.first <= 0.0f && iShipId != 0 && !IsDrone() && !IsAnaerobic() && bSuffocating) {
        AchievementTracker::Tracker.SetFlag("suffocated_crew");
    }
    crewAnim->bTyping = bActiveManning;
    crewAnim->OnUpdateEffects();

    stats.name = GetLongName();
    stats.species = GetSpecies();
    stats.male = blueprint.male;
    if (IsDrone() || iShipId != 0) return;
    int masteries = 0;
    // Each skill can add two: one for level 2 and one for level 3.
    for (const auto &[levelTwo, levelThree] : skillsEarned) masteries += int(levelTwo) + int(levelThree);
    stats.stat[STAT_MASTERIES] = masteries;
    ScoreKeeper::Keeper.UpdateCrewStat(stats);
}

/*------------------------ Death, cloning, control ------------------------*/

void CrewMember::Kill(bool noClone)
{
    fStunTime = 0.0f;
    health.first = 0.0f;
    bDead = true;
    StopRepairing();
    bFighting = false;
    if (last_door) {
        last_door->FakeClose();
        last_door = nullptr;
    }
    ClearTask();
    EmptySlot();
    // A clone-ready member keeps its equipment and its clone_ready flag. Otherwise both go, and
    // the flag must be cleared so that the registry stops holding a place for it.
    if (clone_ready && !noClone) {
        bMindControlled = false;
        return;
    }
    clone_ready = false;
    RemoveEquipment(type, false);
    bMindControlled = false;
}

void CrewMember::SetCloneReady(bool val)
{
    clone_ready = val;
    // Losing the clone while already dead makes the death final, so the equipment goes now, as it
    // would have at death.
    if (bDead && !val) RemoveEquipment(type, false);
}

void CrewMember::SetDeathNumber(int val)
{
    iDeathNumber = val;
    // Keeps the counter above every number set here: setting 7 with the counter at 3 moves it to
    // 8, so the next death sorts after this one.
    if (val >= iDeathCount) iDeathCount = val + 1;
}

void CrewMember::Clone()
{
    bOutOfGame = false;
    bDead = false;
    fStunTime = 0.0f;
    // Must come before the skill loss and the bCloned line, since it stops the skill glows and
    // clears bCloned.
    Restart();
    for (int i = 0; i < 6 && i < static_cast<int>(blueprint.skillLevel.size()); ++i) {
        auto &[progress, maximum] = blueprint.skillLevel[i];
        // A tenth of the maximum, rounded down but at least 1: a maximum of 55 costs 5 points, and
        // progress 3 then falls to 0 rather than below.
        const int loss = std::max(1, static_cast<int>(static_cast<float>(maximum) * 0.1f));
        const int before = progress;
        if (progress >= loss) {
            progress -= loss;
        } else if (progress > 0) {
            progress = 0;
        }
        if (progress < before) skillUp[1][i].Start(0.0f);
    }
    crewAnim->StartTeleportArrive();
    SoundControl::Sounds.PlaySoundMix("cloneArrive", -1.0f, false);
    bCloned = true;
}

void CrewMember::Restart()
{
    // Maximum health is read afresh before current health is filled from it.
    health.second = static_cast<float>(GetMaxHealth());
    health.first = health.second;
    bDead = false;
    crewAnim->Restart();
    iOnFire = 0;
    bSuffocating = false;
    last_door = nullptr;
    if (currentRepair) StopRepairing();
    path.distance = -1.0f;
    new_path = false;
    crewTarget = nullptr;
    // Converting to the grid and back snaps the member to its cell, and 17 is added on each axis.
    // The goal is set to the same point so that no old movement carries on.
    const Point cell = ShipGraph::TranslateFromGrid(ShipGraph::TranslateToGrid(GetPosition()));
    x = goal_x = static_cast<float>(cell.x + 17);
    y = goal_y = static_cast<float>(cell.y + 17);
    levelUp.Stop(false);
    for (auto &list : skillUp) {
        for (AnimationTracker &glow : list) glow.Stop(false);
    }
    bCloned = false;
}

bool CrewMember::OnInit()
{
    width = 30;
    last_door = nullptr;
    bDead = false;
    return true;
}

void CrewMember::SetMindControl(bool val)
{
    if (val != bMindControlled) {
        // The dead, the dying and those out of the game hold no place to change, so only the flag
        // is set.
        if (bDead || Dying() || bOutOfGame) {
            bMindControlled = val;
        } else {
            // The old slot is given up before the flag changes and the new one sought after it, so
            // each step runs under the matching allegiance. If no move to the new slot is
            // possible, the member is at least put in its room.
            EmptySlot();
            bMindControlled = val;
            const Slot slot = FindSlot(iRoomId, -1, true);
            if (!MoveToRoom(slot.roomId, slot.slotId, true) && ship) SetRoom(slot.roomId);
        }
    }
    // Done even when the value did not change: any call takes the member off its console and ends
    // its medbay rate.
    bActiveManning = false;
    currentSystem = nullptr;
    fMedbay = 0.0f;
}

// Reading clears the flag, so each resistance is reported once.
bool CrewMember::GetResisted()
{
    const bool resisted = bResisted;
    bResisted = false;
    return resisted;
}

void CrewMember::StartTeleport() { crewAnim->StartTeleport(); }

void CrewMember::StartTeleportArrive() { crewAnim->StartTeleportArrive(); }

void CrewMember::CheckForTeleport()
{
    if (!crewAnim->TeleportArrived()) return;
    SetCurrentTarget(nullptr, false);
    // The slot is released while currentShipId still names the ship being left; -1 then marks the
    // member as aboard neither.
    EmptySlot();
    currentShipId = -1;
}
