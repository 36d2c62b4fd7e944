/*
 * Names the renderer operations once and expands that list twice, into sys_ prototypes for the
 * front end to call and into a table of function pointers with the same signatures, so the two
 * cannot drift apart. Objects come out of the create operations as opaque pointers and go back in
 * to be bound, drawn or destroyed, while render state is set by an id and a value. The display and
 * window functions at the end are ordinary prototypes outside the list, so a back-end table has no
 * entry for them. Adding an operation to the list changes both expansions at once, and each back
 * end then has to supply it.
 */
#pragma once

// The back-end operations beneath the graphics front end.  Every sys_
// operation goes to the renderer of the open display (OpenGL here); the
// window layer supplies the display, frame and window operations.

#include <cstdarg>
#include <cstdint>

#include <quarn/framebuffer.h>
#include <quarn/graphics.h>
#include <quarn/shader.h>
#include <quarn/texture.h>
#include <quarn/vector.h>

// Objects of a back end, opaque to everything above it.
struct SysTexture;
// framebuffer_get_texture() answers a SysTexture for it, which is how rendered output reaches
// operations that take textures, such as texture_apply().
struct SysFramebuffer;
// Built from vertex data plus index data, each with its own element size and count. Drawing takes
// a start and a count, so one primitive can be drawn in parts.
struct SysPrimitive;
// A single stage, built from source or from a binary according to is_binary. Its uniforms are set
// through shader_set_uniform_*, which name the shader; the graphics_set_shader_uniform_*
// operations take no shader and belong with the generator set by graphics_set_shader_generator().
struct SysShader;
// Joins one vertex and one fragment SysShader; shader_pipeline_apply() takes the pair as a unit,
// so the stages are not applied one by one.
struct SysShaderPipeline;

// Answered by sys_graphics_init() through a pointer to const, so the caller reads it and does not
// fill it in.
struct SysGraphicsInfo {
    uint8_t has_windowed_mode;
    int num_devices;
    // The length of modes, which as a bare pointer carries none. With 3 here, modes[0] to modes[2]
    // may be read and nothing beyond.
    int num_modes;
    const GraphicsDisplayModeEntry *modes;
};

// Ids for the graphics_set_*_param operations. An id does not tell its value type and the compiler
// accepts any id with any of the setters, which return nothing, so a mismatched pair is not
// reported to the caller. The values fall into three ranges: matrices from 1, render states from
// 101 and texture state at 201. No id is 0, so a zeroed variable matches none of them.
enum SysGraphicsParam {
    // The three matrices are the only parameters with a getter in the list,
    // graphics_get_matrix_param(). For the others a caller that needs the old value later must
    // remember it.
    SYS_GRAPHICS_PARAM_PROJECTION_MATRIX = 1,
    SYS_GRAPHICS_PARAM_VIEW_MATRIX = 2,
    SYS_GRAPHICS_PARAM_MODEL_MATRIX = 3,
    SYS_GRAPHICS_PARAM_ALPHA_TEST = 101,
    SYS_GRAPHICS_PARAM_ALPHA_TEST_COMPARISON = 102,
    SYS_GRAPHICS_PARAM_ALPHA_REFERENCE = 103,
    // Only the constant colour is set by id. The blend operation and its factors go together
    // through graphics_set_blend(), whose int result leaves room to report a failure.
    SYS_GRAPHICS_PARAM_BLEND_COLOR = 104,
    // Separate from the rectangle, which graphics_set_clip_region() supplies.
    SYS_GRAPHICS_PARAM_CLIP = 105,
    SYS_GRAPHICS_PARAM_COLOR_WRITE = 106,
    // Testing and writing have separate ids, but in OpenGL they are not independent: with the
    // depth test disabled the depth buffer is not updated, even when depth writes are on.
    SYS_GRAPHICS_PARAM_DEPTH_TEST = 107,
    SYS_GRAPHICS_PARAM_DEPTH_TEST_COMPARISON = 108,
    SYS_GRAPHICS_PARAM_DEPTH_WRITE = 109,
    SYS_GRAPHICS_PARAM_FACE_CULL = 110,
    SYS_GRAPHICS_PARAM_FACE_CULL_CW = 111,
    SYS_GRAPHICS_PARAM_FIXED_COLOR = 112,
    SYS_GRAPHICS_PARAM_FOG = 113,
    // The start and end arrive in separate calls, so the range is consistent only after both.
    // Moving 10 to 50 up to 60 to 100 by setting the start first leaves 60 to 50 in between; draw
    // only once both are set.
    SYS_GRAPHICS_PARAM_FOG_START = 114,
    SYS_GRAPHICS_PARAM_FOG_END = 115,
    SYS_GRAPHICS_PARAM_FOG_COLOR = 116,
    SYS_GRAPHICS_PARAM_POINT_SIZE = 117,
    SYS_GRAPHICS_PARAM_STENCIL_TEST = 118,
    // OpenGL's glStencilFunc() takes comparison, reference and mask in one call, while here each
    // has its own id. An OpenGL back end therefore needs the other two values at hand whenever one
    // of them changes.
    SYS_GRAPHICS_PARAM_STENCIL_COMPARISON = 119,
    SYS_GRAPHICS_PARAM_STENCIL_REFERENCE = 120,
    SYS_GRAPHICS_PARAM_STENCIL_MASK = 121,
    // The three outcomes follow the order of glStencilOp(): the stencil test fails, the stencil
    // test passes but the depth test fails, and both pass. That function too takes all three
    // actions together.
    SYS_GRAPHICS_PARAM_STENCIL_OP_SFAIL = 122,
    SYS_GRAPHICS_PARAM_STENCIL_OP_DFAIL = 123,
    SYS_GRAPHICS_PARAM_STENCIL_OP_DPASS = 124,
    // The id names no texture unit, unlike texture_apply(), which takes one.
    SYS_GRAPHICS_PARAM_TEXTURE_OFFSET = 201,
};

