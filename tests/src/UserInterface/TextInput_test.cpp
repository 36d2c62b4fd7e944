// labels: unit
// The one-line text field and the command prompt without a display: which
// characters each class admits in each language, the length limit, editing
// at the caret, UTF-8 in and out, and the prompt's line, case swap and
// history.

#include "UserInterface/InputBox.h"
#include "UserInterface/TextInput.h"
#include "Utilities/Globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TextInput_test {

namespace {

using Codes = std::vector<int>;

// Cases change the process-wide language in Globals::Library, which ALLOW_LANGUAGE consults on
// each check, so it has to be put back after every test or one test's language would decide what
// the next one admits.
class TextField : public ::testing::Test {
protected:
    void TearDown() override { Globals::Library.SetLanguage(""); }

    // SetText comes before Start because Start is what puts the caret at the end of the text:
    // "abc" begins with pos 3. The field comes back active, so typing and editing events take
    // effect at once.
    static TextInput Started(int max, TextInput::AllowedCharType type, const std::string &text = "")
    {
        TextInput field(max, type, "");
        field.SetText(text);
        field.Start();
        return field;
    }
};

TEST_F(TextField, EachClassAdmitsItsCharactersInTheCurrentLanguage)
{
    // The rows sit on both sides of a set's edges where they can, such as 0x17E and 0x17F, or 31
    // and 127 around printable ASCII, so a range that is off by one fails here.
    const struct {
        const char *language;
        TextInput::AllowedCharType type;
        int ch;
        bool admitted;
    } cases[] = {
        {"ru", TextInput::ALLOW_LANGUAGE, 0x416, true},    // Cyrillic Zhe
        {"ru", TextInput::ALLOW_LANGUAGE, 0x17E, true},    // the last Latin letter of the set
        {"ru", TextInput::ALLOW_LANGUAGE, 0x17F, false},   // long s, just past it
        {"ru", TextInput::ALLOW_LANGUAGE, 0xA2, false},    // cent sign, between A1 and AB
        {"fr", TextInput::ALLOW_LANGUAGE, 0x20AC, true},   // euro sign
        {"fr", TextInput::ALLOW_LANGUAGE, 0x30A2, false},  // katakana A is no European letter
        {"ja", TextInput::ALLOW_LANGUAGE, 0x30A2, true},
        {"ja", TextInput::ALLOW_LANGUAGE, 0xFF9F, true},
        {"ja", TextInput::ALLOW_LANGUAGE, 0x416, false},
        {"zh-Hans", TextInput::ALLOW_LANGUAGE, 0x3000, true},
        {"zh-Hans", TextInput::ALLOW_LANGUAGE, 0x3001, false},
        {"zh-Hant", TextInput::ALLOW_LANGUAGE, 0x9FFF, true},  // any "zh" language
        {"zh-Hans", TextInput::ALLOW_LANGUAGE, 0x30A2, false},
        {"", TextInput::ALLOW_ASCII, 0xE9, false},
        {"", TextInput::ALLOW_ASCII, ' ', true},
        {"", TextInput::ALLOW_ASCII, '~', true},
        {"", TextInput::ALLOW_ASCII, 31, false},
        {"", TextInput::ALLOW_ASCII, 127, false},
        {"ja", TextInput::ALLOW_ASCII, 0x30A2, false},
        {"", TextInput::ALLOW_ANY, 0x1F600, true},
        {"", TextInput::ALLOW_ANY, 7, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "language '" << c.language << "', class " << c.type << ", U+"
                                          << std::hex << c.ch);
        Globals::Library.SetLanguage(c.language);
        // A max of -1 means no length limit, so a character missing from the text was refused by
        // its class and not by the limit.
        TextInput field = Started(-1, c.type);
        field.OnTextInput(c.ch);
        EXPECT_EQ(field.text, c.admitted ? Codes{c.ch} : Codes{});
    }
}

// The European set holds exactly 265 code points beyond printable ASCII.
TEST_F(TextField, TheEuropeanSetHoldsItsRangesAndNothingElse)
{
    Globals::Library.SetLanguage("de");
    int admitted = 0;
    // Counting starts at 127, just past '~', and each admitted code point adds 1 because the bool
    // converts to an int.
    for (int ch = 127; ch < 0x30000; ++ch) admitted += TextInput::IsAllowed(ch, TextInput::ALLOW_LANGUAGE);
    EXPECT_EQ(admitted, 265);
    // The total alone would still match if one letter were swapped for another, so these pin
    // single members of the set, among them both ends of the Cyrillic run 0x410 to 0x44F.
    for (int ch : {0xA0, 0xA1, 0xAB, 0xBB, 0xBF, 0x401, 0x410, 0x44F, 0x451, 0x201D, 0x201E}) {
        EXPECT_TRUE(TextInput::IsAllowed(ch, TextInput::ALLOW_LANGUAGE)) << std::hex << ch;
    }
}

TEST_F(TextField, TheLimitStopsTypingAtMaxCodePoints)
{
    // With a max of 12 the thirteenth character is dropped. Zero is a real limit that admits
    // nothing, while -1 lifts the limit, so all 300 stay.
    const struct {
        int max;
        int typed;
        size_t kept;
    } cases[] = {{12, 13, 12}, {12, 12, 12}, {0, 3, 0}, {-1, 300, 300}};
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "max " << c.max);
        TextInput field = Started(c.max, TextInput::ALLOW_ANY);
        // U+0416 takes two bytes in UTF-8, so 12 kept characters are 24 bytes: the limit counts
        // code points, not bytes.
        for (int i = 0; i < c.typed; ++i) field.OnTextInput(0x416);
        EXPECT_EQ(field.text.size(), c.kept);
        // A refused character must not move the caret either, or pos would run past the end of the
        // text.
        EXPECT_EQ(field.pos, static_cast<int>(c.kept));
    }
}

