// 3,000 sprite-sheet animations over 8 sheets (a third mirrored, half
// looping), each advanced and drawn every 1280x720 frame: the game's
// Animation (tracker, frame choice, cached primitives, texture offset around
// one draw) against the floor of the same draws made as bare engine calls
// (the view matrix, the fixed colour, the texture, the offset, one primitive
// draw) with the frame worked out inline.  Offscreen on Mesa, vsync off,
// each frame ended with glFinish; the two run in turns.  ratio: the floor's
// frame time over ours.

#include "bench_compare.h"
#include "bench_display.h"
#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"

#include <quarn/graphics.h>
#include <quarn/matrix.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <vector>

namespace {

constexpr int WIDTH = 1280, HEIGHT = 720;
constexpr int NUM_SHEETS = 8, NUM_ANIMS = 3000;
// Each sheet is 256x64 pixels: two strips of eight 32-pixel frames.
constexpr int FRAME = 32, COLUMNS = 8, ROWS = 2;
constexpr int ROUNDS = 5;
const int WARMUP_FRAMES = bench_compare::brief() ? 2 : 20;
const int TIMED_FRAMES = bench_compare::brief() ? 5 : 120;
constexpr float SPEED_FACTOR = 16.0f / 60.0f;

// The monotonic clock doesn't jump when the wall clock is set, so differences between two calls
// are true elapsed seconds.
double now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Builds one RGBA sheet. Red and green follow x and y, and blue tells the sheets apart, reaching
// 32 * 7 = 224, which still fits a byte.
std::vector<unsigned char> sheet_pixels(int index)
{
    const int w = FRAME * COLUMNS, h = FRAME * ROWS;
    std::vector<unsigned char> p(size_t(w) * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            unsigned char *px = &p[(size_t(y) * w + x) * 4];
            px[0] = static_cast<unsigned char>(x * 255 / w);
            px[1] = static_cast<unsigned char>(y * 255 / h);
            px[2] = static_cast<unsigned char>(32 * index);
            // Alpha alternates between 128 and 255 from pixel to pixel, so blending has
            // half-transparent pixels to work on in every frame of the sheet.
            px[3] = static_cast<unsigned char>(((x % FRAME) + (y % FRAME)) % 2 ? 255 : 128);
        }
    }
    return p;
}

// The floor's own copy of what each animation needs per frame.
struct Bare {
    int sheet;
    bool mirror;
    bool loop;
    float time;
    float x, y;
    // Borrowed from the matching Animation's primitives, so the floor draws the same geometry.
    // They are destroyed once, through Animation::primitiveCache.
    int normal, mirrored;  // engine primitive ids
};

void start_frame()
{
    graphics_start_frame();
    CSurface::GL_SetViewPort(0, 0, WIDTH, HEIGHT);
    CSurface::GL_OrthoProjection(0, WIDTH, HEIGHT, 0, -50, 50);
    CSurface::GL_LoadIdentity();
    CSurface::GL_EnableBlend();
    graphics_clear(0, 0, 0, 1, 1, 0);
}

// The sync belongs to the frame: without it the clock could stop while drawing was still queued.
void end_frame()
{
    graphics_finish_frame();
    graphics_sync();
}

// Answers the mean seconds per frame after untimed warm-up frames. Animation state isn't reset
// between calls, so each round carries on where that side's last one stopped.
template <typename F>
double timed(F frame)
{
    for (int i = 0; i < WARMUP_FRAMES; i++) frame();
    const double t0 = now();
    for (int i = 0; i < TIMED_FRAMES; i++) frame();
    return (now() - t0) / TIMED_FRAMES;
}

}  // namespace

