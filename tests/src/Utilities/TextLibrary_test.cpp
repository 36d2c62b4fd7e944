// labels: unit
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace TextLibrary_test {

namespace {

// Reads the whole log from the working directory. Binary mode keeps the byte count exact, which
// the fixture relies on when it uses an earlier size as an offset. If the file does not exist yet,
// the result is an empty string.
std::string read_log()
{
    std::ifstream in("Zarvel.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The tests share one global library, so it is cleared and its language reset both before and
// after each case. No entry or language choice then leaks into another test.
class TextLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        lib.Clear();
        lib.SetLanguage("");
        // Earlier cases of the same run wrote to the same log.
        seen = read_log().size();
    }
    void TearDown() override
    {
        lib.Clear();
        lib.SetLanguage("");
    }

    // What was logged since the last call.
    std::string NewLog()
    {
        // substr throws when its start lies past the end, so the start is capped at the log's
        // size. A log that has become shorter gives an empty string.
        const std::string log = read_log();
        const std::string fresh = log.substr(std::min(seen, log.size()));
        seen = log.size();
        return fresh;
    }

    TextLibrary &lib = Globals::Library;
    size_t seen = 0;
};

TEST_F(TextLibraryTest, LanguageFallbacks)
{
    lib.LoadText("<Zarvel>"
                 "<text name=\"greet\">Hello</text>"
                 "<text name=\"greet\" language=\"de\">Hallo</text>"
                 "<text name=\"bye\">Goodbye</text>"
                 "</Zarvel>",
                 "data/text_misc.xml");
    EXPECT_EQ(lib.GetText("greet", "de"), "Hallo");
    EXPECT_EQ(lib.GetText("greet", "fr"), "Hello");
    EXPECT_EQ(lib.languageDictionaries.count("fr"), 0u);  // no dictionary made for fr
    EXPECT_EQ(lib.GetText("greet", ""), "Hello");

    // This check has to come before the lookup of "bye" below, because that lookup adds the entry
    // to the German dictionary. Indexing with [] is harmless here only because loading already
    // made "de"; for an unknown language it would create a dictionary.
    EXPECT_EQ(lib.languageDictionaries["de"].count("bye"), 0u);
    EXPECT_EQ(lib.GetText("bye", "de"), "Goodbye");
    EXPECT_EQ(lib.languageDictionaries["de"]["bye"], "Goodbye");  // copied for the next lookup

    lib.SetLanguage("de");
    EXPECT_TRUE(lib.IsLanguage("de"));
    EXPECT_FALSE(lib.IsLanguage("DE"));
    EXPECT_EQ(lib.GetText("greet"), "Hallo");
    // Falling back to the default text logs nothing. The call also moves the mark, so the next
    // check sees only the failed lookups.
    EXPECT_EQ(NewLog(), "");

    // A miss is not remembered: asking twice returns the same message and logs it twice.
    EXPECT_EQ(lib.GetText("nothing"), "Could not find: nothing");
    EXPECT_EQ(lib.GetText("nothing"), "Could not find: nothing");
    EXPECT_EQ(NewLog(), "Couldn't find in dictionary: nothing\nCouldn't find in dictionary: nothing\n");
}

TEST_F(TextLibraryTest, DocumentReading)
{
    lib.LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<text name=\"lines\">one\\ntwo</text>\n"
                 "<text name=\"soft\">hyph\\henated</text>\n"
                 "<text>nameless</text>\n"
                 "<other name=\"ignored\">x</other>\n"
                 "<text name=\"ent\">  a &amp; b &lt;c&gt;  </text>\n"
                 "<text name=\"lines\" language=\"ja\">ja1</text>\n"
                 "<text name=\"lines\" language=\"ja\">ja2</text>\n"
                 "<text name=\"lines\">again</text>\n"
                 "<!-- <text name=\"commented\">x</text> -->\n",
                 "data/text_b.xml");
    // Doubles are counted per dictionary. The first Japanese "lines" does not clash with the
    // default one; only the second Japanese and the second default entry warn. The element with
    // another tag and the commented one are passed over silently.
    EXPECT_EQ(NewLog(),
              "Warning: <Zarvel> not found in data/text_b.xml, adding wrapper tag\n"
              "<text> missing name= attribute, ignoring\n"
              "Warning: Doubly defined name in dictionary for language ja: lines\n"
              "Warning: Doubly defined name in dictionary: lines\n");
    EXPECT_EQ(lib.GetText("lines"), "again");  // the later definition wins
    EXPECT_EQ(lib.GetText("lines", "ja"), "ja2");
    // The two characters \h become byte 1, the soft break. The expected literal is split because
    // "e" is a hex digit and would otherwise be read as part of the \x01 escape.
    EXPECT_EQ(lib.GetText("soft"), "hyph\x01" "enated");
    EXPECT_EQ(lib.GetText("ent"), "  a & b <c>  ");
    EXPECT_EQ(lib.dictionary.count("ignored"), 0u);
    EXPECT_EQ(lib.dictionary.count("commented"), 0u);

    lib.Clear();
    lib.LoadText("<Zarvel><text name=\"esc\">one\\ntwo</text></Zarvel>", "data/text_c.xml");
    EXPECT_EQ(lib.GetText("esc"), "one\ntwo");
}

TEST_F(TextLibraryTest, WrongRootAddsNothing)
{
    // The tag occurs only inside a comment, yet no wrapper is added: the log holds the root error
    // alone, without the wrapper warning. The real root is then refused and its entries are not
    // read.
    lib.LoadText("<!-- <Zarvel> --><texts><text name=\"a\">A</text></texts>", "data/text_bad.xml");
    EXPECT_EQ(NewLog(), "Error: Root node of data/text_bad.xml is not <Zarvel>\n");
    EXPECT_TRUE(lib.dictionary.empty());
    EXPECT_TRUE(lib.languageDictionaries.empty());
}

TEST_F(TextLibraryTest, Placeholders)
{
    lib.LoadText("<Zarvel>"
                 "<text name=\"two\">\\1 and \\2</text>"
                 "<text name=\"twice\">\\1\\1</text>"
                 "<text name=\"three\">[\\1|\\2|\\3]</text>"
                 "<text name=\"unit\">scrap</text>"
                 "</Zarvel>",
                 "data/text_fmt.xml");
    EXPECT_EQ(lib.FormatText("two", 3, 5), "3 and 5");
    // Inserted text is not searched again for the same placeholder...
    EXPECT_EQ(lib.FormatText("twice", "\\1"), "\\1\\1");
    // ...but a later placeholder inside an earlier value is filled.
    EXPECT_EQ(lib.FormatText("two", "\\2", "X"), "X and X");
    // Floats are written with six significant digits and no trailing zeros, so 2.0 becomes 2 and
    // 1234567 becomes 1.23457e+06.
    EXPECT_EQ(lib.FormatText("three", 2.0f, 0.1f, 1234567.0f), "[2|0.1|1.23457e+06]");
    // A TextString argument is resolved through the dictionary, so "unit" arrives as "scrap",
    // while a std::string goes in as it is.
    EXPECT_EQ(lib.FormatText("three", -7, std::string("s"), TextString("unit")), "[-7|s|scrap]");
    EXPECT_EQ(lib.FormatText("three", 1.5, 100.0, 0.25), "[1.5|100|0.25]");
    // Placeholders without a value stay.
    EXPECT_EQ(lib.FormatText("three", "a"), "[a|\\2|\\3]");
    // The first argument is the number of the first placeholder to fill, and the second is the
    // text itself, not a name. The 9 goes into both \2 and leaves \1 alone.
    EXPECT_EQ(lib.DoFormatText(2, "\\1-\\2-\\2", 9), "\\1-9-9");
}

TEST_F(TextLibraryTest, TextStrings)
{
    lib.LoadText("<Zarvel><text name=\"ok\">Fine</text><text name=\"blank\"></text></Zarvel>", "data/text_ts.xml");
    const TextString id("ok");
    EXPECT_FALSE(id.IsLiteral());
    EXPECT_EQ(id.GetText(), "Fine");
    // With true as second argument the string is literal, so the dictionary entry "ok" is not
    // used.
    EXPECT_EQ(TextString("ok", true).GetText(), "ok");

    const TextString missing("absent");
    EXPECT_EQ(missing.GetText(), "Could not find: absent");
    // Emptiness is judged on the resolved text. A missing name yields the error message and so is
    // not empty, while "blank" exists with no text and is.
    EXPECT_FALSE(missing.empty());
    EXPECT_TRUE(TextString("blank").empty());
    EXPECT_TRUE(TextString().empty());
    EXPECT_TRUE(TextString().IsLiteral());

    TextString grown("ok");
    // Appending first resolves the name to "Fine", then stores the joined text as a literal, so it
    // no longer follows the dictionary.
    grown += "!";
    EXPECT_TRUE(grown.IsLiteral());
    EXPECT_EQ(grown.GetData(), "Fine!");
}

TEST(TextHelpers, NumbersAndFilter)
{
    EXPECT_EQ(to_string(-42), "-42");
    EXPECT_EQ(to_string(0), "0");
    std::string out = "old";
    EXPECT_EQ(FilterText("hello", out), 0);
    // The output replaces the old content and includes a closing zero byte, six bytes for "hello".
    // The explicit length is needed because a plain literal would stop at the zero.
    EXPECT_EQ(out, std::string("hello\0", 6));
    EXPECT_EQ(FilterText("", out), 0);
    EXPECT_EQ(out, std::string(1, '\0'));
}

}  // namespace

}  // namespace TextLibrary_test
