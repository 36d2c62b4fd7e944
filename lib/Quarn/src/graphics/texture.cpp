// Texture objects: creation from pixel data, the display and image files,
// locks, and sampling settings.  The renderer keeps the pixels; the record
// here keeps size, scale, lock state and an optional opacity bitmap.

#include <quarn/memory.h>
#include <quarn/texture.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "graphics/graphics-internal.h"
#include "utility/dds.h"
#include "utility/id-array.h"
#include "utility/png.h"
#include "utility/tex-file.h"

// Creates textures from pixels, the display or image files and hands out integer ids for them,
// each leading to a record that wraps a back-end texture. Image files are recognised by their
// first bytes; PNG is decoded to RGBA rows, while DDS and TEX data go to the back end as they are,
// with a table of level offsets and sizes. At most one lock can be held on a texture, and
// texture_unlock() ends every kind of lock by looking at the record's flags. Buffer ownership
// passes to the back end with the reuse argument, which decides who releases what after a failure.
IDArray textures = ID_ARRAY_INITIALIZER(100, 0);

namespace {

struct Texture {
    int width, height;
    float scale;
    // Set for a back-end texture that belongs to another object: it can be read, locked raw and
    // applied, but not destroyed or given new sampling settings through this id.
    uint8_t readonly;
    // Set for each kind of lock. sys_lock, dirty and lock_buf tell texture_unlock() which kind it
    // has to undo.
    uint8_t locked;
    // The back end holds the lock and must be told to end it. It stays 0 for an expanded bitmap
    // and for a raw lock.
    uint8_t sys_lock;
    // The pixels may have been changed under this lock, so the back end has to take note of them
    // on unlock.
    uint8_t dirty;
    SysTexture *systex;
    uint8_t *bitmap;    // 1 bit a pixel, rows of (width + 7) / 8 bytes, 1 = opaque
    void *lock_buf;     // expanded bitmap handed out by a read-only lock
};

struct FormatInfo {
    uint8_t bits;
    // Smallest size a level is counted at. For block-compressed formats this is the least that can
    // be stored, such as one 4 by 4 block for DXT.
    uint8_t min_width, min_height;
    // In pixels. For the PSP formats it makes each row a multiple of 16 bytes: 4 pixels of 32
    // bits, 8 of 16 or 16 of 8.
    uint8_t stride_multiple;
    // A palette of 256 colors of 4 bytes takes 1024; it is stored once, with level 0.
    int16_t palette_bytes;
};

// The one table of supported formats. For a format not listed it returns false and leaves *info
// unset, so the result must be tested before info is read.
bool format_info(TextureFormat format, FormatInfo *info)
{
    switch (format) {
    case TEX_FORMAT_RGBA8888:
    case TEX_FORMAT_BGRA8888:
        *info = {32, 1, 1, 1, 0};
        return true;
    case TEX_FORMAT_RGB565:
    case TEX_FORMAT_RGBA5551:
    case TEX_FORMAT_RGBA4444:
    case TEX_FORMAT_BGR565:
    case TEX_FORMAT_BGRA5551:
    case TEX_FORMAT_BGRA4444:
        *info = {16, 1, 1, 1, 0};
        return true;
    case TEX_FORMAT_A8:
    case TEX_FORMAT_L8:
        *info = {8, 1, 1, 1, 0};
        return true;
    case TEX_FORMAT_PSP_RGBA8888:
    case TEX_FORMAT_PSP_RGBA8888_SWIZZLED:
        *info = {32, 1, 1, 4, 0};
        return true;
    case TEX_FORMAT_PSP_RGB565:
    case TEX_FORMAT_PSP_RGBA5551:
    case TEX_FORMAT_PSP_RGBA4444:
    case TEX_FORMAT_PSP_RGB565_SWIZZLED:
    case TEX_FORMAT_PSP_RGBA5551_SWIZZLED:
    case TEX_FORMAT_PSP_RGBA4444_SWIZZLED:
        *info = {16, 1, 1, 8, 0};
        return true;
    case TEX_FORMAT_PSP_A8:
    case TEX_FORMAT_PSP_L8:
    case TEX_FORMAT_PSP_A8_SWIZZLED:
    case TEX_FORMAT_PSP_L8_SWIZZLED:
        *info = {8, 1, 1, 16, 0};
        return true;
    case TEX_FORMAT_PSP_PALETTE8_RGBA8888:
    case TEX_FORMAT_PSP_PALETTE8_RGBA8888_SWIZZLED:
        *info = {8, 1, 1, 16, 1024};
        return true;
    case TEX_FORMAT_PALETTE8_RGBA8888:
        *info = {8, 1, 1, 1, 1024};
        return true;
    case TEX_FORMAT_S3TC_DXT1:
        *info = {4, 4, 4, 1, 0};
        return true;
    case TEX_FORMAT_S3TC_DXT3:
    case TEX_FORMAT_S3TC_DXT5:
        *info = {8, 4, 4, 1, 0};
        return true;
    case TEX_FORMAT_PVRTC2_RGBA:
    case TEX_FORMAT_PVRTC2_RGB:
        *info = {2, 16, 8, 1, 0};
        return true;
    case TEX_FORMAT_PVRTC4_RGBA:
    case TEX_FORMAT_PVRTC4_RGB:
        *info = {4, 8, 8, 1, 0};
        return true;
    }
    return false;
}

bool is_psp_format(TextureFormat format)
{
    // The two bounds rely on the order of the format enum.
    return format >= TEX_FORMAT_PSP_RGBA8888 && format <= TEX_FORMAT_PSP_L8_SWIZZLED;
}

Texture *get_texture(int texture_id)
{
    return static_cast<Texture *>(id_array_get(&textures, texture_id));
}

Texture *new_record(int mem_flags)
{
    // Clearing is masked out of the flags because the whole record is assigned just below.
    Texture *t = static_cast<Texture *>(
        mem_alloc(sizeof(Texture), 0, mem_flags & ~MEM_ALLOC_CLEAR));
    if (t) {
        *t = Texture{};
        t->scale = 1;
    }
    return t;
}

// Registers a record whose back-end texture already exists; on failure the
// record, its bitmap and the back-end texture are released.
int register_texture(Texture *t)
{
    const int id = id_array_register(&textures, t);
    if (!id) {
        sys_texture_destroy(t->systex);
        mem_free(t->bitmap);
        mem_free(t);
    }
    return id;
}

// Lays out `num_levels` levels from `offset` within `available` bytes.
bool layout_levels(TextureFormat format, int stride, int height, int num_levels,
                   int64_t offset, int64_t available, int32_t *offsets, int32_t *sizes)
{
    // The callers' offset and size arrays hold 16 entries.
    if (num_levels < 1 || num_levels > 16) {
        return false;
    }
    // Levels follow one another without gaps. For a DXT1 image of 256 by 256 starting at 128,
    // level 0 takes 32768 bytes, level 1 starts at 32896 and takes 8192, and level 2 starts at
    // 41088.
    for (int level = 0; level < num_levels; level++) {
        const int64_t size = texture_level_size(format, stride, height, level);
        // The order of the tests matters: a huge level comes back as INT64_MAX and is caught by
        // available < size before offset + size could overflow. The last test keeps both values
        // within 32 bits.
        if (size <= 0 || available < size || offset + size > INT32_MAX) {
            return false;
        }
        offsets[level] = int32_t(offset);
        sizes[level] = int32_t(size);
        offset += size;
        available -= size;
    }
    return true;
}

bool is_png(const void *data, int32_t len)
{
    static const uint8_t png_signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    return data && len >= 8 && std::memcmp(data, png_signature, 8) == 0;
}

// A texture of decoded RGBA rows, which it takes over.
int texture_from_pixels(uint8_t *pixels, int width, int height, int mem_flags, int mipmaps)
{
    Texture *t = new_record(mem_flags);
    if (!t) {
        mem_free(pixels);
        return 0;
    }
    const int32_t offset = 0;
    const int32_t size = int32_t(int64_t(width) * height * 4);
    t->width = width;
    t->height = height;
    // The final 1 hands the pixels to the back end, so they are not released here even when
    // creation fails.
    t->systex = sys_texture_create(width, height, TEX_FORMAT_RGBA8888, 1, pixels, width,
                                   &offset, &size, mipmaps, mem_flags, 1);
    if (!t->systex) {
        mem_free(t);
        return 0;
    }
    return register_texture(t);
}

int parse_png(void *data, int32_t len, int mem_flags, int mipmaps, int reuse)
{
    int width, height;
    uint8_t *pixels = png_parse(data, uint32_t(len), mem_flags, &width, &height);
    // The decoded rows are a separate buffer, so the file can go at once, whether decoding worked
    // or not. texture_parse() returns this result directly and does not release the file again.
    if (reuse) {
        mem_free(data);
    }
    if (!pixels) {
        return 0;
    }
    return texture_from_pixels(pixels, width, height, mem_flags, mipmaps);
}

// The result has three cases, shared with parse_tex(): an id above 0, 0 for a failure while the
// file buffer is still the caller's, and -1 for a failure after the back end was given it.
// texture_parse() relies on this to release the buffer once.
int parse_dds(void *data, int32_t len, int mem_flags, int reuse)
{
    DDSInfo info;
    // Rows of the width are read one stride apart: a shorter stride would
    // size the levels too small for what the renderer reads.
    if (!dds_get_info(data, uint32_t(len), &info) || info.width <= 0 || info.height <= 0
        || info.stride < info.width) {
        return 0;
    }
    int32_t offsets[16], sizes[16];
    const TextureFormat format = TextureFormat(info.format);
    // Pixels start at byte 128, after the 4-byte magic and the 124-byte header. The mipmap count
    // leaves out the base level, hence the + 1.
    if (!layout_levels(format, info.stride, info.height, info.mipmaps + 1, 128,
                       int64_t(len) - 128, offsets, sizes)) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    t->width = info.width;
    t->height = info.height;
    t->systex = sys_texture_create(info.width, info.height, format, info.mipmaps + 1, data,
                                   info.stride, offsets, sizes, 0, mem_flags, reuse);
    if (!t->systex) {
        mem_free(t);
        return -1;  // the buffer has been handed over
    }
    const int id = register_texture(t);
    // register_texture() has already destroyed the back-end texture, so the buffer must not be
    // released by the caller: -1, not 0.
    return id ? id : -1;
}

int parse_tex(void *data, int32_t len, int mem_flags, int reuse)
{
    TexFileHeader header;
    if (!tex_parse_header(data, len, &header) || header.width <= 0 || header.height <= 0
        || !(header.scale > 0 || std::isnan(header.scale))) {
        return 0;
    }
    // One bit a pixel with each row rounded up to whole bytes: a width of 10 takes 2 bytes a row,
    // so 5 rows take 10. A shorter bitmap is refused, or expand_bitmap() would read past its end.
    const int64_t bitmap_bytes = int64_t((header.width + 7) >> 3) * header.height;
    if (header.opaque_bitmap && header.bitmap_size < bitmap_bytes) {
        return 0;
    }
    const TextureFormat format = TextureFormat(header.format);
    const int multiple = texture_stride_multiple(format);
    // An unknown format gives 0, which must not reach the division below.
    if (!multiple) {
        return 0;
    }
    // PSP rows are padded to the stride multiple: a PSP_RGBA8888 image 10 pixels wide has rows of
    // 12. Other formats are taken as stored without padding.
    const int stride = is_psp_format(format)
        ? (header.width + multiple - 1) / multiple * multiple
        : header.width;
    int32_t offsets[16], sizes[16];
    if (!layout_levels(format, stride, header.height, header.mipmaps + 1,
                       header.pixels_offset, header.pixels_size, offsets, sizes)) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    t->width = header.width;
    t->height = header.height;
    t->scale = header.scale;
    // The bitmap is copied because the file buffer goes to the back end or stays with the caller,
    // while the record needs its bits for later locks.
    if (header.opaque_bitmap && header.bitmap_offset) {
        t->bitmap = static_cast<uint8_t *>(
            mem_alloc(bitmap_bytes, 0, mem_flags & ~MEM_ALLOC_CLEAR));
        if (!t->bitmap) {
            mem_free(t);
            return 0;
        }
        std::memcpy(t->bitmap, static_cast<uint8_t *>(data) + header.bitmap_offset,
                    size_t(bitmap_bytes));
    }
    t->systex = sys_texture_create(header.width, header.height, format, header.mipmaps + 1,
                                   data, stride, offsets, sizes, 0, mem_flags, reuse);
    if (!t->systex) {
        mem_free(t->bitmap);
        mem_free(t);
        return -1;
    }
    const int id = register_texture(t);
    return id ? id : -1;
}

void *lock_backend(Texture *t, SysTextureLockMode mode, int x, int y, int w, int h)
{
    return sys_texture_lock(t->systex, mode, x, y, w, h);
}

const void *expand_bitmap(Texture *t, int x, int y, int w, int h)
{
    // Holds just the requested rectangle, 4 bytes a pixel, so its rows are w pixels apart, not the
    // texture's width.
    uint32_t *pixels = static_cast<uint32_t *>(mem_alloc(int64_t(w) * h * 4, 0, 0));
    if (!pixels) {
        return nullptr;
    }
    const int row_bytes = (t->width + 7) / 8;
    for (int row = 0; row < h; row++) {
        const uint8_t *bits = t->bitmap + int64_t(y + row) * row_bytes;
        for (int col = 0; col < w; col++) {
            const int px = x + col;
            // Bits run from the lowest up: pixel 10 of a row is bit 2 of byte 1. A set bit becomes
            // opaque white and a clear one transparent black.
            pixels[int64_t(row) * w + col] = (bits[px / 8] >> (px % 8) & 1) ? 0xFFFFFFFFu : 0;
        }
    }
    // sys_lock and dirty stay 0, so texture_unlock() will just release this buffer and not touch
    // the back end.
    t->lock_buf = pixels;
    t->locked = 1;
    return pixels;
}

const void *lock_readonly(Texture *t, int x, int y, int w, int h)
{
    if (t->locked) {
        return nullptr;
    }
    // The bitmap answers when there is one, without involving the back end.
    if (t->bitmap) {
        return expand_bitmap(t, x, y, w, h);
    }
    void *pixels = lock_backend(t, SYS_TEXTURE_LOCK_NORMAL, x, y, w, h);
    if (pixels) {
        t->locked = 1;
        t->sys_lock = 1;
    }
    return pixels;
}

}  // namespace

