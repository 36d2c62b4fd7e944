#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

#include <vector>

struct GL_Texture;

// The teleporter: sends the crew standing on its pads to the other ship or
// brings crew back, then cools down for less time the more power it has.
class TeleportSystem : public ShipSystem {
public:
    static constexpr int TELE_NONE = 0;
    static constexpr int TELE_LEAVE = 1;
    static constexpr int TELE_ARRIVE = 2;

    TeleportSystem(int systemId, int roomId, int shipId, int startingPower);

    bool Charged() { return !GetLocked() && Functioning(); }
    float GetChargedPercent() const { return chargeLevel / 100.0f; }
    void SetCharge(float charge) { chargeLevel = charge; }

    // Every frame the ship manager clears the pads, then reports each crew
    // member standing on one.
    void ClearCrewLocations();
    void UpdateCrewLocation(int slotId);

    int GetArmed() const { return iArmed; }
    // TELE_LEAVE or TELE_ARRIVE when the teleporter can do it, else none.
    void SetArmed(int mode);
    bool CanSend();
    // `countHacked`: a hacking pulse on the teleporter does not stop crew
    // coming back.
    bool CanReceive(bool countHacked);
    void SetCanSend(bool can) { bCanSend = can; }
    void SetCanReceive(bool can) { bCanReceive = can; }
    // Starts the cool-down of the power the transfer was made with.
    void InitiateTeleport();
    void ForceReady();

    // A hacking pulse charges it and ends its cool-down.
    void SetHackingLevel(int level) override;
    void Jump() override;
    void OnRenderFloor() override;
    void OnLoop() override;

    float chargeLevel = 0.0f;
    bool bCanSend = false;
    bool bCanReceive = false;
    int iArmed = TELE_NONE;
    std::vector<bool> crewSlots;
    int iPreparedCrew = 0;
    int iNumSlots = 0;
    bool bSuperShields = false;

private:
    bool SendTest();
    bool ShieldsBlock();

    GL_Texture *padOff = nullptr;
    GL_Texture *padSelected = nullptr;
    GL_Texture *padOn = nullptr;
    bool padsLoaded = false;
};
