// Font and text identifiers, the metrics cache, alignment of texts, and the
// reference counting that keeps a font alive while its texts exist.

#include <quarn/font.h>
#include <quarn/font-ink.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/texture.h>

#include "font/font-internal.h"
#include "utility/id-array.h"

#include <algorithm>
#include <cstring>

// Maps integer identifiers to font and text records and drives each back end through the function
// pointers in its Font. A back-end initialiser fills a new record, and font_register gives it an
// identifier and the first reference. Creating a text resolves the alignment, has the back end
// render or lay out quads, then registers the result with a further reference to the font. A font
// whose identifier is destroyed therefore lives on until its last text is discarded. Throughout, 0
// is the identifier for failure.
float quarn_freetype_outline = 0;
uint8_t quarn_freetype_antialias = 1;

namespace {

IDArray fonts = ID_ARRAY_INITIALIZER(10, 0);
IDArray texts = ID_ARRAY_INITIALIZER(100, 0);

Font *get_font(int font_id)
{
    return static_cast<Font *>(id_array_get(&fonts, font_id));
}

Text *get_text(int text_id)
{
    return static_cast<Text *>(id_array_get(&texts, text_id));
}

// Drops one reference, held either by the font's identifier or by a text. The back end's destroy
// must run before the record is freed, because it finds its private data through that record.
void release_font(Font *font)
{
    if (--font->ref_count <= 0) {
        font->destroy(font);
        mem_free(font);
    }
}

// Answers a font with its metrics cache filled for `size`, or null when the
// font is invalid or the size not positive.
Font *font_with_metrics(int font_id, float size)
{
    Font *font = get_font(font_id);
    // Written as a negation so that a NaN size is refused along with zero and negative ones.
    if (!font || !(size > 0)) {
        return nullptr;
    }
    // One size is cached at a time, so alternating between two sizes asks the back end on every
    // call. A new record is cleared, and its cached_size of 0 can't equal a positive size, so the
    // first call always fills the cache.
    if (size != font->cached_size) {
        float height = 0, baseline = 0, ascent = 0, descent = 0;
        font->get_metrics(font, size, &height, &baseline, &ascent, &descent);
        font->cached_size = size;
        font->cached_height = height;
        font->cached_baseline = baseline;
        font->cached_ascent = ascent;
        font->cached_descent = descent;
    }
    return font;
}

// Frees what the text owns and then its hold on the font, which may be the last one. The caller
// must have taken the text out of the identifier table already, or never have got it in.
void discard_text(Text *text)
{
    if (text->primitive) {
        graphics_destroy_primitive(text->primitive);
    }
    // Only a texture made for this one text is destroyed here; a texture shared by a font's texts
    // belongs to the font.
    if (text->texture_is_oneshot) {
        texture_destroy(text->texture);
    }
    if (text->font) {
        release_font(text->font);
    }
    mem_free(text);
}

}  // namespace

Font *font_new_record(int mem_flags)
{
    Font *font = static_cast<Font *>(mem_alloc(sizeof(Font), 0, mem_flags | MEM_ALLOC_CLEAR));
    if (font) {
        font->antialias = 1;
    }
    return font;
}

int font_register(Font *font)
{
    // get_text_ink and layout_quads are optional, so they are not tested here; their callers check
    // for them instead.
    const bool complete = font->native_size && font->get_metrics && font->char_advance
        && font->text_advance && font->get_text_bounds && font->render && font->destroy;
    const int id = complete ? id_array_register(&fonts, font) : 0;
    // An incomplete font and a full table end the same way. destroy may itself be the missing
    // operation, hence the test before calling it.
    if (!id) {
        if (font->destroy) {
            font->destroy(font);
        }
        mem_free(font);
        return 0;
    }
    font->ref_count = 1;
    return id;
}

