/*
 * Takes crew over for a limited time and hands them back. QueueMindControl stores the candidates,
 * the next OnLoop filters them and picks at random, and the same loop then runs the timer, drops
 * crew who no longer count and renews their boosts. ReleaseCrew is the common way out: it frees
 * those held, starts the cool-down lock and sets both halves of controlTimer equal, which is what
 * marks the system as idle.
 */
#include "Ship/ShipSystems/MindSystem.h"

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/SoundControl.h"

#include <algorithm>

namespace {

void PlaySound(const char *name)
{
    SoundControl::Sounds.PlaySoundMix(name, -1.0f, false);
}

// A crew member still playing the death animation already counts as dead, so nobody is taken over
// or kept in that state.
bool DyingOrDead(CrewMember *crew)
{
    return crew->IsDead() || (crew->crewAnim && crew->crewAnim->GetStatus() == CrewAnimation::ANIM_DYING);
}

}  // namespace

MindSystem::MindSystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower)
{
}

MindSystem::~MindSystem() = default;

// Sides are split into ship 0 and all others, so two different non-zero ids count as the same
// side.
bool MindSystem::OurSide(const CrewMember *crew) const
{
    return (crew->iShipId == 0) == (iShipId == 0);
}

int MindSystem::GetMindPowerLevel()
{
    const int level = Hacked() ? healthState.first : GetEffectivePower();
    return std::clamp(level, 0, 3);
}

int MindSystem::GetControlLimit()
{
    return MIND_CONTROL_COUNT[GetMindPowerLevel()];
}

// 3.5 elapsed of 14 leaves 0.75; an idle system gives 0, as both halves are equal.
float MindSystem::GetControlProgress() const
{
    return (controlTimer.second - controlTimer.first) / controlTimer.second;
}

bool MindSystem::CanUse()
{
    return bCanUse && !CompletelyDestroyed() && (Powered() || Hacked());
}

void MindSystem::SetArmed(int armed)
{
    if (armed != MIND_CONTROL || !CanUse() || GetLocked()) {
        iArmed = MIND_NONE;
        return;
    }
    iArmed = Functioning() ? MIND_CONTROL : MIND_NONE;
    if (iArmed == MIND_CONTROL) {
        queuedCrew.clear();
        iQueuedTarget = iQueuedShip = -1;
    }
}

void MindSystem::QueueMindControl(const std::vector<CrewMember *> &crew, int room, int shipId)
{
    iQueuedTarget = room;
    queuedCrew = crew;
    iArmed = MIND_NONE;
    iQueuedShip = shipId;
}

// Also locks when nobody is held, so callers that want the system ready must call LockSystem(0)
// afterwards, as Jump does.
void MindSystem::ReleaseCrew()
{
    for (CrewMember *crew : controlledCrew) {
        crew->SetMindControl(false);
        PlaySound("mindControlEnd");
    }
    controlledCrew.clear();
    LockSystem(MIND_CONTROL_LOCK[GetMindPowerLevel()]);
    controlTimer.first = controlTimer.second;
}

void MindSystem::SetHackingLevel(int level)
{
    // Only crossing level 2 matters; a change between 0 and 1 frees nobody. ReleaseCrew runs
    // before iHackEffect changes, so its lock is still chosen by the old working level.
    const bool wasHacked = iHackEffect >= 2;
    if (level < 2 && wasHacked) {
        ReleaseCrew();
    } else if (level >= 2 && !wasHacked) {
        // The sides turn around: whoever is held now goes free at once.
        ReleaseCrew();
        // Undoes the lock ReleaseCrew has just set, so the system can be used at once; when the
        // hack ends, that lock is left to run.
        LockSystem(0);
    }
    iHackEffect = level;
}

void MindSystem::Jump()
{
    StopHacking();
    ReleaseCrew();
    LockSystem(0);
}

