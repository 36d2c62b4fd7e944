#pragma once

// Whole runs played headless.  The autopilot plays the command interface's
// part for the world: it relays jumps (the map's choice, the ship leaving,
// the jump animation, the ship arriving, the beacon handed to the interface),
// runs the paused frame while a dialog it was handed is unanswered and picks
// the choice worth most to the ship as it stands, fires the player's weapons
// at the enemy's shields, then its guns, then random rooms, spends scrap on system and reactor levels between
// fights, waits when the fuel is gone, and at a sector's exit takes the
// first neighbouring sector.  In the last sector it follows the boss.  What
// happens is written to a trace, line by line, so two runs can be compared.
//
// A Session is the program around one run: the built package with its
// texts, blueprints, animations and events, drawing recorded, a frame clock
// of its own at 60 frames a second, and the process-wide counters that play
// advances restarted, so that one seed gives one run in any process.

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ship_fixtures.h"

class CrewMember;
class CompleteShip;
class ShipManager;
class Location;
class WorldManager;

namespace autopilot {

enum class Ending { None, Victory, Defeat, Cap };

const char *EndingName(Ending ending);

// Position of `item` in `list`, -1 when absent: beacons and sectors by index.
template <typename T>
int IndexOf(const std::vector<T *> &list, const T *item)
{
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == item) return int(i);
    }
    return -1;
}

class Session {
public:
    // Opens the package (ZARVEL_DAT) and reads the tables; `error` says why
    // when Ok() is false.
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    bool Ok() const { return ok; }
    const std::string &Error() const { return error; }

    // A world after OnInit, with no run started.
    std::unique_ptr<WorldManager> NewWorld();
    // A world with a new run of `blueprint` started from `seed`.
    std::unique_ptr<WorldManager> StartRun(unsigned int seed, const std::string &blueprint = "PLAYER_SHIP_HARD");
    // Frees what a world's run holds and then the world.
    static void EndWorld(std::unique_ptr<WorldManager> &world);

    // One frame of the clock: 1/60 s.
    static void Tick();

private:
    ship_fixtures::RecordedGraphics graphics;
    bool ok = false;
    std::string error;
};

class Autopilot {
public:
    // `seed` drives the autopilot's own picks (the rooms it aims at), kept
    // apart from the game's random source.
    Autopilot(WorldManager &world, unsigned int seed);

    // One frame as the application runs it: the clock, then the paused
    // frame while a dialog is unanswered or the world's frame otherwise,
    // with the autopilot's moves around it.
    void Frame();
    // Frames until the run ends or `cap` frames have run in all.
    Ending Run(int cap);
    // Victory once the interface was told of it; defeat when the ship is
    // lost, its crew dead or the flagship at its base; else None.
    Ending Over() const;

    // Called after each arrival at a beacon has been set up.
    std::function<void()> onArrival;
    // Called after each frame.
    std::function<void()> onFrame;

    std::string trace;
    int frames = 0;
    int arrivals = 0;
    int dialogsAnswered = 0;
    int shotsFired = 0;
    // System levels bought with scrap.
    int upgradesBought = 0;
    // Highest sector level reached (0 for the first sector).
    int sectorReached = 0;
    // The last sector was entered; the flagship was met at a beacon.
    bool lastSector = false;
    bool metBoss = false;
    Ending ending = Ending::None;

    // The map's beacon the ship is bound for, or null.
    Location *ChooseDestination();
    // A dialog was handed over and not yet answered.
    bool DialogPending() const;
    // A jump or wait is being relayed.
    bool Busy() const { return leavingFor || handedOver || waiting; }
    // The enemy the player fights, or null.
    CompleteShip *Enemy() const;

private:
    void Line(const std::string &text);
    void AnswerDialog();
    void RelayJump();
    void Leave(Location *to);
    void LeaveSecretSector();
    void StartWait();
    void FireWeapons();
    void TendShip();
    // Scrap and choices (autopilot_spend.cpp): levels bought between fights,
    // shields and engines powered, the best choice of a dialog.
    void SpendScrap();
    void BuyPlan();
    void PowerSystems();
    int PickChoice() const;
    // The enemy room a shot aims at.
    int AimRoom(ShipManager &target, int rooms);
    void Animate();
    void NoteArrival();

    WorldManager &world;
    std::mt19937 picks;
    // The beacon the ship is jumping to, until it is handed over; the one
    // handed over, until the world takes it.
    Location *leavingFor = nullptr;
    Location *handedOver = nullptr;
    bool waiting = false;
    int lastBossStage = -1;
    // Crew sent to a room that needs them, and the room.
    std::map<CrewMember *, int> sentTo;
    bool stationsSaved = false;
    bool backAtStations = true;
};

}  // namespace autopilot
