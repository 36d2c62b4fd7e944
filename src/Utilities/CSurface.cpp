// CSurface's render state: frames and targets, the view matrix and its stack,
// tints and colour, blending, clipping and stencil.

#include "Utilities/CSurface.h"

#include <quarn/dtrig.h>
#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/matrix.h>
#include <quarn/texture.h>

#include <algorithm>
#include <cmath>

#include "Utilities/CSurfaceState.h"
#include "Utilities/Log.h"
#include "Utilities/TextFit.h"
#include "Utilities/freetype.h"

// The sizes must match the byte offsets in the formats below: GL_Vert is two position floats and
// four colour floats, 24 bytes. Padding or a new field would shift what the engine reads.
static_assert(sizeof(GL_Vert) == 24 && sizeof(GL_TexVertex) == 16
                  && sizeof(GL_ColorTexVertex) == 32,
              "vertices are handed to the engine as packed floats");

namespace csurface {

bool forceAntialias = false;

// Each format list ends with a 0, and the second macro argument is the attribute's byte offset in
// its vertex struct.
const uint32_t plainVertexFormat[] = {
    graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
const uint32_t coloredVertexFormat[] = {
    graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
    graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 8), 0};
const uint32_t texVertexFormat[] = {
    graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
    graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8), 0};
const uint32_t colorTexVertexFormat[] = {
    graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
    graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8),
    graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 16), 0};

// Sets the engine's colour without touching currentColor, so GL_GetColor still reports the last
// GL_SetColor afterwards. A null texture draws a plain coloured quad.
void DrawTexturedQuad(GL_Texture *tex, const GL_TexVertex quad[4], GL_Color color,
                      bool antialias)
{
    // The bounds take the minimum and maximum over all four corners, so corner order does not
    // matter. They are in the caller's coordinates, before the view matrix. Untextured and fully
    // transparent quads are not reported.
    if (tex && color.a > 0 && text_fit::Active()) {
        text_fit::ImageDrawn(std::min(std::min(quad[0].x, quad[1].x), std::min(quad[2].x, quad[3].x)),
                             std::min(std::min(quad[0].y, quad[1].y), std::min(quad[2].y, quad[3].y)),
                             std::max(std::max(quad[0].x, quad[1].x), std::max(quad[2].x, quad[3].x)),
                             std::max(std::max(quad[0].y, quad[1].y), std::max(quad[2].y, quad[3].y)), color.a);
    }
    const Vector4f fixed = {color.r, color.g, color.b, color.a};
    graphics_set_fixed_color(&fixed);
    GL_TexVertex v[4];
    for (int i = 0; i < 4; i++) {
        v[i] = quad[i];
    }
    if (tex) {
        texture_set_antialias(tex->id_, antialias);
        texture_apply(0, tex->id_);
        // A logical texture occupies part of a larger one, so 0 to 1 is mapped into that part:
        // with base 0.25 and size 0.5, u = 1 becomes 0.75. The change is made in the copy, as the
        // caller's quad is const.
        if (tex->isLogical_) {
            for (GL_TexVertex &vertex : v) {
                vertex.u = tex->u_base_ + vertex.u * tex->u_size_;
                vertex.v = tex->v_base_ + vertex.v * tex->v_size_;
            }
        }
    } else {
        // Clears the texture unit, or the quad would take on the texture of an earlier draw.
        texture_apply(0, 0);
    }
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, texVertexFormat, sizeof(GL_TexVertex),
                           4);
}

}  // namespace csurface

