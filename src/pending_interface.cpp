// The in-game interface until it exists:
// nothing is drawn, the pause flag works, no command or game over is ever
// reported, and input calls are kept.  Jumps arrive at once; what the world
// hands over (the dialog's contents, stores, rewards, links, flags) is kept
// for tests, and a choice set by a test is answered once.  The cargo block
// of the run save holds an empty hold.
#include "UserInterface/CommandGui.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"
#include "pending_calls.h"

#include <string>

// The list is built on the first call, so it is ready even for a caller that runs during static
// initialisation. The reference is to the one shared list, so clearing it through the reference
// starts a fresh record.
std::vector<std::string> &PendingInputCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void KeepPendingCall(const std::string &call, std::initializer_list<int> args)
{
    // Each argument is appended after a space: KeyDown with key 97 and shift held is kept as
    // "CommandGui::KeyDown 97 1", and an empty argument list leaves the bare name.
    std::string line = call;
    for (int a : args) line += " " + std::to_string(a);
    PendingInputCalls().push_back(line);
}

int CommandGui::GetCommand() { return -1; }
bool CommandGui::IsGameOver() { return false; }
bool CommandGui::IsPaused() { return bPaused; }
// The autoPause argument has no effect; bPaused takes the value given either way.
void CommandGui::SetPaused(bool paused, bool autoPause) { bPaused = paused; }
// Unlike the other input handlers here, this one changes state as well as recording the call.
void CommandGui::SpaceBar()
{
    bPaused = !bPaused;
    KeepPendingCall("CommandGui::SpaceBar", {});
}
void CommandGui::KeyDown(int key, bool shiftHeld) { KeepPendingCall("CommandGui::KeyDown", {key, shiftHeld}); }
void CommandGui::KeyUp(int key) { KeepPendingCall("CommandGui::KeyUp", {key}); }
void CommandGui::LButtonDown(int x, int y, bool shiftHeld) { KeepPendingCall("CommandGui::LButtonDown", {x, y, shiftHeld}); }
void CommandGui::LButtonUp(int x, int y, bool shiftHeld) { KeepPendingCall("CommandGui::LButtonUp", {x, y, shiftHeld}); }
void CommandGui::RButtonDown(int x, int y, bool shiftHeld) { KeepPendingCall("CommandGui::RButtonDown", {x, y, shiftHeld}); }
void CommandGui::RButtonUp(int x, int y, bool shiftHeld) { KeepPendingCall("CommandGui::RButtonUp", {x, y, shiftHeld}); }
void CommandGui::OnTextInput(int ch) { KeepPendingCall("CommandGui::OnTextInput", {ch}); }
void CommandGui::OnTextEvent(CEvent::TextEvent event) { KeepPendingCall("CommandGui::OnTextEvent", {int(event)}); }
void CommandGui::OnLoop() {}
void CommandGui::RenderStatic() {}
void CommandGui::Restart() {}
void CommandGui::OnCleanup() {}
void CommandGui::OnLanguageChange() {}

void CommandGui::OnInit() {}
void CommandGui::LinkMap(StarMap *map) { starMap = map; }
void CommandGui::LinkSpace(SpaceManager *linkedSpace) { space = linkedSpace; }
// Linking a ship also clears both end flags, or a win noted by SetBossDead would carry over to the
// next ship.
void CommandGui::LinkShip(CompleteShip *ship)
{
    shipComplete = ship;
    gameover = false;
    alreadyWon = false;
}

bool CommandGui::IsJumpComplete() { return true; }
// IsJumpComplete answers true without reading this flag.
void CommandGui::ForceJumpComplete() { jumpComplete = true; }
// Hands the location over once: the member is cleared before returning, so a second call gets null
// until it is set again.
Location *CommandGui::GetNewLocation()
{
    Location *loc = newLocation;
    newLocation = nullptr;
    return loc;
}
void CommandGui::NewLocation(const std::string &mainText, const std::vector<ChoiceText> &choices,
                             ResourceEvent reward, bool testingEvents)
{
    dialogText = mainText;
    dialogChoices = choices;
    dialogReward = reward;
    dialogTesting = testingEvents;
}
// Reading uses the choice up: a pending 2 is answered as 2, then as -1 until another is set.
int CommandGui::GetChoice()
{
    const int choice = pendingChoice;
    pendingChoice = -1;
    return choice;
}
void CommandGui::AddEnemyShip(CompleteShip *ship) { enemyShip = ship; }
void CommandGui::ClearLocation() { enemyShip = nullptr; }
Store *CommandGui::CreateNewStore(int worldLevel) { return nullptr; }
void CommandGui::SetStore(Store *store, bool open)
{
    shownStore = store;
    storeOpened = open;
}
void CommandGui::AddWeapon(const WeaponBlueprint *weapon, bool free) { weaponsGiven.push_back(weapon); }
void CommandGui::AddDrone(const DroneBlueprint *drone, bool free) { dronesGiven.push_back(drone); }
void CommandGui::AddAugment(const AugmentBlueprint *augment, bool free) { augmentsGiven.push_back(augment); }
void CommandGui::ConfirmUpgrades() { upgradeConfirmations++; }
void CommandGui::SetSecretSector(bool secret)
{
    // The flag only goes up: passing false leaves an earlier true in place.
    if (secret) secretSector = true;
}
void CommandGui::SetBossDead(bool dead) { alreadyWon = dead; }
void CommandGui::Victory() { victoryCalls++; }
bool CommandGui::CanSave() { return true; }
// Only the first call counts; it raises suppressWriteError, which mutes later calls until
// ClearWriteError. Three calls in a row add one to writeErrorsShown.
void CommandGui::ShowWriteError()
{
    if (suppressWriteError) return;
    suppressWriteError = true;
    writeErrorsShown++;
}
void CommandGui::ClearWriteError() { suppressWriteError = false; }
std::pair<std::string, int> CommandGui::LoadEvent()
{
    // The request is copied before the fields are reset, so it is handed out once.
    std::pair<std::string, int> request(loadEvent, loadSector);
    loadEvent.clear();
    loadSector = -1;
    return request;
}

// This zero is the item count ImportData reads first. The two must keep the same layout, or
// whatever is read next from the file would be out of step.
void CommandGui::ExportData(int fd) { FileHelper::writeInt(fd, 0); }
bool CommandGui::ImportData(int fd)
{
    const int count = FileHelper::readInteger(fd);
    // Damage is tested on every pass so that a corrupt, huge count cannot keep the loop going; a
    // zero or negative count reads no names.
    for (int i = 0; i < count && !FileHelper::fileDamaged(); i++) {
        const std::string name = FileHelper::readString(fd);
        // The read just made may itself have hit the damage, so its name is dropped; names added
        // earlier stay in the cargo.
        if (!FileHelper::fileDamaged()) equipScreen.AddToCargo(name);
    }
    return !FileHelper::fileDamaged();
}
