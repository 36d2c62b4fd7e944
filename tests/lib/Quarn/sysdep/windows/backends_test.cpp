// labels: unit windows wine_display
// One scene through the graphics front end, drawn by OpenGL and by
// Direct3D 11 into a 256 x 256 frame buffer and into the window: the two
// back ends agree pixel by pixel, and chosen pixels hold the colours worked
// out from the inputs (tolerance 2 per channel).

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw_quads.h"
#include "sysdep/windows/window-layer.h"

namespace {

// Renders the same 256 x 256 scene four times: each back end draws it into a frame buffer and then
// into its window. draw_scene lays out small cells, one feature in each, and notes the pixels they
// must hold in a list of Check entries. draw_with owns a whole library session for one back end
// and returns the two images with the list. The test then compares the images with the list and
// with each other. Cells share one render state, so a cell that changes it must restore it before
// the next one starts.
constexpr int kSize = 256;

// A pixel the scene must hold; `a` as a frame buffer stores it (the window
// reads alpha 255).
struct Check {
    const char *what;
    int x, y;
    RGBA color;
};

// The width also serves as the row stride, so the data must be tightly packed. Antialiasing is
// turned off so that a small texture stretched over 24 pixels keeps its exact texel colours
// instead of blends between them.
int make_texture(int width, int height, const void *data, TextureFormat format)
{
    const int texture = texture_create_with_data(width, height, data, format, width, 0, 0);
    EXPECT_NE(texture, 0) << format;
    texture_set_antialias(texture, 0);
    return texture;
}

// Draws every cell of the scene (32 x 32 pixels each, eight a row) into the
// bound target; `inner` is a 32 x 32 frame buffer, red below and blue above.
// With `checks`, the pixels the cells must hold are added to it.
void draw_scene(int inner, std::vector<Check> *checks)
{
    reset_render_state(kSize, kSize);
    // The alpha of 1 counts as well: the blended alpha values expected below are worked out over
    // an opaque background.
    graphics_clear(0, 0, 0, 1, 1, 0);
    int cell = 0;
    float x0 = 0, y0 = 0;
    // Moves to the next cell, left to right and then up. The tenth cell has index 9, so its corner
    // is at 9 % 8 * 32 = 32 and 9 / 8 * 32 = 32. The title is not used by the code. Both lambdas
    // write to checks without testing it, so it must not be null.
    auto next = [&](const char *) {
        x0 = float(cell % 8 * 32);
        y0 = float(cell / 8 * 32);
        cell++;
        // Every cell's corner stays as cleared.
        checks->push_back({"corner", int(x0) + 1, int(y0) + 1, {0, 0, 0, 255}});
    };
    // Offsets count from the corner of the current cell, because x0 and y0 are captured by
    // reference. Call it before the next call of next().
    auto expect = [&](const char *what, float dx, float dy, RGBA color) {
        checks->push_back({what, int(x0 + dx), int(y0 + dy), color});
    };

    next("translated and scaled");
    Matrix4f model = mat4_identity;
    model._11 = model._22 = 0.5f;
    // The translation sits in the fourth row and is applied after the scale: a vertex at 32 goes
    // to 32 x 0.5 + 8 = 24 within the cell.
    model._41 = x0 + 8;
    model._42 = y0 + 8;
    graphics_set_model_matrix(&model);
    set_color(1, 0.5f, 0, 1);
    draw_rect(0, 0, 32, 32);  // lands on [8, 24)
    // The other cells give absolute positions, so the identity matrix has to come back first.
    graphics_set_model_matrix(&mat4_identity);
    set_color(1, 1, 1, 1);
    expect("scaled quad", 16, 16, {255, 128, 0, 255});
    // This point would be covered if the matrix were ignored, since the quad would then fill all
    // 32 pixels.
    expect("scaled away", 5, 16, {0, 0, 0, 255});

    next("vertex colour");
    draw_color_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, {0, 255, 0, 255});
    expect("vertex colour", 16, 16, {0, 255, 0, 255});

