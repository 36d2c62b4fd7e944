#pragma once

// The platform's own fonts, drawn by the operating system.  This platform
// has none: no font is ever created.

#include <cstdint>

struct SysFont;
struct SysTexture;

SysFont *sys_sysfont_create(const char *name, float size, int mem_flags);
void sys_sysfont_destroy(SysFont *font);
// Preferred size, 0 for any.
int sys_sysfont_native_size(SysFont *font);
void sys_sysfont_get_metrics(SysFont *font, float size, float *height_ret, float *baseline_ret,
                             float *ascent_ret, float *descent_ret);
float sys_sysfont_char_advance(SysFont *font, int32_t ch, float size);
float sys_sysfont_text_advance(SysFont *font, const char *str, float size);
void sys_sysfont_get_text_bounds(SysFont *font, const char *str, float size, float *left_ret,
                                 float *right_ret);
// A back-end texture holding the whole text, with the origin's position in
// it (pixels), the advance (pixels) and the scale of image pixels to
// drawing units; null when nothing can be drawn.
SysTexture *sys_sysfont_render(SysFont *font, const char *str, float size, float *origin_x_ret,
                               float *origin_y_ret, float *advance_ret, float *scale_ret);
