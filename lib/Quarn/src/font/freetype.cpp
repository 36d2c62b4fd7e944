// Scalable fonts rasterised by FreeType.  Measurement uses unhinted
// advances and kerning; each text is rendered into one 8-bit alpha image of
// its own and drawn as a single quad.  A glyph's advance and inked bounds are
// measured once per size and kept with the face, which frees them with it.

#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/strutil.h>
#include <quarn/texture.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_GLYPH_H
#include FT_MODULE_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>

#include "font/font-internal.h"

namespace {

// The font file, shared by every face opened over it (a face with an
// outline and one without need not hold a large file twice) and freed with
// the last of them.
struct FaceFile {
    std::atomic<int> refs;
    int len;
    void *data;
};

void release_face_file(FaceFile *file)
{
    if (file && file->refs.fetch_sub(1) == 1) {
        mem_free(file->data);
        file->~FaceFile();
        mem_free(file);
    }
}

// What one glyph measures at one size: its advance, and the columns its
// bitmap covers when drawn with the pen on a whole pixel.
struct GlyphMetrics {
    uint64_t key;  // 0 for an empty slot
    float advance;
    int bitmap_left, bitmap_width;
    uint8_t known;  // GLYPH_* bits
};

constexpr uint8_t GLYPH_ADVANCE = 1;
constexpr uint8_t GLYPH_BOUNDS = 2;     // bitmap_left and bitmap_width measured
constexpr uint8_t GLYPH_HAS_BITMAP = 4;  // the glyph rendered

// Open addressing on the size and glyph index, grown at half full.
struct GlyphCache {
    GlyphMetrics *slots;
    int capacity;  // a power of two, or 0
    int used;
};

struct FreeTypeFont {
    FaceFile *file;  // holds a reference
    FT_Library library;
    FT_Face face;
    FT_Stroker outliner;
    int outline_width;
    long char_size;  // last size given to the face in 1/64 pixel, -1 for none
    GlyphCache glyphs;
    FT_MemoryRec_ memory;  // must outlive the library
};

FreeTypeFont *freetype_data_of(Font *font)
{
    return static_cast<FreeTypeFont *>(font->private_);
}

void *ft_alloc(FT_Memory, long size)
{
    return mem_alloc(size, 0, 0);
}

void ft_free(FT_Memory, void *block)
{
    mem_free(block);
}

void *ft_realloc(FT_Memory, long, long new_size, void *block)
{
    return mem_realloc(block, new_size, 0);
}

long char_size_of(float size)
{
    return std::lround(size * 64);
}

void set_size(FreeTypeFont *ft, float size)
{
    const long char_size = char_size_of(size);
    if (char_size != ft->char_size) {
        FT_Set_Char_Size(ft->face, 0, char_size, 72, 72);
        ft->char_size = char_size;
    }
}

uint64_t glyph_key(long char_size, FT_UInt glyph)
{
    // Never 0: the glyph index is stored plus one.
    return (uint64_t(uint32_t(char_size)) << 32) | (uint64_t(glyph) + 1);
}

size_t glyph_hash(uint64_t key)
{
    key ^= key >> 33;
    key *= 0xFF51AFD7ED558CCDull;
    key ^= key >> 33;
    return size_t(key);
}

void glyph_cache_clear(GlyphCache *cache)
{
    mem_free(cache->slots);
    cache->slots = nullptr;
    cache->capacity = 0;
    cache->used = 0;
}

// The cache entry for the key, made empty (known == 0) when new; null only
// when memory runs out, and then the caller measures without keeping.
GlyphMetrics *glyph_cache_entry(GlyphCache *cache, uint64_t key)
{
    if (cache->capacity) {
        const size_t mask = size_t(cache->capacity) - 1;
        for (size_t i = glyph_hash(key) & mask;; i = (i + 1) & mask) {
            GlyphMetrics *slot = &cache->slots[i];
            if (slot->key == key) {
                return slot;
            }
            if (!slot->key) {
                break;
            }
        }
    }
    if ((cache->used + 1) * 2 > cache->capacity) {
        const int capacity = cache->capacity ? cache->capacity * 2 : 256;
        GlyphMetrics *slots = static_cast<GlyphMetrics *>(
            mem_alloc(int64_t(capacity) * int64_t(sizeof(GlyphMetrics)), 0, MEM_ALLOC_CLEAR));
        if (!slots) {
            return nullptr;
        }
        const size_t mask = size_t(capacity) - 1;
        for (int j = 0; j < cache->capacity; j++) {
            const GlyphMetrics &old = cache->slots[j];
            if (!old.key) {
                continue;
            }
            size_t i = glyph_hash(old.key) & mask;
            while (slots[i].key) {
                i = (i + 1) & mask;
            }
            slots[i] = old;
        }
        mem_free(cache->slots);
        cache->slots = slots;
        cache->capacity = capacity;
    }
    const size_t mask = size_t(cache->capacity) - 1;
    size_t i = glyph_hash(key) & mask;
    while (cache->slots[i].key) {
        i = (i + 1) & mask;
    }
    GlyphMetrics *slot = &cache->slots[i];
    slot->key = key;
    slot->known = 0;
    cache->used++;
    return slot;
}

float kerning(FreeTypeFont *ft, FT_UInt prev, FT_UInt glyph)
{
    if (!prev || !FT_HAS_KERNING(ft->face)) {
        return 0;
    }
    FT_Vector delta;
    if (FT_Get_Kerning(ft->face, prev, glyph, FT_KERNING_UNFITTED, &delta) != 0) {
        return 0;
    }
    return std::round(delta.x / 64.0f);
}

float measure_advance(FreeTypeFont *ft, FT_UInt glyph)
{
    FT_Fixed value;
    if (FT_Get_Advance(ft->face, glyph, FT_LOAD_NO_HINTING, &value) != 0) {
        return 0;
    }
    return std::round(value / 65536.0f);
}

// The face's size must be set already.
float advance(FreeTypeFont *ft, FT_UInt glyph)
{
    GlyphMetrics *entry = glyph_cache_entry(&ft->glyphs, glyph_key(ft->char_size, glyph));
    if (!entry) {
        return measure_advance(ft, glyph);
    }
    if (!(entry->known & GLYPH_ADVANCE)) {
        entry->advance = measure_advance(ft, glyph);
        entry->known |= GLYPH_ADVANCE;
    }
    return entry->advance;
}

// Loads a glyph with its outline moved right by the fraction of the pen
// position, so that glyphs keep their sub-pixel placement.
bool load_glyph(FreeTypeFont *ft, FT_UInt glyph, float pen)
{
    if (FT_Load_Glyph(ft->face, glyph, FT_LOAD_NO_BITMAP) != 0) {
        return false;
    }
    const FT_Pos shift = std::lround((pen - std::floor(pen)) * 64);
    FT_Outline_Translate(&ft->face->glyph->outline, shift, 0);
    return true;
}

// An 8-bit greyscale image the size of a text.
struct Image {
    uint8_t *pixels;
    int width, height;
};

// Places a glyph bitmap with its top-left at (x, y), pulled back inside the
// image where it overhangs; a bitmap larger than the image is clipped to it.
// Each nonzero source pixel is added (subtract false) or taken away.
void blend_bitmap(Image *image, const FT_Bitmap &bitmap, int x, int y, bool subtract)
{
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) {
        return;
    }
    const int bw = int(bitmap.width), rows = int(bitmap.rows);
    x = std::max(0, std::min(x, image->width - bw - 1));
    y = std::max(0, std::min(y, image->height - rows));
    const int copy_w = std::min(bw, image->width - x);
    const int copy_h = std::min(rows, image->height - y);
    for (int r = 0; r < copy_h; r++) {
        const uint8_t *src = bitmap.pitch >= 0
            ? bitmap.buffer + r * bitmap.pitch
            : bitmap.buffer + (rows - 1 - r) * -bitmap.pitch;
        uint8_t *dest = image->pixels + (y + r) * image->width + x;
        for (int c = 0; c < copy_w; c++) {
            if (!src[c]) {
                continue;
            }
            if (subtract) {
                dest[c] = uint8_t(std::max(0, dest[c] - src[c]));
            } else {
                dest[c] = uint8_t(std::min(255, dest[c] + src[c]));
            }
        }
    }
}

