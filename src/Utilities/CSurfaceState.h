#pragma once

// The render state that CSurface's drawing units share; nothing outside
// CSurface reads it.

#include <cstdint>

#include "Utilities/DrawTypes.h"

namespace csurface {

extern bool forceAntialias;

// Engine vertex formats: GL_Vert, GL_TexVertex, GL_ColorTexVertex, and
// positions alone for untextured primitives.
extern const uint32_t plainVertexFormat[];
extern const uint32_t coloredVertexFormat[];
extern const uint32_t texVertexFormat[];
extern const uint32_t colorTexVertexFormat[];

// Draws four textured vertices as one quad: the vertices in the fixed colour,
// the texture (none when null) filtered or not.
void DrawTexturedQuad(GL_Texture *tex, const GL_TexVertex quad[4], GL_Color color,
                      bool antialias);

inline GL_Color Multiply(GL_Color a, GL_Color b)
{
    return GL_Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a);
}

}  // namespace csurface
