// Where the interface and the world exchange a run's progress: jumps and
// waits, the beacon's dialog, enemy and store, rewards, and the end of a run.
#include "UserInterface/CommandGui.h"

#include "CompleteShip.h"
#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/SpaceManager.h"
#include "Gameplay/TutorialManager.h"
#include "Gameplay/World/StarMap.h"
#include "Ship/CrewMemberFactory.h"
#include "Ship/ShipManager.h"
#include "UserInterface/Store.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"

namespace {

// Enemies that get the boss's room on screen without being the boss.
bool SpecialEnemy(CompleteShip *ship)
{
    // The name is read through shipManager, so the ship handed in must have one.
    const std::string &name = ship->shipManager->myBlueprint.blueprintName;
    return name == "BOSS_SPECIAL" || name == "BOSS_DEMO";
}

// Finishes an arrival: the ship and the equipment window take the jump.
void Arrive(CommandGui &gui)
{
    // Setting jumpComplete stops IsJumpComplete from reporting this arrival again until StartJump
    // clears it. Clearing lastLocationWait lets stores open by themselves once more.
    gui.jumpComplete = true;
    gui.lastLocationWait = false;
    if (gui.shipComplete) gui.shipComplete->shipManager->JumpArrive();
    gui.equipScreen.Jump();
}

// The player's ship at `at` moved by its layout's shifts, told to the combat
// view and the space.
void PlaceShip(CommandGui &gui, Point at)
{
    // Without a ship the old shipPosition stays and is still passed on below, so the combat view
    // and the space keep agreeing with it.
    if (gui.shipComplete) {
        const Ship &layout = gui.shipComplete->shipManager->ship;
        gui.shipPosition = Point(at.x + layout.horizontal_shift, at.y + layout.vertical_shift);
    }
    gui.combatControl.playerShipPosition = gui.shipPosition;
    if (gui.space) gui.space->shipPosition = gui.shipPosition;
}

void LinkStore(CommandGui &gui, Store *store)
{
    store->RelinkShip(gui.shipComplete ? gui.shipComplete->shipManager : nullptr, &gui.equipScreen);
    store->forceSystemInfoWidth = gui.systemDetailsWidth;
}

}  // namespace

// Runs from the interface frame: a chosen beacon starts a jump, a wait keeps
// the ship where it is.
void CommandGui::CheckNewLocation()
{
    ShipManager *ship = shipComplete ? shipComplete->shipManager : nullptr;
    if (!starMap || !ship) return;
    // The request is used up here and replaces any beacon already held in newLocation. The dummy
    // sector then goes through the same jump path as a chosen beacon.
    if (secretSector) {
        newLocation = &starMap->dummyNewSector;
        starMap->StartSecretSector();
        secretSector = false;
    }
    // The map is asked only when nothing is pending. newLocation stays set until GetNewLocation
    // takes it, so later calls come back to the same beacon.
    if (!newLocation) newLocation = starMap->GetNewLocation();
    if (newLocation) {
        // A beacon chosen while the ship still jumps waits its turn.
        if (!waitLocation && !ship->GetIsJumping()) StartJump();
        return;
    }
    // Reached only when no beacon was chosen. waitLocation makes the next IsJumpComplete succeed
    // without any jump animation, and newLocation holds the place waited at.
    newLocation = starMap->GetWaitLocation();
    if (newLocation) {
        waitLocation = true;
        ship->Wait();
        combatControl.Clear();
    }
}

// Leaves the old beacon behind: combat is cleared, the store window is detached and jumpComplete
// is re-armed so that IsJumpComplete can report the coming arrival.
void CommandGui::StartJump()
{
    combatControl.Clear();
    if (shipComplete) shipComplete->shipManager->JumpLeave();
    jumpComplete = false;
    storeScreens.SetNewWindow(nullptr, 0);
}

// More than a query: a true answer is given once per wait or jump, because asking uses up
// waitLocation or sets jumpComplete. A wait skips Arrive, so neither the ship nor the equipment
// window is told of a jump.
bool CommandGui::IsJumpComplete()
{
    if (waitLocation) {
        waitLocation = false;
        lastLocationWait = true;
        return true;
    }
    if (!shipComplete || jumpComplete || !shipComplete->shipManager->jumpAnimation.Done()) return false;
    Arrive(*this);
    return true;
}

