/*
 * Loads displayed texts from XML documents and resolves identifiers to them. LoadText fills the
 * default dictionary and those of the languages, which GetText then searches, the language's own
 * first. FormatText resolves an identifier and passes the result through FillPlaceholder once per
 * value. A TextString that is not literal asks Globals::Library anew each time it is read, so it
 * follows a change of language.
 */
#include "Utilities/TextLibrary.h"
#include "Utilities/TextFit.h"

#include "Utilities/GccStringWarning.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"

#include <StoreWrapper.h>
#include <rapidxml.hpp>

#include <vector>

namespace {

// Goes on after the inserted value, so a value containing the needle is not replaced again. The
// needle must not be empty, or the search would never end.
void replace_all(std::string &text, const std::string &needle, const std::string &value)
{
    size_t pos = 0;
    while ((pos = text.find(needle, pos)) != std::string::npos) {
        text.replace(pos, needle.size(), value);
        pos += value.size();
    }
}

}  // namespace

void TextLibrary::LoadText(const std::string &text, const std::string &fileName)
{
    const std::string prepared = PrepareDataDocument(text, fileName);
    // rapidxml parses in place and its nodes point into this buffer, so it must be writable,
    // zero-terminated and outlive doc.
    std::vector<char> buffer(prepared.begin(), prepared.end());
    buffer.push_back('\0');

    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, buffer.data(), fileName);
    rapidxml::xml_node<char> *root = GetDataDocumentRoot(doc, fileName);
    if (!root) return;

    for (rapidxml::xml_node<char> *node = root->first_node("text"); node; node = node->next_sibling("text")) {
        if (node->type() != rapidxml::node_element) continue;
        const rapidxml::xml_attribute<char> *name = node->first_attribute("name");
        if (!name) {
            zarvel_log("<text> missing name= attribute, ignoring\n");
            continue;
        }
        const std::string key(name->value(), name->value_size());
        const rapidxml::xml_attribute<char> *language = node->first_attribute("language");
        std::string code;
        if (language) code.assign(language->value(), language->value_size());
        std::map<std::string, std::string> &target = language ? languageDictionaries[code] : dictionary;

        // A repeated name is only warned about; the later text wins.
        if (target.count(key)) {
            zarvel_log("Warning: Doubly defined name in dictionary%s%s: %s\n", language ? " for language " : "",
                       code.c_str(), key.c_str());
        }
        std::string value(node->value(), node->value_size());
        replace_all(value, "\\n", "\n");
        replace_all(value, "\\h", "\x01");
        target[key] = value;
    }
}

void TextLibrary::Clear()
{
    dictionary.clear();
    languageDictionaries.clear();
}

std::string TextLibrary::GetText(const std::string &id, const std::string &language)
{
    const auto lang = languageDictionaries.find(language);
    if (lang != languageDictionaries.end()) {
        const auto found = lang->second.find(id);
        if (found != lang->second.end()) {
            text_fit::LookedUp(id, found->second);
            return found->second;
        }
    }
    const auto found = dictionary.find(id);
    if (found != dictionary.end()) {
        // Kept in the language's dictionary so the next lookup finds it there.
        if (lang != languageDictionaries.end()) lang->second[id] = found->second;
        text_fit::LookedUp(id, found->second);
        return found->second;
    }
    // An unknown identifier gives a visible message, so TextString::empty is false for it.
    zarvel_log("Couldn't find in dictionary: %s\n", id.c_str());
    return "Could not find: " + id;
}

std::string TextLibrary::GetText(const std::string &id)
{
    return GetText(id, currentLanguage);
}

GCC_STRING_RESTRICT_FALSE_POSITIVE_BEGIN
std::string TextLibrary::FillPlaceholder(int index, const std::string &text, const std::string &value)
{
    std::string result = text;
    replace_all(result, "\\" + std::to_string(index), value);
    return result;
}
GCC_STRING_RESTRICT_FALSE_POSITIVE_END

std::string TextLibrary::ValueText(const TextString &value)
{
    // Defined here because the header only declares TextString ahead of TextLibrary.
    return value.GetText();
}

std::string TextString::GetText() const
{
    return isLiteral ? data : Globals::Library.GetText(data);
}

TextString &TextString::operator+=(const std::string &text)
{
    // Resolved before isLiteral changes, or the identifier itself would be taken as the text.
    data = GetText() + text;
    isLiteral = true;
    return *this;
}

std::string to_string(int value)
{
    return std::to_string(value);
}

int FilterText(const std::string &text, std::string &out)
{
    // One byte more than the text leaves room for the terminator, and out keeps it in its size:
    // "abc" gives 4.
    const size_t len = std::char_traits<char>::length(text.c_str());
    out.assign(len + 1, '\0');
    return StoreWrapper_FilterText(out.data(), static_cast<int>(len + 1), text.c_str());
}
