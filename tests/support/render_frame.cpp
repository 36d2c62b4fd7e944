/*
 * Renders test frames on a real display and checks them against colours computed per pixel. A test
 * opens the display once, wraps its drawing in begin_frame and end_frame, and reads pixels back
 * through pixel_at, pixel_mismatch or expect_frame. The same kind of (x, y) to colour function
 * describes source images and expected frames, both with row 0 at the top. The read-back counts
 * rows from the bottom, so the readers flip y.
 */
#include "render_frame.h"

#include "UserInterface/SystemControl.h"
#include "Utilities/Animation.h"
#include "Utilities/CFPS.h"
#include "Utilities/CSurface.h"
#include "utility/png.h"

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gl_test_env.h"
#include "ship_fixtures.h"

#include <gtest/gtest.h>

namespace render_frame {

bool open_display(int w, int h, std::string *error, bool stencil)
{
    gl_test_prepare();
    // The short circuit keeps the graphics layer from starting when the thread layer has failed.
    if (thread_init() != 1 || graphics_init() != 1) {
        *error = "the thread or graphics layer did not start";
        return false;
    }
    if ((stencil && graphics_set_display_attr("stencil_bits", 8) != 1) ||
        graphics_set_display_attr("vsync", 0) != 1) {
        *error = "display attributes refused";
        return false;
    }
    GraphicsError reason;
    if (graphics_set_display_mode(w, h, &reason) != 1) {
        *error = "display mode refused, error " + std::to_string(int(reason));
        return false;
    }
    return true;
}

void close_display()
{
    // Must come before graphics_cleanup, while the display that the cached quads belong to still
    // exists.
    ship_fixtures::FreeAnimationQuads();
    // The power bars' textures go with the display; a later display would be
    // handed bars drawing from whatever texture took their numbers.
    SystemControl::ForgetPowerBarsForTest();
    texture_apply(0, 0);
    graphics_cleanup();
    thread_cleanup();
}

void begin_frame(int w, int h)
{
    CSurface::StartFrame();
    CSurface::GL_SetViewPort(0, 0, w, h);
    // One unit is one pixel, and passing h ahead of 0 makes y grow downwards, so drawing
    // coordinates match those given to pixel_at.
    CSurface::GL_OrthoProjection(0, float(w), float(h), 0, -50, 50);
    CSurface::GL_LoadIdentity();
    CSurface::GL_EnableBlend();
    graphics_clear(0, 0, 0, 1, 1, 0);
}

void end_frame()
{
    CSurface::FinishFrame();
    // The clock is process-wide; a fresh one keeps this frame's timing out of the next test.
    CFPS::FPSControl = CFPS{};
}

int make_texture(int w, int h, const std::function<Rgba(int, int)> &texel, bool filtered)
{
    // Widening w first makes the whole product size_t, so large sizes do not overflow int.
    std::vector<unsigned char> pixels(size_t(w) * h * 4);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const Rgba c = texel(x, y);
            // Rows are packed without padding: with w = 4, texel (1, 2) starts at byte (2 * 4 + 1)
            // * 4 = 36.
            unsigned char *p = &pixels[(size_t(y) * w + x) * 4];
            // The cast keeps only the low byte, so channels must be 0 to 255; 256 would become 0.
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
            p[3] = static_cast<unsigned char>(c.a);
        }
    }
    const int id = texture_create_with_data(w, h, pixels.data(), TEX_FORMAT_RGBA8888, w, 0, 0);
    if (id != 0 && !filtered) texture_set_antialias(id, 0);
    return id;
}

Rgba pixel_at(int x, int y, int h)
{
    unsigned char p[4] = {0, 0, 0, 0};
    // In a display 10 high, y = 0 reads row 9. A failed read marks the test failed but still
    // returns a colour.
    EXPECT_EQ(graphics_read_pixels(x, h - 1 - y, 1, 1, p), 1);
    return {p[0], p[1], p[2], p[3]};
}

namespace {

bool near(const unsigned char *p, Rgba want)
{
    // Bytes promote to int, so differences may be negative; 100 accepts 98 to 102. Alpha is not
    // compared.
    return std::abs(p[0] - want.r) <= 2 && std::abs(p[1] - want.g) <= 2 && std::abs(p[2] - want.b) <= 2;
}

std::string describe(int x, int y, const unsigned char *p, Rgba want)
{
    return "at (" + std::to_string(x) + ", " + std::to_string(y) + ") got " + std::to_string(p[0]) + "," +
           std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " + std::to_string(want.r) + "," +
           std::to_string(want.g) + "," + std::to_string(want.b);
}

}  // namespace

std::string pixel_mismatch(int x, int y, int h, Rgba want)
{
    const Rgba got = pixel_at(x, y, h);
    const unsigned char p[3] = {static_cast<unsigned char>(got.r), static_cast<unsigned char>(got.g),
                                static_cast<unsigned char>(got.b)};
    return near(p, want) ? std::string() : describe(x, y, p, want);
}

void expect_frame(int w, int h, const std::function<Rgba(int, int)> &expected)
{
    std::vector<unsigned char> bottomUp(size_t(w) * h * 4);
    // ASSERT leaves only this function, so the calling test carries on after a failed read.
    ASSERT_EQ(graphics_read_pixels(0, 0, w, h, bottomUp.data()), 1);
    int failures = 0;
    // Both loops test the count, so the fifth mismatch ends the whole scan, not just its row.
    for (int y = 0; y < h && failures < 5; y++) {
        for (int x = 0; x < w && failures < 5; x++) {
            const unsigned char *p = &bottomUp[(size_t(h - 1 - y) * w + x) * 4];
            const Rgba want = expected(x, y);
            if (!near(p, want)) {
                ADD_FAILURE() << describe(x, y, p, want);
                failures++;
            }
        }
    }
}

std::string png_file(int w, int h, const std::function<Rgba(int, int)> &texel)
{
    std::string pixels(size_t(w) * h * 4, '\0');
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            const Rgba c = texel(x, y);
            char *p = &pixels[(size_t(y) * w + x) * 4];
            p[0] = static_cast<char>(c.r);
            p[1] = static_cast<char>(c.g);
            p[2] = static_cast<char>(c.b);
            p[3] = static_cast<char>(c.a);
        }
    }
    uint32_t size = 0;
    void *png = png_create(pixels.data(), w, h, 1, 6, 0, 0, &size);
    // PNG data contains zero bytes, so the length must be passed explicitly; the copy is made
    // before the buffer is freed.
    std::string out(static_cast<const char *>(png), size);
    mem_free(png);
    return out;
}

}  // namespace render_frame
