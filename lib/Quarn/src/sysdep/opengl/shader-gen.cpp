// Generated shaders: the fixed-function state of a draw reduced to a key,
// GLSL text written for exactly that state, and the program selected from
// the cache (or built) before each draw.  Also the caller's extra uniforms
// and vertex attributes that generated shaders may use.

#include <quarn/memory.h>
#include <quarn/strformat.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Turns the state of a draw into a bound GL program, compiling it the first time that state is
// seen. opengl_select_shader drives this: key callback, table lookup, create_shader when the entry
// has no program yet, then a bind and a resend of the caller's uniforms. The generator callbacks
// must be installed before the first selection, and installing them drops the programs, uniforms
// and attributes registered so far. current_shader remembers the bound entry; it points into the
// table and so must be dropped whenever the table moves.
struct UserUniformInfo {
    char *name;
    uint8_t type;
    union {
        int i;
        float f;
        Vector2f v2;
        Vector3f v3;
        Vector4f v4;
        Matrix4f m4;  // transposed
    } value;
};

UserUniformInfo *user_uniforms;
int num_user_uniforms;
// Entry i belongs to attribute location 3 + i, because locations 0 to 2 are taken by position,
// texcoord and color.
char **user_attrib_names;
int8_t *user_attrib_sizes;
int num_user_attribs;

ShaderSourceCallback *vertex_shader_source_callback;
ShaderSourceCallback *fragment_shader_source_callback;
ShaderKeyCallback *shader_key_callback;
// Table entry whose program was last bound here, or null. The uniform setters write to it without
// binding, so it has to match the program in use.
ShaderInfo *current_shader;

const int USER_ATTRIBS_MAX = 4095;
const int MAX_VERTEX_ATTRIBS_MIN = 8;

const char *const standard_uniform_names[UNIFORM__NUM] = {
    "transform", "texture", "tex_offset", "fixed_color", "fog_params",
    "fog_transform", "fog_color", "alpha_ref", "point_size"};

// Collects lines in a fixed buffer; an overflow makes the text null.
struct SourceBuilder {
    char buf[10000];
    int len = 0;
    bool overflow = false;
    void line(const char *text)
    {
        const int n = int(std::strlen(text));
        // The limit keeps one byte spare for the terminator: after any accepted line len is at
        // most 9999, so result() can still write buf[9999]. A line that does not fit spoils the
        // whole text instead of being cut.
        if (len + n + 1 >= int(sizeof(buf))) {
            overflow = true;
            return;
        }
        std::memcpy(buf + len, text, size_t(n));
        len += n;
        buf[len++] = '\n';
    }
    char *result()
    {
        if (overflow) {
            return nullptr;
        }
        buf[len] = 0;
        return mem_strdup(buf, 0);
    }
};

// Swaps rows and columns when the value is stored, so upload_user_uniform can pass GL_FALSE.
// opengl_set_uniform_mat4 leaves the same swap to GL by passing GL_TRUE.
Matrix4f transpose(const Matrix4f &m)
{
    return {m._11, m._21, m._31, m._41, m._12, m._22, m._32, m._42,
            m._13, m._23, m._33, m._43, m._14, m._24, m._34, m._44};
}

// Uniforms and attributes share one set of names, because both become global names in the same
// GLSL program.
bool name_taken(const char *name)
{
    for (int i = 0; i < num_user_uniforms; i++) {
        if (std::strcmp(user_uniforms[i].name, name) == 0) {
            return true;
        }
    }
    for (int i = 0; i < num_user_attribs; i++) {
        if (std::strcmp(user_attrib_names[i], name) == 0) {
            return true;
        }
    }
    return false;
}

