#pragma once

// Checks a package model against the requirement list: every listed item is
// looked for (and its constraints checked), and every listed rule is run over
// the whole package.  Problems of items and rules tagged for a landed issue
// are errors; the others are notes that do not fail the check.

#include <map>
#include <string>
#include <vector>

#include "package_model.h"
#include "requirements.h"

namespace datacheck {

struct AreaCount {
    int present = 0;
    int missing = 0;
    int missing_landed = 0;
};

struct Report {
    std::map<std::string, AreaCount> areas;
    std::vector<Problem> errors;
    std::vector<Problem> notes;
    bool ok() const { return errors.empty(); }
};

// The languages whose texts must be complete (the language_texts rule).
const std::vector<std::string> &complete_languages();

// The rules a list can name, each checking one family of constraints.
const std::vector<std::string> &rule_names();

// Runs one rule; its problems are appended to `problems`.  False for an unknown rule.
bool run_rule(const PackageModel &model, const std::string &rule, std::vector<Problem> *problems);

Report check_package(const PackageModel &model, const RequirementList &list);

}  // namespace datacheck
