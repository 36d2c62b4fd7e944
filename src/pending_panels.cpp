// The control panels until they exist.  The weapon bar arms, fires and keeps
// its autofire state, the drone bar does nothing; none draws.
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/Settings.h"
#include "pending_calls.h"

#include <string>

void WeaponControl::ArmWeapon(int slot)
{
    armedWeapon = nullptr;
    armedSlot = -1;
    if (slot < 0 || !shipManager || !shipManager->GetWeaponSystem()) return;
    armedWeapon = shipManager->GetWeaponSystem()->GetWeapon(slot);
    if (armedWeapon) armedSlot = slot;
}

bool WeaponControl::KeyDown(int key)
{
    if (!shipManager || !shipManager->GetWeaponSystem()) return false;
    WeaponSystem *weapons = shipManager->GetWeaponSystem();
    for (int n = 1; n <= 4; n++) {
        if (key != Settings::GetHotkey("weapon" + std::to_string(n))) continue;
        ProjectileFactory *weapon = weapons->GetWeapon(n - 1);
        if (!weapon || !weapon->powered) return false;
        ArmWeapon(n - 1);
        return true;
    }
    return false;
}

void WeaponControl::Fire(const std::vector<Pointf> &points, int targetId, bool invertAutofire)
{
    fireCalls.push_back({points, targetId, invertAutofire});
    if (armedWeapon) armedWeapon->Fire(points, targetId);
    ArmWeapon(-1);
}

