#pragma once

// The game's text renderer: font metrics, line breaking for the current
// language, measuring, and drawing through the engine's text objects, kept in
// a cache keyed by what was drawn so a text shown every frame is laid out once.

#include <quarn/font.h>
#include <quarn/vector.h>

#include "Utilities/Point.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace freetype {

// One loaded font at one size.
struct font_data {
    float h = 0.0f;         // nominal pixel height
    int font = 0;           // engine font id, 0 when loading failed
    float fontsize = 0.0f;  // size given to every engine font call
    float baseline = 0.0f;  // top of a line to its baseline
    float lineHeight = 0.0f;

    // A TrueType/OpenType face at a point size (drawn at size × 4 / 3 pixels);
    // the glow flag changes nothing.
    void init(const char *buffer, int bufferSize, float h, bool glow);
    // Another face at a point size over the file of `from`, a face init made:
    // the file's bytes are held once however many sizes and outlines share them.
    void init_shared(const font_data &from, float h);
    // An engine FONT file drawn at `size`; `h` is its nominal height (the size
    // when not above 0).
    void init_bitmap(const char *buffer, int bufferSize, float size, float h);
    void clean();
};

struct TextKey {
    int font = 0;
    float size = 0.0f;
    std::string text;
    FontAlignment align = FONT_ALIGN_LEFT;
    int maxWidth = 0;

    bool operator==(const TextKey &other) const = default;
};

// A key's fields over text held elsewhere: a drawn text is looked up
// without copying it.
struct TextKeyView {
    int font = 0;
    float size = 0.0f;
    std::string_view text;
    FontAlignment align = FONT_ALIGN_LEFT;
    int maxWidth = 0;
};

struct TextKeyHash {
    using is_transparent = void;
    size_t operator()(const TextKey &key) const;
    size_t operator()(const TextKeyView &key) const;
};

struct TextKeyEqual {
    using is_transparent = void;
    bool operator()(const TextKey &a, const TextKey &b) const { return a == b; }
    bool operator()(const TextKeyView &a, const TextKey &b) const
    {
        return a.font == b.font && a.size == b.size && a.align == b.align && a.maxWidth == b.maxWidth
               && a.text == b.text;
    }
    bool operator()(const TextKey &a, const TextKeyView &b) const { return (*this)(b, a); }
};

struct TextCacheItem {
    int age = 0;                      // frame starts since last drawn
    std::vector<int> textPrimitives;  // engine text ids, top line first; owned
    Vector2f origin = {0.0f, 0.0f};
    float returnX = 0.0f;
    bool returnXIsOffset = false;
    float returnY = 0.0f;
    bool returnYIsOffset = true;
};

extern std::unordered_map<TextKey, TextCacheItem, TextKeyHash, TextKeyEqual> textCache;

// Which characters may end and start a line.
enum class BreakRule {
    Western,   // break before a space that follows a non-space
    Japanese,  // kinsoku sets, inseparable marks
    Chinese,
};

// The rule of a language code: exactly "ja" is Japanese, any "zh…" Chinese.
BreakRule BreakRuleFor(const std::string &language);

// Breaks `text` (up to its first zero byte) into lines no wider than maxWidth
// (0 or less: only at line feeds), measuring characters with `advance`.
std::vector<std::string> breakLines(const std::string &text, float maxWidth, BreakRule rule,
                                    const std::function<float(int32_t)> &advance);
// The same with the font's advances and the current language's rule.
std::vector<std::string> formatLines(const font_data &font, const std::string &text, float maxWidth);

// Width of the widest line and the height of all lines.
Pointf measurePrintLines(const font_data &font, int maxWidth, const std::string &text);
// Draws the text with x as the left edge, centre or right edge of each line;
// answers where the text ends (see TextCacheItem's return fields).
Pointf print(const font_data &font, float x, float y, int maxWidth, FontAlignment align,
             const std::string &text);

// Called at every frame start: items not drawn for three frame starts go.
void ageCache();
void clearCache();

// The same through the game's font ids.
Pointf easy_print(int fontSize, float x, float y, const std::string &text);
Pointf easy_printRightAlign(int fontSize, float x, float y, const std::string &text);
Pointf easy_printCenter(int fontSize, float x, float y, const std::string &text);
Pointf easy_printAutoNewlines(int fontSize, float x, float y, int maxWidth, const std::string &text);
Pointf easy_printNewlinesCentered(int fontSize, float x, float y, int maxWidth, const std::string &text);
Pointf easy_measurePrintLines(int fontSize, float x, float y, int maxWidth, const std::string &text);
int easy_measureWidth(int fontSize, const std::string &text);
void easy_printAutoShrink(int fontSize, float x, float y, int maxWidth, bool centered, const std::string &text);

}  // namespace freetype
