// One 1280x720 game frame through the drawing layer (CSurface and cached
// images) against the identical frame drawn with plain engine calls: 2,000
// pixel-exact 32x32 blits from 8 textures under a tint (every fourth one
// turned), 500 rectangles and lines, and 1,000 cached images.  The peer makes
// the same fixed-colour, filtering, texture, draw and matrix calls, so the
// difference is the layer's own cost.  Offscreen, vsync off, every frame ended
// with graphics_sync; the sides run in turns, round after round.

#include "bench_compare.h"
#include "bench_display.h"
#include <quarn/dtrig.h>
#include <quarn/graphics.h>
#include <quarn/matrix.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include "Utilities/CSurface.h"
#include "Utilities/CachedPrimitive.h"

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int NUM_TEXTURES = 8, SIZE = 32;
constexpr int NUM_BLITS = 2000, NUM_SHAPES = 500, NUM_CACHED = 1000;
constexpr int ROUNDS = 5;
// Set once at start-up, since the brief mode is asked for at run time. A brief run draws 2 + 5
// frames for each measurement, a full one 20 + 180.
const int WARMUP_FRAMES = bench_compare::brief() ? 2 : 20;
const int TIMED_FRAMES = bench_compare::brief() ? 5 : 180;

const GL_Color TINT(1.0f, 0.875f, 0.75f, 1.0f);

struct Blit {
    int texture;
    float x, y, angle;
};
// For a line, w and h are the offset from its start to its end; for a rectangle they are its size.
// One pair of random numbers thus serves both kinds.
struct Shape {
    bool line;
    float x, y, w, h;
    GL_Color color;
};
struct Placed {
    int texture;
    int x, y;
};

// textures[i] and records[i] stand for the same texture, as a plain id for one side and a
// GL_Texture for the other, and the texture fields of Blit and Placed index both. Both sides keep
// a reference to the scene, and the layer is handed addresses of elements in records, so fill the
// vectors before building the sides and leave them alone afterwards.
struct Scene {
    std::vector<int> textures;
    std::vector<GL_Texture> records;
    std::vector<Blit> blits;
    std::vector<Shape> shapes;
    std::vector<Placed> cached;
};

std::vector<unsigned char> texture_pixels(int index)
{
    std::vector<unsigned char> p(SIZE * SIZE * 4);
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            unsigned char *px = &p[(y * SIZE + x) * 4];
            // Red tells the textures apart: index 0 gives 40 and index 7 gives 215. Past index 8
            // (240) the value would no longer fit a byte and would wrap.
            px[0] = static_cast<unsigned char>(40 + index * 25);
            px[1] = static_cast<unsigned char>(x * 8);
            px[2] = static_cast<unsigned char>(y * 8);
            // Fully clear diagonals among partly opaque pixels, so that blending affects every
            // texel and an image drawn shifted or turned the wrong way shows in the frame
            // comparison.
            px[3] = static_cast<unsigned char>((x + y) % 7 == 0 ? 0 : 200);
        }
    }
    return p;
}

void begin_frame()
{
    graphics_start_frame();
    graphics_set_viewport(0, 0, WIDTH, HEIGHT);
    // Bottom is HEIGHT and top is 0, so y grows downwards and one unit is one pixel. The layer's
    // side sets the same projection, and both must agree or the frames would differ.
    graphics_set_parallel_projection(0, WIDTH, HEIGHT, 0, -50, 50);
}

/*------------------------------- Our side ----------------------------------*/

class LayerSide {
public:
    explicit LayerSide(Scene &scene) : scene_(scene)
    {
        for (const Placed &p : scene.cached) {
            images_.push_back(std::make_unique<CachedImage>(&scene.records[p.texture], p.x, p.y));
        }
    }

