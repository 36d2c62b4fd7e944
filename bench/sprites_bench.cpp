// 10,000 alpha-blended 32x32 sprites from 16 textures at 1280x720: the
// engine's graphics front end (one vertex list per texture run) against
// SDL's OpenGL 2D renderer (one SDL_RenderCopy per sprite, batched).  Both
// draw the same sprites in the same order with the same blend, vsync off,
// each frame ended with glFinish, the two in turns round after round.  Run
// on SDL's offscreen driver.

#include <quarn/graphics.h>
#include <quarn/matrix.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include "sysdep/sdl/bench/sprites-peer.h"

#include "bench_compare.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// Measures how long two renderers take to draw one sprite list and prints the ratio. The texture
// pixels and sprites are built once and handed to both, and one frame from each is read back and
// compared before the timing starts. Each turn then runs warm-up and timed frames on one side; its
// wall time goes back to the interleaver, while its CPU times collect in arrays that both sides'
// closures share. The sprites must stay grouped by texture, and the peer draws only between its
// begin and end calls.
constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int NUM_TEXTURES = 16, TEXTURE_SIZE = 32;
// The division must be exact, here 10000 / 16 = 625. A remainder would give the last sprites a
// texture index of 16 or more, and the quarn side would not draw them.
constexpr int NUM_SPRITES = 10000, RUN_LENGTH = NUM_SPRITES / NUM_TEXTURES;
constexpr int ROUNDS = 5;
const int WARMUP_FRAMES = bench_compare::brief() ? 2 : 20;
const int TIMED_FRAMES = bench_compare::brief() ? 5 : 180;

// The field order and sizes are fixed by vertex_format: x and y fill bytes 0 to 7, u and v bytes 8
// to 15.
struct Vertex {
    float x, y, u, v;
};

const uint32_t vertex_format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                                  graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 8), 0};

// A soft-edged disc in a colour of its own, alpha falling to 0 at the rim,
// so every sprite really blends.
std::vector<unsigned char> make_texture_pixels(int index)
{
    std::vector<unsigned char> p(TEXTURE_SIZE * TEXTURE_SIZE * 4);
    // Each channel lies in 64 to 255, so no disc is too dark to see on the black background. Index
    // 6 gives red 64 + 222 % 192 = 94.
    const int r = 64 + (index * 37) % 192, g = 64 + (index * 91) % 192,
              b = 64 + (index * 53) % 192;
    // The centre is 15.5, between the two middle texels, which keeps the disc symmetric in an
    // even-sized texture.
    const float c = (TEXTURE_SIZE - 1) / 2.0f;
    for (int y = 0; y < TEXTURE_SIZE; y++) {
        for (int x = 0; x < TEXTURE_SIZE; x++) {
            const float dx = x - c, dy = y - c;
            float a = 1.0f - (dx * dx + dy * dy) / (c * c);
            // Outside the disc the value goes negative, about -1 in the corners. It has to be
            // clamped, because converting a negative float to unsigned char is undefined.
            a = a < 0 ? 0 : a;
            unsigned char *px = &p[(y * TEXTURE_SIZE + x) * 4];
            px[0] = static_cast<unsigned char>(r);
            px[1] = static_cast<unsigned char>(g);
            px[2] = static_cast<unsigned char>(b);
            px[3] = static_cast<unsigned char>(a * 255 + 0.5f);
        }
    }
    return p;
}

