// Every renderer operation goes to the back end of the open display: on
// Windows Direct3D 11 when the window was opened for it, else OpenGL; a
// replacement that tests install; or nothing at all while the chosen back
// end has no context.

#include <type_traits>

#include <quarn/memory.h>

#include "sysdep/opengl/opengl.h"
#include "sysdep/sys-graphics.h"
#ifdef _WIN32
#include "sysdep/windows/d3d-dispatch.h"
#endif

namespace {

const SysGraphicsBackend *backend_override;

// Before any context exists the GL entry points are not even resolved, so
// operations answer as failures instead (render state set then would be
// reset by the context's start anyway).  Releasing and measuring objects
// touches nothing of a finished context, so those still go to the back end
// that made them and free their memory.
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

SysGraphicsBackend make_no_display_backend(const SysGraphicsBackend &owner)
{
    SysGraphicsBackend b = {
#define QUARN_NO_DISPLAY_ENTRY(result, name, params, args) no_display_##name,
        QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_NO_DISPLAY_ENTRY)
#undef QUARN_NO_DISPLAY_ENTRY
    };
    b.framebuffer_destroy = owner.framebuffer_destroy;
    b.framebuffer_get_texture = owner.framebuffer_get_texture;
    b.graphics_destroy_primitive = owner.graphics_destroy_primitive;
    b.shader_destroy = owner.shader_destroy;
    b.shader_pipeline_destroy = owner.shader_pipeline_destroy;
    b.texture_create = no_display_texture_create_freeing;
    b.texture_destroy = owner.texture_destroy;
    b.texture_width = owner.texture_width;
    b.texture_height = owner.texture_height;
    b.texture_has_mipmaps = owner.texture_has_mipmaps;
    return b;
}

const SysGraphicsBackend no_display_backend = make_no_display_backend(opengl_backend);
#ifdef _WIN32
const SysGraphicsBackend no_d3d_display_backend = make_no_display_backend(d3d_backend);
#endif

const SysGraphicsBackend &backend(void)
{
    if (backend_override) {
        return *backend_override;
    }
#ifdef _WIN32
    if (window_is_d3d) {
        return d3d_display_has_context() ? d3d_backend : no_d3d_display_backend;
    }
#endif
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