// Does the same as IsJumpComplete without asking the animation or jumpComplete, so each call that
// finds no wait runs the arrival steps again.
void CommandGui::ForceJumpComplete()
{
    if (waitLocation) {
        waitLocation = false;
        lastLocationWait = true;
        return;
    }
    Arrive(*this);
}

// Hands the pending location over once; the next call gives null until CheckNewLocation finds
// another. Emptying it also lets CheckNewLocation ask the map again.
Location *CommandGui::GetNewLocation()
{
    Location *location = newLocation;
    newLocation = nullptr;
    return location;
}

void CommandGui::NewLocation(const std::string &mainText, const std::vector<ChoiceText> &choices,
                             ResourceEvent reward, bool testingEvents)
{
    choiceBox.SetChoices(mainText, choices, {});
    choiceBox.SetEventReward(reward);
    if (testingEvents) {
        // Event writers look for the dialogs that grow the tallest.
        static float longest_choice = 0.0f;
        // lastChoice is read after a render of the box, so the box is drawn here, outside the
        // normal frame. With heights of 300, 280 and 320, the first and third are logged.
        choiceBox.OnRender();
        if (choiceBox.lastChoice.y > longest_choice) {
            zarvel_log("\n\nNew Longest Choice:\n%s\n", mainText.c_str());
            longest_choice = choiceBox.lastChoice.y;
        }
    }
    // The world pauses at once, not from the next interface frame.
    menu_pause = true;
    event_pause = true;
}

// While the ship jumps the box is not asked at all, and -1 stands for no choice.
int CommandGui::GetChoice()
{
    if (shipComplete && shipComplete->shipManager->GetIsJumping()) return -1;
    return choiceBox.GetChoice();
}

// The ship must not be null, since it is dereferenced at once. A boss or a special enemy puts the
// player's ship at x 150 instead of 200, before the layout's shifts. The status display treats
// both as a boss fight, while zarvelButton follows IsBoss alone.
void CommandGui::AddEnemyShip(CompleteShip *ship)
{
    combatControl.AddEnemyShip(ship);
    enemyShip = ship;
    const bool boss = ship->IsBoss() || SpecialEnemy(ship);
    PlaceShip(*this, Point(boss ? 150 : 200, 170));
    shipStatus.bEnemyShip = true;
    shipStatus.bBossFight = boss;
    choiceBox.centered = false;
    zarvelButton.bBossFight = ship->IsBoss();
}

// Undoes the enemy's layout: the player's ship returns to x 350 and the dialog is centred again.
// The enemy pointer is only dropped here, not deleted.
void CommandGui::ClearLocation()
{
    PlaceShip(*this, Point(350, 170));
    choiceBox.centered = true;
    shipStatus.bEnemyShip = false;
    shipStatus.bBossFight = false;
    combatControl.Clear();
    crewControl.Restart();
    enemyShip = nullptr;
}

// The store is made with new, and storeTrash keeps its pointer after the window is switched to
// another store or to null.
Store *CommandGui::CreateNewStore(int worldLevel)
{
    Store *store = new Store();
    store->OnInit(shipComplete ? shipComplete->shipManager : nullptr, &equipScreen, worldLevel);
    storeScreens.SetNewWindow(store, 0);
    LinkStore(*this, store);
    // Waiting out of fuel does not push a store into the player's face.
    if (!lastLocationWait) storeScreens.Open();
    store->SetOpen(true);
    storeTrash.push_back(store);
    return store;
}

// A null store just empties the window. Otherwise the store is linked to the current ship and
// equipment window first, and opened only if asked and if the last stop was not a wait.
void CommandGui::SetStore(Store *store, bool open)
{
    storeScreens.SetNewWindow(store, 0);
    if (!store) return;
    LinkStore(*this, store);
    if (open && !lastLocationWait) storeScreens.Open();
}

void CommandGui::AddWeapon(const WeaponBlueprint *weapon, bool free) { equipScreen.AddWeapon(weapon, free, false); }
void CommandGui::AddDrone(const DroneBlueprint *drone, bool free) { equipScreen.AddDrone(drone, free, false); }
void CommandGui::AddAugment(const AugmentBlueprint *augment, bool free)
{
    equipScreen.AddAugment(augment, free, false);
}

void CommandGui::ConfirmUpgrades()
{
    if (upgradeScreen.bOpen) upgradeScreen.ConfirmUpgrades();
}

// Passing false does not cancel a request already made; CheckNewLocation clears it when it acts on
// it.
void CommandGui::SetSecretSector(bool secret)
{
    if (secret) secretSector = true;
}

