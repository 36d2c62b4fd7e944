// Textures for OpenGL: uploads of every engine format the context can take
// (converted where it lacks the format), mipmaps by GL or in software,
// grabs of the frame buffer, and CPU copies for locks.

#include <quarn/memory.h>
#include <quarn/pixformat.h>

#include <cstring>

#include "sysdep/opengl/opengl.h"

// The PowerVR formats come from OpenGL ES; desktop headers lack them.
#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

namespace {

// Result of choose_format and the recipe the upload loop follows. convert, in_bpp and out_bpp
// describe the step from engine pixels to what GL gets, gl_format and gl_type describe the pixels
// handed over, and internal_format describes the storage.
struct FormatChoice {
    PixelConvertFunc convert;  // null: none
    bool palette;
    bool compressed;
    GLenum gl_format, gl_type;
    GLenum internal_format;
    uint8_t color_type;
    // Bits per pixel before and after conversion. They differ where pixels grow on the way: an
    // 8-bit palette index becomes 32 bits, and so does an 8-bit alpha or luminance pixel when the
    // context has no red textures.
    int in_bpp, out_bpp;
};

// Fills `c` for an engine format and returns false for one that has no entry here. The result
// depends on the context's format features, so the same input may need a converter in one context
// and none in another. `c` is reset first because `set` leaves the palette and compressed flags
// alone.
bool choose_format(TextureFormat format, FormatChoice *c)
{
    const bool packed = opengl_has_formats(OPENGL_FORMAT_BITREV);
    const bool bgra = opengl_has_formats(OPENGL_FORMAT_BGRA);
    const bool red = opengl_has_formats(OPENGL_FORMAT_RG);
    *c = FormatChoice{};
    auto set = [&](PixelConvertFunc convert, GLenum f, GLenum t, GLenum internal, uint8_t ct,
                   int in_bpp, int out_bpp) {
        c->convert = convert;
        c->gl_format = f;
        c->gl_type = t;
        c->internal_format = internal;
        c->color_type = ct;
        c->in_bpp = in_bpp;
        c->out_bpp = out_bpp;
    };
    // Compressed data goes to GL as it is, so the upload format equals the internal format and
    // there is no pixel type. The upload takes its byte count from level_sizes, not from bpp.
    auto compressed = [&](GLenum internal, uint8_t ct, int bpp) {
        set(nullptr, internal, 0, internal, ct, bpp, bpp);
        c->compressed = true;
    };
    switch (format) {
    case TEX_FORMAT_RGBA8888:
        set(nullptr, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, TEXCOLOR_RGBA, 32, 32);
        return true;
    case TEX_FORMAT_RGB565:
        // GL's _REV types read the first component from the lowest bits, the plain types from the
        // highest. Without the _REV types the pixels go through a converter and are uploaded with
        // the plain type.
        if (packed) {
            set(nullptr, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV, GL_RGB8, TEXCOLOR_RGB, 16, 16);
        } else {
            set(pixel_convert_rgb565_bgr565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB8,
                TEXCOLOR_RGB, 16, 16);
        }
        return true;
    case TEX_FORMAT_RGBA5551:
        if (packed) {
            set(nullptr, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5_A1, TEXCOLOR_RGBA, 16,
                16);
        } else {
            set(pixel_convert_rgba5551_abgr1555, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1,
                TEXCOLOR_RGBA, 16, 16);
        }
        return true;
    case TEX_FORMAT_RGBA4444:
        if (packed) {
            set(nullptr, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA4, TEXCOLOR_RGBA, 16,
                16);
        } else {
            set(pixel_convert_rgba4444_abgr4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4,
                TEXCOLOR_RGBA, 16, 16);
        }
        return true;
    case TEX_FORMAT_BGRA8888:
        if (bgra) {
            set(nullptr, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8, TEXCOLOR_RGBA, 32, 32);
        } else {
            set(pixel_convert_bgra8888_rgba8888, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                TEXCOLOR_RGBA, 32, 32);
        }
        return true;
    case TEX_FORMAT_BGR565:
        set(nullptr, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB8, TEXCOLOR_RGB, 16, 16);
        return true;
    case TEX_FORMAT_BGRA5551:
        // The direct upload needs both features, the BGRA order and the reversed packed type. With
        // just one of them the pixels are converted to the plain RGBA type, which needs neither.
        if (bgra && packed) {
            set(nullptr, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, GL_RGB5_A1, TEXCOLOR_RGBA, 16,
                16);
        } else {
            set(pixel_convert_bgra5551_abgr1555, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1,
                TEXCOLOR_RGBA, 16, 16);
        }
        return true;
    case TEX_FORMAT_BGRA4444:
        if (bgra && packed) {
            set(nullptr, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, GL_RGBA4, TEXCOLOR_RGBA, 16,
                16);
        } else {
            set(pixel_convert_bgra4444_abgr4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4,
                TEXCOLOR_RGBA, 16, 16);
        }
        return true;
    case TEX_FORMAT_A8:
    case TEX_FORMAT_L8: {
        // Both formats get identical storage, so color_type is the one thing that still tells
        // alpha from luminance afterwards. The lock relies on it to rebuild RGBA pixels.
        const uint8_t ct = format == TEX_FORMAT_A8 ? TEXCOLOR_A : TEXCOLOR_L;
        if (red) {
            set(nullptr, GL_RED, GL_UNSIGNED_BYTE, GL_R8, ct, 8, 8);
        } else {
            set(pixel_convert_l8_rgba8888, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, ct, 8, 32);
        }
        return true;
    }
    case TEX_FORMAT_PALETTE8_RGBA8888:
        set(nullptr, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, TEXCOLOR_RGBA, 8, 32);
        // The stored texture holds plain RGBA. The flag makes the upload loop look up each index
        // first, and it expects 1024 bytes of palette ahead of the level 0 indices.
        c->palette = true;
        return true;
    case TEX_FORMAT_S3TC_DXT1:
        // Support for compressed formats is not tested in this function. If the context rejects
        // the enum, GL raises an error and the check at the end of opengl_sys_texture_create turns
        // that into a null result.
        compressed(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, TEXCOLOR_RGB, 4);
        return true;
    case TEX_FORMAT_S3TC_DXT3:
        compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, TEXCOLOR_RGBA, 8);
        return true;
    case TEX_FORMAT_S3TC_DXT5:
        compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, TEXCOLOR_RGBA, 8);
        return true;
    case TEX_FORMAT_PVRTC2_RGBA:
        compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, TEXCOLOR_RGBA, 2);
        return true;
    case TEX_FORMAT_PVRTC4_RGBA:
        compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, TEXCOLOR_RGBA, 4);
        return true;
    case TEX_FORMAT_PVRTC2_RGB:
        compressed(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, TEXCOLOR_RGB, 2);
        return true;
    case TEX_FORMAT_PVRTC4_RGB:
        compressed(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, TEXCOLOR_RGB, 4);
        return true;
    default: return false;
    }
}