int64_t texture_level_size(TextureFormat format, int stride, int height, int level)
{
    FormatInfo info;
    // The level is capped because shifting a 32-bit int by 32 or more is undefined.
    if (!format_info(format, &info) || level < 0 || level > 31) {
        return 0;
    }
    // Each level halves the size, is raised to the format's minimum and then rounded up to the
    // stride multiple. Level 5 of a 64 by 64 DXT1 image is 2 by 2, counts as 4 by 4 and takes 8
    // bytes.
    int64_t w = stride >> level;
    if (w < info.min_width) {
        w = info.min_width;
    }
    w = (w + info.stride_multiple - 1) / info.stride_multiple * info.stride_multiple;
    int64_t h = height >> level;
    if (h < info.min_height) {
        h = info.min_height;
    }
    // w * h stays below 2^62; times the bit count it might not fit.
    if (w * h > INT64_MAX / 32) {
        return INT64_MAX;
    }
    return w * h * info.bits / 8 + (level == 0 ? info.palette_bytes : 0);
}

int texture_stride_multiple(TextureFormat format)
{
    FormatInfo info;
    return format_info(format, &info) ? info.stride_multiple : 0;
}

int texture_create(int width, int height, int mem_flags, int mipmaps)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    t->width = width;
    t->height = height;
    // No levels and no pixel data: only the size and format are given.
    t->systex = sys_texture_create(width, height, TEX_FORMAT_RGBA8888, 0, nullptr, 0, nullptr,
                                   nullptr, mipmaps, mem_flags, 0);
    if (!t->systex) {
        mem_free(t);
        return 0;
    }
    return register_texture(t);
}

