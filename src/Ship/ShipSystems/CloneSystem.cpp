/*
 * Turns bay power into growth for the crew waiting in the factory's list, or lack of power into a
 * countdown against them. With power, OnLoop advances fTimeToClone for the front of the list and
 * at the goal leaves that crew member in clone, for CloneReady to hand out. Without power it drops
 * the growth and runs fDeathTime, which ends by striking off the back of the list. A negative time
 * means that no clone or countdown is under way. Crew are only pointed to here, not created or
 * deleted.
 */
#include "Ship/ShipSystems/CloneSystem.h"

#include "Ship/CrewAnimation.h"
#include "Ship/CrewMember.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipGraph.h"
#include "Utilities/AnimationControl.h"
#include "Utilities/CFPS.h"
#include "Utilities/FileHelper.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

float Step()
{
    // Seconds one tick adds: 0.0625 at speed factor 1, so a 12-second clone takes 192 ticks.
    return CFPS::FPSControl.GetSpeedFactor() * 0.0625f;
}

}  // namespace

CloneSystem::CloneSystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower)
{
    bottom = ResourceControl::GlobalResources.GetImageId("ship/interior/clone_bottom.png");
    top = ResourceControl::GlobalResources.GetImageId("ship/interior/clone_top.png");
    gas = ResourceControl::GlobalResources.GetImageId("ship/interior/clone_gas.png");
}

CloneSystem::~CloneSystem()
{
    SoundControl::Sounds.UpdateSoundLoop("cloneBroken", 0.0f);
}

int CloneSystem::WorkingPower()
{
    if (bUnderAttack && iHackEffect >= 2) return 0;
    // The clamp keeps the result a valid index into the four entries of CLONE_TIME.
    return std::clamp(GetEffectivePower(), 0, 3);
}

Pointf CloneSystem::PodPosition()
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    if (!graph) return Pointf(0.0f, 0.0f);
    return Pointf(graph->GetSlotWorldPosition(slot, GetRoomId()));
}

CrewMember *CloneSystem::CloneReady()
{
    CrewMember *ready = clone;
    // Cleared on the way out, so a second call cannot revive the same crew member again.
    clone = nullptr;
    if (ready) ready->Clone();
    return ready;
}

float CloneSystem::GetProgress()
{
    if (!Powered() || fTimeToClone < 0.0f) return 0.0f;
    return fTimeToClone / fTimeGoal;
}

float CloneSystem::GetDeathProgress() const
{
    return fDeathTime < 0.0f ? 0.0f : fDeathTime / DEATH_TIME;
}

