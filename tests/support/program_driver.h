#pragma once
// What a driver linked into the game's own program (the playthrough's player,
// the screen walk) shares: it sits beneath the input front end as its
// platform layer, so the window's own layer still runs and at each of its
// per-frame updates the driver's `update` looks at the game and sends keys,
// pointer moves and clicks as a window would.  It keeps the frame clock at
// exactly 1/60 s a frame: the frame pacing's sleep is the clock's step to the
// next frame.
#include "Utilities/Globals.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace program_driver {

constexpr int W = 1280, H = 720;

// Installs the input layer and the frame clock; `update` runs once a frame,
// after the window's own input has been read.
void Install(std::function<void()> update);
// The program is asked to quit at its next input poll.
void RequestQuit();

void Key(int key);
void Move(Point at);
void Click(Point at);
Point Centre(const Globals::Rect &box);

// The language chooser's row of a language code ("en" or none: English); an
// unknown code is English's row.
int ChooserRow(const char *language);

// The last drawn frame, top row first, RGBA; false if it cannot be read.
bool ReadFrame(std::vector<uint8_t> *rgba);

// A click as a hand makes it: the pointer comes from a pixel to the left
// (some controls take their press from the move before it), rests a frame
// on the spot so that it is hovered, then presses.  Call once a frame until
// it answers true.
class Hand {
public:
    bool Press(Point at);
    // 0 before a press starts, 1 after the first move, 2 on the click's frame.
    int Stage() const { return stage; }
    void Reset() { stage = 0; }

private:
    int stage = 0;
};

// One step of a script runs at each frame's update until it answers true;
// after `limit` frames it has failed.
struct Step {
    std::string name;
    int limit;
    std::function<bool()> run;
};

}  // namespace program_driver