int texture_create_with_data(int width, int height, const void *data, TextureFormat format,
                             int stride, int mem_flags, int mipmaps)
{
    FormatInfo info;
    if (!data || stride < 0 || width <= 0 || height <= 0 || !format_info(format, &info)) {
        return 0;
    }
    // A PSP stride must already be padded; it is not rounded up here as it is in parse_tex(),
    // because the caller's rows are laid out by it.
    if (is_psp_format(format) && stride % info.stride_multiple != 0) {
        return 0;
    }
    const int64_t pixels =
        int64_t(std::max<int>(stride, info.min_width)) * std::max<int>(height, info.min_height);
    // Below 2^62 pixels; times the bit count that may wrap, and so many are
    // far past the 2^31 bytes allowed anyway.
    if (pixels > INT64_MAX / 32) {
        return 0;
    }
    // The bit count is rounded up to whole bytes. A DXT1 image of 2 by 2 counts as 4 by 4, so 64
    // bits or 8 bytes.
    const int64_t bytes = (pixels * info.bits + 7) / 8 + info.palette_bytes;
    if (bytes > INT32_MAX) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    const int32_t offset = 0;
    const int32_t size = int32_t(bytes);
    t->width = width;
    t->height = height;
    // The final 0 leaves the data with the caller. The const_cast serves a parameter that also
    // takes buffers to be handed over.
    t->systex = sys_texture_create(width, height, format, 1, const_cast<void *>(data), stride,
                                   &offset, &size, mipmaps, mem_flags, 0);
    if (!t->systex) {
        mem_free(t);
        return 0;
    }
    return register_texture(t);
}

