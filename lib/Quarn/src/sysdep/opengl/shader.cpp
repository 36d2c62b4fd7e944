// Shader objects written by the caller and pipelines joining a vertex and a
// fragment shader.  With separate shader objects every shader is its own
// separable program; without, a pipeline is a program linked from the two
// and uniform values are kept here until a pipeline uses them.

#include <quarn/memory.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Creates shaders from source or binary, sets their uniforms and joins them in pairs for drawing.
// A uniform of a separable shader is written to its program at once; otherwise the value waits in
// uniform_data, and each pipeline compares generation counts to see what it has not received. Each
// shader heads a list of the pipelines that use it, so shaders and pipelines can be destroyed in
// either order. GL objects are deleted only while the stored generation equals
// opengl_device_generation; memory is freed regardless.
struct ShaderUniform {
    // The name itself when it has at most 15 characters, else a zero first
    // byte followed by its offset in uniform_data.
    char name[16];
    uint8_t type;
    int value_offset;  // in uniform_data; -1 until set
};

struct OpenGLSysShaderPipeline;

struct OpenGLSysShader {
    unsigned int generation;
    // Name of a program when is_program is set, else of a shader object; the two need different
    // delete calls.
    GLuint shader;
    uint8_t is_program;
    ShaderType type;
    OpenGLSysShaderPipeline *pipelines;
    int num_attributes;
    char **attributes;  // num_attributes names by location (null: none)
    int standard_attributes[3];
    int num_uniforms;
    ShaderUniform *uniforms;
    // Long names and values packed in one block that may move when it grows, which is why the
    // uniforms hold offsets instead of pointers.
    uint8_t *uniform_data;
    int uniform_data_size;
    // Raised for each stored value. A linked pipeline that recorded another number still has to be
    // sent the uniforms.
    uint32_t uniform_generation;
};

struct OpenGLSysShaderPipeline {
    unsigned int generation;
    GLuint program;
    uint8_t is_pipeline;
    uint16_t num_inputs;
    // Each prev_ptr addresses the pointer that points at this pipeline, either the list head or
    // the previous next field, so unlinking needs no special case for the head. It is null once
    // detached.
    OpenGLSysShaderPipeline *vertex_next, **vertex_prev_ptr;
    OpenGLSysShaderPipeline *fragment_next, **fragment_prev_ptr;
    OpenGLSysShader *vertex_shader, *fragment_shader;
    // The uniform_generation of each shader as last sent to this program; separable pipelines do
    // not use them.
    uint32_t vertex_generation, fragment_generation;
};

// Bindings by location, read when a shader is created. The count is one past the highest bound
// index, and gaps below it are null.
char *attribute_bindings[256];
int num_attribute_bindings;
int standard_attribute_bindings[3];  // location + 1; 0 = none
uint8_t binary_retrievable_hint;
OpenGLSysShaderPipeline *current_pipeline;

const int uniform_value_sizes[7] = {0, 4, 4, 8, 12, 16, 64};

bool separate_mode(void)
{
    return opengl_has_features(OPENGL_FEATURE_SEPARATE_SHADERS);
}

const char *uniform_name(const OpenGLSysShader *s, const ShaderUniform &u)
{
    if (u.name[0]) {
        return u.name;
    }
    // The offset sits in bytes 4 to 7 and is copied out with memcpy, since a char array promises
    // no int alignment. The returned pointer holds only until the next append.
    int offset;
    std::memcpy(&offset, u.name + 4, sizeof(int));
    return reinterpret_cast<const char *>(s->uniform_data + offset);
}

// Appends bytes to the uniform data block; -1 on failure.
int append_uniform_data(OpenGLSysShader *s, const void *data, int size)
{
    uint8_t *grown =
        static_cast<uint8_t *>(mem_realloc(s->uniform_data, s->uniform_data_size + size, 0));
    if (!grown) {
        return -1;
    }
    s->uniform_data = grown;
    const int offset = s->uniform_data_size;
    std::memcpy(grown + offset, data, size_t(size));
    s->uniform_data_size += size;
    return offset;
}

