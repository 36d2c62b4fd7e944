// labels: unit windows wine_display
// The Direct3D 11 back end's device, render state, textures and frame
// buffers on wine's Direct3D: the library choice, helpers, read-back,
// state conversions as the device sees them, texture formats and locks,
// frame buffers, clearing inside a clip rectangle, and objects of an older
// device.

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/thread.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "display_attr.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/windows/d3d-dispatch.h"
#include "sysdep/windows/d3d.h"
#include "sysdep/windows/window-layer.h"
#include "sysdep/windows/window.h"

namespace {

// The window's size, also used to work out expected device rows: the engine counts y from the
// bottom and Direct3D from the top, so an engine rectangle at y with height h has its top at
// kHeight - y - h.
constexpr int kWidth = 128, kHeight = 96;

// Lets the tests look at the back end's own fields behind the opaque handle. The cast is
// unchecked, so it is only valid for textures that the Direct3D back end made.
D3DSysTexture *d3d_texture_from(SysTexture *texture)
{
    return reinterpret_cast<D3DSysTexture *>(texture);
}
// The frame buffer counterpart of d3d_texture_from, under the same condition.
D3DSysFramebuffer *d3d_framebuffer_from(SysFramebuffer *framebuffer)
{
    return reinterpret_cast<D3DSysFramebuffer *>(framebuffer);
}

/*--------------------------- Library choice -----------------------------*/

std::set<std::string> present_libraries;

// Stands in for the library loader: a name loads only while it is in present_libraries, so each
// test case decides which libraries seem to be installed.
HMODULE fake_loader(const char *name)
{
    // The real library stands in for each one offered, so its entry points exist.
    if (!present_libraries.count(name)) {
        // A null handle is how LoadLibraryA itself reports a missing library, so the back end goes
        // on to its next choice or gives up.
        return nullptr;
    }
    // The 11 characters compared are the whole of "d3dcompiler", so every version suffix matches.
    // An offered 46 or 43 is then really the 47 library, while the back end still records the name
    // it asked for.
    const bool compiler = std::strncmp(name, "d3dcompiler", 11) == 0;
    return LoadLibraryA(compiler ? "d3dcompiler_47.dll" : name);
}

// Opens the library with different sets of libraries present and checks which compiler is taken,
// then checks that a failed choice also stops a window from being opened.
TEST(D3DLibraryTest, CompilerChoiceAndMissingLibraries)
{
    struct Case {
        std::set<std::string> present;
        int available;
        // The name expected in d3dcompiler_name, or null when opening must fail.
        const char *compiler;
    };
    // Each of the first three rows drops the newest compiler of the row before, which shows the
    // preference 47, 46, 43. The last two rows lack one half of the pair, and either half alone is
    // not enough.
    const Case cases[] = {
        {{"d3d11.dll", "d3dcompiler_47.dll", "d3dcompiler_46.dll", "d3dcompiler_43.dll"}, 1,
         "d3dcompiler_47.dll"},
        {{"d3d11.dll", "d3dcompiler_46.dll", "d3dcompiler_43.dll"}, 1, "d3dcompiler_46.dll"},
        {{"d3d11.dll", "d3dcompiler_43.dll"}, 1, "d3dcompiler_43.dll"},
        {{"d3d11.dll"}, 0, nullptr},
        {{"d3dcompiler_47.dll"}, 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.present.size());
        // Set before the open call, because fake_loader consults the set at the moment a library
        // is asked for.
        present_libraries = c.present;
        d3d_set_library_loader_for_test(fake_loader);
        EXPECT_EQ(d3d_open_library(), c.available);
        if (c.compiler) {
            EXPECT_STREQ(d3dcompiler_name, c.compiler);
            EXPECT_NE(p_D3DCompile, nullptr);
            EXPECT_NE(p_D3DReflect, nullptr);
        } else {
            EXPECT_EQ(d3dcompiler_name, nullptr);
        }
        // Closing also follows the failed opens, so it has to cope with handles that were never
        // filled and still leave both null. The next case then starts from nothing.
        d3d_close_library();
        EXPECT_EQ(d3d11_handle, nullptr);
        EXPECT_EQ(d3dcompiler_handle, nullptr);
    }

    // The display layer then refuses a Direct3D window.
    present_libraries = {"d3d11.dll"};
    // Threads come up before graphics and go down after it, the same order as in the fixture
    // further down.
    ASSERT_EQ(thread_init(), 1);
    ASSERT_EQ(graphics_init(), 1);
    ASSERT_EQ(graphics_set_display_attr("backend_name", "direct3d"), 1);
    // Only d3d11.dll is present at this point, so the missing compiler has to surface as "back end
    // not found", and no half-made window may remain.
    EXPECT_EQ(sys_graphics_set_display_mode(64, 48), GRAPHICS_ERROR_BACKEND_NOT_FOUND);
    EXPECT_EQ(windows_window(), nullptr);
    graphics_cleanup();
    thread_cleanup();
    // Takes the fake loader out again. present_libraries still lists only d3d11.dll, so with the
    // fake left in, the fixture's window could not open.
    d3d_set_library_loader_for_test(nullptr);
}

/*------------------------------- Helpers --------------------------------*/

TEST(D3DHelpersTest, ErrorTextsFormatSizesAndDepthFormats)
{
    // The codes are held unsigned because those from 0x80000000 up do not fit a signed HRESULT
    // literal; the cast happens at the call. The last two rows have no text and must come back as
    // eight upper-case hex digits.
    const struct {
        uint32_t code;
        const char *text;
    } texts[] = {
        {0, "Success"},
        {1, "Data not available"},
        {0x80070057, "Invalid argument"},
        {0x887A000A, "Draw operation still in progress"},
        {0x887A0001, "Invalid method call"},
        {0x887C0003, "Too many unique view objects"},
        {0x12345678, "12345678"},
        {0x8000ABCD, "8000ABCD"},
    };
    for (const auto &t : texts) {
        EXPECT_STREQ(d3d_strerror(static_cast<HRESULT>(t.code)), t.text) << t.code;
    }

    // Pairs of a DXGI_FORMAT number and the bits per pixel expected for it. The result can be
    // below a byte, as with 4 for format 71, so callers have to multiply by the pixel count before
    // dividing by 8. Zero means that no size is given.
    const struct {
        int format;
        int bits;
    } sizes[] = {
        {0, 0},    {1, 128},  {4, 128},  {6, 96},   {10, 64},  {20, 64},  {24, 32},
        {28, 32},  {45, 32},  {49, 16},  {55, 16},  {61, 8},   {65, 8},   {66, 1},
        {67, 32},  {69, 32},  {71, 4},   {74, 8},   {77, 8},   {79, 0},   {84, 0},
        {85, 16},  {86, 16},  {87, 32},  {93, 32},  {94, 0},   {114, 0},  {115, 16},
        {116, 0},
    };
    for (const auto &s : sizes) {
        EXPECT_EQ(d3d_format_bpp(static_cast<DXGI_FORMAT>(s.format)), s.bits) << s.format;
    }

    // The format has to offer at least the bits asked for. Stencil without depth, or 24 bits of
    // depth without stencil, both land on D24S8, and asking for nothing gives D16. Nine stencil
    // bits or 33 depth bits fit nothing and give UNKNOWN.
    const struct {
        int depth, stencil;
        DXGI_FORMAT format;
    } depth_formats[] = {
        {0, 0, DXGI_FORMAT_D16_UNORM},
        {16, 0, DXGI_FORMAT_D16_UNORM},
        {0, 8, DXGI_FORMAT_D24_UNORM_S8_UINT},
        {24, 8, DXGI_FORMAT_D24_UNORM_S8_UINT},
        {24, 0, DXGI_FORMAT_D24_UNORM_S8_UINT},
        {32, 0, DXGI_FORMAT_D32_FLOAT},
        {32, 1, DXGI_FORMAT_D32_FLOAT_S8X24_UINT},
        {24, 9, DXGI_FORMAT_UNKNOWN},
        {33, 0, DXGI_FORMAT_UNKNOWN},
    };
    for (const auto &d : depth_formats) {
        EXPECT_EQ(d3d_depth_stencil_format(d.depth, d.stencil), d.format)
            << d.depth << " " << d.stencil;
    }
}

/*------------------------------ With a device ---------------------------*/

void open_window(void)
{
    // The attributes go in before the display mode is set, since that call picks the depth format
    // from them. A failed ASSERT here only leaves open_window, not the test that called it.
    ASSERT_EQ(attr("backend_name", "direct3d"), 1);
    ASSERT_EQ(attr("depth_bits", 0), 1);
    ASSERT_EQ(attr("stencil_bits", 8), 1);
    ASSERT_EQ(attr("window", 1), 1);
    const GraphicsError error = sys_graphics_set_display_mode(kWidth, kHeight);
    // STATE_LOST counts as success too: the window is open, but on a new context in which objects
    // made earlier are no longer usable.
    ASSERT_TRUE(error == GRAPHICS_ERROR_SUCCESS || error == GRAPHICS_ERROR_STATE_LOST) << error;
    ASSERT_TRUE(d3d_display_has_context());
    int width, height;
    // Begins a frame so that a test can clear and read at once. The size it reports is not needed
    // here.
    sys_graphics_start_frame(&width, &height);
}

// One window and one device serve the whole suite, so state set by one test is still there in the
// next. Tests therefore put back what they change, and those that close the window open another
// before they end.
class D3DDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        windows_init_input_message_lock();
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        // A failure inside open_window does not stop this function, which is why SetUp checks for
        // the context again before each test.
        open_window();
    }
    static void TearDownTestSuite()
    {
        graphics_cleanup();
        thread_cleanup();
    }
    void SetUp() override
    {
        // Without a context the tests would go through null device pointers, so each one stops
        // here instead.
        ASSERT_TRUE(d3d_display_has_context());
        // Null means the window's own buffer. This undoes a binding left behind by a test that
        // stopped halfway.
        sys_framebuffer_bind(nullptr);
    }
};

