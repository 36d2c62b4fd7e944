#include "UserInterface/ShipStatus.h"

ShipStatus::ShipStatus() {}
ShipStatus::~ShipStatus() {}
void ShipStatus::OnInit(Point, float) {}
void ShipStatus::LinkShip(ShipManager *) {}
void ShipStatus::LinkCombat(CombatControl *) {}
void ShipStatus::OnLoop() {}
void ShipStatus::OnRender() {}
void ShipStatus::OnMouseMove(int, int) {}
bool ShipStatus::OnLButtonUp() { return false; }
bool ShipStatus::OnRButtonUp() { return false; }
void ShipStatus::OnTouch(TouchAction, int, int, int, int, int) {}
void ShipStatus::OnCleanup() {}
void ShipStatus::RenderHealth(bool) {}
void ShipStatus::RenderShields(bool) {}
void ShipStatus::RenderEvadeOxygen(bool) {}
void ShipStatus::RenderResources(bool) {}
