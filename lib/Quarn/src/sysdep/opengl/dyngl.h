/*
 * Gives the back end its own set of GL functions, all generated from one list. The list expands
 * here into a pointer declaration and a forwarding function for each entry, and in dyngl.cpp into
 * the pointer definitions and the code that resolves them, so a new function needs one new row.
 * dyngl_init must run first, with a context current; the capability queries then tell which
 * optional groups can be used. Forwarders read their pointer at call time, which lets
 * dyngl_wrap_dsa swap in emulations without any caller changing.
 */
#pragma once

// GL entry points resolved at run time.  Each GL function the back end uses
// is quarn::glName, calling through the pointer quarn::pglName; nothing is
// linked against the system's GL library.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

// (name, fallback suffix, group): a missing function of a group clears the
// group's capability unless the GL version includes the group.
#define QUARN_GL_FUNCTIONS(X)                                                       \
    X(glBindTexture, "", CORE) X(glBlendFunc, "", CORE) X(glClear, "", CORE)          \
    X(glClearColor, "", CORE) X(glClearStencil, "", CORE) X(glColorMask, "", CORE)    \
    X(glCopyTexImage2D, "", CORE) X(glCopyTexSubImage2D, "", CORE)                    \
    X(glCullFace, "", CORE) X(glDeleteTextures, "", CORE) X(glDepthFunc, "", CORE)    \
    X(glDepthMask, "", CORE) X(glDisable, "", CORE) X(glDrawArrays, "", CORE)         \
    X(glDrawElements, "", CORE) X(glEnable, "", CORE) X(glFinish, "", CORE)           \
    X(glFlush, "", CORE) X(glFrontFace, "", CORE) X(glGenTextures, "", CORE)          \
    X(glGetError, "", CORE) X(glGetFloatv, "", CORE) X(glGetIntegerv, "", CORE)       \
    X(glGetString, "", CORE) X(glIsEnabled, "", CORE) X(glPixelStorei, "", CORE)      \
    X(glReadPixels, "", CORE) X(glScissor, "", CORE) X(glStencilFunc, "", CORE)       \
    X(glStencilOp, "", CORE) X(glTexImage2D, "", CORE) X(glTexParameteri, "", CORE)   \
    X(glTexSubImage2D, "", CORE) X(glViewport, "", CORE) X(glClearDepth, "", CORE)    \
    X(glDepthRange, "", CORE) X(glGetTexImage, "", CORE)                              \
    X(glGetTexLevelParameterfv, "", CORE) X(glRasterPos2i, "", CORE)                  \
    X(glCompressedTexImage2D, "ARB", CORE) X(glCompressedTexSubImage2D, "ARB", CORE)  \
    X(glBlendColor, "", CORE) X(glBlendEquation, "", CORE)                            \
    X(glBindBuffer, "ARB", CORE) X(glBufferData, "ARB", CORE)                         \
    X(glBufferSubData, "ARB", CORE) X(glDeleteBuffers, "ARB", CORE)                   \
    X(glGenBuffers, "ARB", CORE)                                                      \
    X(glActiveTexture, "", CORE) X(glAttachShader, "", CORE)                          \
    X(glBindAttribLocation, "", CORE) X(glBlendFuncSeparate, "", CORE)                \
    X(glCompileShader, "", CORE) X(glCreateProgram, "", CORE)                         \
    X(glCreateShader, "", CORE) X(glDeleteProgram, "", CORE)                          \
    X(glDeleteShader, "", CORE) X(glDetachShader, "", CORE)                           \
    X(glDisableVertexAttribArray, "", CORE) X(glEnableVertexAttribArray, "", CORE)    \
    X(glGetProgramiv, "", CORE) X(glGetProgramInfoLog, "", CORE)                      \
    X(glGetShaderiv, "", CORE) X(glGetShaderInfoLog, "", CORE)                        \
    X(glGetShaderSource, "", CORE) X(glGetUniformLocation, "", CORE)                  \
    X(glIsProgram, "", CORE) X(glIsShader, "", CORE) X(glLinkProgram, "", CORE)       \
    X(glShaderSource, "", CORE) X(glUniform1f, "", CORE) X(glUniform1fv, "", CORE)    \
    X(glUniform1i, "", CORE) X(glUniform1iv, "", CORE) X(glUniform2f, "", CORE)       \
    X(glUniform2fv, "", CORE) X(glUniform2i, "", CORE) X(glUniform2iv, "", CORE)      \
    X(glUniform3f, "", CORE) X(glUniform3fv, "", CORE) X(glUniform3i, "", CORE)       \
    X(glUniform3iv, "", CORE) X(glUniform4f, "", CORE) X(glUniform4fv, "", CORE)      \
    X(glUniform4i, "", CORE) X(glUniform4iv, "", CORE)                                \
    X(glUniformMatrix2fv, "", CORE) X(glUniformMatrix3fv, "", CORE)                   \
    X(glUniformMatrix4fv, "", CORE) X(glUseProgram, "", CORE)                         \
    X(glValidateProgram, "", CORE) X(glVertexAttribPointer, "", CORE)                 \
    X(glGetStringi, "", CORE)                                                         \
    X(glBindVertexArray, "OES", CORE) X(glDeleteVertexArrays, "OES", CORE)            \
    X(glGenVertexArrays, "OES", CORE) X(glBindFragDataLocation, "", CORE)             \
    X(glInvalidateFramebuffer, "", CORE)                                              \
    X(glBindFramebuffer, "EXT", FRAMEBUFFERS) X(glBindRenderbuffer, "EXT", FRAMEBUFFERS) \
    X(glCheckFramebufferStatus, "EXT", FRAMEBUFFERS)                                  \
    X(glDeleteFramebuffers, "EXT", FRAMEBUFFERS)                                      \
    X(glDeleteRenderbuffers, "EXT", FRAMEBUFFERS)                                     \
    X(glFramebufferRenderbuffer, "EXT", FRAMEBUFFERS)                                 \
    X(glFramebufferTexture2D, "EXT", FRAMEBUFFERS)                                    \
    X(glGenFramebuffers, "EXT", FRAMEBUFFERS) X(glGenRenderbuffers, "EXT", FRAMEBUFFERS) \
    X(glGenerateMipmap, "EXT", FRAMEBUFFERS)                                          \
    X(glGetFramebufferAttachmentParameteriv, "EXT", FRAMEBUFFERS)                     \
    X(glRenderbufferStorage, "EXT", FRAMEBUFFERS)                                     \
    X(glVertexAttribIPointer, "", VERTEX_ATTRIB_INT)                                  \
    X(glGetProgramBinary, "ARB", SHADER_BINARIES) X(glProgramBinary, "ARB", SHADER_BINARIES) \
    X(glBindProgramPipeline, "ARB", SEPARATE_SHADERS)                                 \
    X(glDeleteProgramPipelines, "ARB", SEPARATE_SHADERS)                              \
    X(glGenProgramPipelines, "ARB", SEPARATE_SHADERS)                                 \
    X(glGetProgramPipelineiv, "ARB", SEPARATE_SHADERS)                                \
    X(glGetProgramPipelineInfoLog, "ARB", SEPARATE_SHADERS)                           \
    X(glProgramParameteri, "ARB", SEPARATE_SHADERS)                                   \
    X(glProgramUniform1f, "ARB", SEPARATE_SHADERS)                                    \
    X(glProgramUniform1i, "ARB", SEPARATE_SHADERS)                                    \
    X(glProgramUniform2fv, "ARB", SEPARATE_SHADERS)                                   \
    X(glProgramUniform3fv, "ARB", SEPARATE_SHADERS)                                   \
    X(glProgramUniform4fv, "ARB", SEPARATE_SHADERS)                                   \
    X(glProgramUniformMatrix4fv, "ARB", SEPARATE_SHADERS)                             \
    X(glUseProgramStages, "ARB", SEPARATE_SHADERS)                                    \
    X(glValidateProgramPipeline, "ARB", SEPARATE_SHADERS)                             \
    X(glTexStorage2D, "", TEXTURE_STORAGE)                                            \
    X(glDebugMessageCallback, "ARB", DEBUG_OUTPUT)                                    \
    X(glDebugMessageControl, "ARB", DEBUG_OUTPUT)                                     \
    X(glDebugMessageInsert, "ARB", DEBUG_OUTPUT)                                      \
    X(glBindTextureUnit, "ARB", DSA) X(glCheckNamedFramebufferStatus, "ARB", DSA)     \
    X(glCompressedTextureSubImage2D, "ARB", DSA) X(glCopyTextureSubImage2D, "ARB", DSA) \
    X(glCreateFramebuffers, "ARB", DSA) X(glCreateProgramPipelines, "ARB", DSA)       \
    X(glCreateRenderbuffers, "ARB", DSA) X(glCreateTextures, "ARB", DSA)              \
    X(glGenerateTextureMipmap, "ARB", DSA) X(glGetNamedBufferSubData, "ARB", DSA)     \
    X(glGetTextureImage, "ARB", DSA) X(glInvalidateNamedFramebufferData, "ARB", DSA)  \
    X(glNamedFramebufferRenderbuffer, "ARB", DSA) X(glNamedFramebufferTexture, "ARB", DSA) \
    X(glNamedRenderbufferStorage, "ARB", DSA) X(glTextureParameteri, "ARB", DSA)      \
    X(glTextureStorage2D, "ARB", DSA) X(glTextureSubImage2D, "ARB", NONE)

