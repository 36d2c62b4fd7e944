// Breaks arbitrary bytes into lines under each script's rule.  The first byte
// picks the rule and the width; the layout may only drop spaces and line
// feeds and add hyphens, so everything else must come out in order.  A line
// feed is any sequence the decoder reads as one, overlong forms included.
#include "Utilities/freetype.h"

#include <quarn/strutil.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

// Widths from 0 to 11, zero-width characters included.
float advance(int32_t ch)
{
    return static_cast<float>((static_cast<uint32_t>(ch) * 2654435761u >> 28) % 12);
}

// The text (up to a zero byte) with every sequence read as a line feed written as one byte.
std::string plain_line_feeds(const std::string &text)
{
    std::string out;
    const char *p = text.c_str();
    while (*p) {
        const char *start = p;
        const int32_t ch = utf8_read(&p);
        if (ch == '\n')
            out += '\n';
        else
            out.append(start, p);
    }
    return out;
}

std::string without_breaks(const std::string &text)
{
    std::string out;
    for (char c : plain_line_feeds(text)) {
        if (c != ' ' && c != '\n' && c != '-') out += c;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const freetype::BreakRule rules[] = {freetype::BreakRule::Western, freetype::BreakRule::Japanese,
                                         freetype::BreakRule::Chinese};
    const freetype::BreakRule rule = rules[data[0] % 3];
    const float width = static_cast<float>(data[0] / 3) - 10.0f;
    const std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string shown(text.c_str());  // nothing after a zero byte

    const std::vector<std::string> lines = freetype::breakLines(text, width, rule, advance);
    require(!lines.empty());
    // Each line is decoded on its own, as it starts where a character does: joined
    // lines could make a sequence of their own (C0 | 8A reads as a line feed).
    std::string kept;
    std::string rebuilt;
    for (size_t i = 0; i < lines.size(); i++) {
        require(plain_line_feeds(lines[i]).find('\n') == std::string::npos);
        kept += without_breaks(lines[i]);
        rebuilt += (i ? "\n" : "") + lines[i];
    }
    require(kept == without_breaks(shown));
    if (width <= 0.0f) require(rebuilt == plain_line_feeds(shown));
    return 0;
}
