// Vertex layouts, small drawing helpers and the colour comparison shared by
// the tests that draw through the graphics front end and read the pixels
// back.

#pragma once

#include <quarn/graphics.h>
#include <quarn/texture.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

struct RGBA {
    int r, g, b, a;
};

// Whether a pixel read back matches the colour worked out for it, within 2
// in each channel.
inline ::testing::AssertionResult close_to(const RGBA &got, const RGBA &want)
{
    if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2
        && std::abs(got.b - want.b) <= 2 && std::abs(got.a - want.a) <= 2) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b
                                         << ", " << got.a << "), want (" << want.r << ", "
                                         << want.g << ", " << want.b << ", " << want.a << ")";
}

struct V2 {
    float x, y;
};
struct V2C {
    float x, y;
    uint8_t r, g, b, a;
};
struct V2T {
    float x, y, u, v;
};

inline const uint32_t pos2[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0), 0};
inline const uint32_t pos2_color[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                                      graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4NUB, 8), 0};
inline const uint32_t pos2_tex[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                                    graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8), 0};

inline void set_color(float r, float g, float b, float a)
{
    const Vector4f c = {r, g, b, a};
    graphics_set_fixed_color(&c);
}

// A quad over pixels [x0, x1) x [y0, y1) in a pixel projection.
inline void draw_rect(float x0, float y0, float x1, float y1)
{
    const V2 v[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, pos2, sizeof(V2), 4);
}

// The same quad textured with u from u0 to u1 across and v from 0 to 1 up.
inline void draw_tex_rect(float x0, float y0, float x1, float y1, float u0, float u1)
{
    const V2T v[4] = {{x0, y0, u0, 0}, {x1, y0, u1, 0}, {x1, y1, u1, 1}, {x0, y1, u0, 1}};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, pos2_tex, sizeof(V2T), 4);
}

// The same quad with one colour on every vertex.
inline void draw_color_rect(float x0, float y0, float x1, float y1, RGBA c)
{
    const auto r = static_cast<uint8_t>(c.r), g = static_cast<uint8_t>(c.g),
               b = static_cast<uint8_t>(c.b), a = static_cast<uint8_t>(c.a);
    const V2C v[4] = {{x0, y0, r, g, b, a}, {x1, y0, r, g, b, a},
                      {x1, y1, r, g, b, a}, {x0, y1, r, g, b, a}};
    graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, pos2_color, sizeof(V2C), 4);
}

// Pixel projection over a width x height target, no transforms, alpha
// blending, every test and write switched off, white and untextured: the
// state each drawing test starts from.
inline void reset_render_state(int width, int height)
{
    graphics_set_viewport(0, 0, width, height);
    graphics_set_parallel_projection(0, width, 0, height, -1, 1);
    graphics_set_view_matrix(&mat4_identity);
    graphics_set_model_matrix(&mat4_identity);
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA, GRAPHICS_BLEND_INV_SRC_ALPHA);
    graphics_set_blend_alpha(0, GRAPHICS_BLEND_ZERO, GRAPHICS_BLEND_ZERO);
    graphics_enable_alpha_test(0);
    graphics_set_clip_region(0, 0, 0, 0);
    graphics_enable_color_write(1, 1, 1, 1);
    graphics_enable_stencil_test(0);
    graphics_enable_depth_test(0);
    graphics_enable_fog(0);
    const Vector2f zero = {0, 0};
    graphics_set_texture_offset(&zero);
    set_color(1, 1, 1, 1);
    texture_apply(0, 0);
}