int font_parse_bitmap(void *data, int len, int mem_flags, int reuse)
{
    Font *font = font_new_record(mem_flags);
    if (!font) {
        // With reuse set the buffer was handed over by the caller, so it has to be freed even
        // though no back end ever saw it.
        if (reuse) {
            mem_free(data);
        }
        return 0;
    }
    // The initialiser has already dealt with the buffer when it fails, so only the record is left
    // to free. Freeing data here as well would free it twice.
    if (!font_bitmap_init(font, data, len, mem_flags, reuse)) {
        mem_free(font);
        return 0;
    }
    return font_register(font);
}

int font_parse_freetype(void *data, int len, int mem_flags, int reuse)
{
    Font *font = font_new_record(mem_flags);
    if (!font) {
        if (reuse) {
            mem_free(data);
        }
        return 0;
    }
    if (!font_freetype_init(font, data, len, mem_flags, reuse)) {
        mem_free(font);
        return 0;
    }
    return font_register(font);
}

int font_parse_freetype_shared(int font_id, int mem_flags)
{
    const Font *other = get_font(font_id);
    if (!other) {
        return 0;
    }
    Font *font = font_new_record(mem_flags);
    if (!font) {
        return 0;
    }
    // No buffer changes hands here: the new face takes its own reference to the other font's file,
    // so either font can be destroyed first.
    if (!font_freetype_init_shared(font, other, mem_flags)) {
        mem_free(font);
        return 0;
    }
    return font_register(font);
}

int font_create_sysfont(const char *name, float size, int mem_flags)
{
    if (!name || !(size > 0)) {
        return 0;
    }
    Font *font = font_new_record(mem_flags);
    if (!font) {
        return 0;
    }
    if (!font_sysfont_init(font, name, size, mem_flags)) {
        mem_free(font);
        return 0;
    }
    return font_register(font);
}

void font_destroy(int font_id)
{
    Font *font = get_font(font_id);
    if (font) {
        // The identifier goes first, so no new text can be made from it, while texts already made
        // keep the record alive through their own references.
        id_array_release(&fonts, font_id);
        release_font(font);
    }
}

int font_native_size(int font_id)
{
    Font *font = get_font(font_id);
    if (!font) {
        return 0;
    }
    const int size = font->native_size(font);
    // A scalable font has no native size and reports 0, which becomes 12 here.
    return size < 1 ? 12 : size;
}

float font_height(int font_id, float size)
{
    Font *font = font_with_metrics(font_id, size);
    return font ? font->cached_height : 0;
}

float font_baseline(int font_id, float size)
{
    Font *font = font_with_metrics(font_id, size);
    return font ? font->cached_baseline : 0;
}

float font_ascent(int font_id, float size)
{
    Font *font = font_with_metrics(font_id, size);
    return font ? font->cached_ascent : 0;
}

float font_descent(int font_id, float size)
{
    Font *font = font_with_metrics(font_id, size);
    return font ? font->cached_descent : 0;
}

void font_text_ink(int font_id, const char *str, float size, float *above_ret, float *below_ret)
{
    *above_ret = *below_ret = 0;
    // Needed for its side effect too: the fallback below reads the cached ascent and descent
    // directly, so they must already belong to this size.
    Font *font = font_with_metrics(font_id, size);
    if (!font || !str || !*str) {
        return;
    }
    if (font->get_text_ink) {
        font->get_text_ink(font, str, size, above_ret, below_ret);
    } else {
        *above_ret = font->cached_ascent;
        *below_ret = font->cached_descent;
    }
}

float font_char_advance(int font_id, int32_t ch, float size)
{
    Font *font = get_font(font_id);
    if (!font || ch < 0) {
        return 0;
    }
    return font->char_advance(font, ch, size);
}

float font_text_width(int font_id, const char *str, float size)
{
    Font *font = get_font(font_id);
    if (!font || !str) {
        return 0;
    }
    float left = 0, right = 0;
    font->get_text_bounds(font, str, size, &left, &right);
    // This is the extent of the bounds, not the distance the pen moves: bounds of -2 and 30 give
    // 32, whatever the advance is.
    return right - left;
}

