#pragma once

#include "Utilities/Point.h"
#include "Utilities/SDLKey.h"

struct GL_Primitive;
class CombatControl;
class ShipManager;

// The power column of the control panels: one box per system with its power
// bars, and the shared cache of bar images.
class SystemControl {
public:
    // Where the weapon and drone bars start; their x is read.
    static Point weapon_position;
    static Point drone_position;

    // Bars of one geometry, index 0 the lowest bar of a column, each already
    // placed at its height.
    struct PowerBars {
        GL_Primitive *normal[30] = {};
        GL_Primitive *tiny[30] = {};
        GL_Primitive *empty[30] = {};
        GL_Primitive *damaged[30] = {};
    };

    // The cached set for that geometry, built on first use and kept for the
    // program's life; `useShieldGap` leaves a wider gap after every second bar.
    static PowerBars *GetPowerBars(int width, int height, int gap, bool useShieldGap);

    // The column's bottom-left corner.
    void OnInit(Point position);
    // Height of the column, for placing it above the screen's bottom.
    int GetHeight();
    void LinkShip(ShipManager *ship);
    void LinkCombat(CombatControl *combat);
    void OnLoop();
    // front: the layer drawn over the combat interface.
    void OnRender(bool front);
    void LButton(int x, int y);
    void RButton(int x, int y, bool shiftHeld);
    void MouseMove(int x, int y);
    void OnKeyDown(SDLKey key, bool shiftHeld);
    // A system box held down by touch.
    bool IsAnySystemTapped();
    bool IsSystemTapped(int systemId);
    void Restart();
    void OnCleanup();
    void OnLanguageChange();

    ShipManager *shipManager = nullptr;
    CombatControl *combatControl = nullptr;
};
