// The hull repair button with its price.  The owner sets the price and does
// the repair; the button only shows them.
#include "UserInterface/ShipRepair.h"

#include "Utilities/CSurface.h"
#include "Utilities/freetype.h"

#include <string>

namespace {

constexpr GL_Color HOVER_TEXT{245.0f, 238.0f, 163.0f, 1.0f};

}  // namespace

void ShipRepair::OnInit(ShipManager *ship, Point p, bool repairAll)
{
    this->repairAll = repairAll;
    this->ship = ship;
    const Globals::Rect rect(p.x, p.y, 169, 40);
    Button::OnInit(repairAll ? "storeUI/store_repair_fixall" : "storeUI/store_repair_fix1", rect, rect, false);
    position = p;
    SetAllowAnyTouch(true);
    SetTouchSelectable(true);
}

void ShipRepair::OnRender()
{
    Button::OnRender();
    CSurface::GL_SetColor(ScaledColor(bActive && bHover ? HOVER_TEXT : COLOR_BUTTON_ON));
    if (bActive) freetype::easy_print(0, float(position.x + 135), float(position.y + 13), std::to_string(totalCost));
}
