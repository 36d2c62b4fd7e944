#pragma once

#include "Ship/ShipSystems/ShipSystem.h"

#include <string>
#include <vector>

class Drone;
class Targetable;

// The drone system: the ship's drones in numbered slots, powered whole one
// at a time from the system's bars; first powering launches a drone for one
// drone part.  Drones that can no longer work are recalled.  The ship owns
// the drones; the system only refers to them.
class DroneSystem : public ShipSystem {
public:
    DroneSystem(int roomId, int shipId, int startingPower, int slotCount);

    // "DEFENSE" 0, "COMBAT" 1, "REPAIR" 2, "BATTLE" 3, "BOARDER" 4,
    // "SHIP_REPAIR" 5, "SHIELD" 7; any other word -1.
    static int StringToDrone(const std::string &type);

    // A slot inside the list replaces (and answers) the drone there; else
    // appends while a slot is free.  A refused drone is not taken.
    Drone *AddDrone(Drone *drone, int slot);
    // Unpowered, taken back and out of the list; none outside the list.
    Drone *RemoveDrone(int slot);
    // Unpowered and taken back, left in its slot.
    void DroneRemoval(Drone *drone);
    Drone *GetDrone(int slot);
    int GetDroneValue(int slot);
    void SwapDrones(int a, int b);
    void ModifyDroneCount(int change);

    // `force` is not used: lock checks are the ship's.
    bool PowerDrone(Drone *drone, bool userDriven, bool force);
    bool DePowerDrone(Drone *drone, bool userDriven);
    // Recalls the drone when it cannot work now, or on a jump when it
    // returns on jumps.
    void CheckRecall(Drone *drone, bool jumping);
    void UpdateBonusPower();

    void ForceBatteryPower(int power) override;
    void RemoveBatteryPower() override;
    void CheckMaxPower() override;
    void SetBonusPower(int amount, int permanentBonus) override;
    void AddDamage(int amount) override;
    bool ForceDecreasePower(int powerLoss) override;
    bool ForceIncreasePower(int power) override;
    void Jump() override;
    void OnLoop() override;
    void Restart() override;
    void ShipDestroyed() override;

    std::vector<Drone *> drones;
    int drone_count = 0;
    int drone_start = 0;
    Targetable *targetShip = nullptr;
    std::vector<bool> userPowered;
    int slot_count;
    int iStartingBatteryPower = 0;
    // One entry per slot: drones to power again next frame.
    std::vector<bool> repowerList;

private:
    int SlotOf(const Drone *drone) const;
    bool UnpowerDrone(Drone *drone);
    // The deployability, rebuild, part, capacity and battery steps.
    bool TakePowerFor(Drone *drone);
    // Powered on: the launch of an undeployed drone, the run flags.
    void FinishPowering(Drone *drone);
    void FitPower();
};
