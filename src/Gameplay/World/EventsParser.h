#pragma once

// Reads the event documents into event templates.

#include "Utilities/TextLibrary.h"

#include <rapidxml.hpp>

#include <string>

class EventsParser {
public:
    using Node = rapidxml::xml_node<char>;

    // An identifier when the element has an "id" attribute, else its content
    // as a literal.
    static TextString ParseTextNode(Node *node);
    // True for exactly "true", "TRUE" and "True".
    static bool ParseBoolean(const std::string &text);
};
