// labels: unit
#include "Utilities/Log.h"
#include "Utilities/ModControl.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/XmlDocument.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace XmlDocument_test {

namespace {

std::string read_log(const std::filesystem::path &folder = ".")
{
    std::ifstream in(folder / "Zarvel.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The log file is opened once per process, and earlier cases of this run have
// opened it: `body` runs in a fresh start of this program, in a folder of its
// own so that the log it makes does not overwrite this process's. Answers the
// log it left.
std::string LogOfAFreshStart(const char *folder, void (*body)())
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::filesystem::current_path(folder);
            body();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    return read_log(folder);
}

TEST(WrapXML, WrapsTopLevelContent)
{
    const struct {
        const char *text;
        const char *wrapped;
    } cases[] = {
        {"<a/><b x=\"1\">t</b>", "<Zarvel><a/><b x=\"1\">t</b></Zarvel>"},
        {"<?xml version=\"1.0\"?>\n<a/>", "<?xml version=\"1.0\"?><Zarvel>\n<a/></Zarvel>"},
        {"<?xml never closed <a/>", "<Zarvel><?xml never closed <a/></Zarvel>"},
        {"\xEF\xBB\xBF<?xml?><a/>", "<Zarvel>\xEF\xBB\xBF<?xml?><a/></Zarvel>"},
        {"\n<?xml?><a/>", "<Zarvel>\n<?xml?><a/></Zarvel>"},
        {"<?a?><?b?>", "<?a?><Zarvel><?b?></Zarvel>"},
        {"", "<Zarvel></Zarvel>"},
    };
    for (const auto &c : cases) EXPECT_EQ(ModControl::WrapXML(c.text), c.wrapped) << c.text;
}

// Applies the root rule to a text the way every document loader does.
struct RootResult {
    bool found;
    std::string firstChild;
};

RootResult apply_root_rule(const std::string &text, const std::string &name)
{
    std::string prepared = PrepareDataDocument(text, name);
    std::vector<char> buffer(prepared.begin(), prepared.end());
    buffer.push_back('\0');
    rapidxml::xml_document<char> doc;
    doc.parse<0>(buffer.data());
    rapidxml::xml_node<char> *root = GetDataDocumentRoot(doc, name);
    if (!root) return {false, ""};
    rapidxml::xml_node<char> *child = root->first_node();
    return {true, child ? std::string(child->name(), child->name_size()) : std::string()};
}

TEST(DataDocumentRoot, RuleAndMessages)
{
    const struct {
        const char *text;
        bool found;
        const char *firstChild;
        const char *log;
    } cases[] = {
        {"<Zarvel><a/></Zarvel>", true, "a", ""},
        {"<a/><b/>", true, "a", "Warning: <Zarvel> not found in doc.xml, adding wrapper tag\n"},
        {"<?xml version=\"1.0\"?><a/>", true, "a", "Warning: <Zarvel> not found in doc.xml, adding wrapper tag\n"},
        {"\xEF\xBB\xBF<Zarvel><a/></Zarvel>", true, "a", ""},
        // "<Zarvel>" occurs, so nothing is wrapped, yet the first element is another one.
        {"<!-- <Zarvel> --><Other><a/></Other>", false, "", "Error: Root node of doc.xml is not <Zarvel>\n"},
        {"<other><text>&lt;Zarvel&gt; <Zarvel></Zarvel></text></other>", false, "",
         "Error: Root node of doc.xml is not <Zarvel>\n"},
        {"<zarvel><a/></zarvel><!-- <Zarvel> -->", false, "", "Error: Root node of doc.xml is not <Zarvel>\n"},
        // Nothing but a comment that names the root: no element at all.
        {"<!-- <Zarvel> -->", false, "", "Error: Root node of doc.xml is not <Zarvel>\n"},
    };
    size_t logged = read_log().size();
    for (const auto &c : cases) {
        const RootResult r = apply_root_rule(c.text, "doc.xml");
        EXPECT_EQ(r.found, c.found) << c.text;
        EXPECT_EQ(r.firstChild, c.firstChild) << c.text;
        const std::string log = read_log();
        EXPECT_EQ(log.substr(std::min(logged, log.size())), c.log) << c.text;
        logged = log.size();
    }
}

struct XmlFatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throwing_hook(const char *message)
{
    throw XmlFatal(message);
}

class FatalHookTest : public ::testing::Test {
protected:
    void TearDown() override { SetXmlFatalHook(nullptr); }
};

TEST_F(FatalHookTest, MalformedDocumentReachesTheHook)
{
    SetXmlFatalHook(throwing_hook);
    for (const char *text : {"<Zarvel><a></Zarvel", "<Zarvel>", "<Zarvel><a b=></a></Zarvel>", "<Zarvel>&"}) {
        std::vector<char> buffer(text, text + std::char_traits<char>::length(text) + 1);
        rapidxml::xml_document<char> doc;
        EXPECT_THROW(doc.parse<0>(buffer.data()), XmlFatal) << text;
    }
}

// A syntax error names the document and where in it the parser stopped, as
// each loader hands its document's name to the parser.
TEST_F(FatalHookTest, SyntaxErrorNamesTheDocumentAndThePlace)
{
    SetXmlFatalHook(throwing_hook);
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"<Zarvel>\n<a>\n  <b c=></b>\n</a></Zarvel>", "expected ' or \" in data/text_broken.xml at line 3, column 8"},
        {"<Zarvel><a b=></a></Zarvel>", "expected ' or \" in data/text_broken.xml at line 1, column 14"},
        // Entities are translated in place before the error: the place is still
        // that of the text as it was.
        {"<Zarvel><a b=\"&amp;&amp;\"/>\r\n<c d=></c></Zarvel>",
         "expected ' or \" in data/text_broken.xml at line 2, column 6"},
    };
    for (const auto &c : cases) {
        TextLibrary library;
        try {
            library.LoadText(c.text, "data/text_broken.xml");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const XmlFatal &e) {
            EXPECT_STREQ(e.what(), c.message) << c.text;
        }
    }
    // The next document's error names that document, not this one.
    std::vector<char> buffer{'<', 'a', '\0'};
    rapidxml::xml_document<char> doc;
    try {
        doc.parse<0>(buffer.data());
        ADD_FAILURE() << "no error";
    } catch (const XmlFatal &e) {
        EXPECT_EQ(std::string(e.what()).find("text_broken"), std::string::npos) << e.what();
    }
}

