// Input routing and the pause: the save-error dialog first, then the
// leave-crew confirmation, the tutorial and the focus window, and behind
// them the top bar and the controls of the ship.
#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/ShipManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/MouseControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"

#include <algorithm>

namespace {

// The console key is fixed and not looked up in Settings as the hotkeys are, so rebinding does not
// move it. KeyDown honours it only while the console setting is on.
constexpr int KEY_CONSOLE = 108;

bool IsHotkey(int key, const char *name) { return key == Settings::GetHotkey(name); }

// Every "\1" in the text becomes the name of the hotkey.
std::string WithHotkeyName(std::string text, const std::string &hotkey)
{
    // The marker is two characters, a backslash and a 1, hence the 2 in replace. The search
    // resumes behind the inserted name, so a name that held the marker itself could not make the
    // loop run forever.
    const std::string name = Settings::GetHotkeyName(hotkey);
    for (size_t at = text.find("\\1"); at != std::string::npos; at = text.find("\\1", at + name.size())) {
        text.replace(at, 2, name);
    }
    return text;
}

}  // namespace

bool CommandGui::InsideHitBox(const GenericButton &button, int x, int y) { return button.ContainsMouse(x, y); }

bool CommandGui::DriveCharged() const
{
    ShipManager *ship = PlayerShip();
    // A timer that has just reached its goal counts as charged, and without a ship the answer is
    // false.
    return ship && ship->jump_timer.first >= ship->jump_timer.second;
}

void CommandGui::OpenJumpChoice()
{
    ShipManager *enemy = enemyShip ? enemyShip->shipManager : nullptr;
    // With own crew aboard the enemy ship only the question opens here. The star map then follows
    // from LButtonDown or OnTouch once the dialog has closed with a yes. This method does not test
    // the drive, so callers check DriveCharged first.
    if (enemy && enemy->CountPlayerCrew() > 0) {
        leaveCrewDialog.Open();
    } else if (starMap) {
        starMap->Open();
    }
}

// The press goes to the first taker in a fixed order: the save-error dialog, the leave-crew
// question, the tutorial, the focus window, the top bar and finally the ship's controls. Moving a
// step lets a click reach something that lies behind an open window.
void CommandGui::LButtonDown(int x, int y, bool shiftHeld)
{
    // Each press starts with a clean flag, so a swallow left over from an earlier press cannot eat
    // this one's release.
    focusAteMouse = false;
    if (writeErrorDialog.bOpen) {
        writeErrorDialog.MouseClick(x, y);
        focusAteMouse = true;
        return;
    }
    if (leaveCrewDialog.bOpen) {
        leaveCrewDialog.MouseClick(x, y);
        // A click that leaves the dialog open has decided nothing yet. The map opens only when the
        // click closed the dialog and the answer was yes.
        if (!leaveCrewDialog.bOpen && leaveCrewDialog.GetResult() && starMap) starMap->Open();
        return;
    }
    TutorialManager &tutorial = TutorialManager::Tutorial;
    if (!menuBox.bOpen && tutorial.MouseClick(x, y)) return;
    if (FocusWindow *focus = FocusedWindow()) {
        focus->MouseClick(x, y);
        focusAteMouse = true;
        return;
    }
    // This test comes after the windows, so they still take clicks during a jump while the top bar
    // and the ship's controls do not.
    if (PlayerJumping()) return;

    if (upgradeButton.Hovering()) {
        if (!shipScreens.bOpen) {
            shipScreens.Open();
            return;
        }
    } else if (InsideHitBox(upgradeButton, x, y) && !tutorial.Running() && !upgradeButton.GetActive()) {
        // Reached when the pointer is over the button but the button is inactive: the warning
        // starts in place of the window. There is no return here, so the press still goes on to
        // the controls below.
        upgradeWarning.Start();
    } else if (storeButton.Hovering()) {
        // An empty first slot means there is no store window to open.
        if (storeScreens.GetWindow(0)) {
            storeScreens.Open();
            return;
        }
    } else if (optionsButton.Hovering() && !menuBox.bOpen) {
        menuBox.Open();
        return;
    }

    // The crew control gets the point both on the screen and relative to the ship. With the ship
    // at (350, 170), a press at (400, 200) becomes (50, 30).
    const Point world = Point(x, y) - shipPosition;
    crewControl.LButton(x, y, world.x, world.y, shiftHeld);
    sysControl.LButton(x, y);
    shipStatus.OnLButtonUp();
    combatControl.MouseClick(x, y, shiftHeld);

    // The button is asked first, so it sees the click even when the drive is not charged.
    if (zarvelButton.MouseClick(x, y) && DriveCharged()) OpenJumpChoice();
}

