#pragma once

#include "Gameplay/HandAnimation.h"
#include "UserInterface/TextButton.h"
#include "Utilities/AnimationTracker.h"
#include "Utilities/Point.h"
#include "Utilities/TextLibrary.h"

#include <map>
#include <string>
#include <vector>

class CombatControl;
class CommandGui;
class CrewControl;
class LocationEvent;
class ShipManager;
class StarMap;
class SystemControl;
class TabbedWindow;
class Upgrades;
class WindowFrame;
struct GL_Texture;

// The scripted tutorial run: a chain of named states read from
// data/tutorial.xml, each with a text box, arrows and perhaps a continue
// button, played over a live game on the tutorial ship.
class TutorialManager {
public:
    struct ArrowDescription {
        Point location;
        float rotation = 0.0f;
        // The location is relative to the upgrade window's position.
        bool upgradesRelative = false;
    };

    struct StateInfo {
        // The state ends only through the continue button.
        bool stateContinueNeeded = false;
        TextString stateText;
        std::vector<ArrowDescription> arrows;
    };

    TutorialManager();
    ~TutorialManager();
    TutorialManager(const TutorialManager &) = delete;
    TutorialManager &operator=(const TutorialManager &) = delete;

    static TutorialManager Tutorial;

    bool Running();
    void Start();
    void Stop();
    void OnLanguageChange();
    // The tutorial's pending event, handed over once; null when none.
    LocationEvent *GetEvent();

    void OnInit(ShipManager *ship, CommandGui *gui, CrewControl *crewControl, Upgrades *upgradeScreen,
                CombatControl *combatControl, SystemControl *sysControl, TabbedWindow *shipScreens);
    void LinkMap(StarMap *map);
    // An interface about to be freed takes back what it linked: its ship,
    // windows and map. Links made by another interface stay.
    void Unlink(const CommandGui *commandGui, const StarMap *map);
    // Reads data/tutorial.xml into the order and the states, replacing them.
    void LoadTutorial();
    void OnLoop();
    void OnRender();
    // Whether the tutorial used the click.
    bool MouseClick(int x, int y);
    void MouseMove(int x, int y);
    // The running tutorial asked to leave for the main menu.
    bool QuitTutorial();
    // What the tutorial lets the player do yet; both true without a tutorial.
    bool AllowJumping();
    bool AllowUpgrades();

    // Where the current state stands against a named one.  A name missing
    // from the order is never current, before or after.
    bool IsState(const std::string &name);
    bool IsStateBefore(const std::string &name);
    bool IsStateAfter(const std::string &name);

    // The current state's goal is met.
    bool CheckState();
    void AdvanceState();
    // The current state's entry, made on first use for a name without a step.
    StateInfo &CurrentState();
    // Top-left corner of the text box in the current state.
    Point TextBoxPosition();

    bool bRunning = false;
    TextButton continueButton;
    int currentState = 0;
    std::string stateName;
    std::vector<std::string> stateOrder;
    std::map<std::string, int> stateValues;
    std::map<std::string, StateInfo> states;
    ShipManager *playerShip = nullptr;
    CommandGui *gui = nullptr;
    CrewControl *crewControl = nullptr;
    StarMap *starMap = nullptr;
    Upgrades *upgradeScreen = nullptr;
    CombatControl *combatControl = nullptr;
    TabbedWindow *shipInfo = nullptr;
    // The interface's pause flag, mirrored.
    bool bGamePaused = false;
    bool bQuitTutorial = false;
    AnimationTracker tracker;
    WindowFrame *descBox = nullptr;
    int descBoxHeight = 0;
    GL_Texture *arrow = nullptr;
    GL_Texture *arrow2 = nullptr;
    HandAnimation hand;
    bool bTriggerEvent = false;

private:
    // The index of a name in the order, or -1 (nothing is inserted).
    int StateIndex(const std::string &name) const;
    void EnterState();
    // Ends the run of the tutorial as its last state's continue does.
    void Finish();
};
