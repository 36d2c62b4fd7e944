// The core of the OpenGL back end: versions, features and formats of the
// context, clearing, read-back, deferred deletion of GL objects and the
// context lent to background shader compilation.

#include <quarn/memory.h>
#include <quarn/strformat.h>
#include <quarn/thread.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

// Brings the back end up on a GL context and takes it down again, and answers questions about what
// that context can do. Initialisation reads the versions first, derives the feature and format
// masks from them and from the extension list, and then resets the shared drawing state; later
// queries only test the stored results. GL objects are released through one routine that either
// deletes at once or queues the name for a later flush. Cleanup flushes that queue and advances
// the generation counter, which marks surviving objects as belonging to a dead context. Clearing
// and pixel read-back act on whichever framebuffer is current.
unsigned int opengl_device_generation;
int opengl_window_width, opengl_window_height;

namespace {

// Zero until the versions are read and again after cleanup, so every "at least" test for a real
// version fails without a context.
int major_version, minor_version;
int glsl_major_version, glsl_minor_version;
// The low 16 bits come from the caller of opengl_init and the higher ones are worked out from the
// context.
unsigned features_avail;
unsigned formats_supported;
// True while the direct state access wrappers are installed. It keeps them from being installed
// twice and tells cleanup and function lookup to take them off.
bool wrapped_dsa;
// The thread that ran opengl_init, which needs no extra context to compile shaders.
int opengl_thread;
int (*shader_compile_context_callback)(void);
// Shared by every call that describes the renderer, so each call overwrites the text returned by
// the one before.
char buf[256];

enum DeleteType {
    DELETE_BUFFER = 1,
    DELETE_FRAMEBUFFER = 2,
    DELETE_PROGRAM = 3,
    DELETE_PROGRAM_PIPELINE = 4,
    DELETE_RENDERBUFFER = 5,
    DELETE_SHADER = 6,
    DELETE_TEXTURE = 7,
    DELETE_VERTEX_ARRAY = 8,
};

struct DeleteInfo {
    DeleteType type;
    GLuint object;
};

// The queue of names awaiting deletion: delete_info_len entries are in use out of delete_info_size
// allocated.
DeleteInfo *delete_info;
int delete_info_len;
int delete_info_size;
// Set when the caller chose the capacity. A full queue is then flushed instead of enlarged, and
// the array outlives cleanup.
bool delete_info_fixed_size;

void delete_now(DeleteType type, GLuint object)
{
    switch (type) {
    case DELETE_BUFFER: quarn::glDeleteBuffers(1, &object); break;
    case DELETE_FRAMEBUFFER: quarn::glDeleteFramebuffers(1, &object); break;
    case DELETE_PROGRAM: quarn::glDeleteProgram(object); break;
    case DELETE_PROGRAM_PIPELINE: quarn::glDeleteProgramPipelines(1, &object); break;
    case DELETE_RENDERBUFFER: quarn::glDeleteRenderbuffers(1, &object); break;
    case DELETE_SHADER: quarn::glDeleteShader(object); break;
    case DELETE_TEXTURE: quarn::glDeleteTextures(1, &object); break;
    case DELETE_VERTEX_ARRAY: quarn::glDeleteVertexArrays(1, &object); break;
    }
}

// Deletes in the order queued and then empties the queue, keeping the array for reuse. The context
// that owns the names must be current.
void perform_queue(void)
{
    for (int i = 0; i < delete_info_len; i++) {
        delete_now(delete_info[i].type, delete_info[i].object);
    }
    delete_info_len = 0;
}

// Deletes at once unless delayed deletion was asked for. A full queue either grows by 100 entries
// or, with a fixed size, is flushed to make room: with a size of 4, the fifth name triggers
// deletion of the first four and is then stored in slot 0. No path drops a name, even when memory
// runs out.
void delete_object(DeleteType type, GLuint object)
{
    if (!(features_avail & OPENGL_FEATURE_DELAYED_DELETE)) {
        delete_now(type, object);
        return;
    }
    if (delete_info_len >= delete_info_size) {
        if (delete_info_fixed_size) {
            if (delete_info_size == 0) {
                delete_now(type, object);
                return;
            }
            perform_queue();
        } else {
            const int new_size = delete_info_len + 100;
            DeleteInfo *new_info = static_cast<DeleteInfo *>(
                mem_realloc(delete_info, int64_t(new_size) * sizeof(DeleteInfo), 0));
            if (new_info) {
                delete_info = new_info;
                // Capacity runs 0, 100, 200 and so on, because growth happens only when the queue
                // is full.
                delete_info_size = new_size;
            } else if (delete_info_size == 0) {
                delete_now(type, object);
                return;
            } else {
                // The old array is still valid after a failed reallocation, so emptying it makes
                // room for the new name.
                perform_queue();
            }
        }
    }
    if (delete_info_len < delete_info_size) {
        delete_info[delete_info_len++] = {type, object};
    } else {
        delete_now(type, object);
    }
}

// Whole-word search in a space-separated list.
bool has_word(const char *list, const char *name)
{
    if (!list) {
        return false;
    }
    const size_t len = std::strlen(name);
    for (const char *s = list; (s = std::strstr(s, name)) != nullptr; s++) {
        // A hit counts only when bounded by spaces or the ends of the list. Searching
        // "GL_EXT_bgra_x GL_EXT_bgra" for GL_EXT_bgra rejects the first hit, which is followed by
        // an underscore, and accepts the second. The start test comes first so that s[-1] is never
        // read before the list.
        if ((s == list || s[-1] == ' ') && (s[len] == ' ' || s[len] == 0)) {
            return true;
        }
    }
    return false;
}

void read_versions(void)
{
    // A missing GL string is taken as 1.0 and one that cannot be parsed as 2.0. For the shading
    // language both cases give 1.0.
    opengl_parse_version(reinterpret_cast<const char *>(quarn::glGetString(GL_VERSION)), 1, 0,
                         2, 0, &major_version, &minor_version);
    opengl_parse_version(
        reinterpret_cast<const char *>(quarn::glGetString(GL_SHADING_LANGUAGE_VERSION)), 1, 0,
        1, 0, &glsl_major_version, &glsl_minor_version);
}

}  // namespace