    void draw()
    {
        CSurface::StartFrame();
        CSurface::GL_SetViewPort(0, 0, WIDTH, HEIGHT);
        CSurface::GL_OrthoProjection(0, WIDTH, HEIGHT, 0, -50, 50);
        CSurface::GL_EnableBlend();
        CSurface::GL_LoadIdentity();
        CSurface::GL_ClearAll();
        CSurface::GL_SetColorTint(TINT);
        for (const Blit &b : scene_.blits) {
            CSurface::GL_BlitPixelImage(&scene_.records[b.texture], b.x, b.y, SIZE, SIZE, b.angle,
                                        COLOR_WHITE, false);
        }
        // The tint is meant for the blits alone; the peer likewise goes back to white before its
        // shapes.
        CSurface::GL_RemoveColorTint();
        for (const Shape &s : scene_.shapes) {
            if (s.line) {
                CSurface::GL_DrawLine(s.x, s.y, s.x + s.w, s.y + s.h, 1, s.color);
            } else {
                CSurface::GL_DrawRect(s.x, s.y, s.w, s.h, s.color);
            }
        }
        const GL_Color white(1, 1, 1, 1);
        for (auto &image : images_) {
            image->OnRender(white);
        }
    }

private:
    Scene &scene_;
    std::vector<std::unique_ptr<CachedImage>> images_;
};

/*----------------------------- The plain peer ------------------------------*/

struct TexVertex {
    float x, y, u, v;
};
struct ColorVertex {
    float x, y, r, g, b, a;
};
// The second number is the byte offset in the vertex: the two position floats fill bytes 0 to 7,
// so the next field starts at 8. The closing 0 ends the list. Changing TexVertex or ColorVertex
// means changing its format too.
const uint32_t tex_format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                               graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8), 0};
const uint32_t color_format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                                 graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4F, 8), 0};

class PlainSide {
public:
    // Builds each cached quad once, with its screen position already in the vertices, so draw()
    // needs no matrix for it. The ids are owned here and released by the destructor, which has to
    // run while the graphics system is still up.
    explicit PlainSide(Scene &scene) : scene_(scene)
    {
        for (const Placed &p : scene.cached) {
            const float x = float(p.x), y = float(p.y);
            const TexVertex v[4] = {
                {x, y, 0, 0}, {x + SIZE, y, 1, 0}, {x + SIZE, y + SIZE, 1, 1}, {x, y + SIZE, 0, 1}};
            primitives_.push_back(
                graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, v, tex_format, sizeof(TexVertex), 4));
        }
    }
    ~PlainSide()
    {
        for (int id : primitives_) {
            graphics_destroy_primitive(id);
        }
    }

    void draw()
    {
        begin_frame();
        graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                           GRAPHICS_BLEND_INV_SRC_ALPHA);
        graphics_set_view_matrix(&mat4_identity);
        graphics_clear(0, 0, 0, 0, 1, 0);
        const Vector4f tint = {TINT.r, TINT.g, TINT.b, TINT.a};
        for (const Blit &b : scene_.blits) {
            const int id = scene_.textures[b.texture];
            // These three calls are repeated for each blit although the tint stays the same.
            // Moving them out of the loop would give this side less work than the layer is
            // compared against, and so shift the ratio.
            graphics_set_fixed_color(&tint);
            texture_set_antialias(id, 0);
            texture_apply(0, id);
            float x = b.x, y = b.y;
            // An unturned blit puts its screen position in the vertices. A turned one moves the
            // origin to the image's centre and draws round it: at x = 100 the matrix carries 116
            // and the vertices run from -16 to 16.
            if (b.angle != 0) {
                Matrix4f m = mat4_identity;
                m._41 = b.x + SIZE * 0.5f;
                m._42 = b.y + SIZE * 0.5f;
                // This translation is replaced below before anything is drawn with it, so it adds
                // cost but no pixels. It counts among the matrix calls being compared.
                graphics_set_view_matrix(&m);
                float s, c;
                dsincosf(b.angle, &s, &c);
                // A point (px, py) lands at (px*c - py*s, px*s + py*c) from the centre. With s = 1
                // and c = 0 the top left corner (-16, -16) goes to (16, -16), the top right:
                // clockwise, as y points down.
                m._11 = c;
                m._12 = s;
                m._21 = -s;
                m._22 = c;
                graphics_set_view_matrix(&m);
                x = y = -SIZE * 0.5f;
            }
            const TexVertex v[4] = {
                {x, y, 0, 0}, {x + SIZE, y, 1, 0}, {x + SIZE, y + SIZE, 1, 1}, {x, y + SIZE, 0, 1}};
            graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, tex_format, sizeof(TexVertex), 4);
            if (b.angle != 0) {
                // Later vertices are in screen coordinates again, so a matrix left over from this
                // blit would misplace them.
                graphics_set_view_matrix(&mat4_identity);
            }
        }
        const Vector4f white = {1, 1, 1, 1};
        for (const Shape &s : scene_.shapes) {
            // With no texture and a white fixed colour, the colour comes from the vertices alone.
            // Without the reset the first shape would still take the last blit's texture and tint.
            texture_apply(0, 0);
            graphics_set_fixed_color(&white);
            const GL_Color &k = s.color;
            if (s.line) {
                const ColorVertex v[2] = {{s.x, s.y, k.r, k.g, k.b, k.a},
                                          {s.x + s.w, s.y + s.h, k.r, k.g, k.b, k.a}};
                graphics_draw_vertices(GRAPHICS_PRIMITIVE_LINES, v, color_format,
                                       sizeof(ColorVertex), 2);
            } else {
                const ColorVertex v[4] = {{s.x, s.y, k.r, k.g, k.b, k.a},
                                          {s.x + s.w, s.y, k.r, k.g, k.b, k.a},
                                          {s.x + s.w, s.y + s.h, k.r, k.g, k.b, k.a},
                                          {s.x, s.y + s.h, k.r, k.g, k.b, k.a}};
                graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, v, color_format,
                                       sizeof(ColorVertex), 4);
            }
        }
        // primitives_[i] was built from cached[i], so the two lists must keep the same order and
        // length.
        for (size_t i = 0; i < primitives_.size(); i++) {
            const int id = scene_.textures[scene_.cached[i].texture];
            graphics_set_fixed_color(&white);
            texture_set_antialias(id, 0);
            texture_apply(0, id);
            graphics_draw_primitive(primitives_[i]);
        }
    }

