// GLSL compilation with the header lines that make the engine's shader
// dialect valid for the context's GLSL version, and program linking.

#include <quarn/memory.h>

#include <cstdarg>
#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Each entry is one complete line with its newline, because opengl_compile_shader passes the
// entries to GL as separate strings that are joined without separators.
const char *const basic_version_150_header[] = {"#version 150\n"};
const char *const separate_version_150_header[] = {
    "#version 150\n", "#extension GL_ARB_separate_shader_objects : require\n"};
const char *const basic_version_130_header[] = {"#version 130\n"};
const char *const separate_version_130_header[] = {
    "#version 130\n", "#extension GL_ARB_separate_shader_objects : require\n"};
// Defines the precision words as nothing. These lines must come before the type-specific ones,
// some of which use lowp and highp themselves.
const char *const precision_header[] = {"#define lowp\n", "#define mediump\n",
                                        "#define highp\n", "#define texp\n"};
// Before GLSL 1.30 there are no in and out globals, so the dialect's words map to attribute and
// varying. A fragment shader's in is also a varying, and its color_out becomes gl_FragColor.
const char *const no_inout_vertex_header[] = {"#define in attribute\n",
                                              "#define out varying\n"};
const char *const no_inout_fragment_header[] = {"#define in varying\n",
                                                "#define color_out gl_FragColor\n"};
const char *const inout_fragment_header[] = {"#define texture2D texture\n",
                                             "out lowp vec4 color_out;\n"};
// Separately linked vertex shaders redeclare the built-in outputs they use. GLSL 1.30 does it with
// single variables, 1.50 with the gl_PerVertex block below.
const char *const separate_header[] = {"out highp vec4 gl_Position;\n"};
const char *const separate_pointsize_header[] = {"out highp vec4 gl_Position;\n",
                                                 "out highp float gl_PointSize;\n"};
const char *const gl_PerVertex_header[] = {"out gl_PerVertex {highp vec4 gl_Position;};\n"};
const char *const gl_PerVertex_pointsize_header[] = {
    "out gl_PerVertex {highp vec4 gl_Position; highp float gl_PointSize;};\n"};

// Borrowed view of one of the constant line arrays. A count of 0 adds no lines, which is how an
// unneeded header is expressed.
struct Header {
    const char *const *lines;
    int count;
};

template <int N>
constexpr Header header(const char *const (&lines)[N])
{
    return {lines, N};
}

bool is_word_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
        || c == '_';
}

}  // namespace

// Whether the source writes gl_PointSize as a word of its own.
bool opengl_source_uses_point_size(const char *source, int length)
{
    static const char word[] = "gl_PointSize";
    const int word_len = 12;
    // The limits keep both neighbouring characters inside the source, which need not be
    // null-terminated. With length 20 the last position tried is 6, and the character after the
    // word is at 18.
    for (int p = 1; p <= length - 14; p++) {
        // The neighbour checks reject longer identifiers such as my_gl_PointSize or gl_PointSize2.
        if (std::memcmp(source + p, word, word_len) == 0 && !is_word_char(source[p - 1])
            && !is_word_char(source[p + word_len])) {
            return true;
        }
    }
    return false;
}