void CommandGui::LButtonUp(int x, int y, bool shiftHeld)
{
    if (writeErrorDialog.bOpen) return;
    if (FocusWindow *focus = FocusedWindow()) {
        focus->MouseUp(x, y);
        return;
    }
    // The press may have closed its window, so no window is left to take the release. Without this
    // flag the release would act on the crew or combat controls behind it.
    if (focusAteMouse) {
        focusAteMouse = false;
        return;
    }
    crewControl.LButtonUp(x, y, shiftHeld);
    combatControl.MouseUp(x, y);
}

void CommandGui::RButtonDown(int x, int y, bool shiftHeld)
{
    // Unlike a left press, a right press is dropped during a jump even when a window is open.
    if (writeErrorDialog.bOpen || PlayerJumping()) return;
    if (FocusWindow *focus = FocusedWindow()) {
        focus->MouseRightClick(x, y);
        return;
    }
    // Combat has first claim on a right click; when it reports the click as used, the crew and
    // system controls do not see it.
    if (combatControl.MouseRClick(x, y)) return;
    crewControl.RButton(x, y, shiftHeld);
    sysControl.RButton(x, y, shiftHeld);
    shipStatus.OnRButtonUp();
}

void CommandGui::RButtonUp(int x, int y, bool shiftHeld) {}

void CommandGui::UpdateMouse(int x, int y)
{
    if (writeErrorDialog.bOpen) {
        writeErrorDialog.MouseMove(x, y);
    } else if (leaveCrewDialog.bOpen) {
        leaveCrewDialog.MouseMove(x, y);
    } else {
        MouseMove(x, y);
    }
}

void CommandGui::MouseMove(int x, int y)
{
    TutorialManager::Tutorial.MouseMove(x, y);
    // Nothing behind an open window shows hover.
    if (FocusWindow *focus = FocusedWindow()) {
        focus->MouseMove(x, y);
        // The point (-1, -1) lies off the screen, so the calls below still run and can drop their
        // hover. The tooltip tests at the end use the same point, so an open window hides those
        // tips as well.
        x = -1;
        y = -1;
    }
    const Point world = Point(x, y) - shipPosition;
    crewControl.MouseMove(x, y, world.x, world.y);
    // When combat claims the pointer, the controls after it get the off-screen point. The crew
    // control has already had the real one, so the order of these calls matters.
    if (combatControl.MouseMove(x, y)) {
        x = -1;
        y = -1;
    }
    storeButton.MouseMove(x, y, false);
    upgradeButton.MouseMove(x, y, false);
    optionsButton.MouseMove(x, y, false);
    shipStatus.OnMouseMove(x, y);
    zarvelButton.MouseMove(x, y, false);
    sysControl.MouseMove(x, y);
    spaceStatus.MouseMove(x, y);

    MouseControl &mouse = MouseControl::Mouse;
    if (InsideHitBox(upgradeButton, x, y)) {
        // The tip shows on the inactive button too, only without the valid cursor.
        if (upgradeButton.Hovering()) mouse.SetValid(true, false);
        mouse.SetTooltip(WithHotkeyName(Globals::Library.GetText("ship_info"), "ship_info"));
    } else if (storeButton.GetActive() && InsideHitBox(storeButton, x, y)) {
        if (storeButton.Hovering()) mouse.SetValid(true, false);
        mouse.SetTooltip(Globals::Library.FormatText("open_store", Settings::GetHotkeyName("store")));
    } else if (InsideHitBox(optionsButton, x, y)) {
        if (optionsButton.Hovering()) mouse.SetValid(true, false);
        mouse.SetTooltip(Globals::Library.GetText("open_options"));
    }
}

