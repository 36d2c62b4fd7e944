/*
 * Turns strings into drawn or measured text and keeps the results for a few frames. The easy_
 * functions look up a face by font id and pass it to print or measurePrintLines, which break the
 * text into lines with formatLines. print stores its primitives in textCache and measurePrintLines
 * its sizes in measureCache; a hit sets the entry's age back to 0. ageCache raises the ages and
 * drops an entry on its third call without a use. Cached results depend on face ids, so clean
 * empties both caches before it destroys a face.
 */
#include "Utilities/freetype.h"

#include "Utilities/CSurface.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/TextFit.h"

#include <quarn/font-ink.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace freetype {

// The position is not part of the key: an entry remembers where it was built, and drawItem shifts
// it to where it is wanted.
std::unordered_map<TextKey, TextCacheItem, TextKeyHash, TextKeyEqual> textCache;

namespace {

// A measured text, kept while it is measured at least every few frames: a
// label or box sized every frame is laid out once.
struct MeasureKey {
    int font = 0;
    float size = 0.0f;
    // The measured height is a multiple of the line height, so faces that differ in it need
    // entries of their own.
    float lineHeight = 0.0f;
    int maxWidth = 0;
    std::string text;

    bool operator==(const MeasureKey &other) const = default;
};

struct MeasureKeyHash {
    size_t operator()(const MeasureKey &key) const
    {
        size_t hash = std::hash<std::string>()(key.text);
        // Each step depends on the hash so far, so the order of the fields counts and two equal
        // values do not cancel out as they would with a plain xor.
        auto mix = [&hash](size_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); };
        mix(std::hash<int>()(key.font));
        mix(std::hash<float>()(key.size));
        mix(std::hash<float>()(key.lineHeight));
        mix(std::hash<int>()(key.maxWidth));
        return hash;
    }
};

struct Measured {
    Pointf size;
    int age = 0;
    // The inked band about the first line's baseline, once the fit record
    // asked for it; top below bottom when nothing inks.
    bool inkKnown = false;
    float inkTop = 0.0f, inkBottom = -1.0f;
};

std::unordered_map<MeasureKey, Measured, MeasureKeyHash> measureCache;

void fillMetrics(font_data &data, float lineHeightAdjust)
{
    data.baseline = font_baseline(data.font, data.fontsize);
    data.lineHeight = font_height(data.font, data.fontsize) + lineHeightAdjust;
}

// Frees the engine's primitives, which the callers do before they drop the cache entry that holds
// the ids. An id of 0 stands for no primitive and is passed over.
void destroyItem(TextCacheItem &item)
{
    for (int id : item.textPrimitives) {
        if (id) text_destroy(id);
    }
    item.textPrimitives.clear();
}

Vector4f toVector(const GL_Color &color)
{
    return {color.r, color.g, color.b, color.a};
}

Pointf drawItem(const TextCacheItem &item, float x, float y)
{
    const GL_Color tint = CSurface::GetColorTint();
    const bool tinted = tint.r != 1.0f || tint.g != 1.0f || tint.b != 1.0f || tint.a != 1.0f;
    if (tinted) {
        const GL_Color current = CSurface::GL_GetColor();
        const Vector4f mixed = {current.r * tint.r, current.g * tint.g, current.b * tint.b, current.a * tint.a};
        // The tinted colour goes straight to the graphics layer and not through CSurface, so
        // GL_GetColor still gives the untinted colour that is put back after drawing.
        graphics_set_fixed_color(&mixed);
    }
    // The primitives were built at the item's origin. One built at (100, 50) and wanted at (120,
    // 50) is moved by (20, 0); at the same place no matrix is needed.
    if (x != item.origin.x || y != item.origin.y) {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(x - item.origin.x, y - item.origin.y, 0.0f);
        for (int id : item.textPrimitives) text_render(id);
        CSurface::GL_PopMatrix();
    } else {
        for (int id : item.textPrimitives) text_render(id);
    }
    if (tinted) {
        const Vector4f current = toVector(CSurface::GL_GetColor());
        graphics_set_fixed_color(&current);
    }
    // The stored values hold no position where an offset flag is set; the current x or y is added
    // then, so that one entry serves any place.
    return Pointf(item.returnX + (item.returnXIsOffset ? x : 0.0f),
                  item.returnY + (item.returnYIsOffset ? y : 0.0f));
}

