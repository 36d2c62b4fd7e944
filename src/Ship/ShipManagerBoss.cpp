// The boss ship's two extra attacks: a barrage of seven heavy-laser shots and
// a swarm of seven combat drones made once and re-armed again and again.
// Both leave through the ship's ordinary outlets (GetNextShot and
// GetNewDroneArrivals); the super drones are kept with the battle state.
#include "Ship/ShipManager.h"

#include "Gameplay/CombatDrone.h"
#include "Gameplay/Projectile.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipGraph.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"
#include "Utilities/SoundControl.h"

#include <algorithm>
#include <string>

namespace {

constexpr int BARRAGE_SHOTS = 7;
constexpr int SUPER_DRONES = 7;
// Drones armed by difficulty: easy, normal, hard.
constexpr int SUPER_DRONES_ARMED[3] = {4, 6, 7};
// Shots a super drone fires before it destroys itself.
constexpr int SUPER_DRONE_LIFESPAN = 2;
// A saved super drone: a name and three ints at the least.
constexpr int SUPER_DRONE_BYTES = 4 * 4;

int BytesLeft(int fd) { return std::max(0, FileHelper::fileLength(fd) - FileHelper::getPosition(fd)); }

}  // namespace

void ShipManager::PrepareSuperBarrage()
{
    if (!current_target) return;
    const ShipGraph *graph = ShipGraph::GetShipInfo(iShipId);
    const Pointf centre = graph ? Pointf(static_cast<float>(graph->center.x), static_cast<float>(graph->center.y))
                                : Pointf(0.0f, 0.0f);
    const WeaponBlueprint *heavyLaser = BlueprintManager::Blueprints.GetWeaponBlueprint("LASER_HEAVY_1");
    for (int i = 0; i < BARRAGE_SHOTS; ++i) {
        auto *shot = new LaserBlast(centre, iShipId, current_target->GetSpaceId(),
                                    current_target->GetRandomTargettingPoint(false));
        shot->heading = static_cast<float>(Globals::RNG.Get() % 360);
        shot->OnInit();
        shot->Initialize(heavyLaser);
        // A barrage hits wide, not hard.
        shot->damage.iDamage = 1;
        shot->ownerId = iShipId;
        SoundControl::Sounds.PlaySoundMix(EffectsBlueprint::RandomSoundChoice(heavyLaser->effects.launchSounds),
                                          -1.0f, false);
        superBarrage.push_back(shot);
    }
}

void ShipManager::PrepareSuperDrones()
{
    if (superDrones.empty()) {
        for (int i = 0; i < SUPER_DRONES; ++i) {
            const char *name = Globals::RNG.Get() % 2 == 1 ? "COMBAT_1" : "COMBAT_BEAM";
            auto *drone = new CombatDrone(iShipId, Globals::GetNextSpaceId(),
                                          BlueprintManager::Blueprints.GetDroneBlueprint(name));
            drone->SetPowerRequired(0);
            drone->SetLifespan(SUPER_DRONE_LIFESPAN);
            superDrones.push_back(drone);
            droneTrash.push_back(drone);
            newDroneArrivals.push_back(drone);
        }
    }
    const int difficulty = std::clamp(Settings::GetDifficulty(), 0, 2);
    const int armed = std::min(SUPER_DRONES_ARMED[difficulty], static_cast<int>(superDrones.size()));
    Targetable *target = current_target;
    for (int i = 0; i < armed; ++i) {
        SpaceDrone *drone = superDrones[static_cast<size_t>(i)];
        drone->SetWeaponTarget(target);
        drone->SetMovementTarget(target);
        drone->SetLifespan(SUPER_DRONE_LIFESPAN);
        drone->SetPowered(true);
        drone->SetDeployed(true);
        drone->SetDestroyed(false, false);
    }
}

void ShipManager::SaveSuperDrones(int fd)
{
    FileHelper::writeInt(fd, static_cast<int>(superDrones.size()));
    for (SpaceDrone *drone : superDrones) {
        FileHelper::writeString(fd, drone->blueprint ? drone->blueprint->name : std::string());
        drone->SaveState(fd);
        FileHelper::writeInt(fd, drone->GetDeployed() ? 1 : 0);
        FileHelper::writeInt(fd, drone->Destroyed() ? 1 : 0);
        FileHelper::writeInt(fd, drone->GetPowered() ? 1 : 0);
    }
}

bool ShipManager::LoadSuperDrones(int fd)
{
    const int count = FileHelper::readInteger(fd);
    if (FileHelper::fileDamaged()) return false;
    // The boss makes seven; a list longer than that, or than the bytes
    // left, is no list this ship wrote.
    const int room = SUPER_DRONES - static_cast<int>(superDrones.size());
    if (count < 0 || count > room || count > BytesLeft(fd) / SUPER_DRONE_BYTES) {
        FileHelper::noteDamage("Damaged ship save: super drone count " + std::to_string(count) + " out of range\n");
        return false;
    }
    Targetable *target = current_target;
    for (int i = 0; i < count; ++i) {
        const std::string name = FileHelper::readString(fd);
        if (FileHelper::fileDamaged()) return false;
        auto *drone = new CombatDrone(iShipId, Globals::GetNextSpaceId(),
                                      BlueprintManager::Blueprints.GetDroneBlueprint(name));
        // Owned from the start, so that a damaged record frees it with the ship.
        droneTrash.push_back(drone);
        drone->SetPowerRequired(0);
        // Aimed before its state is read: aiming sends a drone off to a new
        // place, which the saved place, heading and aim then replace.
        drone->SetWeaponTarget(target);
        drone->SetMovementTarget(target);
        drone->LoadState(fd);
        const bool deployed = FileHelper::readInteger(fd) != 0;
        const bool destroyed = FileHelper::readInteger(fd) != 0;
        const bool powered = FileHelper::readInteger(fd) != 0;
        if (FileHelper::fileDamaged()) return false;
        drone->SetDeployed(deployed);
        drone->SetDestroyed(destroyed, false);
        drone->SetPowered(powered);
        newDroneArrivals.push_back(drone);
        superDrones.push_back(drone);
    }
    return true;
}