void CommandGui::SetBossDead(bool dead) { alreadyWon = dead; }

// The request is copied before the fields are cleared, so it is delivered once. Later calls give
// an empty name and -1 until a new request is set.
std::pair<std::string, int> CommandGui::LoadEvent()
{
    std::pair<std::string, int> request(loadEvent, loadSector);
    loadEvent.clear();
    loadSector = -1;
    return request;
}

// A won run or a menu pause holds back the check. RunGameoverCheck itself tests neither.
void CommandGui::CheckGameover()
{
    if (!menu_pause && !alreadyWon) RunGameoverCheck();
}

void CommandGui::RunGameoverCheck()
{
    ShipManager *ship = shipComplete ? shipComplete->shipManager : nullptr;
    if (!ship) return;
    std::string text;
    // The first match picks the text: a ship that has lost its crew and is also destroyed reports
    // the crew. A destroyed ship counts only after DestroyedDone, so until then the check moves on
    // to the map.
    if (shipComplete->DeadCrew()) {
        text = "gameover_crew";
    } else if (ship->bDestroyed && ship->ship.DestroyedDone()) {
        text = "gameover_blowup";
    } else if (starMap && starMap->CheckGameOver()) {
        text = "gameover_fedbase";
    } else {
        return;
    }
    gameover = true;
    // Replaces the text only after a loss is certain; a running tutorial is no cause of loss by
    // itself.
    if (TutorialManager::Tutorial.Running()) text = "gameover_tutorial";
    gameOverScreen.SetVictory(false, "", {});
    gameOverScreen.OpenText(Globals::Library.GetText(text));
    FileHelper::deleteAllSaveFiles();
    // A loss goes on record at once, before anything can quit the program.
    ScoreKeeper::Keeper.Save(true);
}

// Tests the causes directly as well as the gameover flag, so it can be true before
// RunGameoverCheck has opened the screen.
bool CommandGui::IsGameOver()
{
    if (ScoreKeeper::Keeper.currentScore.victory) return true;
    if (shipComplete && shipComplete->shipManager &&
        (shipComplete->shipManager->GetIsDying() || shipComplete->DeadCrew())) {
        return true;
    }
    if (starMap && starMap->CheckGameOver()) return true;
    return gameover;
}

void CommandGui::Victory()
{
    std::string shipName;
    if (shipComplete) shipName = shipComplete->shipManager->myBlueprint.name.GetText();
    gameOverScreen.SetVictory(true, shipName, CrewMemberFactory::Factory.GetCrewNames());
    gameOverScreen.OpenText(Globals::Library.GetText("gameover_win"));
    FileHelper::deleteAllSaveFiles();
}

int CommandGui::GetCommand()
{
    if (TutorialManager::Tutorial.QuitTutorial()) return MAIN_MENU;
    // The menu's command is fetched before the game over screen is looked at, so while that screen
    // is open its own command is returned and the menu's is discarded.
    int command = menuBox.GetCommand();
    if (gameOverScreen.bOpen) return gameOverScreen.GetCommand();
    // Options are handled inside the interface, so the caller sees -1, as if nothing had been
    // chosen.
    if (command == OPTIONS) {
        optionsBox.Open(false);
        optionsBox.OnInit();
        return -1;
    }
    return command;
}

bool CommandGui::CanSave() { return !TutorialManager::Tutorial.Running(); }

// Stricter than CanSave: a jump, a dying ship, an open dialog, combat, a finished run or an open
// upgrade screen each forbid it. With no ship, only the ship's own tests are skipped.
bool CommandGui::CanAutoSave()
{
    ShipManager *ship = shipComplete ? shipComplete->shipManager : nullptr;
    if (ship && (ship->GetIsJumping() || ship->GetIsDying() || shipComplete->DeadCrew())) return false;
    if (choiceBox.bOpen || TutorialManager::Tutorial.Running() || combatControl.IsInCombat()) return false;
    if (ScoreKeeper::Keeper.currentScore.victory) return false;
    if (starMap && starMap->CheckGameOver()) return false;
    return !gameover && !upgradeScreen.bOpen;
}

void CommandGui::ShowWriteError()
{
    // Repeated failures show one dialog; ClearWriteError must be called before another can appear.
    if (suppressWriteError) return;
    suppressWriteError = true;
    writeErrorDialog.SetChoices(Globals::Library.GetText("save_error"), {}, {});
    writeErrorDialog.Open();
}

void CommandGui::ClearWriteError() { suppressWriteError = false; }