void upload_user_uniform(GLint location, const UserUniformInfo &u)
{
    switch (u.type) {
    case UNIFORM_TYPE_INT: quarn::glUniform1i(location, u.value.i); break;
    case UNIFORM_TYPE_FLOAT: quarn::glUniform1f(location, u.value.f); break;
    case UNIFORM_TYPE_VEC2: quarn::glUniform2fv(location, 1, &u.value.v2.x); break;
    case UNIFORM_TYPE_VEC3: quarn::glUniform3fv(location, 1, &u.value.v3.x); break;
    case UNIFORM_TYPE_VEC4: quarn::glUniform4fv(location, 1, &u.value.v4.x); break;
    case UNIFORM_TYPE_MAT4:
        quarn::glUniformMatrix4fv(location, 1, GL_FALSE, &u.value.m4._11);
        break;
    }
}

// Runs right after a program is bound. GL keeps uniform values per program, so a value set while
// another program was in use has to be sent here. Only the shader's own count is walked: it may be
// smaller than the current list if uniforms were added after it was built.
void update_user_uniforms(ShaderInfo *shader)
{
    for (int i = 0; i < shader->num_user_uniforms; i++) {
        if (shader->user_uniforms[i] != -1 && user_uniforms[i].type) {
            upload_user_uniform(shader->user_uniforms[i], user_uniforms[i]);
            // Discards an error, such as one from a uniform declared with another type in the
            // shader, so that it does not surface at a later check.
            quarn::glGetError();
        }
    }
}

// Stores a user uniform's value and sends it to the current program.
template <typename T>
void set_user_uniform(int uniform, UniformType type, const T &value)
{
    if (uniform < 1 || uniform > num_user_uniforms) {
        return;
    }
    UserUniformInfo &u = user_uniforms[uniform - 1];
    // The first value fixes the type; a value of another type is dropped and the old one stays.
    if (u.type && u.type != type) {
        return;
    }
    u.type = type;
    std::memcpy(&u.value, &value, sizeof(T));
    // Without a bound program the value is just kept, and update_user_uniforms sends it at the
    // next switch. The count check comes first, because a program built before this uniform was
    // added has no location slot for it.
    if (current_shader && uniform <= current_shader->num_user_uniforms
        && current_shader->user_uniforms[uniform - 1] != -1) {
        upload_user_uniform(current_shader->user_uniforms[uniform - 1], u);
        quarn::glGetError();
    }
}

GraphicsPrimitiveType primitive_type_from_gl(GLenum type)
{
    switch (type) {
    case GL_POINTS: return GRAPHICS_PRIMITIVE_POINTS;
    case GL_LINES: return GRAPHICS_PRIMITIVE_LINES;
    case GL_LINE_STRIP: return GRAPHICS_PRIMITIVE_LINE_STRIP;
    case GL_TRIANGLES: return GRAPHICS_PRIMITIVE_TRIANGLES;
    case GL_TRIANGLE_STRIP: return GRAPHICS_PRIMITIVE_TRIANGLE_STRIP;
    case GL_QUADS: return GRAPHICS_PRIMITIVE_QUADS;
    case GL_QUAD_STRIP: return GRAPHICS_PRIMITIVE_QUAD_STRIP;
    default: return GraphicsPrimitiveType(-1);
    }
}