font_data fontOf(int fontId)
{
    // The fit record is told the font id here because print receives only the font_data. The
    // lookup for the font to be printed must therefore be the last one before print.
    text_fit::UseFont(fontId);
    return ResourceControl::GlobalResources.GetFontData(fontId, false);
}

// A TrueType face just made (0: it failed) at a point size, drawn at
// size × 4 / 3 pixels.
void takeFace(font_data &data, int font, float pointSize)
{
    // 12 points give 12 × 4 / 3 = 16 pixels. When the face failed, h is still set, while the font
    // size and the metrics are left as they were.
    data.h = pointSize * 4.0f / 3.0f;
    data.font = font;
    if (!font) {
        zarvel_log("Failed to parse font data\n");
        return;
    }
    font_set_antialias(font, 0);
    data.fontsize = data.h;
    fillMetrics(data, 0.0f);
}

}  // namespace

void font_data::init(const char *buffer, int bufferSize, float pointSize, bool)
{
    takeFace(*this, font_parse_freetype(const_cast<char *>(buffer), bufferSize, 0, 0), pointSize);
}

void font_data::init_shared(const font_data &from, float pointSize)
{
    // Makes another size of a face that is already loaded, without needing the file's bytes again.
    takeFace(*this, font_parse_freetype_shared(from.font, 0), pointSize);
}

void font_data::init_bitmap(const char *buffer, int bufferSize, float size, float height)
{
    // FONT files must lie 4-aligned; the engine takes the copy over.
    void *copy = bufferSize > 0 ? mem_alloc(bufferSize, 4, 0) : nullptr;
    if (copy) std::memcpy(copy, buffer, static_cast<size_t>(bufferSize));
    // An empty buffer or a failed allocation ends up as font 0, the same as a file that does not
    // parse.
    font = copy ? font_parse_bitmap(copy, bufferSize, 0, 1) : 0;
    if (!font) {
        zarvel_log("Failed to parse font data\n");
        return;
    }
    font_set_antialias(font, 0);
    fontsize = size;
    h = height > 0.0f ? height : size;
    fillMetrics(*this, -4.0f);
}

void font_data::clean()
{
    // The id may come back for another face: what was laid out with it goes.
    if (font) {
        clearCache();
        font_destroy(font);
    }
    // With the id at 0, a second clean does nothing.
    font = 0;
}

size_t TextKeyHash::operator()(const TextKey &key) const
{
    // Stored keys and views must hash alike for a lookup by view to find a stored key, so both go
    // through the one function below.
    return (*this)(TextKeyView{key.font, key.size, key.text, key.align, key.maxWidth});
}

size_t TextKeyHash::operator()(const TextKeyView &key) const
{
    size_t hash = std::hash<std::string_view>()(key.text);
    auto mix = [&hash](size_t value) { hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2); };
    mix(std::hash<int>()(key.font));
    mix(std::hash<float>()(key.size));
    mix(std::hash<int>()(static_cast<int>(key.align)));
    mix(std::hash<int>()(key.maxWidth));
    return hash;
}

Pointf measurePrintLines(const font_data &font, int maxWidth, const std::string &text)
{
    MeasureKey key{font.font, font.fontsize, font.lineHeight, maxWidth, text};
    auto found = measureCache.find(key);
    if (found != measureCache.end()) {
        found->second.age = 0;
        return found->second.size;
    }
    const std::vector<std::string> lines = formatLines(font, text, static_cast<float>(maxWidth));
    float width = 0.0f;
    for (const std::string &line : lines) {
        // The widest line decides the width. Three lines of 40, 75 and 60 with a line height of 26
        // measure 75 by 78.
        width = std::max(width, font_text_width(font.font, line.c_str(), font.fontsize));
    }
    const Pointf size(width, static_cast<float>(lines.size()) * font.lineHeight);
    measureCache.emplace(std::move(key), Measured{size, 0});
    return size;
}

