// The Direct3D 11 back end as a table of the renderer operations, and the
// OpenGL-only operations answered as a renderer without them.

#include <type_traits>

#include "sysdep/windows/d3d-dispatch.h"
#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

namespace {

// The dispatch passes opaque objects; the back end's functions take its own.
D3DSysTexture *from_sys(SysTexture *object)
{
    return reinterpret_cast<D3DSysTexture *>(object);
}
D3DSysFramebuffer *from_sys(SysFramebuffer *object)
{
    return reinterpret_cast<D3DSysFramebuffer *>(object);
}
D3DSysPrimitive *from_sys(SysPrimitive *object)
{
    return reinterpret_cast<D3DSysPrimitive *>(object);
}
D3DSysShader *from_sys(SysShader *object)
{
    return reinterpret_cast<D3DSysShader *>(object);
}
D3DSysShaderPipeline *from_sys(SysShaderPipeline *object)
{
    return reinterpret_cast<D3DSysShaderPipeline *>(object);
}
template <typename T>
T from_sys(T value)
{
    return value;
}

template <typename Result, typename Func>
struct Forward {
    Func func;
    template <typename... Args>
    Result operator()(Args... args) const
    {
        if constexpr (std::is_void_v<Result>) {
            func(from_sys(args)...);
        } else if constexpr (std::is_same_v<Result, decltype(func(from_sys(args)...))>) {
            return func(from_sys(args)...);
        } else {
            return reinterpret_cast<Result>(func(from_sys(args)...));
        }
    }
};

#define QUARN_D3D_FORWARD(result, name, params, args)                              \
    result d3d_backend_##name params                                               \
    {                                                                              \
        return Forward<result, decltype(&d3d_sys_##name)>{&d3d_sys_##name} args; \
    }
QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_D3D_FORWARD)
#undef QUARN_D3D_FORWARD

}  // namespace

const SysGraphicsBackend d3d_backend = {
#define QUARN_D3D_BACKEND_ENTRY(result, name, params, args) d3d_backend_##name,
    QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_D3D_BACKEND_ENTRY)
#undef QUARN_D3D_BACKEND_ENTRY
};

bool d3d_display_has_context(void)
{
    return d3d_device != nullptr;
}

/*--------------------------- OpenGL-only operations ---------------------*/

// Removing the generator (as the front end does when it switches shader
// modes) succeeds; there is nothing to install one into.
int d3d_sys_graphics_set_shader_generator(ShaderSourceCallback *vertex_source_callback,
                                          ShaderSourceCallback *, ShaderKeyCallback *, int, int)
{
    return vertex_source_callback == nullptr;
}

int d3d_sys_graphics_add_shader_uniform(const char *)
{
    return 0;
}

int d3d_sys_graphics_add_shader_attribute(const char *, int)
{
    return 0;
}

void d3d_sys_graphics_set_shader_uniform_int(int, int)
{
}

void d3d_sys_graphics_set_shader_uniform_float(int, float)
{
}

void d3d_sys_graphics_set_shader_uniform_vec2(int, const Vector2f *)
{
}

void d3d_sys_graphics_set_shader_uniform_vec3(int, const Vector3f *)
{
}

void d3d_sys_graphics_set_shader_uniform_vec4(int, const Vector4f *)
{
}

void d3d_sys_graphics_set_shader_uniform_mat4(int, const Matrix4f *)
{
}
