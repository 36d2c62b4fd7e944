#pragma once

#include "Utilities/Point.h"

struct GL_Primitive;

// The power column of the control panels.  Only its shared cache of bar
// images and the anchors of the weapon and drone bars are declared so far.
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
};
