#pragma once

// Every XML data document has the one root element <Zarvel>.  These helpers
// apply that rule for the document loaders, and route the parser's fatal
// errors through a replaceable hook.

#include <rapidxml.hpp>

#include <string>
#include <vector>

// Receives the parser's message for a document that is not well-formed; it
// must not return.  The game's hook logs the message and aborts; tests, fuzz
// targets and tools install their own.
using XmlFatalHook = void (*)(const char *message);

// Null restores the game's hook.
void SetXmlFatalHook(XmlFatalHook hook);

// Data the game cannot go on with, reported through the same hook.
[[noreturn]] void RaiseDataError(const char *message);

// The text ready to parse: wrapped in <Zarvel> (with a warning naming the
// document) when it does not contain "<Zarvel>".
std::string PrepareDataDocument(const std::string &text, const std::string &name);

// The package document as zero-terminated text ready for in-place parsing;
// false when the package cannot give it.
bool LoadDataDocument(const std::string &name, std::vector<char> &text);

// The parser recurses once per level of elements, so a document nested
// deeper than this is refused before it is parsed: it could exhaust the stack.
// Our documents nest at most 6 deep: 256 leaves content ample room while the
// parser's descent stays shallow.
inline constexpr int MAX_ELEMENT_DEPTH = 256;

// Parses the zero-terminated text in place as the document `name`; a syntax
// error reaches the fatal hook as the parser's message followed by
// " in NAME at line L, column C".  So does a document whose elements nest
// deeper than MAX_ELEMENT_DEPTH, placed at the first element too deep.
void ParseDataDocument(rapidxml::xml_document<char> &doc, char *text, const std::string &name);

// The document's root element, or null (with the error logged) when its first
// node is not an element named exactly "Zarvel".
rapidxml::xml_node<char> *GetDataDocumentRoot(rapidxml::xml_document<char> &doc, const std::string &name);
