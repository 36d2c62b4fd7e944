// Direct-state-access functions emulated with the classic bind-to-edit
// calls, for contexts that lack them.  Each leaves the bindings as it found
// them, except glBindTextureUnit, whose binding is the point.

#include "sysdep/opengl/opengl.h"

namespace quarn {
// Starts at zero, which matches GL's own initial active unit. It is a cache, not a query: code
// that calls glActiveTexture must store the unit here as well, or emul_glBindTextureUnit skips a
// switch it needs and binds on the wrong unit.
GLuint opengl_current_texture_unit;
}

namespace {

// One list drives the saved pointers, the wrap and the unwrap, so they cannot drift apart. A name
// added here needs an emul_ function of exactly the GL signature, and a row in QUARN_GL_FUNCTIONS,
// which supplies its quarn::p pointer.
#define QUARN_DSA_EMULATED(X)                                                             \
    X(glBindTextureUnit) X(glCheckNamedFramebufferStatus) X(glCompressedTextureSubImage2D) \
    X(glCopyTextureSubImage2D) X(glCreateFramebuffers) X(glCreateProgramPipelines)        \
    X(glCreateRenderbuffers) X(glCreateTextures) X(glGenerateTextureMipmap)               \
    X(glGetTextureImage) X(glInvalidateNamedFramebufferData)                              \
    X(glNamedFramebufferRenderbuffer) X(glNamedFramebufferTexture)                        \
    X(glNamedRenderbufferStorage) X(glTextureParameteri) X(glTextureStorage2D)            \
    X(glTextureSubImage2D)

// Holds what dyngl_init resolved for the function, possibly null, while the emulation stands in
// its place.
#define QUARN_DSA_SAVED(name) decltype(&::name) saved_##name;
QUARN_DSA_EMULATED(QUARN_DSA_SAVED)
#undef QUARN_DSA_SAVED

GLuint get_binding(GLenum binding)
{
    // A failed query writes nothing, so the result is then 0, GL's name for the default binding.
    GLint value = 0;
    quarn::glGetIntegerv(binding, &value);
    return GLuint(value);
}

// Binds a texture to the 2-D target of the active unit for the lifetime of
// the object, restoring the previous binding afterwards.
struct TextureBinding {
    GLuint saved;
    // The member initialiser runs before the body, so the old binding is read before glBindTexture
    // replaces it.
    explicit TextureBinding(GLuint texture) : saved(get_binding(GL_TEXTURE_BINDING_2D))
    {
        quarn::glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~TextureBinding()
    {
        quarn::glBindTexture(GL_TEXTURE_2D, saved);
    }
};

// Guards the framebuffer bindings for the lifetime of the object. Both are saved even when one
// target is asked for, because binding to GL_FRAMEBUFFER replaces the draw and the read binding
// together.
struct FramebufferBinding {
    GLuint draw, read;
    FramebufferBinding(GLuint framebuffer, GLenum target)
        : draw(get_binding(GL_DRAW_FRAMEBUFFER_BINDING)),
          read(get_binding(GL_READ_FRAMEBUFFER_BINDING))
    {
        if (framebuffer != draw) {
            quarn::glBindFramebuffer(target, framebuffer);
        }
    }
    ~FramebufferBinding()
    {
        // Restored one target at a time, since draw and read may have been different framebuffers;
        // a single GL_FRAMEBUFFER bind would make them equal.
        quarn::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
        quarn::glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    }
};

// Leaves the unit active as well as the texture bound, so later emulated texture calls borrow the
// 2-D target of this unit.
void APIENTRY emul_glBindTextureUnit(GLuint unit, GLuint texture)
{
    // Two binds in a row on unit 2 call glActiveTexture just once. The cache must change together
    // with the GL state.
    if (unit != quarn::opengl_current_texture_unit) {
        quarn::glActiveTexture(GL_TEXTURE0 + unit);
        quarn::opengl_current_texture_unit = unit;
    }
    quarn::glBindTexture(GL_TEXTURE_2D, texture);
}

void APIENTRY emul_glCreateTextures(GLenum target, GLsizei n, GLuint *ids)
{
    // The emulation covers 2-D textures alone; for another target it returns with ids unwritten
    // and no GL error raised.
    if (target != GL_TEXTURE_2D) {
        return;
    }
    const GLuint saved = get_binding(GL_TEXTURE_BINDING_2D);
    quarn::glGenTextures(n, ids);
    // glGenTextures only reserves names, and a texture object comes into being at its first bind.
    // Binding each name once gives the caller finished objects, as glCreateTextures promises.
    for (GLsizei i = 0; i < n; i++) {
        quarn::glBindTexture(GL_TEXTURE_2D, ids[i]);
    }
    quarn::glBindTexture(GL_TEXTURE_2D, saved);
}

void APIENTRY emul_glCreateFramebuffers(GLsizei n, GLuint *ids)
{
    // Read before the loop, which overwrites both bindings with every new framebuffer it brings
    // into being.
    const GLuint draw = get_binding(GL_DRAW_FRAMEBUFFER_BINDING);
    const GLuint read = get_binding(GL_READ_FRAMEBUFFER_BINDING);
    quarn::glGenFramebuffers(n, ids);
    for (GLsizei i = 0; i < n; i++) {
        quarn::glBindFramebuffer(GL_FRAMEBUFFER, ids[i]);
    }
    quarn::glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    quarn::glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
}

void APIENTRY emul_glCreateRenderbuffers(GLsizei n, GLuint *ids)
{
    const GLuint saved = get_binding(GL_RENDERBUFFER_BINDING);
    quarn::glGenRenderbuffers(n, ids);
    for (GLsizei i = 0; i < n; i++) {
        quarn::glBindRenderbuffer(GL_RENDERBUFFER, ids[i]);
    }
    quarn::glBindRenderbuffer(GL_RENDERBUFFER, saved);
}

void APIENTRY emul_glCreateProgramPipelines(GLsizei n, GLuint *ids)
{
    const GLuint saved = get_binding(GL_PROGRAM_PIPELINE_BINDING);
    quarn::glGenProgramPipelines(n, ids);
    for (GLsizei i = 0; i < n; i++) {
        // The first bind creates the pipeline object behind the reserved name; the binding saved
        // above is put back after the last one.
        quarn::glBindProgramPipeline(ids[i]);
    }
    quarn::glBindProgramPipeline(saved);
}

void APIENTRY emul_glTextureParameteri(GLuint texture, GLenum pname, GLint param)
{
    TextureBinding bind(texture);
    quarn::glTexParameteri(GL_TEXTURE_2D, pname, param);
}

void APIENTRY emul_glTextureSubImage2D(GLuint texture, GLint level, GLint x, GLint y,
                                       GLsizei w, GLsizei h, GLenum format, GLenum type,
                                       const void *pixels)
{
    TextureBinding bind(texture);
    quarn::glTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, format, type, pixels);
}

void APIENTRY emul_glCompressedTextureSubImage2D(GLuint texture, GLint level, GLint x,
                                                 GLint y, GLsizei w, GLsizei h, GLenum format,
                                                 GLsizei size, const void *data)
{
    TextureBinding bind(texture);
    quarn::glCompressedTexSubImage2D(GL_TEXTURE_2D, level, x, y, w, h, format, size, data);
}

void APIENTRY emul_glCopyTextureSubImage2D(GLuint texture, GLint level, GLint xoffset,
                                           GLint yoffset, GLint x, GLint y, GLsizei w,
                                           GLsizei h)
{
    // The guard changes only the texture binding, so the pixels still come from the read
    // framebuffer the caller had bound.
    TextureBinding bind(texture);
    quarn::glCopyTexSubImage2D(GL_TEXTURE_2D, level, xoffset, yoffset, x, y, w, h);
}

void APIENTRY emul_glGenerateTextureMipmap(GLuint texture)
{
    TextureBinding bind(texture);
    // This entry point belongs to the framebuffer group in the function list, so it can be absent
    // on contexts without framebuffer objects.
    quarn::glGenerateMipmap(GL_TEXTURE_2D);
}

void APIENTRY emul_glGetTextureImage(GLuint texture, GLint level, GLenum format, GLenum type,
                                     GLsizei size, void *pixels)
{
    TextureBinding bind(texture);
    // glGetTexImage takes no buffer size, so the caller's buffer must hold the whole level in the
    // given format and type.
    quarn::glGetTexImage(GL_TEXTURE_2D, level, format, type, pixels);
}

void APIENTRY emul_glTextureStorage2D(GLuint texture, GLsizei levels, GLenum internalformat,
                                      GLsizei width, GLsizei height)
{
    TextureBinding bind(texture);
    // With texture storage, one call allocates all levels as immutable. Otherwise the loop below
    // builds the same chain level by level from ordinary mutable images.
    if (opengl_has_features(OPENGL_FEATURE_TEXTURE_STORAGE)) {
        quarn::glTexStorage2D(GL_TEXTURE_2D, levels, internalformat, width, height);
        return;
    }
    GLenum format = GL_RGBA;
    // Below GL 3.0 the sized formats give way to unsized ones: GL_RGB8 becomes GL_RGB for both
    // storage and pixel format, and whatever else was asked for becomes GL_RGBA.
    if (!opengl_version_is_at_least(3, 0)) {
        if (internalformat == GL_RGB8) {
            internalformat = format = GL_RGB;
        } else {
            internalformat = GL_RGBA;
        }
    }
    // The null pixel pointer allocates each level without filling it, so the contents are
    // undefined until uploaded.
    for (GLsizei level = 0; level < levels; level++) {
        quarn::glTexImage2D(GL_TEXTURE_2D, level, GLint(internalformat), width, height, 0,
                            format, GL_UNSIGNED_BYTE, nullptr);
        // Each side halves, rounding down, but stops at 1: a texture of 8 by 2 with four levels
        // gets 8x2, 4x1, 2x1 and 1x1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

void APIENTRY emul_glNamedFramebufferTexture(GLuint framebuffer, GLenum attachment,
                                             GLuint texture, GLint level)
{
    FramebufferBinding bind(framebuffer, GL_FRAMEBUFFER);
    // For attachment calls GL_FRAMEBUFFER means the draw binding, which is the wanted framebuffer
    // here whether or not the guard had to bind it.
    quarn::glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
}

void APIENTRY emul_glNamedFramebufferRenderbuffer(GLuint framebuffer, GLenum attachment,
                                                  GLenum renderbuffertarget,
                                                  GLuint renderbuffer)
{
    FramebufferBinding bind(framebuffer, GL_FRAMEBUFFER);
    quarn::glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, renderbuffertarget,
                                     renderbuffer);
}

void APIENTRY emul_glInvalidateNamedFramebufferData(GLuint framebuffer, GLsizei n,
                                                    const GLenum *attachments)
{
    FramebufferBinding bind(framebuffer, GL_FRAMEBUFFER);
    quarn::glInvalidateFramebuffer(GL_FRAMEBUFFER, n, attachments);
}

GLenum APIENTRY emul_glCheckNamedFramebufferStatus(GLuint framebuffer, GLenum target)
{
    FramebufferBinding bind(framebuffer, target);
    // The status is taken before the guard's destructor puts the caller's bindings back.
    return quarn::glCheckFramebufferStatus(target);
}

void APIENTRY emul_glNamedRenderbufferStorage(GLuint renderbuffer, GLenum internalformat,
                                              GLsizei width, GLsizei height)
{
    const GLuint saved = get_binding(GL_RENDERBUFFER_BINDING);
    // When the renderbuffer is already bound, both the bind and the restore are skipped; the two
    // tests must stay alike.
    if (saved != renderbuffer) {
        quarn::glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    }
    quarn::glRenderbufferStorage(GL_RENDERBUFFER, internalformat, width, height);
    if (saved != renderbuffer) {
        quarn::glBindRenderbuffer(GL_RENDERBUFFER, saved);
    }
}

}  // namespace

// Call after dyngl_init, which overwrites these pointers. Calls must pair with dyngl_unwrap_dsa: a
// second wrap in a row would save the emulations themselves and lose the resolved addresses.
void dyngl_wrap_dsa(void)
{
// Swapping the pointer is enough, as quarn::glName reads it on each call. The emulations call only
// functions outside the list, so they never re-enter themselves.
#define QUARN_DSA_WRAP(name)              \
    saved_##name = quarn::p##name;        \
    quarn::p##name = emul_##name;
    QUARN_DSA_EMULATED(QUARN_DSA_WRAP)
#undef QUARN_DSA_WRAP
}

// Only valid after a wrap; before the first one the saved pointers are null and would replace the
// resolved ones.
void dyngl_unwrap_dsa(void)
{
#define QUARN_DSA_UNWRAP(name) quarn::p##name = saved_##name;
    QUARN_DSA_EMULATED(QUARN_DSA_UNWRAP)
#undef QUARN_DSA_UNWRAP
}
