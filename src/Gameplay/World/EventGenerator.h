#pragma once

// Makes the run-time events of the world from the event templates.  The
// parser fills its tables once; from then on every event, sector description,
// tip text and image pick of a run comes from here.  The order of random
// draws is part of saved runs: the same seed and state rebuild the same event.

#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/LocationEvent.h"
#include "Gameplay/World/ShipEvent.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class EventGenerator {
public:
    static EventGenerator Generator;

    // Attempts one name may take before it is given up as unmakeable.
    static constexpr int MAX_ATTEMPTS = 1000;
    // Deepest chain of choice follow-ups one event may have.
    static constexpr int MAX_CHOICE_DEPTH = 32;

    // The event of a name or list, seeded first unless `seed` is -1; null
    // (logged) for an unknown name or one that cannot be made.  The event
    // lives until the next Clear.
    LocationEvent *GetBaseEvent(const std::string &eventName, int worldLevel, bool ignoreUnique, int seed);
    LocationEvent *GetEvent(const std::string &eventName, int worldLevel, bool ignoreUnique);
    LocationEvent *GenerateEvent();
    // One attempt; null when a pick or a follow-up fails.
    LocationEvent *CreateEvent(const std::string &eventName, int worldLevel, bool ignoreUnique);

    // A copy of the encounter, or one without a ship.
    ShipEvent GetShipEvent(const std::string &name);
    SectorDescription GetSectorDescription(const std::string &type, int sector);
    SectorDescription GetSpecificSector(const std::string &name);
    std::vector<SectorDescription> GetSectorDescriptions();
    TextString GetTextFromList(const std::string &listName);
    std::string GetImageFromList(const std::string &imageList);

    // Deletes the events made so far and returns used texts and unique
    // events to their pools.
    void Clear();
    void ClearSectorData();
    // Frees every generated event and forgets every table.
    void Cleanup();

    void InitStatistics();
    void PrintStatistics(int sectors) {}

    std::vector<std::string> baseEvents;
    std::unordered_map<std::string, SectorDescription> sectors;
    // Sector types: lists of sector description names.
    std::unordered_map<std::string, std::vector<std::string>> baseSectors;
    std::unordered_map<std::string, std::vector<std::string>> eventLists;
    // Owned by the event parser.
    std::unordered_map<std::string, EventTemplate *> events;
    std::unordered_map<std::string, EventTemplate *> usedEvents;
    std::unordered_map<std::string, std::vector<EventText>> textLists;
    std::unordered_map<std::string, std::vector<EventText>> usedTextLists;
    // Where each used text stood in its list when it was taken.
    std::unordered_map<std::string, std::vector<size_t>> usedTextSlots;
    std::unordered_map<std::string, std::vector<std::string>> shipTemplateLists;
    std::unordered_map<std::string, ShipEvent> shipTemplates;
    std::unordered_map<std::string, std::vector<std::string>> imageLists;
    // Every event made since the last Clear.
    std::vector<std::unique_ptr<LocationEvent>> trashList;
    std::map<std::string, ResourceEvent> resourcesCollected;
    std::map<std::string, int> eventTypesCreated;
    int shipsCreated = 0;
    // n >= 1: list picks take element n - 1 instead of a random one.
    int forceRandomIndex = 0;

private:
    LocationEvent *CreateEventAt(std::string eventName, int worldLevel, bool ignoreUnique, int depth);
    // The forced index, or one draw.
    int PickIndex();
};
