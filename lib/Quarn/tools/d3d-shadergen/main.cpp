// Writes the Direct3D 11 default-shader tables as C++ source: the engine's
// own generator, run under wine by the Windows build.
//   d3d-shadergen OUTPUT.cpp

#include <cstdio>
#include <cstring>

#include <quarn/memory.h>

#include "sysdep/windows/d3d-shader.h"
#include "sysdep/windows/d3d.h"

// Exit status 2 means wrong usage, 1 a failure, 0 that the output has been written in full.
int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: d3d-shadergen OUTPUT.cpp\n");
        return 2;
    }
    if (!d3d_open_library()) {
        fprintf(stderr, "d3d-shadergen: no Direct3D 11 runtime with a shader compiler\n");
        return 1;
    }
    char *text = d3d_compile_default_shaders();
    if (!text) {
        const char *why = d3d_compile_default_shaders_failure();
        fprintf(stderr, "d3d-shadergen: %s\n", why ? why : "failed");
        d3d_close_library();
        return 1;
    }
    // Binary mode keeps the line ends of the text as they are.
    FILE *out = fopen(argv[1], "wb");
    const size_t length = strlen(text);
    const bool written = out && fwrite(text, 1, length, out) == length;
    // Closing writes out what is still buffered, so it can fail even after fwrite succeeded.
    const bool closed = out && fclose(out) == 0;
    mem_free(text);
    d3d_close_library();
    if (!written || !closed) {
        fprintf(stderr, "d3d-shadergen: cannot write %s\n", argv[1]);
        // A partial file must not be left for the build to take as finished.
        remove(argv[1]);
        return 1;
    }
    return 0;
}