void MindSystem::InitiateMindControl()
{
    std::vector<CrewMember *> candidates;
    // Emptying the queue first means an attempt that finds nobody is used up and not retried each
    // frame.
    candidates.swap(queuedCrew);
    iQueuedTarget = iQueuedShip = -1;

    const bool hacked = Hacked();
    const bool bypass = HasEquipment("ZOLTAN_BYPASS") != 0;
    std::erase_if(candidates, [&](CrewMember *crew) {
        if (crew->IsDrone()) return true;
        // Enemies not yet held, or our own held by the enemy; a hacked system
        // takes the other side.
        const bool wanted = OurSide(crew) != hacked ? crew->IsMindControlled() : !crew->IsMindControlled();
        if (!wanted || DyingOrDead(crew)) return true;
        // Super shields protect crew aboard another ship only; those aboard this one can still be
        // picked.
        return bSuperShields && crew->currentShipId != iShipId && !bypass;
    });

    const bool anyOpen = std::any_of(candidates.begin(), candidates.end(),
                                     [](CrewMember *crew) { return !crew->IsTelepathic(); });
    // With only telepaths left the attempt ends here, before any lock or resist mark, so it costs
    // nothing.
    if (!anyOpen) return;
    std::erase_if(candidates, [](CrewMember *crew) {
        if (!crew->IsTelepathic()) return false;
        crew->SetResisted(true);
        return true;
    });

    LockSystem(-1);
    controlTimer.first = 0.0f;

    const int limit = MIND_CONTROL_COUNT[GetMindPowerLevel()];
    for (int n = 0; n < limit && !candidates.empty(); ++n) {
        // Each pick leaves the list, so nobody is drawn twice and the loop ends when the
        // candidates run out.
        const auto at = candidates.begin() + Globals::RNG.Get() % static_cast<int>(candidates.size());
        CrewMember *crew = *at;
        candidates.erase(at);
        if (!crew->IsMindControlled()) {
            crew->SetMindControl(true);
            controlledCrew.push_back(crew);
            PlaySound("mindControl");
        } else {
            // A freed crew member is not added to controlledCrew. If nobody else was taken, OnLoop
            // finds the list empty in this same frame and goes straight to the cool-down.
            crew->SetMindControl(false);
            PlaySound("mindControlEnd");
        }
    }
}

void MindSystem::OnLoop()
{
    ShipSystem::OnLoop();
    if (!queuedCrew.empty()) InitiateMindControl();

    if (InUse()) {
        controlTimer.first += CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
        if (controlTimer.first >= controlTimer.second) {
            ReleaseCrew();
            controlTimer.first = controlTimer.second;
        }
    }

    const int level = GetMindPowerLevel();
    // Lets go of one per frame when the level allows fewer; the sweep below then removes that
    // entry, as it is no longer controlled.
    if (static_cast<int>(controlledCrew.size()) > MIND_CONTROL_COUNT[level]) {
        controlledCrew.front()->SetMindControl(false);
        PlaySound("mindControlEnd");
    }

    std::erase_if(controlledCrew, [](CrewMember *crew) {
        return crew->OutOfGame() || DyingOrDead(crew) || !crew->IsMindControlled();
    });
    // Written anew each frame, so the boosts follow a change of level during a control.
    for (CrewMember *crew : controlledCrew) {
        crew->SetHealthBoost(static_cast<int>(HEALTH_BOOST[level]));
        crew->SetDamageBoost(DAMAGE_BOOST[level]);
    }

    if (controlledCrew.empty() && InUse()) ReleaseCrew();

    // An idle timer moves both halves together, or InUse would turn true. A running one keeps its
    // elapsed time: 10 of 14 becomes 10 of 20 at level 2, while 18 of 20 cut to 14 ends on the
    // next frame.
    const float goal = MIND_CONTROL_TIMER[level];
    if (controlTimer.second != goal) {
        if (!InUse()) controlTimer.first = goal;
        controlTimer.second = goal;
    }
}

void MindSystem::Save(int file)
{
    FileHelper::writeFloat(file, controlTimer.first);
    FileHelper::writeFloat(file, controlTimer.second);
}

void MindSystem::Load(int file)
{
    controlTimer.first = FileHelper::readFloat(file);
    controlTimer.second = FileHelper::readFloat(file);
    controlledCrew.clear();
    std::vector<CrewMember *> everyone;
    CrewMemberFactory::Factory.GetCrewList(everyone, 2, true);
    const bool hacked = Hacked();
    for (CrewMember *crew : everyone) {
        // Unless hacked, this system can only be holding the other side's crew; our own controlled
        // crew are held by the enemy and must not be listed here.
        if (crew->IsMindControlled() && (hacked || !OurSide(crew))) controlledCrew.push_back(crew);
    }
}
