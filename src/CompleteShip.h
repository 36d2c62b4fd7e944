#pragma once

#include "Gameplay/AI/ShipAI.h"
#include "Gameplay/World/Blueprint.h"

#include <string>
#include <vector>

class CrewMember;
class Drone;
class ShipManager;
class SpaceManager;

// One ship taking part in a run, the player's (ship id 0) or the enemy at
// the current beacon (1): its ship model, its AI, the link to the opposing
// ship and the two teleport parties crossing between them.  The world owns
// it and drives it once per frame; crew members stay the crew registry's.
class CompleteShip {
public:
    CompleteShip(SpaceManager *space, bool playerShip, int shipId);
    virtual ~CompleteShip();
    CompleteShip(const CompleteShip &) = delete;
    CompleteShip &operator=(const CompleteShip &) = delete;

    virtual void OnLoop();
    virtual void PauseLoop();
    virtual bool IsBoss() { return false; }
    virtual void Restart();
    // The interface warns of a surge while this holds.
    virtual bool IncomingFire() { return false; }

    // Adopts `ship` (now owned) and sets the AI up for its blueprint.
    void SetShip(ShipManager *ship);
    // Builds a new ship model from `blueprint` at `level`.
    void OnInit(const ShipBlueprint *blueprint, int level);
    void SetEnemyShip(CompleteShip *ship);
    // Forgets both parties; their crew are left where they are.
    void Jump();
    // command: ShipAI::TELE_LEAVE sends, TELE_ARRIVE recalls; room -1 picks a
    // random enemy room.  Refused while a party is under way.
    void InitiateTeleport(int targetRoom, int command);

    CrewMember *AddCrewMember(CrewBlueprint blueprint, bool intruder);
    CrewMember *AddCrewMember(std::string type, std::string name, bool intruder);
    void AddCrewMember(CrewMember *crew, int roomId);
    // Boarders of an event, all in one random room; a breach opens the hull
    // there and costs one hull point.
    void AddBoarders(int amount, std::string type, bool breach);

    // No crew left to fight for this side; never for an automated ship.
    bool DeadCrew();
    std::vector<CrewMember *> GetTeleportingParty();

    int CountCrew(bool intruder);
    void KillRandomCrew();
    std::vector<CrewMember *> TeleportCrew(int roomId, bool intruders);
    Drone *AddDrone(const DroneBlueprint *drone, int slot);

    // The ship between the shots beneath it and those over it.
    void OnRenderShip(bool showInterior, bool doorControlMode);
    void OnRender();
    void OnRenderSpace();

    void SaveState(int fd);
    // False, with the file marked damaged, when the block runs past the file.
    bool LoadState(int fd);
    void OnCleanup() {}

    int iShipId = 0;
    ShipManager *shipManager = nullptr;
    SpaceManager *spaceManager = nullptr;
    CompleteShip *enemyShip = nullptr;
    bool bPlayerShip = false;
    ShipAI shipAI;
    // Own crew coming back from the enemy ship.
    std::vector<CrewMember *> arrivingParty;
    // Own crew on their way from the teleporter to the enemy ship.
    std::vector<CrewMember *> leavingParty;
    int teleTargetRoom = 0;
};
