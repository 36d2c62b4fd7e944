#pragma once

#include "Utilities/Point.h"

class ShipSystem;

// The box showing one system's power and state.  It keeps what it is given
// and draws nothing yet.
class SystemBox {
public:
    SystemBox(Point pos, ShipSystem *sys, bool playerUI);
    virtual ~SystemBox() = default;
    SystemBox(const SystemBox &) = delete;
    SystemBox &operator=(const SystemBox &) = delete;

    virtual void OnLoop() {}
    virtual void MouseMove(int x, int y);
    virtual void OnRender(bool ignoreStatus) {}
    virtual bool GetMouseHover() { return mouseHover; }

    Point location;
    ShipSystem *pSystem;
    bool bPlayerUI;
    bool bShowPower = true;
    bool bSimplePower = false;
    bool mouseHover = false;
    // The last mouse point handed to MouseMove.
    Point lastMouse{-1, -1};
};
