#include "Utilities/XmlDocument.h"

#include "Utilities/Log.h"
#include "Utilities/ModControl.h"
#include "Utilities/ResourceControl.h"

#include <cstdlib>
#include <cstring>

namespace {

void default_fatal_hook(const char *message)
{
    zarvel_log("FATAL rapidxml error: %s\n", message);
    std::abort();
}

XmlFatalHook fatal_hook = default_fatal_hook;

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
    fatal_hook(what);
    std::abort();
}

}  // namespace rapidxml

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
