#pragma once

#include "CEvent.h"
#include "UserInterface/FocusWindow.h"
#include "UserInterface/WindowFrame.h"

#include <string>
#include <vector>

// The command prompt of the in-game console: a framed window with a title
// line and the typed line, a history recalled with the Up key, and the
// confirmed line handed to its owner by GetInput.
class InputBox : public FocusWindow {
public:
    InputBox() = default;
    ~InputBox() override;
    InputBox(const InputBox &) = delete;
    InputBox &operator=(const InputBox &) = delete;

    void OnInit();
    // Opens with an empty line; the history survives between openings.
    void StartInput();
    void StopInput();
    // The line once confirmed or cancelled (empty after a cancel), closing
    // the box; otherwise empty, changing nothing.
    std::string GetInput();
    void TextInput(int ch);
    // The prompt edits only at the end of its line.
    void TextEvent(CEvent::TextEvent event);
    void OnRender() override;
    // Up recalls the history, stepping back and wrapping; never handled.
    bool KeyDown(SDLKey sym) override;
    // Always handled, so that no key released over the prompt acts elsewhere.
    bool KeyUp(SDLKey sym) override;

    void SetInvertCaps(bool invert) { bInvertCaps = invert; }
    void SetMainText(const std::string &text) { mainText = text; }

    WindowFrame *textBox = nullptr;
    std::string mainText;
    bool bDone = false;
    bool bInvertCaps = false;
    std::string inputText;
    // Oldest first.
    std::vector<std::string> lastInputs;
    int lastInputIndex = 0;
};
