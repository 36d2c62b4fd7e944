// The null system-font layer.

#include "sysdep/misc/sysfont-none.h"

SysFont *sys_sysfont_create(const char *, float, int)
{
    return nullptr;
}

void sys_sysfont_destroy(SysFont *)
{
}

int sys_sysfont_native_size(SysFont *)
{
    return 0;
}

// Leaves all four outputs as they were, so a caller has to set its own defaults.
void sys_sysfont_get_metrics(SysFont *, float, float *, float *, float *, float *)
{
}

float sys_sysfont_char_advance(SysFont *, int32_t, float)
{
    return 0;
}

float sys_sysfont_text_advance(SysFont *, const char *, float)
{
    return 0;
}

// Both bounds stay unwritten here too.
void sys_sysfont_get_text_bounds(SysFont *, const char *, float, float *, float *)
{
}

// Null is the whole answer: origin, advance and scale are not filled in.
SysTexture *sys_sysfont_render(SysFont *, const char *, float, float *, float *, float *,
                               float *)
{
    return nullptr;
}
