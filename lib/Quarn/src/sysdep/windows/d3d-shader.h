#pragma once

// Shaders, input layouts and primitives of the Direct3D 11 back end: the
// built-in default shaders chosen per draw, caller shader objects and their
// pipelines, the input-layout cache, and vertex/index buffers.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <d3d11.h>
#include <d3dcommon.h>
#include <d3d11shader.h>

#include <cstdint>

#include <quarn/graphics.h>
#include <quarn/shader.h>
#include <quarn/vector.h>

// Releases a COM object and clears the pointer; nothing for null.
template <typename T>
inline void d3d_release(T *&object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

/*----------------------------- Default shaders ----------------------------*/

// One compiled shader: a DXBC container of `size` bytes.
struct D3DPrecompiledShader {
    int size;
    const void *data;
};

// The built-in tables, made at build time by the d3d-shadergen tool.
// Vertex: [position count - 2][texcoord 0..4][color 0..2][fog 0..1].
// Pixel: [texcolor 0..4][color 0..2][fog 0..1][alpha 0..4].
extern const D3DPrecompiledShader default_vs_bytecode[3][5][3][2];
extern const D3DPrecompiledShader default_ps_bytecode[5][3][2][5];
// The clear-by-drawing shaders: a vertex shader passing "POSITION" (4 floats)
// to SV_Position, and a pixel shader writing the float4 "color" of its
// "uniforms" constant buffer.
extern const D3DPrecompiledShader safe_clear_vs_bytecode;
extern const D3DPrecompiledShader safe_clear_ps_bytecode;

// Constant buffer of the default vertex shaders (112 bytes).
struct D3DVertexUniformBlock {
    Matrix4f transform;      // model x view x projection
    Vector4f fixed_color;
    Vector4f fog_transform;  // column giving a vertex's eye-space depth
    Vector2f tex_offset;
    float pad[2];
};
// Constant buffer of the default pixel shaders (48 bytes).
struct D3DPixelUniformBlock {
    Vector4f fixed_color;
    Vector4f fog_color;
    Vector2f fog_params;  // 1 / (end - start), start / (end - start)
    float alpha_ref;
    float pad;
};
static_assert(sizeof(D3DVertexUniformBlock) == 112);
static_assert(sizeof(D3DPixelUniformBlock) == 48);

struct D3DSysPrimitive;

// Selects, creates when needed and binds the default shaders for a draw of
// `primitive`; 1 on success, 0 on failure.
int d3d_apply_default_shader(const D3DSysPrimitive *primitive, int tex_offset,
                             int color_uniform, int fog, int alpha_test,
                             GraphicsComparisonType alpha_comparison);
// Upload a whole block (nothing while the buffer does not exist).
void d3d_set_default_vs_uniforms(const D3DVertexUniformBlock *vs_data);
void d3d_set_default_ps_uniforms(const D3DPixelUniformBlock *ps_data);

// At every context creation / destruction.
void d3d_shader_init(void);
void d3d_shader_cleanup(void);
// Display attributes "d3d_shader_debug_info" and "d3d_shader_opt_level".
void d3d_shader_set_debug_info(int enable);
void d3d_shader_set_opt_level(int level);

// Compiles HLSL text; a copy of the bytecode (mem_free) and its size, or null.
void *compile_shader(const void *source, int source_size, const char *target,
                     int *data_size_ret);
// Write and compile one default shader; null when compiling fails.
ID3DBlob *compile_default_vs(int position_count, int has_texcoord, int has_color,
                             int tex_is_fb, int tex_offset, int color_uniform, int fog);
ID3DBlob *compile_default_ps(int has_texcoord, int has_color, int texcolor_type,
                             int color_uniform, int fog, int alpha_test,
                             GraphicsComparisonType alpha_comparison);
// The table generator: the source text of both tables and the clear shaders
// (mem_free), or null.  Not called by the program.
char *d3d_compile_default_shaders(void);
// Why the last d3d_compile_default_shaders() answered null.
const char *d3d_compile_default_shaders_failure(void);

// For a compiler without `discard`: a copy (mem_free) of the compiled pixel
// shader `data` with an alpha test by `comparison` (LESS..GREATER) against
// alpha_ref inserted before its final move into the colour output, or null
// with a message in *error_ret when the program is not of that shape.
void *d3d_insert_alpha_test(const void *data, int size, GraphicsComparisonType comparison,
                            int *size_ret, const char **error_ret);

// Between the default shaders and shader objects: a default draw forgets
// the applied pipeline, a pipeline unbinds the default constant buffers.
void d3d_shader_forget_pipeline(void);
void d3d_default_uniforms_unbound(void);
// Context creation: shader objects off, binaries not kept, no pipeline.
void d3d_shader_objects_init(void);

/*------------------------------ Input layouts -----------------------------*/

// The layout for an element list, with a reference the caller releases;
// null for a null list, a count outside 1..32, or no layout.
ID3D11InputLayout *d3d_inputlayout_get(const D3D11_INPUT_ELEMENT_DESC *elements,
                                       int num_inputs);
void d3d_inputlayout_free_all(void);
// The DXBC container checksum of `size` bytes at `data`.
void hlsl_checksum(const void *data, int size, uint32_t checksum_ret[4]);

/*-------------------------------- Primitives ------------------------------*/

struct D3DSysPrimitive {
    unsigned int generation;
    D3D11_PRIMITIVE_TOPOLOGY type;
    uint8_t converted_quads;
    uint8_t is_single_quad;
    uint8_t has_position;
    uint8_t has_texcoord;
    uint8_t has_color;
    uint8_t position_count;
    ID3D11Buffer *vertex_buffer;
    ID3D11Buffer *index_buffer;
    ID3D11InputLayout *input_layout;
    int render_count;
    int vertex_size;
    DXGI_FORMAT index_type;
};

D3DSysPrimitive *d3d_sys_graphics_create_primitive(
    GraphicsPrimitiveType type, const void *data, const uint32_t *format, int size,
    int count, const void *index_data, int index_size, int index_count, int immediate);
void d3d_sys_graphics_draw_primitive(D3DSysPrimitive *primitive, int start, int count);
void d3d_sys_graphics_destroy_primitive(D3DSysPrimitive *primitive);
// Releases the shared single-quad index buffer (context destruction).
void d3d_primitive_cleanup(void);
// What a draw from `start` of `count` (negative: to the end) issues: the
// number of vertices or indices, 0 for nothing, and the first in *first_ret.
int d3d_primitive_draw_range(const D3DSysPrimitive *primitive, int start, int count,
                             int *first_ret);

/*------------------------ Shader objects and pipelines --------------------*/

struct D3DSysShaderPipeline;

struct D3DSysShader {
    unsigned int generation;
    ShaderType type;
    union {
        ID3D11VertexShader *vs;
        ID3D11PixelShader *ps;
    };
    ID3D11ShaderReflection *reflect;
    ID3D11ShaderReflectionConstantBuffer *uniforms_reflect;
    ID3D11Buffer *uniforms;
    int uniforms_index;
    // The shader's copy of its "uniforms" block: every write lands here and
    // the whole block is uploaded, as a discarding map keeps nothing.
    uint8_t *uniforms_data;
    int uniforms_size;
    D3DSysShaderPipeline *pipelines;
    void *binary_data;
    int binary_size;
};

struct D3DSysShaderPipeline {
    unsigned int generation;
    D3DSysShader *vertex_shader;
    D3DSysShader *pixel_shader;
    D3DSysShaderPipeline *vertex_next, **vertex_prev_ptr;
    D3DSysShaderPipeline *pixel_next, **pixel_prev_ptr;
};

// The name bound to generic attribute `index` (null when none) and, in
// *count_ret, one more than the highest bound index.
const char *d3d_shader_attribute_binding(int index, int *count_ret);

// Set while the caller's shader objects replace the default shaders.
extern uint8_t d3d_shader_objects_enabled;

int d3d_sys_graphics_enable_shader_objects(void);
int d3d_sys_graphics_disable_shader_objects(void);
int d3d_sys_shader_background_compilation_supported(void);
void d3d_sys_shader_enable_get_binary(int enable);
int d3d_sys_shader_max_attributes(void);
int d3d_sys_shader_set_attribute(int index, const char *name);
void d3d_sys_shader_bind_standard_attribute(ShaderAttribute attribute, int index);
void d3d_sys_shader_clear_attributes(void);
D3DSysShader *d3d_sys_shader_create(ShaderType type, const void *data, int size,
                                    int is_binary);
void d3d_sys_shader_destroy(D3DSysShader *shader);
void *d3d_sys_shader_get_binary(D3DSysShader *shader, int *size_ret);
void *d3d_sys_shader_compile(ShaderType type, const char *source, int length,
                             int *size_ret);
int d3d_sys_shader_get_uniform_id(D3DSysShader *shader, const char *name);
void d3d_sys_shader_set_uniform_int(D3DSysShader *shader, int uniform, int value);
void d3d_sys_shader_set_uniform_float(D3DSysShader *shader, int uniform, float value);
void d3d_sys_shader_set_uniform_vec2(D3DSysShader *shader, int uniform, const Vector2f *value);
void d3d_sys_shader_set_uniform_vec3(D3DSysShader *shader, int uniform, const Vector3f *value);
void d3d_sys_shader_set_uniform_vec4(D3DSysShader *shader, int uniform, const Vector4f *value);
void d3d_sys_shader_set_uniform_mat4(D3DSysShader *shader, int uniform, const Matrix4f *value);
D3DSysShaderPipeline *d3d_sys_shader_pipeline_create(D3DSysShader *vertex_shader,
                                                     D3DSysShader *pixel_shader);
void d3d_sys_shader_pipeline_destroy(D3DSysShaderPipeline *pipeline);
void d3d_sys_shader_pipeline_apply(D3DSysShaderPipeline *pipeline);
