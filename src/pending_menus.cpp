// The title screen and the language chooser until the menus exist: they
// open and close, no choice is ever made, the opening message and the input
// calls are kept.
#include "UserInterface/LanguageChooser.h"
#include "UserInterface/MainMenu.h"
#include "UserInterface/MenuScreen.h"
#include "UserInterface/OptionsScreen.h"
#include "pending_calls.h"

#include <string>

std::vector<std::string> &PendingInputCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

void KeepPendingCall(const std::string &call, std::initializer_list<int> args)
{
    std::string line = call;
    for (int a : args) line += " " + std::to_string(a);
    PendingInputCalls().push_back(line);
}

MainMenu::MainMenu() {}
void MainMenu::Open() { bOpen = true; }
void MainMenu::Close() { bOpen = false; }
int MainMenu::Choice() { return -1; }
ShipManager *MainMenu::GetShip() { return nullptr; }
ShipManager *MainMenu::GetTutorialShip() { return nullptr; }
void MainMenu::OpenShipBuilder() {}
void MainMenu::SetOpeningError(const std::string &text) { openingError = text; }
void MainMenu::OnKeyDown(int key, bool shiftHeld) { KeepPendingCall("MainMenu::OnKeyDown", {key, shiftHeld}); }
void MainMenu::OnTextInput(int ch) { KeepPendingCall("MainMenu::OnTextInput", {ch}); }
void MainMenu::OnTextEvent(CEvent::TextEvent event) { KeepPendingCall("MainMenu::OnTextEvent", {int(event)}); }
void MainMenu::MouseClick(int x, int y) { KeepPendingCall("MainMenu::MouseClick", {x, y}); }
void MainMenu::MouseUp(int x, int y) { KeepPendingCall("MainMenu::MouseUp", {x, y}); }
void MainMenu::MouseRClick(int x, int y) { KeepPendingCall("MainMenu::MouseRClick", {x, y}); }
void MainMenu::OnLoop() {}
void MainMenu::OnRender() {}
void MainMenu::OnLanguageChange() {}

LanguageChooser::LanguageChooser() {}
void LanguageChooser::OnInit() {}
void LanguageChooser::Open() { bOpen = true; }
void LanguageChooser::OnLoop() {}
void LanguageChooser::OnRender() {}
void LanguageChooser::MouseMove(int x, int y) { KeepPendingCall("LanguageChooser::MouseMove", {x, y}); }
void LanguageChooser::MouseClick(int x, int y) { KeepPendingCall("LanguageChooser::MouseClick", {x, y}); }

// The in-game menus: they open and close; no command is chosen unless a test
// queued one in `command`; keys are kept and never used.
void MenuScreen::Open() { bOpen = true; }
bool MenuScreen::KeyDown(SDLKey key)
{
    KeepPendingCall("MenuScreen::KeyDown", {key});
    return false;
}
int MenuScreen::GetCommand()
{
    const int chosen = command;
    command = -1;
    if (chosen != -1) Close();
    return chosen;
}
void MenuScreen::SetSaveEnabled(bool enabled) { bSaveEnabled = enabled; }
void MenuScreen::OnLanguageChange() {}

void OptionsScreen::Open(bool mainMenu)
{
    bMainMenu = mainMenu;
    Open();
}
void OptionsScreen::OnInit() {}
void OptionsScreen::Close() { bOpen = false; }
void OptionsScreen::OnLanguageChange() {}
