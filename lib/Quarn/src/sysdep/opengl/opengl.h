/*
 * Ties the OpenGL back end together: its feature and format bits, the records behind the opaque
 * handles, the shared drawing state and the functions its source files call on one another. Entry
 * points are looked up first, then opengl_init fills the masks and resets the state, and
 * opengl_cleanup ends that context's lifetime. Each object record is stamped with the generation
 * current at its creation, and code compares the stamp before passing the stored GL names on. The
 * operations offered to the renderer are declared from a shared list, and small inline casts turn
 * their opaque handles into the records here.
 */
#pragma once

// Shared state and functions of the OpenGL back end.

#include <cstdint>

#include "sysdep/opengl/dyngl.h"
#include "sysdep/sys-graphics.h"
#include "sysdep/texcolor.h"

/*---------------------------- Features ----------------------------------*/

// Low 16 bits: chosen by the platform layer.
inline constexpr unsigned OPENGL_FEATURE_DELAYED_DELETE = 0x1;
inline constexpr unsigned OPENGL_FEATURE_IMMEDIATE_VBO = 0x2;
inline constexpr unsigned OPENGL_FEATURE_STATIC_VBO = 0x4;
// A request only: opengl_init removes it again when the context lacks framebuffer support.
inline constexpr unsigned OPENGL_FEATURE_GENERATEMIPMAP = 0x8;
inline constexpr unsigned OPENGL_FEATURE_VERTEX_ARRAYS = 0x10;
inline constexpr unsigned OPENGL_FEATURE_NATIVE_QUADS = 0x20;
inline constexpr unsigned OPENGL_FEATURE_STATIC_VERTEX_ARRAYS = 0x40;
// Overrides the context: with this bit set, separate shaders stay off even where they are
// supported.
inline constexpr unsigned OPENGL_FEATURE_NO_SEPARATE_SHADERS = 0x2000;
inline constexpr unsigned OPENGL_FEATURE_NO_COPY_TEXTURE = 0x4000;
// Works the same way for integer vertex attributes, and is tested before any version or extension.
inline constexpr unsigned OPENGL_FEATURE_NO_INT_ATTRIBS = 0x8000;
// High bits: decided from the context.
inline constexpr unsigned OPENGL_FEATURE_DISCARD_FRAMEBUFFER = 0x10000;
// Framebuffer creation returns null and binding does nothing while this is absent.
inline constexpr unsigned OPENGL_FEATURE_FRAMEBUFFERS = 0x20000;
// Set by opengl_init for every context, without a test.
inline constexpr unsigned OPENGL_FEATURE_GETTEXIMAGE = 0x40000;
inline constexpr unsigned OPENGL_FEATURE_SEPARATE_SHADERS = 0x80000;
// Needs at least one binary format reported by the driver, not just the entry points.
inline constexpr unsigned OPENGL_FEATURE_SHADER_BINARIES = 0x100000;
inline constexpr unsigned OPENGL_FEATURE_TEXTURE_STORAGE = 0x200000;
inline constexpr unsigned OPENGL_FEATURE_VERTEX_ATTRIB_INT = 0x400000;

// Format bits are numbered separately from feature bits and overlap them: 0x1 is BGRA here but
// delayed deletion above. A format mask must go to opengl_has_formats, never to
// opengl_has_features.
inline constexpr unsigned OPENGL_FORMAT_BGRA = 0x1;
inline constexpr unsigned OPENGL_FORMAT_BITREV = 0x2;
inline constexpr unsigned OPENGL_FORMAT_INDEX32 = 0x4;
inline constexpr unsigned OPENGL_FORMAT_PVRTC = 0x8;
inline constexpr unsigned OPENGL_FORMAT_RG = 0x10;
inline constexpr unsigned OPENGL_FORMAT_S3TC = 0x20;

// Whether the open display has an OpenGL context; provided by the window
// layer.  Until it has one, renderer operations answer as failures.
bool opengl_display_has_context(void);