namespace {

constexpr unsigned int kMatrixStackSize = 16;

std::vector<GL_Color> colorTints;
GL_Color currentColor(1, 1, 1, 1);
// Counts open pushes, not filled slots, so it can exceed kMatrixStackSize; check it before using
// it as an index.
unsigned int matrix_stack_top = 0;
Matrix4f matrix_stack[kMatrixStackSize];
// Starts as all zeros, and moving, scaling or turning zero rows leaves them zero, so
// GL_LoadIdentity has to come first.
Matrix4f modelview_matrix = {};
std::vector<StencilState> stencilStack;
StencilState stencilState = {STENCIL_IGNORE, 0, 0};
std::vector<ScissorRegion> scissorStack;

// The engine sees changes to modelview_matrix only through this call, so code that alters the
// matrix must end with it.
void SendMatrix()
{
    graphics_set_view_matrix(&modelview_matrix);
}

// Walks sixteen floats from _11, relying on the matrix fields lying next to each other in row
// order. A NaN compares unequal, which makes GL_PopMatrix restore the saved matrix.
bool SameMatrix(const Matrix4f &a, const Matrix4f &b)
{
    const float *fa = &a._11;
    const float *fb = &b._11;
    for (int i = 0; i < 16; i++) {
        if (fa[i] != fb[i]) {
            return false;
        }
    }
    return true;
}

// Rows of the matrix as arrays of four.
float *Row(Matrix4f &m, int row)
{
    // Rows count from 1, as in the field names, so row 4, the translation, starts at float 12.
    // Writes through the pointer change the matrix.
    return &m._11 + 4 * (row - 1);
}

void ApplyScissor(const ScissorRegion &region)
{
    if (region.w != 0 && region.h != 0) {
        graphics_set_clip_region(region.x, region.y, region.w, region.h);
    } else {
        // A region without width or height leads to the same call GL_PopScissor makes when no
        // region is left.
        graphics_set_clip_region(0, 0, 0, 0);
    }
}

void ApplyStencil(const StencilState &state)
{
    // Each case sets the stencil test, colour writing and alpha test, so modes can follow one
    // another in any order without leftovers.
    switch (state.mode) {
    case STENCIL_IGNORE:
        graphics_enable_stencil_test(0);
        graphics_enable_color_write(1, 1, 1, 1);
        graphics_enable_alpha_test(0);
        break;
    case STENCIL_SET:
        graphics_enable_stencil_test(1);
        // The comparison passes everywhere, so what is drawn writes ref into the stencil. Colour
        // writes are off to keep the shape invisible, and the alpha test drops fully transparent
        // pixels so that they do not become part of the mask.
        graphics_set_stencil_comparison(GRAPHICS_COMPARISON_TRUE, state.ref, state.mask);
        graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                        GRAPHICS_STENCIL_REPLACE);
        graphics_enable_color_write(0, 0, 0, 0);
        graphics_enable_alpha_test(1);
        graphics_set_alpha_test_comparison(GRAPHICS_COMPARISON_GREATER);
        graphics_set_alpha_test_reference(0);
        break;
    case STENCIL_USE:
        graphics_enable_stencil_test(1);
        // Draws only where the masked stencil value equals ref. All operations keep the stencil,
        // so several draws can use the same mask.
        graphics_set_stencil_comparison(GRAPHICS_COMPARISON_EQUAL, state.ref, state.mask);
        graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                        GRAPHICS_STENCIL_KEEP);
        graphics_enable_color_write(1, 1, 1, 1);
        graphics_enable_alpha_test(0);
        break;
    }
}

}  // namespace

/*---------------------------- Frames and targets -----------------------------*/

void CSurface::StartFrame()
{
    freetype::ageCache();
    graphics_start_frame();
}

void CSurface::FinishFrame()
{
    graphics_finish_frame();
}

void CSurface::GL_ClearAll()
{
    graphics_clear(0, 0, 0, 0, 1, 0);
}

void CSurface::GL_ClearColor()
{
    graphics_clear_color(0, 0, 0, 0);
}

bool CSurface::GL_SetViewPort(int x1, int y1, int x2, int y2)
{
    graphics_set_viewport(x1, y1, x2, y2);
    return true;
}

void CSurface::GL_OrthoProjection(float left, float right, float bottom, float top,
                                  float zNear, float zFar)
{
    graphics_set_parallel_projection(left, right, bottom, top, zNear, zFar);
}

bool CSurface::IsFrameBufferSupported()
{
    return framebuffer_supported() != 0;
}

GL_FrameBuffer *CSurface::GL_CreateFrameBuffer(int w, int h)
{
    // An id of 0 means failure and becomes null. Callers must test for that before
    // GL_BlitFrameBuffer, which dereferences its argument; GL_BindFrameBuffer accepts null and
    // binds 0.
    const int id = framebuffer_create(w, h, FBCOLOR_RGB8, 0, 8);
    if (!id) {
        return nullptr;
    }
    return new GL_FrameBuffer(id);
}

void CSurface::GL_BindFrameBuffer(GL_FrameBuffer *fb)
{
    framebuffer_bind(fb ? *fb : 0);
}