// Fills info for one table entry. Running out of memory for the locations leaves info->program at
// 0, so the next draw tries again. Any later failure stores 0xFFFFFFFF, so further draws with this
// key fail at once instead of compiling again. On success info owns the locations array, one slot
// per user uniform.
bool create_shader(ShaderInfo *info, GraphicsPrimitiveType type, int position_count,
                   int texcoord_count, GraphicsTextureColorType texcolor_type, int tex_offset,
                   int color_count, int color_uniform, int fog, int alpha_test,
                   GraphicsComparisonType alpha_comparison)
{
    GLint *locations = nullptr;
    if (num_user_uniforms > 0) {
        locations = static_cast<GLint *>(
            mem_alloc(int64_t(num_user_uniforms) * sizeof(GLint), 0, 0));
        if (!locations) {
            return false;
        }
    }
    opengl_clear_errors();
    GLuint program = quarn::glCreateProgram();
    // 0xFFFFFFFF marks a failed entry in the table, so a real program may not carry that name.
    while (program == 0xFFFFFFFFu) {
        opengl_clear_errors();
        program = quarn::glCreateProgram();
    }
    const GLuint vertex_shader = quarn::glCreateShader(GL_VERTEX_SHADER);
    const GLuint fragment_shader = quarn::glCreateShader(GL_FRAGMENT_SHADER);
    bool ok = program && vertex_shader && fragment_shader;
    if (ok) {
        quarn::glBindAttribLocation(program, 0, "position");
        quarn::glBindAttribLocation(program, 1, "texcoord");
        quarn::glBindAttribLocation(program, 2, "color");
        // Bindings take effect only at link time, so they must precede opengl_link_shader. The
        // first user attribute gets location 3, the second 4.
        for (int i = 0; i < num_user_attribs; i++) {
            quarn::glBindAttribLocation(program, GLuint(3 + i), user_attrib_names[i]);
        }
        ok = quarn::glGetError() == GL_NO_ERROR;
    }
    char *vertex_source = nullptr;
    char *fragment_source = nullptr;
    if (ok) {
        vertex_source = vertex_shader_source_callback(
            type, position_count, texcoord_count, texcolor_type, tex_offset, color_count,
            color_uniform, fog, alpha_test, alpha_comparison);
        if (vertex_source && *vertex_source) {
            fragment_source = fragment_shader_source_callback(
                type, position_count, texcoord_count, texcolor_type, tex_offset, color_count,
                color_uniform, fog, alpha_test, alpha_comparison);
        }
        ok = vertex_source && *vertex_source && fragment_source && *fragment_source;
    }
    if (ok) {
        ok = opengl_compile_shader(vertex_shader, vertex_source, int(std::strlen(vertex_source)),
                                   SHADER_TYPE_VERTEX, 0)
            && opengl_compile_shader(fragment_shader, fragment_source,
                                     int(std::strlen(fragment_source)), SHADER_TYPE_FRAGMENT, 0);
    }
    // Both strings are released with mem_free, so a source callback has to return memory from the
    // same allocator.
    mem_free(vertex_source);
    mem_free(fragment_source);
    if (ok) {
        ok = opengl_link_shader(program, vertex_shader, fragment_shader, 0)
            && quarn::glGetError() == GL_NO_ERROR;
    }
    if (!ok) {
        if (vertex_shader) {
            opengl_delete_shader(vertex_shader);
        }
        if (fragment_shader) {
            opengl_delete_shader(fragment_shader);
        }
        if (program) {
            opengl_delete_program(program);
        }
        info->program = 0xFFFFFFFFu;
        mem_free(locations);
        return false;
    }
    // The linked program keeps the shaders alive; flag them for deletion now.
    opengl_delete_shader(vertex_shader);
    opengl_delete_shader(fragment_shader);
    info->program = program;
    for (int i = 0; i < UNIFORM__NUM; i++) {
        // A name the linked program does not use yields -1, and glUniform calls ignore that
        // location, so the setters need no test for it.
        info->uniforms[i] = quarn::glGetUniformLocation(program, standard_uniform_names[i]);
    }
    info->user_uniforms = locations;
    info->num_user_uniforms = num_user_uniforms;
    for (int i = 0; i < num_user_uniforms; i++) {
        locations[i] = quarn::glGetUniformLocation(program, user_uniforms[i].name);
    }
    return true;
}

}  // namespace

/*--------------------------- Built-in generator ---------------------------*/

