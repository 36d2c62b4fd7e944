/*
 * Decides each frame what a ship's crew, drones and intruders do. OnLoop refreshes the crew list
 * and breaches, and CheckForProblems turns the ship's state into tasks. UpdateCrewMember then
 * releases crew whose work is over, and AssignCrewmembers moves whoever has the least urgent work.
 * Urgency is a number from PrioritizeTask, and a lower one is more urgent. Crew ids are positions
 * in crewList, so they hold only until that list is refreshed. Intruders choose rooms by a
 * separate score, and drones draw on the same task lists after their own rules.
 */
#include "Gameplay/AI/CrewAI.h"

#include "Ship/Door.h"
#include "Ship/Repairable.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/MedbaySystem.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "Ship/ShipSystems/TeleportSystem.h"
#include "Utilities/Globals.h"
#include "Utilities/Settings.h"

#include <algorithm>

namespace {

// All three fields must match, so a task has to be built with the same system value wherever it is
// counted, such as -1 for teleporting.
bool SameTask(const CrewTask &a, const CrewTask &b)
{
    return a.taskId == b.taskId && a.room == b.room && a.system == b.system;
}

// A maximum of zero gives 0 instead of a division by zero, so such a crew member counts as badly
// hurt.
float HealthFraction(const CrewMember *crew)
{
    return crew->health.second > 0.0f ? crew->health.first / crew->health.second : 0.0f;
}

// Open, or held open by its forced-open timer.
bool AirlockOpen(const Door *door) { return door->bOpen || door->IsBrokenOpen(); }

// Null without a ship, as well as when the ship has no graph.
ShipGraph *GraphOf(ShipManager *ship) { return ship ? ShipGraph::GetShipInfo(ship->iShipId) : nullptr; }

// Room ids index the ship's room list. The -1 that stands for no room fails here, which lets the
// helpers below take it without a check of their own.
bool ValidRoom(ShipManager *ship, int roomId)
{
    return ship && roomId >= 0 && roomId < static_cast<int>(ship->ship.vRoomList.size());
}

// Rooms without doors take no part in any decision.
bool HasDoors(ShipManager *ship, int roomId)
{
    ShipGraph *graph = GraphOf(ship);
    return graph && ValidRoom(ship, roomId) && graph->DoorCount(roomId) > 0;
}

// -1 means either no system in the room or no such room; callers can't tell them apart.
int SystemIdInRoom(ShipManager *ship, int roomId)
{
    ShipSystem *sys = ValidRoom(ship, roomId) ? ship->GetSystemInRoom(roomId) : nullptr;
    return sys ? sys->GetId() : -1;
}

int FireCount(ShipManager *ship, int roomId) { return ValidRoom(ship, roomId) ? ship->fireSpreader.CountInRoom(roomId) : 0; }

// Row 0 counts the ship's own living crew per room, row 1 the intruders.
int CrewCount(ShipManager *ship, int row, int roomId)
{
    // The table is checked by its own size, so a row or room it doesn't hold counts as empty.
    if (row >= static_cast<int>(ship->crewCounts.size()) || roomId < 0 ||
        roomId >= static_cast<int>(ship->crewCounts[row].size())) {
        return 0;
    }
    return ship->crewCounts[row][roomId];
}

// The crew this AI may give orders to: the ship's own, neither drones nor under the player's
// control.
bool AiCrew(CrewMember *crew) { return !crew->GetIntruder() && !crew->IsDrone() && !crew->GetControllable(); }

}  // namespace

/*-------------------------------- Set-up ---------------------------------*/

void CrewAI::OnInit(ShipManager *newShip, int boardingAI)
{
    ship = newShip;
    crewList = ship ? ship->GetCrewList() : std::vector<CrewMember *>();
    // Taken once at set-up, so later losses don't change it.
    startingCrewCount = static_cast<int>(crewList.size());
    // A boarding value of 0 leaves the goals the crew already have.
    if (boardingAI != 0) {
        for (CrewMember *crew : crewList) crew->SetBoardingGoal(BoardingGoal(boardingAI));
    }
    if (!ship) return;
    hullBreaches = ship->ship.GetHullBreaches(false);
    breachedRooms.assign(ship->ship.vRoomList.size(), false);
}

/*-------------------------------- The frame ------------------------------*/

