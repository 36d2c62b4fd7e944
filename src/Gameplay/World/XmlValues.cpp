/*
 * Reads numbers, names, attributes and child elements out of a rapidxml tree without raising
 * errors: where a null node is accepted it gives an empty string, false or null, and text without
 * digits gives 0. NextElement is the exception and needs a real node. Child walks the children
 * through FirstElement and NextElement, so text and comments lying between elements are passed
 * over.
 */
#include "Gameplay/World/XmlValues.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace xmlvalues {

int ToInt(const std::string &text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        // Once the value is above INT_MAX, further digits are read but not added. It therefore
        // stays below 2.2e10 and a long run of digits cannot overflow the long long; the clamps
        // below then settle the result.
        if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float ToFloat(const std::string &text)
{
    return std::strtof(text.c_str(), nullptr);
}

std::string Name(const Node *node)
{
    return node ? std::string(node->name(), node->name_size()) : std::string();
}

bool NameIs(const Node *node, const char *name)
{
    const size_t length = std::strlen(name);
    // Names are compared by length first, since rapidxml can be told to leave them without a
    // closing zero.
    return node && node->name_size() == length && std::memcmp(node->name(), name, length) == 0;
}

std::string Value(const Node *node)
{
    return node ? std::string(node->value(), node->value_size()) : std::string();
}

bool HasAttribute(const Node *node, const char *name)
{
    return node && node->first_attribute(name);
}

std::string Attribute(const Node *node, const char *name)
{
    const rapidxml::xml_attribute<char> *attribute = node ? node->first_attribute(name) : nullptr;
    return attribute ? std::string(attribute->value(), attribute->value_size()) : std::string();
}

Node *Child(const Node *node, const char *name)
{
    for (Node *child = FirstElement(node); child; child = NextElement(child)) {
        if (NameIs(child, name)) return child;
    }
    return nullptr;
}

Node *FirstElement(const Node *node)
{
    Node *child = node ? node->first_node() : nullptr;
    while (child && child->type() != rapidxml::node_element) child = child->next_sibling();
    return child;
}

Node *NextElement(const Node *node)
{
    Node *sibling = node->next_sibling();
    while (sibling && sibling->type() != rapidxml::node_element) sibling = sibling->next_sibling();
    return sibling;
}

}  // namespace xmlvalues
