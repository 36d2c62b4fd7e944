#include "UserInterface/CrewControl.h"

CrewControl::CrewControl() {}
CrewControl::~CrewControl() {}
void CrewControl::OnInit() { activeTouch = 0; }
void CrewControl::LinkShip(ShipManager *ship) { shipManager = ship; }
void CrewControl::OnLoop() {}
void CrewControl::OnRender() {}
void CrewControl::MouseMove(int x, int y, int worldX, int worldY) {}
void CrewControl::LButton(int x, int y, int worldX, int worldY, bool shiftHeld) {}
void CrewControl::LButtonUp(int x, int y, bool shiftHeld) {}
void CrewControl::RButton(int x, int y, bool shiftHeld) {}
void CrewControl::KeyDown(int key) {}
void CrewControl::StartCrewMessage(const std::string &textId) {}
int CrewControl::CountSelectedCrew() { return static_cast<int>(selectedCrew.size()); }
void CrewControl::ClearSelectedCrew() {}
void CrewControl::DeselectCrew(CrewMember *crew) {}
void CrewControl::Restart() {}
void CrewControl::UpdateCrewBoxes() {}
void CrewControl::ClearCrewBoxes() {}
bool CrewControl::IsPointInCrewBoxes(int x, int y) { return false; }
float CrewControl::SelectingCrewTime() { return 0.0f; }
void CrewControl::OnTouch(TouchAction action, int id, int x, int y, int worldX, int worldY, int initialX, int initialY,
                          bool allowCrewSelection)
{
}
bool CrewControl::OnTouchButtons(TouchAction action, int id, int x, int y, int initialX, int initialY) { return false; }
void CrewControl::SelectCrew(bool keepCurrent) {}
void CrewControl::SelectPotentialCrew(CrewMember *crew, bool allowTeleportLeaving) {}
void CrewControl::ClearDeadCrew(std::vector<CrewMember *> &crew) {}
void CrewControl::LetGoOfDoor() {}
void CrewControl::ShowStationMessage(bool save) {}
bool CrewControl::HoldsLiveDoor() const { return false; }
bool CrewControl::Aiming() const { return false; }
bool CrewControl::DoorsWork() const { return false; }
ShipManager *CrewControl::Target() const { return nullptr; }
void CrewControl::HighlightRoom(ShipManager *owner) {}
void CrewControl::OrderSelectedTo(ShipManager *ship, int room) {}