void CrewAI::OnLoop()
{
    // The order matters: the lists are refreshed first, problems are read from them, finished crew
    // are released, and then the open tasks are handed out. Assigning before releasing would pass
    // over crew who have just become free.
    if (!ship) return;
    crewList = ship->GetCrewList();

    bMultiracialCrew = false;
    // True when weak fighters and others serve together: engi with another species sets it, engi
    // alone doesn't. Once bOverrideRace is set, it stays false.
    if (!crewList.empty() && !bOverrideRace) {
        bool weak = false;
        bool other = false;
        for (CrewMember *crew : crewList) {
            const std::string species = crew->GetSpecies();
            if (species == "engi" || species == "energy") {
                weak = true;
            } else {
                other = true;
            }
        }
        bMultiracialCrew = weak && other;
    }

    hullBreaches = ship->ship.GetHullBreaches(false);
    // Cleared for the current number of rooms each frame; CheckForProblems marks the breached ones
    // again.
    breachedRooms.assign(ship->ship.vRoomList.size(), false);

    intruderList.clear();
    for (CrewMember *crew : crewList) {
        // Intruders under the player's control are left out, so the AI doesn't move them.
        if (!crew->GetControllable() && crew->Functional() && crew->GetIntruder() &&
            crew->currentShipId == ship->iShipId) {
            intruderList.push_back(crew);
        }
    }

    if (!crewList.empty()) CheckForProblems();

    const int count = static_cast<int>(crewList.size());
    // With the AI off, airlocks aren't closed, crew aren't sent to heal and breached rooms aren't
    // sealed. Tasks are still handed out to crew the player doesn't control.
    if (bAIon) {
        CloseAirlocks();
        for (int i = 0; i < count; ++i) UpdateCrewMember(i);
        UpdateDrones();
        AssignCrewmembers();
        CheckForHealing();
        if (!intruderList.empty()) UpdateIntruders();
    } else {
        for (int i = 0; i < count; ++i) UpdateCrewMember(i);
        AssignCrewmembers();
        if (!intruderList.empty()) UpdateIntruders();
        UpdateDrones();
    }
}

// Rebuilds both task lists from scratch. The desired list holds one entry for each further crew
// member wanted; the bonus list holds work already staffed, where drones may still help. Any
// problem found clears bCalmShip, which decides how lightly hurt crew must be to go and heal.
void CrewAI::CheckForProblems()
{
    desiredTaskList.clear();
    bonusTaskList.clear();
    bCalmShip = true;
    const int rooms = static_cast<int>(ship->ship.vRoomList.size());
    for (int room = 0; room < rooms; ++room) {
        if (!HasDoors(ship, room)) continue;
        const int system = SystemIdInRoom(ship, room);

        const int boarders = ship->CountBoarders(room);
        if (boarders > 0) {
            bCalmShip = false;
            const CrewTask task{TASK_BOARDERS, room, system};
            const int doing = CrewDoingTask(task);
            // One defender is wanted for each boarder: 3 boarders with 1 defender add 2 entries.
            // When the numbers match, the fight becomes a bonus task.
            if (doing == boarders) {
                bonusTaskList.push_back(task);
            } else {
                for (int i = 0; i < boarders - doing; ++i) desiredTaskList.push_back(task);
            }
        }

        if (FireCount(ship, room) > 0) {
            bCalmShip = false;
            // A room this short of air puts its fire out by itself.
            if (ship->GetOxygenLevel(room) >= 10.0f) {
                const CrewTask task{TASK_FIRE, room, system};
                const int doing = CrewDoingTask(task);
                if (doing > 1) bonusTaskList.push_back(task);
                // A fire wants two crew, so none at work adds two entries, one adds one, and from
                // two on the loop adds nothing.
                for (int i = 0; i < 2 - doing; ++i) desiredTaskList.push_back(task);
            }
        }
    }

    const int teleportRoom = ship->GetSystemRoom(SYSTEM_TELEPORTER);
    if (teleportRoom >= 0) {
        const CrewTask task{TASK_TELEPORTING, teleportRoom, -1};
        // With 2 requested and 1 on the way, one entry is added. A surplus gives a negative number
        // and no entry; UpdateCrewMember sends the extra crew away.
        const int missing = iTeleportRequest - CrewDoingTask(task);
        for (int i = 0; i < missing; ++i) desiredTaskList.push_back(task);
    }

    for (Repairable *breach : hullBreaches) {
        const int room = breach->GetRoomId();
        if (!HasDoors(ship, room)) continue;
        if (breach->NeedsRepairing()) {
            bCalmShip = false;
            breachedRooms[room] = true;
            // Closing the doors keeps the leak to this room; with the AI off the doors are left
            // alone.
            if (bAIon) SealRoom(room);
            const CrewTask task{TASK_BREACH, room, SystemIdInRoom(ship, room)};
            (CrewDoingTask(task) > 0 ? bonusTaskList : desiredTaskList).push_back(task);
        } else {
            breachedRooms[room] = false;
        }
    }

    for (ShipSystem *sys : ship->GetSystemList()) {
        const int room = sys->GetRoomId();
        if (!HasDoors(ship, room)) continue;
        if (sys->NeedsRepairing()) {
            bCalmShip = false;
            const CrewTask task{TASK_REPAIRING, room, sys->GetId()};
            (CrewDoingTask(task) > 0 ? bonusTaskList : desiredTaskList).push_back(task);
        }
        // An empty station is worth a task but isn't a problem, so the ship stays calm. A damaged
        // system can have a repair and a manning entry at once.
        if (!sys->bManned) {
            const CrewTask task{TASK_MANNING, room, sys->GetId()};
            if (CrewDoingTask(task) == 0) desiredTaskList.push_back(task);
        }
    }
}