Pointf print(const font_data &font, float x, float y, int maxWidth, FontAlignment align, const std::string &text)
{
    // A text drawn fully transparent (as measuring draws) shows nothing.
    if (text_fit::Active() && CSurface::GetColorTint().a * CSurface::GL_GetColor().a > 0.0f) {
        // This call also makes sure that the entry looked up below exists with its size filled in,
        // so both must use the same key, including the width clamped to 0.
        const Pointf size = measurePrintLines(font, std::max(maxWidth, 0), text);
        // For a width of 80 at x = 200 the left edge is 160 when centred, 120 when right-aligned
        // and 200 otherwise.
        const float left = align == FONT_ALIGN_CENTER ? x - size.x / 2 : align == FONT_ALIGN_RIGHT ? x - size.x : x;
        // A text covers the band its glyphs ink: from the top of the tallest
        // one on its first inked line to the foot of the deepest one on its
        // last.  The face's leading above and below is empty, so a plate may
        // cut into it.
        Measured &measured = measureCache[MeasureKey{font.font, font.fontsize, font.lineHeight, std::max(maxWidth, 0), text}];
        if (!measured.inkKnown) {
            const std::vector<std::string> lines = formatLines(font, text, static_cast<float>(std::max(maxWidth, 0)));
            bool inked = false;
            for (size_t n = 0; n < lines.size(); ++n) {
                float above = 0.0f, below = 0.0f;
                font_text_ink(font.font, lines[n].c_str(), font.fontsize, &above, &below);
                // A line without ink, such as one of spaces, still counts for the spacing but does
                // not stretch the band.
                if (above + below <= 0.0f) continue;
                const float baseline = static_cast<float>(n) * font.lineHeight;
                if (!inked) measured.inkTop = baseline - above;
                measured.inkBottom = baseline + below;
                inked = true;
            }
            measured.inkKnown = true;
        }
        const float top = y + font.baseline + measured.inkTop, bottom = y + font.baseline + measured.inkBottom;
        const bool inked = measured.inkBottom > measured.inkTop;
        if (inked) text_fit::Drawn(text, left, top, size.x, bottom - top);
    }
    // The view spares a copy of the text on a hit. Negative widths are clamped to 0, so they share
    // the entry of a text without a width limit.
    auto found = textCache.find(TextKeyView{font.font, font.fontsize, text, align, std::max(maxWidth, 0)});
    if (found != textCache.end()) {
        found->second.age = 0;
        return drawItem(found->second, x, y);
    }
    TextKey key{font.font, font.fontsize, text, align, std::max(maxWidth, 0)};

    const std::vector<std::string> lines = formatLines(font, text, static_cast<float>(key.maxWidth));
    TextCacheItem item;
    // y is the top of the text while the pen stands on the baseline: y = 100 with a baseline of 15
    // starts at 115.
    Vector3f pen = {x, y + font.baseline, 0.0f};
    // Lines of a face whose glyphs share one texture draw in one call.
    int joined = 0;
    if (lines.size() > 1) {
        std::vector<const char *> starts;
        starts.reserve(lines.size());
        // These pointers borrow from lines, which must stay unchanged until the call below is
        // done.
        for (const std::string &line : lines) starts.push_back(line.c_str());
        joined = font_create_text_lines(font.font, starts.data(), static_cast<int>(starts.size()), font.fontsize,
                                        &pen, font.lineHeight, align, 1);
    }
    if (joined) {
        item.textPrimitives.push_back(joined);
    } else {
        // Used for a single line, and for several when the joined call returned 0: one primitive a
        // line, each a line height lower.
        for (const std::string &line : lines) {
            item.textPrimitives.push_back(font_create_text(font.font, line.c_str(), font.fontsize, &pen, align, 1));
            pen.y += font.lineHeight;
        }
    }
    item.returnX = item.textPrimitives.empty() ? 0.0f : text_advance(item.textPrimitives.back());
    // Centred text without a width limit returns a position: x plus the advance less the last
    // line's width, and y unchanged. Other text returns the bare advance and the y below its last
    // line, so two lines of 26 from y = 100 return 152.
    if (align == FONT_ALIGN_CENTER && maxWidth <= 0) {
        item.returnX -= font_text_width(font.font, lines.back().c_str(), font.fontsize);
        item.returnXIsOffset = true;
        item.returnY = 0.0f;
    } else {
        item.returnXIsOffset = false;
        item.returnY = static_cast<float>(lines.size()) * font.lineHeight;
    }
    item.returnYIsOffset = true;
    // Kept because the primitives were built with this position in them; drawItem works out its
    // shift from it.
    item.origin = {x, y};
    auto stored = textCache.emplace(std::move(key), std::move(item)).first;
    return drawItem(stored->second, x, y);
}

