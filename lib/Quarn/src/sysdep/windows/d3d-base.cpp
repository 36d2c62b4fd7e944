// The Direct3D 11 device: loading the runtime and the HLSL compiler, the
// device with its swap chain and default target, frames, clears and
// read-back, and the helpers the other Direct3D files share.

#include <cstdio>
#include <cstring>

#include "sysdep/sys-thread.h"
#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"
#include "sysdep/windows/kernel.h"
#include "sysdep/windows/utf8-wrappers.h"
#include "sysdep/windows/window.h"

// Brings Direct3D 11 up and down and moves frames and pixels through it, with one set of globals
// for the libraries, the device, the swap chain and the default targets. The library is opened
// first, then the context is created, and frames run between d3d_start_frame() and
// d3d_finish_frame(); teardown goes the other way round. The default target is the swap chain's
// back buffer, with a depth buffer of the same size if one was asked for, and a resize remakes
// both. Pixels are read back through a staging copy and converted to 32-bit RGBA.
HMODULE d3d11_handle;
PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN p_D3D11CreateDeviceAndSwapChain;
HMODULE d3dcompiler_handle;
const char *d3dcompiler_name;
pD3DCompile p_D3DCompile;
D3DReflectFunc p_D3DReflect;

ID3D11Device *d3d_device;
ID3D11DeviceContext *d3d_context;
IDXGISwapChain *d3d_swapchain;
D3D_FEATURE_LEVEL d3d_feature_level;
// Goes up once for each context fully created, so a value that differs from a remembered one means
// that the device has been replaced.
unsigned int d3d_device_generation;
ID3D11Texture2D *d3d_default_rendertarget;
ID3D11RenderTargetView *d3d_default_rtview;
ID3D11Texture2D *d3d_depthbuffer;
ID3D11DepthStencilView *d3d_depthview;
// DXGI_FORMAT_UNKNOWN stands for no depth or stencil buffer. Otherwise the format is kept so that
// a resize can remake the buffer alike.
DXGI_FORMAT d3d_depthformat;

namespace {

HMODULE (*library_loader)(const char *name);

HMODULE load_library(const char *name)
{
    return library_loader ? library_loader(name) : LoadLibraryU(name);
}

// Resets the variables without releasing anything, so objects still held must go through
// release_device() first.
void clear_device_variables(void)
{
    d3d_device = nullptr;
    d3d_context = nullptr;
    d3d_swapchain = nullptr;
    d3d_feature_level = static_cast<D3D_FEATURE_LEVEL>(0);
    d3d_depthbuffer = nullptr;
    d3d_depthview = nullptr;
}

// Lets go of the device and what was made with it, newest first.
void release_device(void)
{
    d3d_release(d3d_depthview);
    d3d_release(d3d_depthbuffer);
    d3d_release(d3d_default_rtview);
    d3d_release(d3d_default_rendertarget);
    d3d_release(d3d_swapchain);
    d3d_release(d3d_context);
    d3d_release(d3d_device);
    d3d_depthformat = DXGI_FORMAT_UNKNOWN;
}

// Makes the depth-stencil buffer of the back buffer's size in d3d_depthformat.
void create_depth_buffer(void)
{
    // The size comes from the back buffer because a depth view must match the render target it is
    // bound with. Failure is not returned; d3d_create_context() recognises it by the null
    // d3d_depthview.
    ID3D11Texture2D *back = nullptr;
    if (FAILED(d3d_swapchain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                        reinterpret_cast<void **>(&back)))) {
        return;
    }
    D3D11_TEXTURE2D_DESC back_desc;
    back->GetDesc(&back_desc);
    // GetBuffer() added a reference, and one left behind would make a later ResizeBuffers() fail.
    back->Release();

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = back_desc.Width;
    desc.Height = back_desc.Height;
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = d3d_depthformat;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
    if (FAILED(d3d_device->CreateTexture2D(&desc, nullptr, &d3d_depthbuffer))) {
        d3d_depthbuffer = nullptr;
        return;
    }
    if (FAILED(d3d_device->CreateDepthStencilView(d3d_depthbuffer, nullptr, &d3d_depthview))) {
        d3d_depthview = nullptr;
        d3d_release(d3d_depthbuffer);
    }
}