// Tasks go out in the order they were found. A later, more urgent one can still take a crew member
// from an earlier one, since AttemptToAssign compares with the task held at that moment.
void CrewAI::AssignCrewmembers()
{
    const std::vector<CrewTask> tasks = desiredTaskList;
    for (const CrewTask &task : tasks) {
        // When the room can be vented instead, nobody is sent into it.
        if ((task.taskId == TASK_FIRE || task.taskId == TASK_BOARDERS) && SafeBlowoutOxygen(task.room)) continue;
        AttemptToAssign(task);
    }
}

/*------------------------------ Crew members ------------------------------*/

void CrewAI::UpdateCrewMember(int crewId)
{
    // The list may be shorter than the caller expects, so an id out of range is ignored.
    if (crewId < 0 || crewId >= static_cast<int>(crewList.size())) return;
    CrewMember *crew = crewList[crewId];
    // Comes before the intruder check because intruders use the same call to start sabotage.
    if (!crew->Repairing()) SelectRepair(crew);
    if (crew->GetIntruder()) return;

    if (crew->GetControllable()) {
        // The player's own crew only get the label of what they are doing.
        const int room = crew->currentSlot.roomId;
        ShipSystem *sys = ValidRoom(ship, room) ? ship->GetSystemInRoom(room) : nullptr;
        int kind = TASK_NOTHING;
        // The first match wins: fighting, then fire, then repair, then manning. CrewDoingTask
        // counts these labels, so work the player's crew already do lowers what is asked of the
        // rest.
        if (CrewCount(ship, 1, room) > 0) {
            kind = TASK_BOARDERS;
        } else if (FireCount(ship, room) > 0) {
            kind = TASK_FIRE;
        } else if ((sys && sys->NeedsRepairing()) || crew->Repairing()) {
            kind = TASK_REPAIRING;
        } else if (crew->bActiveManning) {
            kind = TASK_MANNING;
        }
        crew->SetTask(CrewTask{kind, room, sys ? sys->GetId() : -1});
        return;
    }

    // Set when the member is busy with boarders or has just lost its task, to skip the surplus
    // check below.
    bool toEnd = false;
    if (!crew->IsDrone() && !crew->IsBusy() && crew->task.taskId != TASK_MANNING) {
        // Healing goes on up to 99 percent, unless the medbay is hacked at level 2 or more; then
        // the patient is freed at once.
        if (crew->task.taskId == TASK_HEAL && HealthFraction(crew) < 0.99f) {
            if (ship->IsSystemHacked(SYSTEM_MEDBAY) >= 2) crew->SetTask(CrewTask{TASK_NOTHING, crew->iRoomId, -1});
        } else if (crew->task.taskId == TASK_TELEPORTING && iTeleportRequest != 0) {
            // Stays ready at the teleporter.
        } else if (crew->iManningId < 0) {
            crew->SetTask(CrewTask{TASK_NOTHING, crew->iRoomId, -1});
        } else {
            // Artillery stations are one per system, so the task names the room.
            const int station = crew->iManningId;
            const int room = station == SYSTEM_ARTILLERY ? crew->task.room : ship->GetSystemRoom(station);
            const CrewTask manning{TASK_MANNING, room, station};
            // An idle member goes back to its own station only if nobody has taken that task
            // meanwhile.
            crew->SetTask(CrewDoingTask(manning) == 0 ? manning : CrewTask{TASK_NOTHING, room, -1});
        }
    }

    if (crew->task.taskId == TASK_BOARDERS) {
        // Once no intruder is left in the room it is bound for, the fight is over. The old room is
        // kept in the new task, so the check below can tell whether the member ever got there.
        if (CrewCount(ship, 1, crew->currentSlot.roomId) == 0) {
            crew->SetTask(CrewTask{TASK_NOTHING, crew->task.room, crew->task.system});
        }
        if (crew->IsBusy()) toEnd = true;
    }
    // Idle away from the task's room means it can't finish that task, so it is dropped and
    // AssignCrewmembers can use the member in the same frame.
    if (!toEnd && !crew->IsBusy() && crew->iRoomId != crew->task.room) {
        crew->SetTask(CrewTask{TASK_NOTHING, crew->iRoomId, -1});
        toEnd = true;
    }
    if (!toEnd) {
        // Members are updated one after another, so the count falls as each one leaves. Of two at
        // one station, the first sees 2 and goes, the second sees 1 and stays.
        if (crew->task.taskId == TASK_MANNING && !crew->IsBusy() && CrewDoingTask(crew->task) > 1) {
            crew->SetTask(CrewTask{TASK_NOTHING, crew->task.room, -1});
        } else if (crew->task.taskId == TASK_TELEPORTING && CrewDoingTask(crew->task) > iTeleportRequest) {
            crew->SetTask(CrewTask{TASK_NOTHING, crew->iRoomId, -1});
        }
    }
    // Last, so that death overrides whatever was set above. Its rank of -1 keeps the member from
    // being chosen for work.
    if (crew->IsDead()) crew->SetTask(CrewTask{TASK_DEAD, -1, -1});
}