// Chooses what the buffer from texture_lock() holds at first. After a discarding lock its contents
// cannot be relied on, so a caller that unlocks with update set must have written the whole locked
// rectangle: for 16 by 16 pixels, all 256 of them. Neither mode is 0.
enum SysTextureLockMode {
    SYS_TEXTURE_LOCK_NORMAL = 1,   // the current pixels are read into the buffer
    SYS_TEXTURE_LOCK_DISCARD = 2,  // the old pixels need not be read
};

// The renderer operations, as (result, name, parameters, arguments).  A back
// end provides one function for each, named after its prefix and the name.
#define QUARN_SYS_GRAPHICS_OPERATIONS(X)                                                      \
    X(int, framebuffer_supported, (void), ())                                                 \
    X(SysFramebuffer *, framebuffer_create,                                                   \
      (int width, int height, FramebufferColorType color_type, int depth_bits,                \
       int stencil_bits),                                                                     \
      (width, height, color_type, depth_bits, stencil_bits))                                  \
    X(void, framebuffer_destroy, (SysFramebuffer * framebuffer), (framebuffer))               \
    X(void, framebuffer_bind, (SysFramebuffer * framebuffer), (framebuffer))                  \
    X(SysTexture *, framebuffer_get_texture, (SysFramebuffer * framebuffer), (framebuffer))   \
    X(void, framebuffer_set_antialias, (SysFramebuffer * framebuffer, int on),                \
      (framebuffer, on))                                                                      \
    X(void, framebuffer_discard_data, (SysFramebuffer * framebuffer), (framebuffer))          \
    X(const char *, graphics_renderer_info, (void), ())                                       \
    X(void, graphics_clear, (const Vector4f *color, const float *depth, unsigned int stencil), \
      (color, depth, stencil))                                                                \
    X(int, graphics_read_pixels, (int x, int y, int w, int h, int stride, void *buffer),      \
      (x, y, w, h, stride, buffer))                                                           \
    X(void, graphics_set_viewport, (int left, int bottom, int width, int height),             \
      (left, bottom, width, height))                                                          \
    X(void, graphics_set_clip_region, (int left, int bottom, int width, int height),          \
      (left, bottom, width, height))                                                          \
    X(void, graphics_set_depth_range, (float near_, float far_), (near_, far_))               \
    X(int, graphics_set_blend, (int operation, int src_factor, int dest_factor),              \
      (operation, src_factor, dest_factor))                                                   \
    X(int, graphics_set_blend_alpha, (int enable, int src_factor, int dest_factor),           \
      (enable, src_factor, dest_factor))                                                      \
    X(void, graphics_set_int_param, (SysGraphicsParam id, int value), (id, value))            \
    X(void, graphics_set_float_param, (SysGraphicsParam id, float value), (id, value))        \
    X(void, graphics_set_vec2_param, (SysGraphicsParam id, const Vector2f *value), (id, value)) \
    X(void, graphics_set_vec4_param, (SysGraphicsParam id, const Vector4f *value), (id, value)) \
    X(void, graphics_set_matrix_param, (SysGraphicsParam id, const Matrix4f *value),          \
      (id, value))                                                                            \
    X(void, graphics_get_matrix_param, (SysGraphicsParam id, Matrix4f *value_ret),            \
      (id, value_ret))                                                                        \
    X(float, graphics_max_point_size, (void), ())                                             \
    X(SysPrimitive *, graphics_create_primitive,                                              \
      (GraphicsPrimitiveType type, const void *data, const uint32_t *format, int size,        \
       int count, const void *index_data, int index_size, int index_count, int immediate),    \
      (type, data, format, size, count, index_data, index_size, index_count, immediate))      \
    X(void, graphics_draw_primitive, (SysPrimitive * primitive, int start, int count),        \
      (primitive, start, count))                                                              \
    X(void, graphics_destroy_primitive, (SysPrimitive * primitive), (primitive))              \
    X(int, graphics_set_shader_generator,                                                     \
      (ShaderSourceCallback * vertex_source_callback,                                         \
       ShaderSourceCallback * fragment_source_callback, ShaderKeyCallback * key_callback,     \
       int hash_table_size, int dynamic_resize),                                              \
      (vertex_source_callback, fragment_source_callback, key_callback, hash_table_size,       \
       dynamic_resize))                                                                       \
    X(int, graphics_add_shader_uniform, (const char *name), (name))                           \
    X(int, graphics_add_shader_attribute, (const char *name, int size), (name, size))         \
    X(void, graphics_set_shader_uniform_int, (int uniform, int value), (uniform, value))      \
    X(void, graphics_set_shader_uniform_float, (int uniform, float value), (uniform, value))  \
    X(void, graphics_set_shader_uniform_vec2, (int uniform, const Vector2f *value),           \
      (uniform, value))                                                                       \
    X(void, graphics_set_shader_uniform_vec3, (int uniform, const Vector3f *value),           \
      (uniform, value))                                                                       \
    X(void, graphics_set_shader_uniform_vec4, (int uniform, const Vector4f *value),           \
      (uniform, value))                                                                       \
    X(void, graphics_set_shader_uniform_mat4, (int uniform, const Matrix4f *value),           \
      (uniform, value))                                                                       \
    X(int, graphics_enable_shader_objects, (void), ())                                        \
    X(int, graphics_disable_shader_objects, (void), ())                                       \
    X(int, shader_background_compilation_supported, (void), ())                               \
    X(void, shader_enable_get_binary, (int enable), (enable))                                 \
    X(int, shader_max_attributes, (void), ())                                                 \
    X(int, shader_set_attribute, (int index, const char *name), (index, name))                \
    X(void, shader_bind_standard_attribute, (ShaderAttribute attribute, int index),           \
      (attribute, index))                                                                     \
    X(void, shader_clear_attributes, (void), ())                                              \
    X(SysShader *, shader_create, (ShaderType type, const void *data, int size, int is_binary), \
      (type, data, size, is_binary))                                                          \
    X(void, shader_destroy, (SysShader * shader), (shader))                                   \
    X(void *, shader_get_binary, (SysShader * shader, int *size_ret), (shader, size_ret))     \
    X(void *, shader_compile, (ShaderType type, const char *source, int length, int *size_ret), \
      (type, source, length, size_ret))                                                       \
    X(int, shader_get_uniform_id, (SysShader * shader, const char *name), (shader, name))     \
    X(void, shader_set_uniform_int, (SysShader * shader, int uniform, int value),              \
      (shader, uniform, value))                                                               \
    X(void, shader_set_uniform_float, (SysShader * shader, int uniform, float value),         \
      (shader, uniform, value))                                                               \
    X(void, shader_set_uniform_vec2, (SysShader * shader, int uniform, const Vector2f *value), \
      (shader, uniform, value))                                                               \
    X(void, shader_set_uniform_vec3, (SysShader * shader, int uniform, const Vector3f *value), \
      (shader, uniform, value))                                                               \
    X(void, shader_set_uniform_vec4, (SysShader * shader, int uniform, const Vector4f *value), \
      (shader, uniform, value))                                                               \
    X(void, shader_set_uniform_mat4, (SysShader * shader, int uniform, const Matrix4f *value), \
      (shader, uniform, value))                                                               \
    X(SysShaderPipeline *, shader_pipeline_create,                                            \
      (SysShader * vertex_shader, SysShader * fragment_shader),                               \
      (vertex_shader, fragment_shader))                                                       \
    X(void, shader_pipeline_destroy, (SysShaderPipeline * pipeline), (pipeline))              \
    X(void, shader_pipeline_apply, (SysShaderPipeline * pipeline), (pipeline))                \
    X(SysTexture *, texture_create,                                                           \
      (int width, int height, TextureFormat data_format, int num_levels, void *data,          \
       int stride, const int32_t *level_offsets, const int32_t *level_sizes, int mipmaps,     \
       int mem_flags, int reuse),                                                             \
      (width, height, data_format, num_levels, data, stride, level_offsets, level_sizes,      \
       mipmaps, mem_flags, reuse))                                                            \
    X(void, texture_destroy, (SysTexture * texture), (texture))                               \
    X(int, texture_width, (SysTexture * texture), (texture))                                  \
    X(int, texture_height, (SysTexture * texture), (texture))                                 \
    X(int, texture_has_mipmaps, (SysTexture * texture), (texture))                            \
    X(SysTexture *, texture_grab,                                                             \
      (int x, int y, int w, int h, int readable, int mipmaps, int mem_flags),                 \
      (x, y, w, h, readable, mipmaps, mem_flags))                                             \
    X(void *, texture_lock,                                                                   \
      (SysTexture * texture, SysTextureLockMode lock_mode, int x, int y, int w, int h),       \
      (texture, lock_mode, x, y, w, h))                                                       \
    X(void, texture_unlock, (SysTexture * texture, int update), (texture, update))            \
    X(void, texture_flush, (SysTexture * texture), (texture))                                 \
    X(void, texture_set_repeat, (SysTexture * texture, int repeat_u, int repeat_v),           \
      (texture, repeat_u, repeat_v))                                                          \
    X(void, texture_set_antialias, (SysTexture * texture, int on), (texture, on))             \
    X(void, texture_apply, (int unit, SysTexture *texture), (unit, texture))                  \
    X(int, texture_num_units, (void), ())

