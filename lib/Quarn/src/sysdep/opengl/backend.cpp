// The OpenGL back end as a table of the renderer operations.

#include "sysdep/opengl/opengl.h"

const SysGraphicsBackend opengl_backend = {
#define QUARN_OPENGL_BACKEND_ENTRY(result, name, params, args) opengl_sys_##name,
    QUARN_SYS_GRAPHICS_OPERATIONS(QUARN_OPENGL_BACKEND_ENTRY)
#undef QUARN_OPENGL_BACKEND_ENTRY
};