void CSurface::GL_BlitFrameBuffer(GL_FrameBuffer *fb, float size_x, float size_y, bool aa)
{
    // White leaves the texture's colours unchanged. As in DrawTexturedQuad, currentColor is not
    // updated.
    const Vector4f white = {1, 1, 1, 1};
    graphics_set_fixed_color(&white);
    texture_apply(0, framebuffer_get_texture(*fb));
    framebuffer_set_antialias(*fb, aa);
    // A frame buffer's texture starts at its bottom row.
    const GL_TexVertex v[4] = {
        {0, 0, 0, 1}, {size_x, 0, 1, 1}, {size_x, size_y, 1, 0}, {0, size_y, 0, 0}};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, csurface::texVertexFormat,
                           sizeof(GL_TexVertex), 4);
}

/*---------------------------------- Matrices ---------------------------------*/

void CSurface::GL_LoadIdentity()
{
    modelview_matrix = mat4_identity;
    SendMatrix();
}

void CSurface::GL_PushMatrix()
{
    // An overflowing push is still counted so that pops stay paired: the 17th push saves nothing,
    // its pop only lowers the count to 16, and the next pop restores slot 15.
    if (matrix_stack_top >= kMatrixStackSize) {
        zarvel_log("Matrix stack overflow!\n");
        matrix_stack_top++;
        return;
    }
    matrix_stack[matrix_stack_top++] = modelview_matrix;
}

void CSurface::GL_PopMatrix()
{
    if (matrix_stack_top == 0) {
        zarvel_log("Matrix stack underflow!\n");
        return;
    }
    matrix_stack_top--;
    if (matrix_stack_top >= kMatrixStackSize) {
        return;  // an overflowed push saved nothing
    }
    const Matrix4f &saved = matrix_stack[matrix_stack_top];
    // An unchanged matrix need not be sent to the engine again.
    if (SameMatrix(saved, modelview_matrix)) {
        return;
    }
    modelview_matrix = saved;
    SendMatrix();
}

void CSurface::GL_Translate(float x, float y, float z)
{
    if (x == 0 && y == 0 && z == 0) {
        return;
    }
    // Adding multiples of rows 1 to 3 to row 4 measures the offset along the current axes: after
    // GL_LoadIdentity and GL_Scale(2, 2, 1), a translation of 5 in x moves by 10.
    float *r4 = Row(modelview_matrix, 4);
    const float factors[3] = {x, y, z};
    for (int row = 1; row <= 3; row++) {
        const float f = factors[row - 1];
        if (f != 0) {
            const float *r = Row(modelview_matrix, row);
            for (int i = 0; i < 4; i++) {
                r4[i] += f * r[i];
            }
        }
    }
    SendMatrix();
}

void CSurface::GL_Scale(float x, float y, float z)
{
    if (x == 1 && y == 1 && z == 1) {
        return;
    }
    // Only rows 1 to 3 are scaled. Row 4 stays, so scaling happens around the current origin and
    // not around the screen's.
    const float factors[3] = {x, y, z};
    for (int row = 1; row <= 3; row++) {
        const float f = factors[row - 1];
        if (f != 1) {
            float *r = Row(modelview_matrix, row);
            for (int i = 0; i < 4; i++) {
                r[i] *= f;
            }
        }
    }
    SendMatrix();
}

void CSurface::GL_Rotate(float angle, float x, float y, float z)
{
    if (angle == 0) {
        return;
    }
    float s, c;
    dsincosf(angle, &s, &c);
    // Turns rows a and b: a' = c·a + s·b, b' = c·b − s·a.
    auto turn = [&](int ra, int rb) {
        float *a = Row(modelview_matrix, ra);
        float *b = Row(modelview_matrix, rb);
        // Both results are computed before either is stored, because nb needs the old a[i].
        for (int i = 0; i < 4; i++) {
            const float na = c * a[i] + s * b[i];
            const float nb = c * b[i] - s * a[i];
            a[i] = na;
            b[i] = nb;
        }
    };
    // Single axes skip the full multiplication. The row pairs run in a cycle, 1-2, 3-1, 2-3;
    // swapping a pair would reverse the direction of the turn.
    if (x == 0 && y == 0 && z == 1) {
        turn(1, 2);
    } else if (x == 0 && y == 1 && z == 0) {
        turn(3, 1);
    } else if (x == 1 && y == 0 && z == 0) {
        turn(2, 3);
    } else {
        // The matrix below needs an axis of length 1, so any other length is divided out. The
        // three components must not all be 0.
        const float len = std::sqrt(x * x + y * y + z * z);
        x /= len;
        y /= len;
        z /= len;
        const float k = 1 - c;
        const Matrix4f r = {
            x * x * k + c,     x * y * k + z * s, x * z * k - y * s, 0,
            x * y * k - z * s, y * y * k + c,     y * z * k + x * s, 0,
            x * z * k + y * s, y * z * k - x * s, z * z * k + c,     0,
            0,                 0,                 0,                 1,
        };
        // The view matrix is both an operand and the destination, so mat4_mul must allow the two
        // to overlap.
        mat4_mul(&modelview_matrix, &r, &modelview_matrix);
    }
    SendMatrix();
}

