#include "Ship/ShipManager.h"

// Crew operations and the crew pass.  Neutral bodies until they are written.

CrewMember *ShipManager::AddCrewMember(CrewBlueprint, int, bool, int, bool) { return nullptr; }
CrewMember *ShipManager::AddCrewMember(std::string, std::string, bool, int, bool, bool) { return nullptr; }
void ShipManager::AddCrewMember(CrewMember *, int) {}
void ShipManager::AddInitialCrew(std::vector<CrewBlueprint>) {}
CrewDrone *ShipManager::CreateCrewDrone(const DroneBlueprint *) { return nullptr; }
void ShipManager::RemoveCrewmember(int) {}
void ShipManager::RemoveCrewmember(CrewMember *) {}
void ShipManager::KillCrew(CrewBlueprint) {}
void ShipManager::KillRandomCrew() {}
void ShipManager::KillSpecificCrew(std::string) {}
void ShipManager::KillEveryone(bool) {}
CrewBlueprint ShipManager::SelectRandomCrew(int, std::string) { return CrewBlueprint(); }
CrewMember *ShipManager::FindCrew(CrewBlueprint) { return nullptr; }
CrewMember *ShipManager::GetCrewmember(int, bool) { return nullptr; }
int ShipManager::GetRandomCrewLocation() { return -1; }
int ShipManager::GetRandomSabotage() { return -1; }
CrewMember *ShipManager::GetSelectedCrew(int, int, bool) { return nullptr; }
std::vector<CrewMember *> ShipManager::GetSelectedCrew(int, int, int, int, bool) { return {}; }
void ShipManager::ClearCrewSelection() {}
void ShipManager::CommandCrewMoveRoom(CrewMember *, int) {}
Repairable *ShipManager::GetSelectedRepair(int, int) { return nullptr; }
void ShipManager::AssignRoom(CrewMember *, int) {}
void ShipManager::SaveCrewPositions() {}
bool ShipManager::RestoreCrewPositions() { return false; }
int ShipManager::CountCrew(bool) { return 0; }
int ShipManager::CountPlayerCrew() { return 0; }
int ShipManager::CountCrewShipId(int, int) { return 0; }
int ShipManager::CountBoarders(int) { return 0; }
int ShipManager::CountTeleportingCrew(int, bool) { return 0; }
bool ShipManager::DeadCrew() { return false; }
bool ShipManager::IsCrewFull() { return false; }
bool ShipManager::IsCrewOverFull() { return false; }
bool ShipManager::IntrudersArrived() { return false; }
bool ShipManager::ContainsMindControlledEnemy() { return false; }
std::vector<CrewMember *> ShipManager::TeleportCrew(int, bool) { return {}; }
std::vector<CrewMember *> ShipManager::GetLeavingCrew(bool) { return {}; }
void ShipManager::SetTarget(ShipManager *target) { current_target = target; }
void ShipManager::CloneHealing() {}
void ShipManager::DestroyBoardingDrones() {}
void ShipManager::SetPlayerCrewScale(float) {}
void ShipManager::UpdateCrewmembers() {}
Repairable *ShipManager::CheckForRepair(Point, Point) { return nullptr; }
