#pragma once

#include "Gameplay/SpaceManager.h"
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/ShipEvent.h"
#include "Gameplay/World/StarMap.h"
#include "Utilities/TextLibrary.h"

#include <string>
#include <vector>

class BossShip;
class CommandGui;
class CompleteShip;
class ShipManager;

// The game world of one run: starting and restarting it, one frame running
// or paused, arriving at beacons and setting them up from their events,
// applying the choices taken, resolving every encounter, and saving and
// loading the run.  The application keeps exactly one for the whole program.
class WorldManager {
public:
    // Codes of the events that stand in for a reward that cannot be kept;
    // they sit in the choice history so that loading replays them.
    static constexpr int EVENT_AUGMENT_FULL = 101;
    static constexpr int EVENT_CLONED = 102;
    static constexpr int EVENT_EQUIP_FULL = 103;
    // The player ships by ship id.
    static constexpr const char *SHIP_BLUEPRINTS[10] = {
        "PLAYER_SHIP_HARD",  "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", "PLAYER_SHIP_CIRCLE",
        "PLAYER_SHIP_FED",   "PLAYER_SHIP_JELLY",   "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY",
        "PLAYER_SHIP_CRYSTAL", "PLAYER_SHIP_ANAEROBIC",
    };

    // What the encounter step of one frame has found so far; fresh for each
    // OnLoop, shared by all the enemy ships of that frame.
    struct EncounterFlags {
        // A ship was found hostile.
        bool hostileShip = false;
        // An encounter ended; stays set for the rest of the frame.
        bool nullified = false;
        // The ship whose encounter ended got away.
        bool escaped = false;
    };

    WorldManager();
    // Frees the interface; the ships are OnCleanup's.
    ~WorldManager();
    WorldManager(const WorldManager &) = delete;
    WorldManager &operator=(const WorldManager &) = delete;

    // Run start, restart and the frame.
    void OnInit();
    // The interface OnInit created; it creates nothing.
    CommandGui *CreateCommandGui();
    void StartGame(ShipManager *newShip);
    void CreateNewGame();
    void Restart();
    void OnLoop();
    void PauseLoop();
    // True when a new beacon was set up by this call.  `savingGame` completes
    // a jump in progress at once.
    bool CheckForNewLocation(bool savingGame);
    void CheckMusic();
    bool HostileEnvironment();
    // Sets up the event or ship the command console asked for.
    void CheckLoadEvent();
    void KeyDown(int key);
    void CountCrews();
    void OnCleanup();

    // Beacon set-up and teardown.
    void CreateLocation(Location *loc);
    void ClearLocation();
    CompleteShip *CreateShip(ShipEvent ship, bool boss);
    void AddShip(CompleteShip *ship);
    void CreateStore(LocationEvent *event);
    void ModifyEnvironment(int envFlag, int envTarget);
    void CheckStatusEffects(std::vector<StatusEffect> effects);
    void ModifyStatusEffect(StatusEffect effect, ShipManager *target, int targetType);
    void ModifyAllStatusEffects(ShipManager *target, int targetType);
    // The hull change actually applied (negative for a repair).
    int PossibleDamage(EventDamage damage);
    // True when boarders were sent.
    bool AddBoarders(BoardingEvent boarders);
    void PrepareNextLocation(LocationEvent *event, bool boss);
    std::vector<std::string> RetrieveShipList(LocationEvent *event, bool boss);

    // Event outcomes.
    void CreateChoiceBox(LocationEvent *event);
    bool CheckRequirements(LocationEvent *event, bool hidden);
    // The substitute event made last, or null.
    LocationEvent *ModifyResources(LocationEvent *event);
    void UpdateLocation(LocationEvent *event);

    // One enemy ship's step of OnLoop: its outcome, if any, and the end of
    // its encounter.
    void ResolveEncounter(CompleteShip *enemy, EncounterFlags &flags);

    // The run save.
    // False when the run could not be written (the save error is shown).
    bool SaveGame();
    void PrepareAutoSave();
    // False when the file cannot be read or is damaged: the half-built run
    // is discarded, the file kept and no run is started.
    bool LoadGame(const std::string &fileName);

    // The developer check of the game data; `iterations` passes of the event
    // sweep.
    void TestBlueprints(int iterations = 10000);

    CompleteShip *playerShip = nullptr;
    BossShip *bossShip = nullptr;
    SpaceManager space;
    int currentDifficulty = 0;
    std::vector<CompleteShip *> ships;
    StarMap starMap;
    CommandGui *commandGui = nullptr;
    LocationEvent *baseLocationEvent = nullptr;
    LocationEvent *lastLocationEvent = nullptr;
    ShipEvent currentShipEvent;
    std::vector<StatusEffect> currentEffects;
    std::string startingText;
    Location *newLocation = nullptr;
    bool bStartedGame = false;
    bool bLoadingGame = false;
    bool vAutoSaved = false;
    bool bExtraChoice = false;
    std::vector<int> choiceHistory;
    std::string generatedEvent;
    TextString lastMainText;
    int playerCrewCount = 0;
    int killedCrew = 0;
    int playerHull = 0;
    std::vector<int> blueRaceChoices;
    int lastSelectedCrewSeed = -1;
    bool testingBlueprints = false;
    std::vector<LocationEvent::Choice> originalChoiceList;

private:
    // What an event does to the run, shared by arriving at its beacon and
    // choosing one's way to it.
    // The damage to the player ship (with its sound), the map revealed and
    // the pursuit moved.
    void ApplyEventEffects(LocationEvent *event);
    // The boarders sent; the text says when super shields met them.
    void SendEventBoarders(LocationEvent *event);
    // The quest added, the text saying where it went.
    void AddEventQuest(LocationEvent *event);
    // The player ship unlocked, its text added the first time.
    void UnlockEventShip(LocationEvent *event);
};