int freetype_native_size(Font *)
{
    return 0;
}

void freetype_get_metrics(Font *font, float size, float *height_ret, float *baseline_ret,
                          float *ascent_ret, float *descent_ret)
{
    const FT_Face face = freetype_data_of(font)->face;
    const float em = face->units_per_EM;
    *height_ret = face->height * size / em;
    *baseline_ret = face->ascender * size / em;
    *ascent_ret = face->bbox.yMax * size / em;
    *descent_ret = -face->bbox.yMin * size / em;
}

struct GlyphBounds {
    int left, width;
};

// Renders the glyph (ringed when the font draws outlines) to learn which
// columns it inks, relative to the pen; false when nothing renders.
bool render_bounds(FreeTypeFont *ft, FT_UInt glyph, float pen, GlyphBounds *bounds)
{
    if (!load_glyph(ft, glyph, pen)) {
        return false;
    }
    if (ft->outliner) {
        bool have_bitmap = false;
        FT_Glyph copy;
        if (FT_Get_Glyph(ft->face->glyph, &copy) == 0) {
            if (FT_Glyph_StrokeBorder(&copy, ft->outliner, 0, 1) == 0
                && FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                const FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(copy);
                have_bitmap = true;
                bounds->left = bg->left;
                bounds->width = int(bg->bitmap.width);
            }
            FT_Done_Glyph(copy);
        }
        return have_bitmap;
    }
    if (FT_Render_Glyph(ft->face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    bounds->left = ft->face->glyph->bitmap_left;
    bounds->width = int(ft->face->glyph->bitmap.width);
    return true;
}

// The glyph's bounds with the pen at `pen`; the face's size must be set.
// Pens on a whole pixel, as whole advances and kerning keep them, share the
// bounds measured once; any other pen shifts the outline and is measured.
bool glyph_bounds(FreeTypeFont *ft, FT_UInt glyph, float pen, GlyphBounds *bounds)
{
    if (pen != std::floor(pen)) {
        return render_bounds(ft, glyph, pen, bounds);
    }
    GlyphMetrics *entry = glyph_cache_entry(&ft->glyphs, glyph_key(ft->char_size, glyph));
    if (!entry) {
        return render_bounds(ft, glyph, 0, bounds);
    }
    if (!(entry->known & GLYPH_BOUNDS)) {
        GlyphBounds measured = {0, 0};
        if (render_bounds(ft, glyph, 0, &measured)) {
            entry->known |= GLYPH_HAS_BITMAP;
        }
        entry->bitmap_left = measured.left;
        entry->bitmap_width = measured.width;
        entry->known |= GLYPH_BOUNDS;
    }
    bounds->left = entry->bitmap_left;
    bounds->width = entry->bitmap_width;
    return (entry->known & GLYPH_HAS_BITMAP) != 0;
}

float freetype_char_advance(Font *font, int32_t ch, float size)
{
    FreeTypeFont *ft = freetype_data_of(font);
    set_size(ft, size);
    const FT_UInt glyph = FT_Get_Char_Index(ft->face, FT_ULong(ch));
    return glyph ? advance(ft, glyph) : 0;
}

float freetype_text_advance(Font *font, const char *str, float size)
{
    FreeTypeFont *ft = freetype_data_of(font);
    set_size(ft, size);
    float pen = 0;
    FT_UInt prev = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        if (ch < 0) {
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(ft->face, FT_ULong(ch));
        if (!glyph) {
            prev = 0;
            continue;
        }
        pen += kerning(ft, prev, glyph) + advance(ft, glyph);
        prev = glyph;
    }
    return pen;
}

void freetype_get_text_bounds(Font *font, const char *str, float size, float *left_ret,
                              float *right_ret)
{
    FreeTypeFont *ft = freetype_data_of(font);
    set_size(ft, size);
    float left = 0, right = 0, pen = 0;
    FT_UInt prev = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        if (ch < 0) {
            continue;
        }
        const FT_UInt glyph = FT_Get_Char_Index(ft->face, FT_ULong(ch));
        if (!glyph) {
            prev = 0;
            continue;
        }
        pen += kerning(ft, prev, glyph);
        GlyphBounds bounds;
        if (glyph_bounds(ft, glyph, pen, &bounds)) {
            const float glyph_left = pen + bounds.left;
            left = std::min(left, glyph_left);
            right = std::max(right, glyph_left + bounds.width);
        }
        pen += advance(ft, glyph);
        prev = glyph;
    }
    *left_ret = left;
    *right_ret = right;
}

void freetype_get_text_ink(Font *font, const char *str, float size, float *above_ret,
                           float *below_ret)
{
    FreeTypeFont *ft = freetype_data_of(font);
    set_size(ft, size);
    float above = 0, below = 0;
    bool inked = false;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        const FT_UInt glyph = ch < 0 ? 0 : FT_Get_Char_Index(ft->face, FT_ULong(ch));
        if (!glyph || !load_glyph(ft, glyph, 0)) {
            continue;
        }
        const FT_Glyph_Metrics &metrics = ft->face->glyph->metrics;
        if (metrics.height <= 0) {
            continue;
        }
        // 26.6 fixed point; an outline ring adds its width on both sides.
        const float ring = ft->outliner ? float(ft->outline_width) : 0.0f;
        const float top = metrics.horiBearingY / 64.0f + ring;
        const float bottom = (metrics.height - metrics.horiBearingY) / 64.0f + ring;
        above = inked ? std::max(above, top) : top;
        below = inked ? std::max(below, bottom) : bottom;
        inked = true;
    }
    *above_ret = std::ceil(above);
    *below_ret = std::ceil(below);
}

