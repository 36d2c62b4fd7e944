/*
 * Keeps the ship's drones in slots, shares the system's bars among them, and launches, recalls and
 * rebuilds them. Power moves by whole drones: PowerDrone has TakePowerFor check and take the bars,
 * then FinishPowering switches the drone on and, for a launch, uses up a part. FitPower and
 * ForceDecreasePower shut drones off from the last slot backwards, so the first slots keep power
 * longest. OnLoop deals with bonus bars, retries, hacking, losses and recalls, and ends with a fit
 * to the maximum. Drones are held by pointer and not deleted here.
 */
#include "Ship/ShipSystems/DroneSystem.h"

#include "Gameplay/AchievementTracker.h"
#include "Gameplay/Drone.h"
#include "Gameplay/World/Blueprint.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <utility>

namespace {

std::string EquipmentName(const Drone *drone)
{
    return drone->blueprint ? drone->blueprint->GetEquipmentName() : std::string();
}

}  // namespace

int DroneSystem::StringToDrone(const std::string &type)
{
    static const struct {
        const char *word;
        int type;
    } types[] = {{"DEFENSE", 0}, {"COMBAT", 1}, {"REPAIR", 2},      {"BATTLE", 3},
                 {"BOARDER", 4}, {"SHIP_REPAIR", 5}, {"SHIELD", 7}};
    // An unknown word answers -1. The numbers have a gap, so they cannot serve as positions in the
    // table.
    for (const auto &t : types) {
        if (type == t.word) return t.type;
    }
    return -1;
}

// Both flag lists are sized from at least 0, since a negative count would convert to an enormous
// vector size. slot_count keeps the value as given; with a negative one AddDrone finds no room.
DroneSystem::DroneSystem(int roomId, int shipId, int startingPower, int slotCount)
    : ShipSystem(SYSTEM_DRONES, roomId, shipId, startingPower), userPowered(std::max(slotCount, 0), false),
      slot_count(slotCount), repowerList(std::max(slotCount, 0), false)
{
}

/*--------------------------------- Slots ---------------------------------*/

int DroneSystem::SlotOf(const Drone *drone) const
{
    for (size_t i = 0; i < drones.size(); ++i) {
        if (drones[i] == drone) return static_cast<int>(i);
    }
    return -1;
}

Drone *DroneSystem::AddDrone(Drone *drone, int slot)
{
    // The loops over drones use entries without a null test, which rests on null being refused
    // here.
    if (!drone) return nullptr;
    drone->SetCurrentShip(iShipId);
    // An occupied slot is exchanged, and the old drone, switched off, goes back to the caller. Any
    // other number, such as -1, appends while there is room. Null comes back both after appending
    // and when the system is full.
    if (slot >= 0 && slot < static_cast<int>(drones.size())) {
        Drone *old = drones[slot];
        RemoveEquipment(EquipmentName(old), false);
        if (old->GetPowered()) UnpowerDrone(old);
        old->SetDeployed(false);
        drones[slot] = drone;
        AddEquipment(EquipmentName(drone));
        return old;
    }
    if (static_cast<int>(drones.size()) >= slot_count) return nullptr;
    // Counted only once it is really held: events read the count.
    drones.push_back(drone);
    AddEquipment(EquipmentName(drone));
    return nullptr;
}

void DroneSystem::DroneRemoval(Drone *drone)
{
    if (!drone) return;
    RemoveEquipment(EquipmentName(drone), false);
    if (drone->GetPowered()) UnpowerDrone(drone);
    drone->SetDeployed(false);
}

Drone *DroneSystem::RemoveDrone(int slot)
{
    Drone *drone = GetDrone(slot);
    if (!drone) return nullptr;
    DroneRemoval(drone);
    // Later drones move down one slot, so slot numbers noted earlier may no longer fit.
    drones.erase(drones.begin() + slot);
    return drone;
}

Drone *DroneSystem::GetDrone(int slot)
{
    if (slot < 0 || slot >= static_cast<int>(drones.size())) return nullptr;
    return drones[slot];
}

int DroneSystem::GetDroneValue(int slot)
{
    Drone *drone = GetDrone(slot);
    return drone && drone->blueprint ? drone->blueprint->desc.cost : 0;
}

void DroneSystem::SwapDrones(int a, int b)
{
    if (!GetDrone(a) || !GetDrone(b)) return;
    std::swap(drones[a], drones[b]);
}

void DroneSystem::ModifyDroneCount(int change)
{
    drone_count = std::max(drone_count + change, 0);
}

/*--------------------------------- Power ---------------------------------*/

bool DroneSystem::UnpowerDrone(Drone *drone)
{
    // Bars go back one at a time. If one cannot, the drone stays marked as powered and the bars
    // already returned are not taken again.
    const int need = drone->GetRequiredPower();
    for (int i = 0; i < need; ++i) {
        if (!RawDecreasePower()) return false;
    }
    drone->SetPowered(false);
    return true;
}