// Starts at most one repair in the member's room: fire first, then a breach, then the system.
// Intruders skip fires and breaches.
void CrewAI::SelectRepair(CrewMember *crew)
{
    if (crew->IsDead()) return;
    const int room = crew->iRoomId;
    const bool intruder = crew->GetIntruder();
    if (!intruder) {
        const std::vector<Repairable *> fires = ValidRoom(ship, room) ? ship->fireSpreader.GetSquares(room)
                                                                      : std::vector<Repairable *>();
        if (!fires.empty()) {
            crew->StartRepair(fires.front());
            return;
        }
        for (Repairable *breach : hullBreaches) {
            if (breach->NeedsRepairing() && breach->GetRoomId() == room) {
                crew->StartRepair(breach);
                return;
            }
        }
    }
    // Fire and breaches come first; one repair at a time.
    ShipSystem *sys = ValidRoom(ship, room) ? ship->GetSystemInRoom(room) : nullptr;
    if (!sys) return;
    // The ship's own crew need a damaged system. For an intruder both branches come down to
    // whether the system can be sabotaged, damaged or not.
    if (sys->NeedsRepairing() ? (!intruder || sys->CanBeSabatoged()) : (intruder && sys->CanBeSabatoged())) {
        crew->StartRepair(sys);
    }
}

void CrewAI::AssignTask(CrewTask task, int crewId)
{
    if (crewId < 0 || crewId >= static_cast<int>(crewList.size())) return;
    CrewMember *crew = crewList[crewId];
    // The room checked is that of the task held now, not of the new one: a member whose current
    // room is locked stays where it is.
    if (crew->IsDead() || ship->ship.RoomLocked(crew->task.room)) return;
    // The ship manager's move command, whose answer we need.
    const bool moved = crew->MoveToRoom(task.room, -1, false);
    // The new task is recorded only if the move was accepted or the member is already bound for
    // that room. Otherwise the old task stands, and the problem is listed again next frame.
    if (moved || crew->currentSlot.roomId == task.room) crew->SetTask(task);
}

// Looks for the crew member whose present task has the highest number, that is, the least urgent
// work; on a tie the first in the list wins. Idle crew rank 1000 in a room without danger, so they
// go before anyone at a station. True means somebody was picked, not that the move was accepted.
bool CrewAI::AttemptToAssign(CrewTask task)
{
    int candidate = -1;
    int candidatePriority = 0;
    const int count = static_cast<int>(crewList.size());
    for (int i = 0; i < count; ++i) {
        CrewMember *crew = crewList[i];
        if (!AiCrew(crew) || !HasDoors(ship, crew->iRoomId) || SameTask(crew->task, task)) continue;
        const int current = PrioritizeTask(crew->task, i);
        // Skips those whose work is more urgent. Equal ranks pass, which lets somebody already
        // working in the room change over.
        if (current < PrioritizeTask(task, i)) continue;
        const int kind = crew->task.taskId;
        // Relies on the order of the task constants: every kind from TASK_REPAIRING to TASK_BREACH
        // counts as work done by hand.
        const bool handsOn = (kind >= TASK_REPAIRING && kind <= TASK_BREACH) || kind == TASK_BOARDERS;
        if (handsOn && crew->task.room == task.room) {
            // Already working in that room: it takes the task whether or not it could move.
            AssignTask(task, i);
            return true;
        }
        if (candidate < 0 || current > candidatePriority) {
            candidate = i;
            candidatePriority = current;
        }
    }
    // Strictly more urgent, so two tasks of equal rank don't pull a member back and forth. A fire
    // in the shields room at 16 takes the pilot from a station at 64.
    if (candidate >= 0 && PrioritizeTask(task, candidate) < candidatePriority) {
        AssignTask(task, candidate);
        return true;
    }
    if (bMultiracialCrew && (task.taskId == TASK_BOARDERS || task.taskId == TASK_TELEPORTING)) {
        // Nobody else could go: the weak fighters go too, for the rest of the fight.
        bMultiracialCrew = false;
        bOverrideRace = true;
        // Runs one level deep, since the flag that leads here has just been cleared. The answer
        // stays false even if this second attempt finds somebody.
        AttemptToAssign(task);
    }
    return false;
}

// Counts the player's own crew through their labels, but not drones, so a drone at work doesn't
// lower the number of crew asked for.
int CrewAI::CrewDoingTask(CrewTask task)
{
    int n = 0;
    for (CrewMember *crew : crewList) {
        if (!crew->GetIntruder() && !crew->IsDrone() && SameTask(crew->task, task)) ++n;
    }
    return n;
}