// Counts context lifetimes; objects of another generation are inert.
extern unsigned int opengl_device_generation;
// The size of the default framebuffer's drawing area, used when no framebuffer object is current.
extern int opengl_window_width, opengl_window_height;

/*------------------------------ Objects ---------------------------------*/

struct OpenGLSysTexture {
    unsigned int generation;
    GLuint id;
    int width, height;
    // Holds a TEXCOLOR value. For a framebuffer's texture it can say RGB although the storage has
    // alpha, and read-back uses it to decide whether to force alpha to 255.
    uint8_t color_type;
    uint8_t auto_mipmaps;
    uint8_t has_mipmaps;
    uint8_t repeat_u, repeat_v;
    // Kept as exactly 0 or 1, so that a new setting can be compared directly to skip needless GL
    // calls.
    uint8_t antialias;
    uint8_t empty;
    uint8_t readable;
    void *lock_buf;
    SysTextureLockMode lock_mode;
};

// One render target with everything it owns. Buffer names of 0 mean that the object was not
// created, which teardown relies on.
struct OpenGLSysFramebuffer {
    unsigned int generation;
    GLuint framebuffer;
    // Also holds the stencil bits when a packed format was chosen, so it can exist although no
    // depth was requested.
    GLuint depth_buffer;
    // Non-zero only when depth and stencil could not share one format.
    GLuint stencil_buffer;
    // Stored by value, so its handle is an address inside this record and its lifetime is the
    // framebuffer's.
    OpenGLSysTexture texture;
    int width, height;
    // The chosen formats, not proof that buffers exist: a framebuffer without depth still records
    // a depth format. The stencil format is 0 unless the stencil has its own buffer.
    GLenum depth_format, stencil_format;
    uint8_t has_stencil;
    uint8_t separate_stencil;
};

struct OpenGLSysPrimitive {
    unsigned int generation;
    GLenum type;
    uint8_t converted_quads;
    uint8_t has_indices;
    uint8_t is_immediate_vbo;
    uint8_t is_single_quad;
    uint8_t vertex_local;
    uint8_t index_local;
    uint8_t vao_configured;
    GLuint vertex_buffer, index_buffer, vertex_array;
    const uint8_t *vertex_data;
    int vertex_size;
    int vertex_count;
    GLint position_size;
    GLenum position_type;
    GLsizei position_offset;
    GLint texcoord_size;
    GLenum texcoord_type;
    GLsizei texcoord_offset;
    GLint color_size;
    GLenum color_type;
    GLsizei color_offset;
    int num_user_attribs;
    uint32_t *user_attribs;
    const uint8_t *index_data;
    int index_size;
    int index_count;
    GLenum index_type;
};

/*--------------------------- Core (graphics) ----------------------------*/

