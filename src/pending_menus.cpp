// The title screen until it exists: it opens and closes, no choice is ever
// made, the opening message and the input calls are kept.
#include "UserInterface/MainMenu.h"
#include "pending_calls.h"

#include <string>

// Callers get the one list itself, not a copy, so entries stay in call order until someone clears
// it.
std::vector<std::string> &PendingInputCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void KeepPendingCall(const std::string &call, std::initializer_list<int> args)
{
    // Builds the line from the name and the space-separated numbers: a MouseClick at 10, 20
    // becomes "MainMenu::MouseClick 10 20".
    std::string line = call;
    for (int a : args) line += " " + std::to_string(a);
    PendingInputCalls().push_back(line);
}

MainMenu::MainMenu() {}
void MainMenu::Open() { bOpen = true; }
void MainMenu::Close() { bOpen = false; }
// Answers -1 on every call, whatever input was recorded before it.
int MainMenu::Choice() { return -1; }
ShipManager *MainMenu::GetShip() { return nullptr; }
ShipManager *MainMenu::GetTutorialShip() { return nullptr; }
void MainMenu::OpenShipBuilder() {}
void MainMenu::SetOpeningError(const std::string &text) { openingError = text; }
// The shift flag is kept as a number, 1 when held and 0 when not, after the key.
void MainMenu::OnKeyDown(int key, bool shiftHeld) { KeepPendingCall("MainMenu::OnKeyDown", {key, shiftHeld}); }
void MainMenu::OnTextInput(int ch) { KeepPendingCall("MainMenu::OnTextInput", {ch}); }
// The event is kept as its integer value, since KeepPendingCall takes only ints.
void MainMenu::OnTextEvent(CEvent::TextEvent event) { KeepPendingCall("MainMenu::OnTextEvent", {int(event)}); }
void MainMenu::MouseClick(int x, int y) { KeepPendingCall("MainMenu::MouseClick", {x, y}); }
void MainMenu::MouseUp(int x, int y) { KeepPendingCall("MainMenu::MouseUp", {x, y}); }
void MainMenu::MouseRClick(int x, int y) { KeepPendingCall("MainMenu::MouseRClick", {x, y}); }
void MainMenu::OnLoop() {}
void MainMenu::OnRender() {}
void MainMenu::OnLanguageChange() {}