// Takes the back buffer and its view together: when the view cannot be made, the buffer is let go
// again.
bool get_back_buffer(void)
{
    if (FAILED(d3d_swapchain->GetBuffer(0, __uuidof(ID3D11Texture2D),
                                        reinterpret_cast<void **>(&d3d_default_rendertarget)))) {
        d3d_default_rendertarget = nullptr;
        return false;
    }
    if (FAILED(d3d_device->CreateRenderTargetView(d3d_default_rendertarget, nullptr,
                                                  &d3d_default_rtview))) {
        d3d_default_rtview = nullptr;
        d3d_release(d3d_default_rendertarget);
        return false;
    }
    return true;
}

const char *feature_level_name(D3D_FEATURE_LEVEL level)
{
    switch (level) {
    case D3D_FEATURE_LEVEL_9_1: return "9_1";
    case D3D_FEATURE_LEVEL_9_2: return "9_2";
    case D3D_FEATURE_LEVEL_9_3: return "9_3";
    case D3D_FEATURE_LEVEL_10_0: return "10_0";
    case D3D_FEATURE_LEVEL_10_1: return "10_1";
    case D3D_FEATURE_LEVEL_11_0: return "11_0";
    case D3D_FEATURE_LEVEL_11_1: return "11_1";
    default: return "(unknown)";
    }
}

}  // namespace

/*------------------------------ Library -------------------------------*/

void d3d_set_library_loader_for_test(HMODULE (*loader)(const char *name))
{
    library_loader = loader;
}

// Answers 1 only with the device entry point and one compiler DLL that has both D3DCompile and
// D3DReflect; the compilers are tried newest first.
int d3d_open_library(void)
{
    d3d11_handle = load_library("d3d11.dll");
    if (!d3d11_handle) {
        return 0;
    }
    p_D3D11CreateDeviceAndSwapChain = windows_module_entry<PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN>(
        d3d11_handle, "D3D11CreateDeviceAndSwapChain");
    if (!p_D3D11CreateDeviceAndSwapChain) {
        windows_unload_module(d3d11_handle);
        return 0;
    }
    static const char *const compilers[] = {"d3dcompiler_47.dll", "d3dcompiler_46.dll",
                                            "d3dcompiler_43.dll"};
    for (const char *name : compilers) {
        HMODULE module = load_library(name);
        if (!module) {
            continue;
        }
        p_D3DCompile = windows_module_entry<pD3DCompile>(module, "D3DCompile");
        p_D3DReflect = windows_module_entry<D3DReflectFunc>(module, "D3DReflect");
        if (p_D3DCompile && p_D3DReflect) {
            d3dcompiler_handle = module;
            d3dcompiler_name = name;
            clear_device_variables();
            return 1;
        }
        FreeLibrary(module);
    }
    // A rejected DLL may have supplied one of the two entry points, and that address is no longer
    // valid once the DLL is freed.
    p_D3DCompile = nullptr;
    p_D3DReflect = nullptr;
    d3dcompiler_name = nullptr;
    return 0;
}

// The device must be destroyed before this, as its code lives in the library unloaded here. With
// the creation pointer cleared, d3d_create_context() refuses until the library is opened again.
void d3d_close_library(void)
{
    windows_unload_module(d3dcompiler_handle);
    d3dcompiler_name = nullptr;
    p_D3DCompile = nullptr;
    p_D3DReflect = nullptr;
    windows_unload_module(d3d11_handle);
    p_D3D11CreateDeviceAndSwapChain = nullptr;
}

/*------------------------------ Context -------------------------------*/

int d3d_create_context(HWND window, int width, int height, int depth_bits, int stencil_bits,
                       int samples)
{
    // The globals hold a single device, so a second context needs the first one destroyed.
    if (!p_D3D11CreateDeviceAndSwapChain || d3d_device) {
        return 0;
    }
    // Settled before anything is created, so that an unsupported pair of depth and stencil sizes
    // fails with nothing to undo. Two zeros ask for no buffer at all.
    DXGI_FORMAT depth_format = DXGI_FORMAT_UNKNOWN;
    if (depth_bits != 0 || stencil_bits != 0) {
        depth_format = d3d_depth_stencil_format(depth_bits, stencil_bits);
        if (depth_format == DXGI_FORMAT_UNKNOWN) {
            return 0;
        }
    }

    DXGI_SWAP_CHAIN_DESC desc = {};
    desc.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = samples > 0 ? samples : 1;
    desc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    desc.BufferCount = 1;
    desc.OutputWindow = window;
    desc.Windowed = TRUE;
    desc.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    desc.Flags = DXGI_SWAP_CHAIN_FLAG_ALLOW_MODE_SWITCH;
    if (FAILED(p_D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0,
                                               nullptr, 0, D3D11_SDK_VERSION, &desc,
                                               &d3d_swapchain, &d3d_device, &d3d_feature_level,
                                               &d3d_context))) {
        clear_device_variables();
        return 0;
    }

    d3d_depthformat = depth_format;
    bool ok = get_back_buffer();
    if (ok && d3d_depthformat != DXGI_FORMAT_UNKNOWN) {
        create_depth_buffer();
        ok = d3d_depthview != nullptr;
    }
    if (!ok) {
        release_device();
        clear_device_variables();
        return 0;
    }

    d3d_device_generation++;
    d3d_framebuffer_init();
    d3d_shader_init();
    d3d_state_init(width, height);
    d3d_texture_init();
    return 1;
}

