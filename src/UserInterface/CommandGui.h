#pragma once

#include "CEvent.h"
#include "Gameplay/World/LocationEvent.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/Equipment.h"

#include <string>
#include <utility>
#include <vector>

class CompleteShip;
class Location;
class SpaceManager;
class StarMap;
class Store;

// The in-game interface: the player's controls and the in-game windows, and
// the commands they hand back to the application.
class CommandGui {
public:
    // Application commands answered by GetCommand; -1 is none.
    enum {
        RESTART_EASY = 0,
        RESTART_TUTORIAL = 1,
        QUIT = 2,
        OPTIONS = 3,
        CONTINUE = 4,
        MAIN_MENU = 5,
        HANGAR = 6,
        STATS = 7,
        SAVE_QUIT = 8,
        LOAD_GAME = 9,
        CONTROLS = 10,
    };

    int GetCommand();
    bool IsGameOver();
    bool IsPaused();
    void SetPaused(bool paused, bool autoPause);
    // Toggles the player's pause.
    void SpaceBar();

    void KeyDown(int key, bool shiftHeld);
    void KeyUp(int key);
    void LButtonDown(int x, int y, bool shiftHeld);
    void LButtonUp(int x, int y, bool shiftHeld);
    void RButtonDown(int x, int y, bool shiftHeld);
    void RButtonUp(int x, int y, bool shiftHeld);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);

    void OnInit();
    void LinkMap(StarMap *map);
    void LinkSpace(SpaceManager *space);
    void LinkShip(CompleteShip *ship);
    void OnLoop();
    void RenderStatic();
    void Restart();
    void OnCleanup();
    void OnLanguageChange();

    // Jumps and locations.
    // The arrival of the jump in progress, reported once.
    bool IsJumpComplete();
    void ForceJumpComplete();
    // The destination of the jump just started, handed over once.
    Location *GetNewLocation();
    // Fills and opens the event dialog.
    void NewLocation(const std::string &mainText, const std::vector<ChoiceText> &choices, ResourceEvent reward,
                     bool testingEvents);
    // The choice picked in the event dialog, negative when none.
    int GetChoice();
    void AddEnemyShip(CompleteShip *ship);
    void ClearLocation();
    // A store for the beacon, owned by the interface.
    Store *CreateNewStore(int worldLevel);
    void SetStore(Store *store, bool open);
    void AddWeapon(const WeaponBlueprint *weapon, bool free);
    void AddDrone(const DroneBlueprint *drone, bool free);
    void AddAugment(const AugmentBlueprint *augment, bool free);
    void ConfirmUpgrades();
    void SetSecretSector(bool secret);
    void SetBossDead(bool dead);
    void Victory();
    bool CanSave();
    // The save-error dialog, shown once until cleared.
    void ShowWriteError();
    void ClearWriteError();
    // The event (and sector, -1 for an event) the command console asked
    // for, handed over once.
    std::pair<std::string, int> LoadEvent();

    // The cargo block of the run save.
    void ExportData(int fd);
    // False, with the file marked damaged, when the block runs past the file.
    bool ImportData(int fd);

    CombatControl combatControl;
    StarMap *starMap = nullptr;
    CompleteShip *shipComplete = nullptr;
    std::string loadEvent;
    int loadSector = -1;
    bool gameover = false;
    bool alreadyWon = false;
    // The player's pause flag.
    bool bPaused = false;
    Equipment equipScreen;
    Location *newLocation = nullptr;
    SpaceManager *space = nullptr;
    CompleteShip *enemyShip = nullptr;
    bool dangerLocation = false;
    bool jumpComplete = true;
    bool secretSector = false;
    bool suppressWriteError = false;

    // What the interface was handed while its windows do not exist yet, so
    // the world can be played and checked without them.
    // The event dialog's last contents, and the choice to answer once.
    std::string dialogText;
    std::vector<ChoiceText> dialogChoices;
    ResourceEvent dialogReward;
    bool dialogTesting = false;
    int pendingChoice = -1;
    // The store last handed over, and whether it was to open.
    Store *shownStore = nullptr;
    bool storeOpened = false;
    // Rewards handed over, in order.
    std::vector<const WeaponBlueprint *> weaponsGiven;
    std::vector<const DroneBlueprint *> dronesGiven;
    std::vector<const AugmentBlueprint *> augmentsGiven;
    // Calls that leave nothing else to see.
    int victoryCalls = 0;
    int writeErrorsShown = 0;
    int upgradeConfirmations = 0;
};