// Needs the program to be in use, as glUniform writes to the bound one. Locations are looked up by
// name because every linked program assigns its own; a name this program does not use is skipped.
void send_uniforms(OpenGLSysShader *s, GLuint program)
{
    for (int i = 0; i < s->num_uniforms; i++) {
        const ShaderUniform &u = s->uniforms[i];
        if (!u.type || u.value_offset < 0) {
            continue;
        }
        const GLint location = quarn::glGetUniformLocation(program, uniform_name(s, u));
        if (location < 0) {
            continue;
        }
        const void *value = s->uniform_data + u.value_offset;
        switch (u.type) {
        case UNIFORM_TYPE_INT: quarn::glUniform1iv(location, 1, static_cast<const GLint *>(value)); break;
        case UNIFORM_TYPE_FLOAT:
            quarn::glUniform1fv(location, 1, static_cast<const GLfloat *>(value));
            break;
        case UNIFORM_TYPE_VEC2:
            quarn::glUniform2fv(location, 1, static_cast<const GLfloat *>(value));
            break;
        case UNIFORM_TYPE_VEC3:
            quarn::glUniform3fv(location, 1, static_cast<const GLfloat *>(value));
            break;
        case UNIFORM_TYPE_VEC4:
            quarn::glUniform4fv(location, 1, static_cast<const GLfloat *>(value));
            break;
        case UNIFORM_TYPE_MAT4:
            quarn::glUniformMatrix4fv(location, 1, GL_TRUE, static_cast<const GLfloat *>(value));
            break;
        }
    }
}

void set_uniform(SysShader *shader, int uniform, UniformType type, const void *value)
{
    OpenGLSysShader *s = reinterpret_cast<OpenGLSysShader *>(shader);
    if (s->generation != opengl_device_generation) {
        return;
    }
    if (s->is_program) {
        // For a separable program an id is the GL location plus 1, so id 0 turns into -1, which GL
        // ignores.
        const GLint location = uniform - 1;
        const GLfloat *f = static_cast<const GLfloat *>(value);
        switch (type) {
        case UNIFORM_TYPE_INT:
            quarn::glProgramUniform1i(s->shader, location, *static_cast<const int *>(value));
            break;
        case UNIFORM_TYPE_FLOAT: quarn::glProgramUniform1f(s->shader, location, *f); break;
        case UNIFORM_TYPE_VEC2: quarn::glProgramUniform2fv(s->shader, location, 1, f); break;
        case UNIFORM_TYPE_VEC3: quarn::glProgramUniform3fv(s->shader, location, 1, f); break;
        case UNIFORM_TYPE_VEC4: quarn::glProgramUniform4fv(s->shader, location, 1, f); break;
        case UNIFORM_TYPE_MAT4:
            quarn::glProgramUniformMatrix4fv(s->shader, location, 1, GL_TRUE, f);
            break;
        }
        quarn::glGetError();
        return;
    }
    if (uniform < 1 || uniform > s->num_uniforms) {
        return;
    }
    ShaderUniform &u = s->uniforms[uniform - 1];
    // The first value fixes the type and with it the bytes reserved in uniform_data; later values
    // overwrite them in place, so another type is dropped.
    if (u.type && u.type != type) {
        return;
    }
    if (!u.type) {
        const int offset = append_uniform_data(s, value, uniform_value_sizes[type]);
        if (offset < 0) {
            return;
        }
        u.type = type;
        u.value_offset = offset;
    } else {
        std::memcpy(s->uniform_data + u.value_offset, value, size_t(uniform_value_sizes[type]));
    }
    // Every linked pipeline with this shader now holds a different count and resends at its next
    // apply.
    s->uniform_generation++;
    OpenGLSysShaderPipeline *p = current_pipeline;
    // The pipeline in use gets the value now, as no further apply need follow before the next
    // draw. Recording the count keeps a later apply from sending the same values again.
    if (p && !p->is_pipeline && (p->vertex_shader == s || p->fragment_shader == s)) {
        if (p->vertex_shader == s) {
            p->vertex_generation = s->uniform_generation;
        } else {
            p->fragment_generation = s->uniform_generation;
        }
        send_uniforms(s, p->program);
    }
}

// Takes the pipeline out of both lists. A null prev_ptr means the shader on that side was
// destroyed earlier and already detached it.
void unlink_pipeline(OpenGLSysShaderPipeline *p)
{
    if (p->vertex_prev_ptr) {
        *p->vertex_prev_ptr = p->vertex_next;
        if (p->vertex_next) {
            p->vertex_next->vertex_prev_ptr = p->vertex_prev_ptr;
        }
        p->vertex_prev_ptr = nullptr;
        p->vertex_next = nullptr;
    }
    if (p->fragment_prev_ptr) {
        *p->fragment_prev_ptr = p->fragment_next;
        if (p->fragment_next) {
            p->fragment_next->fragment_prev_ptr = p->fragment_prev_ptr;
        }
        p->fragment_prev_ptr = nullptr;
        p->fragment_next = nullptr;
    }
}

