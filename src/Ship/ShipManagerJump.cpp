/*
 * Moves a ship between beacons and resets per-beacon state along the way. Departure sets bJumping
 * and runs the jump animation forward; arrival runs it in reverse, and for ship 0 the flag clears
 * when that reverse run ends. SetSafe fills the jump timer and sets bWasSafe, which the next
 * arrival or wait clears after ReadyAfterSafety.
 */
#include "Ship/ShipManager.h"

#include "Ship/CrewMember.h"
#include "Ship/ShipSystems/BatterySystem.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/HackingSystem.h"
#include "Ship/ShipSystems/MindSystem.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ArtillerySystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/SoundControl.h"

#include <algorithm>

// Leaving a beacon, arriving at the next, waiting, and being made safe.

namespace {

void PlaySound(const char *name) { SoundControl::Sounds.PlaySoundMix(name, -1.0f, false); }

}  // namespace

void ShipManager::JumpLeave()
{
    // Clamped so that leaving with an empty tank, 0 - 1, still gives 0.
    fuel_count = std::max(0, fuel_count - 1);
    bJumping = true;
    // The weapons keep their charge until the ship arrives.
    for (ShipSystem *system : vSystemList) {
        if (system->GetId() != SYSTEM_WEAPONS) system->Jump();
    }
    CheckBatteryPower();
    // Intruders may be hacking at the doors: their damage stays.
    if (CountCrew(true) == 0) ship.ResetDoorHealth();
    jumpAnimation.Start(0.0f);
    PlaySound("jumpLeave");
}

void ShipManager::JumpArrive()
{
    jump_timer.first = 0.0f;
    // The list holds raw pointers it owns, so each message is deleted before the list is emptied.
    for (DamageMessage *message : damMessages) delete message;
    damMessages.clear();
    // OnLoop lowers this minimum each frame, so it must restart from the hull the ship arrives
    // with.
    minBeaconHealth = ship.hullIntegrity.first;
    jumpAnimation.StartReverse(-1.0f);

    if (weaponSystem) weaponSystem->Jump();
    for (CrewMember *crew : vCrewList) crew->Jump();
    if (shieldSystem) shieldSystem->Jump();
    DestroyBoardingDrones();
    CloneHealing();
    showNetwork = false;
    // Runs before bWasSafe is cleared, so one SetSafe readies one arrival at most.
    if (bWasSafe) ReadyAfterSafety();
    bWasSafe = false;
    PlaySound("jumpArrive");
}

void ShipManager::Wait()
{
    if (weaponSystem) weaponSystem->Jump();
    if (shieldSystem) shieldSystem->Jump();
    for (ArtillerySystem *artillery : artillerySystems) artillery->Jump();
    if (hackingSystem) hackingSystem->Jump();
    if (CountCrew(true) == 0) ship.ResetDoorHealth();
    CloneHealing();
    DestroyBoardingDrones();
    ReadyAfterSafety();
    bWasSafe = false;
}

void ShipManager::ReadyAfterSafety()
{
    if (mindSystem) mindSystem->ForceReady();
    for (int id : {SYSTEM_SHIELDS, SYSTEM_ENGINES, SYSTEM_WEAPONS, SYSTEM_PILOT}) {
        if (ShipSystem *system = GetSystem(id)) system->LockSystem(0);
    }
}

void ShipManager::SystemJump()
{
    for (ShipSystem *system : vSystemList) {
        if (system->GetId() != SYSTEM_WEAPONS) system->Jump();
    }
}

void ShipManager::SetSafe()
{
    bWasSafe = true;
    jump_timer.first = jump_timer.second;
    if (teleportSystem) teleportSystem->ForceReady();
    if (cloakSystem) cloakSystem->ForceReady();
    if (batterySystem) batterySystem->ForceReady();
}

void ShipManager::AccelerateJumpTrack() { jump_timer.first = jump_timer.second; }

bool ShipManager::ShipFlying()
{
    // A hack of level 2 or more on either system grounds the ship, even while both still function;
    // level 1 does not.
    if (IsSystemHacked(SYSTEM_ENGINES) >= 2 || IsSystemHacked(SYSTEM_PILOT) >= 2) return false;
    return SystemFunctions(SYSTEM_PILOT) && SystemFunctions(SYSTEM_ENGINES);
}

void ShipManager::UpdateJumpAnimation()
{
    if (iCustomizeMode != 0) return;
    jumpAnimation.Update();
    // The enemy's animation only runs; the world ends its jump.
    if (iShipId != 0 || !jumpAnimation.Done()) return;
    // The direction is read before Stop. A finished forward run leaves bJumping set, so the ship
    // counts as jumping until the arrival animation ends.
    if (jumpAnimation.GetReverse()) bJumping = false;
    jumpAnimation.Stop(true);
}
