#pragma once

// Links between the parts of the graphics front end.

#include "sysdep/sys-graphics.h"

// The display mode lists made at start-up from the back end's modes: sorted
// by device, pixel count, width and refresh, without repeats, and the same
// without refresh rates (one entry a size).  False when memory runs out.
bool graphics_build_mode_lists(const GraphicsDisplayModeEntry *modes, int num_modes,
                               GraphicsDisplayModeList **list_ret,
                               GraphicsDisplayModeList **no_refresh_ret);
// Takes the eight window resize limits as four pairs: a pair with a value of
// 0 or less becomes (0, 0), no limit.
void graphics_pair_resize_limits(int limits[8]);

void primitive_cleanup(void);
void framebuffer_cleanup(void);

// Registers an existing back-end texture; the first takes ownership, the
// second marks the record read-only (it belongs to another object).
int texture_import(SysTexture *systex, int mem_flags);
int texture_import_readonly(SysTexture *systex);
// Releases a read-only record without destroying its back-end texture.
void texture_forget_readonly(int texture_id);
// The back-end texture itself, for operations that need it; null when the
// texture is already locked.
SysTexture *texture_lock_raw(int texture_id);

// Bytes of level `level` of an image in `format` with row stride `stride`
// and height `height` (the palette included on level 0); 0 for a format
// outside the table.
int64_t texture_level_size(TextureFormat format, int stride, int height, int level);
// The stride multiple of a format (1 except for the PSP formats); 0 for a
// format outside the table.
int texture_stride_multiple(TextureFormat format);
