// Shader generator hooks and caller-managed shader objects and pipelines:
// argument checks in front of the renderer.

#include <quarn/memory.h>
#include <quarn/shader.h>

#include <cstring>

#include "graphics/graphics-internal.h"
#include "utility/id-array.h"

// Checks arguments, turns ids into back-end objects and forwards the shader work. The graphics_*
// calls set up generated shaders and the uniforms and attributes added to them; the shader_* calls
// serve objects that callers create from source or binary and join in pairs into pipelines.
// Shaders and pipelines sit in two separate id arrays, so an id from one means nothing to the
// calls of the other. For caller-managed shaders the order is create both shaders, create the
// pipeline, apply it; creation returns 0 on failure.
IDArray shaders = ID_ARRAY_INITIALIZER(100, 0);
IDArray shader_pipelines = ID_ARRAY_INITIALIZER(100, 0);

namespace {

// Names the built-in shaders use themselves.
bool is_reserved(const char *name)
{
    static const char *const reserved[] = {"transform", "tex", "tex_offset", "fixed_color",
                                           "fog_params", "fog_color", "alpha_ref", "position",
                                           "texcoord", "color"};
    // Whole names are compared, with case: "color" is refused, while "color2" and "Color" pass.
    for (const char *r : reserved) {
        if (std::strcmp(name, r) == 0) {
            return true;
        }
    }
    return false;
}

SysShader *get_shader(int shader_id)
{
    return static_cast<SysShader *>(id_array_get(&shaders, shader_id));
}

}  // namespace

int graphics_set_shader_generator(ShaderSourceCallback *vertex_source_callback,
                                  ShaderSourceCallback *fragment_source_callback,
                                  ShaderKeyCallback *key_callback, int hash_table_size,
                                  int dynamic_resize)
{
    // The three callbacks come together or not at all. A table size of 0 is accepted only with
    // dynamic_resize set. With no callbacks, the size and the resize flag go on unchecked.
    if (vertex_source_callback) {
        if (!fragment_source_callback || !key_callback || hash_table_size < 0
            || (!hash_table_size && !dynamic_resize)) {
            return 0;
        }
    } else if (fragment_source_callback || key_callback) {
        return 0;
    }
    return sys_graphics_set_shader_generator(vertex_source_callback, fragment_source_callback,
                                             key_callback, hash_table_size, dynamic_resize);
}

int graphics_add_shader_uniform(const char *name)
{
    if (!name || !*name || is_reserved(name)) {
        return 0;
    }
    return sys_graphics_add_shader_uniform(name);
}

int graphics_add_shader_attribute(const char *name, int size)
{
    if (!name || !*name || is_reserved(name) || size < 1 || size > 4) {
        return 0;
    }
    const int id = sys_graphics_add_shader_attribute(name, size);
    // Callers can count on an id from 1 to 4095 or on 0: whatever else the back end returns,
    // negative values included, becomes 0.
    return id >= 1 && id <= 4095 ? id : 0;
}

void graphics_set_shader_uniform_int(int uniform, int value)
{
    // graphics_add_shader_uniform() returns 0 for a refused name, so setting through that result
    // does nothing. The setters below keep the same rule and also ignore a null value.
    if (uniform) {
        sys_graphics_set_shader_uniform_int(uniform, value);
    }
}

void graphics_set_shader_uniform_float(int uniform, float value)
{
    if (uniform) {
        sys_graphics_set_shader_uniform_float(uniform, value);
    }
}

void graphics_set_shader_uniform_vec2(int uniform, const Vector2f *value)
{
    if (uniform && value) {
        sys_graphics_set_shader_uniform_vec2(uniform, value);
    }
}

void graphics_set_shader_uniform_vec3(int uniform, const Vector3f *value)
{
    if (uniform && value) {
        sys_graphics_set_shader_uniform_vec3(uniform, value);
    }
}

void graphics_set_shader_uniform_vec4(int uniform, const Vector4f *value)
{
    if (uniform && value) {
        sys_graphics_set_shader_uniform_vec4(uniform, value);
    }
}

void graphics_set_shader_uniform_mat4(int uniform, const Matrix4f *value)
{
    if (uniform && value) {
        sys_graphics_set_shader_uniform_mat4(uniform, value);
    }
}

int shader_background_compilation_supported(void)
{
    return sys_shader_background_compilation_supported();
}

void shader_enable_get_binary(int enable)
{
    sys_shader_enable_get_binary(enable);
}

int shader_max_attributes(void)
{
    return sys_shader_max_attributes();
}

int shader_set_attribute(int index, const char *name)
{
    int limit = sys_shader_max_attributes();
    // The lower of 256 and the back end's own limit applies. With 16 attributes, indices 0 to 15
    // pass; were 300 reported, 255 would be the last.
    if (limit > 256) {
        limit = 256;
    }
    if (index < 0 || index >= limit) {
        return 0;
    }
    return sys_shader_set_attribute(index, name);
}

void shader_bind_standard_attribute(ShaderAttribute attribute, int index)
{
    // The test relies on the enum running from POSITION to COLOR. The index goes on as given.
    if (attribute >= SHADER_ATTRIBUTE_POSITION && attribute <= SHADER_ATTRIBUTE_COLOR) {
        sys_shader_bind_standard_attribute(attribute, index);
    }
}

void shader_clear_attributes(void)
{
    sys_shader_clear_attributes();
}

