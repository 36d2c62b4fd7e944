#pragma once

// What a package holds, read the way the game reads it: its entries, the
// XML documents parsed with the game's root rule, the texts through the
// game's text reader, and the names each document defines, each with the
// file and line it comes from.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidxml.hpp>

namespace datacheck {

using Node = rapidxml::xml_node<char>;

// One problem found, with where it was found ("data/events.xml:12").
struct Problem {
    std::string where;
    std::string message;
};

struct Entry {
    std::string name;
    bool compressed = false;
    std::vector<uint8_t> bytes;
};

// A parsed XML document.  `text` keeps the original bytes so that element
// positions can be turned into line numbers.
struct Document {
    std::string name;
    std::string original;
    std::vector<char> buffer;  // parsed in place
    std::unique_ptr<rapidxml::xml_document<char>> doc;
    Node *root = nullptr;      // null when not well-formed or the root is wrong

    // "name:line" of a node (its name's position in the original text).
    std::string where(const Node *node) const;
};

struct ImageInfo {
    int width = 0;
    int height = 0;
    bool interlaced = false;
    bool png = false;
};

// A named definition: the node and the document it lives in.
struct Definition {
    const Document *document = nullptr;
    const Node *node = nullptr;
    std::string where() const { return document ? document->where(node) : std::string(); }
};

class PackageModel {
public:
    // Reads every entry of the package and parses what the game parses.
    bool load(const std::string &package_path, std::string *error);

    // Builds a model from entries held in memory (used by the tests).
    void load_entries(std::vector<Entry> entries);

    const Entry *entry(const std::string &name) const;
    const std::vector<Entry> &entries() const { return entries_; }
    const Document *document(const std::string &name) const;
    const std::vector<std::unique_ptr<Document>> &documents() const { return documents_; }
    bool image_info(const std::string &img_name, ImageInfo *info) const;  // name relative to img/

    // Default texts, and texts per language, read by the game's text reader.
    std::map<std::string, std::string> texts;
    std::map<std::string, std::map<std::string, std::string>> language_texts;

    // Definitions by kind ("weaponBlueprint", "event", "anim", ...) and name.
    std::map<std::string, std::map<std::string, Definition>> defs;
    // Sound effects by name; music tracks by name.
    std::map<std::string, Definition> sounds, tracks;

    std::vector<Problem> parse_problems;
    // Documents without the characters "<Zarvel>", which the game wraps in a root.
    std::vector<Problem> wrapped_documents;
    // Text ids defined by more than one text document (package order decides
    // which one the game keeps).
    std::vector<Problem> duplicate_texts;

private:
    void parse_documents();
    void index_document(const Document &doc);

    std::vector<Entry> entries_;
    std::map<std::string, size_t> by_name_;
    std::vector<std::unique_ptr<Document>> documents_;
};

// Helpers for rapidxml nodes.
std::string node_name(const Node *n);
std::string node_value(const Node *n);
std::string attr(const Node *n, const char *name, bool *present = nullptr);
// Leading decimal integer, as the game reads numbers (no digits reads 0).
long leading_int(const std::string &text);

}  // namespace datacheck