void opengl_parse_version(const char *text, int default_major, int default_minor,
                          int fallback_major, int fallback_minor, int *major_ret,
                          int *minor_ret)
{
    if (!text) {
        *major_ret = default_major;
        *minor_ret = default_minor;
        return;
    }
    int major = 0;
    const char *s = text;
    bool any = false;
    while (*s >= '0' && *s <= '9') {
        major = major * 10 + (*s++ - '0');
        any = true;
    }
    // The text must begin with a major number of at least 1, a dot and a digit. "4.6.0 text" gives
    // 4 and 6, while "OpenGL ES 3.0", "3" and "0.9" all give the fallback pair.
    if (!any || major < 1 || s[0] != '.' || !(s[1] >= '0' && s[1] <= '9')) {
        *major_ret = fallback_major;
        *minor_ret = fallback_minor;
        return;
    }
    s++;
    int minor = 0;
    // Minor digits are read as a whole number, so "1.50" yields 50 rather than 5. Callers
    // comparing shading language versions rely on this.
    while (*s >= '0' && *s <= '9') {
        minor = minor * 10 + (*s++ - '0');
    }
    *major_ret = major;
    *minor_ret = minor;
}

void opengl_clear_errors(void)
{
    // The limit ends the loop even if GL keeps reporting an error on every call.
    for (int i = 0; i < 100 && quarn::glGetError() != GL_NO_ERROR; i++) {
    }
}

void opengl_lookup_functions(DynGLResolver resolver)
{
    // The wrappers come off before the function table is reloaded and go back on afterwards, so
    // that they are set up over the new entry points and not the old ones.
    if (wrapped_dsa) {
        dyngl_unwrap_dsa();
    }
    dyngl_init(resolver);
    if (wrapped_dsa) {
        dyngl_wrap_dsa();
    }
}

