#pragma once

// The list of what the game requires of its package.  One item a line:
//
//   KIND NAME [KEY=VALUE ...] @TAG
//
// KIND says where NAME is looked for (image, text, anim, event, ...), the
// options add constraints (an image's size, an animation's frame count, an
// event's choices), and TAG names the issue that first needs the item
// ("@11") or "@later".  A line "landed 2 3 ..." lists the issues whose items
// must all be present.  Lines starting with '#' are comments.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace datacheck {

struct Requirement {
    std::string kind;
    std::string name;
    std::map<std::string, std::string> options;
    std::string tag;
    std::string where;  // "list:line"
};

struct RequirementList {
    std::vector<Requirement> items;
    std::set<std::string> landed;

    bool is_landed(const std::string &tag) const { return landed.count(tag) != 0; }
};

// The area an item's kind is counted under ("images", "texts", ...); empty
// for an unknown kind.
std::string area_of(const std::string &kind);

bool parse_requirements(const std::string &text, const std::string &file_name, RequirementList *out,
                        std::string *error);

}  // namespace datacheck
