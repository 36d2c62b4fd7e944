#pragma once

#include "CEvent.h"
#include "Gameplay/World/LocationEvent.h"
#include "UserInterface/Button.h"
#include "UserInterface/ChoiceBox.h"
#include "UserInterface/CombatControl.h"
#include "UserInterface/ConfirmWindow.h"
#include "UserInterface/CrewControl.h"
#include "UserInterface/CrewManifest.h"
#include "UserInterface/Equipment.h"
#include "UserInterface/GameOver.h"
#include "UserInterface/InputBox.h"
#include "UserInterface/MenuCommands.h"
#include "UserInterface/MenuScreen.h"
#include "UserInterface/OptionsScreen.h"
#include "UserInterface/ShipStatus.h"
#include "UserInterface/SpaceStatus.h"
#include "UserInterface/SystemControl.h"
#include "UserInterface/TabbedWindow.h"
#include "UserInterface/TextButton.h"
#include "UserInterface/Upgrades.h"
#include "UserInterface/ZarvelButton.h"
#include "Utilities/DrawTypes.h"
#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"
#include "Utilities/WarningMessage.h"

#include <string>
#include <utility>
#include <vector>

struct GL_Primitive;
class AugmentBlueprint;
class CompleteShip;
class DroneBlueprint;
class Location;
class ShipManager;
class SpaceManager;
class StarMap;
class Store;
class WeaponBlueprint;

// The in-game interface: the heads-up controls and every in-game window.  It
// decides which window has the focus, runs the interface part of each frame,
// routes input, keeps the pause, carries jumps between the player and the
// world, decides game over and draws the scene.  The world manager creates
// the one instance and keeps it for the program's life.
class CommandGui {
public:
    // Why a touch paused the game; picks the pause banner.
    enum TouchPauseReason {
        TOUCH_PAUSE_CREW_SELECT = 0,
        TOUCH_PAUSE_CREW_MOVE = 1,
        TOUCH_PAUSE_DOORS = 2,
        TOUCH_PAUSE_HACKING = 3,
        TOUCH_PAUSE_MIND = 4,
        TOUCH_PAUSE_TARGETING = 5,
        TOUCH_PAUSE_TELEPORT_ARRIVE = 6,
        TOUCH_PAUSE_TELEPORT_LEAVE = 7,
    };

    // Slots of the focus-window list, in priority order.
    enum {
        FOCUS_GAMEOVER = 0,
        FOCUS_MENU = 1,
        FOCUS_OPTIONS = 2,
        FOCUS_MAP = 3,
        FOCUS_CHOICE = 4,
        FOCUS_INPUT = 5,
        FOCUS_STORE = 6,
        FOCUS_SHIP = 7,
    };

    // Colours on the 0-255 scale.
    static constexpr GL_Color COLOR_WHITE{255.0f, 255.0f, 255.0f, 1.0f};
    static constexpr GL_Color COLOR_BLUE_ION{133.0f, 231.0f, 237.0f, 1.0f};
    static constexpr GL_Color COLOR_RED_WARNING{253.0f, 84.0f, 70.0f, 1.0f};

    CommandGui();
    ~CommandGui();
    CommandGui(const CommandGui &) = delete;
    CommandGui &operator=(const CommandGui &) = delete;

    // The frame, focus and windows (CommandGui.cpp).
    void OnInit();
    void LinkMap(StarMap *map);
    void LinkSpace(SpaceManager *linkedSpace);
    // A run started or loaded: binds the ship and builds the ship and store
    // windows.
    void LinkShip(CompleteShip *ship);
    // The interface frame; it runs while the game is paused too.
    void OnLoop();
    void OnLanguageChange();
    // Frees the run's stores and cleans up the controls.
    void OnCleanup();
    // Resets the interface for a new run.
    void Restart();
    // The same as Restart.
    void Close();
    // The cargo block of the run save.
    void ExportData(int fd);
    // Stops at the first failed read; false, with the file marked damaged,
    // when the block runs past the file.
    bool ImportData(int fd);
    // The first open entry of the focus-window list; null when none is.
    FocusWindow *FocusedWindow();
    // Moves the ship and store windows so that systemDetailsWidth fits.
    void MakeRoomForDetails();