int texture_create_from_display(int x, int y, int w, int h, int readable, int mem_flags,
                                int mipmaps)
{
    if (w <= 0 || h <= 0) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    t->systex = sys_texture_grab(x, y, w, h, readable, mipmaps, mem_flags);
    if (!t->systex) {
        mem_free(t);
        return 0;
    }
    // The size is read back from the back end, not taken from the arguments.
    t->width = sys_texture_width(t->systex);
    t->height = sys_texture_height(t->systex);
    return register_texture(t);
}

int texture_parse(void *data, int32_t len, int mem_flags, int mipmaps, int reuse)
{
    // The signature tests below read 4 bytes, so shorter input is turned away here. With reuse set
    // the buffer is released on this path too: the caller has given it up whatever the result.
    if (!data || len <= 0 || len < 4) {
        if (reuse) {
            mem_free(data);
        }
        return 0;
    }
    const uint8_t *bytes = static_cast<const uint8_t *>(data);
    if (is_png(data, len)) {
        return parse_png(data, len, mem_flags, mipmaps, reuse);
    }
    int result = 0;
    if (std::memcmp(bytes, "DDS ", 4) == 0) {
        result = parse_dds(data, len, mem_flags, reuse);
    } else if (std::memcmp(bytes, "TEX\n", 4) == 0) {
        result = parse_tex(data, len, mem_flags, reuse);
    }
    if (result < 0) {
        return 0;  // the back end owned the buffer and released it
    }
    if (!result && reuse) {
        mem_free(data);
    }
    return result;
}