double clock_seconds(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Totals in seconds over all the timed frames; the caller divides by frames.
struct Times {
    double wall = 0, process = 0, thread = 0;
    int frames = 0;
};

// Warm-up frames run before any clock is read, so one-time work in the first frames stays out of
// the figures. Every call repeats the warm-up, hence every turn of a side does too.
template <typename DrawFrame>
Times measure(DrawFrame draw_frame)
{
    for (int i = 0; i < WARMUP_FRAMES; i++) {
        draw_frame();
    }
    const double w0 = clock_seconds(CLOCK_MONOTONIC);
    const double p0 = clock_seconds(CLOCK_PROCESS_CPUTIME_ID);
    const double t0 = clock_seconds(CLOCK_THREAD_CPUTIME_ID);
    for (int i = 0; i < TIMED_FRAMES; i++) {
        draw_frame();
    }
    Times t;
    t.wall = clock_seconds(CLOCK_MONOTONIC) - w0;
    // Process time also counts threads the graphics driver starts, so it can exceed the wall time;
    // the thread clock counts only the calling thread.
    t.process = clock_seconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
    t.thread = clock_seconds(CLOCK_THREAD_CPUTIME_ID) - t0;
    t.frames = TIMED_FRAMES;
    return t;
}

// Call open first, then draw_frame or read_frame as often as needed, then close. The vertex buffer
// is a member so that its allocation is not part of a frame.
class QuarnSide {
public:
    bool open(const std::vector<std::vector<unsigned char>> &pixels)
    {
        if (!thread_init()) {
            std::fprintf(stderr, "thread_init failed\n");
            return false;
        }
        if (!graphics_init()) {
            std::fprintf(stderr, "graphics_init failed\n");
            return false;
        }
        graphics_set_display_attr("window", 1);
        // With vsync on, a frame would wait for the display and the timing would show the refresh
        // rate instead of the drawing cost.
        graphics_set_display_attr("vsync", 0);
        GraphicsError error;
        if (!graphics_set_display_mode(WIDTH, HEIGHT, &error)) {
            std::fprintf(stderr, "graphics_set_display_mode failed: %d\n", error);
            return false;
        }
        for (const auto &p : pixels) {
            const int id = texture_create_with_data(TEXTURE_SIZE, TEXTURE_SIZE, p.data(),
                                                    TEX_FORMAT_RGBA8888, TEXTURE_SIZE, 0, 0);
            if (!id) {
                std::fprintf(stderr, "texture_create_with_data failed\n");
                return false;
            }
            // Sprites are drawn at texture size on whole-pixel positions, so each texel falls on
            // one pixel and smoothing has nothing to add.
            texture_set_antialias(id, 0);
            // Ids are stored in the order of the pixel arrays, which lets a sprite's texture
            // number index this vector directly.
            textures_.push_back(id);
        }
        // Room for a single run, 625 * 4 = 2500 vertices, refilled for each texture.
        vertices_.resize(RUN_LENGTH * 4);
        return true;
    }

    void draw_frame(const std::vector<SpritesPeerSprite> &sprites)
    {
        draw_sprites(sprites);
        graphics_finish_frame();
        // Waiting here charges the rendering to the frame that caused it; otherwise queued work
        // would spill into later frames or past the last clock reading.
        graphics_sync();  // glFinish
    }

    // One frame read back before it is shown, top row first like SDL's.
    bool read_frame(const std::vector<SpritesPeerSprite> &sprites, unsigned char *rgba_ret)
    {
        // The pixels are read before graphics_finish_frame because a back buffer's contents are
        // not dependable once it has been presented.
        draw_sprites(sprites);
        std::vector<unsigned char> bottom_up(WIDTH * HEIGHT * 4);
        const bool ok = graphics_read_pixels(0, 0, WIDTH, HEIGHT, bottom_up.data()) != 0;
        for (int y = 0; y < HEIGHT; y++) {
            // OpenGL returns the bottom row first, so output row 0 comes from row 719 of the
            // buffer.
            std::memcpy(rgba_ret + y * WIDTH * 4, &bottom_up[(HEIGHT - 1 - y) * WIDTH * 4],
                        WIDTH * 4);
        }
        graphics_finish_frame();
        graphics_sync();
        return ok;
    }

    void close()
    {
        // Unbinds the last texture drawn before the textures are destroyed. The graphics and
        // thread systems then shut down in the reverse order of open.
        texture_apply(0, 0);
        for (int id : textures_) {
            texture_destroy(id);
        }
        graphics_cleanup();
        thread_cleanup();
    }

private:
    // Leaves the frame open: the caller must finish it, after reading the pixels if it wants them.
    void draw_sprites(const std::vector<SpritesPeerSprite> &sprites)
    {
        graphics_start_frame();
        graphics_set_viewport(0, 0, WIDTH, HEIGHT);
        // y down from the top left, as SDL's renderer draws.
        graphics_set_parallel_projection(0, WIDTH, HEIGHT, 0, -1, 1);
        graphics_set_view_matrix(&mat4_identity);
        graphics_set_model_matrix(&mat4_identity);
        // SDL_BLENDMODE_BLEND: colour by source alpha, alpha as "over".
        graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                           GRAPHICS_BLEND_INV_SRC_ALPHA);
        // The target is cleared to alpha 1 and stays there, as a + 1 * (1 - a) = 1.
        graphics_set_blend_alpha(1, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_INV_SRC_ALPHA);
        // All the quads lie at the same depth, so draw order alone must decide what covers what.
        graphics_enable_depth_test(0);
        graphics_enable_alpha_test(0);
        graphics_set_face_cull(GRAPHICS_FACE_CULL_NONE);
        graphics_clear(0, 0, 0, 1, 1, 0);
        for (int run = 0; run < NUM_TEXTURES; run++) {
            const SpritesPeerSprite *s = &sprites[run * RUN_LENGTH];
            Vertex *v = vertices_.data();
            for (int i = 0; i < RUN_LENGTH; i++, v += 4) {
                const float x0 = static_cast<float>(s[i].x), y0 = static_cast<float>(s[i].y);
                const float x1 = x0 + TEXTURE_SIZE, y1 = y0 + TEXTURE_SIZE;
                v[0] = {x0, y0, 0, 0};
                v[1] = {x1, y0, 1, 0};
                v[2] = {x1, y1, 1, 1};
                v[3] = {x0, y1, 0, 1};
            }
            // Only the first sprite's texture is looked at, so a run of mixed textures would be
            // drawn wholly with that one.
            texture_apply(0, textures_[s[0].texture]);
            graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, vertices_.data(), vertex_format,
                                   sizeof(Vertex), RUN_LENGTH * 4);
        }
    }

    std::vector<int> textures_;
    std::vector<Vertex> vertices_;
};

}  // namespace

