// What one draw costs the main thread, by what changed since the draw before:
// 200 draws a frame of one cached 32x32 quad, offscreen, vsync off, the frame
// ended with graphics_sync outside the timed part.  On Mesa's software
// driver a draw that changes the texture, the fixed colour or the kind of
// shader costs several times one that changes nothing, which is where a
// panel of many small images spends its frame.  Figures only, no goal.

#include "bench_display.h"
#include "bench_game.h"

#include <quarn/graphics.h>
#include <quarn/matrix.h>
#include <quarn/texture.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int DRAWS = 200, WARMUP_FRAMES = 20, TIMED_FRAMES = 60;

struct TexVertex {
    float x, y, u, v;
};
const uint32_t tex_format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                               graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8), 0};
const TexVertex quad[4] = {{0, 0, 0, 0}, {32, 0, 1, 0}, {32, 32, 1, 1}, {0, 32, 0, 1}};

// Microseconds of the main thread's CPU a draw, DRAWS calls of `each` a frame.
double micros_a_draw(const std::function<void(int)> &each)
{
    double spent = 0;
    for (int frame = 0; frame < WARMUP_FRAMES + TIMED_FRAMES; frame++) {
        graphics_start_frame();
        graphics_set_viewport(0, 0, 1280, 720);
        graphics_set_parallel_projection(0, 1280, 720, 0, -50, 50);
        graphics_clear(0, 0, 0, 1, 1, 0);
        const double c0 = bench_thread_seconds();
        for (int i = 0; i < DRAWS; i++) each(i);
        const double c1 = bench_thread_seconds();
        graphics_finish_frame();
        graphics_sync();
        if (frame >= WARMUP_FRAMES) spent += c1 - c0;
    }
    return spent / (double(TIMED_FRAMES) * DRAWS) * 1e6;
}

}  // namespace

int main()
{
    if (!bench_open_display(1280, 720, false)) return 1;
    std::vector<unsigned char> pixels(32 * 32 * 4, 200);
    int textures[2];
    for (int &t : textures) t = texture_create_with_data(32, 32, pixels.data(), TEX_FORMAT_RGBA8888, 32, 0, 0);
    const int primitive = graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, quad, tex_format, sizeof(TexVertex), 4);
    const Vector4f white = {1, 1, 1, 1};
    Matrix4f moved = mat4_identity;
    auto place = [&moved](int i) {
        moved._41 = float((i * 37) % 1200);
        moved._42 = float((i * 13) % 680);
        graphics_set_view_matrix(&moved);
    };
    auto tint = [](int i) {
        const Vector4f c = {1, float(i & 7) / 8.0f, 1, 1};
        graphics_set_fixed_color(&c);
    };
    // Every case starts from the same state: white, unmoved, the first texture.
    auto reset = [&] {
        graphics_set_view_matrix(&mat4_identity);
        graphics_set_fixed_color(&white);
        texture_set_antialias(textures[0], 0);
        texture_apply(0, textures[0]);
    };
    const struct {
        const char *name;
        std::function<void(int)> each;
    } cases[] = {
        {"nothing", [&](int) { graphics_draw_primitive(primitive); }},
        {"translation", [&](int i) { place(i); graphics_draw_primitive(primitive); }},
        {"fixed colour", [&](int i) { tint(i); graphics_draw_primitive(primitive); }},
        {"texture (two alternate)", [&](int i) { texture_apply(0, textures[i & 1]); graphics_draw_primitive(primitive); }},
        {"filtering", [&](int i) { texture_set_antialias(textures[0], i & 1); graphics_draw_primitive(primitive); }},
        {"textured / untextured", [&](int i) { texture_apply(0, (i & 1) ? textures[0] : 0); graphics_draw_primitive(primitive); }},
        {"translation, colour, texture", [&](int i) {
             place(i);
             tint(i);
             texture_apply(0, textures[i & 1]);
             graphics_draw_primitive(primitive);
         }},
        {"vertices sent each draw", [&](int i) {
             TexVertex v[4];
             for (int k = 0; k < 4; k++) {
                 v[k] = quad[k];
                 v[k].x += float((i * 37) % 1200);
                 v[k].y += float((i * 13) % 680);
             }
             graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, tex_format, sizeof(TexVertex), 4);
         }},
    };
    std::printf("main thread CPU a draw, by what changes between draws (%d draws a frame):\n", DRAWS);
    for (const auto &c : cases) {
        reset();
        std::printf("  %-30s %6.2f us\n", c.name, micros_a_draw(c.each));
    }
    graphics_destroy_primitive(primitive);
    for (int t : textures) texture_destroy(t);
    return 0;
}
