// The hull repair button with its price.
#include "UserInterface/ShipRepair.h"

void ShipRepair::OnInit(ShipManager *ship, Point p, bool repairAll) {}
void ShipRepair::OnRender() { Button::OnRender(); }
