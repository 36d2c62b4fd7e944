// Every renderer operation goes to the back end of the open display.  Only
// OpenGL exists here, so the choice is between it, a replacement that tests
// install, and nothing at all while no OpenGL context exists.

#include <type_traits>

#include <quarn/memory.h>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"

namespace {

const SysGraphicsBackend *backend_override;

// Before any context exists the GL entry points are not even resolved, so
// operations answer as failures instead (render state set then would be
// reset by the context's start anyway).  Releasing and measuring objects
// touches no GL for objects of a finished context, so those still go to
// OpenGL and free their memory.
template <typename Result>
Result nothing(void)
{
    if constexpr (!std::is_void_v<Result>) {
        return Result{};
    }
}

#define QUARN_NO_DISPLAY_STUB(result, name, params, args) \
    result no_display_##name params                       \
    {                                                     \
        return nothing<result>();                         \
    }
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_NO_DISPLAY_STUB)
#undef QUARN_NO_DISPLAY_STUB

// A refused texture still owns a buffer handed over with it, as the
// renderer's own refusal does.
SysTexture *no_display_texture_create_freeing(int, int, TextureFormat, int, void *data, int,
                                              const int32_t *, const int32_t *, int, int,
                                              int reuse)
{
    if (reuse) {
        mem_free(data);
    }
    return nullptr;
}

SysGraphicsBackend make_no_display_backend(void)
{
    SysGraphicsBackend b = {
#define QUARN_NO_DISPLAY_ENTRY(result, name, params, args) no_display_##name,
        QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_NO_DISPLAY_ENTRY)
#undef QUARN_NO_DISPLAY_ENTRY
    };
    b.framebuffer_destroy = opengl_backend.framebuffer_destroy;
    b.framebuffer_get_texture = opengl_backend.framebuffer_get_texture;
    b.graphics_destroy_primitive = opengl_backend.graphics_destroy_primitive;
    b.shader_destroy = opengl_backend.shader_destroy;
    b.shader_pipeline_destroy = opengl_backend.shader_pipeline_destroy;
    b.texture_create = no_display_texture_create_freeing;
    b.texture_destroy = opengl_backend.texture_destroy;
    b.texture_width = opengl_backend.texture_width;
    b.texture_height = opengl_backend.texture_height;
    b.texture_has_mipmaps = opengl_backend.texture_has_mipmaps;
    return b;
}

const SysGraphicsBackend no_display_backend = make_no_display_backend();

const SysGraphicsBackend &backend(void)
{
    if (backend_override) {
        return *backend_override;
    }
    return opengl_display_has_context() ? opengl_backend : no_display_backend;
}

}  // namespace

void sys_graphics_set_backend_override(const SysGraphicsBackend *backend)
{
    backend_override = backend;
}

#define QUARN_SYS_DISPATCH(result, name, params, args) \
    result sys_##name params                           \
    {                                                  \
        return backend().name args;                    \
    }
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_SYS_DISPATCH)
#undef QUARN_SYS_DISPATCH