// The entry for texture_width becomes int sys_texture_width(SysTexture * texture). The params come
// with their own parentheses, which keep their commas from splitting the macro's arguments. The
// args are unused here; they serve an expansion that forwards a call and needs the bare names.
#define QUARN_SYS_DECLARE_OPERATION(result, name, params, args) result sys_##name params;
// No semicolon follows because the macro ends each prototype with its own.
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_SYS_DECLARE_OPERATION)
#undef QUARN_SYS_DECLARE_OPERATION

// A back end as a table of its operations.
struct SysGraphicsBackend {
// The parentheses around *name make the member a function pointer; without them it would declare a
// member function returning a pointer to the result type. Members drop the sys_ prefix.
#define QUARN_SYS_BACKEND_MEMBER(result, name, params, args) result(*name) params;
    // Members follow the order of the list, so a table initialised by position must match it.
    // Swapping framebuffer_destroy and framebuffer_bind would still compile, as their signatures
    // are the same, and entries left off the end of the initialiser become null.
    QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_SYS_BACKEND_MEMBER)
#undef QUARN_SYS_BACKEND_MEMBER
};

// Sends every renderer operation to `backend` instead of the open display's
// renderer (null restores it), so that the front end can run without a GPU.
void sys_graphics_set_backend_override(const SysGraphicsBackend *backend);

