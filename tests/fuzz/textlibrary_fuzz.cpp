// Feeds arbitrary bytes to the text library's document reader.  A document
// the parser rejects reaches the fatal hook, which unwinds back here.
#include "Utilities/Globals.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXmlFatalHook(reject);
    TextLibrary &lib = Globals::Library;
    lib.Clear();
    const std::string input(reinterpret_cast<const char *>(data), size);
    try {
        lib.LoadText(input, "data/text_fuzz.xml");
    } catch (const RejectedDocument &) {
        return 0;
    }

    // Escapes are gone once a text is stored.
    auto escaped = [](const std::string &text) {
        return text.find("\\n") != std::string::npos || text.find("\\h") != std::string::npos;
    };
    const bool unnamed_language = lib.languageDictionaries.count("") != 0;
    for (const auto &[name, text] : lib.dictionary) {
        require(!escaped(text));
        if (!unnamed_language) require(lib.GetText(name, "") == text);
        lib.FormatText(name, 1, 2.5f, std::string("\\1"));
    }
    for (const auto &[language, dict] : lib.languageDictionaries) {
        for (const auto &[name, text] : dict) {
            require(!escaped(text));
            require(lib.GetText(name, language) == text);
        }
    }
    return 0;
}