    // Input and pause (CommandGuiInput.cpp).
    void LButtonDown(int x, int y, bool shiftHeld);
    void LButtonUp(int x, int y, bool shiftHeld);
    void RButtonDown(int x, int y, bool shiftHeld);
    void RButtonUp(int x, int y, bool shiftHeld);
    // Serves the save-error dialog, else the leave-crew confirmation, else
    // the controls (MouseMove); the frame feeds it the mouse once.
    void UpdateMouse(int x, int y);
    // Hover for the focus window or, behind it, the controls.
    void MouseMove(int x, int y);
    void KeyDown(int key, bool shiftHeld);
    void KeyUp(int key);
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // The pause hotkey: nothing while jumping; a window's hold can only be
    // made a pause, and only under the event dialog; else it toggles.
    void SpaceBar();
    void SetPaused(bool paused, bool autoPause);
    bool IsPaused();
    void OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY);
    // A screen point relative to the enemy ship (when asked and one is
    // targeted) or to the player's ship.
    Point GetWorldCoordinates(Point p, bool forEnemyShip);

    // Jumps, locations and the end of a run (CommandGuiJump.cpp).
    // The arrival of the jump in progress, reported once.
    bool IsJumpComplete();
    void ForceJumpComplete();
    // The destination of the last jump or wait, handed over once.
    Location *GetNewLocation();
    // Fills and opens the event dialog; the game holds from now on.
    void NewLocation(const std::string &mainText, const std::vector<ChoiceText> &choices, ResourceEvent reward,
                     bool testingEvents);
    // The choice picked in the event dialog, -1 when none or while jumping.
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
    bool IsGameOver();
    int GetCommand();
    bool CanSave();
    bool CanAutoSave();
    // The save-error dialog, shown once until cleared.
    void ShowWriteError();
    void ClearWriteError();
    // The event (and sector, -1 for an event) the console asked for, handed
    // over once.
    std::pair<std::string, int> LoadEvent();
    // The game-over check, unless the game is held or the run is won.
    void CheckGameover();
    // The frame's location step: a secret sector, a chosen beacon or a wait.
    void CheckNewLocation();
    // Leaves the beacon toward newLocation.
    void StartJump();

    // The command console (CommandGuiConsole.cpp).
    void RunCommand(const std::string &command);
    // Runs the prompt's finished line, if any.
    void CheckCommandPrompt();

    // Drawing (CommandGuiRender.cpp).
    void RenderStatic();
    void RenderPlayerShip(Point center, float jumpScale);
    // Advances the screen shake; the offset now.
    Pointf UpdateShake();
    void RenderPause();

    ShipStatus shipStatus;
    CrewControl crewControl;
    SystemControl sysControl;
    CombatControl combatControl;
    ZarvelButton zarvelButton;
    SpaceStatus spaceStatus;
    // The world's; not owned.
    StarMap *starMap = nullptr;
    CompleteShip *shipComplete = nullptr;
    std::vector<FocusWindow *> focusWindows;
    Point pauseTextLoc = Point(640, 580);
    // The pause banners, owned.
    GL_Primitive *pauseImage = nullptr;
    GL_Primitive *pauseImage2 = nullptr;
    GL_Primitive *pauseImageAuto = nullptr;
    GL_Primitive *pauseCrewImage = nullptr;
    GL_Primitive *pauseDoorsImage = nullptr;
    GL_Primitive *pauseHackingImage = nullptr;
    GL_Primitive *pauseMindImage = nullptr;
    GL_Primitive *pauseRoomImage = nullptr;
    GL_Primitive *pauseTargetImage = nullptr;
    GL_Primitive *pauseTargetBeamImage = nullptr;
    GL_Primitive *pauseTeleportLeaveImage = nullptr;
    GL_Primitive *pauseTeleportArriveImage = nullptr;
    // The sun or pulsar flare, owned.
    GL_Primitive *flareImage = nullptr;
    // Screen origin of the player's ship.
    Point shipPosition = Point(350, 170);
    // An event (and its sector, -1 for none) for the world to load.
    std::string loadEvent;
    int loadSector = -1;
    ChoiceBox choiceBox;
    bool gameover = false;
    // The final boss is dead: no more game-over checks.
    bool alreadyWon = false;
    MenuScreen menuBox;
    GameOver gameOverScreen;
    OptionsScreen optionsBox;
    // The player's pause.
    bool bPaused = false;
    // The pause ends by itself once the event dialog no longer holds the game.
    bool bAutoPaused = false;
    // A window holds the game this frame.
    bool menu_pause = false;
    // The event dialog is the last open window this frame.
    bool event_pause = false;
    // The command prompt; typed letters have their case inverted.
    InputBox inputBox;
    // Seconds of screen shake left.
    float fShakeTimer = 0.0f;
    TabbedWindow shipScreens;
    TabbedWindow storeScreens;
    Upgrades upgradeScreen;
    CrewManifest crewScreen;
    Equipment equipScreen;
    // The location of the pending arrival; not owned.
    Location *newLocation = nullptr;
    SpaceManager *space = nullptr;
    Button upgradeButton;
    WarningMessage upgradeWarning;
    TextButton storeButton;
    Button optionsButton;
    // Game seconds of one sweep of the pause banner's pulse.
    const float pause_anim_time = 0.75f;
    float pause_animation = 0.0f;
    // Every store created in the run; owned.
    std::vector<Store *> storeTrash;
    CompleteShip *enemyShip = nullptr;
    // The pending arrival is a wait at the current beacon.
    bool waitLocation = false;
    bool lastLocationWait = false;
    // A hostile ship or environment; written by the world's frame.
    bool dangerLocation = false;
    // The arrival of the last jump has been reported.
    bool jumpComplete = true;
    int mapId = FOCUS_MAP;
    // Asked before jumping away from own crew aboard the enemy ship.
    ConfirmWindow leaveCrewDialog;
    // The next arrival starts the secret sector.
    bool secretSector = false;
    // The last left press went to a window: its release is swallowed.
    bool focusAteMouse = false;
    // The event dialog's open state at the end of the last frame.
    bool choiceBoxOpen = false;
    // Width the system detail texts need in the ship and store windows.
    int systemDetailsWidth = 0;
    ChoiceBox writeErrorDialog;
    bool suppressWriteError = false;

    // The touch path; nothing feeds it.
    bool touch_pause = false;
    int touchPauseReason = TOUCH_PAUSE_CREW_SELECT;
    int activeTouch = 0;
    bool activeTouchIsButton = false;
    bool activeTouchIsCrewBox = false;
    bool activeTouchIsShip = false;
    bool activeTouchIsNull = false;
    std::vector<int> extraTouches;

private:
    // The player's ship manager; null before a run.
    ShipManager *PlayerShip() const;
    bool PlayerJumping() const;
    // The leave-crew confirmation when own crew are aboard the enemy ship,
    // else the star map.
    void OpenJumpChoice();
    bool DriveCharged() const;
    // The game-over check itself, whatever holds the game.
    void RunGameoverCheck();
    // The hit box test of the top-bar tooltips: strictly inside.
    static bool InsideHitBox(const GenericButton &button, int x, int y);
};
