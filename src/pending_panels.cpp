// The control panels until they exist: the bar cache hands out an empty set,
// so the power column draws no bar images; the weapon and drone bars sit at
// (0, 0).  The weapon bar arms, fires and keeps its autofire state, the drone
// bar does nothing, and a system box keeps what it is given; none draws.
#include "Gameplay/ProjectileFactory.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/WeaponSystem.h"
#include "UserInterface/SystemBox.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/WeaponControl.h"
#include "Utilities/Settings.h"
#include "pending_calls.h"

#include <string>

SystemControl::PowerBars *SystemControl::GetPowerBars(int, int, int, bool)
{
    static PowerBars none;
    return &none;
}

Point SystemControl::weapon_position(0, 0);
Point SystemControl::drone_position(0, 0);

SystemBox::SystemBox(Point pos, ShipSystem *sys, bool playerUI) : location(pos), pSystem(sys), bPlayerUI(playerUI) {}

void SystemBox::MouseMove(int x, int y) { lastMouse = Point(x, y); }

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

// The power column does nothing yet: the column has no height and no system
// is tapped.  Clicks and keys reaching it are kept.
void SystemControl::OnInit(Point position) {}
int SystemControl::GetHeight() { return 0; }
void SystemControl::LinkShip(ShipManager *ship) { shipManager = ship; }
void SystemControl::LinkCombat(CombatControl *combat) { combatControl = combat; }
void SystemControl::OnLoop() {}
void SystemControl::OnRender(bool front) {}
void SystemControl::LButton(int x, int y) { KeepPendingCall("SystemControl::LButton", {x, y}); }
void SystemControl::RButton(int x, int y, bool shiftHeld) { KeepPendingCall("SystemControl::RButton", {x, y, shiftHeld}); }
void SystemControl::MouseMove(int x, int y) {}
void SystemControl::OnKeyDown(SDLKey key, bool shiftHeld) { KeepPendingCall("SystemControl::OnKeyDown", {key, shiftHeld}); }
bool SystemControl::IsAnySystemTapped() { return false; }
bool SystemControl::IsSystemTapped(int systemId) { return false; }
void SystemControl::Restart() {}
void SystemControl::OnCleanup() {}
void SystemControl::OnLanguageChange() {}
