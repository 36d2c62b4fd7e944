/*
 * Turns a package's entries into the tables that checks look things up in. Control runs one way:
 * load reads the entries, load_entries stores them, parse_documents builds a tree and collects
 * texts for each XML entry, and index_document then files the definitions. A Definition holds
 * plain pointers to a Document and to a node whose name and value lie in that Document's buffer,
 * so it is valid only until the next load_entries. A malformed document becomes a recorded problem
 * with a null root, and loading goes on with the next one.
 */
#include "package_model.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "Utilities/TextLibrary.h"
#include "Utilities/XmlDocument.h"
#include "pack.h"

namespace datacheck {

namespace {

// A separate type lets parse_documents catch parser failures alone; other exceptions, such as
// running out of memory, pass through.
struct XmlError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The game's hook aborts on a document that is not well-formed; here the
// message is turned into an error the checker reports.
void throwing_hook(const char *message) { throw XmlError(message); }

// The casts to unsigned char matter: std::tolower is undefined for negative values, which a plain
// char can hold for non-ASCII bytes.
bool starts_with_nocase(const std::string &s, const std::string &prefix)
{
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(prefix[i]))) {
            return false;
        }
    }
    return true;
}

// Case-sensitive, unlike the prefix test, so parse_documents takes "DATA/a.xml" but skips
// "data/a.XML". The size test comes first so that the subtraction cannot wrap.
bool ends_with(const std::string &s, const std::string &suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

int line_at(const std::string &text, size_t offset)
{
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// The line where a document stops being well-formed, found by a simple scan
// of its tags (the parser's own message carries no position).
int locate_xml_error(const std::string &text)
{
    // Elements still open, innermost last, each with the offset of its '<' for the final report.
    std::vector<std::pair<std::string, size_t>> open;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string::npos) {
        // This test must precede the one for "<!", which a comment also matches; a comment may
        // hold '>' and whole tags, so it is skipped up to "-->".
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i + 4);
            if (end == std::string::npos) return line_at(text, i);
            i = end + 3;
            continue;
        }
        if (text.compare(i, 2, "<?") == 0 || text.compare(i, 2, "<!") == 0) {
            const size_t end = text.find('>', i);
            if (end == std::string::npos) return line_at(text, i);
            i = end + 1;
            continue;
        }
        const size_t end = text.find('>', i);
        if (end == std::string::npos) return line_at(text, i);
        const std::string tag = text.substr(i + 1, end - i - 1);
        // A second '<' before the '>' means that the first tag was never closed, as in "<a <b>".
        if (tag.find('<') != std::string::npos) return line_at(text, i);
        // Attribute values must be quoted.
        char quote = 0;
        // Tracks the open quote, so that an '=' or the other quote character inside a value is
        // ignored; a=5 fails because the next character after '=' is not a quote.
        for (size_t k = 0; k < tag.size(); ++k) {
            const char c = tag[k];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                const size_t next = tag.find_first_not_of(" \t\r\n", k + 1);
                if (next == std::string::npos || (tag[next] != '"' && tag[next] != '\'')) return line_at(text, i);
            }
        }
        if (quote) return line_at(text, i);
        if (!tag.empty() && tag[0] == '/') {
            std::string name = tag.substr(1);
            // Drops trailing blanks, so "</a >" closes "a". If nothing but blanks is left, npos +
            // 1 is 0 and the whole name is erased.
            name.erase(name.find_last_not_of(" \t\r\n") + 1);
            if (open.empty() || open.back().first != name) return line_at(text, i);
            open.pop_back();
        } else if (!tag.empty() && tag.back() != '/') {
            // Only the name is kept, for comparison with the closing tag. Without blanks, stop is
            // npos and substr takes the whole tag. Self-closing tags never get here, as they have
            // nothing to match.
            const size_t stop = tag.find_first_of(" \t\r\n");
            open.emplace_back(tag.substr(0, stop), i);
        }
        i = end + 1;
    }
    // With elements left open, the innermost one is blamed; if the scan found nothing wrong, the
    // last line is the fallback.
    return open.empty() ? line_at(text, text.size()) : line_at(text, open.back().second);
}