    next("vertex colour times fixed colour");
    set_color(0, 1, 1, 1);
    // The channels multiply: (255, 128, 255) times (0, 1, 1) gives (0, 128, 255).
    draw_color_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, {255, 128, 255, 255});
    set_color(1, 1, 1, 1);
    expect("vertex times fixed", 16, 16, {0, 128, 255, 255});

    // Textures of each colour type, blended over black.
    const uint8_t rgba[4 * 4] = {255, 0, 255, 255, 255, 0, 255, 255,
                                 255, 0, 255, 255, 255, 0, 255, 255};
    const uint8_t grey[4] = {0x80, 0x80, 0x80, 0x80};
    // The low five bits come out as red, as the expected 255, 0, 0 shows.
    const uint16_t red565[4] = {0x001F, 0x001F, 0x001F, 0x001F};
    // 256 palette entries of four bytes come first, followed by the 2 x 2 pixels as one-byte
    // indices. All four pixels select entry 5, which starts at byte 20.
    std::vector<uint8_t> palette(1024 + 4, 0);
    palette[4 * 5 + 0] = 200;
    palette[4 * 5 + 1] = 100;
    palette[4 * 5 + 2] = 50;
    palette[4 * 5 + 3] = 255;
    for (int i = 0; i < 4; i++) {
        palette[1024 + i] = 5;
    }
    const struct {
        const char *what;
        const void *data;
        TextureFormat format;
        RGBA color;
    } textures[] = {
        {"RGBA texture", rgba, TEX_FORMAT_RGBA8888, {255, 0, 255, 255}},
        {"L8 texture", grey, TEX_FORMAT_L8, {128, 128, 128, 255}},
        // Alpha 0.5 over opaque black: colour 0.5, alpha 0.5 x 0.5 + 0.5.
        {"A8 texture", grey, TEX_FORMAT_A8, {128, 128, 128, 191}},
        {"RGB565 texture", red565, TEX_FORMAT_RGB565, {255, 0, 0, 255}},
        {"palette texture", palette.data(), TEX_FORMAT_PALETTE8_RGBA8888, {200, 100, 50, 255}},
    };
    for (const auto &t : textures) {
        next(t.what);
        const int texture = make_texture(2, 2, t.data, t.format);
        texture_apply(0, texture);
        draw_tex_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, 0, 1);
        // Unbound before it is destroyed, so that no later draw refers to a texture that is gone.
        texture_apply(0, 0);
        texture_destroy(texture);
        expect(t.what, 16, 16, t.color);
    }

    // Alpha tests around 0.5, with strips of alpha 0.25, 0.5 and 0.75.
    const struct {
        GraphicsComparisonType type;
        bool passes[3];
    } alpha_tests[] = {
        {GRAPHICS_COMPARISON_GREATER_EQUAL, {false, true, true}},
        {GRAPHICS_COMPARISON_GREATER, {false, false, true}},
        {GRAPHICS_COMPARISON_LESS_EQUAL, {true, true, false}},
        {GRAPHICS_COMPARISON_LESS, {true, false, false}},
    };
    for (const auto &t : alpha_tests) {
        next("alpha test");
        // With blending off the strip's alpha is stored as drawn, so a passing strip can be told
        // by its alpha too.
        graphics_set_no_blend();
        graphics_enable_alpha_test(1);
        graphics_set_alpha_test_comparison(t.type);
        // The reference equals the middle strip's alpha, which is what separates GREATER from
        // GREATER_EQUAL and LESS from LESS_EQUAL.
        graphics_set_alpha_test_reference(0.5f);
        const float alphas[3] = {0.25f, 0.5f, 0.75f};
        for (int i = 0; i < 3; i++) {
            set_color(1, 1, 1, alphas[i]);
            // The strips cover 4 to 12, 12 to 20 and 20 to 28; the checks at 8, 16 and 24 hit
            // their middles.
            draw_rect(x0 + 4 + 8 * i, y0 + 4, x0 + 12 + 8 * i, y0 + 28);
            // Rounds to the nearest byte: 0.25 gives 64, 0.5 gives 128 and 0.75 gives 191.
            const int a = int(alphas[i] * 255 + 0.5f);
            expect("alpha test strip", 8.0f + 8 * i, 16,
                   t.passes[i] ? RGBA{255, 255, 255, a} : RGBA{0, 0, 0, 255});
        }
        graphics_enable_alpha_test(0);
        // The texture cells before and the cells after rely on this blend mode, so it is set again
        // here.
        graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                           GRAPHICS_BLEND_INV_SRC_ALPHA);
        set_color(1, 1, 1, 1);
    }

    next("blending");
    set_color(0, 0, 1, 1);
    draw_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28);
    // Half of red plus half of blue gives 128 in both channels. Alpha is blended by the same
    // factors: 0.5 x 0.5 + 1 x 0.5 = 0.75, or 191.
    set_color(1, 0, 0, 0.5f);
    draw_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28);
    set_color(1, 1, 1, 1);
    expect("half red over blue", 16, 16, {128, 0, 128, 191});

    next("stencil set through the alpha test, then used");
    {
        // Left texel transparent, right one opaque white.
        const uint8_t halves[8] = {255, 255, 255, 0, 255, 255, 255, 255};
        const int texture = make_texture(2, 1, halves, TEX_FORMAT_RGBA8888);
        graphics_enable_stencil_test(1);
        // The stencil comparison passes everywhere, so only the alpha test decides which pixels
        // get the reference value 1. A pixel it discards must not reach the REPLACE operation.
        graphics_set_stencil_comparison(GRAPHICS_COMPARISON_TRUE, 1, 0xFF);
        graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                        GRAPHICS_STENCIL_REPLACE);
        graphics_enable_alpha_test(1);
        graphics_set_alpha_test_comparison(GRAPHICS_COMPARISON_GREATER_EQUAL);
        graphics_set_alpha_test_reference(0.5f);
        // This pass may only mark the stencil; with colour writes on, the white texel would show
        // up in the image.
        graphics_enable_color_write(0, 0, 0, 0);
        texture_apply(0, texture);
        draw_tex_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, 0, 1);
        texture_apply(0, 0);
        texture_destroy(texture);
        graphics_enable_alpha_test(0);
        graphics_enable_color_write(1, 1, 1, 1);
        // The second quad covers the same area but is drawn only where the first pass left a 1,
        // and KEEP leaves the marks as they are.
        graphics_set_stencil_comparison(GRAPHICS_COMPARISON_EQUAL, 1, 0xFF);
        graphics_set_stencil_operations(GRAPHICS_STENCIL_KEEP, GRAPHICS_STENCIL_KEEP,
                                        GRAPHICS_STENCIL_KEEP);
        set_color(0, 1, 0, 1);
        draw_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28);
        set_color(1, 1, 1, 1);
        graphics_enable_stencil_test(0);
        // The left texel spans 4 to 16 and the right one 16 to 28, so 10 and 22 lie well inside
        // them.
        expect("stencil left unset", 10, 16, {0, 0, 0, 255});
        expect("stencil right set", 22, 16, {0, 255, 0, 255});
    }

    next("clip rectangle");
    // Position and size, not two corners: the region covers 8 to 16. The point at 20 is inside the
    // quad but outside the region.
    graphics_set_clip_region(int(x0) + 8, int(y0) + 8, 8, 8);
    draw_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28);
    // An all-zero region lifts the clip, as the cells that follow draw elsewhere.
    graphics_set_clip_region(0, 0, 0, 0);
    expect("inside the clip rectangle", 12, 12, {255, 255, 255, 255});
    expect("outside the clip rectangle", 20, 20, {0, 0, 0, 255});

    next("partial viewport");
    graphics_set_viewport(int(x0) + 8, int(y0) + 8, 16, 16);
    // Maps the unit square onto the 16 x 16 viewport. The second quad, up to 0.5, therefore covers
    // pixels 8 to 16 and the first one 8 to 24.
    graphics_set_parallel_projection(0, 1, 0, 1, -1, 1);
    set_color(1, 1, 0, 1);
    draw_rect(0, 0, 1, 1);
    set_color(0, 1, 1, 1);
    draw_rect(0, 0, 0.5f, 0.5f);
    set_color(1, 1, 1, 1);
    // Viewport and projection belong together; both return to the full target so that positions
    // are pixels again.
    graphics_set_viewport(0, 0, kSize, kSize);
    graphics_set_parallel_projection(0, kSize, 0, kSize, -1, 1);
    expect("viewport, lower left quarter", 10, 10, {0, 255, 255, 255});
    expect("viewport, upper right", 20, 20, {255, 255, 0, 255});
    expect("outside the viewport", 5, 26, {0, 0, 0, 255});

    next("frame buffer as a texture");
    // The 32 rows of the inner buffer shrink to 24, so its red half covers 4 to 16 and its blue
    // half 16 to 28. A back end that turned render targets upside down would swap the two checks.
    texture_apply(0, framebuffer_get_texture(inner));
    draw_tex_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, 0, 1);
    texture_apply(0, 0);
    expect("its lower half", 16, 8, {255, 0, 0, 255});
    expect("its upper half", 16, 24, {0, 0, 255, 255});

    next("fog");
    {
        const Vector4f black = {0, 0, 0, 1};
        graphics_set_fog_color(&black);
        graphics_set_fog_start(-1);
        graphics_set_fog_end(1);
        graphics_enable_fog(1);
        // The white quad loses half its colour to the black fog: 255 x 0.5 is about 128.
        draw_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28);
        graphics_enable_fog(0);
        // Depth 0 lies halfway from the start to the end.
        expect("half fogged", 16, 16, {128, 128, 128, 255});
    }

    next("texture offset");
    {
        const uint8_t red_green[8] = {255, 0, 0, 255, 0, 255, 0, 255};
        const int texture = make_texture(2, 1, red_green, TEX_FORMAT_RGBA8888);
        const Vector2f offset = {0.5f, 0};
        graphics_set_texture_offset(&offset);
        texture_apply(0, texture);
        // The coordinates run from 0 to 0.5, which alone would show only the red left texel. The
        // offset shifts them to 0.5 to 1, the green one.
        draw_tex_rect(x0 + 4, y0 + 4, x0 + 28, y0 + 28, 0, 0.5f);
        texture_apply(0, 0);
        texture_destroy(texture);
        const Vector2f zero = {0, 0};
        graphics_set_texture_offset(&zero);
        expect("offset into the green texel", 16, 16, {0, 255, 0, 255});
    }

    next("triangle strip");
    {
        // Strip order: lower left, lower right, upper left, upper right, so that the two triangles
        // share the diagonal.
        const V2 v[4] = {{x0 + 4, y0 + 4}, {x0 + 28, y0 + 4}, {x0 + 4, y0 + 28}, {x0 + 28, y0 + 28}};
        set_color(1, 0, 1, 1);
        graphics_draw_vertices(GRAPHICS_PRIMITIVE_TRIANGLE_STRIP, v, pos2, sizeof(V2), 4);
        set_color(1, 1, 1, 1);
        expect("strip", 16, 16, {255, 0, 255, 255});
    }

    next("indexed triangles, 16-bit indices");
    {
        const V2 v[4] = {{x0 + 4, y0 + 4}, {x0 + 28, y0 + 4}, {x0 + 28, y0 + 28}, {x0 + 4, y0 + 28}};
        // Two triangles that share the diagonal from corner 0 to corner 2. In the call below, 2 is
        // the size of an index in bytes and 6 their number.
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        set_color(0, 1, 1, 1);
        graphics_draw_indexed_vertices(GRAPHICS_PRIMITIVE_TRIANGLES, v, pos2, sizeof(V2), 4,
                                       indices, 2, 6);
        set_color(1, 1, 1, 1);
        expect("indexed triangles", 16, 16, {0, 255, 255, 255});
    }

    next("indexed quads, 8-bit indices");
    {
        const V2 v[4] = {{x0 + 28, y0 + 28}, {x0 + 4, y0 + 28}, {x0 + 4, y0 + 4}, {x0 + 28, y0 + 4}};
        // The corners are stored from the upper right on; the indices visit them from the lower
        // left: (4, 4), (28, 4), (28, 28), (4, 28).
        const uint8_t indices[4] = {2, 3, 0, 1};
        graphics_draw_indexed_vertices(GRAPHICS_PRIMITIVE_QUADS, v, pos2, sizeof(V2), 4, indices,
                                       1, 4);
        expect("indexed quad", 16, 16, {255, 255, 255, 255});
    }

    next("clear inside a clip rectangle");
    graphics_set_clip_region(int(x0) + 4, int(y0) + 4, 24, 24);
    // The clear must obey the clip region, otherwise it would wipe out the whole scene and with it
    // the corner checks of all cells.
    graphics_clear_color(0.25f, 0.5f, 1, 1);
    graphics_set_clip_region(0, 0, 0, 0);
    expect("cleared", 16, 16, {64, 128, 255, 255});
}

