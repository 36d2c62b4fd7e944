// Feeds arbitrary bytes to the event document reader, then runs the
// cross-reference check over what it read.  A document the parser rejects
// reaches the fatal hook, which unwinds back here; the templates are freed and
// the generator emptied after every input.
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/EventsParser.h"
#include "Utilities/XmlDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "xml_fuzz.h"

using namespace xmlfuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SetXmlFatalHook(reject);
    EventsParser &parser = EventsParser::Parser;
    EventGenerator &generator = EventGenerator::Generator;
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    try {
        parser.AddEvents(generator, text.data(), "data/fuzz.xml");
        // Between documents the parser keeps no templates of its own.
        require(parser.eventTemplates.empty() && parser.shipTemplates.empty());
        for (const auto &[name, event] : generator.events) require(event && event->eventName == name);
        for (const auto &[name, ship] : generator.shipTemplates) require(ship.present && ship.name == name);
        EventsParser::DoubleCheck(generator);
    } catch (const RejectedDocument &) {
    }
    parser.eventTemplates.clear();
    parser.shipTemplates.clear();
    parser.OnCleanup();
    generator = EventGenerator();
    return 0;
}
