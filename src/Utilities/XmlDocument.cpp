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
