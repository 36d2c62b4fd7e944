// datacheck: checks a package against the list of what the game requires.
//
//   datacheck [--list FILE] [--notes] PACKAGE
//
// Prints, per area, how many listed items are present and missing, then every
// error (a problem of an item or rule tagged for a landed issue), each naming
// its file and line.  --notes also prints the problems of items not yet due.
// Exits 1 when there is an error.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "checks.h"

int main(int argc, char **argv)
{
    std::string list_path = DATACHECK_DEFAULT_LIST, package;
    bool notes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--list" && i + 1 < argc) list_path = argv[++i];
        else if (arg == "--notes") notes = true;
        else if (package.empty() && !arg.empty() && arg[0] != '-') package = arg;
        else {
            std::fputs("Usage: datacheck [--list FILE] [--notes] PACKAGE\n", stderr);
            return 2;
        }
    }
    if (package.empty()) {
        std::fputs("Usage: datacheck [--list FILE] [--notes] PACKAGE\n", stderr);
        return 2;
    }
    std::ifstream in(list_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "datacheck: %s: cannot open\n", list_path.c_str());
        return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    datacheck::RequirementList list;
    std::string error;
    if (!datacheck::parse_requirements(text.str(), list_path, &list, &error)) {
        std::fprintf(stderr, "datacheck: %s\n", error.c_str());
        return 2;
    }
    datacheck::PackageModel model;
    if (!model.load(package, &error)) {
        std::fprintf(stderr, "datacheck: %s\n", error.c_str());
        return 2;
    }
    const datacheck::Report report = datacheck::check_package(model, list);

    std::printf("%-14s %8s %8s %10s\n", "area", "present", "missing", "due now");
    for (const auto &[area, count] : report.areas) {
        std::printf("%-14s %8d %8d %10d\n", area.c_str(), count.present, count.missing, count.missing_landed);
    }
    if (notes) {
        for (const datacheck::Problem &p : report.notes) std::printf("note: %s: %s\n", p.where.c_str(), p.message.c_str());
    }
    for (const datacheck::Problem &p : report.errors) std::printf("error: %s: %s\n", p.where.c_str(), p.message.c_str());
    std::printf("datacheck: %zu error(s), %zu note(s)\n", report.errors.size(), report.notes.size());
    return report.ok() ? 0 : 1;
}