void free_attributes(OpenGLSysShader *s)
{
    if (s->attributes) {
        for (int i = 0; i < s->num_attributes; i++) {
            mem_free(s->attributes[i]);
        }
        mem_free(s->attributes);
        s->attributes = nullptr;
    }
}

void bind_attributes(GLuint program, char *const *names, int count)
{
    for (int i = 0; i < count; i++) {
        if (names[i]) {
            quarn::glBindAttribLocation(program, GLuint(i), names[i]);
        }
    }
}

}  // namespace

void opengl_shader_init(void)
{
    binary_retrievable_hint = 0;
    current_pipeline = nullptr;
}

int opengl_sys_shader_background_compilation_supported(void)
{
    return opengl_can_ensure_compile_context();
}

void opengl_sys_shader_enable_get_binary(int enable)
{
    binary_retrievable_hint = enable != 0;
}

int opengl_sys_shader_max_attributes(void)
{
    GLint count = 0;
    quarn::glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &count);
    // Never reports less than 8, even when the query fails and count stays 0.
    return count > 8 ? count : 8;
}

int opengl_sys_shader_set_attribute(int index, const char *name)
{
    if (index < 0 || index > 255) {
        return 0;
    }
    if (!name) {
        mem_free(attribute_bindings[index]);
        attribute_bindings[index] = nullptr;
        // Trims all empty entries at the end. With names at 0 and 2, removing 2 lowers the count
        // from 3 to 1, as entry 1 is empty too.
        while (num_attribute_bindings > 0 && !attribute_bindings[num_attribute_bindings - 1]) {
            num_attribute_bindings--;
        }
        return 1;
    }
    for (int i = 0; i < num_attribute_bindings; i++) {
        // One name may not serve two locations, but setting it again at its own index is allowed.
        if (i != index && attribute_bindings[i] && std::strcmp(attribute_bindings[i], name) == 0) {
            return 0;
        }
    }
    char *copy = mem_strdup(name, 0);
    if (!copy) {
        return 0;
    }
    mem_free(attribute_bindings[index]);
    attribute_bindings[index] = copy;
    if (index >= num_attribute_bindings) {
        num_attribute_bindings = index + 1;
    }
    return 1;
}

void opengl_sys_shader_bind_standard_attribute(ShaderAttribute attribute, int index)
{
    if (attribute < 0 || attribute > 2) {
        return;
    }
    // Stored plus 1 so that zeroed memory means none: index 5 is kept as 6, and
    // opengl_sys_shader_create subtracts 1 again. An index outside 0 to 255 removes the binding.
    standard_attribute_bindings[attribute] = index >= 0 && index <= 255 ? index + 1 : 0;
}

void opengl_sys_shader_clear_attributes(void)
{
    for (int i = 0; i < 256; i++) {
        mem_free(attribute_bindings[i]);
        attribute_bindings[i] = nullptr;
    }
    num_attribute_bindings = 0;
    std::memset(standard_attribute_bindings, 0, sizeof(standard_attribute_bindings));
}