bool DroneSystem::TakePowerFor(Drone *drone)
{
    const bool deployed = drone->GetDeployed();
    if (!drone->CanBeDeployed() && !deployed) return false;
    if (drone->Rebuilding()) return false;
    // Launching takes a part; a drone already out powers again without one.
    if (drone_count < 1 && !deployed) return false;
    const int need = drone->GetRequiredPower();
    // With a maximum of 4 and 3 in use, a drone needing 2 is refused before any battery bar is
    // touched.
    if (GetMaxPower() - powerState.first < need) return false;
    if (iStartingBatteryPower >= need) {
        iStartingBatteryPower -= need;
        return true;
    }
    // Battery bars not yet assigned are spent first: a drone needing 3 with 1 such bar asks
    // RawIncreasePower for 2.
    const int battery = iStartingBatteryPower;
    iStartingBatteryPower = 0;
    if (!RawIncreasePower(need - battery)) {
        // The battery bars stay unassigned for the next drone.
        iStartingBatteryPower = battery;
        return false;
    }
    return true;
}

void DroneSystem::FinishPowering(Drone *drone)
{
    // Call this only after TakePowerFor agreed: it has made sure that a launch has a part to use,
    // which keeps drone_count from dropping below 0.
    const bool launching = !drone->GetDeployed();
    drone->SetPowered(true);
    if (launching) {
        if (iShipId == 0) AchievementTracker::Tracker.SetFlag("used_drone");
        drone_count--;
        drone->SetDestroyed(false, false);
        drone->SetDeployed(true);
        SoundControl::Sounds.PlaySoundMix("droneLaunch", -1.0f, false);
    }
    if (iShipId == 0 && drone->blueprint &&
        (drone->blueprint->typeName == "COMBAT" || drone->blueprint->typeName == "BOARDER")) {
        AchievementTracker::Tracker.SetFlag("offensive_drone");
    }
}

bool DroneSystem::PowerDrone(Drone *drone, bool userDriven, bool)
{
    if (!drone) return false;
    // Answering early keeps a drone that is already on from paying for its bars twice.
    if (drone->GetPowered()) return true;
    if (!TakePowerFor(drone)) return false;
    FinishPowering(drone);
    const int slot = SlotOf(drone);
    if (userDriven && slot >= 0 && slot < static_cast<int>(userPowered.size())) userPowered[slot] = true;
    return true;
}

bool DroneSystem::DePowerDrone(Drone *drone, bool userDriven)
{
    if (!drone || !drone->GetPowered()) return false;
    const int slot = SlotOf(drone);
    if (userDriven && slot >= 0 && slot < static_cast<int>(userPowered.size())) userPowered[slot] = false;
    return UnpowerDrone(drone);
}

bool DroneSystem::ForceIncreasePower(int)
{
    // Powers one whole drone per call, the first in slot order that can take its bars, whatever
    // amount is passed.
    for (Drone *drone : drones) {
        if (drone->GetPowered() || !TakePowerFor(drone)) continue;
        FinishPowering(drone);
        return true;
    }
    return false;
}

bool DroneSystem::ForceDecreasePower(int powerLoss)
{
    for (int i = static_cast<int>(drones.size()) - 1; i >= 0; --i) {
        Drone *drone = drones[i];
        if (!drone->GetPowered()) continue;
        const int held = powerState.first + iBatteryPower;
        // A drone whose bars are gone gives nothing back: counting it would
        // have a caller shutting the system down ask forever.
        if (!UnpowerDrone(drone) && powerState.first + iBatteryPower == held) continue;
        // Whole drones go, so more can be freed than asked: a loss of 1 met by a drone needing 2
        // leaves -1 and counts as done.
        powerLoss -= drone->GetRequiredPower();
        if (powerLoss <= 0) return true;
    }
    return false;
}

void DroneSystem::FitPower()
{
    for (int i = static_cast<int>(drones.size()) - 1; i >= 0; --i) {
        // Tested again before each drone, so no more are shut off than the excess calls for.
        if (GetEffectivePower() <= GetMaxPower()) return;
        if (drones[i]->GetPowered()) UnpowerDrone(drones[i]);
    }
}

void DroneSystem::AddDamage(int amount)
{
    healthState.first = std::max(healthState.first - amount, 0);
    iBonusPower = std::min(iBonusPower, GetMaxPower());
    FitPower();
}

void DroneSystem::CheckMaxPower()
{
    iBonusPower = std::min(iBonusPower, GetMaxPower());
    FitPower();
    ShipSystem::CheckMaxPower();
}

void DroneSystem::ForceBatteryPower(int power)
{
    // This is the part not yet assigned to drones; TakePowerFor draws it down as they take battery
    // bars.
    iStartingBatteryPower = power;
    iBatteryPower = power;
}

