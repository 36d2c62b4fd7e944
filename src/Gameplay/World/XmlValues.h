#pragma once

// How the data documents write values: numbers are read from the leading
// characters of a text, and a missing attribute or element reads as empty.

#include <rapidxml.hpp>

#include <string>

namespace xmlvalues {

using Node = rapidxml::xml_node<char>;

// The leading decimal integer (blanks, sign, digits); 0 without digits.
// Values beyond the int range stop at its ends.
int ToInt(const std::string &text);
// The leading real number; 0 without one.
float ToFloat(const std::string &text);

std::string Name(const Node *node);
bool NameIs(const Node *node, const char *name);
// The element's own text; empty for a null node.
std::string Value(const Node *node);
bool HasAttribute(const Node *node, const char *name);
// The attribute's text; empty when the node or the attribute is missing.
std::string Attribute(const Node *node, const char *name);
// The first child element of that name, or null.
Node *Child(const Node *node, const char *name);
// The first child element / the next sibling element, of any name.
Node *FirstElement(const Node *node);
Node *NextElement(const Node *node);

}  // namespace xmlvalues
