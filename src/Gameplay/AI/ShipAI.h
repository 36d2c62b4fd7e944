#pragma once

#include "Gameplay/AI/CombatAI.h"
#include "Gameplay/AI/CrewAI.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class ShipManager;

// A power allotment kept for a named situation; kept with the AI's state and
// saved nowhere.
struct PowerProfile {
    int systemId = 0;
    std::pair<int, int> allotment{0, 0};
    std::vector<int> subIndices;
};

// The brain of one ship in play.  For an enemy it runs the crew, the weapons
// and drones and the reactor, decides when the ship surrenders or flees and
// asks for boarding parties; the player's ship has one too, with the player
// flag set, which leaves reactor, weapons and escape to the player and gives
// teleport commands only while the player's teleporter is hacked.  The world
// reads its verdicts every frame and saves it with the run.
class ShipAI {
public:
    // Answers of GetTeleportCommand.
    static constexpr int TELE_NONE = 0;
    static constexpr int TELE_LEAVE = 1;
    static constexpr int TELE_ARRIVE = 2;
    // Seconds of jump charge an escape needs unless told otherwise.
    static constexpr float DEFAULT_ESCAPE_TIME = 15.0f;
    // The augmentation of the target that slows an escape to half speed.
    static constexpr const char *JAMMER_AUGMENT = "ZARVEL_JAMMER";

    explicit ShipAI(bool player);

    void OnInit(ShipManager *ship, int boardingAI);
    void SetEnemyShip(ShipManager *enemy);

    void SetSurrenderThreshold(int value);
    void SetEscapeThreshold(int value);
    void SetEscapeTimer(float time);
    void CancelEscape();

    // Each answers true once, on the frame its condition first holds.
    bool Surrender();
    bool Escape();
    bool Escaped();
    bool Destroyed();

    void SetStalemate(bool on);
    // True each time a non-boss ship has sat in a declared stalemate for two
    // minutes; the clock then starts again.
    bool GetStalemate();
    void RestartStalemate();

    // The boarders must come home.
    bool RequiredEvac();
    // A recall of the boarders from `room` of the other ship.
    void SetEvacRequest(int room);
    // (TELE_NONE, TELE_LEAVE or TELE_ARRIVE, the room to bring crew back from).
    std::pair<int, int> GetTeleportCommand();

    void CheckPowerLevels(bool hostile);
    void OnLoop(bool hostile);

    void Save(int file);
    // False, with the file marked damaged and the AI unchanged, when the block
    // runs past the file or holds a count no game could have written.
    bool Load(int file);

    ShipManager *ship = nullptr;
    ShipManager *target = nullptr;
    CrewAI crewAI;
    CombatAI combatAI;
    bool playerShip = false;
    bool surrendered = false;
    bool escaping = false;
    bool destroyed = false;
    int surrenderThreshold = 0;
    int escapeThreshold = 0;
    float escapeTimer = DEFAULT_ESCAPE_TIME;
    int lastMaxPower = 0;
    std::map<std::string, PowerProfile> powerProfiles;
    int boardingProfile = 0;
    // Crew still to send (> 0), a recall wanted (-1), or nothing (0).
    int iTeleportRequest = 0;
    int iTeleportTarget = -1;
    // Systems wholly destroyed, counted by the last power plan.
    int brokenSystems = 0;
    // 0 no boarding, 1 half the crew, 2 three quarters.
    int boardingAi = 0;
    int iCrewNeeded = 100;
    bool bStalemateTrigger = false;
    float fStalemateTimer = 0.0f;
    int lastHealth = 100;
    bool bBoss = false;
    int iTimesTeleported = 0;

private:
    int Hull() const;
    bool TeleporterHacked() const;
    // One more weapon on an enemy in a fight: one already firing, else the
    // one furthest in its charge.
    void PowerNextWeapon();

    // Whether the last frame ran as hostile: a ship no longer fighting may
    // bring its boarders home through a teleporter that cannot receive.
    bool lastHostile = true;
};
