#pragma once

// Spots of the shipped art that tell which screen the real program shows,
// for tests that watch it through grabs or its window: each is drawn opaque
// at 1280 x 720 in the colour data/art/ gives it, compared within 2.

#include <cstdlib>
#include <string>

namespace screen_marks {

struct Rgb {
    int r, g, b;
};

inline bool Near(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

inline std::string Str(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

struct Mark {
    int x, y;
    Rgb colour;
};

// A middle row of the language chooser: its left edge, and its body beside it.
constexpr Mark kChooserRow = {497, 240, {0x3f, 0x8c, 0xc0}};
constexpr Mark kChooserRowBody = {503, 240, {0x0c, 0x1a, 0x28}};
// The title's background: the cruiser's hull plate.
constexpr Mark kTitleCruiser = {680, 330, {0x2c, 0x40, 0x58}};
// The hangar's background: the docking clamp above the bay.
constexpr Mark kHangarClamp = {575, 17, {0x1c, 0x2b, 0x3c}};
// The continue button's border, top row, active and inactive.
constexpr Mark kContinueOn = {1070, 276, {0x3f, 0x8c, 0xc0}};
constexpr Mark kContinueOff = {1070, 276, {0x2a, 0x34, 0x40}};

}  // namespace screen_marks
