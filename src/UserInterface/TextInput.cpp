/*
 * Edits a line of text kept as code points, so the caret index and the length limit count
 * characters rather than bytes; UTF-8 appears only where text enters or leaves. Start activates
 * the field and the platform's text input, and typed characters and editing events are dropped
 * until then. Inserting and erasing first pull the caret back into range, since the text can be
 * replaced beneath it. The loop step runs the blink timer that rendering reads to decide whether
 * the caret shows.
 */
#include "UserInterface/TextInput.h"

#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/freetype.h"

#include <quarn/input.h>
#include <quarn/strutil.h>

#include <unordered_set>

namespace {

// The letters of the languages written in Latin or Cyrillic script beyond
// ASCII, with their quotation marks and the euro sign.
const std::unordered_set<int> &OtherLanguageChars()
{
    // Built once, on the first call, and shared by all fields afterwards.
    static const std::unordered_set<int> chars = [] {
        std::unordered_set<int> set;
        const int ranges[][2] = {{0xA0, 0xA1},   {0xAB, 0xAB},     {0xBB, 0xBB},     {0xBF, 0x17E},
                                 {0x401, 0x401}, {0x410, 0x44F},   {0x451, 0x451},   {0x201D, 0x201E},
                                 {0x20AC, 0x20AC}};
        for (const auto &r : ranges) {
            for (int c = r[0]; c <= r[1]; ++c) set.insert(c);
        }
        return set;
    }();
    return chars;
}

// Both ends of a range are included.
bool InRanges(int ch, std::initializer_list<std::pair<int, int>> ranges)
{
    for (const auto &[lo, hi] : ranges) {
        if (ch >= lo && ch <= hi) return true;
    }
    return false;
}

// Chinese matches by prefix, so a longer code starting with "zh" counts too, while Japanese needs
// exactly "ja". Neither falls through to the letter set, so é (0xE9) is refused there and accepted
// for other languages.
bool LanguageAllows(int ch)
{
    const std::string language = Globals::Library.GetLanguage();
    if (language.compare(0, 2, "zh") == 0) return InRanges(ch, {{0x2000, 0x206F}, {0x3000, 0x3000}, {0x4E00, 0x9FFF}});
    if (language == "ja") {
        return InRanges(ch, {{0x2000, 0x27FF}, {0x3000, 0x30FF}, {0x4E00, 0x9FFF}, {0xFF00, 0xFF9F}});
    }
    return OtherLanguageChars().count(ch) != 0;
}

}  // namespace

// The lead byte carries the length marker and the top bits, each following byte six more. The euro
// sign 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string &out, int ch)
{
    const unsigned c = static_cast<unsigned>(ch);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18 & 0x07));
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

TextInput::TextInput(int max, AllowedCharType allowedChars, const std::string &prompt)
    : prompt(prompt), allowedChars(allowedChars), maxChars(max), blinker(1000, 1000)
{
    blinker.SetLoop(true);
    blinker.Start(-1);
}

void TextInput::Start()
{
    bActive = true;
    pos = static_cast<int>(text.size());
    const std::string current = GetText();
    // The prompt is handed over only when the platform shows its own input interface; otherwise
    // OnRender draws it in front of the text.
    if (!prompt.empty() && input_text_uses_custom_interface()) {
        input_text_enable_with_prompt(current.c_str(), prompt.c_str());
    } else {
        input_text_enable_with_default_text(current.c_str());
    }
}

void TextInput::Stop()
{
    bActive = false;
    input_text_disable();
}

// Applies neither the length limit nor the character class; only typed characters are held to
// those.
void TextInput::SetText(const std::string &newText)
{
    text.clear();
    const char *p = newText.c_str();
    while (*p) {
        const int32_t ch = utf8_read(&p);
        if (ch > 0) text.push_back(ch);
    }
}

std::string TextInput::GetText() const { return GetUTF8(0, -1); }