using Image = std::vector<uint8_t>;

// Returns 256 x 256 x 4 = 262,144 bytes in RGBA order from the target that is bound at the moment.
Image read_image(void)
{
    Image image(size_t(kSize) * kSize * 4);
    EXPECT_EQ(graphics_read_pixels(0, 0, kSize, kSize, image.data()), 1);
    return image;
}

// What one back end produced. If its window could not be opened, the images and the list stay
// empty.
struct Drawn {
    std::string renderer;
    Image framebuffer, window;
    std::vector<Check> checks;
};

// Opens a window for `backend` and draws the scene into a frame buffer and
// into the window.
Drawn draw_with(const char *backend)
{
    Drawn drawn;
    EXPECT_EQ(thread_init(), 1);
    EXPECT_EQ(graphics_init(), 1);
    // The attributes are set ahead of graphics_set_display_mode, which makes the window they are
    // meant for.
    EXPECT_EQ(graphics_set_display_attr("backend_name", backend), 1);
    EXPECT_EQ(graphics_set_display_attr("depth_bits", 16), 1);
    EXPECT_EQ(graphics_set_display_attr("stencil_bits", 8), 1);
    EXPECT_EQ(graphics_set_display_attr("vsync", 0), 1);
    GraphicsError error;
    if (graphics_set_display_mode(kSize, kSize, &error)) {
        drawn.renderer = graphics_renderer_info();
        graphics_start_frame();
        const int inner = framebuffer_create(32, 32, FBCOLOR_RGBA8, 0, 0);
        const int scene = framebuffer_create(kSize, kSize, FBCOLOR_RGBA8, 0, 8);
        EXPECT_NE(inner, 0);
        EXPECT_NE(scene, 0);
        framebuffer_bind(inner);
        reset_render_state(kSize, kSize);
        // reset_render_state has just set up the full scene size, so viewport and projection are
        // narrowed to the 32 x 32 buffer.
        graphics_set_viewport(0, 0, 32, 32);
        graphics_set_parallel_projection(0, 32, 0, 32, -1, 1);
        set_color(1, 0, 0, 1);
        draw_rect(0, 0, 32, 16);
        set_color(0, 0, 1, 1);
        draw_rect(0, 16, 32, 32);
        // Keeps the border between red and blue sharp when the buffer is stretched as a texture.
        framebuffer_set_antialias(inner, 0);

        framebuffer_bind(scene);
        draw_scene(inner, &drawn.checks);
        drawn.framebuffer = read_image();
        framebuffer_bind(0);
        // The second run gives the same positions and colours, so this list is dropped and the
        // first one serves both targets.
        std::vector<Check> again;
        draw_scene(inner, &again);
        // Read before graphics_finish_frame, because a window's back buffer need not keep its
        // contents once it has been shown.
        drawn.window = read_image();
        graphics_finish_frame();
        framebuffer_destroy(scene);
        framebuffer_destroy(inner);
    } else {
        // Does not return early, so the cleanup below runs and the next back end starts from a
        // fresh state.
        ADD_FAILURE() << backend << ": " << error;
    }
    graphics_cleanup();
    thread_cleanup();
    return drawn;
}