void font_set_antialias(int font_id, int antialias)
{
    Font *font = get_font(font_id);
    if (font) {
        // Only stored here; register_text passes it to the texture when a text is made, so this
        // call alone changes no existing text.
        font->antialias = antialias ? 1 : 0;
    }
}

namespace {

bool valid_alignment(FontAlignment align)
{
    return align >= FONT_ALIGN_LEFT && align <= FONT_ALIGN_RIGHT;
}

// Where a text's left end goes for an alignment at `origin`.
Vector3f aligned_origin(Font *font, const char *str, float size, const Vector3f &origin,
                        FontAlignment align)
{
    // Centring uses the bounds, right alignment the advance. With origin x 100 and bounds -2 to
    // 30, centring moves x by 14 to 86, so the text covers 84 to 116, evenly around 100.
    Vector3f pos = origin;
    if (align == FONT_ALIGN_CENTER) {
        float left = 0, right = 0;
        font->get_text_bounds(font, str, size, &left, &right);
        pos.x -= (left + right) / 2;
    } else if (align == FONT_ALIGN_RIGHT) {
        pos.x -= font->text_advance(font, str, size);
    }
    return pos;
}

// A text drawn from `pos` advances from the aligned point `origin`.
float aligned_advance(float advance, const Vector3f &origin, const Vector3f &pos,
                      FontAlignment align)
{
    // Converts an advance measured from pos into one measured from origin. Centred at 100 but
    // drawn from 86 with advance 32, the pen ends at 118, so the answer is 18. A right-aligned
    // text ends at its origin, hence 0.
    switch (align) {
    case FONT_ALIGN_CENTER:
        return advance - (origin.x - pos.x);
    case FONT_ALIGN_RIGHT:
        return 0;
    default:
        return advance;
    }
}

// Hands a made text its font and an identifier; 0 (the text discarded) when
// none is left.
int register_text(Font *font, Text *text)
{
    texture_set_antialias(text->texture, font->antialias);
    text->font = font;
    // The reference is counted before registering, so that discard_text can undo it on failure.
    // The font survives that, since its identifier still holds a reference.
    font->ref_count++;
    const int id = id_array_register(&texts, text);
    if (!id) {
        discard_text(text);
        return 0;
    }
    return id;
}

}  // namespace

int font_create_text(int font_id, const char *str, float size, const Vector3f *origin,
                     FontAlignment align, int v_flip)
{
    Font *font = get_font(font_id);
    if (!font || !origin || !str || !valid_alignment(align)) {
        return 0;
    }
    const Vector3f pos = aligned_origin(font, str, size, *origin, align);
    Text *text = font->render(font, str, size, &pos, v_flip);
    if (!text) {
        return 0;
    }
    text->advance = aligned_advance(text->advance, *origin, pos, align);
    return register_text(font, text);
}

int font_create_text_lines(int font_id, const char *const *lines, int count, float size,
                           const Vector3f *origin, float line_step, FontAlignment align,
                           int v_flip)
{
    Font *font = get_font(font_id);
    // Only back ends that offer layout_quads can join several lines into one text; for others the
    // answer is 0.
    if (!font || !font->layout_quads || !origin || !lines || count <= 0
        || !valid_alignment(align)) {
        return 0;
    }
    int64_t max_quads = 0;
    for (int i = 0; i < count; i++) {
        if (!lines[i]) {
            return 0;
        }
        // Matches the room layout_quads demands: a quad for each byte and at least one a line.
        // Lines "ab" and "" reserve 3 quads, or 12 vertices.
        max_quads += int64_t(std::max<size_t>(std::strlen(lines[i]), 1));
    }
    FontTextVertex *vertices = static_cast<FontTextVertex *>(
        mem_alloc(max_quads * 4 * int64_t(sizeof(FontTextVertex)), 0, MEM_ALLOC_TEMP));
    if (!vertices) {
        return 0;
    }

    // Each line placed as font_create_text would place it on its own, the
    // baseline moved down by adding the step line after line.
    Vector3f line_origin = *origin;
    int num_quads = 0, texture = 0;
    float advance = 0;
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            line_origin.y += line_step;
        }
        const Vector3f pos = aligned_origin(font, lines[i], size, line_origin, align);
        float line_advance = 0;
        // Each line's quads follow directly after those already written, at four vertices a quad.
        const int n = font->layout_quads(font, lines[i], size, &pos, v_flip,
                                         vertices + int64_t(num_quads) * 4, &line_advance,
                                         &texture);
        if (n < 0) {
            mem_free(vertices);
            return 0;
        }
        num_quads += n;
        // Overwritten on each pass, so the finished text carries the advance of its last line
        // only.
        advance = aligned_advance(line_advance, line_origin, pos, align);
    }
    Text *text = font_new_quads_text(vertices, num_quads, texture, advance);
    // The vertices are scratch and are freed whether or not the text was made.
    mem_free(vertices);
    return text ? register_text(font, text) : 0;
}

