#include "UserInterface/OptionsScreen.h"

SlideBar::SlideBar(Point pos)
    : box(pos.x, pos.y, 200, 20), marker(pos.x + 180, pos.y - 5, 15, 30), minMax(pos.x + 5, pos.x + 180)
{
}

void SlideBar::SetPosition(float) {}
float SlideBar::GetPosition() const { return 1.0f; }
void SlideBar::OnRender() {}
void SlideBar::MouseMove(int, int) {}
bool SlideBar::MouseClick(int, int) { return true; }
void SlideBar::MouseUp(int, int) { holding = false; }

LanguageChooser::LanguageChooser() = default;
LanguageChooser::~LanguageChooser()
{
    for (TextButton *b : buttons) delete b;
}

const std::vector<std::string> &LanguageChooser::Languages()
{
    static const std::vector<std::string> codes = {"", "de", "es", "fr", "it", "pl", "pt", "ru", "ja", "zh-Hans"};
    return codes;
}

void LanguageChooser::OnInit() {}
void LanguageChooser::Open()
{
    FocusWindow::Open();
    iChoice = -1;
}
void LanguageChooser::OnLoop() {}
void LanguageChooser::OnRender() {}
void LanguageChooser::MouseMove(int, int) {}
void LanguageChooser::MouseClick(int, int) {}

OptionsScreen::OptionsScreen() : soundVolume(Point(557, 481)), musicVolume(Point(557, 531)) {}
OptionsScreen::~OptionsScreen() = default;
void OptionsScreen::OnInit() {}
void OptionsScreen::Open(bool showWipe)
{
    showWipeButton = showWipe;
    bCustomizeControls = false;
    bOpen = true;
}
void OptionsScreen::Close() { ChoiceBox::Close(); }
bool OptionsScreen::IsNativeFullScreenChanged() const { return false; }
void OptionsScreen::CheckSelection() {}
void OptionsScreen::OnLoop() {}
void OptionsScreen::OnRender() {}
void OptionsScreen::MouseMove(int, int) {}
void OptionsScreen::MouseClick(int, int) {}
void OptionsScreen::MouseUp(int, int) {}
void OptionsScreen::MouseRightClick(int, int) {}
bool OptionsScreen::KeyDown(SDLKey) { return false; }
void OptionsScreen::OnLanguageChange() {}
