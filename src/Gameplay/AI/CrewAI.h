#pragma once

#include "Ship/CrewMember.h"
#include "Utilities/Point.h"

#include <vector>

class Repairable;
class ShipManager;

// Runs the crew of one ship when nobody commands it: lists the ship's
// problems as tasks, ranks them, hands each to the crew member whose current
// work matters least, keeps task labels fresh, sends the hurt to the medical
// bay, vents burning or boarded rooms without own crew, steers the intruders
// aboard and the ship's crew drones.  The ship AI owns one per ship and calls
// OnLoop every frame; the player's ship runs it with the AI switched off.
class CrewAI {
public:
    CrewAI() = default;

    void OnInit(ShipManager *ship, int boardingAI);
    void OnLoop();
    void OnRender() {}
    void UpdateThreatDirection(int dir) {}

    void SetAI(bool on) { bAIon = on; }
    void SetUrgentTeleport(bool urgent) { bUrgentTeleport = urgent; }
    bool GetHurtCrew() const { return bHurtCrew; }
    int GetStartingCrewCount() const { return startingCrewCount; }

    bool ReadyForTeleport();
    void SetTeleportRequest(int value);
    // The room of an intruder ready to be brought home; -1 when none.
    int ReadyForEvac(bool force);
    void SealRoom(int roomId);

    // Lower is more urgent; crewId -1 skips the checks about one member.
    int PrioritizeTask(CrewTask task, int crewId);
    int PrioritizeSystem(int sysId);
    // 1 when the room is safe for that crew member, 0 when dangerous.
    int DangerRating(int roomId, int crewId);
    int CrewDoingTask(CrewTask task);
    bool AttemptToAssign(CrewTask task);
    void AssignTask(CrewTask task, int crewId);
    int ChoosePriorityRoom(CrewMember *crew);
    // Lower is better for the intruder.
    int PrioritizeIntruderRoom(CrewMember *crew, int roomId, int target);
    std::vector<Point> GetSafeOxygenSquares();

    // The steps of the frame, in the order OnLoop runs them.
    void CheckForProblems();
    void UpdateCrewMember(int crewId);
    void SelectRepair(CrewMember *crew);
    void AssignCrewmembers();
    void CheckForHealing();
    bool CloseAirlocks();
    bool SafeBlowoutOxygen(int roomId);
    void UpdateIntruders();
    void UpdateDrones();

    ShipManager *ship = nullptr;
    bool bAIon = false;
    bool bAirlockRequested = false;
    bool bMedbayRequested = false;
    bool bHurtCrew = false;
    bool bCalmShip = false;
    std::vector<CrewMember *> crewList;
    std::vector<CrewMember *> intruderList;
    std::vector<Repairable *> hullBreaches;
    std::vector<CrewTask> desiredTaskList;
    std::vector<CrewTask> bonusTaskList;
    std::vector<bool> breachedRooms;
    int iTeleportRequest = 0;
    bool bUrgentTeleport = false;
    int startingCrewCount = 0;
    bool bMultiracialCrew = false;
    bool bOverrideRace = false;
};