uint32_t generate_shader_key(GraphicsPrimitiveType primitive_type, int position_count,
                             int texcoord_count, GraphicsTextureColorType texcolor_type,
                             int tex_offset, int color_count, int color_uniform, int fog,
                             int alpha_test, GraphicsComparisonType alpha_comparison)
{
    const uint32_t points = primitive_type == GRAPHICS_PRIMITIVE_POINTS ? 1 : 0;
    // Input outside the supported ranges returns 0xFFFFFFFF, which opengl_select_shader takes as
    // no program. It cannot clash with a real key, since those end at 3839.
    if (position_count < 2 || position_count > 4) {
        return 0xFFFFFFFFu;
    }
    const uint32_t position_index = uint32_t(position_count - 2);
    if (texcoord_count != 0 && texcoord_count != 2) {
        return 0xFFFFFFFFu;
    }
    const uint32_t texcoord_index = texcoord_count ? 1 : 0;
    if (texcolor_type < GRAPHICS_TEXCOLOR_NONE || texcolor_type > GRAPHICS_TEXCOLOR_L) {
        return 0xFFFFFFFFu;
    }
    if (color_count != 0 && color_count != 4) {
        return 0xFFFFFFFFu;
    }
    const uint32_t color_index = color_count ? 1 : 0;
    uint32_t alpha_digit = 0;
    if (alpha_test) {
        if (alpha_comparison < GRAPHICS_COMPARISON_LESS
            || alpha_comparison > GRAPHICS_COMPARISON_GREATER) {
            return 0xFFFFFFFFu;
        }
        // Digit 0 means no alpha test, and the comparison is then neither checked nor encoded; the
        // comparisons start at 1 with LESS.
        alpha_digit = 1 + uint32_t(alpha_comparison - GRAPHICS_COMPARISON_LESS);
    }
    // A mixed-radix number: each factor is the number of values the digit before it can take. The
    // weights come out as 1 for fog, 2 fixed colour, 4 vertex colour, 8 texture offset, 16 texture
    // type, 64 texcoord, 128 position size and 384 points. Fog with three-component positions and
    // nothing else gives 1 + 128 = 129; the largest sum is 1 + 2 + 4 + 8 + 48 + 64 + 256 + 384 =
    // 767.
    const uint32_t a =
        (fog ? 1 : 0)
        + 2 * ((color_uniform ? 1 : 0)
               + 2 * (color_index
                      + 2 * ((tex_offset ? 1 : 0)
                             + 2 * (uint32_t(texcolor_type)
                                    + 4 * (texcoord_index
                                           + 2 * (position_index + 3 * points))))));
    // The alpha digit runs from 0 to 4, hence the factor 5. The top key is 5 * 767 + 4 = 3839.
    return 5 * a + alpha_digit;
}

char *generate_vertex_shader_source(GraphicsPrimitiveType primitive_type, int position_count,
                                    int texcoord_count, GraphicsTextureColorType texcolor_type,
                                    int tex_offset, int color_count, int color_uniform, int fog,
                                    int alpha_test, GraphicsComparisonType alpha_comparison)
{
    // Every choice below depends only on values that generate_shader_key encodes. A new condition
    // here needs a new digit there, or two different shaders would share one cached program.
    const bool points = primitive_type == GRAPHICS_PRIMITIVE_POINTS;
    SourceBuilder s;
    s.line("uniform highp mat4 transform;");
    if (tex_offset) {
        s.line("uniform texp vec2 tex_offset;");
    }
    // fixed_color is applied in one stage only: here when there are vertex colours to multiply,
    // otherwise in the fragment shader, whose test is the opposite.
    if (color_uniform && color_count) {
        s.line("uniform lowp vec4 fixed_color;");
    }
    if (points) {
        s.line("uniform mediump float point_size;");
    }
    if (position_count == 2) {
        s.line("in highp vec2 position;");
    } else if (position_count == 3) {
        s.line("in highp vec3 position;");
    } else if (position_count == 4) {
        s.line("in highp vec4 position;");
    }
    if (texcoord_count == 2) {
        s.line("in texp vec2 texcoord;");
        s.line("out texp vec2 texcoord_varying;");
    }
    if (color_count == 4) {
        s.line("in lowp vec4 color;");
        s.line("out lowp vec4 color_varying;");
    }
    if (fog) {
        s.line("uniform highp vec4 fog_transform;");
        s.line("out texp float fog_varying;");
    }
    s.line("void main() {");
    // The vector stands on the left and so acts as a row vector, which matches matrices sent with
    // GL_TRUE, whose memory rows stay rows. Missing components become z = 0 and w = 1.
    if (position_count == 2) {
        s.line("    gl_Position = vec4(position, 0.0, 1.0) * transform;");
    } else if (position_count == 3) {
        s.line("    gl_Position = vec4(position, 1.0) * transform;");
    } else if (position_count == 4) {
        s.line("    gl_Position = position * transform;");
    }
    if (texcoord_count == 2) {
        s.line(tex_offset ? "    texcoord_varying = texcoord + tex_offset;"
                          : "    texcoord_varying = texcoord;");
    }
    if (color_count == 4) {
        s.line(color_uniform ? "    color_varying = color * fixed_color;"
                             : "    color_varying = color;");
    }
    if (fog) {
        if (position_count == 2) {
            s.line("    fog_varying = dot(fog_transform, vec4(position, 0.0, 1.0));");
        } else if (position_count == 3) {
            s.line("    fog_varying = dot(fog_transform, vec4(position, 1.0));");
        } else if (position_count == 4) {
            s.line("    fog_varying = dot(fog_transform, position);");
        }
    }
    if (points) {
        s.line("    gl_PointSize = point_size;");
    }
    s.line("}");
    return s.result();
}

