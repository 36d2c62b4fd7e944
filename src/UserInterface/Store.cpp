#include "UserInterface/Store.h"

Store::Store() {}
Store::~Store() { Clear(); }

void Store::Open() { bOpen = true; }
void Store::Close() { bOpen = false; }
void Store::SetPosition(Point p) { FocusWindow::SetPosition(p); }
void Store::OnLoop() {}
void Store::OnRender() {}
void Store::MouseMove(int x, int y) { FocusWindow::MouseMove(x, y); }
void Store::MouseClick(int x, int y) { FocusWindow::MouseClick(x, y); }
void Store::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
bool Store::KeyDown(SDLKey key) { return false; }
bool Store::PriorityPopup() { return confirmBuy != nullptr; }

void Store::OnInit(ShipManager *ship, Equipment *equip, int sectorLevel)
{
    shopper = ship;
    worldLevel = sectorLevel;
}
void Store::CreateStoreBoxes(int kind, Equipment *equip) {}
void Store::SaveStore(int fd) {}
bool Store::LoadStore(int fd, int level)
{
    worldLevel = level;
    return true;
}
void Store::Clear() { vStoreBoxes.clear(); }
void Store::SetWorldLevel(int level) { worldLevel = level; }
void Store::RelinkShip(ShipManager *ship, Equipment *equip) { shopper = ship; }
void Store::SetPositions() {}
void Store::InitHeading(int index, Point unused) {}
bool Store::HasType(int kind) const { return false; }
void Store::ShowPage(bool second) {}
int Store::FirstShown() const { return 0; }
int Store::LastShown() const { return 0; }
void Store::FillInfoBox() {}