const std::set<std::string> &blueprint_documents()
{
    static const std::set<std::string> names{"data/blueprints.xml",        "data/names.xml",
                                             "data/autoBlueprints.xml",    "data/dlcPirateBlueprints.xml",
                                             "data/dlcBlueprints.xml",     "data/dlcBlueprintsOverwrite.xml",
                                             "data/bosses.xml"};
    return names;
}

}  // namespace

// Defined outside the unnamed namespace, so it has external linkage and another source file can
// declare and call it.
const std::set<std::string> &event_documents();

const std::set<std::string> &event_documents()
{
    static const std::set<std::string> names{
        "data/events.xml",          "data/dlcEvents.xml",        "data/dlcEvents_anaerobic.xml",
        "data/newEvents.xml",       "data/events_rebel.xml",     "data/events_mantis.xml",
        "data/events_engi.xml",     "data/events_pirate.xml",    "data/events_fuel.xml",
        "data/events_nebula.xml",   "data/events_ships.xml",     "data/events_imageList.xml",
        "data/events_crystal.xml",  "data/events_boss.xml",      "data/events_zoltan.xml",
        "data/events_slug.xml",     "data/events_rock.xml",      "data/dlcEventsOverwrite.xml",
        "data/sector_data.xml"};
    return names;
}

// Goes by the stored size, not a terminator; a null node gives an empty string, so the result of
// first_node can be passed straight in.
std::string node_name(const Node *n) { return n ? std::string(n->name(), n->name_size()) : std::string(); }

std::string node_value(const Node *n) { return n ? std::string(n->value(), n->value_size()) : std::string(); }

// A missing attribute and an empty one both return ""; only `present` tells them apart.
std::string attr(const Node *n, const char *name, bool *present)
{
    const rapidxml::xml_attribute<char> *a = n ? n->first_attribute(name) : nullptr;
    if (present) *present = a != nullptr;
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

// "12px" gives 12, "-3" gives -3 and "abc" gives 0. Blanks are not skipped, so " 5" also gives 0.
long leading_int(const std::string &text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long v = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) v = v * 10 + (text[i++] - '0');
    return negative ? -v : v;
}

// The offset is measured in buffer but lines are counted in original, because parsing writes
// terminators into buffer that can replace newlines. Nodes without a name, such as text, use their
// value. An unset rapidxml string points outside buffer; the range check then returns the document
// name alone.
std::string Document::where(const Node *node) const
{
    if (!node || buffer.empty()) return name;
    const char *p = node->name_size() ? node->name() : node->value();
    const char *base = buffer.data();
    if (p < base || p >= base + buffer.size()) return name;
    return name + ":" + std::to_string(line_at(original, static_cast<size_t>(p - base)));
}

// Entries are gathered locally first, so a failed open or read leaves the model's earlier contents
// unchanged.
bool PackageModel::load(const std::string &package_path, std::string *error)
{
    quarnpkg::PackageReader reader;
    if (!reader.open(package_path, error)) return false;
    std::vector<Entry> entries;
    for (const quarnpkg::EntryInfo &info : reader.entries()) {
        Entry e;
        e.name = info.name;
        e.compressed = info.compressed;
        if (!reader.read(info.name, &e.bytes, error)) return false;
        entries.push_back(std::move(e));
    }
    load_entries(std::move(entries));
    return true;
}

// Replaces everything, so pointers handed out earlier become invalid. by_name_ holds positions in
// entries_ and must be rebuilt with it; for a repeated name the last entry is the one found.
void PackageModel::load_entries(std::vector<Entry> entries)
{
    entries_ = std::move(entries);
    by_name_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) by_name_[entries_[i].name] = i;
    parse_documents();
}

