// Pure rules of the display layer.

#include "sysdep/sdl/display-rules.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>

// Tries the desktop mode first, then scans the list once for entries of the same device and exact
// size. A height one above the desktop's also keeps the desktop mode: on a 1920x1080 desktop,
// 1920x1081 answers DISPLAY_MODE_KEEP_DESKTOP.
int display_choose_fullscreen_mode(const GraphicsDisplayModeEntry *modes, int num_modes,
                                   int device, int default_mode, int width, int height,
                                   float refresh_rate)
{
    if (refresh_rate == 0 && default_mode >= 0 && default_mode < num_modes) {
        const GraphicsDisplayModeEntry &desktop = modes[default_mode];
        if (width == desktop.width
            && (height == desktop.height || height == desktop.height + 1)) {
            return DISPLAY_MODE_KEEP_DESKTOP;
        }
    }
    int best = DISPLAY_MODE_NONE;
    for (int i = 0; i < num_modes; i++) {
        const GraphicsDisplayModeEntry &m = modes[i];
        if (m.device != device || m.width != width || m.height != height) {
            continue;
        }
        if (best < 0) {
            best = i;
        } else if (refresh_rate > 0) {
            // The strict comparison keeps the earlier entry on a tie: for a wish of 55, modes at
            // 50 and 60 are both 5 away and the first listed wins.
            if (std::fabs(m.refresh - refresh_rate) < std::fabs(modes[best].refresh - refresh_rate)) {
                best = i;
            }
        } else if (m.refresh > modes[best].refresh) {
            best = i;
        }
    }
    return best;
}

namespace {

// a * b / c rounded to nearest, half the divisor added before dividing.
int scale_round(int a, int b, int c)
{
    // The product is taken in 64 bits so that it cannot overflow an int. 600 * 16 / 9 gives (9600
    // + 4) / 9 = 1067.
    return int((int64_t(a) * b + c / 2) / c);
}

// Changes one dimension to meet the aspect and leaves the other. too_narrow is the caller's
// verdict that the limit is broken; for the maximum aspect it means too wide. Dragging the top or
// bottom sets the height, so the width follows, and the reverse for the sides.
void apply_aspect(int aspect_x, int aspect_y, bool too_narrow, ResizeEdge edge, int last_width,
                  int last_height, int *width, int *height)
{
    if (!too_narrow) {
        return;
    }
    const int new_width = scale_round(*height, aspect_x, aspect_y);
    const int new_height = scale_round(*width, aspect_y, aspect_x);
    switch (edge) {
    case RESIZE_EDGE_TOP:
    case RESIZE_EDGE_BOTTOM: *width = new_width; break;
    case RESIZE_EDGE_LEFT:
    case RESIZE_EDGE_RIGHT: *height = new_height; break;
    default:
        // A corner changes the dimension whose corrected value lies nearer to the last size. With
        // 800x500 against a maximum of 4:3 and 800x600 before, the candidates are width 667 (133
        // off) and height 600 (0 off), so the height becomes 600.
        if (std::abs(new_width - last_width) >= std::abs(new_height - last_height)) {
            *height = new_height;
        } else {
            *width = new_width;
        }
        break;
    }
}

}  // namespace

void display_apply_resize_limits(const ResizeLimits *limits, ResizeEdge edge, int last_width,
                                 int last_height, int *width, int *height)
{
    // A pair counts only when both values are positive; 640 by 0 sets no minimum.
    if (limits->min_width > 0 && limits->min_height > 0) {
        if (*width < limits->min_width) {
            *width = limits->min_width;
        }
        if (*height < limits->min_height) {
            *height = limits->min_height;
        }
    }
    if (limits->max_width > 0 && limits->max_height > 0) {
        if (*width > limits->max_width) {
            *width = limits->max_width;
        }
        if (*height > limits->max_height) {
            *height = limits->max_height;
        }
    }
    if (limits->min_aspect_x && limits->min_aspect_y) {
        apply_aspect(limits->min_aspect_x, limits->min_aspect_y,
                     int64_t(*width) * limits->min_aspect_y
                         < int64_t(*height) * limits->min_aspect_x,
                     edge, last_width, last_height, width, height);
    }
    if (limits->max_aspect_x && limits->max_aspect_y) {
        apply_aspect(limits->max_aspect_x, limits->max_aspect_y,
                     int64_t(*width) * limits->max_aspect_y
                         > int64_t(*height) * limits->max_aspect_x,
                     edge, last_width, last_height, width, height);
    }
}

bool display_should_minimize(int minimize_fullscreen, const char *env_value)
{
    if (minimize_fullscreen >= 0) {
        return minimize_fullscreen == 1;
    }
    if (!env_value || !*env_value) {
        return true;
    }
    // Exactly "0", or "false" in any letter case, means no; "00" still minimises.
    return !(env_value[0] == '0' && env_value[1] == 0) && strcasecmp(env_value, "false") != 0;
}