using Pixel = std::vector<uint8_t>;

// Copies one RGBA pixel out of a buffer whose stride is in pixels, not bytes: with stride 4, the
// pixel (2, 1) starts at byte (1 * 4 + 2) * 4 = 24. The bounds are not checked. Being a copy, the
// result stays valid after a texture is unlocked.
Pixel pixel_at(const uint8_t *buffer, int stride, int x, int y)
{
    const uint8_t *p = buffer + (y * stride + x) * 4;
    return Pixel(p, p + 4);
}

// Clears colour, depth to 1 and stencil to 0. The clip rectangle and colour mask in force still
// apply, and tests below use that to clear just a part of the target.
void clear_to(float r, float g, float b, float a)
{
    const Vector4f color = {r, g, b, a};
    const float depth = 1;
    sys_graphics_clear(&color, &depth, 0);
}

// Checks the renderer text, the window's depth format and reading pixels at and beyond the edges,
// and ends with a mode that cannot be had.
TEST_F(D3DDeviceTest, RendererTextDepthBufferAndReadBack)
{
    EXPECT_STREQ(sys_graphics_renderer_info(), "Direct3D 11.0, feature level 11_0");
    // The global level is overwritten just to see the text it produces. It must be put back,
    // because the back end also decides on mipmaps by it.
    const D3D_FEATURE_LEVEL level = d3d_feature_level;
    d3d_feature_level = D3D_FEATURE_LEVEL_10_1;
    EXPECT_STREQ(sys_graphics_renderer_info(), "Direct3D 11.0, feature level 10_1");
    d3d_feature_level = static_cast<D3D_FEATURE_LEVEL>(0x1234);
    EXPECT_STREQ(sys_graphics_renderer_info(), "Direct3D 11.0, feature level (unknown)");
    d3d_feature_level = level;

    // Depth 0 with stencil 8, as the game asks.
    ASSERT_NE(d3d_depthbuffer, nullptr);
    D3D11_TEXTURE2D_DESC desc;
    d3d_depthbuffer->GetDesc(&desc);
    // The depth size asked for is 0, but a stencil of 8 bits only comes together with depth, hence
    // D24S8.
    EXPECT_EQ(desc.Format, DXGI_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(desc.Width, static_cast<UINT>(kWidth));

    // Alpha 0 cleared into the window still reads as 255.  0.5 lands as 128
    // (127.5 rounded to nearest), 0.25 as 64.
    clear_to(1, 0.5f, 0.25f, 0);
    struct Case {
        const char *what;
        int x, y, w, h;
        // Reaching past the right or top edge still succeeds and fills just the part that exists,
        // even when that part is empty. A negative origin is refused.
        int result;
        int read_w, read_h;  // the part that holds colour; the rest keeps 0x11 in RGB
    } cases[] = {
        {"inside", 10, 20, 4, 3, 1, 4, 3},
        {"past the right edge", kWidth - 2, 0, 4, 2, 1, 2, 2},
        {"past the top edge", 0, kHeight - 1, 2, 3, 1, 2, 1},
        {"starting beyond the right edge", kWidth, 0, 3, 2, 1, 0, 0},
        {"starting beyond the top edge", 0, kHeight, 3, 2, 1, 0, 0},
        {"negative x", -1, 0, 3, 2, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The 0x11 filling shows which pixels the read wrote: bytes that still hold it took no
        // colour.
        std::vector<uint8_t> buffer(size_t(c.w) * c.h * 4, 0x11);
        ASSERT_EQ(sys_graphics_read_pixels(c.x, c.y, c.w, c.h, c.w, buffer.data()), c.result);
        if (!c.result) {
            // A refused read promises nothing about the buffer, so its contents are not compared.
            continue;
        }
        for (int y = 0; y < c.h; y++) {
            for (int x = 0; x < c.w; x++) {
                // Rows come bottom first, so the part that exists sits at the start of the buffer.
                // Reading 4 wide from x = 126 finds columns 126 and 127, which are x = 0 and 1
                // here.
                const bool read = x < c.read_w && y < c.read_h;
                // Alpha is set to 255 over the whole rectangle asked for, also where no colour was
                // read.
                const Pixel expected = read ? Pixel{255, 128, 64, 255} : Pixel{0x11, 0x11, 0x11, 255};
                const Pixel got = pixel_at(buffer.data(), c.w, x, y);
                for (int i = 0; i < 4; i++) {
                    // One step of tolerance, since 0.5 * 255 = 127.5 may be stored as 127 or 128.
                    EXPECT_NEAR(got[i], expected[i], 1) << x << "," << y << " channel " << i;
                }
            }
        }
    }

    // Depth 24 with stencil 9 fits no format: no window is left.
    ASSERT_EQ(attr("depth_bits", 24), 1);
    ASSERT_EQ(attr("stencil_bits", 9), 1);
    EXPECT_EQ(sys_graphics_set_display_mode(kWidth, kHeight), GRAPHICS_ERROR_MODE_NOT_SUPPORTED);
    EXPECT_EQ(windows_window(), nullptr);
    EXPECT_FALSE(d3d_display_has_context());
    // The failed mode closed the shared window. open_window sets depth 0 and stencil 8 again, so
    // the following tests find the usual one.
    open_window();
}

// A new size for the open window keeps the device and gives the back
// buffer, its depth buffer and the viewport's flip the new size at the
// next frame.
TEST_F(D3DDeviceTest, ResizeFollowsTheWindow)
{
    // The generation goes up when a device is created, so an unchanged number shows that textures
    // and frame buffers survive the resize.
    const unsigned int generation = d3d_device_generation;
    const struct {
        // First a larger size, then back to the usual one, so that the suite goes on with the
        // window it expects.
        int width, height;
    } sizes[] = {{160, 120}, {kWidth, kHeight}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(size.width);
        ASSERT_EQ(sys_graphics_set_display_mode(size.width, size.height), GRAPHICS_ERROR_SUCCESS);
        // The resize reaches the back end through the window's messages. They are handled before
        // the next frame starts, which is where the buffers take their new size.
        windows_flush_message_queue();
        int width = 0, height = 0;
        sys_graphics_start_frame(&width, &height);
        EXPECT_EQ(width, size.width);
        EXPECT_EQ(height, size.height);
        EXPECT_EQ(d3d_device_generation, generation);
        D3D11_TEXTURE2D_DESC desc;
        // The render target is read from the global on every pass, because the resize can replace
        // the texture behind it.
        d3d_default_rendertarget->GetDesc(&desc);
        EXPECT_EQ(int(desc.Width), size.width);
        EXPECT_EQ(int(desc.Height), size.height);
        ASSERT_NE(d3d_depthbuffer, nullptr);
        d3d_depthbuffer->GetDesc(&desc);
        EXPECT_EQ(int(desc.Height), size.height);
        EXPECT_EQ(d3d_get_render_target(), d3d_default_rendertarget);
        sys_graphics_set_viewport(0, 0, 10, 10);
        // Setters only record the state; this call passes it to the device, so it has to come
        // before anything is read back from there.
        d3d_state_apply();
        D3D11_VIEWPORT viewport;
        UINT count = 1;
        d3d_context->RSGetViewports(&count, &viewport);
        // The viewport is 10 high at the bottom, so its top is at 110 in a target of 120 rows and
        // at 86 in one of 96. A flip with the old height would show here.
        EXPECT_EQ(viewport.TopLeftY, size.height - 10);
        // The new back buffer takes a clear and reads back.
        clear_to(0, 1, 0, 1);
        uint8_t pixel[4];
        // The far corner, (159, 119) in the larger size, lies outside a back buffer that kept its
        // old size.
        ASSERT_EQ(sys_graphics_read_pixels(size.width - 1, size.height - 1, 1, 1, 1, pixel), 1);
        EXPECT_EQ(Pixel(pixel, pixel + 4), (Pixel{0, 255, 0, 255}));
    }
    // The viewport of 10 by 10 would otherwise carry over into the next tests.
    sys_graphics_set_viewport(0, 0, kWidth, kHeight);
}

// The device's state after the state is applied.
struct DeviceState {
    D3D11_VIEWPORT viewport;
    D3D11_RECT scissor;
    D3D11_BLEND_DESC blend;
    D3D11_DEPTH_STENCIL_DESC depthstencil;
    // Kept apart from the description above because Direct3D binds the reference value next to the
    // depth-stencil object and not inside it.
    UINT stencil_ref;
    D3D11_RASTERIZER_DESC raster;
};

// Applies the recorded state and then asks the device itself what is bound, so the tests see the
// converted values and not the back end's own notes.
DeviceState device_state(void)
{
    d3d_state_apply();
    // Zeroed first, since the device hands out a null object for default state and the matching
    // description is then left as it is.
    DeviceState s = {};
    UINT count = 1;
    d3d_context->RSGetViewports(&count, &s.viewport);
    // The count goes in as room in the array and comes out as the number bound, so it is set again
    // before the second call.
    count = 1;
    d3d_context->RSGetScissorRects(&count, &s.scissor);
    ID3D11BlendState *blend = nullptr;
    FLOAT factor[4];
    UINT mask;
    // The factor and the sample mask are outputs of this call that no test looks at.
    d3d_context->OMGetBlendState(&blend, factor, &mask);
    if (blend) {
        blend->GetDesc(&s.blend);
        // The device's getters add a reference to what they return. Without this release the state
        // objects would outlive their device.
        blend->Release();
    }
    ID3D11DepthStencilState *ds = nullptr;
    d3d_context->OMGetDepthStencilState(&ds, &s.stencil_ref);
    if (ds) {
        ds->GetDesc(&s.depthstencil);
        ds->Release();
    }
    ID3D11RasterizerState *raster = nullptr;
    d3d_context->RSGetState(&raster);
    if (raster) {
        raster->GetDesc(&s.raster);
        raster->Release();
    }
    return s;
}

// Sets each kind of render state through the engine's calls and compares what the device holds
// afterwards. The steps share one state, so their order matters, and most of it is put back on the
// way.
TEST_F(D3DDeviceTest, StateReachesTheDeviceConverted)
{
    // Rectangles count from the lower left of the bound target.
    sys_graphics_set_viewport(3, 0, 100, 50);
    sys_graphics_set_clip_region(5, 10, 20, 30);
    DeviceState s = device_state();
    EXPECT_EQ(s.viewport.TopLeftX, 3);
    // 96 - 50 = 46: the rectangle stands on the bottom edge, so its top row is what remains above
    // it.
    EXPECT_EQ(s.viewport.TopLeftY, kHeight - 50);
    EXPECT_EQ(s.viewport.Width, 100);
    EXPECT_EQ(s.scissor.left, 5);
    // The clip rectangle covers y from 10 up to 40. Counted from the top that is row 96 - 40 = 56
    // to row 96 - 10 = 86.
    EXPECT_EQ(s.scissor.top, kHeight - 10 - 30);
    EXPECT_EQ(s.scissor.right, 25);
    EXPECT_EQ(s.scissor.bottom, kHeight - 10);
    // A frame buffer's contents stand the window's way up: the same flip with
    // its own height, also for rectangles set before it was bound.
    SysFramebuffer *fb = sys_framebuffer_create(64, 40, FBCOLOR_RGBA8, 0, 0);
    ASSERT_NE(fb, nullptr);
    sys_framebuffer_bind(fb);
    s = device_state();
    // The viewport is higher than this target, so its top becomes -10. It is passed on without
    // clamping, which keeps the picture in place.
    EXPECT_EQ(s.viewport.TopLeftY, 40 - 50);
    // 40 - 10 - 30 = 0. Nothing was set again after binding, so the flip has to be redone from the
    // engine's values when the target changes.
    EXPECT_EQ(s.scissor.top, 40 - 10 - 30);
    sys_framebuffer_bind(nullptr);
    // Going back to the window flips by 96 rows again and gives 46, not a value converted twice.
    EXPECT_EQ(device_state().viewport.TopLeftY, kHeight - 50);
    sys_framebuffer_destroy(fb);
    sys_graphics_set_viewport(0, 0, kWidth, kHeight);
    sys_graphics_set_depth_range(0.25f, 0.75f);
    s = device_state();
    // 0.25 and 0.75 are exact in a float, so they can be compared without a tolerance.
    EXPECT_EQ(s.viewport.MinDepth, 0.25f);
    EXPECT_EQ(s.viewport.MaxDepth, 0.75f);
    sys_graphics_set_depth_range(0, 1);

    // The device reports tests that are off with default values, so both
    // are on while their values are compared.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_TEST, 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_TEST, 1);
    // Stencil comparisons mirror the ordered ones; depth ones do not.
    const struct {
        GraphicsComparisonType engine;
        D3D11_COMPARISON_FUNC depth, stencil;
    } comparisons[] = {
        {GRAPHICS_COMPARISON_FALSE, D3D11_COMPARISON_NEVER, D3D11_COMPARISON_NEVER},
        {GRAPHICS_COMPARISON_TRUE, D3D11_COMPARISON_ALWAYS, D3D11_COMPARISON_ALWAYS},
        {GRAPHICS_COMPARISON_EQUAL, D3D11_COMPARISON_EQUAL, D3D11_COMPARISON_EQUAL},
        {GRAPHICS_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_NOT_EQUAL, D3D11_COMPARISON_NOT_EQUAL},
        {GRAPHICS_COMPARISON_LESS, D3D11_COMPARISON_LESS, D3D11_COMPARISON_GREATER},
        {GRAPHICS_COMPARISON_LESS_EQUAL, D3D11_COMPARISON_LESS_EQUAL,
         D3D11_COMPARISON_GREATER_EQUAL},
        {GRAPHICS_COMPARISON_GREATER_EQUAL, D3D11_COMPARISON_GREATER_EQUAL,
         D3D11_COMPARISON_LESS_EQUAL},
        {GRAPHICS_COMPARISON_GREATER, D3D11_COMPARISON_GREATER, D3D11_COMPARISON_LESS},
    };
    for (const auto &c : comparisons) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON, c.engine);
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_COMPARISON, c.engine);
        s = device_state();
        EXPECT_EQ(s.depthstencil.DepthFunc, c.depth) << c.engine;
        EXPECT_EQ(s.depthstencil.FrontFace.StencilFunc, c.stencil) << c.engine;
        // Front and back faces are separate in Direct3D, but the engine has one setting, so both
        // have to receive it.
        EXPECT_EQ(s.depthstencil.BackFace.StencilFunc, c.stencil) << c.engine;
    }

    // Increment and decrement map to the saturating forms, which stop at 255 and 0 instead of
    // wrapping round.
    const struct {
        GraphicsStencilOp engine;
        D3D11_STENCIL_OP d3d;
    } stencil_ops[] = {
        {GRAPHICS_STENCIL_KEEP, D3D11_STENCIL_OP_KEEP},
        {GRAPHICS_STENCIL_CLEAR, D3D11_STENCIL_OP_ZERO},
        {GRAPHICS_STENCIL_REPLACE, D3D11_STENCIL_OP_REPLACE},
        {GRAPHICS_STENCIL_INCR, D3D11_STENCIL_OP_INCR_SAT},
        {GRAPHICS_STENCIL_DECR, D3D11_STENCIL_OP_DECR_SAT},
        {GRAPHICS_STENCIL_INVERT, D3D11_STENCIL_OP_INVERT},
    };
    for (const auto &op : stencil_ops) {
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL, op.engine);
        // The depth-fail operation stays at KEEP while the other two change, so a mix-up of the
        // three settings cannot go unnoticed.
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL, GRAPHICS_STENCIL_KEEP);
        sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS, op.engine);
        s = device_state();
        EXPECT_EQ(s.depthstencil.FrontFace.StencilFailOp, op.d3d) << op.engine;
        EXPECT_EQ(s.depthstencil.BackFace.StencilPassOp, op.d3d) << op.engine;
        EXPECT_EQ(s.depthstencil.BackFace.StencilDepthFailOp, D3D11_STENCIL_OP_KEEP);
    }

    // Checked while the depth test is still on, since the write mask is one of the values reported
    // as default when it is off.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_WRITE, 0);
    EXPECT_EQ(device_state().depthstencil.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ZERO);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_WRITE, 1);
    EXPECT_EQ(device_state().depthstencil.DepthWriteMask, D3D11_DEPTH_WRITE_MASK_ALL);
    // Both values have a bit above the eight that a stencil holds. They are cut to the low byte,
    // 0x1A5 to 0xA5 and 0x13C to 0x3C.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 0x1A5);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_MASK, 0x13C);
    s = device_state();
    EXPECT_EQ(s.stencil_ref, 0xA5u);
    EXPECT_EQ(s.depthstencil.StencilReadMask, 0x3C);
    // The engine's single mask is used for the comparison and for the writes.
    EXPECT_EQ(s.depthstencil.StencilWriteMask, 0x3C);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_DEPTH_TEST, 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_TEST, 0);

    // Blending: colour and alpha forms of the factors, separate alpha, and
    // ADD with ONE and ZERO switching it off.
    const struct {
        int op, src, dest;
        int result;
        BOOL enabled;
        D3D11_BLEND_OP d3d_op;
        D3D11_BLEND src_color, dest_color, src_alpha, dest_alpha;
    } blends[] = {
        {GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_COLOR, GRAPHICS_BLEND_DEST_COLOR, 1, TRUE,
         D3D11_BLEND_OP_ADD, D3D11_BLEND_SRC_COLOR, D3D11_BLEND_DEST_COLOR,
         D3D11_BLEND_SRC_ALPHA, D3D11_BLEND_DEST_ALPHA},
        {GRAPHICS_BLEND_SUB, GRAPHICS_BLEND_CONSTANT, GRAPHICS_BLEND_INV_CONSTANT, 1, TRUE,
         D3D11_BLEND_OP_SUBTRACT, D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR,
         D3D11_BLEND_BLEND_FACTOR, D3D11_BLEND_INV_BLEND_FACTOR},
        {GRAPHICS_BLEND_RSUB, GRAPHICS_BLEND_INV_DEST_ALPHA, GRAPHICS_BLEND_ONE, 1, TRUE,
         D3D11_BLEND_OP_REV_SUBTRACT, D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE,
         D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE},
        // An unknown operation changes nothing.
        {99, GRAPHICS_BLEND_ZERO, GRAPHICS_BLEND_ZERO, 0, TRUE, D3D11_BLEND_OP_REV_SUBTRACT,
         D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE, D3D11_BLEND_INV_DEST_ALPHA,
         D3D11_BLEND_ONE},
        {GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_ONE, GRAPHICS_BLEND_ZERO, 1, FALSE,
         D3D11_BLEND_OP_REV_SUBTRACT, D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE,
         D3D11_BLEND_INV_DEST_ALPHA, D3D11_BLEND_ONE},
    };
    for (const auto &b : blends) {
        SCOPED_TRACE(b.op * 100 + b.src * 10 + b.dest);
        EXPECT_EQ(sys_graphics_set_blend(b.op, b.src, b.dest), b.result);
        // A copy of the first target's description, taken after the state has been applied for
        // this row.
        const D3D11_RENDER_TARGET_BLEND_DESC rt = device_state().blend.RenderTarget[0];
        EXPECT_EQ(rt.BlendEnable, b.enabled);
        if (!b.enabled) {
            continue;  // the device reports defaults for the rest
        }
        EXPECT_EQ(rt.BlendOp, b.d3d_op);
        EXPECT_EQ(rt.BlendOpAlpha, b.d3d_op);
        EXPECT_EQ(rt.SrcBlend, b.src_color);
        EXPECT_EQ(rt.DestBlend, b.dest_color);
        EXPECT_EQ(rt.SrcBlendAlpha, b.src_alpha);
        EXPECT_EQ(rt.DestBlendAlpha, b.dest_alpha);
    }
    // Separate alpha factors stay in force through the set_blend call that follows, which then
    // changes the colour factors alone.
    EXPECT_EQ(sys_graphics_set_blend_alpha(1, GRAPHICS_BLEND_SRC_COLOR, GRAPHICS_BLEND_ZERO), 1);
    EXPECT_EQ(sys_graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA,
                                     GRAPHICS_BLEND_INV_SRC_ALPHA),
              1);
    D3D11_RENDER_TARGET_BLEND_DESC rt = device_state().blend.RenderTarget[0];
    EXPECT_EQ(rt.SrcBlendAlpha, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(rt.DestBlendAlpha, D3D11_BLEND_ZERO);
    // Switched off, separate alpha gives way to the factors of the last set_blend, so the alpha
    // destination goes from ZERO to INV_SRC_ALPHA. This blend stays set when the test ends.
    EXPECT_EQ(sys_graphics_set_blend_alpha(0, 0, 0), 1);
    rt = device_state().blend.RenderTarget[0];
    EXPECT_EQ(rt.SrcBlendAlpha, D3D11_BLEND_SRC_ALPHA);
    EXPECT_EQ(rt.DestBlendAlpha, D3D11_BLEND_INV_SRC_ALPHA);

    // Only the low four bits name channels, so 0x15 is cut to 0x05, which is red and blue.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_COLOR_WRITE, 0x15);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL, 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL_CW, 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 1);
    s = device_state();
    EXPECT_EQ(s.blend.RenderTarget[0].RenderTargetWriteMask, 0x05);
    // With clockwise faces taken as the front, culling the back removes the counter-clockwise
    // ones.
    EXPECT_EQ(s.raster.CullMode, D3D11_CULL_BACK);
    EXPECT_EQ(s.raster.FrontCounterClockwise, FALSE);
    EXPECT_EQ(s.raster.ScissorEnable, TRUE);
    // A device clear ignores the scissor rectangle and the colour mask, so it may only be used
    // when neither holds anything back. Here both do; after the mask is whole again the clip
    // rectangle alone still forbids it.
    EXPECT_EQ(d3d_state_can_clear(), 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_COLOR_WRITE, 0x0F);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL, 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_FACE_CULL_CW, 1);
    EXPECT_EQ(d3d_state_can_clear(), 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 0);
    EXPECT_EQ(d3d_state_can_clear(), 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_MASK, 0xFF);

    Matrix4f m = mat4_identity;
    // An element off the diagonal, so that neither an identity matrix nor a transposed one could
    // pass for the result.
    m._41 = 5;
    sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_VIEW_MATRIX, &m);
    Matrix4f got = {};
    sys_graphics_get_matrix_param(SYS_GRAPHICS_PARAM_VIEW_MATRIX, &got);
    EXPECT_EQ(got._41, 5);
    sys_graphics_set_matrix_param(SYS_GRAPHICS_PARAM_VIEW_MATRIX, &mat4_identity);
    EXPECT_EQ(sys_graphics_max_point_size(), 1);
}