const Entry *PackageModel::entry(const std::string &name) const
{
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : &entries_[it->second];
}

// Also returns documents that failed to parse, so callers must check root before using it.
const Document *PackageModel::document(const std::string &name) const
{
    for (const auto &d : documents_) {
        if (d->name == name) return d.get();
    }
    return nullptr;
}

// True means that the entry exists, not that it is a PNG: for other data, png stays false and the
// sizes 0.
bool PackageModel::image_info(const std::string &img_name, ImageInfo *info) const
{
    const Entry *e = entry("img/" + img_name);
    if (!e) return false;
    *info = ImageInfo{};
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const std::vector<uint8_t> &b = e->bytes;
    // 29 bytes are the 8-byte signature, 4 of chunk length, 4 of chunk type and 13 of IHDR data,
    // so b[28], the last byte read below, is in range.
    if (b.size() >= 29 && std::memcmp(b.data(), signature, 8) == 0 && std::memcmp(b.data() + 12, "IHDR", 4) == 0) {
        info->png = true;
        // PNG stores sizes with the high byte first: 00 00 02 80 is 2 * 256 + 128 = 640.
        info->width = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
        info->height = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
        info->interlaced = b[28] != 0;
    }
    return true;
}

// Works in two passes: all documents are parsed, then those with a root are indexed in package
// order, which decides the winner among repeated names. Definitions keep Document addresses; these
// stay put as documents_ grows because each is held by unique_ptr.
void PackageModel::parse_documents()
{
    documents_.clear();
    texts.clear();
    language_texts.clear();
    defs.clear();
    sounds.clear();
    tracks.clear();
    parse_problems.clear();
    duplicate_texts.clear();
    wrapped_documents.clear();
    std::map<std::string, std::string> text_sources;
    // Must be set before the first parse and stay set through LoadText, so that failures arrive as
    // XmlError.
    SetXmlFatalHook(throwing_hook);
    for (const Entry &e : entries_) {
        if (!starts_with_nocase(e.name, "data/") || !ends_with(e.name, ".xml")) continue;
        auto doc = std::make_unique<Document>();
        doc->name = e.name;
        doc->original.assign(e.bytes.begin(), e.bytes.end());
        const std::string prepared = PrepareDataDocument(doc->original, e.name);
        // A change in length is the sign that a root was added.
        if (prepared.size() != doc->original.size()) {
            wrapped_documents.push_back({e.name, "has no <Zarvel> element: the game wraps it in one, with a warning"});
        }
        doc->buffer.assign(prepared.begin(), prepared.end());
        // rapidxml needs zero-terminated text that it can modify. The terminator goes in before
        // parsing, since growing buffer afterwards could move it away from under the nodes.
        doc->buffer.push_back('\0');
        doc->doc = std::make_unique<rapidxml::xml_document<char>>();
        try {
            doc->doc->parse<rapidxml::parse_default>(doc->buffer.data());
            doc->root = GetDataDocumentRoot(*doc->doc, e.name);
            if (!doc->root) parse_problems.push_back({e.name + ":1", "the first element is not <Zarvel>: the game skips the whole document"});
        } catch (const XmlError &x) {
            // Scans original because the failed parse may already have altered buffer.
            parse_problems.push_back({e.name + ":" + std::to_string(locate_xml_error(doc->original)),
                                      std::string("not well-formed XML (") + x.what() + "): the game aborts on it"});
            // Keeps a half-built tree away from the text reading and indexing below.
            doc->root = nullptr;
        }
        if (doc->root && starts_with_nocase(e.name, "data/text")) {
            // A new library for each document means its dictionary holds that document's ids
            // alone, so a repeat can be traced to its source.
            TextLibrary library;
            try {
                library.LoadText(doc->original, e.name);
            } catch (const XmlError &) {
            }
            for (auto &t : library.dictionary) {
                auto seen = text_sources.find(t.first);
                if (seen != text_sources.end()) {
                    duplicate_texts.push_back({e.name, "text id '" + t.first + "' is also defined in " + seen->second});
                }
                // Remembers the latest source: an id in A, B and C is reported in B as also
                // defined in A, and in C as also defined in B. The later text replaces the
                // earlier.
                text_sources[t.first] = e.name;
                texts[t.first] = t.second;
            }
            // Merged per language, the last text winning; repeats here are not reported.
            for (auto &l : library.languageDictionaries) {
                for (auto &t : l.second) language_texts[l.first][t.first] = t.second;
            }
        }
        documents_.push_back(std::move(doc));
    }
    SetXmlFatalHook(nullptr);
    for (const auto &doc : documents_) {
        if (doc->root) index_document(*doc);
    }
}

