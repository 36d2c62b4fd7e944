#pragma once

#include "Gameplay/World/EventTemplate.h"
#include "Gameplay/World/ShipEvent.h"

#include <string>
#include <unordered_map>
#include <vector>

// Makes the run-time events of the world from the event templates.
class EventGenerator {
public:
    static EventGenerator Generator;

    // Frees every event template, generated event and list it holds.
    void Cleanup();

    std::vector<std::string> baseEvents;
    std::unordered_map<std::string, SectorDescription> sectors;
    // Sector types: lists of sector description names.
    std::unordered_map<std::string, std::vector<std::string>> baseSectors;
    std::unordered_map<std::string, std::vector<std::string>> eventLists;
    // Owned by the event parser.
    std::unordered_map<std::string, EventTemplate *> events;
    std::unordered_map<std::string, std::vector<EventText>> textLists;
    std::unordered_map<std::string, std::vector<std::string>> shipTemplateLists;
    std::unordered_map<std::string, ShipEvent> shipTemplates;
    std::unordered_map<std::string, std::vector<std::string>> imageLists;
};