void CloneSystem::OnLoop()
{
    ShipSystem::OnLoop();
    std::vector<CrewMember *> waiting;
    CrewMemberFactory::Factory.GetCloneReadyList(waiting, iShipId == 0);

    const int power = WorkingPower();
    // Going from power 1 to 2 with 6 of 12 seconds done leaves 4.5 of 9. At power 0 the old goal
    // stays, so entry 0 of the table does not become a goal here.
    if (power >= 1 && fTimeGoal != CLONE_TIME[power]) {
        // A change of power keeps the part of the clone already grown; a goal
        // of 0 (only a damaged record holds one) starts the clone afresh.
        fTimeToClone = fTimeGoal > 0.0f ? fTimeToClone / fTimeGoal * CLONE_TIME[power] : 0.0f;
        fTimeGoal = CLONE_TIME[power];
    }

    if (!waiting.empty() && power >= 1) {
        if (fTimeToClone < 0.0f) fTimeToClone = 0.0f;
        fTimeToClone += Step();
        if (fTimeToClone >= fTimeGoal) {
            clone = waiting.front();
            // Marks the gap between clones: GetProgress answers 0, and the next powered tick with
            // someone waiting starts again from 0.
            fTimeToClone = -1.0f;
        }
        const std::string name = waiting.front()->GetSpecies() + "_clone";
        auto found = cloneAnimations.find(name);
        if (found == cloneAnimations.end()) {
            Animation body = AnimationControl::Animations.GetAnimation(name);
            const Pointf pod = PodPosition();
            body.position = Pointf(pod.x - 17.0f, pod.y - 9.0f);
            body.SetLoop(true, 0.0f);
            found = cloneAnimations.emplace(name, std::move(body)).first;
        }
        // Adding to a std::map does not move its other elements, so this pointer stays good from
        // tick to tick.
        currentCloneAnimation = &found->second;
        currentCloneAnimation->Start(false);
        // The frame shown follows the growth and not the animation's own running time, so it also
        // keeps step when the goal changes.
        currentCloneAnimation->SetProgress(GetProgress());
        fDeathTime = -1.0f;
    } else {
        if (currentCloneAnimation) currentCloneAnimation->Stop();
        // Even a single tick without power loses all growth so far.
        fTimeToClone = 0.0f;
        if (power >= 1 || waiting.empty()) {
            fDeathTime = -1.0f;
        } else {
            if (fDeathTime < 0.0f) fDeathTime = 0.0f;
            // The backup holds the dead indefinitely: no countdown, no alarm.
            if (!HasEquipment("BACKUP_DNA")) {
                fDeathTime += Step();
                // In steps of 0.0625 the 48th tick reaches exactly 3.0 and the 49th passes it.
                // Each countdown costs one crew member; the reset lets a new one start for those
                // left.
                if (fDeathTime > DEATH_TIME) {
                    waiting.back()->SetCloneReady(false);
                    fDeathTime = -1.0f;
                }
                if (iShipId == 0) SoundControl::Sounds.UpdateSoundLoop("cloneBroken", 1.0f);
                // Leaves here because the last line of the method would silence the alarm again.
                return;
            }
        }
    }
    if (iShipId == 0) SoundControl::Sounds.UpdateSoundLoop("cloneBroken", 0.0f);
}

void CloneSystem::OnRenderFloor()
{
    if (slot == -1) return;
    const Pointf pod = PodPosition();
    const int x = static_cast<int>(pod.x) - 17;
    const int y = static_cast<int>(pod.y) - 17;
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Drawn from the back forward: the body and gas lie between the two halves of the pod.
    ResourceControl::GlobalResources.RenderImage(bottom, x, y, 0, white, 1.0f, false);
    if (Powered() && currentCloneAnimation && currentCloneAnimation->Running()) {
        currentCloneAnimation->OnRender(1.0f, white, false);
        ResourceControl::GlobalResources.RenderImage(gas, x, y, 0, white, 1.0f, false);
    }
    ResourceControl::GlobalResources.RenderImage(top, x, y, 0, white, 1.0f, false);
}

void CloneSystem::RenderCloneIcon(int index)
{
    std::vector<CrewMember *> waiting;
    CrewMemberFactory::Factory.GetCloneReadyList(waiting, iShipId == 0);
    // Index 0 is the crew member OnLoop is growing, as both use the same list.
    if (index < 0 || index >= static_cast<int>(waiting.size())) return;
    if (waiting[static_cast<size_t>(index)]->crewAnim) waiting[static_cast<size_t>(index)]->crewAnim->RenderIcon(false);
}

void CloneSystem::Save(int file)
{
    FileHelper::writeFloat(file, fTimeToClone);
    FileHelper::writeFloat(file, fTimeGoal);
    FileHelper::writeFloat(file, fDeathTime);
}

void CloneSystem::Load(int file)
{
    fTimeToClone = FileHelper::readFloat(file);
    // Held in a local until checked, so a rejected goal leaves fTimeGoal as it was. The upper
    // limit works out as 12, and the negated test below also turns away NaN.
    const float goal = FileHelper::readFloat(file);
    fDeathTime = FileHelper::readFloat(file);
    // The goal is always one of the bay's clone times.
    const float longest = *std::max_element(std::begin(CLONE_TIME), std::end(CLONE_TIME));
    if (!FileHelper::fileDamaged() && !(goal > 0.0f && goal <= longest)) {
        FileHelper::noteDamage("Damaged file: clone bay's goal of " + std::to_string(goal) + " s\n");
        return;
    }
    fTimeGoal = goal;
}
