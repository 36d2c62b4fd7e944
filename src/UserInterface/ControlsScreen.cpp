#include "UserInterface/OptionsScreen.h"
#include "UserInterface/WindowFrame.h"

ControlButton::ControlButton(Point pos, const std::string &hotkey)
    : rect(pos.x, pos.y, 105, 25), value(hotkey), desc("", true)
{
}

void ControlButton::SetDesc(const TextString &text) { desc = text; }
void ControlButton::OnLoop() {}
void ControlButton::OnRender() {}
void ControlButton::MouseMove(int, int) {}
void ControlButton::OnKeyDown(int) {}
void ControlButton::SetSelected(bool selected) { state = selected ? 2 : 0; }
void ControlButton::OnLanguageChange() {}

ControlsScreen::ControlsScreen() = default;
ControlsScreen::~ControlsScreen() = default;
void ControlsScreen::OnInit() {}
void ControlsScreen::Close() {}
void ControlsScreen::OnLoop() {}
void ControlsScreen::OnRender() {}
void ControlsScreen::MouseMove(int, int) {}
void ControlsScreen::MouseClick(int, int) {}
bool ControlsScreen::KeyDown(int) { return false; }
void ControlsScreen::OnLanguageChange() {}