int main()
{
    if (!bench_open_display(WIDTH, HEIGHT, false)) return 1;
    // Sized once and never grown, because the animations are given the addresses of its elements.
    std::vector<GL_Texture> sheets(NUM_SHEETS);
    for (int i = 0; i < NUM_SHEETS; i++) {
        const auto pixels = sheet_pixels(i);
        const int id = texture_create_with_data(FRAME * COLUMNS, FRAME * ROWS, pixels.data(), TEX_FORMAT_RGBA8888,
                                                FRAME * COLUMNS, 0, 0);
        sheets[i] = GL_Texture(id, FRAME * COLUMNS, FRAME * ROWS);
    }

    CFPS::FPSControl.SpeedFactor = SPEED_FACTOR;
    // The fixed seed gives repeated runs the same lengths, places and starting points.
    std::mt19937 rng(2024);
    std::vector<Animation> anims;
    std::vector<Bare> bare;
    std::vector<bool> mirrors;
    for (int i = 0; i < NUM_ANIMS; i++) {
        AnimationDescriptor d{};
        d.numFrames = COLUMNS;
        d.imageWidth = FRAME * COLUMNS;
        d.imageHeight = FRAME * ROWS;
        // Eight animations in a row share a strip before it changes. For i = 11 the sheet is 3 and
        // the strip starts at 11 / 8 % 2 * 32 = 32.
        d.stripStartY = (i / NUM_SHEETS) % ROWS * FRAME;
        d.frameWidth = FRAME;
        d.frameHeight = FRAME;
        const float length = 0.5f + float(rng() % 100) / 100.0f;
        // Keeps the whole frame on screen: the largest x is 1247, and 1247 + 32 = 1279.
        const Pointf at(float(rng() % (WIDTH - FRAME)), float(rng() % (HEIGHT - FRAME)));
        Animation a(&sheets[i % NUM_SHEETS], length, d, at);
        if (i % 2 == 0) a.SetLoop(true, 0.0f);
        a.Start(true);
        // Scatters the starting points so that the animations don't all change frame together.
        a.SetProgress(float(rng() % 100) / 100.0f);
        a.InitPrimitives();
        anims.push_back(a);
        mirrors.push_back(i % 3 == 0);
        // Taken after SetProgress and InitPrimitives, so that the floor starts from the same time
        // and has the primitive ids to draw.
        bare.push_back({i % NUM_SHEETS, i % 3 == 0, i % 2 == 0, a.tracker.current_time, at.x, at.y,
                        a.primitive->id, a.mirroredPrimitive->id});
    }
    std::vector<float> lengths;
    for (const Animation &a : anims) lengths.push_back(a.tracker.time);

    const GL_Color white{1.0f, 1.0f, 1.0f, 1.0f};
    auto ours = [&] {
        start_frame();
        for (int i = 0; i < NUM_ANIMS; i++) {
            anims[i].Update();
            anims[i].OnRender(1.0f, white, mirrors[i]);
        }
        end_frame();
    };
    // 16 / 60 * 0.0625 is 1/60 s, the floor's step for each frame.
    const float dt = SPEED_FACTOR * 0.0625f;
    auto floor = [&] {
        start_frame();
        const Vector4f fixed = {1, 1, 1, 1};
        for (int i = 0; i < NUM_ANIMS; i++) {
            Bare &b = bare[i];
            const float length = lengths[i];
            b.time += dt;
            // A looping animation starts again at zero and drops any overshoot; the others stay at
            // their full length, on the last frame.
            if (b.time > length) b.time = b.loop ? 0.0f : length;
            // With a length of 1.0 and a time of 0.55, 8 * 0.55 = 4.4 gives frame 4. At the full
            // length the product is 8, one past the end, hence the limit of 7.
            const int frame = std::min(COLUMNS - 1, int(COLUMNS * (b.time / length)));
            Matrix4f m = mat4_identity;
            m._41 = b.x;
            m._42 = b.y;
            graphics_set_view_matrix(&m);
            graphics_set_fixed_color(&fixed);
            const int texture = sheets[b.sheet].id_;
            texture_set_antialias(texture, 0);
            texture_apply(0, texture);
            // The shift is a fraction of the sheet's width: frame 4 gives 128 / 256 = 0.5. Only x
            // moves; the choice of strip is left to the primitive.
            const Vector2f offset = {float(frame * FRAME) / float(FRAME * COLUMNS), 0.0f};
            graphics_set_texture_offset(&offset);
            graphics_draw_primitive(b.mirror ? b.mirrored : b.normal);
            const Vector2f zero = {0.0f, 0.0f};
            graphics_set_texture_offset(&zero);
        }
        // Otherwise the last animation's translation would still be set when the frame ends.
        graphics_set_view_matrix(&mat4_identity);
        end_frame();
    };

    std::printf("%d animations over %d sheets at %dx%d; %d warm-up + %d timed frames, %d rounds\n", NUM_ANIMS,
                NUM_SHEETS, WIDTH, HEIGHT, WARMUP_FRAMES, TIMED_FRAMES, bench_compare::rounds(ROUNDS));
    std::printf("renderer: %s\n", graphics_renderer_info());
    // The order matters below: seconds[0] is the game's Animation and seconds[1] the floor.
    const std::vector<bench_compare::Side> sides = {
        {"animations", [&] { return timed(ours); }},
        {"engine floor", [&] { return timed(floor); }},
    };
    const auto seconds = bench_compare::interleave(bench_compare::rounds(ROUNDS), sides);
    for (size_t k = 0; k < sides.size(); k++) bench_compare::print_side(sides[k].label, seconds[k], 1e3, "ms/frame");
    // Above 1 means the Animation class is the faster side. A floor of 2.0 ms against 2.5 ms gives
    // 0.8.
    const double ratio =
        bench_compare::print_ratio("floor over animations", bench_compare::quotients(seconds[1], seconds[0]));

    // The animations go before the primitives they point to. Destroying by cache entry rather than
    // by animation frees a shared primitive just once, and clearing the cache leaves no stale
    // pointers.
    anims.clear();
    for (auto &entry : Animation::primitiveCache) {
        CSurface::GL_DestroyPrimitive(entry.second.normal);
        CSurface::GL_DestroyPrimitive(entry.second.mirrored);
    }
    Animation::primitiveCache.clear();
    // Unbinds the last sheet before the textures are destroyed, all of it before the graphics
    // cleanup.
    texture_apply(0, 0);
    for (const GL_Texture &t : sheets) texture_destroy(t.id_);
    graphics_cleanup();
    thread_cleanup();
    std::printf("ratio: %.3f\n", ratio);
    return 0;
}