/*-------------------------------- Priorities ------------------------------*/

int CrewAI::PrioritizeSystem(int sysId)
{
    // Gives 0 to 8, with lower meaning more urgent. PrioritizeTask adds it to a base of 16, 32 or
    // 48, and those steps are wide enough that the bands don't overlap.
    switch (sysId) {
    case SYSTEM_SHIELDS: return 0;
    case SYSTEM_WEAPONS: return 1;
    case SYSTEM_CLONEBAY: return 1;
    case SYSTEM_MEDBAY: return bMedbayRequested ? 1 : 2;
    case SYSTEM_ARTILLERY: return 2;
    case SYSTEM_OXYGEN: return 3;
    // A teleporter in demand moves up the order, so its repair and defence come before those of
    // most systems.
    case SYSTEM_TELEPORTER: return bUrgentTeleport ? 0 : iTeleportRequest != 0 ? 1 : 3;
    case SYSTEM_ENGINES: return 4;
    case SYSTEM_DRONES: return 4;
    case SYSTEM_PILOT: return 4;
    case SYSTEM_CLOAKING: return 5;
    case SYSTEM_MIND: return 5;
    case SYSTEM_HACKING: return 5;
    case SYSTEM_SENSORS: return 6;
    case SYSTEM_BATTERY: return 6;
    case SYSTEM_DOORS: return 7;
    default: return 8;
    }
}

// Answers how urgent a task is, lower being sooner: healing at 0, fires and boarders from 16,
// breaches from 32, repairs from 48, manning from 64. With a valid crewId that member's own limits
// come first; -1 skips them, as UpdateDrones does.
int CrewAI::PrioritizeTask(CrewTask task, int crewId)
{
    if (crewId >= 0 && crewId < static_cast<int>(crewList.size())) {
        CrewMember *crew = crewList[crewId];
        if (task.taskId == TASK_DEAD) return -1;
        // 100 puts the task behind the ranks from 0 to 72 but ahead of the 1000 of idle crew, so
        // it discourages rather than forbids.
        if (DangerRating(task.room, crewId) == 0) return 100;
        const bool fight = task.taskId == TASK_BOARDERS || task.taskId == TASK_TELEPORTING;
        // In a mixed crew the weak fighters hold back from fights until AttemptToAssign clears the
        // flag.
        if (fight && bMultiracialCrew && crew->BadAtCombat()) return 100;
        if (task.taskId == TASK_TELEPORTING && HealthFraction(crew) < 0.5f) return 100;
    }

    const bool hard = Settings::GetDifficulty() == DIFFICULTY_HARD;
    switch (task.taskId) {
    case TASK_DEAD: return -1;
    case TASK_HEAL: return 0;
    case TASK_TELEPORTING:
        if (bUrgentTeleport) return 0;
        // A charged teleporter ranks with the breaches; an uncharged one at 65 ranks with manning,
        // just behind the pilot.
        return ship->teleportSystem && ship->teleportSystem->Charged() ? 32 : 65;
    case TASK_FIRE:
    case TASK_BOARDERS: {
        const int sys = SystemIdInRoom(ship, task.room);
        // A fire beside the shields gives 16 and one beside the doors 23; a room without a system
        // gives 24, after both.
        return sys < 0 || sys > 15 ? 24 : 16 + PrioritizeSystem(sys);
    }
    case TASK_BREACH: {
        const int sys = SystemIdInRoom(ship, task.room);
        return sys < 0 ? 40 : 32 + PrioritizeSystem(sys);
    }
    case TASK_REPAIRING:
        // Shields leave the repair band, so mending them comes before a fight at 16 or later.
        if (task.system == SYSTEM_SHIELDS) return 1;
        // Up to 24 percent air the repair is as urgent as healing. Above that it gets 51, the same
        // as the usual 48 plus 3.
        if (task.system == SYSTEM_OXYGEN) return ship->GetOxygenPercentage() <= 24 ? 0 : 51;
        return 48 + PrioritizeSystem(task.system);
    case TASK_MANNING:
        switch (task.system) {
        case SYSTEM_PILOT: return 64;
        // Hard swaps shields and engines, so engines are manned right after the pilot.
        case SYSTEM_SHIELDS: return hard ? 67 : 65;
        case SYSTEM_WEAPONS: return 66;
        case SYSTEM_ARTILLERY: return 66;
        case SYSTEM_ENGINES: return hard ? 65 : 67;
        case SYSTEM_OXYGEN: return 68;
        case SYSTEM_SENSORS: return 69;
        case SYSTEM_DOORS: return 70;
        case SYSTEM_CLOAKING: return 70;
        case SYSTEM_TELEPORTER: return 71;
        case SYSTEM_MEDBAY: return 72;
        default: return 1000;
        }
    default: return 1000;
    }
}

