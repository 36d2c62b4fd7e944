// Input routing and the pause.
#include "UserInterface/CommandGui.h"

void CommandGui::LButtonDown(int x, int y, bool shiftHeld) {}
void CommandGui::LButtonUp(int x, int y, bool shiftHeld) {}
void CommandGui::RButtonDown(int x, int y, bool shiftHeld) {}
void CommandGui::RButtonUp(int x, int y, bool shiftHeld) {}
void CommandGui::UpdateMouse(int x, int y) {}
void CommandGui::MouseMove(int x, int y) {}
void CommandGui::KeyDown(int key, bool shiftHeld) {}
void CommandGui::KeyUp(int key) {}
void CommandGui::OnTextInput(int ch) {}
void CommandGui::OnTextEvent(CEvent::TextEvent event) {}
void CommandGui::SpaceBar() { bPaused = !bPaused; }
void CommandGui::SetPaused(bool paused, bool autoPause)
{
    bPaused = paused;
    bAutoPaused = autoPause;
}
bool CommandGui::IsPaused() { return bPaused || menu_pause; }
void CommandGui::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) {}
Point CommandGui::GetWorldCoordinates(Point p, bool forEnemyShip) { return p - shipPosition; }
bool CommandGui::InsideHitBox(const GenericButton &button, int x, int y) { return button.ContainsMouse(x, y); }
