#pragma once

#include <string>

class ModControl {
public:
    // The text with its top-level content inside one <Zarvel> element; an XML
    // declaration at the very start stays in front.
    static std::string WrapXML(const std::string &text);
};
