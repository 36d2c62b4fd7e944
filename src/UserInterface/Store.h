#pragma once

#include "UserInterface/FocusWindow.h"

class Equipment;
class ShipManager;

// The store window of a beacon.  The star map owns the stores it rebuilds
// from a saved run and hands them to their events; the interface owns the
// ones it creates.
class Store : public FocusWindow {
public:
    Store();

    // Stocks the store for the sector level; purchases go to the ship and the
    // equipment window.
    void OnInit(ShipManager *ship, Equipment *equip, int worldLevel);
    void RelinkShip(ShipManager *ship, Equipment *equip);
    // The store's stock block inside the star map's block of the run save.
    void SaveStore(int fd);
    void LoadStore(int fd, int worldLevel);
    // The sector level the store prices and stocks for.
    void SetWorldLevel(int level);
    // The labels of the buy and sell tabs, for a caller already translated
    // to its window and in the tab text colour; the equipment window's store
    // mode draws them too.
    static void DrawBuySellTabText();

    ShipManager *shipManager = nullptr;
    Equipment *equipScreen = nullptr;
    int worldLevel = 0;
    // Width of the system detail texts, set by the interface for the language.
    int forceSystemInfoWidth = -1;
};
