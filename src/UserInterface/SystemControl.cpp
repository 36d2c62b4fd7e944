#include "UserInterface/SystemControl.h"

#include "UserInterface/SystemBox.h"
#include "Utilities/WarningMessage.h"

Point SystemControl::base_position;
Point SystemControl::weapon_position;
Point SystemControl::drone_position;

uint32_t PowerBarHash::operator()(const PowerBarKey &key) const { return 0; }

SystemControl::PowerBars *SystemControl::GetPowerBars(int width, int height, int gap, bool useShieldGap)
{
    static PowerBars none;
    return &none;
}

SystemControl::SystemControl() {}
SystemControl::~SystemControl() {}
void SystemControl::OnInit(Point pos) { position = base_position = pos; }
int SystemControl::GetHeight() { return 328; }
void SystemControl::LinkShip(ShipManager *ship) { shipManager = ship; }
void SystemControl::LinkCombat(CombatControl *combat) { combatControl = combat; }
void SystemControl::Restart() {}
void SystemControl::OnLanguageChange() {}
void SystemControl::OnCleanup() {}
void SystemControl::OnLoop() {}
void SystemControl::OnRender(bool front) {}
void SystemControl::MouseMove(int x, int y) {}
void SystemControl::LButton(int x, int y) {}
void SystemControl::RButton(int x, int y, bool shiftHeld) {}
void SystemControl::OnKeyDown(SDLKey key, bool shiftHeld) {}
SystemBox *SystemControl::GetSystemBox(int systemId) { return nullptr; }
Pointf SystemControl::GetSystemPoint(int systemId) { return Pointf(0, 0); }
Pointf SystemControl::GetReactorPoint() { return Pointf(0, 0); }
int SystemControl::RenderBars(Point pos, std::pair<int, int> power, bool ignoreStatus, bool flash) { return 0; }
void SystemControl::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
bool SystemControl::IsSystemTapped(int systemId) { return false; }
bool SystemControl::IsAnySystemTapped() { return false; }
bool SystemControl::IsPointInTappedSystem(Point p) { return false; }
bool SystemControl::IsAnyTouchTooltipOpen() { return false; }
void SystemControl::OpenSystem(int systemId, bool lock) {}
void SystemControl::CloseAll() {}
void SystemControl::CreateSystemBoxes() {}
void SystemControl::UpdateSubSystemBox() {}
void SystemControl::RenderPowerBar() {}
