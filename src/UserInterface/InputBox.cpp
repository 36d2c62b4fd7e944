/*
 * Keeps one line of text, edited only at its end, and draws it under a prompt in a frame.
 * StartInput opens the box and turns on text input, after which the owner passes in characters and
 * edit events. A confirm or cancel only marks the line done; the next GetInput closes the box and
 * hands the line over.
 */
#include "UserInterface/InputBox.h"

#include "UserInterface/TextInput.h"
#include "Utilities/freetype.h"

#include <quarn/input.h>

namespace {

// More lines than this and the history starts over.
const size_t HISTORY_LIMIT = 50;

}  // namespace

InputBox::~InputBox() { delete textBox; }

void InputBox::OnInit()
{
    delete textBox;
    textBox = new WindowFrame(0, 0, 530, 260);
    mainText = "Command Prompt:";
}

void InputBox::StartInput()
{
    inputText.clear();
    bDone = false;
    bOpen = true;
    if (!mainText.empty() && input_text_uses_custom_interface()) {
        input_text_enable_with_prompt("", mainText.c_str());
    } else {
        input_text_enable();
    }
    // Opening seeds an empty history, so Up has a line to recall, and points the index at the
    // newest entry.
    if (lastInputs.empty()) lastInputs.push_back("LOAD PIRATE");
    lastInputIndex = static_cast<int>(lastInputs.size()) - 1;
}

void InputBox::StopInput()
{
    bOpen = false;
    input_text_disable();
}

std::string InputBox::GetInput()
{
    if (!bDone || !bOpen) return std::string();
    bOpen = false;
    input_text_disable();
    return inputText;
}

void InputBox::TextInput(int ch)
{
    if (ch < 128 && bInvertCaps) {
        if (ch >= 'A' && ch <= 'Z') {
            ch += 'a' - 'A';
        } else if (ch >= 'a' && ch <= 'z') {
            ch -= 'a' - 'A';
        }
    }
    AppendUtf8(inputText, ch);
}

void InputBox::TextEvent(CEvent::TextEvent event)
{
    switch (event) {
    case CEvent::TEXT_CONFIRM:
        bDone = true;
        // Tested before the push, so the history can reach 51 lines; the next confirm then leaves
        // only its own line.
        if (lastInputs.size() > HISTORY_LIMIT) lastInputs.clear();
        lastInputs.push_back(inputText);
        break;
    case CEvent::TEXT_CANCEL:
        inputText.clear();
        bDone = true;
        break;
    case CEvent::TEXT_CLEAR:
        inputText.clear();
        break;
    case CEvent::TEXT_BACKSPACE: {
        // Steps back over UTF-8 continuation bytes, 0x80 to 0xBF, to the character's first byte:
        // an é, C3 A9, goes whole. An empty line stays empty.
        size_t cut = inputText.size();
        while (cut > 0) {
            --cut;
            const unsigned char byte = static_cast<unsigned char>(inputText[cut]);
            if (byte < 0x80 || byte > 0xBF) break;
        }
        inputText.erase(cut);
        break;
    }
    default:
        break;
    }
}

bool InputBox::KeyDown(SDLKey sym)
{
    if (sym != SDLK_UP || lastInputs.empty()) return false;
    // A confirm that emptied the history leaves the index past its end.
    const int last = static_cast<int>(lastInputs.size()) - 1;
    if (lastInputIndex > last) lastInputIndex = last;
    if (lastInputIndex < 0) lastInputIndex = last;
    inputText = lastInputs[lastInputIndex];
    // With three lines, repeated presses show entries 2, 1, 0, then 2 again.
    --lastInputIndex;
    if (lastInputIndex < 0) lastInputIndex = last;
    return false;
}

bool InputBox::KeyUp(SDLKey) { return true; }

void InputBox::OnRender()
{
    if (!bOpen) return;
    if (textBox) textBox->Draw(326, 210);
    const Pointf below = freetype::easy_printAutoNewlines(8, 351, 265, 490, mainText);
    freetype::easy_printAutoNewlines(8, 351, below.y + 10.0f, 490, inputText);
}
