// Records the events the input layer delivers and runs frames until the
// record shows what a test waits for, for tests that drive a real window
// from outside the process.

#pragma once

#include <quarn/input.h>
#include <quarn/time.h>

#include <functional>
#include <vector>

inline std::vector<InputEvent> recorded_events;

// Installed with input_set_event_callback.
inline void record_event(const InputEvent *event)
{
    recorded_events.push_back(*event);
}

inline bool has_event(InputEventDetail detail)
{
    for (const InputEvent &event : recorded_events) {
        if (event.detail == detail) {
            return true;
        }
    }
    return false;
}

// Runs frames until `done` holds, for at most a generous while (the window
// system answers in its own time).
inline bool frames_until(const std::function<bool()> &done)
{
    for (int i = 0; i < 500; i++) {
        input_update();
        if (done()) {
            return true;
        }
        time_delay(0.01);
    }
    return false;
}
