#pragma once

// The store client's scenario: how it answers, read from a text the tests write.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vestrel::sim {

enum class Outcome { Ok, Fail, Other, Error };

struct CatalogueEntry {
    std::string id;
    bool achieved = false;
    std::string name;
    std::string description;
};

struct Scenario {
    bool hasInitError = false;
    std::string initError;
    uint32_t signinAfter = 0;
    uint64_t user = 1;
    Outcome retrieve = Outcome::Ok;
    int retrieveCode = 0;
    bool hasRequestError = false;
    std::string requestError;
    std::set<std::string> getErrors;
    Outcome store = Outcome::Ok;
    int storeCode = 0;
    std::string storeError;
    bool changed = true;
    bool nullUser = false;
    bool nullStats = false;
    bool nullRegistrar = false;
    std::vector<CatalogueEntry> catalogue;
    std::string statePath;
    std::string callsPath;
};

// False with `error` naming the line when the text does not read; `out` is
// then unspecified.
bool ParseScenario(std::string_view text, Scenario &out, std::string &error);

// The state file: one achieved identifier a line. Sets the catalogue's flags
// from it; identifiers not in the catalogue are ignored.
void ApplyState(std::string_view text, std::vector<CatalogueEntry> &catalogue);
std::string StateText(const std::vector<CatalogueEntry> &catalogue);

}  // namespace vestrel::sim
