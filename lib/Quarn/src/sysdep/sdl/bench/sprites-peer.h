#pragma once

// The SDL 2D renderer side of the sprites benchmark, kept behind a plain
// interface so that the benchmark itself needs no SDL header.

#include <string>

struct SpritesPeerSprite {
    int texture;  // index into the textures given to sprites_peer_open()
    int x, y;     // top left corner, pixels from the top left of the window
};

// Opens a window of width x height with SDL's "opengl" renderer (batching
// on, vsync off) and uploads num_textures square RGBA8888 images of
// texture_size pixels, each alpha-blended when drawn.  False with a
// message in *error_ret on failure.
bool sprites_peer_open(int width, int height, const unsigned char *const *pixels,
                       int num_textures, int texture_size, std::string *error_ret);

// Makes the renderer's context current; sprites_peer_end() puts back the
// context that was current before, so the engine can draw again.
void sprites_peer_begin(void);
void sprites_peer_end(void);

// One frame: clear, one copy per sprite in order, present, glFinish.
void sprites_peer_draw_frame(const SpritesPeerSprite *sprites, int count);

// Draws one frame as above but reads it back into rgba_ret (width * height
// RGBA pixels, top row first) before presenting.  False if the read fails.
bool sprites_peer_read_frame(const SpritesPeerSprite *sprites, int count,
                             unsigned char *rgba_ret);

// The OpenGL renderer string of the renderer's context (valid once open).
std::string sprites_peer_renderer_info(void);

void sprites_peer_close(void);