// Compiles source behind the header lines for the context's GLSL version. Returns 1 only if the
// compile status is good and GL reports no error; empty source, a zero shader name or a failed
// allocation gives 0.
int opengl_compile_shader(GLuint shader, const char *source, int length, ShaderType type,
                          int is_separate)
{
    if (!source || length <= 0 || shader == 0) {
        return 0;
    }
    // The version line is added first because GLSL accepts only blanks and comments before it.
    // Below 1.30 none is added.
    Header version = {nullptr, 0};
    if (opengl_sl_version_is_at_least(1, 50)) {
        version = is_separate ? header(separate_version_150_header)
                              : header(basic_version_150_header);
    } else if (opengl_sl_version_is_at_least(1, 30)) {
        version = is_separate ? header(separate_version_130_header)
                              : header(basic_version_130_header);
    }
    const bool glsl_130 = opengl_sl_version_is_at_least(1, 30);
    Header specific = {nullptr, 0};
    if (type == SHADER_TYPE_FRAGMENT) {
        specific = glsl_130 ? header(inout_fragment_header) : header(no_inout_fragment_header);
    } else if (type == SHADER_TYPE_VERTEX) {
        if (!glsl_130) {
            specific = header(no_inout_vertex_header);
        } else if (is_separate) {
            // gl_PointSize is redeclared only for sources that use it.
            const bool point_size = opengl_source_uses_point_size(source, length);
            if (opengl_sl_version_is_at_least(1, 50)) {
                specific = point_size ? header(gl_PerVertex_pointsize_header)
                                      : header(gl_PerVertex_header);
            } else {
                specific = point_size ? header(separate_pointsize_header)
                                      : header(separate_header);
            }
        }
    }

    int source_lines = 0;
    for (int i = 0; i < length; i++) {
        if (source[i] == '\n') {
            source_lines++;
        }
    }
    // A last line without a newline counts too, so "a\nb" makes two lines.
    if (length > 0 && source[length - 1] != '\n') {
        source_lines++;
    }
    // The 4 is the number of lines in precision_header and must change with it, or the arrays
    // below would have the wrong size. Two version lines, two specific lines and ten source lines
    // make 18 entries.
    const int total = version.count + 4 + specific.count + source_lines;
    const char **strings =
        static_cast<const char **>(mem_alloc(int64_t(total) * sizeof(char *), 0, 0));
    GLint *lengths = static_cast<GLint *>(mem_alloc(int64_t(total) * sizeof(GLint), 0, 0));
    if (!strings || !lengths) {
        mem_free(strings);
        mem_free(lengths);
        return 0;
    }
    int n = 0;
    auto add_header = [&](const Header &h) {
        for (int i = 0; i < h.count; i++) {
            strings[n] = h.lines[i];
            lengths[n++] = GLint(std::strlen(h.lines[i]));
        }
    };
    add_header(version);
    add_header(header(precision_header));
    add_header(specific);
    // Each source line becomes its own entry pointing into the caller's text, newline included.
    // Explicit lengths mean nothing has to be copied or terminated.
    int start = 0;
    for (int i = 0; i < length; i++) {
        if (source[i] == '\n') {
            strings[n] = source + start;
            lengths[n++] = i + 1 - start;
            start = i + 1;
        }
    }
    if (start < length) {
        strings[n] = source + start;
        lengths[n++] = length - start;
    }

    opengl_clear_errors();
    quarn::glShaderSource(shader, n, strings, lengths);
    // glShaderSource has copied the text, so both arrays can go before compiling.
    mem_free(strings);
    mem_free(lengths);
    quarn::glCompileShader(shader);
    GLint ok = 0;
    quarn::glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        return 0;
    }
    return quarn::glGetError() == GL_NO_ERROR ? 1 : 0;
}

// Attaches the listed shaders and links them into program. The argument list must end with a zero
// GLuint, which stops both walks over it. Returns 1 on success and 0 on a failed attach, a failed
// link or a GL error.
int opengl_link_shader(GLuint program, ...)
{
    opengl_clear_errors();
    va_list args;
    va_start(args, program);
    GLuint shader;
    while ((shader = va_arg(args, GLuint)) != 0) {
        quarn::glAttachShader(program, shader);
        if (quarn::glGetError() != GL_NO_ERROR) {
            va_end(args);
            return 0;
        }
    }
    va_end(args);
    quarn::glLinkProgram(program);
    // A linked program keeps its executable code without the shader objects attached. The first
    // walk used up the argument list, so it is started again with va_start.
    if (opengl_has_features(OPENGL_FEATURE_SEPARATE_SHADERS)) {
        va_start(args, program);
        while ((shader = va_arg(args, GLuint)) != 0) {
            quarn::glDetachShader(program, shader);
        }
        va_end(args);
    }
    GLint ok = 0;
    quarn::glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        return 0;
    }
    return quarn::glGetError() == GL_NO_ERROR ? 1 : 0;
}