void d3d_destroy_context(void)
{
    if (!d3d_device) {
        return;
    }
    // Objects made from the device are freed while it still exists. ClearState() then drops the
    // context's own references to whatever is bound, before the device itself is released.
    d3d_inputlayout_free_all();
    d3d_primitive_cleanup();
    d3d_shader_cleanup();
    d3d_state_cleanup();
    d3d_context->ClearState();
    release_device();
}

void d3d_resize_window(void)
{
    if (!d3d_device) {
        return;
    }
    // Nothing may still refer to the old back buffer when it is resized.
    d3d_context->OMSetRenderTargets(0, nullptr, nullptr);
    d3d_release(d3d_default_rtview);
    d3d_release(d3d_default_rendertarget);
    // The zeros keep the buffer count and take the size of the window's client area, and
    // DXGI_FORMAT_UNKNOWN keeps the format. The resulting size is therefore read back from the new
    // buffer.
    d3d_swapchain->ResizeBuffers(0, 0, 0, DXGI_FORMAT_UNKNOWN, 0);
    if (get_back_buffer()) {
        D3D11_TEXTURE2D_DESC desc;
        d3d_default_rendertarget->GetDesc(&desc);
        d3d_state_handle_resize(static_cast<int>(desc.Width), static_cast<int>(desc.Height));
    }
    if (d3d_depthformat != DXGI_FORMAT_UNKNOWN) {
        d3d_release(d3d_depthview);
        d3d_release(d3d_depthbuffer);
        create_depth_buffer();
    }
}

/*------------------------------- Frames -------------------------------*/

void d3d_start_frame(void)
{
    // Needed for each frame because d3d_finish_frame() unbinds the target. A null d3d_depthview
    // simply binds no depth buffer.
    if (d3d_context) {
        d3d_context->OMSetRenderTargets(1, &d3d_default_rtview, d3d_depthview);
    }
}

void d3d_finish_frame(void)
{
    if (!d3d_context) {
        return;
    }
    d3d_context->OMSetRenderTargets(0, nullptr, nullptr);
    d3d_swapchain->Present(static_cast<UINT>(windows_vsync_interval()), 0);
}

// Blocks until the GPU has worked through the commands submitted so far. The event query is placed
// behind them, and GetData() answers S_FALSE until it is reached. An error ends the loop as well
// as success, so a lost device does not hang it.
void d3d_sync(void)
{
    if (!d3d_context) {
        return;
    }
    d3d_context->Flush();
    D3D11_QUERY_DESC desc = {D3D11_QUERY_EVENT, 0};
    ID3D11Query *query = nullptr;
    if (FAILED(d3d_device->CreateQuery(&desc, &query))) {
        return;
    }
    ID3D11Asynchronous *async = nullptr;
    if (SUCCEEDED(query->QueryInterface(__uuidof(ID3D11Asynchronous),
                                        reinterpret_cast<void **>(&async)))) {
        d3d_context->End(async);
        while (d3d_context->GetData(async, nullptr, 0, 0) == S_FALSE) {
            sys_thread_yield();
        }
        async->Release();
    }
    query->Release();
}

/*------------------------------- Helpers ------------------------------*/