// Draws one glyph, already loaded and shifted, with its pen origin at
// image column pen_x and baseline row y0.
void draw_glyph(FreeTypeFont *ft, Image *image, int pen_x, int y0)
{
    FT_GlyphSlot slot = ft->face->glyph;
    if (ft->outliner) {
        FT_Glyph copy;
        if (FT_Get_Glyph(slot, &copy) != 0) {
            return;
        }
        if (FT_Glyph_StrokeBorder(&copy, ft->outliner, 0, 1) == 0
            && FT_Glyph_To_Bitmap(&copy, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            const FT_BitmapGlyph bg = reinterpret_cast<FT_BitmapGlyph>(copy);
            blend_bitmap(image, bg->bitmap, pen_x + bg->left, y0 - bg->top, false);
        }
        FT_Done_Glyph(copy);
        // Taking the plain glyph away leaves only the ring around it.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            blend_bitmap(image, slot->bitmap, pen_x + slot->bitmap_left, y0 - slot->bitmap_top,
                         true);
        }
    } else if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
        blend_bitmap(image, slot->bitmap, pen_x + slot->bitmap_left, y0 - slot->bitmap_top,
                     false);
    }
}

Text *freetype_render(Font *font, const char *str, float size, const Vector3f *origin,
                      int v_flip)
{
    FreeTypeFont *ft = freetype_data_of(font);
    float left, right;
    freetype_get_text_bounds(font, str, size, &left, &right);
    const FT_Face face = ft->face;
    const float em = face->units_per_EM;
    const int a = int(std::ceil(face->ascender * size / em));
    const int d = int(std::ceil(face->descender * size / em));

    Image image;
    image.width = int(std::ceil(right) - std::floor(left)) + 2;
    image.height = a + 2 - d + 2 * ft->outline_width;
    if (image.width <= 0 || image.height <= 0) {
        return nullptr;
    }
    image.pixels = static_cast<uint8_t *>(
        mem_alloc(int64_t(image.width) * image.height, 0, MEM_ALLOC_TEMP | MEM_ALLOC_CLEAR));
    if (!image.pixels) {
        return nullptr;
    }
    const int x0 = 1 - int(std::floor(left));
    const int y0 = a + 1 + ft->outline_width;

    float pen = 0;
    FT_UInt prev = 0;
    for (int32_t ch; (ch = utf8_read(&str)) != 0;) {
        if (ch < 0) {
            continue;
        }
        // A missing character keeps the previous glyph, so kerning still
        // joins the glyphs on either side of it.
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(ch));
        if (!glyph) {
            continue;
        }
        pen += kerning(ft, prev, glyph);
        const float whole = std::floor(pen);
        const float glyph_pen = pen;
        pen += advance(ft, glyph);
        prev = glyph;
        if (load_glyph(ft, glyph, glyph_pen)) {
            draw_glyph(ft, &image, x0 + int(whole), y0);
        }
    }

    const int64_t num_pixels = int64_t(image.width) * image.height;
    if (!quarn_freetype_antialias) {
        for (int64_t i = 0; i < num_pixels; i++) {
            image.pixels[i] = image.pixels[i] >= 128 ? 255 : 0;
        }
    }

    const int texture = texture_create_with_data(image.width, image.height, image.pixels,
                                                 TEX_FORMAT_A8, image.width, 0, 0);
    mem_free(image.pixels);
    if (!texture) {
        return nullptr;
    }
    texture_set_repeat(texture, 0, 0);

    const float quad_left = std::round(origin->x - x0);
    const float quad_right = quad_left + image.width;
    float top, bottom;
    if (v_flip) {
        top = std::round(origin->y - y0);
        bottom = top + image.height;
    } else {
        top = std::round(origin->y + y0);
        bottom = top - image.height;
    }
    return font_new_texture_text(texture, quad_left, quad_right, top, bottom, origin->z, pen);
}

