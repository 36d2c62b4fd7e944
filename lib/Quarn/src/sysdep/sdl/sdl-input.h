#pragma once

// The link between the window layer's event pump and the SDL input layer.

#include <SDL.h>

// Turns one keyboard, text, mouse, wheel, touch or joystick-device event from
// the pump into engine input events; other events are ignored.
void sdl_input_handle_event(const SDL_Event *event);
