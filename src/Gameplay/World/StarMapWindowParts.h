#pragma once

// What the map window's input and drawing share: the player's ship as the
// window reads it, and the choice of a beacon's label.

#include "Utilities/DrawTypes.h"

#include <string>

class Location;
class StarMap;

// The player's fuel; 0 without a ship.
int StarMapFuel(const StarMap &map);
// Whether the player's ship holds the augmentation.
bool StarMapShipHas(const StarMap &map, const char *augment);

// The label above a beacon: a text id, its box and its text colour; an empty
// text for none.
struct BeaconLabel {
    enum Box { BOX_GREEN = 0, BOX_PURPLE = 1, BOX_WHITE = 2 };
    std::string text;
    int box = BOX_WHITE;
    GL_Color color;
};
// inReach: the fleet's next position reaches the beacon this frame.
BeaconLabel ChooseBeaconLabel(const StarMap &map, const Location *loc, bool inReach);
