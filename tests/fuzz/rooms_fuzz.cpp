// Feeds arbitrary text to the console glow reader of the rooms document.  A
// document the parser rejects reaches the fatal hook, which unwinds back here.
#include "Ship/ShipSystems/ShipSystem.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <string>
#include <vector>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXmlFatalHook(reject);
    ShipSystem::glowInfo.clear();
    const std::string prepared =
        PrepareDataDocument(std::string(reinterpret_cast<const char *>(data), size), "data/rooms.xml");
    std::vector<char> text(prepared.begin(), prepared.end());
    text.push_back('\0');
    try {
        ShipSystem::ReadGlowInfo(text.data());
    } catch (const RejectedDocument &) {
        return 0;
    }
    for (const auto &[key, info] : ShipSystem::glowInfo) {
        // Every key names a layout; every direction is one of the four.
        require(key.size() > 5 && key.compare(0, 5, "room_") == 0);
        require(info.direction >= 0 && info.direction <= 3);
    }
    return 0;
}
