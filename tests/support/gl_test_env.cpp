// Keeps Mesa's modules in memory for the whole test program and suppresses
// the leaks LeakSanitizer finds inside them.

#include "gl_test_env.h"

#include <dlfcn.h>

#include <cstdlib>

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:swrast_dri.so\n"
           "leak:libgallium\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n"
           "leak:libLLVM\n";
}

void gl_test_prepare(void)
{
    setenv("GALLIUM_DRIVER", "softpipe", 0);
    static const char *const modules[] = {
        "libglapi.so.0", "libEGL_mesa.so.0", "libGLX_mesa.so.0",
        "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char *module : modules) {
        // Never closed: the handle keeps the module mapped to the end.
        dlopen(module, RTLD_NOW | RTLD_NODELETE);
    }
}
