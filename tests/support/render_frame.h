#pragma once

// The offscreen display render tests draw the game on: one display per test
// suite, one frame per test, and flat images made in the test so that every
// expected pixel can be worked out by hand.

#include <functional>
#include <string>

namespace render_frame {

struct Rgba {
    int r, g, b, a = 255;
};

// Opens a w x h display (the engine's thread and graphics layers first); false
// with the reason on failure.  Call from SetUpTestSuite, under ASSERT_TRUE.
bool open_display(int w, int h, std::string *error, bool stencil = false);
// Frees the animation quads the drawing layer cached, then closes the display.
void close_display();

// Starts a frame over the whole display, cleared to black (stencil 0), with
// the game's top-down projection and blending on.
void begin_frame(int w, int h);
void end_frame();

// A w x h RGBA texture, texel (x, y) from the top; unfiltered on request so
// that scaled draws keep flat colours.  Its id, 0 on failure.
int make_texture(int w, int h, const std::function<Rgba(int, int)> &texel, bool filtered = true);

// A w x h PNG file's bytes, texel colour and alpha from the function (test
// images handed to the game through a package).
std::string png_file(int w, int h, const std::function<Rgba(int, int)> &texel);

// The pixel at (x, y) of a display h pixels high, row 0 at the top.
Rgba pixel_at(int x, int y, int h);
// Empty when the pixel at (x, y) is within 2 of `want` in each colour
// channel, else what was read against what was wanted.
std::string pixel_mismatch(int x, int y, int h, Rgba want);
// Every pixel of a w x h display against expected(x, y) (black where nothing
// should be drawn), reporting at most the first five mismatches.
void expect_frame(int w, int h, const std::function<Rgba(int, int)> &expected);

}  // namespace render_frame