void opengl_lookup_functions(DynGLResolver resolver);
// Needs a current context with its functions already looked up. Returns 0 for versions below 2.0,
// and only the low 16 bits of the feature argument are used.
int opengl_init(int width, int height, unsigned features);
void opengl_cleanup(void);
int opengl_has_features(unsigned mask);
int opengl_has_formats(unsigned mask);
int opengl_major_version(void);
int opengl_minor_version(void);
int opengl_sl_major_version(void);
int opengl_sl_minor_version(void);
int opengl_version_is_at_least(int major, int minor);
int opengl_sl_version_is_at_least(int major, int minor);
// Reads the version strings again but leaves the feature and format masks as they were.
void opengl_get_version(void);
// The versions must have been read beforehand, since the major version decides how the extension
// list is queried.
int opengl_has_extension(const char *name);
void opengl_enable_debug(int on);
int opengl_debug_is_enabled(void);
void opengl_set_display_size(int width, int height);
void opengl_start_frame(void);
void opengl_sync(void);
// Register the callback after opengl_init, which clears it.
void opengl_set_compile_context_callback(int (*callback)(void));
int opengl_can_ensure_compile_context(void);
int opengl_ensure_compile_context(void);
// This and the other delete functions take a bare GL name and cannot tell which context it came
// from. Callers must compare the object's generation first, or a name from an old context may hit
// a new object.
void opengl_delete_buffer(GLuint object);
void opengl_delete_framebuffer(GLuint object);
void opengl_delete_program(GLuint object);
void opengl_delete_program_pipeline(GLuint object);
void opengl_delete_renderbuffer(GLuint object);
void opengl_delete_shader(GLuint object);
void opengl_delete_texture(GLuint object);
void opengl_delete_vertex_array(GLuint object);
// Carries out the queued deletions, so it must run where the owning context is current. A non-zero
// argument also frees a growing queue's array.
void opengl_free_dead_resources(int also_array);
int opengl_set_delete_buffer_size(int size);
// Parses a GL_VERSION-style string as the core does (for tests).
void opengl_parse_version(const char *text, int default_major, int default_minor,
                          int fallback_major, int fallback_minor, int *major_ret,
                          int *minor_ret);
// Drains every pending GL error.
void opengl_clear_errors(void);

/*------------------------------ State ------------------------------------*/

extern Vector4f opengl_primitive_color;
extern uint8_t opengl_primitive_color_used;
// Can point into a framebuffer record, so destroying that framebuffer has to clear it first.
extern OpenGLSysTexture *opengl_current_texture;
// The GL name believed to be bound. Deleting a texture compares against it and unbinds on a match.
extern GLuint opengl_current_texture_id;
extern uint8_t opengl_shader_objects_enabled;
// Raised whenever the render target is switched, including when the current framebuffer is
// destroyed.
extern uint8_t opengl_framebuffer_changed;

void opengl_state_init(void);
void opengl_bind_texture(GLenum target, GLuint id);
void opengl_apply_viewport(void);
void opengl_apply_clip_region(void);
void opengl_apply_matrices(int force);
int opengl_apply_shader(OpenGLSysPrimitive *primitive);

/*------------------------- Generated shaders -----------------------------*/

int opengl_select_shader(const OpenGLSysPrimitive *primitive, const OpenGLSysTexture *texture,
                         int tex_offset, int color_uniform, int fog, int alpha_test,
                         GraphicsComparisonType alpha_comparison);
void opengl_deselect_shader(void);
void opengl_set_uniform_int(int uniform, int value);
void opengl_set_uniform_float(int uniform, float value);
void opengl_set_uniform_vec2(int uniform, const Vector2f *value);
void opengl_set_uniform_vec4(int uniform, const Vector4f *value);
void opengl_set_uniform_mat4(int uniform, const Matrix4f *value);
const int8_t *opengl_get_user_attrib_sizes(int *num_user_attribs_ret);
void opengl_clear_generated_shaders(void);

// Indexes for the uniforms array in ShaderInfo, counted up from 0. UNIFORM__NUM comes out as 9 and
// sizes that array, so new entries go before it.
enum {
    UNIFORM_TRANSFORM = 0,
    UNIFORM_TEXTURE,
    UNIFORM_TEX_OFFSET,
    UNIFORM_FIXED_COLOR,
    UNIFORM_FOG_PARAMS,
    UNIFORM_FOG_TRANSFORM,
    UNIFORM_FOG_COLOR,
    UNIFORM_ALPHA_REF,
    UNIFORM_POINT_SIZE,
    UNIFORM__NUM
};

// One linked program with the locations of its uniforms. The program field has two special values,
// so it must be checked before being used as a GL name.
struct ShaderInfo {
    GLuint program;  // 0: not created yet; 0xFFFFFFFF: creation failed
    GLint uniforms[UNIFORM__NUM];
    int num_user_uniforms;
    GLint *user_uniforms;
};