/*------------------------ Display and window layer ------------------------*/

const SysGraphicsInfo *sys_graphics_init(void);
void sys_graphics_cleanup(void);
int sys_graphics_device_width(void);
int sys_graphics_device_height(void);
// A fraction keeps rates exact that a whole number would round, such as 1001/60000 of a second for
// 59.94 Hz. Convert before dividing, since 1/60 in integers is 0.
void sys_graphics_get_frame_period(int *numerator_ret, int *denominator_ret);
// The value's type depends on name, so the name has to be recognised before anything is fetched
// from args. A float passed through the variable arguments arrives as a double and must be fetched
// as one. Once args has been read here, the caller may only end it with va_end().
int sys_graphics_set_display_attr(const char *name, va_list args);
// Answers a GraphicsError, not the 1 or 0 of other int functions, so compare it with that type's
// values.
GraphicsError sys_graphics_set_display_mode(int width, int height);
// Tells the present state, whereas has_windowed_mode in SysGraphicsInfo tells what is possible.
int sys_graphics_display_is_window(void);
void sys_graphics_set_window_title(const char *title);
// A renderer object crosses into the window layer here, and what the pointer refers to depends on
// the back end that made it.
void sys_graphics_set_window_icon(SysTexture *texture);
// The aspect limits are ratios given as integer pairs. Taking x as width, a minimum of 4, 3 and a
// maximum of 16, 9 allow widths from 960 to 1280 at a height of 720.
void sys_graphics_set_window_resize_limits(int min_width, int min_height, int max_width,
                                           int max_height, int min_aspect_x, int min_aspect_y,
                                           int max_aspect_x, int max_aspect_y);
void sys_graphics_show_mouse_pointer(int on);
// Lets a caller save the setting before sys_graphics_show_mouse_pointer() and put it back
// afterwards.
int sys_graphics_get_mouse_pointer_state(void);
int sys_graphics_has_focus(void);
// SDL delivers a request to quit as an event, and the pump runs once a frame from
// sys_input_update(). A loop that polls this without updating input can therefore wait in vain.
int sys_input_is_quit_requested(void);

// Hands back the size for this frame. A window can be resized between frames, so take the viewport
// from these values and not from the size last given to sys_graphics_set_display_mode().
void sys_graphics_start_frame(int *width_ret, int *height_ret);
void sys_graphics_finish_frame(void);
void sys_graphics_sync(int flush);

// Deletes the graphics context current on the calling thread unless it is
// the display's own; for threads that end.
void sys_graphics_release_thread_context(void);
