// The control panels until they exist: the bar cache hands out an empty set,
// so the power column draws no bar images; the weapon and drone bars sit at
// (0, 0).  None draws.
#include "Ship/ShipManager.h"
#include "UserInterface/CrewControl.h"
#include "UserInterface/SystemControl.h"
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

// The crew column and the power column do nothing yet: the column has no
// height and no system is tapped.  Clicks and keys reaching them are kept.
void CrewControl::OnInit() {}
void CrewControl::LinkShip(ShipManager *ship) { shipManager = ship; }
void CrewControl::OnLoop() {}
void CrewControl::OnRender() {}
void CrewControl::LButton(int x, int y, int worldX, int worldY, bool shiftHeld)
{
    KeepPendingCall("CrewControl::LButton", {x, y, worldX, worldY, shiftHeld});
}
void CrewControl::LButtonUp(int x, int y, bool shiftHeld) { KeepPendingCall("CrewControl::LButtonUp", {x, y, shiftHeld}); }
void CrewControl::RButton(int x, int y, bool shiftHeld) { KeepPendingCall("CrewControl::RButton", {x, y, shiftHeld}); }
void CrewControl::MouseMove(int x, int y, int worldX, int worldY) {}
bool CrewControl::KeyDown(SDLKey key)
{
    KeepPendingCall("CrewControl::KeyDown", {key});
    return false;
}
void CrewControl::StartCrewMessage(const std::string &textId) { PendingInputCalls().push_back("CrewControl::StartCrewMessage " + textId); }
void CrewControl::Restart() {}
int CrewControl::CountSelectedCrew() { return 0; }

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