int main()
{
    // SDL's offscreen driver opens OpenGL contexts without a display server.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    std::vector<std::vector<unsigned char>> pixels;
    std::vector<const unsigned char *> pixel_ptrs;
    for (int i = 0; i < NUM_TEXTURES; i++) {
        pixels.push_back(make_texture_pixels(i));
    }
    for (const auto &p : pixels) {
        pixel_ptrs.push_back(p.data());
    }

    // Grouped by texture: NUM_TEXTURES runs of RUN_LENGTH, fixed seed.
    std::vector<SpritesPeerSprite> sprites(NUM_SPRITES);
    // The fixed seed repeats the same positions on each run with the same standard library.
    std::mt19937 rng(12345);
    // Both bounds are inclusive: the largest x is 1248, where a 32-pixel sprite ends exactly at
    // the right edge, so none is clipped.
    std::uniform_int_distribution<int> xdist(0, WIDTH - TEXTURE_SIZE);
    std::uniform_int_distribution<int> ydist(0, HEIGHT - TEXTURE_SIZE);
    for (int i = 0; i < NUM_SPRITES; i++) {
        // Sprites 0 to 624 get texture 0 and 625 starts texture 1. Braces evaluate left to right,
        // so x is always drawn from the generator before y.
        sprites[i] = {i / RUN_LENGTH, xdist(rng), ydist(rng)};
    }

    QuarnSide quarn;
    if (!quarn.open(pixels)) {
        return 1;
    }
    std::string error;
    if (!sprites_peer_open(WIDTH, HEIGHT, pixel_ptrs.data(), NUM_TEXTURES, TEXTURE_SIZE,
                           &error)) {
        std::fprintf(stderr, "SDL renderer: %s\n", error.c_str());
        quarn.close();
        return 1;
    }

    std::printf("%d sprites (%d runs of %d, %dx%d) at %dx%d; %d warm-up + %d timed frames,"
                " %d rounds\n",
                NUM_SPRITES, NUM_TEXTURES, RUN_LENGTH, TEXTURE_SIZE, TEXTURE_SIZE, WIDTH, HEIGHT,
                WARMUP_FRAMES, TIMED_FRAMES, bench_compare::rounds(ROUNDS));
    std::printf("quarn: %s\n", graphics_renderer_info());
    std::printf("sdl:   %s\n", sprites_peer_renderer_info().c_str());

    // Both sides must draw the same picture for the timings to mean anything.
    {
        std::vector<unsigned char> ours(WIDTH * HEIGHT * 4), theirs(WIDTH * HEIGHT * 4);
        const bool read_ours = quarn.read_frame(sprites, ours.data());
        sprites_peer_begin();
        const bool read_theirs = sprites_peer_read_frame(sprites.data(), NUM_SPRITES,
                                                         theirs.data());
        sprites_peer_end();
        // A failed read or a mismatch is only reported; the timing goes ahead either way.
        if (!read_ours || !read_theirs) {
            std::printf("frames: could not read back\n");
        } else {
            int max_diff = 0;
            long differing = 0;
            for (size_t i = 0; i < ours.size(); i += 4) {
                int d = 0;
                // Compares red, green and blue and leaves out alpha. Pixels (100, 50, 20) and
                // (101, 47, 20) give d = 3, which counts as differing.
                for (int c = 0; c < 3; c++) {
                    d = std::max(d, std::abs(ours[i + c] - theirs[i + c]));
                }
                max_diff = std::max(max_diff, d);
                differing += d > 2;
            }
            std::printf("frames: max RGB difference %d, %ld of %d pixels differ by more than 2\n",
                        max_diff, differing, WIDTH * HEIGHT);
        }
    }

    // Each side answers its wall seconds a frame and keeps its CPU figures.
    std::vector<double> process[2], thread[2];
    // Wraps a draw function as one turn. k, draw and sdl are captured by value because they are
    // gone once side returns, while the result arrays are captured by reference. The peer's begin
    // and end stay outside measure, so their cost is not in the times.
    auto side = [&](int k, auto draw, bool sdl) {
        return [&, k, draw, sdl] {
            if (sdl) sprites_peer_begin();
            const Times t = measure(draw);
            if (sdl) sprites_peer_end();
            process[k].push_back(t.process / t.frames);
            thread[k].push_back(t.thread / t.frames);
            return t.wall / t.frames;
        };
    };
    const std::vector<bench_compare::Side> sides = {
        {"quarn", side(0, [&] { quarn.draw_frame(sprites); }, false)},
        {"sdl", side(1, [&] { sprites_peer_draw_frame(sprites.data(), NUM_SPRITES); }, true)},
    };
    const auto wall = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
    for (size_t k = 0; k < sides.size(); k++) {
        bench_compare::print_side(sides[k].label, wall[k], 1e3, "ms/frame");
        bench_compare::print_side("  process CPU", process[k], 1e3, "ms/frame");
        bench_compare::print_side("  main thread CPU", thread[k], 1e3, "ms/frame");
    }
    // Above 1 means quarn is faster: 4 ms against 2 ms gives 2.
    const double ratio =
        bench_compare::print_ratio("sdl over quarn, frame time", bench_compare::quotients(wall[1], wall[0]));

    sprites_peer_close();
    quarn.close();

    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