// Keys pass through layers: save-error dialog, pause menu, game-over screen, command prompt,
// Escape handling, focus window, window hotkeys, then the ship's controls. A layer that uses the
// key returns, and a jump in progress stops everything after the game-over screen.
void CommandGui::KeyDown(int key, bool shiftHeld)
{
    const SDLKey sym = static_cast<SDLKey>(key);
    if (writeErrorDialog.bOpen) {
        writeErrorDialog.KeyDown(sym);
        return;
    }
    // The menu may decline a key. A declined Escape goes on to the ladder below, which is where
    // the menu can be closed.
    if (menuBox.bOpen && menuBox.KeyDown(sym)) return;
    if (gameOverScreen.bOpen) {
        gameOverScreen.KeyDown(sym);
        return;
    }
    if (PlayerJumping()) return;
    if (inputBox.bOpen) {
        inputBox.KeyDown(sym);
        return;
    }

    // The font keys do not end the handling, so the same key is still offered to the steps below.
    if (IsHotkey(key, "increase_font")) choiceBox.IncreaseFont();
    if (IsHotkey(key, "decrease_font")) choiceBox.DecreaseFont();

    TutorialManager &tutorial = TutorialManager::Tutorial;
    // One Escape closes one thing: once a window here has closed, the key
    // is spent, so the window under it (the pause menu, the options, a
    // dialog) stays.  Over the options, their controls page, language list
    // or confirmation is the one thing, as the options' own Escape has it.
    if (key == SDLK_ESCAPE && !gameover) {
        // Set to false in the branches that close nothing, which lets the key go on to the focus
        // window.
        bool closed = true;
        if (leaveCrewDialog.bOpen) {
            leaveCrewDialog.Close();
        } else if (storeScreens.GetWindow(0) && storeScreens.bOpen) {
            storeScreens.Close();
        } else if (starMap && starMap->bOpen) {
            // While the tutorial runs the map stays open, and the key is passed on to the focus
            // window instead.
            if (!tutorial.Running()) starMap->Close();
            else closed = false;
        } else if (optionsBox.bOpen) {
            // With one of these inner pages open, the options screen handles Escape itself;
            // closing the whole screen here would skip a level.
            if (optionsBox.bCustomizeControls || optionsBox.langChooser.bOpen || optionsBox.wipeProfileDialog.bOpen) {
                optionsBox.KeyDown(sym);
            } else {
                optionsBox.Close();
            }
        } else if (shipScreens.bOpen && !tutorial.Running()) {
            shipScreens.Close();
        } else if (menuBox.bOpen) {
            menuBox.Close();
        } else {
            menuBox.Open();
            closed = false;
        }
        if (closed) return;
    }

    // The hotkeys below are reached only when no window has the focus.
    if (FocusWindow *focus = FocusedWindow()) {
        focus->KeyDown(sym);
        return;
    }

    if (IsHotkey(key, "options") && !optionsBox.bOpen) {
        optionsBox.Open(false);
        optionsBox.OnInit();
    }
    if (key == KEY_CONSOLE && Settings::GetCommandConsole() && !inputBox.bOpen) {
        inputBox.StartInput();
        return;
    }

    // A window hotkey whose window cannot open now leaves the key to the
    // controls.
    const bool mayUpgrade = !dangerLocation && tutorial.AllowUpgrades();
    if (IsHotkey(key, "ship_info") && !upgradeScreen.bOpen && mayUpgrade) {
        shipScreens.Open();
        return;
    }
    if (IsHotkey(key, "ship_inv") && !equipScreen.bOpen && mayUpgrade) {
        equipScreen.Open();
        return;
    }
    // The store needs a store window but not mayUpgrade, so danger at the location does not block
    // this key.
    if (IsHotkey(key, "store") && storeScreens.GetWindow(0) && !storeScreens.bOpen) {
        storeScreens.Open();
        return;
    }
    if (IsHotkey(key, "ship_crew") && !crewScreen.bOpen && mayUpgrade) {
        crewScreen.Open();
        return;
    }

    if (PlayerJumping()) return;
    combatControl.KeyDown(key);
    crewControl.KeyDown(sym);
    sysControl.OnKeyDown(sym, shiftHeld);

    ShipManager *ship = PlayerShip();
    if (!ship) return;
    // The hotkey asks for more than the click does here: besides a charged drive, engines and
    // piloting must both work and the button must be active.
    if (IsHotkey(key, "jump") && DriveCharged() && ship->SystemFunctions(SYSTEM_ENGINES) &&
        ship->SystemFunctions(SYSTEM_PILOT) && zarvelButton.GetActive()) {
        OpenJumpChoice();
    }
    if (IsHotkey(key, "savePositions")) {
        ship->SaveCrewPositions();
        crewControl.StartCrewMessage("stations_saved");
    } else if (IsHotkey(key, "loadPositions")) {
        // The restore reports whether it succeeded, and that picks the message. Because of the
        // else, a key bound to both actions only saves.
        crewControl.StartCrewMessage(ship->RestoreCrewPositions() ? "return_stations" : "no_stations");
    }
    if (IsHotkey(key, "hacking_overlay")) ship->SetShowHacking(!ship->GetShowHacking());
}

void CommandGui::KeyUp(int key)
{
    if (writeErrorDialog.bOpen) return;
    const SDLKey sym = static_cast<SDLKey>(key);
    // The prompt and the crew screen get each release whether or not they are open or have the
    // focus, unless the save-error dialog is up.
    inputBox.KeyUp(sym);
    crewScreen.OnKeyUp(sym);
    if (FocusWindow *focus = FocusedWindow()) focus->KeyUp(sym);
}

void CommandGui::OnTextInput(int ch)
{
    if (writeErrorDialog.bOpen) return;
    // One receiver gets the character, and an open prompt wins over the crew screen.
    if (inputBox.bOpen) {
        inputBox.TextInput(ch);
    } else if (crewScreen.bOpen) {
        crewScreen.OnTextInput(ch);
    }
}

