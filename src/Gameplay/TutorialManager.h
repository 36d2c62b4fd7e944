#pragma once

class CombatControl;
class CommandGui;
class CrewControl;
class LocationEvent;
class ShipManager;
class StarMap;
class SystemControl;
class TabbedWindow;
class Upgrades;

// The scripted tutorial run.
class TutorialManager {
public:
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

    // The interface's pause flag, mirrored.
    bool bGamePaused = false;
};
