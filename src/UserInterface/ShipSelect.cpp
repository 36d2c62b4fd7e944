// The ship list page.
#include "UserInterface/ShipSelect.h"

GL_Texture *UnlockArrow::arrows[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
bool UnlockArrow::arrowImagesLoaded = false;
GL_Texture *ShipButton::achievementBox = nullptr;
GL_Texture *ShipButton::achievementBoxSelected = nullptr;
GL_Texture *ShipButton::lockImage = nullptr;
GL_Texture *ShipButton::lockImageSelected = nullptr;

UnlockArrow::UnlockArrow(Point corner, int status, int direction)
    : direction(direction), status(status), shape(corner.x, corner.y, direction == 0 ? 30 : 43, direction == 0 ? 85 : 28)
{
}

void UnlockArrow::OnRender() {}

bool UnlockArrow::MouseMove(int x, int y) const
{
    return status != STATUS_HIDDEN && shape.x < x && x < shape.x + shape.w && shape.y < y && y < shape.y + shape.h;
}

ShipButton::ShipButton(int, int) {}

void ShipButton::OnInit(const std::string &imageBase, Point pos) { Button::OnInit(imageBase, pos); }

void ShipButton::OnRender() { Button::OnRender(); }

void ShipButton::MouseMove(int x, int y) { GenericButton::MouseMove(x, y, false); }

ShipSelect::ShipSelect() = default;

ShipSelect::~ShipSelect() { ClearButtons(); ClearBase(); }

void ShipSelect::Open(int, int) { bOpen = true; }

void ShipSelect::Close() { bOpen = false; }

void ShipSelect::SelectShip(int ship) { selectedShip = ship; }

void ShipSelect::MouseMove(int, int) {}

void ShipSelect::MouseClick() {}

void ShipSelect::KeyDown(int) {}

void ShipSelect::OnLoop() {}

void ShipSelect::OnRender() {}

void ShipSelect::ClearButtons()
{
    for (ShipButton *b : shipButtons) delete b;
    shipButtons.clear();
    arrows.clear();
}

void ShipSelect::ClearBase() { shipListBase.clear(); }

void ShipSelect::BuildButtons() {}

void ShipSelect::BuildHeader() {}

void ShipSelect::ShowTutorialPage(const char *) {}
