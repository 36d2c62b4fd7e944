#pragma once

#include <vector>

// Per-frame event counters: what is counted in one frame is read in the next.
class EventSystem {
public:
    static constexpr int NUM_EVENTS = 14;

    static EventSystem EventManager;

    EventSystem();

    void AddEvent(int id);
    int PollEvent(int id) const;
    void OnLoop();

    std::vector<int> lastEvents;
    std::vector<int> newEvents;
};