void texture_decode(void *data, int32_t len, int mem_flags, TextureDecoded *out)
{
    *out = TextureDecoded{};
    if (!is_png(data, len)) {
        out->data = data;
        out->len = len;
        return;
    }
    // A failed decode leaves pixels null with decoded set. texture_parse_decoded() then returns 0
    // without trying the file again, which is gone by then.
    out->pixels = png_parse(data, uint32_t(len), mem_flags, &out->width, &out->height);
    mem_free(data);
    out->decoded = 1;
}

int texture_parse_decoded(TextureDecoded *decoded, int mem_flags, int mipmaps)
{
    // The contents are moved out first, so each buffer has one owner and a later
    // texture_decoded_free() on the same struct finds nothing to release.
    const TextureDecoded d = *decoded;
    *decoded = TextureDecoded{};
    if (!d.decoded) {
        return texture_parse(d.data, d.len, mem_flags, mipmaps, 1);
    }
    return d.pixels ? texture_from_pixels(d.pixels, d.width, d.height, mem_flags, mipmaps) : 0;
}

void texture_decoded_free(TextureDecoded *decoded)
{
    // texture_decode() fills at most one of the two pointers: data for a file kept as it is,
    // pixels for a PNG.
    mem_free(decoded->data);
    mem_free(decoded->pixels);
    *decoded = TextureDecoded{};
}

