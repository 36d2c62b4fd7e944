#pragma once

// Hand-made faces for the interface toolkit's tests.  Every letter, digit and
// the space advance by the same width, with no kerning, so every measured
// width is the character count times that advance.  Each glyph is a solid
// box as wide as its advance and 6 high standing on the baseline.  Drawn at
// their native size 12 with baseline 10, a line is 12 - 4 = 8 high (the
// game's bitmap faces leave out 4) and a glyph's top lies 10 - 6 = 4 below
// its line's top.

#include "Utilities/ResourceControl.h"
#include "Utilities/freetype.h"
#include "font_test_util.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace toolkit_faces {

inline constexpr int kLineHeight = 8;
inline constexpr int kGlyphTop = 4;

inline freetype::font_data Face(int advance)
{
    std::vector<fonttest::Glyph> glyphs;
    for (const std::pair<char, char> &range : {std::pair('a', 'z'), std::pair('A', 'Z'), std::pair('0', '9')}) {
        for (char c = range.first; c <= range.second; ++c) glyphs.push_back({c, 0, 0, advance, 6, 6, 0, 0});
    }
    for (char c : std::string(".,!?$-")) glyphs.push_back({c, 0, 0, advance, 6, 6, 0, 0});
    glyphs.push_back({' ', 0, 0, 0, 0, 0, 0, advance * 256});
    const fonttest::Bytes file = fonttest::font_file(12, 10, glyphs, fonttest::atlas_png(16, 8, glyphs));
    freetype::font_data font;
    font.init_bitmap(reinterpret_cast<const char *>(file.data()), int(file.size()), 12, 0);
    EXPECT_NE(font.font, 0);
    return font;
}

// Installs a face of that advance at each font id; Clear removes them all.
inline void Install(std::initializer_list<std::pair<int, int>> idAndAdvance)
{
    for (const auto &[id, advance] : idAndAdvance) {
        ResourceControl::GlobalResources.fonts[id] = Face(advance);
    }
}

inline void Clear()
{
    freetype::clearCache();
    for (auto &[id, font] : ResourceControl::GlobalResources.fonts) font.clean();
    ResourceControl::GlobalResources.fonts.clear();
}

}  // namespace toolkit_faces
