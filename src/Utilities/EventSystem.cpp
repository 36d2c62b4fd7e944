/*
 * Keeps two counters per event id: AddEvent raises one, PollEvent reads the other, and OnLoop
 * moves the counts across, so calling it twice in a row leaves zeros to read.
 */
#include "Utilities/EventSystem.h"

EventSystem EventSystem::EventManager;

EventSystem::EventSystem() : lastEvents(NUM_EVENTS, 0), newEvents(NUM_EVENTS, 0) {}

void EventSystem::AddEvent(int id)
{
    if (id >= 0 && id < NUM_EVENTS) newEvents[id]++;
}

int EventSystem::PollEvent(int id) const
{
    if (id < 0 || id >= NUM_EVENTS) return 0;
    return lastEvents[id];
}

void EventSystem::OnLoop()
{
    lastEvents = newEvents;
    newEvents = std::vector<int>(NUM_EVENTS, 0);
}
