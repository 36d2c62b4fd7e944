#pragma once

// Crew sprite sheets: one figure drawn in every pose of the crew animations,
// one row of 35 x 35 frames per animation, from a short description of the
// race (build, head, colours, which parts each colour layer covers).
//
//   crew base build=10/10/8/7 head=round/9/9 skin=#e0b090 suit=#4060a0 trim=#303040 layer1=torso layer2=head+arms
//
// The mode is `base` (full colour), `silhouette` (the outline shape, white,
// one pixel wider) or `layerN` (only the parts of layer N, white, with the
// parts in front of them cut away).  Mode `grow` draws instead one row of
// frames of the body a clone bay grows, from the feet up.

#include <cairo.h>

#include <string>
#include <vector>

namespace artgen {

struct CrewColor {
    double r = 1, g = 1, b = 1, a = 1;
};

struct CrewStyle {
    std::string mode = "base";
    double bodyW = 10, bodyH = 10, legs = 8, arms = 7;
    std::string head = "round";  // round, dome, tall, wedge, gem, none
    double headW = 9, headH = 9;
    CrewColor skin, suit, trim, eyes{0.1, 0.1, 0.1, 1};
    // Per colour layer, the parts it covers: head, arms, torso, legs.
    std::vector<std::vector<std::string>> layers;
    // Drones only: the switching strips, drawn into the free frames of the
    // walking rows (power up in row 0, power down in row 1, columns 4-9),
    // and the ion charge (row 2, columns 4-9).
    bool power = false;
    bool charge = false;
};

struct CrewRow {
    const char *suffix;  // the animation name after the race word
    int frames;
};

inline constexpr int CREW_FRAME = 35;
// The row every figure's feet stand on: not the frame's bottom, so that a
// store offer, which shows the figure at twice its size centred just above
// the offer's name, ends the legs above that name.
inline constexpr double CREW_FOOT = 27.5;
// Where the drone strips start and how many frames each has.
inline constexpr int CREW_EXTRA_COLUMN = 4;
inline constexpr int CREW_EXTRA_FRAMES = 6;

// The rows of every crew sheet, top to bottom; the last one holds the hand
// laser's bolt, which every race's sheet carries at the same place.
const std::vector<CrewRow> &crew_rows();

// Draws the whole sheet; answers an error message, empty on success.
std::string draw_crew_sheet(cairo_t *cr, int width, int height, const CrewStyle &style);

}  // namespace artgen