namespace {

// Takes over the new shader: without an id nobody could destroy it later, so it is destroyed here.
// A failed creation passes through as 0.
int register_shader(SysShader *shader)
{
    if (!shader) {
        return 0;
    }
    const int id = id_array_register(&shaders, shader);
    if (!id) {
        sys_shader_destroy(shader);
    }
    return id;
}

// A negative length stands for NUL-terminated text, which the callers measure afterwards; 0 counts
// as empty and is refused. The first character is read whatever the length.
bool valid_source(ShaderType type, const char *source, int length)
{
    return (type == SHADER_TYPE_VERTEX || type == SHADER_TYPE_FRAGMENT) && source && *source
        && length != 0;
}

}  // namespace

int shader_create_from_source(ShaderType type, const char *source, int length)
{
    if (!valid_source(type, source, length)) {
        return 0;
    }
    // Measured only after valid_source() has ruled out a null pointer, which strlen() could not
    // take.
    if (length < 0) {
        length = int(std::strlen(source));
    }
    // The final 0 marks source text; shader_create_from_binary() passes 1 in its place.
    return register_shader(sys_shader_create(type, source, length, 0));
}

int shader_create_from_binary(ShaderType type, const void *data, int size)
{
    // A binary may contain zero bytes, so its length cannot be measured as text can: the size must
    // be given and be above 0.
    if ((type != SHADER_TYPE_VERTEX && type != SHADER_TYPE_FRAGMENT) || !data || size <= 0) {
        return 0;
    }
    return register_shader(sys_shader_create(type, data, size, 1));
}

void shader_destroy(int shader_id)
{
    SysShader *shader = get_shader(shader_id);
    if (shader) {
        // The back-end shader goes first and its id after it; the id is what leads to the pointer.
        sys_shader_destroy(shader);
        id_array_release(&shaders, shader_id);
    }
}

void *shader_get_binary(int shader_id, int *size_ret)
{
    SysShader *shader = get_shader(shader_id);
    // size_ret is required because the returned bytes carry no end mark of their own.
    if (!shader || !size_ret) {
        return nullptr;
    }
    return sys_shader_get_binary(shader, size_ret);
}

// Compiles without making a shader object: nothing is registered and the result goes straight to
// the caller.
void *shader_compile_to_binary(ShaderType type, const char *source, int length,
                               int *size_ret)
{
    if (!valid_source(type, source, length) || !size_ret) {
        return nullptr;
    }
    if (length < 0) {
        length = int(std::strlen(source));
    }
    return sys_shader_compile(type, source, length, size_ret);
}

// Gives the id that the shader_set_uniform_*() calls take together with the same shader. An
// unknown shader or an empty name gives 0, which those setters ignore.
int shader_get_uniform_id(int shader_id, const char *name)
{
    SysShader *shader = get_shader(shader_id);
    if (!shader || !name || !*name) {
        return 0;
    }
    return sys_shader_get_uniform_id(shader, name);
}

// As in the other setters of this group, an unknown shader or a uniform of 0 makes the call do
// nothing, without a report.
void shader_set_uniform_int(int shader_id, int uniform, int value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform) {
        sys_shader_set_uniform_int(shader, uniform, value);
    }
}

void shader_set_uniform_float(int shader_id, int uniform, float value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform) {
        sys_shader_set_uniform_float(shader, uniform, value);
    }
}

void shader_set_uniform_vec2(int shader_id, int uniform, const Vector2f *value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform && value) {
        sys_shader_set_uniform_vec2(shader, uniform, value);
    }
}

void shader_set_uniform_vec3(int shader_id, int uniform, const Vector3f *value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform && value) {
        sys_shader_set_uniform_vec3(shader, uniform, value);
    }
}

void shader_set_uniform_vec4(int shader_id, int uniform, const Vector4f *value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform && value) {
        sys_shader_set_uniform_vec4(shader, uniform, value);
    }
}

void shader_set_uniform_mat4(int shader_id, int uniform, const Matrix4f *value)
{
    SysShader *shader = get_shader(shader_id);
    if (shader && uniform && value) {
        sys_shader_set_uniform_mat4(shader, uniform, value);
    }
}

int shader_pipeline_create(int vertex_shader_id, int fragment_shader_id)
{
    SysShader *vertex_shader = get_shader(vertex_shader_id);
    SysShader *fragment_shader = get_shader(fragment_shader_id);
    // Both ids must lead to a shader before the back end is asked, so one bad id creates nothing.
    if (!vertex_shader || !fragment_shader) {
        return 0;
    }
    SysShaderPipeline *pipeline = sys_shader_pipeline_create(vertex_shader, fragment_shader);
    if (!pipeline) {
        return 0;
    }
    const int id = id_array_register(&shader_pipelines, pipeline);
    // Without an id the pipeline could never be applied or destroyed, so it is undone at once. The
    // two shaders keep their own ids.
    if (!id) {
        sys_shader_pipeline_destroy(pipeline);
    }
    return id;
}

void shader_pipeline_destroy(int pipeline_id)
{
    SysShaderPipeline *pipeline =
        static_cast<SysShaderPipeline *>(id_array_get(&shader_pipelines, pipeline_id));
    if (pipeline) {
        sys_shader_pipeline_destroy(pipeline);
        id_array_release(&shader_pipelines, pipeline_id);
    }
}

void shader_pipeline_apply(int pipeline_id)
{
    // 0 is a request of its own and sends null to the back end. An unknown id is different: it
    // falls through below and leaves the current pipeline in place.
    if (pipeline_id == 0) {
        sys_shader_pipeline_apply(nullptr);
        return;
    }
    SysShaderPipeline *pipeline =
        static_cast<SysShaderPipeline *>(id_array_get(&shader_pipelines, pipeline_id));
    if (pipeline) {
        sys_shader_pipeline_apply(pipeline);
    }
}