void CommandGui::OnTextEvent(CEvent::TextEvent event)
{
    if (writeErrorDialog.bOpen) return;
    if (inputBox.bOpen) {
        inputBox.TextEvent(event);
    } else if (crewScreen.bOpen) {
        crewScreen.OnTextEvent(event);
    }
}

void CommandGui::SetPaused(bool paused, bool autoPause)
{
    bPaused = paused;
    bAutoPaused = autoPause;
    // The tutorial keeps its own copy of the pause state, so code that changes bPaused has to
    // update it too, as SpaceBar does.
    TutorialManager::Tutorial.bGamePaused = paused;
}

void CommandGui::SpaceBar()
{
    if (PlayerJumping()) return;
    if (menu_pause) {
        // A running event dialog can be paused by the key, never unpaused.
        if (!event_pause) return;
        bPaused = true;
    } else {
        bPaused = !bPaused;
    }
    // A pause set by the key is the player's own, so it must not end by itself when the event
    // dialog stops holding the game.
    bAutoPaused = false;
    TutorialManager::Tutorial.bGamePaused = bPaused;
}

// Either hold is enough, so clearing the player's pause does not resume the game while a window
// holds it.
bool CommandGui::IsPaused() { return bPaused || menu_pause; }

void CommandGui::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY)
{
    // A cancelled touch ends the tracking just as a lifted finger does, but the windows below open
    // only on TOUCH_UP.
    const bool release = action == TOUCH_UP || action == TOUCH_CANCEL;
    // One finger is followed at a time, and 0 stands for none. If finger 5 goes down and then
    // finger 7, 7 is only noted; once 5 lifts, moves of 7 are ignored because a new follow starts
    // only with TOUCH_DOWN.
    if (activeTouch != 0 && id != activeTouch) {
        // Further fingers are only noted while one is followed.
        if (action == TOUCH_DOWN) extraTouches.push_back(id);
        if (release) extraTouches.erase(std::remove(extraTouches.begin(), extraTouches.end(), id), extraTouches.end());
        return;
    }
    if (action == TOUCH_DOWN) {
        activeTouch = id;
    } else if (activeTouch == 0) {
        return;
    }

    if (writeErrorDialog.bOpen) {
        writeErrorDialog.OnTouch(action, id, x, y, initialX, initialY);
    } else if (leaveCrewDialog.bOpen) {
        leaveCrewDialog.OnTouch(action, id, x, y, initialX, initialY);
        if (!leaveCrewDialog.bOpen && leaveCrewDialog.GetResult() && starMap) starMap->Open();
    } else if (FocusWindow *focus = FocusedWindow()) {
        focus->OnTouch(action, id, x, y, initialX, initialY);
    } else if (!PlayerJumping()) {
        bool onButton = false;
        for (GenericButton *button : {static_cast<GenericButton *>(&zarvelButton), static_cast<GenericButton *>(&upgradeButton),
                                      static_cast<GenericButton *>(&storeButton)}) {
            // OnTouch stands before the || so that each button gets the event; the other way
            // round, the first hit would keep it from the rest.
            onButton = button->OnTouch(action, id, x, y, initialX, initialY) || onButton;
        }
        // What the finger landed on is settled at touch-down and kept until release, so a drag
        // that starts on a button does not reach the controls when it slides off.
        if (action == TOUCH_DOWN) {
            activeTouchIsButton = onButton;
            activeTouchIsNull = !onButton;
        }
        if (!activeTouchIsButton) {
            combatControl.OnTouch(action, id, x, y, initialX, initialY);
            shipStatus.OnTouch(action, id, x, y, initialX, initialY);
            spaceStatus.OnTouch(action, id, x, y, initialX, initialY);
        }
        if (action == TOUCH_UP) {
            if (upgradeButton.GetActivated() && !shipScreens.bOpen) shipScreens.Open();
            if (storeButton.GetActivated() && storeScreens.GetWindow(0)) storeScreens.Open();
            if (zarvelButton.GetActivated() && DriveCharged()) OpenJumpChoice();
        }
    }
    // The state is cleared last, after the windows and buttons have handled the release, so the
    // next finger starts fresh.
    if (release) {
        activeTouch = 0;
        activeTouchIsButton = false;
        activeTouchIsCrewBox = false;
        activeTouchIsShip = false;
        activeTouchIsNull = false;
    }
}

Point CommandGui::GetWorldCoordinates(Point p, bool forEnemyShip)
{
    // With no target the enemy request falls back to the player's ship, so a caller cannot tell
    // from the result which origin was used. For the player's ship at (350, 170), the point (360,
    // 190) gives (10, 20).
    if (forEnemyShip && combatControl.GetCurrentTarget()) return p - combatControl.GetEnemyPosition();
    return p - shipPosition;
}
