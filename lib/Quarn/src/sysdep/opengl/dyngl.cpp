// Run-time resolution of the GL entry points, with fallback to extension
// names and the capability groups that missing functions switch off.

#include "sysdep/opengl/dyngl.h"

#include <cstring>
#include <string>

namespace quarn {

// These have static storage and so are null until dyngl_init fills them in; no quarn::gl function
// may be called earlier.
#define QUARN_GL_DEFINE_POINTER(name, suffix, group) decltype(&::name) p##name;
QUARN_GL_FUNCTIONS(QUARN_GL_DEFINE_POINTER)
#undef QUARN_GL_DEFINE_POINTER

}  // namespace quarn

namespace {

// The names match the third column of QUARN_GL_FUNCTIONS. CORE and NONE have no capability flag,
// so a missing function listed under them switches nothing off.
enum Group {
    CORE,
    NONE,
    FRAMEBUFFERS,
    VERTEX_ATTRIB_INT,
    SHADER_BINARIES,
    SEPARATE_SHADERS,
    TEXTURE_STORAGE,
    DEBUG_OUTPUT,
    DSA,
};

// Set to 1 by dyngl_init and from then on only ever cleared, so the order in which functions are
// found missing does not matter.
uint8_t has_debug_output, has_dsa, has_framebuffers, has_separate_shaders,
    has_shader_binaries, has_texture_storage, has_vertex_attrib_int;

// Reads "major.minor" from a version string, skipping leading non-digits.
void parse_loader_version(const char *version, int *major_ret, int *minor_ret)
{
    *major_ret = *minor_ret = 0;
    // Without a version string the result stays 0.0, which includes no capability group, so every
    // missing function of a group counts.
    if (!version || !*version) {
        return;
    }
    const char *s = version;
    // Skips a prefix, so "OpenGL ES 3.2" reads as 3.2.
    while (*s && !(*s >= '0' && *s <= '9')) {
        s++;
    }
    int major = 0;
    while (*s >= '0' && *s <= '9') {
        major = major * 10 + (*s++ - '0');
    }
    int minor = 0;
    if (*s == '.') {
        s++;
        while (*s >= '0' && *s <= '9') {
            minor = minor * 10 + (*s++ - '0');
        }
        // In "3.0 Mesa 8.0" the text left after the minor number and the space matches, so debug
        // output is off even if its functions resolve.
        while (*s == ' ') {
            s++;
        }
        if (std::strncmp(s, "Mesa 8.", 7) == 0) {
            has_debug_output = 0;
        }
    }
    *major_ret = major;
    *minor_ret = minor;
}

bool version_includes(int major, int minor, Group group)
{
    // Puts the version in one number, 4.5 becoming 45, which relies on minor versions having one
    // digit.
    const int v = major * 10 + minor;
    switch (group) {
    case FRAMEBUFFERS:
    case VERTEX_ATTRIB_INT: return v >= 30;
    case DEBUG_OUTPUT: return v >= 43;
    case SEPARATE_SHADERS:
    case SHADER_BINARIES: return v >= 41;
    case TEXTURE_STORAGE: return v >= 42;
    case DSA: return v >= 45;
    default: return true;
    }
}

void clear_group(Group group)
{
    switch (group) {
    case FRAMEBUFFERS: has_framebuffers = 0; break;
    case VERTEX_ATTRIB_INT: has_vertex_attrib_int = 0; break;
    case SHADER_BINARIES: has_shader_binaries = 0; break;
    case SEPARATE_SHADERS: has_separate_shaders = 0; break;
    case TEXTURE_STORAGE: has_texture_storage = 0; break;
    case DEBUG_OUTPUT: has_debug_output = 0; break;
    case DSA: has_dsa = 0; break;
    default: break;
    }
}

void *resolve(DynGLResolver resolver, const char *name, const char *suffix)
{
    void *address = resolver(name);
    // Tries the plain name first, then for example glBindBufferARB for glBindBuffer. Null comes
    // back when neither is known.
    if (!address && *suffix) {
        const std::string fallback = std::string(name) + suffix;
        address = resolver(fallback.c_str());
    }
    return address;
}

}  // namespace

void dyngl_init(DynGLResolver resolver)
{
    // Must precede parse_loader_version, which may clear the debug flag; setting the flags later
    // would undo that.
    has_debug_output = has_dsa = has_framebuffers = has_separate_shaders = has_shader_binaries =
        has_texture_storage = has_vertex_attrib_int = 1;

    int major = 0, minor = 0;
    // Fetched ahead of the table because the loop below needs the version to judge missing
    // functions. The context must already be current for the string to be readable.
    auto get_string = reinterpret_cast<decltype(&::glGetString)>(resolver("glGetString"));
    if (get_string) {
        parse_loader_version(reinterpret_cast<const char *>(get_string(GL_VERSION)), &major,
                             &minor);
    }

// A missing function is harmless to its group when the version includes it: at 2.1 a missing
// glBindFramebuffer clears the framebuffer flag, at 3.0 it does not.
#define QUARN_GL_RESOLVE(name, suffix, group)                                    \
    quarn::p##name = reinterpret_cast<decltype(&::name)>(resolve(resolver, #name, suffix)); \
    if (!quarn::p##name && !version_includes(major, minor, group)) {             \
        clear_group(group);                                                      \
    }
    QUARN_GL_FUNCTIONS(QUARN_GL_RESOLVE)
#undef QUARN_GL_RESOLVE

    // The back end never enables these groups; their entry points stay
    // resolved for the emulation and the texture code.
    has_dsa = has_separate_shaders = has_shader_binaries = has_texture_storage = 0;
}

int dyngl_has_debug_output(void)
{
    return has_debug_output;
}

int dyngl_has_dsa(void)
{
    return has_dsa;
}

int dyngl_has_framebuffers(void)
{
    return has_framebuffers;
}

int dyngl_has_separate_shaders(void)
{
    return has_separate_shaders;
}

int dyngl_has_shader_binaries(void)
{
    return has_shader_binaries;
}

int dyngl_has_texture_storage(void)
{
    return has_texture_storage;
}

int dyngl_has_vertex_attrib_int(void)
{
    return has_vertex_attrib_int;
}
