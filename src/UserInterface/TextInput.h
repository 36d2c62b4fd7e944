#pragma once

#include "CEvent.h"
#include "Utilities/Point.h"
#include "Utilities/TimerHelper.h"

#include <string>
#include <vector>

// A one-line field editing a list of code points with a caret, a length limit
// and a class of admitted characters.  Characters and editing commands come
// from the application's text input; the field switches the platform's text
// input on and off itself.
class TextInput {
public:
    enum AllowedCharType {
        ALLOW_ASCII = 0,
        // Printable ASCII plus the letters of the current text language.
        ALLOW_LANGUAGE = 1,
        ALLOW_ANY = 2,
    };

    // A negative max never limits the length.
    TextInput(int max, AllowedCharType allowedChars, const std::string &prompt);

    // Active, with the caret at the end of the text.
    void Start();
    void Stop();
    // Meant for a stopped field: the caret stays where it was.  Bytes that do
    // not decode are skipped.
    void SetText(const std::string &newText);
    std::string GetText() const;
    // Code points [start, end) as UTF-8; a negative end, or one past the
    // text, means the end of the text.
    std::string GetUTF8(int start, int end) const;
    bool GetActive() const { return bActive; }
    void OnTextInput(int ch);
    void OnTextEvent(CEvent::TextEvent event);
    // Caret blink: the caret shows at once after it moved.
    void OnLoop();
    // Centred on position.x in the font `size`.
    void OnRender(int size, Point position);

    // Whether ch may be typed into a field of that class in the current
    // language.
    static bool IsAllowed(int ch, AllowedCharType allowed);

    std::string prompt;
    std::vector<int> text;
    // Kept for owners; the field itself never touches it.
    std::vector<int> oldText;
    int pos = 0;
    int lastPos = 0;
    bool bActive = false;
    AllowedCharType allowedChars;
    int maxChars;
    // One second of game time, looping.
    TimerHelper blinker;

private:
    // A text set while the field was active may have left the caret beyond
    // its end; edits never insert or erase out of range.
    void ClampCaret();
};

// Appends one code point encoded as UTF-8 (one to four bytes).
void AppendUtf8(std::string &out, int ch);
