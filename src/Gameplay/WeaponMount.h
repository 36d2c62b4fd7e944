#pragma once

#include "Utilities/Point.h"

// Where a weapon sits on a hull image, as the ship layout gives it: the
// position in pixels from the image's corner, whether the sprite is drawn
// mirrored or turned a quarter turn, the direction it slides out (0 down,
// 1 right, 2 up, 3 left, 4 no slide) and the explosion piece that carries it
// (-1 none).
struct WeaponMount {
    Point position{0, 0};
    bool mirror = false;
    bool rotate = false;
    int slide = 4;
    int gib = -1;
};
