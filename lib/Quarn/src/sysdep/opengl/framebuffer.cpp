// Frame buffers for OpenGL: a colour texture plus optional depth and
// stencil render buffers in a frame buffer object.

#include <quarn/memory.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

namespace {

// Creates off-screen render targets, each a colour texture with depth and stencil storage chosen
// to suit the context, and switches drawing between them and the default framebuffer. Creation
// picks formats, makes the GL objects, allocates storage, attaches it and checks completeness; a
// failure at any stage releases what already exists. The pointer here records the current target,
// null meaning the default one, and read-back elsewhere asks for it to learn the size of the
// drawing area. Each object carries the generation of the context that made it, so objects that
// outlive their context can be freed without touching GL.
OpenGLSysFramebuffer *current_framebuffer;
// The GL name bound whenever a null framebuffer is selected. It need not be 0, since
// opengl_set_default_framebuffer can replace it.
GLuint default_framebuffer;
const GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT,
                               GL_STENCIL_ATTACHMENT};

// Picks the smallest listed format that holds both requests, trying depth alone before combined
// formats and separate buffers last. Depth 24 with stencil 8 gives GL_DEPTH24_STENCIL8 when packed
// formats exist, otherwise GL_DEPTH_COMPONENT24 plus GL_STENCIL_INDEX8 with the separate flag set.
// A stencil format of 0 means that no second buffer is needed.
bool choose_formats(int depth, int stencil, GLenum *depth_ret, GLenum *stencil_ret,
                    bool *separate_ret)
{
    const bool packed = opengl_major_version() >= 3
        || opengl_has_extension("GL_EXT_packed_depth_stencil")
        || opengl_has_extension("GL_OES_packed_depth_stencil");
    *stencil_ret = 0;
    *separate_ret = false;
    // A request for 0 depth bits and 0 stencil bits also lands here and gets a depth format. That
    // is harmless, because the caller decides from the bit counts whether a depth buffer is made.
    if (depth <= 16 && stencil == 0) {
        *depth_ret = GL_DEPTH_COMPONENT16;
    } else if (depth <= 24 && stencil == 0) {
        *depth_ret = GL_DEPTH_COMPONENT24;
    } else if (depth <= 24 && stencil <= 8 && packed) {
        *depth_ret = GL_DEPTH24_STENCIL8;
    } else if (depth <= 32 && stencil == 0) {
        *depth_ret = GL_DEPTH_COMPONENT32F;
    } else if (opengl_major_version() > 2 && depth <= 32 && stencil <= 8) {
        *depth_ret = GL_DEPTH32F_STENCIL8;
    } else if (stencil <= 8 && depth <= 32) {
        *depth_ret = depth <= 16 ? GL_DEPTH_COMPONENT16
            : depth <= 24        ? GL_DEPTH_COMPONENT24
                                 : GL_DEPTH_COMPONENT32F;
        *stencil_ret = GL_STENCIL_INDEX8;
        *separate_ret = true;
    } else {
        // Reached for more than 32 depth bits or more than 8 stencil bits. The depth result is
        // left unset, so the caller must not read it.
        return false;
    }
    return true;
}

// Releases whichever objects exist and skips names that are 0, so it also serves a framebuffer
// whose creation stopped halfway. The deletions go through the shared queue and may therefore run
// later than this call.
void delete_objects(OpenGLSysFramebuffer *fb)
{
    if (fb->texture.id) {
        opengl_delete_texture(fb->texture.id);
    }
    if (fb->stencil_buffer) {
        opengl_delete_renderbuffer(fb->stencil_buffer);
    }
    if (fb->depth_buffer) {
        opengl_delete_renderbuffer(fb->depth_buffer);
    }
    if (fb->framebuffer) {
        opengl_delete_framebuffer(fb->framebuffer);
    }
}

}  // namespace

int opengl_sys_framebuffer_supported(void)
{
    return opengl_has_features(OPENGL_FEATURE_FRAMEBUFFERS);
}

