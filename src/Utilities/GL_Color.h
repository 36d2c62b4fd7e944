#pragma once

// A colour as four floats.  Drawing takes the components as 0..1 factors;
// data and colour constants may hold red, green and blue on 0..255.
struct GL_Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    GL_Color() = default;
    GL_Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};