TEST_F(TextField, AnInactiveFieldIgnoresTypingAndEditing)
{
    // The field has not been started yet. SetText works regardless, since it is the owner's call,
    // but typed characters and edit events are dropped.
    TextInput field(-1, TextInput::ALLOW_ANY, "");
    field.SetText("ab");
    field.OnTextInput('c');
    field.OnTextEvent(CEvent::TEXT_CLEAR);
    EXPECT_EQ(field.GetText(), "ab");
    field.Start();
    EXPECT_TRUE(field.GetActive());
    EXPECT_EQ(field.pos, 2);
    field.Stop();
    EXPECT_FALSE(field.GetActive());
    field.OnTextInput('c');
    EXPECT_EQ(field.GetText(), "ab");
}

// Each row applies its events to "abc" with the caret at the end.
TEST_F(TextField, EditingMovesAndCutsAtTheCaret)
{
    using E = CEvent::TextEvent;
    // The expected caret matters as much as the text. In "delete inside" two lefts take it from 3
    // to 1, and the delete removes 'b' after it, leaving "ac" with the caret still at 1.
    const struct {
        const char *what;
        std::vector<E> events;
        const char *text;
        int pos;
    } cases[] = {
        {"backspace", {CEvent::TEXT_BACKSPACE}, "ab", 2},
        {"backspace at 0", {CEvent::TEXT_HOME, CEvent::TEXT_BACKSPACE}, "abc", 0},
        {"delete at the end", {CEvent::TEXT_DELETE}, "abc", 3},
        {"delete inside", {CEvent::TEXT_LEFT, CEvent::TEXT_LEFT, CEvent::TEXT_DELETE}, "ac", 1},
        {"left stops at 0", {CEvent::TEXT_LEFT, CEvent::TEXT_LEFT, CEvent::TEXT_LEFT, CEvent::TEXT_LEFT}, "abc", 0},
        {"right stops at the end", {CEvent::TEXT_HOME, CEvent::TEXT_RIGHT, CEvent::TEXT_RIGHT, CEvent::TEXT_RIGHT,
                                    CEvent::TEXT_RIGHT}, "abc", 3},
        {"home then end", {CEvent::TEXT_HOME, CEvent::TEXT_END}, "abc", 3},
        {"clear", {CEvent::TEXT_CLEAR}, "", 0},
        {"events above 8 do nothing", {static_cast<E>(9), CEvent::TEXT_LEFT, static_cast<E>(12)}, "abc", 2},
        {"confirm keeps the text", {CEvent::TEXT_CONFIRM, CEvent::TEXT_BACKSPACE}, "abc", 3},
        {"cancel keeps the text", {CEvent::TEXT_CANCEL, CEvent::TEXT_CLEAR}, "abc", 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TextInput field = Started(-1, TextInput::ALLOW_ANY, "abc");
        // Confirm and cancel switch the field off, so the backspace or clear that follows them in
        // the last two rows finds an inactive field and changes nothing.
        for (E e : c.events) field.OnTextEvent(e);
        EXPECT_EQ(field.GetText(), c.text);
        EXPECT_EQ(field.pos, c.pos);
    }
    // Typing goes in at the caret.
    TextInput field = Started(-1, TextInput::ALLOW_ANY, "ac");
    // The caret goes from 2 to 1, 'b' is inserted at index 1, and the caret steps past it to 2.
    field.OnTextEvent(CEvent::TEXT_LEFT);
    field.OnTextInput('b');
    EXPECT_EQ(field.GetText(), "abc");
    EXPECT_EQ(field.pos, 2);
    // Confirming switches the field off.
    field.OnTextEvent(CEvent::TEXT_CONFIRM);
    EXPECT_FALSE(field.GetActive());
}

TEST_F(TextField, TextIsCodePointsReadAndWrittenAsUtf8)
{
    TextInput field(-1, TextInput::ALLOW_ANY, "");
    // One, two, three and four bytes.
    const std::string mixed = "a\xD0\x96\xE2\x82\xAC\xF0\x9F\x98\x80";
    field.SetText(mixed);
    EXPECT_EQ(field.text, (Codes{'a', 0x416, 0x20AC, 0x1F600}));
    EXPECT_EQ(field.GetText(), mixed);
    // The arguments are code point indices with the end left out: 1 to 3 gives the second and
    // third characters, which are five bytes.
    EXPECT_EQ(field.GetUTF8(1, 3), "\xD0\x96\xE2\x82\xAC");
    // A negative end reads to the end of the text, an end past the text is cut to its size, and a
    // start beyond the end gives an empty string.
    EXPECT_EQ(field.GetUTF8(2, -1), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(field.GetUTF8(3, 99), "\xF0\x9F\x98\x80");
    EXPECT_EQ(field.GetUTF8(2, 1), "");
    // Bytes that do not decode are skipped.
    field.SetText("a\xFF" "b\x80" "c\xE2\x82");
    // The literal is split because a hex escape takes every hex digit after it, so 'b' and 'c'
    // would otherwise be read as part of the escape. The final E2 82 is a three-byte character
    // missing its last byte.
    EXPECT_EQ(field.text, (Codes{'a', 'b', 'c'}));
    // Typed code points come out the same way.
    field.Start();
    // 0x7FF is the last code point that fits two bytes, 0x800 the first that needs three, and
    // 0x10FFFF the highest there is. They land after "abc", hence the read from index 3.
    field.OnTextInput(0x7FF);
    field.OnTextInput(0x800);
    field.OnTextInput(0x10FFFF);
    EXPECT_EQ(field.GetUTF8(3, -1), "\xDF\xBF\xE0\xA0\x80\xF4\x8F\xBF\xBF");
}

// Owners stop the field, set its text and start it again; the caret only
// moves on Start.
TEST_F(TextField, SettingTheTextLeavesTheCaretUntilTheNextStart)
{
    TextInput field = Started(-1, TextInput::ALLOW_ANY, "abcd");
    field.Stop();
    field.SetText("x");
    // The caret is stale here: pos is 4 while the text holds one character. An owner has to call
    // Start again before relying on pos.
    EXPECT_EQ(field.pos, 4);
    field.Start();
    EXPECT_EQ(field.pos, 1);
    // Set while active, the text is shorter than the caret: edits stay in range.
    field.SetText("");
    // The caret is still 1 over an empty text, so inserting at pos as it stands would be out of
    // range.
    field.OnTextInput('y');
    field.OnTextEvent(CEvent::TEXT_BACKSPACE);
    field.OnTextEvent(CEvent::TEXT_BACKSPACE);
    EXPECT_EQ(field.GetText(), "");
}

/*------------------------------- The prompt -------------------------------*/

void Type(InputBox &box, const std::string &line)
{
    // The unsigned type keeps bytes above 127 from turning negative. Each byte is passed as a code
    // point of its own, so only ASCII lines arrive as written.
    for (unsigned char c : line) box.TextInput(c);
}

// One full round of the prompt. The confirm stores the line in the history, and GetInput then
// closes the box so that the next StartInput begins afresh; the returned line is not needed.
void Confirm(InputBox &box, const std::string &line)
{
    box.StartInput();
    Type(box, line);
    box.TextEvent(CEvent::TEXT_CONFIRM);
    box.GetInput();
}

TEST(CommandPrompt, TheLineIsHandedOverOnceConfirmedOrCancelled)
{
    InputBox box;
    EXPECT_EQ(box.GetInput(), "");
    box.StartInput();
    EXPECT_TRUE(box.bOpen);
    Type(box, "god");
    EXPECT_EQ(box.GetInput(), "") << "not confirmed yet";
    EXPECT_TRUE(box.bOpen);
    box.TextEvent(CEvent::TEXT_CONFIRM);
    // GetInput does two things once the line is done: it returns the text and closes the box, so a
    // caller gets each line a single time.
    EXPECT_EQ(box.GetInput(), "god");
    EXPECT_FALSE(box.bOpen);
    EXPECT_EQ(box.GetInput(), "") << "a closed box hands nothing over";

    box.StartInput();
    EXPECT_EQ(box.inputText, "") << "each opening starts an empty line";
    Type(box, "fuel");
    box.TextEvent(CEvent::TEXT_CANCEL);
    EXPECT_EQ(box.GetInput(), "");
    EXPECT_FALSE(box.bOpen);
    // "LOAD PIRATE" is the entry the history holds before anything has been confirmed.
    EXPECT_EQ(box.lastInputs, (std::vector<std::string>{"LOAD PIRATE", "god"})) << "a cancel adds no history";

    // Clear empties the line; the prompt edits only at its end.
    box.StartInput();
    Type(box, "ab");
    // Unlike TextInput, the prompt has no caret to move, so left and delete leave the line as it
    // is.
    box.TextEvent(CEvent::TEXT_LEFT);
    box.TextEvent(CEvent::TEXT_DELETE);
    EXPECT_EQ(box.inputText, "ab");
    box.TextEvent(CEvent::TEXT_CLEAR);
    EXPECT_EQ(box.inputText, "");
    EXPECT_FALSE(box.bDone);
    EXPECT_FALSE(box.KeyDown(SDLK_a));
    EXPECT_TRUE(box.KeyUp(SDLK_a));
}

TEST(CommandPrompt, CaseSwapsForAsciiLettersOnlyAndBackspaceRemovesWholeCharacters)
{
    InputBox box;
    box.SetInvertCaps(true);
    box.StartInput();
    // '[' directly follows 'Z' in ASCII and so checks the upper end of the capitals. The last two
    // are letters outside ASCII, which keep their case and are stored as two bytes each.
    for (int ch : {int('L'), int('o'), int('a'), int('d'), int(' '), int('1'), int('['), 0xE9, 0x416}) box.TextInput(ch);
    EXPECT_EQ(box.inputText, "lOAD 1[\xC3\xA9\xD0\x96");
    const char *after[] = {"lOAD 1[\xC3\xA9", "lOAD 1[", "lOAD 1"};
    // inputText holds UTF-8 bytes, so one backspace has to remove both bytes of a letter; taking
    // only the last would leave a broken sequence.
    for (const char *want : after) {
        box.TextEvent(CEvent::TEXT_BACKSPACE);
        EXPECT_EQ(box.inputText, want);
    }
    box.inputText = "\xF0\x9F\x98\x80";
    box.TextEvent(CEvent::TEXT_BACKSPACE);
    EXPECT_EQ(box.inputText, "");
    box.TextEvent(CEvent::TEXT_BACKSPACE);
    EXPECT_EQ(box.inputText, "");
}

TEST(CommandPrompt, UpRecallsTheHistoryNewestFirstAndWraps)
{
    InputBox box;
    box.StartInput();
    EXPECT_EQ(box.lastInputs, std::vector<std::string>{"LOAD PIRATE"});
    // With a single entry the second press wraps round to the same line.
    for (int i = 0; i < 2; ++i) {
        box.KeyDown(SDLK_UP);
        EXPECT_EQ(box.inputText, "LOAD PIRATE") << "press " << i + 1;
    }
    box.TextEvent(CEvent::TEXT_CANCEL);
    box.GetInput();

    Confirm(box, "A");
    Confirm(box, "B");
    box.StartInput();
    // The history is now "LOAD PIRATE", "A", "B", and the fourth press wraps from the oldest entry
    // back to the newest.
    for (const char *want : {"B", "A", "LOAD PIRATE", "B"}) {
        box.KeyDown(SDLK_UP);
        EXPECT_EQ(box.inputText, want);
    }
}

TEST(CommandPrompt, MoreThanFiftyLinesStartTheHistoryOver)
{
    InputBox box;
    box.StartInput();
    box.TextEvent(CEvent::TEXT_CANCEL);
    box.GetInput();
    // The initial entry plus 49 confirmed lines makes 50.
    for (int i = 1; i < 50; ++i) Confirm(box, "line " + std::to_string(i));
    ASSERT_EQ(box.lastInputs.size(), 50u);
    Confirm(box, "fifty-one");
    EXPECT_EQ(box.lastInputs.size(), 51u) << "50 lines are not more than 50";
    // The size is tested before the line is added: at 50 the line is still appended, giving 51,
    // and at 51 the list is emptied first, leaving only the new line.
    Confirm(box, "new");
    EXPECT_EQ(box.lastInputs, std::vector<std::string>{"new"});
}

// Opened over 51 lines, the index points at the 51st; a confirm then empties
// the history before the owner closes the prompt, and Up reads what is left.
TEST(CommandPrompt, UpAfterAConfirmThatEmptiedTheHistoryRecallsTheNewLine)
{
    InputBox box;
    box.StartInput();
    box.TextEvent(CEvent::TEXT_CANCEL);
    box.GetInput();
    // Fifty confirmed lines join the initial entry, which makes 51, so the newest has index 50.
    for (int i = 1; i < 51; ++i) Confirm(box, "line " + std::to_string(i));
    box.StartInput();
    ASSERT_EQ(box.lastInputIndex, 50);
    Type(box, "kill");
    box.TextEvent(CEvent::TEXT_CONFIRM);
    ASSERT_EQ(box.lastInputs.size(), 1u);
    // The index was set for 51 entries but one is left, so it has to be brought back into range
    // before the history is read.
    box.KeyDown(SDLK_UP);
    EXPECT_EQ(box.inputText, "kill");
    box.KeyDown(SDLK_UP);
    EXPECT_EQ(box.inputText, "kill");
    // Recalling a line does not undo the confirm, so GetInput still hands a line over.
    EXPECT_EQ(box.GetInput(), "kill");
}

}  // namespace

}  // namespace TextInput_test
