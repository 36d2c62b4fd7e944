// System fonts: the front half over a platform layer that draws text with
// the operating system's own fonts.

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/texture.h>

#include "font/font-internal.h"
#include "graphics/graphics-internal.h"
#include "sysdep/misc/sysfont-none.h"

namespace {

// The private_ slot carries the platform font handle for the callbacks below: font_sysfont_init
// fills it and sysfont_destroy puts it back to null. The metrics, advance, bounds and render
// callbacks test for null before they call the platform layer.
SysFont *sysfont_of(Font *font)
{
    return static_cast<SysFont *>(font->private_);
}

int sysfont_native_size(Font *font)
{
    return sys_sysfont_native_size(sysfont_of(font));
}

// With a null handle nothing is written through the output pointers, unlike the advance callbacks,
// which return 0.
void sysfont_get_metrics(Font *font, float size, float *height_ret, float *baseline_ret,
                         float *ascent_ret, float *descent_ret)
{
    if (sysfont_of(font)) {
        sys_sysfont_get_metrics(sysfont_of(font), size, height_ret, baseline_ret, ascent_ret,
                                descent_ret);
    }
}

float sysfont_char_advance(Font *font, int32_t ch, float size)
{
    return sysfont_of(font) ? sys_sysfont_char_advance(sysfont_of(font), ch, size) : 0;
}

float sysfont_text_advance(Font *font, const char *str, float size)
{
    return sysfont_of(font) ? sys_sysfont_text_advance(sysfont_of(font), str, size) : 0;
}

void sysfont_get_text_bounds(Font *font, const char *str, float size, float *left_ret,
                             float *right_ret)
{
    if (sysfont_of(font)) {
        sys_sysfont_get_text_bounds(sysfont_of(font), str, size, left_ret, right_ret);
    }
}

Text *sysfont_render(Font *font, const char *str, float size, const Vector3f *origin, int v_flip)
{
    SysFont *sysfont = sysfont_of(font);
    if (!sysfont) {
        return nullptr;
    }
    float origin_x = 0, origin_y = 0, advance = 0, scale = 1;
    SysTexture *systex =
        sys_sysfont_render(sysfont, str, size, &origin_x, &origin_y, &advance, &scale);
    if (!systex) {
        return nullptr;
    }
    // The platform reports offsets and advance in texture pixels; scale turns them, and the
    // texture size below, into the units of the caller's origin.
    origin_x *= scale;
    origin_y *= scale;
    advance *= scale;
    const float width = sys_texture_width(systex) * scale;
    const float height = sys_texture_height(systex) * scale;

    // The size has to be read before this import, because on success the texture id takes over
    // systex. If the import fails, systex still belongs to this function and must be destroyed
    // here.
    const int texture = texture_import(systex, 0);
    if (!texture) {
        sys_texture_destroy(systex);
        return nullptr;
    }
    texture_set_repeat(texture, 0, 0);

    // The sign f decides which way the quad grows from the baseline. With origin y 100, origin_y
    // 20 and height 30, the edges are 80 and 110 unflipped, or 120 and 90 when v_flip is set.
    const float f = v_flip ? -1 : 1;
    const float left = origin->x - origin_x;
    const float right = left + width;
    const float edge0 = origin->y - f * origin_y;
    const float edge1 = edge0 + f * height;
    return font_new_texture_text(texture, left, right, edge0, edge1, origin->z, advance);
}

void sysfont_destroy(Font *font)
{
    if (sysfont_of(font)) {
        sys_sysfont_destroy(sysfont_of(font));
        font->private_ = nullptr;
    }
}

}  // namespace

int font_sysfont_init(Font *font, const char *name, float size, int mem_flags)
{
    // The font is written to only once creation has succeeded, so a return of 0 leaves its fields
    // as they were.
    SysFont *sysfont = sys_sysfont_create(name, size, mem_flags);
    if (!sysfont) {
        return 0;
    }
    font->private_ = sysfont;
    font->native_size = sysfont_native_size;
    font->get_metrics = sysfont_get_metrics;
    font->char_advance = sysfont_char_advance;
    font->text_advance = sysfont_text_advance;
    font->get_text_bounds = sysfont_get_text_bounds;
    font->render = sysfont_render;
    font->destroy = sysfont_destroy;
    return 1;
}
