#pragma once

// Fonts and text objects, named by positive identifiers (0 = none or
// failure).  Sizes, positions and advances are in drawing units, which the
// fonts treat as pixels; strings are UTF-8.

#include <cstdint>

#include <quarn/vector.h>

// The enums here are of type int: a caller may hand in any number, and the functions
// refuse one outside their list (an enum of its own range could not even hold it).
enum FontAlignment : int {
    FONT_ALIGN_LEFT = 0,
    FONT_ALIGN_CENTER = 1,
    FONT_ALIGN_RIGHT = 2,
};

// Outline width in pixels for FreeType fonts created while it is above 0
// (read only at creation); the result draws only a ring around each glyph.
extern float quarn_freetype_outline;
// When 0, FreeType text images are reduced to fully on and fully off.
extern uint8_t quarn_freetype_antialias;

// With reuse nonzero the buffer comes from mem_alloc and belongs to the font
// from the call on, whatever the outcome; otherwise the caller keeps it.
// A FONT file must lie at an address aligned to 4 bytes.
int font_parse_bitmap(void *data, int len, int mem_flags, int reuse);
int font_parse_freetype(void *data, int len, int mem_flags, int reuse);
// Another face over the file of the FreeType font font_id, sharing its bytes
// (held until the last face over them goes); quarn_freetype_outline is read
// now, as at any creation.  0 when font_id is no FreeType font.
int font_parse_freetype_shared(int font_id, int mem_flags);
// A font of the operating system; name non-null and size positive.
int font_create_sysfont(const char *name, float size, int mem_flags);

// Frees the identifier at once; the font itself lives on while texts use it.
void font_destroy(int font_id);

// The size at which the font looks best (12 when any size serves).
int font_native_size(int font_id);
// Line height, top of line to baseline, and the largest extents of the
// glyphs above and below the baseline; 0 when size is not positive.
float font_height(int font_id, float size);
float font_baseline(int font_id, float size);
float font_ascent(int font_id, float size);
float font_descent(int font_id, float size);
float font_char_advance(int font_id, int32_t ch, float size);
// Right bound minus left bound of the laid-out string.
float font_text_width(int font_id, const char *str, float size);
// Linear filtering of later texts' textures, and for bitmap fonts whether
// positions stay fractional (on) or are rounded to whole pixels (off).
void font_set_antialias(int font_id, int antialias);

// A text laid out once, to be drawn any number of times.  origin is the
// point on the baseline where the text starts, is centred or ends; v_flip
// nonzero means y grows downwards.
int font_create_text(int font_id, const char *str, float size, const Vector3f *origin,
                     FontAlignment align, int v_flip);
// Several lines as one text drawn in one call: line i as font_create_text
// would lay it out with the origin moved by line_step i times (added line
// after line), the advance that of the last line.  0 when the font cannot
// join lines (its texts do not share one texture) or on failure: then make
// one text a line.
int font_create_text_lines(int font_id, const char *const *lines, int count, float size,
                           const Vector3f *origin, float line_step, FontAlignment align,
                           int v_flip);
// Draws with the current render state, the text's texture on unit 0.
void text_render(int text_id);
// Distance from the given origin to the pen position after the text.
float text_advance(int text_id);
void text_destroy(int text_id);

// Creates, draws and destroys a text; answers origin->x plus its advance
// (origin->x alone when nothing was drawn, 0 for a null origin).
float font_render_text(int font_id, const char *str, float size, const Vector3f *origin,
                       FontAlignment align, int v_flip);