char *generate_fragment_shader_source(GraphicsPrimitiveType primitive_type,
                                      int position_count, int texcoord_count,
                                      GraphicsTextureColorType texcolor_type, int tex_offset,
                                      int color_count, int color_uniform, int fog,
                                      int alpha_test, GraphicsComparisonType alpha_comparison)
{
    SourceBuilder s;
    if (color_uniform && color_count == 0) {
        s.line("uniform lowp vec4 fixed_color;");
    }
    if (texcoord_count > 0) {
        s.line("uniform lowp sampler2D tex;");
        s.line("in texp vec2 texcoord_varying;");
    }
    if (color_count > 0) {
        s.line("in lowp vec4 color_varying;");
    }
    if (fog) {
        s.line("in texp float fog_varying;");
        s.line("uniform texp vec2 fog_params;");
        s.line("uniform lowp vec4 fog_color;");
    }
    if (alpha_test) {
        s.line("uniform lowp float alpha_ref;");
    }
    s.line("void main() {");

    // Column: 0 vertex colour, 1 fixed colour only, 2 neither.
    const int column = color_count > 0 ? 0 : color_uniform ? 1 : 2;
    const int texture = texcoord_count > 0 ? int(texcolor_type) : 0;
    static const char *const plain[3] = {"        color_varying;", "        fixed_color;",
                                         "        vec4(1.0, 1.0, 1.0, 1.0);"};
    static const char *const rgba[3] = {"        sampleval * color_varying;",
                                        "        sampleval * fixed_color;",
                                        "        sampleval;"};
    // An alpha texture scales only alpha and leaves rgb alone: vertex alpha 0.5 with a sample of
    // 0.5 gives 0.25. The luminance table below does the reverse.
    static const char *const alpha[3] = {
        "        vec4(color_varying.rgb, color_varying.a * sampleval);",
        "        vec4(fixed_color.rgb, fixed_color.a * sampleval);",
        "        vec4(1.0, 1.0, 1.0, sampleval);"};
    static const char *const luminance[3] = {
        "        vec4(color_varying.rgb * sampleval, color_varying.a);",
        "        vec4(fixed_color.rgb * sampleval, fixed_color.a);",
        "        vec4(sampleval, sampleval, sampleval, 1.0);"};
    const char *value;
    switch (texture) {
    case GRAPHICS_TEXCOLOR_RGBA:
        s.line("    lowp vec4 sampleval = texture2D(tex, texcoord_varying);");
        value = rgba[column];
        break;
    case GRAPHICS_TEXCOLOR_A:
        s.line("    texp float sampleval = texture2D(tex, texcoord_varying).r;");
        value = alpha[column];
        break;
    case GRAPHICS_TEXCOLOR_L:
        s.line("    texp float sampleval = texture2D(tex, texcoord_varying).r;");
        value = luminance[column];
        break;
    default:
        value = plain[column];
        break;
    }
    s.line("    lowp vec4 color =");
    s.line(value);
    // The shader discards on the negated comparison: LESS keeps alpha below the reference, so it
    // discards at >=. Each keyed comparison therefore needs its own source text.
    if (alpha_test) {
        switch (alpha_comparison) {
        case GRAPHICS_COMPARISON_LESS: s.line("    if (color.a >= alpha_ref) discard;"); break;
        case GRAPHICS_COMPARISON_LESS_EQUAL:
            s.line("    if (color.a > alpha_ref) discard;");
            break;
        case GRAPHICS_COMPARISON_GREATER_EQUAL:
            s.line("    if (color.a < alpha_ref) discard;");
            break;
        case GRAPHICS_COMPARISON_GREATER:
            s.line("    if (color.a <= alpha_ref) discard;");
            break;
        default: break;
        }
    }
    if (fog) {
        // A linear ramp, clamped to 0..1 below. For fog from distance 10 to 20, fog_params would
        // be (0.1, 1.0): distance 15 gives 1.5 - 1.0 = 0.5, half fog. Only rgb is mixed; alpha
        // passes through.
        s.line("    texp float fog_factor = abs(fog_varying) * fog_params.x - fog_params.y;");
        s.line("    color_out = mix(color, vec4(fog_color.rgb, color.a), "
               "clamp(fog_factor, 0.0, 1.0));");
    } else {
        s.line("    color_out = color;");
    }
    s.line("}");
    return s.result();
}