void freetype_destroy(Font *font)
{
    FreeTypeFont *ft = freetype_data_of(font);
    if (!ft) {
        return;
    }
    if (ft->outliner) {
        FT_Stroker_Done(ft->outliner);
    }
    glyph_cache_clear(&ft->glyphs);
    FT_Done_Face(ft->face);
    FT_Done_Library(ft->library);
    release_face_file(ft->file);
    mem_free(ft);
    font->private_ = nullptr;
}

// Opens a face over file, whose reference passes to the font (released on
// failure).
int freetype_open(Font *font, FaceFile *file, int mem_flags)
{
    const int flags = mem_flags & ~MEM_ALLOC_CLEAR;
    FreeTypeFont *ft = static_cast<FreeTypeFont *>(mem_alloc(sizeof(FreeTypeFont), 0, flags | MEM_ALLOC_CLEAR));
    if (!ft) {
        release_face_file(file);
        return 0;
    }
    ft->file = file;
    ft->char_size = -1;
    ft->memory.user = nullptr;
    ft->memory.alloc = ft_alloc;
    ft->memory.free = ft_free;
    ft->memory.realloc = ft_realloc;
    if (FT_New_Library(&ft->memory, &ft->library) != 0) {
        ft->library = nullptr;
        goto fail;
    }
    FT_Add_Default_Modules(ft->library);
    // Every operation works from outlines: a face of bitmaps alone has no
    // units per em to scale its metrics by.
    if (FT_New_Memory_Face(ft->library, static_cast<const FT_Byte *>(file->data), file->len, 0, &ft->face)
            != 0
        || !FT_IS_SCALABLE(ft->face) || ft->face->units_per_EM == 0) {
        goto fail;
    }

    if (quarn_freetype_outline > 0) {
        ft->outline_width = int(std::ceil(quarn_freetype_outline));
        if (FT_Stroker_New(ft->library, &ft->outliner) != 0) {
            ft->outliner = nullptr;
            goto fail;
        }
        FT_Stroker_Set(ft->outliner, std::lround(quarn_freetype_outline * 64),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    }

    font->private_ = ft;
    font->native_size = freetype_native_size;
    font->get_metrics = freetype_get_metrics;
    font->char_advance = freetype_char_advance;
    font->text_advance = freetype_text_advance;
    font->get_text_bounds = freetype_get_text_bounds;
    font->get_text_ink = freetype_get_text_ink;
    font->render = freetype_render;
    font->destroy = freetype_destroy;
    return 1;

fail:
    if (ft->outliner) {
        FT_Stroker_Done(ft->outliner);
    }
    if (ft->library) {
        FT_Done_Library(ft->library);  // also closes the face
    }
    mem_free(ft);
    release_face_file(file);
    return 0;
}

}  // namespace

int font_freetype_init(Font *font, void *data, int len, int mem_flags, int reuse)
{
    const int flags = mem_flags & ~MEM_ALLOC_CLEAR;
    void *buffer = reuse ? data : nullptr;
    if (!data || len <= 0) {
        mem_free(buffer);
        return 0;
    }
    if (!reuse) {
        buffer = mem_alloc(len, 0, flags);
        if (!buffer) {
            return 0;
        }
        std::memcpy(buffer, data, size_t(len));
    }
    void *record = mem_alloc(sizeof(FaceFile), 0, flags);
    if (!record) {
        mem_free(buffer);
        return 0;
    }
    FaceFile *file = new (record) FaceFile;
    file->refs.store(1);
    file->len = len;
    file->data = buffer;
    return freetype_open(font, file, mem_flags);
}

int font_freetype_init_shared(Font *font, const Font *other, int mem_flags)
{
    if (!other || other->destroy != freetype_destroy || !other->private_) {
        return 0;
    }
    FaceFile *file = static_cast<const FreeTypeFont *>(other->private_)->file;
    file->refs.fetch_add(1);
    return freetype_open(font, file, mem_flags);
}