// Answers 0 for a room to keep out of and 1 for one that will do. Without a crew member only the
// state of the room counts, and health and traits are passed over.
int CrewAI::DangerRating(int roomId, int crewId)
{
    // Tasks without a real room, such as room -1, count as no danger.
    if (!ValidRoom(ship, roomId)) return 1;
    CrewMember *crew = crewId >= 0 && crewId < static_cast<int>(crewList.size()) ? crewList[crewId] : nullptr;
    for (const Door *door : ship->ship.GetRoomAirlocks(roomId)) {
        if (AirlockOpen(door)) return 0;
    }
    const float health = crew ? HealthFraction(crew) : 1.0f;
    // Lack of air matters only to a member under a quarter of its health who can suffocate; a
    // healthier one may still be sent in.
    if (crew && ship->GetOxygenLevel(roomId) < 10.0f && health < 0.25f && crew->CanSuffocate() &&
        !crew->IsAnaerobic()) {
        return 0;
    }
    const int fires = FireCount(ship, roomId);
    // Four fires keep out anyone who can burn; fewer do so only below a fifth of full health.
    if (crew && fires > 0 && crew->CanBurn() && (health < 0.2f || fires >= 4)) return 0;
    if (roomId == ship->GetSystemRoom(SYSTEM_MEDBAY) && ship->IsSystemHacked(SYSTEM_MEDBAY) > 1) return 0;
    if (roomId < static_cast<int>(breachedRooms.size()) && breachedRooms[roomId]) {
        const Globals::Rect shape = GraphOf(ship)->GetRoomShape(roomId);
        // The shape divided by 35 each way gives the number of squares: 70 by 70 makes 4. A
        // breached room burning on every square is given up.
        if (fires == (shape.w / 35) * (shape.h / 35)) return 0;
    }
    return 1;
}

/*--------------------------- Healing and airlocks -------------------------*/

void CrewAI::CheckForHealing()
{
    // Sends hurt crew to the medbay: below 25 percent at any time, below 99 percent when the ship
    // is calm.
    bHurtCrew = false;
    const int count = static_cast<int>(crewList.size());
    for (int i = 0; i < count; ++i) {
        CrewMember *crew = crewList[i];
        if (crew->GetIntruder() || crew->IsDrone()) continue;
        const float health = HealthFraction(crew);
        if (health < 0.25f || (health < 0.99f && bCalmShip)) {
            bHurtCrew = true;
            // Without a medbay there is nowhere to send anyone, so the scan ends at the first hurt
            // member with the flag set.
            if (!ship->medbaySystem) return;
            if (crew->task.taskId != TASK_HEAL) {
                const int bayRoom = ship->medbaySystem->GetRoomId();
                // The bay must work, be free of danger for this member and not be hacked above
                // level 1; otherwise the request flag is raised.
                if (ship->SystemFunctions(SYSTEM_MEDBAY) && DangerRating(bayRoom, i) == 1 &&
                    ship->IsSystemHacked(SYSTEM_MEDBAY) <= 1) {
                    const Pointf at = ship->medbaySystem->location;
                    // The task's room is the one lying under a point just inside the medbay's
                    // location.
                    const int room = ship->ship.GetSelectedRoomId(static_cast<int>(at.x) + 17,
                                                                  static_cast<int>(at.y) + 17, false);
                    AssignTask(CrewTask{TASK_HEAL, room, -1}, i);
                    bMedbayRequested = false;
                } else {
                    // While set, PrioritizeSystem ranks the medbay at 1 instead of 2, so it is
                    // repaired and defended sooner.
                    bMedbayRequested = true;
                }
            } else {
                bMedbayRequested = true;
            }
        }
        if (crew->task.taskId == TASK_HEAL) bHurtCrew = true;
    }
}

bool CrewAI::CloseAirlocks()
{
    const int rooms = static_cast<int>(ship->ship.vRoomList.size());
    for (int room = 0; room < rooms; ++room) {
        for (Door *door : ship->ship.GetRoomAirlocks(room)) {
            // A burning room keeps its airlock open, so the venting begun by SafeBlowoutOxygen
            // isn't undone before the fire is out.
            if (AirlockOpen(door) && FireCount(ship, room) == 0 && ship->DoorsFunction()) door->Close();
        }
    }
    return true;
}

// Opens a room's airlocks to deal with fire or boarders without crew. True tells AssignCrewmembers
// to send nobody. It is ruled out on the player's ship, in rooms without an airlock and where the
// ship's own crew are inside or on their way.
bool CrewAI::SafeBlowoutOxygen(int roomId)
{
    if (!ship || ship->iShipId == 0 || !ValidRoom(ship, roomId)) return false;
    std::vector<Door *> airlocks = ship->ship.GetRoomAirlocks(roomId);
    if (airlocks.empty()) return false;
    for (CrewMember *crew : crewList) {
        if (crew->GetIntruder() || crew->IsDrone()) continue;
        if (crew->iRoomId == roomId || crew->task.room == roomId) return false;
    }
    // The air is already gone, so venting has nothing more to give and the task goes to the crew.
    if (ship->GetOxygenLevel(roomId) < 10.0f) return false;
    for (Door *door : airlocks) {
        if (!AirlockOpen(door) && ship->DoorsFunction()) door->Open();
    }
    return true;
}