// `levels` start tags `open`, `bottom` inside the last, then as many `close`.
std::string Levels(int levels, const std::string &open, const std::string &close = "</a>",
                   const std::string &bottom = "")
{
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    text += bottom;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

std::string InRoot(const std::string &content)
{
    return "<Zarvel>" + content + "</Zarvel>";
}

// The parser descends one call per element level: a document nested deeper
// than the limit is refused before it parses, naming the document and the
// first element too deep.  What the parser skips (comments, character data,
// instructions, attribute values) nests nothing, and what it reads as a start
// tag always counts.
TEST_F(FatalHookTest, DocumentsNestedTooDeepAreRefused)
{
    SetXmlFatalHook(throwing_hook);
    const int inner = MAX_ELEMENT_DEPTH - 1;  // levels below <Zarvel> that still fit
    const std::string tooDeep =
        "elements nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH) + " in data/deep.xml at line ";
    // Where the first tag too deep starts when each level is `width`
    // characters after the 8 of "<Zarvel>".
    auto at = [&](size_t width) { return tooDeep + "1, column " + std::to_string(8 + width * inner + 1); };
    const std::string tricky = "<a x=\"/>\" y='>'>";
    const struct {
        const char *what;
        std::string text;
        std::string message;  // empty when the document parses
    } cases[] = {
        {"at the limit", InRoot(Levels(inner, "<a>")), ""},
        {"one level more", InRoot(Levels(inner + 1, "<a>")), at(3)},
        {"empty elements at the bottom nest nothing", InRoot(Levels(inner, "<a>", "</a>", "<b/><c x='1' />")), ""},
        {"closing tags with space end their level",
         InRoot(Levels(inner, "<a >", "</a \n>") + Levels(inner, "<a\t>", "</a\t>")), ""},
        // The last <c> is the 256th level.
        {"siblings do not add up", InRoot(Levels(inner - 1, "<a><b/><c x='1'></c>")), ""},
        {"tags inside comments, CDATA and instructions",
         InRoot(Levels(inner, "<a><!-- <b> --><![CDATA[<b>]]><?p <b>?>")), ""},
        {"a doctype's brackets hide a '>'", "<!DOCTYPE z [<!ENTITY e '>'>]>" + InRoot(Levels(inner, "<a>")), ""},
        {"attribute values that look like the end of a tag", InRoot(Levels(inner + 1, tricky)), at(tricky.size())},
        {"levels apart over lines", InRoot(Levels(inner + 1, "\r\n<a><!--c-->text")),
         tooDeep + std::to_string(inner + 2) + ", column 1"},
    };
    for (const auto &c : cases) {
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        rapidxml::xml_document<char> doc;
        try {
            ParseDataDocument(doc, buffer.data(), "data/deep.xml");
            EXPECT_EQ(c.message, "") << c.what;
        } catch (const XmlFatal &e) {
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }

    // Deep enough to run the parser out of stack, through a reader of the game.
    std::string deep = "<Zarvel>";
    for (int i = 0; i < 50000; ++i) deep += "<a>";
    TextLibrary library;
    try {
        library.LoadText(deep, "data/deep.xml");
        ADD_FAILURE() << "50,000 levels read";
    } catch (const XmlFatal &e) {
        EXPECT_EQ(e.what(), at(3));
    }
}

TEST_F(FatalHookTest, DefaultHookLogsAndAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying start logs in a folder of its own: its new log would
    // overwrite the one this process writes to.
    std::filesystem::remove_all("fatal");
    std::filesystem::create_directory("fatal");
    EXPECT_DEATH(
        {
            std::filesystem::current_path("fatal");
            char text[] = "<Zarvel><unclosed>";
            rapidxml::xml_document<char> doc;
            doc.parse<0>(text);
        },
        "");
    const std::string log = read_log("fatal");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.rfind("FATAL rapidxml error: ", 0), 0u) << log;
    EXPECT_EQ(log.back(), '\n');
}

TEST(Log, MessagesAppendWithoutAddingLineEnds)
{
    const std::string log = LogOfAFreshStart("append", [] {
        zarvel_log("abc");
        zarvel_log("def %d\n", 42);
        zarvel_log("%s|%s\n", "x", "y");
    });
    EXPECT_EQ(log, "abcdef 42\nx|y\n");
}

TEST(Log, RetriesTheFileAfterAFailedCreate)
{
    const std::string log = LogOfAFreshStart("retry", [] {
        std::filesystem::create_directory("Zarvel.log");  // the file cannot be created
        zarvel_log("lost\n");
        std::filesystem::remove("Zarvel.log");
        zarvel_log("kept\n");
    });
    EXPECT_EQ(log, "kept\n");
}

}  // namespace

}  // namespace XmlDocument_test