namespace quarn {

// Takes the type from the prototype in the GL headers, which is why GL_GLEXT_PROTOTYPES is defined
// before they are included. Inside decltype the function is never really used, so no link
// dependency arises.
#define QUARN_GL_DECLARE_POINTER(name, suffix, group) extern decltype(&::name) p##name;
// The group column goes unused in this expansion and the one below, so its names need no
// declaration here; only dyngl.cpp has to know them.
QUARN_GL_FUNCTIONS(QUARN_GL_DECLARE_POINTER)
#undef QUARN_GL_DECLARE_POINTER

template <auto &Pointer, typename Function>
struct GLForward;
// Splits the pointer type into result and arguments, so one template serves every signature. The
// general template has no body, so a type that is not such a function pointer fails to compile.
// Pointer is a reference to the variable itself, not a copy of its value.
template <auto &Pointer, typename Result, typename... Args>
struct GLForward<Pointer, Result (*)(Args...)> {
    static Result call(Args... args)
    {
        // Loads the pointer anew on each call, so it follows dyngl_init and the emulation switch.
        // There is no null check: for an optional function the caller must first make sure that it
        // was resolved. The return also serves functions with a void result.
        return Pointer(args...);
    }
};

// Makes quarn::glName a constant that points at the forwarder, so it is called like the GL
// function but lives apart from the global prototype of the same name. Being inline, it can be
// defined in every source file that includes this header.
#define QUARN_GL_DEFINE_FUNCTION(name, suffix, group) \
    inline constexpr auto name = &GLForward<p##name, decltype(p##name)>::call;
// Has to follow the pointer declarations above, since each forwarder names its pointer as a
// template argument.
QUARN_GL_FUNCTIONS(QUARN_GL_DEFINE_FUNCTION)
#undef QUARN_GL_DEFINE_FUNCTION

// The texture unit the back end last made active.
extern GLuint opengl_current_texture_unit;

}  // namespace quarn