/*---------------------------- Program selection ---------------------------*/

int opengl_select_shader(const OpenGLSysPrimitive *primitive, const OpenGLSysTexture *texture,
                         int tex_offset, int color_uniform, int fog, int alpha_test,
                         GraphicsComparisonType alpha_comparison)
{
    // Returns 1 when a different program was bound, 0 when the right one was already in use and -1
    // when none is available. Only user uniforms are sent here, so after a 1 the standard uniforms
    // are still up to the caller.
    const GraphicsPrimitiveType type = primitive_type_from_gl(primitive->type);
    GraphicsTextureColorType texcolor = GRAPHICS_TEXCOLOR_NONE;
    if (texture) {
        switch (texture->color_type) {
        // RGB shares the RGBA shader because sampling a texture without alpha returns 1.0 for it.
        case TEXCOLOR_RGBA:
        case TEXCOLOR_RGB: texcolor = GRAPHICS_TEXCOLOR_RGBA; break;
        case TEXCOLOR_A: texcolor = GRAPHICS_TEXCOLOR_A; break;
        case TEXCOLOR_L: texcolor = GRAPHICS_TEXCOLOR_L; break;
        default: break;
        }
    }
    const uint32_t key = shader_key_callback(
        type, primitive->position_size, primitive->texcoord_size, texcolor, tex_offset,
        primitive->color_size, color_uniform, fog, alpha_test, alpha_comparison);
    if (key == 0xFFFFFFFFu) {
        return -1;
    }
    int invalidate = 0;
    ShaderInfo *shader = shader_table_lookup(key, &invalidate);
    // The lookup moved or evicted entries, so the old pointer may dangle. Clearing it must come
    // before the comparison with shader below, and it forces a fresh bind.
    if (invalidate) {
        current_shader = nullptr;
    }
    if (!shader) {
        return -1;
    }
    // Program 0 marks an entry that the lookup has just claimed; the table reserves the place and
    // the program is built here.
    if (shader->program == 0
        && !create_shader(shader, type, primitive->position_size, primitive->texcoord_size,
                          texcolor, tex_offset, primitive->color_size, color_uniform, fog,
                          alpha_test, alpha_comparison)) {
        return -1;
    }
    // Nothing to resend: set_user_uniform already wrote any change straight to the bound program.
    if (shader == current_shader) {
        return 0;
    }
    // An earlier build for this key failed, so give up without trying again.
    if (shader->program == 0xFFFFFFFFu) {
        return -1;
    }
    current_shader = shader;
    quarn::glUseProgram(shader->program);
    update_user_uniforms(shader);
    return 1;
}