int shader_table_init(int table_size, int dynamic_resize);
ShaderInfo *shader_table_lookup(uint32_t key, int *invalidate_ret);
void shader_table_clear(void);
int shader_table_used(void);

// The kind of a uniform a shader declares, as the shaders and the built-in
// generator record it.
enum UniformType : uint8_t {
    UNIFORM_TYPE_INT = 1,
    UNIFORM_TYPE_FLOAT = 2,
    UNIFORM_TYPE_VEC2 = 3,
    UNIFORM_TYPE_VEC3 = 4,
    UNIFORM_TYPE_VEC4 = 5,
    UNIFORM_TYPE_MAT4 = 6,
};

// The built-in generator.
uint32_t generate_shader_key(GraphicsPrimitiveType primitive_type, int position_count,
                             int texcoord_count, GraphicsTextureColorType texcolor_type,
                             int tex_offset, int color_count, int color_uniform, int fog,
                             int alpha_test, GraphicsComparisonType alpha_comparison);
// Takes the same ten parameters as the key function and the fragment generator. An input that
// changes the source must also change the key, or two different shaders would share one table
// entry.
char *generate_vertex_shader_source(GraphicsPrimitiveType primitive_type, int position_count,
                                    int texcoord_count, GraphicsTextureColorType texcolor_type,
                                    int tex_offset, int color_count, int color_uniform, int fog,
                                    int alpha_test, GraphicsComparisonType alpha_comparison);
char *generate_fragment_shader_source(GraphicsPrimitiveType primitive_type,
                                      int position_count, int texcoord_count,
                                      GraphicsTextureColorType texcolor_type, int tex_offset,
                                      int color_count, int color_uniform, int fog,
                                      int alpha_test, GraphicsComparisonType alpha_comparison);

/*------------------------ Compiling and linking ---------------------------*/

int opengl_compile_shader(GLuint shader, const char *source, int length, ShaderType type,
                          int is_separate);
// Shader names follow, ended by 0.
int opengl_link_shader(GLuint program, ...);

/*------------------------- Primitives, textures ---------------------------*/

void opengl_primitive_reset_bindings(void);
void opengl_primitive_cleanup(void);

OpenGLSysFramebuffer *opengl_current_framebuffer(void);
GLuint opengl_get_default_framebuffer(void);
// Call this before binding null, as the new name is not applied to a default framebuffer that is
// already bound.
void opengl_set_default_framebuffer(GLuint framebuffer);

int opengl_texture_id(const OpenGLSysTexture *texture);

int opengl_shader_num_attributes(void);
int opengl_shader_standard_attribute_binding(ShaderAttribute attribute);
void opengl_shader_init(void);

/*---------------------------- Operations ----------------------------------*/

#define QUARN_OPENGL_DECLARE_OPERATION(result, name, params, args) \
    result opengl_sys_##name params;
// Turns each entry of the shared list into a prototype with the opengl_sys_ prefix; an entry named
// framebuffer_bind declares opengl_sys_framebuffer_bind. The args part is not used here. The
// definitions must match the list's parameters exactly, or they become separate overloads.
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_OPENGL_DECLARE_OPERATION)
#undef QUARN_OPENGL_DECLARE_OPERATION

extern const SysGraphicsBackend opengl_backend;

// The three casts below only reinterpret the pointer and check neither type nor generation. Null
// stays null, which framebuffer binding uses to mean the default target.
inline OpenGLSysTexture *gl_texture(SysTexture *texture)
{
    return reinterpret_cast<OpenGLSysTexture *>(texture);
}
inline OpenGLSysFramebuffer *gl_framebuffer(SysFramebuffer *framebuffer)
{
    return reinterpret_cast<OpenGLSysFramebuffer *>(framebuffer);
}
inline OpenGLSysPrimitive *gl_primitive(SysPrimitive *primitive)
{
    return reinterpret_cast<OpenGLSysPrimitive *>(primitive);
}
