#pragma once

// Texture objects, named by positive identifiers (0 = none or failure).
// mem_flags are the engine allocator's flags; mipmaps nonzero asks for
// generated mipmaps.

#include <cstdint>

// Pixel formats; components are named from the lowest bits of the
// little-endian pixel value upwards (RGBA8888 has red in its first byte).
enum TextureFormat : uint8_t {
    TEX_FORMAT_RGBA8888 = 0,
    TEX_FORMAT_RGB565 = 1,
    TEX_FORMAT_RGBA5551 = 2,
    TEX_FORMAT_RGBA4444 = 3,
    TEX_FORMAT_BGRA8888 = 8,
    TEX_FORMAT_BGR565 = 9,
    TEX_FORMAT_BGRA5551 = 10,
    TEX_FORMAT_BGRA4444 = 11,
    TEX_FORMAT_A8 = 64,
    TEX_FORMAT_L8 = 65,
    TEX_FORMAT_PSP_RGBA8888 = 112,
    TEX_FORMAT_PSP_RGB565 = 113,
    TEX_FORMAT_PSP_RGBA5551 = 114,
    TEX_FORMAT_PSP_RGBA4444 = 115,
    TEX_FORMAT_PSP_A8 = 116,
    TEX_FORMAT_PSP_PALETTE8_RGBA8888 = 117,
    TEX_FORMAT_PSP_L8 = 118,
    TEX_FORMAT_PSP_RGBA8888_SWIZZLED = 120,
    TEX_FORMAT_PSP_RGB565_SWIZZLED = 121,
    TEX_FORMAT_PSP_RGBA5551_SWIZZLED = 122,
    TEX_FORMAT_PSP_RGBA4444_SWIZZLED = 123,
    TEX_FORMAT_PSP_A8_SWIZZLED = 124,
    TEX_FORMAT_PSP_PALETTE8_RGBA8888_SWIZZLED = 125,
    TEX_FORMAT_PSP_L8_SWIZZLED = 126,
    TEX_FORMAT_PALETTE8_RGBA8888 = 128,
    TEX_FORMAT_S3TC_DXT1 = 129,
    TEX_FORMAT_S3TC_DXT3 = 130,
    TEX_FORMAT_S3TC_DXT5 = 131,
    TEX_FORMAT_PVRTC2_RGBA = 132,
    TEX_FORMAT_PVRTC4_RGBA = 133,
    TEX_FORMAT_PVRTC2_RGB = 134,
    TEX_FORMAT_PVRTC4_RGB = 135,
};

// An empty RGBA texture; width and height must be positive.
int texture_create(int width, int height, int mem_flags, int mipmaps);

// One level of pixel data in any format; stride is pixels from one row to
// the next.  The caller keeps its buffer.
int texture_create_with_data(int width, int height, const void *data, TextureFormat format,
                             int stride, int mem_flags, int mipmaps);

// A copy of a rectangle of the current render target (origin lower left);
// readable nonzero asks for a copy that can be locked for reading.
int texture_create_from_display(int x, int y, int w, int h, int readable,
                                int mem_flags, int mipmaps);

// A texture from a PNG, DDS or TEX image in memory.  With reuse nonzero the
// buffer comes from mem_alloc and belongs to this call whatever the outcome.
int texture_parse(void *data, int32_t len, int mem_flags, int mipmaps, int reuse);

// Ignored for identifiers that name nothing and for read-only textures.
void texture_destroy(int texture_id);

int texture_width(int texture_id);
int texture_height(int texture_id);
float texture_scale(int texture_id);
int texture_has_mipmaps(int texture_id);
int texture_num_units(void);

// One lock at a time; locks answer RGBA pixels in rows of the locked width.
void *texture_lock(int texture_id);
const void *texture_lock_readonly(int texture_id);
const void *texture_lock_readonly_partial(int texture_id, int x, int y, int w, int h);
void *texture_lock_writeonly(int texture_id);
void texture_unlock(int texture_id);

void texture_set_repeat(int texture_id, int repeat_u, int repeat_v);
void texture_set_antialias(int texture_id, int on);
// Identifier 0 unbinds the unit.
void texture_apply(int unit, int texture_id);
