#pragma once

// The display layer's decisions that depend on no system call: the
// full-screen mode choice, the resize limits and the minimise-on-focus-loss
// rule.

#include <quarn/graphics.h>

// Answers for the mode choice besides a mode index.
inline constexpr int DISPLAY_MODE_KEEP_DESKTOP = -1;
inline constexpr int DISPLAY_MODE_NONE = -2;

// The mode for a full-screen display of width x height on `device`, whose
// desktop mode is modes[default_mode]: DISPLAY_MODE_KEEP_DESKTOP when the
// desktop mode serves (only without a refresh preference), the index of the
// matching mode nearest refresh_rate (> 0) or of the highest refresh (0), or
// DISPLAY_MODE_NONE.
int display_choose_fullscreen_mode(const GraphicsDisplayModeEntry *modes, int num_modes,
                                   int device, int default_mode, int width, int height,
                                   float refresh_rate);

struct ResizeLimits {
    int min_width, min_height, max_width, max_height;
    int min_aspect_x, min_aspect_y, max_aspect_x, max_aspect_y;  // a 0 pair: no limit
};

// The edge being dragged, as the system names it.
enum ResizeEdge {
    RESIZE_EDGE_LEFT = 1,
    RESIZE_EDGE_RIGHT = 2,
    RESIZE_EDGE_TOP = 3,
    RESIZE_EDGE_TOPLEFT = 4,
    RESIZE_EDGE_TOPRIGHT = 5,
    RESIZE_EDGE_BOTTOM = 6,
    RESIZE_EDGE_BOTTOMLEFT = 7,
    RESIZE_EDGE_BOTTOMRIGHT = 8,
};

// Passes a client size through the limits; last_width and last_height are
// the size seen before, which settles the aspect correction of a corner.
void display_apply_resize_limits(const ResizeLimits *limits, ResizeEdge edge, int last_width,
                                 int last_height, int *width, int *height);

// Whether a full-screen window that loses focus is minimised:
// minimize_fullscreen 1 yes, 0 no, -1 as env_value (the environment's
// SDL_VIDEO_MINIMIZE_ON_FOCUS_LOSS, null when unset) says.
bool display_should_minimize(int minimize_fullscreen, const char *env_value);
