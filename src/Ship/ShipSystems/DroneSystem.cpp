#include "Ship/ShipSystems/DroneSystem.h"

#include "Gameplay/Drone.h"

#include <algorithm>

int DroneSystem::StringToDrone(const std::string &type)
{
    static const struct {
        const char *word;
        int type;
    } types[] = {{"DEFENSE", 0}, {"COMBAT", 1}, {"REPAIR", 2},      {"BATTLE", 3},
                 {"BOARDER", 4}, {"SHIP_REPAIR", 5}, {"SHIELD", 7}};
    for (const auto &t : types) {
        if (type == t.word) return t.type;
    }
    return -1;
}

DroneSystem::DroneSystem(int roomId, int shipId, int startingPower, int slotCount)
    : ShipSystem(SYSTEM_DRONES, roomId, shipId, startingPower), userPowered(std::max(slotCount, 0), false),
      slot_count(slotCount), repowerList(std::max(slotCount, 0), false)
{
}

Drone *DroneSystem::AddDrone(Drone *, int) { return nullptr; }
Drone *DroneSystem::RemoveDrone(int) { return nullptr; }
void DroneSystem::DroneRemoval(Drone *) {}
Drone *DroneSystem::GetDrone(int) { return nullptr; }
int DroneSystem::GetDroneValue(int) { return 0; }
void DroneSystem::SwapDrones(int, int) {}
void DroneSystem::ModifyDroneCount(int) {}
bool DroneSystem::PowerDrone(Drone *, bool, bool) { return false; }
bool DroneSystem::DePowerDrone(Drone *, bool) { return false; }
void DroneSystem::CheckRecall(Drone *, bool) {}
void DroneSystem::UpdateBonusPower() {}
void DroneSystem::ForceBatteryPower(int) {}
void DroneSystem::RemoveBatteryPower() {}
void DroneSystem::CheckMaxPower() { ShipSystem::CheckMaxPower(); }
void DroneSystem::SetBonusPower(int, int) {}
void DroneSystem::AddDamage(int amount) { ShipSystem::AddDamage(amount); }
bool DroneSystem::ForceDecreasePower(int) { return false; }
bool DroneSystem::ForceIncreasePower(int) { return false; }
void DroneSystem::Jump() {}
void DroneSystem::OnLoop() { ShipSystem::OnLoop(); }
void DroneSystem::Restart() { ShipSystem::Restart(); }
void DroneSystem::ShipDestroyed() {}
int DroneSystem::SlotOf(const Drone *) const { return -1; }
bool DroneSystem::UnpowerDrone(Drone *) { return false; }
bool DroneSystem::TakePowerFor(Drone *) { return false; }
void DroneSystem::FinishPowering(Drone *) {}
void DroneSystem::FitPower() {}
