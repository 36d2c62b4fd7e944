// Display, frames, clearing and read-back: the entry to the graphics layer.

#include <quarn/graphics.h>
#include <quarn/memory.h>

#include <cmath>
#include <cstdarg>
#include <cstring>

#include "graphics/graphics-internal.h"

namespace {

// Gate for the whole lifecycle: graphics_init refuses to run while it is set, and graphics_cleanup
// does nothing while it is clear. It is set last in init and cleared last in cleanup, so it is
// true only while both mode lists exist.
bool initted;
bool has_windowed_mode;
int num_display_devices;
// Both lists are owned here, built together by graphics_init and freed by graphics_cleanup. They
// hold copies of the platform's mode entries.
GraphicsDisplayModeList *display_mode_list;
GraphicsDisplayModeList *display_mode_list_no_refresh;
// Current display size, 0 by 0 when no mode is set. Besides graphics_set_display_mode, the
// platform layer can change it through the pointers passed in graphics_start_frame.
int display_width, display_height;

// Ascending by device, pixel count, width, then refresh.
bool mode_before(const GraphicsDisplayModeEntry &a, const GraphicsDisplayModeEntry &b)
{
    if (a.device != b.device) {
        return a.device < b.device;
    }
    // The product is taken in 64 bits because two large int dimensions could overflow 32.
    // Comparing area first puts 1024x768 (786432 pixels) ahead of 1280x720 (921600), although it
    // is narrower.
    const int64_t pixels_a = int64_t(a.width) * a.height;
    const int64_t pixels_b = int64_t(b.width) * b.height;
    if (pixels_a != pixels_b) {
        return pixels_a < pixels_b;
    }
    if (a.width != b.width) {
        return a.width < b.width;
    }
    return a.refresh < b.refresh;
}

// One block holds the header and, directly after it, room for num_modes entries, so a single
// mem_free releases a list. The entries are left for the caller to fill.
GraphicsDisplayModeList *alloc_mode_list(int num_modes)
{
    const int64_t size = sizeof(GraphicsDisplayModeList)
        + int64_t(num_modes) * sizeof(GraphicsDisplayModeEntry);
    return static_cast<GraphicsDisplayModeList *>(mem_alloc(size, 0, 0));
}

float clamp_unit(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also ends up as 0.
    if (!(value > 0)) {
        return 0;
    }
    return value >= 1 ? 1 : value;
}

}  // namespace

// Produces two lists from one unsorted input: every distinct mode, and every distinct size per
// device with refresh set to 0. For 640x480 at 75, 60 and 60, the first list holds 60 and 75 and
// the second a single entry. The output pointers are written only on success, and the caller then
// owns both lists.
bool graphics_build_mode_lists(const GraphicsDisplayModeEntry *modes, int num_modes,
                               GraphicsDisplayModeList **list_ret,
                               GraphicsDisplayModeList **no_refresh_ret)
{
    GraphicsDisplayModeList *list = alloc_mode_list(num_modes);
    GraphicsDisplayModeList *no_refresh = alloc_mode_list(num_modes);
    if (!list || !no_refresh) {
        mem_free(list);
        mem_free(no_refresh);
        return false;
    }

    list->num_modes = num_modes;
    std::memcpy(list->modes, modes, sizeof(*modes) * num_modes);
    // Selection sort in place. The passes below depend on the order, since they find duplicates by
    // comparing neighbours only.
    for (int i = 0; i < num_modes - 1; i++) {
        int best = i;
        for (int j = i + 1; j < num_modes; j++) {
            if (mode_before(list->modes[j], list->modes[best])) {
                best = j;
            }
        }
        if (best != i) {
            const GraphicsDisplayModeEntry tmp = list->modes[i];
            list->modes[i] = list->modes[best];
            list->modes[best] = tmp;
        }
    }
    for (int i = 1; i < list->num_modes;) {
        const GraphicsDisplayModeEntry &prev = list->modes[i - 1];
        const GraphicsDisplayModeEntry &cur = list->modes[i];
        if (cur.device == prev.device && cur.width == prev.width && cur.height == prev.height
            && cur.refresh == prev.refresh) {
            // Closes the gap over the duplicate; the ranges overlap, hence memmove. The index
            // stays put so that the entry moved into this slot is compared with the same
            // predecessor, which handles runs of three or more.
            std::memmove(&list->modes[i], &list->modes[i + 1],
                         sizeof(list->modes[0]) * (list->num_modes - i - 1));
            list->num_modes--;
        } else {
            i++;
        }
    }

    no_refresh->num_modes = 0;
    for (int i = 0; i < list->num_modes; i++) {
        const GraphicsDisplayModeEntry &cur = list->modes[i];
        // Refresh is the last sort key, so modes that differ only in refresh are adjacent and the
        // first of each run stands for the group. The output can't outgrow its block, as it takes
        // at most one entry per source entry.
        if (i > 0) {
            const GraphicsDisplayModeEntry &prev = list->modes[i - 1];
            if (cur.device == prev.device && cur.width == prev.width
                && cur.height == prev.height) {
                continue;
            }
        }
        GraphicsDisplayModeEntry &out = no_refresh->modes[no_refresh->num_modes++];
        out = cur;
        out.refresh = 0;
    }

    *list_ret = list;
    *no_refresh_ret = no_refresh;
    return true;
}

