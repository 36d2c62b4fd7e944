// The font table: which ids each font file of the package provides, and the
// Japanese and Chinese faces that stand in for every id in those languages.

#include "Utilities/ResourceControl.h"

#include "Utilities/Globals.h"

#include <quarn/font.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// One id a file provides: an adjustment is added, a setting replaces.
struct FontTarget {
    // The key under which PreloadFont stores the face in the fonts map, and the number callers
    // later pass to GetFontData.
    int id;
    // An empty optional keeps what the load, or the id before this one, left in place.
    std::optional<float> baselineSet;
    float baselineAdd = 0.0f;
    std::optional<float> lineHeightSet;
    float lineHeightAdd = 0.0f;
};

// One load of a file (a size), then the ids it is copied to in order; the
// changes accumulate from one id to the next.
struct FontLoad {
    float size;
    // Only init_bitmap receives this, so the rows for outline files leave it at 0.
    float height;  // bitmap: nominal height
    std::vector<FontTarget> targets;
};

// PreloadFont compares the name whole and with case, so an entry must spell the package path
// exactly.
struct FontFile {
    const char *name;
    // Bitmap files are read afresh for each load. For the others, later loads share the first face
    // that opened.
    bool bitmap;
    std::vector<FontLoad> loads;
};

// An empty argument leaves that metric alone: set(FONT_HL1, {}, 10) fixes the line height at 10
// and keeps the loaded baseline.
FontTarget set(int id, std::optional<float> baseline, std::optional<float> lineHeight)
{
    return FontTarget{id, baseline, 0.0f, lineHeight, 0.0f};
}

// The amounts go on top of the running values. In "fonts/c&cnew.ttf", id 14 gains 3 on its
// baseline, and id 16 inherits that 3 before its line height drops by 14.
FontTarget add(int id, float baseline, float lineHeight)
{
    return FontTarget{id, std::nullopt, baseline, std::nullopt, lineHeight};
}