void text_render(int text_id)
{
    Text *text = get_text(text_id);
    if (!text || !text->primitive) {
        return;
    }
    texture_apply(0, text->texture);
    const Vector2f zero = {0, 0};
    graphics_set_texture_offset(&zero);
    graphics_draw_primitive(text->primitive);
}

float text_advance(int text_id)
{
    Text *text = get_text(text_id);
    return text ? text->advance : 0;
}

void text_destroy(int text_id)
{
    Text *text = get_text(text_id);
    if (text) {
        // Released before the record is freed, so the identifier never leads to freed memory.
        id_array_release(&texts, text_id);
        discard_text(text);
    }
}

float font_render_text(int font_id, const char *str, float size, const Vector3f *origin,
                       FontAlignment align, int v_flip)
{
    if (!origin) {
        return 0;
    }
    if (!str || !*str) {
        // Failure and empty strings answer the unmoved pen position, so calls can be chained along
        // a line.
        return origin->x;
    }
    const int text_id = font_create_text(font_id, str, size, origin, align, v_flip);
    if (!text_id) {
        return origin->x;
    }
    text_render(text_id);
    // Must be read before text_destroy frees the record.
    const float advance = text_advance(text_id);
    text_destroy(text_id);
    return origin->x + advance;
}

Text *font_new_quads_text(const FontTextVertex *vertices, int num_quads, int texture,
                          float advance)
{
    Text *text = static_cast<Text *>(mem_alloc(sizeof(Text), 0, MEM_ALLOC_CLEAR));
    if (!text) {
        return nullptr;
    }
    // With no quads the primitive stays 0 from the cleared record, which text_render and
    // discard_text both take as nothing to draw or destroy.
    if (num_quads > 0) {
        text->primitive = graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, vertices,
                                                    font_text_vertex_format,
                                                    sizeof(FontTextVertex), num_quads * 4);
        // The texture is left alone on failure because the font owns it.
        if (!text->primitive) {
            mem_free(text);
            return nullptr;
        }
    }
    text->texture_is_oneshot = 0;
    text->texture = texture;
    text->advance = advance;
    return text;
}

Text *font_new_texture_text(int texture, float left, float right, float edge0, float edge1,
                            float z, float advance)
{
    const FontTextVertex vertices[4] = {
        {left, edge0, z, 0, 0},
        {right, edge0, z, 1, 0},
        {right, edge1, z, 1, 1},
        {left, edge1, z, 0, 1},
    };
    Text *text = static_cast<Text *>(mem_alloc(sizeof(Text), 0, MEM_ALLOC_CLEAR));
    const int primitive = text ? graphics_create_primitive(GRAPHICS_PRIMITIVE_QUADS, vertices,
                                                           font_text_vertex_format,
                                                           sizeof(FontTextVertex), 4)
                               : 0;
    // A null text also leaves primitive at 0, so both failures are cleaned up here. The texture's
    // ownership came with the call, so it is destroyed too.
    if (!primitive) {
        mem_free(text);
        texture_destroy(texture);
        return nullptr;
    }
    text->texture_is_oneshot = 1;
    text->texture = texture;
    text->primitive = primitive;
    text->advance = advance;
    return text;
}