void opengl_deselect_shader(void)
{
    current_shader = nullptr;
    quarn::glUseProgram(0);
}

// The standard setters write to the bound generated program and do nothing without one. Unlike a
// user uniform the value is not stored, so a program bound later does not receive it.
void opengl_set_uniform_int(int uniform, int value)
{
    if (current_shader && uniform >= 0 && uniform < UNIFORM__NUM) {
        quarn::glUniform1i(current_shader->uniforms[uniform], value);
    }
}

void opengl_set_uniform_float(int uniform, float value)
{
    if (current_shader && uniform >= 0 && uniform < UNIFORM__NUM) {
        quarn::glUniform1f(current_shader->uniforms[uniform], value);
    }
}

void opengl_set_uniform_vec2(int uniform, const Vector2f *value)
{
    if (current_shader && uniform >= 0 && uniform < UNIFORM__NUM) {
        quarn::glUniform2fv(current_shader->uniforms[uniform], 1, &value->x);
    }
}

void opengl_set_uniform_vec4(int uniform, const Vector4f *value)
{
    if (current_shader && uniform >= 0 && uniform < UNIFORM__NUM) {
        quarn::glUniform4fv(current_shader->uniforms[uniform], 1, &value->x);
    }
}

void opengl_set_uniform_mat4(int uniform, const Matrix4f *value)
{
    if (current_shader && uniform >= 0 && uniform < UNIFORM__NUM) {
        quarn::glUniformMatrix4fv(current_shader->uniforms[uniform], 1, GL_TRUE, &value->_11);
    }
}

const int8_t *opengl_get_user_attrib_sizes(int *num_user_attribs_ret)
{
    *num_user_attribs_ret = num_user_attribs;
    return user_attrib_sizes;
}

void opengl_clear_generated_shaders(void)
{
    current_shader = nullptr;
    // The entry point may not be loaded when this runs. Unbinding before shader_table_clear lets
    // GL delete the programs at once instead of holding on to the one in use.
    if (quarn::pglUseProgram) {
        quarn::glUseProgram(0);
    }
    shader_table_clear();
    for (int i = 0; i < num_user_uniforms; i++) {
        mem_free(user_uniforms[i].name);
    }
    mem_free(user_uniforms);
    user_uniforms = nullptr;
    num_user_uniforms = 0;
    for (int i = 0; i < num_user_attribs; i++) {
        mem_free(user_attrib_names[i]);
        quarn::glDisableVertexAttribArray(GLuint(3 + i));
    }
    mem_free(user_attrib_names);
    mem_free(user_attrib_sizes);
    user_attrib_names = nullptr;
    user_attrib_sizes = nullptr;
    num_user_attribs = 0;
}

/*------------------------- Generator operations ---------------------------*/

int opengl_sys_graphics_set_shader_generator(ShaderSourceCallback *vertex_source_callback,
                                             ShaderSourceCallback *fragment_source_callback,
                                             ShaderKeyCallback *key_callback,
                                             int hash_table_size, int dynamic_resize)
{
    // Clears first because old keys may mean something else to the new callbacks. User uniforms
    // and attributes go too, so a caller adds them after this call.
    opengl_clear_generated_shaders();
    // A null vertex callback selects the built-in generator, and the other arguments are then
    // ignored.
    if (!vertex_source_callback) {
        vertex_shader_source_callback = generate_vertex_shader_source;
        fragment_shader_source_callback = generate_fragment_shader_source;
        shader_key_callback = generate_shader_key;
        // One slot for each of the 3840 possible keys, so the built-in table never fills up and
        // never evicts.
        shader_table_init(3840, 0);
    } else {
        vertex_shader_source_callback = vertex_source_callback;
        fragment_shader_source_callback = fragment_source_callback;
        shader_key_callback = key_callback;
        shader_table_init(hash_table_size, dynamic_resize);
    }
    return 1;
}