private:
    Scene &scene_;
    std::vector<int> primitives_;
};

/*-------------------------------- Timing -----------------------------------*/

double clock_seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Totals over all the timed frames; the caller divides by frames.
struct Times {
    double wall = 0, thread = 0;
    int frames = 0;
};

template <typename Draw>
Times measure(Draw draw)
{
    auto frame = [&] {
        draw();
        graphics_finish_frame();
        // Waiting here, inside the timed part, charges each frame's rendering to the wall time of
        // the side that drew it. The thread clock counts just the CPU time of the calling thread.
        graphics_sync();
    };
    for (int i = 0; i < WARMUP_FRAMES; i++) {
        frame();
    }
    const double w0 = clock_seconds(CLOCK_MONOTONIC);
    const double t0 = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < TIMED_FRAMES; i++) {
        frame();
    }
    return {clock_seconds(CLOCK_MONOTONIC) - w0, clock_seconds(CLOCK_THREAD_CPUTIME_ID) - t0,
            TIMED_FRAMES};
}

template <typename Draw>
std::vector<unsigned char> read_frame(Draw draw)
{
    draw();
    std::vector<unsigned char> rgba(WIDTH * HEIGHT * 4);
    // Read before the frame is finished, because the back buffer's contents can't be relied on
    // once it has been presented.
    graphics_read_pixels(0, 0, WIDTH, HEIGHT, rgba.data());
    graphics_finish_frame();
    graphics_sync();
    return rgba;
}

}  // namespace