void DroneSystem::RemoveBatteryPower()
{
    // Remembers who was on, so that only drones switched off by this call are tried again and
    // those already off stay off.
    std::vector<bool> wasPowered;
    for (Drone *drone : drones) wasPowered.push_back(drone->GetPowered());
    ForceDecreasePower(1);
    for (int i = static_cast<int>(drones.size()) - 1; i >= 0; --i) {
        if (wasPowered[i] && !drones[i]->GetPowered()) PowerDrone(drones[i], false, false);
    }
}

void DroneSystem::SetBonusPower(int amount, int)
{
    iBonusPower = std::min(amount, GetMaxPower());
    UpdateBonusPower();
}

void DroneSystem::UpdateBonusPower()
{
    int bonus = iBonusPower;
    for (size_t i = 0; i < drones.size(); ++i) {
        Drone *drone = drones[i];
        // Shared out in slot order, to unpowered drones too: a bonus of 3 over two drones needing
        // 2 each gives them 2 and 1.
        const int p = std::min(drone->powerRequired, bonus);
        bonus -= p;
        if (drone->GetPowered()) {
            if (p > drone->iBonusPower) {
                // Bonus bars take the place of reactor bars.
                const int extra = p - drone->iBonusPower;
                drone->iBonusPower = p;
                for (int k = 0; k < extra; ++k) RawDecreasePower();
            } else if (p < drone->iBonusPower) {
                // Switched off while the old share is still recorded; the flag then has OnLoop try
                // to bring it back.
                UnpowerDrone(drone);
                drone->iBonusPower = p;
                if (i < repowerList.size()) repowerList[i] = true;
            }
            continue;
        }
        FitPower();
        drone->iBonusPower = p;
        // Only a drone already out comes on by itself when the bonus covers its whole need; one
        // still aboard would use up a part.
        if (p == drone->powerRequired && drone->GetDeployed()) PowerDrone(drone, false, false);
    }
}

/*------------------------------- Recalling -------------------------------*/

void DroneSystem::CheckRecall(Drone *drone, bool jumping)
{
    if (!drone) return;
    // Goes on for a drone that can no longer be deployed or, during a jump, for one that jumps
    // recall.
    if (drone->CanBeDeployed() && !(jumping && drone->RecallOnJump())) return;
    // Must come before SetDeployed(false), after which no drone would count as out and no part
    // would be regained.
    if (drone->CanBeRecovered() && drone->GetDeployed() && !drone->Destroyed() &&
        HasAugmentation("DRONE_RECOVERY") != 0) {
        drone_count++;
    }
    if (iShipId == 0) drone->SetDeployed(false);
    if (drone->GetPowered()) UnpowerDrone(drone);
}

void DroneSystem::Jump()
{
    for (Drone *drone : drones) {
        drone->poweredAtLocation = false;
        CheckRecall(drone, true);
    }
}

void DroneSystem::Restart()
{
    ShipSystem::Restart();
    StopHacking();
    // Runs while the drones are still listed, so their bars are given back. The count is zeroed
    // afterwards because recalls may add recovered parts to it.
    Jump();
    drone_count = 0;
    drones.clear();
}

void DroneSystem::ShipDestroyed()
{
    for (Drone *drone : drones) {
        drone->SetPowered(false);
        drone->SetHacked(0);
    }
}

void DroneSystem::OnLoop()
{
    ShipSystem::OnLoop();
    UpdateBonusPower();

    int poweredCount = 0;
    for (size_t i = 0; i < drones.size(); ++i) {
        Drone *drone = drones[i];
        if (i < repowerList.size()) {
            // One try only: the flag is dropped whether powering works, fails or is barred by a
            // lock.
            if (repowerList[i] && !drone->GetPowered() && !GetLocked()) PowerDrone(drone, false, false);
            repowerList[i] = false;
        }
        drone->SetHacked(bUnderAttack ? iHackEffect : 0);
        drone->UpdateRebuilding();
        if (drone->GetPowered()) {
            drone->poweredAtLocation = true;
            poweredCount++;
        }
        if (!drone->GetDeployed() && i < userPowered.size()) userPowered[i] = false;
        if (drone->Destroyed() && drone->GetDeployed()) {
            // Shot down: back to the ship, and the rebuild timer starts.
            drone->SetDestroyed(true, true);
            // With this cleared, CheckRecall below cannot pay back a part for a drone that was
            // shot down.
            drone->SetDeployed(false);
            drone->SetDestroyed(false, false);
            UnpowerDrone(drone);
            // Switches it off even if UnpowerDrone stopped at a bar it could not return.
            drone->SetPowered(false);
        }
        CheckRecall(drone, false);
    }
    if (poweredCount > 2 && iShipId == 0) AchievementTracker::Tracker.SetAchievement("ACH_ROBOTIC", false, true);

    FitPower();
}