// A resolver from entry-point name to address.
typedef void *(*DynGLResolver)(const char *name);

// Resolves every listed function and sets the capabilities afresh, so a repeated call forgets the
// earlier results, including an installed emulation. The resolver must return null for unknown
// names, because null is what triggers the fallback name and the loss of a capability.
void dyngl_init(DynGLResolver resolver);
// Zero when a debug function is missing below GL 4.3, and also for the Mesa 8 versions that
// dyngl_init recognises in the version string.
int dyngl_has_debug_output(void);
// Zero after dyngl_init even where the driver has the functions. Their pointers may still be set,
// so this answer does not tell whether a particular one is null.
int dyngl_has_dsa(void);
// Nonzero when all framebuffer functions were found, under their plain or EXT names, or the
// version is at least 3.0. Mipmap generation belongs to the same group.
int dyngl_has_framebuffers(void);
// Zero after dyngl_init whatever the driver offers, although the pipeline functions are still
// looked up.
int dyngl_has_separate_shaders(void);
// Also zero after dyngl_init; the lookup of the program binary functions does not change it.
int dyngl_has_shader_binaries(void);
// Zero after dyngl_init too, while glTexStorage2D itself stays callable if it was found. The
// storage emulation therefore asks opengl_has_features instead of this function.
int dyngl_has_texture_storage(void);
// Depends on the single function glVertexAttribIPointer: zero if it is missing and the version is
// below 3.0, as on a 2.1 context without it.
int dyngl_has_vertex_attrib_int(void);
// Installs or removes the bind-to-edit emulation of the direct-state-access
// functions.
void dyngl_wrap_dsa(void);
// Puts back the pointers found by dyngl_init, null ones included, so a direct-state-access
// function the driver lacks is no longer callable afterwards.
void dyngl_unwrap_dsa(void);
