// The in-game interface until it exists:
// nothing is drawn, the pause flag works, no command or game over is ever
// reported, and input calls are kept.
#include "UserInterface/CommandGui.h"
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"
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

int CommandGui::GetCommand() { return -1; }
bool CommandGui::IsGameOver() { return false; }
bool CommandGui::IsPaused() { return bPaused; }
void CommandGui::SetPaused(bool paused, bool autoPause) { bPaused = paused; }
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