const char *d3d_strerror(HRESULT result)
{
    static const struct {
        uint32_t code;
        const char *text;
    } texts[] = {
        {0, "Success"},
        {1, "Data not available"},
        {0x80004001, "Not implemented"},
        {0x80004002, "Interface not supported"},
        {0x80004005, "Operation failed"},
        {0x8007000E, "Out of memory"},
        {0x80070057, "Invalid argument"},
        {0x8876021C, "Draw operation still in progress"},
        {0x887A000A, "Draw operation still in progress"},
        {0x8876086C, "Invalid method call"},
        {0x887A0001, "Invalid method call"},
        {0x88760B59, "Invalid data"},
        {0x887C0001, "Too many unique state objects"},
        {0x887C0002, "File not found"},
        {0x887C0003, "Too many unique view objects"},
    };
    for (const auto &entry : texts) {
        // HRESULT is signed, so the cast is what lets failure codes match the table. 0x80070057
        // gives "Invalid argument", while the unlisted 0x887A0005 comes back as "887A0005" in a
        // static buffer that the next unlisted code overwrites.
        if (static_cast<uint32_t>(result) == entry.code) {
            return entry.text;
        }
    }
    static char buffer[10];
    std::snprintf(buffer, sizeof(buffer), "%08X", static_cast<unsigned int>(result));
    return buffer;
}

int d3d_check_format_support(DXGI_FORMAT format, UINT usage)
{
    UINT support = 0;
    return d3d_device && SUCCEEDED(d3d_device->CheckFormatSupport(format, &support))
           && (support & usage) == usage;
}

int d3d_format_bpp(DXGI_FORMAT format)
{
    const int f = static_cast<int>(format);
    if (f == DXGI_FORMAT_B4G4R4A4_UNORM) {
        return 16;
    }
    // BC4 and BC5 lie inside the range but have no run in the table; without this test they would
    // pass for the 16-bit formats that follow them.
    if (f < 1 || f > 93 || (f >= int{DXGI_FORMAT_BC4_TYPELESS} && f <= int{DXGI_FORMAT_BC5_SNORM})) {
        return 0;
    }
    // Bits per pixel from each run of formats of one size to the next.
    static const struct {
        int last;
        int bits;
    } runs[] = {
        {DXGI_FORMAT_R32G32B32A32_SINT, 128}, {DXGI_FORMAT_R32G32B32_SINT, 96},
        {DXGI_FORMAT_X32_TYPELESS_G8X24_UINT, 64}, {DXGI_FORMAT_X24_TYPELESS_G8_UINT, 32},
        {DXGI_FORMAT_R16_SINT, 16}, {DXGI_FORMAT_A8_UNORM, 8},
        {DXGI_FORMAT_R1_UNORM, 1}, {DXGI_FORMAT_G8R8_G8B8_UNORM, 32},
        {DXGI_FORMAT_BC1_UNORM_SRGB, 4}, {DXGI_FORMAT_BC3_UNORM_SRGB, 8},
        {DXGI_FORMAT_B5G5R5A1_UNORM, 16}, {DXGI_FORMAT_B8G8R8X8_UNORM_SRGB, 32},
    };
    // The first run that ends at or after f gives the size. DXGI_FORMAT_R8_UNORM is 61, which is
    // past the 16-bit run ending at 59 and within the run ending at 65, so the answer is 8.
    for (const auto &run : runs) {
        if (f <= run.last) {
            return run.bits;
        }
    }
    return 0;
}

// The tests go from small formats to large, so their order matters. 16 and 0 bits give D16, 24 and
// 0 or 16 and 8 give D24 with stencil, 32 and 0 give D32, and 32 and 8 give the 64-bit format.
// More than 32 depth or 8 stencil bits give DXGI_FORMAT_UNKNOWN.
DXGI_FORMAT d3d_depth_stencil_format(int depth_bits, int stencil_bits)
{
    if (depth_bits <= 16 && stencil_bits == 0) {
        return DXGI_FORMAT_D16_UNORM;
    }
    if (depth_bits <= 24 && stencil_bits <= 8) {
        return DXGI_FORMAT_D24_UNORM_S8_UINT;
    }
    if (stencil_bits == 0 && depth_bits <= 32) {
        return DXGI_FORMAT_D32_FLOAT;
    }
    if (stencil_bits <= 8 && depth_bits <= 32) {
        return DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    }
    return DXGI_FORMAT_UNKNOWN;
}

// Null covers both formats that cannot be converted and R8G8B8A8, which needs no conversion, so
// callers must test for the latter first. R8 is taken as luminance here.
PixelConvertFunc d3d_get_pixel_converter(DXGI_FORMAT format)
{
    switch (format) {
    case DXGI_FORMAT_R8_UNORM: return pixel_convert_l8_rgba8888;
    case DXGI_FORMAT_B5G6R5_UNORM: return pixel_convert_bgr565_rgba8888;
    case DXGI_FORMAT_B5G5R5A1_UNORM: return pixel_convert_bgra5551_rgba8888;
    case DXGI_FORMAT_B8G8R8A8_UNORM:
    case DXGI_FORMAT_B8G8R8X8_UNORM: return pixel_convert_bgra8888_rgba8888;
    case DXGI_FORMAT_B4G4R4A4_UNORM: return pixel_convert_bgra4444_rgba8888;
    default: return nullptr;
    }
}

