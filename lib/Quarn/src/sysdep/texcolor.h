#pragma once

// How the default pixel shaders of every back end read a texture's channels.

#include <cstdint>

enum : uint8_t {
    TEXCOLOR_RGBA = 1,
    TEXCOLOR_RGB = 2,  // alpha taken as 1
    TEXCOLOR_A = 3,    // the red channel is alpha
    TEXCOLOR_L = 4,    // the red channel is luminance
};