// Returns an id from 1 up, or 0 on failure. Programs already built have no location for the new
// uniform, so it has to be added before they are.
int opengl_sys_graphics_add_shader_uniform(const char *name)
{
    if (std::strncmp(name, "gl_", 3) == 0 || name_taken(name)) {
        return 0;
    }
    char *copy = mem_strdup(name, 0);
    if (!copy) {
        return 0;
    }
    UserUniformInfo *array = static_cast<UserUniformInfo *>(mem_realloc(
        user_uniforms, int64_t(num_user_uniforms + 1) * sizeof(UserUniformInfo), 0));
    if (!array) {
        mem_free(copy);
        return 0;
    }
    user_uniforms = array;
    UserUniformInfo &u = user_uniforms[num_user_uniforms];
    std::memset(&u, 0, sizeof(u));
    u.name = copy;
    return ++num_user_uniforms;
}

// Returns the new attribute's id, counted from 1, or 0 on failure. The location is the id plus 2,
// so id 1 sits at location 3. Programs already linked keep their old bindings.
int opengl_sys_graphics_add_shader_attribute(const char *name, int size)
{
    opengl_clear_errors();
    GLint max_attribs = -1;
    quarn::glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &max_attribs);
    if (max_attribs == -1) {
        max_attribs = 8;
    }
    if (max_attribs < MAX_VERTEX_ATTRIBS_MIN) {
        return 0;
    }
    if (max_attribs > USER_ATTRIBS_MAX + 3) {
        max_attribs = USER_ATTRIBS_MAX + 3;
    }
    // Locations run from 0 to max_attribs - 1. With a limit of 16 the 13th user attribute gets
    // location 15, and a 14th is refused because 13 + 3 >= 16.
    if (num_user_attribs + 3 >= max_attribs) {
        return 0;
    }
    if (std::strncmp(name, "gl_", 3) == 0 || name_taken(name)) {
        return 0;
    }
    char *copy = mem_strdup(name, 0);
    if (!copy) {
        return 0;
    }
    // Both arrays are allocated before either is replaced, so a failure leaves the old list and
    // count as they were.
    char **names = static_cast<char **>(
        mem_alloc(int64_t(num_user_attribs + 1) * sizeof(char *), 0, 0));
    int8_t *sizes = static_cast<int8_t *>(mem_alloc(num_user_attribs + 1, 0, 0));
    if (!names || !sizes) {
        mem_free(names);
        mem_free(sizes);
        mem_free(copy);
        return 0;
    }
    if (num_user_attribs) {
        std::memcpy(names, user_attrib_names, sizeof(char *) * num_user_attribs);
        std::memcpy(sizes, user_attrib_sizes, size_t(num_user_attribs));
    }
    mem_free(user_attrib_names);
    mem_free(user_attrib_sizes);
    user_attrib_names = names;
    user_attrib_sizes = sizes;
    user_attrib_names[num_user_attribs] = copy;
    user_attrib_sizes[num_user_attribs] = int8_t(size);
    return ++num_user_attribs;
}

void opengl_sys_graphics_set_shader_uniform_int(int uniform, int value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_INT, value);
}

void opengl_sys_graphics_set_shader_uniform_float(int uniform, float value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_FLOAT, value);
}

void opengl_sys_graphics_set_shader_uniform_vec2(int uniform, const Vector2f *value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_VEC2, *value);
}

void opengl_sys_graphics_set_shader_uniform_vec3(int uniform, const Vector3f *value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_VEC3, *value);
}

void opengl_sys_graphics_set_shader_uniform_vec4(int uniform, const Vector4f *value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_VEC4, *value);
}

void opengl_sys_graphics_set_shader_uniform_mat4(int uniform, const Matrix4f *value)
{
    set_user_uniform(uniform, UNIFORM_TYPE_MAT4, transpose(*value));
}