// The stored depth and stencil of the window's depth buffer at (x, y), the
// origin at the lower left.  Wine's copy keeps its own packing (stencil in
// the low byte), so the packing is learnt from a point known to hold depth
// 1 and stencil 0.
void depth_at(int x, int y, uint32_t *depth_ret, uint8_t *stencil_ret, int known_x, int known_y)
{
    D3D11_TEXTURE2D_DESC desc;
    d3d_depthbuffer->GetDesc(&desc);
    // A depth buffer cannot be mapped directly, so its contents go through a staging texture.
    // CopyResource needs the same size and format, which come from the description, while a
    // staging texture takes no bind flags.
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    ID3D11Texture2D *staging = nullptr;
    // A failed ASSERT leaves this function with both results unset, and the caller goes on.
    ASSERT_TRUE(SUCCEEDED(d3d_device->CreateTexture2D(&desc, nullptr, &staging)));
    d3d_context->CopyResource(staging, d3d_depthbuffer);
    D3D11_MAPPED_SUBRESOURCE mapped;
    ASSERT_TRUE(SUCCEEDED(d3d_context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped)));
    // Row 0 of the copy is the top one, so y = 0 is found in row 95. RowPitch is in bytes and can
    // be larger than 4 * kWidth.
    auto value_at = [&](int px, int py) {
        return *reinterpret_cast<const uint32_t *>(static_cast<const uint8_t *>(mapped.pData)
                                                   + (kHeight - 1 - py) * mapped.RowPitch + px * 4);
    };
    const uint32_t value = value_at(x, y);
    // Depth 1 with stencil 0 reads as 0xFFFFFF00 when the stencil is in the low byte, and as
    // 0x00FFFFFF when it is in the high one.
    const bool stencil_low = value_at(known_x, known_y) == 0xFFFFFF00u;
    // Both values were copied out above; mapped.pData is no longer valid after this.
    d3d_context->Unmap(staging, 0);
    staging->Release();
    *depth_ret = stencil_low ? value >> 8 : value & 0xFFFFFF;
    *stencil_ret = static_cast<uint8_t>(stencil_low ? value : value >> 24);
}

