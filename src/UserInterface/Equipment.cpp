#include "UserInterface/Equipment.h"

Equipment::Equipment() {}
void Equipment::OnInit(ShipManager *ship) { shipManager = ship; }
void Equipment::OnCleanup() { shipManager = nullptr; }
void Equipment::Restart() {}
void Equipment::Open() { FocusWindow::Open(); }
void Equipment::Close() { FocusWindow::Close(); }
void Equipment::SetPosition(Point p) { FocusWindow::SetPosition(p); }
void Equipment::OnLoop() {}
void Equipment::OnRender() {}
void Equipment::MouseMove(int x, int y) {}
void Equipment::MouseClick(int x, int y) {}
void Equipment::MouseUp(int x, int y) {}
void Equipment::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
void Equipment::Jump() {}
void Equipment::AddWeapon(const WeaponBlueprint *bp, bool free, bool forceCargo) {}
void Equipment::AddDrone(const DroneBlueprint *bp, bool free, bool forceCargo) {}
void Equipment::AddAugment(const AugmentBlueprint *bp, bool free, bool forceCargo) {}
void Equipment::AddToCargo(const std::string &name) {}
std::vector<std::string> Equipment::GetCargoHold() { return {}; }
bool Equipment::IsCompletelyFull(int type) { return false; }
bool Equipment::CanHoldWeapon() { return true; }
bool Equipment::CanHoldDrone() { return true; }
void Equipment::CheckContents() {}
bool Equipment::ValidBox(int index) { return false; }
bool Equipment::DraggingCargoBox() { return false; }
bool Equipment::DraggingWeapon() { return false; }
bool Equipment::DraggingDrone() { return false; }
bool Equipment::DraggingAugment() { return false; }
bool Equipment::GiveToFirstEmpty(EquipmentBoxItem item, int start, bool weapon) { return false; }
void Equipment::SelectHovered(int skip) {}
void Equipment::ShowPrice(int x, int y) {}
void Equipment::DropOnSelected() {}
void Equipment::SellDragged() {}
void Equipment::EndDrag() {}
void Equipment::DeleteOwned() {}
