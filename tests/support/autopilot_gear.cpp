// What a player does in a fight with the gear beyond guns and shields, each
// through its own key: the ship's drones go out once the shields are up (a
// defence drone even at the price of the last gun's bars when the enemy
// carries missiles, the others with bars to spare), and the cloak goes up
// when one of the enemy's guns is about to fire.
#include "autopilot.h"

#include "CompleteShip.h"
#include "Gameplay/Drone.h"
#include "Gameplay/ProjectileFactory.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/WorldManager.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/CloakingSystem.h"
#include "Ship/ShipSystems/PowerManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/CommandGui.h"
#include "Utilities/Settings.h"

#include <string>

namespace autopilot {

namespace {

// Seconds before an enemy gun fires within which the cloak goes up: the
// cloak then makes the volley miss.
constexpr float CLOAK_LEAD = 0.5f;

bool IsDefence(Drone *drone)
{
    return drone && drone->blueprint && drone->blueprint->name.rfind("DEFENSE", 0) == 0;
}

}  // namespace

void Autopilot::UseGear()
{
    CompleteShip *enemy = Enemy();
    if (!enemy || !enemy->shipManager->GetHostile()) return;
    ShipManager &ship = *world.playerShip->shipManager;
    CommandGui &gui = *world.commandGui;
    if (ship.GetIsJumping() || ship.bDestroyed || gui.FocusedWindow()) return;
    ShipManager &foe = *enemy->shipManager;
    PowerManager &reactor = *PowerManager::GetPowerManager(ship.iShipId);
    const auto free = [&] { return reactor.GetMaxPower() - reactor.currentPower.first; };

    // Drones, when there are parts to build them and the shields are up:
    // the shields come first, as they do for the guns.
    const ShipSystem *shields = ship.GetSystem(SYSTEM_SHIELDS);
    const bool shieldsUp =
        !shields || shields->powerState.first >= std::min(shields->powerState.second, shields->healthState.first) - 1;
    if (ship.HasSystem(SYSTEM_DRONES) && shieldsUp && !ship.SystemLocked(SYSTEM_DRONES)) {
        const ShipSystem *bay = ship.GetSystem(SYSTEM_DRONES);
        const std::vector<Drone *> drones = ship.GetDroneList();
        // The defence drone first: it takes missiles out of the air.
        std::vector<size_t> order;
        for (size_t i = 0; i < drones.size(); ++i) {
            if (IsDefence(drones[i])) order.push_back(i);
        }
        for (size_t i = 0; i < drones.size(); ++i) {
            if (!IsDefence(drones[i])) order.push_back(i);
        }
        for (size_t i : order) {
            Drone *drone = drones[i];
            if (i >= 3 || !drone || drone->GetPowered() || drone->Rebuilding()) continue;
            if (!drone->GetDeployed() && ship.GetDroneCount() == 0) continue;
            const int bars = drone->GetRequiredPower();
            const int room = std::min(bay->powerState.second, bay->healthState.first) - bay->powerState.first;
            if (room < bars) continue;
            if (free() < bars && IsDefence(drone) && UsesMissiles(foe)) {
                while (free() < bars && DePowerLastGun()) {
                }
            }
            if (free() < bars) continue;
            gui.KeyDown(Settings::GetHotkey("drone" + std::to_string(i + 1)), false);
            if (drone->GetPowered()) Line("launch drone " + drone->blueprint->name);
        }
    }

    // The cloak: powered with a bar to spare, raised as an enemy gun is
    // about to fire.
    CloakingSystem *cloak = ship.cloakSystem;
    if (cloak && cloak->healthState.first > 0 && !cloak->GetLocked()) {
        if (cloak->powerState.first == 0 && free() > 0) ship.IncreaseSystemPower(SYSTEM_CLOAKING);
        if (cloak->powerState.first > 0 && cloak->Ready()) {
            bool aboutToFire = false;
            for (ProjectileFactory *weapon : foe.GetWeaponList()) {
                if (!weapon || !weapon->powered || weapon->cooldown.second <= 0.0f) continue;
                aboutToFire = aboutToFire || weapon->cooldown.second - weapon->cooldown.first <= CLOAK_LEAD;
            }
            if (aboutToFire) {
                gui.KeyDown(Settings::GetHotkey("activate_cloak"), false);
                if (cloak->bTurnedOn) Line("cloak");
            }
        }
    }
}

}  // namespace autopilot