// A negative start counts as 0, and a start at or beyond the end gives an empty string.
std::string TextInput::GetUTF8(int start, int end) const
{
    const int size = static_cast<int>(text.size());
    if (end < 0 || end > size) end = size;
    std::string out;
    for (int i = start < 0 ? 0 : start; i < end; ++i) AppendUtf8(out, text[i]);
    return out;
}

bool TextInput::IsAllowed(int ch, AllowedCharType allowed)
{
    if (allowed == ALLOW_ANY) return true;
    // Printable ASCII passes in each class; control characters such as a newline pass only with
    // ALLOW_ANY.
    if (ch >= 32 && ch <= 126) return true;
    return allowed == ALLOW_LANGUAGE && LanguageAllows(ch);
}

void TextInput::ClampCaret()
{
    if (pos > static_cast<int>(text.size())) pos = static_cast<int>(text.size());
    if (pos < 0) pos = 0;
}

void TextInput::OnTextInput(int ch)
{
    if (!bActive) return;
    // A full field drops the new character and keeps its text.
    if (maxChars >= 0 && static_cast<int>(text.size()) >= maxChars) return;
    if (!IsAllowed(ch, allowedChars)) return;
    ClampCaret();
    // Inserts at the caret, which then moves past it: "ac" with the caret at 1 and a typed b gives
    // "abc" with the caret at 2.
    text.insert(text.begin() + pos, ch);
    ++pos;
}

void TextInput::OnTextEvent(CEvent::TextEvent event)
{
    if (!bActive) return;
    ClampCaret();
    const int size = static_cast<int>(text.size());
    switch (event) {
    // Both commands only stop the field and keep the text as typed; restoring an earlier text on
    // cancel is up to the owner.
    case CEvent::TEXT_CONFIRM:
    case CEvent::TEXT_CANCEL:
        Stop();
        break;
    case CEvent::TEXT_CLEAR:
        text.clear();
        pos = 0;
        break;
    case CEvent::TEXT_BACKSPACE:
        if (pos > 0) {
            // Removes the character left of the caret, whereas delete removes the one at the caret
            // and leaves pos alone.
            text.erase(text.begin() + pos - 1);
            --pos;
        }
        break;
    case CEvent::TEXT_DELETE:
        if (pos < size) text.erase(text.begin() + pos);
        break;
    case CEvent::TEXT_LEFT:
        if (pos > 0) --pos;
        break;
    case CEvent::TEXT_RIGHT:
        if (pos < size) ++pos;
        break;
    case CEvent::TEXT_HOME:
        pos = 0;
        break;
    case CEvent::TEXT_END:
        pos = size;
        break;
    }
}

void TextInput::OnLoop()
{
    if (pos != lastPos) blinker.SetCurrentTime(0.0f);
    lastPos = pos;
    blinker.Update();
    blinker.Done();
}

void TextInput::OnRender(int size, Point position)
{
    const bool custom = input_text_uses_custom_interface() != 0;
    const std::string shown = custom ? GetText() : prompt + GetText();
    const Pointf start = freetype::easy_printCenter(size, static_cast<float>(position.x),
                                                    static_cast<float>(position.y), shown);
    if (!CEvent::IsKeyboardPresent() || !bActive) return;
    // The caret shows during the first half of each blink period.
    if (!(blinker.CurrentTime() / blinker.CurrentGoal() < 0.5f)) return;
    // Has to include the prompt exactly when the drawn string does, or the caret would be off by
    // the prompt's width.
    const std::string before = (custom ? std::string() : prompt) + GetUTF8(0, pos);
    const Pointf extent = freetype::easy_measurePrintLines(size, 0, 0, 1000, before);
    const GL_Color yellow(COLOR_YELLOW.r / 255.0f, COLOR_YELLOW.g / 255.0f, COLOR_YELLOW.b / 255.0f, 1.0f);
    // The bar is 2 wide and ends where the text before the caret ends: a start of 200 and an
    // extent of 50 put it at 248 to 250.
    CSurface::GL_DrawRect(start.x + extent.x - 2.0f, start.y + 0.1f * extent.y, 2.0f, 0.8f * extent.y, yellow);
}
