/*
 * Tracks which pads hold crew, decides whether a transfer may be armed, and runs the cool-down
 * after one. ClearCrewLocations has to precede a frame's UpdateCrewLocation calls, since together
 * they rebuild the count and bCanSend that SendTest reads. InitiateTeleport locks the system and
 * empties chargeLevel, which OnLoop refills. The lock, not chargeLevel, is what gates sending and
 * receiving.
 */
#include "Ship/ShipSystems/TeleportSystem.h"

#include "Gameplay/AchievementTracker.h"
#include "Ship/ShipGraph.h"
#include "Utilities/CFPS.h"
#include "Utilities/ResourceControl.h"

#include <algorithm>

TeleportSystem::TeleportSystem(int systemId, int roomId, int shipId, int startingPower)
    : ShipSystem(systemId, roomId, shipId, startingPower),
      iNumSlots(ShipGraph::GetShipInfo(shipId)->GetNumSlots(roomId))
{
    // Sized here because crewSlots is declared before iNumSlots and so is initialised first; a
    // negative count would become huge as size_t.
    crewSlots.assign(static_cast<size_t>(std::max(iNumSlots, 0)), false);
}

void TeleportSystem::ClearCrewLocations()
{
    iPreparedCrew = 0;
    crewSlots.assign(static_cast<size_t>(std::max(iNumSlots, 0)), false);
    bCanSend = false;
}

void TeleportSystem::UpdateCrewLocation(int slotId)
{
    // A slot the room does not have is not on a pad.
    if (slotId < 0 || slotId >= static_cast<int>(crewSlots.size())) return;
    // Two reports for one slot count once, so iPreparedCrew stays equal to the number of true
    // entries.
    if (!crewSlots[static_cast<size_t>(slotId)]) {
        crewSlots[static_cast<size_t>(slotId)] = true;
        iPreparedCrew++;
    }
    bCanSend = true;
}

bool TeleportSystem::ShieldsBlock()
{
    return bSuperShields && !HasEquipment("ZOLTAN_BYPASS");
}

bool TeleportSystem::SendTest()
{
    // Ship 0 depends on bCanSend, while other ships are stopped by super shields instead.
    if (iShipId != 0) {
        if (ShieldsBlock()) return false;
    } else if (!bCanSend) {
        return false;
    }
    return Functioning() && !GetLocked() && iPreparedCrew > 0;
}

void TeleportSystem::SetArmed(int mode)
{
    if (mode == TELE_LEAVE) {
        iArmed = SendTest() ? TELE_LEAVE : TELE_NONE;
    } else if (mode == TELE_ARRIVE) {
        iArmed = (bCanReceive || iShipId != 0) && Functioning() && !GetLocked() ? TELE_ARRIVE : TELE_NONE;
    } else {
        iArmed = TELE_NONE;
    }
}

bool TeleportSystem::CanSend()
{
    return SendTest();
}

bool TeleportSystem::CanReceive(bool countHacked)
{
    if (!((bCanReceive || iShipId != 0) && Functioning())) return false;
    if (!GetLocked()) return true;
    // While locked, receiving still works if the caller allows it, the hack level is 2 or more and
    // the ship is under attack.
    return countHacked && iHackEffect > 1 && bUnderAttack;
}

void TeleportSystem::InitiateTeleport()
{
    switch (GetEffectivePower()) {
    case 1: LockSystem(4); break;
    case 2: LockSystem(3); break;
    case 3: LockSystem(2); break;
    default: LockSystem(0); break;
    }
    chargeLevel = 0.0f;
    if (iShipId == 0) AchievementTracker::Tracker.SetFlag("teleported");
}

void TeleportSystem::ForceReady()
{
    chargeLevel = 100.0f;
    LockSystem(0);
}

void TeleportSystem::SetHackingLevel(int level)
{
    // Acts only on the step up to 2 or more, so repeating the same level does not end a later
    // cool-down.
    if (level > 1 && iHackEffect < 2) {
        chargeLevel = 100.0f;
        LockSystem(0);
    }
    iHackEffect = level;
}

void TeleportSystem::Jump()
{
    ShipSystem::Jump();
    chargeLevel = 0.0f;
}

void TeleportSystem::OnLoop()
{
    ShipSystem::OnLoop();
    if (Functioning()) {
        float rate = 0.0f;
        switch (GetEffectivePower()) {
        case 1: rate = 0.2f; break;
        case 2: rate = 0.35f; break;
        case 3: rate = 0.5f; break;
        default: break;
        }
        // At power 2 and a speed factor of 1, each call adds 0.35, so filling from empty takes 286
        // calls.
        chargeLevel = std::min(100.0f, chargeLevel + rate * CFPS::FPSControl.GetSpeedFactor());
    }
    // Shields can come up after arming, so this is checked again on each loop.
    if (iArmed != TELE_NONE && ShieldsBlock()) iArmed = TELE_NONE;
}

void TeleportSystem::OnRenderFloor()
{
    if (!padsLoaded) {
        padOff = ResourceControl::GlobalResources.GetImageId("ship/interior/teleporter_off.png");
        padSelected = ResourceControl::GlobalResources.GetImageId("ship/interior/teleporter_selected.png");
        padOn = ResourceControl::GlobalResources.GetImageId("ship/interior/teleporter_on.png");
        padsLoaded = true;
    }
    // Lack of function wins over the lock when choosing the image.
    GL_Texture *pad = !Functioning() ? padOff : GetLocked() ? padOn : padSelected;
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    for (int y = roomShape.y; y < roomShape.y + roomShape.h; y += ShipGraph::GRID_SIZE) {
        for (int x = roomShape.x; x < roomShape.x + roomShape.w; x += ShipGraph::GRID_SIZE) {
            ResourceControl::GlobalResources.RenderImage(pad, x + 4, y + 5, 0, white, 1.0f, false);
        }
    }
}
