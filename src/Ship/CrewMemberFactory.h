#pragma once

#include <string>
#include <utility>
#include <vector>

class BattleDrone;
class BoarderDrone;
class CrewBlueprint;
class CrewMember;
class DroneBlueprint;
class RepairDrone;

// The one registry of every crew member of both ships, crew drones
// included: it makes them, owns and deletes them, and answers lists and
// counts by side.  Side 0 is the player's; any other side the enemy's.  A
// `player` int selects 0 the player's side, 1 the enemy's, 2 both.
class CrewMemberFactory {
public:
    static CrewMemberFactory Factory;

    CrewMemberFactory() = default;
    ~CrewMemberFactory();
    CrewMemberFactory(const CrewMemberFactory &) = delete;
    CrewMemberFactory &operator=(const CrewMemberFactory &) = delete;

    // A member of the blueprint's species, appended, then a recount.  An
    // unknown species is a human made from the human blueprint.
    CrewMember *CreateCrewmember(const CrewBlueprint *blueprint, int shipId, bool intruder);
    BoarderDrone *CreateBoarderDrone(int iShipId, const DroneBlueprint *blueprint);
    BattleDrone *CreateBattleDrone(int iShipId, const DroneBlueprint *blueprint);
    RepairDrone *CreateRepairDrone(int iShipId, const DroneBlueprint *blueprint);

    static bool IsRace(const std::string &type);
    // The short name and sex of a random player crew member of that race
    // (any race when empty); ("Name Find Failed", true) when there is none.
    std::pair<std::string, bool> GetRandomFriendlyName(const std::string &race);
    std::vector<std::string> GetCrewNames();
    // These append without clearing.
    void GetCrewList(std::vector<CrewMember *> &retList, int player, bool drones);
    void GetCrewPortraitList(std::vector<CrewMember *> &retList, int player);
    // Keeps the list in ascending death-number order, ties in registry order.
    void GetCloneReadyList(std::vector<CrewMember *> &retList, bool player);
    int CountCloneReadyCrew(bool player);

    int GetPlayerCrewCount() const { return playerCrew; }
    int GetEnemyCrewCount() const { return enemyCrew; }
    int GetEnemyCloneCount() const { return enemyCloneCount; }
    int GetCrewCount(bool enemy) const { return enemy ? enemyCrew : playerCrew; }

    // The recount.
    void OnLoop();
    void Restart();
    // Deletes the enemy crew aboard the enemy ship and the dead gone for
    // good, then recounts.
    void RemoveExcessCrew();

    int playerCrew = 0;
    int enemyCrew = 0;
    int enemyCloneCount = 0;
    std::vector<CrewMember *> crewMembers;
    // Never filled; released with the registry.
    std::vector<CrewMember *> lostMembers;

private:
    // Takes ownership and appends.
    void Add(CrewMember *member);
};
