// Off-screen render targets; the colour buffer is shown to the rest of the
// engine as a read-only texture.

#include <quarn/framebuffer.h>
#include <quarn/memory.h>

#include "graphics/graphics-internal.h"
#include "utility/id-array.h"

// Maps the ids handed to callers to Framebuffer records. Id 0 is never a record: it reports
// failure from framebuffer_create and selects the display in framebuffer_bind.
IDArray framebuffers = ID_ARRAY_INITIALIZER(10, 0);

namespace {

struct Framebuffer {
    SysFramebuffer *sysfb;
    int width, height;
    // Id of a read-only import of the colour buffer that sysfb owns, so it has to be forgotten
    // before sysfb is destroyed.
    int texture;
};

Framebuffer *get_framebuffer(int framebuffer_id)
{
    return static_cast<Framebuffer *>(id_array_get(&framebuffers, framebuffer_id));
}

}  // namespace

int framebuffer_supported(void)
{
    return sys_framebuffer_supported();
}

// Returns a new id, or 0 for bad arguments or any failed step, with whatever was built so far
// released again. Zero depth or stencil bits are accepted.
int framebuffer_create(int width, int height, FramebufferColorType color_type, int depth_bits,
                       int stencil_bits)
{
    if (width <= 0 || height <= 0 || color_type == 0 || depth_bits < 0 || stencil_bits < 0) {
        return 0;
    }
    Framebuffer *fb = static_cast<Framebuffer *>(mem_alloc(sizeof(Framebuffer), 0, 0));
    if (!fb) {
        return 0;
    }
    fb->sysfb = sys_framebuffer_create(width, height, color_type, depth_bits, stencil_bits);
    if (!fb->sysfb) {
        mem_free(fb);
        return 0;
    }
    fb->width = width;
    fb->height = height;
    fb->texture = texture_import_readonly(sys_framebuffer_get_texture(fb->sysfb));
    if (fb->texture) {
        const int id = id_array_register(&framebuffers, fb);
        if (id) {
            return id;
        }
        // Registration failed, so the texture id is dropped first; control then falls into the
        // cleanup shared with a failed import.
        texture_forget_readonly(fb->texture);
    }
    sys_framebuffer_destroy(fb->sysfb);
    mem_free(fb);
    return 0;
}

void framebuffer_destroy(int framebuffer_id)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    if (!fb) {
        return;
    }
    texture_forget_readonly(fb->texture);
    sys_framebuffer_destroy(fb->sysfb);
    mem_free(fb);
    id_array_release(&framebuffers, framebuffer_id);
}

int framebuffer_width(int framebuffer_id)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    return fb ? fb->width : 0;
}

int framebuffer_height(int framebuffer_id)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    return fb ? fb->height : 0;
}

// An id that is neither 0 nor registered leaves the current binding as it is.
void framebuffer_bind(int framebuffer_id)
{
    if (framebuffer_id == 0) {
        sys_framebuffer_bind(nullptr);
        return;
    }
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    if (fb) {
        sys_framebuffer_bind(fb->sysfb);
    }
}

int framebuffer_get_texture(int framebuffer_id)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    return fb ? fb->texture : 0;
}

// Like the size and texture getters, this tolerates an unknown id: setters do nothing and getters
// return 0.
void framebuffer_set_antialias(int framebuffer_id, int on)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    if (fb) {
        sys_framebuffer_set_antialias(fb->sysfb, on);
    }
}

void framebuffer_discard_data(int framebuffer_id)
{
    Framebuffer *fb = get_framebuffer(framebuffer_id);
    if (fb) {
        sys_framebuffer_discard_data(fb->sysfb);
    }
}

void framebuffer_cleanup(void)
{
    // Walks every possible slot from 1; ids no longer in use are skipped by the null check in
    // framebuffer_destroy.
    for (int id = 1; id < id_array_size(&framebuffers); id++) {
        framebuffer_destroy(id);
    }
}