// Stores the running face under one more id; adding zero leaves its metrics untouched.
FontTarget same(int id)
{
    return add(id, 0.0f, 0.0f);
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. Several ids appear under both a ".font" and a ".ttf" file; if the package holds both, the
// one handed to PreloadFont last overwrites the other.
const std::vector<FontFile> &fontFiles()
{
    static const std::vector<FontFile> files = {
        {"fonts/num_font.font", true, {{24, 12, {set(FONT_NUM, 12, 15)}}}},
        {"fonts/HL1.font",
         true,
         {{11, 0, {set(FONT_HL1, {}, 10)}},
          {22, 0, {set(FONT_HL1_2X, {}, 24), set(FONT_HL1_2X_SHORT, {}, 18)}},
          {33, 0, {set(FONT_HL1_3X, {}, 38)}}}},
        {"fonts/HL2.font",
         true,
         {{12, 0, {set(FONT_HL2, 8, 10)}},
          {24, 0, {set(FONT_HL2_2X, 16, 24)}},
          {36, 0, {set(FONT_HL2_3X, 24, 38)}},
          {48, 0, {set(FONT_HL2_4X, 32, 52)}}}},
        {"fonts/TamselFont11Bold.font", true, {{19, 12, {add(12, 0, 5)}}, {38, 24, {same(18)}}, {57, 36, {same(20)}}}},
        {"fonts/TamselFont12Bold.font", true, {{19, 12, {add(13, 0, 7)}}}},
        {"fonts/TamselFont10.font", true, {{19, 12, {add(10, 0, 2)}}}},
        {"fonts/TamselFont8.font", true, {{19, 12, {same(9)}}}},
        {"fonts/c&cnew.font", true, {{38, 24, {same(14), add(16, 0, -14)}}, {57, 36, {same(24)}}}},
        {"fonts/c&c.font", true, {{15, 10, {same(5)}}}},
        {"fonts/ja/misaki_gothic.font", true, {{8, 8, {same(FONT_JA_MISAKI)}}}},
        {"fonts/ja/mplus10.font", true, {{12, 10, {same(FONT_JA_MPLUS_10)}}}},
        {"fonts/ja/mplus12.font", true, {{14, 12, {same(FONT_JA_MPLUS_12)}}}},
        {"fonts/ja/DotGothic-16-O.font", true, {{22, 16, {same(FONT_JA_DOTGOTHIC_16_OUTLINE)}}}},
        {"fonts/ja/DotGothic-24.font", true, {{32, 24, {same(FONT_JA_DOTGOTHIC_24)}}}},
        {"fonts/ja/DotGothic-24-O.font", true, {{32, 24, {same(FONT_JA_DOTGOTHIC_24_OUTLINE)}}}},
        {"fonts/ja/DotGothic-32.font", true, {{44, 32, {same(FONT_JA_DOTGOTHIC_32)}}}},
        {"fonts/ja/DotGothic-32-O.font", true, {{43, 32, {same(FONT_JA_DOTGOTHIC_32_OUTLINE)}}}},
        {"fonts/num_font.ttf", false, {{12, 0, {add(FONT_NUM, -6, 0)}}}},
        {"fonts/HL1.ttf",
         false,
         {{11, 0, {set(FONT_HL1, {}, 10)}},
          {22, 0, {set(FONT_HL1_2X, {}, 24), set(FONT_HL1_2X_SHORT, {}, 18)}},
          {33, 0, {set(FONT_HL1_3X, {}, 38)}}}},
        {"fonts/HL2.ttf",
         false,
         {{11, 0, {set(FONT_HL2, {}, 10)}},
          {22, 0, {set(FONT_HL2_2X, {}, 24)}},
          {33, 0, {set(FONT_HL2_3X, {}, 38)}},
          {44, 0, {set(FONT_HL2_4X, {}, 52)}}}},
        {"fonts/TamselFont11Bold.ttf", false, {{12, 0, {add(12, 0, 3)}}, {24, 0, {add(18, 0, 6)}}, {36, 0, {add(20, 0, 9)}}}},
        {"fonts/TamselFont12Bold.ttf", false, {{12, 0, {add(13, 0, 5)}}}},
        {"fonts/TamselFont10.ttf", false, {{12, 0, {add(10, 1, 2)}}}},
        {"fonts/TamselFont8.ttf", false, {{12, 0, {same(9)}}}},
        {"fonts/TamselFont11.ttf", false, {{12, 0, {same(11)}}}},
        {"fonts/c&cnew.ttf", false, {{24, 0, {add(14, 3, 0), add(16, 0, -14)}}, {35, 0, {same(24)}}}},
        {"fonts/c&c.ttf", false, {{10, 0, {same(5)}}}},
    };
    return files;
}

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
float roundHalfAway(float value)
{
    return std::round(value);
}

// How one id is drawn in Japanese. `stored` is the fonts key of the face to borrow, an empty size
// keeps the size it was loaded at, and the two metrics are amounts added to the measured ones, not
// final values.
struct LanguageRow {
    int stored;
    std::optional<float> size;
    float baseline;
    float lineHeight;
};

LanguageRow japaneseRow(int id)
{
    switch (id) {
    case 5: return {FONT_JA_MISAKI, {}, 2, 3};
    case 9: return {FONT_JA_MPLUS_10, {}, 2, 3};
    case 10: return {FONT_JA_MPLUS_12, {}, 1, 3};
    case 12: return {FONT_JA_MPLUS_12, {}, 1, 5};
    // DotGothic-32 is loaded at 44, so 22 draws it at half that size.
    case 13: return {FONT_JA_DOTGOTHIC_32, 22, -3, 0};
    // The 10 pixel M+ face is loaded at 12, so 24 doubles it; ids 14 and 16 differ only in line
    // height.
    case 14: return {FONT_JA_MPLUS_10, 24, 6, 10};
    case 16: return {FONT_JA_MPLUS_10, 24, 6, 2};
    case 18: return {FONT_JA_DOTGOTHIC_24, {}, 0, 2};
    case 20: return {FONT_JA_DOTGOTHIC_32, {}, 0, 5};
    case 24: return {FONT_JA_DOTGOTHIC_24, {}, 13, 14};
    case FONT_HL1: return {FONT_JA_MPLUS_10, {}, -1, 2};
    case FONT_HL1_2X: return {FONT_JA_DOTGOTHIC_32, 22, 1, 8};
    case FONT_HL1_3X: return {FONT_JA_DOTGOTHIC_24, {}, 2, 13};
    case FONT_HL1_2X_SHORT: return {FONT_JA_DOTGOTHIC_32, 22, 1, 0};
    case FONT_HL2: return {FONT_JA_DOTGOTHIC_32_OUTLINE, 12, 0, 2};
    case FONT_HL2_2X: return {FONT_JA_DOTGOTHIC_16_OUTLINE, {}, 0, 4};
    case FONT_HL2_3X: return {FONT_JA_DOTGOTHIC_24_OUTLINE, {}, 1, 9};
    case FONT_HL2_4X: return {FONT_JA_DOTGOTHIC_32_OUTLINE, {}, -1, 9};
    // An id without a row is taken as a size: id 30 draws DotGothic-32 at 30 with its measured
    // metrics.
    default: return {FONT_JA_DOTGOTHIC_32, static_cast<float>(id), 0, 0};
    }
}

// Unlike the Japanese rows, these carry h apart from the size. In the rows below it is four thirds
// of the size, rounded: 11 gives 15, 16 gives 21. Keep that relation when changing a size.
struct ChineseRow {
    float size;
    float h;
    float baseline;
    float lineHeight;
};

ChineseRow chineseRow(int id)
{
    switch (id) {
    case 5: return {11, 15, 1, -2};
    case 9: return {13, 17, 1, 0};
    case 10: return {14, 19, 0, 1};
    case 12: return {16, 21, -2, 2};
    case 13: return {17, 23, -3, 3};
    case 14: return {20, 27, 7, 11};
    case 16: return {20, 27, 7, -3};
    case 18: return {32, 43, -3, -3};
    case 20: return {48, 64, -4, -2};
    // Id 24 also draws ship names on plates 42 px tall: a row of hanzi inks its full em, so
    // its baseline sits 4 px higher than a Latin name would need.
    case 24: return {27, 36, 9, 22};
    case FONT_HL1:
    case FONT_HL2: return {11, 15, 0, -3};
    case FONT_HL1_2X: return {18, 24, 0, 3};
    case FONT_HL1_3X: return {27, 36, 1, 7};
    case FONT_HL1_2X_SHORT: return {18, 24, 1, -3};
    case FONT_HL2_2X: return {16, 21, 2, 6};
    case FONT_HL2_3X: return {24, 32, 2, 11};
    case FONT_HL2_4X: return {31, 41, 3, 17};
    // Id 30 becomes size 30 with h 40; id 10 would give 13.33, rounded to 13, but it has its own
    // row.
    default: return {static_cast<float>(id), roundHalfAway(static_cast<float>(id) * 4.0f / 3.0f), 0, 0};
    }
}

// Measures the face at data.fontsize, so the final size must be set before this call. The stored
// baseline and line height are replaced, and since rounding comes before the change is added,
// whole-number changes keep both metrics whole.
void deriveMetrics(freetype::font_data &data, float baselineChange, float lineHeightChange)
{
    data.baseline = roundHalfAway(font_baseline(data.font, data.fontsize)) + baselineChange;
    data.lineHeight = roundHalfAway(font_height(data.font, data.fontsize)) + lineHeightChange;
}

}  // namespace