// A power of two has a single bit set, so clearing the lowest one leaves zero: 8 & 7 is 0, but 6 &
// 5 is 4. The first test keeps out zero, which would pass the second.
bool is_pow2(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// True when every pixel of the packed RGBA rows is white (red, green and blue
// all 255), whatever its alpha: such an image draws the same from its alpha
// alone, a quarter of the storage.
bool all_white(const uint8_t *rgba, int64_t num_pixels)
{
    uint32_t and_rgb = 0xFF;
    // The running AND drops below 0xFF at the first colour byte that is not 255, which ends the
    // scan, so ordinary images cost little. An image without pixels counts as white.
    for (int64_t i = 0; i < num_pixels && and_rgb == 0xFF; i++) {
        const uint8_t *p = rgba + i * 4;
        and_rgb &= p[0] & p[1] & p[2];
    }
    return and_rgb == 0xFF;
}

// Number of levels down to 1x1, set by the longer side because the shorter one stays at 1 once it
// gets there. For 256x64 that is 9 levels; for 5x3 the sizes go 5, 2, 1, which makes 3.
int full_chain_levels(int w, int h)
{
    int levels = 1;
    for (int size = w > h ? w : h; size > 1; size >>= 1) {
        levels++;
    }
    return levels;
}

// `mipmaps` must tell whether the texture really has its smaller levels: GL treats a texture with
// a mipmapping minification filter and missing levels as incomplete and does not sample its image.
// Magnification has no mipmap variants, so that filter depends on antialias alone.
void set_filters(GLuint id, bool antialias, bool mipmaps)
{
    quarn::glTextureParameteri(id, GL_TEXTURE_MIN_FILTER,
                               antialias ? (mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR)
                                         : (mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST));
    quarn::glTextureParameteri(id, GL_TEXTURE_MAG_FILTER, antialias ? GL_LINEAR : GL_NEAREST);
}

void set_wrap(GLuint id, bool repeat_u, bool repeat_v)
{
    quarn::glTextureParameteri(id, GL_TEXTURE_WRAP_S, repeat_u ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    quarn::glTextureParameteri(id, GL_TEXTURE_WRAP_T, repeat_v ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

// Uploads one whole level from tightly packed rows. GL expects each row to start at a multiple of
// the unpack alignment, so the alignment is lowered for rows that 4 does not divide and then set
// back to 4, the value the other uploads count on.
void upload_level(GLuint id, int level, int w, int h, GLenum format, GLenum type,
                  const void *pixels, int bpp)
{
    const int row_bytes = w * bpp / 8;
    const uintptr_t address = reinterpret_cast<uintptr_t>(pixels);
    int alignment = 4;
    // Picks the largest of 4, 2 and 1 that divides both the row size and the address. Three 16-bit
    // pixels make 6 bytes, so 2; five 8-bit pixels make 5 bytes, so 1. With 4 left in place, GL
    // would skip padding bytes that are not there and the image would shear.
    if (row_bytes % 4 != 0 || address % 4 != 0) {
        alignment = (row_bytes % 2 != 0 || address % 2 != 0) ? 1 : 2;
    }
    if (alignment != 4) {
        quarn::glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    quarn::glTextureSubImage2D(id, level, 0, 0, w, h, format, type, pixels);
    if (alignment != 4) {
        quarn::glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
}

// Builds and uploads levels 1.. from 32-bit RGBA level 0 in `block`, which
// this function frees.
void generate_mipmaps(GLuint id, uint8_t *block, int offset, int width, int height)
{
    uint8_t *src = block + offset;
    int w = width, h = height;
    int level = 0;
    // Each pass halves the previous level and writes the result over the start of the same block,
    // so the chain needs no second buffer. This works because an output pixel never lies beyond
    // the input pixels it is made from, and within a pixel each channel is read before it is
    // overwritten.
    while (w > 1 || h > 1) {
        // A side that has reached 1 stays there while the other goes on shrinking, so 4x1 is
        // followed by 2x1 and 1x1. An odd side would lose its last row or column, but the callers
        // come here with power-of-two sizes.
        const int nw = w > 1 ? w / 2 : 1;
        const int nh = h > 1 ? h / 2 : 1;
        uint8_t *dst = block;
        for (int y = 0; y < nh; y++) {
            for (int x = 0; x < nw; x++) {
                uint8_t *out = dst + (int64_t(y) * nw + x) * 4;
                for (int c = 0; c < 4; c++) {
                    // With one side down to 1 there are just two source pixels along the other
                    // side. The four-pixel average below would read past the end of the level.
                    if (w == 1 || h == 1) {
                        const int64_t i0 = w == 1 ? int64_t(2 * y) * w : 2 * x;
                        const int64_t i1 = w == 1 ? int64_t(2 * y + 1) * w : 2 * x + 1;
                        out[c] = uint8_t((src[i0 * 4 + c] + src[i1 * 4 + c] + 1) / 2);
                    } else {
                        const uint8_t *r0 = src + (int64_t(2 * y) * w + 2 * x) * 4;
                        const uint8_t *r1 = r0 + int64_t(w) * 4;
                        // Adding half the divisor rounds to nearest: 10, 11, 11 and 11 sum to 43,
                        // and (43 + 2) / 4 gives 11 where plain division gives 10.
                        out[c] = uint8_t((r0[c] + r0[4 + c] + r1[c] + r1[4 + c] + 2) / 4);
                    }
                }
            }
        }
        w = nw;
        h = nh;
        src = block;
        // Gives back the memory the smaller level no longer needs. The block may move, so both
        // pointers are updated; if the call fails the old block is still valid and the loop
        // carries on with it.
        uint8_t *shrunk = static_cast<uint8_t *>(mem_realloc(block, int64_t(w) * h * 4, 0));
        if (shrunk) {
            block = src = shrunk;
        }
        level++;
        upload_level(id, level, w, h, GL_RGBA, GL_UNSIGNED_BYTE, src, 32);
    }
    mem_free(block);
}

// Expands palette indices to 32-bit pixels. The source rows are row_length indices apart, while
// the output rows are packed at w pixels, as upload_level requires.
void copy_palette(uint8_t *dst, const uint8_t *indices, const uint32_t *palette, int w, int h,
                  int row_length)
{
    uint32_t *out = reinterpret_cast<uint32_t *>(dst);
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            out[int64_t(y) * w + x] = palette[indices[int64_t(y) * row_length + x]];
        }
    }
}

// Allocates the record that stands for a texture, without any GL object yet. Returns null when
// memory runs out.
OpenGLSysTexture *new_texture_record(int mem_flags)
{
    OpenGLSysTexture *t = static_cast<OpenGLSysTexture *>(
        mem_alloc(sizeof(OpenGLSysTexture), 0, mem_flags & ~MEM_ALLOC_CLEAR));
    if (t) {
        std::memset(t, 0, sizeof(*t));
        t->generation = opengl_device_generation;
        // These defaults must agree with the wrap and filter state given to a new GL texture. The
        // setters compare against the record and skip the GL call when nothing changes, so a
        // mismatch would stick.
        t->repeat_u = t->repeat_v = 1;
        t->antialias = 1;
    }
    return t;
}

// Makes an RGB8 or RGBA8 texture with storage but no pixels, for grabs and for locks that have to
// replace a texture. Returns 0 on failure with nothing left behind. Old GL errors are cleared
// first so that the final check sees errors from these calls alone.
GLuint create_gl_texture(int width, int height, uint8_t color_type, bool has_mipmaps,
                         bool repeat_u, bool repeat_v, bool antialias)
{
    opengl_clear_errors();
    GLuint id = 0;
    quarn::glCreateTextures(GL_TEXTURE_2D, 1, &id);
    if (!id) {
        return 0;
    }
    quarn::glTextureStorage2D(id, has_mipmaps ? full_chain_levels(width, height) : 1,
                              color_type == TEXCOLOR_RGB ? GL_RGB8 : GL_RGBA8, width, height);
    set_wrap(id, repeat_u, repeat_v);
    set_filters(id, antialias, has_mipmaps);
    if (quarn::glGetError() != GL_NO_ERROR) {
        opengl_delete_texture(id);
        return 0;
    }
    return id;
}

// A record from an earlier device generation holds an id that means nothing in the current
// context, where the same number may belong to another texture. Functions that would pass the id
// to GL test this first.
bool is_stale(const OpenGLSysTexture *t)
{
    return t->generation != opengl_device_generation;
}

}  // namespace

// Creates a texture from num_levels levels found at level_offsets within `data`, with `stride` in
// pixels for level 0. With `reuse` set the function owns `data` and frees it on failure as well as
// on success, so the caller must not touch it afterwards. Zero levels, or null data, upload
// nothing from the caller.
SysTexture *opengl_sys_texture_create(int width, int height, TextureFormat data_format,
                                      int num_levels, void *data, int stride,
                                      const int32_t *level_offsets, const int32_t *level_sizes,
                                      int mipmaps, int mem_flags, int reuse)
{
    // `block` is memory this function has to free, or null. A non-null block also permits
    // conversion in place, since nobody else will read the pixels again.
    uint8_t *block = reuse ? static_cast<uint8_t *>(data) : nullptr;
    // One level of white RGBA (glyph atlases, tint masks) is kept as its alpha
    // in one red channel, which the shaders read as alpha over white: the same
    // pixels drawn and locked, at a quarter of the memory.  Not where mipmaps
    // would be made in software, which works on RGBA.
    int32_t alpha_offset = 0, alpha_size = 0;
    const bool software_mipmaps = mipmaps && !opengl_has_features(OPENGL_FEATURE_GENERATEMIPMAP)
                                  && is_pow2(width) && is_pow2(height);
    // The cheap tests come first because all_white may read the whole image. It takes the pixels
    // as one unbroken run, which is why the stride has to equal the width.
    if (data_format == TEX_FORMAT_RGBA8888 && num_levels == 1 && data && !software_mipmaps
        && stride == width && level_offsets[0] >= 0 && opengl_has_formats(OPENGL_FORMAT_RG)
        && all_white(static_cast<uint8_t *>(data) + level_offsets[0], int64_t(width) * height)) {
        const int64_t num_pixels = int64_t(width) * height;
        const uint8_t *src = static_cast<uint8_t *>(data) + level_offsets[0];
        // Packing forwards in place never overwrites a pixel not yet read.
        uint8_t *alpha = block ? block : static_cast<uint8_t *>(mem_alloc(num_pixels, 0, 0));
        if (alpha) {
            for (int64_t i = 0; i < num_pixels; i++) {
                alpha[i] = src[i * 4 + 3];
            }
            block = alpha;
            data = alpha;
            data_format = TEX_FORMAT_A8;
            alpha_size = int32_t(num_pixels);
            // The alpha bytes begin at the start of their buffer, so the caller's offset and size
            // no longer apply. The locals replacing them live as long as the upload loop that
            // reads them.
            level_offsets = &alpha_offset;
            level_sizes = &alpha_size;
        }
    }
    FormatChoice fc;
    if (!choose_format(data_format, &fc)) {
        mem_free(block);
        return nullptr;
    }
    OpenGLSysTexture *t = new_texture_record(mem_flags);
    if (!t) {
        mem_free(block);
        return nullptr;
    }
    opengl_clear_errors();
    quarn::glCreateTextures(GL_TEXTURE_2D, 1, &t->id);
    if (!t->id) {
        mem_free(t);
        mem_free(block);
        return nullptr;
    }
    t->width = width;
    t->height = height;
    t->color_type = fc.color_type;
    t->empty = num_levels == 0;
    // Marks textures that the lock may read through a framebuffer where glGetTextureImage is not
    // available. Single-channel, RGB, BGRA and compressed uploads are left out.
    t->readable = !fc.compressed && fc.gl_format == GL_RGBA;

    const bool hardware_mipmaps = opengl_has_features(OPENGL_FEATURE_GENERATEMIPMAP);
    int levels_used = num_levels;
    // Three cases: GL builds the levels; software builds them, which needs 32-bit uncompressed
    // pixels and power-of-two sides; or the levels supplied by the caller are used. If mipmaps are
    // asked for but neither generator fits, the caller's levels still count when there is more
    // than one.
    if (mipmaps && hardware_mipmaps) {
        t->auto_mipmaps = t->has_mipmaps = 1;
    } else if (mipmaps && fc.out_bpp == 32 && !fc.compressed && is_pow2(width)
               && is_pow2(height)) {
        t->auto_mipmaps = t->has_mipmaps = 1;
    } else if (num_levels > 1) {
        t->has_mipmaps = 1;
    }
    // Generated levels replace the caller's smaller ones, so uploading those would be wasted. The
    // software path also relies on this: it may take over the data block after level 0, when no
    // later level may still need it.
    if (t->auto_mipmaps && levels_used > 1) {
        levels_used = 1;
    }
    const int storage_levels = t->has_mipmaps ? full_chain_levels(width, height) : 1;

    // From 3.0 on, one call reserves the entire chain. Before that each level is defined
    // separately with null pixels. Compressed textures are skipped there, as
    // glCompressedTexImage2D defines the level when its data is uploaded.
    if (opengl_version_is_at_least(3, 0)) {
        quarn::glTextureStorage2D(t->id, storage_levels, fc.internal_format, width, height);
    } else if (!fc.compressed) {
        GLint saved = 0;
        // The old calls act on the bound texture. Restoring the previous binding keeps GL in step
        // with opengl_current_texture_id, which these direct binds do not update.
        quarn::glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
        quarn::glBindTexture(GL_TEXTURE_2D, t->id);
        const GLenum internal = fc.gl_format == GL_BGRA ? GL_RGBA : fc.gl_format;
        int w = width, h = height;
        for (int level = 0; level < storage_levels; level++) {
            quarn::glTexImage2D(GL_TEXTURE_2D, level, GLint(internal), w, h, 0, fc.gl_format,
                                fc.gl_type ? fc.gl_type : GL_UNSIGNED_BYTE, nullptr);
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        quarn::glBindTexture(GL_TEXTURE_2D, GLuint(saved));
    }

    // Level 0 as 32-bit RGBA for software mipmaps, when it exists.
    uint8_t *mip_source = nullptr;
    const uint32_t *palette = nullptr;
    for (int i = 0; i < levels_used && data; i++) {
        // Sides halve with each level but never fall below 1: an 8x2 texture has level 2 at 2x1.
        const int lw = width >> i > 0 ? width >> i : 1;
        const int lh = height >> i > 0 ? height >> i : 1;
        uint8_t *level_data = static_cast<uint8_t *>(data) + level_offsets[i];
        if (fc.compressed) {
            if (opengl_version_is_at_least(3, 0)) {
                quarn::glCompressedTextureSubImage2D(t->id, i, 0, 0, lw, lh, fc.gl_format,
                                                     level_sizes[i], level_data);
            } else {
                GLint saved = 0;
                quarn::glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
                quarn::glBindTexture(GL_TEXTURE_2D, t->id);
                quarn::glCompressedTexImage2D(GL_TEXTURE_2D, i, fc.gl_format, lw, lh, 0,
                                              level_sizes[i], level_data);
                quarn::glBindTexture(GL_TEXTURE_2D, GLuint(saved));
            }
            continue;
        }
        // Distance between rows of this level in pixels, halved like the width. A stride of 64
        // gives 16 at level 2.
        const int row_length = stride >> i > 0 ? stride >> i : 1;
        if (fc.palette) {
            // The palette is stored once, as 256 entries of 4 bytes before the indices of level 0.
            // The pointer outlives this pass because the smaller levels hold bare indices and use
            // the same palette.
            if (i == 0) {
                palette = reinterpret_cast<const uint32_t *>(level_data);
                level_data += 1024;
            }
            uint8_t *tmp = static_cast<uint8_t *>(mem_alloc(int64_t(lw) * lh * 4, 0, 0));
            if (!tmp) {
                break;
            }
            copy_palette(tmp, level_data, palette, lw, lh, row_length);
            upload_level(t->id, i, lw, lh, GL_RGBA, GL_UNSIGNED_BYTE, tmp, 32);
            // Software mipmaps start from the expanded pixels, so the temporary buffer is kept as
            // mip_source instead of being freed; generate_mipmaps frees it later.
            if (i == 0 && t->auto_mipmaps && !hardware_mipmaps) {
                mip_source = tmp;
            } else {
                mem_free(tmp);
            }
            continue;
        }
        const int in_bytes = fc.in_bpp / 8;
        const int out_bytes = fc.out_bpp / 8;
        const bool packed_rows = row_length == lw;
        // Pixels that already have GL's layout and no gaps between rows go up straight from the
        // caller's memory.
        if (!fc.convert && packed_rows) {
            upload_level(t->id, i, lw, lh, fc.gl_format, fc.gl_type, level_data, fc.out_bpp);
            if (i == 0 && t->auto_mipmaps && !hardware_mipmaps) {
                // An owned block whose pixels start at its beginning can be handed over without a
                // copy. Setting `block` to null passes on the ownership; otherwise the block would
                // be freed twice. At any other offset, or with memory the caller keeps, a copy is
                // needed because generate_mipmaps overwrites and frees its input.
                if (block && level_offsets[0] == 0) {
                    mip_source = block;
                    block = nullptr;
                } else {
                    mip_source = static_cast<uint8_t *>(mem_alloc(int64_t(lw) * lh * 4, 0, 0));
                    if (mip_source) {
                        std::memcpy(mip_source, level_data, size_t(lw) * lh * 4);
                    }
                }
            }
            continue;
        }
        // Working in place needs memory we own, pixels that do not grow and rows that do not move
        // forward. Widening 8-bit pixels to 32 bits would overwrite input not yet read, so that
        // case takes a separate buffer.
        const bool in_place = block && in_bytes == out_bytes && row_length >= lw;
        uint8_t *out;
        if (in_place) {
            out = level_data;
            for (int y = 0; y < lh; y++) {
                const uint8_t *src = level_data + int64_t(y) * row_length * in_bytes;
                uint8_t *dst = out + int64_t(y) * lw * out_bytes;
                if (fc.convert) {
                    fc.convert(dst, src, size_t(lw));
                } else if (dst != src) {
                    // Closes the gaps between rows. With 100 pixels of 2 bytes in rows of 128, row
                    // 1 moves from byte 256 to byte 200 and overlaps itself, so memcpy would not
                    // do.
                    std::memmove(dst, src, size_t(lw) * in_bytes);
                }
            }
        } else {
            out = static_cast<uint8_t *>(mem_alloc(int64_t(lw) * lh * out_bytes, 0, 0));
            if (!out) {
                break;
            }
            for (int y = 0; y < lh; y++) {
                const uint8_t *src = level_data + int64_t(y) * row_length * in_bytes;
                uint8_t *dst = out + int64_t(y) * lw * out_bytes;
                if (fc.convert) {
                    fc.convert(dst, src, size_t(lw));
                } else {
                    std::memcpy(dst, src, size_t(lw) * in_bytes);
                }
            }
        }
        upload_level(t->id, i, lw, lh, fc.gl_format, fc.gl_type, out, fc.out_bpp);
        if (i == 0 && t->auto_mipmaps && !hardware_mipmaps) {
            // A separate buffer changes owner here, and nulling `out` keeps the mem_free below
            // from releasing it. Pixels converted in place lie inside `block`, which is freed on
            // its own, so they have to be copied.
            if (!in_place) {
                mip_source = out;
                out = nullptr;
            } else {
                mip_source = static_cast<uint8_t *>(mem_alloc(int64_t(lw) * lh * 4, 0, 0));
                if (mip_source) {
                    std::memcpy(mip_source, out, size_t(lw) * lh * 4);
                }
            }
        }
        if (!in_place) {
            mem_free(out);
        }
    }

    // New GL storage has undefined contents, so a texture created without data is filled with
    // zeros when the caller asked for cleared memory. With automatic mipmaps the whole chain is
    // cleared; the buffer sized for level 0 is large enough for each smaller level.
    if (t->empty && (mem_flags & MEM_ALLOC_CLEAR) && !fc.compressed) {
        int w = width, h = height;
        const int clear_levels = t->auto_mipmaps ? storage_levels : 1;
        uint8_t *zeros = static_cast<uint8_t *>(
            mem_alloc(int64_t(width) * height * 4, 0, MEM_ALLOC_CLEAR));
        if (zeros) {
            for (int level = 0; level < clear_levels; level++) {
                upload_level(t->id, level, w, h, GL_RGBA, GL_UNSIGNED_BYTE, zeros, 32);
                w = w > 1 ? w / 2 : 1;
                h = h > 1 ? h / 2 : 1;
            }
            mem_free(zeros);
        }
    }

    if (t->auto_mipmaps && !t->empty) {
        if (hardware_mipmaps) {
            quarn::glGenerateTextureMipmap(t->id);
        } else if (mip_source) {
            generate_mipmaps(t->id, mip_source, 0, width, height);
            mip_source = nullptr;
        } else {
            // Software mipmaps were planned, but there is no level 0 copy to build them from, for
            // instance because memory ran out. Dropping the flags makes set_filters choose a
            // filter that reads level 0 alone.
            t->auto_mipmaps = t->has_mipmaps = 0;
        }
    }
    mem_free(mip_source);
    set_filters(t->id, true, t->has_mipmaps);
    set_wrap(t->id, true, true);
    mem_free(block);

    // One check covers all GL calls since opengl_clear_errors above. On failure the GL texture and
    // the record both go, so the caller gets either a complete texture or null.
    if (quarn::glGetError() != GL_NO_ERROR) {
        opengl_delete_texture(t->id);
        mem_free(t);
        return nullptr;
    }
    return reinterpret_cast<SysTexture *>(t);
}

// Accepts null. For a stale texture just the CPU memory is freed: its id may by now name a
// different texture in the new context, which must not be deleted.
void opengl_sys_texture_destroy(SysTexture *texture)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (!t) {
        return;
    }
    if (!is_stale(t)) {
        // Unbinds and forgets the texture before deleting it, so that the tracked binding does not
        // go on naming an id that GL is free to hand out again.
        if (t->id && t->id == opengl_current_texture_id) {
            opengl_bind_texture(GL_TEXTURE_2D, 0);
        }
        if (t == opengl_current_texture) {
            opengl_current_texture = nullptr;
        }
        if (t->id) {
            opengl_delete_texture(t->id);
        }
    }
    mem_free(t->lock_buf);
    mem_free(t);
}

int opengl_sys_texture_width(SysTexture *texture)
{
    return gl_texture(texture)->width;
}

int opengl_sys_texture_height(SysTexture *texture)
{
    return gl_texture(texture)->height;
}

int opengl_sys_texture_has_mipmaps(SysTexture *texture)
{
    return gl_texture(texture)->has_mipmaps;
}

// Copies a rectangle of the current framebuffer, or of the window if none is set, into a new
// texture. A rectangle fully inside the source is copied by GL into an RGB texture; other cases go
// through CPU memory and give RGBA, so that parts outside the source can be transparent.
SysTexture *opengl_sys_texture_grab(int x, int y, int w, int h, int readable, int mipmaps,
                                    int mem_flags)
{
    OpenGLSysTexture *t = new_texture_record(mem_flags);
    if (!t) {
        return nullptr;
    }
    t->auto_mipmaps = mipmaps != 0;
    t->width = w;
    t->height = h;
    t->color_type = TEXCOLOR_RGB;
    t->empty = t->readable = 1;

    OpenGLSysFramebuffer *fb = opengl_current_framebuffer();
    const int source_width = fb ? fb->width : opengl_window_width;
    const int source_height = fb ? fb->height : opengl_window_height;
    const bool hardware_mipmaps = opengl_has_features(OPENGL_FEATURE_GENERATEMIPMAP);
    const bool inside = x >= 0 && y >= 0 && x + w <= source_width && y + h <= source_height;

    // The GPU copy also requires that GL can make the mipmaps, as the software version needs the
    // pixels in CPU memory.
    if (inside && !opengl_has_features(OPENGL_FEATURE_NO_COPY_TEXTURE)
        && (!mipmaps || hardware_mipmaps)) {
        t->has_mipmaps = mipmaps != 0;
        t->id = create_gl_texture(w, h, TEXCOLOR_RGB, mipmaps != 0, true, true, true);
        if (!t->id) {
            mem_free(t);
            return nullptr;
        }
        quarn::glCopyTextureSubImage2D(t->id, 0, 0, 0, x, y, w, h);
        if (mipmaps) {
            quarn::glGenerateTextureMipmap(t->id);
        }
        t->empty = 0;
        quarn::glGetError();
        return reinterpret_cast<SysTexture *>(t);
    }

    // Read back the part inside the source; what lies outside stays zero.
    int offset_x = 0, offset_y = 0;
    int rx = x, ry = y, rw = w, rh = h;
    // Clips the rectangle to the source and remembers where the visible part belongs in the
    // result. With x = -10, w = 100 and a source 50 wide, offset_x is 10 and rw goes from 90 to
    // 50, so columns 10 to 59 are filled.
    if (rx < 0) {
        offset_x = -rx;
        rw += rx;
        rx = 0;
    }
    if (ry < 0) {
        offset_y = -ry;
        rh += ry;
        ry = 0;
    }
    if (rw > source_width - rx) {
        rw = source_width - rx;
    }
    if (rh > source_height - ry) {
        rh = source_height - ry;
    }
    // Nothing overlaps the source. The result is a valid record with the requested size but no GL
    // texture: it locks as zeros, and an unlock with update creates the GL texture.
    if (rw <= 0 || rh <= 0) {
        return reinterpret_cast<SysTexture *>(t);
    }
    uint8_t *pixels = static_cast<uint8_t *>(mem_alloc(int64_t(w) * h * 4, 0, MEM_ALLOC_CLEAR));
    if (!pixels) {
        mem_free(t);
        return nullptr;
    }
    opengl_clear_errors();
    // Makes GL step a full result row of w pixels between the rows it writes, though it reads only
    // rw of them. It is reset to 0 because other reads expect packed rows.
    quarn::glPixelStorei(GL_PACK_ROW_LENGTH, w);
    quarn::glReadPixels(rx, ry, rw, rh, GL_RGBA, GL_UNSIGNED_BYTE,
                        pixels + (int64_t(offset_y) * w + offset_x) * 4);
    quarn::glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    quarn::glGetError();
    // Makes the grabbed pixels opaque whatever alpha the framebuffer held. The border outside the
    // source is not touched and keeps alpha 0.
    for (int row = 0; row < rh; row++) {
        uint8_t *p = pixels + (int64_t(offset_y + row) * w + offset_x) * 4;
        for (int col = 0; col < rw; col++) {
            p[col * 4 + 3] = 255;
        }
    }
    const bool can_mipmap = mipmaps && (hardware_mipmaps || (is_pow2(w) && is_pow2(h)));
    const GLuint id = create_gl_texture(w, h, TEXCOLOR_RGBA, can_mipmap, true, true, true);
    if (id) {
        if (t->id) {
            opengl_delete_texture(t->id);
        }
        t->id = id;
        t->color_type = TEXCOLOR_RGBA;
        t->has_mipmaps = can_mipmap;
        t->auto_mipmaps = can_mipmap;
    }
    upload_level(t->id, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels, 32);
    if (can_mipmap) {
        if (hardware_mipmaps) {
            quarn::glGenerateTextureMipmap(t->id);
        } else {
            // generate_mipmaps frees the pixels, so the pointer is cleared to keep the mem_free
            // below from doing it again.
            generate_mipmaps(t->id, pixels, 0, w, h);
            pixels = nullptr;
        }
    }
    t->empty = 0;
    mem_free(pixels);
    quarn::glGetError();
    return reinterpret_cast<SysTexture *>(t);
}

// Returns a CPU copy of the rectangle as packed 32-bit RGBA, w * 4 bytes per row, which stays
// valid until the next successful lock, the unlock or the destruction of the texture. Null means
// the texture is stale, memory ran out or the pixels could not be read; an earlier lock buffer is
// then kept.
void *opengl_sys_texture_lock(SysTexture *texture, SysTextureLockMode lock_mode, int x, int y,
                              int w, int h)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (is_stale(t)) {
        return nullptr;
    }
    uint8_t *buffer = static_cast<uint8_t *>(mem_alloc(int64_t(w) * h * 4, 0, 0));
    if (!buffer) {
        return nullptr;
    }
    // Existing pixels are fetched in this mode alone. In other modes the buffer is uninitialised,
    // and the caller has to write each pixel it wants to be defined.
    if (lock_mode == SYS_TEXTURE_LOCK_NORMAL) {
        // A texture without contents, or without a GL object, reads as zeros and needs no GL call.
        if (t->empty || !t->id) {
            std::memset(buffer, 0, size_t(w) * h * 4);
        } else if (opengl_has_features(OPENGL_FEATURE_GETTEXIMAGE)) {
            // glGetTextureImage returns the entire level. A lock of the whole texture therefore
            // reads straight into the result, while a smaller one reads into a temporary buffer
            // and copies out its rows.
            const bool whole = x == 0 && y == 0 && w == t->width && h == t->height;
            uint8_t *full = whole ? buffer
                                  : static_cast<uint8_t *>(
                                        mem_alloc(int64_t(t->width) * t->height * 4, 0, 0));
            if (!full) {
                mem_free(buffer);
                return nullptr;
            }
            opengl_clear_errors();
            quarn::glGetTextureImage(t->id, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                     t->width * t->height * 4, full);
            if (quarn::glGetError() != GL_NO_ERROR) {
                if (!whole) {
                    mem_free(full);
                }
                mem_free(buffer);
                return nullptr;
            }
            if (!whole) {
                for (int row = 0; row < h; row++) {
                    std::memcpy(buffer + int64_t(row) * w * 4,
                                full + (int64_t(y + row) * t->width + x) * 4, size_t(w) * 4);
                }
                mem_free(full);
            }
            // GL returns a red texture as (r, 0, 0, 255). A stored 128 becomes (255, 255, 255,
            // 128) for alpha and (128, 128, 128, 255) for luminance. The alpha must be taken from
            // p[0] before white overwrites it.
            if (t->color_type == TEXCOLOR_A || t->color_type == TEXCOLOR_L) {
                for (int64_t i = 0; i < int64_t(w) * h; i++) {
                    uint8_t *p = buffer + i * 4;
                    if (t->color_type == TEXCOLOR_A) {
                        p[3] = p[0];
                        p[0] = p[1] = p[2] = 255;
                    } else {
                        p[1] = p[2] = p[0];
                    }
                }
            }
        } else {
            if (!t->readable) {
                mem_free(buffer);
                return nullptr;
            }
            // Without glGetTextureImage the texture is attached to a temporary framebuffer and
            // read from there. glReadPixels takes the rectangle directly, so no full-size buffer
            // is needed.
            GLuint fbo = 0;
            bool read = false;
            quarn::glGenFramebuffers(1, &fbo);
            if (fbo) {
                quarn::glBindFramebuffer(GL_FRAMEBUFFER, fbo);
                quarn::glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                              t->id, 0);
                if (quarn::glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
                    quarn::glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
                    read = true;
                }
                quarn::glDeleteFramebuffers(1, &fbo);
                // Puts back the framebuffer the engine was drawing to and reapplies viewport and
                // clip region, so that drawing after the lock continues as before.
                OpenGLSysFramebuffer *fb = opengl_current_framebuffer();
                quarn::glBindFramebuffer(GL_FRAMEBUFFER,
                                         fb ? fb->framebuffer : opengl_get_default_framebuffer());
                opengl_apply_viewport();
                opengl_apply_clip_region();
            }
            if (!read) {
                mem_free(buffer);
                return nullptr;
            }
        }
    }
    // A texture has one lock buffer at a time, so a second lock ends the first and its pointer
    // becomes invalid.
    mem_free(t->lock_buf);
    t->lock_buf = buffer;
    t->lock_mode = lock_mode;
    return buffer;
}

// Ends a lock, sending the buffer to GL if `update` is set. A stale texture is left as it is, and
// its buffer is freed when the texture is destroyed.
void opengl_sys_texture_unlock(SysTexture *texture, int update)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (is_stale(t)) {
        return;
    }
    if (update && t->lock_buf) {
        // The lock buffer holds RGBA, which RGB, alpha or luminance storage cannot keep in full.
        // Such a texture is replaced by an RGBA one that takes over its wrap and filter settings,
        // as is a record that never had a GL texture.
        if (t->color_type != TEXCOLOR_RGBA || !t->id) {
            const GLuint id = create_gl_texture(t->width, t->height, TEXCOLOR_RGBA,
                                                t->has_mipmaps || t->auto_mipmaps, t->repeat_u,
                                                t->repeat_v, t->antialias);
            if (id) {
                if (t->id) {
                    if (t->id == opengl_current_texture_id) {
                        opengl_bind_texture(GL_TEXTURE_2D, 0);
                    }
                    opengl_delete_texture(t->id);
                }
                t->id = id;
                t->color_type = TEXCOLOR_RGBA;
                t->readable = 1;
            }
        }
        upload_level(t->id, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE, t->lock_buf, 32);
        if (t->auto_mipmaps) {
            if (opengl_has_features(OPENGL_FEATURE_GENERATEMIPMAP)) {
                quarn::glGenerateTextureMipmap(t->id);
                t->has_mipmaps = 1;
            } else if (is_pow2(t->width) && is_pow2(t->height)) {
                // generate_mipmaps overwrites and frees what it is given, while lock_buf is still
                // freed below, so it gets a copy. If there is no memory for one, the smaller
                // levels are not rebuilt.
                uint8_t *copy =
                    static_cast<uint8_t *>(mem_alloc(int64_t(t->width) * t->height * 4, 0, 0));
                if (copy) {
                    std::memcpy(copy, t->lock_buf, size_t(t->width) * t->height * 4);
                    generate_mipmaps(t->id, copy, 0, t->width, t->height);
                    t->has_mipmaps = 1;
                }
            }
        }
        t->empty = 0;
    }
    mem_free(t->lock_buf);
    t->lock_buf = nullptr;
}