// Finds a pixel in rows of 256 without padding: x = 3, y = 2 starts at byte (2 x 256 + 3) x 4 =
// 2060. The image must be full size, as nothing is checked here.
RGBA at(const Image &image, int x, int y)
{
    const uint8_t *p = &image[(size_t(y) * kSize + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::string text(const RGBA &c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b)
           + ", " + std::to_string(c.a) + ")";
}

TEST(BackendsTest, OpenGLAndDirect3DDrawTheSameScene)
{
    // Called ahead of both sessions, before the first window exists.
    windows_init_input_message_lock();
    const Drawn gl = draw_with("opengl");
    const Drawn d3d = draw_with("direct3d");
    // rfind with position 0 matches only at the start of the string. Together the two checks prove
    // that two different back ends ran, without which the comparison would say nothing.
    ASSERT_EQ(d3d.renderer.rfind("Direct3D 11.0", 0), 0u) << d3d.renderer;
    ASSERT_EQ(gl.renderer.find("Direct3D"), std::string::npos) << gl.renderer;

    const struct {
        const char *target;
        // A pointer to member, so that one loop body can pick the frame buffer image or the window
        // image of either result.
        const Image Drawn::*image;
        bool window;
    } targets[] = {{"frame buffer", &Drawn::framebuffer, false},
                   {"window", &Drawn::window, true}};
    for (const auto &target : targets) {
        SCOPED_TRACE(target.target);
        for (const Drawn *drawn : {&gl, &d3d}) {
            SCOPED_TRACE(drawn->renderer);
            const Image &image = drawn->*target.image;
            // at() indexes without a check, so an image of the wrong size has to end the test
            // here.
            ASSERT_EQ(image.size(), size_t(kSize) * kSize * 4);
            for (const Check &c : drawn->checks) {
                RGBA want = c.color;
                if (target.window) {
                    want.a = 255;
                }
                const RGBA got = at(image, c.x, c.y);
                EXPECT_TRUE(close_to(got, want)) << c.what << " at " << c.x << "," << c.y;
            }
        }
        // Pixel by pixel; the first few differences are told.
        const Image &a = gl.*target.image, &b = d3d.*target.image;
        int differences = 0;
        for (int y = 0; y < kSize; y++) {
            for (int x = 0; x < kSize; x++) {
                // The && counts every differing pixel but reports only the first ten, which keeps
                // the output short when a whole cell is wrong.
                if (!close_to(at(a, x, y), at(b, x, y)) && ++differences <= 10) {
                    ADD_FAILURE() << "at " << x << "," << y << ": OpenGL " << text(at(a, x, y))
                                  << ", Direct3D " << text(at(b, x, y));
                }
            }
        }
        EXPECT_EQ(differences, 0);
    }
}

}  // namespace
