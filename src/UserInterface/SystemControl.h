#pragma once

struct GL_Primitive;

// The power column of the control panels.  Only its shared cache of bar
// images is declared so far.
class SystemControl {
public:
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
