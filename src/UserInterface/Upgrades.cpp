// The upgrades window, its system columns and the reactor panel.
#include "UserInterface/Upgrades.h"

UpgradeBox::UpgradeBox(ShipManager *ship, ShipSystem *system, Point location, bool subsystem) {}
UpgradeBox::UpgradeBox(Point location, bool subsystem) {}
UpgradeBox::~UpgradeBox() {}
int UpgradeBox::GetSystemId() { return 0; }
void UpgradeBox::OnLoop() {}
void UpgradeBox::OnRender() {}
void UpgradeBox::MouseMove(int x, int y) {}
void UpgradeBox::MouseClick(int x, int y) {}
void UpgradeBox::MouseRightClick(int x, int y) {}
void UpgradeBox::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
void UpgradeBox::Undo() {}
void UpgradeBox::Accept() {}
int UpgradeBox::NextPrice() { return -1; }
int UpgradeBox::LastRefund() { return 0; }
void UpgradeBox::Buy() {}
int UpgradeBox::Level() const { return 0; }

void ReactorButton::OnRender() {}
void ReactorButton::OnClick() {}
void ReactorButton::OnRightClick() {}
bool ReactorButton::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) { return false; }
int ReactorButton::GetReactorCost() { return 0; }
int ReactorButton::GetReactorRefund() { return 0; }
void ReactorButton::Undo() {}
void ReactorButton::Accept() {}
int ReactorButton::Total() { return 0; }
int ReactorButton::CostAt(int n) { return 0; }
void ReactorButton::Buy() {}

Upgrades::~Upgrades() { ClearUpgradeBoxes(); }
void Upgrades::OnInit(ShipManager *ship) { shipManager = ship; }
void Upgrades::Open() { FocusWindow::Open(); }
void Upgrades::Close() { FocusWindow::Close(); }
void Upgrades::SetPosition(Point p) { FocusWindow::SetPosition(p); }
void Upgrades::OnLoop() {}
void Upgrades::OnRender() {}
void Upgrades::MouseMove(int mX, int mY) {}
void Upgrades::MouseClick(int mX, int mY) {}
void Upgrades::MouseRightClick(int mX, int mY) {}
void Upgrades::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
bool Upgrades::KeyDown(SDLKey sym) { return false; }
void Upgrades::ConfirmUpgrades() {}
int Upgrades::GetTempUpgrade(int systemId) { return 0; }
void Upgrades::ClearUpgradeBoxes() {}
void Upgrades::UndoAll() {}
void Upgrades::ApplyAll() {}