int main()
{
    if (!bench_open_display(WIDTH, HEIGHT, false, 8)) return 1;

    Scene scene;
    for (int i = 0; i < NUM_TEXTURES; i++) {
        const std::vector<unsigned char> p = texture_pixels(i);
        const int id = texture_create_with_data(SIZE, SIZE, p.data(), TEX_FORMAT_RGBA8888, SIZE, 0, 0);
        scene.textures.push_back(id);
        scene.records.emplace_back(id, SIZE, SIZE);
    }
    // The fixed seed gives the same scene on each run with the same standard library. Values are
    // drawn in the order they are written, so adding or moving a draw changes everything after it.
    std::mt19937 rng(2026);
    // Positions are whole pixels up to 1248 and 688, which keeps an unturned 32-pixel image inside
    // the frame. Shapes can reach past the edge: 1248 + 60 is 1308.
    std::uniform_int_distribution<int> xs(0, WIDTH - SIZE), ys(0, HEIGHT - SIZE), small(4, 60);
    std::uniform_int_distribution<int> angle(1, 359), tex(0, NUM_TEXTURES - 1);
    for (int i = 0; i < NUM_BLITS; i++) {
        // Blits 3, 7, 11 and so on are turned, 500 in all. Angles start at 1 because 0 is what
        // marks a blit as unturned.
        scene.blits.push_back({tex(rng), float(xs(rng)), float(ys(rng)),
                               i % 4 == 3 ? float(angle(rng)) : 0.0f});
    }
    for (int i = 0; i < NUM_SHAPES; i++) {
        const GL_Color c(float(i % 5) / 4, float(i % 3) / 2, 0.5f, 0.75f);
        scene.shapes.push_back({i % 2 == 1, float(xs(rng)), float(ys(rng)), float(small(rng)),
                                float(small(rng)), c});
    }
    for (int i = 0; i < NUM_CACHED; i++) {
        scene.cached.push_back({tex(rng), xs(rng), ys(rng)});
    }

    int status = 0;
    {
        // The inner block destroys both sides, and with them the peer's primitives, before the
        // textures and the graphics system go.
        LayerSide ours(scene);
        PlainSide peer(scene);
        std::printf("%d blits (%d textures, every fourth turned), %d rectangles and lines, %d cached"
                    " images at %dx%d; %d warm-up + %d timed frames, %d rounds\n",
                    NUM_BLITS, NUM_TEXTURES, NUM_SHAPES, NUM_CACHED, WIDTH, HEIGHT, WARMUP_FRAMES,
                    TIMED_FRAMES, bench_compare::rounds(ROUNDS));
        std::printf("renderer: %s\n", graphics_renderer_info());

        const std::vector<unsigned char> a = read_frame([&] { ours.draw(); });
        const std::vector<unsigned char> b = read_frame([&] { peer.draw(); });
        int max_diff = 0;
        long differing = 0;
        // Compares red, green and blue and skips alpha. A pixel's difference is its largest
        // channel difference: (10, 200, 30) against (12, 195, 30) gives 5 and counts as one
        // differing pixel.
        for (size_t i = 0; i < a.size(); i += 4) {
            int d = 0;
            for (int c = 0; c < 3; c++) {
                d = std::max(d, std::abs(a[i + c] - b[i + c]));
            }
            max_diff = std::max(max_diff, d);
            differing += d > 0;
        }
        std::printf("frames: max RGB difference %d, %ld pixels differ\n", max_diff, differing);
        // A single differing pixel makes the exit code 1, but the timing still runs and prints.
        if (differing != 0) {
            std::printf("the two sides do not draw the same frame\n");
            status = 1;
        }

        // Each side answers its wall seconds a frame and keeps its main thread's CPU.
        std::vector<double> cpu[2];
        // Wraps a side's draw as a function to be timed. Each call adds one entry to cpu[k], so k
        // must match the side's place in the list below, where results are paired by index. The
        // vectors are captured by reference and must outlive the list.
        auto side = [&cpu](int k, auto draw) {
            return [&cpu, k, draw] {
                const Times t = measure(draw);
                cpu[k].push_back(t.thread / t.frames);
                return t.wall / t.frames;
            };
        };
        const std::vector<bench_compare::Side> sides = {
            {"layer", side(0, [&] { ours.draw(); })},
            {"plain", side(1, [&] { peer.draw(); })},
        };
        const auto wall = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
        for (size_t k = 0; k < sides.size(); k++) {
            bench_compare::print_side(sides[k].label, wall[k], 1e3, "ms/frame");
            bench_compare::print_side("  main thread CPU", cpu[k], 1e3, "ms/frame");
        }
        // Above 1 the layer is the faster side, below 1 the slower: 2.0 ms plain against 2.5 ms
        // for the layer is 0.8.
        const double ratio =
            bench_compare::print_ratio("plain over layer, frame time", bench_compare::quotients(wall[1], wall[0]));
        std::printf("ratio: %.3f\n", ratio);
    }
    // Textures go after both sides that draw with them and before the graphics system that holds
    // them.
    for (int id : scene.textures) {
        texture_destroy(id);
    }
    graphics_cleanup();
    thread_cleanup();
    return status;
}
