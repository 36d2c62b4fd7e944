// Feeds arbitrary bytes to the store client's scenario and state readers: a
// scenario that reads holds sane entries, and the state written from any
// catalogue reads back to the same flags.
#include "scenario.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void require(bool ok)
{
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    vestrel::sim::Scenario scenario;
    std::string error;
    if (vestrel::sim::ParseScenario(text, scenario, error)) {
        require(error.empty());
        for (const vestrel::sim::CatalogueEntry &entry : scenario.catalogue) {
            require(!entry.id.empty() && entry.id.find(' ') == std::string::npos);
            require(entry.name.find('|') == std::string::npos);
        }
    } else {
        require(error.starts_with("scenario line "));
    }

    // The same bytes as a state file over the catalogue read so far.
    vestrel::sim::ApplyState(text, scenario.catalogue);
    const std::string state = vestrel::sim::StateText(scenario.catalogue);
    std::vector<vestrel::sim::CatalogueEntry> again = scenario.catalogue;
    vestrel::sim::ApplyState(state, again);
    for (size_t i = 0; i < again.size(); i++) require(again[i].achieved == scenario.catalogue[i].achieved);
    return 0;
}