void opengl_sys_texture_flush(SysTexture *texture)
{
}

void opengl_sys_texture_set_repeat(SysTexture *texture, int repeat_u, int repeat_v)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (is_stale(t)) {
        return;
    }
    // Reduces any non-zero value to 1 so that the comparison with the stored flags works: 2 and 1
    // both mean repeat.
    const uint8_t u = repeat_u != 0, v = repeat_v != 0;
    if (u != t->repeat_u || v != t->repeat_v) {
        t->repeat_u = u;
        t->repeat_v = v;
        // Without a GL texture the flags are just stored; opengl_sys_texture_unlock passes them on
        // when it creates one.
        if (t->id) {
            set_wrap(t->id, u, v);
        }
    }
}

void opengl_sys_texture_set_antialias(SysTexture *texture, int on)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (is_stale(t)) {
        return;
    }
    const uint8_t a = on != 0;
    if (a != t->antialias) {
        t->antialias = a;
        if (t->id) {
            // The mipmap flag goes along because GL has a single minification filter for both
            // settings, and passing antialias alone would lose the choice between mipmapped and
            // plain.
            set_filters(t->id, a, t->has_mipmaps);
        }
    }
}

// Binds a texture for drawing, or unbinds the unit when `texture` is null. A stale texture changes
// nothing, so the previous binding stays.
void opengl_sys_texture_apply(int unit, SysTexture *texture)
{
    OpenGLSysTexture *t = gl_texture(texture);
    if (t && is_stale(t)) {
        return;
    }
    opengl_clear_errors();
    // Unit 0 goes through opengl_bind_texture and is remembered in opengl_current_texture, which
    // destroy and unlock depend on. Higher units are bound directly and not recorded here.
    if (unit <= 0) {
        opengl_bind_texture(GL_TEXTURE_2D, t ? t->id : 0);
        opengl_current_texture = t;
    } else {
        quarn::glBindTextureUnit(GLuint(unit), t ? t->id : 0);
    }
    // Discards an error from the bind so that a later check does not blame another call for it.
    quarn::glGetError();
}

int opengl_sys_texture_num_units(void)
{
    GLint units = 0;
    quarn::glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // `units` starts at 0, so a query that fails and leaves it untouched still reports one unit.
    return units > 1 ? units : 1;
}

int opengl_texture_id(const OpenGLSysTexture *texture)
{
    return texture ? int(texture->id) : 0;
}
