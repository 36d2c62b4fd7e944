#include "Utilities/XmlDocument.h"

#include "Utilities/Log.h"
#include "Utilities/ModControl.h"
#include "Utilities/ResourceControl.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void default_fatal_hook(const char *message)
{
    zarvel_log("FATAL rapidxml error: %s\n", message);
    std::abort();
}

XmlFatalHook fatal_hook = default_fatal_hook;

// The document being parsed on this thread, so that a syntax error can name
// it and the place.  The text is kept as it was: parsing in place rewrites it.
struct ParseContext {
    const std::string &name;
    const char *begin;
    std::string original;
};
thread_local const ParseContext *current_parse = nullptr;

// "what in NAME at line L, column C": lines and columns counted from 1.
std::string DescribeError(const char *what, const void *where)
{
    std::string message = what ? what : "error";
    if (!current_parse) return message;
    message += " in " + current_parse->name;
    const std::string &text = current_parse->original;
    const char *at = static_cast<const char *>(where);
    if (!at || at < current_parse->begin || static_cast<size_t>(at - current_parse->begin) > text.size())
        return message;
    const size_t offset = static_cast<size_t>(at - current_parse->begin);
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    message += " at line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
    return message;
}

// The scan below follows the parser's own reading of the text closely enough
// that it never counts fewer levels than the parser would descend.  Where the
// parser would stop with a syntax error the scan stops too and leaves the
// error to it.
bool IsXmlSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool IsNameChar(char c)
{
    return c != '\0' && !IsXmlSpace(c) && c != '/' && c != '>' && c != '?';
}

bool IsAttributeNameChar(char c)
{
    return IsNameChar(c) && c != '<' && c != '=' && c != '!';
}

void SkipSpace(const char *&p)
{
    while (IsXmlSpace(*p)) ++p;
}

// Moves past the next `end`; false when the text has none.
bool SkipPast(const char *&p, const char *end)
{
    const char *found = std::strstr(p, end);
    if (!found) return false;
    p = found + std::strlen(end);
    return true;
}

// Past a start tag's attributes, as the parser reads them; false where it
// would report an error.
bool SkipAttributes(const char *&p)
{
    while (IsAttributeNameChar(*p)) {
        while (IsAttributeNameChar(*p)) ++p;
        SkipSpace(p);
        if (*p != '=') return false;
        ++p;
        SkipSpace(p);
        const char quote = *p;
        if (quote != '"' && quote != '\'') return false;
        const char *end = std::strchr(p + 1, quote);
        if (!end) return false;
        p = end + 1;
        SkipSpace(p);
    }
    return true;
}

// The '<' of the first start tag nested deeper than `limit` levels, or null.
const char *FirstTooDeep(const char *p, int limit)
{
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    while (*p) {
        if (*p != '<') {
            // Outside the elements only space may stand between nodes.
            if (depth == 0 && !IsXmlSpace(*p)) return nullptr;
            ++p;
            continue;
        }
        const char *tag = p++;
        if (*p == '?') {
            ++p;
            if (!SkipPast(p, "?>")) return nullptr;
        } else if (*p == '!') {
            if (std::strncmp(p, "!--", 3) == 0) {
                p += 3;
                if (!SkipPast(p, "-->")) return nullptr;
            } else if (std::strncmp(p, "![CDATA[", 8) == 0) {
                p += 8;
                if (!SkipPast(p, "]]>")) return nullptr;
            } else if (std::strncmp(p, "!DOCTYPE", 8) == 0 && IsXmlSpace(p[8])) {
                p += 9;
                for (int brackets = 0; *p != '>' || brackets > 0; ++p) {
                    if (*p == '\0') return nullptr;
                    if (*p == '[') ++brackets;
                    if (*p == ']' && brackets > 0) --brackets;
                }
                ++p;
            } else {
                if (!SkipPast(p, ">")) return nullptr;
            }
        } else if (*p == '/') {
            if (depth == 0) return nullptr;
            ++p;
            while (IsNameChar(*p)) ++p;
            SkipSpace(p);
            if (*p != '>') return nullptr;
            ++p;
            --depth;
        } else {
            const char *name = p;
            while (IsNameChar(*p)) ++p;
            if (p == name) return nullptr;
            SkipSpace(p);
            if (!SkipAttributes(p)) return nullptr;
            if (*p == '>') {
                ++p;
                if (++depth > limit) return tag;
            } else if (p[0] == '/' && p[1] == '>') {
                p += 2;
            } else {
                return nullptr;
            }
        }
    }
    return nullptr;
}

}  // namespace

void SetXmlFatalHook(XmlFatalHook hook)
{
    fatal_hook = hook ? hook : default_fatal_hook;
}

void RaiseDataError(const char *message)
{
    fatal_hook(message);
    std::abort();
}

namespace rapidxml {

void parse_error_handler(const char *what, void *where)
{
    const std::string message = DescribeError(what, where);
    fatal_hook(message.c_str());
    std::abort();
}

}  // namespace rapidxml

void ParseDataDocument(rapidxml::xml_document<char> &doc, char *text, const std::string &name)
{
    const ParseContext context{name, text, text};
    // A hook that throws leaves the parse; the next parse must not see this one.
    struct Restore {
        const ParseContext *outer;
        ~Restore() { current_parse = outer; }
    } restore{current_parse};
    current_parse = &context;
    if (const char *tooDeep = FirstTooDeep(text, MAX_ELEMENT_DEPTH)) {
        const std::string message =
            DescribeError(("elements nested deeper than " + std::to_string(MAX_ELEMENT_DEPTH)).c_str(), tooDeep);
        fatal_hook(message.c_str());
        std::abort();
    }
    doc.parse<0>(text);
}

std::string PrepareDataDocument(const std::string &text, const std::string &name)
{
    if (text.find("<Zarvel>") != std::string::npos) return text;
    zarvel_log("Warning: <Zarvel> not found in %s, adding wrapper tag\n", name.c_str());
    return ModControl::WrapXML(text);
}

bool LoadDataDocument(const std::string &name, std::vector<char> &text)
{
    char *data = ResourceControl::GlobalResources.LoadFile(name);
    if (!data) return false;
    const std::string prepared = PrepareDataDocument(std::string(data, std::strlen(data)), name);
    delete[] data;
    text.assign(prepared.begin(), prepared.end());
    text.push_back('\0');
    return true;
}

rapidxml::xml_node<char> *GetDataDocumentRoot(rapidxml::xml_document<char> &doc, const std::string &name)
{
    rapidxml::xml_node<char> *root = doc.first_node();
    if (!root || root->type() != rapidxml::node_element || root->name_size() != 6 ||
        std::memcmp(root->name(), "Zarvel", 6) != 0) {
        zarvel_log("Error: Root node of %s is not <Zarvel>\n", name.c_str());
        return nullptr;
    }
    return root;
}
