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
// The bound render target changed: viewport and clip rectangle flip with
// its height.
void d3d_state_handle_target_change(void);
void d3d_state_apply(void);
void d3d_state_set_shader(const D3DSysPrimitive *primitive);
int d3d_state_can_clear(void);
void d3d_state_safe_clear(const Vector4f *color, const float *depth, uint8_t stencil);

/*------------------------ Textures and frame buffers --------------------*/

void d3d_texture_init(void);
D3DSysTexture *d3d_get_current_texture(void);
// Empties every unit the texture is applied to.
void d3d_texture_unbind(const D3DSysTexture *texture);
void d3d_framebuffer_init(void);
D3DSysFramebuffer *d3d_get_current_framebuffer(void);

/*------------------------------ Operations ------------------------------*/

// The renderer operations of the device, state, texture and frame-buffer
// files (the shader side declares its own in d3d-shader.h); d3d_backend
// puts all of them into the dispatch table.
int d3d_sys_framebuffer_supported(void);
D3DSysFramebuffer *d3d_sys_framebuffer_create(int width, int height,
                                              FramebufferColorType color_type, int depth_bits,
                                              int stencil_bits);
void d3d_sys_framebuffer_destroy(D3DSysFramebuffer *framebuffer);
void d3d_sys_framebuffer_bind(D3DSysFramebuffer *framebuffer);
D3DSysTexture *d3d_sys_framebuffer_get_texture(D3DSysFramebuffer *framebuffer);
void d3d_sys_framebuffer_set_antialias(D3DSysFramebuffer *framebuffer, int on);
void d3d_sys_framebuffer_discard_data(D3DSysFramebuffer *framebuffer);

const char *d3d_sys_graphics_renderer_info(void);
void d3d_sys_graphics_clear(const Vector4f *color, const float *depth, unsigned int stencil);
int d3d_sys_graphics_read_pixels(int x, int y, int w, int h, int stride, void *buffer);
void d3d_sys_graphics_set_viewport(int left, int bottom, int width, int height);
void d3d_sys_graphics_set_clip_region(int left, int bottom, int width, int height);
void d3d_sys_graphics_set_depth_range(float near_, float far_);
int d3d_sys_graphics_set_blend(int operation, int src_factor, int dest_factor);
int d3d_sys_graphics_set_blend_alpha(int enable, int src_factor, int dest_factor);
void d3d_sys_graphics_set_int_param(SysGraphicsParam id, int value);
void d3d_sys_graphics_set_float_param(SysGraphicsParam id, float value);
void d3d_sys_graphics_set_vec2_param(SysGraphicsParam id, const Vector2f *value);
void d3d_sys_graphics_set_vec4_param(SysGraphicsParam id, const Vector4f *value);
void d3d_sys_graphics_set_matrix_param(SysGraphicsParam id, const Matrix4f *value);
void d3d_sys_graphics_get_matrix_param(SysGraphicsParam id, Matrix4f *value_ret);
float d3d_sys_graphics_max_point_size(void);

// The OpenGL-only operations, answered as a renderer without them.
int d3d_sys_graphics_set_shader_generator(ShaderSourceCallback *vertex_source_callback,
                                          ShaderSourceCallback *fragment_source_callback,
                                          ShaderKeyCallback *key_callback, int hash_table_size,
                                          int dynamic_resize);
int d3d_sys_graphics_add_shader_uniform(const char *name);
int d3d_sys_graphics_add_shader_attribute(const char *name, int size);
void d3d_sys_graphics_set_shader_uniform_int(int uniform, int value);
void d3d_sys_graphics_set_shader_uniform_float(int uniform, float value);
void d3d_sys_graphics_set_shader_uniform_vec2(int uniform, const Vector2f *value);
void d3d_sys_graphics_set_shader_uniform_vec3(int uniform, const Vector3f *value);
void d3d_sys_graphics_set_shader_uniform_vec4(int uniform, const Vector4f *value);
void d3d_sys_graphics_set_shader_uniform_mat4(int uniform, const Matrix4f *value);

D3DSysTexture *d3d_sys_texture_create(int width, int height, TextureFormat data_format,
                                      int num_levels, void *data, int stride,
                                      const int32_t *level_offsets, const int32_t *level_sizes,
                                      int mipmaps, int mem_flags, int reuse);
void d3d_sys_texture_destroy(D3DSysTexture *texture);
int d3d_sys_texture_width(D3DSysTexture *texture);
int d3d_sys_texture_height(D3DSysTexture *texture);
int d3d_sys_texture_has_mipmaps(D3DSysTexture *texture);
D3DSysTexture *d3d_sys_texture_grab(int x, int y, int w, int h, int readable, int mipmaps,
                                    int mem_flags);
void *d3d_sys_texture_lock(D3DSysTexture *texture, SysTextureLockMode lock_mode, int x, int y,
                           int w, int h);
void d3d_sys_texture_unlock(D3DSysTexture *texture, int update);
void d3d_sys_texture_flush(D3DSysTexture *texture);
void d3d_sys_texture_set_repeat(D3DSysTexture *texture, int repeat_u, int repeat_v);
void d3d_sys_texture_set_antialias(D3DSysTexture *texture, int on);
void d3d_sys_texture_apply(int unit, D3DSysTexture *texture);
int d3d_sys_texture_num_units(void);

// Every renderer operation of the back end, for the dispatch.
extern const SysGraphicsBackend d3d_backend;
