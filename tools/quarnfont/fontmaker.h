#pragma once

// Making FONT files: a scalable font rendered at one pixel size into an
// atlas image, with the table that places each character in it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarnfont {

// Inclusive code-point ranges.
using Ranges = std::vector<std::pair<int32_t, int32_t>>;

// Printable Latin-1: 0x20-0x7E,0xA0-0xFF.
Ranges default_ranges();

// Parses "0x20-0x7E,0xA0-0xFF": comma-separated code points or FIRST-LAST
// pairs, decimal or 0x hexadecimal, up to 0x10FFFF.
bool parse_ranges(const std::string &text, Ranges *ranges_ret, std::string *error);

// Adds every character of a UTF-8 text (none below U+0020) to the ranges.
void add_text_chars(const std::string &text, Ranges *ranges);

// Adds the characters of the texts of one language in a UTF-8 text document:
// what stands inside each <text> element that has no language attribute (the
// default texts, which a language falls back to) or whose language is
// `language`.  A face for one script then holds no other language's letters.
void add_language_text_chars(const std::string &document, const std::string &language, Ranges *ranges);

struct Options {
    // Above 0: the file's line height is exactly this many pixels; with a
    // size of 0 the glyphs are drawn at the largest em size whose line height
    // fits, else at the size given (a smaller face in a line of that height).
    int height = 0;
    // Above 0: each glyph is drawn as a ring of this width around its outline.
    double outline = 0.0;
    // 0 or more: the baseline lies this many pixels below the top of the line,
    // in place of the face's own ascender (it places the ink in the line).
    int baseline = -1;
    // Above 0: every pixel whose coverage reaches this value is drawn full, every
    // other one not at all (a face drawn enlarged keeps solid strokes, not grey
    // edges doubled).
    int threshold = 0;
};

// Renders every character of `ranges` that the font has at `size` pixels
// to the em.  Refuses sizes whose glyphs, line height or atlas do not fit
// the file's fields.
bool make_font(const std::vector<uint8_t> &font_file, double size, const Ranges &ranges,
               std::vector<uint8_t> *out, std::string *error);
bool make_font(const std::vector<uint8_t> &font_file, double size, const Ranges &ranges,
               const Options &options, std::vector<uint8_t> *out, std::string *error);

}  // namespace quarnfont