// PreloadResources calls this for each font entry it could read and frees the bytes afterwards. A
// name found neither in the table nor in the Chinese branch stores nothing.
void ResourceControl::PreloadFont(const char *data, int size, const std::string &name)
{
    for (const FontFile &file : fontFiles()) {
        if (name != file.name) continue;
        // The face later sizes share. It stays empty for bitmap files, and also after a failed
        // init, in which case the next size tries a full init of its own.
        freetype::font_data first;
        for (const FontLoad &load : file.loads) {
            freetype::font_data loaded;
            if (file.bitmap) {
                loaded.init_bitmap(data, size, load.size, load.height);
            } else if (first.font) {
                loaded.init_shared(first, load.size);
            } else {
                loaded.init(data, size, load.size, false);
                first = loaded;
            }
            // One object runs through all targets and each id gets a copy of its current state, so
            // the order of the targets matters. HL1 at 22 is stored with line height 24 for
            // FONT_HL1_2X, then with 18 for FONT_HL1_2X_SHORT.
            for (const FontTarget &target : load.targets) {
                if (target.baselineSet) loaded.baseline = *target.baselineSet;
                loaded.baseline += target.baselineAdd;
                if (target.lineHeightSet) loaded.lineHeight = *target.lineHeightSet;
                loaded.lineHeight += target.lineHeightAdd;
                fonts[target.id] = loaded;
            }
        }
        return;
    }
    if (name == "fonts/zh-Hans/black.ttf") {
        freetype::font_data plain;
        plain.init(data, size, 12, false);
        fonts[FONT_ZH_HANS] = plain;
        // The outlined face reads the same file: a few megabytes not held twice.
        quarn_freetype_outline = 2.0f;
        freetype::font_data outline;
        // If the plain face did not open there is nothing to share, so the outlined one is opened
        // from the data.
        if (plain.font) {
            outline.init_shared(plain, 12);
        } else {
            outline.init(data, size, 12, false);
        }
        // The outline width is a global, so it is put back before any other face is opened.
        quarn_freetype_outline = 0.0f;
        fonts[FONT_ZH_HANS_OUTLINE] = outline;
    }
}

