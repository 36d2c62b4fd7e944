// Frame buffers of the Direct3D 11 back end: an off-screen colour target,
// optionally with a depth-stencil buffer, drawn afterwards as a texture.

#include <quarn/memory.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// Keeps off-screen render targets whose colour buffer is also a shader resource, so a finished
// picture can be sampled as a texture. Each object is stamped with the device generation at
// creation; bind and destroy check that stamp before they touch its interfaces, which belong to
// one device. The pointer below names the bound target, null standing for the window, and bind, or
// destroying the bound one, moves it together with the device state.
D3DSysFramebuffer *current_framebuffer;

// False for null and for anything created on an earlier device, whose interfaces must not reach
// the present one.
bool current(const D3DSysFramebuffer *framebuffer)
{
    return framebuffer && framebuffer->generation == d3d_device_generation && d3d_device;
}

// Also cleans up after a half-finished creation, when later members are still null from the
// cleared allocation. The texture's d3d_tex is skipped because it is the colour buffer again,
// without a reference of its own.
void release_all(D3DSysFramebuffer *framebuffer)
{
    d3d_release(framebuffer->depth_view);
    d3d_release(framebuffer->depth_buffer);
    d3d_release(framebuffer->texture.d3d_sampler);
    d3d_release(framebuffer->texture.d3d_srv);
    d3d_release(framebuffer->color_view);
    d3d_release(framebuffer->color_buffer);
}

void bind_window(void)
{
    d3d_set_render_target(nullptr, nullptr);
    current_framebuffer = nullptr;
    d3d_state_handle_target_change();
}

}  // namespace

void d3d_framebuffer_init(void)
{
    current_framebuffer = nullptr;
}

D3DSysFramebuffer *d3d_get_current_framebuffer(void)
{
    return current_framebuffer;
}

int d3d_sys_framebuffer_supported(void)
{
    return 1;
}

D3DSysFramebuffer *d3d_sys_framebuffer_create(int width, int height,
                                              FramebufferColorType color_type, int depth_bits,
                                              int stencil_bits)
{
    if ((color_type != FBCOLOR_RGB8 && color_type != FBCOLOR_RGBA8) || !d3d_device || width <= 0
        || height <= 0) {
        return nullptr;
    }
    auto *framebuffer = static_cast<D3DSysFramebuffer *>(
        mem_alloc(sizeof(D3DSysFramebuffer), 0, MEM_ALLOC_CLEAR));
    if (!framebuffer) {
        return nullptr;
    }
    framebuffer->generation = d3d_device_generation;
    framebuffer->width = width;
    framebuffer->height = height;
    D3DSysTexture &texture = framebuffer->texture;
    texture.generation = d3d_device_generation;
    texture.width = width;
    texture.height = height;
    // RGB8 gets the same four-channel storage as RGBA8, as DXGI has no 24-bit RGB format; only
    // this field keeps the difference.
    texture.color_type = color_type == FBCOLOR_RGB8 ? TEXCOLOR_RGB : TEXCOLOR_RGBA;
    texture.is_framebuffer = 1;
    texture.empty = 1;
    // Cleared memory would read as unit 0, so "not bound" has to be set explicitly.
    texture.bound_unit = -1;

    D3D11_TEXTURE2D_DESC desc = {};
    desc.Width = static_cast<UINT>(width);
    desc.Height = static_cast<UINT>(height);
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    desc.SampleDesc.Count = 1;
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.BindFlags = D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE;
    bool ok =
        SUCCEEDED(d3d_device->CreateTexture2D(&desc, nullptr, &framebuffer->color_buffer))
        && SUCCEEDED(d3d_device->CreateRenderTargetView(framebuffer->color_buffer, nullptr,
                                                        &framebuffer->color_view))
        && SUCCEEDED(d3d_device->CreateShaderResourceView(framebuffer->color_buffer, nullptr,
                                                          &texture.d3d_srv));
    texture.d3d_tex = framebuffer->color_buffer;

    // The same description is reused so that size and sample count match the colour target, as
    // Direct3D demands of views bound together. A request for either depth or stencil is enough to
    // get the buffer.
    if (ok && (depth_bits != 0 || stencil_bits != 0)) {
        desc.Format = d3d_depth_stencil_format(depth_bits, stencil_bits);
        desc.BindFlags = D3D11_BIND_DEPTH_STENCIL;
        ok = desc.Format != DXGI_FORMAT_UNKNOWN
             && SUCCEEDED(d3d_device->CreateTexture2D(&desc, nullptr, &framebuffer->depth_buffer))
             && SUCCEEDED(d3d_device->CreateDepthStencilView(framebuffer->depth_buffer, nullptr,
                                                             &framebuffer->depth_view));
    }
    if (ok) {
        // This call creates the sampler, and the pointer it leaves is the test of success.
        d3d_sys_texture_set_antialias(&texture, 1);
        ok = texture.d3d_sampler != nullptr;
    }
    if (!ok) {
        release_all(framebuffer);
        mem_free(framebuffer);
        return nullptr;
    }
    return framebuffer;
}

void d3d_sys_framebuffer_destroy(D3DSysFramebuffer *framebuffer)
{
    if (!framebuffer) {
        return;
    }
    // For a stale generation only the struct itself is freed.
    if (current(framebuffer)) {
        // The window must take over first, or current_framebuffer would point at freed memory.
        if (framebuffer == current_framebuffer) {
            bind_window();
        }
        d3d_texture_unbind(&framebuffer->texture);
        release_all(framebuffer);
    }
    mem_free(framebuffer);
}

void d3d_sys_framebuffer_bind(D3DSysFramebuffer *framebuffer)
{
    if (!d3d_context) {
        return;
    }
    if (!framebuffer) {
        bind_window();
        return;
    }
    // A stale framebuffer leaves the previous target bound.
    if (!current(framebuffer)) {
        return;
    }
    d3d_set_render_target(framebuffer->color_view, framebuffer->depth_view);
    current_framebuffer = framebuffer;
    d3d_state_handle_target_change();
}

D3DSysTexture *d3d_sys_framebuffer_get_texture(D3DSysFramebuffer *framebuffer)
{
    // The texture is embedded, so the pointer is good only until the framebuffer is destroyed.
    return &framebuffer->texture;
}

void d3d_sys_framebuffer_set_antialias(D3DSysFramebuffer *framebuffer, int on)
{
    d3d_sys_texture_set_antialias(&framebuffer->texture, on);
}

void d3d_sys_framebuffer_discard_data(D3DSysFramebuffer *)
{
}