/*----------------------- Colour, tint, blending, filtering -------------------*/

void CSurface::GL_SetColorTint(GL_Color color)
{
    // Tints are stacked, not multiplied together: GetColorTint gives just the latest. Pushing one
    // does not alter the engine's colour, so drawing code has to ask for it.
    colorTints.push_back(color);
}

void CSurface::GL_RemoveColorTint()
{
    if (!colorTints.empty()) {
        colorTints.pop_back();
    }
}

GL_Color CSurface::GetColorTint()
{
    // White with full alpha is the neutral tint, as multiplying by it changes nothing.
    return colorTints.empty() ? GL_Color(1, 1, 1, 1) : colorTints.back();
}

void CSurface::GL_SetColor(GL_Color color)
{
    currentColor = color;
    const Vector4f fixed = {color.r, color.g, color.b, color.a};
    graphics_set_fixed_color(&fixed);
}

GL_Color CSurface::GL_GetColor()
{
    return currentColor;
}

void CSurface::GL_EnableBlend()
{
    // Mixes by source alpha: at 0.25 the result is a quarter new colour and three quarters of what
    // was there.
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                       GRAPHICS_BLEND_INV_SRC_ALPHA);
}

void CSurface::GL_DisableBlend()
{
    // The new colour replaces the old one completely, whatever its alpha.
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO);
}

void CSurface::GL_ForceAntialias(bool on)
{
    csurface::forceAntialias = on;
}

/*---------------------------- Clipping and stencil ---------------------------*/

void CSurface::GL_SetScissor(int x, int y, int w, int h)
{
    // Drops all pushed regions, so a caller inside a GL_PushScissor pair loses the outer region it
    // would have returned to.
    scissorStack.clear();
    GL_PushScissor(x, y, w, h);
}

void CSurface::GL_PushScissor(int x, int y, int w, int h)
{
    // The new region replaces the outer one and is not intersected with it; a caller wanting
    // nested clipping must pass the intersection.
    scissorStack.push_back({x, y, w, h});
    ApplyScissor(scissorStack.back());
}

void CSurface::GL_PopScissor()
{
    // Popping an empty stack is allowed and simply resets the clip region.
    if (!scissorStack.empty()) {
        scissorStack.pop_back();
    }
    if (!scissorStack.empty()) {
        ApplyScissor(scissorStack.back());
    } else {
        graphics_set_clip_region(0, 0, 0, 0);
    }
}

void CSurface::GL_SetStencilMode(GL_StencilMode mode, int ref, int mask)
{
    // Remembered as well as applied, since GL_PushStencilMode saves this value and does not ask
    // the engine.
    stencilState = {mode, ref, mask};
    ApplyStencil(stencilState);
}

void CSurface::GL_PushStencilMode()
{
    // Saves the mode without changing it; the caller then sets its own and restores this one with
    // GL_PopStencilMode.
    stencilStack.push_back(stencilState);
}

void CSurface::GL_PopStencilMode()
{
    // A pop without a matching push leaves the current mode in force.
    if (stencilStack.empty()) {
        return;
    }
    stencilState = stencilStack.back();
    stencilStack.pop_back();
    ApplyStencil(stencilState);
}

void text_fit::CurrentTranslation(float *x, float *y)
{
    // Reports only the offset in row 4: after GL_LoadIdentity and GL_Translate(30, 40, 0) that is
    // 30 and 40. Scale and rotation are not part of the answer.
    const float *r4 = Row(modelview_matrix, 4);
    *x = r4[0];
    *y = r4[1];
}