// Clears within a clip rectangle and then with a colour channel masked, compares the stored
// colour, depth and stencil with what a plain clear would leave, and checks that the state set
// beforehand is still in force.
TEST_F(D3DDeviceTest, ClearInsideAClipRectangleDrawsAsAPlainClear)
{
    // Gives the whole target known contents, depth 1 and stencil 0 included, for the points
    // outside the rectangle to keep.
    clear_to(0, 0, 0, 1);
    // Covers x from 10 to 39 and y from 20 to 59; the points below lie on both sides of these
    // edges.
    sys_graphics_set_clip_region(10, 20, 30, 40);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 1);
    // Differs from the stencil value cleared to below, so a clear that left its own reference
    // behind would be noticed.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 7);
    // A partial viewport does not narrow a clear.
    sys_graphics_set_viewport(0, 0, 16, 16);
    const Vector4f color = {0, 1, 0, 1};
    const float depth = 0.25f;
    // A stencil value above eight bits is cut to its low byte: 0x1C3 is stored as 0xC3.
    sys_graphics_clear(&color, &depth, 0x1C3);

    std::vector<uint8_t> pixels(kWidth * kHeight * 4);
    ASSERT_EQ(sys_graphics_read_pixels(0, 0, kWidth, kHeight, kWidth, pixels.data()), 1);
    const struct {
        int x, y;
        bool inside;
    } points[] = {
        {10, 20, true}, {39, 59, true}, {25, 40, true}, {9, 20, false},
        {10, 19, false}, {40, 59, false}, {39, 60, false}, {100, 80, false},
    };
    for (const auto &p : points) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const Pixel expected = p.inside ? Pixel{0, 255, 0, 255} : Pixel{0, 0, 0, 255};
        EXPECT_EQ(pixel_at(pixels.data(), kWidth, p.x, p.y), expected);
        uint32_t stored_depth;
        uint8_t stored_stencil;
        // (100, 80) is outside the rectangle and so still holds the depth 1 and stencil 0 that
        // depth_at needs to learn the packing.
        depth_at(p.x, p.y, &stored_depth, &stored_stencil, 100, 80);
        // 0.25 of 2^24 - 1 rounds to 0x400000 (within one step); outside, 1.0.
        EXPECT_NEAR(double(stored_depth), p.inside ? 0x400000 : 0xFFFFFF, 2);
        EXPECT_EQ(stored_stencil, p.inside ? 0xC3 : 0);
    }

    // Everything the clear touched is as before.
    const DeviceState s = device_state();
    EXPECT_EQ(s.scissor.left, 10);
    // The rectangle ends at y = 20 + 40 = 60, so its top is in row 36.
    EXPECT_EQ(s.scissor.top, kHeight - 60);
    EXPECT_EQ(s.raster.ScissorEnable, TRUE);
    EXPECT_EQ(s.viewport.Width, 16);
    EXPECT_EQ(s.viewport.TopLeftY, kHeight - 16);
    EXPECT_EQ(s.stencil_ref, 7u);
    EXPECT_EQ(s.blend.RenderTarget[0].RenderTargetWriteMask, 0x0F);
    EXPECT_EQ(s.blend.RenderTarget[0].BlendEnable, TRUE);
    // Direct3D writes depth from a draw only while the depth test is on, so finding it off shows
    // that the clear's own setting was taken back.
    EXPECT_EQ(s.depthstencil.DepthEnable, FALSE);

    // A masked colour channel also clears by drawing, leaving that channel.
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 0);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_COLOR_WRITE, 0x0D);  // no green
    const Vector4f white = {1, 1, 1, 1};
    // Without a depth pointer just the colour is cleared.
    sys_graphics_clear(&white, nullptr, 0);
    ASSERT_EQ(sys_graphics_read_pixels(0, 0, kWidth, kHeight, kWidth, pixels.data()), 1);
    // This point was green from the first clear and keeps that 255, so white results although
    // green was not written. The next point was black, keeps green at 0 and turns magenta.
    EXPECT_EQ(pixel_at(pixels.data(), kWidth, 25, 40), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel_at(pixels.data(), kWidth, 100, 80), (Pixel{255, 0, 255, 255}));
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_COLOR_WRITE, 0x0F);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_STENCIL_REFERENCE, 0);
    sys_graphics_set_viewport(0, 0, kWidth, kHeight);
}

