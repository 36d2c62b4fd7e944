#pragma once

// Programmable shading: a caller-supplied generator for the built-in
// shaders, and shader objects compiled by the caller and joined in pipelines.

#include <cstdint>

#include <quarn/graphics.h>
#include <quarn/vector.h>

// The enums here are of type int: a caller may hand in any number, and the functions
// refuse one outside their list (an enum of its own range could not even hold it).
enum ShaderType : int {
    SHADER_TYPE_VERTEX = 0,
    SHADER_TYPE_FRAGMENT = 1,
};

enum ShaderAttribute : int {
    SHADER_ATTRIBUTE_POSITION = 0,
    SHADER_ATTRIBUTE_TEXCOORD = 1,
    SHADER_ATTRIBUTE_COLOR = 2,
};

// What the bound texture supplies to a generated shader.
enum GraphicsTextureColorType : int {
    GRAPHICS_TEXCOLOR_NONE = 0,
    GRAPHICS_TEXCOLOR_RGBA = 1,
    GRAPHICS_TEXCOLOR_A = 2,
    GRAPHICS_TEXCOLOR_L = 3,
};

// Source text in a mem_alloc() buffer that the renderer frees; null or an
// empty text means failure.
typedef char *ShaderSourceCallback(GraphicsPrimitiveType primitive_type, int position_count,
                                   int texcoord_count, GraphicsTextureColorType texcolor_type,
                                   int tex_offset, int color_count, int color_uniform, int fog,
                                   int alpha_test, GraphicsComparisonType alpha_comparison);
// 0xFFFFFFFF: no shader can be made for these inputs.
typedef uint32_t ShaderKeyCallback(GraphicsPrimitiveType primitive_type, int position_count,
                                   int texcoord_count, GraphicsTextureColorType texcolor_type,
                                   int tex_offset, int color_count, int color_uniform, int fog,
                                   int alpha_test, GraphicsComparisonType alpha_comparison);

int graphics_set_shader_generator(ShaderSourceCallback *vertex_source_callback,
                                  ShaderSourceCallback *fragment_source_callback,
                                  ShaderKeyCallback *key_callback, int hash_table_size,
                                  int dynamic_resize);
int graphics_add_shader_uniform(const char *name);
int graphics_add_shader_attribute(const char *name, int size);
void graphics_set_shader_uniform_int(int uniform, int value);
void graphics_set_shader_uniform_float(int uniform, float value);
void graphics_set_shader_uniform_vec2(int uniform, const Vector2f *value);
void graphics_set_shader_uniform_vec3(int uniform, const Vector3f *value);
void graphics_set_shader_uniform_vec4(int uniform, const Vector4f *value);
void graphics_set_shader_uniform_mat4(int uniform, const Matrix4f *value);

int shader_background_compilation_supported(void);
void shader_enable_get_binary(int enable);
int shader_max_attributes(void);
int shader_set_attribute(int index, const char *name);
void shader_bind_standard_attribute(ShaderAttribute attribute, int index);
void shader_clear_attributes(void);
// length < 0: the text's own length.
int shader_create_from_source(ShaderType type, const char *source, int length);
int shader_create_from_binary(ShaderType type, const void *data, int size);
void shader_destroy(int shader_id);
void *shader_get_binary(int shader_id, int *size_ret);
void *shader_compile_to_binary(ShaderType type, const char *source, int length,
                               int *size_ret);
int shader_get_uniform_id(int shader_id, const char *name);
void shader_set_uniform_int(int shader_id, int uniform, int value);
void shader_set_uniform_float(int shader_id, int uniform, float value);
void shader_set_uniform_vec2(int shader_id, int uniform, const Vector2f *value);
void shader_set_uniform_vec3(int shader_id, int uniform, const Vector3f *value);
void shader_set_uniform_vec4(int shader_id, int uniform, const Vector4f *value);
void shader_set_uniform_mat4(int shader_id, int uniform, const Matrix4f *value);
int shader_pipeline_create(int vertex_shader_id, int fragment_shader_id);
void shader_pipeline_destroy(int pipeline_id);
// 0 applies no pipeline.
void shader_pipeline_apply(int pipeline_id);