// A null rtv selects the default target along with its own depth view, and dsv is then ignored.
void d3d_set_render_target(ID3D11RenderTargetView *rtv, ID3D11DepthStencilView *dsv)
{
    if (!rtv) {
        rtv = d3d_default_rtview;
        dsv = d3d_depthview;
    }
    d3d_context->OMSetRenderTargets(1, &rtv, dsv);
}

// The pointer is borrowed: the caller must not release it, and may use it only while the target
// stays bound. Null when nothing is bound, as after d3d_finish_frame().
ID3D11Texture2D *d3d_get_render_target(void)
{
    ID3D11RenderTargetView *view = nullptr;
    d3d_context->OMGetRenderTargets(1, &view, nullptr);
    if (!view) {
        return nullptr;
    }
    ID3D11Resource *resource = nullptr;
    view->GetResource(&resource);
    view->Release();
    if (!resource) {
        return nullptr;
    }
    // The view (and so the render target binding) still holds the texture.
    resource->Release();
    return static_cast<ID3D11Texture2D *>(resource);
}

// Here stride counts destination pixels, not bytes. A negative origin, a null argument or a format
// without a converter answers 0, while an empty rectangle, or one that starts beyond the texture,
// answers 1 and leaves the buffer alone. With flip_y, y counts from the bottom and the bottom row
// is written first.
int d3d_read_texture(ID3D11Texture2D *texture, int flip_y, int r8_is_alpha, int x, int y, int w,
                     int h, int stride, void *buffer)
{
    if (x < 0 || y < 0 || !buffer || !texture) {
        return 0;
    }
    if (w <= 0 || h <= 0) {
        return 1;
    }
    D3D11_TEXTURE2D_DESC desc;
    texture->GetDesc(&desc);
    PixelConvertFunc convert;
    if (desc.Format == DXGI_FORMAT_R8G8B8A8_UNORM) {
        convert = nullptr;
    } else if (desc.Format == DXGI_FORMAT_R8_UNORM) {
        convert = r8_is_alpha ? pixel_convert_a8_rgba8888 : pixel_convert_l8_rgba8888;
    } else if (!(convert = d3d_get_pixel_converter(desc.Format))) {
        return 0;
    }
    const int width = static_cast<int>(desc.Width), height = static_cast<int>(desc.Height);
    if (x >= width || y >= height) {
        return 1;
    }
    // In a texture 100 wide, x 90 and w 30 leave 10 pixels to read. The stride stays as given, so
    // clipped rows still start where the caller expects them.
    if (w > width - x) {
        w = width - x;
    }
    if (h > height - y) {
        h = height - y;
    }

    // The CPU cannot map a default-usage render target, so the pixels pass through a staging
    // texture, which may have no bind flags.
    D3D11_TEXTURE2D_DESC staging_desc = desc;
    staging_desc.Width = static_cast<UINT>(w);
    staging_desc.Height = static_cast<UINT>(h);
    staging_desc.MipLevels = 1;
    staging_desc.ArraySize = 1;
    staging_desc.SampleDesc.Count = 1;
    staging_desc.SampleDesc.Quality = 0;
    staging_desc.Usage = D3D11_USAGE_STAGING;
    staging_desc.BindFlags = 0;
    staging_desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    staging_desc.MiscFlags = 0;
    ID3D11Texture2D *staging = nullptr;
    if (FAILED(d3d_device->CreateTexture2D(&staging_desc, nullptr, &staging))) {
        return 0;
    }
    // CopyResource() needs two textures of equal size and mip count; in other cases just the
    // rectangle is copied from the top mip level.
    if (w == width && h == height && desc.MipLevels == 1) {
        d3d_context->CopyResource(staging, texture);
    } else {
        D3D11_BOX box;
        box.left = static_cast<UINT>(x);
        box.right = static_cast<UINT>(x + w);
        // Direct3D counts rows from the top: with height 100, y 10 and h 20, a flipped read covers
        // rows 70 to 89. As h is already clipped, the top cannot fall below 0.
        box.top = static_cast<UINT>(flip_y ? height - y - h : y);
        box.bottom = box.top + static_cast<UINT>(h);
        box.front = 0;
        box.back = 1;
        d3d_context->CopySubresourceRegion(staging, 0, 0, 0, 0, texture, 0, &box);
    }
    D3D11_MAPPED_SUBRESOURCE mapped;
    if (FAILED(d3d_context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped))) {
        staging->Release();
        return 0;
    }

    const int bpp = convert ? d3d_format_bpp(desc.Format) : 32;
    const auto *src = static_cast<const uint8_t *>(mapped.pData);
    ptrdiff_t step = static_cast<ptrdiff_t>(mapped.RowPitch);
    // Starts at the last row and walks backwards, so three rows with a pitch of 256 bytes are read
    // at offsets 512, 256 and 0.
    if (flip_y) {
        src += step * (h - 1);
        step = -step;
    }
    auto *dest = static_cast<uint8_t *>(buffer);
    // One call can cover the whole block only when neither side has gaps between rows: 64 pixels
    // of 16 bits need a step of exactly 128 bytes. The driver may pad its rows, and a flipped read
    // has a negative step; both go row by row.
    if (stride == w && step == static_cast<ptrdiff_t>(stride) * bpp / 8) {
        const size_t count = static_cast<size_t>(stride) * static_cast<size_t>(h);
        if (convert) {
            convert(dest, src, count);
        } else {
            std::memcpy(dest, src, count * 4);
        }
    } else {
        for (int row = 0; row < h; row++, src += step, dest += static_cast<ptrdiff_t>(stride) * 4) {
            if (convert) {
                convert(dest, src, static_cast<size_t>(w));
            } else {
                std::memcpy(dest, src, static_cast<size_t>(w) * 4);
            }
        }
    }
    d3d_context->Unmap(staging, 0);
    staging->Release();
    return 1;
}

