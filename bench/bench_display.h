#pragma once

// Opens the engine's offscreen display for a drawing benchmark: a window
// of the given size with vsync off, so frame times measure the work itself.
// `files` also starts the file and resource layers for benches that load
// from a package.  Prints why and answers false when the engine refuses.
#include "sysdep/sys-files.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <cstdio>
#include <cstdlib>

inline bool bench_open_display(int width, int height, bool files, int stencil_bits = 0)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    time_init();
    if (!thread_init() || (files && !sys_file_init())) {
        std::fprintf(stderr, "cannot start the engine\n");
        return false;
    }
    if (files) resource_init();
    if (!graphics_init()) {
        std::fprintf(stderr, "cannot start the engine\n");
        return false;
    }
    graphics_set_display_attr("window", 1);
    graphics_set_display_attr("vsync", 0);
    if (stencil_bits) graphics_set_display_attr("stencil_bits", stencil_bits);
    GraphicsError error;
    if (!graphics_set_display_mode(width, height, &error)) {
        std::fprintf(stderr, "graphics_set_display_mode failed: %d\n", error);
        return false;
    }
    return true;
}