// A new device's scissor rectangle is empty: a clip rectangle that covers
// the whole target (as the game sets it) must still reach the device, or
// every clipped draw of the first frames after the window opens vanishes.
TEST_F(D3DDeviceTest, WholeTargetClipOnANewDeviceDraws)
{
    // Closing first matters: setting the mode on an open window would keep the device, and with it
    // a scissor rectangle set earlier.
    windows_close_window();
    open_window();
    // Not clipped, so the device clears directly and no scissor rectangle is involved. The blue
    // shows if the red clear further down draws nothing.
    clear_to(0, 0, 1, 1);
    sys_graphics_set_clip_region(0, 0, kWidth, kHeight);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 1);
    const DeviceState s = device_state();
    EXPECT_EQ(s.scissor.right, kWidth);
    EXPECT_EQ(s.scissor.bottom, kHeight);
    // Clipped, the clear draws its quad through the scissor test.
    clear_to(1, 0, 0, 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 0);
    // Two opposite corners and the middle, so a rectangle that is empty, shifted or too small
    // shows up.
    for (const auto &[x, y] :
         {std::pair{0, 0}, std::pair{kWidth / 2, kHeight / 2}, std::pair{kWidth - 1, kHeight - 1}}) {
        uint8_t pixel[4];
        ASSERT_EQ(sys_graphics_read_pixels(x, y, 1, 1, 1, pixel), 1);
        EXPECT_EQ(Pixel(pixel, pixel + 4), (Pixel{255, 0, 0, 255})) << x << "," << y;
    }
}