// Reads the attribute bindings as they stand now, so they must be set before the vertex shader is
// created; later changes do not affect it. Returns null on failure. What s->shader names depends
// on the path taken, and is_program records which.
SysShader *opengl_sys_shader_create(ShaderType type, const void *data, int size, int is_binary)
{
    if (type != SHADER_TYPE_VERTEX && type != SHADER_TYPE_FRAGMENT) {
        return nullptr;
    }
    if (is_binary && (!opengl_has_features(OPENGL_FEATURE_SHADER_BINARIES)
                      || !opengl_has_features(OPENGL_FEATURE_SEPARATE_SHADERS))) {
        return nullptr;
    }
    OpenGLSysShader *s =
        static_cast<OpenGLSysShader *>(mem_alloc(sizeof(OpenGLSysShader), 0, MEM_ALLOC_CLEAR));
    if (!s) {
        return nullptr;
    }
    s->generation = opengl_device_generation;
    s->type = type;
    for (int i = 0; i < 3; i++) {
        s->standard_attributes[i] = -1;
    }
    if (type == SHADER_TYPE_VERTEX) {
        s->num_attributes = num_attribute_bindings;
        for (int i = 0; i < 3; i++) {
            s->standard_attributes[i] = standard_attribute_bindings[i] - 1;
        }
    }

    if (is_binary) {
        const uint8_t *bytes = static_cast<const uint8_t *>(data);
        // The last byte must be 0 and the one before it gives the trailer length, which has to
        // cover the four bytes read below and stay within the data. The size test comes first so
        // that short input is not indexed.
        if (size <= 1 || bytes[size - 1] != 0 || bytes[size - 2] < 4 || bytes[size - 2] > size) {
            mem_free(s);
            return nullptr;
        }
        // With the 6-byte trailer from opengl_sys_shader_get_binary and a size of 1006, the
        // trailer starts at byte 1000, which is also the length passed to glProgramBinary.
        const uint8_t *trailer = bytes + size - bytes[size - 2];
        const GLenum format = GLenum(trailer[0] << 8 | trailer[1]);
        opengl_clear_errors();
        s->shader = quarn::glCreateProgram();
        quarn::glProgramBinary(s->shader, format, bytes, GLsizei(trailer - bytes));
        GLint ok = 0;
        quarn::glGetProgramiv(s->shader, GL_LINK_STATUS, &ok);
        if (!ok || quarn::glGetError() != GL_NO_ERROR) {
            opengl_delete_program(s->shader);
            mem_free(s);
            return nullptr;
        }
        // Replaces the count taken from the current bindings, because the locations were fixed
        // when the binary was made.
        s->num_attributes = trailer[2] << 8 | trailer[3];
        s->is_program = 1;
        return reinterpret_cast<SysShader *>(s);
    }

    const GLuint shader =
        quarn::glCreateShader(type == SHADER_TYPE_VERTEX ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    if (!shader || !opengl_compile_shader(shader, static_cast<const char *>(data), size, type,
                                          separate_mode())) {
        if (shader) {
            opengl_delete_shader(shader);
        }
        mem_free(s);
        return nullptr;
    }
    if (separate_mode()) {
        const GLuint program = quarn::glCreateProgram();
        // The separable flag, the retrievable hint and the attribute locations all take effect at
        // link time, so they are set first.
        quarn::glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        if (binary_retrievable_hint) {
            quarn::glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        }
        bind_attributes(program, attribute_bindings, num_attribute_bindings);
        const int linked = opengl_link_shader(program, shader, 0);
        opengl_delete_shader(shader);
        if (!linked) {
            opengl_delete_program(program);
            mem_free(s);
            return nullptr;
        }
        s->shader = program;
        s->is_program = 1;
        return reinterpret_cast<SysShader *>(s);
    }
    s->shader = shader;
    // Linking waits until a pipeline is created, and the bindings may have changed by then, so the
    // shader keeps its own copy of the names.
    if (type == SHADER_TYPE_VERTEX && s->num_attributes > 0) {
        s->attributes = static_cast<char **>(
            mem_alloc(int64_t(s->num_attributes) * sizeof(char *), 0, MEM_ALLOC_CLEAR));
        bool ok = s->attributes != nullptr;
        // The array starts zeroed, so free_attributes can walk it even when a copy in the middle
        // failed.
        for (int i = 0; ok && i < s->num_attributes; i++) {
            if (attribute_bindings[i]) {
                s->attributes[i] = mem_strdup(attribute_bindings[i], 0);
                ok = s->attributes[i] != nullptr;
            }
        }
        if (!ok) {
            free_attributes(s);
            opengl_delete_shader(shader);
            mem_free(s);
            return nullptr;
        }
    }
    return reinterpret_cast<SysShader *>(s);
}

// Pipelines that use the shader are not destroyed; they lose this stage and keep a null pointer
// for it. The list links are repaired for any device generation, while GL calls need a current
// one.
void opengl_sys_shader_destroy(SysShader *shader)
{
    OpenGLSysShader *s = reinterpret_cast<OpenGLSysShader *>(shader);
    while (s->pipelines) {
        OpenGLSysShaderPipeline *p = s->pipelines;
        const bool as_vertex = p->vertex_shader == s;
        if (p->generation == opengl_device_generation) {
            if (p->is_pipeline) {
                // Program 0 empties the stage, so that the pipeline no longer refers to the
                // program deleted below.
                quarn::glUseProgramStages(p->program, as_vertex ? GL_VERTEX_SHADER_BIT
                                                                : GL_FRAGMENT_SHADER_BIT, 0);
            } else if (s->generation == opengl_device_generation) {
                quarn::glDetachShader(p->program, s->shader);
            }
        }
        if (as_vertex) {
            *p->vertex_prev_ptr = p->vertex_next;
            if (p->vertex_next) {
                p->vertex_next->vertex_prev_ptr = p->vertex_prev_ptr;
            }
            p->vertex_prev_ptr = nullptr;
            p->vertex_next = nullptr;
            p->vertex_shader = nullptr;
        } else {
            *p->fragment_prev_ptr = p->fragment_next;
            if (p->fragment_next) {
                p->fragment_next->fragment_prev_ptr = p->fragment_prev_ptr;
            }
            p->fragment_prev_ptr = nullptr;
            p->fragment_next = nullptr;
            p->fragment_shader = nullptr;
        }
    }
    if (s->generation == opengl_device_generation) {
        if (s->is_program) {
            opengl_delete_program(s->shader);
        } else {
            opengl_delete_shader(s->shader);
        }
    }
    free_attributes(s);
    mem_free(s->uniforms);
    mem_free(s->uniform_data);
    mem_free(s);
}

void *opengl_sys_shader_get_binary(SysShader *shader, int *size_ret)
{
    OpenGLSysShader *s = reinterpret_cast<OpenGLSysShader *>(shader);
    if (!opengl_has_features(OPENGL_FEATURE_SHADER_BINARIES)
        || s->generation != opengl_device_generation || !s->is_program) {
        return nullptr;
    }
    opengl_clear_errors();
    GLint length = 0;
    quarn::glGetProgramiv(s->shader, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || quarn::glGetError() != GL_NO_ERROR) {
        return nullptr;
    }
    uint8_t *binary = static_cast<uint8_t *>(mem_alloc(int64_t(length) + 6, 0, 0));
    if (!binary) {
        return nullptr;
    }
    GLsizei got = 0;
    GLenum format = 0;
    quarn::glGetProgramBinary(s->shader, length, &got, &format, binary);
    // A length other than the announced one counts as failure, since the trailer is placed by
    // length.
    if (quarn::glGetError() != GL_NO_ERROR || got != length) {
        mem_free(binary);
        return nullptr;
    }
    // The trailer holds what opengl_sys_shader_create needs besides the program data: format and
    // attribute count, each high byte first, then the trailer length 6 and a closing 0. A count of
    // 256 is written as 1 and 0.
    const int attributes = s->type == SHADER_TYPE_VERTEX ? s->num_attributes : 0;
    uint8_t *trailer = binary + length;
    trailer[0] = uint8_t(format >> 8);
    trailer[1] = uint8_t(format);
    trailer[2] = uint8_t(attributes >> 8);
    trailer[3] = uint8_t(attributes);
    trailer[4] = 6;
    trailer[5] = 0;
    *size_ret = length + 6;
    return binary;
}

// Compiles source to a binary by way of a temporary shader, which is destroyed again whether or
// not the binary could be read.
void *opengl_sys_shader_compile(ShaderType type, const char *source, int length, int *size_ret)
{
    if (!opengl_has_features(OPENGL_FEATURE_SEPARATE_SHADERS | OPENGL_FEATURE_SHADER_BINARIES)
        || !opengl_ensure_compile_context()) {
        return nullptr;
    }
    // The hint must be set before the link in opengl_sys_shader_create; the previous setting is
    // put back even if that fails.
    const uint8_t saved_hint = binary_retrievable_hint;
    binary_retrievable_hint = 1;
    SysShader *shader = opengl_sys_shader_create(type, source, length, 0);
    binary_retrievable_hint = saved_hint;
    if (!shader) {
        return nullptr;
    }
    void *binary = opengl_sys_shader_get_binary(shader, size_ret);
    opengl_sys_shader_destroy(shader);
    return binary;
}

// Ids are 1 or more and 0 means failure. When the shader is not a program, a new name gets an id
// without any check, because only a linked pipeline could tell whether the uniform exists;
// send_uniforms skips it there if it does not.
int opengl_sys_shader_get_uniform_id(SysShader *shader, const char *name)
{
    OpenGLSysShader *s = reinterpret_cast<OpenGLSysShader *>(shader);
    if (s->is_program) {
        if (s->generation != opengl_device_generation) {
            return 0;
        }
        const GLint location = quarn::glGetUniformLocation(s->shader, name);
        return location < 0 ? 0 : location + 1;
    }
    for (int i = 0; i < s->num_uniforms; i++) {
        if (std::strcmp(uniform_name(s, s->uniforms[i]), name) == 0) {
            return i + 1;
        }
    }
    ShaderUniform u = {};
    u.value_offset = -1;
    const size_t len = std::strlen(name);
    // Fifteen characters and the terminator fill the 16 bytes, as with light_direction. A longer
    // name goes into uniform_data, and since u starts zeroed its first byte stays 0, the mark that
    // uniform_name tests.
    if (len <= 15) {
        std::memcpy(u.name, name, len + 1);
    } else {
        const int offset = append_uniform_data(s, name, int(len + 1));
        if (offset < 0) {
            return 0;
        }
        std::memcpy(u.name + 4, &offset, sizeof(int));
    }
    ShaderUniform *grown = static_cast<ShaderUniform *>(
        mem_realloc(s->uniforms, int64_t(s->num_uniforms + 1) * sizeof(ShaderUniform), 0));
    if (!grown) {
        return 0;
    }
    s->uniforms = grown;
    s->uniforms[s->num_uniforms++] = u;
    return s->num_uniforms;
}

// These setters pass only an address, so the type constant must match the data behind it:
// set_uniform copies or sends as many bytes as the type implies.
void opengl_sys_shader_set_uniform_int(SysShader *shader, int uniform, int value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_INT, &value);
}

