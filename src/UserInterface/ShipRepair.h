#pragma once

#include "UserInterface/Button.h"
#include "Utilities/Point.h"

class ShipManager;

// A hull repair button that shows its price: one point, or the whole hull.
// It only shows; whoever places it sets the price and does the repair.
class ShipRepair : public Button {
public:
    void OnInit(ShipManager *ship, Point p, bool repairAll);
    void OnLoop() override {}
    void OnRender() override;
    bool OnTouch(TouchAction, int, int, int, int, int) override { return false; }
    void MouseClick(int, int) {}
    void Activate() {}

    ShipManager *ship = nullptr;
    Point position;
    int repairCost = 0;
    int totalCost = 0;
    bool repairAll = false;
    int startingHull = 0;

private:
    // Placed with its ship and price, never from images of its own.
    using Button::OnInit;
};
