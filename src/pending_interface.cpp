// The interface toolkit's cursor and the in-game interface until they exist:
// nothing is drawn, the pause flag works, no command or game over is ever
// reported, and input calls are kept.
#include "UserInterface/CommandGui.h"
#include "UserInterface/GenericButton.h"
#include "UserInterface/MouseControl.h"
#include "UserInterface/TextButton.h"
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"
#include "pending_calls.h"

#include <string>

MouseControl MouseControl::Mouse;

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

void MouseControl::OnInit() {}
void MouseControl::OnLoop() {}
void MouseControl::OnRender() {}
void MouseControl::Reset()
{
    tooltip.clear();
    bInstantTooltip = false;
    bValid = false;
}
void MouseControl::SetTooltip(const std::string &text) { tooltip = text; }
void MouseControl::LoadTooltip(const std::string &name)
{
    const std::string text = Globals::Library.GetText("tooltip_" + name);
    if (!text.empty()) tooltip = text;
}
void MouseControl::InstantTooltip() { bInstantTooltip = true; }
void MouseControl::SetValid(bool valid, bool newHover) { bValid = valid; }
void MouseControl::SetPosition(int x, int y) { KeepPendingCall("MouseControl::SetPosition", {x, y}); }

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

// The interface toolkit's buttons until they exist:
// the flags and positions are kept, nothing is drawn or measured.
GenericButton::GenericButton() = default;
GenericButton::~GenericButton() = default;
void GenericButton::Reset() {}
void GenericButton::SetLocation(Point pos) { position = pos; }
void GenericButton::SetActive(bool active) { bActive = active; }
void GenericButton::OnLoop() {}
void GenericButton::OnRender() {}
void GenericButton::MouseMove(int x, int y, bool silent) {}
void GenericButton::OnClick() {}
void GenericButton::OnRightClick() {}
bool GenericButton::OnTouch(TouchAction action, int id, int x, int y, int initialX, int initialY) { return false; }
void GenericButton::ResetPrimitives() {}

TextButton::TextButton() = default;
TextButton::~TextButton() = default;
void TextButton::OnInit(Point pos, Point size, int cornerInset, const TextString &buttonLabel, int labelFont)
{
    position = pos;
    buttonSize = size;
    this->cornerInset = cornerInset;
    label = buttonLabel;
    font = labelFont;
}
void TextButton::SetAutoWidth(bool autoWidth, bool autoRightAlign, int margin, int min)
{
    this->autoWidth = autoWidth;
    this->autoRightAlign = autoRightAlign;
    autoWidthMargin = margin;
    if (min > 0) autoWidthMin = min;
}
void TextButton::SetBaseImage(const std::string &name, Point offset, int forceWidth)
{
    baseImageName = name;
    baseImageOffset = offset;
    baseImageWidth = forceWidth;
}
void TextButton::SetLabel(const TextString &text) { label = text; }
void TextButton::UpdateAutoWidth() {}
Point TextButton::GetSize() const { return buttonSize; }
void TextButton::ResetPrimitives() {}
void TextButton::OnRender() {}
int TextButton::GetIdealButtonWidth() { return 0; }
