/*
 * Reads the requirement list line by line into items and a set of landed tags. Each line is split
 * at blanks, checked, and stored with its file and line for later messages. The table in area_of
 * also decides which kinds are valid, so both functions depend on it.
 */
#include "requirements.h"

#include <sstream>

namespace datacheck {

// A new kind must be added here, or parse_requirements rejects any list that uses it.
std::string area_of(const std::string &kind)
{
    static const std::map<std::string, std::string> areas{
        {"doc", "documents"},       {"file", "documents"},     {"image", "images"},
        {"text", "texts"},          {"font", "fonts"},         {"anim", "animations"},
        {"weaponanim", "animations"}, {"sound", "sounds"},     {"loop", "sounds"},
        {"track", "sounds"},        {"ship", "blueprints"},    {"noship", "blueprints"},
        {"weapon", "blueprints"},   {"drone", "blueprints"},   {"aug", "blueprints"},
        {"crew", "blueprints"},     {"item", "blueprints"},    {"system", "blueprints"},
        {"list", "blueprints"},     {"namelist", "blueprints"}, {"event", "events"},
        {"imagelist", "events"},    {"textlist", "events"},    {"sector", "sectors"},
        {"sectortype", "sectors"},  {"achievement", "achievements"}, {"step", "tutorial"},
        {"rule", "rules"},          {"layout", "blueprints"},
    };
    auto it = areas.find(kind);
    return it == areas.end() ? std::string() : it->second;
}

// Adds to *out without clearing it and stops at the first bad line, so after a false return the
// items before that line are still there.
bool parse_requirements(const std::string &text, const std::string &file_name, RequirementList *out,
                        std::string *error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // '#' starts a comment only at the first word; later in a line it is ordinary text.
        if (w.empty() || w[0][0] == '#') continue;
        const std::string where = file_name + ":" + std::to_string(number);
        // Handled before the kind check because "landed" is not a kind. Several such lines add up.
        // Tags stand here without '@', matching the stored form.
        if (w[0] == "landed") {
            for (size_t i = 1; i < w.size(); ++i) out->landed.insert(w[i]);
            continue;
        }
        if (area_of(w[0]).empty()) {
            *error = where + ": unknown kind '" + w[0] + "'";
            return false;
        }
        // The length test also rejects a bare "@".
        if (w.size() < 3 || w.back().size() < 2 || w.back()[0] != '@') {
            *error = where + ": expected KIND NAME [KEY=VALUE ...] @TAG";
            return false;
        }
        // "image a.png w=10 @11" gives kind "image", name "a.png" and tag "11", with w=10 added
        // below.
        Requirement r{w[0], w[1], {}, w.back().substr(1), where};
        // Stops before the last word, which is the tag.
        for (size_t i = 2; i + 1 < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                *error = where + ": option '" + w[i] + "' is not KEY=VALUE";
                return false;
            }
            // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", and "a=" an empty
            // value. A repeated key keeps its last value.
            r.options[w[i].substr(0, eq)] = w[i].substr(eq + 1);
        }
        out->items.push_back(r);
    }
    return true;
}

}  // namespace datacheck