void ageCache()
{
    text_fit::FrameStart();
    for (auto it = textCache.begin(); it != textCache.end();) {
        // An entry last used before three calls in a row goes from 0 to 1, 2 and 3, and is dropped
        // at 3.
        if (++it->second.age > 2) {
            destroyItem(it->second);
            it = textCache.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = measureCache.begin(); it != measureCache.end();) {
        if (++it->second.age > 2) {
            it = measureCache.erase(it);
        } else {
            ++it;
        }
    }
}

void clearCache()
{
    for (auto &entry : textCache) destroyItem(entry.second);
    textCache.clear();
    measureCache.clear();
}

// The parameter fontSize of these functions is the id the face is looked up by, not a size in
// pixels. A width of 0 stands for no limit.
Pointf easy_print(int fontSize, float x, float y, const std::string &text)
{
    return print(fontOf(fontSize), x, y, 0, FONT_ALIGN_LEFT, text);
}

Pointf easy_printRightAlign(int fontSize, float x, float y, const std::string &text)
{
    return print(fontOf(fontSize), x, y, 0, FONT_ALIGN_RIGHT, text);
}

Pointf easy_printCenter(int fontSize, float x, float y, const std::string &text)
{
    return print(fontOf(fontSize), x, y, 0, FONT_ALIGN_CENTER, text);
}

Pointf easy_printAutoNewlines(int fontSize, float x, float y, int maxWidth, const std::string &text)
{
    return print(fontOf(fontSize), x, y, maxWidth, FONT_ALIGN_LEFT, text);
}

Pointf easy_printNewlinesCentered(int fontSize, float x, float y, int maxWidth, const std::string &text)
{
    return print(fontOf(fontSize), x, y, maxWidth, FONT_ALIGN_CENTER, text);
}

// The two coordinates are ignored, as a size does not depend on the place.
Pointf easy_measurePrintLines(int fontSize, float, float, int maxWidth, const std::string &text)
{
    return measurePrintLines(fontOf(fontSize), maxWidth, text);
}

int easy_measureWidth(int fontSize, const std::string &text)
{
    return static_cast<int>(std::lround(measurePrintLines(fontOf(fontSize), 0, text).x));
}

void easy_printAutoShrink(int fontSize, float x, float y, int maxWidth, bool centered, const std::string &text)
{
    // Only the ids 53, 63 and 64 have a smaller one to step down to; for others the floor is the
    // id itself and the loop does not run.
    int floor = fontSize;
    int base = fontSize;
    if (fontSize == 52 || fontSize == 53) {
        floor = 52;
        base = 51;
    } else if (fontSize >= 62 && fontSize <= 64) {
        floor = 62;
        base = 61;
    }
    while (fontSize > floor) {
        // The limit for measuring is 999 wider than the real one, so that a text a little too wide
        // is not broken into lines that would seem to fit.
        if (measurePrintLines(fontOf(fontSize), maxWidth + 999, text).x <= static_cast<float>(maxWidth)) break;
        // Each step down lowers the text by half the height it has in the base font: for a height
        // of 21 that is 10.5, rounded to 11. From 64 to 62 this happens twice.
        y += std::round(measurePrintLines(fontOf(base), maxWidth + 999, text).y / 2.0f);
        fontSize--;
    }
    // At the floor the text is printed even if it is still too wide.
    print(fontOf(fontSize), x, y, 0, centered ? FONT_ALIGN_CENTER : FONT_ALIGN_LEFT, text);
}

}  // namespace freetype
