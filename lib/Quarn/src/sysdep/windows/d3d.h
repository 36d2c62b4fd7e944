#pragma once

// Shared state and functions of the Direct3D 11 back end: the device and its
// frames, render state, textures and frame buffers.  The shader side
// (default shaders, input layouts, primitives, shader objects) declares its
// own in d3d-shader.h.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <d3d11.h>
#include <d3dcompiler.h>

#include <cstdint>

#include <quarn/pixformat.h>

#include "sysdep/sys-graphics.h"
#include "sysdep/texcolor.h"

struct D3DSysPrimitive;

/*----------------------------- Module state -----------------------------*/

typedef HRESULT(WINAPI *D3DReflectFunc)(const void *data, SIZE_T size, REFIID riid,
                                        void **reflector);

extern HMODULE d3d11_handle;
extern PFN_D3D11_CREATE_DEVICE_AND_SWAP_CHAIN p_D3D11CreateDeviceAndSwapChain;
extern HMODULE d3dcompiler_handle;
extern const char *d3dcompiler_name;  // null when no compiler library is loaded
extern pD3DCompile p_D3DCompile;
extern D3DReflectFunc p_D3DReflect;

extern ID3D11Device *d3d_device;  // null when there is no context
extern ID3D11DeviceContext *d3d_context;
extern IDXGISwapChain *d3d_swapchain;
extern D3D_FEATURE_LEVEL d3d_feature_level;
// Counts successful context creations; objects of another generation are inert.
extern unsigned int d3d_device_generation;
extern ID3D11Texture2D *d3d_default_rendertarget;
extern ID3D11RenderTargetView *d3d_default_rtview;
extern ID3D11Texture2D *d3d_depthbuffer;
extern ID3D11DepthStencilView *d3d_depthview;
extern DXGI_FORMAT d3d_depthformat;  // DXGI_FORMAT_UNKNOWN without a depth buffer

/*------------------------------- Objects --------------------------------*/

struct D3DSysTexture {
    unsigned int generation;
    ID3D11Texture2D *d3d_tex;
    ID3D11ShaderResourceView *d3d_srv;
    ID3D11SamplerState *d3d_sampler;  // may be null
    int width, height;
    uint8_t color_type;      // TEXCOLOR_*
    uint8_t is_framebuffer;  // a frame buffer's colour buffer, sampled upside down
    uint8_t auto_mipmaps;    // the device generates the mip levels
    uint8_t has_mipmaps;     // more than one level
    uint8_t repeat_u, repeat_v;
    uint8_t antialias;
    uint8_t empty;  // no pixel data was ever given; a lock reads zeros
    int bound_unit;  // -1 when applied to no unit
    void *lock_buf;
    SysTextureLockMode lock_mode;
};

struct D3DSysFramebuffer {
    unsigned int generation;
    ID3D11Texture2D *color_buffer;
    ID3D11Texture2D *depth_buffer;  // null when none
    ID3D11RenderTargetView *color_view;
    ID3D11DepthStencilView *depth_view;  // null when none
    int width, height;
    D3DSysTexture texture;  // the colour buffer as a texture
};

inline D3DSysTexture *d3d_texture(SysTexture *texture)
{
    return reinterpret_cast<D3DSysTexture *>(texture);
}
inline D3DSysFramebuffer *d3d_framebuffer(SysFramebuffer *framebuffer)
{
    return reinterpret_cast<D3DSysFramebuffer *>(framebuffer);
}

/*---------------------- Library, context and frames ---------------------*/

int d3d_open_library(void);
void d3d_close_library(void);
int d3d_create_context(HWND window, int width, int height, int depth_bits, int stencil_bits,
                       int samples);
void d3d_destroy_context(void);
void d3d_resize_window(void);
void d3d_start_frame(void);
void d3d_finish_frame(void);
void d3d_sync(void);

// Replaces the loader of the runtime and compiler libraries (null restores
// LoadLibrary), so that tests can offer a machine with some of them missing.
void d3d_set_library_loader_for_test(HMODULE (*loader)(const char *name));

/*-------------------------------- Helpers -------------------------------*/

const char *d3d_strerror(HRESULT result);
int d3d_check_format_support(DXGI_FORMAT format, UINT usage);
int d3d_format_bpp(DXGI_FORMAT format);
DXGI_FORMAT d3d_depth_stencil_format(int depth_bits, int stencil_bits);
// Converter from a render-target format to RGBA8888; null for none.
PixelConvertFunc d3d_get_pixel_converter(DXGI_FORMAT format);
// Binds one render target; a null `rtv` binds the window's back buffer and
// its depth-stencil view instead.
void d3d_set_render_target(ID3D11RenderTargetView *rtv, ID3D11DepthStencilView *dsv);
// The texture behind the bound render target (borrowed); null when none.
ID3D11Texture2D *d3d_get_render_target(void);
// Reads a rectangle of `texture` as RGBA8888, `stride` pixels a row; with
// `flip_y` the rectangle counts from the bottom and the buffer starts with
// its bottom row.  1 on success (also when nothing is to be read).
int d3d_read_texture(ID3D11Texture2D *texture, int flip_y, int r8_is_alpha, int x, int y, int w,
                     int h, int stride, void *buffer);

/*------------------------------ Render state ----------------------------*/

void d3d_state_init(int width, int height);
void d3d_state_cleanup(void);
void d3d_state_handle_resize(int width, int height);
void d3d_state_apply(void);
void d3d_state_set_shader(const D3DSysPrimitive *primitive);
int d3d_state_can_clear(void);
void d3d_state_safe_clear(const Vector4f *color, const float *depth, uint8_t stencil);

/*------------------------ Textures and frame buffers --------------------*/

void d3d_texture_init(void);
D3DSysTexture *d3d_get_current_texture(void);
void d3d_framebuffer_init(void);
D3DSysFramebuffer *d3d_get_current_framebuffer(void);

/*------------------------------ Operations ------------------------------*/

#define QUARN_D3D_DECLARE_OPERATION(result, name, params, args) result d3d_sys_##name params;
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_D3D_DECLARE_OPERATION)
#undef QUARN_D3D_DECLARE_OPERATION

extern const SysGraphicsBackend d3d_backend;
