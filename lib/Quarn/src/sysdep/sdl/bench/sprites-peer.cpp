// SDL_Renderer drawing for the sprites benchmark.  Not part of the engine:
// only bench_sprites builds this file.

#include "sysdep/sdl/bench/sprites-peer.h"

#include <SDL.h>

#include <GL/gl.h>

#include <vector>

namespace {

// Draws the benchmark's sprites through one SDL window, renderer and texture list, which live here
// from sprites_peer_open() to sprites_peer_close(). The caller has an OpenGL context of its own,
// so sprites_peer_open() and sprites_peer_begin() note the current window and context in
// saved_window and saved_context, and sprites_peer_end() makes them current again. Frames belong
// between begin and end; each is queued by draw_sprites(), then presented and waited for.
SDL_Window *window;
SDL_Renderer *renderer;
std::vector<SDL_Texture *> textures;
int texture_size;

SDL_Window *saved_window;
SDL_GLContext saved_context;

}  // namespace

bool sprites_peer_open(int width, int height, const unsigned char *const *pixels,
                       int num_textures, int size, std::string *error_ret)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error_ret = SDL_GetError();
        return false;
    }
    // SDL reads the renderer hints while it creates the renderer, so they have to be set before
    // SDL_CreateRenderer().
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    // Creating a context switches to it; the caller's comes back at the end.
    saved_window = SDL_GL_GetCurrentWindow();
    saved_context = SDL_GL_GetCurrentContext();
    window = SDL_CreateWindow("sprites", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              width, height, SDL_WINDOW_OPENGL);
    if (!window) {
        *error_ret = SDL_GetError();
        return false;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        *error_ret = SDL_GetError();
        sprites_peer_close();
        return false;
    }
    SDL_RendererInfo info;
    // The driver hint is a preference and SDL may pick another driver, but the direct glFinish()
    // and glGetString() calls below need an OpenGL context.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strcmp(info.name, "opengl") != 0) {
        *error_ret = std::string("renderer is not opengl: ") + (info.name ? info.name : "?");
        sprites_peer_close();
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    texture_size = size;
    for (int i = 0; i < num_textures; i++) {
        // ABGR8888 is R, G, B, A in memory order on little-endian machines.
        SDL_Texture *t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, size, size);
        if (!t || SDL_UpdateTexture(t, nullptr, pixels[i], size * 4) != 0) {
            *error_ret = SDL_GetError();
            // t is not in textures yet, so sprites_peer_close() would miss it.
            if (t) {
                SDL_DestroyTexture(t);
            }
            sprites_peer_close();
            return false;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        textures.push_back(t);
    }
    SDL_RenderFlush(renderer);
    sprites_peer_end();
    return true;
}

void sprites_peer_begin(void)
{
    saved_window = SDL_GL_GetCurrentWindow();
    saved_context = SDL_GL_GetCurrentContext();
    // Any render call activates the renderer's context; flushing an empty
    // batch does it without drawing.
    SDL_RenderFlush(renderer);
}

void sprites_peer_end(void)
{
    if (saved_context) {
        SDL_GL_MakeCurrent(saved_window, saved_context);
    }
}

namespace {

void draw_sprites(const SpritesPeerSprite *sprites, int count)
{
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    // The size equals that of the textures, so a copy maps one texel to one pixel; just the
    // position changes per sprite.
    SDL_Rect dest = {0, 0, texture_size, texture_size};
    for (int i = 0; i < count; i++) {
        dest.x = sprites[i].x;
        dest.y = sprites[i].y;
        SDL_RenderCopy(renderer, textures[sprites[i].texture], nullptr, &dest);
    }
}

}  // namespace

void sprites_peer_draw_frame(const SpritesPeerSprite *sprites, int count)
{
    draw_sprites(sprites, count);
    SDL_RenderPresent(renderer);
    // Waits until the GPU has finished, so that a time taken around this call covers the drawing
    // and not merely its submission.
    glFinish();
}

bool sprites_peer_read_frame(const SpritesPeerSprite *sprites, int count,
                             unsigned char *rgba_ret)
{
    draw_sprites(sprites, count);
    int w = 0;
    SDL_GetRendererOutputSize(renderer, &w, nullptr);
    // Read before the present, since the back buffer's content is undefined after a swap. Rows are
    // w * 4 bytes apart, 2560 for a width of 640.
    const bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888,
                                         rgba_ret, w * 4) == 0;
    SDL_RenderPresent(renderer);
    glFinish();
    return ok;
}

std::string sprites_peer_renderer_info(void)
{
    sprites_peer_begin();
    const char *s = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    std::string result = s ? s : "";
    sprites_peer_end();
    return result;
}

void sprites_peer_close(void)
{
    // Textures go before the renderer, which would destroy them itself and leave the handles here
    // dangling. The null tests below let a half-finished sprites_peer_open() use this too.
    for (SDL_Texture *t : textures) {
        SDL_DestroyTexture(t);
    }
    textures.clear();
    if (renderer) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (saved_context) {
        SDL_GL_MakeCurrent(saved_window, saved_context);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