// Turns a requested id into a face, passing through the language tables first. The small ids 6 to
// 8 are folded into 9, and 11 into 12, before any lookup, so those tables need no rows for them.
freetype::font_data ResourceControl::GetFontData(int size, bool ignoreLanguage)
{
    if (size == 6 || size == 7 || size == 8) size = 9;
    if (size == 11) size = 12;
    // FONT_NUM skips the language faces, so digits drawn with it look the same in every language.
    if (!ignoreLanguage && size != FONT_NUM) {
        const std::string language = Globals::Library.GetLanguage();
        if (language == "ja") return GetJapaneseFont(size);
        if (language == "zh-Hans") return GetChineseFont(size);
    }
    auto found = fonts.find(size);
    if (found != fonts.end()) return found->second;
    // An id that was not stored falls back to 12. If 12 is absent too, operator[] inserts an empty
    // entry and that is returned.
    return fonts[12];
}

freetype::font_data ResourceControl::GetJapaneseFont(int size)
{
    const LanguageRow row = japaneseRow(size);
    // Works on a copy, so the stored face keeps its loaded metrics and repeated calls give the
    // same result.
    freetype::font_data result = fonts[row.stored];
    if (row.size) result.fontsize = *row.size;
    // Follows the size just chosen, whether it came from the row or from the load.
    result.h = result.fontsize;
    deriveMetrics(result, row.baseline, row.lineHeight);
    return result;
}

freetype::font_data ResourceControl::GetChineseFont(int size)
{
    const ChineseRow row = chineseRow(size);
    // The range test relies on FONT_HL2_2X to FONT_HL2_4X being consecutive ids with no unrelated
    // font between them. FONT_HL2 itself uses the plain face.
    const int stored = size >= FONT_HL2_2X && size <= FONT_HL2_4X ? FONT_ZH_HANS_OUTLINE : FONT_ZH_HANS;
    freetype::font_data result = fonts[stored];
    result.fontsize = row.size;
    result.h = row.h;
    deriveMetrics(result, row.baseline, row.lineHeight);
    return result;
}