SysFramebuffer *opengl_sys_framebuffer_create(int width, int height,
                                              FramebufferColorType color_type, int depth_bits,
                                              int stencil_bits)
{
    // Only the two 8-bit colour types are accepted. Both get GL_RGBA8 storage below; the
    // difference survives only in the texture's colour type.
    if (!opengl_has_features(OPENGL_FEATURE_FRAMEBUFFERS)
        || (color_type != FBCOLOR_RGB8 && color_type != FBCOLOR_RGBA8)) {
        return nullptr;
    }
    GLenum depth_format, stencil_format;
    bool separate;
    if (!choose_formats(depth_bits, stencil_bits, &depth_format, &stencil_format, &separate)) {
        return nullptr;
    }
    // Cleared memory matters here: delete_objects takes a name of 0 as "never created", so a
    // failure partway must find zeros in the remaining fields.
    OpenGLSysFramebuffer *fb = static_cast<OpenGLSysFramebuffer *>(
        mem_alloc(sizeof(OpenGLSysFramebuffer), 0, MEM_ALLOC_CLEAR));
    if (!fb) {
        return nullptr;
    }
    fb->generation = opengl_device_generation;
    fb->width = width;
    fb->height = height;
    fb->depth_format = depth_format;
    fb->stencil_format = stencil_format;
    fb->has_stencil = stencil_bits > 0;
    fb->separate_stencil = separate;
    OpenGLSysTexture &tex = fb->texture;
    tex.generation = fb->generation;
    tex.width = width;
    tex.height = height;
    tex.color_type = color_type == FBCOLOR_RGB8 ? TEXCOLOR_RGB : TEXCOLOR_RGBA;
    tex.antialias = 1;
    tex.empty = tex.readable = 1;

    // Drops errors left by earlier calls, so that the check after the storage calls reflects this
    // creation alone.
    opengl_clear_errors();
    // A packed stencil lives inside the depth buffer, so asking for 0 depth bits and 8 stencil
    // bits still needs one. With separate buffers the same request makes only the stencil buffer.
    const bool want_depth = depth_bits > 0 || (stencil_bits > 0 && !separate);
    bool ok = true;
    quarn::glCreateFramebuffers(1, &fb->framebuffer);
    ok = fb->framebuffer != 0;
    if (ok && want_depth) {
        quarn::glCreateRenderbuffers(1, &fb->depth_buffer);
        ok = fb->depth_buffer != 0;
    }
    if (ok && separate && stencil_bits > 0) {
        quarn::glCreateRenderbuffers(1, &fb->stencil_buffer);
        ok = fb->stencil_buffer != 0;
    }
    if (ok) {
        quarn::glCreateTextures(GL_TEXTURE_2D, 1, &tex.id);
        ok = tex.id != 0;
    }
    if (ok) {
        if (fb->depth_buffer) {
            quarn::glNamedRenderbufferStorage(fb->depth_buffer, depth_format, width, height);
        }
        if (fb->stencil_buffer) {
            quarn::glNamedRenderbufferStorage(fb->stencil_buffer, GL_STENCIL_INDEX8, width,
                                              height);
        }
        quarn::glTextureParameteri(tex.id, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        quarn::glTextureParameteri(tex.id, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        quarn::glTextureParameteri(tex.id, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        quarn::glTextureParameteri(tex.id, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // One level only, so the texture has no mipmaps and the minifying filter set above must be
        // one that does not use them.
        quarn::glTextureStorage2D(tex.id, 1, GL_RGBA8, width, height);
        ok = quarn::glGetError() == GL_NO_ERROR;
    }
    if (ok) {
        quarn::glNamedFramebufferTexture(fb->framebuffer, GL_COLOR_ATTACHMENT0, tex.id, 0);
        if (fb->depth_buffer) {
            quarn::glNamedFramebufferRenderbuffer(fb->framebuffer, GL_DEPTH_ATTACHMENT,
                                                  GL_RENDERBUFFER, fb->depth_buffer);
        }
        // With a packed format there is no stencil buffer, and the depth buffer is attached a
        // second time at the stencil point.
        if (stencil_bits > 0) {
            quarn::glNamedFramebufferRenderbuffer(
                fb->framebuffer, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                fb->stencil_buffer ? fb->stencil_buffer : fb->depth_buffer);
        }
        // Storage can succeed and the combination still be refused by the driver, so completeness
        // is tested before the framebuffer is handed out.
        ok = quarn::glCheckNamedFramebufferStatus(fb->framebuffer, GL_FRAMEBUFFER)
            == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        delete_objects(fb);
        mem_free(fb);
        return nullptr;
    }
    return reinterpret_cast<SysFramebuffer *>(fb);
}

void opengl_sys_framebuffer_destroy(SysFramebuffer *framebuffer)
{
    OpenGLSysFramebuffer *fb = gl_framebuffer(framebuffer);
    // A framebuffer that is still the current target is replaced by the default one first, so that
    // neither the binding nor current_framebuffer refers to something about to go away.
    if (fb == current_framebuffer && opengl_has_features(OPENGL_FEATURE_FRAMEBUFFERS)) {
        quarn::glBindFramebuffer(GL_FRAMEBUFFER, default_framebuffer);
        current_framebuffer = nullptr;
        opengl_framebuffer_changed = 1;
        opengl_apply_viewport();
    }
    // The texture is part of the framebuffer's own memory, so it must stop being the current
    // texture before that memory is freed.
    if (opengl_current_texture == &fb->texture) {
        opengl_sys_texture_apply(0, nullptr);
    }
    // After a context change the stored names belong to the old context and could match unrelated
    // objects in the new one. Only the memory is released then.
    if (fb->generation == opengl_device_generation) {
        delete_objects(fb);
    }
    mem_free(fb);
}

void opengl_sys_framebuffer_bind(SysFramebuffer *framebuffer)
{
    if (!opengl_has_features(OPENGL_FEATURE_FRAMEBUFFERS)) {
        return;
    }
    OpenGLSysFramebuffer *fb = gl_framebuffer(framebuffer);
    // Null selects the default framebuffer, and current_framebuffer then becomes null as well.
    if (!fb) {
        quarn::glBindFramebuffer(GL_FRAMEBUFFER, default_framebuffer);
    } else if (fb->generation == opengl_device_generation) {
        quarn::glBindFramebuffer(GL_FRAMEBUFFER, fb->framebuffer);
    }
    current_framebuffer = fb;
    opengl_framebuffer_changed = 1;
    opengl_apply_viewport();
}

// Returns a pointer into the framebuffer itself, not a separate object. It stays valid only until
// the framebuffer is destroyed and must not be freed on its own.
SysTexture *opengl_sys_framebuffer_get_texture(SysFramebuffer *framebuffer)
{
    return reinterpret_cast<SysTexture *>(&gl_framebuffer(framebuffer)->texture);
}

void opengl_sys_framebuffer_set_antialias(SysFramebuffer *framebuffer, int on)
{
    OpenGLSysFramebuffer *fb = gl_framebuffer(framebuffer);
    if (fb->generation != opengl_device_generation) {
        return;
    }
    // Reduced to 0 or 1 so that it compares correctly with the stored flag: passing 5 when 1 is
    // stored counts as no change and makes no GL calls.
    const uint8_t a = on != 0;
    if (a != fb->texture.antialias) {
        quarn::glTextureParameteri(fb->texture.id, GL_TEXTURE_MIN_FILTER,
                                   a ? GL_LINEAR : GL_NEAREST);
        quarn::glTextureParameteri(fb->texture.id, GL_TEXTURE_MAG_FILTER,
                                   a ? GL_LINEAR : GL_NEAREST);
        fb->texture.antialias = a;
    }
}

// Tells the driver that the contents are no longer needed, after which they are undefined until
// drawn again. All three attachment points are named even if some are empty, as GL ignores those.
// Without the feature the call does nothing.
void opengl_sys_framebuffer_discard_data(SysFramebuffer *framebuffer)
{
    OpenGLSysFramebuffer *fb = gl_framebuffer(framebuffer);
    if (fb->generation == opengl_device_generation
        && opengl_has_features(OPENGL_FEATURE_DISCARD_FRAMEBUFFER)) {
        quarn::glInvalidateNamedFramebufferData(fb->framebuffer, 3, attachments);
    }
}

OpenGLSysFramebuffer *opengl_current_framebuffer(void)
{
    return current_framebuffer;
}

GLuint opengl_get_default_framebuffer(void)
{
    return default_framebuffer;
}

// Only stores the name. Nothing is bound until the default framebuffer is next selected, by
// binding null or by destroying the current framebuffer.
void opengl_set_default_framebuffer(GLuint framebuffer)
{
    default_framebuffer = framebuffer;
}