/*------------------------------ Operations ----------------------------*/

const char *d3d_sys_graphics_renderer_info(void)
{
    static char buffer[40];
    std::snprintf(buffer, sizeof(buffer), "Direct3D 11.0, feature level %s",
                  feature_level_name(d3d_feature_level));
    return buffer;
}

// A null color leaves the colour buffer as it is, and a null depth leaves both depth and stencil
// alone. When d3d_state_can_clear() says no, the state code does the whole clear instead.
void d3d_sys_graphics_clear(const Vector4f *color, const float *depth, unsigned int stencil)
{
    if (!d3d_state_can_clear()) {
        d3d_state_safe_clear(color, depth, static_cast<uint8_t>(stencil));
        return;
    }
    ID3D11RenderTargetView *rtv = nullptr;
    ID3D11DepthStencilView *dsv = nullptr;
    // This call adds a reference to each view it returns, which is why both are released at the
    // end.
    d3d_context->OMGetRenderTargets(1, &rtv, &dsv);
    if (color && rtv) {
        const FLOAT rgba[4] = {color->x, color->y, color->z, color->w};
        d3d_context->ClearRenderTargetView(rtv, rgba);
    }
    if (depth && dsv) {
        d3d_context->ClearDepthStencilView(dsv, D3D11_CLEAR_DEPTH | D3D11_CLEAR_STENCIL, *depth,
                                           static_cast<UINT8>(stencil & 0xFF));
    }
    if (rtv) {
        rtv->Release();
    }
    if (dsv) {
        dsv->Release();
    }
}

// Reads from the target bound at the moment, with y counted from the bottom edge, so it must run
// before d3d_finish_frame() unbinds that target.
int d3d_sys_graphics_read_pixels(int x, int y, int w, int h, int stride, void *buffer)
{
    ID3D11Texture2D *target = d3d_get_render_target();
    if (!target || !d3d_read_texture(target, 1, 0, x, y, w, h, stride, buffer)) {
        return 0;
    }
    // The default target and RGB framebuffers have no meaningful alpha, so the copied value is
    // replaced by 255, fully opaque.
    const D3DSysFramebuffer *framebuffer = d3d_get_current_framebuffer();
    if (!framebuffer || framebuffer->texture.color_type == TEXCOLOR_RGB) {
        auto *row = static_cast<uint8_t *>(buffer);
        for (int j = 0; j < h; j++, row += static_cast<ptrdiff_t>(stride) * 4) {
            for (int i = 0; i < w; i++) {
                row[i * 4 + 3] = 255;
            }
        }
    }
    return 1;
}