// Chooses by exact document name how definitions are found; a document matching no branch adds
// nothing. doc.root must not be null. define overwrites, so the last definition wins unless a
// branch checks first.
void PackageModel::index_document(const Document &doc)
{
    auto define = [&](const std::string &kind, const std::string &name, const Node *node) {
        defs[kind][name] = Definition{&doc, node};
    };
    const std::string &name = doc.name;
    if (name == "data/animations.xml" || name == "data/dlcAnimations.xml") {
        for (Node *n = doc.root->first_node(); n; n = n->next_sibling()) {
            if (n->type() != rapidxml::node_element) continue;
            define(node_name(n), attr(n, "name"), n);
        }
    } else if (blueprint_documents().count(name)) {
        int lists = 0;
        for (Node *n = doc.root->first_node(); n; n = n->next_sibling()) {
            if (n->type() != rapidxml::node_element) continue;
            const std::string kind = node_name(n);
            if (kind == "nameList") {
                // Name lists are keyed by position and document, as in "#0 data/names.xml", so
                // lists from different documents do not collide.
                define(kind, "#" + std::to_string(lists++) + " " + name, n);
            } else if (n->first_attribute("name")) {
                define(kind, attr(n, "name"), n);
            }
        }
    } else if (event_documents().count(name)) {
        for (Node *n = doc.root->first_node(); n; n = n->next_sibling()) {
            if (n->type() != rapidxml::node_element) continue;
            const std::string kind = node_name(n);
            if (!n->first_attribute("name")) continue;
            // Templates keep the first definition across documents; lists the last.
            const bool keep_first = kind == "event" || kind == "baseEvent" || kind == "ship";
            if (keep_first && defs[kind].count(attr(n, "name"))) continue;
            // A baseEvent is filed as an event, so a lookup under "event" covers both kinds.
            define(kind == "baseEvent" ? "event" : kind, attr(n, "name"), n);
        }
    } else if (name == "data/sounds.xml" || name == "data/dlcSounds.xml") {
        for (Node *n = doc.root->first_node(); n; n = n->next_sibling()) {
            if (n->type() != rapidxml::node_element) continue;
            if (node_name(n) == "music") {
                for (Node *t = n->first_node(); t; t = t->next_sibling()) {
                    if (t->type() != rapidxml::node_element) continue;
                    // Tracks are keyed by the text of their name child, while other sounds use the
                    // element's own name. A track without that child is filed under "".
                    tracks[node_value(t->first_node("name"))] = Definition{&doc, t};
                }
            } else {
                sounds[node_name(n)] = Definition{&doc, n};
            }
        }
    } else if (name == "data/achievements.xml") {
        for (Node *n = doc.root->first_node(); n; n = n->next_sibling()) {
            if (n->type() == rapidxml::node_element) define("achievement", attr(n, "id"), n);
        }
    } else if (name == "data/tutorial.xml") {
        // Asking for "step" by name already leaves out text nodes, so no type check is needed.
        for (Node *n = doc.root->first_node("step"); n; n = n->next_sibling("step")) define("step", attr(n, "name"), n);
    }
}

}  // namespace datacheck