// Limits come in pairs: minimum size, maximum size, minimum aspect, maximum aspect. A pair counts
// only if both halves are positive, so a minimum of 640 by 0 becomes 0 by 0 while the other pairs
// are kept.
void graphics_pair_resize_limits(int limits[8])
{
    for (int i = 0; i < 8; i += 2) {
        if (limits[i] <= 0 || limits[i + 1] <= 0) {
            limits[i] = limits[i + 1] = 0;
        }
    }
}

int graphics_init(void)
{
    if (initted) {
        return 0;
    }
    const SysGraphicsInfo *info = sys_graphics_init();
    if (!info) {
        return 0;
    }
    // The platform layer is already up at this point, so each failure from here on has to shut it
    // down again before returning 0.
    if (info->num_devices <= 0 || info->num_modes <= 0 || !info->modes) {
        sys_graphics_cleanup();
        return 0;
    }

    GraphicsDisplayModeList *list, *no_refresh;
    if (!graphics_build_mode_lists(info->modes, info->num_modes, &list, &no_refresh)) {
        sys_graphics_cleanup();
        return 0;
    }

    display_mode_list = list;
    display_mode_list_no_refresh = no_refresh;
    num_display_devices = info->num_devices;
    has_windowed_mode = info->has_windowed_mode != 0;
    initted = true;
    return 1;
}

void graphics_cleanup(void)
{
    if (!initted) {
        return;
    }
    // Primitives, framebuffers and state go first because releasing them can still need the
    // platform layer, which is shut down near the end.
    primitive_cleanup();
    framebuffer_cleanup();
    state_cleanup();
    display_width = display_height = 0;
    mem_free(display_mode_list);
    display_mode_list = nullptr;
    mem_free(display_mode_list_no_refresh);
    display_mode_list_no_refresh = nullptr;
    num_display_devices = 0;
    has_windowed_mode = false;
    sys_graphics_cleanup();
    initted = false;
}

int graphics_num_devices(void)
{
    return num_display_devices;
}

int graphics_has_windowed_mode(void)
{
    return has_windowed_mode;
}

int graphics_device_width(void)
{
    return sys_graphics_device_width();
}

int graphics_device_height(void)
{
    return sys_graphics_device_height();
}

// The returned list stays owned by this layer and is freed by graphics_cleanup, so callers must
// not keep the pointer past that. Before a successful init it is null.
const GraphicsDisplayModeList *graphics_list_display_modes(int include_refresh)
{
    return include_refresh ? display_mode_list : display_mode_list_no_refresh;
}

int graphics_set_display_attr(const char *name, ...)
{
    va_list args;
    va_start(args, name);
    const int result = sys_graphics_set_display_attr(name, args);
    va_end(args);
    return result;
}

int graphics_set_display_mode(int width, int height, GraphicsError *error_ret)
{
    if (width <= 0 || height <= 0) {
        if (error_ret) {
            *error_ret = GRAPHICS_ERROR_MODE_NOT_SUPPORTED;
        }
        return 0;
    }
    const GraphicsError error = sys_graphics_set_display_mode(width, height);
    if (error_ret) {
        *error_ret = error;
    }
    // A lost state still means that the mode was set, so it returns 1 as well; callers learn of
    // the loss only through error_ret.
    if (error == GRAPHICS_ERROR_SUCCESS || error == GRAPHICS_ERROR_STATE_LOST) {
        display_width = width;
        display_height = height;
        // A viewport width of 0 is taken as not yet set, so the first mode gets a full-display
        // viewport and later mode changes keep the existing one.
        if (graphics_viewport_width() == 0) {
            graphics_set_viewport(0, 0, width, height);
        }
        return 1;
    }
    display_width = display_height = 0;
    return 0;
}

int graphics_display_width(void)
{
    return display_width;
}

int graphics_display_height(void)
{
    return display_height;
}

const char *graphics_renderer_info(void)
{
    return sys_graphics_renderer_info();
}