int opengl_init(int width, int height, unsigned features)
{
    opengl_window_width = width;
    opengl_window_height = height;
    // Must come before the tests below: they compare the stored versions, and the extension lookup
    // also chooses its method by the major version.
    read_versions();
    // Masks off the high bits, so a caller cannot claim a feature that is decided from the
    // context.
    features_avail = features & 0xFFFF;

    if ((opengl_version_is_at_least(3, 0) || opengl_has_extension("GL_EXT_framebuffer_object"))
        && dyngl_has_framebuffers()) {
        features_avail |= OPENGL_FEATURE_FRAMEBUFFERS;
    } else {
        // Mipmap generation is withdrawn with framebuffers, even if the caller asked for it.
        features_avail &= ~OPENGL_FEATURE_GENERATEMIPMAP;
    }
    if ((opengl_version_is_at_least(4, 1)
         || opengl_has_extension("GL_ARB_separate_shader_objects"))
        && opengl_sl_version_is_at_least(1, 50) && dyngl_has_separate_shaders()
        && !(features_avail & OPENGL_FEATURE_NO_SEPARATE_SHADERS)) {
        features_avail |= OPENGL_FEATURE_SEPARATE_SHADERS;
    }
    if ((opengl_version_is_at_least(4, 1) || opengl_has_extension("GL_ARB_get_program_binary"))
        && dyngl_has_shader_binaries()) {
        // Starts below zero, so a query that fails to write a value counts as having no formats.
        // Support for the calls alone is not enough; the driver must offer at least one binary
        // format.
        GLint num_formats = -1;
        quarn::glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &num_formats);
        if (num_formats > 0) {
            features_avail |= OPENGL_FEATURE_SHADER_BINARIES;
        }
    }
    if ((opengl_version_is_at_least(4, 2) || opengl_has_extension("GL_ARB_texture_storage"))
        && dyngl_has_texture_storage()) {
        features_avail |= OPENGL_FEATURE_TEXTURE_STORAGE;
    }
    if (!(features_avail & OPENGL_FEATURE_NO_INT_ATTRIBS)
        && (opengl_version_is_at_least(3, 0) || opengl_has_extension("GL_EXT_gpu_shader4"))
        && dyngl_has_vertex_attrib_int()) {
        features_avail |= OPENGL_FEATURE_VERTEX_ATTRIB_INT;
    }
    features_avail |= OPENGL_FEATURE_GETTEXIMAGE;
    if (opengl_version_is_at_least(4, 3)) {
        features_avail |= OPENGL_FEATURE_DISCARD_FRAMEBUFFER;
    }

    if (major_version >= 4) {
        formats_supported = OPENGL_FORMAT_BGRA | OPENGL_FORMAT_BITREV | OPENGL_FORMAT_INDEX32
            | OPENGL_FORMAT_RG;
    } else if (major_version == 3) {
        formats_supported = OPENGL_FORMAT_BITREV | OPENGL_FORMAT_INDEX32 | OPENGL_FORMAT_RG;
        // Versions 3.2 and 3.3 get BGRA outright, while 3.0 and 3.1 need the extension.
        if (minor_version >= 2 || opengl_has_extension("GL_EXT_bgra")) {
            formats_supported |= OPENGL_FORMAT_BGRA;
        }
    } else {
        formats_supported = OPENGL_FORMAT_BITREV | OPENGL_FORMAT_INDEX32;
        if (opengl_has_extension("GL_EXT_bgra")) {
            formats_supported |= OPENGL_FORMAT_BGRA;
        }
        if (opengl_has_extension("GL_ARB_texture_rg")) {
            formats_supported |= OPENGL_FORMAT_RG;
        }
    }
    if (opengl_has_extension("GL_EXT_texture_compression_s3tc")) {
        formats_supported |= OPENGL_FORMAT_S3TC;
    }
    if (opengl_has_extension("GL_IMG_texture_compression_pvrtc")) {
        formats_supported |= OPENGL_FORMAT_PVRTC;
    }

    // Contexts older than 2.0 are refused here, before any wrapper is installed or state is reset.
    if (major_version < 2) {
        return 0;
    }

    if ((opengl_version_is_at_least(4, 5) || opengl_has_extension("GL_ARB_direct_state_access"))
        && dyngl_has_dsa()) {
        // The native entry points serve.
    } else if (!wrapped_dsa) {
        dyngl_wrap_dsa();
        wrapped_dsa = true;
    }

    opengl_thread = thread_get_id();
    // Any callback from an earlier context is forgotten, so one has to be registered after
    // opengl_init, not before it.
    shader_compile_context_callback = nullptr;
    opengl_state_init();
    opengl_sys_framebuffer_bind(nullptr);
    opengl_shader_init();
    opengl_sys_graphics_set_shader_generator(nullptr, nullptr, nullptr, 0, 0);
    quarn::glActiveTexture(GL_TEXTURE0);
    // Kept in step with the direct glActiveTexture call above, since the recorded unit would
    // otherwise disagree with GL.
    quarn::opengl_current_texture_unit = 0;
    opengl_sys_texture_apply(0, nullptr);
    return 1;
}

