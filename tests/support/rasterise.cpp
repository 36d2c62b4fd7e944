#include "rasterise.h"

#include <quarn/graphics.h>

#include <dlfcn.h>

namespace rasterise {

void Frames(bool on)
{
    // The display's own GL entry points, looked up through the window layer
    // the program already loaded, so that no GL header is needed here.
    using GetProc = void *(*)(const char *);
    using Toggle = void (*)(unsigned);
    constexpr unsigned kRasterizerDiscard = 0x8C89;
    static Toggle enable = nullptr, disable = nullptr;
    static bool rasterising = true;
    if (!enable || !disable) {
        // Looked up once the display is open: before, the layer has no GL.
        const auto getProc = reinterpret_cast<GetProc>(dlsym(RTLD_DEFAULT, "SDL_GL_GetProcAddress"));
        if (!getProc || !graphics_display_width()) return;
        enable = reinterpret_cast<Toggle>(getProc("glEnable"));
        disable = reinterpret_cast<Toggle>(getProc("glDisable"));
        if (!enable || !disable) return;
    }
    if (on == rasterising) return;
    rasterising = on;
    if (on) {
        disable(kRasterizerDiscard);
    } else {
        enable(kRasterizerDiscard);
    }
}

}  // namespace rasterise