// Fixed colours are clamped to 0..1 before they tint a draw: a vertex
// colour of 128 times 2 stays 128 (the target would clamp 256 to 255
// only).  Blended over black, alpha 0.5 halves the colour.
TEST_F(D3DDeviceTest, FixedColoursAreClamped)
{
    // Goes through the engine's public calls, since the fixed colour takes effect in a real draw.
    // The projection maps one unit to one pixel, so the vertex positions below are window
    // coordinates.
    graphics_set_viewport(0, 0, kWidth, kHeight);
    graphics_set_parallel_projection(0, kWidth, 0, kHeight, -1, 1);
    graphics_set_view_matrix(&mat4_identity);
    graphics_set_model_matrix(&mat4_identity);
    graphics_set_blend(GRAPHICS_BLEND_ADD, GRAPHICS_BLEND_SRC_ALPHA, GRAPHICS_BLEND_INV_SRC_ALPHA);
    // The vertex colour is 128 throughout. Alpha 0.5 gives 128 * 0.5 = 64 over black, a negative
    // part counts as 0, and so does NaN, which plain comparisons could let through. The last row
    // leaves the fixed colour white for whatever follows.
    const struct {
        Vector4f color;
        Pixel expected;
    } cases[] = {
        {{2, 1, 1, 1}, {128, 128, 128, 255}},
        {{1, 1, 1, 0.5f}, {64, 64, 64, 255}},
        {{1, -1, 2, 1}, {128, 0, 128, 255}},
        {{NAN, 1, 0, 1}, {0, 128, 0, 255}},
        {{1, 1, 1, 1}, {128, 128, 128, 255}},
    };
    // The layout has to agree with the format list: two floats fill bytes 0 to 7, the colour
    // starts at 8, and a vertex takes 12 bytes.
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
    };
    const Vertex quad[4] = {{8, 8, 128, 128, 128, 255}, {24, 8, 128, 128, 128, 255},
                            {24, 24, 128, 128, 128, 255}, {8, 24, 128, 128, 128, 255}};
    // The list of attributes ends with a zero.
    const uint32_t format[] = {graphics_vertex_format(GRAPHICS_VERTEX_POSITION_2F, 0),
                               graphics_vertex_format(GRAPHICS_VERTEX_COLOR_4NUB, 8), 0};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.color.x + c.color.y * 10 + c.color.z * 100 + c.color.w * 1000);
        clear_to(0, 0, 0, 1);
        graphics_set_fixed_color(&c.color);
        graphics_draw_vertices(GRAPHICS_PRIMITIVE_QUADS, quad, format, sizeof(Vertex), 4);
        uint8_t pixel[4];
        // (16, 16) is the middle of the quad from 8 to 24, away from its edges. Alpha reads as 255
        // from the window even where blending gives 0.5 * 0.5 + 0.5 = 0.75.
        ASSERT_EQ(sys_graphics_read_pixels(16, 16, 1, 1, 1, pixel), 1);
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(pixel[i], c.expected[i], 2) << "channel " << i;
        }
    }
}

