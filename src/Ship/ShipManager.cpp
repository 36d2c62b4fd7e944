#include "Ship/ShipManager.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipSystems/OxygenSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/Shields.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/CSurface.h"
#include "Utilities/DamageMessage.h"
#include "Utilities/ParticleEmitter.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"

#include <algorithm>
#include <cmath>

/*------------------------------ Construction -----------------------------*/

ShipManager::ShipManager(int shipId)
    : ShipObject(shipId), Targetable(TYPE_SHIP), fireSpreader(shipId), ship(shipId), systemKey(16, -1),
      crewCounts(2)
{
    hostile = true;
    jumpAnimation.Stop(false);
    GL_Texture *circle = ResourceControl::GlobalResources.GetImageId("tutorial/player_circle.png");
    highlight = CSurface::GL_CreateImagePrimitive(circle, 0.0f, 0.0f, 40.0f, 40.0f, 0.0f,
                                                 GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    ClearShipInfo();
}

ShipManager::~ShipManager()
{
    OnCleanup();
    CSurface::GL_DestroyPrimitive(highlight);
}

bool ShipManager::OnInit(const ShipBlueprint *bp, int level)
{
    myBlueprint = *bp;
    shipLevel = level;
    return true;
}

void ShipManager::Restart() {}

void ShipManager::OnCleanup()
{
    for (ShipSystem *system : vSystemList) {
        if (system != shieldSystem) delete system;
    }
    delete shieldSystem;
    shieldSystem = nullptr;
    vSystemList.clear();
    for (DamageMessage *message : damMessages) delete message;
    damMessages.clear();
    for (ParticleEmitter *emitter : fireExtinguishers) delete emitter;
    fireExtinguishers.clear();
    vCrewList.clear();
    systemKey.clear();
    ship.OnCleanup();
}

int ShipManager::CreateSystems() { return 0; }
int ShipManager::AddSystem(int) { return 0; }
int ShipManager::GetMaxSystemLevel(int) { return 0; }
void ShipManager::CheckDlcEnabled() {}

void ShipManager::RemapSystemKeys()
{
    systemKey.assign(16, -1);
    for (size_t i = 0; i < vSystemList.size(); ++i) {
        const int id = vSystemList[i]->GetId();
        if (id >= 0 && id < 16) systemKey[id] = static_cast<int>(i);
    }
}

/*------------------------------ Systems by id ----------------------------*/

ShipSystem *ShipManager::GetSystem(int systemId)
{
    if (systemId < 0 || systemId >= 16 || systemId >= static_cast<int>(systemKey.size())) return nullptr;
    const int index = systemKey[systemId];
    if (index < 0 || index >= static_cast<int>(vSystemList.size())) return nullptr;
    return vSystemList[index];
}

bool ShipManager::HasSystem(int systemId) { return systemId == 17 || GetSystem(systemId) != nullptr; }

int ShipManager::GetSystemRoom(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->GetRoomId() : -1;
}

ShipSystem *ShipManager::GetSystemInRoom(int roomId)
{
    for (ShipSystem *system : vSystemList) {
        if (system->GetRoomId() == roomId) return system;
    }
    return nullptr;
}

bool ShipManager::SystemFunctions(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->Functioning();
}

bool ShipManager::SystemLocked(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->GetLocked();
}

int ShipManager::IsSystemHacked(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    if (!system || system->iHackEffect <= 0 || !system->bUnderAttack) return 0;
    return system->iHackEffect;
}

bool ShipManager::DoorsFunction()
{
    ShipSystem *doors = GetSystem(SYSTEM_DOORS);
    return doors && doors->Functioning() && !doors->GetLocked();
}

int ShipManager::GetSystemPower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->GetEffectivePower() : -1;
}

std::pair<int, int> ShipManager::GetSystemPowerLevel(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->powerState : std::pair<int, int>(0, 0);
}

int ShipManager::GetSystemPowerMax(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->powerState.second : 0;
}

int ShipManager::GetSystemAvailablePower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->GetMaxPower() - system->GetEffectivePower() : -1;
}