void opengl_sys_shader_set_uniform_float(SysShader *shader, int uniform, float value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_FLOAT, &value);
}

void opengl_sys_shader_set_uniform_vec2(SysShader *shader, int uniform, const Vector2f *value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_VEC2, value);
}

void opengl_sys_shader_set_uniform_vec3(SysShader *shader, int uniform, const Vector3f *value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_VEC3, value);
}

void opengl_sys_shader_set_uniform_vec4(SysShader *shader, int uniform, const Vector4f *value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_VEC4, value);
}

void opengl_sys_shader_set_uniform_mat4(SysShader *shader, int uniform, const Matrix4f *value)
{
    set_uniform(shader, uniform, UNIFORM_TYPE_MAT4, value);
}

// Borrows the two shaders without owning them; the list links let opengl_sys_shader_destroy clear
// the pointers. Swapped stages or a shader from another device generation give null.
SysShaderPipeline *opengl_sys_shader_pipeline_create(SysShader *vertex_shader,
                                                     SysShader *fragment_shader)
{
    OpenGLSysShader *vs = reinterpret_cast<OpenGLSysShader *>(vertex_shader);
    OpenGLSysShader *fs = reinterpret_cast<OpenGLSysShader *>(fragment_shader);
    if (vs->type != SHADER_TYPE_VERTEX || fs->type != SHADER_TYPE_FRAGMENT
        || vs->generation != opengl_device_generation
        || fs->generation != opengl_device_generation) {
        return nullptr;
    }
    OpenGLSysShaderPipeline *p = static_cast<OpenGLSysShaderPipeline *>(
        mem_alloc(sizeof(OpenGLSysShaderPipeline), 0, MEM_ALLOC_CLEAR));
    if (!p) {
        return nullptr;
    }
    p->generation = opengl_device_generation;
    opengl_clear_errors();
    if (separate_mode()) {
        if (!vs->is_program || !fs->is_program) {
            mem_free(p);
            return nullptr;
        }
        quarn::glCreateProgramPipelines(1, &p->program);
        if (!p->program) {
            mem_free(p);
            return nullptr;
        }
        quarn::glUseProgramStages(p->program, GL_VERTEX_SHADER_BIT, vs->shader);
        quarn::glUseProgramStages(p->program, GL_FRAGMENT_SHADER_BIT, fs->shader);
        if (quarn::glGetError() != GL_NO_ERROR) {
            opengl_delete_program_pipeline(p->program);
            mem_free(p);
            return nullptr;
        }
        p->is_pipeline = 1;
    } else {
        if (vs->is_program || fs->is_program) {
            mem_free(p);
            return nullptr;
        }
        p->program = quarn::glCreateProgram();
        if (!p->program) {
            mem_free(p);
            return nullptr;
        }
        if (vs->attributes) {
            bind_attributes(p->program, vs->attributes, vs->num_attributes);
        }
        if (!opengl_link_shader(p->program, vs->shader, fs->shader, 0)) {
            opengl_delete_program(p->program);
            mem_free(p);
            return nullptr;
        }
        // Values set before the link are sent at the first apply.
        p->vertex_generation = vs->uniform_generation - 1;
        // Unsigned subtraction works at 0 too: it wraps to 4294967295, which still differs from 0
        // and so triggers the send.
        p->fragment_generation = fs->uniform_generation - 1;
    }
    p->vertex_shader = vs;
    p->fragment_shader = fs;
    // Inserted at the head of both lists only after all steps that can fail, so an error return
    // never leaves a shader pointing at a freed pipeline.
    p->vertex_next = vs->pipelines;
    if (p->vertex_next) {
        p->vertex_next->vertex_prev_ptr = &p->vertex_next;
    }
    vs->pipelines = p;
    p->vertex_prev_ptr = &vs->pipelines;
    p->fragment_next = fs->pipelines;
    if (p->fragment_next) {
        p->fragment_next->fragment_prev_ptr = &p->fragment_next;
    }
    fs->pipelines = p;
    p->fragment_prev_ptr = &fs->pipelines;
    p->num_inputs = uint16_t(vs->num_attributes);
    return reinterpret_cast<SysShaderPipeline *>(p);
}