// Needs the context still current, because it issues GL deletions. The primitives and shaders go
// first so that any names they queue are caught by the flush that follows.
void opengl_cleanup(void)
{
    opengl_primitive_cleanup();
    opengl_clear_generated_shaders();
    shader_table_init(0, 1);
    perform_queue();
    if (!delete_info_fixed_size) {
        mem_free(delete_info);
        delete_info = nullptr;
        delete_info_size = 0;
    }
    quarn::glFinish();
    if (wrapped_dsa) {
        dyngl_unwrap_dsa();
        wrapped_dsa = false;
    }
    major_version = minor_version = glsl_major_version = glsl_minor_version = 0;
    // From here on the generation stamped on surviving objects no longer matches, so destroying
    // one frees its memory but leaves GL alone.
    opengl_device_generation++;
}

// True only if every bit in the mask is present: asking for two features with one missing gives 0,
// and an empty mask gives 1.
int opengl_has_features(unsigned mask)
{
    return (features_avail & mask) == mask;
}

int opengl_has_formats(unsigned mask)
{
    return (formats_supported & mask) == mask;
}

int opengl_major_version(void)
{
    return major_version;
}

int opengl_minor_version(void)
{
    return minor_version;
}

int opengl_sl_major_version(void)
{
    return glsl_major_version;
}

int opengl_sl_minor_version(void)
{
    return glsl_minor_version;
}

int opengl_version_is_at_least(int major, int minor)
{
    // The minor number counts only when the majors are equal, so 4.0 passes a test for 3.3.
    return major_version > major || (major_version == major && minor_version >= minor);
}

int opengl_sl_version_is_at_least(int major, int minor)
{
    return glsl_major_version > major
        || (glsl_major_version == major && glsl_minor_version >= minor);
}

void opengl_get_version(void)
{
    read_versions();
}

int opengl_has_extension(const char *name)
{
    // Names without the GL_ prefix are answered with 0, without asking the driver.
    if (!name || !*name || std::strncmp(name, "GL_", 3) != 0) {
        return 0;
    }
    // Core contexts no longer provide the single extension string, so from version 3 the names are
    // fetched one at a time. Each lookup walks the list afresh, which makes it a poor choice for
    // code that runs often.
    if (major_version >= 3) {
        GLint count = 0;
        quarn::glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint i = 0; i < count; i++) {
            const char *ext =
                reinterpret_cast<const char *>(quarn::glGetStringi(GL_EXTENSIONS, GLuint(i)));
            if (ext && std::strcmp(ext, name) == 0) {
                return 1;
            }
        }
        return 0;
    }
    return has_word(reinterpret_cast<const char *>(quarn::glGetString(GL_EXTENSIONS)), name);
}

void opengl_enable_debug(int on)
{
}

int opengl_debug_is_enabled(void)
{
    return 0;
}

// Records the size without any GL call. Read-back of the default framebuffer clips to these
// values, so they must follow the real window.
void opengl_set_display_size(int width, int height)
{
    opengl_window_width = width;
    opengl_window_height = height;
}

void opengl_start_frame(void)
{
    opengl_primitive_reset_bindings();
}

void opengl_sync(void)
{
    quarn::glFinish();
}

void opengl_set_compile_context_callback(int (*callback)(void))
{
    shader_compile_context_callback = callback;
}

// Reports only whether a callback is registered. The thread that initialised the back end can
// compile even when this returns 0.
int opengl_can_ensure_compile_context(void)
{
    return shader_compile_context_callback != nullptr;
}

// The initialising thread succeeds at once. Other threads depend on the callback, whose result is
// reduced to 0 or 1; with none registered the answer is 0.
int opengl_ensure_compile_context(void)
{
    if (thread_get_id() == opengl_thread) {
        return 1;
    }
    if (shader_compile_context_callback) {
        return shader_compile_context_callback() ? 1 : 0;
    }
    return 0;
}

void opengl_delete_buffer(GLuint object)
{
    delete_object(DELETE_BUFFER, object);
}

void opengl_delete_framebuffer(GLuint object)
{
    delete_object(DELETE_FRAMEBUFFER, object);
}

void opengl_delete_program(GLuint object)
{
    delete_object(DELETE_PROGRAM, object);
}

void opengl_delete_program_pipeline(GLuint object)
{
    delete_object(DELETE_PROGRAM_PIPELINE, object);
}

void opengl_delete_renderbuffer(GLuint object)
{
    delete_object(DELETE_RENDERBUFFER, object);
}

void opengl_delete_shader(GLuint object)
{
    delete_object(DELETE_SHADER, object);
}