int ShipManager::GetSystemHealth(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->healthState.first : -1;
}

int ShipManager::GetSystemDamage(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system ? system->healthState.second - system->healthState.first : -1;
}

bool ShipManager::IncreaseSystemPower(int systemId)
{
    ShipSystem *system = GetSystem(systemId);
    return system && system->IncreasePower(1, false);
}

void ShipManager::ForceIncreaseSystemPower(int systemId)
{
    if (ShipSystem *system = GetSystem(systemId)) system->ForceIncreasePower(1);
}

void ShipManager::ForceDecreaseSystemPower(int systemId)
{
    if (ShipSystem *system = GetSystem(systemId)) system->ForceDecreasePower(1);
}

void ShipManager::ShutdownAllPower()
{
    for (ShipSystem *system : vSystemList) {
        while (system->DecreasePower(false)) {
        }
    }
}

void ShipManager::ClearStatus()
{
    for (ShipSystem *system : vSystemList) system->ClearStatus();
    PowerManager::GetPowerManager(iShipId)->ClearStatus();
}

void ShipManager::ClearStatus(int systemId)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->ClearStatus();
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->ClearStatus();
    }
}

void ShipManager::SetSystemPowerLimit(int systemId, int limit)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetPowerCap(limit);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetPowerCap(limit);
    }
}

void ShipManager::SetSystemPowerLoss(int systemId, int loss)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetPowerLoss(loss);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetPowerLoss(loss);
    }
}

void ShipManager::SetSystemDividePower(int systemId, int divide)
{
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->SetDividePower(divide);
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->SetDividePower(divide);
    }
}

std::pair<int, int> ShipManager::GetAvailablePower() { return PowerManager::GetPowerManager(iShipId)->GetAvailablePower(); }

int ShipManager::GetOverPowered() { return PowerManager::GetPowerManager(iShipId)->over_powered; }

int ShipManager::GetSystemCount()
{
    return static_cast<int>(std::count_if(vSystemList.begin(), vSystemList.end(),
                                          [](ShipSystem *s) { return s->GetNeedsPower(); }));
}

int ShipManager::GetSubSystemCount() { return static_cast<int>(vSystemList.size()) - GetSystemCount(); }

bool ShipManager::CanFitSystem(int systemId)
{
    // A medical bay and a clone bay take each other's place.
    if (systemId == SYSTEM_MEDBAY && HasSystem(SYSTEM_CLONEBAY)) return true;
    if (systemId == SYSTEM_CLONEBAY && HasSystem(SYSTEM_MEDBAY)) return true;
    return GetSystemCount() < MAX_POWERED_SYSTEMS;
}

bool ShipManager::CanFitSubsystem() { return GetSubSystemCount() < MAX_SUBSYSTEMS; }

int ShipManager::CanUpgrade(int systemId, int amount)
{
    if (systemId == 17) {
        return std::min(amount, REACTOR_LIMIT - PowerManager::GetPowerManager(iShipId)->currentPower.second);
    }
    ShipSystem *system = GetSystem(systemId);
    if (!system) return 0;
    return std::min(amount, system->maxLevel - system->powerState.second);
}

void ShipManager::UpgradeSystem(int systemId, int amount)
{
    const int k = CanUpgrade(systemId, amount);
    if (k <= 0) return;
    if (systemId == 17) {
        PowerManager::GetPowerManager(iShipId)->currentPower.second += k;
    } else if (ShipSystem *system = GetSystem(systemId)) {
        system->UpgradeSystem(k);
    }
}

void ShipManager::UpgradeAll()
{
    if (iShipId == 0) PowerManager::GetPowerManager(iShipId)->currentPower.second = REACTOR_LIMIT;
    for (ShipSystem *system : vSystemList) {
        while (system->powerState.second < system->maxLevel) {
            const int before = system->powerState.second;
            system->UpgradeSystem(1);
            if (system->powerState.second == before) break;
        }
    }
}

