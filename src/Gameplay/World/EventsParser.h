#pragma once

// Reads the event documents into event templates and the named lists of the
// world's event generator.

#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/ShipEvent.h"
#include "Utilities/Random.h"
#include "Utilities/TextLibrary.h"

#include <rapidxml.hpp>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class EventGenerator;

// The event documents, in the order they are read at start-up.
inline const char *const EVENT_DOCUMENTS[] = {
    "data/events.xml",        "data/dlcEvents.xml",      "data/dlcEvents_anaerobic.xml", "data/newEvents.xml",
    "data/events_rebel.xml",  "data/events_mantis.xml",  "data/events_engi.xml",         "data/events_pirate.xml",
    "data/events_fuel.xml",   "data/events_nebula.xml",  "data/events_ships.xml",        "data/events_imageList.xml",
    "data/events_crystal.xml", "data/events_boss.xml",   "data/events_zoltan.xml",       "data/events_slug.xml",
    "data/events_rock.xml",   "data/dlcEventsOverwrite.xml"};

class EventsParser {
public:
    using Node = rapidxml::xml_node<char>;
    // A package document as a new zero-terminated array (freed with
    // delete[]), or null.
    using DocumentLoader = std::function<char *(const std::string &name)>;

    static EventsParser Parser;

    // Events nest through choices and ship outcomes, and each level is read
    // by a call within a call: a document nested deeper than this is refused
    // before the stack runs out.  Our events nest at most 2 deep, and the
    // element depth of a document alone would still allow over 120.
    static constexpr int MAX_EVENT_DEPTH = 64;

    // An identifier when the element has an "id" attribute, else its content
    // as a literal.
    static TextString ParseTextNode(Node *node);
    // True for exactly "true", "TRUE" and "True".
    static bool ParseBoolean(const std::string &text);

    // Reads the event documents from the package into the generator.
    void AddAllEvents();
    // The same with the documents from `load`.
    void AddAllEvents(const DocumentLoader &load);
    // Reads one document (a writable zero-terminated text the caller frees).
    // Events nested deeper than MAX_EVENT_DEPTH reach the data-error hook,
    // naming the document.
    void AddEvents(EventGenerator &generator, char *data, const std::string &fileName);
    void ProcessBaseNode(Node *node, EventGenerator &generator);
    std::string ProcessEvent(Node *node, const std::string &parentName);
    void ProcessChoice(EventTemplate *event, Node *node, const std::string &eventName);
    ShipTemplate ProcessShipEvent(Node *node);
    std::vector<std::string> ProcessEventList(Node *node, const std::string &listName);
    std::vector<std::string> ProcessShipList(Node *node);
    std::vector<EventText> ProcessRandomText(Node *node, EventGenerator &generator);
    std::vector<std::string> ProcessImageList(Node *node);
    std::vector<std::pair<std::string, RandomAmount>> ProcessEventCounts(Node *node);
    ResourcesTemplate ProcessModifyItem(ResourcesTemplate &resources, Node *node, const std::string &origin);
    RandomAmount PullMinMax(Node *node, const std::string &origin);

    static bool DoesEventExist(EventGenerator &generator, const std::string &name);
    static bool DoubleCheck(EventGenerator &generator);
    // The next number of the name counter.
    static std::string GetEventName();
    void OnCleanup();

    std::unordered_map<std::string, EventTemplate *> eventTemplates;
    // Every template ever made; owns them.
    std::vector<EventTemplate *> trashList;
    std::unordered_map<std::string, ShipEvent> shipTemplates;

private:
    // The document being read and how deep in events the reading is.
    std::string documentName;
    int eventDepth = 0;

    SectorDescription ProcessSectorDescription(Node *node, const std::string &type);
    void ProcessEventChild(EventTemplate *event, Node *child);
};
