// Error boxes through SDL.  A box blocks until answered: it is shown whenever
// there is a display, since a program started from a desktop has no terminal
// to read standard error, unless the environment asks for none (CI, or
// QUARN_NO_ERROR_BOX for test runs); otherwise the caller falls back to
// standard error.

#include "sysdep/sdl/error-box.h"

#include <atomic>
#include <cstdlib>

#include <SDL.h>

namespace {

std::atomic<const char *(*)(void)> title_source{nullptr};

bool is_set(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

}  // namespace

void sdl_set_error_box_title_source(const char *(*get_title)(void))
{
    title_source.store(get_title);
}

bool sdl_error_box_usable(void)
{
    if (!is_set("DISPLAY") && !is_set("WAYLAND_DISPLAY")) {
        return false;
    }
    return !std::getenv("CI") && !std::getenv("QUARN_NO_ERROR_BOX");
}

bool sdl_show_error_box(const char *text)
{
    if (!sdl_error_box_usable()) {
        return false;
    }
    const char *(*get_title)(void) = title_source.load();
    const char *title = get_title ? get_title() : nullptr;
    const char *caption = title && *title ? title : "Error";

    // A hidden game cursor would leave the box without a pointer.
    const bool video_up = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    const int cursor_state = video_up ? SDL_ShowCursor(SDL_QUERY) : SDL_ENABLE;
    if (video_up) {
        SDL_ShowCursor(SDL_ENABLE);
    }
    const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
    if (video_up) {
        SDL_ShowCursor(cursor_state);
    }
    return shown;
}
