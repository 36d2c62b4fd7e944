/*
 * Splits a crew name into words and narrows it down step by step, asking the caller's function for
 * each width, since only the caller knows the font.
 */
#include "Gameplay/World/NameFitting.h"

#include <vector>

namespace {

constexpr int LABEL_WIDTH = 49;

// The length of the word separator at `i` (a blank, U+00B7 or U+30FB), 0 for none.
size_t SeparatorAt(const std::string &text, size_t i)
{
    // `i` must lie inside the text; a separator cut off at the end does not match.
    if (text[i] == ' ') return 1;
    if (text.compare(i, 2, "\xC2\xB7") == 0) return 2;
    if (text.compare(i, 3, "\xE3\x83\xBB") == 0) return 3;
    return 0;
}

}  // namespace

std::string FitCrewName(const std::string &name, const std::function<int(const std::string &)> &width)
{
    if (width(name) <= LABEL_WIDTH) return name;
    std::vector<std::string> words;
    std::string word;
    for (size_t i = 0; i < name.size();) {
        if (const size_t separator = SeparatorAt(name, i)) {
            // Skips the empty words that neighbouring separators would leave.
            if (!word.empty()) words.push_back(word);
            word.clear();
            i += separator;
        } else {
            word += name[i++];
        }
    }
    if (!word.empty()) words.push_back(word);
    if (words.empty()) return name;
    if (width(words.back()) < LABEL_WIDTH) return words.back();

    size_t narrowest = 0;
    int narrowestWidth = width(words[0]);
    for (size_t i = 1; i < words.size(); ++i) {
        const int w = width(words[i]);
        // On a tie the earlier word stays.
        if (w < narrowestWidth) {
            narrowest = i;
            narrowestWidth = w;
        }
    }
    std::string shortest = words[narrowest];
    if (narrowestWidth > LABEL_WIDTH) {
        // The difference of two measurements includes the gap before a dot: widths 5 and 2 give 3,
        // leaving 46 pixels for the letters.
        const int dot = width("..") - width(".");
        while (!shortest.empty() && width(shortest) > LABEL_WIDTH - dot) {
            // Whole characters only: a cut sequence would not draw.
            while (shortest.size() > 1 && (static_cast<unsigned char>(shortest.back()) & 0xC0) == 0x80) {
                shortest.pop_back();
            }
            shortest.pop_back();
        }
        shortest += ".";
    }
    return shortest;
}