void CrewAI::SealRoom(int roomId)
{
    if (ship) ship->ManipulateDoors(roomId, false);
}

/*------------------------------- Teleporting ------------------------------*/

bool CrewAI::ReadyForTeleport()
{
    // Without a teleporter nobody is prepared, which still answers true when the request is 0.
    const int prepared = ship && ship->teleportSystem ? ship->teleportSystem->iPreparedCrew : 0;
    return prepared >= iTeleportRequest;
}

void CrewAI::SetTeleportRequest(int value)
{
    if (!ship || !ship->teleportSystem) {
        iTeleportRequest = 0;
        return;
    }
    // Asking for 4 with 2 slots gives 2, so CheckForProblems doesn't call up more crew than the
    // pad holds.
    iTeleportRequest = std::min(value, ship->teleportSystem->iNumSlots);
}

int CrewAI::ReadyForEvac(bool force)
{
    // Gives the room of the first intruder aboard this ship whose health has fallen to its
    // boarding goal's limit, or -1. With force set, health doesn't matter and the player's own
    // boarders count too.
    if (!ship) return -1;
    for (CrewMember *crew : crewList) {
        if (crew->IsDrone()) continue;
        if (!force && crew->GetControllable()) continue;
        if (!crew->GetIntruder() || crew->currentShipId != ship->iShipId) continue;
        if (force || HealthFraction(crew) <= crew->boardingGoal.fHealthLimit) return crew->iRoomId;
    }
    return -1;
}

std::vector<Point> CrewAI::GetSafeOxygenSquares()
{
    std::vector<Point> squares;
    ShipGraph *graph = GraphOf(ship);
    if (!graph) return squares;
    const int rooms = static_cast<int>(ship->ship.vRoomList.size());
    for (int room = 0; room < rooms; ++room) {
        if (ship->GetOxygenLevel(room) <= 10.0f) continue;
        // Each door gives its square on this room's side, so a door between two airy rooms appears
        // twice with different rooms.
        for (const Door *door : graph->GetDoors(room)) squares.push_back(door->GetEntryWay(room));
    }
    return squares;
}

/*-------------------------------- Intruders -------------------------------*/

void CrewAI::UpdateIntruders()
{
    // An intruder that has arrived gets a task naming the room it really stands in, since the
    // choice below compares other rooms with the task's room.
    for (CrewMember *crew : intruderList) {
        if (crew->AtFinalGoal() && crew->iRoomId != crew->task.room) {
            crew->SetTask(CrewTask{crew->task.taskId, crew->iRoomId, SystemIdInRoom(ship, crew->iRoomId)});
        }
    }

    // Moves the intruders as a group: the leader picks a room and those after it follow. If the
    // third of four can't get in, the first two go and the third becomes leader and picks again
    // for itself and the fourth. The leader's position grows with every round, so the loop ends.
    const int count = static_cast<int>(intruderList.size());
    int leader = 0;
    while (leader < count) {
        CrewMember *head = intruderList[leader];
        if (!HasDoors(ship, head->iRoomId)) {
            ++leader;
            continue;
        }
        const int room = ChoosePriorityRoom(head);
        const CrewTask order{head->task.taskId, room, head->task.system};
        int failed = -1;
        for (int i = leader; i < count; ++i) {
            CrewMember *crew = intruderList[i];
            // Those already there or on their way keep going.
            if (crew->currentSlot.roomId == room) continue;
            if (crew->MoveToRoom(room, -1, false)) {
                crew->SetTask(order);
            } else {
                failed = i;
                break;
            }
        }
        // A leader that cannot move ends the pass; any other failure leads the rest.
        if (failed < 0 || failed == leader) return;
        leader = failed;
    }
}

// Picks the room with the lowest score and draws among equals. The present task's room is the mark
// to beat, so a room that merely ties with it doesn't lure the intruder away.
int CrewAI::ChoosePriorityRoom(CrewMember *crew)
{
    const int target = crew->boardingGoal.target;
    const int taskRoom = crew->task.room;
    const int own = PrioritizeIntruderRoom(crew, taskRoom, target);
    int best = own;
    std::vector<int> rooms;
    const int count = static_cast<int>(ship->ship.vRoomList.size());
    for (int room = 0; room < count; ++room) {
        if (ship->ship.vRoomList[room]->Full(true) || !HasDoors(ship, room) || !crew->CheckRoomPath(room)) continue;
        const int value = PrioritizeIntruderRoom(crew, room, target);
        if (value < best) {
            // A better score throws out the rooms gathered so far. From an own score of 20, rooms
            // at 10, 5 and 5 leave the last two for the draw.
            rooms.assign(1, room);
            best = value;
        } else if (value == best && value != own) {
            rooms.push_back(room);
        }
    }
    if (rooms.empty()) return taskRoom;
    return rooms[Globals::RNG.Get() % static_cast<int>(rooms.size())];
}

