#pragma once

// The records shared by the font core and its back ends.

#include <quarn/font.h>
#include <quarn/graphics.h>

#include <cstdint>

struct Font;
struct Text;
struct FontTextVertex;

struct Font {
    // Back-end operations, all seven required.
    int (*native_size)(Font *font);
    void (*get_metrics)(Font *font, float size, float *height_ret, float *baseline_ret,
                        float *ascent_ret, float *descent_ret);
    float (*char_advance)(Font *font, int32_t ch, float size);
    float (*text_advance)(Font *font, const char *str, float size);
    void (*get_text_bounds)(Font *font, const char *str, float size, float *left_ret,
                            float *right_ret);
    // A new mem_alloc() record, or null.
    Text *(*render)(Font *font, const char *str, float size, const Vector3f *origin,
                    int v_flip);
    // Releases the back end's data, not the record.
    void (*destroy)(Font *font);
    // Optional: how far the string's own glyphs reach above and below the
    // baseline; without it the face's extremes stand in.
    void (*get_text_ink)(Font *font, const char *str, float size, float *above_ret,
                         float *below_ret);

    // Optional: for a back end whose texts share one texture, writes the
    // quads `render` would make into `vertices` (room for four a byte of
    // str, at least four) and answers how many, with the advance and that
    // texture; -1 on failure.  Lets several lines become one text.
    int (*layout_quads)(Font *font, const char *str, float size, const Vector3f *origin,
                        int v_flip, FontTextVertex *vertices, float *advance_ret,
                        int *texture_ret);

    void *private_;  // the back end's data
    int ref_count;
    float cached_size, cached_height, cached_baseline, cached_ascent, cached_descent;
    uint8_t antialias;
};

struct Text {
    Font *font;  // holds a reference
    uint8_t texture_is_oneshot;
    int texture;
    int primitive;  // 0 when the text draws nothing
    float advance;
};

// A cleared record with antialiasing on.
Font *font_new_record(int mem_flags);
// Registers a font whose back end has filled in its operations; answers the
// identifier (reference count 1), or 0 having released the back end's data
// and the record, also when an operation is missing.
int font_register(Font *font);

// Back-end initialisations: fill in the operations and private data, or
// answer 0 having dealt with the data buffer as `reuse` says.
int font_bitmap_init(Font *font, void *data, int len, int mem_flags, int reuse);
int font_freetype_init(Font *font, void *data, int len, int mem_flags, int reuse);
// A FreeType face over the file of other, which must be a FreeType font.
int font_freetype_init_shared(Font *font, const Font *other, int mem_flags);
int font_sysfont_init(Font *font, const char *name, float size, int mem_flags);

// Vertex layout of every text quad: position x, y, z, then u, v.
inline constexpr uint32_t font_text_vertex_format[] = {
    graphics_vertex_format(GRAPHICS_VERTEX_POSITION_3F, 0),
    graphics_vertex_format(GRAPHICS_VERTEX_TEXCOORD_2F, 12),
    0,
};

struct FontTextVertex {
    float x, y, z, u, v;
};

// A text of `num_quads` quads (none: a text that draws nothing) sharing a
// texture the font owns; null on failure.  The vertices stay the caller's.
Text *font_new_quads_text(const FontTextVertex *vertices, int num_quads, int texture,
                          float advance);

// A text drawn as one quad of its own texture, from (left, edge0) to (right, edge1),
// the texture's first row at edge0; the text owns the texture. Answers null having
// destroyed the texture when the text cannot be made.
Text *font_new_texture_text(int texture, float left, float right, float edge0, float edge1,
                            float z, float advance);
