// Jumps, locations, stores, rewards and the end of a run.
#include "CompleteShip.h"
#include "Gameplay/TutorialManager.h"
#include "UserInterface/CommandGui.h"
#include "UserInterface/Store.h"
#include "Utilities/Globals.h"

bool CommandGui::IsJumpComplete() { return true; }
void CommandGui::ForceJumpComplete() { jumpComplete = true; }
Location *CommandGui::GetNewLocation()
{
    Location *loc = newLocation;
    newLocation = nullptr;
    return loc;
}
void CommandGui::NewLocation(const std::string &mainText, const std::vector<ChoiceText> &choices,
                             ResourceEvent reward, bool testingEvents)
{
    choiceBox.SetChoices(mainText, choices);
    choiceBox.SetEventReward(reward);
    menu_pause = true;
    event_pause = true;
}
int CommandGui::GetChoice() { return choiceBox.GetChoice(); }
void CommandGui::AddEnemyShip(CompleteShip *ship) { enemyShip = ship; }
void CommandGui::ClearLocation() { enemyShip = nullptr; }
Store *CommandGui::CreateNewStore(int worldLevel) { return nullptr; }
void CommandGui::SetStore(Store *store, bool open)
{
    storeScreens.SetNewWindow(store, 0);
    if (store && open && !lastLocationWait) storeScreens.Open();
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
void CommandGui::SetSecretSector(bool secret)
{
    if (secret) secretSector = true;
}
void CommandGui::SetBossDead(bool dead) { alreadyWon = dead; }
void CommandGui::Victory()
{
    gameOverScreen.SetVictory(true, "", {});
    gameOverScreen.OpenText(Globals::Library.GetText("gameover_win"));
}
bool CommandGui::IsGameOver() { return gameover; }
int CommandGui::GetCommand()
{
    if (TutorialManager::Tutorial.QuitTutorial()) return MAIN_MENU;
    int command = menuBox.GetCommand();
    if (gameOverScreen.bOpen) command = gameOverScreen.GetCommand();
    if (command == OPTIONS) {
        // The options open here; the application never sees the command.
        optionsBox.Open(false);
        optionsBox.OnInit();
        return -1;
    }
    return command;
}
bool CommandGui::CanSave() { return true; }
bool CommandGui::CanAutoSave() { return true; }
void CommandGui::ShowWriteError()
{
    if (suppressWriteError) return;
    suppressWriteError = true;
    writeErrorDialog.SetChoices(Globals::Library.GetText("save_error"), {});
    writeErrorDialog.Open();
}
void CommandGui::ClearWriteError() { suppressWriteError = false; }
std::pair<std::string, int> CommandGui::LoadEvent()
{
    std::pair<std::string, int> request(loadEvent, loadSector);
    loadEvent.clear();
    loadSector = -1;
    return request;
}
void CommandGui::CheckGameover() {}
void CommandGui::RunGameoverCheck() {}
void CommandGui::CheckNewLocation() {}
void CommandGui::StartJump() {}