int CrewAI::PrioritizeIntruderRoom(CrewMember *crew, int roomId, int target)
{
    // No such room: never worth heading for.
    if (!ValidRoom(ship, roomId)) return 1000;
    ShipSystem *sys = ship->GetSystemInRoom(roomId);
    bool systemTarget = sys && !sys->CompletelyDestroyed();
    if (crew->boardingGoal.damageType == BoardingGoal::DAMAGE_ION) {
        // An intruder dealing ion damage has no use for a room without a system.
        if (!sys) return 1000;
        systemTarget = systemTarget && !sys->Ioned(4);
    }

    const int ownCrew = CrewCount(ship, 0, roomId);
    // An intruder able to fight stays with the ship's crew in its present room while the doors
    // have power; -10 is below any sum reached further down.
    if (ownCrew > 0 && ship->GetSystemPower(SYSTEM_DOORS) != 0 && crew->CanFight() && roomId == crew->iRoomId &&
        crew->BlockRoom() != roomId) {
        return -10;
    }

    int value = 0;
    if (FireCount(ship, roomId) > 0 && crew->CanBurn()) value += 100;
    if (ship->GetOxygenLevel(roomId) < 10.0f && crew->CanSuffocate()) value += 70;
    // The 5 is left off only when the intruders there number exactly the room's slots.
    if (GraphOf(ship)->GetNumSlots(roomId) != CrewCount(ship, 1, roomId)) value += 5;
    if (!GraphOf(ship)->IsRoomConnected(roomId, crew->iRoomId)) value += 10;
    if (crew->BlockRoom() == roomId) value += 100;
    // Missing the boarding goal costs 20, more than the 5 and 10 above together, so a distant room
    // that fits the goal beats a near one that doesn't. Fire at 100 and lack of air at 70 outweigh
    // all of these.
    if ((target == BoardingGoal::TARGET_CREWMEMBERS && ownCrew == 0) ||
        (target == BoardingGoal::TARGET_SYSTEMS && !systemTarget)) {
        value += 20;
    }
    return value;
}

/*---------------------------------- Drones --------------------------------*/

void CrewAI::UpdateDrones()
{
    // Fighting drones go to boarders and idle repair drones to damage; a drone left with nothing
    // to do returns to the drone system's room.
    const int count = static_cast<int>(crewList.size());
    for (int i = 0; i < count; ++i) {
        CrewMember *drone = crewList[i];
        if (!drone->IsDrone() || drone->GetIntruder()) continue;
        std::vector<CrewTask> tasks = desiredTaskList;
        // Staffed work is included, so a drone can join crew already on the job.
        tasks.insert(tasks.end(), bonusTaskList.begin(), bonusTaskList.end());

        if (drone->CanFight() && drone->Functional()) {
            int nearest = -1;
            int nearestDistance = 0;
            for (int t = 0; t < static_cast<int>(tasks.size()); ++t) {
                const CrewTask &task = tasks[t];
                if (task.taskId != TASK_BOARDERS) continue;
                // A full room is passed over unless the drone's own task is there, since it may be
                // one of those filling it.
                if (ship->ship.FullRoom(task.room, false) && task.room != drone->task.room) continue;
                const Pointf centre = ship->GetRoomCenter(task.room);
                const float dx = centre.x - drone->x;
                const float dy = centre.y - drone->y;
                // The square of the distance is enough to compare by, so no root is taken.
                const int distance = static_cast<int>(dx * dx + dy * dy);
                if (nearest < 0 || distance < nearestDistance) {
                    nearest = t;
                    nearestDistance = distance;
                }
            }
            if (nearest >= 0) AssignTask(tasks[nearest], i);
        } else if (!drone->IsBusy() && drone->CrewMember::CanRepair()) {
            drone->ClearTask();
            for (const CrewTask &task : tasks) {
                const bool repair = task.taskId == TASK_REPAIRING || task.taskId == TASK_FIRE ||
                                    task.taskId == TASK_BREACH;
                // Each task is compared with the one held by then, so a more urgent one further
                // down replaces an earlier pick. A refused move leaves the task unchanged, and the
                // search goes on.
                if (repair && PrioritizeTask(task, -1) < PrioritizeTask(drone->task, -1)) AssignTask(task, i);
            }
        }
        if (!drone->IsBusy()) AssignTask(CrewTask{TASK_NOTHING, ship->GetSystemRoom(SYSTEM_DRONES), -1}, i);
    }
}
