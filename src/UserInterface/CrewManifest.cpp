#include "UserInterface/CrewManifest.h"

CrewManifest::CrewManifest() {}
CrewManifest::~CrewManifest() {}
Point CrewManifest::SlotLocation(Point origin, int i)
{
    return Point(origin.x + slotX + slotPitchX * (i % 3), origin.y + slotY + slotPitchY * (i / 3));
}
void CrewManifest::OnInit(ShipManager *ship) { shipManager = ship; }
void CrewManifest::Open() { FocusWindow::Open(); }
void CrewManifest::Close() { FocusWindow::Close(); }
void CrewManifest::SetPosition(Point p) { FocusWindow::SetPosition(p); }
bool CrewManifest::LockWindow() { return false; }
void CrewManifest::OnRender() {}
void CrewManifest::MouseMove(int mX, int mY) {}
void CrewManifest::MouseClick(int mX, int mY) {}
void CrewManifest::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
bool CrewManifest::PriorityPopup() { return false; }
void CrewManifest::Update() {}
void CrewManifest::ClearCrew() {}
void CrewManifest::OnKeyDown(SDLKey key) {}
void CrewManifest::OnKeyUp(SDLKey key) {}
void CrewManifest::OnTextInput(int ch) {}
void CrewManifest::OnTextEvent(CEvent::TextEvent event) {}
bool CrewManifest::LastRowShifted() const { return false; }
void CrewManifest::UpdateHover() {}
