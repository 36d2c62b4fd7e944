#pragma once

// Window services of the SDL display layer for the rest of the SDL layer.

#include <SDL.h>

// The one event pump (called by sys_input_update once a frame): window
// events are handled here, input events go to sdl_input_handle_event().
void sdl_update_window(void);

// The open window, or null.
SDL_Window *sdl_window(void);

// The stored window title, or null.
const char *sdl_window_title(void);

// Gives a background thread an OpenGL context of its own; 1 on success.
int sdl_create_shader_compilation_context(void);