bool ShipManager::DoSensorsProvide(int capability)
{
    if (IsSystemHacked(SYSTEM_SENSORS) >= 2) return false;
    ShipSystem *sensors = GetSystem(SYSTEM_SENSORS);
    if (!sensors) return false;
    // Crew positions, the other interior, then the other ship's weapon
    // charge at 4 bars and its crew health at 3.
    static constexpr int NEEDED[5] = {0, 1, 2, 4, 3};
    if (capability < 1 || capability > 4) return false;
    return sensors->GetEffectivePower() >= NEEDED[capability];
}

/*----------------------------- Doors and rooms ---------------------------*/

void ShipManager::ManipulateAllDoors(bool open)
{
    if (DoorsFunction()) ship.ManipulateAllDoors(open);
}

void ShipManager::ManipulateDoors(int roomId, bool open)
{
    if (DoorsFunction()) ship.ManipulateDoors(roomId, open);
}

Pointf ShipManager::GetRoomCenter(int roomId) { return ship.GetRoomCenter(roomId); }

Pointf ShipManager::GetRandomRoomCenter()
{
    const int rooms = static_cast<int>(ship.vRoomList.size());
    // A ship without rooms has no centre to pick.
    if (rooms == 0) return Pointf(-1.0f, -1.0f);
    return ship.GetRoomCenter(Globals::RNG.Get() % rooms);
}

bool ShipManager::ContainsPoint(int x, int y)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    if (!graph) return false;
    const Pointf local = graph->ConvertToLocalPosition(Pointf(static_cast<float>(x), static_cast<float>(y)), false);
    return graph->ContainsPoint(static_cast<int>(local.x), static_cast<int>(local.y));
}

void ShipManager::ModelViewUpdate(Pointf position, float heading)
{
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    if (!graph) return;
    const float cx = static_cast<float>(graph->center.x);
    const float cy = static_cast<float>(graph->center.y);
    CSurface::GL_Translate(0.8f * cx - cx + position.x, 0.8f * cy - cy + position.y);
    CSurface::GL_Scale(0.2f, 0.2f, 1.0f);
    CSurface::GL_Translate(cx, cy);
    CSurface::GL_Rotate(heading, 0.0f, 0.0f, 1.0f);
    CSurface::GL_Translate(-cx, -cy);
}

bool ShipManager::CanReceiveTeleport()
{
    if (hostile) return true;
    return iShipId == 0 || bContainsPlayerCrew;
}

/*-------------------------------- Resources ------------------------------*/

void ShipManager::ModifyScrapCount(int amount, bool income)
{
    if (amount > 0 && income) {
        float f = GetAugmentationValue("SCRAP_COLLECTOR");
        if (ship.hullIntegrity.first < ship.hullIntegrity.second) f -= GetAugmentationValue("REPAIR_ARM");
        amount = static_cast<int>(f * static_cast<float>(amount) + static_cast<float>(amount));
        if (HasAugmentation("REPAIR_ARM") > 0) DamageHull(-2, false);
    }
    currentScrap = std::max(0, currentScrap + amount);
}

void ShipManager::ResetScrapLevel()
{
    const int difficulty = Settings::settings.difficulty;
    currentScrap = (difficulty >= 0 && difficulty <= 2) ? START_SCRAP[difficulty] : START_SCRAP[1];
}

int ShipManager::ModifyBP(int amount) { return bpCount = std::max(0, bpCount + amount); }

std::pair<float, int> ShipManager::GetAvailableFuel()
{
    return {PowerManager::GetPowerManager(iShipId)->fFuel, 100};
}

int ShipManager::GetLastDamage()
{
    const int damage = iLastDamage;
    iLastDamage = 0;
    return damage;
}

int ShipManager::GetOxygenPercentage()
{
    if (!oxygenSystem) return 0;
    return static_cast<int>(std::lround(100.0f * oxygenSystem->fTotalOxygen));
}

float ShipManager::GetOxygenLevel(int roomId) { return oxygenSystem ? oxygenSystem->GetOxygenLevel(roomId) : 0.0f; }

std::vector<float> ShipManager::GetOxygenLevels()
{
    return oxygenSystem ? oxygenSystem->oxygenLevels : std::vector<float>();
}
