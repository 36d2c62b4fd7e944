// Feeds arbitrary bytes to texture_parse behind a recording renderer: the
// levels it hands over are copied byte for byte (so they must lie inside
// the input), a texture it makes can be locked and destroyed, and nothing
// leaks whether or not the buffer is handed over.
#include <quarn/memory.h>
#include <quarn/texture.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "graphics_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    graphics_recorder::install();
    for (int reuse = 0; reuse < 2; reuse++) {
        void *copy = mem_alloc(int64_t(size) + 1, 0, 0);
        std::memcpy(copy, data, size);
        const int id = texture_parse(copy, int32_t(size), 0, 1, reuse);
        if (id) {
            if (texture_width(id) <= 0 || texture_height(id) <= 0) {
                std::abort();
            }
            if (texture_lock_readonly(id)) {
                texture_unlock(id);
            }
            texture_destroy(id);
        }
        if (!reuse) {
            mem_free(copy);
        }
    }
    if (graphics_recorder::live_textures() != 0) {
        std::abort();
    }
    graphics_recorder::uninstall();
    return 0;
}
