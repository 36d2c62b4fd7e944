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
// Forgets the closed display's viewport: the next display starts with its whole size.
void state_cleanup(void);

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
// outside the table, INT64_MAX for a level of over 2^58 pixels (its bytes
// might not count in 64 bits).
int64_t texture_level_size(TextureFormat format, int stride, int height, int level);
// The stride multiple of a format (1 except for the PSP formats); 0 for a
// format outside the table.
int texture_stride_multiple(TextureFormat format);

// An image file made ready for its texture away from the renderer: a PNG is
// decoded into RGBA rows (decoded set; pixels null when it would not
// decode), any other file is kept as it is for texture_parse().
struct TextureDecoded {
    void *data;
    int32_t len;
    uint8_t *pixels;
    int width, height;
    uint8_t decoded;
};
// Takes over data (a mem_alloc() buffer).  Touches no renderer and no shared
// state, so it may run on any thread.
void texture_decode(void *data, int32_t len, int mem_flags, TextureDecoded *out);
// The texture texture_parse() (reuse 1) makes from the same file; on the
// renderer's thread.  Everything in *decoded is taken over and it is emptied.
int texture_parse_decoded(TextureDecoded *decoded, int mem_flags, int mipmaps);
// Releases a decoded file that will not become a texture.
void texture_decoded_free(TextureDecoded *decoded);