int graphics_display_is_window(void)
{
    return sys_graphics_display_is_window();
}

int graphics_has_focus(void)
{
    return sys_graphics_has_focus();
}

double graphics_frame_period(void)
{
    // Starts as 0/1, so the result is 0.0 if the platform call leaves the values alone; a zero
    // denominator also gives 0.0 instead of a division by zero.
    int numerator = 0, denominator = 1;
    sys_graphics_get_frame_period(&numerator, &denominator);
    return denominator ? double(numerator) / double(denominator) : 0.0;
}

void graphics_set_window_title(const char *title)
{
    if (title) {
        sys_graphics_set_window_title(title);
    }
}

void graphics_set_window_icon(int texture)
{
    if (!texture) {
        return;
    }
    // The lock lends out the platform texture just for this call, and the unlock is paired with a
    // successful lock only.
    SysTexture *systex = texture_lock_raw(texture);
    if (systex) {
        sys_graphics_set_window_icon(systex);
        texture_unlock(texture);
    }
}

void graphics_set_window_resize_limits(int min_width, int min_height, int max_width,
                                       int max_height, int min_aspect_x, int min_aspect_y,
                                       int max_aspect_x, int max_aspect_y)
{
    int limits[8] = {min_width,    min_height,   max_width,    max_height,
                     min_aspect_x, min_aspect_y, max_aspect_x, max_aspect_y};
    graphics_pair_resize_limits(limits);
    sys_graphics_set_window_resize_limits(limits[0], limits[1], limits[2], limits[3], limits[4],
                                          limits[5], limits[6], limits[7]);
}

void graphics_show_mouse_pointer(int on)
{
    sys_graphics_show_mouse_pointer(on);
}

int graphics_get_mouse_pointer_state(void)
{
    return sys_graphics_get_mouse_pointer_state();
}

void graphics_start_frame(void)
{
    sys_graphics_start_frame(&display_width, &display_height);
    // Each frame starts by drawing to the display, even if an off-screen framebuffer was still
    // bound from the last one.
    sys_framebuffer_bind(nullptr);
}

void graphics_finish_frame(void)
{
    sys_graphics_finish_frame();
}

void graphics_sync(void)
{
    sys_graphics_sync(0);
}

void graphics_flush_resources(void)
{
    sys_graphics_sync(1);
}

void graphics_enable_debug_sync(int enable)
{
}

void graphics_clear(float r, float g, float b, float a, float depth, unsigned int stencil)
{
    const Vector4f color = {clamp_unit(r), clamp_unit(g), clamp_unit(b), clamp_unit(a)};
    const float clamped_depth = clamp_unit(depth);
    sys_graphics_clear(&color, &clamped_depth, stencil);
}

void graphics_clear_color(float r, float g, float b, float a)
{
    const Vector4f color = {clamp_unit(r), clamp_unit(g), clamp_unit(b), clamp_unit(a)};
    // A null depth pointer tells the platform call to leave depth and stencil out;
    // graphics_clear_depth does the same for colour.
    sys_graphics_clear(&color, nullptr, 0);
}

void graphics_clear_depth(float depth, unsigned int stencil)
{
    const float clamped_depth = clamp_unit(depth);
    sys_graphics_clear(nullptr, &clamped_depth, stencil);
}

// Parts of the rectangle left of or below zero are cut off, and their places in the buffer stay
// unwritten. With x -3 and w 10, writing starts 3 pixels in and reads 7 per row, while the row
// stride stays 10. A rectangle with nothing left returns 1 without touching the buffer.
int graphics_read_pixels(int x, int y, int w, int h, void *buffer)
{
    if (!buffer) {
        return 0;
    }
    uint32_t *pixels = static_cast<uint32_t *>(buffer);
    int width = w;
    if (x < 0) {
        pixels += -int64_t(x);
        width += x;
        x = 0;
    }
    if (y < 0) {
        // Skips whole rows by the original w, since the caller's buffer is still laid out at that
        // stride after width has shrunk.
        pixels += -int64_t(y) * w;
        h += y;
        y = 0;
    }
    if (width <= 0 || h <= 0) {
        return 1;
    }
    return sys_graphics_read_pixels(x, y, width, h, w, pixels);
}

int graphics_use_shader_objects(int enable)
{
    // Generator, attributes and pipeline are reset before the switch, so nothing set up under one
    // shader mode carries over into the other.
    sys_graphics_set_shader_generator(nullptr, nullptr, nullptr, 0, 0);
    sys_shader_clear_attributes();
    sys_shader_pipeline_apply(nullptr);
    return enable ? sys_graphics_enable_shader_objects() : sys_graphics_disable_shader_objects();
}
