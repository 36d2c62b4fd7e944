#pragma once

#include "Ship/ShipGraph.h"
#include "Ship/ShipObject.h"
#include "Utilities/Point.h"

#include <string>

class DroneBlueprint;

// Drone kinds, as a drone blueprint's type.
inline constexpr int DRONE_DEFENSE = 0;
inline constexpr int DRONE_COMBAT = 1;
inline constexpr int DRONE_REPAIR = 2;
inline constexpr int DRONE_BATTLE = 3;
inline constexpr int DRONE_BOARDER = 4;
inline constexpr int DRONE_SHIP_REPAIR = 5;
inline constexpr int DRONE_FIGHTER_TEST = 6;
inline constexpr int DRONE_SHIELD = 7;
inline constexpr int DRONE_TOTAL = 8;

// Seconds before a destroyed drone can be launched again.
inline constexpr float DRONE_REBUILD_TIME = 10.0f;

// What every drone of a ship shares, flying in space or walking aboard: its
// blueprint, power and deployment, death and rebuild timer, and the hacking
// that can make it blow itself up.  The drone system manages every kind
// through these operations; the kinds override them.  The blueprint is not
// owned.
class Drone : public ShipObject {
public:
    Drone(int iShipId, int selfId, const DroneBlueprint *blueprint);
    ~Drone() override = default;
    Drone(const Drone &) = delete;
    Drone &operator=(const Drone &) = delete;

    virtual void OnInit() {}
    // The hacking self-destruct roll.
    virtual void OnLoop();
    virtual void OnDestoy() {}
    virtual void SetPowered(bool on) { powered = on; }
    virtual void SetInstantPowered() { SetPowered(true); }
    virtual bool GetPowered() { return powered; }
    virtual void SetCurrentShip(int shipId) {}
    virtual void SetDeployed(bool on) { deployed = on; }
    // Starts the rebuild timer only when a living drone dies with a rebuild
    // asked for.
    virtual void SetDestroyed(bool dead, bool rebuildRequired);
    virtual void SetHacked(int level) { iHackLevel = level; }
    virtual bool GetDeployed() { return deployed; }
    virtual bool NeedsRoom() { return false; }
    virtual void SetSlot(int roomId, int slotId) {}
    virtual bool Destroyed() { return bDead; }
    virtual Point GetWorldLocation() { return Point(-1, -1); }
    virtual void SetWorldLocation(Point location) {}
    virtual Slot GetDroneSlot() { return Slot(); }
    virtual int GetDroneHealth() { return 1; }
    virtual int GetRequiredPower() { return powerRequired - iBonusPower; }
    virtual void RenderIcon();
    virtual std::string GetName();
    virtual bool CanBeDeployed() { return true; }
    virtual bool RecallOnJump() { return false; }
    virtual bool CanBeRecovered() { return false; }
    // The rebuild timer; the kinds write this first.
    virtual void SaveState(int file);
    virtual void LoadState(int file);
    virtual void BlowUp(bool silent) { SetDestroyed(true, true); }
    virtual bool GetStunned() { return iHackLevel > 1; }

    // Runs the rebuild timer down by one frame of game time.
    void UpdateRebuilding();
    bool Rebuilding() const { return destroyedTimer > 0.0f; }
    // 1 just after a destruction, falling to 0 when the rebuild ends.
    float GetRebuildProgress() const { return destroyedTimer / DRONE_REBUILD_TIME; }
    void SetPowerRequired(int power) { powerRequired = power; }

    int selfId;
    bool powered = false;
    int powerRequired = 0;
    bool deployed = false;
    int type = -1;
    const DroneBlueprint *blueprint;
    bool bDead = false;
    int iBonusPower = 0;
    float destroyedTimer = 0.0f;
    int iHackLevel = 0;
    float hackTime = 0.0f;
    // Held power at this beacon; the drone system sets it and a jump clears it.
    bool poweredAtLocation = false;
};
