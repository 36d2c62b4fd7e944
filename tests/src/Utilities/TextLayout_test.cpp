// labels: unit
// Line breaking under the three rules, with advances chosen so every width
// can be worked out by hand: every character is 10 wide, except the space (5),
// the hyphen (4), and everything from U+3000 on (20).  Measuring with real
// faces keeps what it measured only while the font lives.

#include "Utilities/freetype.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TextLayout_test {

namespace {

using freetype::BreakRule;
using Lines = std::vector<std::string>;

float advance(int32_t ch)
{
    if (ch == ' ') return 5.0f;
    if (ch == '-') return 4.0f;
    if (ch >= 0x3000) return 20.0f;
    return 10.0f;
}

Lines breakText(const std::string &text, float width, BreakRule rule = BreakRule::Western)
{
    return freetype::breakLines(text, width, rule, advance);
}

struct Case {
    const char *what;
    std::string text;
    float width;
    BreakRule rule;
    Lines lines;
};

TEST(TextLayout, BreaksLinesByTheRulesOfEachScript)
{
    const Case cases[] = {
        // Without wrapping only line feeds end lines, and the last line always counts.
        {"two line feeds", "ab\ncd\nef", 0, BreakRule::Western, {"ab", "cd", "ef"}},
        {"final line feed", "ab\n", 0, BreakRule::Western, {"ab", ""}},
        {"empty text", "", 0, BreakRule::Western, {""}},
        {"negative width wraps nothing", "aaaa aaaa", -5, BreakRule::Western, {"aaaa aaaa"}},
        {"nothing after a zero byte", std::string("ab\0cd", 5), 0, BreakRule::Western, {"ab"}},
        // English: break before a space; the space goes with its width.
        {"words split at the space", "abc def", 50, BreakRule::Western, {"abc", "def"}},
        {"words that fit stay", "abc def", 65, BreakRule::Western, {"abc def"}},
        {"spaces at the break are dropped", "abc   def", 40, BreakRule::Western, {"abc", "def"}},
        {"the second line's width excludes the spaces", "ab cd ef", 55, BreakRule::Western, {"ab cd", "ef"}},
        {"an overflowing space starts nothing", "abcd efg", 40, BreakRule::Western, {"abcd", "efg"}},
        {"a long word breaks at the overflow", "abcdefg", 30, BreakRule::Western, {"abc", "def", "g"}},
        {"a line's first character is always taken", "abc", 5, BreakRule::Western, {"a", "b", "c"}},
        {"a line feed resets the line", "abc\ndef ghi", 70, BreakRule::Western, {"abc", "def ghi"}},
        // Soft breaks (byte 1): a hyphen is added when the break is used, and
        // only a break whose hyphen fits counts.
        {"a used soft break ends with a hyphen", "abc\x01" "def", 40, BreakRule::Western, {"abc\x01-", "def"}},
        {"a soft break whose hyphen does not fit", "abc\x01" "def", 33, BreakRule::Western, {"abc\x01", "def"}},
        {"a later space replaces a soft break", "ab\x01" "cd ef", 50, BreakRule::Western, {"ab\x01" "cd", "ef"}},
        // Invalid bytes stay in the line and have no width.
        {"an invalid byte has no width", "ab\xff" "c", 30, BreakRule::Western, {"ab\xff" "c"}},
        {"an invalid byte is no space", "ab \xff" "cd", 40, BreakRule::Western, {"ab", "\xff" "cd"}},
        // Japanese: between any two characters, except the kinsoku pairs and ASCII runs.
        {"ja breaks between ideographs", "日本語", 45, BreakRule::Japanese, {"日本", "語"}},
        {"ja keeps ASCII runs together", "日abcd", 45, BreakRule::Japanese, {"日", "abcd"}},
        {"ja: a space is an ordinary character", "日ab cd", 45, BreakRule::Japanese, {"日ab ", "cd"}},
        {"ja: a small kana never begins a line", "日本っ", 45, BreakRule::Japanese, {"日", "本っ"}},
        {"ja: a closing bracket never begins a line", "日本」", 45, BreakRule::Japanese, {"日", "本」"}},
        {"ja: an opening bracket never ends a line", "日「本", 45, BreakRule::Japanese, {"日", "「本"}},
        {"ja: two ellipses stay together", "日本……", 55, BreakRule::Japanese, {"日本", "……"}},
        {"ja: an ideographic full stop stays", "本日。", 45, BreakRule::Japanese, {"本", "日。"}},
        // Chinese: its own sets; the full-width comma may not begin a line.
        {"zh breaks between ideographs", "中文字", 45, BreakRule::Chinese, {"中文", "字"}},
        {"zh: a full-width comma never begins a line", "中文，", 45, BreakRule::Chinese, {"中", "文，"}},
        {"zh: an opening quote never ends a line", "中“文", 45, BreakRule::Chinese, {"中", "“文"}},
        {"zh keeps ASCII words together", "中ab", 35, BreakRule::Chinese, {"中", "ab"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(breakText(c.text, c.width, c.rule), c.lines) << c.what;
    }
}

TEST(TextLayout, LanguageCodesChooseTheRule)
{
    EXPECT_EQ(freetype::BreakRuleFor("ja"), BreakRule::Japanese);
    EXPECT_EQ(freetype::BreakRuleFor("ja-JP"), BreakRule::Western);
    EXPECT_EQ(freetype::BreakRuleFor("zh-Hans"), BreakRule::Chinese);
    EXPECT_EQ(freetype::BreakRuleFor("zh"), BreakRule::Chinese);
    EXPECT_EQ(freetype::BreakRuleFor(""), BreakRule::Western);
    EXPECT_EQ(freetype::BreakRuleFor("de"), BreakRule::Western);
}

std::string ReadFont(const char *name)
{
    std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text measured again answers as the first time; a font cleaned and its id
// given to another face measures that face, not what the old one kept.
TEST(TextLayout, MeasuresAreKeptWhileTheirFontLives)
{
    const std::string sans = ReadFont("DejaVuSans.ttf"), mono = ReadFont("DejaVuSansMono.ttf");
    ASSERT_GT(sans.size(), 1000u);
    ASSERT_GT(mono.size(), 1000u);
    const std::string text = "Wide iii and more words to wrap";

    freetype::font_data first;
    first.init(sans.data(), static_cast<int>(sans.size()), 12.0f, false);
    ASSERT_NE(first.font, 0);
    const Pointf oneLine = freetype::measurePrintLines(first, 0, text);
    const Pointf wrapped = freetype::measurePrintLines(first, 80, text);
    EXPECT_EQ(oneLine.x, font_text_width(first.font, text.c_str(), first.fontsize));
    EXPECT_EQ(oneLine.y, first.lineHeight);
    EXPECT_GT(wrapped.y, 2 * first.lineHeight);
    EXPECT_LE(wrapped.x, 80.0f);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(freetype::measurePrintLines(first, 0, text), oneLine);
        EXPECT_EQ(freetype::measurePrintLines(first, 80, text), wrapped);
        freetype::ageCache();
    }
    const int id = first.font;
    first.clean();

    freetype::font_data second;
    second.init(mono.data(), static_cast<int>(mono.size()), 12.0f, false);
    ASSERT_EQ(second.font, id) << "the engine gives the freed id again";
    const Pointf monoLine = freetype::measurePrintLines(second, 0, text);
    EXPECT_EQ(monoLine.x, font_text_width(second.font, text.c_str(), second.fontsize));
    EXPECT_NE(monoLine.x, oneLine.x);
    second.clean();
}

}  // namespace

}  // namespace TextLayout_test