void opengl_delete_texture(GLuint object)
{
    // Unbinds the name first, so that the recorded binding does not outlive the texture. GL may
    // hand out the same name again, and a stale record would then match the wrong texture.
    if (object == opengl_current_texture_id) {
        opengl_bind_texture(GL_TEXTURE_2D, 0);
    }
    delete_object(DELETE_TEXTURE, object);
}

void opengl_delete_vertex_array(GLuint object)
{
    delete_object(DELETE_VERTEX_ARRAY, object);
}

void opengl_free_dead_resources(int also_array)
{
    perform_queue();
    // Freeing the array is safe for a growing queue, as the next deletion allocates again. A fixed
    // one stays at the size the caller chose.
    if (also_array && !delete_info_fixed_size) {
        mem_free(delete_info);
        delete_info = nullptr;
        delete_info_size = 0;
    }
}

// Pending names are deleted before the old array goes. A positive size then fixes the capacity,
// and zero or less returns to a growing queue. If the allocation fails the result is 0 and the
// queue is left in growing mode, so deletions still work. Without delayed deletion nothing is
// allocated and the call succeeds.
int opengl_set_delete_buffer_size(int size)
{
    perform_queue();
    mem_free(delete_info);
    delete_info = nullptr;
    delete_info_size = 0;
    delete_info_fixed_size = false;
    if (size > 0 && (features_avail & OPENGL_FEATURE_DELAYED_DELETE)) {
        delete_info = static_cast<DeleteInfo *>(
            mem_alloc(int64_t(size) * sizeof(DeleteInfo), 0, 0));
        if (!delete_info) {
            return 0;
        }
        delete_info_size = size;
        delete_info_fixed_size = true;
    }
    return 1;
}

const char *opengl_sys_graphics_renderer_info(void)
{
    const char *version = reinterpret_cast<const char *>(quarn::glGetString(GL_VERSION));
    strformat(buf, sizeof(buf), "OpenGL version %d.%d (GL_VERSION: %s)", major_version,
              minor_version, version ? version : "(null)");
    return buf;
}

void opengl_sys_graphics_clear(const Vector4f *color, const float *depth, unsigned int stencil)
{
    quarn::glFlush();
    GLbitfield mask = 0;
    if (color) {
        quarn::glClearColor(color->x, color->y, color->z, color->w);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil are cleared together, so the stencil value is ignored when depth is null.
    // With colour null too, the mask is 0 and nothing is cleared.
    if (depth) {
        quarn::glClearDepth(*depth);
        quarn::glClearStencil(GLint(stencil));
        mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    quarn::glClear(mask);
}

int opengl_sys_graphics_read_pixels(int x, int y, int w, int h, int stride, void *buffer)
{
    opengl_clear_errors();
    OpenGLSysFramebuffer *fb = opengl_current_framebuffer();
    const int target_width = fb ? fb->width : opengl_window_width;
    const int target_height = fb ? fb->height : opengl_window_height;
    // Cuts the rectangle at the far edges of the target: at x 600 in a target 640 wide, a width of
    // 100 becomes 40. The part of the buffer for the lost pixels is left untouched.
    if (w > target_width - x) {
        w = target_width - x;
    }
    if (h > target_height - y) {
        h = target_height - y;
    }
    // A rectangle with nothing left to read counts as success.
    if (w <= 0 || h <= 0) {
        return 1;
    }
    // The stride is in pixels. It is compared with the clipped width, so a cut-down read still
    // places each row where the caller expects it.
    if (stride != w) {
        quarn::glPixelStorei(GL_PACK_ROW_LENGTH, stride);
    }
    quarn::glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
    if (stride != w) {
        // Restored even if the read failed, because the setting would otherwise affect later
        // reads.
        quarn::glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    if (quarn::glGetError() != GL_NO_ERROR) {
        return 0;
    }
    // The default framebuffer and RGB targets have no meaningful alpha, although an RGB target is
    // stored as RGBA8, so alpha is made opaque. With a stride of 64, row 2 starts at byte 512;
    // only the columns read are changed, not the padding after them.
    if (!fb || fb->texture.color_type == TEXCOLOR_RGB) {
        uint8_t *rows = static_cast<uint8_t *>(buffer);
        for (int row = 0; row < h; row++) {
            uint8_t *p = rows + int64_t(row) * stride * 4;
            for (int col = 0; col < w; col++) {
                p[col * 4 + 3] = 255;
            }
        }
    }
    return 1;
}