int texture_import(SysTexture *systex, int mem_flags)
{
    if (!systex) {
        return 0;
    }
    Texture *t = new_record(mem_flags);
    if (!t) {
        return 0;
    }
    t->systex = systex;
    t->width = sys_texture_width(systex);
    t->height = sys_texture_height(systex);
    return register_texture(t);
}

int texture_import_readonly(SysTexture *systex)
{
    if (!systex) {
        return 0;
    }
    Texture *t = new_record(0);
    if (!t) {
        return 0;
    }
    t->systex = systex;
    t->width = sys_texture_width(systex);
    t->height = sys_texture_height(systex);
    t->readonly = 1;
    // Registers directly and not through register_texture(), which would destroy the back-end
    // texture on failure. That texture belongs to another object.
    const int id = id_array_register(&textures, t);
    if (!id) {
        mem_free(t);
    }
    return id;
}

void texture_forget_readonly(int texture_id)
{
    Texture *t = get_texture(texture_id);
    if (!t || !t->readonly) {
        return;
    }
    if (t->sys_lock) {
        sys_texture_unlock(t->systex, 0);
    }
    // There is no bitmap to release: texture_import_readonly() sets none, and the file parsers
    // never mark a record read-only.
    mem_free(t->lock_buf);
    mem_free(t);
    id_array_release(&textures, texture_id);
}

void texture_destroy(int texture_id)
{
    Texture *t = get_texture(texture_id);
    if (!t || t->readonly) {
        return;
    }
    // An open lock is ended before the texture goes. It is reported as unchanged, since its pixels
    // are about to be discarded anyway.
    if (t->sys_lock) {
        sys_texture_unlock(t->systex, 0);
    }
    mem_free(t->lock_buf);
    mem_free(t->bitmap);
    sys_texture_destroy(t->systex);
    mem_free(t);
    id_array_release(&textures, texture_id);
}

int texture_width(int texture_id)
{
    Texture *t = get_texture(texture_id);
    return t ? t->width : 0;
}

int texture_height(int texture_id)
{
    Texture *t = get_texture(texture_id);
    return t ? t->height : 0;
}

float texture_scale(int texture_id)
{
    Texture *t = get_texture(texture_id);
    // An unknown id gives 1, the neutral scale, where the size getters give 0.
    return t ? t->scale : 1.0f;
}

int texture_has_mipmaps(int texture_id)
{
    Texture *t = get_texture(texture_id);
    return t ? sys_texture_has_mipmaps(t->systex) : 0;
}

int texture_num_units(void)
{
    return sys_texture_num_units();
}

