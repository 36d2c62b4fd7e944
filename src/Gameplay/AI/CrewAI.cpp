#include "Gameplay/AI/CrewAI.h"

#include "Ship/ShipManager.h"

void CrewAI::OnInit(ShipManager *newShip, int boardingAI)
{
    ship = newShip;
}

void CrewAI::OnLoop() {}

bool CrewAI::ReadyForTeleport() { return iTeleportRequest == 0; }

void CrewAI::SetTeleportRequest(int value) { iTeleportRequest = 0; }

int CrewAI::ReadyForEvac(bool force) { return -1; }

void CrewAI::SealRoom(int roomId) {}

int CrewAI::PrioritizeTask(CrewTask task, int crewId) { return 1000; }

int CrewAI::PrioritizeSystem(int sysId) { return 8; }

int CrewAI::DangerRating(int roomId, int crewId) { return 1; }

int CrewAI::CrewDoingTask(CrewTask task) { return 0; }

bool CrewAI::AttemptToAssign(CrewTask task) { return false; }

void CrewAI::AssignTask(CrewTask task, int crewId) {}

int CrewAI::ChoosePriorityRoom(CrewMember *crew) { return -1; }

int CrewAI::PrioritizeIntruderRoom(CrewMember *crew, int roomId, int target) { return 1000; }

std::vector<Point> CrewAI::GetSafeOxygenSquares() { return {}; }

void CrewAI::CheckForProblems() {}

void CrewAI::UpdateCrewMember(int crewId) {}

void CrewAI::SelectRepair(CrewMember *crew) {}

void CrewAI::AssignCrewmembers() {}

void CrewAI::CheckForHealing() {}

bool CrewAI::CloseAirlocks() { return true; }

bool CrewAI::SafeBlowoutOxygen(int roomId) { return false; }

void CrewAI::UpdateIntruders() {}

void CrewAI::UpdateDrones() {}
