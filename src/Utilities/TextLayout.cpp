// Line breaking: where a text may end a line in each script, and the
// greedy fill of lines up to a width.

#include "Utilities/freetype.h"

#include "Utilities/Globals.h"

#include <quarn/strutil.h>

#include <cstring>
#include <unordered_set>

namespace freetype {
namespace {

using CharSet = std::unordered_set<int32_t>;

// Looked up with the character after a possible break, so the full stop 0x3002 stays with the text
// before it. Like the other sets, it is built on the first call and shared from then on.
const CharSet &jaNoStart()
{
    static const CharSet set = {
        0x002C, 0x0029, 0xFF09, 0x005D, 0xFF3D, 0x007D, 0xFF5D, 0x3001, 0x3015, 0x3009, 0x300B, 0x300D,
        0x300F, 0x3011, 0x3019, 0x3017, 0x301F, 0x2019, 0x201D, 0xFF60, 0x00BB, 0x30FD, 0x30FE, 0x30FC,
        0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3, 0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6,
        0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E, 0x3095, 0x3096,
        0x31F0, 0x31F1, 0x31F3, 0x31F2, 0x31F3, 0x31F4, 0x31F5, 0x31F6, 0x31F7, 0x31F8, 0x31F9, 0x31FA,
        0x31FB, 0x31FC, 0x31FD, 0x31FE, 0x31FF, 0x3005, 0x303B, 0x002D, 0xFF0D, 0x2010, 0x30A0, 0x2013,
        0x301C, 0x003F, 0x0021, 0x203C, 0x2047, 0x2048, 0x2049, 0x30FB, 0x003A, 0xFF1A, 0x003B, 0xFF1B,
        0x3002, 0x002E, 0xFF0E, 0x00B0, 0x00A2, 0x2032, 0x2033, 0x2030, 0x2103, 0x2113, 0x33CB,
    };
    return set;
}

// Looked up with the character before a possible break: an opening bracket such as 0x300C moves
// down with what it opens.
const CharSet &jaNoEnd()
{
    static const CharSet set = {
        0x0028, 0xFF08, 0x005B, 0xFF3B, 0x007B, 0xFF5B, 0x3014, 0x3008, 0x300A, 0x300C,
        0x300E, 0x3010, 0x3018, 0x3016, 0x301D, 0x2018, 0x201C, 0xFF5F, 0x00AB, 0x00A5,
        0xFFE5, 0x00A3, 0x0024, 0xFF04, 0x0023, 0xFF03, 0x20AC, 0x2116,
    };
    return set;
}

// A break is barred only when both neighbours are in this set, so two 0x2026 in a row stay
// together.
const CharSet &jaInseparable()
{
    static const CharSet set = {0x2014, 0x2026, 0x2025, 0x3033, 0x3034, 0x3035};
    return set;
}

const CharSet &zhNoStart()
{
    static const CharSet set = {
        0x0021, 0x0025, 0x0029, 0x002C, 0x002E, 0x003A, 0x003B, 0x003F, 0x005D, 0x007D, 0x00A2,
        0x00B0, 0x00B7, 0x2019, 0x201D, 0x2020, 0x2021, 0x203A, 0x2103, 0x2236, 0x3001, 0x3002,
        0x3003, 0x3006, 0x3015, 0x3017, 0x301E, 0xFE5A, 0xFE5C, 0xFF01, 0xFF02, 0xFF05, 0xFF07,
        0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF01, 0xFF3D, 0xFF5D, 0xFF5E,
    };
    return set;
}

// 0x00B7 and 0xFF0E are in zhNoStart as well, so neither side of them offers a break.
const CharSet &zhNoEnd()
{
    static const CharSet set = {
        0x0024, 0x0028, 0x00A3, 0x00A5, 0x00B7, 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
        0x3014, 0x3016, 0x301D, 0xFE59, 0xFE5B, 0xFF04, 0xFF08, 0xFF0E, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5,
    };
    return set;
}

bool isAsciiGraphic(int32_t ch)
{
    return ch >= 0x21 && ch <= 0x7E;
}

// Whether a line may end between prev and ch (prev is not a line start).
bool mayBreakBetween(BreakRule rule, int32_t prev, int32_t ch)
{
    switch (rule) {
    case BreakRule::Japanese:
        // Keeps Latin words and numbers whole; a space is not graphic here, so a break beside one
        // is still possible.
        if (isAsciiGraphic(prev) && isAsciiGraphic(ch)) return false;
        if (jaNoEnd().count(prev) || jaNoStart().count(ch)) return false;
        return !(jaInseparable().count(prev) && jaInseparable().count(ch));
    case BreakRule::Chinese:
        if (isAsciiGraphic(prev) && isAsciiGraphic(ch)) return false;
        return !(zhNoEnd().count(prev) || zhNoStart().count(ch));
    case BreakRule::Western:
        break;
    }
    // Only the first space of a run offers a break, and it lies before that space, so breakLines
    // can drop the run.
    return ch == ' ' && prev != ' ';
}

constexpr int32_t SOFT_BREAK = 0x01;

}  // namespace

BreakRule BreakRuleFor(const std::string &language)
{
    // Japanese must match exactly, while any name starting with "zh", such as "zh-CN", takes the
    // Chinese rule.
    if (language == "ja") return BreakRule::Japanese;
    if (language.rfind("zh", 0) == 0) return BreakRule::Chinese;
    return BreakRule::Western;
}

// Reads one character at a time, remembering the latest permitted break and the width up to it; on
// overflow the line is cut there and the remainder carried over. A maxWidth of 0 or less splits at
// newlines only. Empty input gives one empty line, and a final newline adds one.
std::vector<std::string> breakLines(const std::string &input, float maxWidth, BreakRule rule,
                                    const std::function<float(int32_t)> &advance)
{
    // The engine sees texts as C strings: nothing after a zero byte is drawn.
    const char *const text = input.c_str();
    const size_t length = std::strlen(text);
    const bool wrap = maxWidth > 0.0f;
    const float spaceAdvance = advance(' ');
    const float hyphenAdvance = advance('-');

    std::vector<std::string> lines;
    size_t lineStart = 0;
    size_t pos = 0;
    int32_t prev = 0;
    float width = 0.0f;
    bool hasBreak = false;
    size_t breakPos = 0;
    float breakWidth = 0.0f;
    bool breakHyphen = false;

    for (;;) {
        if (pos >= length) {
            lines.emplace_back(text + lineStart, pos - lineStart);
            return lines;
        }
        const size_t charStart = pos;
        const char *cursor = text + pos;
        const int32_t ch = utf8_read(&cursor);
        pos = static_cast<size_t>(cursor - text);

        // Such bytes add no width but stay in the line, which is copied by byte positions.
        if (ch < 0) {
            prev = -1;
            continue;
        }
        if (ch == '\n') {
            lines.emplace_back(text + lineStart, charStart - lineStart);
            lineStart = pos;
            prev = 0;
            width = 0.0f;
            hasBreak = false;
            continue;
        }
        if (ch == SOFT_BREAK) {
            prev = ch;
            // The hyphen must fit too; otherwise an earlier break, if there is one, stays in
            // force.
            if (wrap && width + hyphenAdvance <= maxWidth) {
                hasBreak = true;
                breakPos = pos;
                breakWidth = width;
                breakHyphen = true;
            }
            continue;
        }
        if (!wrap) {
            prev = ch;
            continue;
        }
        if (prev != 0 && mayBreakBetween(rule, prev, ch)) {
            hasBreak = true;
            breakPos = charStart;
            breakWidth = width;
            breakHyphen = false;
        }
        const float charAdvance = advance(ch);
        prev = ch;
        // The first test lets a line take one character wider than maxWidth; without it an empty
        // line would come before that character.
        if (width <= 0.0f || width + charAdvance <= maxWidth) {
            width += charAdvance;
            continue;
        }

        // With no break remembered, a word longer than the line is cut just before this character.
        if (!hasBreak) {
            breakPos = charStart;
            breakWidth = width;
            breakHyphen = false;
        }
        std::string line(text + lineStart, breakPos - lineStart);
        if (breakHyphen) line += '-';
        lines.push_back(std::move(line));

        size_t next = breakPos;
        int spaces = 0;
        while (next < length && text[next] == ' ') {
            next++;
            spaces++;
        }
        lineStart = next;
        if (next >= pos) {
            // The character that overflowed was one of the spaces dropped at the break.
            pos = next;
            width = 0.0f;
            prev = ' ';
        } else {
            // The text between the break and this character is already measured. With advances of
            // 10 and maxWidth 50, "abc defg" overflows at "e" with width 50 and breakWidth 30; one
            // space is dropped, and 50 - 30 - 10 + 10 leaves 20 for "de".
            width = width - breakWidth - static_cast<float>(spaces) * spaceAdvance + charAdvance;
        }
        hasBreak = false;
    }
}

// The language is read on each call, so lines made before a language change keep their old breaks.
std::vector<std::string> formatLines(const font_data &font, const std::string &text, float maxWidth)
{
    const int id = font.font;
    const float size = font.fontsize;
    return breakLines(text, maxWidth, BreakRuleFor(Globals::Library.GetLanguage()),
                      [id, size](int32_t ch) { return font_char_advance(id, ch, size); });
}

}  // namespace freetype