/*------------------------------- Textures -------------------------------*/

TEST_F(D3DDeviceTest, TextureFormatsLocksAndUnits)
{
    struct Case {
        TextureFormat format;
        std::vector<uint8_t> data;  // one pixel (a palette image: palette first)
        Pixel expected;
    };
    std::vector<uint8_t> palette_image(1024 + 1, 0);
    const uint8_t entry[4] = {9, 8, 7, 6};
    std::memcpy(&palette_image[4 * 3], entry, 4);
    palette_image[1024] = 3;
    const Case cases[] = {
        {TEX_FORMAT_RGBA8888, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {TEX_FORMAT_BGRA8888, {10, 20, 30, 40}, {30, 20, 10, 40}},
        // 16-bit pixels, little-endian; engine formats hold red in bits 0-4,
        // the BGR ones blue.
        {TEX_FORMAT_RGB565, {0x1F, 0x00}, {255, 0, 0, 255}},
        {TEX_FORMAT_BGR565, {0x1F, 0x00}, {0, 0, 255, 255}},
        {TEX_FORMAT_RGBA5551, {0x1F, 0x80}, {255, 0, 0, 255}},
        {TEX_FORMAT_BGRA5551, {0x1F, 0x00}, {0, 0, 255, 0}},
        {TEX_FORMAT_RGBA4444, {0x0F, 0x20}, {255, 0, 0, 34}},
        {TEX_FORMAT_BGRA4444, {0x0F, 0x20}, {0, 0, 255, 34}},
        {TEX_FORMAT_A8, {0x80}, {255, 255, 255, 0x80}},
        {TEX_FORMAT_L8, {0x80}, {0x80, 0x80, 0x80, 255}},
        {TEX_FORMAT_PALETTE8_RGBA8888, palette_image, {9, 8, 7, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const int32_t offset = 0, size = int32_t(c.data.size());
        SysTexture *t = sys_texture_create(1, 1, c.format, 1, const_cast<uint8_t *>(c.data.data()),
                                           1, &offset, &size, 0, 0, 0);
        ASSERT_NE(t, nullptr);
        const auto *pixel = static_cast<const uint8_t *>(
            sys_texture_lock(t, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 1, 1));
        ASSERT_NE(pixel, nullptr);
        for (int i = 0; i < 4; i++) {
            EXPECT_NEAR(pixel[i], c.expected[i], 1) << "channel " << i;
        }
        sys_texture_unlock(t, 0);
        sys_texture_destroy(t);
    }

    // PSP and PVRTC formats cannot be made.
    uint8_t any[64] = {};
    const int32_t zero = 0, size = 64;
    EXPECT_EQ(sys_texture_create(4, 4, TEX_FORMAT_PVRTC4_RGBA, 1, any, 4, &zero, &size, 0, 0, 0),
              nullptr);
    EXPECT_EQ(sys_texture_create(4, 4, TEX_FORMAT_PSP_RGBA8888, 1, any, 4, &zero, &size, 0, 0, 0),
              nullptr);
    // DXT1 is sampled with alpha 1.
    SysTexture *dxt1 = sys_texture_create(4, 4, TEX_FORMAT_S3TC_DXT1, 1, any, 4, &zero, &size, 0,
                                          0, 0);
    ASSERT_NE(dxt1, nullptr);
    EXPECT_EQ(d3d_texture_from(dxt1)->color_type, TEXCOLOR_RGB);
    sys_texture_destroy(dxt1);

    // Generated mipmaps: any size at 10_0 and above, powers of two below.
    const D3D_FEATURE_LEVEL level = d3d_feature_level;
    const struct {
        D3D_FEATURE_LEVEL level;
        int width, height;
        UINT levels;
        int has_mipmaps;  // set whenever the device generates them
    } mipmaps[] = {
        {D3D_FEATURE_LEVEL_11_0, 100, 60, 7, 1},
        {D3D_FEATURE_LEVEL_9_3, 100, 60, 1, 0},
        {D3D_FEATURE_LEVEL_9_3, 64, 16, 7, 1},
        {D3D_FEATURE_LEVEL_11_0, 1, 1, 1, 1},
    };
    for (const auto &m : mipmaps) {
        SCOPED_TRACE(m.width);
        d3d_feature_level = m.level;
        std::vector<uint8_t> pixels(size_t(m.width) * m.height * 4, 0x40);
        const int32_t bytes = int32_t(pixels.size());
        SysTexture *t = sys_texture_create(m.width, m.height, TEX_FORMAT_RGBA8888, 1,
                                           pixels.data(), m.width, &zero, &bytes, 1, 0, 0);
        d3d_feature_level = level;
        ASSERT_NE(t, nullptr);
        D3D11_TEXTURE2D_DESC desc;
        d3d_texture_from(t)->d3d_tex->GetDesc(&desc);
        EXPECT_EQ(desc.MipLevels, m.levels);
        EXPECT_EQ(sys_texture_has_mipmaps(t), m.has_mipmaps);
        sys_texture_destroy(t);
    }

    // Locks: zeros for a texture without data, a write-back that sticks,
    // and no read for a discarding lock.
    SysTexture *t = sys_texture_create(2, 2, TEX_FORMAT_RGBA8888, 0, nullptr, 2, nullptr, nullptr,
                                       0, 0, 0);
    ASSERT_NE(t, nullptr);
    auto *lock = static_cast<uint8_t *>(sys_texture_lock(t, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 2, 2));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(lock, lock + 16), std::vector<uint8_t>(16, 0));
    for (int i = 0; i < 16; i++) {
        lock[i] = uint8_t(i + 1);
    }
    sys_texture_unlock(t, 1);
    lock = static_cast<uint8_t *>(sys_texture_lock(t, SYS_TEXTURE_LOCK_NORMAL, 1, 1, 1, 1));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Pixel(lock, lock + 4), (Pixel{13, 14, 15, 16}));
    sys_texture_unlock(t, 0);

    // Units: 16 of them; a texture moves to the unit last applied; one
    // destroyed leaves no unit holding it.
    EXPECT_EQ(sys_texture_num_units(), 16);
    sys_texture_apply(16, t);
    EXPECT_EQ(d3d_texture_from(t)->bound_unit, -1);
    sys_texture_apply(0, t);
    sys_texture_apply(3, t);
    EXPECT_EQ(d3d_texture_from(t)->bound_unit, 3);
    EXPECT_EQ(d3d_get_current_texture(), d3d_texture_from(t));
    sys_texture_destroy(t);
    EXPECT_EQ(d3d_get_current_texture(), nullptr);
    ID3D11ShaderResourceView *view = reinterpret_cast<ID3D11ShaderResourceView *>(1);
    d3d_context->PSGetShaderResources(3, 1, &view);
    EXPECT_EQ(view, nullptr);

    // A grab reaching left of the target leaves those columns transparent
    // black; the rest holds the target's pixels as stored (alpha 0.5 as 128).
    clear_to(0, 0, 1, 0.5f);
    SysTexture *grab = sys_texture_grab(-2, 5, 4, 2, 1, 0, 0);
    ASSERT_NE(grab, nullptr);
    uint8_t grabbed[4 * 2 * 4];
    ASSERT_EQ(d3d_read_texture(d3d_texture_from(grab)->d3d_tex, 0, 0, 0, 0, 4, 2, 4, grabbed), 1);
    for (int y = 0; y < 2; y++) {
        for (int x = 0; x < 4; x++) {
            EXPECT_EQ(pixel_at(grabbed, 4, x, y),
                      x < 2 ? (Pixel{0, 0, 0, 0}) : (Pixel{0, 0, 255, 128}))
                << x << "," << y;
        }
    }
    // It counts as RGB: a lock reads alpha 255 everywhere.
    lock = static_cast<uint8_t *>(sys_texture_lock(grab, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 1, 1));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(Pixel(lock, lock + 4), (Pixel{0, 0, 0, 255}));
    sys_texture_unlock(grab, 0);
    sys_texture_destroy(grab);
}

/*----------------------------- Frame buffers ----------------------------*/

TEST_F(D3DDeviceTest, FrameBuffersDepthReadBackAndBinding)
{
    const struct {
        FramebufferColorType type;
        int depth, stencil;
        DXGI_FORMAT depth_format;  // UNKNOWN: no depth buffer
        uint8_t alpha_read;        // of a clear with alpha 0.5
    } cases[] = {
        {FBCOLOR_RGB8, 0, 0, DXGI_FORMAT_UNKNOWN, 255},
        {FBCOLOR_RGBA8, 0, 8, DXGI_FORMAT_D24_UNORM_S8_UINT, 128},
        {FBCOLOR_RGBA8, 16, 0, DXGI_FORMAT_D16_UNORM, 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth * 100 + c.stencil);
        auto *fb = d3d_framebuffer_from(sys_framebuffer_create(32, 16, c.type, c.depth, c.stencil));
        ASSERT_NE(fb, nullptr);
        if (c.depth_format == DXGI_FORMAT_UNKNOWN) {
            EXPECT_EQ(fb->depth_buffer, nullptr);
        } else {
            ASSERT_NE(fb->depth_buffer, nullptr);
            D3D11_TEXTURE2D_DESC desc;
            fb->depth_buffer->GetDesc(&desc);
            EXPECT_EQ(desc.Format, c.depth_format);
        }
        sys_framebuffer_bind(reinterpret_cast<SysFramebuffer *>(fb));
        EXPECT_EQ(d3d_get_render_target(), fb->color_buffer);
        clear_to(1, 0, 0, 0.5f);
        uint8_t pixel[4];
        ASSERT_EQ(sys_graphics_read_pixels(31, 15, 1, 1, 1, pixel), 1);
        EXPECT_EQ(Pixel(pixel, pixel + 4), (Pixel{255, 0, 0, c.alpha_read}));
        // Destroying the bound frame buffer binds the window again.
        sys_framebuffer_destroy(reinterpret_cast<SysFramebuffer *>(fb));
        EXPECT_EQ(d3d_get_current_framebuffer(), nullptr);
        EXPECT_EQ(d3d_get_render_target(), d3d_default_rendertarget);
    }
    EXPECT_EQ(sys_framebuffer_create(8, 8, static_cast<FramebufferColorType>(3), 0, 0), nullptr);
    EXPECT_EQ(sys_framebuffer_create(8, 8, FBCOLOR_RGBA8, 24, 9), nullptr);

    // The frame buffer's texture locks in the engine's orientation: the
    // bottom rows (cleared inside a clip rectangle) come first.
    SysFramebuffer *fb = sys_framebuffer_create(4, 4, FBCOLOR_RGBA8, 0, 0);
    ASSERT_NE(fb, nullptr);
    sys_framebuffer_bind(fb);
    clear_to(0, 0, 0, 1);
    sys_graphics_set_clip_region(0, 0, 4, 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 1);
    clear_to(1, 1, 1, 1);
    sys_graphics_set_int_param(SYS_GRAPHICS_PARAM_CLIP, 0);
    SysTexture *texture = sys_framebuffer_get_texture(fb);
    EXPECT_EQ(d3d_texture_from(texture)->is_framebuffer, 1);
    const auto *lock =
        static_cast<const uint8_t *>(sys_texture_lock(texture, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 4, 4));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(pixel_at(lock, 4, 2, 0), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixel_at(lock, 4, 2, 1), (Pixel{0, 0, 0, 255}));
    sys_texture_unlock(texture, 0);
    sys_texture_apply(1, texture);
    sys_framebuffer_destroy(fb);
    ID3D11ShaderResourceView *view = reinterpret_cast<ID3D11ShaderResourceView *>(1);
    d3d_context->PSGetShaderResources(1, 1, &view);
    EXPECT_EQ(view, nullptr);
    sys_graphics_set_clip_region(0, 0, kWidth, kHeight);
}

/*--------------------------- An older device ----------------------------*/

TEST_F(D3DDeviceTest, ObjectsOfAnOlderDeviceAreInert)
{
    uint8_t pixels[16] = {};
    const int32_t zero = 0, size = 16;
    SysTexture *texture =
        sys_texture_create(2, 2, TEX_FORMAT_RGBA8888, 1, pixels, 2, &zero, &size, 0, 0, 0);
    SysFramebuffer *fb = sys_framebuffer_create(8, 8, FBCOLOR_RGBA8, 0, 0);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(fb, nullptr);
    const unsigned int generation = d3d_device_generation;

    // Replacing the window re-creates the context.
    windows_close_window();
    open_window();
    ASSERT_EQ(d3d_device_generation, generation + 1);

    EXPECT_EQ(sys_texture_lock(texture, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 2, 2), nullptr);
    sys_texture_apply(0, texture);
    EXPECT_EQ(d3d_get_current_texture(), nullptr);
    sys_texture_set_repeat(texture, 0, 0);
    sys_texture_set_antialias(texture, 0);
    sys_framebuffer_bind(fb);
    EXPECT_EQ(d3d_get_current_framebuffer(), nullptr);
    EXPECT_EQ(d3d_get_render_target(), d3d_default_rendertarget);
    sys_framebuffer_destroy(fb);
    sys_texture_destroy(texture);

    // New objects work as ever.
    texture = sys_texture_create(2, 2, TEX_FORMAT_RGBA8888, 1, pixels, 2, &zero, &size, 0, 0, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(sys_texture_lock(texture, SYS_TEXTURE_LOCK_NORMAL, 0, 0, 2, 2), nullptr);
    sys_texture_unlock(texture, 0);
    sys_texture_destroy(texture);
}

}  // namespace