void *texture_lock(int texture_id)
{
    Texture *t = get_texture(texture_id);
    // A texture with a bitmap cannot be locked for writing this way: read-only locks would go on
    // showing the old bitmap. texture_lock_writeonly() drops the bitmap and can be used instead.
    if (!t || t->readonly || t->locked || t->bitmap) {
        return nullptr;
    }
    void *pixels = lock_backend(t, SYS_TEXTURE_LOCK_NORMAL, 0, 0, t->width, t->height);
    if (pixels) {
        t->locked = 1;
        t->dirty = 1;
        t->sys_lock = 1;
    }
    return pixels;
}

const void *texture_lock_readonly(int texture_id)
{
    Texture *t = get_texture(texture_id);
    return t ? lock_readonly(t, 0, 0, t->width, t->height) : nullptr;
}

const void *texture_lock_readonly_partial(int texture_id, int x, int y, int w, int h)
{
    Texture *t = get_texture(texture_id);
    // Compared by subtraction because x + w could overflow. With a width of 64 and x at 60, w may
    // be at most 4.
    if (!t || x < 0 || y < 0 || w <= 0 || h <= 0 || w > t->width - x || h > t->height - y) {
        return nullptr;
    }
    return lock_readonly(t, x, y, w, h);
}

void *texture_lock_writeonly(int texture_id)
{
    Texture *t = get_texture(texture_id);
    if (!t || t->readonly || t->locked) {
        return nullptr;
    }
    // The new pixels replace whatever the bitmap described, so it goes; later read-only locks then
    // read from the back end.
    mem_free(t->bitmap);
    t->bitmap = nullptr;
    void *pixels = lock_backend(t, SYS_TEXTURE_LOCK_DISCARD, 0, 0, t->width, t->height);
    if (pixels) {
        t->locked = 1;
        t->dirty = 1;
        t->sys_lock = 1;
    }
    return pixels;
}

SysTexture *texture_lock_raw(int texture_id)
{
    Texture *t = get_texture(texture_id);
    if (!t || t->locked) {
        return nullptr;
    }
    // Marks the record locked without a back-end lock, so other locks are refused until
    // texture_unlock(), which must follow. With dirty set, that call flushes the texture.
    t->locked = 1;
    t->dirty = 1;
    return t->systex;
}

void texture_unlock(int texture_id)
{
    Texture *t = get_texture(texture_id);
    if (!t || !t->locked) {
        return;
    }
    // A back-end lock is ended there, with dirty telling whether the pixels may have changed. The
    // other branch serves raw locks, which need a flush, and expanded bitmaps, which just need
    // their buffer released.
    if (t->sys_lock) {
        sys_texture_unlock(t->systex, t->dirty);
        t->sys_lock = 0;
    } else {
        if (t->dirty) {
            sys_texture_flush(t->systex);
        }
        mem_free(t->lock_buf);
        // Cleared so that texture_destroy() does not release the same buffer again.
        t->lock_buf = nullptr;
    }
    t->locked = 0;
    t->dirty = 0;
}

void texture_set_repeat(int texture_id, int repeat_u, int repeat_v)
{
    Texture *t = get_texture(texture_id);
    if (t && !t->readonly) {
        sys_texture_set_repeat(t->systex, repeat_u, repeat_v);
    }
}

void texture_set_antialias(int texture_id, int on)
{
    Texture *t = get_texture(texture_id);
    if (t && !t->readonly) {
        sys_texture_set_antialias(t->systex, on);
    }
}

void texture_apply(int unit, int texture_id)
{
    if (unit < 0) {
        return;
    }
    // Id 0 clears the unit by passing null. An unknown id does nothing, so the unit keeps the
    // texture it had.
    if (texture_id == 0) {
        sys_texture_apply(unit, nullptr);
        return;
    }
    Texture *t = get_texture(texture_id);
    if (t) {
        sys_texture_apply(unit, t->systex);
    }
}
