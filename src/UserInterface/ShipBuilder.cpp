#include "UserInterface/ShipBuilder.h"

ShipBuilder::ShipBuilder() {}
ShipBuilder::~ShipBuilder() {}
void ShipBuilder::Open() { bOpen = true; bDone = false; }
void ShipBuilder::Close() { bOpen = false; }
void ShipBuilder::OnLoop() {}
void ShipBuilder::OnRender() {}
void ShipBuilder::MouseMove(int, int) {}
void ShipBuilder::MouseClick(int, int) {}
void ShipBuilder::OnKeyDown(int) {}
void ShipBuilder::OnKeyUp(int) {}
void ShipBuilder::OnTextInput(int) {}
void ShipBuilder::OnTextEvent(CEvent::TextEvent) {}
ShipManager *ShipBuilder::GetShip() { return nullptr; }
ShipManager *ShipBuilder::QuickPlayShip(bool) { return nullptr; }
int ShipBuilder::GetNextShipId() { return currentShipId; }
int ShipBuilder::GetPrevShipId() { return currentShipId; }
void ShipBuilder::CycleShipNext() {}
void ShipBuilder::CycleShipPrevious() {}
void ShipBuilder::CycleTypeNext() {}
void ShipBuilder::CycleTypePrev() {}
void ShipBuilder::SwapType(int) {}
void ShipBuilder::SwitchShip(int, int) {}
void ShipBuilder::CreateEquipmentBoxes() {}
void ShipBuilder::CreateSystemBoxes() {}
void ShipBuilder::SetupShipAchievements() {}
void ShipBuilder::CheckTypes() {}
ShipBuilder::Layout ShipBuilder::ComputeLayout(int, int, int, int, int) { return {}; }
int ShipBuilder::ShipAchPadding(int) { return 0; }
ShipBuilder::AdvancedLayout ShipBuilder::ComputeAdvancedLayout(int, int, int) { return {}; }
bool ShipBuilder::StartAllowed(int, int, bool) { return true; }
void ShipBuilder::DeleteShip() {}
void ShipBuilder::ClearBoxes() {}
void ShipBuilder::ReleaseFrames() {}
void ShipBuilder::BuildWidgets() {}
void ShipBuilder::BuildFrames() {}
void ShipBuilder::BuildAnimations() {}
void ShipBuilder::MoveWalkingMan() {}
std::string ShipBuilder::DefaultName() const { return {}; }
void ShipBuilder::RandomShip() {}
void ShipBuilder::UpdateSwitchDescription(int, int) {}
bool ShipBuilder::TypingAnyName() const { return false; }