void opengl_sys_shader_pipeline_destroy(SysShaderPipeline *pipeline)
{
    OpenGLSysShaderPipeline *p = reinterpret_cast<OpenGLSysShaderPipeline *>(pipeline);
    // Unbinds first, or current_pipeline would point at freed memory.
    if (p == current_pipeline) {
        opengl_sys_shader_pipeline_apply(nullptr);
    }
    if (p->generation == opengl_device_generation) {
        if (p->is_pipeline) {
            opengl_delete_program_pipeline(p->program);
        } else {
            opengl_delete_program(p->program);
        }
    }
    unlink_pipeline(p);
    mem_free(p);
}

// Null unbinds. A pipeline of another device generation is ignored, and the previous one stays
// current.
void opengl_sys_shader_pipeline_apply(SysShaderPipeline *pipeline)
{
    OpenGLSysShaderPipeline *p = reinterpret_cast<OpenGLSysShaderPipeline *>(pipeline);
    if (!p) {
        if (separate_mode()) {
            quarn::glBindProgramPipeline(0);
        }
        quarn::glUseProgram(0);
        current_pipeline = nullptr;
        return;
    }
    if (p->generation != opengl_device_generation) {
        return;
    }
    if (p->is_pipeline) {
        if (separate_mode()) {
            quarn::glBindProgramPipeline(p->program);
        }
    } else {
        quarn::glUseProgram(p->program);
        // glUseProgram has to come first because send_uniforms writes to the bound program. Equal
        // counts mean nothing changed since the last send, so repeated applies make no uniform
        // calls.
        if (p->vertex_shader && p->vertex_shader->uniform_generation != p->vertex_generation) {
            send_uniforms(p->vertex_shader, p->program);
            p->vertex_generation = p->vertex_shader->uniform_generation;
        }
        if (p->fragment_shader
            && p->fragment_shader->uniform_generation != p->fragment_generation) {
            send_uniforms(p->fragment_shader, p->program);
            p->fragment_generation = p->fragment_shader->uniform_generation;
        }
    }
    current_pipeline = p;
}

// Taken from the pipeline rather than the shader, so it still holds after the vertex shader is
// destroyed.
int opengl_shader_num_attributes(void)
{
    return current_pipeline ? current_pipeline->num_inputs : 0;
}

// Gives -1 when no pipeline is applied, its vertex shader is gone, the attribute is out of range
// or it had no binding when the shader was created.
int opengl_shader_standard_attribute_binding(ShaderAttribute attribute)
{
    if (!current_pipeline || !current_pipeline->vertex_shader || attribute < 0
        || attribute > 2) {
        return -1;
    }
    return current_pipeline->vertex_shader->standard_attributes[attribute];
}
