#pragma once

// The drawing types the whole game shares: colours, images, vertices, vertex
// batches, stencil and clip records, sprite-sheet layouts and the colour
// constants.

#include <vector>

#include "Utilities/Point.h"

// A colour; drawing treats the components as 0..1 factors.
struct GL_Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr GL_Color() = default;
    constexpr GL_Color(float r, float g, float b, float a) : r(r), g(g), b(b), a(a) {}
};

// An image: an engine texture, or a rectangle of an atlas page (isLogical_)
// given as fractions of the page.  The resource cache owns every record.
struct GL_Texture {
    int id_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool isLogical_ = false;
    float u_base_ = 0.0f;
    float v_base_ = 0.0f;
    float u_size_ = 0.0f;
    float v_size_ = 0.0f;

    GL_Texture() = default;
    GL_Texture(int id, int width, int height) : id_(id), width_(width), height_(height) {}
    GL_Texture(int id, int width, int height, float u_base, float v_base, float u_size,
               float v_size)
        : id_(id), width_(width), height_(height), isLogical_(true), u_base_(u_base),
          v_base_(v_base), u_size_(u_size), v_size_(v_size)
    {
    }
};

struct GL_Vector {
    float x;
    float y;
};

// A coloured, untextured vertex.
struct GL_Vert {
    GL_Vector v;
    GL_Color c;
};

struct GL_TexVertex {
    float x;
    float y;
    float u;
    float v;
};

struct GL_ColorTexVertex {
    float x;
    float y;
    float u;
    float v;
    float r;
    float g;
    float b;
    float a;
};

struct GL_Line {
    Pointf start;
    Pointf end;

    GL_Line() = default;
    GL_Line(Pointf start, Pointf end) : start(start), end(end) {}
};

// A vertex batch built once and drawn many times.  `texture` is not owned;
// `id` is the engine primitive, 0 when the engine could not build it.
// `lineWidth` is kept for layout only: nothing reads it.  An image of one
// quad and untextured quads keep a copy of their vertices (`quads`, atlas-
// mapped; u and v 0 when untextured) so that a run of them can be drawn
// together; other kinds leave it empty.
struct GL_Primitive {
    int type = 0;
    float lineWidth = 0.0f;
    bool hasTexture = false;
    GL_Texture *texture = nullptr;
    bool textureAntialias = false;
    bool hasColor = false;
    GL_Color color;
    int id = 0;
    std::vector<GL_TexVertex> quads;
};

// One image primitive and the colour it is drawn in, as
// GL_RenderPrimitiveWithColor takes them.
struct GL_PrimitiveDraw {
    GL_Primitive *primitive;
    GL_Color color;
};

enum GL_StencilMode : int {
    STENCIL_IGNORE = 0,
    STENCIL_SET = 1,
    STENCIL_USE = 2,
};

struct StencilState {
    GL_StencilMode mode;
    int ref;
    int mask;
};

struct ScissorRegion {
    int x;
    int y;
    int w;
    int h;
};

// An engine frame-buffer id, handed around by pointer.
using GL_FrameBuffer = int;

// Where an animation's frames lie in a sprite sheet: the strip's first frame
// at stripStartX from the sheet's left edge and stripStartY up from its
// bottom edge.
struct AnimationDescriptor {
    int numFrames = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    int stripStartY = 0;
    int stripStartX = 0;
    int frameWidth = 0;
    int frameHeight = 0;
};

// Red, green and blue on the 0..255 scale, alpha 1: divide by 255 before
// drawing, except for the blits that accept this scale.  Each unit that
// includes this header has its own copy.
constexpr GL_Color COLOR_WHITE(255, 255, 255, 1);
constexpr GL_Color COLOR_BLACK(0, 0, 0, 1);
constexpr GL_Color COLOR_GRAY(125, 125, 125, 1);
constexpr GL_Color COLOR_RED(255, 50, 50, 1);
constexpr GL_Color COLOR_RED_PLAIN(255, 0, 0, 1);
constexpr GL_Color COLOR_RED_WARNING(253, 84, 70, 1);
constexpr GL_Color COLOR_GREEN(100, 255, 100, 1);
constexpr GL_Color COLOR_YELLOW(255, 255, 50, 1);
constexpr GL_Color COLOR_YELLOW_PLAIN(255, 255, 0, 1);
constexpr GL_Color COLOR_ORANGE(255, 153, 76, 1);
constexpr GL_Color COLOR_PURPLE(255, 50, 255, 1);
constexpr GL_Color COLOR_PURPLE_HACKING(207, 70, 253, 1);
constexpr GL_Color COLOR_BLUE_ION(133, 231, 237, 1);
constexpr GL_Color COLOR_BLUE_SHIELD(27, 132, 255, 1);
constexpr GL_Color COLOR_BUTTON_ON(235, 245, 229, 1);
constexpr GL_Color COLOR_BUTTON_OFF(164, 171, 160, 1);
constexpr GL_Color COLOR_BUTTON_SELECT(255, 230, 94, 1);
constexpr GL_Color COLOR_BUTTON_TEXT(25, 49, 51, 1);
constexpr GL_Color COLOR_CB_WHITE(243, 255, 238, 1);
constexpr GL_Color COLOR_CB_BLUE(0, 147, 224, 1);
constexpr GL_Color COLOR_CB_RED(227, 65, 63, 1);
constexpr GL_Color COLOR_CB_ORANGE(254, 192, 19, 1);

// A colour of the 0..255 scale as drawing takes it, with the alpha given.
constexpr GL_Color ScaledColor(GL_Color c, float alpha = 1.0f)
{
    return GL_Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, alpha);
}
